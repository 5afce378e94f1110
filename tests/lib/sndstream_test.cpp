// The audio streamer on stream files written by the data builder's audio stream writer,
// through the real CD streamer on the manual clock and the sound driver's null back end.
#include "iocoord.h"
#include "sndstreamfixture.h"

namespace {

using namespace sndtest;

constexpr ASTREAMFORMAT PCM{22050, 2, 0, 10}; // 2205 frames a chunk, played as they are
constexpr int32_t CHUNK = 2205;

TEST_F(StreamTest, AnswersWithoutAStream) {
    EXPECT_EQ(SNDstreamtime(), SND_ENOSTREAM);
    EXPECT_EQ(SNDstreambuftime(), SND_ENOSTREAM);
    EXPECT_EQ(SNDstreamplay("x", 0), SND_ENOSTREAM); // not set up
    EXPECT_EQ(SNDstreamrestore(), SND_ENOSTREAM);
    setup();
    EXPECT_EQ(SNDstreamtime(), SND_ENOSTREAM); // set up, idle
    EXPECT_EQ(SNDstreamgetvol(), 127);
    SNDrestore();
    EXPECT_EQ(SNDstreamtime(), SND_ESTOPPED);
    EXPECT_EQ(SNDstreamplay("x", 0), SND_ESTOPPED);
}

TEST_F(StreamTest, EighteenFilesQueuedOrStartedRefuseTheNext) {
    setup();
    const std::string f = stream("a.asf", PCM, tone(4 * CHUNK, 2, 1));
    ASSERT_EQ(play(f), 0);
    for (int i = 1; i < SNDSTREAM_MAXFILES; i++) ASSERT_EQ(play(f), 0) << i;
    EXPECT_EQ(play(f), SND_EQUEUE);
    EXPECT_EQ(play(f, 100), SND_EQUEUE);
    // Headers seen move files from queued to started: the sum still stands at 18.
    tick(30);
    EXPECT_EQ(play(f), SND_EQUEUE);
}

TEST_F(StreamTest, FilesOfOneFormatPlayOnWithoutARestart) {
    setup();
    const auto a = tone(3 * CHUNK + 100, 2, 1), b = tone(2 * CHUNK + 7, 2, 2);
    ASSERT_EQ(play(stream("a.asf", PCM, a)), 0);
    ASSERT_EQ(play(stream("b.asf", PCM, b)), 0);
    tick(25);
    const SNDHANDLE voice = iSNDstreamhandle();
    ASSERT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    playout();
    EXPECT_EQ(iSNDstreamhandle(), voice);
    EXPECT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    const auto heardnow = fromsound(heard());
    const auto both = joined({a, b});
    ASSERT_GE(heardnow.size(), both.size());
    EXPECT_EQ(head(heardnow, both.size()), both);
}

TEST_F(StreamTest, AFileOfAnotherRateDrainsAndStartsANewVoice) {
    setup();
    ASTREAMFORMAT slow = PCM;
    slow.rate = 11025;
    const auto a = tone(30 * CHUNK, 2, 1), b = tone(2 * 1102, 2, 3);
    ASSERT_EQ(play(stream("a.asf", PCM, a)), 0);
    ASSERT_EQ(play(stream("b.asf", slow, b)), 0);
    std::vector<uint8_t> states;
    std::vector<SNDHANDLE> handles;
    for (int i = 0; i < 800; i++) {
        tick();
        const uint8_t s = iSNDstreamstate();
        if (states.empty() || states.back() != s) {
            states.push_back(s);
            handles.push_back(iSNDstreamhandle());
        }
    }
    // Priming, playing the first file, draining, priming again, playing the second.
    EXPECT_EQ(states, (std::vector<uint8_t>{1, 2, 3, 1, 2}));
    ASSERT_EQ(handles.size(), 5u);
    EXPECT_NE(handles[4], handles[1]);
    // The first file was heard whole before the second started.
    const auto heardnow = fromsound(heard());
    EXPECT_EQ(head(heardnow, a.size()), a);
}

TEST_F(StreamTest, TheStreamVoiceIsNeverStolen) {
    // Effects at the highest priority that steals, as many as there are voices (the last
    // one steals the first): the stream voice keeps playing (a stolen one would leave the streamer playing nothing,
    // its list filling and every further file refused).
    BANKSPEC spec;
    spec.samples.push_back(dc(1000));
    spec.patches.push_back(tagged({section({{6, 101}})}));
    const int32_t slot = add(spec);
    ASSERT_GE(slot, 0);
    setup();
    ASSERT_EQ(play(stream("a.asf", PCM, tone(40 * CHUNK, 2, 1))), 0);
    tick(20);
    const SNDHANDLE voice = iSNDstreamhandle();
    ASSERT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    const int32_t fetched = iSNDstreaminfo().fetched;
    for (int i = 0; i < SND_VOICES; i++) EXPECT_GE(SoundTest::play(slot, 0), 0) << i;
    tick(30);
    EXPECT_EQ(iSNDstreamhandle(), voice);
    EXPECT_EQ(SNDfinished(voice), 0);
    EXPECT_GE(iSNDstreaminfo().fetched - fetched, 2);
}

TEST_F(StreamTest, AnUnderrunPlaysTheLastChunkOnceThenSilence) {
    setup();
    const auto a = tone(12 * CHUNK, 2, 4);
    ASSERT_EQ(play(stream("a.asf", PCM, a)), 0);
    tick(20);
    ASSERT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    // The service stops parsing: the list runs down to its last chunk, then silence.
    std::vector<int32_t> times;
    for (int i = 0; i < 300 && (times.empty() || times.back() > 0); i++) {
        tick(1, false);
        times.push_back(SNDstreamtime());
    }
    ASSERT_EQ(times.back(), 0);
    ASSERT_GE(times.size(), 2u);
    EXPECT_EQ(times[times.size() - 2], 1); // the last chunk, counted while it plays
    const int silent = 40;
    tick(silent, false);
    EXPECT_EQ(SNDstreamtime(), 0);
    playout();
    // The chunks fetched before the service stopped, silence, then the rest from the chunk
    // after the last one heard.
    const auto out = fromsound(heard());
    size_t k = 0; // frames heard before the silence: whole chunks
    while (k < out.size() && out[k] != 0) k++;
    ASSERT_EQ(k % (2 * CHUNK), 0u);
    ASSERT_EQ(head(out, k), head(a, k));
    size_t after = k;
    while (after < out.size() && out[after] == 0) after++;
    EXPECT_GE(after - k, static_cast<size_t>(2 * 208 * (silent - 1))); // 208 or 224 a tick
    const std::vector<int16_t> rest(a.begin() + static_cast<long>(k), a.end());
    EXPECT_EQ(
        head(std::vector<int16_t>(out.begin() + static_cast<long>(after), out.end()), rest.size()),
        rest);
}

TEST_F(StreamTest, AnEndChunkEndsSingleFileModeOnly) {
    const auto a = tone(4 * CHUNK, 2, 5);
    const std::string f = stream("a.asf", PCM, a);
    // Queue mode: the voice plays on, in silence, after the end chunk.
    const int32_t ends = SNDstreamendcount();
    setup();
    ASSERT_EQ(play(f), 0);
    playout();
    tick(50);
    EXPECT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    const SNDHANDLE queued = iSNDstreamhandle();
    EXPECT_EQ(SNDstreamendcount(), ends + 1);
    EXPECT_EQ(SNDfinished(queued), 0);
    SNDstreamrestore();

    // Single-file mode: the voice ends after the last data chunk.
    ASSERT_EQ(streamfile(cd, f.c_str()), 1);
    settle(); // the manual clock's ticks take no time: let the reader get there first
    EXPECT_EQ(SNDstreaminit(cd, 2, 100, 200000, 0), 2);
    ASSERT_GE(SNDstreamstart(10, -1), 0);
    const SNDHANDLE single = iSNDstreamhandle();
    int left = 500;
    while (!SNDfinished(single) && left-- > 0) tick();
    EXPECT_EQ(SNDfinished(single), 1);
    EXPECT_EQ(SNDstreamtime(), 0);
}

TEST_F(StreamTest, TopUpAnswers) {
    setup();
    // Whole file read: the reader is idle, so the answer comes at once.
    ASSERT_EQ(play(stream("short.asf", PCM, tone(3 * CHUNK, 2, 1))), 0);
    tick(20);
    ASSERT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    requesttopup(5000);
    EXPECT_EQ(toppedup(), 1);
    SNDstreamstop();
    tick(2);

    // A long file fills the ring and the reader waits for room.
    ASSERT_EQ(play(stream("long.asf", PCM, tone(200 * CHUNK, 2, 2))), 0);
    tick(20);
    ASSERT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
    ASSERT_EQ(streamwaiting(cd), 1);
    const int32_t buffered = SNDstreambuftime();
    ASSERT_GT(buffered, 100);
    // Enough is buffered: at once.
    requesttopup(buffered - 100);
    EXPECT_EQ(toppedup(), 1);
    // More than the ring holds: not topped up, answered by the next service since the
    // reader waits for room.
    requesttopup(60000);
    EXPECT_EQ(toppedup(), 0);
    tick();
    EXPECT_EQ(toppedup(), 1);
    // A stopped stream no longer has a top-up function: the coordinator answers itself.
    SNDstreamstop();
    requesttopup(60000);
    EXPECT_EQ(toppedup(), 1);
}

TEST_F(StreamTest, ALoopChunkReturnsToItsOffset) {
    setup();
    const auto a = tone(5 * CHUNK, 2, 6);
    ASSERT_EQ(play(stream("loop.asf", PCM, a, true)), 0);
    for (int i = 0; i < 3 * 5 * 10 + 100; i++) {
        tick();
        if (i > 30) {
            ASSERT_GT(SNDstreamtime(), 0) << "tick " << i;
        }
    }
    const auto out = fromsound(heard());
    const auto thrice = joined({a, a, a});
    ASSERT_GE(out.size(), thrice.size());
    EXPECT_EQ(head(out, thrice.size()), thrice);
}

// Streams the streamer cannot play stop with a log line, and the next file plays.
TEST_F(StreamTest, StreamsThatCannotBePlayedStopAndTheNextPlays) {
    std::vector<STREAMWRITE_Chunk> good;
    std::string error;
    ASSERT_TRUE(ASTREAM_Chunks(PCM, tone(3 * CHUNK, 2, 7), false, good, error));
    const auto with = [&](auto change) {
        auto c = good;
        change(c);
        return c;
    };
    struct CASE {
        const char *name;
        std::vector<STREAMWRITE_Chunk> chunks;
    };
    ASTREAMFORMAT none = PCM;
    none.cps = 0;
    const std::vector<CASE> cases = {
        {"a header longer than its room",
         with([](auto &c) { c[0].data += std::string(SNDSTREAM_HEADERROOM, '\xFC'); })},
        {"0 data chunks a second", with([&](auto &c) { c[0].data = ASTREAM_Header(none); })},
        {"a data chunk short of its frames", with([](auto &c) { c[3].data.resize(1000); })},
        {"an unknown chunk while priming", with([](auto &c) {
             c.insert(c.begin() + 2, {"XXXX", "1234"});
         })},
        {"a header that is not a patch", with([](auto &c) { c[0].data[0] = 'Q'; })},
        // The reader ends a damaged file early: the stream stops with it, and its queue
        // counts nothing the damaged file left behind.
        {"a damaged chunk head", with([](auto &c) {
             c.insert(c.begin() + 3, {std::string(4, '\xFF'), "abcd"});
         })},
    };
    setup();
    for (const CASE &t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(play(write("bad.asf", t.chunks)), 0);
        tick(40);
        EXPECT_EQ(iSNDstreamstate(), SNDSTREAM_IDLE);
        EXPECT_EQ(SNDstreamtime(), SND_ENOSTREAM);
        ASSERT_EQ(play(write("good.asf", good)), 0);
        tick(40);
        EXPECT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING);
        SNDstreamstop();
        tick();
    }
}

TEST_F(StreamTest, AnUnknownChunkWhilePlayingIsPassedOver) {
    setup();
    const auto a = tone(40 * CHUNK, 2, 8);
    std::vector<STREAMWRITE_Chunk> c;
    std::string error;
    ASSERT_TRUE(ASTREAM_Chunks(PCM, a, false, c, error));
    c.insert(c.begin() + 35, {"XXXX", "abcd"}); // well after the voice has started
    ASSERT_EQ(play(write("odd.asf", c)), 0);
    playout();
    EXPECT_EQ(head(fromsound(heard()), a.size()), a);
}

TEST_F(StreamTest, VolumesGoToTheVoiceAndAreRemembered) {
    setup();
    EXPECT_EQ(SNDstreamvol(90), 0);
    EXPECT_EQ(SNDstreamgetvol(), 90);
    ASSERT_EQ(play(stream("a.asf", PCM, tone(30 * CHUNK, 2, 1))), 0);
    tick(20);
    EXPECT_EQ(SNDstreamgetvol(), 90);
    EXPECT_EQ(SNDstreamautovol(10, 0), 0);
    tick(12);
    EXPECT_EQ(SNDstreamgetvol(), 0);
}

} // namespace
