// Variant picking with and without a history, the wide picker's 16-bit history, and the
// commentary's own generator.
#include "pbp.h"
#include "phrases.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// Passes no history and a size of 0, so the draws don't affect one another. A value that is never
// drawn gets no entry in the map, which is why the caller looks it up with find.
std::map<int32_t, int> counts(const PBP_ChoiceRecord *set, int32_t total, int draws) {
    std::map<int32_t, int> seen;
    for (int i = 0; i < draws; i++) seen[PBP_PickVariant(set, nullptr, total, 0)]++;
    return seen;
}

TEST(PickVariant, WithoutAHistoryEachValueHasItsWeight) {
    // A record is first value, last value and weight, and the weight counts for each value in the
    // range: {2, 5, 3} weighs 4 * 3 = 12, so each of its four values has a share of 3/12.
    struct Case {
        std::vector<PBP_ChoiceRecord> set;
        int32_t total;
        std::map<int32_t, double> share;
    };
    const Case cases[] = {
        {{{0, 0, 25}, {1, 1, 75}}, 100, {{0, 0.25}, {1, 0.75}}},
        {{{0, 0, 0}, {1, 1, 2}}, 2, {{1, 1.0}}},
        {{{2, 5, 3}}, 12, {{2, 0.25}, {3, 0.25}, {4, 0.25}, {5, 0.25}}},
        // a total below the records' sum cuts the set short
        {{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}, 2, {{0, 0.5}, {1, 0.5}}},
    };
    // A fixed seed makes the tallies the same on every run, so the tolerance below can't fail by
    // chance now and then.
    PBP_SeedRandom(std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}.data());
    for (const Case &c : cases) {
        const int draws = 20000;
        const auto seen = counts(c.set.data(), c.total, draws);
        for (const auto &[value, n] : seen) EXPECT_TRUE(c.share.count(value)) << value;
        for (const auto &[value, share] : c.share) {
            const auto it = seen.find(value);
            // For a share of 0.5 over 20,000 draws the standard deviation is about 0.0035, so
            // 0.015 leaves room for some four of them.
            EXPECT_NEAR(it == seen.end() ? 0.0 : double(it->second) / draws, share, 0.015) << value;
        }
    }
}

TEST(PickVariant, TheHistorySkipsRecentPicksAndResetsWhenExhausted) {
    static const PBP_ChoiceRecord set[] = {{0, 3, 1}};
    // N = 3 holding 0, 1, 2: always 3, and the write slot moves on.
    for (int i = 0; i < 50; i++) {
        // Rebuilt on each pass because the pick writes into it. h[0] is the write slot counted
        // from 0 and the entries start at h[1], so slot 1 puts the 3 in h[2].
        uint8_t h[4] = {1, 0, 1, 2};
        EXPECT_EQ(PBP_PickVariant(set, h, 4, 3), 3);
        EXPECT_EQ(h[0], 2);
        EXPECT_EQ(h[2], 3);
    }
    // N = 4: four picks are four different values, then the fifth finds nothing left:
    // the history restarts as {1, 0, empty...} and the pick is 0.
    uint8_t h[5] = {0, 0xff, 0xff, 0xff, 0xff};
    std::array<int, 4> seen{};
    for (int i = 0; i < 4; i++) seen[size_t(PBP_PickVariant(set, h, 4, 4))]++;
    EXPECT_EQ(seen, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(PBP_PickVariant(set, h, 4, 4), 0);
    EXPECT_EQ((std::array<uint8_t, 5>{h[0], h[1], h[2], h[3], h[4]}),
              (std::array<uint8_t, 5>{1, 0, 0xff, 0xff, 0xff}));
    // An entry outside the set's values neither takes weight nor blocks anything.
    static const PBP_ChoiceRecord two[] = {{0, 1, 1}};
    std::array<int, 2> both{};
    for (int i = 0; i < 400; i++) {
        // A fresh history each time keeps the last pick from ruling out its own value; with only
        // the foreign 9 in it, each value should come up about 200 times in 400.
        uint8_t far[2] = {0, 9};
        both[size_t(PBP_PickVariant(two, far, 2, 1))]++;
    }
    EXPECT_GT(both[0], 120);
    EXPECT_GT(both[1], 120);
}

TEST(PickVariant, TheWidePickerAvoidsRecentFactsAbove127) {
    static const PBP_WideChoiceRecord facts[] = {{0, 309, 1}};
    // One word for the write slot and 20 for the entries.
    std::array<uint16_t, 21> history{};
    PBP_ClearHistoryWide(history.data(), 20);
    EXPECT_EQ(history[0], 0);
    EXPECT_EQ(history[20], 0xffff);
    std::vector<int32_t> said;
    for (int i = 0; i < 3000; i++) {
        const int32_t v = PBP_PickVariantWide(facts, history.data(), 310, 20);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 309);
        // Only the last 20 picks are barred, as many as the history holds: with 25 said, the check
        // covers indices 5 to 24.
        const size_t from = said.size() > 20 ? said.size() - 20 : 0;
        for (size_t k = from; k < said.size(); k++) ASSERT_NE(said[k], v) << i;
        said.push_back(v);
    }
    // Shows that the run reached facts too large for a byte; cut to 8 bits, 300 would be
    // remembered as 44 and could return too early.
    EXPECT_GT(*std::max_element(said.begin(), said.end()), 255);
}

TEST(PickVariant, TheCommentarysGeneratorFollowsItsSeed) {
    const uint32_t a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {1, 2, 3, 4, 5, 7};
    // Reseeds on every call, so two calls with one seed start the same sequence afresh.
    auto draws = [](const uint32_t *seed) {
        PBP_SeedRandom(seed);
        std::array<uint32_t, 8> d;
        for (uint32_t &x : d) x = PBP_Random();
        return d;
    };
    EXPECT_EQ(draws(a), draws(a));
    EXPECT_NE(draws(a), draws(b));
}

TEST(NameClips, EveryRegularPlayerIsNamed) {
    struct Case {
        int32_t id, index;
    };
    // The cases sit on the edges of two id ranges: 0 to 824 give id + 1, 1000 to 1033 give id -
    // 174, and ids outside them give 0.
    for (const Case c :
         {Case{0, 1}, {824, 825}, {825, 0}, {999, 0}, {1000, 826}, {1033, 859}, {1034, 0}, {-1, 0}})
        EXPECT_EQ(PBP_NameClipIndex(c.id), c.index) << c.id;
}

} // namespace
