// The match set-up: loading both sides into the game's tables, pitchers' rest, scoring
// players for positions, fielding both teams, the Home Run Derby's set-up and the lineup
// cards' random refresh before a scheduled game.
#include "matchsetup.h"

#include "atbat.h"
#include "condition.h"
#include "debugprint.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "league.h"
#include "lineupscore.h"
#include "season.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The working copy of the derby's record. After ROSTER_SetupDerbyMatch, hitter k of this record
// sits in slot k of side 0.
DERBY_Record ROSTER_derbyRecord{};

namespace {

debugchannel setupchannel{1};

bool validside(int side) { return side == 0 || side == 1; }

// Returns a reference so that loading can write the map through it. There is no range check; side
// and slot must be valid already.
uint8_t &pitchermap(int side, int slot) {
    return GAME_state[ROSTER_GS_PITCHERMAP + GAME_ROSTERSLOTS * side + slot];
}

// Side 0 is the home team and side 1 the visitors.
int teamofside(int side) { return GAME_state[GAME_HOMETEAM + side]; }

// A slot the lineup may use: inside the roster count and holding a known player.
bool filled(int side, int slot) {
    // The count is tested before the id is read. A slot inside the count can still be empty,
    // because ROSTER_LoadSide leaves -1 where it finds no player.
    return slot >= 0 && slot < ROSTER_RosterCount(side) && GAME_block.rosterIds[side][slot] >= 0;
}

// From 11 up the lineup code treats the player as hurt: he loses his card position and his score
// is quartered.
int injurytype(int side, int slot) {
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 25);
}

// A negative id is refused at once, since empty slots hold -1 too and would otherwise match it.
int findslot(int side, int id) {
    if (id < 0) return -1;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
        if (GAME_block.rosterIds[side][slot] == id) return slot;
    return -1;
}

// Brings a 0..99 rating to the 0..255 scale of the energy in attribute 46: 99 gives 255, 50 gives
// 128.
int maxenergy(const PLAYERDB_PitcherRatings *p) {
    return PLAYERDB_GetPitcherAttribute(p, 53) * 255 / 99;
}

// Period 0 (and for playoff games period 2) of a slot's statistics from the league.
void loadbatting(int side, int slot, int team) {
    STATS_BattingSlot &b = STATS_gameBatting[size_t(side)][size_t(slot)];
    // Game mode 2 needs both sets, the season's and the playoffs', kept in separate periods.
    if (FE_settings.byte(FE_GAMEMODE) == 2) {
        LEAGUE_GetBatterStats(team, slot, &b.period[STATS_SEASON], 1);
        LEAGUE_GetBatterStats(team, slot, &b.period[STATS_PLAYOFFS], 0);
    } else {
        // Outside mode 2 one period is filled, and league mode 1 takes it from the other set of
        // statistics. The playoffs period keeps the zeros from ROSTER_LoadBothSides.
        LEAGUE_GetBatterStats(team, slot, &b.period[STATS_SEASON],
                              FE_settings.byte(FE_LEAGUEMODE) == 1 ? 0 : 1);
    }
}
// Two indexes are at work: pitcher addresses the game's compact pitcher table, slot the league's
// roster.
void loadpitching(int side, int pitcher, int slot, int team) {
    STATS_PitchingSlot &p = STATS_gamePitching[size_t(side)][size_t(pitcher)];
    if (FE_settings.byte(FE_GAMEMODE) == 2) {
        LEAGUE_GetPitcherStats(team, slot, &p.period[STATS_SEASON], 1);
        LEAGUE_GetPitcherStats(team, slot, &p.period[STATS_PLAYOFFS], 0);
    } else {
        LEAGUE_GetPitcherStats(team, slot, &p.period[STATS_SEASON],
                               FE_settings.byte(FE_LEAGUEMODE) == 1 ? 0 : 1);
    }
}

} // namespace

// ---- The in-game tables ----

