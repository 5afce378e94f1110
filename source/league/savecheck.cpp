// The checks a saved game, a lineup file and a replay pass before anything live changes.
// They see bytes only: every value the program later uses as an index, a count or a team
// is held against its range here, so that a damaged or hostile file is refused whole.
#include "btree.h"
#include "fe.h"
#include "gameblock.h"
#include "playerdb.h"
#include "playstate.h"
#include "replay.h"
#include "save.h"
#include "season.h"
#include "snapshot.h"
#include "stadinfo.h"
#include "strategy.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Declared apart from its definition because the format attribute belongs on a declaration. It
// names argument 4 as the format and 5 as the first value, so the compiler checks each message
// against its arguments.
static int refuse(int code, char *why, size_t whysize, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Writes the reason and hands back the code it was given, so a failing check is one return
// statement.
static int refuse(int code, char *why, size_t whysize, const char *fmt, ...) {
    // With no buffer, or one of size zero, the code is still returned and no text is made. A
    // message longer than the buffer is cut and still ends in a NUL.
    if (why && whysize) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(why, whysize, fmt, args);
        va_end(args);
    }
    return code;
}

// Copies the value out because file offsets need not be aligned for T. The caller must know that
// sizeof(T) bytes are there; nothing is checked here.
template <typename T> static T read(const uint8_t *at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Adds the bytes modulo 2^32. Byte order within a word does not matter to a sum, so the result
// equals that of a plain loop over single bytes; an empty range gives 0.
uint32_t SAVE_ByteSum(const void *bytes, size_t size) {
    const auto *b = static_cast<const uint8_t *>(bytes);
    // Eight bytes at a time into four 16-bit lanes, which 128 words cannot overflow.
    constexpr uint64_t even = 0x00FF00FF00FF00FFull;
    uint32_t sum = 0;
    size_t i = 0;
    while (size - i >= 8) {
        // A lane gains two bytes per word, at most 510, so 128 words reach 65,280, which fits in
        // 16 bits; 129 could reach 65,790 and carry into the next lane.
        const size_t words = std::min<size_t>((size - i) / 8, 128);
        uint64_t lanes = 0;
        for (size_t k = 0; k < words; k++, i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            // The mask keeps every other byte and the shift brings the rest into the same lanes.
            // For the bytes 1 to 8, the lanes gain 1+2, 3+4, 5+6 and 7+8, that is 3, 7, 11 and 15,
            // together 36.
            lanes += (w & even) + ((w >> 8) & even);
        }
        // The lanes are emptied into the 32-bit sum after each run, before the next one starts
        // them from zero.
        for (int k = 0; k < 4; k++) sum += uint32_t((lanes >> (16 * k)) & 0xFFFF);
    }
    // The last 0 to 7 bytes, too few for a word.
    for (; i < size; i++) sum += b[i];
    return sum;
}

// ---------------------------------------------------------------------------------------
// Player ids and cards

static bool knownid(int id, const int32_t *created) {
    // -1 stands for an empty place and passes; other ids must be in the player file's range or
    // among the created players.
    if (id == -1 || (id >= 0 && id < PLAYERDB_FILEPLAYERS)) return true;
    // Negative entries of the table are skipped, so an unused created slot cannot make a negative
    // id count as known.
    for (int k = 0; k < LEAGUE_CREATED; k++)
        if (created[k] >= 0 && created[k] == id) return true;
    return false;
}

// Stops at the first value out of range. The created table must have LEAGUE_CREATED entries;
// knownid reads them all when an id is outside the player file's range.
int SAVE_CheckCard(const LEAGUE_LineupCard &c, const int32_t *created, char *why, size_t n) {
    for (int i = 0; i < 10; i++)
        if (!knownid(c.fielders[i], created))
            return refuse(SAVE_BADFILE, why, n, "fielder %d id %d", i, c.fielders[i]);
    // The values 0 to 9 are the valid indexes of a ten-entry array such as fielders, although the
    // order itself has nine places.
    for (int i = 0; i < 9; i++)
        if (c.order[i] < 0 || c.order[i] > 9)
            return refuse(SAVE_BADFILE, why, n, "batting order place %d is %d", i, c.order[i]);
    if (c.rotationSize < 0 || c.rotationSize > 4)
        return refuse(SAVE_BADFILE, why, n, "rotation size %d", c.rotationSize);
    // All four places are checked whatever rotationSize says, so a place beyond the size must also
    // hold -1 or a known id.
    for (int i = 0; i < 4; i++)
        if (!knownid(c.rotation[i], created))
            return refuse(SAVE_BADFILE, why, n, "rotation pitcher %d id %d", i, c.rotation[i]);
    // -1 is allowed beside the four rotation indexes 0 to 3.
    if (c.nextStarter < -1 || c.nextStarter > 3)
        return refuse(SAVE_BADFILE, why, n, "next starter %d", c.nextStarter);
    return SAVE_OK;
}

// The NUL must lie within the field's LEAGUE_NAMESIZE bytes, otherwise string functions would run
// on into the data that follows.
static bool terminated(const uint8_t *name) {
    return std::memchr(name, 0, LEAGUE_NAMESIZE) != nullptr;
}

// ---------------------------------------------------------------------------------------
// The league database

static int checkbracket(const SEASON_Bracket &b, const char *what, char *why, size_t n) {
    // The position word packs the round in bits 0 to 4, the series in bits 5 to 9 and a count in
    // bits 10 to 13. For example 0x822 gives round 2, series 1 and count 2. The count may equal
    // SEASON_SERIESPERROUND; the two indexes must stay below their limits.
    const int round = int(b.position & 31), series = int((b.position >> 5) & 31);
    const int per = int((b.position >> 10) & 15);
    if (round >= SEASON_ROUNDS || series >= SEASON_SERIESPERROUND || per > SEASON_SERIESPERROUND)
        return refuse(SAVE_BADFILE, why, n, "%s position round %d series %d of %d", what, round,
                      series, per);
    // Round and series were range-checked just above, so this index stays inside the table. Only
    // the series that the position points at is examined; -1 passes as a team not yet set.
    const SEASON_Series &s = b.rounds[round][series];
    for (int32_t t : {s.home, s.visitors})
        if (t < -1 || t >= SEASON_BRACKETTEAMS)
            return refuse(SAVE_BADFILE, why, n, "%s series team %d", what, t);
    return SAVE_OK;
}

// Checks a list of one-byte team numbers at offset at. With endsatempty the first -1 closes the
// list and the bytes after it are not looked at; without it, -1 is an acceptable entry and the
// walk goes on to the end.
static int checkteamlist(const LEAGUE_Database &db, int32_t at, bool endsatempty,
                         const char *what, char *why, size_t n) {
    for (int i = 0; i < LEAGUE_TEAMLISTSIZE; i++) {
        // The cast makes a stored 0xFF read as -1; bytes 0x80 to 0xFE become lower negatives and
        // are refused.
        const int t = int8_t(db.get8(at + i));
        if (t == -1 && endsatempty) break;
        if (t < -1 || t >= SEASON_BRACKETTEAMS)
            return refuse(SAVE_BADFILE, why, n, "%s entry %d is team %d", what, i, t);
    }
    return SAVE_OK;
}

// Checks the fields used in every league mode first, then what the start of the record holds in
// the given mode. Mode 0 has nothing beyond the shared fields.
static int checkseason(const LEAGUE_Database &db, int leaguemode, char *why, size_t n) {
    static_assert(sizeof(SEASON_Record) == LEAGUE_SEASONRECORDSIZE);
    // The record is copied out: the database's bytes are not laid out for its alignment.
    static SEASON_Record r;
    std::memcpy(&r, db.at(LEAGUE_Offset(LEAGUE_SEASON)), sizeof r);
    // SEASON_MAXDAYS itself passes: these fields may stand one past the last schedule day, whose
    // index is SEASON_MAXDAYS - 1.
    if (r.dayCount > SEASON_MAXDAYS || r.today > SEASON_MAXDAYS || r.makeupFrom > SEASON_MAXDAYS)
        return refuse(SAVE_BADFILE, why, n, "season day word: %d days, today %d, make-up %d",
                      r.dayCount, r.today, r.makeupFrom);
    // The day sits in bits 23 to 30 of the date word; 0x01800000, for example, holds day 3.
    if (int((r.date >> 23) & 0xFF) > SEASON_MAXDAYS)
        return refuse(SAVE_BADFILE, why, n, "season day of the game played %d",
                      int((r.date >> 23) & 0xFF));
    if ((r.flags & SEASON_F_SLOTMASK) >= uint32_t(SEASON_SLOTS))
        return refuse(SAVE_BADFILE, why, n, "season slot of the game played %u",
                      r.flags & SEASON_F_SLOTMASK);
    // The field is three bits wide and could hold 0 to 7, but just 0 to 3 are accepted.
    if (((r.flags >> SEASON_F_INDEXSHIFT) & 7) > 3)
        return refuse(SAVE_BADFILE, why, n, "season schedule index %u",
                      (r.flags >> SEASON_F_INDEXSHIFT) & 7);
    // 0xFF marks an entry without a team; any other value must be below SEASON_STANDINGS.
    for (int i = 0; i < 30; i++)
        if (r.userTeams[i] != 0xFF && r.userTeams[i] >= SEASON_STANDINGS)
            return refuse(SAVE_BADFILE, why, n, "season user team %d is %d", i, r.userTeams[i]);
    // A byte with its top bit set is not taken as a team number and skips the range test.
    for (int i = 0; i < 2; i++)
        if (!(r.bestRecord[i] & 0x80) && r.bestRecord[i] >= SEASON_TEAMS)
            return refuse(SAVE_BADFILE, why, n, "season best-record team %d", r.bestRecord[i]);
    if (int rc = checkbracket(r.bracket, "season bracket", why, n); rc != SAVE_OK) return rc;
    // The start of the record holds the schedule in a season, a bracket in series mode and
    // the playoff record in the playoffs.
    if (leaguemode == 1) {
        // Walks the full table rather than stopping at dayCount, so days beyond the season's
        // length must be valid or empty too.
        for (int d = 0; d < SEASON_MAXDAYS; d++)
            for (int s = 0; s < SEASON_SLOTS; s++) {
                const SEASON_Game &g = r.schedule[d][s];
                // An empty slot's team fields carry no meaning, so they are not tested.
                if (SEASON_GameEmpty(g)) continue;
                if (SEASON_GameHome(g) >= SEASON_STANDINGS ||
                    SEASON_GameVisitors(g) >= SEASON_STANDINGS)
                    return refuse(SAVE_BADFILE, why, n, "season day %d slot %d teams %d, %d", d,
                                  s, SEASON_GameHome(g), SEASON_GameVisitors(g));
            }
    } else if (leaguemode == 3) {
        SEASON_Bracket b;
        // The same bytes are seen as a bracket by copying them, which avoids reading the record
        // through a pointer of another type. The record contains a bracket of its own, so the copy
        // cannot run past its end.
        std::memcpy(&b, &r, sizeof b);
        if (int rc = checkbracket(b, "series bracket", why, n); rc != SAVE_OK) return rc;
        if (int rc = checkteamlist(db, LEAGUE_SERIESTEAMLIST, true, "series team list", why, n);
            rc != SAVE_OK)
            return rc;
    } else if (leaguemode == 2) {
        if (int rc =
                checkteamlist(db, LEAGUE_PLAYOFFTEAMLIST, false, "playoff team list", why, n);
            rc != SAVE_OK)
            return rc;
    }
    return SAVE_OK;
}

// The order matters: the league mode is checked before checkseason chooses by it, and the created
// ids before knownid uses them to judge rosters and cards.
int SAVE_CheckDatabase(const LEAGUE_Database *dbp, char *why, size_t n) {
    const LEAGUE_Database &db = *dbp;
    const int leaguemode = db.get8(LEAGUE_Offset(LEAGUE_SETTINGS) + FE_LEAGUEMODE);
    const int gamemode = db.get8(LEAGUE_Offset(LEAGUE_SETTINGS) + FE_GAMEMODE);
    if (leaguemode > 3) return refuse(SAVE_BADFILE, why, n, "settings league mode %d", leaguemode);
    if (gamemode > 5) return refuse(SAVE_BADFILE, why, n, "settings game mode %d", gamemode);

    int32_t created[LEAGUE_CREATED];
    for (int k = 0; k < LEAGUE_CREATED; k++) {
        // Slot k may hold -1 or exactly PLAYERDB_FIRSTCREATED + k. Slot 3, for instance, accepts
        // no id but the first plus 3, so two slots can never share a player.
        created[k] = db.get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k));
        if (created[k] != -1 && created[k] != PLAYERDB_FIRSTCREATED + k)
            return refuse(SAVE_BADFILE, why, n, "created player %d id %d", k, created[k]);
        if (!terminated(db.at(LEAGUE_Offset(LEAGUE_CREATEDNAMES, k))))
            return refuse(SAVE_BADFILE, why, n, "created player %d name has no end", k);
    }
    // The bound is inclusive: teams 0 to 34 make 35 names.
    for (int team = 0; team <= 34; team++)
        if (!terminated(db.at(LEAGUE_ManagerNameOffset(team))))
            return refuse(SAVE_BADFILE, why, n, "manager name of team %d has no end", team);

    for (int team = 0; team < LEAGUE_TEAMS; team++)
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
            // Roster ids are 16-bit and two bytes apart. Reading them as signed turns a stored
            // 0xFFFF into -1, the empty place knownid accepts.
            const int id = db.get<int16_t>(LEAGUE_Offset(LEAGUE_ROSTERS, team) +
                                           int32_t(offsetof(LEAGUE_TeamRoster, ids)) + 2 * slot);
            if (!knownid(id, created))
                return refuse(SAVE_BADFILE, why, n, "roster team %d slot %d id %d", team, slot,
                              id);
        }
    // The inner check writes here and not into why, because its text is then formatted into why,
    // and vsnprintf may not read from the buffer it writes.
    char field[160];
    for (LEAGUE_RegionId region : {LEAGUE_CARDS, LEAGUE_DEFAULTCARDS})
        for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
            LEAGUE_LineupCard c;
            std::memcpy(&c, db.at(LEAGUE_Offset(region, team)), sizeof c);
            if (SAVE_CheckCard(c, created, field, sizeof field) != SAVE_OK)
                return refuse(SAVE_BADFILE, why, n, "%s card of team %d: %s",
                              region == LEAGUE_CARDS ? "lineup" : "default", team, field);
        }
    return checkseason(db, leaguemode, why, n);
}

