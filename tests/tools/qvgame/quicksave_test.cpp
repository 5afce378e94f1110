// A quick-start game quit in the second inning, kept by the main menu's question, saved in
// exhibition slot 3 under a typed name, loaded from LOAD and resumed where it was quit: the
// same half inning, count, outs, score, runners, batter, lineups and statistics.
#include "menurun.h"

#include <filesystem>

using namespace menutest;

namespace {

std::filesystem::path saveFolder() {
    std::ifstream f(runfolder() + "/install.dat");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("SAVEPATH: ", 0) == 0) {
            std::string path = line.substr(10);
            while (!path.empty() && (path.back() == '\r' || path.back() == ' ')) path.pop_back();
            return path;
        }
    return {};
}

std::string lineAfter(const std::string &text, const std::string &mark) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) return "";
    const size_t from = at + mark.size();
    return text.substr(from, text.find('\n', from) - from);
}

TEST_F(Menus, AQuickStartGameQuitSavedInSlot3AndLoadedResumesWhereItWasQuit) {
    const std::filesystem::path saves = saveFolder();
    ASSERT_FALSE(saves.empty());
    const std::filesystem::path file = saves / "EXHI03.SAV";
    std::filesystem::remove(file);
    const MenuRun r = menus("wait screen 2\n"
                            "click QUICKSTART\n"
                            "wait games 1 10\n"
                            // The main menu offers to keep the game left unfinished.
                            "wait node OVSAVEGAME\n"
                            "click SAVEGAMEYES\n"
                            "wait screen 9\n"
                            "wait node LOADSAVEDG\n"
                            "click LOADSAVEDG 20 40\n" // the third row: slot 3
                            "type Quick start\n"
                            "click LSSAVEBUTTON\n"
                            "idle 3\n"
                            "click SETUP\n"
                            "wait screen 2\n"
                            "click LOAD\n"
                            "wait screen 8\n"
                            "wait node LOADSAVEDG\n"
                            "click LOADSAVEDG 20 40\n"
                            "click LDLOADBUTTON\n"
                            "wait games 2 10\n",
                            {"--quit-at", "2", "--ticks", "32000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    const std::string quit = lineAfter(r.output, "qvgame: quit: ");
    EXPECT_EQ(quit.rfind("top of inning 2, ", 0), 0u) << r.output;
    EXPECT_EQ(lineAfter(r.output, "qvgame: resumed: "), quit) << r.output;
    EXPECT_TRUE(std::filesystem::exists(file)) << "the game is in slot 3";
    std::filesystem::remove(file);
}

} // namespace
