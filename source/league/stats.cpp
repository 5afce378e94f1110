// The statistics store.
//
// Every figure is an unsigned bit field of a little-endian 32-bit word. A batter block holds
// one batting line per situation split, a pitcher block one pitching line per pitching split
// and one batting line (what the batters did against him) per opponents' split; recording
// adds to every split whose condition holds at that moment.
#include "stats.h"

#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

// Each hook starts null, and the code below tests a hook before calling it, so the store also
// works before a game is attached: a missing hook reads as no actor, no runner, no runs or zero
// width.
STATS_LiveGame STATS_live{};
// A reference into the game block, not a second table. slotofgameblock relies on this, since it
// recognises a block by its address inside these slots.
std::array<std::array<STATS_BattingSlot, STATS_ROSTERSLOTS>, 2> &STATS_gameBatting =
    GAME_block.statsBatting;
std::array<std::array<STATS_PitchingSlot, STATS_PITCHERSLOTS>, 2> &STATS_gamePitching =
    GAME_block.statsPitching;
// One cached answer per split, taken from condition(). The recorders trust it while
// STATS_situationValid is nonzero, and nothing in this file sets that back to 0. Whoever changes
// the inning, outs, count or runners must clear it or recompute before the next recording.
std::array<uint8_t, STATS_SPLITS> STATS_situationFlags{};
uint8_t STATS_situationValid = 0;

namespace {

// Built from single bytes, so the stored layout does not depend on the host's byte order or on the
// alignment of p.
uint32_t getle32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putle32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Where each stored id lives: its word and its bits lo..hi. Derived ids have width 0.
struct Field {
    // shift is the lowest bit of the field. A width of 0 marks an id without storage: writefield
    // ignores it, and reading it through an empty mask gives 0.
    uint8_t word = 0, shift = 0, width = 0;
};

constexpr int STOREDIDS = 63; // ids 63 and 64 are derived

// Built at compile time. put takes inclusive bit positions: put(1, 0, 8, 17) gives word 0, shift
// 8, width 10, so id 1 holds at most 1023.
constexpr std::array<Field, STOREDIDS> fields = [] {
    std::array<Field, STOREDIDS> f{};
    auto put = [&f](int id, int word, int lo, int hi) {
        f[id] = {uint8_t(word), uint8_t(lo), uint8_t(hi - lo + 1)};
    };
    // Batting line S0..S4.
    put(0, 0, 0, 7);
    put(1, 0, 8, 17);
    put(4, 0, 18, 22);
    put(17, 0, 23, 31);
    put(2, 1, 0, 8);
    put(3, 1, 9, 15);
    put(5, 1, 16, 22);
    put(6, 1, 23, 31);
    put(7, 2, 0, 4);
    put(8, 2, 5, 10);
    put(9, 2, 11, 16);
    put(10, 2, 17, 21);
    put(11, 2, 22, 29);
    put(12, 3, 0, 7);
    put(13, 3, 8, 14);
    put(14, 3, 15, 21);
    put(15, 3, 22, 30);
    put(16, 4, 0, 5);
    // Totals record M0..M6.
    put(23, 0, 0, 8);
    put(24, 0, 9, 14);
    put(25, 0, 15, 20);
    put(26, 0, 21, 31);
    put(27, 1, 0, 8);
    put(28, 1, 9, 16);
    put(32, 1, 17, 24);
    put(33, 2, 0, 7);
    put(34, 2, 8, 15);
    put(35, 2, 16, 23);
    put(36, 2, 24, 31);
    put(37, 3, 0, 7);
    put(31, 3, 8, 17);
    put(29, 3, 18, 23);
    put(38, 3, 24, 30);
    put(39, 4, 0, 6);
    put(40, 4, 7, 13);
    put(30, 4, 14, 23);
    put(41, 5, 0, 9);
    put(42, 5, 10, 19);
    put(43, 5, 20, 29);
    put(44, 6, 0, 9);
    // Pitching line P0..P4.
    put(47, 0, 0, 5);
    put(48, 0, 6, 11);
    put(49, 0, 12, 18);
    put(50, 0, 19, 25);
    put(52, 0, 26, 31);
    put(51, 1, 0, 6);
    put(53, 1, 7, 11);
    put(54, 1, 12, 22);
    put(55, 1, 23, 31);
    put(56, 2, 0, 6);
    put(57, 2, 7, 13);
    put(58, 2, 14, 22);
    put(59, 2, 23, 31);
    put(60, 3, 0, 6);
    put(61, 3, 7, 19);
    put(62, 4, 0, 12);
    return f;
}();

bool battingid(int id) { return id >= 0 && id <= STATS_LASTBATTING; }
bool fieldingid(int id) { return id > STATS_LASTBATTING && id <= STATS_LASTFIELDING; }
bool pitchingid(int id) { return id > STATS_LASTFIELDING && id <= STATS_LASTID; }

// The fields of each record kind lie inside its words and never overlap.
constexpr bool fieldsdisjoint() {
    struct Kind {
        int first, last, words;
    };
    // Batting, totals and pitching records are separate storage, so the same word and bits may
    // serve in each of them. Overlap is tested only within one kind.
    for (Kind k : {Kind{0, 22, 5}, Kind{23, 46, 7}, Kind{47, 62, 5}}) {
        uint32_t used[7] = {};
        for (int id = k.first; id <= k.last; id++) {
            const Field f = fields[id];
            if (f.width == 0) continue;
            if (f.word >= k.words || f.shift + f.width > 32) return false;
            // The shift needs a width below 32. The widest fields in the table, ids 61 and 62,
            // have 13 bits.
            const uint32_t mask = ((1u << f.width) - 1) << f.shift;
            if (used[f.word] & mask) return false;
            used[f.word] |= mask;
        }
    }
    return true;
}
// A wrong edit of the table stops the build here instead of letting two figures overwrite each
// other.
static_assert(fieldsdisjoint());

// id must be below STOREDIDS, because the table has no entry beyond it. STATS_GetField answers the
// derived ids in its switch before it gets here.
template <class Rec> int readfield(const Rec &rec, int id) {
    const Field f = fields[id];
    return int((rec.word(f.word) >> f.shift) & ((1u << f.width) - 1));
}

// Saturates instead of wrapping: a 7-bit field given 200 stores 127. A negative value also stores
// the maximum, so code that subtracts must stop at 0 first, as addfield does. The other fields of
// the word keep their bits.
template <class Rec> void writefield(Rec &rec, int id, int32_t value) {
    if (id < 0 || id >= STOREDIDS || fields[id].width == 0) return;
    const Field f = fields[id];
    const uint32_t max = (1u << f.width) - 1;
    const uint32_t v = (value < 0 || uint32_t(value) > max) ? max : uint32_t(value);
    rec.setword(f.word, (rec.word(f.word) & ~(max << f.shift)) | (v << f.shift));
}

// New value = old + delta; below 0 it becomes 0, above the field the field's maximum.
template <class Rec> void addfield(Rec &rec, int id, int32_t delta) {
    // The sum is formed in 64 bits so it cannot overflow. With 5 stored and a delta of -8 it is
    // -3, which the clamp turns into 0; passed on unclamped, writefield would store the field's
    // maximum.
    const int64_t v = int64_t(STATS_GetField(rec, id)) + delta;
    const int64_t clamped = std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max());
    STATS_SetField(rec, id, int32_t(clamped));
}

