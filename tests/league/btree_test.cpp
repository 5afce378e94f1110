// The byte-pair codec: hand-made streams, the decoder's checks of damaged streams, and the
// packer's choices on inputs that would trip it.
#include "btree.h"
#include "mem.h"
#include "packbytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace qvtest;

// The packer's work blocks come from the main heap: make it large enough for two work
// buffers of 2n + 1024 bytes at the largest n.
void bigheap() {
    if (ramheapexists()) return;
    ramheapsize = 80 << 20;
    initram();
}

Bytes pack(const Bytes &in, int32_t options = 0) {
    bigheap();
    Bytes out(static_cast<size_t>(BTREE_PackBound(static_cast<int64_t>(in.size()))));
    const int32_t n = BTREE_Pack(in.data(), static_cast<int32_t>(in.size()), out.data(),
                                 static_cast<int32_t>(out.size()), options);
    EXPECT_GT(n, 0);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

// Unpacks into a buffer of exactly the stated size; -1 when the stream is refused.
Bytes unpack(const Bytes &packed, int32_t *result = nullptr) {
    Bytes out(static_cast<size_t>(
        BTREE_GetUnpackedSize(packed.data(), static_cast<int32_t>(packed.size()))));
    const int32_t r = BTREE_Unpack(packed.data(), static_cast<int32_t>(packed.size()), out.data());
    if (result) *result = r;
    return out;
}

// The definitions of a 46 FB stream: (code, first, second) triples.
std::vector<std::array<uint8_t, 3>> definitions(const Bytes &packed) {
    std::vector<std::array<uint8_t, 3>> defs;
    for (int i = 0; i < packed[6]; i++)
        defs.push_back({packed[7 + 3 * i], packed[8 + 3 * i], packed[9 + 3 * i]});
    return defs;
}

void roundtrip(const Bytes &in, int32_t options = 0) {
    const Bytes packed = pack(in, options);
    int32_t result = -1;
    const Bytes out = unpack(packed, &result);
    EXPECT_EQ(result, static_cast<int32_t>(in.size()));
    EXPECT_TRUE(out == in) << "input of " << in.size() << " bytes differs after the round trip";
}

} // namespace

TEST(BtreeStream, HandMadeStreamDecodesToItsText) {
    // Clue 01; 80 = "e ", 81 = "th", 82 = 81 80 ("the "), 83 = "at"; a literal 82 at the end.
    const Bytes body =
        bytes({0x01, 4,    0x80, 'e',  ' ', 0x81, 't',  'h', 0x82, 0x81, 0x80, 0x83, 'a',
               't',  0x82, 'c',  0x83, ';', ' ',  0x82, 'h', 0x83, 0x01, 0x82, 0x01, 0x00});
    const std::string expect = "the cat; the hat\x82";
    const Bytes header46 = bytes({0x46, 0xFB, 0, 0, static_cast<int>(expect.size())});
    const Bytes header47 =
        bytes({0x47, 0xFB, 0xAB, 0xCD, 0xEF, 0, 0, static_cast<int>(expect.size())});
    for (const Bytes &header : {header46, header47}) {
        Bytes stream = header;
        stream.insert(stream.end(), body.begin(), body.end());
        int32_t result = 0;
        const Bytes out = unpack(stream, &result);
        EXPECT_EQ(result, static_cast<int32_t>(expect.size()));
        EXPECT_EQ(std::string(out.begin(), out.end()), expect);
    }
    EXPECT_EQ(BTREE_Unpack(nullptr, 0, nullptr), 0);
    EXPECT_EQ(BTREE_ReadBigEndian(header47.data() + 2, 3), 0xABCDEFu);
    EXPECT_EQ(BTREE_ReadBigEndian(header47.data(), 4), 0x47FBABCDu);
    EXPECT_EQ(BTREE_ReadBigEndian(header47.data(), 1), 0x47u);
}

