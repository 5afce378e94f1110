// Byte strings for the packed-data tests: hand-written streams and generated inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvtest {

using Bytes = std::vector<uint8_t>;

// Bytes from a list of values 0..255 (characters included).
inline Bytes bytes(std::initializer_list<int> list) {
    Bytes b;
    for (int v : list) b.push_back(static_cast<uint8_t>(v));
    return b;
}

inline Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

inline Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n bytes of a fixed pseudo-random sequence.
inline Bytes randombytes(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto &v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    return b;
}

// n bytes of words in a fixed pseudo-random order.
inline Bytes sometext(size_t n) {
    static const char *const words[] = {"the ",    "pitcher ", "throws ",  "a ",    "curve ",
                                        "and ",    "batter ",  "swings; ", "ball ", "two\n",
                                        "strike ", "three!\n", "runner ",  "on ",   "first, "};
    Bytes b;
    uint32_t seed = 7;
    while (b.size() < n) {
        seed = seed * 1664525u + 1013904223u;
        const char *w = words[(seed >> 16) % 15];
        b.insert(b.end(), w, w + std::char_traits<char>::length(w));
    }
    b.resize(n);
    return b;
}

} // namespace qvtest