int ROSTER_RosterCount(int side) {
    // Capped at the table size, so loops up to this count stay inside the per-slot arrays; an
    // invalid side has no players.
    return validside(side) ? std::min<int>(GAME_state[ROSTER_GS_COUNT + side], GAME_ROSTERSLOTS)
                           : 0;
}

// Null means out of range, not empty: an empty slot still gives a pointer, to the record
// ROSTER_LoadSide zeroed.
PLAYERDB_PlayerRatings *ROSTER_SlotRatings(int side, int slot) {
    if (!validside(side) || slot < 0 || slot >= GAME_ROSTERSLOTS) return nullptr;
    return &ROSTER_gamePlayers[size_t(side)][size_t(slot)];
}

PLAYERDB_PitcherRatings *ROSTER_SlotPitcher(int side, int slot) {
    if (!validside(side) || slot < 0 || slot >= GAME_ROSTERSLOTS) return nullptr;
    // Slots that hold no pitcher carry ROSTER_NOPITCHER, which falls outside the pitcher table and
    // so yields null.
    const int p = pitchermap(side, slot);
    return p < GAME_PITCHERSLOTS ? &ROSTER_gamePitchers[size_t(side)][size_t(p)] : nullptr;
}

// The side is bit 5 of teamBits, next to the slot bits that ROSTER_ActorSlot reads.
int ROSTER_ActorSide(int actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    return a ? int(a->teamBits >> 5 & 1) : -1;
}

int ROSTER_ActorSlot(int actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    return a ? int(a->teamBits & GAME_TB_SLOT) : -1;
}

// Works from the actor's ratings index, not from teamBits. The index is side * GAME_ROSTERSLOTS +
// slot, so division and remainder give both back.
PLAYERDB_PlayerRatings *ROSTER_ActorRatings(int actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a || a->ratings < 0 || a->ratings >= 2 * GAME_ROSTERSLOTS) return nullptr;
    return ROSTER_SlotRatings(a->ratings / GAME_ROSTERSLOTS, a->ratings % GAME_ROSTERSLOTS);
}

// An unknown actor passes -1 on for side and slot, which ROSTER_SlotPitcher answers with null.
PLAYERDB_PitcherRatings *ROSTER_ActorPitcher(int actor) {
    return ROSTER_SlotPitcher(ROSTER_ActorSide(actor), ROSTER_ActorSlot(actor));
}

// The slot and side bits and the ratings index describe the same player and must change together.
// Invalid arguments leave the actor as he was.
void ROSTER_BindActor(int actor, int side, int slot) {
    GAME_Actor *a = GAME_ActorAt(actor);
    if (!a || !validside(side) || slot < 0 || slot >= GAME_ROSTERSLOTS) return;
    // Only slot and side are replaced; the other bits, such as the speed class, survive the change
    // of player.
    a->teamBits =
        (a->teamBits & ~(GAME_TB_SLOT | GAME_TB_SIDE)) | uint32_t(side << 5) | uint32_t(slot);
    a->ratings = side * GAME_ROSTERSLOTS + slot;
}

// ---- Loading ----

void ROSTER_InitActorSides() {
    // Actors are numbered side * 10 + position. Each starts out holding the slot equal to his
    // position, until ROSTER_AutoLineup binds the real choice.
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        a.fieldingSlot = uint8_t(i % 10);
        ROSTER_BindActor(i, i / 10, i % 10);
    }
}

