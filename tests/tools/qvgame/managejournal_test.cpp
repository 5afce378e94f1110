// A managed game and its journal: the test manager sets custom alignments and drags
// fielders by clicks; the journal it wrote four ticks a turn replays one tick a turn to the
// same event log, box score and game blocks at every pitch; a bad journal is refused naming
// the file and record; a managed game saved in the fifth inning resumes with the same
// choices, pitch chart, warm-up places and alignment spots, and plays to its end.
#include "game/gamefixture.h"
#include "testutil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

// The output without the lines that say who made the calls.
std::string game(const std::string &out) {
    std::string kept, line;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        if (line.starts_with("Manager mode:") || line.starts_with("Manager moves:") ||
            line.starts_with("Test manager") ||
            line.starts_with("Journal:") || line.starts_with("Final after"))
            continue;
        kept += line + "\n";
    }
    return kept;
}

TEST(ManageJournal, AJournalWrittenFourTicksATurnReplaysOneTickATurnToTheSameGame) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string journal = (dir.path() / "cph.jnl").string();
    const auto recorded =
        qvgame({"CPH", "VMB", "--seed", "5", "--manage", "CPH", "--bot", "5", "--journal-out",
                journal, "--log", (dir.path() / "four").string()});
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    EXPECT_NE(recorded.output.find("Final after"), std::string::npos) << recorded.output;
    int customs = 0, drags = 0;
    ASSERT_EQ(
        std::sscanf(gametest::lineafter(recorded.output, "Test manager's field moves: ").c_str(),
                    "%d custom alignments, %d fielders dragged", &customs, &drags),
        2)
        << recorded.output;
    EXPECT_GT(customs, 0);
    EXPECT_GT(drags, 0);
    const std::string written = gametest::lineafter(recorded.output, "Journal: ");
    int records = 0;
    char blocks[16] = {};
    ASSERT_EQ(std::sscanf(written.c_str(),
                          "%d records written to %*s game blocks at the menus' closes %8s",
                          &records, blocks),
              2)
        << written;

    const auto replayed =
        qvgame({"CPH", "VMB", "--seed", "5", "--manage", "CPH", "--journal", journal,
                "--turn-ticks", "1", "--log", (dir.path() / "one").string()});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(gametest::lineafter(replayed.output, "Journal: "),
              std::to_string(records) + " of " + std::to_string(records) +
                  " records replayed (0 late); game blocks at the menus' closes " + blocks);
    EXPECT_EQ(game(replayed.output), game(recorded.output)) << "the box score";
    for (const char *log : {"game1-log.bin", "game1-log.txt"})
        EXPECT_EQ(qvtest::readfile(dir.path() / "one" / log),
                  qvtest::readfile(dir.path() / "four" / log))
            << log;
    // Where the journal ends, the next menu is left open: the game stops there.
    const std::string bytes = qvtest::readfile(journal);
    const std::string cut = (dir.path() / "cut.jnl").string();
    qvtest::writefile(cut, bytes.substr(0, 8 + 24 * ((bytes.size() - 8) / 48)));
    const auto half = qvgame({"CPH", "VMB", "--seed", "5", "--manage", "CPH", "--journal", cut});
    EXPECT_NE(half.status, 0);
    EXPECT_NE(half.output.find("ends before the game: a menu is left open"), std::string::npos)
        << half.output;
}

TEST(ManageJournal, ABadJournalIsRefusedNamingTheFileAndRecord) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    struct Case {
        std::string bytes;
        const char *says;
    };
    std::string record(24, '\0');
    record[0] = char(105), record[4] = 9, record[8] = 4;
    std::string back = record;
    back[4] = 3;
    const Case cases[] = {
        {"not a journal", "is not a manager journal"},
        {"QVMJRNL1" + record + record.substr(0, 10), "record 2 is cut short"},
        {"QVMJRNL1" + record + back, "record 2 goes back to tick 3 after tick 9"},
    };
    for (const Case &c : cases) {
        const std::string file = (dir.path() / "bad.jnl").string();
        qvtest::writefile(file, c.bytes);
        const auto r = qvgame({"CPH", "VMB", "--seed", "5", "--manage", "CPH", "--journal", file});
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("the journal " + file), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(qvgame({"CPH", "VMB", "--seed", "5", "--manage", "CPH", "--bot", "1", "--journal",
                      (dir.path() / "bad.jnl").string()})
                  .status,
              2)
        << "one manager at a time";
}

TEST(ManageJournal, AGameSavedInTheFifthResumesWithTheSameChoices) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no test install tree";
    std::string folder = gametest::lineafter(qvtest::readfile(root / "install.dat"), "SAVEPATH: ");
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path slot = std::filesystem::path(folder) / "EXHI33.SAV";
    std::filesystem::remove(slot);
    const auto quit = qvgame({"CPH", "VMB", "--seed", "5", "--manage", "CPH", "--bot", "4",
                              "--save-at", "5", "0", "33"});
    ASSERT_EQ(quit.status, 0) << quit.output;
    const std::string left = gametest::lineafter(quit.output, "Quit: ");
    EXPECT_NE(left.find("inning 5"), std::string::npos) << left;
    EXPECT_NE(left.find("manager's choices "), std::string::npos) << left;
    // The managed home side has relievers warming (two of them, with bot seed 4): the resumed
    // bullpen page lists them again.
    EXPECT_NE(left.find(", warming "), std::string::npos) << left;
    EXPECT_EQ(left.find(", warming 255 255 / "), std::string::npos) << left;
    const auto resumed = qvgame({"--load", "0", "33", "--bot", "6"});
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(gametest::lineafter(resumed.output, "Resumed: "), left);
    EXPECT_NE(resumed.output.find("Final after"), std::string::npos) << resumed.output;
    std::filesystem::remove(slot);
}

} // namespace
