// Reading install.dat and building paths from it.
#include "audio.h"
#include "install.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using qvtest::TempDir;
using qvtest::writefile;

// Checks how install.dat is turned into a table of folders and how the path builders join file
// names to those folders. Each test writes its own file into a temporary folder, has
// INSTALL_ReadPaths parse it, then looks at the global INSTALL_paths or at what a builder returns.
// That table is shared by the tests and outlives each one, so a test has to read its own file
// before it checks any path.
static std::string path(INSTALL_Key key) { return INSTALL_paths.path[key]; }

// The temporary folder goes away on return, so callers can check only what the read left in the
// globals. Their paths are absolute because the folder's name is not known to them.
static int readtext(const std::string &text) {
    TempDir dir;
    writefile(dir / "install.dat", text);
    return INSTALL_ReadPaths((dir / "install.dat").c_str());
}

TEST(InstallPaths, MissingFileFails) {
    TempDir dir;
    EXPECT_EQ(INSTALL_ReadPaths((dir / "install.dat").c_str()), 0);
}

// The second DATAPATH must not replace the first, and TARGETPATH is found although other text
// stands before it on its line. The streams flag is cleared first so that the 1 at the end can
// only come from the read.
TEST(InstallPaths, KeysInAnyOrderFirstOccurrenceCounts) {
    AUDIO_streamsEnabled = 0;
    ASSERT_EQ(readtext("SAVEPATH: /s\r\nDATAPATH:\t/game/data files\r\nDATAPATH: /other\r\n"
                       "junk TARGETPATH: C:\\GAME\n"),
              1);
    EXPECT_EQ(path(INSTALL_SAVE), "/s");
    EXPECT_EQ(path(INSTALL_DATA), "/game/data files");
    EXPECT_EQ(path(INSTALL_TARGET), "C:\\GAME");
    // A key the file does not name reads as an empty path.
    EXPECT_EQ(path(INSTALL_USER), "");
    EXPECT_EQ(AUDIO_streamsEnabled, 1);
}

TEST(InstallPaths, EmptyValueTakesTheNextNonEmptyLine) {
    ASSERT_EQ(readtext("SFXPATH:\r\n\r\n   /sounds here\r\nMUSICPATH: /m\r\n"), 1);
    EXPECT_EQ(path(INSTALL_SFX), "/sounds here");
    EXPECT_EQ(path(INSTALL_MUSIC), "/m");
}

TEST(InstallPaths, OnlyTheFirst4096BytesAreRead) {
    std::string text = "DATAPATH: /d\r\n";
    // With a read size of 4096, the first line takes 14 bytes, the filler 4078 and its line end 2,
    // so SAVEPATH starts at offset 4094 and only its first two letters fall inside the limit.
    text += std::string(INSTALL_READSIZE - text.size() - 4, '#');
    text += "\r\nSAVEPATH: /beyond\r\n";
    ASSERT_EQ(readtext(text), 1);
    EXPECT_EQ(path(INSTALL_DATA), "/d");
    EXPECT_EQ(path(INSTALL_SAVE), "");
}

TEST(InstallPaths, TooLongPathIsRefusedNotCut) {
    // The first path has INSTALL_PATHSIZE + 1 characters and is dropped; the second has
    // INSTALL_PATHSIZE - 1, the longest that leaves room for the closing zero. The read still
    // answers 1.
    ASSERT_EQ(readtext("DATAPATH: /" + std::string(INSTALL_PATHSIZE, 'a') + "\r\nSFXPATH: /" +
                       std::string(INSTALL_PATHSIZE - 2, 'b') + "\r\n"),
              1);
    EXPECT_EQ(path(INSTALL_DATA), "");
    EXPECT_EQ(path(INSTALL_SFX).size(), static_cast<size_t>(INSTALL_PATHSIZE - 1));
}

