// The load and save screen: slots named, saved (asking before a used slot is overwritten),
// refused without a slot or a name, deleted, the load screen's file kind kept between
// visits, the exhibition save screen asking before an unsaved game is dropped, and a loaded
// game leaving the front end to be played.
#include "screenfixture.h"

#include "heldfile.h"
#include "season.h"

#include <csignal>
#include <sys/resource.h>

namespace {

using savescreens::SaveScreens;

TEST(LoadSaveMessages, EachFailureCodeInWords) {
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {-11, "LOAD/SAVE: Invalid file version."}, {-9, "LOAD/SAVE: Error deleting file."},
        {-8, "LOAD: Error loading file."},         {-7, "LOAD: Error loading file."},
        {-1, "LOAD: Error loading file."},         {-6, "LOAD: Out of memory error."},
        {-5, "SAVE FAILED: Low free disk space."}, {-3, "SAVE: Error saving file."},
        {-2, "SAVE: Error creating file."},        {-4, "Unknown file error (-4)."},
        {-10, "Unknown file error (-10)."},        {0, "Unknown file error (0)."},
    };
    for (const auto &c : cases) {
        char text[80];
        FELOADSAVE_ErrorMessage(c.code, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.code;
    }
}

TEST_F(SaveScreens, AnEmptySlotIsSavedAtOnceAndAUsedOneAsksFirst) {
    run(9, "wait node LOADSAVEDG\n" + toSlot(2) +
               "expect value SAVELISTSB 2\n"
               "click LOADSAVEDG\n"
               "expect value SAVELISTSB 8\n"
               "type Opening day\n"
               "click LSSAVEBUTTON\n"
               "idle 3\n"
               // The same slot again: the question, and No keeps the file's name.
               "click LOADSAVEDG\n"
               "type Late\n"
               "click LSSAVEBUTTON\n"
               "wait node OVOVERWRITEFILE\n"
               "click OVERWRITECANCEL\n"
               "idle 3\n"
               "click SETUP\n");
    EXPECT_TRUE(SAVE_IsSlotValid(SAVE_EXHIBITION, 8)) << "the grid's middle row is slot 8";
    EXPECT_EQ(slotName(SAVE_EXHIBITION, 8), "Opening day");
    EXPECT_FALSE(SAVE_IsSlotValid(SAVE_EXHIBITION, 2));
    EXPECT_EQ(FE_screenLoop.chosen, 2) << "a save leaves without the unsaved-game question";
}

TEST_F(SaveScreens, MissingSlotFileOrNameIsRefusedWithItsQuestion) {
    const struct {
        const char *button, *overlay, *ok;
    } cases[] = {
        {"LSRENAMEBUTTON", "OVINVALID", "INVALIDOK"},
        {"LSDELBUTTON", "OVINVALID", "INVALIDOK"},
        {"LSSAVEBUTTON", "OVNONAME", "NONAMEOK"},
        {"LSLOADBUTTON", "OVINVALID", "INVALIDOK"}, // an empty slot: nothing is read
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        SAVE_ResetSilentClear();
        run(9, std::string("wait node LOADSAVEDG\n") + "click " + c.button + "\n" +
                   "wait node " + c.overlay + "\n"
                   "click " + c.ok + "\n"
                   "idle 2\n"
                   "click SETUP\n"
                   "wait node OVNOSAVEFILE\n"
                   "click NOSAVEOK\n");
        EXPECT_EQ(slotName(SAVE_EXHIBITION, 0), "");
        EXPECT_FALSE(SAVE_IsSlotValid(SAVE_EXHIBITION, 0));
        EXPECT_EQ(FE_screenLoop.chosen, 2);
        EXPECT_EQ(FE_screenLoop.leave, 0);
    }
}

TEST_F(SaveScreens, LeavingTheExhibitionSaveScreenUnsavedAsksAndNoStays) {
    run(9, "wait node LOADSAVEDG\n"
           "click SETUP\n"
           "wait node OVNOSAVEFILE\n"
           "click NOSAVECANCEL\n"
           "idle 3\n"
           "expect screen 9\n"
           "click SETUP\n"
           "wait node OVNOSAVEFILE\n"
           "click NOSAVEOK\n");
    EXPECT_EQ(FE_screenLoop.chosen, 2);
}

TEST_F(SaveScreens, RenameAndDeleteAUsedSlot) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 8, "First"), SAVE_OK);
    run(9, "wait node LOADSAVEDG\n"
           "click LOADSAVEDG\n"
           "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\n"
           "type Renamed\n"
           "click LSRENAMEBUTTON\n"
           "idle 3\n"
           "expect text NEWNAME Renamed\n"
           "click LSDELBUTTON\n"
           "wait node OVDELETEFILE\n"
           "click DELETEOK\n"
           "idle 3\n"
           "expect text NEWNAME \n"
           "click SETUP\n"
           "wait node OVNOSAVEFILE\n"
           "click NOSAVEOK\n");
    EXPECT_EQ(slotName(SAVE_EXHIBITION, 8), "");
    EXPECT_FALSE(SAVE_IsSlotValid(SAVE_EXHIBITION, 8));
}

