// The CD streamer against generated chunk files: a consumer must see exactly the file's
// chunks in order, however the ring wraps, and every ring must end with one end answer.
#include "cdstream.h"
#include "fatal.h"
#include "mem.h"
#include "testutil.h"
#include "thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using qvtest::TempDir;
using qvtest::writefile;

namespace {

struct Chunk {
    std::string tag;
    std::string data;
    bool operator==(const Chunk &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Chunk &c) {
    return os << "'" << c.tag << "' +" << c.data.size();
}

// Data that tells chunks apart: its index and a pattern of its own.
std::string payload(int index, size_t size) {
    std::string d(size, '\0');
    for (size_t i = 0; i < size; i++)
        d[i] = static_cast<char>((index * 131 + i * 7 + (i >> 8)) & 0xFF);
    if (size >= 4) std::memcpy(d.data(), &index, 4);
    return d;
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// The stream file of the chunks; a chunk's length may be given wrong on purpose.
std::string framed(const std::vector<Chunk> &chunks) {
    std::string f;
    for (const Chunk &c : chunks)
        f += c.tag + le32(static_cast<uint32_t>(8 + c.data.size())) + c.data;
    return f;
}

// n chunks of sizes from 0 to most bytes, tagged with prefix and a number.
std::vector<Chunk> makechunks(int n, size_t most, const std::string &prefix = "Ab", int first = 0) {
    std::vector<Chunk> chunks;
    uint32_t seed = 12345u + static_cast<uint32_t>(first);
    for (int i = first; i < first + n; i++) {
        seed = seed * 1103515245u + 12345u;
        const size_t size = (seed >> 8) % (most + 1);
        char tag[8];
        std::snprintf(tag, sizeof tag, "%s%02d", prefix.c_str(), i % 100);
        chunks.push_back({std::string(tag, 4), payload(i, size)});
    }
    return chunks;
}

int32_t offsetof_chunk(const std::vector<Chunk> &chunks, size_t k) {
    int32_t at = 0;
    for (size_t i = 0; i < k; i++) at += static_cast<int32_t>(8 + chunks[i].data.size());
    return at;
}

Chunk copyof(const STREAMCHUNK *c) {
    const char *p = reinterpret_cast<const char *>(c);
    return {std::string(p, 4), std::string(p + 8, streamchunklength(c) - 8)};
}

// The next chunk, waiting for it; STREAM_END at the end (and when nothing comes at all).
STREAMCHUNK *nextchunk(CDSTREAM *s) {
    for (int idle = 0; idle < 20000; idle++) {
        if (STREAMCHUNK *c = getstreamchunk(s)) return c;
        threadsleep(idle < 100 ? 0 : 1);
    }
    ADD_FAILURE() << "no chunk and no end came";
    return STREAM_END;
}

// Every chunk up to the end marker, each released at once.
std::vector<Chunk> drain(CDSTREAM *s) {
    std::vector<Chunk> got;
    while (STREAMCHUNK *c = nextchunk(s)) {
        if (c == STREAM_END) break;
        got.push_back(copyof(c));
        releasestreamchunk(s, c);
    }
    return got;
}

// Waits until the condition holds (the reader runs in real time): five thousand rounds and
// thirty seconds at most, a bound that only ends a wait for what never comes (a loaded
// machine gives the reader its turns late).
template <typename Pred> bool eventually(Pred pred) {
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < 5000 || std::chrono::steady_clock::now() < giveup; i++) {
        if (pred()) return true;
        threadsleep(1);
    }
    return pred();
}

// A primary stream made by the caller, so that its report flag can be off.
CDSTREAM *quietstream(int32_t buffersize, int32_t readsize) {
    auto *record = static_cast<CDSTREAM *>(
        reservememadr("CDSTREAM", static_cast<int32_t>(cdstreamrecordsize()), 0));
    std::memset(static_cast<void *>(record), 0, cdstreamrecordsize());
    record->buffer = static_cast<uint8_t *>(reservememadr("CDBUFFER", buffersize, 0));
    record->blockcount = STREAM_DEFAULTBLOCKS;
    EXPECT_EQ(initcdstream(record, buffersize, readsize, 0), 1);
    return record;
}

class Streamer : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override {
        if (CDSTREAM *p = primarycdstream.load()) delstream(p);
    }
    std::string file(const std::string &name, const std::vector<Chunk> &chunks) {
        writefile(dir / name, framed(chunks));
        return (dir / name).string();
    }
    TempDir dir;
};

} // namespace

