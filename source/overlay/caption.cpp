// Stat captions: the topic draw, the league-leader test and the sentences.
#include "caption.h"

#include "display.h"
#include "fe.h"
#include "feleaders.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudnotice.h"
#include "hudstyle.h"
#include "pause.h"
#include "pbp.h"
#include "playerdb.h"
#include "stats.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Puts at most one sentence about a player on the HUD for each request. An entry point hands its
// weighted list to choose, which draws a topic; the leader marker goes through CAPTION_LeaderTest,
// while another topic is dropped if the actor's mention history already holds it.
// CAPTION_BuildCaption has battersentence or pitchersentence compose the text from STATS figures,
// passes it to the HUD and records the topic. The draws share one generator state, so adding or
// reordering a draw changes the later captions of a seed.
const CAPTION_Topic CAPTION_playerTopics[4] = {{22, 35}, {0, 15}, {2, 15}, {23, 255}};
// Running totals reach 25 at topic 1, 40 at topic 0, 50 at topic 2 and 86 at topic 21, so draws 87
// to 99 fall to the last entry and show nothing.
const CAPTION_Topic CAPTION_batterTopics[22] = {
    {1, 25},  {0, 15},  {2, 10},  {3, 2},   {4, 2},   {5, 2},   {6, 2},   {7, 2},
    {8, 2},   {10, 2},  {11, 2},  {12, 2},  {13, 2},  {14, 2},  {15, 2},  {16, 2},
    {17, 2},  {18, 2},  {19, 2},  {20, 2},  {21, 2},  {22, 255}};
// The four real topics end at a total of 12, so 87 of the 100 draws, 13 to 99, give no pitcher
// caption.
const CAPTION_Topic CAPTION_pitcherTopics[5] = {{27, 3}, {28, 3}, {29, 3}, {30, 3}, {32, 255}};

// Tried from the top, so a narrow situation stands above the wider ones that hold along with it:
// with the bases loaded, 7 wins before 2 is asked. The closing 0 ends the walk.
const int32_t CAPTION_situationOrder[23] = {
    7,
    4,
    2,
    CAPTION_COINFLIP,
    int32_t(CAPTION_NOT | 5),
    5,
    6,
    int32_t(CAPTION_NOT | 3),
    3,
    11,
    10,
    1,
    int32_t(CAPTION_NOT | 1),
    CAPTION_COINFLIP,
    8,
    int32_t(CAPTION_NOT | 8),
    9,
    int32_t(CAPTION_NOT | 9),
    12,
    int32_t(CAPTION_NOT | 12),
    13,
    int32_t(CAPTION_NOT | 13),
    0,
};
// Indexed by category, the number that also selects the row of FE_leaderMarks.marks, so both
// orders must agree. CAPTION_LeaderTest has a value for the first ten kinds; the last six match
// none of its cases.
const int CAPTION_leaderKinds[16] = {3, 4, 0, 10, 14, 6, 7, 9, 8, 13, 21, 34, 31, 33, 37, 39};
// Indexed by fieldingSlot. CAPTION_BuildCaption tests against 11 before reading, so a longer table
// needs that bound changed too.
const char *const CAPTION_positionLabels[11] = {"C",  "P",  "1B", "2B", "SS", "3B",
                                                "LF", "CF", "RF", "DH", "PH"};
int32_t CAPTION_disabled = 0;
int32_t CAPTION_shownCount = 0;