// A slot's file that is there but cannot be read is not taken for an empty slot: saving over
// it or deleting it asks first, and a cancel leaves it byte for byte; a lineup file, whose
// other teams' cards cannot be read to be kept, is not written over even when the player
// agrees, and the failure is shown.
TEST_F(SaveScreens, ASlotFileThatCannotBeReadIsAskedAboutFirst) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_lineupTeam = 4;
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 8, "Game"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteLineup(8, 4, "Cards"), SAVE_OK);
    const std::filesystem::path save = INSTALL_paths.path[INSTALL_SAVE];
    const std::string game = qvtest::readfile(save / "EXHI09.SAV");
    const std::string cards = qvtest::readfile(save / "LINE09.SAV");
    // Another team's card differs from the file's, as it would after the file was saved.
    const LEAGUE_LineupCard other = LEAGUE_db->card(9);
    std::swap(LEAGUE_db->card(9).order[0], LEAGUE_db->card(9).order[1]);
    {
        const qvtest::HeldFile heldGame(save / "EXHI09.SAV"), heldCards(save / "LINE09.SAV");
        ASSERT_TRUE(heldGame.held() && heldCards.held());
        run(9, "wait node LOADSAVEDG\n"
               "click LOADSAVEDG\n"
               "click LSSAVEBUTTON\n"
               "wait node OVOVERWRITEFILE\n"
               "click OVERWRITECANCEL\n"
               "idle 3\n"
               "click LSDELBUTTON\n"
               "wait node OVDELETEFILE\n"
               "click DELETECANCEL\n"
               "idle 3\n"
               "click SETUP\n"
               "wait node OVNOSAVEFILE\n"
               "click NOSAVEOK\n");
        run(14, "wait node LOADSAVEDG\n"
                "click LOADSAVEDG\n"
                "click LSSAVEBUTTON\n"
                "wait node OVOVERWRITEFILE\n"
                "click OVERWRITEOK\n"
                "wait node OVFILEERR\n"
                "expect text ERRTEXT SAVE: Error saving file.\\nLINE09.SAV:\\n"
                "it cannot be read.\n"
                "click FILEERROK\n"
                "idle 3\n"
                "click SETUP\n"
                "wait node QUITMODE\n"
                "click QUITMODEYES\n");
    }
    LEAGUE_db->card(9) = other;
    EXPECT_EQ(qvtest::readfile(save / "EXHI09.SAV"), game);
    EXPECT_EQ(qvtest::readfile(save / "LINE09.SAV"), cards);
    EXPECT_EQ(slotName(SAVE_EXHIBITION, 8), "Game");
}

