// The data builder's sound encoders: WAV files in and out, IMA ADPCM (mono and stereo,
// memory samples, looped samples and stream chunks), XA-style ADPCM, and the speech codec.
// Every encoder tracks the library's own decoder (sndmix.h), so what it predicts is what
// the game plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// ---- WAV -------------------------------------------------------------------------------

struct WAVSOUND {
    int32_t rate = 22050;
    int32_t channels = 1;
    std::vector<int16_t> samples; // interleaved
    int32_t frames() const {
        return channels ? static_cast<int32_t>(samples.size()) / channels : 0;
    }
};

// Reads a PCM WAV (8 or 16 bits, mono or stereo); 8-bit samples become sample x 256.
// False with the reason in error.
bool WAV_Parse(const std::string &bytes, WAVSOUND &sound, std::string &error);
bool WAV_Load(const std::filesystem::path &file, WAVSOUND &sound, std::string &error);
std::string WAV_Layout(const WAVSOUND &sound); // 16-bit PCM
bool WAV_Save(const std::filesystem::path &file, const WAVSOUND &sound, std::string &error);

// ---- IMA ADPCM ---------------------------------------------------------------------------

struct IMACODER {
    int32_t predictor[2] = {0, 0};
    int32_t index[2] = {0, 0};
};

// Codes for frames of interleaved samples from the coder's state, which moves on: mono
// two codes a byte, high nibble first; stereo one byte a frame, left code high. An odd mono
// count leaves the last low nibble 0.
std::vector<uint8_t> IMA_Encode(const int16_t *samples, int32_t frames, int channels,
                                IMACODER &coder);
// A looped sample: frames [0, loopend) from state 0, the body [loopstart, loopend) coded for
// the state the decoder carries into its repeats (its own state at the loop end).
std::vector<uint8_t> IMA_EncodeLoop(const int16_t *samples, int32_t loopstart, int32_t loopend,
                                    int channels);
// Stream chunk data: the 8-byte header (predictor and step index per channel), then codes.
std::vector<uint8_t> IMA_EncodeChunk(const int16_t *samples, int32_t frames, int channels,
                                     IMACODER &coder);

// ---- XA-style ADPCM -----------------------------------------------------------------------

struct XACODER {
    int16_t s1[2] = {0, 0}, s2[2] = {0, 0}; // the decoder's history per channel
};

// Blocks of 28 frames (the last padded with its final sample): mono 15 bytes, stereo 30.
// Each block gets the filter and shift whose decode comes closest.
std::vector<uint8_t> XA_Encode(const int16_t *samples, int32_t frames, int channels,
                               XACODER &coder);
// Stream chunk data: the 8-byte history header, then blocks; the coder ends with the
// decoder's history after the chunk's last frame.
std::vector<uint8_t> XA_EncodeChunk(const int16_t *samples, int32_t frames, int channels,
                                    XACODER &coder);

// ---- speech codec --------------------------------------------------------------------------

struct SPEECHOPTIONS {
    int grid = 0;      // 1: code every other excitation sample
    int x = 0;         // mode threshold 32 - x
    int a = 0;         // first gain (a + 1) x 8
    int b = 52;        // gain growth 1.04 + 0.001 b
    double rate = 0.3; // weight of bits against error in the excitation choices
};

struct SPEECHSTREAM {
    std::vector<uint8_t> bytes; // one-shot data: header then frames
    std::vector<int16_t> local; // what the decoder's native form gives, frame by frame
    int64_t bits = 0;
};

// One-shot speech data for the frames (padded to whole frames of 432).
SPEECHSTREAM SPEECH_Encode(const int16_t *samples, int32_t frames, const SPEECHOPTIONS &options);
// Stream chunks of framesperchunk frames each: every chunk's data begins with 1 and a header
// (the first) or 0; chunkframes gets each chunk's sample count.
std::vector<std::vector<uint8_t>> SPEECH_EncodeChunks(const int16_t *samples, int32_t frames,
                                                      const SPEECHOPTIONS &options,
                                                      int framesperchunk,
                                                      std::vector<int32_t> &chunkframes,
                                                      std::vector<int16_t> *local = nullptr);
