// Season games: starting a scheduled game, recording its result into the schedule, the
// standings and the league's statistics, make-up games, moving from day to day, and the
// end of the regular season with its tie-break games and best-record teams.
#include "season.h"
#include "seasonimpl.h"

#include "fe.h"
#include "festats.h"
#include "fixmath.h"
#include "gameblock.h"
#include "league.h"
#include "matchsetup.h"
#include "playoff.h"
#include "stats.h"

#include <algorithm>
#include <cstring>

namespace {

// Division d covers teams from entry d up to but not including entry d + 1. Divisions 0 to 2 form
// league 0 and 3 to 5 form league 1, so division 3 is teams 14 to 18.
constexpr int divisionbounds[7] = {0, 4, 9, 14, 19, 25, 30};

// Lineup cards set aside by SEASON_SwapLineupCards, home team first. There is a single pair, so a
// second save before the restore replaces the first.
LEAGUE_LineupCard heldcards[2];

// Wins minus losses ranks teams throughout this code: 90 wins and 72 losses give 18.
int value(const SEASON_Record *r, int team) {
    return int(r->standings[team].wins) - int(r->standings[team].losses);
}

int firstteam(int league) { return league == 0 ? 0 : 14; }
int endteam(int league) { return league == 0 ? 14 : 30; }

// The player id of the pitcher of record a side's byte names, as 10 bits (1023 none).
uint32_t pitcherid(int side, int byte) {
    const int slot = GAME_state[byte + side];
    const int id = LEAGUE_GetSlotPlayerId(GAME_state[GAME_HOMETEAM + side], slot);
    return uint32_t(id) & 0x3FF;
}

int runsof(int side) { return GAME_score[4 * side]; }

// The user's controller to the visitors when only the visitors are a user's team.
void uservisitors(bool homeuser, bool visitoruser) {
    if (homeuser || !visitoruser) return;
    const int controller = FE_devicePresent && FE_devicePresent(1) ? 1 : 0;
    FERES_SetControllerSide(controller, 1);
}

// Draws the pair of a tie-break among the tied teams (user teams first) into the league's
// tie record and schedules it; true when it was placed.
bool scheduletiebreak(SEASON_Record *r, int league, const int *tied, int count) {
    // Expects at least two tied teams, because each draw takes a remainder by the size of its
    // pool.
    int users[SEASON_TEAMS], nusers = 0, others[SEASON_TEAMS], nothers = 0;
    for (int i = 0; i < count; i++) {
        if (SEASON_IsUserTeam(r, tied[i]))
            users[nusers++] = tied[i];
        else
            others[nothers++] = tied[i];
    }
    int pair[2];
    auto draw = [](int *pool, int &n) {
        // The drawn team is removed from the pool, so a second draw from it cannot return the same
        // team.
        const int k = int(randnext() % uint32_t(n));
        const int team = pool[k];
        std::copy(pool + k + 1, pool + n, pool + k);
        n--;
        return team;
    };
    if (count == 2) {
        pair[0] = tied[0];
        pair[1] = tied[1];
    } else if (nusers == 1) {
        // A lone user team is certain of a place, and its opponent is drawn from the rest.
        pair[0] = users[0];
        pair[1] = draw(others, nothers);
    } else if (nusers >= 2) {
        pair[0] = draw(users, nusers);
        pair[1] = draw(users, nusers);
    } else {
        // The draw shrinks its pool, so it works on a copy and leaves the caller's list alone.
        int pool[SEASON_TEAMS] = {}, n = count;
        std::copy(tied, tied + count, pool);
        pair[0] = draw(pool, n);
        pair[1] = draw(pool, n);
    }
    uint8_t *tie = r->ties[league];
    std::memset(tie, 0, 46);
    // A random bit settles which of the pair plays at home, since the selection above favours user
    // teams for the first place.
    if (randnext() & 0x100) std::swap(pair[0], pair[1]);
    tie[0] = uint8_t(pair[0]);
    tie[1] = uint8_t(pair[1]);
    tie[45] = 2;
    return SEASON_AddMakeupGame(r, pair[0], pair[1]) == 1;
}

// The teams of [first, end) with the highest value, skipping those marked.
int leaders(const SEASON_Record *r, int first, int end, const bool *skip, int *out) {
    // Teams come out in rising number, and a higher value restarts the list. The start lies below
    // any possible value, as wins and losses are bytes, so the count is 0 only when all teams are
    // skipped or the range is empty. The out array needs room for the whole range.
    int best = -1000, n = 0;
    for (int t = first; t < end; t++) {
        if (skip && skip[t]) continue;
        const int v = value(r, t);
        if (v > best) best = v, n = 0;
        if (v == best) out[n++] = t;
    }
    return n;
}

} // namespace