// A save that cannot be written and a load of a damaged file each say, under the message,
// which file it was and what went wrong with it; the file a failed save would have replaced
// stays as it was.
TEST_F(SaveScreens, AFailedSaveOrLoadNamesTheFileAndWhy) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 8, "Game"), SAVE_OK);
    const std::filesystem::path file =
        std::filesystem::path(INSTALL_paths.path[INSTALL_SAVE]) / "EXHI09.SAV";
    std::string bytes = qvtest::readfile(file);
    const std::string toTheBox = "wait node LOADSAVEDG\n"
                                 "click LOADSAVEDG\n";
    {
        // Past the file-size limit (inside a write's chunk), its signal ignored as the
        // program has it.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 100000;
        auto *oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        run(9, toTheBox + "click LSSAVEBUTTON\n"
                          "wait node OVOVERWRITEFILE\n"
                          "click OVERWRITEOK\n"
                          "wait node OVFILEERR\n"
                          "expect text ERRTEXT SAVE: Error saving file.\\nEXHI09.SAV:\\n"
                          "it could not be written (File too large).\n"
                          "click FILEERROK\n"
                          "idle 3\n"
                          "click SETUP\n"
                          "wait node OVNOSAVEFILE\n"
                          "click NOSAVEOK\n");
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldhandler);
    }
    EXPECT_EQ(qvtest::readfile(file), bytes);
    const struct {
        const char *what;
        std::string spoilt;
        const char *why;
    } damages[] = {
        {"64 bytes spoilt in the middle",
         bytes.substr(0, bytes.size() / 2) + std::string(64, '\xff') +
             bytes.substr(bytes.size() / 2 + 64),
         "the file is damaged: its check fails."},
        {"cut to half", bytes.substr(0, bytes.size() / 2),
         "the file is cut short or has the wrong size."},
    };
    for (const auto &d : damages) {
        SCOPED_TRACE(d.what);
        qvtest::writefile(file, d.spoilt);
        FELOADSAVE_loadKind = SAVE_EXHIBITION;
        run(8, toTheBox +
                   "click LDLOADBUTTON\n"
                   "wait node OVFILEERR\n"
                   "expect text ERRTEXT LOAD: Error loading file.\\nEXHI09.SAV:\\n" +
                   d.why +
                   "\n"
                   "click FILEERROK\n"
                   "idle 3\n"
                   "click SETUP\n");
        EXPECT_EQ(qvtest::readfile(file), d.spoilt);
    }
}

// BACK and Escape each leave a load or save screen for the screen that opened it, with
// nothing written to the save folder; the season, series and playoffs keep the game
// suspended in them, unasked.
TEST_F(SaveScreens, BackAndEscapeGoBackToTheOpenerWithNothingSaved) {
    const struct {
        int screen, flow, position, opener;
    } cases[] = {
        {8, 1, 0, 2},    // the main menu's load screen
        {10, 16, 2, 37}, // the season's day
        {11, 24, 3, 37}, // the series' day
        {12, 13, 3, 37}, // the playoffs' day
        {12, 14, 2, 37}, // the playoffs' day after the user's game, reached from the bracket
        {13, 19, 7, 44}, // the Home Run Derby's standings
        {14, 16, 2, 30}, // a team roster's lineup page
    };
    const std::filesystem::path save = INSTALL_paths.path[INSTALL_SAVE];
    for (const auto &c : cases)
        for (const char *leave : {"click BACK\n", "key ESCAPE\n"}) {
            SCOPED_TRACE(std::to_string(c.screen) + ": " + leave);
            FE_SetFlow(c.flow, c.position);
            FE_screenLoop.returnScreen = c.opener;
            SAVE_ResetSilentClear();
            SAVE_SetSuspendedGame(static_cast<uint8_t *>(reservememadr("suspended", 16, 0)));
            EXPECT_EQ(run(c.screen, std::string("wait node LOADSAVEDG\nidle 2\n") + leave),
                      c.opener);
            savescreens::sinkKey(0x01, 0); // Escape's release comes after the screen ended
            EXPECT_EQ(FE_screenLoop.flowList, c.flow);
            EXPECT_EQ(FE_screenLoop.flowPos, c.position);
            EXPECT_EQ(FE_screenLoop.leave, 0);
            EXPECT_TRUE(SAVE_HasSuspendedGame());
            for (const auto &e : std::filesystem::directory_iterator(save))
                EXPECT_EQ(e.path().extension(), ".DIR") << e.path();
            SAVE_FreeSuspendedGame();
        }
}

