// Bones and joint positions, the pitcher's mound, and what the event tags do.
#include "animfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace animtest;

namespace {

TEST(Mound, HeightsFromTheCentreOut) {
    struct Case {
        int32_t x, z, height;
    };
    const Case cases[] = {
        {-685, 685, 17}, // the centre
        {-685, 717, 17}, // 32 from it
        {-685, 785, 6},  // 100: (2448 - 1700) / 112
        {-585, 685, 6},  // 100 along x
        {-685, 828, 0},  // 143 rounds to 0
        {-541, 685, 0},  // 144 and beyond
        {-840, 685, 0},  // outside the square, though only 155 away
        {-540, 700, 0},  // just outside the square
        {0, 0, 0},       // home plate
    };
    for (const Case &c : cases) {
        const int32_t p[3] = {c.x, 0, c.z};
        EXPECT_EQ(ANIM_MoundHeight(p), c.height) << c.x << ", " << c.z;
    }
}

TEST(Mound, NormalsLeanAwayFromTheCentreOnTheSlopeOnly) {
    int32_t out[3];
    const int32_t alongz[3] = {-685, 0, 785}, alongx[3] = {-585, 0, 685};
    ASSERT_EQ(ANIM_MoundNormal(alongz, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 63821);
    EXPECT_EQ(out[2], 14596);
    ASSERT_EQ(ANIM_MoundNormal(alongx, out), 1);
    EXPECT_EQ(out[0], 14596);
    EXPECT_EQ(out[1], 63821);
    EXPECT_EQ(out[2], 0);
    // At 32 and at 144 exactly, and on the flat top: no normal, the output untouched.
    for (const int32_t z : {717, 829, 700}) {
        int32_t keep[3] = {-1, -2, -3};
        const int32_t p[3] = {-685, 0, z};
        EXPECT_EQ(ANIM_MoundNormal(p, keep), 0) << z;
        EXPECT_EQ(keep[0], -1);
        EXPECT_EQ(keep[2], -3);
    }
}

class Skeleton : public ::testing::Test {
  protected:
    void SetUp() override {
        ANIM_link = ANIM_GameLink{};
        ASSERT_TRUE(loadmain(dir, MainBank{}));
    }
    void TearDown() override {
        ANIM_FreeMotionBank();
        ANIM_link = ANIM_GameLink{};
    }
    qvtest::TempDir dir;
};

// The test skeleton is a chain: each joint 16 quarter units along its parent's x. With every
// angle 0 a right-hander's x is mirrored; a left-hander's is not.
TEST_F(Skeleton, JointPositionsOfAStraightChain) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 0, 0);
    ANIM_UpdateActor(p, where());
    int32_t *at = where();
    at[0] = 10;
    at[1] = 0;
    at[2] = 20;
    int32_t j[3];
    ANIM_GetJointPosition(p, 3, j);
    EXPECT_EQ(j[0], (40 - 48) >> 2);
    EXPECT_EQ(j[1], 1);
    EXPECT_EQ(j[2], 20);
    p->flags |= ANIM_MIRRORED;
    ANIM_GetJointPosition(p, 3, j);
    EXPECT_EQ(j[0], (40 + 48) >> 2);
    // A joint the skeleton does not have answers the actor's position.
    ANIM_GetJointPosition(p, 25, j);
    EXPECT_EQ(j[0], 10);
    EXPECT_EQ(j[2], 20);
}

TEST_F(Skeleton, MovingTheActorShiftsTheJointsWithoutRecomputing) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 0, 0);
    ANIM_UpdateActor(p, where());
    int32_t at[3] = {0, 0, 0};
    ANIM_ComputeBones(p, at, 0);
    EXPECT_EQ(p->bonesDirty, 0);
    float *m = ANIM_BoneMatrices(p);
    int16_t *jp = ANIM_JointPositions(p);
    const int16_t before = jp[4 * 5];
    // A rotation entry changed behind the code's back stays: nothing is recomputed.
    m[12 * 5] = 7.0f;
    at[0] = 3;
    at[2] = -2;
    ANIM_ComputeBones(p, at, 0);
    EXPECT_EQ(jp[4 * 5], before + 12);
    EXPECT_EQ(jp[4 * 5 + 2], -8);
    EXPECT_FLOAT_EQ(m[12 * 5 + 9], static_cast<float>(before + 12));
    EXPECT_FLOAT_EQ(m[12 * 5], 7.0f);
    EXPECT_EQ(p->bonesPosition[0], 3);
    // A new facing recomputes everything.
    p->facing = 256;
    ANIM_ComputeBones(p, at, 0);
    EXPECT_NE(m[12 * 5], 7.0f);
}