// A split argument is a split number with an optional STATS_NOT bit that asks for the opposite
// situation. The number has to be stripped of that bit before it can be compared or used as an
// index.
uint32_t splitnumber(uint32_t split) { return split & ~uint32_t(STATS_NOT); }
bool splitnegated(uint32_t split) { return (split & STATS_NOT) != 0; }

// Bit 5 of an actor is the side and the low five bits are the roster slot: 35 is side 1, slot 3.
// For a negative actor side and slot stay unset, so callers must check the result before using
// them.
bool actorslot(int32_t actor, int &side, int &slot) {
    if (actor < 0) return false;
    side = (actor >> 5) & 1;
    slot = actor & 31;
    return slot < STATS_ROSTERSLOTS;
}

STATS_BattingSlot *battingslot(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= STATS_ROSTERSLOTS) return nullptr;
    return &STATS_gameBatting[side][slot];
}

// A roster slot's pitcher slot, through the side's map of the game state.
STATS_PitchingSlot *pitchingslot(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= STATS_ROSTERSLOTS) return nullptr;
    // The map holds one byte per roster slot, side 0 first. An entry of STATS_PITCHERSLOTS or more
    // means that the player has no pitching slot, and the caller gets null.
    const int index = GAME_state[STATS_GS_PITCHERINDEX + STATS_ROSTERSLOTS * side + slot];
    if (index >= STATS_PITCHERSLOTS) return nullptr;
    return &STATS_gamePitching[side][index];
}

// The game slot whose this-game block this is, if it is one.
template <class Slot, size_t N, class Block>
Slot *slotofgameblock(std::array<std::array<Slot, N>, 2> &table, const Block *block) {
    // The match is by address. A copy of a this-game block is not found and is then treated as a
    // free-standing block.
    for (auto &side : table)
        for (Slot &s : side)
            if (&s.period[STATS_THISGAME] == block) return &s;
    return nullptr;
}

