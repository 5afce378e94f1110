// Packed data: headers, the four decoders on hand-made streams, damaged streams, and the
// loading of packed and plain files.
#include "crc.h"
#include "fileio.h"
#include "fatal.h"
#include "loadfile.h"
#include "mem.h"
#include "pack.h"
#include "packbytes.h"
#include "testutil.h"
#include "unpack.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qvtest;

// The two members are separate evidence. The result is what the decoder returned, while out gets
// its length from the header before decoding starts and is filled with zeros by resize, so its
// length does not tell how many bytes were written. A check for success has to look at the result
// as well.
struct Decoded {
    int32_t result;
    Bytes out;
};

// Decodes into a buffer of exactly the stated size, so that AddressSanitizer sees any
// write past it.
Decoded decode(const Bytes &packed, int32_t (*decoder)(const void *, int32_t, void *)) {
    Decoded d;
    // When unpacksize does not accept the header it gives 0; out is then empty and the decoder has
    // no room for even one byte.
    d.out.resize(
        static_cast<size_t>(unpacksize(packed.data(), static_cast<int32_t>(packed.size()))));
    d.result = decoder(packed.data(), static_cast<int32_t>(packed.size()), d.out.data());
    return d;
}

// Has the signature that decode asks for, so the same stream can go through unpackquiet, which
// chooses a decoder from the header, or straight to one decoder.
int32_t unpackquietfn(const void *p, int32_t n, void *o) { return unpackquiet(p, n, o); }

// With fatalreports at 0 a report is written to stderr and the call returns, so a test can go on
// to check the result. TearDown stores 1 rather than the value it found, so the setting does not
// carry over to the next test.
class QuietReports : public ::testing::Test {
  protected:
    void SetUp() override { fatalreports.store(0); }
    void TearDown() override { fatalreports.store(1); }
};

} // namespace

// packheader returns the length of the header itself, 5 or 8, and stores the unpacked size through
// its last argument. The size is read with the highest byte first: 01 02 03 gives 0x010203. In the
// long form three bytes are skipped before it, so AA BB CC do not count and 00 00 07 gives 7.
TEST(PackHeader, ShortAndLongFormsAndMarkers) {
    const Bytes shortform = bytes({0x10, 0xFB, 0x01, 0x02, 0x03});
    const Bytes longform = bytes({0x11, 0xFB, 0xAA, 0xBB, 0xCC, 0x00, 0x00, 0x07});
    // The second byte is 0x32 here instead of 0xFB and the header is still accepted; 00 01 00
    // gives 256.
    const Bytes altmarker = bytes({0x4A, 0x32, 0x00, 0x01, 0x00});
    int32_t size = -1;
    EXPECT_EQ(packheader(shortform.data(), 5, &size), 5);
    EXPECT_EQ(size, 0x010203);
    EXPECT_EQ(packheader(longform.data(), 8, &size), 8);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(unpacksize(longform.data(), 8), 7);
    EXPECT_EQ(unpacksize(altmarker.data(), 5), 256);
    EXPECT_EQ(unpacksize(longform.data(), 7), 0) << "a header cut short is no header";
    EXPECT_EQ(unpacksize(nullptr, 8), 0);
}

TEST(PackHeader, BytesThatAreNotPackedDataGiveZero) {
    // A unit-file archive, an unknown code that merely looks packed, a wrong marker, and
    // plain text: 0 each, and the program goes on.
    for (const Bytes &b :
         {bytes({0xC0, 0xFB, 0, 0, 9}), bytes({0x12, 0xFB, 0, 0, 9}), bytes({0x7E, 0xFB, 0, 0, 9}),
          bytes({0x10, 0xFC, 0, 0, 9}), text("hello world")})
        EXPECT_EQ(unpacksize(b.data(), static_cast<int32_t>(b.size())), 0) << int(b[0]);
}

