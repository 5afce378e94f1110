// Motion banks: the keyframe decoder, loading with its checks, the length tables, pitcher
// banks and their names.
#include "animfixture.h"

#include "install.h"
#include "mem.h"

#include <gtest/gtest.h>

using namespace animtest;

namespace {

// Assembles small banks as bytes, writes them to a temporary folder and loads them through the
// engine's own entry points, then reads lengths, headers and buffers back. Broken files are made
// by overwriting fields of a good bank, so each case differs from a loadable one in one respect.
// Loaded banks and the game hooks are global state: the fixture clears the hooks around each test,
// and a main bank has to be in place before a pitcher bank is accepted. The decoder tests need
// neither and run without the fixture.
class AnimBank : public ::testing::Test {
  protected:
    // The heap is made here and not left to loadmain, because one test calls a loader before any
    // main bank is loaded.
    void SetUp() override {
        heap();
        ANIM_link = ANIM_GameLink{};
    }
    // Freeing the bank matters to the next test: the pitcher bank test expects its first load to
    // be refused for want of a main bank.
    void TearDown() override {
        ANIM_FreeMotionBank();
        ANIM_link = ANIM_GameLink{};
    }
    qvtest::TempDir dir;
};

TEST(AnimDecode, RunsOfEachKind) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> values;
        int used;
    };
    // The top two bits of a run's first byte pick the kind (0 words, 1 bytes, 2 nibbles, 3 zeros)
    // and the low six hold the count less one. So 0x82 is three nibbles, high nibble first: 0x7F
    // gives 7 and -1, 0x3A gives 3 and its low nibble is padding.
    const Case cases[] = {
        {"words high byte first", {0x01, 0x12, 0x34, 0xFF, 0xFE}, {0x1234, -2}, 5},
        {"signed bytes", {0x42, 0x7F, 0x80, 0x05}, {127, -128, 5}, 4},
        // Three nibbles take two bytes; the next run starts at the byte after.
        {"odd nibble run", {0x82, 0x7F, 0x3A, 0x40, 0x09}, {7, -1, 3, 9}, 5},
        {"zeros take no bytes", {0xC3, 0x40, 0x11}, {0, 0, 0, 0, 17}, 3},
    };
    for (const Case &c : cases) {
        // Filled with 99 so that a zero run which merely skipped its values, instead of writing
        // zeros, would show.
        std::vector<int16_t> out(c.values.size(), 99);
        EXPECT_EQ(ANIM_DecodeKeyframe(out.data(), static_cast<int>(out.size()), c.bytes.data(),
                                      static_cast<int32_t>(c.bytes.size())),
                  c.used)
            << c.what;
        EXPECT_EQ(out, c.values) << c.what;
    }
}

TEST(AnimDecode, RunsStayInsideTheirOutputAndBytes) {
    int16_t out[4];
    const uint8_t longrun[] = {0xC4}; // five zeros into four values
    EXPECT_EQ(ANIM_DecodeKeyframe(out, 4, longrun, 1), -1);
    const uint8_t shortbytes[] = {0x03, 0x00, 0x01, 0x00}; // four words, two bytes short
    EXPECT_EQ(ANIM_DecodeKeyframe(out, 4, shortbytes, 4), -1);
    // Here the bytes run out cleanly between two runs, with three values still to fill; that is an
    // error too, not a short success.
    const uint8_t nothingmore[] = {0x40, 0x01}; // one byte of four values
    EXPECT_EQ(ANIM_DecodeKeyframe(out, 4, nothingmore, 2), -1);
}

