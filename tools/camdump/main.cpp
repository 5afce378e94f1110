// camdump: prints built camera files back as the camera sources' text.
//
//   camdump DEF [PHA]   a definition file (zgamecam.def, zderbcam.def) and its phase table
//   camdump FLYINS      the fly-in file (zflyins.bin)
//
// The files are read through the game's camera loader, so what is printed is what a game
// sees; a file the loader refuses or cuts short is reported on standard error.
#include "camsource.h"
#include "fatal.h"
#include "mem.h"
#include "qvdata.h"
#include "../toolusage.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage(std::FILE *to = stderr) {
    std::fprintf(to, "usage: camdump DEF [PHA] | camdump FLYINS\n");
    return TOOL_UsageStatus(to);
}

bool endswith(const std::string &s, const char *tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (!TOOL_CheckOptions("camdump", argc, argv, 1, {}) || argc < 2 || argc > 3) return usage();
    fatalreports.store(0);
    if (!ramheapexists()) initram();
    const std::string first = argv[1];
    std::string bytes;
    if (!QVDATA_ReadFile(first, bytes)) {
        std::fprintf(stderr, "camdump: %s: cannot read\n", first.c_str());
        return 1;
    }
    if (endswith(first, ".bin")) {
        if (argc != 2) return usage();
        std::vector<CAMERA_FlyIn> records;
        int status = 0;
        for (int park = 0; park < CAMERA_STADIUMS; park++) {
            if (!CAMERA_SetFlyIn(bytes.data(), int32_t(bytes.size()), park)) {
                std::fprintf(stderr, "camdump: %s: %s\n", first.c_str(), CAMERA_loadError);
                status = 1;
                break;
            }
            if (CAMERA_loadError[0])
                std::fprintf(stderr, "camdump: %s: %s\n", first.c_str(), CAMERA_loadError);
            records.push_back(CAMERA_flyIn);
        }
        std::fputs(CAMSRC_PrintFlyIns(records.data(), int(records.size())).c_str(), stdout);
        return status;
    }
    if (!CAMERA_SetDefinitions(bytes.data(), int32_t(bytes.size()))) {
        std::fprintf(stderr, "camdump: %s: %s\n", first.c_str(), CAMERA_loadError);
        return 1;
    }
    if (CAMERA_loadError[0]) std::fprintf(stderr, "camdump: %s: %s\n", first.c_str(), CAMERA_loadError);
    CAMERA_PhaseTable phase{};
    if (argc == 2) {
        // Without a phase table only the definitions are printed.
        std::string text = CAMSRC_PrintSet(CAMERA_defTable, CAMERA_defCount, phase);
        text.resize(text.find("director 0"));
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    {
        std::string pha;
        if (!QVDATA_ReadFile(argv[2], pha) || !CAMERA_SetPhaseTable(pha.data(), int32_t(pha.size()))) {
            std::fprintf(stderr, "camdump: %s: %s\n", argv[2],
                         CAMERA_loadError[0] ? CAMERA_loadError : "cannot read");
            return 1;
        }
        phase = CAMERA_phaseTable;
    }
    std::fputs(CAMSRC_PrintSet(CAMERA_defTable, CAMERA_defCount, phase).c_str(), stdout);
    return 0;
}
