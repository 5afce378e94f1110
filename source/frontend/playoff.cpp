// The playoff record: series formats, the start of a playoff game with its calendar day and
// series state, recording a finished game and sending series winners on, the players'
// series points and the series MVP, and the hand-over from a finished season.
//
// Everything read from the record (current slot, seeds, teams, round) comes from a saved
// league and is checked before it indexes anything; a value out of range is reported and the
// operation leaves the record as it was.
#include "playoff.h"

#include "fe.h"
#include "gameblock.h"
#include "league.h"
#include "leaguedb.h"
#include "matchsetup.h"
#include "season.h"
#include "seasonimpl.h"
#include "stats.h"

#include <algorithm>
#include <array>
#include <cstring>

// Row of the three tables below that games(), needed() and first() read. All slot arithmetic
// depends on it, so a record's format has to be selected with PLAYOFF_SelectSeriesFormat before
// its slots are located.
int PLAYOFF_format = 3;
const int PLAYOFF_gamesPerSeries[4][3] = {{1, 1, 1}, {1, 1, 3}, {3, 3, 5}, {5, 7, 7}};
// A majority of the games in the table above: 5 games need 3 wins, 7 need 4.
const int PLAYOFF_winsNeeded[4][3] = {{1, 1, 1}, {1, 1, 2}, {2, 2, 3}, {3, 4, 4}};
// Each entry is the sum of the games of the earlier rounds. For 5-7-7, four series of 5 put round
// 1 at slot 20, and two series of 7 more put the final at 34, ending at slot 40.
const int PLAYOFF_firstSlot[4][3] = {{0, 4, 6}, {0, 4, 6}, {0, 12, 18}, {0, 20, 34}};
const char *const PLAYOFF_formatLabels[4] = {"1-1-1", "1-1-3", "3-3-5", "5-7-7"};

// PLAYOFF_GetRecord lays the record over raw league bytes, so its layout is fixed. The sum is
// 3632; resizing any array in front of this word would break the match with saved leagues.
static_assert(PLAYOFF_SETTINGSWORD == 41 * 8 + 8 * 8 + 8 + 30 + 2 + 8 * 25 * 16);