void SEASON_PlayScheduledGame(int day, int slot, int computer) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return;
    // During a bracket the day and slot are ignored, because the bracket's own position names the
    // game.
    if (r->flags & SEASON_F_BRACKET) {
        SEASON_PlayBracketGame(&r->bracket);
        return;
    }
    if (!SEASON_ValidDay(r, day) || slot < 0 || slot >= SEASON_SLOTS) {
        SEASON_Report("SEASON_PlayScheduledGame - day %d slot %d is not in the schedule", day,
                      slot);
        return;
    }
    // The day goes into bits 23 to 30 of the date and the slot into the low flags.
    // SEASON_RecordGameResult reads both back after the game, so they must still name this game
    // then.
    r->date = (r->date & ~(0xFFu << 23)) | uint32_t(day) << 23;
    r->flags = (r->flags & ~SEASON_F_SLOTMASK) | uint32_t(slot);
    const SEASON_Game &g = r->schedule[day][slot];
    int home = SEASON_GameHome(g), visitors = SEASON_GameVisitors(g);
    if (SEASON_GameEmpty(g) || home > 34) home = 34;
    if (SEASON_GameEmpty(g) || visitors > 34) visitors = 34;
    const bool allstar = (g.word0 & SEASON_G_ALLSTAR) != 0;
    // The all-star teams take numbers 30 and 31, and their squads are chosen and set before the
    // game starts.
    if (allstar) {
        home = 31;
        visitors = 30;
        FE_settings.byte(FE_GAMEMODE) = 4;
        int32_t ids[LEAGUE_SLOTS];
        FESTATS_SelectAllStars(ids, 30);
        LEAGUE_SetAllStarSquad(ids, 30);
        FESTATS_SelectAllStars(ids, 31);
        LEAGUE_SetAllStarSquad(ids, 31);
    } else {
        FE_settings.byte(FE_GAMEMODE) = 1;
        // For a game the user plays, the cards are saved, refreshed for the start and put back
        // afterwards, so the refresh does not last. A computer game skips both swaps and keeps the
        // refreshed cards.
        if (!computer) SEASON_SwapLineupCards(home, visitors, 1);
        LEAGUE_RefreshLineupCard(home);
        LEAGUE_RefreshLineupCard(visitors);
    }
    FE_StartGame(home, visitors, -1, SEASON_DHRule(r), int((r->date >> 13) & 15), int((r->date >> 9) & 15), -1);
    if (!allstar && !computer) SEASON_SwapLineupCards(home, visitors, 0);
    uservisitors(SEASON_IsUserTeam(r, home), SEASON_IsUserTeam(r, visitors));
}

// A nonzero out saves the cards and zero restores them. Both calls need the same teams in the same
// order, because a held card is known just by its side.
void SEASON_SwapLineupCards(int home, int visitors, int out) {
    if (!LEAGUE_db) return;
    const int teams[2] = {home, visitors};
    for (int i = 0; i < 2; i++) {
        if (teams[i] < 0 || teams[i] >= LEAGUE_CARDTEAMS) continue;
        if (out)
            heldcards[i] = LEAGUE_db->card(teams[i]);
        else
            LEAGUE_db->card(teams[i]) = heldcards[i];
    }
}

// Walks both rosters of the finished game and writes one period's figures, along with injuries and
// pitchers' condition, into the league. A period outside the range stores nothing.
void SEASON_StoreGameStats(int period) {
    if (period < 0 || period >= STATS_PERIODS) return;
    for (int side = 0; side < 2; side++) {
        const int team = GAME_state[GAME_HOMETEAM + side];
        const int count = std::min<int>(GAME_state[ROSTER_GS_COUNT + side], LEAGUE_SLOTS);
        for (int slot = 0; slot < count; slot++) {
            LEAGUE_StoreBatterStats(team, slot,
                                    &STATS_gameBatting[side][slot].period[period]);
            const PLAYERDB_PlayerRatings *ratings = ROSTER_SlotRatings(side, slot);
            if (ratings) LEAGUE_StoreSlotInjury(team, slot, ratings);
            const PLAYERDB_PitcherRatings *pitcher = ROSTER_SlotPitcher(side, slot);
            // Besides having pitcher ratings, the player must have 1 in attribute 9 for pitching
            // figures and condition to be stored. Batting figures and injuries are stored before
            // this test.
            if (!ratings || !pitcher || PLAYERDB_GetAttribute(ratings, 9) != 1) continue;
            // The map has 25 entries a side and turns a roster slot into a pitching line. An index
            // past the lines means there is no line to store, but the pitcher's condition is still
            // kept.
            const int index = GAME_state[ROSTER_GS_PITCHERMAP + 25 * side + slot];
            if (index < STATS_PITCHERSLOTS)
                LEAGUE_StorePitcherStats(team, slot,
                                         &STATS_gamePitching[side][index].period[period]);
            LEAGUE_StorePitcherCondition(team, slot, pitcher);
        }
    }
}