// A copy takes its bytes from output already written, and its count may be larger than its
// distance. It then reads bytes that the same copy has just produced, so the order of copying
// matters: at distance 1, one 'x' and a copy of 5 give six of them.
TEST(Unpack, WindowCopyVectors) {
    struct Case {
        const char *what;
        Bytes packed;
        std::string expect;
    };
    // The stated sizes add up from the commands. The third case is 4 literals, 8 copied bytes and
    // 3 closing literals, which makes 15. The fourth is 2 literals and 300 copied bytes, which
    // makes 302 (0x012E), or "ab" 151 times.
    const Case cases[] = {
        {"distance 1, count 5 repeats the last byte",
         bytes({0x10, 0xFB, 0, 0, 6, 0x09, 0x00, 'x', 0xFC}), "xxxxxx"},
        {"size 0 and the end command", bytes({0x10, 0xFB, 0, 0, 0, 0xFC}), ""},
        {"literal run, 3-byte copy, end with 3 literals",
         bytes({0x10, 0xFB, 0, 0, 15, 0xE0, 'a', 'b', 'c', 'd', 0x84, 0x00, 0x03, 0xFF, 'x', 'y',
                'z'}),
         "abcdabcdabcdxyz"},
        {"4-byte copy of 300 bytes at distance 2 after 2 literals",
         bytes({0x10, 0xFB, 0x00, 0x01, 0x2E, 0xC6, 0x00, 0x01, 0x27, 'a', 'b', 0xFC}),
         [] {
             std::string s;
             for (int k = 0; k < 151; k++) s += "ab";
             return s;
         }()},
        {"long header form", bytes({0x11, 0xFB, 9, 9, 9, 0, 0, 2, 0xFE, 'o', 'k'}), "ok"},
    };
    for (const Case &c : cases) {
        // Each stream is decoded twice, once with the decoder chosen from the header and once by
        // unpackref directly. Equal output shows that the choice led to the same decoding, for the
        // long header too.
        const Decoded viaunpack = decode(c.packed, unpackquietfn);
        const Decoded direct = decode(c.packed, unpackref);
        EXPECT_EQ(viaunpack.result, static_cast<int32_t>(c.expect.size())) << c.what;
        EXPECT_EQ(std::string(viaunpack.out.begin(), viaunpack.out.end()), c.expect) << c.what;
        EXPECT_EQ(direct.out, viaunpack.out) << c.what;
    }
}

TEST(Unpack, RunLengthVectors) {
    // 0x45 followed by 0x20 stands for five bytes of 0x20, and the input may stop there: the
    // output is full, and this format has no end command in the stream.
    const Decoded spaces = decode(bytes({0x4A, 0xFB, 0, 0, 5, 0x45, 0x20}), unpackrle);
    EXPECT_EQ(spaces.result, 5);
    EXPECT_EQ(spaces.out, text("     "));
    // Fill byte 0 at the start, a new fill, the fill again, shared high halves, literals.
    const Decoded mixed = decode(bytes({0x4A, 0xFB, 0, 0, 14, 0x82, 0x43, '-', 0x81, 0xC5, 'A',
                                        0x23, 0x4F, 0x03, 'x', 'y', 'z'}),
                                 unpackrle);
    EXPECT_EQ(mixed.result, 14);
    // The parts are 2 zeros, 3 dashes, 1 more dash, 5 bytes with a shared high half and 3
    // literals, 14 in all. The five start with 'A' (0x41); the halves 2, 3, 4 and F of the next
    // two bytes each take its high half 4 and become 42 43 44 4F, "BCDO".
    EXPECT_EQ(mixed.out, Bytes({0, 0}) + text("----ABCDOxyz"));
}

