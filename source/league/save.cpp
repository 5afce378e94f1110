// Saved games, replays, lineup files, their directories and the suspended game.
//
// Every write goes through savefileadr (a temporary file beside the target, made durable,
// then renamed), so a write cut off at any moment leaves the old file or the new one.
// Every read loads the whole file into a block of its own and checks it there (size, byte
// sum, kind and version, then every value later used as an index); only a file that passed
// is copied over the live league, settings, suspended game or loaded replay.
#include "save.h"

#include "btree.h"
#include "debugprint.h"
#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "install.h"
#include "league.h"
#include "loadfile.h"
#include "mem.h"
#include "playerdb.h"
#include "replay.h"
#include "snapshot.h"

#include <cstdio>
#include <cstring>
#include <iterator>

static uint64_t freespace(const char *folder) { return diskfreespace(folder); }
uint64_t (*SAVE_freeSpace)(const char *folder) = freespace;

namespace {

uint8_t *suspended = nullptr;
uint8_t *loadedreplay = nullptr;
int silentclear = 0;

// The directory of the kind last loaded, and the lineup directory; a buffer that is not
// loaded is read from its file before a name is stored in it.
SAVE_Directory gamedir{};
int gamedirkind = -1;
SAVE_Directory lineupdir{};
bool lineupdirloaded = false;

char lastrefusal[512] = "";
SAVE_Failure lastfailure{};

struct KindInfo {
    const char *directory;
    const char *prefix;
    bool replay;
};

const KindInfo *kindinfo(int kind) {
    static const KindInfo kinds[7] = {
        {"EXHIB.DIR", "EXHI", false},   {"SEASON.DIR", "SEAS", false},
        {"SERIES.DIR", "SERI", false},  {"PLAYOFF.DIR", "PLAY", false},
        {"HRDERBY.DIR", "HRDB", false}, {nullptr, nullptr, false},
        {"REPLAY.DIR", "REPL", true},
    };
    if (kind < 0 || kind > SAVE_REPLAY || !kinds[kind].directory) return nullptr;
    return &kinds[kind];
}

const char *savefolder() { return INSTALL_paths.path[INSTALL_SAVE]; }
const char *replayfolder() { return INSTALL_paths.path[INSTALL_REPLAY]; }
const char *folderof(int kind) { return kind == SAVE_REPLAY ? replayfolder() : savefolder(); }

bool slotok(int slot) { return slot >= 0 && slot < SAVE_SLOTS; }

int fits(int n, size_t size) { return n > 0 && size_t(n) < size; }

// A public operation starts with no failure.
void begin() { lastfailure = SAVE_Failure{}; }

// The file concerned by a failure, and what went wrong with it.
void failed(const char *file, int why, int error = 0) {
    std::snprintf(lastfailure.file, sizeof lastfailure.file, "%s", file);
    lastfailure.why = why;
    lastfailure.error = error;
}

// While the player file's last load failed, the league holds what was made of blank
// players (a season's screens fill in rotations and energies from them): no saved game or
// lineup file is written from it, so a slot saved before keeps its league.
bool playerfilerefused() {
    const char *why = PLAYERDB_LoadFailure();
    if (!why) return false;
    failed(PLAYERDB_FILENAME, SAVE_WHYPLAYERFILE);
    std::snprintf(lastrefusal, sizeof lastrefusal, "no league is written: %s", why);
    debugprintf(nullptr, 0, "SAVE - refused: %s\n", lastrefusal);
    return true;
}

// A file refused by its checks: the failure, and the field that failed for the debug line.
void refused(const char *file, int category, const char *why) {
    failed(file, category);
    std::snprintf(lastrefusal, sizeof lastrefusal, "%s: %s", file, why);
    debugprintf(nullptr, 0, "SAVE - refused %s\n", lastrefusal);
}

// What a check's result code was refused for.
int checkfailure(int rc) { return rc == SAVE_BADVERSION ? SAVE_WHYVERSION : SAVE_WHYDAMAGED; }

// savefileadrquiet, its failure kept with the system's reason.
bool writefile(const char *path, const void *bytes, int32_t size) {
    if (savefileadrquiet(path, bytes, size) == size) return true;
    failed(path, SAVE_WHYWRITE, savefileerror());
    return false;
}

void setname(SAVE_Directory &dir, int slot, const char *name) {
    std::memset(dir.names[slot], 0, SAVE_NAMEBYTES);
    if (name) std::memcpy(dir.names[slot], name, strnlen(name, SAVE_NAMECHARS));
}

constexpr int32_t UNREADABLE = -2;

// The file's size: -1 when there is no such file, UNREADABLE (refused, with the reason) when
// something of that name is there and cannot be read.
int32_t filesize(const char *path) {
    switch (filestatus(path)) {
        case FILE_READABLE: return getfilesize(path);
        case FILE_UNREADABLE:
            refused(path, SAVE_WHYREAD,
                    "it cannot be read (a folder, a pipe or a device, or no access)");
            return UNREADABLE;
        default: return -1;
    }
}

// What a read answers for a file filesize did not find.
int notfound(const char *path, int32_t size) {
    if (size == UNREADABLE) return SAVE_READFAILED;
    failed(path, SAVE_WHYMISSING);
    return SAVE_MISSING;
}

// Reads a directory file into dir: 1 (also for a missing file, which leaves it empty), -1
// for a file of another size or one that cannot be read (dir then empty).
int readdirectory(const char *path, SAVE_Directory &dir) {
    std::memset(&dir, 0, sizeof dir);
    const int32_t size = filesize(path);
    if (size == -1) return SAVE_OK;
    if (size == UNREADABLE) return SAVE_READFAILED;
    if (size != SAVE_DIRECTORYBYTES) {
        refused(path, SAVE_WHYSIZE, "a directory file is not 1240 bytes");
        return SAVE_READFAILED;
    }
    if (!loadfileadrquiet(path, &dir, sizeof dir)) {
        std::memset(&dir, 0, sizeof dir);
        failed(path, SAVE_WHYREAD);
        return SAVE_READFAILED;
    }
    SAVE_CutNames(&dir);
    return SAVE_OK;
}

SAVE_Directory &directoryof(int kind) {
    if (gamedirkind != kind) {
        char path[INSTALL_PATHSIZE + 32];
        if (SAVE_DirectoryPath(kind, path, sizeof path)) readdirectory(path, gamedir);
        gamedirkind = kind;
    }
    return gamedir;
}

SAVE_Directory &lineupdirectory() {
    if (!lineupdirloaded) {
        char path[INSTALL_PATHSIZE + 32];
        if (SAVE_LineupDirectoryPath(path, sizeof path)) readdirectory(path, lineupdir);
        lineupdirloaded = true;
    }
    return lineupdir;
}

// Stores the name and rewrites the directory file; on failure the entry is cleared: -3.
int storename(SAVE_Directory &dir, const char *path, int slot, const char *name) {
    setname(dir, slot, name);
    if (!writefile(path, &dir, int32_t(sizeof dir))) {
        setname(dir, slot, nullptr);
        return SAVE_WRITEFAILED;
    }
    return SAVE_OK;
}

// Makes the folders when missing and clears what a writer killed mid-save left there: its
// temporary file (the file it was replacing is whole, old or new).
void makefolders() {
    createfolder(replayfolder());
    createfolder(savefolder());
    deletetemporaries(replayfolder());
    deletetemporaries(savefolder());
}

bool diskroom(const char *folder) {
    makefolders();
    return SAVE_freeSpace(folder) >= SAVE_MINFREEBYTES;
}

template <typename T = uint8_t> T *block(const char *name, int32_t size) {
    void *p = reservememadr(name, size, defaultheapflags);
    if (p) std::memset(p, 0, size_t(size));
    return static_cast<T *>(p);
}

int writereplay(int slot, const char *name) {
    char path[INSTALL_PATHSIZE + 32], dirpath[INSTALL_PATHSIZE + 32];
    if (!SAVE_SlotPath(SAVE_REPLAY, slot, path, sizeof path) ||
        !SAVE_DirectoryPath(SAVE_REPLAY, dirpath, sizeof dirpath))
        return SAVE_WRITEFAILED;
    int32_t size = 0;
    uint8_t *image = REPLAY_BuildReplayImage("replay", &size);
    if (!image) return SAVE_NOMEMORY;
    const uint32_t version = SAVE_REPLAYVERSION;
    std::memcpy(image, &version, 4);
    const int64_t room = BTREE_PackBound(size);
    auto *packed =
        static_cast<uint8_t *>(reservememadr("packdata", int32_t(room), defaultheapflags));
    if (!packed) {
        releasememadr(image);
        return SAVE_NOMEMORY;
    }
    const int32_t n = BTREE_Pack(image, size, packed, int32_t(room), 0);
    const bool written = n > 0 && writefile(path, packed, n);
    releasememadr(packed);
    releasememadr(image);
    if (n <= 0) return SAVE_NOMEMORY;
    if (!written) return SAVE_WRITEFAILED;
    return storename(directoryof(SAVE_REPLAY), dirpath, slot, name);
}

int readreplay(int slot) {
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_SlotPath(SAVE_REPLAY, slot, path, sizeof path)) return SAVE_READFAILED;
    const int32_t size = filesize(path);
    if (size < 0) return notfound(path, size);
    char why[256];
    if (size == 0) {
        refused(path, SAVE_WHYSIZE, "the file is empty");
        return SAVE_READFAILED;
    }
    auto *packed = static_cast<uint8_t *>(reservememadr("packdata", size, defaultheapflags));
    if (!packed) return SAVE_READFAILED;
    if (!loadfileadrquiet(path, packed, size)) {
        releasememadr(packed);
        failed(path, SAVE_WHYREAD);
        return SAVE_READFAILED;
    }
    if (int rc = SAVE_CheckReplayStream(packed, size, why, sizeof why); rc != SAVE_OK) {
        releasememadr(packed);
        refused(path, checkfailure(rc), why);
        return rc;
    }
    const int32_t unpacked = BTREE_GetUnpackedSize(packed, size);
    auto *image =
        static_cast<uint8_t *>(reservememadr("replayrestore", unpacked, defaultheapflags));
    if (!image) {
        releasememadr(packed);
        return SAVE_READFAILED;
    }
    int rc = SAVE_OK;
    if (BTREE_Unpack(packed, size, image) != unpacked) {
        std::snprintf(why, sizeof why, "the byte-pair stream is damaged");
        rc = SAVE_BADFILE;
    } else {
        rc = SAVE_CheckReplayImage(image, unpacked, why, sizeof why);
    }
    releasememadr(packed);
    if (rc != SAVE_OK) {
        releasememadr(image);
        refused(path, checkfailure(rc), why);
        return rc;
    }
    SAVE_SetLoadedReplay(image);
    return SAVE_OK;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Paths

int SAVE_DirectoryPath(int kind, char *out, size_t size) {
    const KindInfo *k = kindinfo(kind);
    if (!k || !out) return 0;
    return fits(std::snprintf(out, size, "%s/%s", folderof(kind), k->directory), size);
}

int SAVE_SlotPath(int kind, int slot, char *out, size_t size) {
    const KindInfo *k = kindinfo(kind);
    if (!k || !out || !slotok(slot)) return 0;
    return fits(std::snprintf(out, size, "%s/%s%02d.%s", folderof(kind), k->prefix, slot + 1,
                              k->replay ? "SRP" : "SAV"),
                size);
}

int SAVE_LineupDirectoryPath(char *out, size_t size) {
    return out && fits(std::snprintf(out, size, "%s/LINEUP.DIR", savefolder()), size);
}

int SAVE_LineupSlotPath(int slot, char *out, size_t size) {
    if (!out || !slotok(slot)) return 0;
    return fits(std::snprintf(out, size, "%s/LINE%02d.SAV", savefolder(), slot + 1), size);
}

const char *SAVE_LastRefusal() { return lastrefusal; }
const SAVE_Failure &SAVE_LastFailure() { return lastfailure; }

// ---------------------------------------------------------------------------------------
// Saved games

int SAVE_WriteGame(int kind, int slot, const char *name) {
    begin();
    if (!slotok(slot)) return SAVE_BADSLOT;
    if (!kindinfo(kind)) return SAVE_BADKIND;
    if (kind != SAVE_REPLAY && playerfilerefused()) return SAVE_WRITEFAILED;
    if (!diskroom(folderof(kind))) return SAVE_DISKFULL;
    if (kind == SAVE_REPLAY) return writereplay(slot, name);
    char path[INSTALL_PATHSIZE + 32], dirpath[INSTALL_PATHSIZE + 32];
    if (!SAVE_SlotPath(kind, slot, path, sizeof path) ||
        !SAVE_DirectoryPath(kind, dirpath, sizeof dirpath) || !LEAGUE_db)
        return SAVE_WRITEFAILED;
    // A suspended game that carries its players' poses writes them after the image, with
    // their own byte sum; a file without them still loads (the motions start over).
    const bool poses = suspended && REPLAY_HasPoses(suspended, checkedblocksize(suspended));
    const int32_t bytes = SAVE_GAMEFILEBYTES + (poses ? SAVE_POSEEXTRABYTES : 0);
    // A failed allocation keeps the suspended game: the user may still save it later.
    auto *file = block<SAVE_GameFile>("fesavegame", bytes);
    if (!file) return SAVE_NOMEMORY;
    std::memcpy(file->signature, "QVRNPC GAME", 11);
    file->version = SAVE_GAMEVERSION;
    file->kind = kind;
    if (suspended) {
        file->marker = SAVE_SNAPSHOTMARKER;
        std::memcpy(file->area, suspended, SAVE_GAMEAREABYTES);
    } else {
        file->marker = 0;
        std::memcpy(file->area + REPLAY_SNAPBLOCK, &GAME_block, sizeof GAME_block);
    }
    LEAGUE_StoreSettings();
    std::memcpy(&file->database, LEAGUE_db, sizeof file->database);
    file->sum = SAVE_ByteSum(file, offsetof(SAVE_GameFile, sum));
    if (poses) {
        uint8_t *extra = reinterpret_cast<uint8_t *>(file) + SAVE_GAMEFILEBYTES;
        std::memcpy(extra, suspended + REPLAY_SNAPSHOTBYTES, REPLAY_POSEBYTES);
        const uint32_t sum = SAVE_ByteSum(extra, REPLAY_POSEBYTES);
        std::memcpy(extra + REPLAY_POSEBYTES, &sum, 4);
    }
    const bool written = writefile(path, file, bytes);
    releasememadr(file);
    if (!written) return SAVE_WRITEFAILED;
    return storename(directoryof(kind), dirpath, slot, name);
}

int SAVE_ReadGame(int kind, int slot) {
    begin();
    if (!slotok(slot)) return SAVE_BADSLOT;
    if (!kindinfo(kind)) return SAVE_BADKIND;
    if (kind == SAVE_REPLAY) return readreplay(slot);
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_SlotPath(kind, slot, path, sizeof path)) return SAVE_READFAILED;
    const int32_t size = filesize(path);
    if (size < 0) return notfound(path, size);
    if (size != SAVE_GAMEFILEBYTES && size != SAVE_GAMEFILEBYTES + SAVE_POSEEXTRABYTES) {
        refused(path, SAVE_WHYSIZE, "size is not 595448 bytes (or that and the players' poses)");
        return SAVE_BADFILE;
    }
    if (!LEAGUE_db) return SAVE_READFAILED;
    auto *file = block<SAVE_GameFile>("fesavegame", size);
    if (!file) return SAVE_NOMEMORY;
    if (!loadfileadrquiet(path, file, size)) {
        releasememadr(file);
        failed(path, SAVE_WHYREAD);
        return SAVE_READFAILED;
    }
    char why[256];
    const int rc = SAVE_CheckGameImage(reinterpret_cast<const uint8_t *>(file), SAVE_GAMEFILEBYTES,
                                       kind, why, sizeof why);
    if (rc != SAVE_OK) {
        releasememadr(file);
        refused(path, checkfailure(rc), why);
        return rc;
    }
    const uint8_t *extra = reinterpret_cast<const uint8_t *>(file) + SAVE_GAMEFILEBYTES;
    const bool poses = size > SAVE_GAMEFILEBYTES;
    if (poses) {
        uint32_t sum = 0;
        std::memcpy(&sum, extra + REPLAY_POSEBYTES, 4);
        int32_t magic = 0;
        std::memcpy(&magic, extra, 4);
        if (magic != REPLAY_POSEMAGIC || sum != SAVE_ByteSum(extra, REPLAY_POSEBYTES)) {
            releasememadr(file);
            refused(path, SAVE_WHYDAMAGED, "the players' poses after the image fail their check");
            return SAVE_BADFILE;
        }
    }
    // Versions before 260 carry no suspended game.
    const bool marked = file->version == SAVE_GAMEVERSION && file->marker == SAVE_SNAPSHOTMARKER;
    uint8_t *snapshot = nullptr;
    if (marked) {
        snapshot = block("savegame", poses ? REPLAY_SUSPENDEDBYTES : SAVE_GAMEAREABYTES);
        if (!snapshot) {
            releasememadr(file);
            return SAVE_NOMEMORY;
        }
        std::memcpy(snapshot, file->area, SAVE_GAMEAREABYTES);
        if (poses) std::memcpy(snapshot + REPLAY_SNAPSHOTBYTES, extra, REPLAY_POSEBYTES);
    }

