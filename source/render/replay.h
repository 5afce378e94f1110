// Replays and the game snapshot as the game uses them.
#pragma once

#include <cstdint>

// A snapshot of the game under the tag (at most 8 characters); null when none is made.
uint8_t *REPLAY_GameSnapshot(const char *tag);
int REPLAY_RestoreSnapshot(const uint8_t *snapshot);
int REPLAY_LoadReplayImage(const uint8_t *image);
void REPLAY_StartPlayback();
void REPLAY_PlaybackFrame();
void REPLAY_RecordTick(int ticks);
void REPLAY_Reset();
void REPLAY_Buffer(); // makes the replay buffer ready for a game
void REPLAY_Destroy();

struct REPLAY_Journal {
    int32_t snapshots; // snapshots asked for
    int32_t recorded;  // ticks recorded
    int32_t destroyed;
};
extern REPLAY_Journal REPLAY_journal;