TEST_F(AnimBank, LoadsFixesUpAndTotalsLengths) {
    MainBank bank;
    // The second argument is an exponent: a keyframe lasts 2 to that power ticks, so these four
    // last 1, 8, 1 and 4.
    bank.seq(7).keys = {Key::make(20, 0), Key::make(20, 3), Key::make(20, 0), Key::make(20, 2)};
    bank.seq(7).rate = 300;
    bank.seq(160).joints = 19;
    bank.seq(160).keys = {Key::make(19, 4)};
    ASSERT_TRUE(loadmain(dir, bank));
    // A keyframe whose duration word is 0 lasts one tick.
    EXPECT_EQ(ANIM_GetSequenceLength(0), 1);
    EXPECT_EQ(ANIM_GetSequenceLength(7), 1 + 8 + 1 + 4);
    EXPECT_EQ(ANIM_GetSequenceLength(160), 16);
    EXPECT_EQ(ANIM_GetSequenceRate(7), 300);
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(7);
    ASSERT_NE(h, nullptr);
    // The file holds this offset relative to area K: 28 for sequence 7, as seven sequences of one
    // 4-byte entry come before it. Loading turns it into an offset from the start of the bank.
    EXPECT_GE(h->keytable, ANIM_AREAK);
    EXPECT_LT(h->keytable, ANIM_AREAD);
    const ANIM_Skeleton *s2 = ANIM_GetSkeleton(2);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->joints, 19);
    EXPECT_GE(s2->parents, ANIM_AREAP);
    EXPECT_EQ(ANIM_GetSequenceHeader(ANIM_MAINSEQUENCES), nullptr);
    EXPECT_EQ(ANIM_GetSequenceLength(-1), 0);
}

TEST_F(AnimBank, SharedPointerTablesAreFixedUpOnce) {
    MainBank bank;
    bank.seq(3).keys = {Key::make(20, 1), Key::make(20, 2)};
    bank.seq(4).sharetable = 3;
    // The fixture writes no keyframes for a sequence that shares a table; these keys just supply
    // the keyframe count in its header.
    bank.seq(4).keys = bank.seq(3).keys;
    ASSERT_TRUE(loadmain(dir, bank));
    EXPECT_EQ(ANIM_GetSequenceLength(4), ANIM_GetSequenceLength(3));
    int32_t avail = 0;
    // Equal lengths alone could hide a bad offset. If the shared entries were rebased once per
    // sequence using them, area D's base would be added twice.
    EXPECT_EQ(ANIM_KeyframeBytes(4, 1, &avail), ANIM_KeyframeBytes(3, 1, &avail));
}