namespace {

// Bit fields of a player's series record: byte offset of the 32-bit word, shift and width.
struct Field {
    int at, shift, bits;
};
// Indexed by the PLAYOFF_P_ constants, so the order must follow them. The words at bytes 2 and 6
// each use their low 29 bits, and the rest must survive every write. The 16-bit entry is handled
// bytewise, without its offset and shift.
constexpr Field playerFields[PLAYOFF_P_FIELDS] = {
    {0, 0, 16},  {2, 0, 8},   {2, 8, 7},   {2, 15, 6},  {2, 21, 8},  {6, 0, 6},
    {6, 6, 7},   {6, 13, 3},  {6, 16, 3},  {6, 19, 3},  {6, 22, 7},  {10, 0, 7},
};

// Copies instead of casting because the words start at bytes 2, 6 and 10, which are not 4-byte
// aligned.
uint32_t readword(const uint8_t *p) {
    uint32_t w = 0;
    std::memcpy(&w, p, 4);
    return w;
}

// Home pattern by game number (0 team A hosts, 1 team B) for series of 1, 3, 5 and 7 games.
int homepattern(int games, int game) {
    static constexpr int three[3] = {0, 1, 0};
    static constexpr int five[5] = {0, 0, 1, 1, 0};
    static constexpr int seven[7] = {0, 0, 1, 1, 1, 0, 0};
    if (game < 0 || game >= games) return 0;
    switch (games) {
        case 3: return three[game];
        case 5: return five[game];
        case 7: return seven[game];
        default: return 0;
    }
}

// Clamping lets round 3, the finished playoffs, read the final's column instead of running off the
// table.
int games(int round) { return PLAYOFF_gamesPerSeries[PLAYOFF_format][std::clamp(round, 0, 2)]; }
int needed(int round) { return PLAYOFF_winsNeeded[PLAYOFF_format][std::clamp(round, 0, 2)]; }
int first(int round) { return PLAYOFF_firstSlot[PLAYOFF_format][std::clamp(round, 0, 2)]; }
// Slots run by round, then series, then game. With 5-7-7, round 1, series 1, game 2 is 20 + 1 * 7
// + 2 = 29.
int seriesslot(int round, int series, int game) {
    return first(round) + series * games(round) + game;
}
// The round whose slots hold the slot, or -1.
int roundofslot(int slot) {
    for (int round = 2; round >= 0; round--)
        if (slot >= first(round) && slot < first(round) + PLAYOFF_seriesPerRound[round] * games(round))
            return round;
    // Short formats leave the tail of the slot array unused: 1-1-1 fills only slots 0 to 6, so
    // slot 7 and up belong to no round.
    return -1;
}

bool leagueteam(int t) { return t >= 0 && t < PLAYOFF_TEAMS; }

uint32_t pitcherid(int side, int byte) {
    const int id =
        LEAGUE_GetSlotPlayerId(GAME_state[GAME_HOMETEAM + side], GAME_state[byte + side]);
    // The result word has ten bits per pitcher. An id of -1 becomes 1023 here.
    return uint32_t(id) & 0x3FF;
}

// Zeroed words alone would name team 0 on both sides, so the teams are set to -1 explicitly.
void clearslot(PLAYOFF_Slot &s) {
    s = {0, 0};
    PLAYOFF_SetTeams(s, -1, -1);
}

// Fills every slot of a series with its two teams, unplayed.
void fillseries(PLAYOFF_Record *r, int round, int series, int a, int b) {
    for (int g = 0; g < games(round); g++) {
        PLAYOFF_Slot &s = r->slots[seriesslot(round, series, g)];
        s = {0, 0};
        PLAYOFF_SetTeams(s, a, b);
        // Compared with 1 and not merely tested for nonzero, because a reset record holds 0xFF for
        // teams nobody has set. A series with no user's team is marked for simulation.
        const bool user = (leagueteam(a) && r->user[a] == 1) || (leagueteam(b) && r->user[b] == 1);
        if (!user) s.word0 |= PLAYOFF_S_SIMULATE;
        if (round == 0 ? series < 2 : (series & 1)) s.word0 |= PLAYOFF_S_LEAGUE;
    }
}

// The winner of a series: the team with more wins, team B on equal wins.
int serieswinner(const PLAYOFF_Record *r, int round, int series) {
    int a, b;
    PLAYOFF_SeriesWins(r, round, series, &a, &b);
    // The opener supplies the teams, since later games of a decided series may have been cleared.
    const PLAYOFF_Slot &s = r->slots[seriesslot(round, series, 0)];
    return a > b ? PLAYOFF_TeamA(s) : PLAYOFF_TeamB(s);
}

// Adds the finished game's MVP points and figures of both sides to their seeds' series
// records, once per game: the credited bit guards the addition.
void creditgame(PLAYOFF_Record *r) {
    // PLAYOFF_RecordGameResult clears this bit for each new result and PLAYOFF_ResetSeriesStats
    // sets it, so nothing is credited before a game is recorded. The figures come from the live
    // game state, which must still hold that game.
    if (r->settings & PLAYOFF_W_CREDITED) return;
    r->settings |= PLAYOFF_W_CREDITED;
    for (int side = 0; side < 2; side++) {
        const int team = GAME_state[GAME_HOMETEAM + side];
        const int seed = PLAYOFF_SeedOf(r, team);
        if (seed < 0) continue;
        // The cap keeps a side's slots from running into the next seed's block of player records.
        const int count = std::min<int>(GAME_state[ROSTER_GS_COUNT + side], PLAYOFF_ROSTER);
        for (int slot = 0; slot < count; slot++) {
            auto bat = [&](int id) { return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, 0); };
            auto pit = [&](int id) {
                return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, STATS_FIRSTPITCHING);
            };
            PLAYOFF_PlayerRecord &p = r->players[seed * PLAYOFF_ROSTER + slot];
            const int hr = bat(STATS_HOMERUNS), rbi = bat(STATS_RBI), sb = bat(STATS_STOLENBASES);
            // A player with one single, one home run, one run and two RBI gets 1 + 2 + 8 + 4 = 15
            // points.
            int points = sb + bat(STATS_RUNS) + 2 * bat(STATS_SINGLES) + 3 * bat(STATS_DOUBLES) +
                         4 * bat(STATS_TRIPLES) + 8 * hr + 2 * rbi;
            PLAYOFF_AddPlayerField(p, PLAYOFF_P_ATBATS, bat(STATS_ATBATS));
            PLAYOFF_AddPlayerField(p, PLAYOFF_P_HITS, bat(STATS_HITS));
            PLAYOFF_AddPlayerField(p, PLAYOFF_P_HOMERUNS, hr);
            PLAYOFF_AddPlayerField(p, PLAYOFF_P_RBI, rbi);
            PLAYOFF_AddPlayerField(p, PLAYOFF_P_STOLENBASES, sb);
            // Only roster slots at position 1 get pitching figures. Their points are added to the
            // batting points: a win with six strikeouts is worth 1 + 12 = 13.
            if (LEAGUE_GetSlotPosition(team, slot) == 1) {
                const int wins = pit(STATS_WINS), saves = pit(STATS_SAVES), so = pit(STATS_STRIKEOUTS);
                points += wins + 5 * saves + 2 * so;
                PLAYOFF_AddPlayerField(p, PLAYOFF_P_OUTS, pit(STATS_OUTS));
                PLAYOFF_AddPlayerField(p, PLAYOFF_P_WINS, wins);
                PLAYOFF_AddPlayerField(p, PLAYOFF_P_LOSSES, pit(STATS_LOSSES));
                PLAYOFF_AddPlayerField(p, PLAYOFF_P_SAVES, saves);
                PLAYOFF_AddPlayerField(p, PLAYOFF_P_STRIKEOUTS, so);
                PLAYOFF_AddPlayerField(p, PLAYOFF_P_EARNEDRUNS, pit(STATS_EARNEDRUNS));
            }
            PLAYOFF_AddPlayerField(p, PLAYOFF_P_POINTS, points);
        }
    }
}

