// The build's stamp (see stamp.h).
#include "stamp.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fingerprints what a build is made from and records which files it produced, so that a later run
// can tell whether anything is left to do. A listing of the tree taken before the build is handed
// to the stamp writer afterwards, which lists the tree again and keeps the lines that differ. Each
// line holds a name, a size and a time; matching rebuilds the same line from the disk and compares
// the text. The stamp itself is a version line, a key line and then those file lines.
constexpr const char *STAMPVERSION = "qvdata stamp 1";

// Two 64-bit FNV-1a style lanes take the same bytes from different starting values; together they
// give a 32-digit name or key.
struct Hash {
    uint64_t a = 0xCBF29CE484222325ull, b = 0x84222325CBF29CE4ull;
    void add(const void *bytes, size_t n) {
        const auto *p = static_cast<const unsigned char *>(bytes);
        for (size_t i = 0; i < n; i++) {
            a = (a ^ p[i]) * 0x100000001B3ull;
            b = (b ^ p[i]) * 0x100000001B3ull;
        }
    }
    // The terminating zero goes in too, so "ab" then "c" hashes differently from "a" then "bc".
    void add(const std::string &s) { add(s.data(), s.size() + 1); } // with its end
    std::string hex() const {
        char s[40];
        std::snprintf(s, sizeof s, "%016llx%016llx", static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b));
        return s;
    }
};

// Every regular file under root, as "path<TAB>size<TAB>time" lines; false when the tree
// cannot be read whole.
bool listing(const fs::path &root, std::set<std::string> &lines) {
    lines.clear();
    std::error_code ec;
    // The error-code form of increment reports a failure through ec instead of throwing, and the
    // loop test sees it before the iterator is used again.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto size = it->file_size(ec);
        const auto time = it->last_write_time(ec).time_since_epoch().count();
        if (ec) return false;
        // This text must stay identical in form to what lineof builds, because the two are
        // compared as whole strings.
        lines.insert(it->path().lexically_relative(root).string() + "\t" + std::to_string(size) +
                     "\t" + std::to_string(static_cast<long long>(time)));
    }
    return !ec;
}

// The line of one file as it stands now; empty when it is not there.
std::string lineof(const fs::path &root, const std::string &name) {
    std::error_code ec;
    const fs::path file = root / name;
    // The empty answer cannot equal a recorded line, which has tabs in it, so a deleted file makes
    // the stamp fail to match.
    if (!fs::is_regular_file(file, ec)) return {};
    const auto size = fs::file_size(file, ec);
    const auto time = fs::last_write_time(file, ec).time_since_epoch().count();
    if (ec) return {};
    return name + "\t" + std::to_string(size) + "\t" + std::to_string(static_cast<long long>(time));
}

// Hashing the output path into the name lets several output folders share one cache, each with its
// own stamp.
fs::path stampfile(const fs::path &cache, const fs::path &out) {
    Hash h;
    h.add(out.string());
    return cache / ("build-" + h.hex() + ".stamp");
}

} // namespace

// For example, an out of "build/game" gives "build/qvdata-cache".
fs::path QVDATA_DefaultCache(const fs::path &out) {
    return out.parent_path() / "qvdata-cache";
}

std::string QVDATA_BuildKey(const fs::path &source, const fs::path &out) {
    Hash h;
    h.add(STAMPVERSION);
    h.add(out.string());
    // The builder and the checker it runs: a rebuilt program may build other bytes.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    for (const fs::path &program : {self, self.parent_path() / "motioncheck"}) {
        // A separate error code keeps a program that cannot be examined from failing the key: it
        // is hashed with size 0 and time 0, and the key changes once it appears.
        std::error_code e;
        const auto size = fs::file_size(program, e);
        const auto time = fs::last_write_time(program, e).time_since_epoch().count();
        h.add(program.string() + " " + std::to_string(e ? 0 : size) + " " +
              std::to_string(e ? 0LL : static_cast<long long>(time)));
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // An empty key means the sources could not be read; the matcher refuses it and the writer
    // records nothing for it.
    if (ec) return {};
    // Directory order is unspecified, so without sorting the same tree could give different keys.
    std::sort(files.begin(), files.end());
    for (const fs::path &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) return {};
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        h.add(f.lexically_relative(source).string());
        // The length goes ahead of the raw bytes to mark where one file's contents end and the
        // next name begins.
        h.add(std::to_string(bytes.size()));
        h.add(bytes.data(), bytes.size());
    }
    return h.hex();
}

bool QVDATA_TreeFiles(const fs::path &out, std::set<std::string> &files) {
    return listing(out, files);
}

bool QVDATA_StampMatches(const fs::path &cache, const fs::path &out, const std::string &key) {
    if (key.empty()) return false;
    std::ifstream in(stampfile(cache, out), std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != STAMPVERSION || !std::getline(in, line) || line != key)
        return false;
    int files = 0;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || lineof(out, line.substr(0, tab)) != line) return false;
        files++;
    }
    // A stamp that lists no files proves nothing about the tree, so it counts as no match.
    return files > 0;
}

bool QVDATA_WriteStamp(const fs::path &cache, const fs::path &out, const std::string &key,
                       const std::set<std::string> &before) {
    std::set<std::string> after;
    // Nothing to stand on: the next build builds again.
    if (key.empty() || !listing(out, after)) return true;
    std::error_code ec;
    fs::create_directories(cache, ec);
    const fs::path file = stampfile(cache, out);
    // The temporary file sits beside the stamp so that the rename stays within one file system,
    // and the process id keeps two builds from writing the same one.
    const fs::path tmp = file.string() + "." + std::to_string(getpid()) + ".tmp";
    {
        // The enclosing block closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << STAMPVERSION << "\n" << key << "\n";
        // The files this build wrote: new ones, or ones it changed.
        for (const std::string &l : after)
            if (!before.count(l)) f << l << "\n";
        if (!f) {
            std::fprintf(stderr, "qvdata: %s: the build's stamp cannot be written\n", tmp.c_str());
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        std::fprintf(stderr, "qvdata: %s: %s\n", file.c_str(), ec.message().c_str());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}
