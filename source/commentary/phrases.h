// The catalogue of the speech bank and the phrase tables the builders draw from.
//
// Every phrase key owns a run of clips; the data builder's speech step fills each key's
// clips from the script files of data/commentary/, so the two always agree. A phrase is
// (clip list, choice set, total, history, N): the set says which variants may be drawn and
// how often, the history remembers the recent picks. Most clip lists are a key's clips in
// order (variant v is clip first + v); the lists that pick scattered clips are arrays below.
#pragma once

#include "pbp.h"

#include <array>
#include <cstdint>
#include <string_view>

// Who speaks a key's lines.
enum : uint8_t { PBP_VOICE_PBP = 0, PBP_VOICE_COLOUR = 1 };
// Where a key's lines come from: written in the scripts, one a variant; one a regular
// player from a template; one a team place of order A or B from a team template.
enum : uint8_t { PBP_LINES = 0, PBP_PLAYERS = 1, PBP_TEAMS_A = 2, PBP_TEAMS_B = 3 };

struct PBP_PhraseKey {
    const char *key;
    int32_t first; // first clip number
    int32_t count; // clips from first
    uint8_t voice;
    uint8_t family;
};

// The four name banks of 860 clips: clip = first + name index.
constexpr int32_t PBP_NAMEBANKSIZE = 860;
constexpr int32_t PBP_NAME = 3397;          // full name, play-by-play
constexpr int32_t PBP_PLAYNAME2 = 4257;     // full name, play-by-play (second form)
constexpr int32_t PBP_PLAYNAME1 = 5117;     // surname, play-by-play (first form)
constexpr int32_t PBP_NAMEALT = 5977;       // full name, colour
constexpr int32_t PBP_REGULARPLAYERS = 825; // ids 0..824 have recorded names
constexpr int32_t PBP_TEAMPLACES = 33;      // team clip lists: 30 clubs and three squads

// Fixed clips the builders compare with or queue by number.
constexpr int32_t PBP_CLIP_PAUSE = 0;
constexpr int32_t PBP_CLIP_CONTACTPLAIN = 7153;  // a ball in play said plainly
constexpr int32_t PBP_CLIP_FOULBACK = 7120;      // a foul straight back
constexpr int32_t PBP_CLIP_SACFLYRUNNER = 7922;  // a sacrifice-fly remark that needs a runner
constexpr int32_t PBP_CLIP_MOVERUNNERRUN = 8000; // a move-the-runner remark about the side's runs
constexpr int32_t PBP_CLIP_HBPPLAIN = 13068;     // the plain hit-by-pitch call
constexpr int32_t PBP_CLIP_BYDEV = 4233;         // the booth's lead-in to its own remarks
constexpr int32_t PBP_CLIP_STARTERBASE = 9707;   // particular starters' remarks
constexpr int32_t PBP_CLIP_AFTERINNING = 12483;  // after-inning remark n
constexpr int32_t PBP_CLIP_STADIUMFACT = 10324;  // stadium fact n
constexpr int32_t PBP_CALLALT_A = 37, PBP_CALLALT_B = 28; // the call lists' alternates

// ---- The catalogue -----------------------------------------------------------------------

enum PBP_KeyId : int {
    PBP_K_PAUSE,
    PBP_K_NAME,
    PBP_K_PLAYNAME2,
    PBP_K_PLAYNAME1,
    PBP_K_NAMEALT,
    PBP_K_BYDEVLEAD,
    PBP_K_CALLA,
    PBP_K_CALLAALT,
    PBP_K_CALLB,
    PBP_K_CALLBALT,
    PBP_K_WALKCOUNT,
    PBP_K_STRIKEOUTFIRST,
    PBP_K_STRIKEOUTCOUNT,
    PBP_K_CONTACTSEVEN,
    PBP_K_CONTACTFOUR,
    PBP_K_FOULBACK,
    PBP_K_CONTACTPLAIN,
    PBP_K_SACFLY,
    PBP_K_MOVERUNNERLATE,
    PBP_K_HBP,
    // clips the Parts leave free
    PBP_K_CALLC,
    PBP_K_INTROTEAM0,
    PBP_K_INTROTEAM1,
    PBP_K_INTROTEAM2,
    PBP_K_INTROTEAM3,
    PBP_K_HITSAB,
    PBP_K_INTRORUNS,
    PBP_K_INTROSTEALS,
    PBP_K_INTROHOMERS,
    PBP_K_INTRORBI,
    PBP_K_INTROGENERIC,
    PBP_K_ROLEPLAIN,
    PBP_K_ROLEFORM1,
    PBP_K_ROLEFORM2,
    PBP_K_STARTER0, // eight generic starter remarks: attribute x 4 + kind class
    PBP_K_STARTER7 = PBP_K_STARTER0 + 7,
    PBP_K_GOODBIG,
    PBP_K_GOOD,
    PBP_K_BADBIG,
    PBP_K_BAD,
    PBP_K_PITCHKIND01,
    PBP_K_PITCHKIND2, // kinds 2..8
    PBP_K_PITCHKIND8 = PBP_K_PITCHKIND2 + 6,
    PBP_K_BUNT4HIT,
    PBP_K_SQUEEZE,
    PBP_K_SACBUNT,
    PBP_K_HITNRUN,
    PBP_K_TAKEPITCH,
    PBP_K_IWFLAG,
    PBP_K_IW,
    PBP_K_MOVERUNNER,
    PBP_K_BUNT,
    PBP_K_PICKOFFFIRST,
    PBP_K_PICKOFFSECOND,
    PBP_K_PICKOFFREPEAT,
    PBP_K_PICKOFF1A,
    PBP_K_PICKOFF1B,
    PBP_K_PICKOFF2A,
    PBP_K_PICKOFF2B,
    PBP_K_PICKOFF3A,
    PBP_K_PICKOFF3B,
    PBP_K_STEAL,
    PBP_K_STEALKIND,
    PBP_K_CALLREMARK,
    PBP_K_ADDEDSWING,
    PBP_K_ADDEDOTHER,
    PBP_K_COMMAND1, // pitch kinds 1..8
    PBP_K_COMMAND8 = PBP_K_COMMAND1 + 7,
    PBP_K_COUNT,
    PBP_K_BATTERHOMERS,
    PBP_K_BATTERRUNS,
    PBP_K_BATTERSTEALS,
    PBP_K_HBPLEAD,
    PBP_K_WALK,
    PBP_K_WALKRUN,
    PBP_K_WALKTAILA,
    PBP_K_WALKTAILB,
    PBP_K_KMANY,
    PBP_K_K,
    PBP_K_KTAIL,
    PBP_K_K4,
    PBP_K_K4ALT,
    PBP_K_K4TAIL,
    PBP_K_K5,
    PBP_K_K5TAIL,
    PBP_K_IWBALLFOUR,
    PBP_K_SCORETIE,
    PBP_K_SCORE,
    PBP_K_FOUL,
    PBP_K_CONTACTTEN,
    PBP_K_CONTACTSHORT,
    PBP_K_CONTACTLONG,
    PBP_K_CONTACTDEEP,
    PBP_K_LONGBALL,
    PBP_K_BYDEV,
    PBP_KEYS
};