// Fills one side from the league: ids, names, pictures, ratings, injuries and statistics, with a
// compact table for pitchers. Slots that cannot be filled stay marked empty instead of closing up,
// so slot numbers agree with the league's roster.
void ROSTER_LoadSide(int side, int team) {
    if (!validside(side)) return;
    // Without a league database the side is loaded empty.
    int count = LEAGUE_db ? LEAGUE_GetRosterCount(team) : 0;
    if (count > GAME_ROSTERSLOTS) {
        debugprintf(&setupchannel, 1, "team %d: roster count %d cut to %d\n", team, count,
                    int(GAME_ROSTERSLOTS));
        count = GAME_ROSTERSLOTS;
    }
    count = std::max(count, 0);
    GAME_state[ROSTER_GS_COUNT + side] = uint8_t(count);
    // What an earlier team left in these tables must go, as slots that are skipped below are not
    // written again.
    std::memset(&ROSTER_gamePlayers[size_t(side)], 0, sizeof(ROSTER_gamePlayers[0]));
    std::memset(&ROSTER_gamePitchers[size_t(side)], 0, sizeof(ROSTER_gamePitchers[0]));
    std::memset(GAME_block.names[side], 0, sizeof(GAME_block.names[side]));
    int pitchers = 0;
    for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
        // The empty markers are set before any test can skip the slot, so slots past the count and
        // slots with unknown players hold them as well.
        pitchermap(side, slot) = ROSTER_NOPITCHER;
        GAME_block.rosterIds[side][slot] = -1;
        GAME_block.pictures[side][slot] = 0;
        if (slot >= count) continue;
        const int id = LEAGUE_GetSlotPlayerId(team, slot);
        if (id < 0 || LEAGUE_PlayerIndex(id) < 0) {
            debugprintf(&setupchannel, 1, "team %d slot %d: no player (id %d), skipped\n", team,
                        slot, id);
            continue;
        }
        GAME_block.rosterIds[side][slot] = int16_t(id);
        char name[LEAGUE_NAMESIZE] = "";
        LEAGUE_GetSlotPlayerName(team, slot, name);
        // The copy is cut to GAME_NAMEBYTES, including its terminating zero.
        std::snprintf(GAME_block.names[side][slot], GAME_NAMEBYTES, "%s", name);
        GAME_block.pictures[side][slot] = int16_t(LEAGUE_GetSlotPictureId(team, slot));
        PLAYERDB_PlayerRatings *r = &ROSTER_gamePlayers[size_t(side)][size_t(slot)];
        LEAGUE_GetPlayerRatings(team, slot, r);
        // This is handed the record the line above has filled, so the ratings have to come first.
        SEASON_GetSlotInjury(team, slot, r);
        STATS_ClearAppeared(side, slot);
        loadbatting(side, slot, team);
        // The rest of the loop is for pitchers, whose own position code is 1.
        if (PLAYERDB_GetAttribute(r, 9) != 1) continue;
        // A pitcher beyond the table keeps his ratings and batting but no map entry, so the game
        // finds no pitcher record for him.
        if (pitchers >= GAME_PITCHERSLOTS) {
            debugprintf(&setupchannel, 1, "team %d slot %d: more than %d pitchers\n", team, slot,
                        int(GAME_PITCHERSLOTS));
            continue;
        }
        // Pitchers are numbered in roster order: if slots 3 and 7 hold the first two, they get
        // entries 0 and 1.
        pitchermap(side, slot) = uint8_t(pitchers);
        loadpitching(side, pitchers, slot, team);
        PLAYERDB_PitcherRatings *p = &ROSTER_gamePitchers[size_t(side)][size_t(pitchers)];
        LEAGUE_GetPitcherRatings(team, slot, p);
        // The rated energy is the starting value; it stands if the season call leaves the variable
        // alone.
        uint8_t energy = uint8_t(PLAYERDB_GetPitcherAttribute(p, 46));
        SEASON_GetPitcherEnergy(team, slot, &energy);
        PLAYERDB_SetPitcherAttribute(p, 46, energy);
        pitchers++;
    }
}

void ROSTER_LoadBothSides() {
    // Cleared before loading because loadbatting and loadpitching fill just some of the periods.
    std::memset(&STATS_gameBatting, 0, sizeof(STATS_gameBatting));
    std::memset(&STATS_gamePitching, 0, sizeof(STATS_gamePitching));
    ROSTER_LoadSide(0, GAME_state[GAME_HOMETEAM]);
    ROSTER_LoadSide(1, GAME_state[GAME_HOMETEAM + 1]);
    // Each actor keeps his side and slot; binding him again brings the ratings index back in line
    // with them.
    for (int i = 0; i < GAME_ACTORS; i++)
        ROSTER_BindActor(i, ROSTER_ActorSide(i), ROSTER_ActorSlot(i));
}

