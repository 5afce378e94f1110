// The audio streamer and the crowd ambience under their real threads on the real clock:
// the CD streamer's reader fills the ring, the timer-hook thread mixes and fetches, the
// main thread runs the service and stops, restores and restarts the stream mid-play, the
// async loader asks for top-ups under liblock, and the secondary timer thread writes the
// crowd's mix and volume.
#include "async.h"
#include "cdstream.h"
#include "mem.h"
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "sndcrowd.h"
#include "sndstream.h"
#include "systask.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Lowest byte first, whatever the host's order: 1102 is 0x44E and becomes 4E 04 00 00.
void le32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += static_cast<char>(v >> (8 * i) & 0xFF);
}
// The size counts the 8 bytes of tag and size as well as the data, so the SCCl chunk with its
// 4-byte count says 12.
void chunk(std::string &s, const char *tag, const std::string &data) {
    s += std::string(tag, 4);
    le32(s, static_cast<uint32_t>(8 + data.size()));
    s += data;
}

// A 16-bit stereo PCM stream at 22050 Hz, 20 chunks a second, looping.
std::string loopingstream(int chunks) {
    // Built from a list of characters because the header holds zero bytes, at which a string
    // literal would be cut short.
    const std::string header = {'P',
                                'T',
                                0,
                                0,
                                0,
                                1,
                                2,
                                27,
                                1,
                                20,
                                static_cast<char>(253),
                                static_cast<char>(129),
                                1,
                                16,
                                static_cast<char>(130),
                                1,
                                2,
                                static_cast<char>(131),
                                1,
                                0,
                                static_cast<char>(132),
                                2,
                                0x56,
                                0x22,
                                static_cast<char>(133),
                                1,
                                0,
                                static_cast<char>(136),
                                4,
                                0,
                                0,
                                0,
                                0,
                                static_cast<char>(138),
                                4,
                                0,
                                0,
                                0,
                                0,
                                static_cast<char>(255)};
    std::string s;
    chunk(s, "SCHl", header);
    std::string count;
    le32(count, static_cast<uint32_t>(chunks));
    chunk(s, "SCCl", count);
    // Where the first sound chunk starts, and where the loop goes back to: 48 bytes of SCHl and 12
    // of SCCl put it at 60. It must be read before any SCDl chunk is added.
    const auto first = static_cast<uint32_t>(s.size());
    for (int c = 0; c < chunks; c++) {
        std::string d;
        // Each chunk leads with its frame count: 22050 / 20 is 1102.5, cut to 1102. With 4 bytes a
        // frame the data comes to 4412 bytes and the whole chunk to 4420.
        le32(d, 1102);
        for (int i = 0; i < 2 * 1102; i++) {
            // A sawtooth between -1500 and 1499, shifted by 7 from chunk to chunk so that no two
            // neighbours are alike.
            const auto v = static_cast<int16_t>((i * 31 + c * 7) % 3000 - 1500);
            d += static_cast<char>(v & 0xFF);
            d += static_cast<char>(static_cast<uint16_t>(v) >> 8);
        }
        chunk(s, "SCDl", d);
    }
    // The loop chunk carries the offset of the first sound chunk, so header and count are not
    // played through again. The 30 chunks used below last about a second and a half, so a longer
    // run has to go through it.
    std::string loop;
    le32(loop, first);
    chunk(s, "SCLl", loop);
    return s;
}

// A tagged patch looping a 512-frame sample.
std::vector<uint8_t> layerpatch() {
    return {'P', 'T', 0,   0, 253, 129, 1, 16, 130, 1,   1, 131, 1,   0, 132, 2, 0x56, 0x22, 133, 2,
            2,   0,   134, 1, 0,   135, 2, 2,  0,   136, 1, 0,   138, 4, 0,   0, 0,    0,    255};
}

