// Brackets: the season's own playoffs and the series mode. A bracket plays the current
// series' game, records it into the series and the per-team wins and losses, moves to the
// next series, and carries injuries and pitchers' energy between its games in its own
// slot-state words instead of the league's tables.
#include "season.h"
#include "seasonimpl.h"

#include "fe.h"
#include "fmt.h"
#include "gameblock.h"
#include "league.h"
#include "linescore.h"
#include "matchsetup.h"
#include "playoff.h"

#include <algorithm>
#include <cstring>

// The league lays out the lists the screens fill inside the season record: the series team
// list is the bracket's at the record's start, and the playoff record's seeds and settings
// word sit where the playoff data puts them.
static_assert(sizeof(SEASON_Record) == LEAGUE_SEASONRECORDSIZE);
static_assert(LEAGUE_SERIESTEAMLIST - LEAGUE_Offset(LEAGUE_SEASON) ==
              int32_t(offsetof(SEASON_Bracket, teamList)));
static_assert(PLAYOFF_SETTINGSWORD ==
              LEAGUE_PLAYOFFTEAMLIST - LEAGUE_Offset(LEAGUE_SEASON) + 8 + 30 + 2 + 8 * 25 * 16);
static_assert(LEAGUE_SEASONSETTINGSWORD == PLAYOFF_SETTINGSWORD + 2);

namespace {

// The position word packs the round in bits 0 to 4, the series in bits 5 to 9 and the series per
// round in bits 10 to 13. Round 2, series 3, with 4 series per round is 2 + 96 + 4096 = 4194.
int roundof(const SEASON_Bracket *b) { return int(b->position & 31); }
int seriesof(const SEASON_Bracket *b) { return int((b->position >> 5) & 31); }
int seriesperround(const SEASON_Bracket *b) { return int((b->position >> 10) & 15); }
int lastround(const SEASON_Bracket *b) { return int((b->settings >> 10) & 0xFF); }

// The current series, or null (with a report) when the position is outside the rounds.
SEASON_Series *current(SEASON_Bracket *b, const char *who) {
    // All three values come out of packed bits that can hold more than the arrays do, so they are
    // checked before they index rounds. Callers must stop on null.
    const int round = roundof(b), series = seriesof(b), per = seriesperround(b);
    if (round >= SEASON_ROUNDS || series >= SEASON_SERIESPERROUND || per < 1 ||
        per > SEASON_SERIESPERROUND) {
        SEASON_Report("%s - bracket round %d series %d of %d is outside the bracket", who, round,
                      series, per);
        return nullptr;
    }
    return &b->rounds[round][series];
}

// Team numbers from a series index the bracket's wins, losses and user arrays, so callers test
// both teams before touching those.
bool bracketteam(int32_t t) { return t >= 0 && t < SEASON_BRACKETTEAMS; }

// The slot-state words of a team of the current series, or null.
uint32_t *slotwords(SEASON_Bracket *b, int team) {
    // The bracket holds just two sets of slot words, for the home and visiting teams of the series
    // that position names. The same team number finds other words, or none, once position moves
    // on.
    const int round = roundof(b), series = seriesof(b);
    if (round >= SEASON_ROUNDS || series >= SEASON_SERIESPERROUND) return nullptr;
    const SEASON_Series &s = b->rounds[round][series];
    if (team == s.home) return b->homeSlots;
    if (team == s.visitors) return b->visitorSlots;
    return nullptr;
}

// The word of a team's slot in the bracket of the current league mode, or null when the
// mode keeps none.
uint32_t *bracketword(int team, int slot, bool seriesmode) {
    SEASON_Record *r = SEASON_GetRecord();
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    if (!r || slot < 0 || slot >= LEAGUE_SLOTS) return nullptr;
    // In mode 1 the bracket is a member of the season record and needs its flag set. In mode 3 the
    // record's own memory is the bracket, and callers reach it by passing seriesmode.
    if (league == 1 && (r->flags & SEASON_F_BRACKET)) {
        uint32_t *w = slotwords(&r->bracket, team);
        return w ? &w[slot] : nullptr;
    }
    if (seriesmode && league == 3) {
        uint32_t *w = slotwords(reinterpret_cast<SEASON_Bracket *>(r), team);
        return w ? &w[slot] : nullptr;
    }
    return nullptr;
}

uint32_t pitcherid(int side, int byte) {
    const int id =
        LEAGUE_GetSlotPlayerId(GAME_state[GAME_HOMETEAM + side], GAME_state[byte + side]);
    // The mask keeps ten bits, so an id of -1 is stored as 1023.
    return uint32_t(id) & 0x3FF;
}

} // namespace