// ---- Pitchers ----

void ROSTER_RestPitchers(int side) {
    // Repeats the recovery once for each rest day of the side, so with no rest days energy is left
    // as it was.
    if (!validside(side)) return;
    for (int day = 0; day < GAME_block.restDays[side]; day++)
        for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
            PLAYERDB_PitcherRatings *p = ROSTER_SlotPitcher(side, slot);
            if (!p) continue;
            PLAYERDB_SetPitcherAttribute(p, 51, 0);
            const int m = maxenergy(p), e = PLAYERDB_GetPitcherAttribute(p, 46);
            // Each day adds 64, stopping first one short of full. With a full energy of 255, 100
            // goes to 164, 228, 254 and then 255. A value above full is brought down to it.
            PLAYERDB_SetPitcherAttribute(p, 46, e + 64 < m ? e + 64 : e >= m - 1 ? m : m - 1);
        }
}

// Of the state bytes from ROSTER_GS_RECORD to ROSTER_GS_SAVE, those from ROSTER_GS_STARTER up to
// the last are left alone.
void ROSTER_ResetPitchersOfRecord() {
    for (int at = ROSTER_GS_RECORD; at <= ROSTER_GS_SAVE; at++)
        if (at < ROSTER_GS_STARTER || at == ROSTER_GS_SAVE) GAME_state[at] = ROSTER_NOSLOT;
    // Clears just the three save bits that LINEUP_MarkSaveSituation sets; other flags in the words
    // stay.
    for (auto &side : ATBAT_pitcherFlags)
        for (uint32_t &w : side) w &= ~(1u | 4u | 8u);
}

// ---- Scores and the lineup ----

int ROSTER_ScoreForPosition(int side, int slot, int position) {
    // Gathers the facts about one loaded slot and hands them to ROSTER_ScoreRatings. An empty slot
    // or a bad position scores -1.
    if (!filled(side, slot) || position < 0 || position > 9) return -1;
    const PLAYERDB_PlayerRatings *r = &ROSTER_gamePlayers[size_t(side)][size_t(slot)];
    STATS_BatterBlock reallife{};
    const bool dh = position == 9;
    if (dh) LEAGUE_GetBatterStatsNoSplits(teamofside(side), slot, &reallife, 1); // split 0 is read
    const int own = PLAYERDB_GetAttribute(r, 9);
    // True for the first of neighbouring slots that share a position. Slot 0 is tested first so
    // that slot - 1 stays in range.
    const bool leads =
        slot == 0 ||
        PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot - 1)], 9) != own;
    const ROSTER_ScoreFacts facts = {r, ROSTER_SlotPitcher(side, slot), dh ? &reallife : nullptr,
                                     leads ? 1 : 0, FE_settings.byte(FE_DHRULE) == 1 ? 1 : 0};
    // A pitcher without a record would otherwise still collect points for position and fielding
    // and could be picked.
    if (position == 1 && !facts.pitcher) return -1;
    return ROSTER_ScoreRatings(facts, position);
}