// Returns 0 for an ordinary or rejected game, 2 when the playoff code reports 2, and 3 or 4 when
// this game clinches the best record of league 0 or 1. Brackets and playoffs are handed on before
// the schedule is touched.
int SEASON_RecordGameResult() {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    if (r->flags & SEASON_F_BRACKET) {
        SEASON_RecordBracketGame(&r->bracket);
        return 0;
    }
    if (r->flags & SEASON_F_PLAYOFFS)
        return PLAYOFF_RecordGameResult(PLAYOFF_GetRecord()) == 2 ? 2 : 0;

    const int day = int((r->date >> 23) & 0xFF), slot = int(r->flags & SEASON_F_SLOTMASK);
    if (!SEASON_ValidDay(r, day) || slot >= SEASON_SLOTS) {
        SEASON_Report("SEASON_RecordGameResult - day %d slot %d is not in the schedule", day, slot);
        return 0;
    }
    SEASON_Game &g = r->schedule[day][slot];
    if (g.word0 & SEASON_G_PLAYED) {
        // A game counts once: its figures are in the standings and statistics already.
        SEASON_Report("SEASON_RecordGameResult - day %d slot %d is recorded already", day, slot);
        return 0;
    }
    int home = SEASON_GameHome(g), visitors = SEASON_GameVisitors(g);
    if (g.word0 & SEASON_G_ALLSTAR) home = 31, visitors = 30;
    // Everything that could reject the game is tested by now, so no rotation, standing or
    // statistic changes for a refused one.
    if (SEASON_GameEmpty(g) || home >= SEASON_STANDINGS || visitors >= SEASON_STANDINGS) {
        SEASON_Report("SEASON_RecordGameResult - day %d slot %d holds teams %d and %d", day, slot,
                      home, visitors);
        return 0;
    }
    LEAGUE_AdvanceRotation(home);
    LEAGUE_AdvanceRotation(visitors);

    const int homeruns = runsof(0), visitorruns = runsof(1);
    // Keeps the low 18 bits with the teams and flags, then adds the home runs from bit 18 and the
    // visitors' from bit 25. Seven bits each is why runs are capped at 127; the standings below
    // receive the full number.
    g.word0 = (g.word0 & 0x3FFFFu) | SEASON_G_PLAYED | uint32_t(std::min(homeruns, 127)) << 18 |
              uint32_t(std::min(visitorruns, 127)) << 25;
    SEASON_Standing &hs = r->standings[home], &vs = r->standings[visitors];
    // Called once for each side. In a tie neither call wins, so both streaks end and word1, which
    // names the pitchers of record, is left alone.
    auto decide = [&](SEASON_Standing &s, int side, bool won) {
        if (!won) {
            s.streak = 0;
            return;
        }
        if (s.wins < 255) s.wins++;
        if (s.streak < 255) s.streak++;
        // The winner's pitcher takes the low ten bits and the loser's the next ten.
        g.word1 = pitcherid(side, ROSTER_GS_RECORD) | pitcherid(1 - side, ROSTER_GS_RECORD + 2)
                                                          << 10;
    };
    decide(hs, 0, homeruns > visitorruns);
    decide(vs, 1, visitorruns > homeruns);

    // All-star teams lie above this range: their wins and streaks are counted, but not their runs,
    // losses, games played or statistics.
    if (home < SEASON_TEAMS && visitors < SEASON_TEAMS) {
        SEASON_StoreGameStats();
        auto addruns = [](uint16_t &field, int runs) {
            field = uint16_t(std::min(int(field) + runs, 0xFFFF));
        };
        addruns(hs.runsScored, homeruns);
        addruns(hs.runsAllowed, visitorruns);
        addruns(vs.runsScored, visitorruns);
        addruns(vs.runsAllowed, homeruns);
        if (homeruns < visitorruns && hs.losses < 255) hs.losses++;
        if (visitorruns < homeruns && vs.losses < 255) vs.losses++;
        // A tie is played again in either league; a game made up counts as not played yet.
        const bool madeup = homeruns == visitorruns && SEASON_AddMakeupGame(r, home, visitors);
        if (!madeup) {
            // A tie that found no make-up date counts as played, or the teams would seem to have a
            // game left for good.
            if (hs.played < 255) hs.played++;
            if (vs.played < 255) vs.played++;
        }
    }

    int result = 0;
    const int league = (g.word0 & SEASON_G_LEAGUE1) ? 1 : 0;
    // The high bit means the best record is still open. Storing the team number clears it, so a
    // clinch is reported once.
    if (r->bestRecord[league] & 0x80) {
        const int team = SEASON_BestRecordClinched(league, r);
        if (team >= 0) {
            r->bestRecord[league] = uint8_t(team);
            result = 3 + league;
        }
    }
    LEAGUE_StoreSettings();
    return result;
}