// Clears the players' series records, keeping their reserved bits.
void clearplayers(PLAYOFF_Record *r) {
    for (PLAYOFF_PlayerRecord &p : r->players) {
        // Adding the negated value brings a field to zero through the masked write, where a memset
        // would also wipe the bits outside the fields.
        for (int f = 0; f < PLAYOFF_P_FIELDS; f++)
            PLAYOFF_AddPlayerField(p, f, -PLAYOFF_GetPlayerField(p, f));
    }
}

// The record's current slot when it is a game of the current round, else -1 (reported).
int currentslot(const PLAYOFF_Record *r, const char *who) {
    const int slot = r->currentSlot, round = PLAYOFF_Round(r);
    if (round > 2) {
        SEASON_Report("%s - the playoffs are over", who);
        return -1;
    }
    // The slot must lie in the round being played under the selected format, so a format that
    // doesn't match the record makes valid slots fail here.
    if (slot < 0 || slot >= PLAYOFF_SLOTS || roundofslot(slot) != round) {
        SEASON_Report("%s - slot %d is not a game of round %d", who, slot, round);
        return -1;
    }
    return slot;
}

} // namespace

void PLAYOFF_SetTeams(PLAYOFF_Slot &s, int a, int b) {
    // Six bits per team, with the flags and runs above bit 11 kept. Teams 5 and 12 give 5 + 12 *
    // 64 = 773; -1 is stored as 63.
    s.word0 = (s.word0 & ~0xFFFu) | (uint32_t(a) & 0x3F) | (uint32_t(b) & 0x3F) << 6;
}

// Replaces one bit field of the settings word. A value too wide for the field is cut to its low
// bits, not clamped, so callers must pass one that fits.
void PLAYOFF_SetField(PLAYOFF_Record *r, int shift, int bits, int value) {
    const uint32_t mask = ((1u << bits) - 1) << shift;
    r->settings = (r->settings & ~mask) | ((uint32_t(value) << shift) & mask);
}

// An unknown field reads as 0. The 16-bit field is put together from its two bytes, low byte
// first; the others are shifted out of the word at their offset.
int PLAYOFF_GetPlayerField(const PLAYOFF_PlayerRecord &p, int field) {
    if (field < 0 || field >= PLAYOFF_P_FIELDS) return 0;
    const Field &f = playerFields[field];
    if (f.bits == 16) return int(p.bytes[0] | p.bytes[1] << 8);
    return int((readword(&p.bytes[f.at]) >> f.shift) & ((1u << f.bits) - 1));
}

void PLAYOFF_AddPlayerField(PLAYOFF_PlayerRecord &p, int field, int delta) {
    if (field < 0 || field >= PLAYOFF_P_FIELDS) return;
    const Field &f = playerFields[field];
    const int max = (1 << f.bits) - 1;
    // Totals saturate at both ends instead of spilling into the neighbouring field: a 3-bit field
    // at 6 plus 3 stays at 7, and a negative delta stops at 0.
    const uint32_t v = uint32_t(std::clamp(PLAYOFF_GetPlayerField(p, field) + delta, 0, max));
    if (f.bits == 16) {
        p.bytes[0] = uint8_t(v);
        p.bytes[1] = uint8_t(v >> 8);
        return;
    }
    const uint32_t mask = uint32_t(max) << f.shift;
    const uint32_t w = (readword(&p.bytes[f.at]) & ~mask) | v << f.shift;
    std::memcpy(&p.bytes[f.at], &w, 4);
}

// The record shares the league's season record storage, so writes through this pointer change the
// league in place. Callers check for null.
PLAYOFF_Record *PLAYOFF_GetRecord() {
    return reinterpret_cast<PLAYOFF_Record *>(LEAGUE_GetSeasonRecord());
}

