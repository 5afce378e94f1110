// Art folders as a bad copy leaves them, for the tests of parks and teams that cannot be drawn.
#pragma once

#include "stadinfo.h"
#include "testutil.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {

// A copy of a folder: links to its files but for those `spoiled` picks by name, spoiled
// copies (cut to half, or 64 bytes flipped in the middle, where the art lies).
template <class Pick>
inline void spoilfolder(const std::filesystem::path &from, const std::filesystem::path &to,
                        Pick spoiled, bool cut) {
    namespace fs = std::filesystem;
    for (const auto &f : fs::directory_iterator(from)) {
        const std::string name = f.path().filename().string();
        if (!spoiled(name)) {
            fs::create_symlink(fs::absolute(f.path()), to / name);
            continue;
        }
        std::string bytes = qvtest::readfile(f.path());
        if (cut) {
            bytes.resize(bytes.size() / 2);
        } else {
            for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); i++)
                bytes[i] = char(bytes[i] ^ 0xff);
        }
        qvtest::writefile(to / name, bytes);
    }
}

// A copy of a stadium folder for the renderer's letter (x the 3D card's, z software's) with
// the archives of the parks named spoiled.
inline void spoilparks(const std::filesystem::path &from, const std::filesystem::path &to,
                       char letter, const std::vector<int> &parks, bool cut) {
    std::vector<std::string> names;
    for (int park : parks)
        names.push_back(letter + std::string(R3D_StadiumCodes[R3D_StadiumInfo[size_t(park)].code]) +
                        ".viv");
    spoilfolder(
        from, to,
        [&](const std::string &name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        },
        cut);
}

} // namespace scenetest