TEST(BtreeStream, DefinitionsMayUseOnlyEarlierCodes) {
    struct Case {
        const char *what;
        Bytes stream;
    };
    const Case cases[] = {
        {"a code used before its definition",
         bytes({0x46, 0xFB, 0, 0, 3, 1, 2, 0x80, 0x81, 'a', 0x81, 'b', 'c', 0x80, 1, 0})},
        {"a code defined by itself",
         bytes({0x46, 0xFB, 0, 0, 2, 1, 1, 0x80, 0x80, 'a', 0x80, 1, 0})},
        {"a code defined twice",
         bytes({0x46, 0xFB, 0, 0, 2, 1, 2, 0x80, 'a', 'b', 0x80, 'c', 'd', 0x80, 1, 0})},
        {"the clue as a code", bytes({0x46, 0xFB, 0, 0, 2, 1, 1, 0x01, 'a', 'b', 'x', 'y', 1, 0})},
        {"definitions cut short", bytes({0x46, 0xFB, 0, 0, 2, 1, 2, 0x80, 'a', 'b', 0x81})},
        {"more bytes than stated",
         bytes({0x46, 0xFB, 0, 0, 2, 1, 1, 0x80, 'a', 'b', 0x80, 'c', 1, 0})},
        {"fewer bytes than stated",
         bytes({0x46, 0xFB, 0, 0, 4, 1, 1, 0x80, 'a', 'b', 0x80, 'c', 1, 0})},
        {"no end", bytes({0x46, 0xFB, 0, 0, 3, 1, 1, 0x80, 'a', 'b', 0x80, 'c'})},
        {"clue at the very end", bytes({0x46, 0xFB, 0, 0, 1, 1, 0, 'c', 1})},
        {"another magic", bytes({0x4A, 0xFB, 0, 0, 1, 1, 0, 'c', 1, 0})},
    };
    for (const Case &c : cases) {
        int32_t result = -1;
        unpack(c.stream, &result);
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST(BtreeStream, ExpansionStopsAtTheStatedSize) {
    // 254 codes, each a pair of the one before, the first "aa": the last one stands for
    // 2^254 bytes. Stated as 1000, the decoder stops at the 1001st byte instead of running on.
    std::vector<uint8_t> codes;
    for (int v = 1; v < 256; v++)
        if (v != 'a') codes.push_back(static_cast<uint8_t>(v));
    Bytes stream = bytes({0x46, 0xFB, 0, 0x03, 0xE8, 0x00, static_cast<int>(codes.size())});
    uint8_t prev = 'a';
    for (uint8_t c : codes) {
        stream.insert(stream.end(), {c, prev, prev});
        prev = c;
    }
    stream.insert(stream.end(), {codes.back(), 0x00, 0x00});
    int32_t result = -1;
    unpack(stream, &result);
    EXPECT_EQ(result, 0);
    // The tenth code makes exactly 1024 bytes.
    stream[3] = 0x04;
    stream[4] = 0x00;
    stream[stream.size() - 3] = codes[9];
    const Bytes out = unpack(stream, &result);
    EXPECT_EQ(result, 1024);
    EXPECT_EQ(out, Bytes(1024, 'a'));
}

TEST(BtreePack, EmptyInputAndTheClue) {
    // All counts are 0; value 0 sorts last, so the clue is 01.
    EXPECT_EQ(pack({}), bytes({0x46, 0xFB, 0, 0, 0, 0x01, 0x00, 0x01, 0x00}));
    roundtrip({});
    roundtrip(bytes({0x01}));
    roundtrip(bytes({0x00}));
}

TEST(BtreePack, ZeroIsNeverTheClueNorAnEscapedCode) {
    // Every value 40,000 times: value 0 (counted as 32,000) sorts first, and as a code it
    // would pass the count test; but E 0 is the end of the data.
    Bytes ramp(256 * 40000);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<uint8_t>(i);
    const Bytes packed = pack(ramp);
    ASSERT_GT(packed.size(), 5u);
    EXPECT_EQ(packed[5], 0x01) << "the clue";
    for (const auto &d : definitions(packed))
        EXPECT_NE(d[0], 0) << "0 occurs, so it may not be a code";
    roundtrip(ramp);
}

TEST(BtreePack, AFrequentClueFitsTheWorkBuffers) {
    // With the exclude flag the values 0..31 count as 32,000; when every other value occurs
    // more often than that, the clue is 01 however often it occurs, and escaping it nearly
    // doubles the data (14 MB in, 21 MB of work data).
    Bytes in;
    in.reserve(224 * 32001 * 2);
    for (int rep = 0; rep < 32001; rep++)
        for (int v = 32; v < 256; v++) in.insert(in.end(), {static_cast<uint8_t>(v), 0x01});
    const Bytes packed = pack(in, 1);
    ASSERT_GT(packed.size(), in.size());
    EXPECT_EQ(packed[5], 0x01);
    roundtrip(in, 1);
}

TEST(BtreePack, EscapedBytesAreSingleTokens) {
    // Every value occurs, so the codes are values the data uses and are escaped where they
    // occur. "ab" is the most frequent pair and gets the first code, 02; most of the "ab"
    // are followed by 'c', and so is the byte 02 in the data: 02 and 'c' make the second
    // code, and the escaped 02 next to a 'c' must not be taken for that pair.
    Bytes in;
    for (int rep = 0; rep < 3; rep++) {
        for (int v = 0; v < 256; v++)
            in.insert(in.end(),
                      {static_cast<uint8_t>(v), static_cast<uint8_t>(v == 'b' ? 'z' : 'c')});
        for (int k = 0; k < 2000; k++) in.insert(in.end(), {'a', 'b', 'c'});
        for (int k = 0; k < 100; k++) in.insert(in.end(), {'a', 'b', '\n'});
    }
    const Bytes packed = pack(in);
    const auto defs = definitions(packed);
    ASSERT_GE(defs.size(), 2u);
    EXPECT_EQ(defs[0], (std::array<uint8_t, 3>{2, 'a', 'b'}));
    EXPECT_TRUE((defs[1][1] == 2 && defs[1][2] == 'c') || (defs[1][1] == 'c' && defs[1][2] == 2));
    roundtrip(in);
    roundtrip(in, 1);
}

TEST(BtreePack, ExcludeFlagKeepsLowValuesOutOfPairsAndCodes) {
    Bytes in;
    for (int k = 0; k < 5000; k++) in.insert(in.end(), {1, 2, 3, 'x', 'y', 'z', 0, 0});
    const Bytes packed = pack(in, 1);
    ASSERT_FALSE(definitions(packed).empty());
    for (const auto &d : definitions(packed))
        for (uint8_t v : d) EXPECT_GE(v, 32) << "definition " << int(d[0]);
    roundtrip(in, 1);
}

TEST(BtreePack, NestedCodesOfARepeatedWord) {
    Bytes word;
    for (int k = 0; k < 1024 * 1024; k++) word.insert(word.end(), {'W', 'o', 'r', 'd'});
    const Bytes packed = pack(word);
    EXPECT_LT(packed.size(), 200u) << "pairs of codes of pairs";
    roundtrip(word);
}

TEST(BtreePack, RefusesInputsOf16MBAndTooSmallOutputs) {
    bigheap();
    Bytes big(16 * 1024 * 1024);
    Bytes out(1024);
    EXPECT_EQ(BTREE_Pack(big.data(), static_cast<int32_t>(big.size()), out.data(),
                         static_cast<int32_t>(out.size()), 0),
              0);
    const Bytes text =
        bytes({'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'});
    const Bytes whole = pack(text);
    EXPECT_EQ(BTREE_Pack(text.data(), 15, out.data(), static_cast<int32_t>(whole.size()), 0),
              static_cast<int32_t>(whole.size()));
    EXPECT_EQ(BTREE_Pack(text.data(), 15, out.data(), static_cast<int32_t>(whole.size()) - 1, 0),
              0);
}