int PLAYOFF_DHRule(const PLAYOFF_Record *r) {
    static constexpr int values[3] = {0, 1, -1};
    // Shifting left by 2 brings bit 29 to the sign position, and the right shift then yields -4 to
    // 3. Stored 0, 1 and 2 become 0, 1 and -1; every other value becomes 0.
    const int rule = int32_t(r->settings << 2) >> 29; // bits 27-29, signed
    return rule >= 0 && rule <= 2 ? values[rule] : 0;
}

void PLAYOFF_SelectSeriesFormat(PLAYOFF_Record *r) {
    if (!r) return;
    // The field is three bits wide, so a saved record can hold 4 to 7. Such a value would index
    // past the tables, and the earlier selection stays in force.
    const int format = PLAYOFF_FormatField(r);
    if (format > 3) {
        SEASON_Report("PLAYOFF_SelectSeriesFormat - series format %d is not one of 0..3", format);
        return;
    }
    PLAYOFF_format = format;
}

void PLAYOFF_ResetRecord(PLAYOFF_Record *r) {
    if (!r) return;
    std::memset(r, 0, sizeof *r);
    // All-ones bytes read as seed -1, which means no team.
    std::memset(r->seeds, 0xFF, sizeof r->seeds);
    std::memset(r->user, 0xFF, sizeof r->user);
    PLAYOFF_SetField(r, PLAYOFF_W_FORMATSHIFT, 3, 3);
    // The code stands for 2 * code + 1 innings, so 4 means nine.
    PLAYOFF_SetField(r, PLAYOFF_W_INNINGSSHIFT, 4, 4);
    // After the memset each slot would name team 0 twice; -1 marks it as empty.
    for (PLAYOFF_Slot &s : r->slots) PLAYOFF_SetTeams(s, -1, -1);
    PLAYOFF_SelectSeriesFormat(r);
    PLAYOFF_ResetSeriesStats(r);
}

void PLAYOFF_ResetSeriesStats(PLAYOFF_Record *r) {
    // Once the playoffs are over the player records stay as they are, so the final's MVP can still
    // be found.
    if (!r || PLAYOFF_Round(r) == 3) return;
    clearplayers(r);
    // Marks the game as credited so that the cleared records take no points until another result
    // is recorded.
    r->settings |= PLAYOFF_W_CREDITED;
}

int PLAYOFF_SeedOf(const PLAYOFF_Record *r, int team) {
    // The range check also matters for -1: an empty slot's team would otherwise match an unfilled
    // seed.
    if (!r || !leagueteam(team)) return -1;
    for (int s = 0; s < PLAYOFF_SEEDS; s++)
        if (r->seeds[s] == team) return s;
    return -1;
}

// Counts the played games of a series. Equal runs count for team B, the same rule the team records
// use. A bad round or series gives 0 and 0, and either output may be null.
void PLAYOFF_SeriesWins(const PLAYOFF_Record *r, int round, int series, int *winsA, int *winsB) {
    int a = 0, b = 0;
    if (r && round >= 0 && round <= 2 && series >= 0 && series < PLAYOFF_seriesPerRound[round])
        for (int g = 0; g < games(round); g++) {
            const PLAYOFF_Slot &s = r->slots[seriesslot(round, series, g)];
            if (!PLAYOFF_Played(s)) continue;
            (PLAYOFF_RunsA(s) > PLAYOFF_RunsB(s) ? a : b)++;
        }
    if (winsA) *winsA = a;
    if (winsB) *winsB = b;
}

int PLAYOFF_CurrentGameNumber(const PLAYOFF_Record *r) {
    if (!r) return 0;
    const int round = std::min(PLAYOFF_Round(r), 2);
    // Game number is the outer loop, so the result is the lowest game still to play in any series.
    // If one series has played three games and another two, it is 2. Cleared slots have no team A
    // and are passed over.
    for (int g = 0; g < games(round); g++)
        for (int series = 0; series < PLAYOFF_seriesPerRound[round]; series++) {
            const PLAYOFF_Slot &s = r->slots[seriesslot(round, series, g)];
            if (!PLAYOFF_Played(s) && PLAYOFF_TeamA(s) >= 0) return g;
        }
    return 0;
}

int PLAYOFF_IsHomeB(int round, int slot) {
    if (round < 0 || round > 2) return 0;
    const int n = slot - first(round);
    if (n < 0) return 0;
    // The remainder is the game number within its series. With 5-7-7, slot 29 is 9 past the start
    // of round 1, so game 2 of a seven-game series, which team B hosts.
    return homepattern(games(round), n % games(round));
}

