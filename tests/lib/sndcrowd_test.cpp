// The crowd ambience: definitions, cues, the mix, fades and the wander, on the sound
// driver's null back end under the manual clock.
#include "sndcrowd.h"
#include "sndfixture.h"

#include <cstring>

namespace {

using namespace sndtest;

constexpr int32_t ONE = 65536;

// A definition block: the record, then the eight volume and eight bend curves.
struct DEFINITION {
    std::vector<uint8_t> bytes;
    DEFINITION() : bytes(sizeof(SNDCROWD) + 16 * SNDCROWD_CURVE, 0) {
        SNDCROWD &d = *def();
        std::memcpy(d.tag, "CRDl", 4);
        d.version = 2;
        d.mix = 50;
        d.low = 100;
        d.lowspread = 20;
        d.fall = 300;
        d.fallspread = 50;
        d.high = 300;
        d.highspread = 40;
        d.rise = 200;
        d.risespread = 50;
        for (int i = 0; i < SNDCROWD_LAYERS; i++) {
            d.layers[i] = -1;
            d.volcurves[i] =
                curveat(i) - static_cast<int32_t>(offsetof(SNDCROWD, volcurves) + 4 * i);
            d.bendcurves[i] =
                curveat(8 + i) - static_cast<int32_t>(offsetof(SNDCROWD, bendcurves) + 4 * i);
            for (int l = 0; l < SNDCROWD_CURVE; l++) {
                curve(i)[l] = static_cast<int8_t>(l / 4);  // louder with the level
                curve(8 + i)[l] = static_cast<int8_t>(64); // no bend
            }
        }
    }
    SNDCROWD *def() { return reinterpret_cast<SNDCROWD *>(bytes.data()); }
    static int32_t curveat(int k) {
        return static_cast<int32_t>(sizeof(SNDCROWD)) + k * SNDCROWD_CURVE;
    }
    int8_t *curve(int k) { return reinterpret_cast<int8_t *>(bytes.data() + curveat(k)); }
    int32_t set(int32_t slot) {
        return SNDcrowdsetsized(slot, def(), static_cast<int32_t>(bytes.size()));
    }
};

class CrowdTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        BANKSPEC spec;
        spec.samples = {dc(1000), pcm16(std::vector<int16_t>(2000, 500))};
        for (int i = 0; i < 4; i++) spec.patches.push_back(tagged({section({}, 0)}));
        spec.patches.push_back(tagged({section({}, 1)})); // 4: a one-shot
        slot = add(spec);
        ASSERT_GE(slot, 0);
    }
    void TearDown() override {
        SNDcrowdstop();
        SoundTest::TearDown();
    }
    static int playing() {
        int n = 0;
        for (const SNDVOICE &v : SND_voices) n += v.state == 1;
        return n;
    }
    // Ambience ticks alone, without the server.
    static void crowdticks(int n) {
        for (int i = 0; i < n; i++) {
            iSNDlock();
            iSNDcrowdtick();
            iSNDunlock();
        }
    }
    int32_t slot = -1;
    DEFINITION d;
};

TEST_F(CrowdTest, DefinitionsThatAreRefused) {
    struct CASE {
        const char *name;
        void (*change)(DEFINITION &);
        int32_t bytes; // 0: the whole block
        int32_t want;
    };
    const CASE cases[] = {
        {"no tag", [](DEFINITION &x) { x.def()->tag[0] = 'X'; }, 0, SND_ETAG},
        {"version 1", [](DEFINITION &x) { x.def()->version = 1; }, 0, SND_EVERSION},
        {"a volume curve past the end", [](DEFINITION &x) { x.def()->volcurves[7] += 9 * SNDCROWD_CURVE; }, 0,
         SND_ETAG},
        {"a bend curve before the start", [](DEFINITION &x) { x.def()->bendcurves[0] = -400; }, 0,
         SND_ETAG},
        {"a block without its curves", [](DEFINITION &) {}, 1000, SND_ETAG},
        {"a mix above 100", [](DEFINITION &x) { x.def()->mix = 101; }, 0, SND_ETAG},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        DEFINITION x;
        c.change(x);
        const int32_t bytes = c.bytes ? c.bytes : static_cast<int32_t>(x.bytes.size());
        EXPECT_EQ(SNDcrowdsetsized(slot, x.def(), bytes), c.want);
        EXPECT_EQ(iSNDcrowdinfo().state, SNDCROWD_NONE);
    }
    ASSERT_EQ(d.set(slot), 0);
    EXPECT_EQ(d.def()->fixedup, 1);
    EXPECT_EQ(d.set(slot), SND_ENONE);
    // The same block can be set again once stopped.
    EXPECT_EQ(SNDcrowdstop(), 0);
    EXPECT_EQ(d.set(slot), 0);
}

