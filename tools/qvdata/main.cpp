// The data builder: makes the install tree that the game reads, from the sources in
// data/. The same sources always give the same bytes.
#include "install.h"
#include "players.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The folder of the install tree that each install.dat key names.
constexpr const char *installfolders[INSTALL_KEYCOUNT] = {
    ".",        // TARGETPATH
    ".",        // PROGPATH
    "data",     // DATAPATH
    "user",     // USERPATH
    "user/replay", // REPLAYPATH
    "user/save",   // SAVEPATH
    "frontend", // FRONTENDPATH
    "teams3d",  // VORTIKTEAMPATH
    "teams",    // SOFTWARETEAMPATH
    "stadiums3d", // VORTIKSTADPATH
    "stadiums", // SOFTWARESTADPATH
    "photos",   // PHOTOPATH
    "support",  // SUPPORTPATH
    "movies",   // INTROPATH
    "sfx",      // SFXPATH
    "music",    // MUSICPATH
    "pa",       // PAPATH
    "stadinfo", // STADINFOPATH
    "speech",   // PBYPPATH
};

int usage() {
    std::fprintf(stderr, "usage: qvdata --source DIR --out DIR\n");
    return 2;
}

bool writeinstalldat(const fs::path &out) {
    std::string text;
    for (int k = 0; k < INSTALL_KEYCOUNT; k++) {
        const fs::path folder = fs::weakly_canonical(out / installfolders[k]);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "qvdata: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
            return false;
        }
        const std::string path = folder.string();
        if (path.size() >= INSTALL_PATHSIZE) {
            std::fprintf(stderr, "qvdata: %s is longer than the %d characters install.dat allows\n",
                         path.c_str(), INSTALL_PATHSIZE - 1);
            return false;
        }
        text += std::string(INSTALL_keys[k]) + " " + path + "\r\n";
    }
    if (text.size() > INSTALL_READSIZE) {
        std::fprintf(stderr, "qvdata: install.dat would be %zu bytes; the game reads %d\n", text.size(),
                     INSTALL_READSIZE);
        return false;
    }
    const fs::path file = out / "install.dat";
    const fs::path temp = out / "install.dat.tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f.flush()) {
            std::fprintf(stderr, "qvdata: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        std::fprintf(stderr, "qvdata: cannot write %s: %s\n", file.c_str(), ec.message().c_str());
        return false;
    }
    std::printf("qvdata: install.dat\n");
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const char *source = nullptr, *out = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) source = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else return usage();
    }
    if (!source || !out) return usage();
    if (!fs::is_directory(source)) {
        std::fprintf(stderr, "qvdata: no source folder %s\n", source);
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "qvdata: cannot make %s: %s\n", out, ec.message().c_str());
        return 1;
    }
    const fs::path root = fs::absolute(out);
    if (!writeinstalldat(root)) return 1;
    if (!QVDATA_BuildPlayers(source, fs::weakly_canonical(root / installfolders[INSTALL_DATA]))) return 1;
    std::printf("qvdata: install tree ready in %s\n", root.c_str());
    return 0;
}