// Checks the slot, then writes the series state and calendar day into the record and starts the
// game. Returns 1 when started, 0 when refused. It works with the format already selected and does
// not select the record's own.
int PLAYOFF_StartGame(PLAYOFF_Record *r, int slot) {
    if (!r) return 0;
    const int round = PLAYOFF_Round(r);
    if (round > 2 || slot < 0 || slot >= PLAYOFF_SLOTS || roundofslot(slot) != round) {
        SEASON_Report("PLAYOFF_StartGame - slot %d is not a game of round %d", slot, round);
        return 0;
    }
    const PLAYOFF_Slot &s = r->slots[slot];
    const int a = PLAYOFF_TeamA(s), b = PLAYOFF_TeamB(s);
    if (!leagueteam(a) || !leagueteam(b)) {
        SEASON_Report("PLAYOFF_StartGame - slot %d holds teams %d and %d", slot, a, b);
        return 0;
    }
    // Set only after every check has passed, because recording the result and finding the MVP both
    // rely on it.
    r->currentSlot = int8_t(slot);

    // The series state: which side takes the series with a win today.
    const int n = games(round), g = (slot - first(round)) % n, series = (slot - first(round)) / n;
    const bool homeB = PLAYOFF_IsHomeB(round, slot) != 0;
    const int home = homeB ? b : a, visitors = homeB ? a : b;
    int winsA, winsB;
    PLAYOFF_SeriesWins(r, round, series, &winsA, &winsB);
    const int homewins = homeB ? winsB : winsA, visitorwins = homeB ? winsA : winsB;
    r->settings &= ~(PLAYOFF_W_HOMECLINCH | PLAYOFF_W_AWAYCLINCH);
    // A side one win short can finish the series today: with 4 needed, 3 wins set its bit. In a
    // one-game series both bits are set.
    if (homewins + 1 >= needed(round)) r->settings |= PLAYOFF_W_HOMECLINCH;
    if (visitorwins + 1 >= needed(round)) r->settings |= PLAYOFF_W_AWAYCLINCH;
    PLAYOFF_SetField(r, PLAYOFF_W_GAMESHIFT, 4, g);

    // The calendar: a day between rounds, and rest days inside the long series.
    int day = 73;
    for (int done = 0; done < round; done++) {
        const int k = games(done);
        // Each finished round takes its full number of games, one day between rounds, and its rest
        // days. With 5-7-7, round 1 starts on day 73 + 5 + 1 + 1 = 80 and the final on 80 + 7 + 1
        // + 2 = 90.
        day += k + 1 + (k == 5 ? 1 : k == 7 ? 2 : 0);
    }
    day += g;
    // The rest days fall where the home team changes. A seven-game series plays on days 0, 1, 3,
    // 4, 5, 7 and 8 from its start; a five-game series rests only before its third game.
    if ((n == 5 && g >= 2) || (n == 7 && g >= 2 && g <= 4)) day += 1;
    if (n == 7 && g >= 5) day += 2;
    PLAYOFF_SetField(r, PLAYOFF_W_DAYSHIFT, 8, day);

    const int dh = PLAYOFF_DHRule(r);
    const int code = int((r->settings >> PLAYOFF_W_INNINGSSHIFT) & 15);
    FE_StartGame(home, visitors, -1, dh, 2 * code + 1,
                 int((r->settings >> PLAYOFF_W_INJURYSHIFT) & 7), -1);
    // Applies only when the visitors are a user's team and the home team is not. The first
    // argument is 1 if device 1 is present, and 0 if it is absent or the check is not installed.
    if (r->user[home] != 1 && r->user[visitors] == 1)
        FERES_SetControllerSide(FE_devicePresent && FE_devicePresent(1) ? 1 : 0, 1);
    return 1;
}

