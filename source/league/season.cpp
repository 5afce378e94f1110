// The season record and its schedule: building the schedule from the two schedule files of
// the season's length, and the questions the screens and the match set-up ask about days,
// dates, user teams and standings.
#include "season.h"
#include "seasonimpl.h"

#include "fe.h"
#include "fixmath.h"
#include "fmt.h"
#include "install.h"
#include "league.h"
#include "loadfile.h"
#include "mem.h"
#include "playoff.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Turns one or two binary schedule files into the season record's packed game slots, then answers
// questions about that record. Building goes in stages: test the record's settings, load the files
// into ScheduleFile, merge them day by day through dayrecords, pass each merged record to
// checkgame, and only then reset and write. The queries use the record from SEASON_GetRecord or
// one passed in and, apart from SEASON_ValidDay, give a default answer when it is null. Date
// questions also depend on the front-end mode bytes and, in some modes, on the playoff record.
const char *const SEASON_scheduleFiles[8] = {"zsn15al.bin", "zsn30al.bin", "zsn60al.bin",
                                             "zssn162.bin", "zsn15nl.bin", "zsn30nl.bin",
                                             "zsn60nl.bin", "zssn162.bin"};
const int SEASON_gamesByIndex[4] = {15, 30, 60, 162};
// SEASON_BuildSchedule does not compare the record's dayCount with this table; it takes the day
// count from the record and only requires the files to be long enough.
const int SEASON_daysByIndex[4] = {18, 35, 67, 181};
const int SEASON_firstDayByIndex[4] = {90, 90, 90, 89};

namespace {

void defaultreport(const char *message) { std::fprintf(stderr, "%s\n", message); }

// A schedule file's record: nine little-endian 32-bit values.
struct FileGame {
    // The field order is the file's byte layout, because loadschedule copies the bytes straight
    // over an array of these. That also relies on a little-endian machine.
    int32_t home, visitors, computer, played, league, allstar, unused, homeRuns, visitorRuns;
};
static_assert(sizeof(FileGame) == 36);
// 15 slots of 36 bytes make 540 bytes a day, so 18 days need 9720 bytes.
constexpr int DAYBYTES = SEASON_SLOTS * int(sizeof(FileGame));

bool teamvalue(int32_t t) { return (t >= 0 && t <= 31) || t == SEASON_EMPTYTEAM; }

// What a record that becomes a slot may hold: two teams of 0..31 (a club never plays itself)
// or the empty team twice, flags of 0 or 1, and runs that fit the slot's seven bits.
bool checkgame(const FileGame &g, char *why, size_t size) {
    // This also refuses a home team of -1 wherever dayrecords does not take it as an end mark: in
    // league 1's file and in the 162-game file.
    if (!teamvalue(g.home) || !teamvalue(g.visitors)) {
        std::snprintf(why, size, "team %d or %d is no team", g.home, g.visitors);
        return false;
    }
    if (g.home == g.visitors && g.home != SEASON_EMPTYTEAM) {
        std::snprintf(why, size, "team %d plays itself", g.home);
        return false;
    }
    if ((g.home == SEASON_EMPTYTEAM) != (g.visitors == SEASON_EMPTYTEAM)) {
        std::snprintf(why, size, "team %d plays no team",
                      g.home == SEASON_EMPTYTEAM ? g.visitors : g.home);
        return false;
    }
    const struct {
        const char *name;
        int32_t value;
    } flags[] = {{"computer", g.computer},
                 {"played", g.played},
                 {"league", g.league},
                 {"all-star", g.allstar}};
    for (const auto &f : flags)
        if (f.value != 0 && f.value != 1) {
            std::snprintf(why, size, "the %s flag is %d, not 0 or 1", f.name, f.value);
            return false;
        }
    if (g.homeRuns < 0 || g.homeRuns > 127 || g.visitorRuns < 0 || g.visitorRuns > 127) {
        std::snprintf(why, size, "runs %d and %d; a score is 0 to 127", g.homeRuns, g.visitorRuns);
        return false;
    }
    return true;
}

// One loaded schedule file, checked against the number of days asked for.
struct ScheduleFile {
    const char *name = nullptr;
    std::vector<FileGame> games;
    // Days lie one after another, so day 2 slot 3 is record 33. There is no range check; day must
    // be below the count given to loadschedule.
    const FileGame &at(int day, int slot) const { return games[size_t(day * SEASON_SLOTS + slot)]; }
};

// Reports the reason and returns false on failure. A file longer than needed is accepted and only
// its first days are kept.
bool loadschedule(const char *name, int days, ScheduleFile &out) {
    out.name = name;
    const char *path = INSTALL_DataPath(name);
    if (!fileexists(path)) {
        SEASON_Report("SEASON_BuildSchedule - %s: the schedule file is missing", name);
        return false;
    }
    const int32_t size = getfilesize(path);
    // This must come before the copy below, which reads days * DAYBYTES bytes from the loaded
    // block whatever the file's real length.
    if (size < days * DAYBYTES) {
        SEASON_Report("SEASON_BuildSchedule - %s: %d bytes hold fewer than the %d days asked for",
                      name, size, days);
        return false;
    }
    void *data = loadfile(path, 0);
    if (!data) {
        SEASON_Report("SEASON_BuildSchedule - %s: the schedule file cannot be read", name);
        return false;
    }
    out.games.resize(size_t(days * SEASON_SLOTS));
    std::memcpy(out.games.data(), data, out.games.size() * sizeof(FileGame));
    // The records now live in out.games, so the loaded block can go. DayRecords pointers lead into
    // that vector and hold only while the ScheduleFile lives.
    releasememadr(data);
    return true;
}

// The file record behind each slot of a day: league 0's list up to its -1 end mark, then
// league 1's from its first record. Null where the day has no record for the slot.
struct DayRecords {
    const FileGame *slot[SEASON_SLOTS];
    const char *file[SEASON_SLOTS];
    int fileslot[SEASON_SLOTS];
};

// A null l1 means that l0 holds whole days, so its 15 records are taken as they stand. Otherwise,
// if league 0 lists 7 games before its -1, slots 0-6 are its records 0-6 and slots 7-14 are league
// 1's records 0-7.
DayRecords dayrecords(const ScheduleFile &l0, const ScheduleFile *l1, int day) {
    DayRecords d{};
    int n = 0;
    for (int i = 0; i < SEASON_SLOTS && n < SEASON_SLOTS; i++) {
        const FileGame &g = l0.at(day, i);
        if (l1 && g.home == -1) break;
        // The file name and the record's own position are kept for error messages, since a merged
        // slot number differs from the position in league 1's file.
        d.slot[n] = &g, d.file[n] = l0.name, d.fileslot[n] = i, n++;
    }
    // i starts at 0 and n at 0 or more, and both grow together, so i never passes the day's last
    // record.
    for (int i = 0; l1 && n < SEASON_SLOTS; i++)
        d.slot[n] = &l1->at(day, i), d.file[n] = l1->name, d.fileslot[n] = i, n++;
    return d;
}

} // namespace