namespace pbp_catalogue {

constexpr int32_t AUTO = -1;
struct Source {
    PBP_KeyId id;
    const char *key;
    int32_t first; // AUTO: placed in the free runs below
    int32_t count;
    uint8_t voice;
    uint8_t family = PBP_LINES;
};
constexpr uint8_t P = PBP_VOICE_PBP, C = PBP_VOICE_COLOUR;

// clang-format off
constexpr Source sources[] = {
    {PBP_K_PAUSE, "pause", 0, 1, P},
    {PBP_K_NAME, "name", PBP_NAME, PBP_NAMEBANKSIZE, P, PBP_PLAYERS},
    {PBP_K_PLAYNAME2, "name.playfull", PBP_PLAYNAME2, PBP_NAMEBANKSIZE, P, PBP_PLAYERS},
    {PBP_K_PLAYNAME1, "name.surname", PBP_PLAYNAME1, PBP_NAMEBANKSIZE, P, PBP_PLAYERS},
    {PBP_K_NAMEALT, "name.colour", PBP_NAMEALT, PBP_NAMEBANKSIZE, C, PBP_PLAYERS},
    // inside bank 3397, past every regular player's name
    {PBP_K_BYDEVLEAD, "booth.lead", PBP_CLIP_BYDEV, 1, C},
    {PBP_K_CALLA, "call.a", 371, 37, P},
    {PBP_K_CALLAALT, "call.a.alt", 371 + PBP_CALLALT_A, 37, P},
    {PBP_K_CALLB, "call.b", 445, 28, P},
    {PBP_K_CALLBALT, "call.b.alt", 445 + PBP_CALLALT_B, 28, P},
    {PBP_K_WALKCOUNT, "walk.count", 1117, 18, P},
    {PBP_K_STRIKEOUTFIRST, "strikeout.first", 1174, 2, P},
    {PBP_K_STRIKEOUTCOUNT, "strikeout.count", 1236, 16, P},
    {PBP_K_CONTACTSEVEN, "contact.seven", 1524, 120, P},
    {PBP_K_CONTACTFOUR, "contact.four", 1644, 32, P},
    {PBP_K_FOULBACK, "foul.back", PBP_CLIP_FOULBACK, 1, P},
    {PBP_K_CONTACTPLAIN, "contact.plain", PBP_CLIP_CONTACTPLAIN, 1, P},
    {PBP_K_SACFLY, "prepitch.sacfly", 7900, 36, P},
    {PBP_K_MOVERUNNERLATE, "prepitch.moverunner.late", 7995, 10, P},
    {PBP_K_HBP, "outcome.hbp", 13063, 10, P},
    {PBP_K_CALLC, "call.c", AUTO, 43, P},
    {PBP_K_INTROTEAM0, "intro.team.0", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_INTROTEAM1, "intro.team.1", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_INTROTEAM2, "intro.team.2", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_INTROTEAM3, "intro.team.3", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_HITSAB, "intro.hitsforatbats", AUTO, 120, P},
    {PBP_K_INTRORUNS, "intro.runs", AUTO, 7, P},
    {PBP_K_INTROSTEALS, "intro.steals", AUTO, 3, P},
    {PBP_K_INTROHOMERS, "intro.homers", AUTO, 8, P},
    {PBP_K_INTRORBI, "intro.rbi", AUTO, 12, P},
    {PBP_K_INTROGENERIC, "intro.generic", AUTO, 10, P},
    {PBP_K_ROLEPLAIN, "role.plain", AUTO, 10, P},
    {PBP_K_ROLEFORM1, "role.form1", AUTO, 10, P},
    {PBP_K_ROLEFORM2, "role.form2", AUTO, 10, P},
    {PBP_KeyId(PBP_K_STARTER0 + 0), "starter.generic.0", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 1), "starter.generic.1", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 2), "starter.generic.2", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 3), "starter.generic.3", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 4), "starter.generic.4", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 5), "starter.generic.5", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 6), "starter.generic.6", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 7), "starter.generic.7", AUTO, 5, C},
    {PBP_K_GOODBIG, "offense.good.big", AUTO, 37, C},
    {PBP_K_GOOD, "offense.good", AUTO, 14, C},
    {PBP_K_BADBIG, "offense.bad.big", AUTO, 29, C},
    {PBP_K_BAD, "offense.bad", AUTO, 23, C},
    {PBP_K_PITCHKIND01, "pitchkind.0", AUTO, 24, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 0), "pitchkind.2", AUTO, 19, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 1), "pitchkind.3", AUTO, 17, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 2), "pitchkind.4", AUTO, 20, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 3), "pitchkind.5", AUTO, 19, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 4), "pitchkind.6", AUTO, 16, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 5), "pitchkind.7", AUTO, 15, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 6), "pitchkind.8", AUTO, 18, C},
    {PBP_K_BUNT4HIT, "prepitch.bunt4hit", AUTO, 11, P},
    {PBP_K_SQUEEZE, "prepitch.squeeze", AUTO, 17, P},
    {PBP_K_SACBUNT, "prepitch.sacbunt", AUTO, 27, P},
    {PBP_K_HITNRUN, "prepitch.hitnrun", AUTO, 21, P},
    {PBP_K_TAKEPITCH, "prepitch.take", AUTO, 16, P},
    {PBP_K_IWFLAG, "prepitch.walk.feared", AUTO, 12, P},
    {PBP_K_IW, "prepitch.walk", AUTO, 9, P},
    {PBP_K_MOVERUNNER, "prepitch.moverunner", AUTO, 21, P},
    {PBP_K_BUNT, "bunt", AUTO, 22, P},
    {PBP_K_PICKOFFFIRST, "pickoff.once", AUTO, 2, P},
    {PBP_K_PICKOFFSECOND, "pickoff.twice", AUTO, 13, P},
    {PBP_K_PICKOFFREPEAT, "pickoff.again", AUTO, 4, P},
    {PBP_K_PICKOFF1A, "pickoff.first.1", AUTO, 8, P},
    {PBP_K_PICKOFF1B, "pickoff.first.2", AUTO, 8, P},
    {PBP_K_PICKOFF2A, "pickoff.second.1", AUTO, 3, P},
    {PBP_K_PICKOFF2B, "pickoff.second.2", AUTO, 8, P},
    {PBP_K_PICKOFF3A, "pickoff.third.1", AUTO, 4, P},
    {PBP_K_PICKOFF3B, "pickoff.third.2", AUTO, 8, P},
    {PBP_K_STEAL, "steal", AUTO, 4, P},
    {PBP_K_STEALKIND, "steal.kind", AUTO, 6, P},
    {PBP_K_CALLREMARK, "call.remark", AUTO, 70, P},
    {PBP_K_ADDEDSWING, "call.added.swing", AUTO, 13, P},
    {PBP_K_ADDEDOTHER, "call.added.other", AUTO, 8, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 0), "command.1", AUTO, 37, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 1), "command.2", AUTO, 21, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 2), "command.3", AUTO, 10, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 3), "command.4", AUTO, 24, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 4), "command.5", AUTO, 28, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 5), "command.6", AUTO, 46, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 6), "command.7", AUTO, 21, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 7), "command.8", AUTO, 31, P},
    {PBP_K_COUNT, "count", AUTO, 24, P},
    {PBP_K_BATTERHOMERS, "batter.homers", AUTO, 8, P},
    {PBP_K_BATTERRUNS, "batter.runs", AUTO, 3, P},
    {PBP_K_BATTERSTEALS, "batter.steals", AUTO, 3, P},
    {PBP_K_HBPLEAD, "outcome.hbp.lead", AUTO, 19, P},
    {PBP_K_WALK, "outcome.walk", AUTO, 10, P},
    {PBP_K_WALKRUN, "outcome.walk.run", AUTO, 6, P},
    {PBP_K_WALKTAILA, "outcome.walk.tail.a", AUTO, 20, P},
    {PBP_K_WALKTAILB, "outcome.walk.tail.b", AUTO, 20, P},
    {PBP_K_KMANY, "outcome.strikeout.many", AUTO, 10, P},
    {PBP_K_K, "outcome.strikeout", AUTO, 46, P},
    {PBP_K_KTAIL, "outcome.strikeout.tail", AUTO, 20, P},
    {PBP_K_K4, "outcome.looking", AUTO, 22, P},
    {PBP_K_K4ALT, "outcome.looking.alt", AUTO, 8, P},
    {PBP_K_K4TAIL, "outcome.looking.tail", AUTO, 18, P},
    {PBP_K_K5, "outcome.buntout", AUTO, 20, P},
    {PBP_K_K5TAIL, "outcome.buntout.tail", AUTO, 16, P},
    {PBP_K_IWBALLFOUR, "outcome.walk.ordered", AUTO, 6, P},
    {PBP_K_SCORETIE, "score.tie", AUTO, 12, P},
    {PBP_K_SCORE, "score", AUTO, 46, P},
    {PBP_K_FOUL, "foul", AUTO, 31, P},
    {PBP_K_CONTACTTEN, "contact.ten", AUTO, 78, P},
    {PBP_K_CONTACTSHORT, "contact.short", AUTO, 3, P},
    {PBP_K_CONTACTLONG, "contact.long", AUTO, 4, P},
    {PBP_K_CONTACTDEEP, "contact.deep", AUTO, 9, P},
    {PBP_K_LONGBALL, "longball", AUTO, 17, P},
    {PBP_K_BYDEV, "booth.remark", AUTO, 38, C},
};
// clang-format on
static_assert(std::size(sources) == PBP_KEYS);

