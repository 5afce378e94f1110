// The sound options, the language switch and the credits as a player walks them: qvgame
// --menus in a tree of its own, whose data folder holds links to the built files, so that
// the options.bin and zlang.dat the screens write never reach the shared install tree.
#include "spawnfixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string le32s(std::vector<int32_t> values) {
    std::string s;
    for (int32_t v : values)
        for (int b = 0; b < 4; b++) s += char(uint32_t(v) >> (8 * b));
    return s;
}

class OptionMenus : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string root = spawntest::install();
        if (root.empty() || !fs::exists(root + "/install.dat")) GTEST_SKIP() << "no install tree (QV_INSTALL)";
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "user");
        for (const fs::directory_entry &e : fs::directory_iterator(root + "/data")) {
            const std::string name = e.path().filename().string();
            if (name != "options.bin" && name != "zlang.dat" && e.is_regular_file())
                fs::create_symlink(e.path(), dir / "data" / name);
        }
        // Without the intro folder, so the runs start without the intro movies (nearly half
        // of a short run's work), which no check here looks at.
        std::string paths = qvtest::readfile(root + "/install.dat"), out;
        std::istringstream in(paths);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("DATAPATH:", 0) == 0) line = "DATAPATH: " + (dir / "data").string();
            if (line.rfind("USERPATH:", 0) == 0) line = "USERPATH: " + (dir / "user").string();
            if (line.rfind("INTROPATH:", 0) == 0) continue; // left out, not left empty
            out += line + "\n";
        }
        qvtest::writefile(dir / "install.dat", out);
    }
    // The menus with the script in this tree; the exit status, the output in output.
    int run(const std::string &script, int seconds = 120, const std::string &shots = "") {
        qvtest::writefile(dir / "script.txt", script);
        std::vector<std::string> args = {"--menus", "--script", (dir / "script.txt").string()};
        if (!shots.empty()) args.insert(args.end(), {"--shot", shots});
        spawntest::Process p = spawntest::start(args,
                                                (dir / "out.txt").string(),
                                                // Side by side with the other menu tests.
                                                {"QV_INSTANCE_TAG=" + dir.path().string()},
                                                dir.path().string());
        const int status = spawntest::reap(p, seconds);
        output = spawntest::slurp((dir / "out.txt").string()) + spawntest::slurp((dir / "out.txt.err").string());
        return status;
    }
    bool ranToEnd() const { return output.find("the script ran to its end") != std::string::npos; }
    void replace(const char *name, const std::string &bytes) {
        fs::remove(dir / "data" / name);
        qvtest::writefile(dir / "data" / name, bytes);
    }
    qvtest::TempDir dir;
    std::string output;
};