// Each broken bank is refused and the bank loaded before it stays in place.
TEST_F(AnimBank, BrokenBanksAreRefusedAndThePreviousStays) {
    MainBank good;
    // Sequences 9 and 160 are the ones spoiled below; 1 + 4 ticks make the length of 5 that must
    // survive each refusal.
    good.seq(9).keys = {Key::make(20, 0), Key::make(20, 2)};
    good.seq(160).joints = 19;
    good.seq(160).keys = {Key::make(19, 1)};
    ASSERT_TRUE(loadmain(dir, good));
    const uint8_t *before = ANIM_MotionBank;
    struct Case {
        const char *what;
        void (*spoil)(std::vector<uint8_t> &);
    };
    // Offsets follow the file layout: skeleton entries are 12 bytes (joints, parents, offsets),
    // and sequence headers 16 (joints at 0, rate at 2, flags at 4, keyframe count at 6, table at
    // 12). The parent loop makes joint 1 the parent of skeleton 1's root, whose own child is joint
    // 1; skeleton 0's single parent takes the first two bytes of area P.
    const Case cases[] = {
        {"too short", [](std::vector<uint8_t> &b) { b.resize(ANIM_BODYAREA6 - 1); }},
        {"player skeleton of 19 joints",
         [](std::vector<uint8_t> &b) { put32(b, ANIM_SKELTABLE + 12, 19); }},
        {"a parent loop", [](std::vector<uint8_t> &b) { put16(b, ANIM_AREAP + 2, 1); }},
        {"parent table outside area P",
         [](std::vector<uint8_t> &b) { put32(b, ANIM_SKELTABLE + 28, 70); }},
        {"rate 0", [](std::vector<uint8_t> &b) { put16(b, ANIM_HEADERS + 16 * 9 + 2, 0); }},
        {"no keyframes", [](std::vector<uint8_t> &b) { put16(b, ANIM_HEADERS + 16 * 9 + 6, 0); }},
        {"17 joints", [](std::vector<uint8_t> &b) { put16(b, ANIM_HEADERS + 16 * 9, 17); }},
        {"a part-only flag",
         [](std::vector<uint8_t> &b) { put16(b, ANIM_HEADERS + 16 * 9 + 4, ANIM_LOCKED); }},
        {"table outside area K",
         [](std::vector<uint8_t> &b) {
             // The difference of the two bases is the first offset past area K.
             put32(b, ANIM_HEADERS + 16 * 9 + 12, ANIM_AREAD - ANIM_AREAK);
         }},
        {"keyframe outside area D",
         [](std::vector<uint8_t> &b) { put32(b, ANIM_AREAK, ANIM_BODYRECORDS - ANIM_AREAD); }},
        {"runs past the end of area D",
         [](std::vector<uint8_t> &b) {
             put32(b, ANIM_AREAK, ANIM_BODYRECORDS - ANIM_AREAD - 2);
             b[ANIM_BODYRECORDS - 2] = 0x3F; // 64 words wanted, two bytes left
         }},
        {"a run past its values",
         [](std::vector<uint8_t> &b) {
             // The umpire sequence's one run holds 61 values; ask for 64.
             int32_t table = 0, at = 0;
             // Follows the file's still relative offsets by hand: header to pointer table, then
             // table to keyframe. 19 joints give 3 x 19 + 4 = 61 values, so the run byte there was
             // 0x3C.
             std::memcpy(&table, &b[ANIM_HEADERS + 16 * 160 + 12], 4);
             std::memcpy(&at, &b[static_cast<size_t>(ANIM_AREAK + table)], 4);
             b[static_cast<size_t>(ANIM_AREAD + at)] = 0x3F;
         }},
        {"a keyframe of 2^15 ticks",
         [](std::vector<uint8_t> &b) {
             // Sequence 0's keyframe: 64 values in one word run; the duration is the last word.
             b[ANIM_AREAD + 1 + 2 * 63 + 1] = 15;
         }},
        {"a body model vertex count that its joints do not hold",
         [](std::vector<uint8_t> &b) { put32(b, ANIM_BODYRECORDS + 40 * 5, 3 << 16); }},
        {"a body model skeleton 3",
         [](std::vector<uint8_t> &b) { put32(b, ANIM_BODYRECORDS + 40 * 5, 3); }},
    };
    for (const Case &c : cases) {
        // Each case spoils a fresh copy, so no damage carries over to the next.
        std::vector<uint8_t> b = good.bytes();
        c.spoil(b);
        qvtest::writefile(dir / "broken.mot", bytestring(b));
        EXPECT_EQ(ANIM_LoadMotionBankFile((dir / "broken.mot").c_str()), 0) << c.what;
        EXPECT_NE(ANIM_bankError[0], 0) << c.what;
        EXPECT_EQ(ANIM_MotionBank, before) << c.what;
        EXPECT_EQ(ANIM_GetSequenceLength(9), 5) << c.what;
    }
    EXPECT_EQ(ANIM_LoadMotionBankFile((dir / "missing.mot").c_str()), 0);
    EXPECT_EQ(ANIM_MotionBank, before);
}

