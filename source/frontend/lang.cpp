// The language setting ("zlang.dat") and the string tables "zfetext.eng" and "zfetext.spa":
// an array of 32-bit offsets from the table's start, then the strings, each ending in a
// zero. The first offset is where the strings begin, so it also counts them.
#include "lang.h"

#include "cavegame.h"
#include "debugprint.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "unpack.h"

#include <cstdio>
#include <cstring>

namespace {

debugchannel langchannel = {0};

int current = LANG_ENGLISH;
uint8_t *block = nullptr; // the "lang" block, reserved once for either table
int32_t tableSize = 0;    // bytes of the current table held in the block
int strings = 0;          // strings of the current table; 0 when refused

constexpr const char *settingFile = "zlang.dat";
constexpr const char *stringFiles[2] = {"zfetext.eng", "zfetext.spa"};

void datapath(const char *name, char *out, size_t size) {
    std::snprintf(out, size, "%s", INSTALL_DataPath(name));
}

uint32_t word(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

int LANG_ReadSetting() {
    current = LANG_ENGLISH;
    char path[INSTALL_RESULTSIZE];
    datapath(settingFile, path, sizeof path);
    uint8_t bytes[4];
    if (fileexists(path) && getfilesize(path) == 4 && loadfileadrquiet(path, bytes, 4))
        current = LANG_DecodeSetting(bytes, 4);
    return current;
}

int LANG_SaveSetting(int language) {
    char path[INSTALL_RESULTSIZE];
    datapath(settingFile, path, sizeof path);
    const uint8_t bytes[4] = {uint8_t(language), uint8_t(language >> 8), uint8_t(language >> 16),
                              uint8_t(language >> 24)};
    return savefileadrquiet(path, bytes, 4) == 4 ? 1 : 0;
}

void LANG_Load(int language) {
    if (language != LANG_ENGLISH && language != LANG_SPANISH) return;
    char path[INSTALL_RESULTSIZE];
    if (!block) {
        int32_t largest = 0;
        for (const char *name : stringFiles) {
            datapath(name, path, sizeof path);
            const int32_t n = unpackedfilesize(path);
            if (n > largest) largest = n;
        }
        block = static_cast<uint8_t *>(reservememadr("lang", largest + LANG_BLOCKSLACK, MEM_TOP));
    }
    current = language;
    strings = 0;
    tableSize = 0;
    datapath(stringFiles[language], path, sizeof path);
    if (!block) {
        debugprintf(&langchannel, 0, "[LANG] no memory for the string table %s\n", path);
        return;
    }
    const int32_t room = memblocksize(block);
    const int32_t size = unpackedfilesize(path);
    if (size <= 0 || size > room || !loadunpackfilequiet(path, block, room)) {
        debugprintf(&langchannel, 0, "[LANG] the string table %s is missing or does not fit\n", path);
        return;
    }
    const int count = LANG_CheckTable(block, size);
    if (count < 0) {
        debugprintf(&langchannel, 0, "[LANG] the string table %s is damaged\n", path);
        return;
    }
    tableSize = size;
    strings = count;
}

int LANG_GetLanguage() { return current; }

const char *LANG_GetString(int n) {
    if (!block || n < 0 || n >= strings) return "";
    return reinterpret_cast<const char *>(block + word(block + 4 * n));
}

void LANG_Free() {
    if (block) releasememadr(block);
    block = nullptr;
    strings = 0;
    tableSize = 0;
}

const char *LANG_GetStartupString(int n) {
    // The boxes shown when the table itself could not be read still say what is wrong.
    static constexpr const char *builtin[] = {
        "",
        "There is not enough free disk space to run Quorvane.",
        "Please free at least 20 MB on this drive and start the game again.",
        "There is not enough free virtual memory to run Quorvane.",
        "This computer does not have enough memory to run Quorvane.",
        "Please close other programs and start the game again.",
        "",
        "The desktop shows too few colours for Quorvane.",
        "Please set the display to at least 256 colours.",
    };
    const char *s = LANG_GetString(n);
    if (s[0] || n < 0 || n >= int(sizeof builtin / sizeof builtin[0])) return s;
    return builtin[n];
}

int LANG_StringCount() { return strings; }
const void *LANG_Block() { return block; }

void FE_ClearConsoleLines() {
    const int count = CAVEGAME_console.count;
    const int lines = count < 0 ? 0 : count > CAVEGAME_LINES ? CAVEGAME_LINES : count;
    std::memset(CAVEGAME_console.lines, 0, size_t(lines) * sizeof CAVEGAME_console.lines[0]);
}
