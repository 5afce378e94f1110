// Button-sequence codes typed on a controller: every code of the table fires its own
// effect and nothing else; the chord, extra buttons, pauses and shared beginnings.
#include "audio.h"
#include "buttoncodes.h"
#include "camera.h"
#include "cavegame.h"
#include "crowd.h"
#include "display.h"
#include "fe.h"
#include "gameblock.h"
#include "random.h"
#include "gameloop.h"
#include "pause.h"
#include "pbp.h"
#include "userrec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t CHORD = 0x3600;

class ButtonCodesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        std::memset(GAME_codeProgress, 0, sizeof GAME_codeProgress);
        std::memset(GAME_codeCountdown, 0, sizeof GAME_codeCountdown);
        GAME_lastButtonCode = 0;
        FE_userRecordMode = 0;
        screenwidth = 320;
        screenheight = 240;
    }
    void TearDown() override { screenwidth = screenheight = 0; }

    // Holds the word on controller c for some ticks.
    static void hold(uint16_t word, int ticks = 2, int c = 0) {
        for (int t = 0; t < ticks; t++) {
            CONTROLLER_slots[c].heldButtons = word;
            GAME_ButtonCodes();
        }
    }
    // Each symbol pressed and let go with the chord held, then one tick more.
    static void type(const std::vector<uint16_t> &symbols, int c = 0) {
        for (uint16_t s : symbols) {
            hold(uint16_t(CHORD | s), 2, c);
            hold(CHORD, 2, c);
        }
        hold(CHORD, 1, c);
    }
    static std::vector<uint16_t> symbolsof(const GAME_ButtonCode &entry) {
        std::vector<uint16_t> out;
        for (uint16_t s : entry.symbols) {
            if (s == GAME_CODEEND) break;
            out.push_back(s);
        }
        return out;
    }
    static int entryof(int code) {
        for (int i = 0; i < GAME_BUTTONCODES; i++)
            if (GAME_buttonCodeTable[size_t(i)].code == code) return i;
        return -1;
    }
};

TEST_F(ButtonCodesTest, EveryCodeFiresItsOwnEffect) {
    EXPECT_EQ(GAME_buttonCodeTable[GAME_BUTTONCODES].code, 0);
    for (int i = 0; i < GAME_BUTTONCODES; i++) {
        const GAME_ButtonCode &entry = GAME_buttonCodeTable[size_t(i)];
        const int code = entry.code;
        SetUp();
        const PBP_Journal pbp = PBP_journal;
        const int crowd = CROWD_journal.events, captions = PAUSE_journal.captions;
        const int audio = AUDIO_journal.count, plays = CAVEGAME_plays;
        const uint8_t freecamera = CAMERA_freeCamera;
        type(symbolsof(entry));
        EXPECT_EQ(GAME_block.codeUsed, 1) << code;
        EXPECT_EQ(AUDIO_journal.count, audio + 1) << code;
        EXPECT_EQ(AUDIO_journal.codes[audio % 16], 103) << code;
        // Codes 2 and 3 wait for the play; the others act and are cleared.
        EXPECT_EQ(GAME_lastButtonCode, code <= 3 ? code : 0) << code;
        // Code 26 tells a fact of the park, when it has facts.
        const bool fact = code == 26 && PBP_StadiumFactCount(GAME_block.stadium) > 0;
        const bool speaks = (code >= 21 && code <= 25) || (code >= 32 && code <= 69) || fact;
        EXPECT_EQ(PBP_journal.spoken - pbp.spoken, speaks ? 1 : 0) << code;
        if (speaks) {
            EXPECT_EQ(PBP_journal.lastSituation, fact ? 24 : 23) << code;
        }
        EXPECT_EQ(CROWD_journal.events - crowd, code >= 27 && code <= 30 ? 1 : 0) << code;
        EXPECT_EQ(PAUSE_journal.captions - captions, code == 31 ? 1 : 0) << code;
        EXPECT_EQ(CAMERA_freeCamera != freecamera, code == 70) << code;
        // Code 71 needs a 640 x 480 display: on this 320 x 240 one it only clears.
        EXPECT_EQ(CAVEGAME_plays, plays) << code;
    }
    CAMERA_freeCamera = 0;
}