TEST(Unpack, HuffmanVectorsAndSums) {
    // Escape 00; two 1-bit codes (00 -> 0, 01 -> 1); data 1 1 1; escape, 4, end bit.
    const Bytes stream = bytes({0x00, 0xD2, 0x74, 0x80});
    struct Case {
        Bytes header;
        Bytes expect;
    };
    // The same stream serves each header and decodes to 1 1 1 before any sum. 32 FB replaces each
    // byte by the running sum, 1 2 3, and 34 FB sums that result once more, 1 3 6. The 33 FB
    // header is the long form, so 7 7 7 is skipped and the size is 3.
    const Case cases[] = {
        {bytes({0x30, 0xFB, 0, 0, 3}), bytes({1, 1, 1})},
        {bytes({0x32, 0xFB, 0, 0, 3}), bytes({1, 2, 3})},
        {bytes({0x34, 0xFB, 0, 0, 3}), bytes({1, 3, 6})},
        // The sums apply only with the exact first bytes 32 FB and 34 FB.
        {bytes({0x33, 0xFB, 7, 7, 7, 0, 0, 3}), bytes({1, 1, 1})},
        {bytes({0x34, 0x32, 0, 0, 3}), bytes({1, 1, 1})},
    };
    for (const Case &c : cases) {
        const Decoded d = decode(c.header + stream, unpackhuff);
        EXPECT_EQ(d.result, 3) << int(c.header[0]);
        EXPECT_EQ(d.out, c.expect) << int(c.header[0]);
        // Goes through the header's choice of decoder as well, so 33 FB and 34 32 must be
        // recognised there and must also leave the sums out.
        EXPECT_EQ(decode(c.header + stream, unpackquietfn).out, c.expect);
    }
    // Empty data: the escape and the end alone.
    EXPECT_EQ(decode(bytes({0x30, 0xFB, 0, 0, 0, 0x00, 0xD2, 0x24, 0x00}), unpackhuff).result, 0);
}

TEST(Unpack, HuffmanRepeatAndEscapedLiteral) {
    // Escape 00, codes 0 -> escape, 1 -> 'A' (0x41 is the 0x41-th value after 00).
    // Data: 'A', escape 5 (one more 'A'), escape 4 0 and byte 00, escape 4 1 (end).
    // Bits: 00000000 110 100 00001000100 1 0101 0100 0 00000000 0100 1
    const Bytes packed = bytes({0x30, 0xFB, 0, 0, 3, 0x00, 0xD0, 0x22, 0x55, 0x00, 0x09});
    const Decoded d = decode(packed, unpackhuff);
    EXPECT_EQ(d.result, 3);
    // The first 'A' comes from its code and the second from the repeat. The last byte equals the
    // escape value, whose code already means escape, so it is written as an escaped literal.
    EXPECT_EQ(d.out, bytes({'A', 'A', 0}));
}

// An entry may refer to an earlier one, so one code can unfold several levels deep: 82 is 81 and a
// space, 81 is 80 and 'e', and 80 is "th", which gives "the ". The output is 4 bytes from 82, then
// "cat " for 4, 81 for 3 and the literal 80 for 1, 12 in all. The clue byte 01 announces a
// literal, or the end when 00 follows.
TEST(Unpack, ByteDecoderOfBytePairs) {
    // Clue 01; 80 = "th", 81 = 80 'e', 82 = 81 ' '; data "the cat the" and a literal 80.
    const Bytes packed =
        bytes({0x46, 0xFB, 0,   0,    12,  0x01, 3,   0x80, 't',  'h',  0x81, 0x80, 'e',
               0x82, 0x81, ' ', 0x82, 'c', 'a',  't', ' ',  0x81, 0x01, 0x80, 0x01, 0x00});
    const Decoded d = decode(packed, unpackbtree);
    EXPECT_EQ(d.result, 12);
    EXPECT_EQ(d.out, text("the cat the\x80"));
}

