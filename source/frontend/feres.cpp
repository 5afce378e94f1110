// Shared screen resources.
#include "feres.h"

#include "big.h"
#include "debugprint.h"
#include "drawwindow.h"
#include "fe.h"
#include "feleaders.h"
#include "festats.h"
#include "fewidget.h"
#include "font.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "league.h"
#include "loadfile.h"
#include "mem.h"
#include "shape.h"
#include "stats.h"
#include "zone.h"

#include <cstdio>
#include <cstring>

// Serves the screens with pictures, set-up values and team rankings. Pictures are found inside a
// loaded archive or bank and are not copied, so the block must stay loaded for as long as its
// picture is used. The set-up functions read and write the game's own state, and the rankings go
// from roster statistics to category sums and from there to places. Photographs are loaded one
// bank to a slot, and a load that fails is tried again after another slot's bank has been
// released.
const char *const FERES_teamNicknames[FERES_NICKNAMES] = {
#include "teamnicknames.inc"
    "ALL-STARS  A.L.", "ALL-STARS  N.L.", "VX DREAMTEAM", "FREE AGENT", "FREE AGENT",
};

const char *const FERES_lineScoreNames[FERES_LINENAMES] = {
#include "teamlinenames.inc"
};

namespace {

// Held between calls because the mouse pointer's shape lies inside it.
void *commonArchive = nullptr;

// Without a back page of some width the pictures are still looked up, so a missing one is
// reported, but nothing is drawn.
bool graphicsUp() { return backpage.id == WINDOW_TAG && backpage.width > 0; }

// One of the three full-screen pictures of zscreen.big.
void showPicture(const char *entry, const char *picture) {
    void *archive = FERES_LoadArchive(INSTALL_SupportPath("zscreen.big"));
    if (!archive) {
        std::printf("Quorvane: %s is missing; the %s picture is not shown\n",
                    INSTALL_SupportPath("zscreen.big"), entry);
        return;
    }
    const void *bank = FERES_FindArchiveEntry(archive, entry);
    const SHAPEHEADER *shape = bank ? getshapename(bank, picture) : nullptr;
    if (!shape) {
        std::printf("Quorvane: zscreen.big has no picture %s in %s\n", picture, entry);
    } else if (graphicsUp() && backwindow()) {
        // Drawn into the back page and then flipped into view. The shape lies in the archive, so
        // the release has to come after this.
        putshape(shape, 0, 0);
        nullwindow();
        pageflip();
    }
    releasememadr(archive);
}


} // namespace

void *FERES_LoadArchive(const char *path) { return loadfilequiet(path, 1); }

const void *FERES_FindArchiveEntry(const void *archive, const char *name) {
    if (!archive || !name) return nullptr;
    // Works on a copy, as the caller's name is const. For "title.psh" the dot is at 5, and ".fsh"
    // is written there with 251 bytes of room.
    char copy[256];
    std::snprintf(copy, sizeof copy, "%s", name);
    char *dot = std::strchr(copy, '.');
    if (dot && std::strstr(copy, ".psh"))
        std::snprintf(dot, sizeof copy - size_t(dot - copy), ".fsh");
    else if (dot && std::strstr(copy, ".pfn"))
        std::snprintf(dot, sizeof copy - size_t(dot - copy), ".ffn");
    return findbigentryadr(archive, copy);
}

int FERES_FindShapes(const void *bank, const char *names, FERES_ShapeRecord *records) {
    // One to three characters left over at the end of the names are ignored.
    const int count = int(std::strlen(names) / 4);
    int found = 0;
    for (int i = 0; i < count; i++) {
        char name[5] = {};
        std::memcpy(name, names + 4 * i, 4);
        records[i].x = records[i].y = 0;
        records[i].shape = bank ? getshapename(bank, name) : nullptr;
        // The record that failed keeps a null shape and zero offsets; the records after it are not
        // written.
        if (!records[i].shape) break;
        const uint32_t p = records[i].shape->position;
        // Shifting the 12-bit field to the top of the word and back copies its sign bit down:
        // 0xFFF gives -1, 0x005 gives 5.
        records[i].x = int32_t(p << 20) >> 20;         // bits 0-11, signed
        records[i].y = int32_t((p >> 16) << 20) >> 20; // bits 16-27, signed
        found++;
    }
    return found;
}

