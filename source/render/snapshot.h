// The game snapshot: a game in progress frozen into one block (the game block, the front
// end's settings and manager mode's state) and brought back later, in the same run or
// after a restart; and the replay image, a snapshot with the replay ring it belongs to.
//
// The game block holds no addresses, so nothing is relocated on restore: the two words
// after the tag hold fingerprints of the layouts the snapshot was written with, and a
// snapshot from another layout is refused.
#pragma once

#include <cstdint>

constexpr int32_t REPLAY_SNAPSHOTMAGIC = int32_t(0xdeadfeeb);
constexpr int32_t REPLAY_SNAPSHOTBYTES = 128704;
constexpr int32_t REPLAY_SNAPTAG = 4;     // eight bytes of the caller's tag
constexpr int32_t REPLAY_SNAPLAYOUT = 12; // fingerprint of the game block's layout
constexpr int32_t REPLAY_SNAPFORMAT = 16; // fingerprint of the settings, manager and replay layouts
constexpr int32_t REPLAY_SNAPBLOCK = 20;  // the game block
constexpr int32_t REPLAY_SNAPSETTINGS = 120448;
constexpr int32_t REPLAY_SNAPMANAGER = 128000;
// A suspended game's block goes on past the snapshot with the players' poses as they stood
// (a tag, then 20 joints of four angles for each of the 20 players, 4 umpires and 2 coaches),
// so that a resumed game's motions go on from where they were rather than start over.
constexpr int32_t REPLAY_POSEMAGIC = 0x45534f50; // "POSE"
constexpr int32_t REPLAY_POSEPARTS = 26;
// After the poses, room for what the game's code carries of a put-away game beside its
// block (the fielders' decisions under way); the game fills it and reads it back.
constexpr int32_t REPLAY_PLAYCARRIEDAT = 4 + REPLAY_POSEPARTS * 20 * 4 * 2;
constexpr int32_t REPLAY_PLAYCARRIEDBYTES = 512;
constexpr int32_t REPLAY_POSEBYTES = REPLAY_PLAYCARRIEDAT + REPLAY_PLAYCARRIEDBYTES;
constexpr int32_t REPLAY_SUSPENDEDBYTES = REPLAY_SNAPSHOTBYTES + REPLAY_POSEBYTES;
// 1 when a block of `size` bytes at s carries the poses after its snapshot.
int REPLAY_HasPoses(const uint8_t *s, int32_t size);
// The game's carried area of a suspended game's block, or null when the block has none.
const uint8_t *REPLAY_PlayCarried(const uint8_t *s);
// The replay image: a word for the saving code, the replay header, a snapshot, the ring.
constexpr int32_t REPLAY_IMAGEHEADER = 4;
constexpr int32_t REPLAY_IMAGESNAPSHOT = 976;
constexpr int32_t REPLAY_IMAGERING = 129680;
constexpr int32_t REPLAY_IMAGETOTAL = 231108;

uint32_t REPLAY_LayoutFingerprint();
uint32_t REPLAY_FormatFingerprint();

// A "savegame" block of the live game under the tag (up to 8 bytes); null when there is no
// memory.
uint8_t *REPLAY_SnapshotGame(const char *tag);
// A "savereplay" block of the live game and the current replay ring, its size in *size;
// null without a replay buffer or memory.
uint8_t *REPLAY_BuildReplayImage(const char *tag, int32_t *size);

// Checks that bytes hold a snapshot this program can restore (size, magic, fingerprints).
int REPLAY_CheckSnapshot(const uint8_t *snapshot, int32_t size);
// Checks a whole replay image: its size, its snapshot, and its header's positions against
// its ring. Nothing live is touched, so the saves can check a file before using it.
int REPLAY_CheckReplayImage(const uint8_t *image, int32_t size);

// 1 restored; 0 (nothing changed) for a null pointer or a snapshot that fails its check.
int REPLAY_RestoreSnapshot(const uint8_t *snapshot);
// Restores the image's snapshot and plays its ring in place; 0 (nothing changed) when the
// image fails its check.
int REPLAY_LoadReplayImage(uint8_t *image);
