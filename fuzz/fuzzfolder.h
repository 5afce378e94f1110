// For the targets that hand their input to the game as a file, read the way the game reads
// it: a folder of the run's own under the system's temporary folder, made on the first call
// and removed with what it holds when the run ends, and a file of it written whole.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string &fuzzfolder() {
    static std::string folder;
    if (folder.empty()) {
        std::string name = (std::filesystem::temp_directory_path() / "qvfuzz-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        folder = name;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
    }
    return folder;
}

// Writes the bytes as the folder's file of that name; a failure ends the run.
inline std::string fuzzwrite(const std::string &name, const uint8_t *data, size_t size) {
    const std::string path = fuzzfolder() + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    return path;
}