// Outside mode 1 the record's memory is read as a bracket from its first byte. In mode 1 the
// result is the embedded bracket whether or not SEASON_F_BRACKET is set, so a non-null pointer
// does not mean that a bracket is being played.
SEASON_Bracket *SEASON_CurrentBracket() {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return nullptr;
    if (FE_settings.byte(FE_LEAGUEMODE) == 1) return &r->bracket;
    return reinterpret_cast<SEASON_Bracket *>(r);
}

void SEASON_PlayBracketGame(SEASON_Bracket *b) {
    if (!b) return;
    const SEASON_Series *s = current(b, "SEASON_PlayBracketGame");
    if (!s) return;
    if (!bracketteam(s->home) || !bracketteam(s->visitors)) {
        SEASON_Report("SEASON_PlayBracketGame - the series holds teams %d and %d", s->home,
                      s->visitors);
        return;
    }
    const int home = s->home, visitors = s->visitors;
    FE_StartGame(home, visitors, -1, SEASON_BracketDHRule(b), int((b->settings >> 21) & 15),
                 int((b->settings >> 18) & 7), -1);
    // Seeding ends with a store that reads the teams and rosters from the game block, so it
    // follows FE_StartGame.
    SEASON_SeedSlotStates(b, home, visitors);
    FE_settings.byte(FE_BRACKETGAME) = 1;
    // With a user team only among the visitors, a controller goes to side 1: the second one if its
    // device is present, otherwise the first.
    if (!b->user[home] && b->user[visitors])
        FERES_SetControllerSide(FE_devicePresent && FE_devicePresent(1) ? 1 : 0, 1);
}

// Copies the pitchers' energy from the league ratings into bits 16 to 23 of the slot words. The
// teams must be those of the current series in the same order, because this writes homeSlots and
// visitorSlots directly while the store that follows finds them by team number.
void SEASON_SeedSlotStates(SEASON_Bracket *b, int home, int visitors) {
    if (!b) return;
    const int teams[2] = {home, visitors};
    uint32_t *words[2] = {b->homeSlots, b->visitorSlots};
    for (int i = 0; i < 2; i++)
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
            if (LEAGUE_GetSlotPosition(teams[i], slot) != 1) continue;
            PLAYERDB_PitcherRatings p{};
            LEAGUE_GetPitcherRatings(teams[i], slot, &p);
            const uint32_t energy = uint32_t(PLAYERDB_GetPitcherAttribute(&p, 46)) & 0xFF;
            words[i][slot] = (words[i][slot] & ~0xFF0000u) | energy << 16;
        }
    // The store fills in the injury fields. It overwrites the seeded energy just where the game's
    // roster has pitcher ratings for the slot, so the other seeds survive.
    SEASON_StoreSlotStates(b);
}

// Each word keeps attribute 24 in bits 0 to 8, pitcher attribute 46 in bits 16 to 23 and attribute
// 25 in bits 24 to 29. The remaining bits are cleared on each store. A side whose team is not in
// the current series is skipped.
void SEASON_StoreSlotStates(SEASON_Bracket *b) {
    if (!b) return;
    for (int side = 0; side < 2; side++) {
        uint32_t *words = slotwords(b, GAME_state[GAME_HOMETEAM + side]);
        if (!words) continue;
        const int count = std::min<int>(GAME_state[ROSTER_GS_COUNT + side], LEAGUE_SLOTS);
        for (int slot = 0; slot < count; slot++) {
            const PLAYERDB_PlayerRatings *ratings = ROSTER_SlotRatings(side, slot);
            if (!ratings) continue;
            // Starts from the old energy byte so that a slot without pitcher ratings keeps it.
            uint32_t w = words[slot] & 0xFF0000u;
            w |= uint32_t(PLAYERDB_GetAttribute(ratings, 24)) & 0x1FF;
            w |= (uint32_t(PLAYERDB_GetAttribute(ratings, 25)) & 0x3F) << 24;
            if (const PLAYERDB_PitcherRatings *p = ROSTER_SlotPitcher(side, slot))
                w = (w & ~0xFF0000u) | (uint32_t(PLAYERDB_GetPitcherAttribute(p, 46)) & 0xFF) << 16;
            words[slot] = w;
        }
    }
}

