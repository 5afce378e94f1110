// The movie player: "MAD" movies streamed through the CD streamer, their frames decoded
// ahead into a pool of frame buffers (maddec.h) and presented when the movie clock reaches
// their time, their sound played through the audio streamer's single-file mode, the clock
// slaved to the sound. Frames reach the screen through a YUY2 overlay (method 1), a YUY2
// surface blitted onto the primary (method 0) or conversion to RGB in software (method 2).
//
// Everything runs on the main thread. Every wait for time is a library tick pause, so on
// the manual clock a movie plays in no real time and shows the same frames each run; a
// wait for the stream reader's data does not move the clock.
#pragma once

#include "cdstream.h"

struct DDXSURFACE;

#include <cstdint>

constexpr int MOVIE_BUFFERS = 6;      // the frame pool
constexpr int MOVIE_SOUNDPRELOAD = 8; // sound chunks loaded before the clock starts
constexpr int MOVIE_SKIPAHEAD = 67;   // ms: decoding this close to the clock skips to a key frame
constexpr int MOVIE_DROPAHEAD = 133;  // ms: this close, disposable frames are dropped

// The display methods.
enum : int {
    MOVIE_BLIT = 0,     // a YUY2 surface blitted stretched onto the primary
    MOVIE_OVERLAY = 1,  // a YUY2 overlay keyed to colour 1 on the primary
    MOVIE_SOFTWARE = 2, // conversion to RGB into the display window
};

// The display record.
struct MOVIEDISPLAY {
    int x = 0, y = 0;          // the picture on the screen (the display page's coordinates)
    int width = 0, height = 0; // the movie's picture
    int scaling = 0;           // 0 1:1, 1..3 doubled (drawyuvframe's types)
    int method = MOVIE_SOFTWARE;
    DDXSURFACE *surface = nullptr; // the YUY2 surface
    uint32_t surfaceddraw = 0;     // getddrawcount() when it was made
    int seenserial = 0;            // the display change count at the last frame
    bool fresh = false;            // the surface is new or restored: the overlay is shown again
};
extern MOVIEDISPLAY moviedisplay;

// Plays a movie from the start-up sequence or attract mode: the scaling type from the
// processor's speed, the back page cleared and flipped, the sound system started. Answers
// 1 when a key or a mouse click cut it short (never with escapeignored: then keys and clicks
// are passed over). A missing movie, or one without a
// valid first frame, is skipped with a log line: 0, nothing drawn and no wait.
int MOVIE_Play(const char *path, int escapeignored);
// The player loop; softwaredisplay is set when the software path was used.
int MOVIE_Run(const char *path, int *softwaredisplay, int scaling, int softwareonly);
// The next frame chunk of the stream (other chunks are released at once); STREAM_END when
// the stream has finished.
STREAMCHUNK *MOVIE_NextChunk(CDSTREAM *stream);
// The frame pool and the display; 1 on success (0 when the buffers cannot be had).
int MOVIE_OpenDisplay(int x, int y, int width, int height, int buffers, int scaling,
                      int softwareonly);
void MOVIE_CloseDisplay();
// Presents the last queued frame due at now; 1 when one was presented.
int MOVIE_ShowFrame(int32_t now);
// The movie's time in ms, slaved to the sound's fetch count when the clock runs with sync.
int32_t MOVIE_Clock();
// Starts the clock now; sync: follow the sound, frameduration in ms 16.16.
void MOVIE_StartClock(int sync, uint32_t frameduration);

// The display side (lib/host).
void setupyuvdisplay(int x, int y, int width, int height, int scaling, int softwareonly);
void showmovieframe(const uint32_t *frame);
void freeyuvoverlay();
int getmoviedisplaymode();
// The streamer's count of data chunks fetched; -10 without the sound system, -14 without
// a stream.
int32_t moviesoundclock();

// What a movie did, for tests and tools: reset by each MOVIE_Run.
struct MOVIESTATS {
    int decoded;   // frames decoded
    int shown;     // frames presented
    int dropped;   // disposable frames dropped
    int skipped;   // chunks passed over to reach a key frame
    int bad;       // frames refused by the decoder (another size, no reference, not a frame)
    int synced;    // the clock ran slaved to the sound
    int cutshort;  // a key or a click ended it
    int32_t lasttime; // the presentation time of the last frame shown
};
MOVIESTATS MOVIE_Stats();
// Called after each frame is presented, with its buffer and presentation time (null: none).
using MOVIEFRAMEHOOK = void (*)(const uint32_t *frame, int width, int height, int32_t time);
void MOVIE_SetFrameHook(MOVIEFRAMEHOOK hook);

// Where the clock reads the sound's fetch count (null: moviesoundclock), for tests.
void MOVIE_SetSoundClock(int32_t (*source)());

// The shell's part (source/shell): the two start-up movies, the attract clips by number
// (4 or more: 1 and nothing played; else 1 when cut short) and the audio front's query.
void MOVIE_PlayIntro();
int MOVIE_PlayClip(int index);
int MOVIE_ReturnZero();