void (*SEASON_report)(const char *message) = defaultreport;

// Messages longer than 255 characters are cut off. Setting SEASON_report to null silences them.
void SEASON_Report(const char *fmt, ...) {
    char message[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    if (SEASON_report) SEASON_report(message);
}

SEASON_Record *SEASON_GetRecord() { return LEAGUE_GetSeasonRecord(); }

// dayCount is a byte and can reach 255, so the table size is tested as well. The record must not
// be null.
bool SEASON_ValidDay(const SEASON_Record *r, int day) {
    return day >= 0 && day < SEASON_MAXDAYS && day < r->dayCount;
}

// A zeroed slot is not an empty one: it reads as team 0 against team 0, and a zeroed user entry
// reads as team 0 rather than none.
void SEASON_ClearRecord() {
    if (SEASON_Record *r = SEASON_GetRecord()) std::memset(r, 0, sizeof *r);
}

int SEASON_BuildSchedule() {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    // The three-bit field can hold 0..7, but the tables have four entries and index + 4 must stay
    // inside the eight file names, hence the test below.
    const int index = int((r->flags >> SEASON_F_INDEXSHIFT) & 7);
    const int days = r->dayCount;
    if (index > 3) {
        SEASON_Report("SEASON_BuildSchedule - schedule index %d is not one of 0..3", index);
        return 0;
    }
    if (r->gamesPerTeam != SEASON_gamesByIndex[index]) {
        SEASON_Report("SEASON_BuildSchedule - %s: %d games per team does not match the file's %d",
                      SEASON_scheduleFiles[index], r->gamesPerTeam, SEASON_gamesByIndex[index]);
        return 0;
    }
    if (days > SEASON_MAXDAYS) {
        SEASON_Report("SEASON_BuildSchedule - %d days are more than the record's %d", days,
                      SEASON_MAXDAYS);
        return 0;
    }
    const bool full = index == 3; // the 162-game file holds whole days of both leagues
    ScheduleFile l0, l1;
    if (!loadschedule(SEASON_scheduleFiles[index], days, l0)) return 0;
    if (!full && !loadschedule(SEASON_scheduleFiles[index + 4], days, l1)) return 0;

    // Every record that becomes a slot is checked before anything changes.
    for (int day = 0; day < days; day++) {
        const DayRecords d = dayrecords(l0, full ? nullptr : &l1, day);
        for (int s = 0; s < SEASON_SLOTS; s++) {
            if (!d.slot[s]) continue;
            const FileGame &g = *d.slot[s];
            char why[96];
            if (!checkgame(g, why, sizeof why)) {
                SEASON_Report("SEASON_BuildSchedule - %s day %d slot %d: %s", d.file[s], day,
                              d.fileslot[s], why);
                return 0;
            }
        }
    }

    // From here on nothing is refused; each return of 0 lies above, so a rejected build leaves the
    // old season as it was.
    LEAGUE_ResetSeasonData();
    int map[35];
    for (int t = 0; t < 35; t++) map[t] = t;
    if (!full) {
        static constexpr int bounds[7] = {0, 4, 9, 14, 19, 25, 30};
        // Shuffles team numbers inside each division only, so division match-ups survive. Swaps
        // keep the map one-to-one, so two different teams in a file never become the same team.
        // The 162-game schedule keeps its file numbers.
        for (int div = 0; div < 6; div++)
            for (int i = bounds[div]; i < bounds[div + 1]; i++)
                for (int j = bounds[div]; j < bounds[div + 1]; j++)
                    if (randnext() % 3 == 0) std::swap(map[i], map[j]);
    }
    for (int day = 0; day < days; day++) {
        const DayRecords d = dayrecords(l0, full ? nullptr : &l1, day);
        for (int s = 0; s < SEASON_SLOTS; s++) {
            SEASON_Game &slot = r->schedule[day][s];
            // Emptying the slot first means that a skipped record leaves an empty slot and no old
            // pitcher ids.
            slot = {SEASON_G_EMPTY, 0};
            if (!d.slot[s]) continue;
            const FileGame &g = *d.slot[s];
            int home = g.home, visitors = g.visitors;
            const bool squads = home == 30 || home == 31 || visitors == 30 || visitors == 31;
            // All-star games and the numbers 30, 31 and 127 bypass the map, which 127 would
            // overrun. A squad game is kept only in slot 0; elsewhere its slot stays empty.
            if (g.allstar || home > 29 || visitors > 29) {
                if (squads && s != 0) continue;
            } else {
                home = map[home];
                visitors = map[visitors];
            }
            // Team 3 at home to team 12 gives 3 + 12 * 128 = 1539. Two empty teams of 127 give
            // exactly SEASON_G_EMPTY.
            uint32_t w = uint32_t(home) | uint32_t(visitors) << 7;
            if (g.computer) w |= SEASON_G_COMPUTER;
            if (g.played) w |= SEASON_G_PLAYED;
            if (g.league) w |= SEASON_G_LEAGUE1;
            if (g.allstar) w |= SEASON_G_ALLSTAR;
            w |= uint32_t(g.homeRuns & 0x7F) << 18 | uint32_t(g.visitorRuns & 0x7F) << 25;
            slot.word0 = w;
        }
    }
    // The computer flag is decided again from the user team list, replacing the file's value: set
    // when neither side is a user team, and cleared for all-star games. It runs after the shuffle
    // because it needs the final team numbers.
    for (int day = 0; day < days; day++)
        for (SEASON_Game &g : r->schedule[day]) {
            if (SEASON_GameEmpty(g)) continue;
            const bool computer = !(g.word0 & SEASON_G_ALLSTAR) &&
                                  !SEASON_IsUserTeam(r, SEASON_GameHome(g)) &&
                                  !SEASON_IsUserTeam(r, SEASON_GameVisitors(g));
            g.word0 = computer ? g.word0 | SEASON_G_COMPUTER : g.word0 & ~SEASON_G_COMPUTER;
        }
    FE_settings.byte(FE_SCHEDULEBUILT) = 1;
    FE_settings.byte(FE_ALLSTARFLAG) = 0;
    return 1;
}

// A played game keeps its flag, and requests out of range are ignored.
void SEASON_SetComputerGame(int day, int slot, int on) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r || !SEASON_ValidDay(r, day) || slot < 0 || slot >= SEASON_SLOTS) return;
    SEASON_Game &g = r->schedule[day][slot];
    if (g.word0 & SEASON_G_PLAYED) return;
    g.word0 = on ? g.word0 | SEASON_G_COMPUTER : g.word0 & ~SEASON_G_COMPUTER;
}

