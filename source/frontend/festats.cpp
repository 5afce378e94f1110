// The statistic formatter, league rankings and the all-star selection. Every rate is worked
// out in integer arithmetic; nothing allocates.
#include "festats.h"

#include "fmt.h"
#include "league.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Turns a statistic id and a player's statistics blocks into display text plus an integer figure
// that can be sorted, then builds league rankings and all-star squads from those figures.
// FESTATS_SelectAllStars asks FESTATS_RankLeague for places, converts them to points and lets
// FESTATS_TopOfPosition pick the players. FESTATS_RankLeague gets its figures from
// FESTATS_FormatStat and its places from FESTATS_SortLeagueValues. League-wide arrays share one
// index, the team's index within its league times LEAGUE_SLOTS plus the slot. A call with null
// text overwrites the one shared buffer, and ranking a league makes such calls, so text kept from
// an earlier null call does not survive it.
char sharedtext[16];

// Indexed by position code, the same codes FESTATS_TopOfPosition compares: 0 is the catcher, 1 the
// pitcher, 9 the designated hitter.
constexpr const char *positionnames[10] = {"C",  "P",  "1B", "2B", "SS",
                                           "3B", "LF", "CF", "RF", "DH"};
constexpr const char *batsnames[3] = {"Right", "Left", "Switch"};
constexpr const char *throwsnames[2] = {"Right", "Left"};

// The formatter's working state for one call.
struct Cell {
    // Wider than the ten bytes a caller must supply; the text is cut to size only when it is
    // copied out at the end.
    char out[32] = {};
    int32_t value = 0;
    // A call without arguments prints its text as it is (none of those holds a '%').
    void print(const char *fmt, auto... args) {
        if constexpr (sizeof...(args) == 0)
            std::snprintf(out, sizeof out, "%s", fmt);
        else
            std::snprintf(out, sizeof out, fmt, args...);
    }
    void integer(int32_t v) {
        print("%d", v);
        value = v;
    }
    // The figure is -1, so a dash sorts below a real 0. Branches that print "-" directly leave the
    // figure at 0 instead.
    void dash() {
        print("-");
        value = -1;
    }
    // Thousandths: ".%03d" below one, "%d.%02d" from one up.
    void average(int32_t numerator, int32_t denominator) {
        // The product is widened to 64 bits before the division, and the result is cut, not
        // rounded: 3 of 7 gives 428 and ".428". A zero denominator gives ".000". From one up the
        // third decimal is dropped from the text but kept in the figure, so 1239 prints "1.23" and
        // still sorts above 1234.
        const int32_t v = denominator ? int32_t(int64_t(numerator) * 1000 / denominator) : 0;
        if (v < 1000)
            print(".%03d", v);
        else
            print("%d.%02d", v / 1000, v % 1000 / 10);
        value = v;
    }
    // A zero denominator gives 0. 30 of 40 gives the figure 750, which FMT_Tenths then writes as
    // text.
    void permille(int32_t numerator, int32_t denominator) {
        value = denominator ? int32_t(int64_t(numerator) * 1000 / denominator) : 0;
        FMT_Tenths(out, value);
    }
};

// Drops the complement bit, so a split and its complement compare as the same number.
uint32_t splitnumber(uint32_t split) { return split & ~uint32_t(STATS_NOT); }

// The opponents' split matching a pitcher split (14, 16..19, bit 31 kept), or -1.
int64_t oppsplit(uint32_t split) {
    // The complement bit travels with the mapped split, so the complement of 16 becomes the
    // complement of 23. Split 14 maps only without that bit, and 15 has no counterpart at all;
    // both cases return -1, which the caller shows as a dash.
    const uint32_t keep = split & STATS_NOT;
    switch (splitnumber(split)) {
        case 14: return keep ? -1 : 20;
        case 16: return keep | 23;
        case 17: return keep | 28;
        case 18: return keep | 29;
        case 19: return keep | 33;
        default: return -1;
    }
}

} // namespace