// A damaged stream must give 0 even when part of it decodes well. For example, one literal and a
// copy of 5 make 6 bytes: with a stated size of 2 the copy runs past the buffer, and with a stated
// size of 7 the end comes one byte early. Both are failures, so the output has to match the stated
// size exactly.
TEST(Unpack, DamagedStreamsFailWithinBounds) {
    struct Case {
        const char *what;
        Bytes packed;
    };
    const Case cases[] = {
        {"copy from before the output", bytes({0x10, 0xFB, 0, 0, 5, 0x08, 0x00, 0xFC})},
        {"copy past the stated size", bytes({0x10, 0xFB, 0, 0, 2, 0x09, 0x00, 'x', 0xFC})},
        {"end before the stated size", bytes({0x10, 0xFB, 0, 0, 7, 0x09, 0x00, 'x', 0xFC})},
        {"command cut short", bytes({0x10, 0xFB, 0, 0, 6, 0x09})},
        {"no end command", bytes({0x10, 0xFB, 0, 0, 4, 0xE0, 'a', 'b', 'c', 'd'})},
        {"literals past the input", bytes({0x10, 0xFB, 0, 0, 3, 0xFF, 'a'})},
        {"far copy past the output",
         bytes({0x10, 0xFB, 0, 0, 2, 0xD0, 0xFF, 0xFF, 0xFF, 'a', 'b', 0xFC})},
        {"run past the stated size", bytes({0x4A, 0xFB, 0, 0, 4, 0x45, 0x20})},
        {"run-length input ends early", bytes({0x4A, 0xFB, 0, 0, 6, 0x45, 0x20})},
        {"shared halves with count 0", bytes({0x4A, 0xFB, 0, 0, 1, 0xC0, 0x41})},
        {"shared halves past the input", bytes({0x4A, 0xFB, 0, 0, 4, 0xC4, 0x41, 0x23})},
        {"over-full code", bytes({0x30, 0xFB, 0, 0, 0, 0x00, 0xE0, 0x00, 0x00})},
        {"code lengths never complete",
         bytes({0x30, 0xFB, 0, 0, 0, 0x00, 0x92, 0x49, 0x24, 0x92, 0x49, 0x24, 0x80})},
        {"Huffman stream cut short", bytes({0x30, 0xFB, 0, 0, 3, 0x00, 0xD2})},
        {"end bits in a half pair", bytes({0x30, 0xFB, 0, 0, 3, 0x00, 0xD2, 0x74})},
        {"repeat before any byte", bytes({0x30, 0xFB, 0, 0, 1, 0x00, 0xD2, 0x28, 0x00})},
        {"Huffman past the stated size", bytes({0x30, 0xFB, 0, 0, 2, 0x00, 0xD2, 0x74, 0x80})},
        {"byte pairs past the stated size",
         bytes({0x46, 0xFB, 0, 0, 1, 0x01, 0, 'a', 'b', 0x01, 0x00})},
        {"byte pairs without the end", bytes({0x46, 0xFB, 0, 0, 2, 0x01, 0, 'a', 'b'})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decode(c.packed, unpackquietfn).result, 0) << c.what;
        // Each prefix of a damaged stream is damaged too, and stays within its bytes.
        for (size_t cut = 0; cut < c.packed.size(); cut++) {
            // The part is copied into a vector of its own, so a read past the cut leaves the
            // allocation instead of finding the rest of the stream. Cuts shorter than the header
            // give size 0 and an empty output.
            const Bytes part(c.packed.begin(), c.packed.begin() + static_cast<long>(cut));
            Bytes out(
                static_cast<size_t>(unpacksize(part.data(), static_cast<int32_t>(part.size()))));
            EXPECT_EQ(unpackquiet(part.data(), static_cast<int32_t>(part.size()), out.data()), 0)
                << c.what << " cut " << cut;
        }
    }
}