// ---------------------------------------------------------------------------------------
// The game block

int SAVE_CheckGameBlock(const uint8_t *b, char *why, size_t n) {
    // Every 32-bit field is fetched by offset from the raw bytes, so the caller must pass a whole
    // GAME_Block, which need not be aligned.
    auto word = [&](size_t offset) { return read<int32_t>(b + offset); };
    // The handler is a signed 32-bit word and needs both bounds; the play state is an unsigned
    // byte and needs only the upper one.
    const int32_t handler = word(offsetof(GAME_Block, stateHandler));
    const int play = b[offsetof(GAME_Block, playState)];
    if (handler < 0 || handler >= GAME_STATES || play >= GAME_STATES)
        return refuse(SAVE_BADFILE, why, n, "game block play state %d / %d", handler, play);
    // A team is named by its first actor, so only the start of either half of the actor table, or
    // GAME_NONE, is valid. Any other number would shift the whole team.
    for (size_t at : {offsetof(GAME_Block, fieldingTeam), offsetof(GAME_Block, battingTeam)}) {
        const int32_t first = word(at);
        if (first != GAME_NONE && first != 0 && first != GAME_ACTORS / 2)
            return refuse(SAVE_BADFILE, why, n, "game block team's first actor %d", first);
    }
    // Every actor reference of the play: the holder through the fielder slots and play
    // actors, the play references, the runners and the featured players.
    struct Span {
        size_t from, to;
    };
    // Each span runs from its first member up to, but not including, its second and is read as
    // consecutive 32-bit words. A field added between these members that is no actor reference
    // would be tested as one, and moving a member changes what is covered.
    constexpr Span refs[] = {
        {offsetof(GAME_Block, ballHolder), offsetof(GAME_Block, playState)},
        {offsetof(GAME_Block, playRefs), offsetof(GAME_Block, umpireBlock)},
        {offsetof(GAME_Block, runners), offsetof(GAME_Block, gameStartTicks)},
    };
    for (const Span &s : refs)
        for (size_t at = s.from; at < s.to; at += 4)
            if (word(at) < GAME_NONE || word(at) >= GAME_ACTORS)
                return refuse(SAVE_BADFILE, why, n, "game block actor reference at %zu is %d", at,
                              word(at));
    // This word ends the second span and is tested apart because it counts umpires, not actors. No
    // negative value passes.
    const int32_t umpire = word(offsetof(GAME_Block, umpireBlock));
    if (umpire < 0 || umpire >= GAME_UMPIRES)
        return refuse(SAVE_BADFILE, why, n, "game block umpire reference %d", umpire);
    if (b[offsetof(GAME_Block, stadium)] >= R3D_STADIUMCOUNT)
        return refuse(SAVE_BADFILE, why, n, "game block stadium %d",
                      b[offsetof(GAME_Block, stadium)]);
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < 10; i++) {
            // The two sides lie one after the other, ten bytes each: side 1, place 3 is byte 13.
            // The bytes are unsigned, so the upper bound is enough.
            const int order = b[offsetof(GAME_Block, battingOrder) + size_t(side * 10 + i)];
            if (order >= 10)
                return refuse(SAVE_BADFILE, why, n, "game block side %d batting order %d is %d",
                              side, i, order);
        }
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        // The actor reference is the first word of a controller slot, so stepping by the slot size
        // reaches each one.
        const int32_t actor =
            word(offsetof(GAME_Block, controllers) + size_t(c) * sizeof(CONTROLLER_Slot));
        if (actor < GAME_NONE || actor >= GAME_ACTORS)
            return refuse(SAVE_BADFILE, why, n, "game block controller %d actor %d", c, actor);
    }
    for (int i = 0; i < 4; i++) {
        // Two bytes per side: index 3 is side 1, place 1. 255 means no pitcher place and passes;
        // other values must be roster places.
        const int place = b[offsetof(GAME_Block, bullpen) + size_t(i)];
        if (place != 255 && place >= GAME_ROSTERSLOTS)
            return refuse(SAVE_BADFILE, why, n, "game block side %d warm-up place %d is %d", i / 2,
                          i % 2, place);
    }
    // Everything between customInfield and atbat is treated as signed 32-bit coordinates, each
    // limited to MANAGE_SPOTREACH in both directions. A member of another kind placed there would
    // be tested the same way.
    for (size_t at = offsetof(GAME_Block, customInfield); at < offsetof(GAME_Block, atbat);
         at += 4)
        if (word(at) < -MANAGE_SPOTREACH || word(at) > MANAGE_SPOTREACH)
            return refuse(SAVE_BADFILE, why, n, "game block alignment spot at %zu is %d", at,
                          word(at));
    const uint8_t zone = b[offsetof(GAME_Block, atbat) + offsetof(ATBAT_Globals, pitchZone)];
    if (zone > 16) return refuse(SAVE_BADFILE, why, n, "game block pitch zone %d", zone);
    // Lower versions than GAME_CARRIEDVERSION pass; only a newer one is refused.
    const uint8_t carried = b[offsetof(GAME_Block, carried)];
    if (carried > GAME_CARRIEDVERSION)
        return refuse(SAVE_BADFILE, why, n, "game block carried words of version %d", carried);
    // These two bytes index the league's teams, so the empty value -1 of other team fields is not
    // accepted here.
    const uint8_t *state = b + offsetof(GAME_Block, state);
    for (int side = 0; side < 2; side++)
        if (state[GAME_HOMETEAM + side] >= LEAGUE_TEAMS)
            return refuse(SAVE_BADFILE, why, n, "game state team of side %d is %d", side,
                          state[GAME_HOMETEAM + side]);
    // The length is a count, so a completely full log, equal to GAMELOG_SIZE, passes.
    const int loglength =
        read<uint16_t>(b + offsetof(GAME_Block, eventLog) + offsetof(GAME_EventLog, length));
    if (loglength > GAMELOG_SIZE)
        return refuse(SAVE_BADFILE, why, n, "game block event log length %d", loglength);
    return SAVE_OK;
}