namespace {

// An all-zero state would make the generator return zero for ever; these words let draws work even
// before CAPTION_Seed.
uint32_t stream[4] = {1, 2, 3, 4};

// The markers belong to their lists: 22 asks for the leader test in the player list but means no
// caption in the batter list.
constexpr int PLAYERLEADER = 22, PLAYERNONE = 23, BATTERLEADER = 1, BATTERNONE = 22,
              PITCHERNONE = 32;
// Room for the sentence and its terminator. The sentence functions take a bare pointer and write
// up to this many bytes, so a caller's buffer may not be smaller.
constexpr int SENTENCE = HUD_CAPTIONBODY + 1;

struct Phrase {
    uint32_t situation;
    const char *text;
};
// Matched on the whole value, CAPTION_NOT bit included, so a situation and its opposite have
// separate rows. A new entry in CAPTION_situationOrder needs a row here, or its topics yield no
// sentence.
constexpr Phrase phrases[] = {
    {7, "with the bases loaded"},
    {4, "with 2 outs and runners in scoring position"},
    {2, "with runners in scoring position"},
    {CAPTION_NOT | 5, "with runners on"},
    {5, "with no men on base"},
    {6, "late in the game with a close score"},
    {CAPTION_NOT | 3, "on the road"},
    {3, "at home"},
    {11, "with 2 strikes"},
    {10, "with a 0-0 count"},
    {1, "versus lefties"},
    {CAPTION_NOT | 1, "versus righties"},
    {8, "on natural grass"},
    {CAPTION_NOT | 8, "on artificial turf"},
    {9, "in daylight"},
    {CAPTION_NOT | 9, "at night"},
    {12, "in the first 2/3rds"},
    {CAPTION_NOT | 12, "in the last 1/3rd"},
    {13, "pre-AllStar"},
    {CAPTION_NOT | 13, "post-AllStar"},
};

bool seasonmode() { return FE_settings.byte(FE_GAMEMODE) == 1; }
// A season length of 0 counts as 162 games, which keeps the qualifying floor and the projection
// usable.
int seasongames() { return FE_leaderMarks.seasonGames ? FE_leaderMarks.seasonGames : 162; }

// The actor's game side and roster slot; false for no player.
bool who(int actor, int *side, int *slot) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a) return false;
    *side = int(a->teamBits >> 5) & 1;
    *slot = int(a->teamBits & GAME_TB_SLOT);
    // Callers index rosterIds, names and ROSTER_gamePlayers with the slot, so they must not use it
    // when this is false; side and slot have been written even then.
    return *slot < GAME_ROSTERSLOTS;
}

// Binds one player to the STATS calls. The wrappers take split before period, the STATS functions
// the other way round. In the sentences period 0 supplies the season figures, 1 the "Today" ones
// and 2 the "Playoffs" ones.
struct Player {
    int side, slot;
    int stat(int id, uint32_t split = 0, int period = 0) const {
        return STATS_GetPlayerStat(side, slot, period, id, split);
    }
    // The span length is fixed at 16, so text must point at 16 writable bytes. The returned
    // integer is what the floors and the league marks are compared with.
    int32_t average(char *text, uint32_t split = 0, int period = 0) const {
        return STATS_FormatBattingAverage(side, slot, std::span<char>(text, 16), period, split);
    }
    int32_t slugging(char *text, uint32_t split = 0) const {
        return STATS_FormatSlugging(side, slot, std::span<char>(text, 16), 0, split);
    }
    int32_t onbase(char *text, uint32_t split = 0) const {
        return STATS_FormatOnBase(side, slot, std::span<char>(text, 16), 0, split);
    }
};

// The count topics' denominator: one draw, at-bats or games.
struct Denominator {
    int number;
    const char *word, *plural;
};
// Costs one random draw, so callers test their floors first and a rejected topic leaves the stream
// alone. The suffix is empty only for exactly 1: "1 game", but "0 games".
Denominator denominator(const Player &p) {
    Denominator d;
    if (CAPTION_Random() & 1) {
        d.number = p.stat(1);
        d.word = "at bat";
    } else {
        d.number = p.stat(0);
        d.word = "game";
    }
    d.plural = d.number == 1 ? "" : "s";
    return d;
}

