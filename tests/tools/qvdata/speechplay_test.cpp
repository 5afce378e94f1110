// The speech bank played by the sound library: clips queued at their offsets on the real
// streamer play one after another, on the sound driver's null back end and the manual
// clock (the bank's stream header is one the sound library accepts).
#include "speech.h"

#include "../../lib/sndstreamfixture.h"
#include "pbp.h"

#include <fstream>

using namespace sndtest;

namespace {

int32_t clipoffset(const SPEECH_Bank &b, int32_t clip) {
    const auto *p = reinterpret_cast<const uint8_t *>(b.off.data()) + 3 * clip;
    return (p[0] << 16 | p[1] << 8 | p[2]) << 8;
}

TEST_F(StreamTest, SpeechClipsPlayAtTheirOffsets) {
    // Two clips of a tone, a quarter of a second each, and the pause.
    const std::vector<SPEECH_Line> lines = {
        {0, "", "", "", 0}, {1, "pbp", "one", "a.txt", 1}, {2, "pbp", "two", "a.txt", 2}};
    std::vector<std::vector<int16_t>> pcm(3);
    pcm[0].assign(4800, 0);
    pcm[1] = tone(4000, 1, 3);
    pcm[2] = tone(4000, 1, 5);
    const SPEECH_Bank bank = SPEECH_BuildBank(lines, pcm, 1);
    const std::string path = (dir / "zpbypdat.big").string();
    std::ofstream(path, std::ios::binary) << bank.big;
    setup();
    ASSERT_GT(clipoffset(bank, 2), clipoffset(bank, 1));
    ASSERT_EQ(play(path, clipoffset(bank, 1)), 0);
    ASSERT_EQ(play(path, clipoffset(bank, 2)), 0);
    tick(30);
    EXPECT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING) << "the clip's header was refused";
    playout();
    // The two clips were heard: the output carries about half a second of sound.
    const auto out = fromsound(heard());
    int loud = 0;
    for (int16_t s : out) loud += s > 500 || s < -500;
    EXPECT_GT(loud / heard().channels, 6000);
}

} // namespace