// Stores the finished game in the current slot, updates both teams and settles the series and the
// round. Returns 0 while the round goes on or when the result is refused, 1 when the next round is
// set up, and 2 when the champion is known.
int PLAYOFF_RecordGameResult(PLAYOFF_Record *r) {
    if (!r) return 0;
    PLAYOFF_SelectSeriesFormat(r);
    const int slot = currentslot(r, "PLAYOFF_RecordGameResult");
    if (slot < 0) return 0;
    const int round = PLAYOFF_Round(r);
    PLAYOFF_Slot &s = r->slots[slot];
    const int a = PLAYOFF_TeamA(s), b = PLAYOFF_TeamB(s);
    const int sa = PLAYOFF_SeedOf(r, a), sb = PLAYOFF_SeedOf(r, b);
    // Tested before anything changes: a second call for the same game would otherwise advance the
    // rotations and add the statistics again.
    if (sa < 0 || sb < 0 || PLAYOFF_Played(s)) {
        SEASON_Report("PLAYOFF_RecordGameResult - slot %d holds teams %d and %d%s", slot, a, b,
                      PLAYOFF_Played(s) ? " and is played" : " without seeds");
        return 0;
    }
    const int home = GAME_state[GAME_HOMETEAM], visitors = GAME_state[GAME_HOMETEAM + 1];
    LEAGUE_AdvanceRotation(home);
    LEAGUE_AdvanceRotation(visitors);
    SEASON_StoreGameStats(STATS_PLAYOFFS);

    const int homeruns = GAME_score[0], visitorruns = GAME_score[4];
    const bool homeB = PLAYOFF_IsHomeB(round, slot) != 0;
    // The runs are stored in team A and B order, not home and visitors, and capped at 127.
    const int runsA = std::min(homeB ? visitorruns : homeruns, 127);
    const int runsB = std::min(homeB ? homeruns : visitorruns, 127);
    const int winside = homeruns > visitorruns ? 0 : 1;
    // The winning side's pitcher goes into bits 0 to 9 and the losing side's into bits 10 to 19.
    s.word1 = pitcherid(winside, ROSTER_GS_RECORD) |
              pitcherid(1 - winside, ROSTER_GS_RECORD + 2) << 10;
    // Keeps the low 15 bits, which hold the teams, and replaces the old result above them.
    s.word0 = (s.word0 & 0x7FFFu) | PLAYOFF_S_PLAYED | uint32_t(runsA) << PLAYOFF_S_RUNSASHIFT |
              uint32_t(runsB) << PLAYOFF_S_RUNSBSHIFT;
    // Opens the new result for one crediting. The final's games take it at once, so a later
    // PLAYOFF_SeriesMVP call adds nothing twice.
    r->settings &= ~PLAYOFF_W_CREDITED;
    if (round == 2) creditgame(r);

    // Team A wins only by scoring more, as the series counts its games.
    auto tally = [](PLAYOFF_TeamRecord &t, int scored, int allowed, bool won) {
        // The counters stop at their type's maximum instead of wrapping to zero.
        t.runsScored = uint16_t(std::min(int(t.runsScored) + scored, 0xFFFF));
        t.runsAllowed = uint16_t(std::min(int(t.runsAllowed) + allowed, 0xFFFF));
        uint8_t &result = won ? t.wins : t.losses;
        if (result < 255) result++;
        if (t.games < 255) t.games++;
    };
    tally(r->teams[sa], runsA, runsB, runsA > runsB);
    tally(r->teams[sb], runsB, runsA, runsA <= runsB);

    // A decided series sends its winner on and drops its remaining games.
    for (int series = 0; series < PLAYOFF_seriesPerRound[round]; series++) {
        // All series of the round are gone through, not just today's. Repeating this for one
        // decided earlier writes the same winner and clears nothing new.
        int winsA, winsB;
        PLAYOFF_SeriesWins(r, round, series, &winsA, &winsB);
        if (winsA < needed(round) && winsB < needed(round)) continue;
        const PLAYOFF_Slot &opener = r->slots[seriesslot(round, series, 0)];
        const int winner = winsA >= needed(round) ? PLAYOFF_TeamA(opener) : PLAYOFF_TeamB(opener);
        if (round < 2) {
            // Series 0 and 1 feed series 0 of the next round, and 2 and 3 feed series 1; the even
            // one supplies team A, the odd one team B. Only the opener is filled here, so a
            // pairing can show one team while the other series is still going.
            PLAYOFF_Slot &next = r->slots[seriesslot(round + 1, series / 2, 0)];
            if (series & 1)
                PLAYOFF_SetTeams(next, PLAYOFF_TeamA(next), winner);
            else
                PLAYOFF_SetTeams(next, winner, PLAYOFF_TeamB(next));
        }
        for (int g = 0; g < games(round); g++) {
            PLAYOFF_Slot &left = r->slots[seriesslot(round, series, g)];
            // Cleared games lose their teams, which is what makes the round's open check below and
            // PLAYOFF_CurrentGameNumber pass over them.
            if (!PLAYOFF_Played(left)) clearslot(left);
        }
    }

    int result = 0;
    bool open = false;
    for (int series = 0; series < PLAYOFF_seriesPerRound[round]; series++)
        for (int g = 0; g < games(round); g++) {
            const PLAYOFF_Slot &left = r->slots[seriesslot(round, series, g)];
            if (!PLAYOFF_Played(left) && PLAYOFF_TeamA(left) >= 0 && PLAYOFF_TeamB(left) >= 0)
                open = true;
        }
    // No playable game is left, so each series has its winner. Filling the next round overwrites
    // the openers set above with complete series.
    if (!open && round < 2) {
        int winners[4];
        for (int series = 0; series < PLAYOFF_seriesPerRound[round]; series++)
            winners[series] = serieswinner(r, round, series);
        for (int t = 0; t < PLAYOFF_seriesPerRound[round + 1]; t++)
            fillseries(r, round + 1, t, winners[2 * t], winners[2 * t + 1]);
        PLAYOFF_SetField(r, PLAYOFF_W_ROUNDSHIFT, 2, round + 1);
        // The new round's series records start empty, but the game that ended the round
        // can still be credited once to them for its series' MVP.
        clearplayers(r);
        result = 1;
    } else if (!open) {
        // The final has a single series, and its winner is the champion. Round 3 then marks the
        // playoffs as over.
        r->champion = uint8_t(serieswinner(r, 2, 0));
        PLAYOFF_SetField(r, PLAYOFF_W_ROUNDSHIFT, 2, 3);
        result = 2;
    }
    LEAGUE_StoreSettings();
    return result;
}

