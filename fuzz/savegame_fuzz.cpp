// A saved game read from a file: the bytes are laid into a whole file's image (zeros after
// a short input), the byte sum is made right so that the checks behind it are reached, and
// the image is checked for the kind it names. The input leaves out the season statistics,
// which no check reads and which are two thirds of the file: it is the file's bytes before
// them and after them, and the statistics stay zero. An image that passes
// is read the way a load reads it: the suspended game restored, or a derby's live region taken whole, and the
// league's ids looked up in the tables they index.
#include "fuzzreplay.h"
#include "save.h"

#include <cstdlib>

static int playerindex(int id, const int32_t *created) {
    if (id >= 0 && id < PLAYERDB_FILEPLAYERS) return id;
    for (int k = 0; k < LEAGUE_CREATED; k++)
        if (id >= 0 && created[k] == id) return PLAYERDB_FILEPLAYERS + k;
    return -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!ramheapexists()) initram();
    if (size < 24) return 0;
    static auto *image = static_cast<uint8_t *>(std::malloc(SAVE_GAMEFILEBYTES));
    static auto *db = new LEAGUE_Database;
    constexpr size_t cutfrom = offsetof(SAVE_GameFile, database) + LEAGUE_Offset(LEAGUE_BATTING);
    constexpr size_t cutto = offsetof(SAVE_GameFile, database) + LEAGUE_Offset(LEAGUE_CREATEDRATINGS);
    std::memset(image, 0, SAVE_GAMEFILEBYTES);
    std::memcpy(image, data, std::min(size, cutfrom));
    if (size > cutfrom)
        std::memcpy(image + cutto, data + cutfrom,
                    std::min(size - cutfrom, size_t(SAVE_GAMEFILEBYTES) - cutto));
    const uint32_t sum = SAVE_ByteSum(image, offsetof(SAVE_GameFile, sum));
    std::memcpy(image + offsetof(SAVE_GameFile, sum), &sum, 4);
    int32_t kind;
    std::memcpy(&kind, image + offsetof(SAVE_GameFile, kind), 4);
    char why[256];
    if (SAVE_CheckGameImage(image, SAVE_GAMEFILEBYTES, kind, why, sizeof why) != SAVE_OK) return 0;

    // What a load does with it.
    std::memcpy(db, image + offsetof(SAVE_GameFile, database), sizeof *db);
    uint32_t version, marker;
    std::memcpy(&version, image + offsetof(SAVE_GameFile, version), 4);
    std::memcpy(&marker, image + offsetof(SAVE_GameFile, marker), 4);
    const uint8_t *area = image + offsetof(SAVE_GameFile, area);
    if (version == SAVE_GAMEVERSION && marker == SAVE_SNAPSHOTMARKER) {
        if (!REPLAY_RestoreSnapshot(area)) std::abort(); // passed the save's checks, so restores
    } else if (kind == SAVE_DERBY) {
        std::memcpy(&GAME_block, area + REPLAY_SNAPBLOCK, sizeof GAME_block);
    }
    REPLAY_SceneImage scene;
    REPLAY_CaptureScene(&scene);
    if (GAME_ActorAt(GAME_block.batter) == nullptr && GAME_block.batter != GAME_NONE) std::abort();

    // Every id of a roster or a card names a player the tables hold.
    int32_t created[LEAGUE_CREATED];
    for (int k = 0; k < LEAGUE_CREATED; k++)
        created[k] = db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k));
    static uint8_t seen[LEAGUE_PLAYERINDICES];
    for (int team = 0; team < LEAGUE_TEAMS; team++)
        for (int16_t id : db->roster(team).ids)
            if (id != -1) seen[playerindex(id, created)]++; // out of range would trap
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        const LEAGUE_LineupCard &c = db->card(team);
        int16_t byplace[10] = {};
        for (int16_t p : c.order) byplace[p]++;
        for (int i = 0; i < c.rotationSize; i++)
            if (c.rotation[i] != -1) seen[playerindex(c.rotation[i], created)]++;
    }
    return 0;
}