// Only the table size limits the day here, not dayCount, so a day past the schedule's end returns
// whatever its slots hold. The caller's array is filled in either case.
void SEASON_GetDay(int day, SEASON_Game out[SEASON_SLOTS]) {
    const SEASON_Record *r = SEASON_GetRecord();
    if (!r || day < 0 || day >= SEASON_MAXDAYS) {
        for (int s = 0; s < SEASON_SLOTS; s++) out[s] = {SEASON_G_EMPTY, 0};
        return;
    }
    std::memcpy(out, r->schedule[day], sizeof r->schedule[day]);
}

void SEASON_GetTodaySchedule(SEASON_Game out[SEASON_SLOTS]) {
    const SEASON_Record *r = SEASON_GetRecord();
    SEASON_GetDay(r ? r->today : -1, out);
}

int SEASON_GetDayCount() {
    const SEASON_Record *r = SEASON_GetRecord();
    return r ? r->dayCount : 0;
}

static int playoffday() {
    const PLAYOFF_Record *record = PLAYOFF_GetRecord();
    return record ? PLAYOFF_Day(record) : 0;
}

// The result's meaning depends on the mode: a playoff or bracket day counted from 200, a calendar
// day once the playoffs flag is set, or the plain schedule day during the regular season. Without
// a record it is 1 in any mode.
int SEASON_GetToday() {
    const SEASON_Record *r = SEASON_GetRecord();
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    if (!r) return 1;
    if (league == 2 || (league == 1 && FE_settings.byte(FE_GAMEMODE) == 2))
        return 200 + playoffday();
    if (league == 1) {
        // Each series advances the date by two days, so series 3 gives 206. The bracket flag is
        // tested first and wins when both flags are set.
        if (r->flags & SEASON_F_BRACKET) return 200 + 2 * int((r->bracket.position >> 5) & 31);
        // With first day 90, today 34 and playoff day 2 this gives 90 + 34 + 7 + 2 = 133.
        if (r->flags & SEASON_F_PLAYOFFS) return int(r->date & 0x1FF) + r->today + 7 + playoffday();
        return r->today;
    }
    if (league == 3) {
        // In this mode a bracket lies at the start of the record's memory, where the schedule
        // otherwise is, so the season's fields must not be read here.
        const SEASON_Bracket *b = reinterpret_cast<const SEASON_Bracket *>(r);
        return 200 + 2 * int((b->position >> 5) & 31);
    }
    return 1;
}