// Looks first for the best score at the position, then for the best remaining player at his own
// position. The result is a usable index in every case: with nobody free it is slot 0, even if
// that slot is used.
int ROSTER_BestSlotForPosition(int side, const uint8_t used[25], int position) {
    if (!validside(side)) return 0;
    int best = -1, bestscore = -1;
    for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
        if (used[slot]) continue;
        const int score = ROSTER_ScoreForPosition(side, slot, position);
        if (score < 0) continue;
        // A hurt player can still be chosen but counts a quarter: his 200 becomes 50 and loses to
        // a fit player's 60.
        const int v = score / (injurytype(side, slot) >= 11 ? 4 : 1);
        if (v > bestscore) best = slot, bestscore = v;
    }
    if (best >= 0) return best;
    // Nobody suits the position: the best free player of any position rather than a player
    // who already holds one.
    for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
        if (used[slot] || !filled(side, slot)) continue;
        const int own = PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 9);
        // A player who scores -1 even at his own position is raised to 0, which still beats the
        // starting -1, so any filled free slot can be taken.
        const int v = std::max(ROSTER_ScoreForPosition(side, slot, own), 0) /
                      (injurytype(side, slot) >= 11 ? 4 : 1);
        if (v > bestscore) best = slot, bestscore = v;
    }
    // An empty side would bring this message for each position, so it is kept quiet.
    if (ROSTER_RosterCount(side) > 0)
        debugprintf(&setupchannel, 1, "side %d: nobody suits position %d; slot %d takes it\n", side,
                    position, std::max(best, 0));
    return std::max(best, 0);
}

// A value of 0 or 1 fields that side, 2 fields both. Players named on the lineup card go first
// where they are fit; ROSTER_BestSlotForPosition fills the gaps, and the order tables are rebuilt
// at the end.
void ROSTER_AutoLineup(int which) {
    for (int side = 0; side < 2; side++) {
        if (which != 2 && which != side) continue;
        const int team = teamofside(side);
        int32_t card[10];
        LEAGUE_GetLineupFielders(team, card);
        uint8_t used[GAME_ROSTERSLOTS] = {};
        bool taken[GAME_ROSTERSLOTS] = {};
        // The two arrays differ: used keeps a slot from being picked as a substitute, taken says
        // it already holds a position.
        for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) used[slot] = !filled(side, slot);
        for (int p = 0; p < 10; p++) {
            // Fit players on the card are reserved before any gap is filled. Without this, filling
            // position 0 could take the man the card wants at position 5.
            const int slot = p == 1 ? -1 : findslot(side, card[p]);
            if (slot >= 0 && injurytype(side, slot) < 11) used[slot] = 1;
        }
        for (int p = 0; p < 10; p++) {
            int slot = -1;
            if (p == 1) {
                // An id of -1, or a starter who is not on the loaded roster, gives slot -1 and
                // then a null record, so the test below falls through to the best pitcher.
                const int starter = findslot(side, LEAGUE_GetNextStarter(team));
                const PLAYERDB_PitcherRatings *sp = ROSTER_SlotPitcher(side, starter);
                // The starter must have about 80% of his full energy: with a full 255 the limit
                // works out to 203.
                if (sp && !taken[starter] &&
                    PLAYERDB_GetPitcherAttribute(sp, 46) >= (0xCCCC * maxenergy(sp)) >> 16)
                    slot = starter;
            } else {
                const int held = findslot(side, card[p]);
                // If the card names a player twice, he keeps the first position and the second is
                // filled like a gap.
                if (held >= 0 && !taken[held] && injurytype(side, held) < 11) slot = held;
            }
            if (slot < 0) {
                slot = ROSTER_BestSlotForPosition(side, used, p);
                if (p != 1) card[p] = GAME_block.rosterIds[side][slot];
            }
            // Binds directly, not through LINEUP_AssignSlotToActor, so fielding the teams marks no
            // appearances and touches no save flags.
            ROSTER_BindActor(side * 10 + p, side, slot);
            used[slot] = 1;
            taken[slot] = true;
        }
        // The order is a list of position codes; ROSTER_StoreOrderTables turns it into roster
        // slots.
        LEAGUE_GetBattingOrder(team, GAME_block.battingOrder[side]);
    }
    for (int i = 0; i < GAME_ACTORS; i++)
        ROSTER_BindActor(i, ROSTER_ActorSide(i), ROSTER_ActorSlot(i));
    // Has to wait until the actors are bound, since it reads their slots.
    ROSTER_StoreOrderTables();
}