// One occurrence into this game's block, and into the season's or the playoffs' block when
// the game counts for them.
template <class Block>
void addforgamemode(std::array<Block, 3> &period, int id, void (*add)(Block &, int, int32_t)) {
    // This game's block counts in every mode. Mode 1 adds the season's, mode 2 the playoffs', and
    // another mode leaves both long-term blocks untouched.
    add(period[STATS_THISGAME], id, 1);
    const int mode = FE_settings.byte(FE_GAMEMODE);
    if (mode == 1) add(period[STATS_SEASON], id, 1);
    if (mode == 2) add(period[STATS_PLAYOFFS], id, 1);
}

// One occurrence for an actor's slot, or for a given block: the this-game block of a game
// slot counts as that slot, any other block simply receives it.
template <class Slot, size_t N, class Block>
void addoccurrence(Slot *slot, std::array<std::array<Slot, N>, 2> &table, Block *block, int id,
                   void (*add)(Block &, int, int32_t)) {
    // A slot given by the caller wins and the block is then ignored. With neither slot nor block
    // nothing is recorded.
    if (!slot && block) slot = slotofgameblock(table, block);
    if (slot)
        addforgamemode(slot->period, id, add);
    else if (block)
        add(*block, id, 1);
}

void ensureflags() {
    if (!STATS_situationValid) STATS_ComputeSituationFlags();
}

// Only for actors already known to be 0 or more: -1 would come out as side 1.
int actorside(int32_t actor) { return (actor >> 5) & 1; }

// Cases that share a body are the same situation under several split numbers, one for each kind of
// line that keeps it. Splits 0, 14 and 20 hold at all times. The answer is worked out from the
// live game on each call; caching is left to STATS_ComputeSituationFlags.
int condition(uint32_t split) {
    static constexpr uint8_t stadiumflag[36] = {1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1,
                                                0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0,
                                                1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1};
    const STATS_LiveGame &live = STATS_live;
    // The state stores only the batting side; the fielding side is the other one.
    const int fielding = (GAME_state[STATS_GS_BATTINGSIDE] & 1) ^ 1;
    const int32_t pitcher = live.pitcher ? live.pitcher() : STATS_NOACTOR;
    const int32_t batter = live.batter ? live.batter() : STATS_NOACTOR;
    auto on = [&](int base) { return live.runnerOn && live.runnerOn(base) != 0; };
    const int inning = GAME_state[STATS_GS_INNING];
    const int outs = GAME_state[STATS_GS_OUTS];
    // Integer division: 9 scheduled innings give 6, 7 give 4, and 1 gives 0, which selects the
    // special rule below. With 9 innings, late starts with the sixth and early runs through it, so
    // the two overlap there.
    const int twothirds = GAME_state[STATS_GS_SCHEDULED] * 2 / 3;
    // A one-inning game turns late with the first inning's second out and stays late in
    // extra innings.
    const bool late = twothirds == 0 ? (inning > 1 || outs >= 2) : inning >= twothirds;
    const bool early = twothirds == 0 ? (inning <= 1 && outs < 2) : inning <= twothirds;

    switch (split) {
        case 0:
        case 14:
        case 20: return 1;
        case 1: return pitcher >= 0 && live.pitcherThrowsLeft && live.pitcherThrowsLeft();
        case 2:
        case 22: return on(2) || on(3);
        case 3:
            // The batter decides when he is known. Otherwise the pitcher does, and a pitcher of
            // side 1 means that side 0 bats. With neither known the split does not hold.
            if (batter >= 0) return actorside(batter) == 0;
            return pitcher >= 0 && actorside(pitcher) == 1;
        case 4:
        // A runner on second is enough at any number of outs; a runner on third alone counts only
        // with two outs.
        case 24: return on(2) || (on(3) && outs == 2);
        case 5:
        case 25: return !on(1) && !on(2) && !on(3);
        case 6:
        case 26: {
            const int r0 = live.runs ? live.runs(0) : 0;
            const int r1 = live.runs ? live.runs(1) : 0;
            // Both differences are tested, so it does not matter who leads: 5 to 8 holds and 5 to
            // 9 does not. Without a runs hook both scores are 0, which passes as a tie.
            return late && r0 - r1 <= 3 && r1 - r0 <= 3;
        }
        case 7:
        case 27: return on(1) && on(2) && on(3);
        case 8:
        case 17:
        case 28: {
            const int stadium = FE_settings.byte(STATS_FE_STADIUM);
            // The bound is tested first, so a stadium number of 36 or more gives 0 instead of
            // reading past the table.
            return stadium < 36 && stadiumflag[stadium];
        }
        case 9:
        case 18:
        case 29: {
            const int sky = FE_settings.byte(STATS_FE_SKY);
            return sky == 2 || sky == 3;
        }
        case 10:
        case 30: return GAME_state[STATS_GS_BALLS] == 0 && GAME_state[STATS_GS_STRIKES] == 0;
        case 11:
        case 31: return GAME_state[STATS_GS_STRIKES] == 2;
        case 12:
        case 32: return early;
        case 13:
        case 19:
        case 33: return FE_settings.byte(STATS_FE_ALLSTAR) == 0;
        case 15:
            // Compares the fielding side's current pitcher with its starter. It depends on the
            // batting side, which is why STATS_UpdateStarterFlag has to switch that byte for a
            // moment.
            return GAME_state[STATS_GS_CURRENTPITCHER + fielding] ==
                   GAME_state[STATS_GS_STARTER + fielding];
        case 16:
        case 23:
            // The mirror of split 3: here the pitcher decides when he is known, and a batter of
            // side 1 stands in for a pitcher of side 0.
            if (pitcher >= 0) return actorside(pitcher) == 0;
            return batter >= 0 && actorside(batter) == 1;
        case 21: return batter >= 0 && live.batterInLeftBox && live.batterInLeftBox();
        default: return 0;
    }
}