    // Everything passed: from here the live state changes.
    std::memcpy(LEAGUE_db, &file->database, sizeof *LEAGUE_db);
    std::memcpy(&FE_settings, &LEAGUE_db->settings(), sizeof FE_settings);
    if (kind == SAVE_DERBY) {
        std::memcpy(&GAME_block, file->area + REPLAY_SNAPBLOCK, sizeof GAME_block);
    } else {
        const uint8_t *teams =
            file->area + REPLAY_SNAPBLOCK + offsetof(GAME_Block, state) + GAME_HOMETEAM;
        GAME_state[GAME_HOMETEAM] = teams[0];
        GAME_state[GAME_HOMETEAM + 1] = teams[1];
    }
    SAVE_SetSuspendedGame(snapshot); // none without the marker
    releasememadr(file);
    return SAVE_OK;
}

int SAVE_WriteReplay(int slot, const char *name) { return SAVE_WriteGame(SAVE_REPLAY, slot, name); }
int SAVE_ReadReplay(int slot) { return SAVE_ReadGame(SAVE_REPLAY, slot); }

int SAVE_IsSlotValid(int kind, int slot) {
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_SlotPath(kind, slot, path, sizeof path)) return 0;
    const int32_t size = filesize(path);
    return kind == SAVE_REPLAY
               ? size >= 2
               : size == SAVE_GAMEFILEBYTES || size == SAVE_GAMEFILEBYTES + SAVE_POSEEXTRABYTES;
}

