// Lineup cards: who fields where, the batting order and the starting rotation of each team,
// the card file they start from, and the rotation's upkeep from game to game.
#include "league.h"

#include "fatal.h"
#include "install.h"
#include "loadfile.h"

#include <algorithm>
#include <cstring>

static LEAGUE_LineupCard *workingcard(int team) {
    if (!LEAGUE_db || team < 0 || team >= LEAGUE_CARDTEAMS) return nullptr;
    return &LEAGUE_db->card(team);
}

// A rotation size or index read from a card is kept inside the card's four entries.
static int rotationsize(const LEAGUE_LineupCard &card) {
    return std::clamp<int>(card.rotationSize, 0, 4);
}

int LEAGUE_LoadLineupCardFile(LEAGUE_LineupCard *destination) {
    const char *path = INSTALL_DataPath(LEAGUE_CARDFILE);
    if (!fileexists(path)) {
        REPORTERROR("%s: cannot open the lineup card file\n", path);
        return 0;
    }
    const int32_t size = getfilesize(path);
    if (size != LEAGUE_CARDFILESIZE) {
        REPORTERROR("%s: refused: the file is %d bytes; %d lineup cards take %d\n", path, size,
                    LEAGUE_CARDTEAMS, LEAGUE_CARDFILESIZE);
        return 0;
    }
    LEAGUE_LineupCard cards[LEAGUE_CARDTEAMS];
    if (!loadfileadr(path, cards, LEAGUE_CARDFILESIZE)) {
        REPORTERROR("%s: cannot read the lineup card file\n", path);
        return 0;
    }
    char why[160];
    if (!LEAGUE_CheckLineupCards(reinterpret_cast<const uint8_t *>(cards), LEAGUE_CARDFILESIZE, why,
                                 sizeof why)) {
        REPORTERROR("%s: refused: %s\n", path, why);
        return 0;
    }
    std::memcpy(destination, cards, sizeof cards);
    return 1;
}

int LEAGUE_LoadDefaultLineupCards() {
    if (!LEAGUE_db || !LEAGUE_LoadLineupCardFile(&LEAGUE_db->card(0))) return 0;
    LEAGUE_SaveLineupCardsAsDefault();
    return 1;
}

void LEAGUE_SaveLineupCardsAsDefault() {
    if (!LEAGUE_db) return;
    std::memcpy(LEAGUE_db->at(LEAGUE_Offset(LEAGUE_DEFAULTCARDS)),
                LEAGUE_db->at(LEAGUE_Offset(LEAGUE_CARDS)), size_t(LEAGUE_CARDFILESIZE));
}

void LEAGUE_GetLineupFielders(int team, int32_t fielders[10]) {
    const LEAGUE_LineupCard *card = workingcard(team);
    for (int p = 0; p < 10; p++) fielders[p] = card && p != 1 ? card->fielders[p] : -1;
}

void LEAGUE_SetLineupCard(int team, const int32_t fielders[10], const uint8_t order[9]) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (!card) return;
    for (int p = 0; p < 10; p++) card->fielders[p] = p == 1 ? int16_t(-1) : int16_t(fielders[p]);
    for (int i = 0; i < 9; i++) card->order[i] = order[i];
}

void LEAGUE_SetFielders(const int16_t fielders[10], int team) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (card) std::copy(fielders, fielders + 10, card->fielders);
}

void LEAGUE_GetBattingOrder(int team, uint8_t order[10]) {
    const LEAGUE_LineupCard *card = workingcard(team);
    for (int i = 0; i < 9; i++) order[i] = card ? uint8_t(card->order[i]) : 0;
    order[9] = 9;
    if (!card) return;
    const bool dh = FE_settings.byte(FE_DHRULE) != 0;
    const bool league0 = team <= 13 || team == PLAYERDB_ALLSTARS0;
    const bool league1 = (team >= 14 && team <= 29) || team == PLAYERDB_ALLSTARS1;
    if (!dh && league0) {
        // No designated hitter: the pitcher bats ninth, the batters after him move up.
        const uint8_t *at = std::find(order, order + 9, 1);
        if (at != order + 9) {
            std::rotate(order + (at - order), order + (at - order) + 1, order + 9);
            order[8] = 1;
        }
    } else if (dh && league1) {
        // A designated hitter bats fourth, the batters from fourth place on move down.
        const int at = int(std::find(order, order + 10, 1) - order);
        if (at < 10 && at > 3) {
            std::rotate(order + 3, order + at, order + at + 1);
            order[3] = 1;
        }
    }
}

int LEAGUE_GetRotation(int team, int32_t ids[4], int32_t *count) {
    const LEAGUE_LineupCard *card = workingcard(team);
    const int size = card ? rotationsize(*card) : 0;
    for (int i = 0; i < size; i++) ids[i] = card->rotation[i];
    *count = size;
    return size;
}

void LEAGUE_SetRotation(int team, const int32_t *ids, int count) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (!card) return;
    for (int i = 0; i < std::clamp(count, 0, 4); i++) card->rotation[i] = int16_t(ids[i]);
}

void LEAGUE_SetRotationIds(const int16_t ids[4], int team) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (card) std::copy(ids, ids + 4, card->rotation);
}

// A rotation id is on the roster when one of the slots before the first empty one holds it.
static bool onroster(int team, int id) {
    for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
        const int s = LEAGUE_GetSlotPlayerId(team, slot);
        if (s < 0) return false;
        if (s == id) return true;
    }
    return false;
}

// The first roster pitcher who is not in the rotation, 0 when there is none.
static int sparepitcher(int team, const LEAGUE_LineupCard &card) {
    for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
        const int id = LEAGUE_GetSlotPlayerId(team, slot);
        if (LEAGUE_GetSlotPosition(team, slot) != 1) continue;
        if (std::find(card.rotation, card.rotation + 4, id) == card.rotation + 4) return id;
    }
    return 0;
}

void LEAGUE_ValidateRotation(int team) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (!card) return;
    for (int i = 0; i < 4; i++)
        if (!onroster(team, card->rotation[i]))
            card->rotation[i] = int16_t(sparepitcher(team, *card));
}

int LEAGUE_GetNextStarter(int team) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (!card) return -1;
    LEAGUE_ValidateRotation(team);
    // An index outside the four entries (from a damaged card) starts the rotation afresh.
    if (card->nextStarter < 0 || card->nextStarter >= 4) card->nextStarter = 0;
    return card->rotation[card->nextStarter];
}

void LEAGUE_AdvanceRotation(int team) {
    LEAGUE_LineupCard *card = workingcard(team);
    if (!card) return;
    if (card->nextStarter < 0) {
        card->nextStarter = 0;
        return;
    }
    const int size = rotationsize(*card), at = card->nextStarter;
    if (at >= size) return;
    std::rotate(card->rotation + at, card->rotation + at + 1, card->rotation + size);
}