TEST_F(Streamer, ConsumerSeesEveryChunkInOrderAcrossWraps) {
    const std::vector<Chunk> chunks = makechunks(300, 20000);
    const std::string f = file("long.str", chunks);
    // Read sizes below, at and above the disk block; a ring that is no multiple of it.
    const struct {
        int32_t ring, read;
    } cases[] = {{0x10000, 4096}, {0x10000, 0x4000}, {0x10000, 0x8000}, {40000, 0x10000}};
    for (const auto &c : cases) {
        CDSTREAM *s = newcdstream(c.ring, c.read, 0);
        ASSERT_EQ(streamfile(s, f.c_str()), 1);
        // The consumer takes up to three chunks that are there and gives them back, every
        // other time newest first; it never waits while it holds any.
        std::vector<Chunk> got;
        STREAMCHUNK *ch;
        for (int batch = 0; (ch = nextchunk(s)) != STREAM_END; batch++) {
            std::vector<STREAMCHUNK *> held{ch};
            while (held.size() < 3 && (ch = getstreamchunk(s)) && ch != STREAM_END)
                held.push_back(ch);
            for (STREAMCHUNK *h : held) got.push_back(copyof(h));
            if (batch % 2) std::reverse(held.begin(), held.end());
            for (STREAMCHUNK *h : held) releasestreamchunk(s, h);
            if (ch == STREAM_END) break;
        }
        EXPECT_EQ(got, chunks) << "ring " << c.ring << " read " << c.read;
        EXPECT_EQ(getstreamchunk(s), nullptr) << "one end answer only";
        EXPECT_EQ(streamfinished(s, STREAM_END), 1);
        EXPECT_TRUE(eventually([&] { return streamfinished(s, nullptr) == 1; }));
        EXPECT_EQ(streambuffered(s), 0);
        delstream(s);
    }
}

TEST_F(Streamer, ChunkOfHalfTheRingIsTheLargest) {
    const Chunk small{"head", "abc"};
    const Chunk half{"half", payload(1, 0x8000 - 8)};
    CDSTREAM *s = newcdstream(0x10000, 0x4000, 0);
    streamfile(s, file("half.str", {small, half, small}).c_str());
    EXPECT_EQ(drain(s), (std::vector<Chunk>{small, half, small}));
    delstream(s);

    // Refused heads: one byte over half the ring, shorter than a head, a tag that reads as
    // a ring marker; and a file cut inside a chunk. A damaged file ends the stream there,
    // with or without reports (a music file flipped in its middle once ended the program
    // from the reader's thread): the chunks before it, then the end, the file named.
    std::string over =
        framed({small}) + "over" + le32(0x8001) + payload(2, 0x8001 - 8) + framed({small});
    std::string shorthead = framed({small}) + "shrt" + le32(7) + std::string(20, 'x');
    std::string markertag =
        framed({small}) + std::string("\xFF\xFF\xFF\xFF", 4) + le32(12) + "abcd";
    std::string cut = framed({small, half}).substr(0, 0x4000 + 100);
    for (const std::string &bytes : {over, shorthead, markertag, cut}) {
        for (const int report : {0, 1}) {
            writefile(dir / "bad.str", bytes);
            ::testing::internal::CaptureStderr();
            CDSTREAM *q = report ? newcdstream(0x10000, 0x4000, 0) : quietstream(0x10000, 0x4000);
            streamfile(q, (dir / "bad.str").c_str());
            EXPECT_EQ(drain(q), std::vector<Chunk>{small});
            EXPECT_EQ(streamfailed(q), 1);
            EXPECT_TRUE(eventually([&] { return streamidle() == 1; }));
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("bad.str"), std::string::npos) << said;
            EXPECT_NE(said.find("the stream ends there"), std::string::npos) << said;
            // A sound file opened after it reads to its end and is not failed.
            streamfile(q, file("good.str", {small, half}).c_str());
            EXPECT_EQ(drain(q), (std::vector<Chunk>{small, half}));
            EXPECT_EQ(streamfailed(q), 0);
            delstream(q);
        }
    }
}

