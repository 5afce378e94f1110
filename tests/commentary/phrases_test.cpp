// The phrase tables and what the batter, pitch and pre-pitch builders say: the catalogue's
// clip numbers, the lists inside their keys, the builders' edge cases on a small game with
// a batter and a pitcher, the conditions, and every entry point over tables of arguments.
#include "audio.h"
#include "blankbooth.h"
#include "eventlog.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "mem.h"
#include "pbp.h"
#include "phrases.h"
#include "random.h"
#include "stats.h"
#include "statslive.h"
#include "strategy.h"
#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using Clips = std::vector<int32_t>;
namespace ph = pbp_phrase;

// The key a clip belongs to (the name banks only for a regular player's index).
const PBP_PhraseKey *keyof(int32_t clip) {
    const PBP_PhraseKey *found = nullptr;
    for (const PBP_PhraseKey &k : PBP_phraseKeys) {
        if (clip < k.first || clip >= k.first + k.count) continue;
        if (k.family == PBP_PLAYERS && clip - k.first > PBP_REGULARPLAYERS) continue;
        found = &k;
    }
    return found;
}

int32_t at(PBP_KeyId id, int32_t v) { return PBP_KeyFirst(id) + v; }

TEST(PhraseTables, EveryKeyLiesInTheBankAndOwnsItsClips) {
    std::map<int32_t, const char *> owner;
    for (const PBP_PhraseKey &k : PBP_phraseKeys) {
        EXPECT_GE(k.first, 0) << k.key;
        EXPECT_LE(k.first + k.count - 1, PBP_LASTCLIP) << k.key;
        EXPECT_GT(k.count, 0) << k.key;
        EXPECT_EQ(PBP_FindPhraseKey(k.key), &k) << "two keys named " << k.key;
        // a name bank owns only the regular players' clips: the booth's lead-in sits past them
        const int32_t owned = k.family == PBP_PLAYERS ? PBP_REGULARPLAYERS + 1 : k.count;
        for (int32_t c = k.first; c < k.first + owned; c++) {
            const auto [it, fresh] = owner.emplace(c, k.key);
            EXPECT_TRUE(fresh) << "clip " << c << " serves " << it->second << " and " << k.key;
        }
    }
    // The numbers the builders compare with and the bases they add to.
    const std::pair<int32_t, const char *> fixed[] = {
        {0, "pause"},
        {371, "call.a"},
        {408, "call.a.alt"},
        {445, "call.b"},
        {473, "call.b.alt"},
        {1117, "walk.count"},
        {1127, "walk.count"},
        {1174, "strikeout.first"},
        {1175, "strikeout.first"},
        {1236, "strikeout.count"},
        {1251, "strikeout.count"},
        {1524, "contact.seven"},
        {PBP_CLIP_CONTACTPLAIN, "contact.plain"},
        {PBP_CLIP_FOULBACK, "foul.back"},
        {PBP_CLIP_SACFLYRUNNER, "prepitch.sacfly"},
        {PBP_CLIP_MOVERUNNERRUN, "prepitch.moverunner.late"},
        {PBP_CLIP_HBPPLAIN, "outcome.hbp"},
        {PBP_CLIP_BYDEV, "booth.lead"},
        {PBP_NAME + 1, "name"},
        {PBP_PLAYNAME2 + 825, "name.playfull"},
        {PBP_PLAYNAME1 + 1, "name.surname"},
        {PBP_NAMEALT + 1, "name.colour"},
        {1292, "nohomer.wall"},
        {1295, "nohomer.short"},
        {1492, "after.bunt.plain"},
        {1748, "hit.double.plain"},
        {1875, "after.outsrunners"},
        {1896, "after.outsrunners"},
        {1900, "after.outsrunners.third"},
        {1902, "after.doubleplay.fixed"},
        {1907, "after.doubleplay.fixed"},
        {1939, "after.lastout.clean"},
        {7162, "rundown.a"},
        {7165, "rundown.b"},
        {7257, "fair.line"},
        {7548, "after.tail"},
        {7796, "after.sacbunt.kind3"},
        {9121, "after.doubleplay.kind"},
        {9124, "after.doubleplay.third"},
        {9129, "after.doubleplay.ground"},
    };
    for (const auto &[clip, key] : fixed) {
        const PBP_PhraseKey *k = keyof(clip);
        ASSERT_NE(k, nullptr) << clip;
        EXPECT_STREQ(k->key, key) << clip;
    }
    EXPECT_EQ(PBP_CLIP_HBPPLAIN, at(PBP_K_HBP, PBP_HBPPLAINVARIANT));
    EXPECT_EQ(PBP_CLIP_BYDEV, PBP_NAME + PBP_NameClipIndex(1010)); // not a regular player
}

TEST(PhraseTables, ListsPointInsideTheirKeys) {
    std::set<int32_t> calls;
    for (const auto &list : PBP_callLists)
        for (int16_t c : list) {
            const PBP_PhraseKey *k = keyof(c);
            ASSERT_NE(k, nullptr) << c;
            EXPECT_TRUE(std::string(k->key).rfind("call.", 0) == 0) << c;
            EXPECT_TRUE(calls.insert(c).second) << "call clip " << c << " twice";
            // the alternates at +37 and +28 are the same call in other words
            if (c >= 371 && c <= 407) {
                EXPECT_STREQ(keyof(c + PBP_CALLALT_A)->key, "call.a.alt");
            }
            if (c >= 445 && c <= 472) {
                EXPECT_STREQ(keyof(c + PBP_CALLALT_B)->key, "call.b.alt");
            }
        }
    EXPECT_EQ(calls.size(), 108u);
    for (const auto &row : PBP_contactTen)
        for (int16_t e : row) {
            if (e >= 0) {
                EXPECT_STREQ(keyof(e)->key, "contact.ten") << e;
            } else {
                EXPECT_TRUE(e == PBP_ROW0 || e == PBP_SHORT || e == PBP_LONG || e == PBP_DEEP) << e;
            }
        }
    // Telling rows: row 1 ends with the short and long markers, rows 4, 5, 7, 8 hold the deep
    // marker in zone 8, row 2 falls back to row 0 in zones 3 to 6, 8 and 9.
    EXPECT_EQ(PBP_contactTen[1][8], PBP_SHORT);
    EXPECT_EQ(PBP_contactTen[1][9], PBP_LONG);
    for (int r : {4, 5, 7, 8}) EXPECT_EQ(PBP_contactTen[size_t(r)][8], PBP_DEEP);
    for (int z : {3, 4, 5, 6, 8, 9}) EXPECT_EQ(PBP_contactTen[2][size_t(z)], PBP_ROW0);
    for (const auto &table : PBP_contactSeven)
        for (int r = 0; r < 9; r++)
            for (int c = 0; c < 7; c++) {
                const int16_t e = table[size_t(r)][size_t(c)];
                if (r == 4 && c >= 3 && c <= 5) {
                    EXPECT_EQ(e, -1);
                } else {
                    EXPECT_TRUE(e >= PBP_SEVENFIRST && e <= PBP_SEVENLAST) << e;
                }
            }
    for (const auto &row : PBP_contactFour)
        for (int16_t e : row) EXPECT_TRUE(e >= PBP_FOURFIRST && e <= PBP_SEVENLAST) << e;
    for (int16_t c : PBP_listStrikeoutCount) EXPECT_STREQ(keyof(c)->key, "strikeout.count");
    for (int16_t c : PBP_listStrikeoutMany)
        EXPECT_TRUE(c == 1175 || keyof(c)->key == std::string("strikeout.count"));
    for (const auto &row : PBP_listWalkCount)
        for (int16_t c : row) EXPECT_STREQ(keyof(c)->key, "walk.count");
}

// Every phrase: its total is its set's weight, and every value it can draw says a clip of
// its own key (through its list when it has one).
TEST(PhraseTables, EveryPhraseDrawsInsideItsKey) {
    const PBP_Phrase *phrases[] = {&ph::introTeam,
                                   &ph::introGeneric,
                                   &ph::goodBig,
                                   &ph::good,
                                   &ph::badBig,
                                   &ph::bad,
                                   &ph::pitchKinds[0],
                                   &ph::pitchKinds[1],
                                   &ph::pitchKinds[2],
                                   &ph::pitchKinds[3],
                                   &ph::pitchKinds[4],
                                   &ph::pitchKinds[5],
                                   &ph::pitchKinds[6],
                                   &ph::pitchKinds[7],
                                   &ph::bunt4hit,
                                   &ph::squeeze,
                                   &ph::sacBunt,
                                   &ph::hitNRun,
                                   &ph::takePitch,
                                   &ph::sacFly,
                                   &ph::walkFeared,
                                   &ph::walk,
                                   &ph::moveRunnerLate,
                                   &ph::moveRunner,
                                   &ph::pickoffOnce,
                                   &ph::pickoffTwice,
                                   &ph::pickoffAgain,
                                   &ph::pickoffBase[0][0],
                                   &ph::pickoffBase[0][1],
                                   &ph::pickoffBase[1][0],
                                   &ph::pickoffBase[1][1],
                                   &ph::pickoffBase[2][0],
                                   &ph::pickoffBase[2][1],
                                   &ph::steal,
                                   &ph::swingWild,
                                   &ph::swingBig,
                                   &ph::swingMain,
                                   &ph::swingShort,
                                   &ph::class4,
                                   &ph::otherClass,
                                   &ph::addedSwing,
                                   &ph::addedOther,
                                   &ph::command[0],
                                   &ph::command[1],
                                   &ph::command[2],
                                   &ph::command[3],
                                   &ph::command[4],
                                   &ph::command[5],
                                   &ph::command[6],
                                   &ph::command[7],
                                   &ph::hbpLead,
                                   &ph::hbp,
                                   &ph::walkOne,
                                   &ph::walkEarly,
                                   &ph::walkLate,
                                   &ph::walkTailA,
                                   &ph::walkTailB,
                                   &ph::kMany,
                                   &ph::kTail,
                                   &ph::k4,
                                   &ph::k4Alt,
                                   &ph::k4Tail,
                                   &ph::k5,
                                   &ph::k5Tail,
                                   &ph::strikeoutMany,
                                   &ph::intentional,
                                   &ph::foulPhrases[0],
                                   &ph::foulPhrases[1],
                                   &ph::foulPhrases[2],
                                   &ph::foulPhrases[3],
                                   &ph::foulPhrases[4],
                                   &ph::contactShort,
                                   &ph::contactLong,
                                   &ph::contactDeep,
                                   &ph::longball,
                                   &ph::longballDerby,
                                   &ph::foulLanded,
                                   &ph::foulRolled,
                                   &ph::drop,
                                   &ph::catchFly,
                                   &ph::catchLiner,
                                   &ph::catchInfield,
                                   &ph::catchRunning,
                                   &ph::flyRoutine,
                                   &ph::linerDiving,
                                   &ph::linerOut,
                                   &ph::groundOut,
                                   &ph::groundKinds[0],
                                   &ph::groundKinds[1],
                                   &ph::groundKinds[2],
                                   &ph::groundKinds[3],
                                   &ph::throws[0],
                                   &ph::throws[1],
                                   &ph::throws[2],
                                   &ph::throws[3],
                                   &ph::throws[4],
                                   &ph::tagCode1,
                                   &ph::tagCode,
                                   &ph::tagOther,
                                   &ph::safe[0],
                                   &ph::safe[1],
                                   &ph::safe[2],
                                   &ph::safe[3],
                                   &ph::rundown,
                                   &ph::pickoffOut,
                                   &ph::pickoffOutThird,
                                   &ph::collision,
                                   &ph::collisionAfter,
                                   &ph::scoresMany,
                                   &ph::scoresOne,
                                   &ph::grandSlam,
                                   &ph::homerCall,
                                   &ph::homerHome,
                                   &ph::homerShort,
                                   &ph::homerKind0A,
                                   &ph::homerKind0B,
                                   &ph::homerFar,
                                   &ph::homerLong,
                                   &ph::buntSqueeze,
                                   &ph::errorFlag,
                                   &ph::errorPlain,
                                   &ph::threeOut,
                                   &ph::threeOutTail,
                                   &ph::dpFew,
                                   &ph::dpThree,
                                   &ph::dpOther,
                                   &ph::dpRare,
                                   &ph::hitSingle,
                                   &ph::hitSingleOther,
                                   &ph::hitDouble,
                                   &ph::hitTriple,
                                   &ph::homerPair38,
                                   &ph::homerPair40,
                                   &ph::homerThree,
                                   &ph::singleGeneral,
                                   &ph::singleValue[0],
                                   &ph::singleValue[1],
                                   &ph::singleValue[2],
                                   &ph::singleKind1,
                                   &ph::singleKind24,
                                   &ph::singleKind3,
                                   &ph::doubleErrorA,
                                   &ph::doubleErrorB,
                                   &ph::doubleClean,
                                   &ph::doubleOther,
                                   &ph::triple,
                                   &ph::tripleBoth,
                                   &ph::goodHitFlag,
                                   &ph::goodHit,
                                   &ph::execFlag,
                                   &ph::exec,
                                   &ph::hitNRunAfter,
                                   &ph::sacFlyNoScore,
                                   &ph::sacFlyScoreOut,
                                   &ph::sacFlyScore,
                                   &ph::bunt4hitAfter,
                                   &ph::sacBuntRunner,
                                   &ph::sacBuntTwo,
                                   &ph::sacBuntTwoB,
                                   &ph::sacBuntKind1,
                                   &ph::sacBuntKind2,
                                   &ph::sacBuntKind4,
                                   &ph::sacBuntGeneral,
                                   &ph::stealKind0A,
                                   &ph::stealKind0,
                                   &ph::stealKind1,
                                   &ph::stealKind3,
                                   &ph::lastOutF,
                                   &ph::lastOutLoaded,
                                   &ph::lastOutTwo,
                                   &ph::lastOutC,
                                   &ph::lastOutB,
                                   &ph::lastOutE,
                                   &ph::lastOutNone,
                                   &ph::relief,
                                   &ph::reliefShort,
                                   &ph::leaderIntro,
                                   &ph::leaderIntroSteals,
                                   &ph::replay,
                                   &ph::subPitching,
                                   &ph::subRunner,
                                   &ph::subHitter,
                                   &ph::nicknameLead,
                                   &ph::nickname};
    for (const PBP_Phrase *p : phrases) {
        const PBP_PhraseKey &k = PBP_phraseKeys[p->key];
        int32_t sum = 0;
        std::set<int32_t> values;
        for (const PBP_ChoiceRecord *r = p->set; sum < p->total; r++) {
            sum += (r->last - r->first + 1) * r->weight;
            for (int v = r->first; v <= r->last; v++) values.insert(v);
        }
        EXPECT_EQ(sum, p->total) << k.key;
        EXPECT_GE(p->n, 1) << k.key;
        EXPECT_LT(p->n, int32_t(values.size()) + 2) << k.key;
        for (int32_t v : values) {
            const int32_t clip = PBP_PhraseClip(*p, v);
            const PBP_PhraseKey *owner = keyof(clip);
            ASSERT_NE(owner, nullptr) << k.key << " value " << v;
            if (!p->list) {
                EXPECT_EQ(owner, &k) << k.key << " value " << v;
            }
        }
    }
}