TEST_F(OptionMenus, TheSoundScreenShowsTheFileHearsTheSlidersAndWritesOnLeaving) {
    // Music at one half shows at position 7; the crowd moved one step down is heard.
    replace("options.bin", le32s({32768, 65536, 65536, 65536, 0}));
    EXPECT_EQ(run("wait screen 2\n"
                  "expect cue 1018\n"
                  "click SOUND\n"
                  "wait screen 65\n"
                  "expect value MUSIC 7\n"
                  "expect value CROWD 15\n"
                  "expect text ACCELOPTION OFF\n"
                  "expect cue 1000\n"
                  "click CROWD/SB_LEFT\n"
                  "idle 2\n"
                  "expect value CROWD 14\n"
                  "expect cue 1021\n"
                  "click RFIELDAID\n"
                  "expect text ACCELOPTION ON\n"
                  "click BACK\n"
                  "wait screen 2\n"),
              0)
        << output;
    EXPECT_TRUE(ranToEnd()) << output;
    EXPECT_EQ(qvtest::readfile(dir / "data/options.bin"), le32s({7 * 4369, 65535, 14 * 4369, 65535, 1}));
    // The next start reads them back; a 24-byte file is ignored and the sliders show full.
    EXPECT_EQ(run("wait screen 2\nclick SOUND\nwait screen 65\nexpect value CROWD 14\n"
                  "expect text ACCELOPTION ON\nclick SETUP\nwait screen 2\n"),
              0)
        << output;
    EXPECT_TRUE(ranToEnd()) << output;
    replace("options.bin", le32s({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(run("wait screen 2\nclick SOUND\nwait screen 65\nexpect value CROWD 15\n"
                  "expect value MUSIC 15\nclick SETUP\nwait screen 2\n"),
              0)
        << output;
    EXPECT_TRUE(ranToEnd()) << output;
}

TEST_F(OptionMenus, TheLanguageSwitchReloadsTheMenuAndIsKept) {
    // The exhibition road in Spanish: every screen loads its Spanish layout.
    const std::filesystem::path shots = dir / "shots";
    fs::create_directories(shots);
    EXPECT_EQ(run("wait screen 2\n"
                  "expect text SUBTITLE Main menu\n"
                  "click ENGLISHSPANISH\n"
                  "wait screen 2\n"
                  "expect text ENGLISHSPANISH/LABEL English\n"
                  "expect text SOUND/LABEL Sonido\n"
                  "idle 20\n"
                  "shot menu_spa\n"
                  "click EXHIBITION\n"
                  "wait screen 3\n"
                  "expect text HEADLEFT Visitantes\n"
                  "idle 20\n"
                  "shot teampick_spa\n"
                  "click FORWARD\n"
                  "wait screen 60\n"
                  "click FORWARD\n"
                  "wait screen 6\n"
                  "click SELECTSTADIUM\n"
                  "wait screen 4\n"
                  "click FORWARD\n"
                  "wait screen 6\n"
                  "click PREOPTIONS\n"
                  "wait screen 53\n"
                  "click SETUP\n"
                  "wait screen 2\n",
                  120, shots.string()),
              0)
        << output;
    EXPECT_EQ(output.find("is missing"), std::string::npos) << output;
    for (const char *shot : {"menu_spa.png", "teampick_spa.png"})
        EXPECT_GT(fs::exists(shots / shot) ? fs::file_size(shots / shot) : 0u, 1000u) << shot;
    EXPECT_TRUE(ranToEnd()) << output;
    EXPECT_EQ(qvtest::readfile(dir / "data/zlang.dat"), le32s({1}));
    // The next start is in Spanish; switching again returns to English.
    EXPECT_EQ(run("wait screen 2\n"
                  "expect text ENGLISHSPANISH/LABEL English\n"
                  "click ENGLISHSPANISH\n"
                  "wait screen 2\n"
                  "expect text SUBTITLE Main menu\n"),
              0)
        << output;
    EXPECT_TRUE(ranToEnd()) << output;
    EXPECT_EQ(qvtest::readfile(dir / "data/zlang.dat"), le32s({0}));
}

TEST_F(OptionMenus, TheCreditsScrollOutAndReturnToTheMenu) {
    // The built credits: the first line reaches the top line's node once it has left the
    // window, under the opening title; SETUP leaves at once.
    EXPECT_EQ(run("wait screen 2\n"
                  "click CREDITS\n"
                  "wait screen 61\n"
                  "expect frame CREDITGROUPLIST 6\n"
                  "expect value BACK 3\n"
                  "idle 30\n"
                  "expect text TEXTRIGHT13 Quorvane Baseball\n"
                  "click SETUP\n"
                  "wait screen 2\n"),
              0)
        << output;
    EXPECT_TRUE(ranToEnd()) << output;
    // Two short credits: the menu comes back only after the last has scrolled out.
    replace("zcredits.dat", "3 0 Sound\r\n3 1 all of it\r\nEND\r\n");
    EXPECT_EQ(run("wait screen 2\n"
                  "click CREDITS\n"
                  "wait screen 61\n"
                  "idle 60\n"
                  "expect frame CREDITGROUPLIST 3\n"
                  "expect text TEXTRIGHT12 all of it\n"
                  "idle 300\n"
                  "expect screen 61\n"
                  "wait screen 2 400\n"),
              0)
        << output;
    EXPECT_TRUE(ranToEnd()) << output;
    // Credits that begin with END, and no credits file at all.
    replace("zcredits.dat", "END\r\n");
    EXPECT_EQ(run("wait screen 2\nclick CREDITS\nwait screen 61\nwait screen 2 60\n"), 0) << output;
    EXPECT_TRUE(ranToEnd()) << output;
    fs::remove(dir / "data/zcredits.dat");
    EXPECT_EQ(run("wait screen 2\nclick CREDITS\nidle 5\nexpect screen 2\n"), 0) << output;
    EXPECT_TRUE(ranToEnd()) << output;
}

} // namespace