// The report names the first two bytes of the header in hex, 20fb or 10fb, and its wording
// separates an unknown code from a known code with bad data. The return value is 0 in both cases,
// so only the text tells them apart.
TEST_F(QuietReports, StrictUnpackReportsUnknownCodesAndDamage) {
    uint8_t out[16];
    const Bytes unknown = bytes({0x20, 0xFB, 0, 0, 1, 0});
    const Bytes damaged = bytes({0x10, 0xFB, 0, 0, 5, 0x08, 0x00, 0xFC});
    testing::internal::CaptureStderr();
    EXPECT_EQ(unpackstrict(unknown.data(), 6, out), 0);
    EXPECT_EQ(unpackstrict(damaged.data(), 8, out), 0);
    EXPECT_EQ(unpackquiet(unknown.data(), 6, out), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("unpack - INVALID PACK CODE (20fb)"), std::string::npos) << log;
    EXPECT_NE(log.find("unpack - DAMAGED PACKED DATA (10fb)"), std::string::npos) << log;
    // The first and the last place of the text are the same, so it occurs once: the strict call
    // wrote it, and unpackquiet added no second one for the same bytes.
    EXPECT_EQ(log.find("INVALID PACK CODE"), log.rfind("INVALID PACK CODE"))
        << "the quiet form reports nothing";
}

// ---- files ---------------------------------------------------------------------------

namespace {

// Copies by range rather than from a C string, because packed data contains zero bytes that would
// end the text early.
std::string str(const Bytes &b) { return std::string(b.begin(), b.end()); }

// Uses EXPECT_EQ because the ASSERT macros return without a value and do not compile in a function
// that returns Bytes. After a failure the test therefore goes on with whatever out holds.
Bytes packedwith(PACKMETHOD method, const Bytes &plain) {
    Bytes out;
    EXPECT_EQ(packblock(method, plain.data(), static_cast<int32_t>(plain.size()), out), 1);
    return out;
}

class LoadPacked : public QuietReports {
  protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it has to be called by hand to switch the fatal
        // reports off. The base TearDown is inherited and switches them on again.
        QuietReports::SetUp();
        initram(); // the main heap exists before anything allocates, as at start-up
    }
    qvtest::TempDir dir;
    std::string path(const char *name) { return (dir / name).string(); }
};

} // namespace

// For a packed file the size comes from its header, not from its length on disk; for a plain file
// it is the length. An empty file and a missing one both give 0, so a caller cannot tell them
// apart by this value.
TEST_F(LoadPacked, SizesOfPackedAndPlainFiles) {
    const Bytes plain = text("a plain file of some length");
    qvtest::writefile(dir / "plain.txt", str(plain));
    qvtest::writefile(dir / "packed.bin", str(packedwith(PACKMETHOD_REF, randombytes(5000, 1))));
    qvtest::writefile(dir / "empty.bin", "");
    EXPECT_EQ(unpackedfilesize(path("packed.bin").c_str()), 5000);
    EXPECT_EQ(unpackedfilesize(path("plain.txt").c_str()), static_cast<int32_t>(plain.size()));
    EXPECT_EQ(unpackedfilesize(path("empty.bin").c_str()), 0);
    EXPECT_EQ(unpackedfilesize(path("missing.bin").c_str()), 0);
    // A backslash separates folders as a slash does.
    EXPECT_EQ(unpackedfilesize((dir.path().string() + "\\packed.bin").c_str()), 5000);

    // At a position inside an open file; the file position stays where it was.
    const Bytes inner = packedwith(PACKMETHOD_RLE, Bytes(777, 'z'));
    // "HEADER" is 6 bytes long, so the packed data begins at offset 6. The text after it checks
    // that only the given range counts.
    qvtest::writefile(dir / "archive.bin", "HEADER" + str(inner) + "TRAILER");
    int32_t handle = 0;
    ASSERT_EQ(fileopen(path("archive.bin").c_str(), FILE_OPENREAD, 0, &handle), 1);
    // Position 3 differs from both offsets asked for below, 6 and 0, so filetell would show a
    // position that was moved and not put back.
    ASSERT_EQ(fileseek(handle, 3), 1);
    EXPECT_EQ(filepackedsize(handle, 6, static_cast<int32_t>(inner.size())), 777);
    EXPECT_EQ(filepackedsize(handle, 0, 6), 6) << "not packed: the length";
    EXPECT_EQ(filetell(handle), 3);
    fileclose(handle);
}