// ---------------------------------------------------------------------------------------
// Whole files

static constexpr char gamesignature[16] = "QVRNPC GAME";
// Bytes after the text are zero in both signature arrays, and the comparisons cover all 16, so a
// file's padding must be NUL as well.
static constexpr char lineupsignature[16] = "QVRNPC LINEUP";

// Goes from the cheapest and most general test to the most detailed. The size comes first because
// every later read relies on it, and the block is examined only after the database has passed.
int SAVE_CheckGameImage(const uint8_t *image, int32_t size, int kind, char *why, size_t n) {
    if (size != SAVE_GAMEFILEBYTES)
        return refuse(SAVE_BADFILE, why, n, "size %d, not %d", size, SAVE_GAMEFILEBYTES);
    const uint32_t stored = read<uint32_t>(image + offsetof(SAVE_GameFile, sum));
    // The sum covers every byte before its own field, so a change in the signature or version is
    // normally reported as a byte sum failure first.
    const uint32_t sum = SAVE_ByteSum(image, offsetof(SAVE_GameFile, sum));
    if (stored != sum) return refuse(SAVE_BADFILE, why, n, "byte sum %08x, not %08x", stored, sum);
    if (std::memcmp(image, gamesignature, sizeof gamesignature) != 0)
        return refuse(SAVE_BADFILE, why, n, "signature");
    const int32_t stored_kind = read<int32_t>(image + offsetof(SAVE_GameFile, kind));
    if (stored_kind != kind)
        return refuse(SAVE_BADFILE, why, n, "kind %d, not %d", stored_kind, kind);
    const uint32_t version = read<uint32_t>(image + offsetof(SAVE_GameFile, version));
    // Versions 258 and 259 are still read for each kind except exhibition, which needs the current
    // version.
    const bool older = version == 258 || version == 259;
    if (version != SAVE_GAMEVERSION && !(older && kind != SAVE_EXHIBITION))
        return refuse(SAVE_BADVERSION, why, n, "version %u", version);

    // The copy takes 466,712 bytes, too much to put on the stack lightly. It is shared by all
    // calls, so this check must not run on two threads at once.
    static LEAGUE_Database db; // scratch copy, aligned for its views
    std::memcpy(&db, image + offsetof(SAVE_GameFile, database), sizeof db);
    char field[200];
    if (SAVE_CheckDatabase(&db, field, sizeof field) != SAVE_OK)
        return refuse(SAVE_BADFILE, why, n, "league database: %s", field);

    const uint8_t *area = image + offsetof(SAVE_GameFile, area);
    // The marker field of an older image is not consulted: such a file is handled as having no
    // snapshot and goes on to the derby or team-byte test.
    const uint32_t marker = older ? 0 : read<uint32_t>(image + offsetof(SAVE_GameFile, marker));
    if (marker == SAVE_SNAPSHOTMARKER) {
        // The snapshot's magic and layout fingerprint must match before its block is read, since
        // the block's offsets mean something only for the same layout.
        if (!REPLAY_CheckSnapshot(area, SAVE_GAMEAREABYTES))
            return refuse(SAVE_BADFILE, why, n, "snapshot: magic or layout fingerprint");
        if (SAVE_CheckGameBlock(area + REPLAY_SNAPBLOCK, field, sizeof field) != SAVE_OK)
            return refuse(SAVE_BADFILE, why, n, "snapshot: %s", field);
    } else if (marker != 0) {
        return refuse(SAVE_BADFILE, why, n, "snapshot marker %08x", marker);
    } else if (kind == SAVE_DERBY) {
        // A derby without a snapshot has its whole block checked, at the same offset as in a
        // snapshot; the other kinds need just two bytes of it.
        if (SAVE_CheckGameBlock(area + REPLAY_SNAPBLOCK, field, sizeof field) != SAVE_OK)
            return refuse(SAVE_BADFILE, why, n, "live region: %s", field);
    } else {
        // Only the two team bytes of the game state are taken from the area.
        const uint8_t *teams =
            area + REPLAY_SNAPBLOCK + offsetof(GAME_Block, state) + GAME_HOMETEAM;
        if (teams[0] >= LEAGUE_TEAMS || teams[1] >= LEAGUE_TEAMS)
            return refuse(SAVE_BADFILE, why, n, "game state teams %d, %d", teams[0], teams[1]);
    }
    return SAVE_OK;
}