// Text that does not fit is cut and still terminated. An empty span is left alone, so the
// formatters can be called just for their return value. The attribute lets the compiler check the
// arguments against the format.
[[gnu::format(printf, 2, 3)]] void puttext(std::span<char> text, const char *fmt, ...) {
    if (text.empty()) return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text.data(), text.size(), fmt, ap);
    va_end(ap);
}

int32_t clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Without a width hook every text measures 0, so in STATS_FormatGameLine only the character limit
// can end the line, as long as maxWidth is not negative.
int textwidth(const char *text) { return STATS_live.textWidth ? STATS_live.textWidth(text) : 0; }

} // namespace

uint32_t STATS_Line::word(int i) const { return getle32(&bytes[4 * i]); }
void STATS_Line::setword(int i, uint32_t v) { putle32(&bytes[4 * i], v); }
uint32_t STATS_Totals::word(int i) const { return getle32(&bytes[4 * i]); }
void STATS_Totals::setword(int i, uint32_t v) { putle32(&bytes[4 * i], v); }

// Batting and pitching lines share this type and reuse the same words, so the line must match the
// id: a batting id read from a pitching line returns bits of unrelated figures. Derived ids are
// summed from stored fields on each read and so cannot drift from them.
int STATS_GetField(const STATS_Line &line, int id) {
    auto f = [&line](int k) { return readfield(line, k); };
    switch (id) {
        case STATS_STEALATTEMPTS: return f(13) + f(14);
        case STATS_SACRIFICES: return f(9) + f(10);
        case STATS_PLATEAPPEARANCES: return f(1) + f(6) + f(8) + f(9) + f(10);
        case STATS_HITS: return f(2) + f(3) + f(4) + f(5);
        // Each kind of hit is weighted by its bases: two singles, a double and a home run give 2 +
        // 2 + 4 = 8.
        case STATS_TOTALBASES: return f(2) + 2 * f(3) + 3 * f(4) + 4 * f(5);
        case STATS_SAVECHANCES: return f(49) + f(50);
        case STATS_PITCHES: return f(61) + f(62);
        default: break;
    }
    return battingid(id) || pitchingid(id) ? f(id) : 0;
}

int STATS_GetField(const STATS_Totals &totals, int id) {
    if (id == STATS_ERRORS) return readfield(totals, 24) + readfield(totals, 25);
    if (id == STATS_CATCHERATTEMPTS) return readfield(totals, 30) + readfield(totals, 31);
    return fieldingid(id) ? readfield(totals, id) : 0;
}

// A derived id passes this range check but has no bits of its own, so writefield drops it. To
// change a derived figure, set its parts.
void STATS_SetField(STATS_Line &line, int id, int32_t value) {
    if (battingid(id) || pitchingid(id)) writefield(line, id, value);
}

void STATS_SetField(STATS_Totals &totals, int id, int32_t value) {
    if (fieldingid(id)) writefield(totals, id, value);
}

// The STATS_NOT bit is ignored, since the opposite of a split is never stored. A split out of
// range writes nothing, even for a fielding id, which otherwise goes to the totals whatever the
// split. A pitching id also reaches the totals setter, which refuses it.
void STATS_SetBatterField(STATS_BatterBlock &block, int id, int32_t value, uint32_t split) {
    const uint32_t s = splitnumber(split);
    if (s >= STATS_BATTERSPLITS) return;
    if (battingid(id))
        STATS_SetField(block.lines[s], id, value);
    else
        STATS_SetField(block.totals, id, value);
}

// A pitching id goes to a pitching split, a batting id to an opponents' split; a pitching
// figure never lands in a batting line or the other way round.
void STATS_SetPitcherField(STATS_PitcherBlock &block, int id, int32_t value, uint32_t split) {
    const uint32_t s = splitnumber(split);
    if (pitchingid(id) && s >= STATS_FIRSTPITCHING && s < STATS_FIRSTOPPONENTS)
        STATS_SetField(block.pitching[s - STATS_FIRSTPITCHING], id, value);
    else if (battingid(id) && s >= STATS_FIRSTOPPONENTS && s < STATS_SPLITS)
        STATS_SetField(block.opponents[s - STATS_FIRSTOPPONENTS], id, value);
}