int SEASON_GetStartWeekday() {
    const SEASON_Record *r = SEASON_GetRecord();
    return FMT_Weekday(r ? int(r->date & 0x1FF) : 0);
}

int SEASON_GetTodayWeekday() { return FMT_Weekday(SEASON_GetToday()); }

// The offset counts days from the season's first calendar day: with first day 90, offset 10
// formats day 100.
void SEASON_FormatDate(char *text, int offset) {
    const SEASON_Record *r = SEASON_GetRecord();
    FMT_Date(text, (r ? int(r->date & 0x1FF) : 0) + offset, 0);
}

void SEASON_FormatDayOfMonth(char *text, int offset) {
    const SEASON_Record *r = SEASON_GetRecord();
    int month, dom;
    FMT_MonthAndDay((r ? int(r->date & 0x1FF) : 0) + offset, &month, &dom);
    // The caller's buffer must hold at least 4 bytes.
    std::snprintf(text, 4, "%i", dom);
}

int SEASON_GetInnings() {
    const SEASON_Record *r = SEASON_GetRecord();
    return r ? int((r->date >> 13) & 15) : 0;
}

// userTeams is a list of team numbers, not a table indexed by team, so it has to be searched.
int SEASON_IsUserTeam(const SEASON_Record *record, int team) {
    if (!record || team < 0 || team > 255) return 0;
    for (uint8_t t : record->userTeams)
        if (t == team) return 1;
    return 0;
}

// The index is a position in the user team list, not a team number; -1 means an unused place, a
// bad index or no record.
int SEASON_GetUserTeam(int index) {
    const SEASON_Record *r = SEASON_GetRecord();
    if (!r || index < 0 || index >= 30) return -1;
    return r->userTeams[index] == 0xFF ? -1 : r->userTeams[index];
}