// In season mode a projection above 0 is appended to the sentence.
void project(char *sentence, int count, const Player &p, const char *line) {
    if (!seasonmode()) return;
    // With 10 homeruns after 81 of 162 games the pace is 20; too early or too late in the season
    // it is -1 and the sentence stays as it was.
    const int pace = CAPTION_OnPace(count, p.stat(0), seasongames());
    if (pace <= 0) return;
    // snprintf may not read from the buffer it writes, so the longer sentence is built aside and
    // copied back.
    char with[SENTENCE];
    std::snprintf(with, sizeof with, line, sentence, pace);
    std::snprintf(sentence, SENTENCE, "%s", with);
}

// The count topics: the figure, its floor, the sentences of both modes and the projection.
struct CountTopic {
    int topic, stat, floor;
    const char *season, *other, *pace;
};
// The formats are chosen at run time, so each season and other text must take a count, a number, a
// word and a suffix in that order, and each pace text the sentence and then a number.
constexpr CountTopic counts[] = {
    {11, 5, 3, "Has %d homeruns in %d %s%s.", "Hit %d homeruns last season in %d %s%s.",
     "%s  On pace for %d homeruns this season."},
    {12, 11, 2, "%d RBI in %d %s%s.", "%d RBI in %d %s%s last season.",
     "%s  On pace for %d RBI this season."},
    {16, 3, 2, "%d doubles in %d %s%s.", "%d doubles last season in %d %s%s.",
     "%s  On pace for %d doubles this season."},
    {17, 4, 2, "%d triples in %d %s%s.", "%d triples in %d %s%s last season.",
     "%s  On pace for %d triples this season."},
    {18, 21, 2, "%d hits in %d %s%s.", "%d hits in %d %s%s last season.",
     "%s  On pace for %d hits this season."},
    {19, 12, 2, "%d runs in %d %s%s.", "%d runs last season in %d %s%s.",
     "%s  On pace for %d runs this season."},
};

