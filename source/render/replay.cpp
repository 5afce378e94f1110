// Stand-in for the replay recorder and the snapshot until they are built: a snapshot is
// null (so a quit game leaves nothing suspended), nothing is recorded or played back.
// Calls are counted for tests.
#include "replay.h"

REPLAY_Journal REPLAY_journal{};

uint8_t *REPLAY_GameSnapshot(const char *) {
    REPLAY_journal.snapshots++;
    return nullptr;
}
int REPLAY_RestoreSnapshot(const uint8_t *) { return 0; }
int REPLAY_LoadReplayImage(const uint8_t *) { return 0; }
void REPLAY_StartPlayback() {}
void REPLAY_PlaybackFrame() {}
void REPLAY_RecordTick(int) { REPLAY_journal.recorded++; }
void REPLAY_Reset() {}
void REPLAY_Buffer() {}
void REPLAY_Destroy() { REPLAY_journal.destroyed++; }