TEST(PhraseTables, TriangleAndCountPlaces) {
    // hits for at-bats: every pair of 1..14 at-bats has its own place in 0..119
    std::set<int32_t> places;
    for (int ab = 1; ab <= 14; ab++)
        for (int hits = 0; hits <= ab; hits++) {
            const int32_t i = PBP_HitsForAtBatsIndex(ab, hits);
            EXPECT_TRUE(i >= 0 && i < 120) << ab << " " << hits;
            EXPECT_TRUE(places.insert(i).second) << ab << " " << hits;
        }
    EXPECT_EQ(PBP_HitsForAtBatsIndex(1, 0), 0);
    EXPECT_EQ(PBP_HitsForAtBatsIndex(14, 14), 118);
    places.clear();
    for (int low = 1; low <= 10; low++)
        for (int high = low + 1; high <= 10; high++) {
            const int32_t i = PBP_ScoreIndex(high, low);
            EXPECT_TRUE(i >= 0 && i < 46) << high << "-" << low;
            EXPECT_TRUE(places.insert(i).second) << high << "-" << low;
        }
    EXPECT_EQ(places.size(), 45u);
    // Pitch calls: kind 0 and kinds or zones past the lists say nothing.
    const struct {
        int kind, zone;
        bool said;
    } calls[] = {{0, 0, false},  {1, 0, true},   {9, 11, true}, {10, 0, false},
                 {1, 12, false}, {1, -1, false}, {5, 6, true}};
    for (const auto &c : calls)
        EXPECT_EQ(PBP_PitchCallClip(c.kind, c.zone) >= 0, c.said) << c.kind << " " << c.zone;
}

TEST(PhraseTables, SharesOverManyDraws) {
    PBP_SeedRandom(std::array<uint32_t, 6>{9, 8, 7, 6, 5, 4}.data());
    const int draws = 100000;
    std::map<int32_t, int> seen;
    for (int i = 0; i < draws; i++)
        seen[PBP_PickVariant(PBP_setLookingRemark, nullptr, PBP_LOOKINGREMARKTOTAL, 0)]++;
    const std::map<int32_t, int> weight = {{0, 8},  {2, 2},  {3, 2},  {4, 2}, {5, 4},
                                           {54, 2}, {55, 2}, {56, 2}, {57, 2}};
    EXPECT_EQ(seen.size(), weight.size());
    for (const auto &[v, w] : weight)
        EXPECT_NEAR(double(seen[v]) / draws, double(w) / PBP_LOOKINGREMARKTOTAL, 0.006) << v;
}

// ---- The builders on a small game --------------------------------------------------------

constexpr int32_t BATTER = 11, PITCHER = 1; // actors: visitors' slot 3, home's slot 0
constexpr int BATTERSIDE = 1, BATTERSLOT = 3, PITCHERSIDE = 0, PITCHERSLOT = 0;

class Builders : public testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        GAME_eventLog = &GAME_block.eventLog;
        GAMELOG_Clear();
        for (int i = 0; i < 20; i++) {
            GAME_Actor &a = GAME_block.actors[i];
            const int side = i < 10 ? 0 : 1;
            a.teamBits = uint32_t(i % 10) | (side ? GAME_TB_SIDE : 0u) | GAME_TB_ONFIELD;
            a.fieldingSlot = uint8_t(i % 10 == 9 ? 9 : i % 10);
        }
        GAME_block.actors[BATTER].teamBits = BATTERSLOT | GAME_TB_SIDE | GAME_TB_ONFIELD;
        GAME_block.actors[BATTERSLOT + 10].teamBits = 1 | GAME_TB_SIDE | GAME_TB_ONFIELD;
        GAME_block.actors[BATTER].fieldingSlot = 5;
        GAME_block.batter = BATTER;
        GAME_block.pitcher = PITCHER;
        GAME_block.actors[PITCHER].teamBits = PITCHERSLOT | GAME_TB_ONFIELD;
        GAME_block.actors[0].teamBits = 1 | GAME_TB_ONFIELD;
        GAME_block.rosterIds[BATTERSIDE][BATTERSLOT] = 40;
        GAME_block.rosterIds[PITCHERSIDE][PITCHERSLOT] = 70;
        for (int s = 0; s < 2; s++)
            for (int slot = 0; slot < 25; slot++)
                GAME_state[STATS_GS_PITCHERINDEX + 25 * s + slot] = slot == 0 ? 0 : 255;
        std::memset(&STATS_gameBatting, 0, sizeof STATS_gameBatting);
        std::memset(&STATS_gamePitching, 0, sizeof STATS_gamePitching);
        STRATEGY_state.defense() = 0;
        pbptest::startblankbooth(dir.path());
        ASSERT_NE(PBP_queue.offsets, nullptr);
        PBP_SeedRandom(std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}.data());
    }
    void TearDown() override { PBP_Shutdown(); }

    // What one event says: the clips of its sentence (empty when it said nothing).
    static Clips say(const std::function<void()> &event) {
        PBP_Reset();
        event();
        Clips clips;
        const PBP_ClipQueue &q = PBP_queue;
        for (int32_t i = q.readIndex; i != q.writeIndex; i = (i + 1) % PBP_QUEUESLOTS) {
            if (q.value[i] == PBP_SENTENCEEND) break;
            clips.push_back(q.clip[i]);
        }
        return clips;
    }
    // The built speech bank's words by clip, in lower case (empty without an install tree).
    static std::map<int32_t, std::string> banktexts() {
        std::map<int32_t, std::string> text;
        const char *install = std::getenv("QV_INSTALL");
        if (!install || !std::filesystem::exists(std::filesystem::path(install) / "speech"))
            return text;
        std::istringstream list(
            qvtest::readfile(std::filesystem::path(install) / "speech" / "zpbypdat.txt"));
        for (std::string line; std::getline(list, line);) {
            std::istringstream in(line);
            int32_t clip = 0, ticks = 0;
            std::string voice, words;
            if (!(in >> clip >> voice >> ticks) || !std::getline(in, words)) continue;
            for (char &c : words) c = char(std::tolower(static_cast<unsigned char>(c)));
            text[clip] = words;
        }
        EXPECT_FALSE(text.empty());
        return text;
    }
    static void battingstat(int id, int value) {
        STATS_SetBatterField(STATS_gameBatting[BATTERSIDE][BATTERSLOT].period[STATS_THISGAME], id,
                             value, 0);
    }
    static void pitchingstat(int id, int value) {
        STATS_SetPitcherField(STATS_gamePitching[PITCHERSIDE][0].period[STATS_THISGAME], id, value,
                              20);
    }
    qvtest::TempDir dir;
};

TEST_F(Builders, BatterIntroductions) {
    // No figures: the generic introduction, then the name.
    for (int i = 0; i < 50; i++) {
        const Clips c = say([] { AnnounceBatter(40, 3, 0); });
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(c[0], 0);
        EXPECT_STREQ(keyof(c[1])->key, "intro.generic");
        EXPECT_EQ(c[2], PBP_NAME + PBP_NameClipIndex(40));
    }
    // A created player has no name: the role clip of his fielding slot (third base).
    GAME_block.rosterIds[BATTERSIDE][BATTERSLOT] = 900;
    EXPECT_EQ(say([] { AnnounceBatter(900, 3, 0); }).back(), at(PBP_K_ROLEPLAIN, 5));
    // First of the half: the team's place in order B in one of four lists.
    const Clips first = say([] { AnnounceBatter(40, 0, 1); });
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ((first[1] - PBP_KeyFirst(PBP_K_INTROTEAM0)) % PBP_TEAMPLACES, PBP_teamOrderB[0]);
    // Hits for at-bats, the first figure that is tried: 0 for 1 and 14 for 14.
    const struct {
        int atBats, hits, place;
    } figures[] = {{1, 0, 0}, {14, 14, 118}, {3, 2, PBP_HitsForAtBatsIndex(3, 2)}};
    for (const auto &f : figures) {
        battingstat(1, f.atBats);
        battingstat(2, f.hits); // hits are the singles, doubles, triples and homers
        ASSERT_EQ(PBP_BatterHits(), f.hits);
        std::set<int32_t> seen;
        for (int i = 0; i < 40; i++) seen.insert(say([] { AnnounceBatter(40, 3, 0); })[1]);
        EXPECT_TRUE(seen.count(at(PBP_K_HITSAB, f.place))) << f.atBats << " " << f.hits;
        for (int32_t c : seen)
            EXPECT_TRUE(c == at(PBP_K_HITSAB, f.place) ||
                        keyof(c)->key == std::string("intro.generic"));
    }
}