// The sentence of a batter topic; false when there is nothing to say. avg gets the average
// text the header shows.
bool battersentence(int topic, const Player &p, char *s, char *avg) {
    const bool season = seasonmode();
    char a[16] = "", b[16] = "";
    if (topic == 0) {
        char line[64] = "";
        // Two thirds of the screen less the picture and a margin of 60; at a width of 1280 the
        // first part is 853.
        const int room = 2 * screenwidth / 3 - HUD_ScaledX(HUD_PictureWidth(32)) - 60;
        STATS_FormatGameLine(p.side, p.slot, line, 63, room, 0);
        // Topic 0 returns before the general floor below, so it makes its own test of four season
        // at-bats, besides asking for one today and a game line of at least 12 characters.
        if (std::strlen(line) < 12 || p.stat(1, 0, 1) < 1 || p.stat(1) < 4) return false;
        const int mode = FE_settings.byte(FE_GAMEMODE);
        // With four playoff at-bats in modes 2 and 3 the two averages take the place of the game
        // line.
        if ((mode == 2 || mode == 3) && p.stat(1, 0, 2) >= 4) {
            p.average(a);
            p.average(b, 0, 2);
            std::snprintf(s, SENTENCE, "Today  %d - %d\nSeason: %s  Playoffs: %s",
                          p.stat(21, 0, 1), p.stat(1, 0, 1), a, b);
        } else {
            std::snprintf(s, SENTENCE, "Today  %d - %d\n%s", p.stat(21, 0, 1), p.stat(1, 0, 1),
                          line);
        }
        return true;
    }
    // Topic 21 is let through because it tests its own at-bats under split 2.
    if (p.stat(1) < 4 && topic != 21) return false;
    p.average(avg);
    if (topic == 2) {
        p.slugging(b);
        std::snprintf(s, SENTENCE, "\tAVG\tSLG\tHR\tRBI\n\t%s\t%s\t%d\t%d", avg, b, p.stat(5),
                      p.stat(11));
        return true;
    }
    if (topic >= 3 && topic <= 8) {
        const int32_t situation = CAPTION_PickSituation();
        // Only 0 means no situation. Negated ones are negative as int32_t, for example CAPTION_NOT
        // | 5 is -2147483643, so a test for above zero would lose them.
        if (situation == 0) return false;
        const uint32_t split = uint32_t(situation);
        const int ab = p.stat(1, split);
        if (ab < 4) return false;
        // Replaces the overall average, so the header shows the player's figure in this situation.
        p.average(avg, split);
        const char *when = season ? "this season" : "last season";
        char prefix[96];
        switch (topic) {
            case 3:
                // One draw picks the word order: 12 at-bats with runners on give "12 at bats this
                // season with runners on." or "This season, 12 at bats with runners on."
                if (CAPTION_Random() & 1)
                    std::snprintf(prefix, sizeof prefix, "%d at bats %s season ", ab,
                                  season ? "this" : "last");
                else
                    std::snprintf(prefix, sizeof prefix, "%s season, %d at bats ",
                                  season ? "this" : "last", ab);
                break;
            case 4:
                p.slugging(b, split);
                std::snprintf(prefix, sizeof prefix, "Slug%s %s %s ", season ? "ging" : "ged", b,
                              when);
                break;
            case 5:
                p.onbase(b, split);
                std::snprintf(prefix, sizeof prefix, "%s OBP %s ", b, when);
                break;
            case 6:
                if (p.stat(5, split) < 2) return false;
                std::snprintf(prefix, sizeof prefix, "%s %d homeruns %s ", season ? "Has" : "Hit",
                              p.stat(5, split), when);
                break;
            case 7:
                if (p.stat(11, split) < 2) return false;
                std::snprintf(prefix, sizeof prefix, "%d RBI %s ", p.stat(11, split), when);
                break;
            // Only topic 8 arrives here, since the range test above admits 3 to 8.
            default:
                std::snprintf(prefix, sizeof prefix, "Hit%s %s %s ", season ? "ting" : "", avg,
                              when);
                break;
        }
        return CAPTION_AppendSituation(std::span<char>(s, SENTENCE), situation, 1, prefix, ".") != 0;
    }
    if (topic == 10) {
        // The split follows whichever side of situation 1 holds now, and the same value picks the
        // "Left" or "Right" label.
        const uint32_t split = STATS_EvalSituationFlag(1) ? 1u : (CAPTION_NOT | 1u);
        p.average(avg, split);
        p.slugging(b, split);
        std::snprintf(s, SENTENCE, "%svs %s:\t%s\t%s\t%d\t%d\n", "\tAVG\tSLG\tHR\tRBI\n",
                      split == 1 ? "Left" : "Right", avg, b, p.stat(5, split), p.stat(11, split));
        return true;
    }
    for (const CountTopic &c : counts) {
        if (c.topic != topic) continue;
        const int n = p.stat(c.stat);
        // Leaving before denominator means a count below its floor uses no draw.
        if (n < c.floor) return false;
        const Denominator d = denominator(p);
        std::snprintf(s, SENTENCE, season ? c.season : c.other, n, d.number, d.word, d.plural);
        project(s, n, p, c.pace);
        return true;
    }
    switch (topic) {
        case 14: {
            const int steals = p.stat(13), attempts = p.stat(18);
            if (steals < 2) return false;
            std::snprintf(s, SENTENCE,
                          season ? "%d stolen bases in %d attempt%s."
                                 : "Stole %d bases last season in %d attempt%s.",
                          steals, attempts, attempts == 1 ? "" : "s");
            project(s, steals, p, "%s  On pace for %d SB this season.");
            return true;
        }
        case 15: {
            if (p.slugging(b) < 300) return false;
            const Denominator d = denominator(p);
            std::snprintf(s, SENTENCE,
                          season ? "%s slugging percentage in %d %s%s."
                                 : "%s slugging percentage in %d %s%s last season.",
                          b, d.number, d.word, d.plural);
            return true;
        }
        case 20: {
            if (p.onbase(b) < 50) return false;
            const Denominator d = denominator(p);
            std::snprintf(s, SENTENCE,
                          season ? "%s on base percentage in %d %s%s."
                                 : "%s on base percentage last season in %d %s%s.",
                          b, d.number, d.word, d.plural);
            return true;
        }
        case 21: {
            // The average call also fills b for the sentence, and runs only once the at-bat floor
            // has passed; the order of the two tests matters.
            if (p.stat(1, 2) < 4 || p.average(b, 2) < 200) return false;
            const int games = p.stat(0, 2);
            std::snprintf(s, SENTENCE,
                          season ? "Hitting %s in %d %s%s with runners in scoring position."
                                 : "Hit %s in %d %s%s with runners in scoring position.",
                          b, games, "game", games == 1 ? "" : "s");
            return true;
        }
        default: return false; // 13 and any other topic: no sentence
    }
}

