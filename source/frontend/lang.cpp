// Stand-in for the language table until the language file exists: the start-up messages
// are built in, in English.
#include "lang.h"

#include <array>

static int language = 0;

static constexpr std::array<const char *, 9> builtin = {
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

int LANG_ReadSetting() { return 0; }
void LANG_Load(int lang) { language = (lang == 1) ? 1 : 0; }
int LANG_GetLanguage() { return language; }

const char *LANG_GetString(int n) {
    return n >= 0 && n < static_cast<int>(builtin.size()) ? builtin[n] : "";
}

void LANG_Free() {}