TEST_F(Builders, NamesAndRoles) {
    EXPECT_TRUE(say([] { PBP_QueuePlayName(40, 3, 1); }).empty()); // form 3: nothing
    EXPECT_EQ(say([] { PBP_QueuePlayName(40, 1, 1); }), Clips{PBP_PLAYNAME1 + 41});
    EXPECT_EQ(say([] { PBP_QueuePlayName(40, 2, 1); }), Clips{PBP_PLAYNAME2 + 41});
    EXPECT_EQ(say([] { PBP_QueuePlayName(900, 2, 1); }), Clips{at(PBP_K_ROLEFORM2, 5)});
    EXPECT_EQ(say([] { PBP_QueueNameAlt(40); }), Clips{PBP_NAMEALT + 41});
    EXPECT_TRUE(say([] { PBP_QueueName(900); }).empty());
    // A person of neither roster is spoken of by the batter's slot; the pitcher by his own.
    EXPECT_EQ(PBP_PersonRole(555), 5);
    EXPECT_EQ(PBP_PersonRole(70), 1);
    // A pitcher not among the particular starters: a generic remark and -1.
    for (int kind = 0; kind <= 4; kind++) {
        int32_t result = 0;
        const Clips c = say([&] { result = PBP_StarterRemark(70, 1, kind); });
        EXPECT_EQ(result, -1);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(std::string(keyof(c[0])->key).rfind("starter.generic.", 0), 0u);
    }
}

TEST_F(Builders, PitchCalls) {
    // A 3-1 count with only the count asked for: the count first, with no pause before it.
    GAME_state[209] = 0;
    GAME_state[210] = 1; // a ball
    int countfirst = 0;
    for (int i = 0; i < 400; i++) {
        const Clips c = say([] { NonhitPlay(40, 70, 1, 5, 3, 1, 0); });
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.back(), 0);
        if (keyof(c[0]) == &PBP_phraseKeys[PBP_K_COUNT]) {
            countfirst++;
            EXPECT_TRUE(c[0] == at(PBP_K_COUNT, 10) || c[0] == at(PBP_K_COUNT, 22)) << c[0];
        }
        // with 3 balls the call remark of a ball is always the deep-count one
        for (int32_t clip : c)
            if (keyof(clip) == &PBP_phraseKeys[PBP_K_CALLREMARK]) {
                EXPECT_EQ(clip, at(PBP_K_CALLREMARK, PBP_REMARK_BALLDEEP));
            }
    }
    EXPECT_GT(countfirst, 50);
    // Nothing at all for an empty count without an outcome.
    EXPECT_TRUE(say([] { NonhitPlay(40, 70, 1, 5, 0, 0, 0); }).empty());
    // Pitch kind 0 and zones past the lists never say a call.
    for (int i = 0; i < 100; i++)
        for (const Clips &c : {say([] { NonhitPlay(40, 70, 0, 5, 1, 0, 0); }),
                               say([] { NonhitPlay(40, 70, 3, 40, 1, 0, 0); })})
            for (int32_t clip : c) EXPECT_STRNE(keyof(clip)->key, "call.a");
}

