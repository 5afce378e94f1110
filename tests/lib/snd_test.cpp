// The sound system on the driver library's null back end and the manual clock: requests,
// the server's pace and deferral, stealing, groups, ramps, envelopes, banks and their
// checks, and what reaches the WAV file.
#include "sndfixture.h"

#include <algorithm>
#include <cstring>

using namespace sndtest;

namespace {

// The frames the null output has written after k sound ticks at 22050 Hz: what is due by
// then, in whole 16-frame steps (220.5 frames a tick on average).
uint64_t nullframes(uint64_t ticks) { return ticks * 22050 / 100 / 16 * 16; }

// A looped voice that never ends by itself.
BANKSPEC loopbank(std::vector<std::pair<int, int32_t>> params = {}) {
    // The one section takes the given tag and value pairs and plays sample 0. No ticks are needed
    // to keep the voice alive, so a test that sees it end has ended it by a stop, a ramp, a steal
    // or the removal of its bank.
    BANKSPEC spec;
    spec.samples.push_back(dc(1000));
    spec.patches.push_back(tagged({section(std::move(params))}));
    return spec;
}

// A request field of -1 is resolved when the sound starts, so the test reads the results from the
// voice itself. The 0 in the second case shows that zero is a real pan and volume and is not
// replaced by a default.
TEST_F(SoundTest, RequestFieldsOfMinusOneTakeTheirDefaults) {
    const int32_t slot = add(loopbank({{10, 2}}));
    ASSERT_GE(slot, 0);
    // The first row holds what the request asks for, the second what the voice must then hold.
    // Base pitch is in hundredths of a semitone from key 60, so key 72 gives (72 - 60) * 100 =
    // 1200 and key 48 gives -1200.
    struct Case {
        int key, velocity, pan, volume;
        int basepitch, velvol, finalpan, volume16;
    };
    const Case cases[] = {
        {-1, -1, -1, -1, 0, 127, 64, 127},
        {72, 64, 0, 50, 1200, 64, 0, 50},
        {48, 127, 127, 127, -1200, 127, 127, 127},
    };
    for (const Case &c : cases) {
        SNDPLAY p;
        SNDplaysetdef(&p);
        p.bank = static_cast<int8_t>(slot);
        p.patch = 0;
        p.key = static_cast<int8_t>(c.key);
        p.velocity = static_cast<int8_t>(c.velocity);
        p.pan = static_cast<int8_t>(c.pan);
        p.volume = static_cast<int8_t>(c.volume);
        p.bend = -1;
        const SNDHANDLE h = SNDplay(&p);
        ASSERT_GE(h, 0);
        // Volume is kept as 16.16 fixed point, so the checks on it shift right by 16 to get the
        // 0..127 play volume.
        const SNDVOICE &v = SND_voices[iSNDvoiceindex(h)];
        EXPECT_EQ(v.basepitch, c.basepitch) << c.key;
        EXPECT_EQ(v.velvol, c.velvol) << c.velocity;
        EXPECT_EQ(v.pan, c.finalpan) << c.pan;
        EXPECT_EQ(v.volume >> 16, c.volume16) << c.volume;
        EXPECT_EQ(v.bend, 64);
        EXPECT_EQ(SNDstop(h), 0);
        EXPECT_EQ(SNDfinished(h), 1);
        // A handle goes stale with its sound: a second stop is refused and does not reach whatever
        // may hold that voice later.
        EXPECT_EQ(SNDstop(h), SND_EHANDLE);
    }
}

// At the fixture's own rate a hook call stands for exactly one sound tick.
TEST_F(SoundTest, EachHookCallRunsTheTicksItsTimeCalls) {
    const uint64_t t0 = iSNDtickcount();
    ticks(60);
    EXPECT_EQ(iSNDtickcount() - t0, 60u);
}

// The rate is set in the constructor because gtest runs constructors before SetUp, so the value is
// in place by then.
class SoundAt60 : public SoundTest {
  protected:
    SoundAt60() { rate = 60; }
};

// Sixty calls at 60 Hz make one second, which is 100 sound ticks, or 5/3 of a tick a call. The
// fraction has to be carried from call to call: dropping it would give 60 ticks. The second run
// shows that the total still does not drift.
TEST_F(SoundAt60, SixtyHookCallsRunAHundredTicks) {
    const uint64_t t0 = iSNDtickcount();
    ticks(60);
    EXPECT_EQ(iSNDtickcount() - t0, 100u);
    ticks(60);
    EXPECT_EQ(iSNDtickcount() - t0, 200u);
}

// The lock nests, so the inner unlock must run nothing. The three calls made meanwhile are counted
// rather than merged, and the outermost unlock runs all three ticks before it returns.
TEST_F(SoundTest, ServerCallsUnderTheLockWaitForTheOutermostUnlock) {
    const uint64_t t0 = iSNDtickcount();
    iSNDlock();
    iSNDlock();
    ticks(3);
    EXPECT_EQ(iSNDtickcount(), t0);
    iSNDunlock();
    EXPECT_EQ(iSNDtickcount(), t0);
    iSNDunlock();
    EXPECT_EQ(iSNDtickcount(), t0 + 3);
    EXPECT_EQ(iSNDlocknesting(), 0);
}

// Tag 6 carries the priority, so patches 0, 1 and 2 have priorities 5, 4 and 102. The tick run
// after each start gives the voices different ages, without which "earliest" would have no clear
// answer.
TEST_F(SoundTest, StealingTakesTheEarliestOfTheLowestPriorityAndNever102) {
    BANKSPEC spec;
    spec.samples.push_back(dc(1000));
    for (int prio : {5, 4, 102}) spec.patches.push_back(tagged({section({{6, prio}})}));
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    std::vector<SNDHANDLE> five;
    for (int i = 0; i < SND_VOICES; i++) {
        five.push_back(play(slot, 0));
        ASSERT_GE(five.back(), 0);
        ticks(1);
    }
    EXPECT_EQ(play(slot, 1), SND_EFULL); // priority 4 steals nothing
    for (SNDHANDLE h : five) EXPECT_EQ(SNDfinished(h), 0);
    // An equal priority is enough to steal, while the lower one above was not.
    const SNDHANDLE again = play(slot, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(SNDfinished(five[0]), 1); // the earliest went
    for (size_t i = 1; i < five.size(); i++) EXPECT_EQ(SNDfinished(five[i]), 0);
    // The low five bits match those of the stolen handle, so the same voice was taken again. The
    // remaining bits differ, which keeps the old handle from naming the new sound.
    EXPECT_EQ(again & 31, five[0] & 31);
    EXPECT_NE(again, five[0]); // a new serial

    // With every voice at 102 even an equal priority is refused, unlike the priority 5 sounds
    // above.
    SNDstopall();
    for (int i = 0; i < SND_VOICES; i++) ASSERT_GE(play(slot, 2), 0);
    EXPECT_EQ(play(slot, 2), SND_EFULL);
    EXPECT_EQ(play(slot, 0), SND_EFULL);
}

TEST_F(SoundTest, SectionsSplitByKeyAndVelocityAndTwoMatchesMakeAGroup) {
    BANKSPEC spec;
    spec.samples.push_back(dc(1000));
    spec.samples.push_back(pcm16(std::vector<int16_t>(300, 500))); // one-shot, shorter than a tick
    // Section A: keys 0..59, any velocity; section B: velocity 100..127, any key, a one-shot.
    spec.patches.push_back(
        tagged({section({{3, 0}, {4, 59}}, 0), section({{1, 100}, {2, 127}}, 1)}));
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    struct Case {
        int key, velocity, voices;
    };
    // Key 40 at velocity 50 matches A alone, and key 70 at 120 matches B alone. Key 70 at 50 is
    // above A's keys and below B's velocities, so nothing starts and the answer is the same as for
    // a full set of voices. Key 40 at 120 matches both.
    for (Case c : {Case{40, 50, 1}, Case{70, 120, 1}, Case{70, 50, 0}, Case{40, 120, 2}}) {
        const SNDHANDLE h = play(slot, 0, c.key, c.velocity);
        int playing = 0;
        for (const SNDVOICE &v : SND_voices) playing += v.state != 0;
        EXPECT_EQ(playing, c.voices) << c.key << "/" << c.velocity;
        if (c.voices == 0) {
            EXPECT_EQ(h, SND_EFULL);
        }
        if (c.voices == 1) {
            EXPECT_EQ(SND_voices[iSNDvoiceindex(h)].group, 0);
        }
        // The voices are cleared here because the next case counts every playing voice from zero.
        if (c.voices != 2) {
            SNDstopall();
            continue;
        }
        // The group: the handle is the last section's, which leads.
        const SNDVOICE &lead = SND_voices[iSNDvoiceindex(h)];
        EXPECT_NE(lead.group, 0);
        EXPECT_EQ(lead.lead, 1);
        // The lead's one-shot (20 semitones down: about four ticks) ends first: it is held
        // and its handle stays valid.
        ticks(10);
        // At 20 semitones down the 300 frames stretch by about 3.17 to some 950, or 4.3 ticks of
        // 220.5 frames, so ten ticks are well past the end. State 2 marks a lead that has run out
        // while the looped section A still sounds. Freeing it now would leave the group without a
        // valid handle.
        EXPECT_EQ(lead.state, 2);
        EXPECT_EQ(SNDfinished(h), 0);
        EXPECT_EQ(SNDstop(h), 0);
        EXPECT_EQ(SNDfinished(h), 1);
        for (const SNDVOICE &v : SND_voices) EXPECT_EQ(v.state, 0);
    }
}

// All voices are free here, so the refusal comes from the patch's own size. The request must not
// start as many sections as fit and then give up, hence the check that no voice is in use.
TEST_F(SoundTest, APatchWithMoreMatchingSectionsThanVoicesIsRefusedWhole) {
    BANKSPEC spec;
    spec.samples.push_back(dc(1000));
    std::vector<BANKSECTION> sections(SND_VOICES + 1, section({}));
    spec.patches.push_back(tagged(sections));
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(play(slot, 0), SND_EFULL);
    for (const SNDVOICE &v : SND_voices) EXPECT_EQ(v.state, 0);
}

TEST_F(SoundTest, RampsRunOnTheServiceTick) {
    const int32_t slot = add(loopbank());
    ASSERT_GE(slot, 0);
    struct Case {
        int32_t ticks, target;
        int32_t after;  // ticks run
        int32_t volume; // play volume then, -1: stopped
    };
    // From 127 to 27 in 10 ticks is 10 a tick, so 77 remains after 5. Going to -1 covers 128 in 10
    // ticks, or 12.8 a tick: after 9 ticks about 11.8 is left, which the shift cuts to 11, and the
    // tenth tick stops the sound. A target of 0 is different, as it leaves the voice playing in
    // silence.
    const Case cases[] = {
        {0, 0, 1, 0},     // 0 ticks counts as 1
        {10, 27, 5, 77},  // halfway down from 127
        {10, 27, 10, 27}, // arrived
        {10, -1, 9, 11},  // still sounding one tick before
        {10, -1, 10, -1}, // stopped on the tick it falls below zero
    };
    for (const Case &c : cases) {
        const SNDHANDLE h = play(slot, 0);
        ASSERT_GE(h, 0);
        ASSERT_EQ(SNDautovol(h, c.ticks, c.target), 0);
        ticks(c.after);
        if (c.volume < 0) {
            EXPECT_EQ(SNDfinished(h), 1) << c.ticks << "/" << c.target;
        } else {
            ASSERT_EQ(SNDfinished(h), 0);
            EXPECT_EQ(SND_voices[iSNDvoiceindex(h)].volume >> 16, c.volume)
                << c.target << " " << c.after;
        }
        SNDstopall();
    }
    // SNDvol cancels a ramp; volumes outside -1..127 are refused.
    const SNDHANDLE h = play(slot, 0);
    SNDautovol(h, 100, 0);
    ticks(5);
    EXPECT_EQ(SNDvol(h, 90), 0);
    ticks(10);
    // The whole fixed-point value is compared, so even a fraction of a ramp step taken after
    // SNDvol would show.
    EXPECT_EQ(SND_voices[iSNDvoiceindex(h)].volume, 90 << 16);
    EXPECT_EQ(SNDgetvol(h), 90);
    // A volume out of range gives the same error as a bad handle, although this handle is still
    // good.
    EXPECT_EQ(SNDautovol(h, 10, 128), SND_EHANDLE);
    EXPECT_EQ(SNDautovol(h, 10, -2), SND_EHANDLE);
}

// This needs no fixture: it fills bare voices by hand and calls the two calculations directly,
// with the sound system not started.
TEST(SoundVoice, EffectiveVolumeIsClampedBeforeItsCurveAndPitchSaturates) {
    static int8_t curve[128];
    // Entry 0 breaks the falling pattern on purpose: a 9 in the results shows that a negative
    // volume was raised to index 0 before the lookup, while full volume reads entry 127, which is
    // 0.
    for (int i = 0; i < 128; i++) curve[i] = static_cast<int8_t>(i == 0 ? 9 : 127 - i);
    static const int8_t negative[1] = {-100};
    SNDmastervol(127); // not started: answers -10, the master stays 127
    struct Case {
        int32_t volume, velvol, env;
        const int8_t *volcurve, *volmod;
        int expect;
    };
    const Case cases[] = {
        {127, 127, 127, nullptr, nullptr, 127}, {64, 127, 127, nullptr, nullptr, 64},
        {-5, 127, 127, curve, nullptr, 9},   // a negative ramp volume reads curve[0]
        {127, 127, 127, curve, negative, 9}, // a negative modulator entry too
        {127, 127, 127, nullptr, negative, 0},  {127, 127, 127, curve, nullptr, 0},
    };
    for (const Case &c : cases) {
        // Value initialisation zeroes the fields not set below, including anything the calculation
        // reads besides them.
        SNDVOICE v{};
        // This multiplies where the envelope line shifts, because the volume can be negative here
        // and shifting a negative number left is undefined before C++20.
        v.volume = c.volume * 65536;
        v.velvol = static_cast<uint8_t>(c.velvol);
        v.envlevel = c.env << 16;
        v.volcurve = c.volcurve;
        v.volmod = c.volmod;
        iSNDcalcvol(&v);
        EXPECT_EQ(v.effvol, c.expect) << c.volume;
    }
    struct Pitch {
        int16_t base, range;
        uint8_t bend;
        int expect;
    };
    // Bend 64 is the centre, and the offset is range * (bend - 64) / 64. Bend 96 with range 1200
    // adds 600 to the base of 100, giving 700. The first two cases would reach about 10362 and
    // -10400 and are held at 8191 and -8191. A range of 0 makes the bend wheel do nothing.
    for (Pitch p : {Pitch{8000, 2400, 127, 8191}, Pitch{-8000, 2400, 0, -8191},
                    Pitch{100, 1200, 96, 700}, Pitch{0, 0, 127, 0}}) {
        SNDVOICE v{};
        v.basepitch = p.base;
        v.bendrange = p.range;
        v.bend = p.bend;
        iSNDcalcpitch(&v);
        EXPECT_EQ(v.pitch, p.expect) << p.base << " " << p.range;
    }
}

TEST_F(SoundTest, BanksOfEachVersionAddAndPlay) {
    for (int version : {0, 1, 2}) {
        BANKSPEC spec = loopbank();
        spec.version = version;
        spec.patches.push_back(tagged({section({})}));
        // The placeholder keeps the patch list as long as the list of empty flags, whose third
        // entry makes index 2 an entry without a patch.
        spec.patches.push_back(BANKPATCH{});
        spec.empty = {false, false, true};
        const int32_t slot = add(spec);
        ASSERT_GE(slot, 0) << version;
        const SNDHANDLE h = play(slot, 1);
        EXPECT_GE(h, 0) << version;
        EXPECT_EQ(play(slot, 2), SND_EHANDLE) << version; // an empty entry
        // For versions 1 and 2, index 3 is the first past the three patches; version 0 is tried at
        // 128 instead.
        EXPECT_EQ(play(slot, version == 0 ? 128 : 3), SND_EHANDLE) << version;
        if (version == 2) {
            // Twelve fixed bytes and four for each of the three entries, the empty one included,
            // make 24.
            EXPECT_EQ(SNDbankheadersize(slot), 12 + 4 * 3);
        }
        EXPECT_EQ(SNDbankremove(slot), 0);
        EXPECT_EQ(SNDfinished(h), 1);
    }
}

TEST_F(SoundTest, RemovingABankStopsItsSoundsAndTheBlockCanBeAddedAgain) {
    const int32_t slot = add(loopbank());
    ASSERT_GE(slot, 0);
    const SNDHANDLE h = play(slot, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SNDbankremove(slot), 0);
    EXPECT_EQ(SNDfinished(h), 1);
    EXPECT_EQ(play(slot, 0), SND_EHANDLE);
    EXPECT_EQ(SNDbankremove(slot), SND_EHANDLE);
    // The same bytes in memory are handed over a second time, so an add and a removal must leave
    // them fit to be added again.
    EXPECT_GE(addblock(blocks.back()), 0);
    // Added twice without removal: refused.
    EXPECT_LT(addblock(blocks.back()), 0);
}

TEST_F(SoundTest, AClassicPatchPicksTheFirstMatchingTimbre) {
    BANKSPEC spec;
    spec.samples.push_back(dc(1000));
    BANKPATCH p;
    p.tagged = false;
    BANKTIMBRE low, high;
    // The two timbres divide the keyboard at 59 and 60. Key 50 falls to the first, whose root is
    // 48, so its base pitch is (50 - 48) * 100 = 200.
    low.keyhi = 59;
    low.tables.envelope = {-1, 127};
    low.root = 48;
    high.keylo = 60;
    high.tables.envelope = {-1, 127};
    high.voices = 2;
    p.timbres = {low, high};
    spec.patches.push_back(p);
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    const SNDHANDLE a = play(slot, 0, 50);
    ASSERT_GE(a, 0);
    EXPECT_EQ(SND_voices[iSNDvoiceindex(a)].basepitch, 200);
    const SNDHANDLE b = play(slot, 0, 60);
    ASSERT_GE(b, 0);
    int playing = 0;
    for (const SNDVOICE &v : SND_voices) playing += v.state != 0;
    EXPECT_EQ(playing, 3); // the second timbre takes two voices
    // One handle stands for both voices of the second timbre, so stopping it leaves just the sound
    // from the first.
    EXPECT_EQ(SNDstop(b), 0);
    playing = 0;
    for (const SNDVOICE &v : SND_voices) playing += v.state != 0;
    EXPECT_EQ(playing, 1);
    // Velocity 0 is a valid request, not a missing value.
    EXPECT_EQ(play(slot, 0, 60, 0) >= 0, true);
}

// Faults a bank can carry; each is refused whole with -7 and leaves no slot taken.
TEST_F(SoundTest, BanksThatFailTheirChecksAreRefused) {
    // A fault is put in one of two ways: spec changes the description before the bank is written,
    // bytes changes the finished block afterwards. A case sets one and leaves the other null.
    struct Case {
        const char *name;
        void (*spec)(BANKSPEC &);
        void (*bytes)(std::vector<uint8_t> &);
    };
    const Case cases[] = {
        {"envelope of 0 ticks",
         [](BANKSPEC &s) {
             s.patches[0].sections[0].tables.envelope = {10, 127, 0, 0};
         },
         nullptr},
        {"sample longer than its data", [](BANKSPEC &s) { s.samples[0].length = 100000; }, nullptr},
        {"loop past the end", [](BANKSPEC &s) { s.samples[0].loopend = 300; }, nullptr},
        {"12-bit sample", [](BANKSPEC &s) { s.samples[0].bits = 12; }, nullptr},
        {"stereo surround",
         [](BANKSPEC &s) {
             // Two channels need twice the data for each frame, so the length and loop end are set
             // to 128 frames along with them.
             s.samples[0].channels = 2;
             s.samples[0].length = 128;
             s.samples[0].loopend = 128;
             s.samples[0].surround = 1;
         },
         nullptr},
        {"8-bit speech", [](BANKSPEC &s) {
             s.samples[0].compression = 8;
             s.samples[0].bits = 8;
             // The loop is taken off because looped speech is refused in a case of its own and
             // would hide the fault meant here.
             s.samples[0].loopend = s.samples[0].loopstart = -1;
         },
         nullptr},
        {"looped speech", [](BANKSPEC &s) { s.samples[0].compression = 8; }, nullptr},
        {"voice count 0",
         [](BANKSPEC &s) {
             s.patches[0].sections[0].params.push_back({11, 0});
         },
         nullptr},
        {"not a bank", nullptr, [](std::vector<uint8_t> &b) { b[3] = 'X'; }},
        {"patch entry outside", nullptr,
         [](std::vector<uint8_t> &b) { b[12] = 0xF0, b[13] = 0xFF; }},
        {"table past the block", nullptr, [](std::vector<uint8_t> &b) { b[6] = 0xFF; }},
        {"truncated samples", nullptr, [](std::vector<uint8_t> &b) { b.resize(b.size() - 16); }},
        {"truncated stream", nullptr, [](std::vector<uint8_t> &b) { b.resize(40); }},
        {"a tagged patch cut off after its tag", nullptr,
         [](std::vector<uint8_t> &b) {
             // Patch 0 points at the block's last two bytes, made "PT".
             const size_t at = b.size() - 2;
             b[at] = 'P';
             b[at + 1] = 'T';
             // The offset is counted from byte 12, where the first patch entry lies, and is stored
             // low byte first. With the tag as the last two bytes, any read after it would leave
             // the block.
             const auto off = static_cast<uint32_t>(at - 12);
             for (int i = 0; i < 4; i++) b[12 + i] = static_cast<uint8_t>(off >> (8 * i));
         }},
        {"envelope outside", nullptr,
         [](std::vector<uint8_t> &b) {
             // The envelope offset tag (25) is pointed far past the block.
             for (size_t i = 16; i + 6 < b.size(); i++)
                 if (b[i] == 25 && b[i + 1] == 4) {
                     // Values behind tags are stored high byte first, unlike the patch table, so
                     // this byte is the top one and moves the offset to at least 0x10000000.
                     b[i + 2] = 0x10;
                     break;
                 }
         }},
    };
    for (const Case &c : cases) {
        BANKSPEC spec = loopbank();
        // The base bank gets a valid envelope, so the last case has an envelope tag to find; the
        // first case overwrites it.
        spec.patches[0].sections[0].tables.envelope = {10, 127, -1, 127};
        if (c.spec) c.spec(spec);
        std::string error;
        blocks.push_back(BANK_Write(spec, error));
        // The writer must accept the faulty description without complaint, so that the refusal
        // checked below comes from adding the bank.
        ASSERT_EQ(error, "") << c.name;
        if (c.bytes) c.bytes(blocks.back());
        EXPECT_EQ(addblock(blocks.back()), SND_ETAG) << c.name;
    }
    // Nothing was kept: the first slot is still free.
    EXPECT_EQ(add(loopbank()), 0);
}

TEST_F(SoundTest, AModulatorOfPeriodZeroIsOff) {
    BANKSPEC spec = loopbank({{31, 1}});
    spec.patches[0].sections[0].tables.volmod = {10, 20};
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    const SNDHANDLE h = play(slot, 0);
    ASSERT_GE(h, 0);
    // The unaltered bank does attach its modulator table, so the null pointer checked for the
    // second bank is due to the changed bytes.
    EXPECT_NE(SND_voices[iSNDvoiceindex(h)].volmod, nullptr);
    // A stream whose period tag says 0 after the table's own.
    BANKSPEC off = loopbank();
    off.patches[0].sections[0].tables.volmod = {10, 20};
    off.patches[0].sections[0].params.push_back({31, 1});
    std::string error;
    std::vector<uint8_t> bytes = BANK_Write(off, error);
    // The scan starts behind the 12-byte header and the single four-byte patch entry, and its
    // bound keeps the byte written at i + 5 inside the block.
    for (size_t i = 16; i + 6 < bytes.size(); i++)
        if (bytes[i] == 30 && bytes[i + 1] == 4) bytes[i + 5] = 0;
    blocks.push_back(bytes);
    const int32_t slot2 = addblock(blocks.back());
    ASSERT_GE(slot2, 0);
    const SNDHANDLE g = play(slot2, 0);
    ASSERT_GE(g, 0);
    EXPECT_EQ(SND_voices[iSNDvoiceindex(g)].volmod, nullptr);
    ticks(5);
    // Losing the modulator must not cost the sound: the voice plays on without it.
    EXPECT_EQ(SNDfinished(g), 0);
}

TEST_F(SoundTest, AThirdSpeechSoundDoesNotStartWhileTwoPlay) {
    BANKSPEC spec;
    BANKSAMPLE speech;
    speech.compression = 8;
    speech.length = 22050;
    speech.data.assign(4000, 0x5A);
    spec.samples.push_back(speech);
    spec.patches.push_back(tagged({section({})}));
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    const SNDHANDLE a = play(slot, 0), b = play(slot, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The limit on speech is separate from the number of voices, and so is its error code. No
    // ticks run in this test, so neither sound can finish by itself, and it is the stop that makes
    // room for the next one.
    EXPECT_EQ(play(slot, 0), SND_ENONE);
    EXPECT_EQ(SNDstop(a), 0);
    EXPECT_GE(play(slot, 0), 0);
}

// What a 16-bit patch at unity, centre and no bend writes is its sample, in both channels
// (noise up to the output limiter's ceiling, which it leaves alone).
TEST_F(SoundTest, APatchAtUnityWritesItsSampleInBothChannels) {
    std::vector<int16_t> sample(3000);
    uint32_t x = 7;
    for (auto &s : sample) {
        x = x * 1103515245u + 12345u;
        // Scaling by 31/32 keeps the noise within -31744..31743, below full scale, so the limiter
        // has no cause to change it and an exact comparison is possible.
        s = static_cast<int16_t>((static_cast<int32_t>(x >> 16) - 32768) * 31 / 32);
    }
    BANKSPEC spec;
    spec.samples.push_back(pcm16(sample));
    spec.patches.push_back(tagged({section({})}));
    BANKPATCH classic;
    classic.tagged = false;
    BANKTIMBRE t;
    t.bendrange = 0;
    t.tables.envelope = {-1, 127};
    classic.timbres = {t};
    spec.patches.push_back(classic);
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    // Two ticks of silence come first, and the 20 ticks after a start outlast the 3000 frames,
    // which take about 13.6. Both plays are therefore set apart by zeros, which the search below
    // relies on.
    ticks(2);
    ASSERT_GE(play(slot, 0), 0);
    ticks(20);
    ASSERT_GE(play(slot, 1), 0);
    ticks(20);
    const uint64_t served = iSNDtickcount();
    const WAVSOUND w = heard();
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 22050);
    // The null output advances in steps of 16 frames: 42 ticks, for example, are due 9261 frames
    // and write 9248.
    EXPECT_EQ(static_cast<uint64_t>(w.frames()), nullframes(served));
    // Both plays: find each start and compare frame by frame.
    int32_t at = 0;
    // The search skips frames that are zero in both channels, so the noise must begin with a
    // nonzero sample or the comparison would start late. Seed 7 gives 18952 as the first value.
    // Changing the seed or the scaling means checking this again.
    for (int round = 0; round < 2; round++) {
        while (at < w.frames() && w.samples[2 * at] == 0 && w.samples[2 * at + 1] == 0) at++;
        // The whole play must lie inside the file before its frames are indexed.
        ASSERT_LT(at + 3000, w.frames());
        for (int32_t i = 0; i < 3000; i++) {
            ASSERT_EQ(w.samples[2 * (at + i)], sample[i]) << round << " " << i;
            ASSERT_EQ(w.samples[2 * (at + i) + 1], sample[i]) << round << " " << i;
        }
        at += 3000;
    }
}

TEST_F(SoundTest, EnvelopeAndPanShowOnTheWav) {
    BANKSPEC spec;
    spec.samples.push_back(dc(16000));
    BANKTABLES rise;
    // The envelope is a list of pairs of ticks and level: it rises to 127 in 10 ticks and then,
    // with a length of -1, holds there.
    rise.envelope = {10, 127, -1, 127};
    spec.patches.push_back(tagged({section({{28, 0}}, 0, rise)}));
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    SNDPLAY p;
    SNDplaysetdef(&p);
    p.bank = static_cast<int8_t>(slot);
    p.patch = 0;
    // Pan 0 is fully left, so the right channel must stay at exactly zero.
    p.pan = 0;
    const uint64_t before = iSNDtickcount();
    ASSERT_GE(SNDplay(&p), 0);
    ticks(20);
    const WAVSOUND w = heard();
    const auto start = static_cast<int32_t>(nullframes(before));
    std::vector<int> ends; // the left level at the end of each tick's block
    // Sixteen ticks cover the ten of the rise and six of the hold. Each reading is the last frame
    // written by its tick, at an even index because the left sample comes first in a frame.
    for (int k = 1; k <= 16; k++)
        ends.push_back(w.samples[2 * (static_cast<int32_t>(nullframes(before + k)) - 1)]);
    for (size_t k = 1; k < ends.size(); k++) EXPECT_GE(ends[k], ends[k - 1]) << k;
    EXPECT_LT(ends[0], 4000);
    // By now the level is full, and the tolerance of 1 leaves room for rounding in the mix.
    EXPECT_NEAR(ends.back(), 16000, 1);
    for (int32_t i = start; i < w.frames(); i++) ASSERT_EQ(w.samples[2 * i + 1], 0) << i;
}

} // namespace
