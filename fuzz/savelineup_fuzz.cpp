// A lineup file read from a file: the bytes laid into a file's image, the byte sum made
// right, the image checked against a league with five created players; the cards of an
// image that passes are taken the way a load takes them (the rotation put back in the
// previous card's order) and their places and ids used as indices.
#include "fuzzcard.h"
#include "fuzzreplay.h"
#include "save.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 20) return 0;
    uint8_t image[SAVE_LINEUPFILEBYTES] = {};
    std::memcpy(image, data, std::min(size, sizeof image));
    const uint32_t sum = SAVE_ByteSum(image, offsetof(SAVE_LineupFile, sum));
    std::memcpy(image + offsetof(SAVE_LineupFile, sum), &sum, 4);
    int32_t created[LEAGUE_CREATED];
    for (int k = 0; k < LEAGUE_CREATED; k++) created[k] = k < 5 ? PLAYERDB_FIRSTCREATED + k : -1;
    char why[256];
    if (SAVE_CheckLineupImage(image, sizeof image, created, why, sizeof why) != SAVE_OK) return 0;
    SAVE_LineupFile file;
    std::memcpy(&file, image, sizeof file);
    static uint8_t seen[PLAYERDB_FIRSTCREATED + LEAGUE_CREATED];
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        LEAGUE_LineupCard card = file.cards[team];
        SAVE_RestoreRotationOrder(&card, file.cards[(team + 1) % LEAGUE_CARDTEAMS]);
        fuzzusecard(card, seen);
    }
    return 0;
}