TEST_F(CrowdTest, TheVolumeNeedsNoStartedSystem) {
    SNDrestore();
    EXPECT_EQ(SNDcrowdvol(50), 0);
    EXPECT_EQ(iSNDcrowdinfo().master, 50 * ONE);
    EXPECT_EQ(SNDcrowdvol(128), SND_EHANDLE);
    EXPECT_EQ(SNDcrowdmix(10), SND_ESTOPPED);
    EXPECT_EQ(SNDcrowdset(0, d.def()), SND_ESTOPPED);
}

TEST_F(CrowdTest, ACueUnderItsCeilingOnlyPlaysItsOneShot) {
    d.def()->layers[0] = 0;
    d.def()->cues[3] = {1, 4, 0, 50, 0, ONE, 1000}; // ceiling 0: never above the intensity
    d.def()->cues[5] = {1, -1, 0, 80, 200, 3 * ONE, 1000};
    ASSERT_EQ(d.set(slot), 0);
    ASSERT_EQ(SNDcrowdstart(100), 0);
    crowdticks(1); // phase 1 at 0 turns toward the high band
    const SNDCROWDINFO before = iSNDcrowdinfo();
    ASSERT_EQ(before.phase, 2);
    const int voices = playing();
    EXPECT_EQ(SNDcrowdcue(3), 0);
    const SNDCROWDINFO after = iSNDcrowdinfo();
    EXPECT_EQ(after.phase, before.phase);
    EXPECT_EQ(after.target, before.target);
    EXPECT_EQ(playing(), voices + 1);
    // A cue under its ceiling swells, without a one-shot.
    EXPECT_EQ(SNDcrowdcue(5), 0);
    const SNDCROWDINFO swell = iSNDcrowdinfo();
    EXPECT_EQ(swell.phase, 0);
    EXPECT_EQ(swell.target, std::min(before.intensity + 80 * ONE, 200 * ONE));
    EXPECT_EQ(playing(), voices + 1);
    EXPECT_EQ(SNDcrowdcue(16), SND_EHANDLE);
    EXPECT_EQ(SNDcrowdcue(6), SND_EHANDLE); // not present
}

TEST_F(CrowdTest, TheMixPercentageWeighsTheMixAgainstTheIntensity) {
    for (uint8_t mix : {0, 100}) {
        SCOPED_TRACE(mix);
        d.def()->mix = mix;
        ASSERT_EQ(d.set(slot), 0);
        ASSERT_EQ(SNDcrowdstart(100), 0);
        SNDcrowdmix(400);
        crowdticks(150);
        const SNDCROWDINFO i = iSNDcrowdinfo();
        EXPECT_EQ(i.weighta, mix ? 512 : 0);
        EXPECT_EQ(i.weightb, mix ? 0 : 512);
        EXPECT_EQ(i.level, mix ? 400 : i.intensity >> 16);
        SNDcrowdstop();
    }
}

TEST_F(CrowdTest, TheMixMovesFourATick) {
    ASSERT_EQ(d.set(slot), 0);
    ASSERT_EQ(SNDcrowdstart(100), 0);
    ASSERT_EQ(SNDcrowdmix(511), 0);
    EXPECT_EQ(SNDcrowdmix(512), SND_EHANDLE);
    crowdticks(127);
    EXPECT_EQ(iSNDcrowdinfo().mix, 508);
    crowdticks(1);
    EXPECT_EQ(iSNDcrowdinfo().mix, 511);
    SNDcrowdmix(0);
    crowdticks(128);
    EXPECT_EQ(iSNDcrowdinfo().mix, 0);
}