// A joint asked for on its own is worked out from the pose as it stood when the cache was
// refreshed, exactly as the whole computation makes it; a later move shifts it with the rest.
TEST_F(Skeleton, AJointAskedForAloneIsTheWholeComputationsJoint) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 300, 0);
    ANIM_UpdateActor(p, where());
    const int n = p->poseJoints;
    ASSERT_GT(n, 12);
    int16_t *a = ANIM_JointAngles(p);
    for (int j = 0; j < n; j++)
        for (int k = 0; k < 3; k++) a[4 * j + k] = int16_t((j * 977 + k * 311) % 8192 - 4096);
    const std::vector<int16_t> pose(a, a + 4 * n);
    const int mirrored = (p->flags & ANIM_MIRRORED) != 0;
    int32_t *at = where();
    const auto place = [&](int32_t x, int32_t z) {
        at[0] = x;
        at[1] = 0;
        at[2] = z;
    };
    place(5, 7);
    p->bonesDirty = 1;
    ANIM_ComputeBones(p, at, mirrored);
    place(8, 5);
    ANIM_ComputeBones(p, at, mirrored);
    const int16_t *jp = ANIM_JointPositions(p);
    const float *m = ANIM_BoneMatrices(p);
    const std::vector<int16_t> joints(jp, jp + 4 * n);
    const std::vector<float> bones(m, m + 12 * n);

    place(5, 7);
    std::copy(pose.begin(), pose.end(), a);
    p->bonesDirty = 1;
    int32_t j[3];
    ANIM_GetJointPosition(p, 7, j);
    const int16_t moved[3] = {12, 0, -8}; // the move from (5, 7) to (8, 5), in quarter units
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(j[i], int16_t(joints[size_t(4 * 7 + i)] - moved[i]) >> 2) << i;
    a[4 * 12] = int16_t(a[4 * 12] + 1000); // after the refresh: not seen
    place(8, 5);
    ANIM_GetJointPosition(p, 12, j);
    for (int i = 0; i < 3; i++) EXPECT_EQ(j[i], joints[4 * 12 + i] >> 2) << i;
    ANIM_ComputeBones(p, at, mirrored);
    for (int k = 0; k < 4 * n; k++) {
        if (k % 4 == 3) continue; // the pad
        EXPECT_EQ(jp[k], joints[size_t(k)]) << "joint " << k / 4;
    }
    EXPECT_EQ(std::memcmp(m, bones.data(), 48 * size_t(n)), 0);

    // The drawing's bones are the present pose's, and leave the cache as it was.
    std::vector<float> drawn(12 * size_t(n), 0.0f);
    ANIM_PoseBones(p, at, mirrored, drawn.data());
    EXPECT_NE(std::memcmp(drawn.data(), bones.data(), 48 * size_t(n)), 0); // joint 12 turned
    EXPECT_EQ(std::memcmp(m, bones.data(), 48 * size_t(n)), 0);
    EXPECT_EQ(p->bonesDirty, 0);
}

// A pose unchanged since the last refresh keeps its bones, but not from the buffers, which
// a new game clears: cleared buffers read back the same joints.
TEST_F(Skeleton, ClearedBuffersGetTheSameBonesBack) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 300, 0);
    ANIM_UpdateActor(p, where());
    const int n = p->poseJoints;
    int16_t *a = ANIM_JointAngles(p);
    for (int j = 0; j < n; j++) a[4 * j + 2] = int16_t(300 * j);
    const int mirrored = (p->flags & ANIM_MIRRORED) != 0;
    int16_t *jp = ANIM_JointPositions(p);
    float *m = ANIM_BoneMatrices(p);
    p->bonesDirty = 1;
    ANIM_ComputeBones(p, where(), mirrored);
    const std::vector<int16_t> joints(jp, jp + 4 * n);
    const std::vector<float> bones(m, m + 12 * n);
    for (const bool one : {false, true}) {
        std::memset(jp, 0, 8 * size_t(n));
        std::memset(m, 0, 48 * size_t(n));
        p->bonesDirty = 1;
        int32_t j[3];
        if (one) {
            ANIM_GetJointPosition(p, n - 1, j);
            for (int i = 0; i < 3; i++) EXPECT_EQ(j[i], joints[size_t(4 * (n - 1) + i)] >> 2);
        }
        ANIM_ComputeBones(p, where(), mirrored);
        EXPECT_EQ(std::memcmp(m, bones.data(), 48 * size_t(n)), 0) << one;
        for (int k = 0; k < 4 * n; k++) {
            if (k % 4 == 3) continue;
            EXPECT_EQ(jp[k], joints[size_t(k)]) << one << " joint " << k / 4;
        }
    }
}

