// The preview's motion file as the data builder makes it: taken whole, its four sequences
// on the player skeleton, the bat on the one-joint skeleton and the figure's faces on the
// preview's texture slots; and refused, with a reason, for each way a file can lie about
// its offsets, counts and indices. The figure over it: the glides' easing and their
// arrival 61 ticks after a view change, a switch hitter changing sides each loop, the face
// view turning the other way for a left-hander, and no file leaving no preview.
#include "femdl.h"
#include "fecreate.h"
#include "feres.h"
#include "shape.h"
#include "shapedepth.h"
#include "golden.h"
#include "draw.h"
#include "drawwindow.h"
#include "lib/shapefixture.h"
#include "rowspace.h"
#include "install.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Image = std::vector<uint8_t>;

// Reads four bytes at a byte offset into the file image. memcpy is used because the offset need
// not be aligned for an int32_t. Nothing checks the range, so the caller must keep at + 4 within
// the image.
int32_t word(const Image &b, int32_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
int16_t half(const Image &b, int32_t at) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
void setword(Image &b, int32_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void sethalf(Image &b, int32_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); }

// The built file is read anew for each test. Tests that check or spoil it work on a copy, since
// FEMDL_CheckMotion takes a writable image and changes the offsets in it.
class PreviewMotion : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *root = std::getenv("QV_INSTALL");
        const std::filesystem::path file = std::filesystem::path(root ? root : "") / "data" / FEMDL_MOTIONFILE;
        // GTEST_SKIP leaves this function alone, so a derived SetUp carries on after calling it
        // and has to ask IsSkipped itself.
        if (!root || !std::filesystem::exists(file)) GTEST_SKIP() << "no install tree";
        const std::string bytes = qvtest::readfile(file);
        built.assign(bytes.begin(), bytes.end());
    }
    // Model records are 40 bytes apart. Record 0 is the bat, and those after it make up the
    // figure.
    static constexpr int32_t record(int m) { return FEMDL_BODYRECORDS + 40 * m; }
    Image built;
};