TEST_F(CrowdTest, FadesOutAndIn) {
    d.def()->layers[0] = 0;
    d.def()->layers[2] = 1;
    ASSERT_EQ(d.set(slot), 0);
    ASSERT_EQ(SNDcrowdstart(127), 0);
    ASSERT_EQ(playing(), 2);
    EXPECT_EQ(SNDcrowdfadein(5), SND_ENONE); // playing
    // Out over 0 ticks: one tick brings the master to 0 and stops the layers.
    ASSERT_EQ(SNDcrowdfadeout(0), 0);
    EXPECT_EQ(iSNDcrowdinfo().state, SNDCROWD_FADING);
    ticks(1);
    SNDCROWDINFO i = iSNDcrowdinfo();
    EXPECT_EQ(i.state, SNDCROWD_FADED);
    EXPECT_EQ(i.master, 0);
    EXPECT_EQ(playing(), 0);
    // In from faded out: the layers start again and ramp to the volume remembered.
    ASSERT_EQ(SNDcrowdfadein(10), 0);
    EXPECT_EQ(playing(), 2);
    ticks(10); // 127/10 a tick, truncated: short of the target by a few units
    EXPECT_LT(iSNDcrowdinfo().master, 127 * ONE);
    ticks(1);
    EXPECT_EQ(iSNDcrowdinfo().master, 127 * ONE);

    // In from part way out: from the volume reached so far.
    ASSERT_EQ(SNDcrowdfadeout(100), 0);
    ticks(50);
    i = iSNDcrowdinfo();
    EXPECT_EQ(i.state, SNDCROWD_FADING);
    const int32_t halfway = i.master;
    EXPECT_NEAR(halfway, 127 * ONE / 2, ONE);
    ASSERT_EQ(SNDcrowdfadein(10), 0);
    EXPECT_EQ(playing(), 2); // nothing restarted
    ticks(1);
    EXPECT_EQ(iSNDcrowdinfo().master, halfway + 127 * ONE / 10);
    ticks(6); // from half way, in fewer ticks than asked
    EXPECT_EQ(iSNDcrowdinfo().master, 127 * ONE);
    EXPECT_EQ(iSNDcrowdinfo().state, SNDCROWD_PLAYING);
}

TEST_F(CrowdTest, TenMinutesOfWanderStayWithinTheBands) {
    ASSERT_EQ(d.set(slot), 0);
    ASSERT_EQ(SNDcrowdstart(100), 0);
    const SNDCROWD &c = *d.def();
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int t = 0; t < 60000; t++) {
        crowdticks(1);
        const int32_t v = iSNDcrowdinfo().intensity;
        ASSERT_LE(v, (c.high + c.highspread) * ONE) << t;
        if (t < 1000) continue; // the start rises from 0
        ASSERT_GE(v, (c.low - c.lowspread) * ONE) << t;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // It does wander: down into the low band and up into the high one.
    EXPECT_LE(lo, (c.low + c.lowspread) * ONE);
    EXPECT_GE(hi, (c.high - c.highspread) * ONE);
}

TEST_F(CrowdTest, LayerLevelsAreSentOnlyOnChangeAndClamped) {
    d.def()->mix = 100; // the level follows the mix alone
    d.def()->layers[0] = 0;
    d.def()->layers[1] = 1;
    for (int l = 0; l < SNDCROWD_CURVE; l++) {
        d.curve(1)[l] = -20;  // a volume below 0
        d.curve(9)[l] = -100; // a bend below 0
    }
    ASSERT_EQ(d.set(slot), 0);
    ASSERT_EQ(SNDcrowdstart(127), 0);
    crowdticks(1);
    SNDCROWDINFO i = iSNDcrowdinfo();
    EXPECT_EQ(i.sends, 4);
    EXPECT_EQ(i.sentvolume[0], 0); // curve 0 at level 0
    EXPECT_EQ(i.sentbend[0], 64);
    EXPECT_EQ(i.sentvolume[1], 0);
    EXPECT_EQ(i.sentbend[1], 0);
    crowdticks(100);
    EXPECT_EQ(iSNDcrowdinfo().sends, 4);
    // Up to level 400 in 100 ticks: layer 0's volume follows, layer 1 stays clamped.
    SNDcrowdmix(400);
    crowdticks(100);
    i = iSNDcrowdinfo();
    EXPECT_EQ(i.level, 400);
    EXPECT_EQ(i.sentvolume[0], 100 * 127 / 128);
    EXPECT_EQ(i.sentvolume[1], 0);
    EXPECT_GT(i.sends, 4);
    EXPECT_LE(i.sends, 4 + 100);
    EXPECT_EQ(SNDgetvol(i.layers[0]) >= 0, true);
}

} // namespace