// Builds two tables from the bound actors: the roster slot for each place in the batting order and
// the slot for each position. It does not follow later changes by itself; another call is needed
// to refresh it.
void ROSTER_StoreOrderTables() {
    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    for (int side = 0; side < 2; side++) {
        for (int k = 0; k < 9; k++) {
            // The codes come from a card, so a value past 9 is held to the last actor of the side.
            const int p = std::min<int>(GAME_block.battingOrder[side][k], 9);
            // Code 1 in the order is the pitcher's turn. Under the designated-hitter rule actor 9
            // bats there, and his slot is also kept in entry 9, which is not written otherwise.
            if (dh && p == 1) {
                GAME_block.orderBySlot[side][k] = uint8_t(ROSTER_ActorSlot(side * 10 + 9));
                GAME_block.orderBySlot[side][9] = GAME_block.orderBySlot[side][k];
            } else {
                GAME_block.orderBySlot[side][k] = uint8_t(ROSTER_ActorSlot(side * 10 + p));
            }
        }
        for (int p = 0; p < 10; p++)
            GAME_block.positionSlot[side][p] = uint8_t(ROSTER_ActorSlot(side * 10 + p));
    }
}

// ---- Set-up ----

void ROSTER_SetupMatch(int home, int visitors) {
    // The order of steps matters: rest days and team numbers are stored before the steps that read
    // them, the tables are loaded before upkeep and rest change them, and the lineup comes last
    // because it depends on the resulting injuries and energy.
    ROSTER_today = SEASON_GetToday();
    // Kept within 0..255 because the field is a byte.
    GAME_block.restDays[0] = uint8_t(std::clamp(SEASON_DaysOfRest(home), 0, 255));
    GAME_block.restDays[1] = uint8_t(std::clamp(SEASON_DaysOfRest(visitors), 0, 255));
    GAME_state[GAME_HOMETEAM] = uint8_t(home);
    GAME_state[GAME_HOMETEAM + 1] = uint8_t(visitors);
    const int mode = FE_settings.byte(FE_GAMEMODE);
    if (mode != 1 && mode != 4) LEAGUE_ClearDesignatedHitter(home, visitors);
    // Gives the actors their sides and positions, which ROSTER_LoadBothSides reads back when it
    // binds them again.
    ROSTER_InitActorSides();
    ROSTER_LoadBothSides();
    for (int side = 0; side < 2; side++) ROSTER_ConditionUpkeep(side);
    // Rest has to be credited before the lineup is made, or a rested starter could miss the energy
    // limit there.
    for (int side = 0; side < 2; side++) ROSTER_RestPitchers(side);
    // A link game's two machines set the match up each on its own, before the start message
    // gives them the host's seed words: a streak drawn now would come from each machine's
    // own words and change the ratings on one machine alone. A link game carries no
    // conditions into its first pitch.
    if (!FE_linkOption)
        for (int side = 0; side < 2; side++) ROSTER_RollStreaks(side);
    ROSTER_ResetPitchersOfRecord();
    LEAGUE_ValidateRotation(home);
    LEAGUE_ValidateRotation(visitors);
    ROSTER_AutoLineup(2);
}