TEST_F(Streamer, RingsTooSmallForTheDiskBlocks) {
    const std::string f = file("tiny.str", {{"tiny", "x"}});
    // 24 KB holds one 16 KB disk block but not two: the file is refused and the ring ends.
    CDSTREAM *s = newcdstream(0x6000, 0x4000, 0);
    streamfile(s, f.c_str());
    EXPECT_EQ(nextchunk(s), STREAM_END);
    delstream(s);
    EXPECT_EXIT(
        {
            CDSTREAM *t = newcdstream(0x2000, 0x4000, 0);
            streamfile(t, f.c_str());
            nextchunk(t);
        },
        ::testing::ExitedWithCode(1),
        "Stream buffer too small \\(8192\\) for a disk block \\(16384\\)");
}

TEST_F(Streamer, OutOfOrderReleasesFreeOnlyUpToTheOldestChunk) {
    std::vector<Chunk> chunks;
    for (int i = 0; i < 40; i++) chunks.push_back({"bulk", payload(i, 8000)});
    CDSTREAM *s = newcdstream(0x10000, 0x4000, 0);
    streamfile(s, file("bulk.str", chunks).c_str());
    ASSERT_TRUE(eventually([&] { return streamwaiting(s) == 1; }));
    std::vector<STREAMCHUNK *> held;
    while (STREAMCHUNK *c = getstreamchunk(s)) held.push_back(c);
    ASSERT_GE(held.size(), 3u);
    const size_t first = held.size();
    // Everything but the oldest goes back: the reader still has no room.
    for (size_t i = held.size() - 1; i >= 1; i--) releasestreamchunk(s, held[i]);
    releasestreamchunk(s, held[1]); // a second release of a chunk is ignored
    threadsleep(20);
    EXPECT_EQ(getstreamchunk(s), nullptr);
    EXPECT_EQ(streamwaiting(s), 1);
    releasestreamchunk(s, held[0]);
    std::vector<Chunk> got;
    for (size_t i = 0; i < first; i++) got.push_back(chunks[i]);
    for (const Chunk &c : drain(s)) got.push_back(c);
    EXPECT_EQ(got, chunks);
    delstream(s);
}

TEST_F(Streamer, SeekRewindAndLoad) {
    const std::vector<Chunk> chunks = makechunks(120, 6000);
    const std::string f = file("seek.str", chunks);
    const auto from = [&](size_t k) {
        return std::vector<Chunk>(chunks.begin() + static_cast<long>(k), chunks.end());
    };
    CDSTREAM *s = newcdstream(0x10000, 0x4000, 0);

    // Loaded: every ring empty and the reader idle until told to read.
    ASSERT_EQ(loadstreamfile(s, f.c_str()), 1);
    EXPECT_EQ(streamidle(), 1);
    EXPECT_EQ(streambuffered(s), 0);
    threadsleep(10);
    EXPECT_EQ(getstreamchunk(s), nullptr);
    EXPECT_EQ(streamfinished(s, nullptr), 1);
    seekstream(s, offsetof_chunk(chunks, 37)); // not on a block boundary
    EXPECT_EQ(drain(s), from(37));

    // Rewound while the reader waits for room: only the chunks from the offset come.
    streamfile(s, f.c_str());
    ASSERT_TRUE(eventually([&] { return streamwaiting(s) == 1; }));
    ASSERT_EQ(rewindstream(s, offsetof_chunk(chunks, 90)), 1);
    EXPECT_EQ(drain(s), from(90));

    // A seek while reading: chunks taken before the reader turns round are a run of the
    // old ones; from the seek on come exactly the chunks from the offset.
    restartstreamfile(s, f.c_str());
    ASSERT_TRUE(eventually([&] { return streamwaiting(s) == 1; }));
    seekstream(s, offsetof_chunk(chunks, 5));
    const std::vector<Chunk> got = drain(s), tail = from(5);
    ASSERT_GE(got.size(), tail.size());
    const auto turn = static_cast<long>(got.size() - tail.size());
    EXPECT_EQ(std::vector<Chunk>(got.begin(), got.begin() + turn),
              std::vector<Chunk>(chunks.begin(), chunks.begin() + turn));
    EXPECT_EQ(std::vector<Chunk>(got.begin() + turn, got.end()), tail);
    delstream(s);
}