TEST_F(PreviewMotion, TheBuiltFileIsTakenWhole) {
    Image image = built;
    uint16_t totals[FEMDL_SEQUENCES] = {};
    // The check changes the image as it accepts it. Offsets start out relative to their region, as
    // ABadFileIsRefusedWithItsReason uses them, and count from the start of the file afterwards.
    // The face loops below use them without adding a region's start, so they must stay after this
    // call.
    ASSERT_EQ(FEMDL_CheckMotion(image.data(), int32_t(image.size()), totals), 1) << ANIM_bankError;
    for (int s = 0; s < FEMDL_SEQUENCES; s++) EXPECT_GT(totals[s], 0) << s;
    EXPECT_EQ(half(image, FEMDL_SEQUENCERECORDS + 16 * FEMDL_STANCE + 4) & ANIM_LOOP, ANIM_LOOP);
    EXPECT_EQ(half(image, FEMDL_SEQUENCERECORDS + 16 * FEMDL_IDLE + 4) & ANIM_LOOP, ANIM_LOOP);
    // The low 16 bits of a record's first word are the skeleton's index. The high 16 bits serve as
    // the vertex count in the corner case of the next test.
    EXPECT_EQ(word(image, record(0)) & 0xFFFF, 0) << "the bat on the one-joint skeleton";
    std::set<int> slots;
    for (int m = 1; m < FEMDL_BODYMODELS; m++) {
        EXPECT_EQ(word(image, record(m)) & 0xFFFF, 1) << "the figure on the player skeleton";
        for (int32_t f = 0; f < word(image, record(m) + 24); f++)
            slots.insert(half(image, word(image, record(m) + 28) + ANIM_TRIANGLEBYTES * f + 6));
        for (int32_t f = 0; f < word(image, record(m) + 32); f++)
            slots.insert(half(image, word(image, record(m) + 36) + ANIM_QUADBYTES * f + 16));
    }
    // Slot 0 is the bat's, and the bat's record is left out of the loop. No face of the figure
    // uses slots 1 and 14, though the outfits fill them.
    EXPECT_EQ(slots, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST_F(PreviewMotion, ABadFileIsRefusedWithItsReason) {
    const struct {
        const char *what;
        // Each spoil changes a fresh copy of the good file before any check has run on it, so the
        // offsets it reads still need their region's start added.
        std::function<void(Image &)> spoil;
    } cases[] = {
        {"cut short", [](Image &b) { b.resize(size_t(FEMDL_QUADS - 1)); }},
        {"a skeleton's parents in a loop",
         [](Image &b) {
             // The second 12-byte skeleton record is the player's, and its second word locates the
             // parent list. Joint 0 is made a child of joint 1 and joint 1 a child of joint 0, so
             // a walk towards the root would go round for ever.
             const int32_t parents = FEMDL_PARENTS + word(b, FEMDL_SKELETONS + 12 + 4);
             sethalf(b, parents, 1);
             sethalf(b, parents + 2, 0);
         }},
        {"a key list past its region", [](Image &b) { setword(b, FEMDL_SEQUENCERECORDS + 16 * 2 + 12, FEMDL_KEYS - FEMDL_KEYLISTS); }},
        {"a key past the keys",
         [](Image &b) { setword(b, FEMDL_KEYLISTS + word(b, FEMDL_SEQUENCERECORDS + 12), FEMDL_BODYRECORDS - FEMDL_KEYS); }},
        {"a key whose runs say too many values",
         [](Image &b) {
             // Two steps lead to the key: the last word of sequence 1's record gives the place of
             // its key list, and the list's first entry gives the place of the key. The 64 values
             // are 3 * joints + 4, as keyEnds counts them, for 20 joints; the two runs claim 65.
             const int32_t key = FEMDL_KEYS + word(b, FEMDL_KEYLISTS + word(b, FEMDL_SEQUENCERECORDS + 16 + 12));
             b[size_t(key)] = 0xC0 | 62; // 63 zeros, then 2 more of the 64
             b[size_t(key) + 1] = 0xC0 | 1;
         }},
        {"a sequence on the umpire's skeleton", [](Image &b) { sethalf(b, FEMDL_SEQUENCERECORDS + 16 * 3, ANIM_UMPIREJOINTS); }},
        {"triangles past their region", [](Image &b) { setword(b, FEMDL_BODYRECORDS + 40 + 24, 1 << 20); }},
        {"a corner past the vertices",
         [](Image &b) {
             const int32_t at = FEMDL_QUADS + word(b, FEMDL_BODYRECORDS + 40 + 36);
             // Corners count from 0, so an index equal to the vertex count is the first one out of
             // range.
             sethalf(b, at + 2, int16_t(uint32_t(word(b, FEMDL_BODYRECORDS + 40)) >> 16));
         }},
        {"a texture slot past the last",
         [](Image &b) { sethalf(b, FEMDL_QUADS + word(b, FEMDL_BODYRECORDS + 40 + 36) + 16, FEMDL_TEXTURESLOTS); }},
        {"a bat triangle's texture slot below the first",
         [](Image &b) { sethalf(b, FEMDL_TRIANGLES + word(b, FEMDL_BODYRECORDS + 28) + 6, -1); }},
        {"a joint count past the points",
         [](Image &b) { sethalf(b, FEMDL_POINTCOUNTS + word(b, FEMDL_BODYRECORDS + 40 + 4), 30000); }},
    };
    for (const auto &c : cases) {
        Image image = built;
        c.spoil(image);
        // The start values show whether a refused file leaves the lengths alone; sequence 3's is
        // the one compared. The reason is cleared as well, so that a text left by the previous
        // case cannot pass for this one's.
        uint16_t totals[FEMDL_SEQUENCES] = {1, 2, 3, 4};
        ANIM_bankError[0] = 0;
        EXPECT_EQ(FEMDL_CheckMotion(image.data(), int32_t(image.size()), totals), 0) << c.what;
        EXPECT_NE(ANIM_bankError[0], 0) << c.what;
        EXPECT_EQ(totals[3], 4) << c.what << ": the lengths are kept until the file is taken";
    }
}

// Adds a live figure in FEMDL_def, made by FEMDL_Init from the install tree's data folder. The
// tests steer it through the view and setting calls, move time with FEMDL_Advance and read its
// fields directly.
class PreviewFigure : public PreviewMotion {
  protected:
    void SetUp() override {
        PreviewMotion::SetUp();
        if (IsSkipped()) return;
        if (!ramheapexists()) initram();
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s/data", std::getenv("QV_INSTALL"));
        ASSERT_EQ(FEMDL_Init(), 1);
    }
    // TearDown also runs after a skipped or failed SetUp, so FEMDL_Free has to accept that
    // FEMDL_Init made nothing.
    void TearDown() override { FEMDL_Free(); }
    // Game ticks for one pass of the current sequence.
    static int loopTicks() {
        // Turns the sequence's length into game ticks as length * 1200 / rate, rounded up so that
        // the pass is sure to have ended: a length of 10 at a rate of 700 is 17.1 and gives 18.
        // The result holds for the sequence playing at the time of the call, and the rate must not
        // be 0.
        const FEMDL_Def &d = *FEMDL_def;
        const int rate = half(Image(d.motion + FEMDL_SEQUENCERECORDS + 16 * d.sequence + 2,
                                    d.motion + FEMDL_SEQUENCERECORDS + 16 * d.sequence + 4), 0);
        return (d.length * 1200 + rate - 1) / rate;
    }
};

TEST_F(PreviewFigure, TheGlidesEaseInAndArrive61TicksAfterAViewChange) {
    // The curve is slow at both ends and symmetrical about 32768: an input of 16384 lags by 8192,
    // and 49152 is ahead by the same 8192.
    const struct {
        int32_t p, e;
    } ease[] = {{0, 0}, {16384, 8192}, {32768, 32768}, {49152, 57344}, {FEMDL_ONE, FEMDL_ONE}};
    for (const auto &c : ease) EXPECT_EQ(FEMDL_Ease(c.p), c.e) << c.p;

    FEMDL_Def &d = *FEMDL_def;
    EXPECT_EQ(d.view, FEMDL_VIEWFULLBODY);
    EXPECT_EQ(d.pose, FEMDL_POSECATCHER) << "a new player is a catcher";
    FEMDL_ViewBack();
    // A spin of 512 is half a turn, which brings his back to the front. The view call sets the
    // targets at once; the camera and the spin themselves move in FEMDL_Advance.
    EXPECT_EQ(d.spinTo, 512);
    EXPECT_EQ(d.cameraTo[2], 512);
    EXPECT_EQ(d.cameraTo[1], 384 * d.heightScale / FEMDL_ONE);
    EXPECT_EQ(d.tick, 0);
    EXPECT_EQ(d.loops, 0);
    // Sixty single ticks leave both glides short of their end and the 61st completes their
    // progress. The camera and spin values are compared after one tick more.
    for (int t = 0; t < 60; t++) FEMDL_Advance(1);
    EXPECT_LT(d.cameraProgress, FEMDL_ONE);
    EXPECT_LT(d.spinProgress, FEMDL_ONE);
    FEMDL_Advance(1);
    EXPECT_EQ(d.cameraProgress, FEMDL_ONE);
    EXPECT_EQ(d.spinProgress, FEMDL_ONE);
    FEMDL_Advance(1);
    EXPECT_EQ(std::vector<int32_t>(d.camera, d.camera + 8), std::vector<int32_t>(d.cameraTo, d.cameraTo + 8));
    EXPECT_EQ(d.spin, 512);
    // The back view's idle plays once and holds on its last tick.
    for (int t = 0; t < loopTicks() + 30; t += 10) FEMDL_Advance(10);
    EXPECT_EQ(d.tick, d.length - 1);
}

TEST_F(PreviewFigure, ASwitchHitterChangesSidesEachLoopAndALeftHanderTurnsTheOtherWay) {
    FEMDL_Def &d = *FEMDL_def;
    FEMDL_SetBats(2);
    FEMDL_ViewBatting();
    EXPECT_EQ(d.sequence, FEMDL_STANCE);
    EXPECT_EQ(d.pose, FEMDL_POSEBATTING);
    EXPECT_EQ(d.mirrored, 0) << "he comes in right-handed";
    // Taken after FEMDL_ViewBatting, because loopTicks measures the sequence now playing, which
    // has to be the stance.
    const int loop = loopTicks();
    std::vector<int> sides;
    for (int pass = 0; pass < 3; pass++) {
        // The side changes as a pass ends, so what is read after each pass is the side for the
        // next one: left, right, left from a right-handed start.
        for (int t = 0; t < loop; t++) FEMDL_Advance(1);
        sides.push_back(d.mirrored);
    }
    EXPECT_EQ(sides, (std::vector<int>{1, 0, 1}));
    FEMDL_SetBats(1);
    EXPECT_EQ(d.mirrored, 1);
    for (int t = 0; t < loop; t++) FEMDL_Advance(1);
    EXPECT_EQ(d.mirrored, 1) << "a left-handed hitter stays left-handed";

    FEMDL_ViewFace();
    // He bats left-handed by now, yet the turn is still the right-hander's 100: it follows the
    // throwing hand, and becomes -100 once FEMDL_SetThrows(1) has been called below.
    EXPECT_EQ(d.spinTo, 100);
    EXPECT_EQ(d.pose, FEMDL_POSEFIELDER);
    FEMDL_ViewFullBody();
    FEMDL_SetThrows(1);
    EXPECT_EQ(d.mirrored, 1);
    FEMDL_ViewFace();
    EXPECT_EQ(d.spinTo, -100);
    EXPECT_EQ(d.mirrored, 1);
}

// The angles of each key of a sequence as they stand at its last tick: the first key's
// values, each later key's added on, all wrapped into -4096..4096.
struct KeyEnd {
    int32_t tick;
    std::vector<int16_t> angles;
};
// Works out the key poses from the file's keys, sharing the decoder with the figure but not its
// posing, so that FEMDL_PoseAt has something independent to be compared with.
std::vector<KeyEnd> keyEnds(const FEMDL_Def &d, int sequence) {
    const auto *h = reinterpret_cast<const ANIM_SequenceHeader *>(d.motion + FEMDL_SEQUENCERECORDS + 16 * sequence);
    // A decoded key has three leading values, which are skipped here, then three angles for each
    // joint, then a last value whose low five bits give the key's length: 3 * joints + 4 in all.
    const int values = 3 * h->joints + 4;
    std::vector<KeyEnd> out;
    std::vector<int16_t> angles(3 * size_t(h->joints), 0);
    // Ticks count from 0, so the end starts at -1: a first key of 1 << 3 = 8 ticks ends on tick 7.
    int32_t end = -1;
    for (int k = 0; k < h->keyframes; k++) {
        int32_t at;
        std::memcpy(&at, d.motion + h->keytable + 4 * k, 4);
        std::vector<int16_t> v(static_cast<size_t>(values));
        EXPECT_GE(ANIM_DecodeKeyframe(v.data(), values, d.motion + at, d.motionSize - at), 0);
        for (size_t i = 0; i < angles.size(); i++) {
            int32_t a = v[3 + i] + (k == 0 ? 0 : angles[i]);
            while (a > 4096) a -= 8192;
            while (a < -4096) a += 8192;
            angles[i] = int16_t(a);
        }
        end += 1 << (v[size_t(values) - 1] & 0x1F);
        out.push_back({end, angles});
    }
    return out;
}

std::vector<int16_t> heldAngles(const FEMDL_Def &d, int joints) {
    return std::vector<int16_t>(&d.angles[0][0], &d.angles[0][0] + 3 * joints);
}

// Wraps a difference into -4096..4095, where 8192 is a full turn. The remainder is taken twice
// because % keeps the sign of a negative number: going from 4000 to -4000 is a difference of
// -8000, and turn gives 192, the short way across the wrap.
int16_t turn(int32_t a) { return int16_t(((a + 4096) % 8192 + 8192) % 8192 - 4096); }

TEST_F(PreviewFigure, ThePoseReachesEachKeyOnItsLastTickAndStepsEvenlyTheShortWayBetween) {
    FEMDL_Def &d = *FEMDL_def;
    for (int sequence : {FEMDL_IDLE, FEMDL_STANCE}) {
        const int joints = reinterpret_cast<const ANIM_SequenceHeader *>(d.motion + FEMDL_SEQUENCERECORDS + 16 * sequence)->joints;
        const std::vector<KeyEnd> ends = keyEnds(d, sequence);
        ASSERT_GE(ends.size(), 2u);
        bool moved = false;
        for (size_t k = 0; k < ends.size(); k++) {
            FEMDL_PoseAt(sequence, ends[k].tick);
            EXPECT_EQ(heldAngles(d, joints), ends[k].angles) << "sequence " << sequence << " key " << k;
            if (k == 0) continue;
            // Inside the key every angle moves by the same step each tick, never more than
            // half a turn over the key.
            const int32_t first = ends[k - 1].tick, span = ends[k].tick - first;
            std::vector<int16_t> before = ends[k - 1].angles, step;
            for (int32_t t = first + 1; t < ends[k].tick; t++) {
                FEMDL_PoseAt(sequence, t);
                const std::vector<int16_t> now = heldAngles(d, joints);
                std::vector<int16_t> delta(now.size());
                for (size_t i = 0; i < now.size(); i++) delta[i] = turn(now[i] - before[i]);
                // The first tick inside the key sets the step that the others must repeat. A key
                // one tick long has no ticks inside it and leaves step empty, so the loop after
                // this one has nothing to go through.
                if (step.empty()) step = delta;
                EXPECT_EQ(delta, step) << "sequence " << sequence << " tick " << t;
                before = now;
            }
            for (size_t i = 0; i < step.size(); i++) {
                // Step times span is the whole way from one key to the next. More than 4096, half
                // a turn, would mean going the long way round.
                EXPECT_LE(std::abs(step[i]) * span, 4096) << "joint value " << i;
                moved |= step[i] != 0;
            }
        }
        EXPECT_TRUE(moved) << "sequence " << sequence << " never moves";
        // Backwards and forwards land on the same pose once the first key is behind.
        const int32_t late = ends.back().tick - 1, early = ends[0].tick + 1;
        // The same early tick is posed again after a jump to near the end. Later keys add onto
        // earlier ones, so going back must leave nothing of the later keys in the angles.
        FEMDL_PoseAt(sequence, early);
        const std::vector<int16_t> forwards = heldAngles(d, joints);
        FEMDL_PoseAt(sequence, late);
        FEMDL_PoseAt(sequence, early);
        EXPECT_EQ(heldAngles(d, joints), forwards);
    }
    // Playing poses the tick played.
    FEMDL_Advance(7);
    EXPECT_EQ(d.posedSequence, d.sequence);
    EXPECT_EQ(d.posedTick, d.tick);
}

TEST_F(PreviewFigure, TheJointsHangFromTheirParentsAndTheLeftHanderIsTheirMirrorImage) {
    FEMDL_Def &d = *FEMDL_def;
    FEMDL_PoseAt(FEMDL_STANCE, 20);
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(d.motion + FEMDL_SKELETONS) + 1;
    const auto *parent = reinterpret_cast<const int16_t *>(d.motion + skel->parents);
    const auto *offset = reinterpret_cast<const int16_t *>(d.motion + skel->offsets);
    // Joint 8 is read below as the place of the bat, so the skeleton must reach that far.
    ASSERT_GT(skel->joints, 8);
    d.pose = FEMDL_POSEBATTING;
    d.heightScale = d.widthScale = FEMDL_ONE;
    for (int32_t spin : {0, 100, 512, -300}) {
        d.spin = spin;
        d.mirrored = 0;
        FEMDL_TransformModel();
        float plain[ANIM_MAXJOINTS][12];
        std::memcpy(plain, d.bones, sizeof plain);
        for (int j = 0; j < skel->joints; j++) {
            if (parent[j] < 0) continue;
            float gap = 0, length = 0;
            for (int i = 0; i < 3; i++) {
                // Values 9 to 11 of a bone are its position. Turning a joint keeps its distance
                // from its parent, so at any spin that distance must equal the length of the
                // joint's offset, given that both scales are one.
                const float g = plain[j][9 + i] - plain[parent[j]][9 + i];
                gap += g * g;
                length += float(offset[3 * j + i]) * float(offset[3 * j + i]);
            }
            EXPECT_NEAR(std::sqrt(gap), std::sqrt(length), 0.05f) << "joint " << j << " spin " << spin;
        }
        d.mirrored = 1;
        FEMDL_TransformModel();
        for (int j = 0; j < skel->joints; j++) {
            EXPECT_NEAR(d.bones[j][9], -plain[j][9], 0.05f) << "joint " << j << " spin " << spin;
            EXPECT_NEAR(d.bones[j][10], plain[j][10], 0.05f);
            EXPECT_NEAR(d.bones[j][11], plain[j][11], 0.05f);
        }
        for (int i = 0; i < 3; i++) EXPECT_EQ(d.batJoint[i], d.bones[8][9 + i]);
    }
    // A half turn of the spin puts every joint on the other side of the root.
    d.mirrored = 0;
    d.spin = 0;
    FEMDL_TransformModel();
    float front[ANIM_MAXJOINTS][12];
    std::memcpy(front, d.bones, sizeof front);
    d.spin = 512;
    FEMDL_TransformModel();
    int root = 0;
    while (parent[root] >= 0) root++;
    for (int j = 0; j < skel->joints; j++) {
        // Half a turn about the upright axis reverses x and z and leaves y alone. The root's
        // position is taken off first because the turn is measured about the root, wherever it
        // stands.
        EXPECT_NEAR(d.bones[j][9] - d.bones[root][9], -(front[j][9] - front[root][9]), 0.05f) << j;
        EXPECT_NEAR(d.bones[j][10], front[j][10], 0.05f) << j;
        EXPECT_NEAR(d.bones[j][11] - d.bones[root][11], -(front[j][11] - front[root][11]), 0.05f) << j;
    }
}

// The figure drawn into a 640 x 480 16-bit window, each texture slot a plain picture of
// its own colour.
class PreviewDrawing : public PreviewFigure {
  protected:
    void SetUp() override {
        PreviewFigure::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The row code works in this pool until closerow, so the pool is a member and outlives the
        // window.
        ASSERT_EQ(initrowadr(pool.data(), int(pool.size())), 1);
        std::memset(&currentwindow, 0, sizeof currentwindow);
        win = createwindow(640, 480, 16, 0);
        ASSERT_NE(win, nullptr);
        ASSERT_EQ(setwindow(win), 1);
        for (int slot = 0; slot < FEMDL_TEXTURESLOTS; slot++) {
            qvtest::Bytes texels;
            // A checker of the slot's colour and a bluer shade of it, which no slot has.
            for (int i = 0; i < 8 * 8; i++) {
                const uint16_t v = (i / 8 + i % 8) & 1 ? colour(slot) : uint16_t(colour(slot) | 0x1F);
                texels.push_back(uint8_t(v));
                texels.push_back(uint8_t(v >> 8));
            }
            pictures[size_t(slot)] = qvtest::makeshape(SHAPE_16BIT, 8, 8, texels);
        }
    }
    void TearDown() override {
        if (win) {
            // The window is taken out of use before it is deleted, and the row pool is closed
            // last. After a skipped SetUp win is still null and none of this is due.
            nullwindow();
            deletewindow(win);
            deletedummywindow();
            closerow();
        }
        PreviewFigure::TearDown();
    }
    // Puts the slot's number plus one into red and blue and twice that into green: slot 2 is
    // 0x0841 * 3 = 0x18C3. No slot gives 0, which draw takes for the cleared background.
    static uint16_t colour(int slot) { return uint16_t(0x0841 * (slot + 1)); }
    void useSlots() {
        for (int slot = 0; slot < FEMDL_TEXTURESLOTS; slot++)
            FEMDL_def->slots[slot] = reinterpret_cast<const SHAPEHEADER *>(pictures[size_t(slot)].data());
    }
    // The window cleared, the figure drawn, and what landed where.
    struct Drawn {
        int pixels = 0, left = 640, right = -1, top = 480, bottom = -1;
        std::set<int> slots;
    };
    Drawn draw() {
        // The bitmap begins with a shape header, which has to survive the clearing, so the fill
        // starts at the pixels behind it.
        std::memset(win->bitmap + WINDOW_SHAPEHEADER, 0, size_t(win->rowbytes) * 480);
        FEMDL_Render();
        Drawn d;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                uint16_t v;
                std::memcpy(&v, currentwindow.bitmap + currentwindow.rowtable[y] + currentwindow.coltable[x], 2);
                if (!v) continue;
                d.pixels++;
                d.left = std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
                for (int slot = 0; slot < FEMDL_TEXTURESLOTS; slot++)
                    if (v == colour(slot)) d.slots.insert(slot);
            }
        return d;
    }
    std::array<int32_t, 4000> pool{};
    WINDOW *win = nullptr;
    std::array<qvtest::Bytes, FEMDL_TEXTURESLOTS> pictures;
};

TEST_F(PreviewDrawing, TheFigureStandsAtTheViewsCentreHisBatOnlyInTheBattingOutfit) {
    FEMDL_Def &d = *FEMDL_def;
    EXPECT_EQ(draw().pixels, 0) << "no pictures, nothing drawn";
    useSlots();
    // Seven steps of 10 make 70 ticks, more than the 61 a glide takes, so he is drawn with the
    // camera and spin at rest.
    for (int t = 0; t < 70; t += 10) FEMDL_Advance(10);
    const Drawn standing = draw();
    EXPECT_GT(standing.pixels, 2000);
    // Column 490 is the one the figure is centred on; the mirror test below reflects about it.
    EXPECT_LT(standing.left, 490);
    EXPECT_GT(standing.right, 490);
    EXPECT_GT(standing.bottom - standing.top, 2 * (standing.right - standing.left) / 3) << "he stands upright";
    EXPECT_EQ(standing.slots.count(0), 0u) << "no bat outside the batting outfit";
    EXPECT_EQ(standing.slots.count(11), 1u) << "his head";
    FEMDL_ViewBatting();
    for (int t = 0; t < 70; t += 10) FEMDL_Advance(10);
    ASSERT_EQ(d.pose, FEMDL_POSEBATTING);
    EXPECT_EQ(draw().slots.count(0), 1u) << "the bat in his hands";
}

TEST_F(PreviewDrawing, TheLeftHanderIsTheRightHandersMirrorImageOnScreen) {
    FEMDL_Def &d = *FEMDL_def;
    useSlots();
    for (int view : {FEMDL_VIEWFULLBODY, FEMDL_VIEWBATTING}) {
        if (view == FEMDL_VIEWBATTING) FEMDL_ViewBatting();
        for (int t = 0; t < 70; t += 10) FEMDL_Advance(10);
        d.mirrored = 0;
        const Drawn right = draw();
        d.mirrored = 1;
        const Drawn left = draw();
        // Reflecting about column 490 sends x to 980 - x, so the edges change places: a right edge
        // at 530 must become a left edge near 450. The top and bottom stay where they are.
        EXPECT_NEAR(left.left, 980 - right.right, 2) << "view " << view;
        EXPECT_NEAR(left.right, 980 - right.left, 2) << "view " << view;
        EXPECT_NEAR(left.top, right.top, 1) << "view " << view;
        EXPECT_NEAR(left.bottom, right.bottom, 1) << "view " << view;
        EXPECT_NEAR(left.pixels, right.pixels, right.pixels / 50) << "view " << view;
    }
}

TEST_F(PreviewDrawing, TheFourViewsAsTheyArrive) {
    useSlots();
    FEMDL_SetBats(1);
    const struct {
        const char *name;
        void (*view)();
    } views[] = {{"femdl_fullbody", FEMDL_ViewFullBody},
                 {"femdl_batting", FEMDL_ViewBatting},
                 {"femdl_back", FEMDL_ViewBack},
                 {"femdl_face", FEMDL_ViewFace}};
    for (const auto &v : views) {
        v.view();
        for (int t = 0; t < 70; t += 10) FEMDL_Advance(10);
        draw();
        // The part of the screen the create screen shows the figure in.
        constexpr int X = 400, Y = 100, W = 180, H = 340;
        std::vector<uint32_t> rgb;
        for (int y = Y; y < Y + H; y++)
            for (int x = X; x < X + W; x++) {
                uint16_t q;
                std::memcpy(&q, currentwindow.bitmap + currentwindow.rowtable[y] + currentwindow.coltable[x], 2);
                // Spreads a 5-6-5 pixel over three 8-bit channels and leaves their low bits zero:
                // white, 0xFFFF, becomes 0xF8FCF8. The golden pictures are compared with these
                // values.
                rgb.push_back(uint32_t(q >> 11) << 19 | uint32_t(q >> 5 & 63) << 10 | uint32_t(q & 31) << 3);
            }
        EXPECT_TRUE(qvtest::matchesgolden(v.name, rgb.data(), W, H, W * 4)) << v.name;
    }
}

// The figure dressed from the built zfemdl.big, as the create screen dresses him.
class PreviewTextures : public PreviewDrawing {
  protected:
    void SetUp() override {
        PreviewDrawing::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::snprintf(INSTALL_paths.path[INSTALL_FRONTEND], INSTALL_PATHSIZE, "%s/frontend", std::getenv("QV_INSTALL"));
        archive = FERES_LoadArchive(INSTALL_FrontEndPath(FEMDL_ARCHIVE));
        ASSERT_NE(archive, nullptr);
        found = FECREATE_LoadBodyTextures(archive, bodies);
        FEMDL_InitTextures(archive, bodies, found);
    }
    void TearDown() override {
        // The figure goes first, since its textures were set up from the archive released next.
        // PreviewFigure's TearDown calls FEMDL_Free a second time, which must then find nothing to
        // do.
        FEMDL_Free();
        if (archive) releasememadr(archive);
        PreviewDrawing::TearDown();
    }
    static uint16_t texel(const SHAPEHEADER *s, int x, int y) {
        uint16_t v;
        std::memcpy(&v, shapepixels(s) + size_t(y) * size_t(shaperowbytes(s)) + 2 * size_t(x), 2);
        return v;
    }
    // The jersey texture's columns and rows that differ from the plain back picture.
    struct Marks {
        int left = 1000, right = -1, top = 1000, bottom = -1;
    };
    // Compares the lettered jersey with the plain back, so that what differs is the lettering. x1
    // and y1 are exclusive. Where nothing differs, right and bottom stay -1.
    static Marks marks(int x0, int x1, int y0, int y1) {
        const SHAPEHEADER *j = FEMDL_def->jerseyTexture, *back = FEMDL_def->bodies[FEMDL_BACK];
        Marks m;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (texel(j, x, y) != texel(back, x, y)) {
                    m.left = std::min(m.left, x), m.right = std::max(m.right, x);
                    m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
                }
        return m;
    }
    void *archive = nullptr;
    FERES_ShapeRecord bodies[FEMDL_BODYPICTURES] = {};
    int found = 0;
};

TEST_F(PreviewTextures, EachOutfitDressesItsSlots) {
    FEMDL_Def &d = *FEMDL_def;
    ASSERT_EQ(found, FEMDL_BODYPICTURES);
    for (int p = 0; p < FEMDL_BODYPICTURES; p++) {
        ASSERT_NE(d.bodies[p], nullptr) << p;
        EXPECT_EQ(shapetypedepth(d.bodies[p]->type), 16) << "at the display's depth";
        EXPECT_EQ(shapenext(d.bodies[p]), 0) << "standing alone";
    }
    for (int l = 0; l < 26; l++) EXPECT_TRUE(d.letters[l][0] && d.letters[l][1]) << char('A' + l);
    for (int n = 0; n < 10; n++) EXPECT_TRUE(d.digits[n][0] && d.digits[n][1]) << n;
    // As first made: no second cap, the dark brown glove, the light hands.
    EXPECT_EQ(d.slots[1], nullptr);
    EXPECT_EQ(d.slots[13], d.bodies[FEMDL_4CGL]);
    EXPECT_EQ(d.slots[10], d.bodies[FEMDL_1CAP]);
    EXPECT_EQ(d.slots[9], d.jerseyTexture);
    EXPECT_EQ(d.slots[11], d.headTexture);

    FEMDL_SetSkin(2);
    EXPECT_EQ(d.slots[2], d.bodies[FEMDL_ARMD]) << "the arms follow the skin at once";
    FEMDL_SetBatGlove(2);   // white
    FEMDL_SetFieldGlove(1); // the hat's colour
    const struct {
        int position;
        void (*view)();
        int pose, cap, legs, glove, hand;
    } outfits[] = {
        {3, FEMDL_ViewFullBody, FEMDL_POSEFIELDER, FEMDL_1CAP, FEMDL_NLEG, FEMDL_1CGL, FEMDL_HAND},
        {3, FEMDL_ViewBatting, FEMDL_POSEBATTING, FEMDL_2CAP, FEMDL_NLEG, FEMDL_3BGL, FEMDL_3BGL},
        {0, FEMDL_ViewBack, FEMDL_POSECATCHER, FEMDL_2CAP, FEMDL_CLEG, FEMDL_1CGL, FEMDL_HAND},
    };
    // The rows depend on their order: the third expects the cap that the batting row put on,
    // because the catcher's outfit does not change it. Position 0 is the catcher's and has to be
    // set before the view is called.
    for (const auto &o : outfits) {
        FEMDL_SetPosition(o.position);
        o.view();
        EXPECT_EQ(d.pose, o.pose);
        EXPECT_EQ(d.slots[10], d.bodies[o.cap]) << "pose " << o.pose << ": the catcher keeps the cap he had";
        EXPECT_EQ(d.slots[1], d.slots[10]) << "pose " << o.pose;
        EXPECT_EQ(d.slots[5], d.bodies[o.legs]) << "pose " << o.pose;
        EXPECT_EQ(d.slots[8], d.bodies[o.legs]) << "pose " << o.pose;
        EXPECT_EQ(d.slots[13], d.bodies[o.glove]) << "pose " << o.pose;
        EXPECT_EQ(d.slots[14], d.bodies[o.hand]) << "pose " << o.pose;
        EXPECT_EQ(d.slots[4], d.bodies[FEMDL_ARMD]) << "pose " << o.pose;
        EXPECT_EQ(d.slots[11], d.headTexture) << "pose " << o.pose;
    }
}

// The facial hair of a bald player takes a colour by his skin: 3 light, 2 medium, 5 dark.
TEST_F(PreviewTextures, ABaldPlayersBeardTakesItsColourFromHisSkin) {
    FEMDL_Def &d = *FEMDL_def;
    FEMDL_SetFacialHair(4);
    // The jaw, below where any hair reaches.
    auto jaw = [&](int skin, int hair) {
        FEMDL_SetSkin(skin);
        FEMDL_SetHair(hair);
        FEMDL_BuildHeadTexture(0);
        std::vector<uint16_t> texels;
        for (int y = 36; y < FEMDL_HEADHEIGHT; y++)
            for (int x = 0; x < 34; x++) texels.push_back(texel(d.headTexture, x, y));
        return texels;
    };
    const struct {
        int skin, colour, other;
    } cases[] = {{0, 3, 1}, {1, 2, 4}, {2, 5, 3}};
    // The colours are judged by building the same head with a known hair colour, not against fixed
    // values. The other colour must look different, which shows that there is beard in the rows
    // compared.
    for (const auto &c : cases) {
        const std::vector<uint16_t> bald = jaw(c.skin, 0);
        EXPECT_EQ(bald, jaw(c.skin, c.colour)) << "skin " << c.skin;
        EXPECT_NE(bald, jaw(c.skin, c.other)) << "skin " << c.skin;
    }
    d.headBank = nullptr;
    FEMDL_BuildHeadTexture(0);
    ASSERT_NE(d.headTexture, nullptr);
    EXPECT_EQ(texel(d.headTexture, 16, 40), 0) << "no heads, no face; the cap alone";
}

TEST_F(PreviewTextures, TheJerseyBackIsLetteredOnItsArcWithTheNumberBelow) {
    FEMDL_Def &d = *FEMDL_def;
    constexpr int BELOW = 6; // rows under the back's trim where the name starts
    // Writes the fields directly and rebuilds the texture at once. Slot 9 has to follow, since the
    // figure is drawn through its slots.
    auto jersey = [&](const char *name, int number, int mirrored) {
        d.mirrored = mirrored;
        d.jerseyNumber = number;
        std::snprintf(d.jerseyName, sizeof d.jerseyName, "%s", name);
        FEMDL_BuildJerseyTexture();
        EXPECT_EQ(d.slots[9], d.jerseyTexture);
    };
    // The number under a name starts 9 rows lower than alone; one digit stands 10 in from
    // where the first of two stands.
    jersey("", 5, 0);
    const Marks alone = marks(0, 64, 4, 58);
    jersey("AB", 5, 0);
    // Starts at row 14, below the name's rows, so that the top mark found is the number's own.
    const Marks named = marks(0, 64, 14, 58);
    EXPECT_EQ(named.top - alone.top, 9);
    EXPECT_EQ(named.left, alone.left);
    jersey("", 55, 0);
    // 55 begins with the same digit as 5, so the two left edges differ by the digit's shift alone.
    EXPECT_EQ(alone.left - marks(0, 64, 4, 58).left, 10);

    // A mirrored back is the plain back's mirror image: mirrored digits, tens and units
    // swapped.
    jersey("", 57, 1);
    // 57 has two different digits, so tens and units in the wrong order would show. The number's
    // columns are reflected by 41 - x: column 1 here is compared with column 40 of the plain back.
    std::vector<uint16_t> left;
    for (int y = 7; y < 40; y++)
        for (int x = 1; x < 41; x++) left.push_back(texel(d.jerseyTexture, x, y));
    jersey("", 57, 0);
    std::vector<uint16_t> right;
    for (int y = 7; y < 40; y++)
        for (int x = 1; x < 41; x++) right.push_back(texel(d.jerseyTexture, 41 - x, y));
    EXPECT_EQ(left, right);

    // A short name stands centred; one wider than the back is fitted to it.
    jersey("AB", 5, 0);
    const Marks centred = marks(0, 64, 3, 3 + BELOW + 8);
    EXPECT_NEAR(centred.left + centred.right, 63, 3);
    jersey("WWWWWWWWWWWW", 5, 0);
    const Marks fitted = marks(0, 64, 3, 3 + BELOW + 12);
    EXPECT_GT(fitted.left, 0);
    EXPECT_LT(fitted.right, 63);
    // Letters the name font gives no width have no arc to lie on: no name, the number still.
    d.nameFont = nullptr;
    // The font stays away for the rest of this test, and the bank too once it is taken below, so
    // these checks come last.
    jersey("AB", 5, 0);
    EXPECT_EQ(marks(0, 64, 3, 14).right, -1);
    EXPECT_GE(marks(0, 64, 14, 58).right, 0);
    // Without its back picture the jersey has no texture.
    d.femdlBank = nullptr;
    jersey("AB", 5, 0);
    EXPECT_EQ(d.jerseyTexture, nullptr);
    EXPECT_EQ(d.slots[9], nullptr);
}

// A typed name wider than the back is fitted as the game fits a jersey's name ("A. RIDLEY",
// then the surname, then cut), so no letter runs off either edge of the back, plain or
// mirrored (where a name run off the edge loses its first name); a name that fits stands
// whole and centred.
TEST_F(PreviewTextures, ATypedNameWiderThanTheBackRunsOffNeitherEdge) {
    FEMDL_Def &d = *FEMDL_def;
    constexpr int NAMEROWS = 14; // the name's rows, under the back's trim, above the number
    const int width = d.bodies[FEMDL_BACK] ? d.bodies[FEMDL_BACK]->width : 64;
    const char *names[] = {"Al Ott",
                           "Bartholomew Ridley",
                           "Maximilian Worthington",
                           "Christopherson Wolfensberger",
                           "Abcdefghijklmnopqrstuvwxyzabcde"};
    // Counts the names that fit, so that the comparison of whole letters is known to have run.
    int whole = 0;
    for (const char *name : names)
        for (int mirrored : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (mirrored ? ", mirrored" : ""));
            d.mirrored = mirrored;
            d.jerseyNumber = 5;
            std::snprintf(d.jerseyName, sizeof d.jerseyName, "%s", name);
            FEMDL_BuildJerseyTexture();
            ASSERT_NE(d.jerseyTexture, nullptr);
            const Marks m = marks(0, width, 3, NAMEROWS);
            ASSERT_GE(m.right, 0) << "a name is lettered";
            EXPECT_GT(m.left, 0) << "the name runs off the back's left edge";
            EXPECT_LT(m.right, width - 1) << "the name runs off the back's right edge";
            EXPECT_NEAR(m.left + m.right, width - 1, 4) << "centred";
            std::string upper = name;
            for (char &c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (FEMDL_NameWidth(upper.c_str()) < width) {
                // On a mirrored jersey the letters are expected in reverse order: AL OTT is held
                // as TTO LA.
                EXPECT_STREQ(d.jerseyLetters, mirrored ? std::string(upper.rbegin(), upper.rend()).c_str()
                                                       : upper.c_str())
                    << "a name that fits stands whole";
                whole++;
            }
        }
    EXPECT_GT(whole, 0);
}

TEST_F(PreviewTextures, TheFourViewsDressed) {
    FEMDL_Def &d = *FEMDL_def;
    EXPECT_EQ(found, FEMDL_BODYPICTURES);
    FECREATE_ShowLooks("GARRITY");
    FEMDL_SetJerseyNumber(27);
    FEMDL_SetHair(2);
    FEMDL_SetFacialHair(1);
    FEMDL_SetBats(1);
    const struct {
        const char *name;
        void (*view)();
    } views[] = {{"femdl_dressed_fullbody", FEMDL_ViewFullBody},
                 {"femdl_dressed_batting", FEMDL_ViewBatting},
                 {"femdl_dressed_back", FEMDL_ViewBack},
                 {"femdl_dressed_face", FEMDL_ViewFace}};
    for (const auto &v : views) {
        v.view();
        for (int t = 0; t < 70; t += 10) FEMDL_Advance(10);
        draw();
        constexpr int X = 400, Y = 100, W = 180, H = 340;
        std::vector<uint32_t> rgb;
        for (int y = Y; y < Y + H; y++)
            for (int x = X; x < X + W; x++) {
                uint16_t q;
                std::memcpy(&q, currentwindow.bitmap + currentwindow.rowtable[y] + currentwindow.coltable[x], 2);
                rgb.push_back(uint32_t(q >> 11) << 19 | uint32_t(q >> 5 & 63) << 10 | uint32_t(q & 31) << 3);
            }
        EXPECT_TRUE(qvtest::matchesgolden(v.name, rgb.data(), W, H, W * 4)) << v.name;
    }
    EXPECT_EQ(d.view, FEMDL_VIEWFACE);
}

TEST_F(PreviewFigure, WithoutItsFileThereIsNoPreview) {
    qvtest::TempDir empty;
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", empty.path().c_str());
    // SetUp has already made a figure from the real file. This second FEMDL_Init finds none and
    // must leave FEMDL_def null, not pointing at the earlier figure.
    EXPECT_EQ(FEMDL_Init(), 0);
    EXPECT_EQ(FEMDL_def, nullptr);
    // With no figure, the view, time and setting calls must return without reading through the
    // null FEMDL_def.
    FEMDL_ViewFace();
    FEMDL_Advance(5);
    FEMDL_SetBats(1);
    EXPECT_EQ(FEMDL_def, nullptr);
}

} // namespace
