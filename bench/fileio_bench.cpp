// Opening and reading a small file through the handle layer, against the C library
// (the baseline): the name as spelt, a name in other letter case (found by a folder
// scan), and an entry of the current archive (the fallback after a miss on disk).
#include "big.h"
#include "fatal.h"
#include "fileio.h"
#include "mem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int FILESIZE = 4096;
constexpr int FOLDERFILES = 200; // a data folder of this many files

struct Folder {
    Folder() {
        std::string templ = (fs::temp_directory_path() / "qvbench-XXXXXX").string();
        path = mkdtemp(templ.data());
        const std::string bytes(FILESIZE, 'b');
        for (int i = 0; i < FOLDERFILES; i++)
            std::ofstream(path / ("file" + std::to_string(i) + ".dat")) << bytes;
        // A "BIGF" archive with one entry, "entry.dat".
        std::string a = "BIGF";
        auto be32 = [&a](uint32_t v) {
            for (int k = 3; k >= 0; k--) a += static_cast<char>((v >> (8 * k)) & 0xFF);
        };
        const uint32_t headlen = 16 + 8 + 10;
        be32(headlen + FILESIZE);
        be32(1);
        be32(headlen);
        be32(headlen);
        be32(FILESIZE);
        a += std::string("entry.dat", 10) + bytes;
        std::ofstream(path / "bench.big", std::ios::binary) << a;
        fatalreports.store(0);
        initram(); // the current archive keeps its directory in the main heap
        if (chdir(path.c_str()) != 0) path.clear();
    }
    ~Folder() {
        if (chdir("/") != 0) return;
        fs::remove_all(path);
    }
    fs::path path;
};

Folder &folder() {
    static Folder f;
    return f;
}

void readthrough(benchmark::State &state, const char *name) {
    folder();
    char buf[FILESIZE];
    for (auto _ : state) {
        int32_t h = 0, length = 0;
        if (!openhandlea(name, &h, nullptr, &length)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(readhandle(h, buf, length));
        closehandle(h);
    }
}

} // namespace

static void BM_FopenBaseline(benchmark::State &state) {
    folder();
    char buf[FILESIZE];
    for (auto _ : state) {
        FILE *f = std::fopen("file100.dat", "rb");
        benchmark::DoNotOptimize(std::fread(buf, 1, sizeof buf, f));
        std::fclose(f);
    }
}
BENCHMARK(BM_FopenBaseline);

static void BM_OpenAsSpelt(benchmark::State &state) { readthrough(state, "file100.dat"); }
BENCHMARK(BM_OpenAsSpelt);

static void BM_OpenOtherCase(benchmark::State &state) { readthrough(state, "FILE100.DAT"); }
BENCHMARK(BM_OpenOtherCase);

static void BM_OpenArchiveEntry(benchmark::State &state) {
    folder();
    setbig("bench.big");
    readthrough(state, "entry.dat");
    setbig(nullptr);
}
BENCHMARK(BM_OpenArchiveEntry);