// Loads two ordinary sides, then overwrites the first slots of side 0 with the derby's hitters;
// side 1 supplies the pitcher. The second argument is not used.
void ROSTER_SetupDerbyMatch(const DERBY_Record *record, int) {
    GAME_state[GAME_HOMETEAM] = 0;
    // A random team from 0 to 29.
    GAME_state[GAME_HOMETEAM + 1] = uint8_t(randnext() % 30);
    ROSTER_InitActorSides();
    ROSTER_LoadBothSides();
    ROSTER_AutoLineup(2);
    // Without a record the derby is set up with no hitters.
    ROSTER_derbyRecord = record ? *record : DERBY_Record{};
    DERBY_Record &d = ROSTER_derbyRecord;
    if (d.count > 8) {
        debugprintf(&setupchannel, 1, "derby: %d hitters cut to 8\n", int(d.count));
        d.count = 8;
    }
    // Hitters who cannot be found are dropped; the others close up in their order.
    const DERBY_Record given = d;
    int kept = 0;
    for (int j = 0; j < given.count; j++) {
        const int team = given.team[j], slot = given.slot[j];
        // The ranges are tested first, so the league is asked only about teams 0..35 and slots
        // within the table.
        if (team > 35 || slot >= GAME_ROSTERSLOTS || LEAGUE_GetSlotPlayerId(team, slot) < 0) {
            debugprintf(&setupchannel, 1, "derby: hitter %d (team %d, slot %d) dropped\n", j, team,
                        slot);
            continue;
        }
        d.team[kept] = given.team[j];
        d.slot[kept] = given.slot[j];
        d.controller[kept] = given.controller[j];
        d.bracket[kept] = given.bracket[j];
        d.bestHomeRuns[kept] = given.bestHomeRuns[j];
        d.bestLongest[kept] = given.bestLongest[j];
        d.bestStreak[kept] = given.bestStreak[j];
        d.bestTotal[kept] = given.bestTotal[j];
        char name[LEAGUE_NAMESIZE] = "";
        LEAGUE_GetSlotPlayerName(team, slot, name);
        // From here on the hitter replaces the home player in slot kept, the same index he has in
        // the record.
        std::snprintf(GAME_block.names[0][kept], GAME_NAMEBYTES, "%s", name);
        GAME_block.pictures[0][kept] = int16_t(LEAGUE_GetSlotPictureId(team, slot));
        GAME_block.rosterIds[0][kept] = int16_t(LEAGUE_GetSlotPlayerId(team, slot));
        LEAGUE_GetPlayerRatings(team, slot, &ROSTER_gamePlayers[0][size_t(kept)]);
        // Drops the map entry of the home player who was here, who may have been a pitcher; his
        // record must not be found for the hitter.
        pitchermap(0, kept) = ROSTER_NOPITCHER;
        LEAGUE_GetBatterStats(team, slot, &STATS_gameBatting[0][size_t(kept)].period[0], 1);
        kept++;
    }
    // The places the dropped hitters leave are cleared; the entries past the count (the
    // rest of a tournament's bracket while two of its batters play) stay as given.
    for (int j = kept; j < given.count; j++) {
        // The controller gets -1 rather than 0, so that a cleared place does not name controller
        // 0.
        d.team[j] = d.slot[j] = d.bracket[j] = d.bestHomeRuns[j] = d.bestStreak[j] = 0;
        d.controller[j] = -1;
        d.bestLongest[j] = d.bestTotal[j] = 0;
    }
    d.count = uint8_t(kept);
    // The count is raised when there are more hitters than home players, for instance with an
    // empty home roster, since slots past it are ignored. It is not lowered.
    GAME_state[ROSTER_GS_COUNT] = uint8_t(std::max<int>(GAME_state[ROSTER_GS_COUNT], kept));
    // ROSTER_AutoLineup has moved the actors to other slots; this puts actor k of side 0 back on
    // slot k, where hitter k now is.
    for (int i = 0; i < GAME_ACTORS; i++) ROSTER_BindActor(i, i / 10, i % 10);
    // Side 1's slot 1 is a fielder: the pitcher who serves the hitters is the side's first.
    for (int slot = 0; slot < ROSTER_RosterCount(1); slot++)
        if (ROSTER_SlotPitcher(1, slot)) {
            // Actor 11 is side 1, position 1.
            ROSTER_BindActor(11, 1, slot);
            break;
        }
}

// ---- Lineup cards ----

void LEAGUE_ClearDesignatedHitter(int teamA, int teamB) {
    // Applies to teams 0 to 13 only. Their designated-hitter entry takes the value of the
    // pitcher's entry, replacing whoever the card named.
    for (int team : {teamA, teamB})
        if (LEAGUE_db && team >= 0 && team <= 13)
            LEAGUE_db->card(team).fielders[9] = LEAGUE_db->card(team).fielders[1];
}

