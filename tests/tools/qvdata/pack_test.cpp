// The data builder's packers, read back through the library's unpack: every method over
// a matrix of inputs, and the choices the Huffman packer makes where the decoder leaves one.
#include "mem.h"
#include "pack.h"
#include "packbytes.h"
#include "unpack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvtest;

Bytes repeatedword(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = "Word"[i % 4];
    return b;
}

Bytes packed(PACKMETHOD method, const Bytes &in) {
    Bytes out;
    EXPECT_EQ(packblock(method, in.data(), static_cast<int32_t>(in.size()), out), 1)
        << "method " << method;
    return out;
}

// Unpacks through the library's dispatcher into a buffer of exactly the stated size.
void expectroundtrip(PACKMETHOD method, const Bytes &in) {
    if (!ramheapexists()) {
        ramheapsize = 80 << 20; // the byte-pair packer's work blocks for the largest input
        initram();
    }
    const Bytes p = packed(method, in);
    ASSERT_EQ(unpacksize(p.data(), static_cast<int32_t>(p.size())), static_cast<int32_t>(in.size()))
        << "method " << method;
    Bytes out(in.size());
    EXPECT_EQ(unpackquiet(p.data(), static_cast<int32_t>(p.size()), out.data()),
              static_cast<int32_t>(in.size()))
        << "method " << method;
    EXPECT_TRUE(out == in) << "method " << method << ": output differs";
}

std::string hex(const Bytes &b) {
    std::string s;
    char t[4];
    for (uint8_t v : b) {
        std::snprintf(t, sizeof t, "%02X ", v);
        s += t;
    }
    return s;
}

} // namespace

TEST(PackRoundTrip, EveryMethodOverEveryKindOfInput) {
    const struct {
        const char *name;
        Bytes data;
    } inputs[] = {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"all zero", Bytes(65536, 0)},
        {"random", randombytes(262144, 1)},
        {"text", sometext(100000)},
        {"4 MB repeated word", repeatedword(4 * 1024 * 1024)},
        {"near the largest size", randombytes(PACK_MAXSIZE, 2)},
    };
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.name);
        for (int m = 0; m < PACKMETHOD_COUNT; m++)
            expectroundtrip(static_cast<PACKMETHOD>(m), input.data);
    }
}

TEST(PackRoundTrip, SizesTheHeaderCannotHoldAreRefused) {
    const Bytes big(PACK_MAXSIZE + 1, 'x');
    Bytes out;
    for (int m = 0; m < PACKMETHOD_COUNT; m++)
        EXPECT_EQ(packblock(static_cast<PACKMETHOD>(m), big.data(),
                            static_cast<int32_t>(big.size()), out),
                  0)
            << m;
}

TEST(PackWindowCopy, IsTheDefaultAndReachesTheWholeWindow) {
    const Bytes text = sometext(1000);
    EXPECT_EQ(packed(PACKMETHOD_DEFAULT, text)[0], PACK_REF);
    // A block repeated 100,000 bytes later needs the copies' 17-bit distances.
    Bytes twice = randombytes(100000, 3);
    twice.insert(twice.end(), twice.begin(), twice.end());
    const Bytes p = packed(PACKMETHOD_REF, twice);
    EXPECT_LT(p.size(), 102000u);
    expectroundtrip(PACKMETHOD_REF, twice);
    // Matches of every length and distance class.
    Bytes mixed;
    for (int len : {3, 4, 5, 10, 11, 67, 68, 1028, 1029, 3000}) {
        const Bytes piece = randombytes(static_cast<size_t>(len), static_cast<uint32_t>(len));
        for (int gap : {0, 1000, 16000, 60000}) {
            mixed.insert(mixed.end(), piece.begin(), piece.end());
            const Bytes filler =
                randombytes(static_cast<size_t>(gap), static_cast<uint32_t>(gap + len));
            mixed.insert(mixed.end(), filler.begin(), filler.end());
            mixed.insert(mixed.end(), piece.begin(), piece.end());
        }
    }
    expectroundtrip(PACKMETHOD_REF, mixed);
}