// ---------------------------------------------------------------------------------------
// Directories

int SAVE_CreateFolders() {
    std::memset(&gamedir, 0, sizeof gamedir);
    std::memset(&lineupdir, 0, sizeof lineupdir);
    gamedirkind = -1;
    lineupdirloaded = false;
    makefolders();
    return SAVE_OK;
}

int SAVE_ClearTemporaries() {
    // The screenshots are written through the same temporary files as the saves.
    char shots[INSTALL_RESULTSIZE] = "";
    if (INSTALL_paths.path[INSTALL_DATA][0])
        std::snprintf(shots, sizeof shots, "%s", INSTALL_DataPath(INSTALL_SHOTFOLDER));
    const char *folders[] = {savefolder(), replayfolder(), INSTALL_paths.path[INSTALL_USER],
                             INSTALL_paths.path[INSTALL_DATA], shots};
    int removed = 0;
    for (size_t i = 0; i < std::size(folders); i++) {
        bool seen = !folders[i][0];
        for (size_t j = 0; j < i && !seen; j++) seen = std::strcmp(folders[i], folders[j]) == 0;
        if (!seen) removed += deletetemporaries(folders[i]);
    }
    return removed;
}

int SAVE_LoadDirectory(int kind, char *out) {
    begin();
    SAVE_CreateFolders();
    if (out) std::memset(out, 0, SAVE_DIRECTORYBYTES);
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_DirectoryPath(kind, path, sizeof path)) return SAVE_READFAILED;
    const int rc = readdirectory(path, gamedir);
    gamedirkind = kind;
    if (out) std::memcpy(out, &gamedir, SAVE_DIRECTORYBYTES);
    return rc;
}