int STATS_GetBatterStat(const STATS_BatterBlock &block, int id, uint32_t split) {
    if (!battingid(id)) return STATS_GetField(block.totals, id);
    uint32_t s = splitnumber(split);
    if (s >= STATS_BATTERSPLITS) s = 0;
    const int v = STATS_GetField(block.lines[s], id);
    return splitnegated(split) ? STATS_GetField(block.lines[0], id) - v : v;
}

// The id picks the group of lines and s becomes an index into it. A split from outside that group
// falls back to the group's first line, which is also what a negated split is subtracted from.
int STATS_GetPitcherStat(const STATS_PitcherBlock &block, int id, uint32_t split) {
    uint32_t s = splitnumber(split);
    const STATS_Line *lines;
    if (pitchingid(id)) {
        if (s < STATS_FIRSTPITCHING || s >= STATS_FIRSTOPPONENTS) s = STATS_FIRSTPITCHING;
        lines = &block.pitching[0];
        s -= STATS_FIRSTPITCHING;
    } else if (battingid(id)) {
        if (s < STATS_FIRSTOPPONENTS || s >= STATS_SPLITS) s = STATS_FIRSTOPPONENTS;
        lines = &block.opponents[0];
        s -= STATS_FIRSTOPPONENTS;
    } else {
        return 0;
    }
    const int v = STATS_GetField(lines[s], id);
    return splitnegated(split) ? STATS_GetField(lines[0], id) - v : v;
}

// The id and the split together choose the record: a batting id with a batter split reads the
// player's own batting, and the same id with an opponents' split reads what batters did against
// him. Mismatched pairs give 0, so a pitching id needs a pitching split here; the fallback in
// STATS_GetPitcherStat is not reached.
int STATS_GetPlayerStat(int side, int slot, int period, int id, uint32_t split) {
    if (period < 0 || period >= STATS_PERIODS) return 0;
    const uint32_t s = splitnumber(split);
    const bool opponents = s >= STATS_FIRSTOPPONENTS && s < STATS_SPLITS;
    const bool pitchingsplit = s >= STATS_FIRSTPITCHING && s < STATS_FIRSTOPPONENTS;
    if ((battingid(id) && opponents) || (pitchingid(id) && pitchingsplit)) {
        const STATS_PitchingSlot *p = pitchingslot(side, slot);
        return p ? STATS_GetPitcherStat(p->period[period], id, split) : 0;
    }
    if ((battingid(id) && s < STATS_BATTERSPLITS) || fieldingid(id)) {
        const STATS_BattingSlot *b = battingslot(side, slot);
        return b ? STATS_GetBatterStat(b->period[period], id, split) : 0;
    }
    return 0;
}

int STATS_GetActorStat(int32_t actor, int period, int id, uint32_t split) {
    int side, slot;
    if (!actorslot(actor, side, slot)) return 0;
    return STATS_GetPlayerStat(side, slot, period, id, split);
}

// Pitching figures and opponents' splits are summed over all pitcher slots of the side, other
// figures over its roster. Unlike STATS_GetPlayerStat, a pitching id with a split of another kind
// is accepted and reads each pitcher's first pitching line.
int STATS_GetTeamTotal(int side, int period, int id, uint32_t split) {
    if (side < 0 || side > 1 || period < 0 || period >= STATS_PERIODS) return 0;
    const uint32_t s = splitnumber(split);
    int sum = 0;
    if (pitchingid(id) || (battingid(id) && s >= STATS_FIRSTOPPONENTS && s < STATS_SPLITS)) {
        for (const STATS_PitchingSlot &p : STATS_gamePitching[side])
            sum += STATS_GetPitcherStat(p.period[period], id, split);
    } else if (battingid(id) || fieldingid(id)) {
        // The count comes from the game state, so it is capped to keep the loop inside the table.
        const int count = std::min<int>(GAME_state[STATS_GS_ROSTERCOUNT + side], STATS_ROSTERSLOTS);
        for (int k = 0; k < count; k++)
            sum += STATS_GetBatterStat(STATS_gameBatting[side][k].period[period], id, split);
    }
    return sum;
}

// One event can land in several lines at once, one for each split that holds now. Fielding figures
// have a single total and need no flags; pitching ids are ignored.
void STATS_AddBatterSplits(STATS_BatterBlock &block, int id, int32_t delta) {
    if (battingid(id)) {
        ensureflags();
        for (uint32_t s = 0; s < STATS_BATTERSPLITS; s++)
            if (STATS_situationFlags[s]) addfield(block.lines[s], id, delta);
    } else if (fieldingid(id)) {
        addfield(block.totals, id, delta);
    }
}