// Looks for the first day from makeupFrom on when both teams are idle and a slot is empty, adding
// a day at the end if needed. Returns 1 when the game is placed and 0 when the teams are out of
// range or the schedule is full.
int SEASON_AddMakeupGame(SEASON_Record *r, int home, int visitors) {
    if (!r || home < 0 || home >= SEASON_TEAMS || visitors < 0 || visitors >= SEASON_TEAMS)
        return 0;
    if (r->dayCount > SEASON_MAXDAYS) {
        SEASON_Report("SEASON_AddMakeupGame - the schedule claims %d days", r->dayCount);
        return 0;
    }
    for (int day = std::min<int>(r->makeupFrom, r->dayCount);; day++) {
        // Reaching the end opens a new day with all its slots marked empty. Neither team plays on
        // it, so the game goes into its first slot.
        if (day == r->dayCount) {
            if (r->dayCount >= SEASON_MAXDAYS) return 0;
            for (SEASON_Game &g : r->schedule[day]) g = {SEASON_G_EMPTY, 0};
            r->dayCount++;
        }
        // A team plays at most one make-up or scheduled game a day under this test, and a day with
        // no empty slot simply passes the search on to the next.
        if (SEASON_PlaysOnDay(r, day, home) || SEASON_PlaysOnDay(r, day, visitors)) continue;
        for (SEASON_Game &g : r->schedule[day]) {
            if (!SEASON_GameEmpty(g)) continue;
            // The home team sits in the low seven bits and the visitors above it: home 5 and
            // visitors 9 give 5 + 9 * 128 = 1157.
            uint32_t w = uint32_t(home) | uint32_t(visitors) << 7;
            if (!SEASON_IsUserTeam(r, home) && !SEASON_IsUserTeam(r, visitors))
                w |= SEASON_G_COMPUTER;
            if (home > 13) w |= SEASON_G_LEAGUE1;
            g = {w, 0};
            return 1;
        }
    }
}

// Returns 0 while scheduled days remain, 1 when tie-break games have lengthened the schedule and 3
// when the regular season is over. After a 1, the days go on and this end is reached again, so the
// steps below must bear repeating.
int SEASON_AdvanceDay() {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    if (r->dayCount > SEASON_MAXDAYS) {
        SEASON_Report("SEASON_AdvanceDay - the schedule claims %d days", r->dayCount);
        return 0;
    }
    if (r->today < 255) r->today++;
    // Make-up games must not land on days already past.
    if (r->makeupFrom < r->today) r->makeupFrom = r->today;
    if (r->today < r->dayCount) return 0;

    // Every league whose division winners are not final settles them on the field, whether
    // or not its best record has been clinched.
    r->makeupFrom = r->dayCount;
    for (int league = 0; league < 2; league++)
        if (!(r->leagueFlags[league] & 0x40)) SEASON_DecideDivisions(r, league);
    // A placed tie-break adds to dayCount, so this comparison shows whether there is still
    // something to play.
    if (r->today < r->dayCount) return 1;
    // Best records still open are settled by the final standings; a clinched one already holds its
    // team number and is left alone.
    for (int league = 0; league < 2; league++)
        if (r->bestRecord[league] & 0x80)
            r->bestRecord[league] = uint8_t(SEASON_PickBestRecord(r, league));
    r->flags |= SEASON_F_PLAYOFFS;
    return 3;
}