void SEASON_RecordBracketGame(SEASON_Bracket *b) {
    if (!b) return;
    SEASON_Series *s = current(b, "SEASON_RecordBracketGame");
    if (!s) return;
    if (!bracketteam(s->home) || !bracketteam(s->visitors)) {
        SEASON_Report("SEASON_RecordBracketGame - the series holds teams %d and %d", s->home,
                      s->visitors);
        return;
    }
    // The slot words are found through the current series, so they are stored before position
    // advances below.
    SEASON_StoreSlotStates(b);
    LEAGUE_AdvanceRotation(s->home);
    LEAGUE_AdvanceRotation(s->visitors);

    // The line score counts innings from 1 and the arrays from 0. All 25 entries are rewritten,
    // whatever the game's length.
    for (int inning = 0; inning < 25; inning++) {
        s->homeByInning[inning] = uint8_t(GAME_GetLineScore(0, inning + 1));
        s->visitorsByInning[inning] = uint8_t(GAME_GetLineScore(1, inning + 1));
    }
    // The score block has four entries a side, with runs, hits and errors in the first three; the
    // visitors start at entry 4.
    const int homeruns = GAME_score[0], visitorruns = GAME_score[4];
    // The inning takes bits 0 to 6, hence the cap at 127, and the home runs start at bit 18. Nine
    // innings ending with side 0 at bat and five home runs give 9 + 128 + 512 + 5 * 262144 =
    // 1311369.
    uint32_t result = uint32_t(std::min<int>(GAME_state[GAME_INNING], 127));
    if (GAME_state[GAME_BATTINGSIDE] == 0) result |= 1u << 7;
    result |= 1u << 9 | uint32_t(homeruns) << 18;
    s->result = result | (s->result & SEASON_SERIESCOMPUTER); // who played it stays
    s->visitorRuns = uint8_t(visitorruns);
    s->homeErrors = GAME_score[2];
    s->visitorErrors = GAME_score[6];
    s->homeHits = GAME_score[1];
    const int winner = visitorruns < homeruns ? 0 : 1;
    // The visitors' hits fill the low byte, the winning pitcher's id bits 8 to 17 and the losing
    // pitcher's bits 18 to 27. The loser's slot is read two bytes on from the winner's, on the
    // opposite side.
    s->pitchers = uint32_t(GAME_score[5]) | pitcherid(winner, ROSTER_GS_RECORD) << 8 |
                  pitcherid(1 - winner, ROSTER_GS_RECORD + 2) << 18;
    const int w = winner == 0 ? s->home : s->visitors, l = winner == 0 ? s->visitors : s->home;
    // The counts stop at 255 instead of wrapping to 0.
    if (b->wins[w] < 255) b->wins[w]++;
    if (b->losses[l] < 255) b->losses[l]++;

    // After the last series of a round play returns to series 0 of the next round. With 4 series
    // per round, round 0 series 3 leads to round 1 series 0. In the last round the round number
    // stays put and the series start over; the max keeps a round already past the last from moving
    // back.
    int round = roundof(b), series = seriesof(b) + 1;
    if (series >= seriesperround(b)) {
        series = 0;
        round = std::min({round + 1, std::max(lastround(b), round), SEASON_ROUNDS - 1});
    }
    // Replaces just the ten bits of round and series, so the series per round above them survive.
    b->position = (b->position & ~0x3FFu) | uint32_t(round) | uint32_t(series) << 5;
    LEAGUE_StoreSettings();
}