bool pitchersentence(int topic, const Player &p, char *s) {
    const bool season = seasonmode();
    const char *has = season ? "Has" : "Had", *when = season ? "so far this" : "last";
    // Whole innings, remainder dropped: 14 gives 4 and 12 gives 4, while 11 gives 3 and misses the
    // floor of topics 27 and 28.
    const int innings = p.stat(54, 14) / 3;
    switch (topic) {
        case 27: {
            if (innings < 4) return false;
            char era[16] = "";
            STATS_FormatEra(p.side, p.slot, std::span<char>(era, sizeof era), 0, 14);
            std::snprintf(s, SENTENCE, "%s %s ERA in %d innings %s season.", has, era, innings,
                          when);
            return true;
        }
        case 28: {
            const int k = p.stat(17, 20);
            if (innings < 4 || k < 2) return false;
            std::snprintf(s, SENTENCE, "%d strikeouts %s season in %d innings pitched.", k, when,
                          innings);
            return true;
        }
        case 29: {
            const int games = p.stat(0, 20), wins = p.stat(47, 14);
            // The floor is on games, not wins, so "Has 0 wins in 2 games so far this season." is a
            // valid caption.
            if (games < 2) return false;
            std::snprintf(s, SENTENCE, "%s %d win%s in %d games %s season.", has, wins,
                          wins == 1 ? "" : "s", games, when);
            return true;
        }
        case 30: {
            const int chances = p.stat(63, 14), saves = p.stat(49, 14);
            if (chances < 2) return false;
            std::snprintf(s, SENTENCE, "%s %d save%s in %d opportunities %s season.", has, saves,
                          saves == 1 ? "" : "s", chances, when);
            return true;
        }
        default: return false;
    }
}

bool headless() { return GAME_state[GAME_HEADLESS] != 0; }

void choose(std::span<const CAPTION_Topic> list, int leader, int none, int actor) {
    PAUSE_journal.captions++;
    // Stands before the first draw, so a refused request does not advance the stream, though the
    // journal has already counted it.
    if (CAPTION_disabled || headless() || !GAME_ActorAt(actor)) return;
    int t = CAPTION_PickTopic(list);
    // The pitcher list passes -1 as leader, which CAPTION_PickTopic returns only for an empty
    // list, so pitchers never take this branch.
    if (t == leader) {
        int category = 0, scope = 0, place = 0, topic = 0;
        // The builder runs only after the test has filled the topic. If either fails, a new topic
        // is drawn until it is not the leader marker, and the request goes on as an ordinary one.
        if (CAPTION_LeaderTest(actor, &category, &scope, &place, &topic) &&
            CAPTION_BuildCaption(topic, actor)) {
            int side = 0, slot = 0;
            who(actor, &side, &slot);
            PBP_SetSituation(4);
            PBP_SetCaption("LeaderComment");
            if (HUD_journal.size() >= 4096) HUD_journal.pop_front();
            HUD_journal.push_back("LeaderComment " + std::to_string(GAME_block.rosterIds[side][slot]) +
                                  " " + std::to_string(scope) + " " + std::to_string(place) + " " +
                                  std::to_string(category));
            LeaderComment(GAME_block.rosterIds[side][slot], scope, place, category);
            return;
        }
        while (t == leader) t = CAPTION_PickTopic(list);
    }
    // A topic already mentioned is dropped, not redrawn, so a player talked about lately gets
    // fewer captions. The leader path above does not ask this.
    if (t == none || CAPTION_WasMentioned(actor, t)) return;
    CAPTION_BuildCaption(t, actor);
}

} // namespace