// The free runs of clip numbers, filled in order; a key never straddles two runs.
struct Run {
    int32_t first, last;
};
constexpr Run freeRuns[] = {{2000, 3396}, {1260, 1523}, {1702, 1874}};

constexpr std::array<PBP_PhraseKey, PBP_KEYS> build() {
    std::array<PBP_PhraseKey, PBP_KEYS> keys{};
    int run = 0;
    int32_t next = freeRuns[0].first;
    for (const Source &s : sources) {
        int32_t first = s.first;
        if (first == AUTO) {
            while (next + s.count - 1 > freeRuns[run].last) next = freeRuns[++run].first;
            first = next;
            next += s.count;
        }
        keys[s.id] = {s.key, first, s.count, s.voice, s.family};
    }
    return keys;
}

} // namespace pbp_catalogue

inline constexpr std::array<PBP_PhraseKey, PBP_KEYS> PBP_phraseKeys = pbp_catalogue::build();

constexpr int32_t PBP_KeyFirst(PBP_KeyId id) { return PBP_phraseKeys[id].first; }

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

// ---- Choice sets -----------------------------------------------------------------------

// Uniform sets {0, k - 1, 1} of total k for k = 1..127; the generic sets 1..9 of the picker
// ({0, n, 1}, total n + 1) are PBP_uniformSets[n + 1].
inline constexpr std::array<PBP_ChoiceRecord, 128> PBP_uniformSets = [] {
    std::array<PBP_ChoiceRecord, 128> s{};
    for (int k = 1; k < 128; k++) s[size_t(k)] = {0, int8_t(k - 1), 1};
    return s;
}();
constexpr const PBP_ChoiceRecord *PBP_UniformSet(int k) { return &PBP_uniformSets[size_t(k)]; }