void FERES_LoadCommonResources() {
    // Loaded once and kept. After a failed load the pointer is still null, so the next call tries
    // again.
    if (!commonArchive) {
        commonArchive = FERES_LoadArchive(INSTALL_FrontEndPath("zmisc.big"));
        if (!commonArchive) {
            std::printf("Quorvane: %s is missing; the menus draw no mouse pointer\n",
                        INSTALL_FrontEndPath("zmisc.big"));
        } else {
            const void *bank = FERES_FindArchiveEntry(commonArchive, "mouse.fsh");
            const SHAPEHEADER *pointer = bank ? getshapename(bank, "mous") : nullptr;
            if (!pointer)
                std::printf("Quorvane: zmisc.big has no mouse pointer (mouse.fsh, mous)\n");
            FE_SetPointerShape(pointer);
        }
    }
    // The captions' leader marks from last year's figures, and the games the set-up teams
    // have played, refreshed each time the menus come up.
    FELEADERS_FillLeaderMarks(1);
}

void FERES_FreeCommonResources() {
    // The pointer's shape lies in the archive, so it is taken away before the archive is released.
    FE_SetPointerShape(nullptr);
    if (commonArchive) releasememadr(commonArchive);
    commonArchive = nullptr;
    setfont(systemfont());
}

void FERES_ShowLegalPicture() { showPicture("Legal.fsh", "legl"); }
void FERES_ShowTitlePicture() { showPicture("title.fsh", "titl"); }
void FERES_ShowLoadingPicture() { showPicture("loading.fsh", "load"); }

// Index 1 is the second team; every other index reads the first.
int FERES_GetSetupTeam(int index) { return GAME_state[GAME_HOMETEAM + (index == 1 ? 1 : 0)]; }

// Written to both the game state and the front end's settings, so that the two agree; the team is
// stored as one byte.
void FERES_SetSetupTeam(int index, int team) {
    GAME_state[GAME_HOMETEAM + (index == 1 ? 1 : 0)] = uint8_t(team);
    FE_settings.byte(index == 1 ? FE_SETUPTEAM1 : FE_SETUPTEAM0) = uint8_t(team);
}

// A controller number outside 0..7 gives 2.
int FERES_GetControllerSide(int controller) {
    return controller >= 0 && controller < 8 ? GAME_state[GAME_CONTROLLERSIDES + controller] : 2;
}

int FERES_GetSetupStadium() { return GAME_block.stadium; }
void FERES_SetSetupStadium(int stadium) { GAME_block.stadium = uint8_t(stadium); }

int FERES_StadiumOfTeam(int team) { return team == 30 || team == 31 ? 15 : team; }
// Every number not named here gives 1, so 12 and 30 give 0 while 14 and 31 give 1.
int FERES_LeagueOfTeam(int team) { return (team >= 0 && team <= 13) || team == 30 ? 0 : 1; }