void SEASON_GetSlotInjury(int team, int slot, PLAYERDB_PlayerRatings *ratings) {
    if (!ratings) return;
    const SEASON_Record *r = SEASON_GetRecord();
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    // A regular season without a bracket keeps injuries in the league's tables. Bracket play reads
    // them from the slot words instead, and where no word exists the ratings are left as they
    // came.
    if (league == 1 && r && !(r->flags & SEASON_F_BRACKET)) {
        LEAGUE_ApplySlotInjury(team, slot, ratings);
        return;
    }
    const uint32_t *w = bracketword(team, slot, true);
    if (!w) return;
    PLAYERDB_SetAttribute(ratings, 24, int(*w & 0x1FF));
    PLAYERDB_SetAttribute(ratings, 25, int((*w >> 24) & 0x3F));
}

// Works in mode 1 alone, so series mode leaves the caller's value as it was; passing false to
// bracketword matches that. The caller should therefore set energy beforehand.
void SEASON_GetPitcherEnergy(int team, int slot, uint8_t *energy) {
    if (!energy || FE_settings.byte(FE_LEAGUEMODE) != 1) return;
    const SEASON_Record *r = SEASON_GetRecord();
    if (r && !(r->flags & SEASON_F_BRACKET)) {
        LEAGUE_GetSlotPitcherEnergy(team, slot, energy);
        return;
    }
    if (const uint32_t *w = bracketword(team, slot, false)) *energy = uint8_t(*w >> 16);
}

int SEASON_GetBracketTeam(const SEASON_Bracket *b, int visitors) {
    if (!b) return -1;
    // Checked here without a report, unlike current, so that screens can ask at any time and get
    // -1.
    const int round = roundof(b), series = seriesof(b);
    if (round >= SEASON_ROUNDS || series >= SEASON_SERIESPERROUND) return -1;
    const SEASON_Series &s = b->rounds[round][series];
    return visitors ? s.visitors : s.home;
}

int SEASON_GetBracketHome() { return SEASON_GetBracketTeam(SEASON_CurrentBracket(), 0); }
int SEASON_GetBracketVisitors() { return SEASON_GetBracketTeam(SEASON_CurrentBracket(), 1); }

int SEASON_GetBracketSeries() {
    const SEASON_Bracket *b = SEASON_CurrentBracket();
    return b ? seriesof(b) : 0;
}

int SEASON_GetBracketRound() {
    const SEASON_Bracket *b = SEASON_CurrentBracket();
    return b ? int((b->settings >> 5) & 31) : 0;
}

void SEASON_GetSeriesRecord(int round, SEASON_Series *out) {
    if (!out) return;
    *out = {};
    const SEASON_Bracket *b = SEASON_CurrentBracket();
    // The caller chooses the round, but the series within it is the one now being played.
    if (!b || round < 0 || round >= SEASON_ROUNDS || seriesof(b) >= SEASON_SERIESPERROUND) return;
    *out = b->rounds[round][seriesof(b)];
}

void SEASON_FormatBracketDate(char *text, int day) { FMT_Date(text, 293 + day, 0); }

// Moves one slot's word and closes the gap, as a roster move shifts the players between. With
// words A B C D, moving slot 1 to 3 gives A C D B, and moving slot 3 to 1 gives A D B C.
void SEASON_MoveSlotState(SEASON_Bracket *b, int team, int fromSlot, int toSlot) {
    if (!b || fromSlot < 0 || fromSlot >= LEAGUE_SLOTS || toSlot < 0 || toSlot >= LEAGUE_SLOTS)
        return;
    uint32_t *words = slotwords(b, team);
    if (!words) return;
    const uint32_t moved = words[fromSlot];
    // The ranges overlap, so the copy direction matters: moving words down copies from the front
    // and moving them up copies from the back, or words would be overwritten before they are read.
    if (fromSlot < toSlot)
        std::copy(words + fromSlot + 1, words + toSlot + 1, words + fromSlot);
    else
        std::copy_backward(words + toSlot, words + fromSlot, words + fromSlot + 1);
    words[toSlot] = moved;
    // The position is asked for the destination slot, so the league's roster is expected to hold
    // the moved player there already. The energy starts from the moved word and is then offered to
    // the league's table for an update.
    if (LEAGUE_GetSlotPosition(team, toSlot) == 1) {
        uint8_t energy = uint8_t(moved >> 16);
        LEAGUE_GetSlotPitcherEnergy(team, toSlot, &energy);
        words[toSlot] = (moved & ~0xFF0000u) | uint32_t(energy) << 16;
    }
}