TEST_F(AnimBank, PitcherBanksLoadIntoTheirBlockAndAreChecked) {
    Seq s;
    // The tag bit shares the duration word with the exponent, and must not count toward the
    // length: 1 + 8 = 9 ticks.
    s.keys = {Key::make(20, 0), Key::make(20, 3, true)};
    Seq stretch = s;
    stretch.keys.push_back(Key::make(20, 1));
    qvtest::writefile(dir / "yp0102.mot", bytestring(pitcherbank({s, stretch})));
    // No main bank yet: refused.
    EXPECT_EQ(ANIM_LoadPitcherBankFile((dir / "yp0102.mot").c_str(), 102), 0);
    ASSERT_TRUE(loadmain(dir, MainBank{}));
    ASSERT_EQ(ANIM_LoadPitcherBankFile((dir / "yp0102.mot").c_str(), 102), 1);
    EXPECT_EQ(ANIM_GetSequenceLength(ANIM_PITCHERBIT), 9);
    EXPECT_EQ(ANIM_GetSequenceLength(ANIM_PITCHERBIT + 1), 11);
    EXPECT_EQ(ANIM_GetSequenceHeader(ANIM_PITCHERBIT + 2), nullptr);
    // The block has a fixed size whatever the file's length, which is why a file one byte larger
    // is refused below.
    EXPECT_EQ(memblocksize(ANIM_PitcherBank), ANIM_PBANKSIZE);

    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> big = pitcherbank({s, stretch});
    big.resize(ANIM_PBANKSIZE + 1, 0);
    std::vector<uint8_t> none = pitcherbank({s, stretch});
    // The bank starts with four 32-bit words: sequence count, then where the headers, pointer
    // tables and keyframes start. The headers follow at byte 16, so the umpire case changes the
    // first one's joint count.
    put32(none, 0, 0);
    std::vector<uint8_t> umpire = pitcherbank({s, stretch});
    put16(umpire, 16, 19);
    std::vector<uint8_t> outside = pitcherbank({s, stretch});
    // With the keyframe start moved to the file's size, even the first keyframe lies past the end.
    put32(outside, 12, static_cast<int32_t>(outside.size()));
    const Case cases[] = {{"larger than its block", big},
                          {"no sequences", none},
                          {"an umpire sequence", umpire},
                          {"keyframes past the file", outside}};
    for (const Case &c : cases) {
        qvtest::writefile(dir / "bad.mot", bytestring(c.bytes));
        EXPECT_EQ(ANIM_LoadPitcherBankFile((dir / "bad.mot").c_str(), 5), 0) << c.what;
        // The refused load asked for id 5; the id and the contents both stay those of the bank in
        // place.
        EXPECT_EQ(ANIM_pitcherBankId, 102) << c.what;
        EXPECT_EQ(ANIM_GetSequenceLength(ANIM_PITCHERBIT + 1), 11) << c.what;
    }
}

// The hooks below are lambdas without captures, so what they return or count has to live outside
// the tests. Values last from one test to the next, so each test sets those it uses.
int ratinga = 0, ratingb = 0, derby = 0, loading = 0, resets = 0;