// A batting id is recorded here as what the batters did against this pitcher, so it goes to the
// opponents' lines and not to the pitching ones.
void STATS_AddPitcherSplits(STATS_PitcherBlock &block, int id, int32_t delta) {
    if (pitchingid(id)) {
        ensureflags();
        for (uint32_t s = STATS_FIRSTPITCHING; s < STATS_FIRSTOPPONENTS; s++)
            if (STATS_situationFlags[s])
                addfield(block.pitching[s - STATS_FIRSTPITCHING], id, delta);
    } else if (battingid(id)) {
        ensureflags();
        for (uint32_t s = STATS_FIRSTOPPONENTS; s < STATS_SPLITS; s++)
            if (STATS_situationFlags[s])
                addfield(block.opponents[s - STATS_FIRSTOPPONENTS], id, delta);
    }
}

// With an actor, or with the this-game block of a game slot, the game mode decides which of
// the slot's periods count the occurrence.
void STATS_AddBatterStat(int32_t actor, STATS_BatterBlock *block, int id) {
    STATS_BattingSlot *slot = nullptr;
    // A negative actor means that the block says where to record. An actor of 0 or more with an
    // invalid slot records nothing, even when a block is given too.
    if (actor >= 0) {
        int side, k;
        if (!actorslot(actor, side, k)) return;
        slot = &STATS_gameBatting[side][k];
    }
    addoccurrence(slot, STATS_gameBatting, block, id, STATS_AddBatterSplits);
}

void STATS_AddPitcherStat(int32_t actor, STATS_PitcherBlock *block, int id) {
    STATS_PitchingSlot *slot = nullptr;
    if (actor >= 0) {
        int side, k;
        // A player without a pitcher slot ends here as well; nothing is recorded for him.
        if (!actorslot(actor, side, k) || !(slot = pitchingslot(side, k))) return;
    }
    addoccurrence(slot, STATS_gamePitching, block, id, STATS_AddPitcherSplits);
}

// Counts a game for the player once. Returns 0 when this call counted it, and 1 when he was
// already marked or the actor is invalid.
int STATS_MarkAppeared(int32_t actor) {
    int side, slot;
    if (!actorslot(actor, side, slot)) return 1;
    STATS_BattingSlot &s = STATS_gameBatting[side][slot];
    const uint32_t flags = getle32(s.flags.data());
    if (flags & 1) return 1;
    STATS_AddBatterStat(actor, nullptr, STATS_GAMES);
    // Setting bit 0 is what keeps later calls from counting the game again. The other bits of the
    // word are kept.
    putle32(s.flags.data(), flags | 1);
    return 0;
}

// Clears only the mark. The game already counted stays in the figures, and the next
// STATS_MarkAppeared counts another one.
void STATS_ClearAppeared(int side, int slot) {
    if (STATS_BattingSlot *s = battingslot(side, slot))
        putle32(s->flags.data(), getle32(s->flags.data()) & ~1u);
}

int STATS_HasAppeared(int side, int slot) {
    const STATS_BattingSlot *s = battingslot(side, slot);
    return s ? int(getle32(s->flags.data()) & 1) : 0;
}

// Refreshes all splits together and marks them valid. The recorders call it through ensureflags
// only when the flags are not valid.
void STATS_ComputeSituationFlags() {
    for (uint32_t s = 0; s < STATS_SPLITS; s++) STATS_situationFlags[s] = uint8_t(condition(s));
    STATS_situationValid = 1;
}

// side is taken as the batting side, so the flag describes the pitcher of the other side. The real
// batting side is put back before returning. Only entry 15 is refreshed and the valid mark stays
// as it was; if that mark is 0, the next recording recomputes the entry for the real batting side.
void STATS_UpdateStarterFlag(int side) {
    if (side < 0 || side > 1) return;
    const uint8_t batting = GAME_state[STATS_GS_BATTINGSIDE];
    GAME_state[STATS_GS_BATTINGSIDE] = uint8_t(side);
    STATS_situationFlags[15] = uint8_t(condition(15));
    GAME_state[STATS_GS_BATTINGSIDE] = batting;
}

// Evaluates the situation afresh and neither reads nor fills the cached flags. An unknown split
// gives 0, with or without STATS_NOT.
int STATS_EvalSituationFlag(uint32_t split) {
    const uint32_t s = splitnumber(split);
    if (s >= STATS_SPLITS) return 0;
    const int holds = condition(s) ? 1 : 0;
    return splitnegated(split) ? 1 - holds : holds;
}

