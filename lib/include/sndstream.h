// The audio streamer: long audio (music, menu loops, the speech bank, movie sound) read by
// the CD streamer (cdstream.h) into its ring of tagged chunks and played through one voice
// whose mixer channel pulls the next data chunk through the fetch hook.
//
// Stream file chunks:
//   "SCHl"  a tagged patch describing the sample (play type 2; tag 27 = data chunks a
//           second); it becomes the stream voice's patch (at most SNDSTREAM_HEADERROOM bytes)
//   "SCCl"  uint32: the number of "SCDl" chunks of this file
//   "SCDl"  uint32 frames, then the sample data (played where the CD streamer put it)
//   "SCLl"  uint32 file offset: the CD streamer reads on from there (a loop)
//   "SCEl"  the end of the file
//
// Queue mode (SNDstreamsetup, music and speech) plays one file after another without a gap
// and restarts the voice when the sample format changes; single-file mode (SNDstreaminit,
// movie sound) plays one file and ends at its "SCEl". State is guarded by the sound lock,
// which is always taken before a stream's lock; the top-up answer may run on the async
// loader's thread under liblock, so nothing here takes liblock under the sound lock.
#pragma once

#include "cdstream.h"
#include "snd.h"

#include <cstdint>

constexpr int32_t SND_EQUEUE = -13;    // stream queue full, or no free CD stream command block
constexpr int32_t SND_ENOSTREAM = -14; // no stream
constexpr int32_t SND_ECHUNK = -15;    // unknown stream chunk

constexpr int SNDSTREAM_HEADERROOM = 92; // bytes of a stream header's patch
constexpr int SNDSTREAM_COUNTRING = 20;  // files whose data chunks are counted
constexpr int SNDSTREAM_MAXFILES = 18;   // files queued plus files started
constexpr int SNDSTREAM_QUEUEPRELOAD = 15;
constexpr int SNDSTREAM_NAMESIZE = 128;

// Streamer states.
enum : uint8_t {
    SNDSTREAM_IDLE = 0,
    SNDSTREAM_PRIMING = 1, // reading chunks before the voice starts
    SNDSTREAM_PLAYING = 2,
    SNDSTREAM_DRAINING = 3, // a file of another format waits until the voice has played out
};

// Single-file mode on a CD stream that is already reading: loads until preload data chunks
// are in or the sound ticks have passed; answers the data chunks loaded.
int32_t SNDstreaminit(CDSTREAM *stream, int32_t preload, int32_t ticks, int32_t buffersize,
                      int32_t keepgoing);
// Single-file mode: starts the voice at the volume (-1: 127); -1 while playing.
int32_t SNDstreamstart(int32_t chunkspersecond, int32_t volume);
// Queue mode on the CD stream, with the play record's volume, pan, bend and effects level.
int32_t SNDstreamsetup(CDSTREAM *stream, const SNDPLAY *play);
// Plays the file from the offset, or queues it behind the files already playing; 0, -13
// when 18 files are queued or started or the CD stream has no free command block.
int32_t SNDstreamplay(const char *name, int32_t offset);
int32_t SNDstreamstop();
// Stops and tears the streamer down (the sound system's stream shutdown hook).
int32_t SNDstreamrestore();
// Data chunks buffered and not yet fetched, less one while the voice replays silence.
int32_t SNDstreamtime();
// SNDstreamtime in milliseconds.
int32_t SNDstreambuftime();
// The top-up answer: signals the file I/O coordinator once the milliseconds are buffered,
// the reader waits for room or the reader is idle.
void SNDstreamsetbuftime(int32_t milliseconds);
int32_t SNDstreamvol(int32_t volume);
// Ramps the stream's volume to the value (0..127) over the ticks; the stream goes on.
int32_t SNDstreamautovol(int32_t ticks, int32_t volume);
int32_t SNDstreamgetvol();
// "SCEl" chunks seen.
int32_t SNDstreamendcount();

// The service (a system task, interval 0) and the mixer's fetch hook.
int iSNDstreamservice(int argument, int32_t late);
int iSNDstreamfetch(const void **data, int32_t *frames, int32_t *bytes);
// The streamer's state, for tests and tools.
uint8_t iSNDstreamstate();

// The crowd ambience's volume (0..127) and its fade-out over the ticks.
void SNDcrowdvol(int32_t volume);
void SNDcrowdfadeout(int ticks);