// A history of N picks, {0, 0xff x N} when fresh.
template <int N> struct PBP_HistoryArray {
    uint8_t bytes[1 + N];
    constexpr PBP_HistoryArray() : bytes{} {
        for (int i = 1; i <= N; i++) bytes[i] = 0xff;
    }
};

// One phrase: variant v says list[v], or the key's clip first + v without a list.
struct PBP_Phrase {
    PBP_KeyId key;
    const PBP_ChoiceRecord *set;
    int32_t total;
    uint8_t *history; // null: drawn without a history
    int32_t n;
    const int16_t *list = nullptr;
};

// ---- The histories (writable, one per phrase, shared by the branches that draw it) -------

namespace pbp_history {
inline PBP_HistoryArray<2> introTeam, lastBuntEntry, callMask, ballRemark;
inline PBP_HistoryArray<4> introGeneric;
inline PBP_HistoryArray<18> goodBig;
inline PBP_HistoryArray<7> good;
inline PBP_HistoryArray<14> badBig;
inline PBP_HistoryArray<11> bad;
inline PBP_HistoryArray<12> kind01;
inline PBP_HistoryArray<9> kind2, kind5;
inline PBP_HistoryArray<8> kind3, kind6;
inline PBP_HistoryArray<10> kind4;
inline PBP_HistoryArray<7> kind7;
inline PBP_HistoryArray<9> kind8;
inline PBP_HistoryArray<2> bunt4hit;
inline PBP_HistoryArray<8> squeeze, takePitch;
inline PBP_HistoryArray<13> sacBunt;
inline PBP_HistoryArray<10> hitNRun, moveRunner;
inline PBP_HistoryArray<18> sacFly;
inline PBP_HistoryArray<3> walkFeared;
inline PBP_HistoryArray<4> walk;
inline PBP_HistoryArray<5> moveRunnerLate;
inline PBP_HistoryArray<1> pickoffOnce;
inline PBP_HistoryArray<6> pickoffTwice;
inline PBP_HistoryArray<2> pickoffAgain;
inline PBP_HistoryArray<4> pickoff1a, pickoff1b, pickoff2b, pickoff3b;
inline PBP_HistoryArray<1> pickoff2a;
inline PBP_HistoryArray<2> pickoff3a, steal;
inline PBP_HistoryArray<1> swingWild, swingBig, swingShort;
inline PBP_HistoryArray<5> swingMain, otherClass;
inline PBP_HistoryArray<3> looking4;
inline PBP_HistoryArray<12> addedSwing;
inline PBP_HistoryArray<5> addedOther;
inline PBP_HistoryArray<32> command1;
inline PBP_HistoryArray<10> command2;
inline PBP_HistoryArray<5> command3;
inline PBP_HistoryArray<19> command4;
inline PBP_HistoryArray<23> command5;
inline PBP_HistoryArray<38> command6;
inline PBP_HistoryArray<16> command7;
inline PBP_HistoryArray<26> command8;
inline PBP_HistoryArray<3> batterRemark, hbp, intentional;
inline PBP_HistoryArray<9> hbpLead;
inline PBP_HistoryArray<2> walkOne, walkRunEarly, walkRunLate;
inline PBP_HistoryArray<14> walkTailA;
inline PBP_HistoryArray<15> walkTailB;
inline PBP_HistoryArray<5> kMany;
inline PBP_HistoryArray<23> k;
inline PBP_HistoryArray<19> kTail;
inline PBP_HistoryArray<11> k4;
inline PBP_HistoryArray<4> k4Alt;
inline PBP_HistoryArray<12> k4Tail;
inline PBP_HistoryArray<10> k5;
inline PBP_HistoryArray<8> k5Tail;
inline PBP_HistoryArray<1> strikeoutMany;
inline PBP_HistoryArray<5> foul2, foul1, foul2z, foul3, foul4;
inline PBP_HistoryArray<1> contactShort, contactLong;
inline PBP_HistoryArray<4> contactDeep;
inline PBP_HistoryArray<2> longball;
inline PBP_HistoryArray<4> longballDerby;
} // namespace pbp_history

// ---- Value sets --------------------------------------------------------------------------

// The decision sets: {0, a}, {1, b} of total a + b, drawn without a history.
struct PBP_Decision {
    PBP_ChoiceRecord records[2];
    int32_t total;
};
constexpr PBP_Decision PBP_MakeDecision(int8_t no, int8_t yes) {
    return {{{0, 0, no}, {1, 1, yes}}, no + yes};
}
inline constexpr PBP_Decision PBP_decisionCoin = PBP_MakeDecision(1, 1);
inline constexpr PBP_Decision PBP_decision11of12 = PBP_MakeDecision(1, 11);
inline constexpr PBP_Decision PBP_decision11of13 = PBP_MakeDecision(2, 11);
inline constexpr PBP_Decision PBP_decision11of15 = PBP_MakeDecision(4, 11);
inline constexpr PBP_Decision PBP_decision7of8 = PBP_MakeDecision(1, 7);
inline constexpr PBP_Decision PBP_decision1of3 = PBP_MakeDecision(2, 1);
inline constexpr PBP_Decision PBP_decision1of4 = PBP_MakeDecision(3, 1);
inline constexpr PBP_Decision PBP_decision1of7 = PBP_MakeDecision(6, 1);
inline constexpr PBP_Decision PBP_decision1of11 = PBP_MakeDecision(10, 1);
inline constexpr PBP_Decision PBP_decision2of3 = PBP_MakeDecision(1, 2);
inline constexpr PBP_Decision PBP_decision3of4 = PBP_MakeDecision(1, 3);
inline constexpr PBP_Decision PBP_decision3of8 = PBP_MakeDecision(5, 3);
inline constexpr PBP_Decision PBP_decision6of7 = PBP_MakeDecision(1, 6);
inline constexpr PBP_Decision PBP_decision100of103 = PBP_MakeDecision(3, 100);