// Adds up each roster slot's share. A slot at position 1 counts toward pitching alone; the others
// feed batting, power, fielding and running.
void FERES_TeamCategorySums(int32_t sums[FERES_RANKTEAMS][FERES_CATEGORIES]) {
    std::memset(sums, 0, sizeof(int32_t) * FERES_RANKTEAMS * FERES_CATEGORIES);
    for (int team = 0; team < FERES_RANKTEAMS; team++) {
        const int n = LEAGUE_GetRosterCount(team);
        for (int slot = 0; slot < n; slot++) {
            PLAYERDB_PlayerRatings ratings{};
            LEAGUE_GetPlayerRatings(team, slot, &ratings);
            STATS_BatterBlock batting{};
            LEAGUE_GetBatterStats(team, slot, &batting, 1);
            if (LEAGUE_GetSlotPosition(team, slot) == 1) {
                STATS_PitcherBlock pitching{};
                LEAGUE_GetPitcherStats(team, slot, &pitching, 1);
                const int64_t outs = STATS_GetPitcherStat(pitching, STATS_OUTS, 14);
                // A pitcher with 486 outs or fewer adds nothing, which also keeps the division
                // below from meeting a zero.
                if (outs > 486) {
                    const int64_t earned = STATS_GetPitcherStat(pitching, STATS_EARNEDRUNS, 14);
                    // The ratio is held with 16 fraction bits and cut, not rounded: 90 earned runs
                    // in 600 outs give 9830, then 14 after scaling by 100, so 986 is added.
                    const int64_t r = (earned * 65536) / outs;
                    sums[team][FERES_PITCHING] += int32_t(1000 - ((r * 100) >> 16));
                }
                continue;
            }
            auto stat = [&](int id) { return int64_t(STATS_GetBatterStat(batting, id, 0)); };
            const int64_t atbats = stat(STATS_ATBATS);
            if (atbats > 36) {
                const int64_t on = stat(STATS_SINGLES) + stat(STATS_DOUBLES) +
                                   stat(STATS_TRIPLES) + stat(STATS_HOMERUNS) + stat(STATS_WALKS);
                const int64_t chances = atbats + stat(STATS_WALKS) + stat(STATS_SACRIFICES);
                // Times on base per thousand chances: 200 of 555 adds 360. Batters with 36 at-bats
                // or fewer are left out here but still count in the categories below.
                if (chances > 0) sums[team][FERES_BATTING] += int32_t(1000 * on / chances);
            }
            sums[team][FERES_POWER] += int32_t(stat(STATS_HOMERUNS));
            int32_t fielding = 0;
            char text[16];
            // Called for the number it leaves in fielding; the text is not used.
            FESTATS_FormatStat(text, 59, &batting, nullptr, &ratings, &fielding, 0);
            sums[team][FERES_FIELDING] += fielding;
            sums[team][FERES_RUNNING] += int32_t(stat(STATS_STOLENBASES) + stat(STATS_TRIPLES));
        }
        const auto *nick = reinterpret_cast<const unsigned char *>(FERES_teamNicknames[team]);
        // Each letter is read only if the one before it was not the terminator, so a short
        // nickname is not read past its end.
        const int c0 = nick[0], c1 = c0 ? nick[1] : 0, c2 = c1 ? nick[2] : 0;
        sums[team][FERES_ALPHABETICAL] =
            900000 - (c0 - 64) * 10000 - (c1 - 64) * 500 - (c2 - 64) * 10;
    }
}

void FERES_ComputeTeamRankings(int32_t ranks[FERES_RANKTEAMS][FERES_CATEGORIES]) {
    int32_t sums[FERES_RANKTEAMS][FERES_CATEGORIES];
    FERES_TeamCategorySums(sums);
    for (int t = 0; t < FERES_RANKTEAMS; t++)
        for (int c = 0; c < FERES_CATEGORIES; c++) ranks[t][c] = -1;
    int32_t values[FERES_RANKTEAMS], places[FERES_RANKTEAMS];
    // Ranks whatever values holds at the time, so values must be filled for all 32 teams before
    // each call.
    auto rank = [&](int category) {
        FESTATS_SortLeagueValues(FERES_RANKTEAMS, values, places, 0);
        for (int t = 0; t < FERES_RANKTEAMS; t++) ranks[t][category] = places[t];
    };
    for (int c = 0; c < FERES_CATEGORIES; c++) {
        // The overall places are built from the places of other categories, so they have to wait
        // until this loop is done.
        if (c == FERES_OVERALL) continue;
        for (int t = 0; t < FERES_RANKTEAMS; t++) values[t] = sums[t][c];
        rank(c);
    }
    for (int t = 0; t < FERES_RANKTEAMS; t++) {
        values[t] = 0;
        // A place p is worth 32 - p points: places 0, 3, 10, 1 and 5 give 32 + 29 + 22 + 31 + 27 =
        // 141. The alphabetical place does not count.
        for (int c = FERES_PITCHING; c <= FERES_RUNNING; c++) values[t] += 32 - ranks[t][c];
    }
    rank(FERES_OVERALL);
}