void CAPTION_Seed(const uint32_t words[6]) {
    // Words of their own, apart from every other generator seeded from the same words.
    uint64_t z = 0x63617074696f6e73ull; // "captions"
    // Each step multiplies what came before, so the position of a word matters as well as its
    // value.
    for (int i = 0; i < 6; i++) z = (z ^ words[i]) * 0x9E3779B97F4A7C15ull + uint64_t(i);
    for (uint32_t &w : stream) {
        // A splitmix64 step per word: z moves on by a constant and a mixed copy gives the low 32
        // bits, spreading similar seeds apart.
        z += 0x9E3779B97F4A7C15ull;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        w = uint32_t(x ^ (x >> 31));
    }
    if (!(stream[0] | stream[1] | stream[2] | stream[3])) stream[0] = 1;
}

uint32_t CAPTION_Random() {
    // xoshiro128**
    const uint32_t result = ((stream[1] * 5) << 7 | (stream[1] * 5) >> 25) * 9;
    const uint32_t t = stream[1] << 9;
    // These steps read words changed just before them, and t holds stream[1] from before the
    // change; another order would give a different sequence.
    stream[2] ^= stream[0];
    stream[3] ^= stream[1];
    stream[1] ^= stream[2];
    stream[0] ^= stream[3];
    stream[2] ^= t;
    stream[3] = stream[3] << 11 | stream[3] >> 21;
    return result;
}

// Returns the first topic whose running total reaches a draw of 0 to 99. As 0 counts too, the
// first entry gets one draw more than its weight: in the player list 0 to 35 give topic 22, 36 to
// 50 topic 0, 51 to 65 topic 2 and the rest topic 23.
int CAPTION_PickTopic(std::span<const CAPTION_Topic> list) {
    const uint32_t r = CAPTION_Random() % 100;
    // Wider than the weights, because the closing 255 takes the total past 255: the player list
    // ends at 320.
    uint16_t sum = 0;
    for (const CAPTION_Topic &p : list) {
        sum = uint16_t(sum + p.weight);
        if (sum >= r) return p.topic;
    }
    return list.empty() ? -1 : list.back().topic;
}

void CAPTION_PlayerCaption(int actor) { choose(CAPTION_playerTopics, PLAYERLEADER, PLAYERNONE, actor); }
void CAPTION_BatterCaption(int actor) { choose(CAPTION_batterTopics, BATTERLEADER, BATTERNONE, actor); }
void CAPTION_PitcherCaption(int actor) { choose(CAPTION_pitcherTopics, -1, PITCHERNONE, actor); }
void CAPTION_FrameHook() {}

// Only categories 2 and 9, kinds 0 and 13, ask for a minimum of at-bats; the other valid
// categories qualify at once.
int CAPTION_IsQualified(int side, int slot, int category) {
    if (category < 0 || category > 15) return 0;
    const int kind = CAPTION_leaderKinds[category];
    if (kind != 0 && kind != 13) return 1;
    // The setting counts in steps of two: 0 is 1 inning, 1 is 3 and 4 is 9.
    const int innings = 2 * FE_settings.byte(FE_INNINGS) + 1;
    const int f = innings >= 9 ? 25 : innings <= 3 ? 10 : 20;
    // f is tenths of an at-bat per season game. Nine innings and 162 games give 25 * 162 / 10 =
    // 405, and the player needs more than that, so 406.
    return STATS_GetPlayerStat(side, slot, 0, 1, 0) > f * seasongames() / 10 ? 1 : 0;
}

