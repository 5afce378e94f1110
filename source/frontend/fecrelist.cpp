// The created players' file and the state the list and create screens share.
#include "fecrelist.h"

#include "debugprint.h"
#include "install.h"
#include "league.h"
#include "loadfile.h"

#include <cstdio>
#include <cstring>

int32_t FECREATE_listMode = 0;
int32_t FECREATE_editMode = 0;
int32_t FECREATE_editSlot = 0;
char FECREATE_editName[FECREATE_NAMEBYTES] = {};

namespace {

debugchannel createchannel = {0};

void datapath(char *out, size_t size) {
    std::snprintf(out, size, "%s", INSTALL_DataPath(FECREATE_FILENAME));
}

} // namespace

void FECREATE_SetListMode(int mode) { FECREATE_listMode = mode; }

int FECREATE_IsListFull() {
    if (!LEAGUE_db) return 1;
    for (int k = 0; k < FECREATE_PLAYERS; k++)
        if (LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k)) == -1) return 0;
    return 1;
}

void FECREATE_GatherPlayers(FECREATE_PlayersFile *out) {
    *out = {};
    if (!LEAGUE_db) return;
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        out->ratings[k] = LEAGUE_db->createdRatings(k);
        out->pitchers[k] = LEAGUE_db->createdPitcher(k);
        std::memcpy(out->names[k], LEAGUE_db->createdName(k), FECREATE_NAMEBYTES);
        out->names[k][FECREATE_NAMEBYTES - 1] = 0;
        out->states[k] = LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k));
        out->ids[k] = LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k));
    }
}

int FECREATE_SavePlayers() {
    FECREATE_PlayersFile f;
    FECREATE_GatherPlayers(&f);
    char path[INSTALL_RESULTSIZE];
    datapath(path, sizeof path);
    if (savefileadrquiet(path, &f, FECREATE_FILESIZE) == FECREATE_FILESIZE) return 1;
    debugprintf(&createchannel, 0, "[FE] the created players could not be written to %s\n", path);
    return 0;
}

int FECREATE_PlayersFileReady() {
    char path[INSTALL_RESULTSIZE];
    datapath(path, sizeof path);
    return fileexists(path) && getfilesize(path) == FECREATE_FILESIZE;
}

int FECREATE_LoadPlayers() {
    if (!LEAGUE_db) return 0;
    char path[INSTALL_RESULTSIZE];
    datapath(path, sizeof path);
    // One byte more than the file may hold, so that a longer file is seen as one.
    static uint8_t buffer[FECREATE_FILESIZE + 1];
    const bool read = loadfileadrquiet(path, buffer, sizeof buffer) != nullptr;
    const int32_t size = read ? getfilesize(path) : 0;
    FECREATE_PlayersFile f;
    char why[96];
    if (!read || !FECREATE_DecodePlayers(buffer, size, &f, why, sizeof why)) {
        debugprintf(&createchannel, 0, "[FE] %s is refused: %s\n", path, read ? why : "unreadable");
        return 0;
    }
    LEAGUE_ResetRosters();
    LEAGUE_LoadDefaultLineupCards();
    LEAGUE_TeamRoster *team = LEAGUE_GetCreatedPlayersTeam();
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        LEAGUE_db->createdRatings(k) = f.ratings[k];
        LEAGUE_db->createdPitcher(k) = f.pitchers[k];
        std::memcpy(LEAGUE_db->createdName(k), f.names[k], FECREATE_NAMEBYTES);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), f.states[k]);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), f.ids[k]);
        if (team && k < LEAGUE_SLOTS) team->ids[k] = int16_t(f.ids[k]);
    }
    if (FECREATE_listMode == 0) FECREATE_listMode = 1;
    return 1;
}
