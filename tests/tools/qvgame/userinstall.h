// An install.dat of a test's own for the programs it starts: the test install tree's, but
// for the user, save and replay folders.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace qvtest {

// Writes folder/install.dat: the install tree's own, but for the user, save and replay
// folders, which are made in `folder` (and without the intro folder, so with no intro
// movies, when `intro` is false), so that the programs a test starts there keep their saves
// apart from every other test's. The tree's folders that its install.dat names relative to
// itself are written out in full, as this install.dat stands elsewhere.
inline bool userinstall(const std::filesystem::path &install, const std::filesystem::path &folder,
                        bool intro = true) {
    std::ifstream in(install / "install.dat");
    std::ofstream out(folder / "install.dat");
    const std::string user = (folder / "user").string();
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("USERPATH:", 0) == 0)
            line = "USERPATH: " + user;
        else if (line.rfind("SAVEPATH:", 0) == 0)
            line = "SAVEPATH: " + user + "/save";
        else if (line.rfind("REPLAYPATH:", 0) == 0)
            line = "REPLAYPATH: " + user + "/replay";
        else if (!intro && line.rfind("INTROPATH:", 0) == 0)
            continue; // an empty value would take the next line's path for its own
        else if (const size_t colon = line.find(": "), end = line.find_last_not_of("\r") + 1;
                 colon != std::string::npos && colon + 2 < end && line[colon + 2] != '/') {
            std::string full =
                (install / line.substr(colon + 2, end - colon - 2)).lexically_normal().string();
            while (full.size() > 1 && full.back() == '/') full.pop_back();
            line = line.substr(0, colon + 2) + full + line.substr(end);
        }
        out << line << "\n";
    }
    std::error_code ec;
    for (const char *sub : {"save", "replay"}) std::filesystem::create_directories(user + "/" + sub, ec);
    return in.is_open() && bool(out) && !ec;
}

} // namespace qvtest