int SAVE_NameSlot(int kind, int slot, const char *name) {
    begin();
    if (!slotok(slot)) return SAVE_BADSLOT;
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_DirectoryPath(kind, path, sizeof path)) return SAVE_BADKIND;
    return storename(directoryof(kind), path, slot, name);
}

int SAVE_DeleteSlot(int kind, int slot) {
    begin();
    if (!slotok(slot)) return SAVE_BADSLOT;
    char path[INSTALL_PATHSIZE + 32], file[INSTALL_PATHSIZE + 32];
    if (!SAVE_DirectoryPath(kind, path, sizeof path) ||
        !SAVE_SlotPath(kind, slot, file, sizeof file))
        return SAVE_BADKIND;
    if (int rc = storename(directoryof(kind), path, slot, nullptr); rc != SAVE_OK) return rc;
    const uint8_t zero = 0;
    return writefile(file, &zero, 1) ? SAVE_OK : SAVE_DELETEFAILED;
}

// ---------------------------------------------------------------------------------------
// Lineup files

static void createdids(int32_t out[LEAGUE_CREATED]) {
    for (int k = 0; k < LEAGUE_CREATED; k++)
        out[k] = LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k));
}

// Reads a lineup file of the right size into file and checks every card: SAVE_OK, the
// refusal (reported by file and field), or failed when the file cannot be read.
static int loadlineup(const char *path, SAVE_LineupFile *file, int rcfailed) {
    if (!loadfileadrquiet(path, file, SAVE_LINEUPFILEBYTES)) {
        failed(path, SAVE_WHYREAD);
        return rcfailed;
    }
    int32_t created[LEAGUE_CREATED];
    createdids(created);
    char why[256];
    const int rc = SAVE_CheckLineupImage(reinterpret_cast<const uint8_t *>(file),
                                         SAVE_LINEUPFILEBYTES, created, why, sizeof why);
    if (rc != SAVE_OK) refused(path, checkfailure(rc), why);
    return rc;
}