// Works in three steps: read the counts shared by several batting ids, choose a branch by id
// range, then copy the cell's text and figure out. The branches fill only the cell, so the length
// limit and the null checks on text and value sit in one place at the end.
char *FESTATS_FormatStat(char *text, int id, const STATS_BatterBlock *b,
                         const STATS_PitcherBlock *p, const PLAYERDB_PlayerRatings *player,
                         int32_t *value, uint32_t split) {
    if (value) *value = 0;
    Cell c;
    // A null batter block reads as 0 for each field, so batting ids then show zero figures, not
    // dashes. The two pitcher readers below have no such check and may be called only once p is
    // known to be non-null.
    auto bat = [b](int field, uint32_t s) { return b ? STATS_GetBatterStat(*b, field, s) : 0; };
    // A pitching field: a split outside 14..19 reads 14 without its complement bit.
    auto pit = [p](int field, uint32_t s) {
        const uint32_t n = splitnumber(s);
        return STATS_GetPitcherStat(*p, field, n >= 14 && n <= 19 ? s : 14u);
    };
    // An opponents' field: a split outside 20..33 reads 20 without its complement bit.
    auto opp = [p](int field, uint32_t s) {
        const uint32_t n = splitnumber(s);
        return STATS_GetPitcherStat(*p, field, n >= 20 && n <= 33 ? s : 20u);
    };
    const int singles = bat(2, split), doubles = bat(3, split), triples = bat(4, split),
              homers = bat(5, split), atbats = bat(1, split), walks = bat(6, split),
              hbp = bat(8, split);
    const int hits = singles + doubles + triples + homers;
    const int bases = singles + 2 * doubles + 3 * triples + 4 * homers;
    // 511 in field 2 of the overall split marks a block that holds overall figures only. Any other
    // split then prints a dash for ids 0..30, except id 1, which is still read.
    const bool overallonly = b && STATS_GetBatterStat(*b, 2, 0) == 511 && split != 0;
    // Fielding counts are read from split 0 only, so they are shown just for the two overall
    // splits, 0 for batters and 14 for pitchers.
    const bool fieldingsplit = split == 0 || split == 14;

    // Ids 24 and 56 lie inside the range but have no statistic. They must be caught here, ahead of
    // the range tests below; the figure stays 0.
    if (id < 0 || id > FESTATS_LASTID || id == 24 || id == 56) {
        c.print("BAD");
    } else if (overallonly && id <= 30 && id != 1) {
        c.dash();
    } else if (id <= 30) {
        switch (id) {
            case 0: c.average(hits, atbats); break;
            case 1: c.integer(bat(0, split)); break;
            case 2: c.integer(atbats); break;
            case 3: c.integer(homers); break;
            case 4: c.integer(bat(11, split)); break;
            case 5: c.integer(singles); break;
            case 6: c.integer(doubles); break;
            case 7: c.integer(triples); break;
            case 8: c.integer(bat(12, split)); break;
            case 9: c.integer(hits); break;
            case 10: c.integer(bat(13, split)); break;
            case 11: c.integer(bat(14, split)); break;
            case 12: {
                // The denominator is successes plus failures, so a player with no attempts gets 0
                // and no division by zero takes place.
                const int sb = bat(13, split), cs = bat(14, split);
                c.permille(sb, sb + cs);
                break;
            }
            case 13: {
                const int pa = bat(20, split);
                const int32_t v =
                    pa ? int32_t(int64_t(bat(21, split) + walks + hbp) * 1000 / pa) : 0;
                // A perfect 1000 needs its own text, since ".%03d" would print it as ".1000".
                if (v == 1000)
                    c.print("1.00");
                else
                    c.print(".%03d", v);
                c.value = v;
                break;
            }
            case 14: {
                // Total bases per at-bat keep three decimals above one, unlike average(): 1250
                // prints "1.250" here and would be "1.25" there.
                const int32_t v = atbats ? int32_t(int64_t(bases) * 1000 / atbats) : 0;
                if (v < 1000)
                    c.print(".%03d", v);
                else
                    c.print("%d.%03d", v / 1000, v % 1000);
                c.value = v;
                break;
            }
            case 15: c.integer(bases); break;
            case 16: c.integer(walks); break;
            case 17: c.integer(hbp); break;
            case 18: c.integer(bat(17, split)); break;
            // This id and the next two name their own splits, 1, its complement and 2, and ignore
            // the requested one. The caller's split still matters to the overall-only dash above.
            case 19: c.average(bat(21, 1), bat(1, 1)); break;
            case 20: c.average(bat(21, 1 | STATS_NOT), bat(1, 1 | STATS_NOT)); break;
            case 21: c.average(bat(21, 2), bat(1, 2)); break;
            case 22:
                if (fieldingsplit)
                    c.integer(bat(26, 0));
                else
                    c.dash();
                break;
            case 23: c.integer(bat(28, 0)); break;
            case 25: c.integer(bat(7, split)); break;
            case 26: c.integer(bat(10, split)); break;
            case 27: c.integer(bat(9, split)); break;
            case 28: c.integer(hbp); break;
            case 29: c.integer(bat(1, 2)); break;
            case 30: c.integer(bat(21, 2)); break;
            default: break;
        }
    } else if (id <= 55) {
        const int64_t os = oppsplit(split);
        // Ids computed from the opponents' half of the pitcher block. They need a mapped split, so
        // with split 15 id 39 prints a dash while id 37, a pitching field, still prints.
        const bool opponentsid = (id >= 39 && id <= 41) || (id >= 43 && id <= 48) || id >= 52;
        if (!p) {
            if (id == 42)
                c.integer(0);
            else
                c.dash();
        } else if (opponentsid && os < 0) {
            c.dash();
        } else {
            // Holds a real split only when os is not negative. The ids that use it were sent to
            // the dash above otherwise.
            const uint32_t o = uint32_t(os);
            // Count per 27 outs, cut to a whole number: 7 in 54 outs is 3.5 and prints 3. No outs
            // gives 0.
            auto rate9 = [&](int field) {
                const int outs = pit(54, split);
                if (outs <= 0)
                    c.integer(0);
                else
                    c.integer(int32_t(int64_t(27) * opp(field, o) / outs));
            };
            // Complete games, shutouts and starts: none in relief; "as starter" reads overall.
            auto starts = [&](int field) {
                if (split == (15 | STATS_NOT))
                    c.integer(0);
                else
                    c.integer(pit(field, splitnumber(split) == 15 ? 14u : split));
            };
            switch (id) {
                case 31: c.integer(pit(47, split)); break;
                case 32: c.integer(pit(48, split)); break;
                case 33: {
                    const int w = pit(47, split), l = pit(48, split);
                    c.permille(w, w + l);
                    break;
                }
                case 34: {
                    const int outs = pit(54, split);
                    if (outs == 0) {
                        c.print("-");
                        break;
                    }
                    // The rate per 27 outs in 16.16 fixed point. Two runs in 20 outs give 54 x
                    // 65536 / 20 = 176947, just under 2.70.
                    const int64_t r = int64_t(27) * pit(55, split) * 65536 / outs;
                    const int64_t product = r * 100;
                    // Hundredths, rounded by adding the highest bit of the discarded fraction.
                    // 176947 x 100 shifted right by 16 is 269 with that bit set, so h is 270 and
                    // prints "2.70". Larger rates drop decimals to stay short: one from 10.00,
                    // none from 100.00.
                    const int64_t h = (product >> 16) + ((product >> 15) & 1);
                    if (h >= 10000)
                        c.print("%lld", (long long)(h / 100));
                    else if (h >= 1000)
                        c.print("%lld.%01lld", (long long)(h / 100), (long long)(h % 100 / 10));
                    else
                        c.print("%lld.%02lld", (long long)(h / 100), (long long)(h % 100));
                    // A true zero rate is stored as 1 to tell it apart from the 0 left by a
                    // pitcher with no outs. The upper limit keeps the 64-bit ratio within the
                    // 32-bit figure.
                    c.value = r == 0 ? 1 : int32_t(std::min<int64_t>(r, INT32_MAX));
                    break;
                }
                // The split is passed unmapped, so for splits 14..19 opp() falls back to the
                // overall split 20. Id 48 reads the same field through the mapped split.
                case 35: c.integer(opp(0, split)); break;
                case 36: {
                    const int outs = pit(54, split);
                    // The digit after the point counts leftover outs, not tenths: 20 outs print
                    // "6.2". The figure stays in outs, so sorting needs no conversion.
                    if (outs % 3 == 0)
                        c.print("%d", outs / 3);
                    else
                        c.print("%d.%01d", outs / 3, outs % 3);
                    c.value = outs;
                    break;
                }
                case 37: c.integer(pit(49, split)); break;
                case 38: c.integer(pit(50, split)); break;
                case 39: c.integer(opp(17, o)); break;
                case 40: c.integer(opp(8, o)); break;
                case 41: c.integer(opp(6, o)); break;
                case 42: c.integer(pit(60, split)); break;
                case 43: c.integer(opp(5, o)); break;
                case 44: {
                    const int ab = opp(1, o);
                    // Without at-bats this is a dash with figure -1, where average() alone would
                    // give ".000" and 0.
                    if (ab == 0)
                        c.dash();
                    else
                        c.average(opp(21, o), ab);
                    break;
                }
                case 45: rate9(21); break;
                case 46: rate9(6); break;
                case 47: rate9(17); break;
                case 48: c.integer(opp(0, o)); break;
                case 49: starts(52); break;
                case 50: starts(53); break;
                case 51: starts(51); break;
                case 52: c.integer(opp(1, o)); break;
                case 53: c.integer(opp(5, o)); break;
                case 54: c.integer(opp(8, o)); break;
                case 55: c.integer(opp(7, o)); break;
                default: break;
            }
        }
    } else if (id <= 60) {
        const int po = bat(26, 0), a = bat(27, 0), e = bat(45, 0);
        switch (id) {
            case 57:
                if (fieldingsplit)
                    c.integer(e);
                else
                    c.dash();
                break;
            case 58:
                if (fieldingsplit)
                    c.integer(a);
                else
                    c.dash();
                break;
            case 59: {
                // Put-outs, assists and errors together. Unlike ids 57 and 58 this rate is shown
                // for any split, from the same overall counts; with no chances it prints "-" and
                // keeps the figure 0.
                const int chances = po + a + e;
                if (chances == 0) {
                    c.print("-");
                    break;
                }
                c.value = int32_t(int64_t(po + a) * 1000 / chances);
                if (c.value == 1000)
                    c.print("1.00");
                else
                    c.print(".%03d", c.value);
                break;
            }
            default: c.integer(0); break;
        }
    } else if (!player) {
        c.dash();
    } else {
        auto attr = [player](int a) { return PLAYERDB_GetAttribute(player, a); };
        switch (id) {
            case 61: {
                // A code past the table prints "-", while the figure still carries the raw code.
                // The batting side in id 66 is handled the same way.
                const int code = attr(9);
                c.print("%s", code < 10 ? positionnames[code] : "-");
                c.value = code;
                break;
            }
            case 62: c.integer(attr(3)); break;
            case 63: {
                const int inches = attr(4);
                // 74 inches print as 6'2", and the figure stays in inches.
                c.print("%d'%d\"", inches / 12, inches % 12);
                c.value = inches;
                break;
            }
            case 64: {
                const int month = attr(0), day = attr(1), year = attr(2);
                c.print("%d/%02d/%d", day, month, year);
                c.value = 365 * year + 31 * month + day;
                break;
            }
            case 65: c.integer(attr(27)); break;
            case 66: {
                const int code = attr(7);
                c.print("%s", code < 3 ? batsnames[code] : "-");
                c.value = code;
                break;
            }
            case 67: {
                const int code = attr(11);
                // The mask keeps the index inside the two-entry table; the figure is the unmasked
                // code.
                c.print("%s", throwsnames[code & 1]);
                c.value = code;
                break;
            }
            default: c.integer(attr(6)); break;
        }
    }
    char *out = text ? text : sharedtext;
    // Nine characters and the terminator fill exactly the ten bytes callers promise, so longer
    // text is cut here and does not overrun the buffer.
    const size_t length = std::min<size_t>(std::strlen(c.out), 9); // every text fits in 10
    std::memcpy(out, c.out, length);
    out[length] = '\0';
    if (value) *value = c.value;
    return out;
}