// A clip of the speech bank ends in a chunk without data, after which the reader goes idle:
// the stream is not finished while that chunk waits for the consumer, who may have looked
// for a chunk just before the reader made it.
TEST_F(Streamer, AnEndChunkLeftByTheIdleReaderIsNotTheEndOfTheStream) {
    const Chunk data{"SCDl", payload(1, 300)}, end{"SCEl", ""}, next{"SCDl", payload(2, 40)};
    const std::string f = file("clip.str", {data, end, next});
    CDSTREAM *s = newcdstream(0x10000, 0x4000, 0);
    ASSERT_EQ(loadstreamfile(s, f.c_str()), 1);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        seekstream(s, 0);
        ASSERT_TRUE(eventually([&] { return streamidle() == 1; }));
        STREAMCHUNK *c = getstreamchunk(s);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c, STREAM_END);
        EXPECT_EQ(copyof(c), data);
        releasestreamchunk(s, c);
        EXPECT_EQ(streambuffered(s), 0);
        EXPECT_EQ(streamfinished(s, nullptr), 0) << "the end chunk is still to come";
        c = getstreamchunk(s);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c, STREAM_END);
        EXPECT_EQ(copyof(c), end);
        releasestreamchunk(s, c);
        EXPECT_EQ(getstreamchunk(s), nullptr);
        EXPECT_EQ(streamfinished(s, nullptr), 1);
    }
    delstream(s);
}

TEST_F(Streamer, SecondaryRingsGetTheirChunksAndEachEndsOnce) {
    std::vector<Chunk> chunks;
    const std::vector<Chunk> sound = makechunks(60, 9000, "AU");
    std::vector<Chunk> video = makechunks(60, 9000, "VI", 100);
    video[10].data = payload(7, 0x4000 - 8); // half the secondary ring
    for (size_t i = 0; i < 60; i++) {
        chunks.push_back(sound[i]);
        chunks.push_back(video[i]);
    }
    CDSTREAM *p = newcdstream(0x10000, 0x4000, 0);
    CDSTREAM *v = newseccdstream(0x56490000u, 0xFFFF0000u, 0x8000, 0); // "VI.."
    streamfile(p, file("movie.str", chunks).c_str());
    std::vector<Chunk> gotsound, gotvideo;
    int ends[2] = {0, 0};
    for (int idle = 0; (ends[0] == 0 || ends[1] == 0) && idle < 20000; idle++) {
        CDSTREAM *rings[2] = {p, v};
        std::vector<Chunk> *into[2] = {&gotsound, &gotvideo};
        for (int r = 0; r < 2; r++) {
            if (ends[r]) {
                EXPECT_EQ(getstreamchunk(rings[r]), nullptr) << "ring " << r << " ended twice";
                continue;
            }
            STREAMCHUNK *c = getstreamchunk(rings[r]);
            if (c == STREAM_END) {
                ends[r]++;
            } else if (c) {
                into[r]->push_back(copyof(c));
                releasestreamchunk(rings[r], c);
                idle = 0;
            }
        }
        threadsleep(idle < 100 ? 0 : 1);
    }
    EXPECT_EQ(gotsound, sound);
    EXPECT_EQ(gotvideo, video);
    EXPECT_EQ(ends[0], 1);
    EXPECT_EQ(ends[1], 1);

    // A missing file ends every ring too, and the streamer goes on with the next file.
    streamfile(p, (dir / "missing.str").c_str());
    EXPECT_EQ(nextchunk(p), STREAM_END);
    EXPECT_EQ(nextchunk(v), STREAM_END);
    streamfile(p, file("after.str", {sound[0], video[0]}).c_str());
    EXPECT_EQ(drain(p), (std::vector<Chunk>{sound[0]}));
    EXPECT_EQ(drain(v), (std::vector<Chunk>{video[0]}));
    delstream(v);
    delstream(p);
}