TEST(InstallPaths, Builders) {
    ASSERT_EQ(readtext("TARGETPATH: C:\\GAME\r\nDATAPATH: /D\r\nINTROPATH: /I\r\nFRONTENDPATH: /F\r\n"
                       "SOFTWARETEAMPATH: /ST\r\nSOFTWARESTADPATH: /SS\r\nVORTIKTEAMPATH: /VT\r\n"
                       "VORTIKSTADPATH: /VS\r\nPBYPPATH: /P\r\nSUPPORTPATH: /SU\r\nSFXPATH: /X\r\n"),
              1);
    EXPECT_STREQ(INSTALL_DriverFolderPath("x.dll"), "C:/GAME/VORTIK/x.dll");
    const struct {
        const char *(*build)(const char *);
        const char *want;
    } cases[] = {{INSTALL_DataPath, "/D/n"},
                 {INSTALL_IntroPath, "/I/n"},
                 {INSTALL_FrontEndPath, "/F/n"},
                 {INSTALL_SoftwareTeamPath, "/ST/n"},
                 {INSTALL_SoftwareStadPath, "/SS/n"},
                 {INSTALL_HardwareTeamPath, "/VT/n"},
                 {INSTALL_HardwareStadPath, "/VS/n"},
                 {INSTALL_PbypPath, "/P/n"},
                 {INSTALL_SupportPath, "/SU/n"},
                 {INSTALL_SfxPath, "/X/n"},
                 {INSTALL_UserPath, "/n"}};
    // Each result is compared before the next builder runs. USERPATH is not in the file, so its
    // builder gives just the separator and the name.
    for (const auto &c : cases) EXPECT_STREQ(c.build("n"), c.want);
    // The result buffer is shared: a builder call overwrites the previous result.
    const char *first = INSTALL_DataPath("a");
    INSTALL_SfxPath("b");
    EXPECT_STREQ(first, "/X/b");
    // A name given with backslashes reads as this system writes paths.
    EXPECT_STREQ(INSTALL_DataPath("..\\shots\\Ascr001.tga"), "/D/../shots/Ascr001.tga");
    // A joined path that would not fit is refused whole.
    EXPECT_STREQ(INSTALL_DataPath(std::string(INSTALL_RESULTSIZE, 'z').c_str()), "");
}

// A folder named from the root or a drive stands as written; any other is taken from the
// folder that holds install.dat, however the file was named, so that a game folder copied or
// moved elsewhere keeps to its own files (also after the data folder becomes current).
TEST(InstallPaths, RelativeFoldersAreTakenFromInstallDatsFolder) {
    TempDir dir;
    // The bare file name is resolved through the current folder, which the system reports with
    // symbolic links followed, so the expected root must be in that form too.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directory(dir / "game");
    writefile(dir / "game" / "install.dat",
              "TARGETPATH: .\r\nDATAPATH: data\r\nSAVEPATH: user\\save\r\nUSERPATH: ./user/\r\n"
              "SFXPATH: ../sfx\r\nPBYPPATH: /abs/speech\r\nINTROPATH: \\\\net\\movies\r\n"
              "MUSICPATH: D:\\music\r\nPHOTOPATH: " +
                  std::string(INSTALL_PATHSIZE - 8, 'p') + "\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    for (const std::string &name :
         {root + "/game/install.dat", root + "\\game\\INSTALL.DAT", std::string("install.dat")}) {
        // The bare name can be found only from inside the game folder; the other two names are
        // read from the starting folder.
        std::filesystem::current_path(name == "install.dat" ? dir / "game" : before);
        ASSERT_EQ(INSTALL_ReadPaths(name.c_str()), 1) << name;
        // Going back before the checks shows that the stored paths do not depend on the current
        // folder.
        std::filesystem::current_path(before);
        const struct {
            INSTALL_Key key;
            std::string want;
        } cases[] = {{INSTALL_TARGET, root + "/game"},
                     {INSTALL_DATA, root + "/game/data"},
                     {INSTALL_SAVE, root + "/game/user/save"},
                     {INSTALL_USER, root + "/game/user"},
                     {INSTALL_SFX, root + "/sfx"},
                     {INSTALL_PBYP, "/abs/speech"},
                     {INSTALL_INTRO, "\\\\net\\movies"},
                     {INSTALL_MUSIC, "D:\\music"},
                     // Joined to the folder it no longer fits: refused, not cut.
                     {INSTALL_PHOTO, ""},
                     {INSTALL_PROG, ""}};
        for (const auto &c : cases) EXPECT_EQ(path(c.key), c.want) << name << " " << INSTALL_keys[c.key];
    }
}

TEST(InstallPaths, FileNameIsFoundWithoutRegardToCase) {
    TempDir dir;
    writefile(dir / "install.dat", "DATAPATH: /found\r\n");
    const std::string name = dir.path().string() + "\\INSTALL.DAT";
    ASSERT_EQ(INSTALL_ReadPaths(name.c_str()), 1);
    EXPECT_EQ(path(INSTALL_DATA), "/found");
}