// The name needs room for 16 bytes. The remainders keep the digits to a fixed width, so the
// picture's name is the first four characters in both forms.
void FERES_PictureFileName(char *name, int number) {
    if (number < 0)
        name[0] = 0;
    else if (number < 825)
        std::snprintf(name, 16, "%03da.fsh", number % 1000);
    else
        std::snprintf(name, 16, "%04d.fsh", number % 10000);
}

int FERES_LoadPlayerPicture(void **bank, const void **picture, int *kind, int team, int slot) {
    char archive[INSTALL_RESULTSIZE];
    std::snprintf(archive, sizeof archive, "%s", INSTALL_PhotoPath("zpicts.big"));
    // Makes the photograph archive current before the load below asks for a file by its bare name.
    if (archive[0]) setbig(archive);
    const int number = LEAGUE_GetSlotPictureId(team, slot);
    const int pictureKind = LEAGUE_GetSlotPictureKind(team, slot);
    if (kind) *kind = pictureKind;
    char file[16];
    FERES_PictureFileName(file, number);
    *bank = nullptr;
    if (pictureKind == 0 && file[0] && archive[0]) {
        const char *names[1] = {file};
        void *blocks[1] = {nullptr};
        scatterloadquiet(1, names, blocks, 0);
        *bank = blocks[0];
        if (!*bank) {
            // A missing photograph gets the silhouette; a heap too full for a small block
            // is out of memory, and the caller frees photographs before trying again.
            void *check = reservememadr("ERROR CHECK", 15000, 0);
            if (!check) return 1;
            releasememadr(check);
        }
    }
    // Five zeroed bytes, so the four characters copied in are always terminated.
    char name[5] = {};
    if (*bank) {
        std::memcpy(name, file, 4);
    } else {
        *bank = loadfilequiet("zsilowet.fsh", 0);
        if (!*bank) return 1;
        std::memcpy(name, "slwt", 4);
    }
    if (picture) *picture = getshapename(*bank, name);
    return 0;
}

// Each failed round releases one other bank, so the loop ends after at most n loads. Pictures
// taken from other slots lie in those banks and may be gone after this call.
int FE_LoadPictureSlot(void **slots, const void **picture, int team, int slot, int i, int n) {
    if (!slots || n <= 0 || i < 0 || i >= n) return 1;
    for (;;) {
        slots[i] = nullptr;
        const int result = FERES_LoadPlayerPicture(&slots[i], picture, nullptr, team, slot);
        if (result == 0) return 0;
        int freed = -1;
        for (int k = 0; k < n && freed < 0; k++) {
            // With i = 1 and n = 6 the search runs 4, 5, 0, 1, 2, 3, so the slots half way round
            // go first. Slot i itself is empty at this point and is passed over.
            const int s = (i + n / 2 + k) % n;
            if (slots[s]) freed = s;
        }
        if (freed < 0) return result;
        releasememadr(slots[freed]);
        slots[freed] = nullptr;
    }
}

void FE_FreePictureSlots(void **slots, int n) {
    for (int s = 0; s < n; s++) {
        if (slots[s]) releasememadr(slots[s]);
        slots[s] = nullptr;
    }
}

void FE_ShowPhotograph(const char *name, const void *picture) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    if (!n || n->kind != FE_SHAPE) return;
    // The node keeps the pointer, so the bank has to stay loaded while the photograph is shown.
    n->shape = picture;
    n->redrawMark = 1;
}