// The park's fact of code 26 is the booth's own pick: whatever the facts, the game's
// generator is where it was.
TEST_F(ButtonCodesTest, TheParksFactLeavesTheGamesDraws) {
    const uint32_t words[6] = {11, 22, 33, 44, 55, 66};
    GAME_SeedRandom(words);
    const uint32_t first = randnext();
    for (int stadium : {0, 3, 12, 29}) {
        SetUp();
        FE_settings.byte(107) = uint8_t(stadium);
        GAME_block.stadium = uint8_t(stadium);
        GAME_SeedRandom(words);
        const int spoken = PBP_journal.spoken;
        type(symbolsof(GAME_buttonCodeTable[size_t(entryof(26))]));
        EXPECT_EQ(PBP_journal.spoken - spoken, PBP_StadiumFactCount(stadium) > 0 ? 1 : 0)
            << stadium;
        EXPECT_EQ(randnext(), first) << stadium;
    }
}

TEST_F(ButtonCodesTest, ChordPausesAndExtraButtons) {
    const std::vector<uint16_t> seq = symbolsof(GAME_buttonCodeTable[size_t(entryof(62))]);
    const int e = entryof(62);
    // Letting go of the chord while the symbol is held counts as letting go of the symbol.
    hold(CHORD | seq[0]);
    hold(seq[0]);
    EXPECT_EQ(GAME_codeProgress[0][e], 1u);
    // Holding only the chord for a while keeps the progress; 60 ticks of nothing drop it.
    hold(CHORD, 50);
    EXPECT_EQ(GAME_codeProgress[0][e], 1u);
    hold(CHORD, 10);
    EXPECT_EQ(GAME_codeProgress[0][e], 0u);
    // A button that is not the symbol, held with it, starts the sequence over.
    hold(CHORD | seq[0]);
    hold(CHORD);
    hold(CHORD | seq[1] | 0x0040);
    EXPECT_EQ(GAME_codeProgress[0][e], 0u);
    // Without the chord nothing counts.
    for (uint16_t s : seq) {
        hold(s);
        hold(0);
    }
    hold(0);
    EXPECT_EQ(GAME_block.codeUsed, 0);
    // Another controller types its own progress.
    type(seq, 3);
    EXPECT_EQ(GAME_block.codeUsed, 1);
    EXPECT_EQ(GAME_codeProgress[0][e], 0u);
}

TEST_F(ButtonCodesTest, SharedBeginningsAdvanceTogether) {
    // Codes 32..39 all begin up, button 0x20, up.
    type({0x0001, 0x0020, 0x0001});
    for (int code = 32; code <= 39; code++)
        EXPECT_EQ(GAME_codeProgress[0][entryof(code)], 3u) << code;
    // Four ups: broken by 0x20, and begun again by the second up.
    EXPECT_EQ(GAME_codeProgress[0][entryof(62)], 1u);
    type({0x0010});
    EXPECT_EQ(GAME_block.codeUsed, 1);
    EXPECT_EQ(PBP_journal.lastSituation, 23);
    for (int code = 32; code <= 39; code++) EXPECT_EQ(GAME_codeProgress[0][entryof(code)], 0u);
}

TEST_F(ButtonCodesTest, AnyCodesProgressIsDroppedWhenNothingIsUnderWay) {
    // Progress in any one code's word, the table's first and last included, is dropped by a
    // tick with nothing pressed and no countdown; other controllers' words are their own.
    for (int i = 0; i < GAME_BUTTONCODES; i++) {
        GAME_codeProgress[0][i] = 2;
        GAME_codeProgress[5][i] = 2;
        GAME_codeCountdown[0] = 0;
        GAME_codeCountdown[5] = 3;
        hold(0, 1);
        for (int k = 0; k < GAME_BUTTONCODES; k++) ASSERT_EQ(GAME_codeProgress[0][k], 0u) << i;
        EXPECT_EQ(GAME_codeProgress[5][i], 2u) << i;
        GAME_codeProgress[5][i] = 0;
    }
}

TEST_F(ButtonCodesTest, UserRecordsLetNoCodeCount) {
    FE_userRecordMode = 1;
    const int audio = AUDIO_journal.count;
    type(symbolsof(GAME_buttonCodeTable[size_t(entryof(2))]));
    EXPECT_EQ(GAME_lastButtonCode, 0);
    EXPECT_EQ(GAME_block.codeUsed, 0);
    EXPECT_EQ(AUDIO_journal.count, audio);
    EXPECT_EQ(GAME_codeProgress[0][entryof(2)], 0u);
}

} // namespace