// Raised on the secondary timer thread and read by the main thread to see that the writer has had
// its share of beats.
std::atomic<uint32_t> secticks{0};
// Both values stay in the accepted ranges: the mix steps by 37 and wraps within 0 to 511 (beat 13
// gives 481, beat 14 gives 6), and the volume runs from 60 to 119.
void crowdwriter() {
    const uint32_t t = secticks.fetch_add(1);
    SNDcrowdmix(static_cast<int32_t>((t * 37) % 512));
    SNDcrowdvol(static_cast<int32_t>(60 + t % 60));
}

TEST(StreamThreads, MusicStreamsWhileTheLoaderTopsUpAndTheCrowdIsMixed) {
    initram();
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(0);
    inittimer(100);
    ASSERT_NE(openmainwindow(640, 480, 0), 0u);
    ASSERT_TRUE(wintest::settled());
    // With this variable set the null back end writes a WAV file, and a test run earlier in the
    // same process may have set it.
    unsetenv("QV_SOUND_WAV");
    ASSERT_EQ(SNDinit(-1, SND_DRIVER_WAVEOUT), 0);

    qvtest::TempDir dir;
    const std::string music = (dir / "music.asf").string(), load = (dir / "load.bin").string();
    // The unnamed streams close at the end of their statements, so both files are complete on disk
    // before any reader opens them.
    std::ofstream(music, std::ios::binary) << loopingstream(30);
    std::ofstream(load, std::ios::binary) << std::string(20000, 'x');

    // The crowd: eight layers of one looping patch, curves rising with the level.
    std::vector<uint8_t> bankmem(static_cast<size_t>(SNDbankmemsize(1)));
    const int32_t slot = SNDbankcreate(bankmem.data(), 1);
    ASSERT_GE(slot, 0);
    std::vector<uint8_t> patch = layerpatch();
    // 512 samples of 2 bytes make the 1024 bytes passed below. Like the bank's memory and the
    // definition, they stay in scope until the sound system is down.
    std::vector<int16_t> samples(512, 800);
    int32_t entry = -1;
    ASSERT_EQ(SNDbankpatchadd(slot, patch.data(), static_cast<int32_t>(patch.size()),
                              samples.data(), 1024, &entry),
              0);
    std::vector<uint8_t> def(sizeof(SNDCROWD) + 16 * SNDCROWD_CURVE, 0);
    SNDCROWD &d = *reinterpret_cast<SNDCROWD *>(def.data());
    std::memcpy(d.tag, "CRDl", 4);
    d.version = 2;
    d.mix = 50;
    d.low = 50;
    d.high = 300;
    d.fall = d.rise = 30;
    for (int i = 0; i < SNDCROWD_LAYERS; i++) {
        d.layers[i] = static_cast<int8_t>(entry);
        // A curve's offset counts from the field that holds it, not from the start of the block,
        // so the field's own position is subtracted. The eight bend curves follow the eight volume
        // curves, hence 8 + i below.
        d.volcurves[i] = static_cast<int32_t>(sizeof(SNDCROWD) + i * SNDCROWD_CURVE) -
                         static_cast<int32_t>(offsetof(SNDCROWD, volcurves) + 4 * i);
        d.bendcurves[i] = static_cast<int32_t>(sizeof(SNDCROWD) + (8 + i) * SNDCROWD_CURVE) -
                          static_cast<int32_t>(offsetof(SNDCROWD, bendcurves) + 4 * i);
    }
    for (size_t i = sizeof(SNDCROWD); i < def.size(); i++)
        def[i] = static_cast<uint8_t>((i % SNDCROWD_CURVE) / 4);
    // The swell aims 100 above the present intensity but no higher than 400: from 50 it goes to
    // 150, from 350 to 400 and not 450.
    d.cues[0] = {1, static_cast<int8_t>(entry), 0, 100, 400, 65536, 3000};
    ASSERT_EQ(SNDcrowdsetsized(slot, &d, static_cast<int32_t>(def.size())), 0);
    ASSERT_EQ(SNDcrowdstart(90), 0);
    // Added only once the crowd plays, so the writer's calls land on a running ambience from its
    // first beat.
    addsectimer(crowdwriter);

    setstreamblocks(32);
    CDSTREAM *cd = newcdstream(60000, 2048, 0);
    SNDPLAY p;
    SNDplaysetdef(&p);
    ASSERT_EQ(SNDstreamsetup(cd, &p), 0);
    ASSERT_EQ(SNDstreamplay(music.c_str(), 0), 0);
    initasync(4, 8192);

    // fetched sums up the stream runs already ended; the run in progress is added from
    // iSNDstreaminfo where a total is needed.
    int32_t fetched = 0, loads = 0, restarts = 0;
    uint32_t pending = 0;
    // A second and a half at least, and on until every thread has done its share (the
    // stream restarted three times among them): a loaded machine runs the rounds and the
    // threads' beats late. A minute of the real clock only ends a run whose share never
    // comes, and the checks below fail it.
    const auto start = std::chrono::steady_clock::now();
    const auto done = [&] {
        const auto ran = std::chrono::steady_clock::now() - start;
        if (ran >= std::chrono::seconds(60)) return true;
        return ran >= std::chrono::milliseconds(1500) && restarts >= 3 && loads > 3 &&
               fetched + iSNDstreaminfo().fetched > 20 && secticks.load() > 50;
    };
    // done() is asked only on every 50th round. Three restarts need 1200 rounds, so with a sleep
    // of 1 ms in each the rounds alone take over a second.
    for (int round = 0; round % 50 != 0 || !done(); round++) {
        systemtasks(0);
        // One load is under way at a time, and 0 means none. The block comes back null until the
        // read is finished, and then it is ours to release.
        if (!pending) pending = asyncloadfilenocb(load.c_str(), 0);
        if (pending) {
            if (void *block = getasyncreadblock(pending)) {
                releasememadr(block);
                pending = 0;
                loads++;
            }
        }
        // Rounds 399, 799, 1199 and so on restart the stream, taking turns: first a full restore
        // and a new setup on the same CD stream, then a plain stop and play that keeps the setup.
        // The count is added up before either one ends the run.
        if (round % 400 == 399) {
            fetched += iSNDstreaminfo().fetched;
            if (restarts % 2) {
                SNDstreamstop();
            } else {
                SNDstreamrestore();
                ASSERT_EQ(SNDstreamsetup(cd, &p), 0);
            }
            ASSERT_EQ(SNDstreamplay(music.c_str(), 0), 0);
            restarts++;
        }
        if (round % 50 == 0) SNDcrowdcue(0);
        threadsleep(1);
    }
    // The last run's count has to be read before SNDstreamrestore below takes the stream down.
    fetched += iSNDstreaminfo().fetched;
    // Lets a load still under way finish so that its block is released before delasync. The wait
    // is bounded at 5000 rounds, so a load that never arrives cannot hang the test.
    for (int wait = 0; pending && wait < 5000; wait++) {
        if (void *block = getasyncreadblock(pending)) {
            releasememadr(block);
            pending = 0;
        }
        systemtasks(0);
        threadsleep(1);
    }
    // Taken down from the users to what they use: the crowd's writer first, then the loader that
    // asks for top-ups, then the stream before the CD stream it reads from, and the sound system
    // before the window and the timer.
    removesectimer(crowdwriter);
    delasync();
    SNDstreamrestore();
    delstream(cd);
    SNDcrowdstop();
    SNDrestore();
    closemainwindow();
    killtimer();
    // The block count is a global setting that outlives the stream, so later tests would otherwise
    // run with 32.
    setstreamblocks(STREAM_DEFAULTBLOCKS);
    EXPECT_GT(fetched, 20);
    EXPECT_GT(loads, 3);
    EXPECT_GE(restarts, 3);
    EXPECT_GT(secticks.load(), 50u);
}

} // namespace