// Thousandths: ".333" below one, "1.00" from one up; "-" for no denominator.
int32_t STATS_FormatAverage(int32_t numerator, int32_t denominator, std::span<char> text) {
    if (denominator == 0) {
        puttext(text, "-");
        return 0;
    }
    // Cut, not rounded: 2 of 3 gives 666 and shows \".666\", and 5 of 4 gives 1250 and shows
    // \"1.25\". The product is formed in 64 bits because a numerator above about two million would
    // overflow 32.
    const int64_t m = int64_t(numerator) * 1000 / denominator;
    const char *sign = m < 0 ? "-" : "";
    const long long a = m < 0 ? -m : m;
    if (a < 1000)
        puttext(text, "%s.%03lld", sign, a);
    else
        puttext(text, "%s%lld.%02lld", sign, a / 1000, a % 1000 / 10);
    return clamp32(m);
}

// A 16.16 ratio shown in hundredths rounded to nearest: "3.00", "12.3", "243".
int32_t STATS_FormatRatio(int32_t numerator, int32_t denominator, std::span<char> text) {
    if (denominator == 0) {
        puttext(text, "-");
        return 0;
    }
    // The result is the 16.16 value, not the hundredths shown. For 2 over 3 it is 43690; halves is
    // then 133 and h is 66 + 1 = 67, shown as \"0.67\".
    const int64_t v = int64_t(numerator) * 65536 / denominator;
    const char *sign = v < 0 ? "-" : "";
    const long long halves = (v < 0 ? -v : v) * 100 / 32768; // hundredths, one more bit
    const long long h = (halves >> 1) + (halves & 1);
    // Larger figures lose decimals so that the text stays short. Those digits are cut after the
    // rounding to hundredths: 1299 shows as \"12.9\".
    if (h > 9999)
        puttext(text, "%s%lld", sign, h / 100);
    else if (h < 1000)
        puttext(text, "%s%lld.%02lld", sign, h / 100, h % 100);
    else
        puttext(text, "%s%lld.%01lld", sign, h / 100, h % 100 / 10);
    return clamp32(v);
}

// Both figures use the same split, so an opponents' split gives the average against this player as
// a pitcher.
int32_t STATS_FormatBattingAverage(int side, int slot, std::span<char> text, int period,
                                   uint32_t split) {
    auto f = [&](int id) { return STATS_GetPlayerStat(side, slot, period, id, split); };
    return STATS_FormatAverage(f(STATS_HITS), f(STATS_ATBATS), text);
}

int32_t STATS_FormatSlugging(int side, int slot, std::span<char> text, int period, uint32_t split) {
    auto f = [&](int id) { return STATS_GetPlayerStat(side, slot, period, id, split); };
    return STATS_FormatAverage(f(STATS_TOTALBASES), f(STATS_ATBATS), text);
}

int32_t STATS_FormatOnBase(int side, int slot, std::span<char> text, int period, uint32_t split) {
    auto f = [&](int id) { return STATS_GetPlayerStat(side, slot, period, id, split); };
    // The denominator is the derived plate appearance sum, which includes the sacrifices, so this
    // can come out lower than the batting average.
    return STATS_FormatAverage(f(STATS_HITS) + f(STATS_WALKS) + f(STATS_HITBYPITCH),
                               f(STATS_PLATEAPPEARANCES), text);
}

int32_t STATS_FormatFieldingPct(int side, int slot, std::span<char> text, int period,
                                uint32_t split) {
    auto f = [&](int id) { return STATS_GetPlayerStat(side, slot, period, id, split); };
    // Chances without an error over all chances: 50 chances with 2 errors give 960, shown as
    // \".960\".
    return STATS_FormatAverage(f(STATS_CHANCES) - f(STATS_ERRORS1) - f(STATS_ERRORS2),
                               f(STATS_CHANCES), text);
}

int32_t STATS_FormatStealPct(int side, int slot, std::span<char> text, int period, uint32_t split) {
    auto f = [&](int id) { return STATS_GetPlayerStat(side, slot, period, id, split); };
    // The denominator is attempts, the successes plus the failures: 3 stolen and 1 caught give
    // \".750\".
    return STATS_FormatAverage(f(STATS_STOLENBASES), f(STATS_STOLENBASES) + f(STATS_CAUGHTSTEALING),
                               text);
}

// Earned runs per 27 outs: 2 runs in 15 outs give 54 / 15, shown as \"3.60\". split must be a
// pitching split; any other makes both figures 0 and the text \"-\".
int32_t STATS_FormatEra(int side, int slot, std::span<char> text, int period, uint32_t split) {
    auto f = [&](int id) { return STATS_GetPlayerStat(side, slot, period, id, split); };
    return STATS_FormatRatio(clamp32(int64_t(f(STATS_EARNEDRUNS)) * 27), f(STATS_OUTS), text);
}