TEST_F(Streamer, PiecesAppendedFilesAndTruncation) {
    const Chunk end{"SCEl", ""};
    const std::vector<Chunk> one = makechunks(10, 3000, "On");
    const std::vector<Chunk> two = makechunks(10, 3000, "Tw", 50);
    std::vector<Chunk> pieces = one;
    pieces.push_back(end);
    pieces.insert(pieces.end(), two.begin(), two.end());
    CDSTREAM *s = newcdstream(0x10000, 0x4000, 0);

    // An end chunk sends the reader idle; continuing from after it reads the next piece.
    streamfile(s, file("pieces.str", pieces).c_str());
    std::vector<Chunk> got;
    for (size_t i = 0; i <= one.size(); i++) {
        STREAMCHUNK *c = nextchunk(s);
        ASSERT_NE(c, STREAM_END);
        got.push_back(copyof(c));
        releasestreamchunk(s, c);
    }
    EXPECT_EQ(got.back(), end);
    EXPECT_TRUE(eventually([&] { return streamfinished(s, getstreamchunk(s)) == 1; }));
    continuestream(s, offsetof_chunk(pieces, one.size() + 1));
    EXPECT_EQ(drain(s), two);

    // An appended file is read on into the same ring, with one end after the last. It is
    // queued while the first still fills the ring, so that it is there at its end.
    const std::vector<Chunk> big = makechunks(40, 8000, "Bi");
    const std::string a = file("a.str", big), b = file("b.str", two);
    streamfile(s, a.c_str());
    ASSERT_TRUE(eventually([&] { return streamwaiting(s) == 1; }));
    appendstreamfile(s, b.c_str());
    std::vector<Chunk> both = big;
    both.insert(both.end(), two.begin(), two.end());
    EXPECT_EQ(drain(s), both);
    EXPECT_EQ(getstreamchunk(s), nullptr);

    // A file cut inside its last chunk gives the whole chunks before it, then the end.
    std::string cut = framed(one);
    cut.resize(cut.size() - 5);
    writefile(dir / "cut.str", cut);
    streamfile(s, (dir / "cut.str").c_str());
    EXPECT_EQ(drain(s), std::vector<Chunk>(one.begin(), one.end() - 1));
    delstream(s);
}

TEST_F(Streamer, CommandBlocksAndMisuse) {
    EXPECT_EQ(streamidle(), 1);
    EXPECT_EQ(streamfilequiet(nullptr, "x"), 0);
    EXPECT_EQ(seekstreamquiet(nullptr, 0), 0);
    EXPECT_EQ(purgestream(nullptr), 0);
    EXPECT_EXIT(streamfile(nullptr, "x"), ::testing::ExitedWithCode(1),
                "purgestartstream - STREAM HAS NOT BEEN INITIALIZED \\(initstream\\)");
    EXPECT_EXIT(seekstream(nullptr, 0), ::testing::ExitedWithCode(1),
                "startstream - STREAM HAS NOT BEEN INITIALIZED \\(initstream\\)");
    EXPECT_EXIT(delstream(nullptr), ::testing::ExitedWithCode(1),
                "delstream - STREAM HAS NOT BEEN INITIALIZED");
    EXPECT_EXIT(getstreamchunk(nullptr), ::testing::ExitedWithCode(1),
                "getstreamchunk - STREAM POINTER IS NULL.");
    EXPECT_EXIT(setstreamblocks(0), ::testing::ExitedWithCode(1),
                "setstreamblocks - ILLEGAL NUMBER OF BLOCKS SET \\(0\\)");

    setstreamblocks(3);
    CDSTREAM *s = newcdstream(0x10000, 0x4000, 0);
    setstreamblocks(STREAM_DEFAULTBLOCKS);
    EXPECT_EQ(streamblocksfree(3), 1);
    EXPECT_EQ(streamblocksfree(4), 0);
    EXPECT_EQ(initcdstream(s, 0x10000, 0x4000, 0), 0) << "one primary at a time";
    EXPECT_EXIT(initcdstream(s, 0x10000, 0x4000, 1), ::testing::ExitedWithCode(1),
                "initstream - STREAM HAS NOT BEEN DEINITIALIZED \\(delstream\\)");
    CDSTREAM *v = newseccdstream(1, 0xFF, 0x8000, 0);
    delstream(v);
    EXPECT_EXIT(delstream(v), ::testing::ExitedWithCode(1), "delstream - STREAM NOT FOUND");
    delstream(s);
    EXPECT_EQ(primarycdstream.load(), nullptr);
}
