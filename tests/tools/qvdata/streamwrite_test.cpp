// Stream files written by the builder's writer, read back through the CD streamer.
#include "fatal.h"
#include "mem.h"
#include "streamwrite.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvtest::readfile;
using qvtest::TempDir;

namespace {

// Multiplying by 13 alone would repeat every 256 bytes; adding i >> 8 shifts each block by one, so
// byte 256 is seed + 1 where byte 0 is seed, and data misplaced by a whole block shows.
std::string data(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i++) s[i] = static_cast<char>(seed + i * 13 + (i >> 8));
    return s;
}

class StreamWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        // The count outlives a test, so each one starts it from zero.
        fatalreports.store(0);
    }
    TempDir dir;
};

} // namespace

TEST_F(StreamWriter, Framing) {
    std::string file, error;
    ASSERT_TRUE(STREAMWRITE_Layout({{"Ab12", "xyz"}, {STREAMWRITE_ENDTAG, ""}}, file, error))
        << error;
    // The size is little-endian and counts its own 8-byte header: 8 + 3 gives 0x0b, and a bare end
    // tag gives 8. The explicit 19 keeps the embedded zero bytes in the string.
    EXPECT_EQ(file, std::string("Ab12\x0b\0\0\0xyzSCEl\x08\0\0\0", 19));
    // The string still holds the 19 bytes from above, so this also shows that old output is
    // replaced.
    EXPECT_TRUE(STREAMWRITE_Layout({}, file, error));
    EXPECT_EQ(file, "");

    // Tags of three and five characters, then four-byte tags that read as -1, -2 and -3.
    const char *const refused[] = {"abc", "abcde", "\xFF\xFF\xFF\xFF", "\xFE\xFF\xFF\xFF",
                                   "\xFD\xFF\xFF\xFF"};
    for (const char *tag : refused) {
        EXPECT_FALSE(STREAMWRITE_Layout({{"good", "1"}, {tag, "2"}}, file, error)) << tag;
        EXPECT_NE(error.find("chunk 1"), std::string::npos) << error;
    }
    EXPECT_EQ(STREAMWRITE_RingSize({{"tiny", "x"}}), 0x10000);
    // Twice the largest framed chunk, 50000 + 8, once that exceeds the 64 KB minimum.
    EXPECT_EQ(STREAMWRITE_RingSize({{"tiny", "x"}, {"huge", std::string(50000, 'h')}}), 2 * 50008);
}

TEST_F(StreamWriter, FilesReadBackChunkByChunk) {
    std::vector<STREAMWRITE_Chunk> chunks;
    for (int i = 0; i < 40; i++) {
        char tag[5];
        std::snprintf(tag, sizeof tag, "Sn%02d", i);
        // Sizes vary from 0 (i = 0) to below 9000.
        chunks.push_back({tag, data(static_cast<size_t>(i * 997 % 9000), i)});
        if (i == 19) chunks.push_back({STREAMWRITE_ENDTAG, ""}); // two pieces
    }
    chunks.push_back({"Bigg", data(40000, 3)}); // needs a ring above 64 KB
    chunks.push_back({STREAMWRITE_ENDTAG, ""});
    const auto file = dir / "music.str";
    ASSERT_TRUE(STREAMWRITE_Write(file, chunks));
    std::string bytes, error;
    ASSERT_TRUE(STREAMWRITE_Layout(chunks, bytes, error));
    EXPECT_EQ(readfile(file), bytes);

    // The check sees a chunk that differs, a missing chunk and one too many.
    std::vector<STREAMWRITE_Chunk> other = chunks;
    // Chunk 7 has 6979 bytes; one flipped bit leaves its tag and size alone.
    other[7].data[3] ^= 1;
    EXPECT_FALSE(STREAMWRITE_Check(file, other, error));
    EXPECT_NE(error.find("chunk 7"), std::string::npos) << error;
    other = chunks;
    other.push_back({"more", ""});
    EXPECT_FALSE(STREAMWRITE_Check(file, other, error));
    other = chunks;
    // Index 30 is Sn29, since the end tag at index 20 shifts the later chunks by one.
    other.erase(other.begin() + 30);
    EXPECT_FALSE(STREAMWRITE_Check(file, other, error));
    EXPECT_TRUE(STREAMWRITE_Check(file, chunks, error)) << error;
}

TEST_F(StreamWriter, EmptyStreamAndPlainEnd) {
    ASSERT_TRUE(STREAMWRITE_Write(dir / "empty.str", {}));
    // No end tag closes this list.
    ASSERT_TRUE(STREAMWRITE_Write(dir / "plain.str", {{"one ", "1"}, {"two ", "22"}}));
}
