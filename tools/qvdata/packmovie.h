// The movie encoder: RGB pictures into "MAD" frame chunks, and movie files with their
// sound interleaved as the player reads them (movie.h).
//
// Pictures become 7-bit 4:2:0 samples through the inverse of the decoder's colour matrix.
// A key frame ("MADk") opens every second; between, "MADm" frames (the next reference)
// alternate with disposable "MADe" frames. A predicted macroblock is intra, all predicted
// or masked predicted, by a small motion search with an offset per block. Each frame takes
// the quantiser scale that keeps it within its byte budget. The encoder predicts from the
// library decoder's own output, so the decoder sees exactly what the encoder assumed.
#pragma once

#include "streamwrite.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MOVIEENC_Options {
    int width = 320, height = 240; // multiples of 16
    int fps = 15;
    int keyevery = 15;          // frames from key frame to key frame
    int keybudget = 20000;      // bytes of a key frame's chunk
    int predictedbudget = 8000; // bytes of a predicted frame's chunk
    int search = 3;             // motion search range in pixels
};

// A picture: width x height 0x00RRGGBB pixels, rows packed.
using MOVIEENC_Picture = std::vector<uint32_t>;

// The packed 4:2:0 frame buffer of a picture (maddec.h's layout).
std::vector<uint32_t> MOVIEENC_ToYuv(const MOVIEENC_Picture &picture, int width, int height);
// The luma PSNR in dB of a decoded frame against the source frame buffer (99 when equal).
double MOVIEENC_Psnr(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width,
                     int height);

class MOVIEENC_Encoder {
  public:
    explicit MOVIEENC_Encoder(const MOVIEENC_Options &options);
    // The next frame's chunk ("MADk", "MADm" or "MADe" by its place); the frame as the
    // decoder shows it is kept in decoded().
    STREAMWRITE_Chunk Encode(const std::vector<uint32_t> &yuv);
    const std::vector<uint32_t> &decoded() const { return shown; }
    int lastq() const { return lastquant; }

  private:
    std::string encodeframe(const std::vector<uint32_t> &yuv, char kind, int q);
    MOVIEENC_Options opt;
    int frame = 0;
    int qkey = 4, qpred = 4, lastquant = 0;
    std::vector<uint32_t> reference, shown;
    std::vector<std::pair<int, int>> motion; // this frame's vectors, kept across its retries
};

// A whole movie file's chunks: the sound's header and count chunks, then the frames, each
// followed by one data chunk of sound, the sound leading the pictures by lead chunks; the
// end chunk last. samples: mono 16-bit at rate, at least frames x rate / fps of them (the
// rest is cut); false with the reason in error.
bool MOVIEENC_Interleave(const std::vector<STREAMWRITE_Chunk> &frames,
                         const std::vector<int16_t> &samples, int rate, int fps, int lead,
                         std::vector<STREAMWRITE_Chunk> &chunks, std::string &error);

// What the checker found of a movie file.
struct MOVIEENC_Check {
    int frames = 0, keys = 0, sound = 0;
    double minpsnr = 99;
};
// Reads a movie file's bytes: every frame decoded through the library against the
// sources (null: no comparison) within minpsnr dB, the first a key frame, one size
// throughout, one sound data chunk a frame. False with the reason in error.
bool MOVIEENC_CheckFile(const std::string &file, const std::vector<std::vector<uint32_t>> *sources,
                        double minpsnr, MOVIEENC_Check &found, std::string &error);