TEST(PackRunLength, RunsHalvesAndLiterals) {
    Bytes in;
    for (int k = 0; k < 200; k++) in.push_back(0); // the starting fill byte
    for (int k = 0; k < 3; k++) in.push_back('q');
    for (int k = 0; k < 70; k++) in.push_back(static_cast<uint8_t>(0x40 | (k & 15)));
    const Bytes text = sometext(500);
    in.insert(in.end(), text.begin(), text.end());
    for (int k = 0; k < 2; k++) in.push_back('q');
    expectroundtrip(PACKMETHOD_RLE, in);
    EXPECT_LT(packed(PACKMETHOD_RLE, Bytes(6300, 0)).size(), 5u + 101u);
}

// The Huffman packer's pinned choices (see pack_huff.cpp).
TEST(PackHuffman, EmptyInputCompletesTheCodeWithASecondSymbol) {
    // Escape 00 (unused), 00 and 01 of 1 bit, then the escape, 4 and the end bit.
    EXPECT_EQ(hex(packed(PACKMETHOD_HUFF, {})),
              hex(bytes({0x30, 0xFB, 0, 0, 0, 0x00, 0xD2, 0x24, 0x00})));
}

TEST(PackHuffman, SumsAreUndoneBeforeCoding) {
    // 1 2 3 and 1 3 6 are 1 1 1 after one and two differences.
    const Bytes stream = bytes({0, 0, 3, 0x00, 0xD2, 0x74, 0x80});
    Bytes sum1 = bytes({0x32, 0xFB}), sum2 = bytes({0x34, 0xFB});
    sum1.insert(sum1.end(), stream.begin(), stream.end());
    sum2.insert(sum2.end(), stream.begin(), stream.end());
    EXPECT_EQ(hex(packed(PACKMETHOD_HUFFSUM1, bytes({1, 2, 3}))), hex(sum1));
    EXPECT_EQ(hex(packed(PACKMETHOD_HUFFSUM2, bytes({1, 3, 6}))), hex(sum2));
}

TEST(PackHuffman, EscapeIsTheLeastUsedValueWhenAllAreUsed) {
    // Each value occurs 3 times except 0x37, which occurs twice: it is the escape, and its
    // own bytes go out as escaped literals.
    Bytes in;
    for (int rep = 0; rep < 3; rep++)
        for (int v = 0; v < 256; v++)
            if (!(rep == 0 && v == 0x37)) in.push_back(static_cast<uint8_t>(v));
    EXPECT_EQ(packed(PACKMETHOD_HUFF, in)[5], 0x37);
    expectroundtrip(PACKMETHOD_HUFF, in);
    // With an unused value, the lowest unused one.
    EXPECT_EQ(packed(PACKMETHOD_HUFF, bytes({0, 1, 2, 4, 4}))[5], 3);
}

TEST(PackHuffman, CodesStayWithin16Bits) {
    // Counts 1, 2, 4, ... 2^19 would give a code 20 bits long.
    Bytes in;
    for (int v = 0; v < 20; v++) in.insert(in.end(), size_t{1} << v, static_cast<uint8_t>(v * 7));
    // Spread the runs apart so that the repeat form does not hide the counts.
    Bytes spread(in.size());
    for (size_t i = 0; i < in.size(); i++) spread[(i * 7919) % in.size()] = in[i];
    expectroundtrip(PACKMETHOD_HUFF, spread);
}

TEST(PackHuffman, LongRunsUseTheRepeat) {
    Bytes in(100000, 'r');
    in.push_back('s');
    const Bytes p = packed(PACKMETHOD_HUFF, in);
    EXPECT_LT(p.size(), 32u);
    expectroundtrip(PACKMETHOD_HUFF, in);
    // A run of the escape value itself: an escaped literal, then the repeat.
    Bytes all = {0};
    for (int rep = 0; rep < 2; rep++)
        for (int v = 1; v < 256; v++) all.push_back(static_cast<uint8_t>(v));
    all.insert(all.end(), 500, 0x00);
    EXPECT_EQ(packed(PACKMETHOD_HUFF, all)[5], 0x00);
    expectroundtrip(PACKMETHOD_HUFF, all);
}