// Sorts in place, then looks up each original value's first unused place. Values 5, 9, 5 sort to
// 9, 5, 5 and give ranks 1, 0, 2. The copy is needed because sorting destroys the input order.
// Entries of ranks from n on are left untouched.
void FESTATS_SortLeagueValues(int n, int32_t *values, int32_t *ranks, int leagueCode) {
    n = std::clamp(n, 0, leagueCode < 14 ? 350 : 400);
    int32_t given[FESTATS_LEAGUESLOTS];
    std::copy(values, values + n, given);
    std::sort(values, values + n, [](int32_t a, int32_t b) { return a > b; });
    bool used[FESTATS_LEAGUESLOTS] = {};
    for (int i = 0; i < n; i++) {
        int place = 0;
        while (place < n && (used[place] || values[place] != given[i])) place++;
        used[place] = true;
        values[place] = -10000;
        ranks[i] = place;
    }
}

namespace {

// Code 30 covers teams 0..13 and any other code teams 14..29; leaguefirst and leagueteams must
// agree on this split.
int leaguefirst(int code) { return code == 30 ? 0 : 14; }
int leagueteams(int code) { return code == 30 ? 14 : 16; }

bool filledslot(int team, int slot) {
    // Filled slots are the first ones of a roster, so a slot is filled when it lies below the
    // roster count, clamped in case the count is out of range.
    return slot < std::clamp(LEAGUE_GetRosterCount(team), 0, int(LEAGUE_SLOTS));
}

} // namespace