// Finds the player with the most series points among the two teams of the last game, once their
// series is decided. Returns the round, 1 or 2, or 0 when there is no MVP to name. Any of the four
// outputs may be null.
int PLAYOFF_SeriesMVP(int *seed, int *position, int *side, int *slot) {
    PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r || FE_settings.byte(FE_GAMEMODE) != 2) return 0;
    PLAYOFF_SelectSeriesFormat(r);
    int round = std::min(PLAYOFF_Round(r), 2);
    if (round == 0) return 0;
    const PLAYOFF_Slot &opener = r->slots[first(round)];
    // Equal runs, 0 to 0 before play, mean the final has not begun. The record may already stand
    // at round 2 then, but the series that just ended belongs to round 1.
    if (PLAYOFF_RunsA(opener) == PLAYOFF_RunsB(opener)) round = 1;
    const int last = r->currentSlot;
    if (last < 0 || last >= PLAYOFF_SLOTS) {
        SEASON_Report("PLAYOFF_SeriesMVP - slot %d is not a game", last);
        return 0;
    }
    const int a = PLAYOFF_TeamA(r->slots[last]), b = PLAYOFF_TeamB(r->slots[last]);
    int found = -1;
    // Looks for the series by its teams because the slot of the last game may belong to an earlier
    // round than the one examined.
    for (int series = 0; series < PLAYOFF_seriesPerRound[round] && found < 0; series++) {
        const int t = PLAYOFF_TeamA(r->slots[seriesslot(round, series, 0)]);
        if (leagueteam(t) && (t == a || t == b)) found = series;
    }
    if (found < 0) return 0;
    int winsA, winsB;
    PLAYOFF_SeriesWins(r, round, found, &winsA, &winsB);
    if (winsA < needed(round) && winsB < needed(round)) return 0;
    creditgame(r);

    int best = -1, bestSeed = 0, bestSide = 0, bestSlot = 0;
    for (int s = 0; s < 2; s++) {
        const int sd = PLAYOFF_SeedOf(r, GAME_state[GAME_HOMETEAM + s]);
        if (sd < 0) continue;
        for (int k = 0; k < PLAYOFF_ROSTER; k++) {
            const int points =
                PLAYOFF_GetPlayerField(r->players[sd * PLAYOFF_ROSTER + k], PLAYOFF_P_POINTS);
            // Only a higher total replaces the best, so on equal points the home side goes before
            // the visitors and the lower roster slot before the higher.
            if (best < 0 || points > best) best = points, bestSeed = sd, bestSide = s, bestSlot = k;
        }
    }
    if (best < 0) {
        SEASON_Report("PLAYOFF_SeriesMVP - the last game's teams %d and %d hold no seeds",
                      GAME_state[GAME_HOMETEAM], GAME_state[GAME_HOMETEAM + 1]);
        return 0;
    }
    if (seed) *seed = bestSeed;
    if (position) *position = LEAGUE_GetSlotPosition(r->seeds[bestSeed], bestSlot);
    if (side) *side = bestSide;
    if (slot) *slot = bestSlot;
    return round;
}