// A joint asked for once (the head turn's question) is the one the bone cache answers, and
// the part's bone fields are left as the cache leaves them; poses, facings, mirror, moves
// and a turn of one joint high up the chain (its kept upper bones no longer serve) alike.
TEST_F(Skeleton, AJointAskedForOnceIsTheCachesJoint) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 300, 0);
    ANIM_UpdateActor(p, where());
    const int n = p->poseJoints;
    int16_t *a = ANIM_JointAngles(p);
    int32_t *at = where();
    for (int round = 0; round < 12; round++) {
        for (int j = 0; j < n; j++)
            for (int k = 0; k < 3; k++)
                a[4 * j + k] = int16_t((j * 977 + k * 311 + round * 1234) % 8192 - 4096);
        p->facing = (round * 171) & 1023;
        p->flags = (round & 1) ? p->flags | ANIM_MIRRORED : p->flags & ~ANIM_MIRRORED;
        at[0] = 40 * round - 200;
        at[2] = 17 * round;
        for (const int joint : {4, n - 1, 2, 0}) {
            for (const int turned : {-1, 1, joint - 2}) {
                // A turn of one joint's angles before the question (none, the root's, or
                // one just above the joint's grandparent).
                if (turned >= 0) a[4 * turned + 1] = int16_t(a[4 * turned + 1] + 55);
                p->bonesDirty = 1;
                int32_t once[3], cached[3];
                ANIM_GetJointPositionOnce(p, joint, once);
                const ANIM_Part fields = *p;
                p->bonesDirty = 1;
                p->bonesFacing = -1;
                ANIM_GetJointPosition(p, joint, cached);
                for (int i = 0; i < 3; i++)
                    EXPECT_EQ(once[i], cached[i]) << round << " joint " << joint << " " << i;
                EXPECT_EQ(fields.bonesDirty, p->bonesDirty);
                EXPECT_EQ(fields.bonesFacing, p->bonesFacing);
                EXPECT_EQ(fields.bonesMirrored, p->bonesMirrored);
                EXPECT_EQ(std::memcmp(fields.bonesPosition, p->bonesPosition,
                                      sizeof fields.bonesPosition),
                          0);
            }
        }
        // Clean bones moved since: answered as the cache answers, by its shift.
        at[0] += 3;
        int32_t once[3], cached[3];
        ANIM_GetJointPositionOnce(p, n - 1, once);
        ANIM_GetJointPosition(p, n - 1, cached);
        for (int i = 0; i < 3; i++) EXPECT_EQ(once[i], cached[i]) << round << " moved " << i;
    }
}

// Asked for the same joint again, the answer follows a change of any one thing the joint's
// place comes from (its parent's, grandparent's or the root's angles, the scales, facing,
// mirror, root offset, position, the skeleton's bones), and only a turn of the joint itself
// leaves it where it was: an answer kept from the question before would be stale.
TEST_F(Skeleton, AJointAskedForOnceAgainFollowsEachOfItsInputs) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 300, 0);
    ANIM_UpdateActor(p, where());
    const int joint = 4;
    ASSERT_GT(p->poseJoints, joint);
    int16_t *a = ANIM_JointAngles(p);
    int32_t *at = where();
    for (int j = 0; j < p->poseJoints; j++)
        for (int k = 0; k < 3; k++) a[4 * j + k] = int16_t((j * 577 + k * 211) % 2000 - 1000);
    const auto angle = [&](int j) { return [=] { a[4 * j] = int16_t(a[4 * j] + 2048); }; };
    int16_t *bone = reinterpret_cast<int16_t *>(
        ANIM_MotionBank + ANIM_GetSkeleton(static_cast<int>(p->skeleton))->offsets + 6 * joint);
    // The joint sits off its parent's x axis too, so the width scale moves it.
    bone[1] = 24;
    bone[2] = 12;
    struct Change {
        const char *what;
        std::function<void()> make;
        bool moves;
    };
    const Change changes[] = {
        {"parent's angle", angle(joint - 1), true},
        {"grandparent's angle", angle(joint - 2), true},
        {"root's angle", angle(0), true},
        // Both at once: the grandparent's kept bones no longer serve the parent.
        {"parent's and grandparent's angles",
         [&] {
             angle(joint - 1)();
             angle(joint - 2)();
         },
         true},
        {"own angle", angle(joint), false},
        {"body scale", [&] { p->bodyScale *= 2; }, true},
        {"width scale", [&] { p->widthScale *= 2; }, true},
        {"facing", [&] { p->facing = (p->facing + 256) & 1023; }, true},
        {"mirror", [&] { p->flags ^= ANIM_MIRRORED; }, true},
        {"root offset", [&] { p->rootOffset[1] = int16_t(p->rootOffset[1] + 32 * 64); }, true},
        {"position x", [&] { at[0] += 5; }, true},
        {"position y", [&] { at[1] += 5; }, true},
        {"position z", [&] { at[2] -= 5; }, true},
        {"bone offset (a bank checked since)", [&] {
             bone[0] = int16_t(bone[0] + 64);
             // Any bank checked moves the generation on (this one too short to pass).
             uint8_t tiny[4] = {};
             int16_t totals[ANIM_MAINSEQUENCES];
             EXPECT_EQ(ANIM_FixBank(tiny, 4, &ANIM_mainBankLayout, "tiny", totals), 0);
         }, true},
    };
    for (const Change &c : changes) {
        p->bonesDirty = 1;
        int32_t before[3], after[3], cached[3];
        ANIM_GetJointPositionOnce(p, joint, before);
        c.make();
        p->bonesDirty = 1;
        ANIM_GetJointPositionOnce(p, joint, after);
        p->bonesDirty = 1;
        ANIM_GetJointPosition(p, joint, cached);
        for (int i = 0; i < 3; i++) EXPECT_EQ(after[i], cached[i]) << c.what << " " << i;
        EXPECT_EQ(std::memcmp(before, after, sizeof before) != 0, c.moves) << c.what;
    }
}

