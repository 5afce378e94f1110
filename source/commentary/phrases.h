// The catalogue of the speech bank: every phrase key with the clips it owns. The commentary
// names clips through it, and the data builder's speech step fills each key's clips from
// the script files of data/commentary/, so the two always agree.
#pragma once

#include <cstdint>
#include <string_view>

struct PBP_PhraseKey {
    const char *key;
    int32_t first; // first clip number
    int32_t count; // clips from first
};

// The four name banks of 860 clips: clip = first + name index.
constexpr int32_t PBP_NAMEBANKSIZE = 860;
constexpr int32_t PBP_NAME = 3397;          // full name, play-by-play
constexpr int32_t PBP_PLAYNAME2 = 4257;     // full name, play-by-play (second form)
constexpr int32_t PBP_PLAYNAME1 = 5117;     // surname, play-by-play (first form)
constexpr int32_t PBP_NAMEALT = 5977;       // full name, colour
constexpr int32_t PBP_REGULARPLAYERS = 825; // ids 0..824 have recorded names

// clang-format off
constexpr PBP_PhraseKey PBP_phraseKeys[] = {
    {"pause",          0,             1},
    {"name",           PBP_NAME,      PBP_NAMEBANKSIZE},
    {"name.playfull",  PBP_PLAYNAME2, PBP_NAMEBANKSIZE},
    {"name.surname",   PBP_PLAYNAME1, PBP_NAMEBANKSIZE},
    {"name.colour",    PBP_NAMEALT,   PBP_NAMEBANKSIZE},
};
// clang-format on

constexpr const PBP_PhraseKey *PBP_FindPhraseKey(std::string_view key) {
    for (const PBP_PhraseKey &k : PBP_phraseKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// The name clip index of a person: regular players 0..824 have index id + 1, so every one
// of them is named; ids of 1000 and above (the range the league gives) id - 174; others 0,
// no recorded name.
constexpr int32_t PBP_NameClipIndex(int32_t id) {
    if (id >= 0 && id < PBP_REGULARPLAYERS) return id + 1;
    if (id >= 1000 && id - 174 < PBP_NAMEBANKSIZE) return id - 174;
    return 0;
}
