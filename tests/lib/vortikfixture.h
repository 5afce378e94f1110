// For tests of the 3D driver binding and of the drivers: where the built driver libraries
// are, the recording driver's controls, and copies of it that lack an entry point.
#pragma once

#include "../../drivers/vortikmock/vortikmock.h"
#include "platmodule.h"
#include "testutil.h"
#include "vortik.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace vortiktest {

inline std::filesystem::path mockpath() { return qvtest::bindir() / "vortikmock.so"; }
inline std::filesystem::path driverpath() { return qvtest::bindir() / "vortika.so"; }

// The highest span level of the driver on this processor (VORTIK_STATE_SPANS).
inline int32_t topspanlevel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        return VORTIK_SPANSAVX512;
    return __builtin_cpu_supports("avx2") ? VORTIK_SPANSAVX2 : VORTIK_SPANSSCALAR;
}

// The recording driver, loaded by the test so that its controls can be set before the
// binding loads it (the binding then shares this copy).
class Mock {
  public:
    explicit Mock(const std::filesystem::path &path = mockpath()) {
        module_ = plat_loadmodule(path.c_str());
        if (!module_) return;
        control_ = sym<vortikmock_controlfn>("vortikmock_control");
        log_ = sym<vortikmock_logfn>("vortikmock_log");
        clear_ = sym<vortikmock_clearlogfn>("vortikmock_clearlog");
        host_ = sym<vortikmock_hostfn>("vortikmock_host");
        if (auto reset = sym<vortikmock_resetfn>("vortikmock_reset")) reset();
    }
    ~Mock() {
        if (auto reset = sym<vortikmock_resetfn>("vortikmock_reset")) reset();
        plat_freemodule(module_);
    }
    Mock(const Mock &) = delete;
    Mock &operator=(const Mock &) = delete;

    bool loaded() const { return module_ && control_ && log_ && clear_ && host_; }
    void *module() const { return module_; }
    VORTIKMOCKCONTROL &control() { return *control_(); }
    std::string log() const { return log_(); }
    void clearlog() { clear_(); }
    const VORTIKHOST *host() const { return host_(); }

  private:
    template <typename F> F *sym(const char *name) {
        return reinterpret_cast<F *>(plat_getsymbol(module_, name));
    }
    void *module_ = nullptr;
    vortikmock_controlfn *control_ = nullptr;
    vortikmock_logfn *log_ = nullptr;
    vortikmock_clearlogfn *clear_ = nullptr;
    vortikmock_hostfn *host_ = nullptr;
};

// A copy of the recording driver in folder whose export of entry ("VORTIK_idle") is renamed,
// so the loader does not find it. The path of the copy, empty when the name is not there.
inline std::filesystem::path mockwithout(const std::filesystem::path &folder,
                                         const std::string &entry) {
    std::string bytes = qvtest::readfile(mockpath());
    const std::string name = entry + std::string(1, '\0');
    bool found = false;
    for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
        // Only the whole name: the byte before it ends the previous string.
        if (at > 0 && bytes[at - 1] != '\0') continue;
        bytes[at] = 'X'; // "XORTIK_..."
        found = true;
    }
    if (!found) return {};
    const std::filesystem::path out = folder / ("mock-without-" + entry + ".so");
    qvtest::writefile(out, bytes);
    return out;
}

} // namespace vortiktest
