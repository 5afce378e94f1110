// The camera sources: the shipped sets and fly-ins read, written and printed back to the
// same bytes, the parser's faults by line, the checker's faults, and the data build's
// cameras step read back through the game's loader and camdump.
#include "camsource.h"
#include "fatal.h"
#include "fielddraw.h"
#include "gameblock.h"
#include "install.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;
using qvtest::TempDir;

namespace {

// Reads a camera text from the source tree's data/cameras, so the tests below run on the shipped
// files themselves and a change to those files can fail them.
std::string source(const char *name) {
    return qvtest::readfile(fs::path(QV_SOURCE_DIR) / "data" / "cameras" / name);
}

// The parser, checker and loader tests share process-wide state: the heap, the wall outline and
// the loaded camera definitions. The heap is made once for the suite, while the other two are
// emptied after each test.
class CameraSources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The heap belongs to the process, not to this suite, so it is made only if none exists
        // yet.
        if (!ramheapexists()) initram();
        fatalreports.store(0);
    }
    // Runs after a failed ASSERT too, so neither boxpark's walls nor a loaded set reaches the next
    // test.
    void TearDown() override {
        std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
        CAMERA_FreeDefinitions();
    }
};

// A rectangular park: x from -6000 to 800, z from -800 to 6000, a wall 10 ft high.
void boxpark() {
    // Coordinates are 16 to the foot: 800 is 50 ft, 6000 is 375 ft. The corners go round the park
    // in order, because each wall runs from one corner to the next.
    const int16_t corners[4][2] = {{800, -800}, {-6000, -800}, {-6000, 6000}, {800, 6000}};
    FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    std::memset(&o, 0, sizeof o);
    // The count is of walls, not points: four walls take eight points, a start and an end for
    // each.
    o.count = 4;
    for (int i = 0; i < 4; i++) {
        // The remainder closes the outline: for i = 3 the end is corner 0, so the last wall runs
        // from (800, 6000) back to (800, -800).
        const int16_t *a = corners[i], *b = corners[(i + 1) % 4];
        o.point[2 * i] = {a[0], a[1], 160, 0};
        o.point[2 * i + 1] = {b[0], b[1], 160, 0};
    }
}

// Follows each set from text to file bytes, into the game's table, back to text and to bytes
// again. The bytes are compared, not the texts, so the layout of a source is free to differ from
// the printed one.
TEST_F(CameraSources, TheShippedSourcesPrintBackToTheSameBytes) {
    for (const char *name : {"game.txt", "derby.txt"}) {
        CAMSRC_Set set;
        std::string error;
        int line = 0;
        ASSERT_TRUE(CAMSRC_ParseSet(source(name), set, error, line)) << name << ":" << line << ": " << error;
        const std::string def = CAMSRC_DefFile(set);
        ASSERT_TRUE(CAMERA_SetDefinitions(def.data(), int32_t(def.size())));
        ASSERT_EQ(CAMERA_defCount, int(set.defs.size()));
        // Prints from the table that CAMERA_SetDefinitions filled, not from the parsed set, so the
        // game's reading of the bytes is tested as well. The phase words are not in that table and
        // come from the set.
        const std::string printed = CAMSRC_PrintSet(CAMERA_defTable, CAMERA_defCount, set.phase);
        CAMSRC_Set again;
        ASSERT_TRUE(CAMSRC_ParseSet(printed, again, error, line)) << line << ": " << error;
        EXPECT_EQ(CAMSRC_DefFile(again), def) << name;
        EXPECT_EQ(CAMSRC_PhaseFile(again), CAMSRC_PhaseFile(set)) << name;
        // The second argument is 1 for the Derby's set and 0 for the game's, and selects which set
        // of names is asked for.
        EXPECT_TRUE(CAMCHECK_Names(set, std::strcmp(name, "derby.txt") == 0, error)) << error;
        EXPECT_TRUE(CAMCHECK_Phase(set, error)) << error;
    }
    std::vector<CAMERA_FlyIn> flyins, again;
    std::string error;
    int line = 0;
    ASSERT_TRUE(CAMSRC_ParseFlyIns(source("flyins.txt"), flyins, error, line)) << line << error;
    ASSERT_EQ(flyins.size(), 33u);
    // Every fly-in takes 492 bytes however many views it has, so 33 of them make 16236 bytes.
    EXPECT_EQ(CAMSRC_FlyInFile(flyins).size(), 33u * 492);
    ASSERT_TRUE(CAMSRC_ParseFlyIns(CAMSRC_PrintFlyIns(flyins.data(), 33), again, error, line));
    EXPECT_EQ(CAMSRC_FlyInFile(again), CAMSRC_FlyInFile(flyins));
}

