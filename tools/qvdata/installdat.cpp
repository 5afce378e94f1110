// The folders of the install tree and install.dat, which names them for the game.
#include "qvdata.h"

#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The folder of the tree that each install.dat key names. The user's files (records,
// saved games, replays) have a folder of their own, apart from the data the build makes.
constexpr const char *installfolders[INSTALL_KEYCOUNT] = {
    ".",           // TARGETPATH
    ".",           // PROGPATH
    "data",        // DATAPATH
    "user",        // USERPATH
    "user/replay", // REPLAYPATH
    "user/save",   // SAVEPATH
    "frontend",    // FRONTENDPATH
    "teams3d",     // VORTIKTEAMPATH
    "teams",       // SOFTWARETEAMPATH
    "stadiums3d",  // VORTIKSTADPATH
    "stadiums",    // SOFTWARESTADPATH
    "photos",      // PHOTOPATH
    "support",     // SUPPORTPATH
    "movies",      // INTROPATH
    "sfx",         // SFXPATH
    "music",       // MUSICPATH
    "pa",          // PAPATH
    "stadinfo",    // STADINFOPATH
    "speech",      // PBYPPATH
};

} // namespace

bool QVDATA_MakeFolders(QVDATA_Context &ctx) {
    for (int k = 0; k < INSTALL_KEYCOUNT; k++) {
        const fs::path folder = (ctx.out / installfolders[k]).lexically_normal();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return QVDATA_Fail(folder, "cannot be made: %s", ec.message().c_str());
        std::string path = folder.string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (path.size() >= static_cast<size_t>(INSTALL_PATHSIZE))
            return QVDATA_Fail(folder, "is longer than the %d characters install.dat allows",
                               INSTALL_PATHSIZE - 1);
        ctx.folder[k] = path;
    }
    return true;
}

bool QVDATA_InstallDat(const QVDATA_Context &ctx) {
    // Each folder relative to the tree, which the game takes from where install.dat stands:
    // a copy of the tree, or the tree moved elsewhere, keeps to its own files.
    std::string text;
    for (int k = 0; k < INSTALL_KEYCOUNT; k++)
        text += std::string(INSTALL_keys[k]) + " " + installfolders[k] + "\r\n";
    const fs::path file = ctx.out / "install.dat";
    if (text.size() > static_cast<size_t>(INSTALL_READSIZE))
        return QVDATA_Fail(file, "would be %zu bytes; the game reads %d", text.size(),
                           INSTALL_READSIZE);
    if (!QVDATA_WriteFile(file, text)) return false;
    // Read back as the game reads it.
    if (!INSTALL_ReadPaths(file.c_str())) return QVDATA_Fail(file, "cannot be read back");
    for (int k = 0; k < INSTALL_KEYCOUNT; k++)
        if (ctx.folder[k].string() != INSTALL_paths.path[k])
            return QVDATA_Fail(file, "reads %s as '%s', not '%s'", INSTALL_keys[k],
                               INSTALL_paths.path[k], ctx.folder[k].c_str());
    QVDATA_Made(ctx, file);
    return true;
}