int SEASON_PlaysOnDay(const SEASON_Record *record, int day, int team) {
    if (!record || day < 0 || day >= SEASON_MAXDAYS) return 0;
    // The whole day is searched, past empty slots too. The empty test keeps 127 from matching as a
    // team.
    for (const SEASON_Game &g : record->schedule[day])
        if (!SEASON_GameEmpty(g) && (SEASON_GameHome(g) == team || SEASON_GameVisitors(g) == team))
            return 1;
    return 0;
}

void SEASON_GetStanding(int team, SEASON_Standing *out) {
    const SEASON_Record *r = SEASON_GetRecord();
    if (!out) return;
    *out = {};
    if (r && team >= 0 && team < SEASON_STANDINGS) *out = r->standings[team];
}

// Returns the raw byte, so callers must test bit 7 before using it as a team: 12 is team 12, while
// 128 or more is undecided. A 0 can mean team 0, a bad league or no record.
int SEASON_GetLeagueStatus(int league) {
    const SEASON_Record *r = SEASON_GetRecord();
    return r && (league == 0 || league == 1) ? r->bestRecord[league] : 0;
}

int SEASON_IsInBracket() {
    const SEASON_Record *r = SEASON_GetRecord();
    return r && (r->flags & SEASON_F_BRACKET) ? 1 : 0;
}

int SEASON_IsPlayoffTree() {
    const SEASON_Record *r = SEASON_GetRecord();
    return r && (r->flags & SEASON_F_PLAYOFFS) ? 1 : 0;
}

void SEASON_GetProgress(SEASON_Progress *out) {
    const SEASON_Record *r = SEASON_GetRecord();
    if (!out) return;
    *out = {};
    if (!r) return;
    out->dayCount = r->dayCount;
    out->gamesPerTeam = r->gamesPerTeam;
    out->today = r->today;
    out->makeupFrom = r->makeupFrom;
    // The fields stay at their bit positions, so readers still have to shift. The first calendar
    // day and the designated-hitter setting are masked out.
    out->date = r->date & (0xFFu << 23 | 0xFu << 13 | 0xFu << 9);
    out->flags = r->flags & (SEASON_F_SLOTMASK | SEASON_F_BRACKET | SEASON_F_PLAYOFFS);
}

// Counts from the played games in the schedule, not from the standings. A bad team or missing
// record leaves all 17 values 0.
void SEASON_GetTeamSummary(int team, SEASON_TeamSummary *out) {
    if (!out) return;
    *out = {};
    const SEASON_Record *r = SEASON_GetRecord();
    if (!r || team < 0 || team >= SEASON_TEAMS) return;
    // Summary places of an opponent's division: league 0's 9-13, 4-8, 0-3, then league 1's
    // 25-29, 19-24, 14-18.
    auto divisionplace = [](int t) {
        if (t <= 3) return 2;
        if (t <= 8) return 1;
        if (t <= 13) return 0;
        if (t <= 18) return 5;
        if (t <= 24) return 4;
        return 3;
    };
    // Today itself is included, and the cap keeps a large stored day inside the table.
    const int last = std::min<int>(r->today, SEASON_MAXDAYS - 1);
    for (int day = 0; day <= last; day++)
        for (const SEASON_Game &g : r->schedule[day]) {
            // The first empty slot ends the day, so a game placed after one is not counted.
            if (SEASON_GameEmpty(g)) break;
            if (!(g.word0 & SEASON_G_PLAYED)) continue;
            const int home = SEASON_GameHome(g), visitors = SEASON_GameVisitors(g);
            if (home != team && visitors != team) continue;
            const int opponent = home == team ? visitors : home;
            // Games against the all-star squads are left out, which also keeps divisionplace to
            // teams 0..29.
            if (opponent >= SEASON_TEAMS) continue;
            const bool homewon = SEASON_GameVisitorRuns(g) <= SEASON_GameHomeRuns(g);
            // A visiting team wins when the home side did not: false == false gives true. Equal
            // runs count for the home side.
            const bool won = (home == team) == homewon;
            if (home == team)
                out->v[won ? 0 : 3]++;
            else
                out->v[won ? 1 : 2]++;
            const int place = divisionplace(opponent);
            const int base = place < 3 ? 4 : 10;
            // Opponent 20 has place 4, so base is 10 and the offset 1: a win adds to v[11], a loss
            // to v[14].
            out->v[base + (won ? 0 : 3) + place % 3]++;
        }
    out->v[16] = SEASON_IsUserTeam(r, team);
}