// Collects the figures of filled slots without gaps, ranks them, then scatters the places back
// through order[]. Empty slots keep the -1 set at the start and take up no place.
void FESTATS_RankLeague(int32_t ranks[FESTATS_LEAGUESLOTS], int id, int leagueCode) {
    const int first = leaguefirst(leagueCode), teams = leagueteams(leagueCode);
    int32_t values[FESTATS_LEAGUESLOTS], order[FESTATS_LEAGUESLOTS], got[FESTATS_LEAGUESLOTS];
    int n = 0;
    std::fill(ranks, ranks + FESTATS_LEAGUESLOTS, -1);
    for (int t = 0; t < teams; t++)
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
            if (!filledslot(first + t, slot)) continue;
            STATS_BatterBlock batter{};
            STATS_PitcherBlock pitcher{};
            LEAGUE_GetBatterStatsNoSplits(first + t, slot, &batter, 0);
            int32_t v = 0;
            // Only position code 1 gets a pitcher block and split 14. Other players pass a null
            // pitcher block, so most pitching ids give them -1 and rank them behind pitchers with
            // 0.
            if (LEAGUE_GetSlotPosition(first + t, slot) == 1) {
                LEAGUE_GetPitcherStatsNoSplits(first + t, slot, &pitcher, 0);
                FESTATS_FormatStat(nullptr, id, &batter, &pitcher, nullptr, &v, 14);
            } else {
                FESTATS_FormatStat(nullptr, id, &batter, nullptr, nullptr, &v, 0);
            }
            order[n] = t * LEAGUE_SLOTS + slot;
            values[n++] = v;
        }
    FESTATS_SortLeagueValues(n, values, got, leagueCode);
    for (int i = 0; i < n; i++) ranks[order[i]] = got[i];
}

