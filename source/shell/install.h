// Install paths: the folders named in install.dat, and builders that join a folder and a
// file name.
#pragma once

enum INSTALL_Key : int {
    INSTALL_TARGET,
    INSTALL_PROG,
    INSTALL_DATA,
    INSTALL_USER,
    INSTALL_REPLAY,
    INSTALL_SAVE,
    INSTALL_FRONTEND,
    INSTALL_VORTIKTEAM,
    INSTALL_SOFTWARETEAM,
    INSTALL_VORTIKSTAD,
    INSTALL_SOFTWARESTAD,
    INSTALL_PHOTO,
    INSTALL_SUPPORT,
    INSTALL_INTRO,
    INSTALL_SFX,
    INSTALL_MUSIC,
    INSTALL_PA,
    INSTALL_STADINFO,
    INSTALL_PBYP,
    INSTALL_KEYCOUNT
};

constexpr int INSTALL_PATHSIZE = 196;   // a path of at most 195 characters
constexpr int INSTALL_RESULTSIZE = 256; // the shared result of the builders
constexpr int INSTALL_READSIZE = 4096;  // only the file's first 4096 bytes are read

struct INSTALL_Paths {
    char path[INSTALL_KEYCOUNT][INSTALL_PATHSIZE];
    char result[INSTALL_RESULTSIZE];
};

extern INSTALL_Paths INSTALL_paths;
extern const char *const INSTALL_keys[INSTALL_KEYCOUNT];

// 1 when the file was read, 0 when it could not be opened.
int INSTALL_ReadPaths(const char *filename);

// The screenshot folder, beside the data folder (a name for INSTALL_DataPath).
constexpr const char *INSTALL_SHOTFOLDER = "..\\shots";

// Each builder returns the shared result buffer holding "folder\name"; it stays valid
// until the next builder call. A result that would not fit is refused: the buffer then
// holds an empty string and a log line says why.
const char *INSTALL_DataPath(const char *name);
const char *INSTALL_IntroPath(const char *name);
const char *INSTALL_FrontEndPath(const char *name);
const char *INSTALL_SoftwareTeamPath(const char *name);
const char *INSTALL_SoftwareStadPath(const char *name);
const char *INSTALL_HardwareTeamPath(const char *name);
const char *INSTALL_HardwareStadPath(const char *name);
const char *INSTALL_PbypPath(const char *name);
const char *INSTALL_SupportPath(const char *name);
const char *INSTALL_PhotoPath(const char *name);
const char *INSTALL_SfxPath(const char *name);
const char *INSTALL_UserPath(const char *name);
// "target\VORTIK\name".
const char *INSTALL_DriverFolderPath(const char *name);