TEST_F(CameraSources, TheUnitsAreFeetAndDegrees) {
    CAMSRC_Set set;
    std::string error;
    int line = 0;
    ASSERT_TRUE(CAMSRC_ParseSet("camera A\n  offset 1.5 -2 100\n  angles 90 -45\n"
                                "  speed -2 2\n  turn-speed-pitch 1 3\n  zoom 0.5\n"
                                "  height 2 50\ncuts A\n",
                                set, error, line))
        << error;
    const CAMERA_Def &d = set.defs[0];
    // Lengths are stored at 16 to the foot: 1.5 ft is 24, -2 ft is -32 and 100 ft is 1600.
    EXPECT_EQ(d.param[0], 24);
    EXPECT_EQ(d.param[1], -32);
    EXPECT_EQ(d.param[2], 1600);
    // A full turn is 65536, so 90 degrees is 16384 and -45 is -8192.
    EXPECT_EQ(d.yawParam, 16384);
    EXPECT_EQ(d.pitchParam, -8192);
    // Speeds carry 16 fraction bits on top of the 16 units to the foot: 2 ft is 32 units, then
    // shifted by 16. Reading axis 1 for the minimum and axis 2 for the maximum shows that the
    // single pair on the line reaches past the first axis.
    EXPECT_EQ(d.minSpeed[1], -32 << 16);
    EXPECT_EQ(d.maxSpeed[2], 32 << 16);
    EXPECT_EQ(d.minAngleSpeed[0], -CAMERA_JUMPSPEED) << "the yaw keeps its default";
    // 65536 / 360 is 182.0444 angle units; times 65536 that is 11930464.7, rounded to 11930465.
    EXPECT_EQ(d.minAngleSpeed[1], 0xB60B61); // 1 degree a tick in 16.16 angle units
    // The zoom is 16.16 fixed point without the foot scale, so a half is 0x8000.
    EXPECT_EQ(d.zoom, 0x8000);
    EXPECT_EQ(d.minY, 32);
    EXPECT_EQ(d.maxY, 800);
    EXPECT_EQ(set.phase.word[CAMERA_PHASE_CUTCOUNT], 1);
}