// Repeats a linear search for the best remaining slot, count times. The strict comparison gives
// equal scores to the lower slot. The taken flags last for one call only, so a second call may
// pick the same player again.
void FESTATS_TopOfPosition(int count, int position, int32_t *ids,
                           const int32_t points[FESTATS_LEAGUESLOTS], int leagueCode) {
    const int first = leaguefirst(leagueCode), slots = leagueteams(leagueCode) * LEAGUE_SLOTS;
    int32_t score[FESTATS_LEAGUESLOTS];
    for (int s = 0; s < slots; s++) {
        const int team = first + s / LEAGUE_SLOTS, slot = s % LEAGUE_SLOTS;
        // Empty slots and other positions get -1000, which the test for a score above 0 can never
        // accept.
        score[s] = filledslot(team, slot) && LEAGUE_GetSlotPosition(team, slot) == position
                       ? points[s]
                       : -1000;
    }
    bool taken[FESTATS_LEAGUESLOTS] = {};
    for (int k = 0; k < count; k++) {
        int pick = -1;
        for (int s = 0; s < slots; s++)
            if (!taken[s] && score[s] > 0 && (pick < 0 || score[s] > score[pick])) pick = s;
        // The fallback slot is not marked as taken, so several unfilled picks repeat the same
        // player id.
        if (pick < 0) {
            pick = 0;
        } else {
            taken[pick] = true;
        }
        ids[k] = LEAGUE_GetSlotPlayerId(first + pick / LEAGUE_SLOTS, pick % LEAGUE_SLOTS);
    }
}