TEST_F(LoadPacked, LoadpackUnpacksIntoANewBlockAndKeepsPlainFiles) {
    const Bytes plain = randombytes(20000, 2);
    for (PACKMETHOD m : {PACKMETHOD_REF, PACKMETHOD_HUFFSUM1, PACKMETHOD_BTREE}) {
        qvtest::writefile(dir / "data.pak", str(packedwith(m, plain)));
        void *block = loadpack(path("data.pak").c_str(), 0);
        ASSERT_NE(block, nullptr) << m;
        // The block is as large as the unpacked data, not the file, and the caller has to release
        // it.
        EXPECT_EQ(memblocksize(block), 20000);
        EXPECT_EQ(Bytes(static_cast<uint8_t *>(block), static_cast<uint8_t *>(block) + 20000),
                  plain)
            << m;
        releasememadr(block);
    }
    qvtest::writefile(dir / "plain.txt", "just text");
    void *block = loadpackfile(path("plain.txt").c_str(), 0);
    ASSERT_NE(block, nullptr);
    // The length is taken from the block, since the loaded text need not end in a zero byte. This
    // also shows that the block is exactly as long as the file.
    EXPECT_EQ(std::string(static_cast<char *>(block), static_cast<size_t>(memblocksize(block))),
              "just text");
    releasememadr(block);

    Bytes broken = packedwith(PACKMETHOD_REF, plain);
    // The header survives the cut and still promises 20000 bytes, so the damage shows only while
    // decoding; loadpack then returns null instead of a block that is partly filled.
    broken.resize(broken.size() / 2);
    qvtest::writefile(dir / "broken.pak", str(broken));
    EXPECT_EQ(loadpack(path("broken.pak").c_str(), 0), nullptr);
    EXPECT_EQ(loadpack(path("missing.pak").c_str(), 0), nullptr);
}

// With the CRC hook installed, as the start-up does, loadpack checks and cuts the trailer of
// the file it loads, packed or plain, like every other whole-file load.
TEST_F(LoadPacked, LoadpackRunsTheLoadHook) {
    // Appends 12 bytes: the letters CRCF, four '0' characters, the sum with its low byte first,
    // and two zeros. A sum of 0x1234 would be stored as 34 12 00 00. The sum covers the bytes as
    // they lie in the file, so for packed data it is that of the packed form. A bad trailer
    // differs in one bit of the sum and is otherwise well formed, so a refusal must come from
    // comparing the sum.
    const auto withtrailer = [](const Bytes &data, bool good) {
        const uint16_t crc = static_cast<uint16_t>(crc16(data.data(), data.size()) ^ (good ? 0 : 1));
        Bytes b = data;
        for (uint8_t c : {'C', 'R', 'C', 'F', '0', '0', '0', '0'}) b.push_back(c);
        for (uint8_t c : {crc & 0xFF, crc >> 8, 0, 0}) b.push_back(static_cast<uint8_t>(c));
        return b;
    };
    const Bytes plain = randombytes(3000, 4);
    installcrchook();
    qvtest::writefile(dir / "plain.dat", str(withtrailer(plain, true)));
    qvtest::writefile(dir / "packed.dat", str(withtrailer(packedwith(PACKMETHOD_REF, plain), true)));
    qvtest::writefile(dir / "badplain.dat", str(withtrailer(plain, false)));
    qvtest::writefile(dir / "badpacked.dat",
                      str(withtrailer(packedwith(PACKMETHOD_REF, plain), false)));
    for (const char *name : {"plain.dat", "packed.dat"}) {
        void *block = loadpack(path(name).c_str(), 0);
        ASSERT_NE(block, nullptr) << name;
        // The whole block is compared, so a trailer left in place would show as 3012 bytes instead
        // of 3000.
        EXPECT_EQ(Bytes(static_cast<uint8_t *>(block),
                        static_cast<uint8_t *>(block) + memblocksize(block)),
                  plain)
            << name;
        releasememadr(block);
    }
    // Taken after the good blocks are released. The two refused loads below must give back
    // whatever memory they took, or the value would differ afterwards.
    const int32_t freebefore = maxfreemem();
    EXPECT_EQ(loadpack(path("badplain.dat").c_str(), 0), nullptr);
    EXPECT_EQ(loadpack(path("badpacked.dat").c_str(), 0), nullptr);
    EXPECT_EQ(maxfreemem(), freebefore);
    // The hook is global and outlives the fixture, so it is removed here to keep it out of the
    // loads of later tests.
    loadfilehook.store(nullptr);
}