// Like the game image, size and sum come first, but here the version is tested before the
// signature, so a wrong version gives SAVE_BADVERSION whatever the signature says. The created
// table comes from the caller and is not checked here.
int SAVE_CheckLineupImage(const uint8_t *image, int32_t size, const int32_t *created, char *why,
                          size_t n) {
    if (size != SAVE_LINEUPFILEBYTES)
        return refuse(SAVE_BADFILE, why, n, "size %d, not %d", size, SAVE_LINEUPFILEBYTES);
    const uint32_t stored = read<uint32_t>(image + offsetof(SAVE_LineupFile, sum));
    const uint32_t sum = SAVE_ByteSum(image, offsetof(SAVE_LineupFile, sum));
    if (stored != sum) return refuse(SAVE_BADFILE, why, n, "byte sum %08x, not %08x", stored, sum);
    const uint32_t version = read<uint32_t>(image + offsetof(SAVE_LineupFile, version));
    if (version != SAVE_LINEUPVERSION) return refuse(SAVE_BADVERSION, why, n, "version %u", version);
    if (std::memcmp(image, lineupsignature, sizeof lineupsignature) != 0)
        return refuse(SAVE_BADFILE, why, n, "signature");
    char field[160];
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        LEAGUE_LineupCard c;
        // Cards follow the 20-byte header without gaps. The 1,820 bytes up to the sum make 52 for
        // each of 35 cards, so team 2 starts at 20 + 104 = 124.
        std::memcpy(&c, image + offsetof(SAVE_LineupFile, cards) + size_t(team) * sizeof c,
                    sizeof c);
        if (SAVE_CheckCard(c, created, field, sizeof field) != SAVE_OK)
            return refuse(SAVE_BADFILE, why, n, "card of team %d: %s", team, field);
    }
    return SAVE_OK;
}