int SAVE_WriteLineup(int slot, int team, const char *name) {
    begin();
    if (!slotok(slot) || team < 0 || team >= LEAGUE_CARDTEAMS) return SAVE_BADSLOT;
    if (playerfilerefused()) return SAVE_WRITEFAILED;
    if (!diskroom(savefolder())) return SAVE_DISKFULL;
    char path[INSTALL_PATHSIZE + 32], dirpath[INSTALL_PATHSIZE + 32];
    if (!SAVE_LineupSlotPath(slot, path, sizeof path) ||
        !SAVE_LineupDirectoryPath(dirpath, sizeof dirpath) || !LEAGUE_db)
        return SAVE_WRITEFAILED;
    // A file that is there but cannot be read holds the other teams' cards: it is refused
    // (and reported), never written over with fresh ones.
    const int32_t size = filesize(path);
    if (size == UNREADABLE) return SAVE_WRITEFAILED;
    auto *file = block<SAVE_LineupFile>("felineup", SAVE_LINEUPFILEBYTES);
    if (!file) return SAVE_NOMEMORY;
    if (size == SAVE_LINEUPFILEBYTES) {
        const int rc = loadlineup(path, file, SAVE_WRITEFAILED);
        if (rc != SAVE_OK) {
            releasememadr(file);
            return rc;
        }
        file->cards[team] = LEAGUE_db->card(team);
    } else {
        for (int t = 0; t < LEAGUE_CARDTEAMS; t++) file->cards[t] = LEAGUE_db->card(t);
    }
    std::memset(file->signature, 0, sizeof file->signature);
    std::memcpy(file->signature, "QVRNPC LINEUP", 13);
    file->version = SAVE_LINEUPVERSION;
    file->sum = SAVE_ByteSum(file, offsetof(SAVE_LineupFile, sum));
    const bool written = writefile(path, file, SAVE_LINEUPFILEBYTES);
    releasememadr(file);
    if (!written) return SAVE_WRITEFAILED;
    return storename(lineupdirectory(), dirpath, slot, name);
}

