#include "install.h"

#include "audio.h"
#include "fileio.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

INSTALL_Paths INSTALL_paths{};

const char *const INSTALL_keys[INSTALL_KEYCOUNT] = {
    "TARGETPATH:",       "PROGPATH:",     "DATAPATH:",       "USERPATH:",         "REPLAYPATH:",
    "SAVEPATH:",         "FRONTENDPATH:", "VORTIKTEAMPATH:", "SOFTWARETEAMPATH:", "VORTIKSTADPATH:",
    "SOFTWARESTADPATH:", "PHOTOPATH:",    "SUPPORTPATH:",    "INTROPATH:",        "SFXPATH:",
    "MUSICPATH:",        "PAPATH:",       "STADINFOPATH:",   "PBYPPATH:",
};

static bool isspace_(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The text with every backslash made a slash.
static std::string slashes(std::string text) {
    for (char &c : text)
        if (c == '\\') c = '/';
    return text;
}

// A path that names its folder from the root ("/games", "\\games") or from a drive
// ("C:\\GAME"); any other is taken from the folder that holds install.dat.
static bool rooted(const char *path) {
    const bool drive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
    return path[0] == '/' || path[0] == '\\' || drive;
}

// From a key's place in the text: skip the key word, skip white space (line ends
// included), and take the rest of the line. A path relative to install.dat's folder
// (`folder`, absolute) is stored joined to it, so that a game folder copied or moved
// elsewhere reads and writes its own files, and the paths stay good after the start-up
// makes the data folder current.
static void readpath(const char *at, INSTALL_Key key, const std::string &folder) {
    char *dst = INSTALL_paths.path[key];
    dst[0] = 0;
    while (*at && !isspace_(*at)) at++;
    while (*at && isspace_(*at)) at++;
    const char *end = at;
    while (*end && *end != '\r' && *end != '\n') end++;
    std::string path(at, end);
    if (!path.empty() && !rooted(path.c_str())) {
        path = (std::filesystem::path(folder) / slashes(path)).lexically_normal().string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
    }
    if (path.size() >= INSTALL_PATHSIZE) {
        std::fprintf(stderr,
                     "[INIT] install.dat: the path of %s is %zu characters; at most %d fit\n",
                     INSTALL_keys[key], path.size(), INSTALL_PATHSIZE - 1);
        return;
    }
    std::memcpy(dst, path.c_str(), path.size() + 1);
}

// The absolute folder of the file `filename` names.
static std::string folderof(const char *filename) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(slashes(filename)).parent_path();
    if (folder.empty()) folder = ".";
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    return (ec ? folder : absolute).lexically_normal().string();
}

int INSTALL_ReadPaths(const char *filename) {
    int32_t handle = 0;
    if (!openhandlequiet(filename, &handle, nullptr, nullptr, 0)) return 0;
    // One byte more than is read, so the text always ends in a zero.
    static char text[INSTALL_READSIZE + 1];
    std::memset(text, 0, sizeof text);
    const int32_t got = readhandle(handle, text, INSTALL_READSIZE);
    closehandle(handle);
    text[got > 0 ? got : 0] = 0;
    const std::string folder = folderof(filename);
    for (int k = 0; k < INSTALL_KEYCOUNT; k++) {
        INSTALL_paths.path[k][0] = 0;
        if (const char *at = std::strstr(text, INSTALL_keys[k]))
            readpath(at, static_cast<INSTALL_Key>(k), folder);
    }
    AUDIO_streamsEnabled = 1;
    return 1;
}

// The parts joined as this system writes a path, so that every message naming the file
// shows it as the player would type it: the names' own backslashes become slashes too.
static const char *join(const char *first, const char *second, const char *third) {
    char *out = INSTALL_paths.result;
    const int n = third ? std::snprintf(out, INSTALL_RESULTSIZE, "%s/%s/%s", first, second, third)
                        : std::snprintf(out, INSTALL_RESULTSIZE, "%s/%s", first, second);
    if (n < 0 || n >= INSTALL_RESULTSIZE) {
        std::fprintf(stderr, "[INIT] install path of '%s' is longer than %d characters\n",
                     third ? third : second, INSTALL_RESULTSIZE - 1);
        out[0] = 0;
    }
    for (char *c = out; *c; c++)
        if (*c == '\\') *c = '/';
    return out;
}

static const char *build(INSTALL_Key key, const char *name) {
    return join(INSTALL_paths.path[key], name ? name : "", nullptr);
}

const char *INSTALL_DataPath(const char *name) { return build(INSTALL_DATA, name); }
const char *INSTALL_IntroPath(const char *name) { return build(INSTALL_INTRO, name); }
const char *INSTALL_FrontEndPath(const char *name) { return build(INSTALL_FRONTEND, name); }
const char *INSTALL_SoftwareTeamPath(const char *name) { return build(INSTALL_SOFTWARETEAM, name); }
const char *INSTALL_SoftwareStadPath(const char *name) { return build(INSTALL_SOFTWARESTAD, name); }
const char *INSTALL_HardwareTeamPath(const char *name) { return build(INSTALL_VORTIKTEAM, name); }
const char *INSTALL_HardwareStadPath(const char *name) { return build(INSTALL_VORTIKSTAD, name); }
const char *INSTALL_PbypPath(const char *name) { return build(INSTALL_PBYP, name); }
const char *INSTALL_SupportPath(const char *name) { return build(INSTALL_SUPPORT, name); }
const char *INSTALL_PhotoPath(const char *name) { return build(INSTALL_PHOTO, name); }
const char *INSTALL_SfxPath(const char *name) { return build(INSTALL_SFX, name); }
const char *INSTALL_UserPath(const char *name) { return build(INSTALL_USER, name); }

const char *INSTALL_DriverFolderPath(const char *name) {
    return join(INSTALL_paths.path[INSTALL_TARGET], "VORTIK", name ? name : "");
}