TEST_F(CameraSources, FaultsAreNamedWithTheirLine) {
    struct Case {
        const char *text;
        int line;
        const char *reason;
    } cases[] = {
        {"offset 1 2 3\n", 1, "outside a camera"},
        {"camera A\n  offset 1 2\n", 2, "bad 'offset'"},
        {"camera A\n  position fixed ball nowhere\n", 2, "bad 'position'"},
        {"camera A\n  subject umpire\n", 2, "bad 'subject'"},
        {"camera A\n  follow jump jump jump jump\n", 2, "bad 'follow'"},
        {"camera A\n  colour red\n", 2, "unknown field 'colour'"},
        {"camera A\ncamera A\n", 2, "named twice"},
        {"camera \"Home Run01\n", 1, "not closed"},
        {"camera A\n  speed 3 -3\n", 2, "bad 'speed'"},
        {"camera A\n  height 50 2\n", 2, "bad 'height'"},
        {"camera A\ndirector 4 A\n", 2, "director MODE"},
        {"camera A\ndirector 3 A A A A A A A A A A A\n", 2, "at most 10 views"},
        {"camera A\ncuts A\n\nrows B\n", 4, "no camera named \"B\""},
        {"# nothing\n", 0, "no cameras"},
    };
    for (const Case &c : cases) {
        CAMSRC_Set set;
        std::string error;
        // Starts at a value that no case expects, so a parser that fails without setting the line
        // is caught, even where 0 is the right answer.
        int line = -1;
        EXPECT_FALSE(CAMSRC_ParseSet(c.text, set, error, line)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
    std::string many;
    for (int i = 0; i < 101; i++) many += "camera C" + std::to_string(i) + "\n";
    CAMSRC_Set set;
    std::string error;
    int line = 0;
    EXPECT_FALSE(CAMSRC_ParseSet(many, set, error, line));
    EXPECT_EQ(line, 101);

    std::vector<CAMERA_FlyIn> flyins;
    // Only park 0 is given. The fly-ins must cover the parks without a gap, and the error names
    // the first park left out.
    EXPECT_FALSE(CAMSRC_ParseFlyIns("flyin 0 speed 2 zoom 1\n  view 0 0 0 10 0\n  view 0 0 0 10 0\n",
                                    flyins, error, line));
    EXPECT_NE(error.find("park 1 has no fly-in"), std::string::npos) << error;
    std::string eleven = "flyin 0 speed 2 zoom 1\n";
    for (int i = 0; i < 11; i++) eleven += "  view 0 0 0 10 0\n";
    EXPECT_FALSE(CAMSRC_ParseFlyIns(eleven, flyins, error, line));
    EXPECT_EQ(line, 12);
    EXPECT_NE(error.find("at most 10 views"), std::string::npos) << error;
}

TEST_F(CameraSources, TheCheckerRejectsMissingNamesAndStrayPhaseWords) {
    CAMSRC_Set set;
    std::string error;
    int line = 0;
    std::string text = source("game.txt");
    ASSERT_TRUE(CAMSRC_ParseSet(text, set, error, line));
    for (const std::string n : {"NewCam1", "Homerun", "FoulbackLocked", "Batter1stL"}) {
        // Parsed anew for each name, so the camera renamed in the pass before is back and only the
        // current name is missing.
        ASSERT_TRUE(CAMSRC_ParseSet(text, set, error, line));
        // The camera is renamed rather than removed, which keeps the number of cameras and their
        // order as they were.
        for (CAMERA_Def &d : set.defs)
            if (n == d.name) std::strcpy(d.name, "Gone");
        EXPECT_FALSE(CAMCHECK_Names(set, 0, error)) << n;
        EXPECT_NE(error.find(n), std::string::npos) << error;
    }
    ASSERT_TRUE(CAMSRC_ParseSet(text, set, error, line));
    // Cameras are numbered from 0, so the count itself is the smallest number past the end.
    set.phase.word[30] = int32_t(set.defs.size());
    EXPECT_FALSE(CAMCHECK_Phase(set, error));
    EXPECT_NE(error.find("word 30"), std::string::npos) << error;
    // A fresh parse removes the bad word 30, so the next failure can come only from the word set
    // below.
    ASSERT_TRUE(CAMSRC_ParseSet(text, set, error, line));
    set.phase.word[CAMERA_PHASE_ROWS + 1] = -1;
    EXPECT_FALSE(CAMCHECK_Phase(set, error));
}

TEST_F(CameraSources, TheCheckerRunsEveryCameraOverThePlay) {
    boxpark();
    // With all three axes fixed, the offset alone places the camera. In boxpark an x of -500 ft is
    // -8000 units, beyond the wall at -6000, while 20 ft is 320, inside the wall at 800.
    const char *head = "cuts A\ncamera A\n  position fixed fixed fixed\n";
    struct Case {
        const char *body;
        const char *reason; // nullptr: passes
    } cases[] = {
        {"  offset 20 30 -20\n  look subject subject\n  look-at ball\n", nullptr},
        {"  offset 20 0.5 -20\n", "above the ground"},
        {"  offset 20 -10 -20\n  height -20 20\n", "above the ground"},
        // Beyond the wall, low: in the stands.
        {"  offset -500 30 100\n", "in the wall or the stands"},
        // Beyond the wall but high above it: a blimp may look in.
        {"  offset -500 200 100\n  look subject subject\n  look-at ball\n", nullptr},
        {"  offset 20 30 -20\n  look subject subject\n  look-at ball\n  yaw-range 180 190\n",
         "off the screen"},
        {"  offset 20 30 -20\n  look point point\n  look-point -20 3 20\n  zoom 0.1\n", nullptr},
    };
    for (const Case &c : cases) {
        CAMSRC_Set set;
        std::string error;
        int line = 0;
        ASSERT_TRUE(CAMSRC_ParseSet(std::string(head) + c.body, set, error, line)) << error;
        // The 7 is the park number that a failure has to quote; the walls are those boxpark set.
        const bool ok = CAMCHECK_Play(set, 7, error);
        EXPECT_EQ(ok, c.reason == nullptr) << c.body << ": " << error;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_NE(error.find("park 7"), std::string::npos) << error;
        }
    }
    // A fly-in must stay inside; the way between two inside views may not leave either.
    CAMERA_FlyIn f{};
    f.count = 2;
    // A view's position follows its first two fields: x -1000, y 800, z 1000, which is 50 ft up
    // and well inside the box.
    f.view[0] = {0, 0, -1000, 800, 1000, CAMERA_HANGLE, CAMERA_VANGLE};
    f.view[1] = {0, 0, -2000, 800, 2000, CAMERA_HANGLE, CAMERA_VANGLE};
    std::string error;
    EXPECT_TRUE(CAMCHECK_FlyIn(f, 3, error)) << error;
    // Past the wall at -6000. At 50 ft the view is far above the 10 ft wall and still fails. Views
    // are numbered from 0 in the error, so the second is "view 1".
    f.view[1].x = -7000;
    EXPECT_FALSE(CAMCHECK_FlyIn(f, 3, error));
    EXPECT_NE(error.find("park 3, view 1"), std::string::npos) << error;
    // Back inside the walls, but at a height of 10 units, under 8 inches from the ground.
    f.view[1] = {0, 0, -2000, 10, 2000, CAMERA_HANGLE, CAMERA_VANGLE};
    EXPECT_FALSE(CAMCHECK_FlyIn(f, 3, error));
}

TEST_F(CameraSources, TheDataBuildWritesWhatTheGameAndCamdumpReadBack) {
    TempDir dir;
    const fs::path out = dir / "install";
    const std::string qvdata = (qvtest::bindir() / "qvdata").string();
    // The cameras are checked in the built parks: the test build's own when it has them
    // (copied, which is much quicker than building them again), else built here.
    std::vector<std::string> args = {qvdata, "--source", (fs::path(QV_SOURCE_DIR) / "data").string(),
                                     "--out", out.string(), "--step", "install paths"};
    const char *tree = std::getenv("QV_INSTALL");
    // One park archive is looked for as the sign that the tree holds built stadiums; without it
    // the stadiums step is added to the run.
    if (tree && fs::exists(fs::path(tree) / "stadiums3d" / "xcald.viv")) {
        fs::create_directories(out);
        fs::copy(fs::path(tree) / "stadiums3d", out / "stadiums3d", fs::copy_options::recursive);
    } else {
        args.insert(args.end(), {"--step", "stadiums"});
    }
    // Added after either branch, since the parks must be in place before cameras can be checked in
    // them.
    args.insert(args.end(), {"--step", "cameras"});
    const auto r = qvtest::runprogram(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fs::file_size(out / "data" / "zflyins.bin"), 33u * 492);

    // camdump prints the built files back as the sources' text.
    const std::string camdump = (qvtest::bindir() / "camdump").string();
    // A set is spread over two files, so camdump is given the definitions and the phase words
    // together; the fly-ins further down are a single file.
    const auto dump = qvtest::runprogram(
        {camdump, (out / "data" / "zgamecam.def").string(), (out / "data" / "zgamecam.pha").string()},
        dir.path());
    ASSERT_EQ(dump.status, 0) << dump.output;
    CAMSRC_Set shipped, dumped;
    std::string error;
    int line = 0;
    ASSERT_TRUE(CAMSRC_ParseSet(source("game.txt"), shipped, error, line));
    ASSERT_TRUE(CAMSRC_ParseSet(dump.output, dumped, error, line)) << line << ": " << error;
    EXPECT_EQ(CAMSRC_DefFile(dumped), CAMSRC_DefFile(shipped));
    EXPECT_EQ(CAMSRC_PhaseFile(dumped), CAMSRC_PhaseFile(shipped));
    const auto flydump =
        qvtest::runprogram({camdump, (out / "data" / "zflyins.bin").string()}, dir.path());
    ASSERT_EQ(flydump.status, 0) << flydump.output;
    std::vector<CAMERA_FlyIn> flyins;
    ASSERT_TRUE(CAMSRC_ParseFlyIns(flydump.output, flyins, error, line)) << error;
    EXPECT_EQ(CAMSRC_FlyInFile(flyins), qvtest::readfile(out / "data" / "zflyins.bin"));

    // The game's own load: the game's set, or the Home Run Derby's, and the park's fly-in.
    char here[4096];
    // The working directory belongs to the whole process, so it is kept here and put back once the
    // loads are done. The move is needed because install.dat is opened by a relative name.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(out.c_str()), 0);
    ASSERT_TRUE(INSTALL_ReadPaths("install.dat"));
    std::memset(&GAME_block, 0, sizeof GAME_block);
    // The stadium number picks the fly-in, which is why the loaded count is compared with entry 12
    // of the dumped list.
    GAME_block.stadium = 12;
    EXPECT_TRUE(CAMERA_LoadFiles());
    EXPECT_EQ(CAMERA_defCount, int(shipped.defs.size()));
    EXPECT_EQ(std::memcmp(&CAMERA_phaseTable, &shipped.phase, 432), 0);
    EXPECT_EQ(CAMERA_flyIn.count, flyins[12].count);
    EXPECT_TRUE(CAMERA_LoadFiles()) << "once per game";
    // The game's set is dropped before the Derby flag is raised, so that the next load starts with
    // no set in place.
    CAMERA_FreeDefinitions();
    GAME_state[GAME_DERBY] = 1;
    EXPECT_TRUE(CAMERA_LoadFiles());
    EXPECT_GE(CAMERA_FindDefinition("BatterWatch"), 0);
    EXPECT_LT(CAMERA_defCount, int(shipped.defs.size())) << "the Derby's own set";
    CAMERA_FreeDefinitions();
    std::memset(&GAME_block, 0, sizeof GAME_block);
    ASSERT_EQ(chdir(here), 0);

    // A camera low in the stands stops the build, names the camera, the park and the play,
    // and leaves the files built before as they were.
    const fs::path data = dir / "data";
    // This source folder holds cameras only, so the second run leaves out the stadiums step and
    // uses the parks already in the install folder.
    fs::create_directories(data / "cameras");
    for (const char *name : {"game.txt", "derby.txt", "flyins.txt"})
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "data" / "cameras" / name, data / "cameras" / name);
    std::string text = source("game.txt");
    // Must match the shipped text to the letter. If FieldBlimp is edited in game.txt, the ASSERT
    // below stops the test rather than letting it build an unchanged set.
    const std::string from = "camera FieldBlimp\n  position fixed fixed fixed\n  offset -150 220 150";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    // Moves the camera from 150 ft out and 220 ft up to 600 ft out and only 20 ft up.
    text.replace(at, from.size(), "camera FieldBlimp\n  position fixed fixed fixed\n  offset -600 20 600");
    qvtest::writefile(data / "cameras" / "game.txt", text);
    const std::string before = qvtest::readfile(out / "data" / "zgamecam.def");
    const auto bad = qvtest::runprogram({qvdata, "--source", data.string(), "--out", out.string(),
                                         "--step", "install paths", "--step", "cameras"},
                                        dir.path());
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("game.txt: camera \"FieldBlimp\" in park 0"), std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find("the cameras step failed"), std::string::npos) << bad.output;
    // The earlier good build left this file, so equal bytes show that the failed step did not
    // write over it.
    EXPECT_EQ(qvtest::readfile(out / "data" / "zgamecam.def"), before);
}

} // namespace