void FESTATS_SelectAllStars(int32_t ids[25], int leagueCode) {
    int32_t pitchers[FESTATS_LEAGUESLOTS] = {}, batters[FESTATS_LEAGUESLOTS] = {};
    int32_t ranks[FESTATS_LEAGUESLOTS];
    auto score = [&](int32_t *points, int id) {
        FESTATS_RankLeague(ranks, id, leagueCode);
        // Place 0 earns 375 points and place 374 earns 1. Places from 375 on earn nothing positive
        // and cannot be picked on that statistic. Points are added to what is there, so the arrays
        // are cleared before a different statistic is scored.
        for (int s = 0; s < FESTATS_LEAGUESLOTS; s++)
            if (ranks[s] >= 0) points[s] += 375 - ranks[s];
    };
    // Starters and relievers share position code 1 and are told apart only by the statistic, so
    // one pitcher can hold a place in both groups.
    score(pitchers, 39);
    FESTATS_TopOfPosition(7, 1, ids + 0, pitchers, leagueCode);
    std::fill(std::begin(pitchers), std::end(pitchers), 0);
    score(pitchers, 37);
    FESTATS_TopOfPosition(2, 1, ids + 7, pitchers, leagueCode);
    // One scoring pass serves each position chosen by the same statistic. The calls therefore
    // follow the statistics, while the offsets into ids fix the squad order.
    score(batters, 3);
    FESTATS_TopOfPosition(2, 2, ids + 11, batters, leagueCode);
    FESTATS_TopOfPosition(2, 6, ids + 19, batters, leagueCode);
    FESTATS_TopOfPosition(2, 8, ids + 23, batters, leagueCode);
    FESTATS_TopOfPosition(2, 0, ids + 9, batters, leagueCode);
    std::fill(std::begin(batters), std::end(batters), 0);
    score(batters, 10);
    FESTATS_TopOfPosition(2, 3, ids + 13, batters, leagueCode);
    FESTATS_TopOfPosition(2, 7, ids + 21, batters, leagueCode);
    std::fill(std::begin(batters), std::end(batters), 0);
    score(batters, 4);
    FESTATS_TopOfPosition(2, 4, ids + 15, batters, leagueCode);
    FESTATS_TopOfPosition(2, 5, ids + 17, batters, leagueCode);
}