// Judges the packed file by the size it states, before a buffer is filled from it. An empty file
// gets SAVE_READFAILED and not SAVE_BADFILE, so callers can tell the two apart.
int SAVE_CheckReplayStream(const uint8_t *packed, int32_t size, char *why, size_t n) {
    if (size <= 0) return refuse(SAVE_READFAILED, why, n, "empty file");
    // A result of 0 is taken to mean that the bytes are not a valid stream.
    const int32_t stated = BTREE_GetUnpackedSize(packed, size);
    if (stated == 0) return refuse(SAVE_BADFILE, why, n, "not a byte-pair stream");
    // A replay image holds the ring its header names, and only the recorder's ring size is
    // read: the stated size must be that image's.
    if (stated != REPLAY_IMAGERING + REPLAY_RINGBYTES)
        return refuse(SAVE_BADFILE, why, n, "unpacked size %d, not %d", stated,
                      REPLAY_IMAGERING + REPLAY_RINGBYTES);
    return SAVE_OK;
}

int SAVE_CheckReplayImage(const uint8_t *image, int32_t size, char *why, size_t n) {
    if (size < 4) return refuse(SAVE_BADFILE, why, n, "image size %d", size);
    const uint32_t version = read<uint32_t>(image);
    if (version < 514 || version > SAVE_REPLAYVERSION)
        return refuse(SAVE_BADVERSION, why, n, "image version %u", version);
    const int32_t ring = read<int32_t>(image + REPLAY_IMAGEHEADER + offsetof(REPLAY_Buffer, ringSize));
    // Both conditions are needed: the ring must have the recorder's size, and the image must end
    // exactly where that ring ends.
    if (ring != REPLAY_RINGBYTES || size != REPLAY_IMAGERING + ring)
        return refuse(SAVE_BADFILE, why, n, "ring size %d for an image of %d bytes", ring, size);
    // The replay's own header and snapshot checks run before the game block inside the snapshot is
    // read by its offsets.
    if (!REPLAY_CheckReplayImage(image, size))
        return refuse(SAVE_BADFILE, why, n, "replay header or snapshot");
    char field[200];
    // Two offsets add up here: the snapshot within the image, then the block within the snapshot.
    if (SAVE_CheckGameBlock(image + REPLAY_IMAGESNAPSHOT + REPLAY_SNAPBLOCK, field, sizeof field) !=
        SAVE_OK)
        return refuse(SAVE_BADFILE, why, n, "snapshot: %s", field);
    return SAVE_OK;
}

// ---------------------------------------------------------------------------------------
// Small readers of what passed

void SAVE_RestoreRotationOrder(LEAGUE_LineupCard *card, const LEAGUE_LineupCard &previous) {
    // With previous 1,2,3,4 and new 5,1,2,4, place 0 gives 1,5,2,4 and place 1 gives 1,2,5,4.
    // Pitcher 3 is not found, so the newcomer 5 stays in his place, and 4 is already right.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (card->rotation[j] == previous.rotation[i]) {
                // Swapping, rather than assigning, keeps the same four pitchers on the card; only
                // their order changes.
                std::swap(card->rotation[i], card->rotation[j]);
                // Stops at the first match, so place i is filled once even when an id, such as -1,
                // occurs more than once.
                break;
            }
}

void SAVE_CutNames(SAVE_Directory *dir) {
    // Clears index 30, the last of the 31 bytes, so a name that filled the whole entry ends after
    // 30 characters. Shorter names keep their text.
    for (auto &name : dir->names) std::memset(name + SAVE_NAMECHARS, 0, SAVE_NAMEBYTES - SAVE_NAMECHARS);
}