TEST_F(Builders, StrikeThreeAndBallFour) {
    pitchingstat(17, 5); // the pitcher's fifth strikeout of the game
    ASSERT_EQ(PBP_PitcherStrikeouts(), 5);
    std::set<Clips> seen;
    for (int i = 0; i < 60; i++) seen.insert(say([] { NonhitPlay(40, 70, 1, 5, 0, 3, 0); }));
    const std::set<Clips> expected = {{0, 1244, PBP_PLAYNAME2 + 71, 0}, {0}};
    EXPECT_EQ(seen, expected);
    // Ball four under the ordered intentional walk: one of its six clips between pauses.
    STRATEGY_state.defense() = 7;
    seen.clear();
    for (int i = 0; i < 80; i++) seen.insert(say([] { NonhitPlay(40, 70, 1, 5, 4, 0, 0); }));
    for (const Clips &c : seen) {
        if (c.size() == 1) {
            EXPECT_EQ(c[0], 0);
            continue;
        }
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(keyof(c[1]), &PBP_phraseKeys[PBP_K_IWBALLFOUR]);
        EXPECT_EQ(c[0] + c[2], 0);
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(Builders, PrePitchScoreAndContact) {
    // The score on its one-in-eleven draw: tied 3-3 is the tie clip for 3 between pauses.
    std::set<Clips> scores;
    for (int i = 0; i < 300; i++) scores.insert(say([] { RandomScoreComment(3, 3); }));
    EXPECT_EQ(scores, (std::set<Clips>{{}, {0, at(PBP_K_SCORETIE, 3), 0}}));
    scores.clear();
    for (int i = 0; i < 300; i++) scores.insert(say([] { RandomScoreComment(12, 2); }));
    EXPECT_EQ(scores, (std::set<Clips>{{}, {0}})); // past the table: a pause only
    // Nothing said: the first inning's move-the-runner, pitch kind 9, a code or zone past
    // the lists.
    const std::function<void()> silent[] = {
        [] { PrePitchMoveRunner(1, 9, 0, 3); },
        [] { HitSpecificPitch(9); },
        [] { ByDev(38); },
        [] { ByDev(-1); },
        [] { PBP_HitSpecificPitchLive(0, 10, 0, 0); },
        [] { PBP_HitSpecificPitchLive(0, -5, 0, 0); },
        [] { PBP_HitSpecificPitchLive(5, 3, 0, 0); },
    };
    for (const auto &f : silent) EXPECT_TRUE(say(f).empty());
    EXPECT_EQ(say([] { ByDev(0); }), (Clips{PBP_CLIP_BYDEV, at(PBP_K_BYDEV, 0)}));
    EXPECT_EQ(say([] { ByDev(37); }), (Clips{PBP_CLIP_BYDEV, at(PBP_K_BYDEV, 37)}));
    // The sacrifice-fly remark about a runner is drawn again when no runner can score;
    // the late move-the-runner remark about runs is drawn again for a side without a run.
    for (int i = 0; i < 200; i++) {
        const Clips fly = say([] { PrePitchSacFly(0); });
        const Clips move = say([] { PrePitchMoveRunner(7, 9, 0, 3); });
        ASSERT_EQ(fly.size(), 1u);
        ASSERT_EQ(move.size(), 1u);
        EXPECT_EQ(keyof(move[0]), &PBP_phraseKeys[PBP_K_MOVERUNNERLATE]);
    }
    // Contact: a fair ball says one clip of the tables; a foul straight back from a liner
    // first says the foul-back clip.
    for (int i = 0; i < 300; i++) {
        const int cls = i % 5, zone = i % 10;
        const Clips c = say([&] { PBP_HitSpecificPitchLive(cls, zone, i & 1, i & 2); });
        ASSERT_EQ(c.size(), 1u);
        const std::string k = keyof(c[0])->key;
        EXPECT_TRUE(k.rfind("contact.", 0) == 0) << k;
    }
    const Clips foul = say([] { PBP_HitSpecificPitchLive(1, -2, 0, 0); });
    ASSERT_EQ(foul.size(), 2u);
    EXPECT_EQ(foul[0], PBP_CLIP_FOULBACK);
    EXPECT_STREQ(keyof(foul[1])->key, "foul");
}

// The words said at contact fit where the ball is headed, by the built data set's own texts:
// zones 0..9 (deep centre, deep right, deep left, the right side, right of the middle, the
// left side, left of the middle, along a line, the middle, near the plate) and the foul zones
// (-1 past first base, -3 and -4 on either side); a pull is the batter's own side (side 1 bats
// left-handed).
TEST_F(Builders, ContactWordsFitWhereTheBallIsHeaded) {
    std::map<int32_t, std::string> text = banktexts();
    if (text.empty()) GTEST_SKIP() << "no built install tree with the speech bank";
    using Words = std::vector<const char *>;
    const std::map<int, Words> wrong = {
        {0, {"left", "right", "the line", "pitcher"}},
        {1, {"left", "the line", "middle", "to center"}},
        {2, {"right", "the line", "middle", "to center"}},
        {3, {"left", "the line", "center"}},
        {4, {"left", "the line"}},
        {5, {"right", "the line", "center"}},
        {6, {"right", "the line"}},
        {7, {"center", "middle", "second"}},
        {8, {"left", "right", "the line"}},
        {9, {"left", "right", "center", "the line"}},
        {-1, {"left", "third", "behind"}},
        {-2, {"right", "first", "behind", "out of the park", "of the line"}},
        {-3, {"left", "right", "first", "third"}},
        {-4, {"left", "right", "first", "third"}},
    };
    for (const auto &[zone, words] : wrong)
        for (int cls = 0; cls < 5; cls++)
            for (int side = 0; side < 2; side++)
                for (int i = 0; i < 60; i++) {
                    Words bad = words;
                    if (cls == 2 && zone < 0) bad = {"left", "right", "first", "third", "behind"};
                    // a foul is called at contact, whatever the count: with two strikes it
                    // is no strike, and with fewer the count moves
                    if (zone < 0) bad.insert(bad.end(), {"strike", "count"});
                    const bool rightside = zone == 1 || zone == 3;
                    if (rightside || zone == 2 || zone == 5 || zone == 6) {
                        // a right-handed batter pulls to the left side
                        const bool pull = rightside == (side == 1);
                        if (pull)
                            bad.insert(bad.end(), {"other way", "opposite"});
                        else
                            bad.push_back("pulled");
                    }
                    for (int32_t clip : say([&, zone = zone] {
                             PBP_HitSpecificPitchLive(cls, zone, i & 1, side);
                         })) {
                        ASSERT_TRUE(text.count(clip)) << clip;
                        for (const char *w : bad)
                            EXPECT_EQ(text[clip].find(w), std::string::npos)
                                << "zone " << zone << " class " << cls << " side " << side
                                << ": clip " << clip << text[clip];
                    }
                }
}

// What is said once a ball is in play claims only what the moment guarantees: the remark
// after a double is said of any double (down a line, in a gap, on the ground or a ground-rule
// one), a ground ball's call is made as a fielder picks it up (the ball may have got through
// to the outfield, and no throw is made yet), a steal may be of home, and so on.
TEST_F(Builders, PlayWordsClaimOnlyWhatTheMomentGuarantees) {
    std::map<int32_t, std::string> text = banktexts();
    if (text.empty()) GTEST_SKIP() << "no built install tree with the speech bank";
    GAME_block.tilt = 1;
    using Words = std::vector<const char *>;
    const Words atgrab = {"throws him out", "in time",     "an out",   "the out is", "fires to",
                          "beats him",      "slow roller", "squib",    "routine",    "unassisted",
                          "steps on",       "lobs",        "throw is", "throws"};
    const Words nokind = {"line drive",  "liner", "fly ball", "grounder",
                          "ground ball", "bloop", "gap",      "down the line",
                          "corner",      "wall",  "opposite", "stand-up"};
    auto with = [](Words a, const Words &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char *what;
        std::function<void()> event;
        Words bad;
    } cases[] = {
        {"a double", [] { PlayDoubleComment(1, 0, 0); }, with(nokind, {"hustle", "hesitat"})},
        {"a liner's double", [] { PlayDoubleComment(1, 0, 1); }, with(nokind, {"hustle"})},
        {"a triple", [] { PlayTripleComment(0, 0); }, with(nokind, {"slid", "slide"})},
        {"a double's hit remark", [] { PlayHitComment(1, 40, 0, 3, 2, 0, 0); },
         with(nokind, {"legs"})},
        {"a triple's hit remark", [] { PlayHitComment(1, 40, 0, 3, 3, 0, 0); },
         with(nokind, {"slid", "slide"})},
        {"a single's remark", [] { PlayHitComment(1, 40, 0, 3, 1, 0, 0); }, nokind},
        {"one run home on a single",
         [] { PlayHitComment(1, 40, 0, 3, 1, 1, 0); },
         {"runs", "clears", "them all", "them home"}},
        {"one run home on a double",
         [] { PlayHitComment(1, 40, 0, 3, 2, 1, 0); },
         {"runs", "clears", "them all", "them home"}},
        {"one run home on a triple",
         [] { PlayHitComment(1, 40, 0, 3, 3, 1, 0); },
         {"runs", "clears", "them all", "them home"}},
        {"an inside-the-park home run",
         [] { PlayHitComment(1, 40, 0, 3, 4, 1, 0); },
         {"grand slam", "two-run", "three-run", "out of here", "over the wall"}},
        {"a first solo home run",
         [] { PlayHitComment(0, 40, 0, 3, 4, 1, 0); },
         {"another", "keep coming", "grand slam", "two-run", "three-run", "inside"}},
        {"a single in the air",
         [] { PlaySingleOffensive(1, 0); },
         {"ground", "liner", "line drive", "infield", "left", "right", "center", "middle",
          "shallow", "soft", "texas", "seeing-eye", "went with", "in front of"}},
        {"a single on a line",
         [] { PlaySingleOffensive(2, 0); },
         {"ground", "bloop", "into left", "into right", "into center", "up the middle",
          "past the pitcher", "seeing-eye", "went with"}},
        {"a single on the ground",
         [] { PlaySingleOffensive(3, 0); },
         {"left", "right", "middle", "infield hit", "through", "diving", "chopper", "bloop", "fly",
          "liner", "line drive", "air", "hole", "went with"}},
        {"a runner from first now on second",
         [] { PlaySingleOffensive(0, 1); },
         {"third", "corners", "extra base"}},
        {"late, trailing by one or tied, two on",
         [] { PlaySingleOffensive(0, 4); },
         {"tying run is", "comeback", "a runner on"}},
        {"trailing by one, two on", [] { PlaySingleOffensive(0, 3); }, {"a runner on"}},
        {"a ground ball picked up on the left side", [] { PlayGroundOut(0); },
         with(atgrab, {"right side", "shortstop", "third baseman", "second baseman",
                       "first baseman", "pitcher", "across the diamond", "his right"})},
        {"a ground ball picked up on the right side", [] { PlayGroundOut(1); },
         with(atgrab, {"left side", "shortstop", "third", "second baseman", "first baseman",
                       "pitcher", "pulled", "his left"})},
        {"a ground ball picked up by the pitcher", [] { PlayGroundOut(2); },
         with(atgrab, {"left side", "right side"})},
        {"a ground ball picked up by another fielder", [] { PlayGroundOut(3); },
         with(atgrab, {"infield does", "shortstop", "pitcher", "close one", "by plenty"})},
        {"an outfielder's standing catch",
         [] { CatchPlayByPlay(0, 1, 40); },
         {"on the run", "his right", "his left", "toward the line", "in stride", "backs up",
          "comes in", "lazy", "easy"}},
        {"an infielder's catch",
         [] { CatchPlayByPlay(0, -1, 40); },
         {"never left the infield", "outfield"}},
        {"a running catch", [] { CatchPlayByPlay(0, -2, 40); }, {"gap", "anywhere else"}},
        {"a fly caught by a standing outfielder",
         [] { PlayOutfieldFlyRoutine(); },
         {"lazy", "easy", "harmless", "not much", "can of corn", "barely", "in and out"}},
        {"a diving catch of a liner",
         [] { PlayOutfieldLineDriveDiving(); },
         {"his right", "his left", "inches", "sinking"}},
        {"a liner caught", [] { PlayLineDriveOut(); }, {"right at", "straight to", "right to"}},
        {"a runner tagged going for a base",
         [] { TagPlayByPlay(1, 0, 40, 1); },
         {"slide", "sliding", "on the leg"}},
        {"a force out", [] { TagPlayByPlay(0, 0, 40, 0); }, {"throw", "tag", "slid"}},
        {"safe at first", [] { SafeAtBase(0); }, {"throw", "tag", "slid"}},
        {"safe at second", [] { SafeAtBase(1); }, {"throw", "tag", "slid"}},
        {"safe at third", [] { SafeAtBase(2); }, {"throw", "tag", "slid"}},
        {"a steal of home in a tie game in the third",
         [] { StealColor(0, 40, 0, 0, 3, 4, 4, 0); },
         {"scoring position", "throw", "slid", " late", "head-first", "wild"}},
        {"caught stealing with the inning going on",
         [] { StealColor(1, 40, 0, 0, 3, 4, 2, 0); },
         {"ends the threat", "rally killer", "pitchout", "quick move"}},
        {"a ground ball double play",
         [] { PBP_DoublePlayWithOuts(2, 1, 15, 0, 0, 0, 0); },
         {"six, four", "four, three"}},
        {"a double play on a runner off second",
         [] { PBP_DoublePlayWithOuts(2, 0, 3, 0, 0, 0, 0); },
         {"line drive", "fly ball"}},
        {"a double play on the runner from third",
         [] { PBP_DoublePlayWithOuts(2, 0, 15, 0, 0, 1, 0); },
         {"coming home", "the plate"}},
        {"a double play off a ball in the air",
         [] { PBP_DoublePlayWithOuts(2, 0, 15, 0, 0, 0, 0); },
         {"pivot", "turn at second", "lead runner", "speedy", "relay"}},
        {"a double play of any kind",
         [] { DoublePlay(); },
         {"pivot", "turn at second", "lead runner", "speedy"}},
        {"a pop-up to the right side",
         [] { PBP_HitSpecificPitchLive(2, 3, 0, 0); },
         {"ground", "roller", "bouncer"}},
        {"a pop-up to the left of second",
         [] { PBP_HitSpecificPitchLive(2, 6, 0, 0); },
         {"ground", "roller", "bouncer"}},
        {"a pop-up up the middle",
         [] { PBP_HitSpecificPitchLive(2, 8, 0, 0); },
         {"ground", "roller", "bouncer"}},
        {"a pop-up in front of the plate",
         [] { PBP_HitSpecificPitchLive(2, 9, 0, 0); },
         {"ground", "roller", "bouncer"}},
        {"a fielder's error, first or not", [] { PlayErrorComment(2, 40, 0); }, {"another"}},
        {"a long drive caught", [] { NoHomeRun(0); }, {"warning track"}},
        {"a long drive over the wall foul",
         [] { NoHomeRun(3); },
         {"strike", "just wide", "few feet", "hook", "slice"}},
        {"an error on a dropped fly",
         [] { PlayErrorComment(1, 40, 0); },
         {"boot", "gets by", "throw"}},
        {"a throwing error", [] { PlayErrorComment(1, 40, 1); }, {"wide", "boot", "drop"}},
        {"a bunt single",
         [] { PostPlayBunt4Hit(); },
         {"line", "third baseman", "drag", "infield was back"}},
        {"a run in on a fly with the batter safe",
         [] { PostPlaySacFlyScore(0); },
         {"easily", "trots"}},
        {"a fly that scores nobody from third",
         [] { PostPlaySacFlyNoScore(2); },
         {"outfielder", "tags", "smart"}},
        {"a called third strike",
         [] { NonhitPlay(40, 70, 1, 5, 1, 3, 4); },
         {"corner", "edge", "outside"}},
        {"a swinging third strike", [] { NonhitPlay(40, 70, 1, 5, 1, 3, 3); }, {"chase"}},
        {"a hit batter",
         [] { NonhitPlay(40, 70, 1, 5, 1, 1, 1); },
         {"arm", "ribs", "elbow", "up and in"}},
        {"a first walk", [] { NonhitPlay(40, 70, 1, 5, 4, 1, 2); }, {"four wide"}},
        // before the pitch the booth guesses at the manager's mind; the play is not yet made
        {"a bunt for a hit guessed at", [] { PrePitchBunt4Hit(); }, {"is creeping", "hit with"}},
        {"a squeeze guessed at", [] { PrePitchSqueezeBunt(); }, {"here here", "infield's in"}},
        {"a sacrifice bunt guessed at",
         [] { PrePitchSacBunt(); },
         {"he'll", "they'll", "sacrifice is on", "are charging"}},
        {"a hit-and-run guessed at",
         [] { PrePitchHitNRun(); },
         {"are cheating", "has to", "be on on"}},
        {"a take guessed at",
         [] { PrePitchTakePitch(); },
         {"he'll", "sign is on", "going to", "swing coming", "he's been"}},
        {"a sacrifice fly wanted with nobody out",
         [] { PrePitchSacFly(0); },
         {"with one out", "brings"}},
        {"an intentional walk guessed at",
         [] { PrePitchIntentionalWalk(0); },
         {"they'll", "stands up", "ones coming"}},
        {"an intentional walk of a good hitter guessed at",
         [] { PrePitchIntentionalWalk(1); },
         {"they'll", "first base open"}},
        {"a night game's opening",
         [] { StartGame(0, 0, 1, 0, 0, 3, 5, 70, 0, 1); },
         {"good day", "beautiful day", "great day", "day of", "another day", "on short rest",
          "last time", "bounce back", ", today"}},
        {"a slumping side", [] { GenericOffenseBad(0); }, {"baserunners so far"}},
        {"a side down big",
         [] { GenericOffenseBad(1); },
         {"hole badly", "cold badly", "lineup badly", "quiet badly", "hit badly"}},
        {"a side ahead", [] { GenericOffenseGood(0); }, {"on for them", "lead for them"}},
    };
    for (const auto &c : cases)
        for (int i = 0; i < 80; i++)
            for (int32_t clip : say(c.event)) {
                if (clip == 0) continue;
                // the names of players and teams are not the booth's words
                const PBP_PhraseKey *k = keyof(clip);
                ASSERT_NE(k, nullptr) << c.what << ": clip " << clip;
                const std::string key = k->key;
                if (key.rfind("name", 0) == 0 || key.find("team") != std::string::npos) continue;
                ASSERT_TRUE(text.count(clip)) << c.what << ": clip " << clip;
                for (const char *w : c.bad)
                    EXPECT_EQ(text[clip].find(w), std::string::npos)
                        << c.what << ": clip " << clip << text[clip];
            }
}

TEST_F(Builders, TheDecisionTakesOneDrawOfTheGame) {
    for (int enabled : {1, 0}) {
        AUDIO_streamsEnabled = enabled;
        randseed(99);
        const int answer = PBP_CpuDecisionTalk();
        randseed(99);
        const int r = int(randnext() % 100);
        EXPECT_EQ(answer, r < 45 ? 1 : r < 80 ? 2 : 3);
        const uint32_t next = randnext();
        randseed(99);
        PBP_CpuDecisionTalk();
        EXPECT_EQ(randnext(), next); // exactly one draw
    }
    AUDIO_streamsEnabled = 1;
}

TEST_F(Builders, TheStartersTableIsCheckedWhenLoaded) {
    const auto file = [&](std::vector<int32_t> words) {
        std::string bytes(words.size() * 4, '\0');
        std::memcpy(bytes.data(), words.data(), bytes.size());
        qvtest::writefile(dir.path() / "zpbypstr.dat", bytes);
    };
    // Two pitchers: the second's remarks follow the first's three.
    file({70, 3, 71, 12, 0, 0});
    ASSERT_EQ(PBP_LoadStarterRemarks(), 1);
    std::set<int32_t> seen;
    int generic = 0;
    for (int i = 0; i < 400; i++) {
        int32_t result = 0;
        const Clips c = say([&] { result = PBP_StarterRemark(71, 0, 1); });
        ASSERT_EQ(c.size(), 1u);
        if (result < 0) {
            generic++;
            continue;
        }
        EXPECT_EQ(result, c[0]);
        seen.insert(result);
    }
    // among his first ten, seven times in eight
    EXPECT_EQ(*seen.begin(), PBP_CLIP_STARTERBASE + 3);
    EXPECT_EQ(*seen.rbegin(), PBP_CLIP_STARTERBASE + 12);
    EXPECT_NEAR(generic, 50, 25);
    // Refused, leaving only the terminator: no terminator, a bad pair, too many remarks.
    const std::vector<std::vector<int32_t>> bad = {
        {70, 3}, {70, 0, 0, 0}, {-4, 2, 0, 0}, {70, 600, 71, 20, 0, 0}};
    for (const auto &words : bad) {
        file(words);
        testing::internal::CaptureStderr();
        EXPECT_EQ(PBP_LoadStarterRemarks(), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("zpbypstr.dat"), std::string::npos);
        EXPECT_EQ(PBP_starterRemarks[0].id, 0);
        EXPECT_EQ(PBP_starterRemarks[0].count, 0);
    }
    // Player 0 is a pitcher of the league like any other: his pair is no terminator.
    file({0, 2, 71, 5, 0, 0});
    ASSERT_EQ(PBP_LoadStarterRemarks(), 1);
    std::set<int32_t> his;
    for (int i = 0; i < 100; i++)
        if (const int32_t r = PBP_StarterRemark(0, 1, 2); r >= 0) his.insert(r);
    EXPECT_EQ(his, (std::set<int32_t>{PBP_CLIP_STARTERBASE, PBP_CLIP_STARTERBASE + 1}));
    std::filesystem::remove(dir.path() / "zpbypstr.dat");
    EXPECT_EQ(PBP_LoadStarterRemarks(), 0);
}

// ---- Conditions ------------------------------------------------------------------------

TEST_F(Builders, AfterInningRemarks) {
    const auto log = [](std::initializer_list<int> codes) {
        for (int c : codes) {
            GAMELOG_Append(c);
            for (int i = 0; i < GAMELOG_ExtraBytes(c); i++) GAMELOG_Append(0);
        }
    };
    // Two earlier half-innings each left three runners on; this one too, without a run.
    log({47, 48, 49, GAMELOG_HALFEND, 47, 48, 49, GAMELOG_HALFEND, 47, 48, 49});
    GAME_eventLog->cursor = 0;
    GAME_state[GAME_INNING] = 3;
    EXPECT_EQ(PBP_ThreeCodeInning(1), 1);
    EXPECT_EQ(PBP_ThreeCodeInning(0), 2);
    PBP_ClearRecentAfterInning();
    EXPECT_EQ(PBP_AfterInningRemark(), 2); // row 2: clip 12485
    // Its only remark now recent, row 2 is passed over: no later row matches.
    EXPECT_EQ(PBP_AfterInningRemark(), -1);
    // Three runs and a lead of exactly -4: row 9 (remarks 13 to 15).
    GAMELOG_Clear();
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_state[41 + 3] = 3; // the visitors' runs in the third
    GAME_score[4] = 3;
    GAME_score[0] = 7;
    const int n = PBP_AfterInningRemark();
    EXPECT_GE(n, 13);
    EXPECT_LE(n, 15);
}

TEST(PhraseConditions, StadiumFactsAndEarnedRuns) {
    EXPECT_EQ(PBP_StadiumFactFirst(25), 0);
    EXPECT_EQ(PBP_StadiumFactCount(25), 25);
    EXPECT_EQ(PBP_StadiumFactCount(12), 0);
    EXPECT_EQ(PBP_StadiumFactCount(30), 0);
    EXPECT_EQ(PBP_StadiumFactCount(-1), 0);
    // The facts chain without gaps over 768.
    std::vector<std::pair<int, int>> ranges;
    for (int s = 0; s < 30; s++)
        if (PBP_StadiumFactCount(s))
            ranges.push_back({PBP_StadiumFactFirst(s), PBP_StadiumFactCount(s)});
    std::sort(ranges.begin(), ranges.end());
    int next = 0;
    for (const auto &[first, count] : ranges) {
        EXPECT_EQ(first, next);
        next = first + count;
    }
    EXPECT_EQ(next, 768);
    // The fact pick draws the commentary's generator only: every fact of the park in turn,
    // none of another park's, and the game's next number unmoved.
    for (int stadium : {0, 9, 25, 29}) {
        randseed(5);
        const uint32_t gamenext = randnext();
        randseed(5);
        std::set<int> facts;
        for (int i = 0; i < 2000; i++) {
            const int f = PBP_StadiumFactPick(stadium);
            ASSERT_GE(f, PBP_StadiumFactFirst(stadium));
            ASSERT_LT(f, PBP_StadiumFactFirst(stadium) + PBP_StadiumFactCount(stadium));
            facts.insert(f);
        }
        EXPECT_EQ(int(facts.size()), PBP_StadiumFactCount(stadium)) << stadium;
        EXPECT_EQ(randnext(), gamenext);
    }
    EXPECT_EQ(PBP_StadiumFactPick(12), -1);
    EXPECT_EQ(PBP_StadiumFactPick(30), -1);
    // Averages x 100: 27 innings (81 outs) and 9 earned runs is 3.00.
    EXPECT_EQ(PBP_EarnedRunAverage100(81, 9), 300);
    EXPECT_EQ(PBP_EarnedRunAverage100(0, 5), 0);
}

// ---- Every entry point over its arguments' edges ---------------------------------------------

TEST_F(Builders, EveryEntryPointSaysOnlyCatalogueClips) {
    const int edges[] = {-5, -1, 0, 1, 2, 3, 4, 8, 9, 10, 14, 15, 40};
    std::map<std::string, int> said;
    for (uint32_t seed = 1; seed <= 6; seed++) {
        PBP_SeedRandom(std::array<uint32_t, 6>{seed, 0, 0, 0, 0, 0}.data());
        battingstat(1, int(seed) * 2);
        battingstat(2, int(seed) % 3);
        battingstat(5, int(seed) % 5);
        battingstat(12, int(seed) % 4);
        battingstat(13, int(seed));
        battingstat(11, int(seed) * 3);
        pitchingstat(17, int(seed) * 3);
        pitchingstat(6, int(seed) * 2);
        GAME_state[209] = seed & 1;
        GAME_state[210] = !(seed & 1);
        GAME_state[188] = seed & 2;
        GAME_state[212] = seed == 3;
        for (int a : edges)
            for (int b : edges) {
                const std::function<void()> events[] = {
                    [&] { AnnounceBatter(a < 0 ? 40 : a * 70, a, b); },
                    [&] { GenericOffenseGood(a); },
                    [&] { GenericOffenseBad(a); },
                    [&] { HitSpecificPitch(a); },
                    [&] { HitSpecificPitchImmediate(0, b); },
                    [&] { PrePitchBunt4Hit(); },
                    [&] { PrePitchSqueezeBunt(); },
                    [&] { PrePitchSacBunt(); },
                    [&] { PrePitchHitNRun(); },
                    [&] { PrePitchTakePitch(); },
                    [&] { PrePitchSacFly(a); },
                    [&] { PrePitchIntentionalWalk(a); },
                    [&] { PrePitchMoveRunner(a, 9, b, 3); },
                    [&] { AnnounceBunt(a, b, 40); },
                    [&] { PickoffAttemptComment(a, b); },
                    [&] { ActiveStealComment(a); },
                    [&] {
                        NonhitPlay(40, 70, a, b, std::clamp(a, 0, 4), std::clamp(b, 0, 3),
                                   std::clamp(a + b, 0, 7),
                                   a > 3   ? 1
                                   : a < 0 ? -1
                                           : 0,
                                   0, b);
                    },
                    [&] { RandomScoreComment(a, b); },
                    [&] { PBP_HitSpecificPitchLive(a, b, a & 1, b & 1); },
                    [&] { Longball(a); },
                    [&] { ByDev(a * b); },
                    [&] { PBP_StarterRemark(a, b & 1, a); },
                };
                int e = 0;
                for (const auto &f : events) {
                    for (int32_t clip : say(f)) {
                        const PBP_PhraseKey *k = keyof(clip);
                        ASSERT_NE(k, nullptr) << "event " << e << " said clip " << clip;
                        said[k->key]++;
                    }
                    e++;
                }
            }
    }
    // Most of the catalogue is heard over these games.
    EXPECT_GT(said.size(), 80u);
}


// ---- The ball in play and after the play -------------------------------------------------------

TEST_F(Builders, BallInPlayAndAfterThePlay) {
    const int32_t name2 = PBP_PLAYNAME2 + PBP_NameClipIndex(40);
    const int32_t name1 = PBP_PLAYNAME1 + PBP_NameClipIndex(40);
    const int place3 = PBP_teamOrderA[3];
    for (int i = 0; i < 40; i++) {
        // a catch at the wall: the first play entry and the fielder's name, whatever the kind
        for (int kind : {-2, -1, 0, 1, 7})
            EXPECT_EQ(say([&] { CatchPlayByPlay(1, kind, 40); }),
                      (Clips{at(PBP_K_PLAYLIST, 0), name2}));
        // the home side's home run: one of the two team lists at the team's place
        const Clips home = say([] { Homerun(0, 3, 0); });
        ASSERT_EQ(home.size(), 1u);
        EXPECT_TRUE(home[0] == at(PBP_K_HOMERTEAMA, place3) ||
                    home[0] == at(PBP_K_HOMERTEAMB, place3))
            << home[0];
        // a hit kind 2 with runs home: the double's run clips, the name only after the first
        const Clips dbl = say([] { PlayHitComment(0, 40, 0, 3, 2, 1, 0); });
        ASSERT_FALSE(dbl.empty());
        const int32_t v = dbl[0] - at(PBP_K_HITRUNS, 4);
        ASSERT_TRUE(v >= 0 && v <= 3) << dbl[0];
        EXPECT_EQ(dbl, v == 0 ? (Clips{dbl[0], name2}) : (Clips{dbl[0]}));
        // a hit kind 0 with runs home says the single's run clips, not before the list
        const Clips zero = say([] { PlayHitComment(0, 40, 0, 3, 0, 2, 0); });
        ASSERT_FALSE(zero.empty());
        EXPECT_TRUE(zero[0] >= at(PBP_K_HITRUNS, 0) && zero[0] <= at(PBP_K_HITRUNS, 3));
        // a double with no error: the phrase of 13, then now and then the tail
        const Clips dc = say([] { PlayDoubleComment(1, 0, 1); });
        ASSERT_FALSE(dc.empty());
        EXPECT_EQ(keyof(dc[0])->key, std::string("after.double"));
        EXPECT_TRUE(dc.size() == 1 || (dc.size() == 2 && dc[1] == 7548));
        // the carry of a ball that did not clear the wall comes as 255
        const Clips shortone = say([] { PlayHomerComment(255, 0, 0, 300); });
        ASSERT_EQ(shortone.size(), 1u);
        EXPECT_EQ(keyof(shortone[0])->key, std::string("homer.short"));
        // a visitor's ball over the wall (the distance in feet, flag B clear for a liner):
        // still carrying, the far list past 400 feet for a ball hit in the air, else the long
        // one; dropping in, the dropped-in list, or the line-drive one for a liner
        const struct {
            int kind, feet, air;
            const char *key;
        } homers[] = {
            {1, 430, 1, "homer.far"},     {1, 380, 1, "homer.long"},    {1, 430, 0, "homer.long"},
            {0, 380, 1, "homer.kind0.a"}, {0, 380, 0, "homer.kind0.b"},
        };
        for (const auto &c : homers) {
            const Clips said = say([&] { PlayHomerComment(c.kind, 0, c.feet, c.air); });
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(keyof(said[0])->key, std::string(c.key)) << c.kind << " " << c.feet;
        }
    }
    // what each event says for the telling arguments (clip -1: any clip of the key given)
    struct Case {
        const char *what;
        std::function<void()> event;
        Clips clips;
    };
    const Case cases[] = {
        {"hit-and-run without a hit", [] { PostPlayHitNRun(0, 1); }, {}},
        {"safe at a fifth base", [] { SafeAtBase(4); }, {}},
        {"safe before first", [] { SafeAtBase(-1); }, {}},
        {"a foul of no kind", [] { FoulBall(3); }, {}},
        {"a fair ball along a line", [] { FoulBall(2); }, {7257}},
        {"a drive that lands short", [] { NoHomeRun(1); }, {1295}},
        {"a drive off the wall", [] { NoHomeRun(2); }, {1292}},
        {"a home run with the home crowd", [] { PlayHitComment(1, 40, 0, 3, 4, 0, 0); },
         {at(PBP_K_HITHOMER, 3), at(PBP_K_HITTEAM, place3)}},
        {"three outs", [] { PlayOutsAndRunners(3, 1, 1, 1); }, {1896}},
        {"nobody on, nobody out", [] { PlayOutsAndRunners(0, 0, 0, 0); }, {1875}},
        {"bases loaded, two out", [] { PlayOutsAndRunners(2, 1, 1, 1); }, {1875 + 14 + 3}},
        {"a team outside the orders homers", [] { Homerun(0, 40, 0); }, {}},
        {"a bunt of another kind", [] { PlayBuntComment(0); }, {1492}},
        {"a bunt of kind 1", [] { PlayBuntComment(1); }, {0}},
        {"a strong double play", [] { PlayDoublePlay(1); }, {1907}},
        {"a line drive double play", [] { PBP_DoublePlayWithOuts(2, 0, 3, 0, 0, 0, 0); }, {9121}},
        {"the runner from third out", [] { PBP_DoublePlayWithOuts(2, 0, 0, 0, 0, 1, 0); }, {9124}},
        {"a runner left at first", [] { PlayLastOutComment(1, 0, 0, 0, 0, 0); },
         {at(PBP_K_LASTOUTA, 0)}},
        {"a tag at the plate", [] { TagPlayByPlay(2, 0, 40, 0); }, {at(PBP_K_TAG, 34)}},
        {"a throw to nowhere", [] { ThrowPlayByPlay(9); }, {at(PBP_K_THROW, 0)}},
        {"a drop said plainly", [] { DropPlayByPlay(0, 40, 0); }, {at(PBP_K_PLAYLIST, 5)}},
    };
    for (const Case &c : cases) EXPECT_EQ(say(c.event), c.clips) << c.what;
    // the grand slam's two calls alternate after the first
    int32_t last = -1;
    for (int i = 0; i < 12; i++) {
        const Clips slam = say([] { Homerun(1, 3, 1); });
        ASSERT_EQ(slam.size(), 1u);
        EXPECT_TRUE(slam[0] == at(PBP_K_HITHOMER, 42) || slam[0] == at(PBP_K_HITHOMER, 43));
        EXPECT_NE(slam[0], last);
        last = slam[0];
    }
    // a fifth steal takes count A's last entry and the full name form (or the runner's
    // role in that form); a third time caught, count B's third entry and the surname form
    const int32_t role = PBP_PersonRole(40);
    for (int i = 0; i < 20; i++) {
        EXPECT_THAT(say([] { StealColor(2, 40, 9, 0, 0, 0, 0, 0); }),
                    testing::AnyOf(Clips{at(PBP_K_STEALCOUNTA, 4), name2, 0},
                                   Clips{at(PBP_K_STEALCOUNTA, 4), at(PBP_K_ROLEFORM2, role), 0}));
        EXPECT_THAT(say([] { StealColor(1, 40, 0, 2, 0, 0, 0, 1); }),
                    testing::AnyOf(Clips{at(PBP_K_STEALCOUNTB, 2), name1, 0},
                                   Clips{at(PBP_K_STEALCOUNTB, 2), at(PBP_K_ROLEFORM1, role), 0}));
    }
    // the force out says entry 32 five times in 8, else 33
    int forced = 0;
    for (int i = 0; i < 8000; i++) forced += say([] { TagPlayByPlay(0, 0, 40, 0); })[0] == at(PBP_K_TAG, 32);
    EXPECT_NEAR(forced / 8000.0, 5.0 / 8.0, 0.03);
}

TEST_F(Builders, EveryPlayEntryPointSaysOnlyCatalogueClips) {
    const int edges[] = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 12, 15, 255, 500};
    std::set<std::string> heard;
    // the opening's pitcher has remarks of his own
    PBP_starterRemarks[0] = {40, 8};
    PBP_starterRemarks[1] = {0, 0};
    for (uint32_t seed = 1; seed <= 4; seed++) {
        PBP_SeedRandom(std::array<uint32_t, 6>{seed, 7, 0, 0, 0, 0}.data());
        GAME_block.tilt = int8_t(seed & 1);
        GAME_score[5] = int16_t(seed * 3); // the visitors' hits
        for (int a : edges)
            for (int b : edges) {
                const int f1 = a & 1, f2 = b & 1, f3 = (a >> 1) & 1;
                const std::function<void()> events[] = {
                    [&] { FoulBall(a); },
                    [&] { NoHomeRun(a); },
                    [&] { DropPlayByPlay(f1, 40, b); },
                    [&] { CatchPlayByPlay(f2, a, 40); },
                    [&] { PlayOutfieldFlyRoutine(); },
                    [&] { PlayOutfieldLineDriveDiving(); },
                    [&] { PlayLineDriveOut(); },
                    [&] { PlayGroundOut(a); },
                    [&] { PBP_GroundOutKind(b); },
                    [&] { ThrowPlayByPlay(a); },
                    [&] { TagPlayByPlay(a, 0, 40, b); },
                    [&] { SafeAtBase(a); },
                    [&] { InARundownComment(); },
                    [&] { PickoffSuccessfulComment(a); },
                    [&] { PlayCollisionComment(a); },
                    [&] { RunnerScores(a); },
                    [&] { Homerun(f1, b, f2); },
                    [&] { PlayHomerComment(a, f1 & f2, b, b != 0); },
                    [&] { PlayBuntComment(a); },
                    [&] { PlayErrorComment(a, 40, f2); },
                    [&] { PlayDoublePlay(f1); },
                    [&] { PBP_ThreeOutPlay(); },
                    [&] { PBP_DoublePlayWithOuts(a, f1, b, 0, 0, f2, f3 & f1); },
                    [&] { DoublePlay(); },
                    [&] { PlayHitComment(f1 | (b == -2), 40, 0, 3, a, b, 0); },
                    [&] { PlaySingleOffensive(a, b); },
                    [&] { PlayDoubleComment(f1, f2, f3); },
                    [&] { PlayTripleComment(f1, f2); },
                    [&] { GoodHittingComment(f1); },
                    [&] { GoodPlayExecutionComment(f2); },
                    [&] { PostPlayHitNRun(a, b); },
                    [&] { PostPlaySacFlyNoScore(a); },
                    [&] { PostPlaySacFlyScore(f1); },
                    [&] { PostPlayBunt4Hit(); },
                    [&] { PostPlaySacBunt(a == 500, a != 5, b, f3, f1); },
                    [&] { StealColor(a, 40, b, a, b, 6, b, f2); },
                    [&] { PlayOutsAndRunners(a, f1, f2, f3); },
                    [&] { PlayLastOutComment(f1, f2, f3, (a >> 2) & 1, (b >> 1) & 1, a == 500); },
                    [&] { SuggestRelief(); },
                    [&] { PBP_InjuryOnPlay(a); },
                    [&] { StartGame(a, b, f1, 0, 0, b, a, 40, f2, 1); },
                    [&] { StartGameQuick(); },
                    [&] { PostGame(a, b, a, b, a, b, 9); },
                    [&] {
                        PostGame(3, 5, (std::abs(a) + std::abs(b)) % 11,
                                 (std::abs(a) + 2 * std::abs(b)) % 11, 0, 0, 9);
                    },
                    [&] { StartGame(2, 1, 0, 0, 0, 14 + (a & 15), 29 - (b & 15), 40, 0, 1); },
                    [&] { HomeTeamWinTunes(); },
                    [&] { WeatherComment(f1, b & 3); },
                    [&] { StadiumCrowdComment(b, a); },
                    [&] { DerbyIntroPlay(a); },
                    [&] { AnnounceDerbyBatter(40, f1, b == 3 ? 70 : 0); },
                    [&] { DerbyStats(40, std::abs(a) % 16, std::abs(b) % 16, 0, 0); },
                    [&] { DerbyStats(40, 2, 2, 0, 0); },
                    [&] { DerbyHitNothingSpecial(0, a, f1, b & 3, b & 7, f2); },
                    [&] { HomeRunDerbyComment(40, 380 + std::abs(a) * 17 % 300, 380 + std::abs(b) % 200); },
                    [&] { PBP_TitleWinnerPlayer(a < 0 ? 40 : a * 70); },
                    [&] { PBP_TitleWinners(b); },
                    [&] {
                        PlayAfterInningComment(std::abs(a) % 12, 9, f1, 3, b, f2 - f1, f1 - f2,
                                               std::abs(a) % 9, std::abs(b) % 13, f3, 0, f2, 0,
                                               f1, b & 3, a == 3);
                    },
                    [&] {
                        PlayAfterInningComment(7 + f1, 9, f1, 3, 5, 0, 0, a & 3, b & 3, 0, 0, 1, 0,
                                               0, 2, 1);
                    },
                    [&] { PBP_ScoreRemark(3, a, f1, b); },
                    [&] { Sponsor(); },
                    [&] { LeaderComment(a < 0 ? -1 : 40, a, b, std::abs(b) % 12); },
                    [&] { LeaderComment(40, 2, 1, 3); },
                    [&] { ReplayComment(); },
                    [&] { SubstitutionPreamble(std::abs(a) % 14, 40, b, f1); },
                    [&] { SubstitutionPreamble(13, 40, 3, 0); },
                    [&] { Substitution(a, b == 3 ? -1 : 40); },
                    [&] { Substitution(a + 50, 40); },
                    [&] { StadiumInfo(PBP_StadiumFactPick(std::abs(a + b) % 31)); },
                    [&] { SpecialPlayerComment(801 + std::abs(a * 14 + b) % 26); },
                    [&] { SpecialPlayerComment(999 + std::abs(a * 5 + b) % 14); },
                    [&] { NicknameGame(); },
                    [&] { HistoricalFactComment(); },
                };
                int e = 0;
                for (const auto &f : events) {
                    for (int32_t clip : say(f)) {
                        const PBP_PhraseKey *k = keyof(clip);
                        ASSERT_NE(k, nullptr) << "event " << e << " said clip " << clip;
                        heard.insert(k->key);
                    }
                    e++;
                }
            }
    }
    // every key of the ball in play, after the play, the opening, the final, the derby and the
    // half inning's end is heard (the player's and the team's form follow the season's
    // figures and the after-inning remarks the game's log, each tested on its own)
    for (int id = PBP_K_OUTSRUNNERS; id < PBP_KEYS; id++) {
        const std::string k = PBP_phraseKeys[size_t(id)].key;
        if (k.rfind("open.trend", 0) == 0 || k.rfind("open.form", 0) == 0 || k == "inning.remark")
            continue;
        EXPECT_TRUE(heard.count(k)) << k;
    }
}


// ---- The opening and the final -----------------------------------------------------------------

TEST_F(Builders, OpeningAndFinal) {
    const auto place = [](int team) { return PBP_teamOrderA[team]; };
    for (int i = 0; i < 30; i++) {
        // an all-star opening names its occasion with clip 15, after the welcome
        const Clips star = say([] { StartGame(4, 0, 0, 0, 0, 3, 31, 70, 0, 1); });
        const auto at15 = std::find(star.begin(), star.end(), 15);
        ASSERT_NE(at15, star.end());
        EXPECT_EQ(at15 + 1 < star.end() ? *(at15 + 1) : -1, at(PBP_K_OPENTEAMA, place(3)));
        EXPECT_EQ(star.back(), 0);
        // an exhibition between two clubs: clip 11 or 12 by the flag
        const Clips day = say([] { StartGame(0, 0, 0, 0, 0, 3, 5, 70, 0, 1); });
        EXPECT_EQ(std::count(day.begin(), day.end(), 12), 1);
    }
    struct Case {
        const char *what;
        std::function<void()> event;
        Clips clips;
    };
    const Case cases[] = {
        {"12-3: the winner and the margin of nine",
         [] { PostGame(3, 5, 12, 3, 0, 0, 9); },
         {at(PBP_K_FINALWINNER, place(3)), at(PBP_K_FINALMARGIN, 9)}},
        {"3-12: the visitors win", [] { PostGame(3, 5, 3, 12, 0, 0, 9); },
         {at(PBP_K_FINALWINNER, place(5)), at(PBP_K_FINALMARGIN, 9)}},
        {"5-4: the two scores", [] { PostGame(3, 5, 5, 4, 0, 0, 3); },
         {2370, at(PBP_KeyId(PBP_K_FINALHOME0 + 5), place(3)),
          at(PBP_KeyId(PBP_K_FINALAWAY0 + 4), place(5))}},
        {"a margin past 31 is told as 31", [] { PostGame(3, 5, 40, 2, 0, 0, 0); },
         {at(PBP_K_FINALWINNER, place(3)), at(PBP_K_FINALMARGIN, 31)}},
        {"ending kind 2", [] { PostGame(3, 5, 12, 3, 2, 0, 0); },
         {at(PBP_K_FINALWINNER, place(3)), at(PBP_K_FINALMARGIN, 9), 2332}},
        {"a title", [] { PostGame(3, 5, 11, 0, 5, 3, 4); },
         {at(PBP_K_FINALWINNER, place(3)), at(PBP_K_FINALMARGIN, 11),
          at(PBP_K_CHAMPIONS, place(3))}},
        {"the win tune", [] { HomeTeamWinTunes(); }, {356}},
    };
    for (const Case &c : cases) EXPECT_EQ(say(c.event), c.clips) << c.what;
    // with the regulation innings given, a remark of the kind follows a pause
    const Clips remark = say([] { PostGame(3, 5, 12, 3, 0, 2, 9); });
    ASSERT_EQ(remark.size(), 4u);
    EXPECT_EQ(remark[2], 0);
    EXPECT_STREQ(keyof(remark[3])->key, "final.remark.2");
}


// ---- The derby, the weather, the crowd and the titles -----------------------------------------

TEST_F(Builders, DerbyRemarks) {
    const auto iskey = [](int32_t clip, const char *key) {
        const PBP_PhraseKey *k = keyof(clip);
        return k && std::string(k->key) == key;
    };
    // 405 feet: on the one-in-four draw no distance is called, nothing follows for a drive
    // short of the best and of 590 feet; otherwise a homer phrase
    int silent = 0;
    for (int i = 0; i < 4000; i++) {
        const Clips c = say([] { HomeRunDerbyComment(40, 405, 500); });
        if (c.empty()) {
            silent++;
            continue;
        }
        EXPECT_TRUE(iskey(c[0], "derby.homer") || iskey(c[0], "derby.homer.named")) << c[0];
        EXPECT_LE(c.size(), 2u);
    }
    EXPECT_NEAR(silent / 4000.0, 0.25, 0.03);
    // 700 feet, short of the best: the longest band's clip or a phrase, then the long drive
    for (int i = 0; i < 200; i++) {
        const Clips c = say([] { HomeRunDerbyComment(40, 700, 800); });
        ASSERT_FALSE(c.empty());
        EXPECT_TRUE(c[0] == 7232 || iskey(c[0], "derby.homer") || iskey(c[0], "derby.homer.named"));
        EXPECT_TRUE(iskey(c.back(), "homer.far")) << c.back();
        EXPECT_EQ(std::count(c.begin(), c.end(), 7233) + std::count(c.begin(), c.end(), 7234), 0);
    }
    // a new best by more than 30 feet, and by less
    for (int i = 0; i < 50; i++) {
        const Clips far = say([] { HomeRunDerbyComment(40, 450, 400); });
        EXPECT_EQ(far.back(), 7234);
        const Clips near = say([] { HomeRunDerbyComment(40, 420, 400); });
        EXPECT_EQ(near.back(), 7233);
    }
    // the figures: nothing new says a pause alone and answers 0; a hot hitter's clip
    int answer = -1;
    EXPECT_EQ(say([&] { answer = DerbyStats(40, 0, 0, 0, 0); }), (Clips{0}));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(say([&] { answer = DerbyStats(40, 3, 5, 3, 5); }), (Clips{0}));
    EXPECT_EQ(answer, 0);
    for (int i = 0; i < 40; i++) {
        const Clips hot = say([&] { answer = DerbyStats(40, 12, 13, 3, 5); });
        EXPECT_TRUE(answer == 1 ? hot == (Clips{0, 1093}) : hot.empty());
        const Clips past = say([&] { answer = DerbyStats(40, 8, 15, 3, 5); });
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(past.empty() || past == (Clips{0}));
        const Clips tri = say([&] { answer = DerbyStats(40, 4, 9, 3, 5); });
        EXPECT_TRUE(answer == 1 ? tri == (Clips{0, at(PBP_K_HITSAB, PBP_HitsForAtBatsIndex(9, 4))})
                                : tri.empty());
    }
    // the titles: the champion's role and name, the team's title clip (places past 30 at 30)
    EXPECT_EQ(say([] { PBP_TitleWinnerPlayer(40); }),
              (Clips{at(PBP_K_TITLEROLE, PBP_PersonRole(40)), PBP_NAME + PBP_NameClipIndex(40)}));
    EXPECT_EQ(say([] { PBP_TitleWinners(3); }), (Clips{at(PBP_K_TITLETEAM, PBP_teamOrderA[3])}));
    EXPECT_EQ(say([] { PBP_TitleWinners(32); }),
              (Clips{at(PBP_K_TITLETEAM, std::min<int>(30, PBP_teamOrderA[32]))}));
    EXPECT_EQ(say([] { PBP_TitleWinners(33); }), Clips{});
    // a crowd remark for a team outside the lists names no team
    for (int i = 0; i < 20; i++) {
        const Clips c = say([] { StadiumCrowdComment(40, 1); });
        ASSERT_EQ(c.size(), 3u);
        EXPECT_TRUE(iskey(c[1], "crowd.kind1"));
    }
}

// A derby drive that the booth sees staying in the park (said of any hitter, one who has
// not hit one out yet most of all) is remarked on from the six derby clips, the weather or
// the lively crowd's list: none of them cheers it as if it had gone out, and the crowd list,
// which the derby shares with the games, speaks of no sides or rallies the derby lacks.
TEST_F(Builders, DerbyWordsFitADriveThatStaysIn) {
    std::map<int32_t, std::string> text = banktexts();
    if (text.empty()) GTEST_SKIP() << "no built install tree with the speech bank";
    std::set<std::string> keys;
    for (int i = 0; i < 2000; i++)
        for (int32_t clip : say([&] { DerbyHitNothingSpecial(0, 3, i & 2, 2, 1, i & 1); }))
            if (clip != 0) {
                const PBP_PhraseKey *k = keyof(clip);
                ASSERT_NE(k, nullptr) << clip;
                keys.insert(k->key);
            }
    EXPECT_EQ(keys, (std::set<std::string>{"derby.colour", "crowd.kind1", "weather.sun",
                                           "weather.sun.wind"}));
    const std::vector<const char *> bad = {"wild",      "groove",  "jumps off",  "rally",
                                           "home side", "visitor", "behind them"};
    for (PBP_KeyId key : {PBP_K_DERBYSIX, PBP_K_CROWDKIND1})
        for (int32_t v = 0; v < PBP_phraseKeys[key].count; v++) {
            const int32_t clip = PBP_KeyFirst(key) + v;
            ASSERT_TRUE(text.count(clip)) << clip;
            for (const char *w : bad)
                EXPECT_EQ(text[clip].find(w), std::string::npos) << "clip " << clip << text[clip];
        }
}


// ---- The end of each half inning -----------------------------------------------------------------

TEST_F(Builders, EndOfTheHalfInning) {
    const auto iskey = [](int32_t clip, const char *key) {
        const PBP_PhraseKey *k = keyof(clip);
        return k && std::string(k->key) == key;
    };
    // the middle of the seventh of nine: the stretch and a sponsor three times in 4, else the
    // stretch's fixed clips
    int stretches = 0;
    for (int i = 0; i < 4000; i++) {
        const Clips c = say([] {
            PlayAfterInningComment(7, 9, 0, 3, 5, 0, 0, 2, 5, 0, 0, 1, 0, 0, 2, 1);
        });
        ASSERT_GE(c.size(), 2u);
        EXPECT_EQ(c[0], 0);
        if (iskey(c[1], "inning.stretch")) {
            stretches++;
            ASSERT_EQ(c.size(), 6u);
            EXPECT_TRUE(iskey(c[3], "sponsor"));
        } else {
            EXPECT_TRUE(c == (Clips{0, 6842, 6845}) || c == (Clips{0, 6843, 6845}) ||
                        c == (Clips{0, 6844}));
        }
    }
    EXPECT_NEAR(stretches / 4000.0, 0.75, 0.03);
    // the first inning's end with the game tied at two: its clip, the tie, a pause
    for (int i = 0; i < 20; i++) {
        const Clips c = say([] {
            PlayAfterInningComment(1, 9, 1, 3, 5, 0, 0, 2, 2, 1, 0, 0, 0, 0, 2, 1);
        });
        ASSERT_EQ(c.size(), 3u);
        EXPECT_TRUE(c[0] == 7201 || c[0] == 7202);
        EXPECT_EQ(c[1], at(PBP_K_INNINGTIE, 2));
        EXPECT_EQ(c[2], 0);
    }
    // late and tied in the eighth of nine: the late tie phrase
    const Clips late = say([] {
        PlayAfterInningComment(8, 9, 1, 3, 5, 0, 0, 4, 4, 0, 0, 1, 0, 0, 2, 1);
    });
    ASSERT_EQ(late.size(), 3u);
    EXPECT_TRUE(iskey(late[0], "inning"));
    EXPECT_TRUE(iskey(late[2], "inning.tie.late"));
    // a side's standing: its team and the margin, or its leading or trailing clip
    for (int i = 0; i < 50; i++) {
        const Clips c = say([] {
            PlayAfterInningComment(3, 9, 1, 3, 5, 0, 0, 6, 2, 0, 0, 0, 0, 0, 2, 1);
        });
        ASSERT_GE(c.size(), 2u);
        const bool home = c[1] == at(PBP_K_STANDTEAM, PBP_teamOrderA[3]) ||
                          c[1] == at(PBP_K_LEADING, PBP_teamOrderA[3]);
        const bool away = c[1] == at(PBP_K_STANDTEAM, PBP_teamOrderA[5]) ||
                          c[1] == at(PBP_K_TRAILING, PBP_teamOrderA[5]);
        EXPECT_TRUE(home || away) << c[1];
        if (c[1] == at(PBP_K_STANDTEAM, PBP_teamOrderA[3])) {
            EXPECT_EQ(c[2], at(PBP_K_MARGINLEAD, 4));
        }
        if (c[1] == at(PBP_K_STANDTEAM, PBP_teamOrderA[5])) {
            EXPECT_EQ(c[2], at(PBP_K_MARGINTRAIL, 4));
        }
    }
    // Between the halves of a blowout with no remark of the table, the league's history or a
    // nickname follows the lead-in; elsewhere one break in four has one of them.
    const auto filler = [&](const Clips &c, size_t from) {
        for (size_t k = from; k < c.size(); k++)
            if (iskey(c[k], "history")) return 1;
            else if (iskey(c[k], "nickname")) return 2;
        return 0;
    };
    int stories[3] = {0, 0, 0}, blowouts = 0;
    for (int i = 0; i < 2000; i++) {
        const Clips c = say([] {
            PlayAfterInningComment(5, 9, 0, 3, 5, 0, 0, 9, 1, 0, 0, 0, 0, 0, 2, 1);
        });
        ASSERT_GE(c.size(), 3u);
        if (c[0] != 2140) continue; // a remark of the table was found
        blowouts++;
        EXPECT_TRUE(iskey(c[1], "inning"));
        EXPECT_EQ(c[2], 0);
        stories[filler(c, 3)]++;
    }
    EXPECT_GT(blowouts, 1000);
    EXPECT_EQ(stories[0], 0);
    EXPECT_NEAR(double(stories[1]) / blowouts, 0.5, 0.05);
    int fillers = 0;
    for (int i = 0; i < 4000; i++)
        fillers += filler(say([] {
                              PlayAfterInningComment(5, 9, 0, 3, 5, 0, 0, 3, 2, 0, 0, 0, 0, 0, 2, 1);
                          }),
                          0) != 0;
    EXPECT_NEAR(fillers / 4000.0, 0.25, 0.03);
    // the score remark says nothing for the squads 30 and 31, nor for the value 6
    EXPECT_EQ(say([] { PBP_ScoreRemark(30, 0, 0, 1); }), Clips{});
    EXPECT_EQ(say([] { PBP_ScoreRemark(3, 6, 0, 1); }), Clips{});
    EXPECT_EQ(say([] { PBP_ScoreRemark(3, 0, 0, 0); }), (Clips{0}));
    // late in the game its two early variants of each list are left out
    for (int i = 0; i < 200; i++) {
        const int32_t up = say([] { PBP_ScoreRemark(3, 0, 1, 1); })[0] - at(PBP_K_SCOREUP, 0);
        EXPECT_TRUE(up != 3 && up != 5) << up;
        const int32_t down =
            say([] { PBP_ScoreRemark(3, 0, 1, -1); })[0] - at(PBP_K_SCOREDOWN, 0);
        EXPECT_TRUE(down != 1 && down != 4) << down;
    }
}

// ---- Marked players and their form ----------------------------------------------------------------

// Before the fielders take the field (the opening), the side's ten are still its players: a
// marked one is found, his season so far gives his class, and the opening names him.
TEST_F(Builders, MarkedPlayersAndTheirTrend) {
    for (GAME_Actor &a : GAME_block.actors) a.teamBits &= ~uint32_t(GAME_TB_ONFIELD);
    GAME_block.gamePlayers[0][4].w[5] |= 2u << 29;
    GAME_block.rosterIds[0][4] = 70;
    for (int i = 0; i < 50; i++) EXPECT_EQ(PBP_RandomMarkedPlayer(0), 4);
    EXPECT_EQ(PBP_RandomMarkedPlayer(1), -1);
    // no games into the season: every player of the ten is in his first games (class 1), a
    // bench slot has no actor (0)
    EXPECT_EQ(PBP_PlayerTrend(0, 4), 1);
    EXPECT_EQ(PBP_PlayerTrend(0, 1), 1); // the pitcher
    EXPECT_EQ(PBP_PlayerTrend(0, 20), 0);
    int named = 0;
    for (int i = 0; i < 200; i++) {
        const Clips c = say([] { StartGame(0, 0, 0, 0, 0, 3, 5, 70, 0, 1); });
        const auto at = std::find(c.begin(), c.end(), PBP_NAMEALT + 71);
        if (at == c.end()) continue;
        named++;
        ASSERT_NE(at + 1, c.end());
        const PBP_PhraseKey *k = keyof(*(at + 1));
        ASSERT_NE(k, nullptr);
        EXPECT_STREQ(k->key, "open.trend.1");
    }
    EXPECT_GT(named, 10);
}

// ---- The league's history ------------------------------------------------------------------------

TEST_F(Builders, HistoricalFacts) {
    const PBP_PhraseKey &lead = PBP_phraseKeys[PBP_K_HISTORYLEAD];
    const PBP_PhraseKey &tail = PBP_phraseKeys[PBP_K_HISTORYTAIL];
    std::vector<int32_t> facts;
    int leads = 0, tails = 0;
    for (int i = 0; i < 7000; i++) {
        const Clips c = say([] { HistoricalFactComment(); });
        size_t k = 0;
        if (k < c.size() && c[k] >= lead.first && c[k] < lead.first + lead.count) leads++, k++;
        ASSERT_LT(k, c.size());
        ASSERT_GE(c[k], PBP_CLIP_HISTORY);
        ASSERT_LT(c[k], PBP_CLIP_HISTORY + PBP_HISTORYFACTS);
        facts.push_back(c[k++]);
        if (k < c.size()) {
            EXPECT_GE(c[k], tail.first);
            EXPECT_LT(c[k], tail.first + tail.count);
            tails++, k++;
        }
        EXPECT_EQ(k, c.size());
    }
    EXPECT_NEAR(leads / 7000.0, 6 / 7.0, 0.02);
    EXPECT_NEAR(tails / 7000.0, 10 / 11.0, 0.02);
    // every fact is told, and none again before twenty others
    EXPECT_EQ(std::set<int32_t>(facts.begin(), facts.end()).size(), size_t(PBP_HISTORYFACTS));
    for (size_t i = 0; i < facts.size(); i++)
        for (size_t j = i + 1; j < facts.size() && j <= i + 20; j++)
            ASSERT_NE(facts[i], facts[j]) << "fact " << facts[i] << " at " << i << " and " << j;
}

// ---- The league leaders, the replay and the substitutions ---------------------------------------

TEST_F(Builders, LeadersReplayAndSubstitutions) {
    const auto iskey = [](int32_t clip, const char *key) {
        const PBP_PhraseKey *k = keyof(clip);
        return k && std::string(k->key) == key;
    };
    // no scope, no place, or a scope, place or category outside the tables: nothing
    const int silent[][3] = {{0, 1, 0}, {1, 0, 0}, {4, 1, 0}, {2, 4, 0}, {2, 1, 11}, {2, 1, -1}};
    for (const auto &c : silent)
        EXPECT_EQ(say([&] { LeaderComment(40, c[0], c[1], c[2]); }), Clips{})
            << c[0] << " " << c[1] << " " << c[2];
    // the table by scope (own league 0, own league 1, both) and place, at the category
    const struct {
        int scope, place, category;
        const char *key;
    } tables[] = {{2, 1, 0, "leader.aurora.first"},  {2, 2, 5, "leader.aurora.ten"},
                  {2, 3, 9, "leader.aurora.twenty"}, {3, 1, 1, "leader.nimbus.first"},
                  {3, 3, 10, "leader.nimbus.twenty"}, {1, 1, 4, "leader.both.first"},
                  {1, 3, 2, "leader.both.twenty"}};
    int leads = 0, stealIntros = 0;
    for (const auto &t : tables)
        for (int i = 0; i < 400; i++) {
            const Clips c = say([&] { LeaderComment(40, t.scope, t.place, t.category); });
            ASSERT_EQ(c.size(), 5u);
            EXPECT_EQ(c[1], 0);
            EXPECT_EQ(c[2], PBP_NAMEALT + 41);
            const PBP_KeyId table = PBP_KeyId(PBP_K_LEADER0 + 3 * (t.scope == 2   ? 0
                                                                    : t.scope == 3 ? 1
                                                                                   : 2) +
                                              t.place - 1);
            EXPECT_STREQ(PBP_phraseKeys[table].key, t.key);
            EXPECT_EQ(c[3], at(table, t.category)) << t.key;
            EXPECT_EQ(c[4], 0);
            leads += iskey(c[0], "leader.lead");
            EXPECT_TRUE(iskey(c[0], "leader.lead") || iskey(c[0], "leader.intro"));
        }
    EXPECT_NEAR(leads / 2800.0, 0.75, 0.03);
    // stolen bases take their own lead-in the other time; a caption without a player is not
    // named
    for (int i = 0; i < 400; i++) {
        const Clips c = say([] { LeaderComment(-1, 2, 1, 3); });
        ASSERT_EQ(c.size(), 4u);
        stealIntros += iskey(c[0], "leader.intro.steals");
        EXPECT_FALSE(iskey(c[0], "leader.intro"));
        EXPECT_EQ(c[2], at(PBP_K_LEADER0, 3));
    }
    EXPECT_NEAR(stealIntros / 400.0, 0.25, 0.07);

    for (int i = 0; i < 50; i++) {
        const Clips c = say([] { ReplayComment(); });
        ASSERT_EQ(c.size(), 1u);
        EXPECT_TRUE(iskey(c[0], "replay"));
    }

    // the preamble: a pitching change names the team or says a remark; a runner and a hitter
    // for the pitcher their own phrases; other changes a row by side (the game's home team is
    // side 0) or by the batting flag
    GAME_state[GAME_HOMETEAM] = 3;
    int named = 0;
    for (int i = 0; i < 400; i++) {
        const Clips p = say([] { SubstitutionPreamble(56, 40, 5, 0); });
        if (p.size() == 1) {
            EXPECT_EQ(p[0], at(PBP_K_SUBTEAM, PBP_teamOrderA[5]));
            named++;
        } else {
            ASSERT_EQ(p.size(), 2u);
            EXPECT_TRUE(iskey(p[0], "sub.pitching"));
            EXPECT_EQ(p[1], 0);
        }
        EXPECT_TRUE(iskey(say([] { SubstitutionPreamble(10, 40, 5, 0); })[0], "sub.runner"));
        EXPECT_TRUE(iskey(say([] { SubstitutionPreamble(63, 40, 5, 0); })[0], "sub.hitter"));
        const int32_t home = say([] { SubstitutionPreamble(4, 40, 3, 1); })[0] -
                             at(PBP_K_SUBROWS, 0);
        EXPECT_TRUE(home == 0 || home == 1 || home == 6 || home == 7) << home;
        const int32_t away = say([] { SubstitutionPreamble(4, 40, 5, 0); })[0] -
                             at(PBP_K_SUBROWS, 0);
        EXPECT_TRUE(away >= 2 && away <= 5) << away;
    }
    EXPECT_NEAR(named / 400.0, 0.5, 0.08);

    // each change: a pitcher one time in 4 by his own clip (the bullpen's with 50 added),
    // else the code's clip with the name four times in 5 or its nameless clip; 13 as 11
    const struct {
        int code, person;
        int own;   // the pitcher's own clip, -1 none
        int table; // the code's place in the named and nameless tables
    } changes[] = {{0, 40, 0, 0}, {56, 40, 1, 6}, {13, 40, -1, 11}, {8, 40, -1, 8}, {12, -1, -1, 12}};
    for (const auto &ch : changes) {
        int own = 0, withName = 0;
        for (int i = 0; i < 1000; i++) {
            const Clips c = say([&] { Substitution(ch.code, ch.person); });
            if (ch.own >= 0 && c.size() == 2 && c[0] == at(PBP_K_SUBPITCHER, ch.own)) {
                own++;
                EXPECT_EQ(c[1], PBP_NAME + 41);
            } else if (c.size() == 2) {
                withName++;
                EXPECT_EQ(c[0], at(PBP_K_SUBNAMED, ch.table));
                EXPECT_EQ(c[1], PBP_NAME + 41);
            } else {
                ASSERT_EQ(c.size(), 1u);
                EXPECT_EQ(c[0], at(PBP_K_SUBNAMELESS, ch.table));
            }
        }
        if (ch.own >= 0) {
            EXPECT_NEAR(own / 1000.0, 0.25, 0.04) << ch.code;
        }
        EXPECT_NEAR(withName / (1000.0 - own), ch.person < 0 ? 0.0 : 0.8, 0.04) << ch.code;
    }
    // a park's fact between two pauses; no fact (a park without facts picks -1) or a number
    // past the facts says nothing
    EXPECT_EQ(say([] { StadiumInfo(5); }), (Clips{0, PBP_CLIP_STADIUMFACT + 5, 0}));
    EXPECT_EQ(say([] { StadiumInfo(767); }), (Clips{0, PBP_CLIP_STADIUMFACT + 767, 0}));
    for (int fact : {-1, 768, PBP_StadiumFactPick(12)})
        EXPECT_EQ(say([&] { StadiumInfo(fact); }), Clips{}) << fact;
    // the particular players: a remark of the player's own, others a pause; the ids past the
    // league's players (825, and 1000, 1002, 1007, 1009, 1010 and 1011) have theirs too
    const struct {
        int id;
        std::set<int32_t> clips;
    } players[] = {{801, {11341, 11342, 11343}}, {803, {11323, 11324}}, {809, {11385, 11387}},
                   {824, {11314, 11315, 11316}}, {811, {0}},          {822, {0}},
                   {825, {11349, 11350, 11351}}, {826, {0}},          {1000, {11386}},
                   {1001, {0}},                  {1002, {11398}},     {1007, {11379, 11380, 11381}},
                   {1009, {11396, 11397}},       {1010, {11325}},     {1011, {11399}},
                   {1012, {0}},                  {40, {0}},           {-1, {0}}};
    for (const auto &p : players) {
        std::set<int32_t> heard;
        for (int i = 0; i < 60; i++) {
            const Clips c = say([&] { SpecialPlayerComment(p.id); });
            ASSERT_EQ(c.size(), 1u) << p.id;
            heard.insert(c[0]);
        }
        EXPECT_EQ(heard, p.clips) << p.id;
    }
    // a nickname: the lead-in, a pause, one of the 91 remarks, a pause; none of the last
    // twenty comes back
    std::vector<int32_t> told;
    for (int i = 0; i < 300; i++) {
        const Clips c = say([] { NicknameGame(); });
        ASSERT_EQ(c.size(), 4u);
        EXPECT_TRUE(iskey(c[0], "nickname.lead"));
        EXPECT_EQ(c[1], 0);
        ASSERT_GE(c[2], 11739);
        ASSERT_LE(c[2], 11829);
        EXPECT_EQ(c[3], 0);
        for (size_t back = 1; back <= 20 && back <= told.size(); back++)
            EXPECT_NE(told[told.size() - back], c[2]);
        told.push_back(c[2]);
    }
    // codes outside the table say nothing
    for (int code : {-1, 14, 49, 64, 200})
        EXPECT_EQ(say([&] { Substitution(code, 40); }), Clips{}) << code;
}

} // namespace