// Works in stages across calls, with leagueFlags as its memory. Zero means nothing was tried, a
// small count means division tie-breaks were scheduled, and 0x40 means the divisions are final. A
// call with 0x40 set does nothing.
void SEASON_DecideDivisions(SEASON_Record *r, int league) {
    if (!r || (league != 0 && league != 1)) return;
    uint8_t &flags = r->leagueFlags[league];
    if (flags & 0x40) return;
    if (flags == 0) {
        int scheduled = 0;
        for (int div = 3 * league; div < 3 * league + 3; div++) {
            int tied[SEASON_TEAMS];
            const int n = leaders(r, divisionbounds[div], divisionbounds[div + 1], nullptr, tied);
            // A tie-break that cannot be placed is not counted, so the league does not wait for a
            // game that will never be played.
            if (n >= 2 && scheduletiebreak(r, league, tied, n)) scheduled++;
        }
        flags = uint8_t(scheduled);
        if (scheduled) return;
    }
    // Reached when no division needed a game or when those games have been played. Setting the
    // flag now ends the division stage even if the tie-break below adds another game.
    flags = 0x40;
    bool winner[SEASON_TEAMS] = {};
    for (int div = 3 * league; div < 3 * league + 3; div++) {
        int tied[SEASON_TEAMS];
        if (leaders(r, divisionbounds[div], divisionbounds[div + 1], nullptr, tied) > 0)
            winner[tied[0]] = true;
    }
    int tied[SEASON_TEAMS];
    // Division winners are skipped, leaving the best of the other teams. A tie among them gets one
    // game, and the flag becomes 0x41.
    const int n = leaders(r, firstteam(league), endteam(league), winner, tied);
    if (n >= 2 && scheduletiebreak(r, league, tied, n)) flags++;
}

// Settles equal wins minus losses by run difference. Two teams at 28 with run differences of 100
// and 80 have margins of 128 and 108, so the first is chosen. If those are equal too, the lower
// team number stays.
int SEASON_PickBestRecord(SEASON_Record *r, int league) {
    if (!r || (league != 0 && league != 1)) return -1;
    int best = -1, bestvalue = 0, bestmargin = 0;
    for (int t = firstteam(league); t < endteam(league); t++) {
        const int v = value(r, t);
        const int margin = v + int(r->standings[t].runsScored) - int(r->standings[t].runsAllowed);
        if (best < 0 || v > bestvalue || (v == bestvalue && margin > bestmargin))
            best = t, bestvalue = v, bestmargin = margin;
    }
    return best;
}

int SEASON_BestRecordClinched(int league, const SEASON_Record *r) {
    if (!r || (league != 0 && league != 1)) return -1;
    // Tie-break games also raise played, which can pass gamesPerTeam, so the games left are held
    // at 0 or more.
    auto left = [r](int t) {
        return std::max(0, int(r->gamesPerTeam) - int(r->standings[t].played));
    };
    for (int t = firstteam(league); t < endteam(league); t++) {
        // Compares this team losing all its remaining games with each rival winning all of theirs.
        // At 100 wins and 50 losses with 12 left the worst is 38; a rival at 80 and 70 with 12
        // left reaches 22 at best, so the record is clinched. A rival who can draw level prevents
        // it.
        const int worst = value(r, t) - left(t);
        bool clinched = true;
        for (int o = firstteam(league); o < endteam(league) && clinched; o++)
            if (o != t && value(r, o) + left(o) >= worst) clinched = false;
        if (clinched) return t;
    }
    return -1;
}

// Without a record, or in other modes, the answer is 1. Brackets do not look at dates: the first
// series of a round gives a long rest of 14 days, or 10 in series mode, and later ones 2 or 1.
int SEASON_DaysOfRest(int team) {
    const SEASON_Record *r = SEASON_GetRecord();
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    if (!r) return 1;
    if (league == 1) {
        if (r->flags & SEASON_F_BRACKET) return ((r->bracket.position >> 5) & 31) != 0 ? 2 : 14;
        const int today = std::min<int>(r->today, SEASON_MAXDAYS);
        // Searches back from yesterday, so a game yesterday gives 1. A team that has not played
        // yet gets today + 1, as if its last game fell on the day before the schedule began.
        for (int day = today - 1; day >= 0; day--)
            if (SEASON_PlaysOnDay(r, day, team)) return today - day;
        return today + 1;
    }
    if (league == 3) {
        const SEASON_Bracket *b = reinterpret_cast<const SEASON_Bracket *>(r);
        return ((b->position >> 5) & 31) != 0 ? 1 : 10;
    }
    return 1;
}