// The non-hit call's part mask: 1, 2, 4, 5, 6 by weights 8, 12, 10, 3, 3.
inline constexpr PBP_ChoiceRecord PBP_setCallMask[] = {
    {1, 1, 8}, {2, 2, 12}, {4, 4, 10}, {5, 6, 3}};
constexpr int32_t PBP_CALLMASKTOTAL = 36;
// The call remark values (indexes into the 70 call remarks) by pitch-call class.
inline constexpr PBP_ChoiceRecord PBP_setBallRemark[] = {{14, 14, 70}, {21, 22, 10}};
constexpr int32_t PBP_BALLREMARKTOTAL = 90;
constexpr int32_t PBP_REMARK_BALLDEEP = 16, PBP_REMARK_LOOKINGTWO = 6;
inline constexpr PBP_ChoiceRecord PBP_setLookingRemark[] = {
    {0, 0, 8}, {2, 4, 2}, {5, 5, 4}, {54, 57, 2}};
constexpr int32_t PBP_LOOKINGREMARKTOTAL = 26;
inline constexpr PBP_ChoiceRecord PBP_setSwingWild[] = {{1, 1, 1}, {7, 8, 1}};
constexpr int32_t PBP_SWINGWILDTOTAL = 3;
inline constexpr PBP_ChoiceRecord PBP_setSwingBig[] = {{9, 12, 1}};
constexpr int32_t PBP_SWINGBIGTOTAL = 4;
inline constexpr PBP_ChoiceRecord PBP_setSwingMain[] = {
    {13, 13, 1}, {15, 15, 1}, {17, 20, 1}, {23, 33, 1}};
constexpr int32_t PBP_SWINGMAINTOTAL = 17;
inline constexpr PBP_ChoiceRecord PBP_setSwingShort[] = {{34, 37, 1}};
constexpr int32_t PBP_SWINGSHORTTOTAL = 4;
inline constexpr PBP_ChoiceRecord PBP_setClass4[] = {{38, 46, 1}};
constexpr int32_t PBP_CLASS4TOTAL = 9;
inline constexpr PBP_ChoiceRecord PBP_setOtherClass[] = {{47, 53, 1}, {58, 62, 1}};
constexpr int32_t PBP_OTHERCLASSTOTAL = 12;
// The batter remark's eight kinds by weights 4, 3, 3, 5, 2, 3, 4, 4.
inline constexpr PBP_ChoiceRecord PBP_setBatterRemark[] = {{0, 0, 4}, {1, 2, 3}, {3, 3, 5},
                                                           {4, 4, 2}, {5, 5, 3}, {6, 7, 4}};
constexpr int32_t PBP_BATTERREMARKTOTAL = 28;
// The hit-by-pitch phrase favours the plain call (variant 5) 15 to 1.
inline constexpr PBP_ChoiceRecord PBP_setHbp[] = {{0, 4, 1}, {5, 5, 15}, {6, 9, 1}};
constexpr int32_t PBP_HBPTOTAL = 24;
constexpr int32_t PBP_HBPPLAINVARIANT = 5;
// The bunt call's entries: shown with a runner to move, or without.
inline constexpr PBP_ChoiceRecord PBP_setBuntShownRunner[] = {{0, 1, 1}, {6, 6, 1}, {9, 11, 1}};
inline constexpr PBP_ChoiceRecord PBP_setBuntShown[] = {{1, 1, 1}, {8, 8, 1}, {19, 21, 1}};
// The walk run list: the first three for early walks, the last three for many.
inline constexpr PBP_ChoiceRecord PBP_setWalkEarly[] = {{0, 2, 1}};
inline constexpr PBP_ChoiceRecord PBP_setWalkLate[] = {{3, 5, 1}};
// The strikeout many phrase: clips 1241, 1242, 1175.
inline constexpr int16_t PBP_listStrikeoutMany[] = {1241, 1242, 1175};
// The strikeout count remark for the pitcher's second to twelfth.
inline constexpr int16_t PBP_listStrikeoutCount[] = {1238, 1239, 1240, 1244, 1245, 1246,
                                                     1247, 1248, 1249, 1250, 1251};
// The walk-count remarks by the pitcher's walks: first, second, third to tenth.
inline constexpr int16_t PBP_listWalkCount[3][4] = {
    {1117, 1121, 1128, 1132}, {1118, 1122, 1129, 1133}, {1119, 1123, 1130, 1134}};
constexpr int32_t PBP_CLIP_WALKSMANY = 1127;
// The foul list's five subsets; each holds the list's last ten clips (21..30).
inline constexpr PBP_ChoiceRecord PBP_setFoulClass2[] = {{0, 4, 1}, {21, 30, 1}};
inline constexpr PBP_ChoiceRecord PBP_setFoulZone1[] = {{5, 11, 1}, {21, 30, 1}};
inline constexpr PBP_ChoiceRecord PBP_setFoulZone2[] = {{12, 18, 1}, {21, 30, 1}};
inline constexpr PBP_ChoiceRecord PBP_setFoulZone3[] = {
    {19, 20, 1}, {0, 2, 1}, {5, 6, 1}, {21, 30, 1}};
inline constexpr PBP_ChoiceRecord PBP_setFoulZone4[] = {{7, 9, 1}, {12, 14, 1}, {21, 30, 1}};

// ---- The pitch-call lists ------------------------------------------------------------------

