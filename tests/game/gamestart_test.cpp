// A game whose start cannot load a file it needs to be played (the main motion bank, the
// park's archive, the player file) stops before its first tick, names the file and keeps what
// stood before.
// The menus' side of it (the main menu's notice) and qvgame's are in
// tests/tools/qvgame/damagedbank_test.cpp.
#include "gamefixture.h"

#include "anim.h"
#include "fatal.h"
#include "gamereset.h"
#include "playerdb.h"
#include "replay.h"
#include "stadium.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// How a file of the tree is spoiled.
enum class Spoil { Flip64, Cut, Missing };

// The file a damage spoils.
enum class File { Bank, Park, Players };

struct Damage {
    const char *what;
    const char *key; // the install.dat key of the file's folder
    File file;
    Spoil spoil;
    int32_t at; // Flip64: the first byte flipped; -1 the middle of the file
};

// The test install tree with one file spoiled: install.dat names the tree's folders in full,
// the damaged file's folder is a folder of links to the tree's files but that one, which is
// a spoiled copy (or gone); the user folders are the scratch folder's own.
class SpoiledTree {
  public:
    SpoiledTree(const fs::path &install, const char *key, const std::string &file, Spoil spoil,
                int32_t at)
        : root(fs::temp_directory_path() / ("qvgamestart" + std::to_string(getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root / "user" / "save");
        fs::create_directories(root / "user" / "replay");
        std::ifstream in(install / "install.dat");
        std::ostringstream out;
        std::string line, folder;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            const size_t colon = line.find(": ");
            if (colon == std::string::npos) continue;
            const std::string name = line.substr(0, colon + 1);
            std::string path = (install / line.substr(colon + 2)).lexically_normal().string();
            if (name == std::string(key) + ":") {
                folder = path;
                path = (root / "spoiled").string();
            } else if (name == "USERPATH:") {
                path = (root / "user").string();
            } else if (name == "SAVEPATH:") {
                path = (root / "user" / "save").string();
            } else if (name == "REPLAYPATH:") {
                path = (root / "user" / "replay").string();
            }
            out << name << " " << path << "\n";
        }
        std::ofstream(root / "install.dat") << out.str();
        fs::create_directories(root / "spoiled");
        for (const fs::directory_entry &e : fs::directory_iterator(folder))
            if (e.path().filename() != file)
                fs::create_symlink(e.path(), root / "spoiled" / e.path().filename());
        if (spoil == Spoil::Missing) return;
        std::ifstream src(fs::path(folder) / file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
        if (spoil == Spoil::Cut) bytes.resize(bytes.size() / 2);
        if (at < 0) at = int32_t(bytes.size() / 2);
        if (spoil == Spoil::Flip64)
            for (size_t i = size_t(at); i < size_t(at) + 64 && i < bytes.size(); i++)
                bytes[i] ^= char(0xff);
        std::ofstream(root / "spoiled" / file, std::ios::binary) << bytes;
    }
    ~SpoiledTree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The program's start in this tree: its paths and the data folder as current folder.
    bool use() const {
        if (chdir(root.c_str()) != 0 || !INSTALL_ReadPaths("install.dat")) return false;
        setdirectory(INSTALL_paths.path[INSTALL_DATA]);
        return true;
    }

  private:
    fs::path root;
};

const Damage damages[] = {
    {"the main bank, 64 bytes of its sequence headers flipped", "DATAPATH", File::Bank,
     Spoil::Flip64, ANIM_HEADERS + 16},
    {"the main bank, 64 bytes of a keyframe flipped", "DATAPATH", File::Bank, Spoil::Flip64,
     156525},
    {"the main bank cut to half its length", "DATAPATH", File::Bank, Spoil::Cut, 0},
    {"the main bank missing", "DATAPATH", File::Bank, Spoil::Missing, 0},
    {"the park's archive cut to half its length", "SOFTWARESTADPATH", File::Park, Spoil::Cut, 0},
    {"the park's archive missing", "SOFTWARESTADPATH", File::Park, Spoil::Missing, 0},
    // The player file is read at the program's start and after each game, before the next
    // one's set-up: a load that failed leaves the game's players blank.
    {"the player file, 64 bytes flipped in its middle", "DATAPATH", File::Players, Spoil::Flip64,
     -1},
    {"the player file cut to half its length", "DATAPATH", File::Players, Spoil::Cut, 0},
    {"the player file missing", "DATAPATH", File::Players, Spoil::Missing, 0},
};

class GameStart : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
    }
    void TearDown() override {
        // The next test finds the test install tree as it was, its player file loaded.
        useinstall();
        reloadplayers();
        GameFixture::TearDown();
    }
    static int reloadplayers() {
        FATALREPORTS quiet(0);
        return PLAYERDB_Load();
    }

    // A game of the whole tree, left in its first frames: the suspended game the front end
    // keeps for its player.
    uint8_t *suspend() {
        startgame(3, 7, 5);
        EXPECT_EQ(GAME_SetUpGame(0), 1);
        for (int f = 0; f < 3; f++) GAME_RunFrame();
        GAME_state[GAME_INNING] = 4;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        GAME_TearDownGame();
        return const_cast<uint8_t *>(SAVE_GetSuspendedGame());
    }

    // The file a damage spoils for the game startgame set up.
    static std::string spoiled(const Damage &d) {
        if (d.file == File::Players) return PLAYERDB_FILENAME;
        if (d.file == File::Bank) return ANIM_MotionBankName();
        char name[32];
        R3D_StadiumArchiveName(GAME_block.stadium, name, sizeof name);
        return name;
    }
};

TEST_F(GameStart, AFileTheGameCannotDoWithoutStopsItBeforeItsFirstTickAndIsNamed) {
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        SAVE_FreeSuspendedGame();
        const uint8_t *suspended = suspend();
        ASSERT_NE(suspended, nullptr);
        std::vector<uint8_t> kept(suspended,
                                  suspended + memblocksize(const_cast<uint8_t *>(suspended)));

        startgame(3, 7, 5);
        const std::string file = spoiled(d);
        SpoiledTree tree(installtree(), d.key, file, d.spoil, d.at);
        ASSERT_TRUE(tree.use());
        // The program's reload after the last game, in the spoiled tree.
        if (d.file == File::Players) {
            EXPECT_EQ(reloadplayers(), 0);
        }
        GAME_ForgetStartNotice();
        EXPECT_EQ(GAME_SetUpGame(0), 0);
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_ABANDONED) << "the game would be played";
        EXPECT_EQ(std::string(GAME_startFailure.file), file);
        EXPECT_NE(std::string(GAME_startFailure.why).find(file), std::string::npos)
            << GAME_startFailure.why;
        const char *notice = GAME_StartNotice();
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(std::string(notice).find(file), std::string::npos) << notice;
        EXPECT_LT(std::strlen(notice), size_t(80)) << "the dialog's text holds 79 characters";
        GAME_TearDownGame();
        // The game the player left stays, as it was, for a start that can load its files.
        ASSERT_EQ(SAVE_GetSuspendedGame(), suspended) << "the suspended game was replaced";
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), suspended));
        EXPECT_EQ(FE_gameInProgress, 0);
        GAME_ForgetStartNotice();
        useinstall();
        if (d.file == File::Players) {
            // The file whole again, and read again: the next game starts.
            ASSERT_EQ(reloadplayers(), 1);
            startgame(3, 7, 5);
            EXPECT_EQ(GAME_SetUpGame(0), 1) << GAME_startFailure.why;
            GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
            GAME_TearDownGame();
            SAVE_FreeSuspendedGame();
        }
    }
}

} // namespace