int CAPTION_LeaderTest(int actor, int *category, int *scope, int *place, int *topic) {
    const int mode = FE_settings.byte(FE_GAMEMODE);
    if (mode != 0 && mode != 1) return 0;
    int side = 0, slot = 0;
    if (!who(actor, &side, &slot)) return 0;
    GAME_Actor *a = GAME_ActorAt(actor);
    // Team numbers up to 13 form league 0 and the others league 1; L is the player's league and O
    // the opposite one.
    const int L = GAME_state[GAME_HOMETEAM + side] <= 13 ? 0 : 1, O = 1 - L;
    const Player p{side, slot};
    const int c0 = int(CAPTION_Random() & 15);
    // One draw sets the start and the mask wraps it, so from 14 the order is 14, 15, 0 and on to
    // 13, each category once.
    for (int k = 0; k < 16; k++) {
        const int c = (c0 + k) & 15;
        if (!CAPTION_IsQualified(side, slot, c)) continue;
        int32_t w = 0;
        int t = 0;
        char text[16];
        switch (CAPTION_leaderKinds[c]) {
            case 3: w = p.stat(5), t = 11; break;
            case 4: w = p.stat(11), t = 12; break;
            case 0: w = p.average(text), t = 13; break;
            case 10: w = p.stat(13), t = 14; break;
            case 14: w = p.slugging(text), t = 15; break;
            case 6: w = p.stat(3), t = 16; break;
            case 7: w = p.stat(4), t = 17; break;
            case 9: w = p.stat(21), t = 18; break;
            case 8: w = p.stat(12), t = 19; break;
            case 13: w = p.onbase(text), t = 20; break;
            // Inside the switch this continues the category loop, so such a kind neither counts as
            // a value nor enters the history.
            default: continue; // kinds without a value
        }
        if (w <= 0) continue;
        // A mark of 0 or below (no player reached that rank, or no marks filled) holds no
        // place: otherwise one home run would lead both leagues.
        const auto &T = FE_leaderMarks.marks;
        auto reaches = [&](int league, int rank) {
            const int mark = T[league][c][rank];
            return mark > 0 && w >= mark;
        };
        int s = 0, pl = 0;
        // The best claim is tested first. With 40 against marks of 45, 30 and 20 in league 0, the
        // first rank fails and the second holds, giving scope 2 and place 2.
        if (reaches(L, 0) && reaches(O, 0))
            s = 1, pl = 1;
        else if (reaches(L, 0))
            s = L + 2, pl = 1;
        else if (reaches(L, 1))
            s = L + 2, pl = 2;
        else if (reaches(L, 2) && reaches(O, 2))
            s = 1, pl = 3;
        else if (reaches(L, 2))
            s = L + 2, pl = 3;
        if (a->leaderHistory[0] == c || a->leaderHistory[1] == c) continue;
        // Negative entries are free. Once both hold other categories the actor gets no further
        // leader caption from this test.
        if (a->leaderHistory[0] >= 0 && a->leaderHistory[1] >= 0) return 0;
        // Recorded before the place is looked at, so a category without a place also takes an
        // entry and the walk moves on to the next.
        a->leaderHistory[a->leaderHistory[0] < 0 ? 0 : 1] = int8_t(c);
        if (s && pl) {
            *category = c;
            *scope = s;
            *place = pl;
            *topic = t;
            return 1;
        }
    }
    return 0;
}