// Tells whether a player id is among the rotation entries in use, at most four.
int LEAGUE_IsInRotation(int team, int id) {
    int32_t ids[4] = {-1, -1, -1, -1}, count = 0;
    const int size = std::clamp(LEAGUE_GetRotation(team, ids, &count), 0, 4);
    // The id must not be negative: an empty roster slot reads as a negative id and would match an
    // empty rotation entry.
    for (int i = 0; i < size; i++)
        if (ids[i] == id && id >= 0) return 1;
    return 0;
}

int LEAGUE_IsSlotInRotation(int team, int slot) {
    return LEAGUE_IsInRotation(team, LEAGUE_GetSlotPlayerId(team, slot));
}

// Puts the default card back, keeps the current rotation, and then by chance exchanges some of the
// fielders for others on the roster.
void LEAGUE_RefreshLineupCard(int team) {
    if (!LEAGUE_db || team < 0 || team >= LEAGUE_CARDTEAMS) return;
    LEAGUE_LineupCard &card = LEAGUE_db->card(team);
    const int size = std::clamp<int>(card.rotationSize, 0, 4);
    int16_t rotation[4];
    // Saved first, because the assignment below replaces the whole card, nextStarter included.
    std::copy(card.rotation, card.rotation + 4, rotation);
    card = LEAGUE_db->defaultCard(team);
    // Only the entries in use are restored; any after them come from the default card.
    std::copy(rotation, rotation + size, card.rotation);
    card.rotationSize = int16_t(size);

    const int count = std::clamp(LEAGUE_GetRosterCount(team), 0, int(LEAGUE_SLOTS));
    bool marked[LEAGUE_SLOTS] = {};
    auto inrotation = [&](int id) {
        return std::find(rotation, rotation + size, id) != rotation + size;
    };
    // Marks everyone who already has a place in the rotation or on the card, so the wider search
    // below passes over them.
    for (int slot = 0; slot < count; slot++) {
        const int id = LEAGUE_GetSlotPlayerId(team, slot);
        marked[slot] = inrotation(id) ||
                       std::find(card.fielders, card.fielders + 10, id) != card.fielders + 10;
    }
    for (int p = 0; p < 10; p++) {
        int candidates[LEAGUE_SLOTS], n = 0;
        for (int slot = 0; slot < count; slot++) {
            const int id = LEAGUE_GetSlotPlayerId(team, slot);
            // Candidates are players whose own position is p, other than the one the card already
            // has there.
            if (id < 0 || LEAGUE_GetSlotPosition(team, slot) != p || card.fielders[p] == id)
                continue;
            if (p == 1) {
                PLAYERDB_PitcherRatings pr{};
                LEAGUE_GetPitcherRatings(team, slot, &pr);
                const int role = PLAYERDB_GetPitcherAttribute(&pr, 63);
                // A pitcher qualifies with role 1 or 2 and no place in the rotation.
                if (inrotation(id) || (role != 1 && role != 2)) continue;
            }
            candidates[n++] = slot;
        }
        // A change happens one time in four for the pitcher's entry and one in seven for the
        // others. The number is drawn even when there are no candidates.
        if (randnext() % (p == 1 ? 4 : 7) != 0) continue;
        if (n == 0 && p >= 2) {
            // With nobody else of that position, positions 2 to 5 may borrow from one another and
            // so may 6 to 9. Positions 0 and 1 have no such fallback.
            const int lo = p <= 5 ? 2 : 6, hi = p <= 5 ? 5 : 9;
            for (int slot = 0; slot < count; slot++) {
                const int code = LEAGUE_GetSlotPosition(team, slot);
                if (!marked[slot] && code >= lo && code <= hi &&
                    LEAGUE_GetSlotPlayerId(team, slot) >= 0)
                    candidates[n++] = slot;
            }
        }
        if (n == 0) continue;
        const int slot = candidates[randnext() % uint32_t(n)];
        card.fielders[p] = int16_t(LEAGUE_GetSlotPlayerId(team, slot));
        // Keeps the chosen player from being borrowed again for a later position.
        marked[slot] = true;
    }
}
