// install.dat: the input read as the file of install paths, and every path builder over
// what it gave.
#include "fatal.h"
#include "fileio.h"
#include "install.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The audio front's switch that reading the paths turns on.
uint8_t AUDIO_streamsEnabled = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string file = "/tmp/qvfuzz-install-" + std::to_string(getpid()) + ".dat";
    fatalreports.store(0);
    if (size > INSTALL_READSIZE + 64) return 0;
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (INSTALL_ReadPaths(file.c_str()) != 1) __builtin_trap();
    const std::string longname(40, 'n');
    for (const char *name : {"zplayers.att", "", longname.c_str()}) {
        INSTALL_DataPath(name);
        INSTALL_IntroPath(name);
        INSTALL_FrontEndPath(name);
        INSTALL_SoftwareTeamPath(name);
        INSTALL_SoftwareStadPath(name);
        INSTALL_HardwareTeamPath(name);
        INSTALL_HardwareStadPath(name);
        INSTALL_PbypPath(name);
        INSTALL_SupportPath(name);
        INSTALL_SfxPath(name);
        INSTALL_UserPath(name);
        INSTALL_DriverFolderPath(name);
    }
    unlink(file.c_str());
    return 0;
}