// Main menu on the season's, series' or playoffs' save screen, and on the team statistics and
// the leaders reached from a mode's day: leaving the mode drops a suspended game no save
// holds, and once the player agrees to leave the question says so (not that a new game is
// about to start). Nothing changes before both questions are answered: No on either stays
// on the screen with the mode and the game as they were; Yes leaves for the main menu
// without the game. A game the last save holds goes without a question.
TEST_F(SaveScreens, LeavingTheModeSaysItDropsAnUnsavedSuspendedGame) {
    const struct {
        int screen, flow, position, mode;
        const char *shown, *stay; // the screen's node to wait for; the way back to the day
    } cases[] = {
        {10, 16, 2, 1, "LOADSAVEDG", "click BACK\n"},    // the season's save screen
        {11, 24, 3, 3, "LOADSAVEDG", "click BACK\n"},    // the series'
        {12, 13, 3, 2, "LOADSAVEDG", "click BACK\n"},    // the playoffs'
        {50, 16, 2, 1, "DATAGRID1", "click FORWARD\n"},  // the season's team statistics
        {50, 24, 3, 3, "DATAGRID1", "click FORWARD\n"},  // the series'
        {47, 16, 2, 1, "DATAGRID1", "click FORWARD\n"},  // the season's leaders
        {47, 13, 3, 2, "DATAGRID1", "click FORWARD\n"},  // the playoffs'
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " in flow " + std::to_string(c.flow));
        const std::string toQuestion = std::string("wait node ") + c.shown + "\n"
                                       "idle 2\n"
                                       "click SETUP\n"
                                       "wait node QUITMODE\n"
                                       "click QUITMODEYES\n";
        auto suspend = [&](bool saved) {
            FE_settings.byte(FE_LEAGUEMODE) = uint8_t(c.mode);
            FE_settings.byte(FE_GAMEMODE) = uint8_t(c.mode);
            FE_SetFlow(c.flow, c.position);
            FE_screenLoop.returnScreen = 37;
            SAVE_FreeSuspendedGame();
            SAVE_ResetSilentClear();
            if (saved) SAVE_SetSilentClear();
            SAVE_SetSuspendedGame(static_cast<uint8_t *>(reservememadr("suspended", 16, 0)));
        };
        // No to leaving the mode: nothing more is asked, the screen stays.
        suspend(false);
        EXPECT_EQ(run(c.screen, std::string("wait node ") + c.shown + "\n"
                                    "idle 2\n"
                                    "click SETUP\n"
                                    "wait node QUITMODE\n"
                                    "click QUITMODENO\n"
                                    "idle 3\n"
                                    "expect value OVLEAVEGAME -1\n"
                                    "expect screen " +
                                    std::to_string(c.screen) + "\n" + c.stay),
                  37);
        EXPECT_TRUE(SAVE_HasSuspendedGame());
        EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), c.mode);
        // No to dropping the game: the screen stays in the mode, the game kept; its way back
        // then goes to the day.
        suspend(false);
        EXPECT_EQ(run(c.screen, toQuestion + "wait node OVLEAVEGAME\n"
                                             "expect value OVCLEARGAME -1\n"
                                             "click LEAVEGAMENO\n"
                                             "idle 3\n"
                                             "expect value OVLEAVEGAME -1\n"
                                             "expect screen " +
                                     std::to_string(c.screen) + "\n" + c.stay),
                  37);
        EXPECT_TRUE(SAVE_HasSuspendedGame());
        EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), c.mode);
        EXPECT_EQ(FE_screenLoop.flowList, c.flow);
        // Yes: the main menu, the game dropped.
        suspend(false);
        EXPECT_EQ(run(c.screen, toQuestion + "wait node OVLEAVEGAME\n"
                                             "expect value OVCLEARGAME -1\n"
                                             "click LEAVEGAMEYES\n"),
                  2);
        EXPECT_FALSE(SAVE_HasSuspendedGame());
        // Saved: nothing more is asked.
        suspend(true);
        EXPECT_EQ(run(c.screen, toQuestion), 2);
        EXPECT_FALSE(SAVE_HasSuspendedGame());
    }
}