// Three lists by height (zone / 4: up, through the middle, down), each of nine pitch kinds
// by four places across the plate (in, inner half, outer half, away): 36 entries.
constexpr int PBP_CALLKINDS = 9;
constexpr int PBP_CALLENTRIES = PBP_CALLKINDS * 4;
inline constexpr std::array<std::array<int16_t, PBP_CALLENTRIES>, 3> PBP_callLists = [] {
    std::array<std::array<int16_t, PBP_CALLENTRIES>, 3> lists{};
    int e = 0;
    for (auto &list : lists)
        for (int16_t &clip : list) {
            if (e < 37)
                clip = int16_t(371 + e);
            else if (e < 65)
                clip = int16_t(445 + e - 37);
            else
                clip = int16_t(PBP_KeyFirst(PBP_K_CALLC) + e - 65);
            e++;
        }
    return lists;
}();

// ---- The contact tables --------------------------------------------------------------------

// The ten-column table: nine rows by the contact class, one column per field zone 0..9.
// An entry is a clip, or a marker: -1 row 0's entry, -2 the short phrase, -4 the long
// phrase, -8 the deep list.
constexpr int16_t PBP_ROW0 = -1, PBP_SHORT = -2, PBP_LONG = -4, PBP_DEEP = -8;
inline constexpr std::array<std::array<int16_t, 10>, 9> PBP_contactTen = [] {
    // clang-format off
    constexpr int8_t shape[9][10] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -2, -4},
        {1, 1, 1, -1, -1, -1, -1, 1, -1, -1},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
    };
    // clang-format on
    std::array<std::array<int16_t, 10>, 9> t{};
    int32_t clip = PBP_KeyFirst(PBP_K_CONTACTTEN);
    for (int r = 0; r < 9; r++)
        for (int z = 0; z < 10; z++)
            t[size_t(r)][size_t(z)] = shape[r][z] == 1 ? int16_t(clip++) : shape[r][z];
    return t;
}();
// The seven-column tables (two, a coin picks one): nine rows, columns by zone group.
// Row 4 holds -1 in columns 3 to 5 (said as the plain contact clip).
inline constexpr std::array<std::array<std::array<int16_t, 7>, 9>, 2> PBP_contactSeven = [] {
    std::array<std::array<std::array<int16_t, 7>, 9>, 2> t{};
    int32_t clip = PBP_KeyFirst(PBP_K_CONTACTSEVEN);
    for (auto &table : t)
        for (int r = 0; r < 9; r++)
            for (int c = 0; c < 7; c++)
                table[size_t(r)][size_t(c)] =
                    r == 4 && c >= 3 && c <= 5 ? int16_t(-1) : int16_t(clip++);
    return t;
}();
// The four-column table: eight rows (class row, plus 4 on a coin), four columns.
inline constexpr std::array<std::array<int16_t, 4>, 8> PBP_contactFour = [] {
    std::array<std::array<int16_t, 4>, 8> t{};
    int32_t clip = PBP_KeyFirst(PBP_K_CONTACTFOUR);
    for (auto &row : t)
        for (int16_t &e : row) e = int16_t(clip++);
    return t;
}();
constexpr int32_t PBP_SEVENFIRST = 1524, PBP_SEVENLAST = 1701, PBP_FOURFIRST = 1584;

// ---- Team orders and the after-inning table ------------------------------------------------

inline constexpr uint8_t PBP_teamOrderA[PBP_TEAMPLACES] = {
    3,  19, 24, 26, 5,  7,  9,  12, 15, 1,  2,  18, 29, 27, 28, 8, 13,
    22, 23, 4,  6,  11, 14, 21, 25, 0,  10, 16, 17, 20, 30, 31, 32};
inline constexpr uint8_t PBP_teamOrderB[PBP_TEAMPLACES] = {
    16, 24, 25, 26, 17, 18, 19, 20, 22, 14, 15, 23, 29, 27, 28, 3, 6,
    12, 13, 1,  2,  5,  21, 10, 11, 0,  4,  7,  8,  9,  30, 31, 32};

constexpr int8_t PBP_ANY = -128;
// Fields: runs, hits, home runs, codes 5-6, three-left inning, earlier such innings, least
// lead, greatest lead, remarks of the row.
// clang-format off
inline constexpr int8_t PBP_afterInningTable[37][9] = {
    {2, 0, -128, -128, -128, -128, -128, -128, 1},  {1, -128, -128, -128, 1, -128, -128, -128, 1},
    {0, -128, -128, -128, 1, 2, -128, -128, 1},     {0, -128, -128, -128, 1, 4, -128, -128, 1},
    {0, -128, -128, -128, 1, 6, -128, -128, 1},     {0, 2, 0, 0, -128, -128, -128, -128, 2},
    {0, -128, -128, -128, 1, 5, -128, -128, 1},     {0, -128, -128, -128, 1, 3, -128, -128, 2},
    {3, -128, -128, -128, -128, -128, 4, 12, 3},    {3, -128, -128, -128, -128, -128, -4, 1, 3},
    {4, -128, -128, -128, -128, -128, -4, 2, 3},    {5, -128, -128, -128, -128, -128, -4, 3, 3},
    {2, -128, -128, -128, -128, -128, -4, 1, 4},    {0, 2, -128, -128, -128, -128, -128, -128, 4},
    {0, 3, -128, -128, -128, -128, -128, -128, 2},  {0, 4, -128, -128, -128, -128, -128, -128, 2},
    {0, 5, -128, -128, -128, -128, -128, -128, 2},  {1, 2, -128, -128, -128, -128, -128, -128, 3},
    {1, 1, 0, -128, -128, -128, -128, -128, 5},     {1, 2, 0, 1, -128, -128, -128, -128, 3},
    {4, -128, -128, -128, -128, -128, -128, -128, 1}, {5, -128, -128, -128, -128, -128, -128, -128, 1},
    {3, -128, -128, -128, 1, -128, -128, -128, 3},  {0, -128, -128, -128, 1, 7, -128, -128, 2},
    {4, -128, -128, -128, -128, -128, 2, -128, 1},  {5, -128, -128, -128, -128, -128, 2, -128, 1},
    {6, -128, -128, -128, -128, -128, 2, -128, 1},  {2, -128, 0, 1, -128, -128, -128, -128, 2},
    {2, -128, 0, 2, -128, -128, -128, -128, 3},     {3, -128, 0, 3, -128, -128, -128, -128, 1},
    {4, -128, 0, 4, -128, -128, -128, -128, 1},     {3, -128, 0, 5, -128, -128, -128, -128, 1},
    {4, -128, 0, 6, -128, -128, -128, -128, 1},     {-128, 5, -128, -128, -128, -128, -128, -128, 1},
    {-128, 6, -128, -128, -128, -128, -128, -128, 1}, {-128, 7, -128, -128, -128, -128, -128, -128, 1},
    {-128, 8, -128, -128, -128, -128, -128, -128, 1},
};
// clang-format on
constexpr int PBP_AFTERINNINGREMARKS = 70;