TEST_F(Skeleton, BonesTurnWithTheFacingAndScale) {
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 256, 0);
    ANIM_UpdateActor(p, where());
    p->bodyScale = 0x20000;
    p->widthScale = 0x8000;
    int32_t at[3] = {0, 0, 0};
    ANIM_ComputeBones(p, at, 0);
    const float *m = ANIM_BoneMatrices(p);
    // A right-hander's bone x (scaled by the body) points to -x of the world at facing 0;
    // facing 256 turns the body a quarter, so that x points to -z. y and z take the width.
    EXPECT_NEAR(m[0], 0.0f, 1e-6);
    EXPECT_NEAR(m[6], -2.0f, 1e-6);
    EXPECT_NEAR(m[4], 0.5f, 1e-6);
    EXPECT_NEAR(m[2], -0.5f, 1e-6);
}

int holder = -1, pitcherat = -1, releases = 0, cue = -1;
uint16_t events = 0;

class Tags : public Skeleton {
  protected:
    void SetUp() override {
        Skeleton::SetUp();
        holder = pitcherat = cue = -1;
        releases = 0;
        events = 0;
        ANIM_link.ballHolder = [] { return holder; };
        ANIM_link.pitcher = [] { return pitcherat; };
        ANIM_link.pitchRelease = [](ANIM_Part *) { releases++; };
        ANIM_link.crowdCue = [](int c, int32_t, int) { cue = c; };
        ANIM_link.eventField = [](int) { return &events; };
    }
    static int32_t tag(int sequence, int tick) { return (sequence << 16) | tick; }
};

TEST_F(Tags, EventBitsLookBitsAndCues) {
    ANIM_Part *p = player(4);
    struct Case {
        const char *what;
        int32_t tag;
        uint16_t eventsbefore;
        int holds;
        uint16_t eventsafter;
        uint8_t lookafter;
        int cue;
    };
    const Case cases[] = {
        {"swing start cue", tag(0, 1), 0, 0, 0, 7, ANIM_CUE_START},
        {"swing bit 0, look cleared", tag(2, 2), 8, 0, 9, 0, -1},
        {"swing bit 2", tag(2, 13), 0, 0, 4, 7, -1},
        {"a catch made, holding", tag(117, 15), 1, 1, 2, 7, -1},
        {"a catch made, not holding", tag(117, 15), 1, 0, 1, 7, -1},
        {"the dive's bit 3, holding", tag(123, 78), 0, 1, 8, 7, -1},
        {"the throw left the hand", tag(129, 32), 15, 1, 0, 7, -1},
        {"emphatic safe", tag(165, 33), 0, 0, 0, 0, ANIM_CUE_OTHER},
        {"a tag nobody listens to", tag(129, 31), 5, 1, 5, 7, -1},
    };
    for (const Case &c : cases) {
        events = c.eventsbefore;
        holder = c.holds ? 4 : 3;
        cue = -1;
        p->lookFlags = 7 | 0x10;
        p->pendingTag = c.tag;
        ANIM_DispatchEventTag(c.tag, 0, p);
        EXPECT_EQ(events, c.eventsafter) << c.what;
        EXPECT_EQ(p->lookFlags, c.lookafter | 0x10) << c.what;
        EXPECT_EQ(cue, c.cue) << c.what;
        EXPECT_EQ(p->pendingTag, 0) << c.what;
    }
}

TEST_F(Tags, APitcherBankTagReleasesOnlyWhenThePitcherHoldsTheBall) {
    ANIM_Part *p = player(1);
    pitcherat = 1;
    holder = 0;
    ANIM_DispatchEventTag(static_cast<int32_t>(0x80000020u), 1, p);
    EXPECT_EQ(releases, 0);
    holder = 1;
    ANIM_DispatchEventTag(static_cast<int32_t>(0x80000020u), 1, p);
    EXPECT_EQ(releases, 1);
}

} // namespace