// Turns a finished season into a playoff record: reads the season's settings and standings, resets
// the record, seeds four teams per league and fills the first round.
void PLAYOFF_StartFromSeason() {
    SEASON_Record *season = SEASON_GetRecord();
    PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!season || !r) return;
    const int innings = int((season->date >> 13) & 15);
    // The inverse of 2 * code + 1: 1, 3, 5 and 7 innings give codes 0 to 3, and any other length
    // gives 4, nine innings.
    const int code = innings == 1 || innings == 3 || innings == 5 || innings == 7 ? innings / 2 : 4;
    int format = 3;
    // The season length's index picks the series format; a length not in the table leaves 5-7-7.
    for (int i = 0; i < 4; i++)
        if (SEASON_gamesByIndex[i] == season->gamesPerTeam) format = i;
    bool user[PLAYOFF_TEAMS] = {};
    for (uint8_t t : season->userTeams)
        if (leagueteam(t)) user[t] = true;
    std::array<SEASON_Standing, PLAYOFF_TEAMS> standing{};
    // The standings and user teams are copied out first, because the playoff record lies over the
    // season's storage and the reset below zeroes it.
    for (int t = 0; t < PLAYOFF_TEAMS; t++) standing[size_t(t)] = season->standings[t];

    PLAYOFF_ResetRecord(r);
    PLAYOFF_SetField(r, PLAYOFF_W_FORMATSHIFT, 3, format);
    PLAYOFF_SetField(r, PLAYOFF_W_INNINGSSHIFT, 4, code);
    PLAYOFF_SelectSeriesFormat(r);
    // Must come before the fillseries calls, which read these flags to decide which games are
    // simulated.
    for (int t = 0; t < PLAYOFF_TEAMS; t++) r->user[t] = user[t] ? 1 : 0;

    // Each division in order of winning percentage; a user's team goes first on equal
    // percentage, then more runs scored, then the longer winning streak.
    auto pct = [&](int t) {
        const SEASON_Standing &s = standing[size_t(t)];
        const int decided = s.wins + s.losses;
        // Whole ten-thousandths, so the comparisons are exact: 90 wins and 72 losses give 900000 /
        // 162 = 5555. A team without a decided game counts as 0.
        return decided ? s.wins * 10000 / decided : 0;
    };
    // Team numbers are grouped by division: division d holds bounds[d] up to but not including
    // bounds[d + 1], at most six teams. The first three divisions form one league, the last three
    // the other.
    static constexpr int bounds[7] = {0, 4, 9, 14, 19, 25, 30};
    int order[6][6], count[6];
    for (int d = 0; d < 6; d++) {
        count[d] = bounds[d + 1] - bounds[d];
        for (int i = 0; i < count[d]; i++) order[d][i] = bounds[d] + i;
        std::stable_sort(order[d], order[d] + count[d], [&](int x, int y) {
            if (pct(x) != pct(y)) return pct(x) > pct(y);
            if (user[x] != user[y]) return user[x];
            const SEASON_Standing &sx = standing[size_t(x)], &sy = standing[size_t(y)];
            if (sx.runsScored != sy.runsScored) return sx.runsScored > sy.runsScored;
            return sx.streak > sy.streak;
        });
    }
    for (int league = 0; league < 2; league++) {
        const int d0 = 3 * league;
        int wild = d0;
        // The wild card is the best second-placed team of the league; on equal percentages the
        // earlier division keeps it.
        for (int d = d0 + 1; d < d0 + 3; d++)
            if (pct(order[d][1]) > pct(order[wild][1])) wild = d;
        int top = -1;
        // The best division winner outside the wild card's own division, so that the two don't
        // meet in the first round.
        for (int d = d0; d < d0 + 3; d++)
            if (d != wild && (top < 0 || pct(order[d][0]) > pct(order[top][0]))) top = d;
        int seed = 4 * league;
        // Seeds go in pairs: wild card and top winner, then the other two division winners in
        // division order. The second league starts at seed 4.
        r->seeds[seed++] = int8_t(order[wild][1]);
        r->seeds[seed++] = int8_t(order[top][0]);
        for (int d = d0; d < d0 + 3; d++)
            if (d != top) r->seeds[seed++] = int8_t(order[d][0]);
    }
    // Series m pairs seeds 2m and 2m + 1, so series 0 and 1 belong to the first league and 2 and 3
    // to the second.
    for (int m = 0; m < 4; m++) fillseries(r, 0, m, r->seeds[2 * m], r->seeds[2 * m + 1]);

    // The playoffs keep their own statistics.
    if (LEAGUE_db) {
        // The season's batting and pitching entries are overwritten in place, so a caller that
        // still needs them must read them before this call.
        for (int i = 0; i < LEAGUE_PLAYERINDICES; i++) LEAGUE_db->batting(i) = {};
        for (int i = 0; i < LEAGUE_PITCHERINDICES; i++) LEAGUE_db->pitching(i) = {};
    }
}