// Stadium facts: first fact number and count per stadium 0..29.
// clang-format off
inline constexpr int16_t PBP_stadiumFacts[30][2] = {
    {435, 33}, {668, 28}, {696, 22}, {718, 23}, {468, 29}, {497, 31}, {528, 27}, {555, 26},
    {608, 26}, {365, 37}, {402, 33}, {634, 34}, {0, 0},    {741, 27}, {0, 0},    {90, 26},
    {165, 28}, {311, 26}, {337, 28}, {25, 34},  {59, 31},  {138, 27}, {581, 27}, {260, 26},
    {286, 25}, {0, 25},   {116, 22}, {193, 21}, {214, 21}, {235, 25}};
// clang-format on

// ---- The phrases ------------------------------------------------------------------------------

namespace pbp_phrase {
namespace h = pbp_history;
constexpr const PBP_ChoiceRecord *U(int k) { return PBP_UniformSet(k); }

inline constexpr PBP_Phrase introTeam{PBP_K_INTROTEAM0, U(4), 4, h::introTeam.bytes, 2};
inline constexpr PBP_Phrase introGeneric{PBP_K_INTROGENERIC, U(10), 10, h::introGeneric.bytes, 4};

// ---- Between batters and before the pitch ----

inline constexpr PBP_Phrase goodBig{PBP_K_GOODBIG, U(37), 37, h::goodBig.bytes, 18};
inline constexpr PBP_Phrase good{PBP_K_GOOD, U(14), 14, h::good.bytes, 7};
inline constexpr PBP_Phrase badBig{PBP_K_BADBIG, U(29), 29, h::badBig.bytes, 14};
inline constexpr PBP_Phrase bad{PBP_K_BAD, U(23), 23, h::bad.bytes, 11};
inline constexpr PBP_Phrase pitchKinds[8] = {
    {PBP_K_PITCHKIND01, U(24), 24, h::kind01.bytes, 12},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 0), U(19), 19, h::kind2.bytes, 9},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 1), U(17), 17, h::kind3.bytes, 8},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 2), U(20), 20, h::kind4.bytes, 10},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 3), U(19), 19, h::kind5.bytes, 9},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 4), U(16), 16, h::kind6.bytes, 8},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 5), U(15), 15, h::kind7.bytes, 7},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 6), U(18), 18, h::kind8.bytes, 9},
};
inline constexpr PBP_Phrase bunt4hit{PBP_K_BUNT4HIT, U(11), 11, h::bunt4hit.bytes, 2};
inline constexpr PBP_Phrase squeeze{PBP_K_SQUEEZE, U(17), 17, h::squeeze.bytes, 8};
inline constexpr PBP_Phrase sacBunt{PBP_K_SACBUNT, U(27), 27, h::sacBunt.bytes, 13};
inline constexpr PBP_Phrase hitNRun{PBP_K_HITNRUN, U(21), 21, h::hitNRun.bytes, 10};
inline constexpr PBP_Phrase takePitch{PBP_K_TAKEPITCH, U(16), 16, h::takePitch.bytes, 8};
inline constexpr PBP_Phrase sacFly{PBP_K_SACFLY, U(36), 36, h::sacFly.bytes, 18};
inline constexpr PBP_Phrase walkFeared{PBP_K_IWFLAG, U(12), 12, h::walkFeared.bytes, 3};
inline constexpr PBP_Phrase walk{PBP_K_IW, U(9), 9, h::walk.bytes, 4};
inline constexpr PBP_Phrase moveRunnerLate{PBP_K_MOVERUNNERLATE, U(10), 10, h::moveRunnerLate.bytes,
                                           5};
inline constexpr PBP_Phrase moveRunner{PBP_K_MOVERUNNER, U(21), 21, h::moveRunner.bytes, 10};
inline constexpr PBP_Phrase pickoffOnce{PBP_K_PICKOFFFIRST, U(2), 2, h::pickoffOnce.bytes, 1};
inline constexpr PBP_Phrase pickoffTwice{PBP_K_PICKOFFSECOND, U(13), 13, h::pickoffTwice.bytes, 6};
inline constexpr PBP_Phrase pickoffAgain{PBP_K_PICKOFFREPEAT, U(4), 4, h::pickoffAgain.bytes, 2};
inline constexpr PBP_Phrase pickoffBase[3][2] = {
    {{PBP_K_PICKOFF1A, U(8), 8, h::pickoff1a.bytes, 4},
     {PBP_K_PICKOFF1B, U(8), 8, h::pickoff1b.bytes, 4}},
    {{PBP_K_PICKOFF2A, U(3), 3, h::pickoff2a.bytes, 1},
     {PBP_K_PICKOFF2B, U(8), 8, h::pickoff2b.bytes, 4}},
    {{PBP_K_PICKOFF3A, U(4), 4, h::pickoff3a.bytes, 2},
     {PBP_K_PICKOFF3B, U(8), 8, h::pickoff3b.bytes, 4}},
};
inline constexpr PBP_Phrase steal{PBP_K_STEAL, U(4), 4, h::steal.bytes, 2};

// ---- The pitch call ----