TEST_F(AnimBank, PitcherBankNames) {
    ANIM_link.pitcherRating = [](int attribute) { return attribute == 77 ? ratinga : ratingb; };
    ANIM_link.homeRunDerby = [] { return derby; };
    struct Case {
        int a, b, derby;
        const char *name;
        int id;
    };
    // The id is 100 times the first rating plus the second: 12 and 3 give 1203. In a home run
    // derby the ratings are ignored and bank 6 is taken.
    const Case cases[] = {{0, 7, 0, "yp0007.mot", 7},
                          {12, 3, 0, "yp1203.mot", 1203},
                          {0, 0, 0, "yp0000.mot", 0},
                          {40, 41, 1, "yp0006.mot", 6}};
    for (const Case &c : cases) {
        ratinga = c.a;
        ratingb = c.b;
        derby = c.derby;
        char name[16];
        // Starts at -1 so that the case whose id is 0 proves the id was written.
        int id = -1;
        ANIM_PitcherBankName(name, &id);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(AnimBank, TheSamePitcherBankIsNotReadAgain) {
    ASSERT_TRUE(loadmain(dir, MainBank{}));
    Seq s;
    s.keys = {Key::make(20, 2, true)};
    std::filesystem::create_directories(dir / "data");
    qvtest::writefile(dir / "data" / "yp0102.mot", bytestring(pitcherbank({s, s})));
    qvtest::writefile(dir / "data" / "yp0201.mot", bytestring(pitcherbank({s, s})));
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", (dir / "data").c_str());
    ratinga = 1;
    ratingb = 2;
    derby = 0;
    loading = resets = 0;
    ANIM_link.pitcherRating = [](int attribute) { return attribute == 77 ? ratinga : ratingb; };
    ANIM_link.homeRunDerby = [] { return derby; };
    ANIM_link.currentPitcher = [] { return 1; };
    ANIM_link.pitcherBankLoading = [](int) { loading++; };
    ANIM_link.replayReset = [] { resets++; };
    ASSERT_EQ(ANIM_LoadPitcherBank(1), 1);
    EXPECT_EQ(ANIM_pitcherBankId, 102);
    EXPECT_EQ(player(1)->pitcherBankId, 102);
    EXPECT_EQ(resets, 1);
    // The same pitcher again reads nothing: the file may even be gone.
    std::filesystem::remove(dir / "data" / "yp0102.mot");
    EXPECT_EQ(ANIM_LoadPitcherBank(1), 1);
    EXPECT_EQ(resets, 1);
    // The loading hook runs on both calls, even the one that reads nothing, while the replay is
    // reset just for the real read.
    EXPECT_EQ(loading, 2);
    // Another pitcher's bank is read, without a replay reset when not asked for.
    ratinga = 2;
    ratingb = 1;
    EXPECT_EQ(ANIM_LoadPitcherBank(0), 1);
    EXPECT_EQ(ANIM_pitcherBankId, 201);
    EXPECT_EQ(resets, 1);
    // A pitcher whose bank is missing, with no default bank to be had either, keeps the
    // bank in place and its old id.
    ratinga = 9;
    EXPECT_EQ(ANIM_LoadPitcherBank(1), 0);
    EXPECT_EQ(ANIM_pitcherBankId, 201);
    // With the default bank there he takes it, so that his pitch can be released.
    qvtest::writefile(dir / "data" / "yp0006.mot", bytestring(pitcherbank({s, s})));
    EXPECT_EQ(ANIM_LoadPitcherBank(1), 1);
    // The id recorded is that of the bank really loaded, 6, not the 901 asked for.
    EXPECT_EQ(ANIM_pitcherBankId, 6);
    EXPECT_EQ(player(1)->pitcherBankId, 6);
    EXPECT_GT(ANIM_GetSequenceLength(ANIM_PITCHERBIT), 0);
    // Once in place it is not read again.
    std::filesystem::remove(dir / "data" / "yp0006.mot");
    // The ratings still ask for 901, so this succeeds by finding the default already in place,
    // with neither file on disk.
    EXPECT_EQ(ANIM_LoadPitcherBank(1), 1);
    EXPECT_EQ(ANIM_pitcherBankId, 6);
    // No pitcher: nothing.
    ANIM_link.currentPitcher = [] { return -1; };
    EXPECT_EQ(ANIM_LoadPitcherBank(1), 0);
}

TEST_F(AnimBank, InitActorsGivesEveryPartItsStartAndPoseBuffers) {
    // A fixed draw makes the umpires' random sizes predictable.
    ANIM_link.random15 = [] { return 1023; };
    ASSERT_TRUE(loadmain(dir, MainBank{}));
    const ANIM_Part *p = player(3);
    EXPECT_EQ(p->sequence, -1);
    EXPECT_EQ(p->facing, 640);
    EXPECT_EQ(p->speed, 0x10000);
    EXPECT_EQ(p->nextSequence, ANIM_NOSEQUENCE);
    EXPECT_EQ(p->callbackFrame, -1);
    EXPECT_EQ(p->bonesDirty, 1);
    // Owner numbers count from 1, so 0 is left free; the umpire at index 21 is likewise number 2,
    // as umpires start at index 20.
    EXPECT_EQ(p->ownerPlayer, 4u);
    EXPECT_EQ(p->skeleton, 1u);
    // Buffers: player 3 starts at running joint 60 of 476.
    EXPECT_EQ(ANIM_JointAngles(p), reinterpret_cast<int16_t *>(ANIM_animAngles + 8 * 60));
    // The 476 joints are 20 players of 20 and 4 umpires of 19. Each joint has 16 bytes ahead of
    // the matrices, 8 of them its angles, and then 48 of matrix, 64 in all; the matrices therefore
    // start at 16 x 476.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(ANIM_BoneMatrices(p)),
              ANIM_animAngles + 16 * 476 + 48 * 60);
    EXPECT_EQ(memblocksize(ANIM_animAngles), 64 * 476);
    // Umpires: the random draws all 1023 give body 1.0 and width 1.4.
    const ANIM_Part *u = player(21);
    EXPECT_EQ(u->ownerUmpire, 2u);
    EXPECT_EQ(u->skeleton, 2u);
    EXPECT_EQ(u->bodyScale, 0x10000);
    // Scales are 16.16 fixed point: 1.4 x 65536 is 91750.4, cut to 0x16666.
    EXPECT_EQ(u->widthScale, 0x16666);
    // Coaches own no pose buffers.
    EXPECT_EQ(ANIM_JointAngles(player(24)), nullptr);
}

} // namespace