int STATS_FormatHitsAtBats(int32_t actor, std::span<char> text) {
    const int hits = STATS_GetActorStat(actor, STATS_THISGAME, STATS_HITS, 0);
    puttext(text, "%d-%d", hits, STATS_GetActorStat(actor, STATS_THISGAME, STATS_ATBATS, 0));
    return hits;
}

// Lists this game's nonzero figures in table order, for example \"Homerun, 2 singles, 3 RBI\". The
// table order is the priority, as the first item that does not fit ends the line. Returns the
// length written.
int STATS_FormatGameLine(int side, int slot, std::span<char> text, int maxChars, int maxWidth,
                         int abbreviated) {
    struct Item {
        int id;
        const char *word, *abbreviation;
        bool plural;
    };
    static constexpr Item items[] = {
        {STATS_HOMERUNS, "homerun", "HR", true},
        {STATS_TRIPLES, "triple", "3B", true},
        {STATS_DOUBLES, "double", "2B", true},
        {STATS_SINGLES, "single", "1B", true},
        {STATS_RBI, "RBI", "RBI", false},
        {STATS_STOLENBASES, "SB", "SB", false},
        {STATS_RUNS, "run", "R", true},
        {STATS_WALKS, "walk", "BoB", true},
        {STATS_HITBYPITCH, "hit by pitch", "HbP", true},
        {STATS_STRIKEOUTS, "strikeout", "K", true},
    };
    if (text.empty()) return 0;
    text[0] = 0;
    // One byte is kept for the terminator. A negative maxChars counts as 0 and leaves the text
    // empty.
    const size_t limit = std::min<size_t>(size_t(std::max(maxChars, 0)), text.size() - 1);
    size_t len = 0;
    for (const Item &item : items) {
        const int count = STATS_GetPlayerStat(side, slot, STATS_THISGAME, item.id, 0);
        if (count == 0) continue;
        const char *word = abbreviated ? item.abbreviation : item.word;
        const char *comma = len ? ", " : "";
        char piece[40];
        if (count == 1)
            std::snprintf(piece, sizeof piece, "%s%s", comma, word);
        else
            std::snprintf(piece, sizeof piece, "%s%d %s%s", comma, count, word,
                          item.plural && !abbreviated ? "s" : "");
        const size_t plen = std::strlen(piece);
        // The piece already contains its comma, so the separator counts against both limits. The
        // line stops here even if a later, shorter item would fit, and no item is ever cut in
        // half.
        if (len + plen > limit || textwidth(text.data()) + textwidth(piece) > maxWidth) break;
        std::memcpy(&text[len], piece, plen + 1);
        len += plen;
    }
    // Only a line that begins with a lower-case word changes; one that begins with a count, such
    // as \"2 singles\", stays as it is.
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return int(len);
}

// The direction of the ball from home plate, as the table arc tangent of (-x, z): 0 along
// the first-base line (+z), 16384 along the third-base line (-x). Outside that quarter the
// ball is foul and nothing is counted. Sector 2 lies within 30 degrees of the first-base
// line, sector 0 within 30 degrees of the third-base line.
void STATS_NoteHitDirection() {
    // Allows one count per batted ball. The flag is set only after something was counted, so a
    // call that returns early, for want of a ball or a batter, leaves a later call free to count.
    if (GAME_state[STATS_GS_DIRECTIONNOTED]) return;
    int32_t x, z;
    if (!STATS_live.battedBall || !STATS_live.battedBall(&x, &z)) return;
    // Negating INT32_MIN would overflow, so that one value is replaced by the largest positive
    // one.
    const int32_t angle = fixatan2(x == INT32_MIN ? INT32_MAX : -x, z);
    if (angle < 0 || angle > 16384) return;
    const int32_t batter = STATS_live.batter ? STATS_live.batter() : STATS_NOACTOR;
    if (batter < 0) return;
    // 16384 is a quarter turn, so 5461 is about 30 degrees and 10922 about 60. An angle of 3000
    // passes both tests and gives sector 2, 8000 gives 1 and 12000 gives 0.
    const int sector = (angle < 10922 ? 1 : 0) + (angle < 5461 ? 1 : 0);
    int id = STATS_GROUNDBALLS + sector;
    // Each kind has three consecutive ids in the same sector order, so swapping the base keeps the
    // sector. The home run is tested first and wins over the hit kind.
    if (GAME_state[STATS_GS_HOMERUN])
        id += STATS_HOMERUNSECTORS - STATS_GROUNDBALLS;
    else if (GAME_state[STATS_GS_HITKIND] == 1 || GAME_state[STATS_GS_HITKIND] == 4)
        id += STATS_FLYBALLS - STATS_GROUNDBALLS;
    STATS_AddBatterStat(batter, nullptr, id);
    GAME_state[STATS_GS_DIRECTIONNOTED] = 1;
}