inline constexpr PBP_Phrase swingWild{PBP_K_CALLREMARK, PBP_setSwingWild, PBP_SWINGWILDTOTAL,
                                      h::swingWild.bytes, 1};
inline constexpr PBP_Phrase swingBig{PBP_K_CALLREMARK, PBP_setSwingBig, PBP_SWINGBIGTOTAL,
                                     h::swingBig.bytes, 1};
inline constexpr PBP_Phrase swingMain{PBP_K_CALLREMARK, PBP_setSwingMain, PBP_SWINGMAINTOTAL,
                                      h::swingMain.bytes, 5};
inline constexpr PBP_Phrase swingShort{PBP_K_CALLREMARK, PBP_setSwingShort, PBP_SWINGSHORTTOTAL,
                                       h::swingShort.bytes, 1};
inline constexpr PBP_Phrase class4{PBP_K_CALLREMARK, PBP_setClass4, PBP_CLASS4TOTAL,
                                   h::looking4.bytes, 3};
inline constexpr PBP_Phrase otherClass{PBP_K_CALLREMARK, PBP_setOtherClass, PBP_OTHERCLASSTOTAL,
                                       h::otherClass.bytes, 5};
inline constexpr PBP_Phrase addedSwing{PBP_K_ADDEDSWING, U(13), 13, h::addedSwing.bytes, 12};
inline constexpr PBP_Phrase addedOther{PBP_K_ADDEDOTHER, U(8), 8, h::addedOther.bytes, 5};
inline constexpr PBP_Phrase command[8] = {
    {PBP_KeyId(PBP_K_COMMAND1 + 0), U(37), 37, h::command1.bytes, 32},
    {PBP_KeyId(PBP_K_COMMAND1 + 1), U(21), 21, h::command2.bytes, 10},
    {PBP_KeyId(PBP_K_COMMAND1 + 2), U(10), 10, h::command3.bytes, 5},
    {PBP_KeyId(PBP_K_COMMAND1 + 3), U(24), 24, h::command4.bytes, 19},
    {PBP_KeyId(PBP_K_COMMAND1 + 4), U(28), 28, h::command5.bytes, 23},
    {PBP_KeyId(PBP_K_COMMAND1 + 5), U(46), 46, h::command6.bytes, 38},
    {PBP_KeyId(PBP_K_COMMAND1 + 6), U(21), 21, h::command7.bytes, 16},
    {PBP_KeyId(PBP_K_COMMAND1 + 7), U(31), 31, h::command8.bytes, 26},
};
inline constexpr PBP_Phrase hbpLead{PBP_K_HBPLEAD, U(19), 19, h::hbpLead.bytes, 9};
inline constexpr PBP_Phrase hbp{PBP_K_HBP, PBP_setHbp, PBP_HBPTOTAL, h::hbp.bytes, 3};
inline constexpr PBP_Phrase walkOne{PBP_K_WALK, U(10), 10, h::walkOne.bytes, 2};
inline constexpr PBP_Phrase walkEarly{PBP_K_WALKRUN, PBP_setWalkEarly, 3, h::walkRunEarly.bytes, 2};
inline constexpr PBP_Phrase walkLate{PBP_K_WALKRUN, PBP_setWalkLate, 3, h::walkRunLate.bytes, 2};
inline constexpr PBP_Phrase walkTailA{PBP_K_WALKTAILA, U(20), 20, h::walkTailA.bytes, 14};
inline constexpr PBP_Phrase walkTailB{PBP_K_WALKTAILB, U(20), 20, h::walkTailB.bytes, 15};
inline constexpr PBP_Phrase kMany{PBP_K_KMANY, U(10), 10, h::kMany.bytes, 5};
inline constexpr PBP_Phrase kTail{PBP_K_KTAIL, U(20), 20, h::kTail.bytes, 19};
inline constexpr PBP_Phrase k4{PBP_K_K4, U(22), 22, h::k4.bytes, 11};
inline constexpr PBP_Phrase k4Alt{PBP_K_K4ALT, U(8), 8, h::k4Alt.bytes, 4};
inline constexpr PBP_Phrase k4Tail{PBP_K_K4TAIL, U(18), 18, h::k4Tail.bytes, 12};
inline constexpr PBP_Phrase k5{PBP_K_K5, U(20), 20, h::k5.bytes, 10};
inline constexpr PBP_Phrase k5Tail{PBP_K_K5TAIL, U(16), 16, h::k5Tail.bytes, 8};
inline constexpr PBP_Phrase strikeoutMany{PBP_K_STRIKEOUTFIRST,   U(3), 3,
                                          h::strikeoutMany.bytes, 1,    PBP_listStrikeoutMany};
inline constexpr PBP_Phrase intentional{PBP_K_IWBALLFOUR, U(6), 6, h::intentional.bytes, 3};

// ---- Contact ----

inline constexpr PBP_Phrase foulPhrases[5] = {
    {PBP_K_FOUL, PBP_setFoulClass2, 15, h::foul2.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone1, 17, h::foul1.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone2, 17, h::foul2z.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone3, 17, h::foul3.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone4, 16, h::foul4.bytes, 5},
};
inline constexpr PBP_Phrase contactShort{PBP_K_CONTACTSHORT, U(3), 3, h::contactShort.bytes, 1};
inline constexpr PBP_Phrase contactLong{PBP_K_CONTACTLONG, U(4), 4, h::contactLong.bytes, 1};
inline constexpr PBP_Phrase contactDeep{PBP_K_CONTACTDEEP, U(9), 9, h::contactDeep.bytes, 4};
inline constexpr PBP_Phrase longball{PBP_K_LONGBALL, U(17), 17, h::longball.bytes, 2};
// In the derby the twelfth variant (about the game situation) is left out.
inline constexpr PBP_ChoiceRecord longballDerbySet[] = {{0, 11, 1}, {13, 16, 1}};
inline constexpr PBP_Phrase longballDerby{PBP_K_LONGBALL, longballDerbySet, 16,
                                          h::longballDerby.bytes, 4};

} // namespace pbp_phrase