int32_t CAPTION_PickSituation() {
    for (const int32_t entry : CAPTION_situationOrder) {
        if (entry == 0) return 0;
        // Must be caught before the flag test: -1 as an unsigned value has the CAPTION_NOT bit set
        // and would be evaluated as a negated situation. Tails goes on down the list, heads ends
        // it with no situation.
        if (entry == CAPTION_COINFLIP) {
            if (CAPTION_Random() & 1) return 0;
            continue;
        }
        if (STATS_EvalSituationFlag(uint32_t(entry))) return entry;
    }
    return 0;
}

// Overwrites out with prefix, phrase and suffix; earlier contents are not kept. A situation
// without a phrase returns 0 and leaves out untouched.
int CAPTION_AppendSituation(std::span<char> out, int32_t situation, int capitalise,
                            const char *prefix, const char *suffix) {
    for (const Phrase &p : phrases) {
        if (p.situation != uint32_t(situation)) continue;
        if (out.empty()) return 0;
        std::snprintf(out.data(), out.size(), "%s%s%s", prefix ? prefix : "", p.text,
                      suffix ? suffix : "");
        // The cast is needed because islower is undefined for negative char values. The letter
        // raised is the prefix's when there is one.
        if (capitalise && std::islower(static_cast<unsigned char>(out[0])))
            out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
        return 1;
    }
    return 0;
}

int CAPTION_WasMentioned(int actor, int topic) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a) return 0;
    for (int8_t m : a->mentionHistory)
        if (m == topic) return 1;
    return 0;
}

void CAPTION_AddMention(int actor, int topic) {
    GAME_Actor *a = GAME_ActorAt(actor);
    if (!a) return;
    for (int8_t &m : a->mentionHistory)
        if (m < 0) {
            m = int8_t(topic);
            return;
        }
    // With all four entries taken the oldest drops out: {2, 11, 14, 0} becomes {11, 14, 0, 5}
    // after topic 5.
    std::memmove(a->mentionHistory, a->mentionHistory + 1, 3);
    a->mentionHistory[3] = int8_t(topic);
}

int CAPTION_OnPace(int count, int games, int seasonGames) {
    if (seasonGames <= 0 || count == 0 || games <= 0) return -1;
    // Whole percent of the season played, 25 to 87 allowed. Of 162 games that is 41 to 142: 40
    // games give 24 and 143 give 88.
    const int share = games * 100 / seasonGames;
    if (share < 25 || share > 87) return -1;
    // Multiplied before dividing to keep precision: 12 in 60 of 162 games gives 1944 / 60 = 32.
    return count * seasonGames / games;
}

int CAPTION_BuildCaption(int topic, int actor) {
    if (CAPTION_disabled || headless()) return 0;
    int side = 0, slot = 0;
    if (!who(actor, &side, &slot)) return 0;
    const GAME_Actor *a = GAME_ActorAt(actor);
    HUD_caption.player = actor;
    const Player p{side, slot};
    char position[4], number[8], name[GAME_NAMEBYTES + 1];
    std::snprintf(position, sizeof position, "%s",
                  a->fieldingSlot < 11 ? CAPTION_positionLabels[a->fieldingSlot] : "");
    std::snprintf(number, sizeof number, "%d",
                  PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 6) & 0x7f);
    // The field may be filled to its last byte, so the terminator goes into the extra one.
    std::memcpy(name, GAME_block.names[side][slot], GAME_NAMEBYTES);
    name[GAME_NAMEBYTES] = 0;
    char sentence[SENTENCE] = "", average[16] = "";
    // Topic numbers alone decide who composes the sentence, so a new batter topic has to stay
    // below 27. Pitcher captions leave the average empty.
    const bool built = topic >= 27 ? pitchersentence(topic, p, sentence)
                                   : battersentence(topic, p, sentence, average);
    if (!built) return 0;
    // Reached only with a finished sentence, so a failed build does not use up a mention or
    // restart the panel.
    HUD_SetCaptionText(position, number, name, average, sentence);
    CAPTION_AddMention(actor, topic);
    HUD_StartCaption(actor);
    CAPTION_shownCount++;
    return 1;
}