int SAVE_ReadLineup(int slot, int team) {
    begin();
    if (!slotok(slot) || team < 0 || team >= LEAGUE_CARDTEAMS) return SAVE_BADSLOT;
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_LineupSlotPath(slot, path, sizeof path) || !LEAGUE_db) return SAVE_READFAILED;
    const int32_t size = filesize(path);
    if (size < 0) return notfound(path, size);
    if (size != SAVE_LINEUPFILEBYTES) {
        refused(path, SAVE_WHYSIZE, "size is not 1844 bytes");
        return SAVE_BADFILE;
    }
    auto *file = block<SAVE_LineupFile>("lineupcard", SAVE_LINEUPFILEBYTES);
    if (!file) return SAVE_NOMEMORY;
    const int rc = loadlineup(path, file, SAVE_READFAILED);
    if (rc != SAVE_OK) {
        releasememadr(file);
        return rc;
    }
    const LEAGUE_LineupCard previous = LEAGUE_db->card(team);
    LEAGUE_LineupCard card = file->cards[team];
    SAVE_RestoreRotationOrder(&card, previous);
    LEAGUE_db->card(team) = card;
    releasememadr(file);
    return SAVE_OK;
}

int SAVE_IsLineupSlotValid(int slot) {
    char path[INSTALL_PATHSIZE + 32];
    return SAVE_LineupSlotPath(slot, path, sizeof path) && filesize(path) == SAVE_LINEUPFILEBYTES;
}

