// The commentary stand-in's three answers that the game reads: weighted draws from the
// library's generator, and the derby remark's conditions.
#include "pbp.h"
#include "random.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(PbpAnswers, WeightedDraws) {
    struct Case {
        int (*answer)();
        std::array<int, 3> percent;
    };
    const Case cases[] = {{PBP_CpuDecisionTalk, {45, 35, 20}},
                          {PBP_NoHomerunFielded, {60, 30, 10}}};
    for (const Case &c : cases) {
        randseed(12345);
        std::array<int, 4> seen{};
        const int draws = 20000;
        for (int i = 0; i < draws; i++) {
            const int v = c.answer();
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 3);
            seen[size_t(v)]++;
        }
        for (int v = 1; v <= 3; v++)
            EXPECT_NEAR(100.0 * seen[size_t(v)] / draws, c.percent[size_t(v - 1)], 1.5) << v;
    }
}

TEST(PbpAnswers, TheDerbyRemarkNeedsNewFigures) {
    randseed(7);
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(DerbyStats(0, 0, 0, 0, 0), 0); // no attempts yet
        EXPECT_EQ(DerbyStats(0, 3, 5, 3, 5), 0); // the same figures as the last report
    }
    // New figures within the table are remarked on about half the time; past it, never.
    int remarks = 0, past = 0;
    for (int i = 0; i < 2000; i++) {
        remarks += DerbyStats(0, 3, 5, 2, 4);
        past += DerbyStats(0, 12, 20, 11, 19);
    }
    EXPECT_NEAR(remarks, 1000, 120);
    EXPECT_EQ(past, 0);
}

} // namespace