TEST_F(LoadPacked, LoadunpackadrDecodesFromItsOwnBlock) {
    // Random bytes grow when packed, so a stream read into the tail of the buffer and
    // decoded in place would overwrite its own unread bytes.
    const Bytes plain = randombytes(50000, 3);
    const Bytes packed = packedwith(PACKMETHOD_REF, plain);
    // The case rests on the packed form being the larger one; if the packer ever shrank these
    // bytes, the test would stop here rather than pass without covering it.
    ASSERT_GT(packed.size(), plain.size());
    qvtest::writefile(dir / "lang.pak", str(packed));
    // The buffer has 300 bytes to spare, all set to 0xEE, so the byte at index 50000 shows whether
    // anything was written just past the unpacked data.
    Bytes buffer(plain.size() + 300, 0xEE);
    EXPECT_EQ(loadunpackfile(path("lang.pak").c_str(), buffer.data(),
                             static_cast<int32_t>(buffer.size())),
              buffer.data());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 50000), plain);
    EXPECT_EQ(buffer[50000], 0xEE);

    // The buffer must hold the unpacked size; a smaller one is refused untouched.
    Bytes small(49999, 0xEE);
    // One byte short of the 50000 needed. Since every byte must still be 0xEE afterwards, the size
    // has to be checked before decoding starts.
    EXPECT_EQ(loadunpackfilequiet(path("lang.pak").c_str(), small.data(), 49999), nullptr);
    EXPECT_EQ(small, Bytes(49999, 0xEE));
}

TEST_F(LoadPacked, LoadunpackadrCopiesPlainFilesAndRefusesTheRest) {
    qvtest::writefile(dir / "plain.txt", "a plain table");
    char buffer[64] = {};
    EXPECT_EQ(loadunpackadr(path("plain.txt").c_str(), buffer, sizeof buffer, 1), buffer);
    // The buffer was zeroed beforehand, so the 13 characters are followed by a zero whether or not
    // the loader writes one.
    EXPECT_STREQ(buffer, "a plain table");
    EXPECT_EQ(loadunpackadr(path("plain.txt").c_str(), buffer, 5, 0), nullptr);

    qvtest::writefile(dir / "empty.txt", "");
    // A well-formed stream that unpacks to 0 bytes. It is refused like an empty file, so null here
    // means that there is no data and not always that the file is damaged.
    qvtest::writefile(dir / "nothing.pak", str(bytes({0x10, 0xFB, 0, 0, 0, 0xFC})));
    Bytes broken = packedwith(PACKMETHOD_HUFF, text("some text that is packed and then cut"));
    // Cuts the end of the stream and leaves the header whole, so the stated size fits the buffer
    // and the failure comes from the decoder.
    broken.resize(broken.size() - 3);
    qvtest::writefile(dir / "broken.pak", str(broken));
    for (const char *name : {"missing.txt", "empty.txt", "nothing.pak", "broken.pak"})
        EXPECT_EQ(loadunpackfilequiet(path(name).c_str(), buffer, sizeof buffer), nullptr) << name;
}