int SAVE_LoadLineupDirectory(char *out) {
    begin();
    if (out) std::memset(out, 0, SAVE_DIRECTORYBYTES);
    makefolders();
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_LineupDirectoryPath(path, sizeof path)) return SAVE_READFAILED;
    const int rc = readdirectory(path, lineupdir);
    lineupdirloaded = true;
    if (out) std::memcpy(out, &lineupdir, SAVE_DIRECTORYBYTES);
    return rc;
}

int SAVE_NameLineupSlot(int slot, const char *name) {
    begin();
    if (!slotok(slot)) return SAVE_BADSLOT;
    char path[INSTALL_PATHSIZE + 32];
    if (!SAVE_LineupDirectoryPath(path, sizeof path)) return SAVE_WRITEFAILED;
    return storename(lineupdirectory(), path, slot, name);
}

int SAVE_DeleteLineupSlot(int slot) {
    begin();
    if (!slotok(slot)) return SAVE_BADSLOT;
    char path[INSTALL_PATHSIZE + 32], file[INSTALL_PATHSIZE + 32];
    if (!SAVE_LineupDirectoryPath(path, sizeof path) ||
        !SAVE_LineupSlotPath(slot, file, sizeof file))
        return SAVE_WRITEFAILED;
    if (int rc = storename(lineupdirectory(), path, slot, nullptr); rc != SAVE_OK) return rc;
    const uint8_t zero = 0;
    return writefile(file, &zero, 1) ? SAVE_OK : SAVE_DELETEFAILED;
}

// ---------------------------------------------------------------------------------------
// The suspended game, the loaded replay, the silent-clear flag

void SAVE_SetSuspendedGame(uint8_t *snapshot) {
    if (snapshot == suspended) return;
    SAVE_FreeSuspendedGame();
    suspended = snapshot;
}
const uint8_t *SAVE_GetSuspendedGame() { return suspended; }
int SAVE_HasSuspendedGame() { return suspended != nullptr; }
void SAVE_FreeSuspendedGame() {
    if (suspended) releasememadr(suspended);
    suspended = nullptr;
}

uint8_t *SAVE_GetLoadedReplay() { return loadedreplay; }
void SAVE_SetLoadedReplay(uint8_t *image) {
    if (image == loadedreplay) return;
    SAVE_FreeLoadedReplay();
    loadedreplay = image;
}
void SAVE_FreeLoadedReplay() {
    if (loadedreplay) releasememadr(loadedreplay);
    loadedreplay = nullptr;
}

void SAVE_SetSilentClear() { silentclear = 1; }
void SAVE_ResetSilentClear() { silentclear = 0; }
int SAVE_IsSilentClear() { return silentclear; }