// The season's day hub asks the same on BACK once the player agrees to leave the season:
// No stays on the hub, Yes goes to the main menu with the suspended game dropped.
TEST_F(SaveScreens, TheSeasonHubSaysLeavingDropsAnUnsavedSuspendedGame) {
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    FE_settings.byte(FE_GAMEMODE) = 1;
    SEASON_ClearRecord();
    SEASON_Record *r = SEASON_GetRecord();
    ASSERT_NE(r, nullptr);
    std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
    r->dayCount = 6;
    r->gamesPerTeam = 15;
    r->date = 90u | 9u << 13;
    for (auto &day : r->schedule)
        for (SEASON_Game &g : day) g = {SEASON_G_EMPTY, 0};
    FE_SetFlow(16, 1);
    SAVE_SetSuspendedGame(static_cast<uint8_t *>(reservememadr("suspended", 16, 0)));
    const std::string leave = "click BACK\n"
                              "wait node QUITMODE\n"
                              "click QUITMODEYES\n"
                              "wait node OVLEAVEGAME\n"
                              "expect value OVCLEARGAME -1\n";
    EXPECT_EQ(run(37, "wait node BACK\nidle 2\n" + leave +
                          "click LEAVEGAMENO\n"
                          "idle 3\n"
                          "expect value OVLEAVEGAME -1\n"
                          "expect screen 37\n" +
                          leave + "click LEAVEGAMEYES\n"),
              2);
    EXPECT_FALSE(SAVE_HasSuspendedGame());
    EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), 0);
}

TEST_F(SaveScreens, TheLoadScreenReopensOnTheKindChosenLast) {
    FELOADSAVE_loadKind = 0;
    run(8, "wait node LOADSAVEDG\n"
           "expect frame HEADERLIST 0\n"
           "expect frame SUBSUBLIST 2\n"
           "click SEASONBUTTON\n"
           "idle 3\n"
           "expect frame HEADERLIST 7\n"
           "click SETUP\n");
    EXPECT_EQ(FE_screenLoop.chosen, 2);
    run(8, "wait node LOADSAVEDG\n"
           "expect frame HEADERLIST 7\n"
           "click REPLAYBUTTON\n"
           "idle 3\n"
           "expect frame HEADERLIST 11\n"
           "click SETUP\n");
    EXPECT_EQ(FELOADSAVE_loadKind, SAVE_REPLAY);
}

TEST_F(SaveScreens, AGameLoadedFromTheLoadScreenIsPlayed) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_settings.byte(FE_INNINGS) = 3;
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 3, "Slot three"), SAVE_OK);
    FE_settings.byte(FE_INNINGS) = 9;
    FELOADSAVE_loadKind = 0;
    run(8, "wait node LOADSAVEDG\n" + toSlot(3) +
               "expect text NEWNAME Slot three\n"
               "click LDLOADBUTTON\n");
    EXPECT_EQ(FE_settings.byte(FE_INNINGS), 3) << "the league and settings come from the file";
    EXPECT_EQ(FE_screenLoop.leave, 1) << "the exhibition flow ends and the game is played";
    EXPECT_EQ(FE_screenLoop.flowList, 4);
    EXPECT_TRUE(SAVE_IsSilentClear());
}

} // namespace
