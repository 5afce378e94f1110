// The audio stream writer: the chunks of an audio stream file as the audio streamer reads
// them (sndstream.h), for samples coded as 16-bit PCM, IMA ADPCM, XA-style ADPCM or the
// speech codec. The file bytes are the stream-file writer's layout (streamwrite.h).
#pragma once

#include "streamwrite.h"

#include <cstdint>
#include <string>
#include <vector>

struct ASTREAMFORMAT {
    int32_t rate = 22050;
    int32_t channels = 2;
    int32_t compression = 7; // 0 PCM, 2 IMA, 7 XA, 8 speech (mono)
    int32_t cps = 10;        // data chunks a second (the header's tag 27)
};

// The "SCHl" payload: a tagged patch of play type 2, at a priority no sound steals, with the
// stream's sample description (length 0: the data comes chunk by chunk) and its chunks a
// second; at most 92 bytes.
std::string ASTREAM_Header(const ASTREAMFORMAT &format);
// The bytes a data chunk's payload needs for frames in the format (frame count
// included); -1 for the speech codec, whose size varies.
int64_t ASTREAM_DataBytes(const ASTREAMFORMAT &format, int64_t frames);
// A file's chunks: the header, the data chunk count, the data chunks of rate / cps frames
// each (speech: whole speech frames), then a loop chunk back to the first data chunk when
// loop is set, else the end chunk. False with the reason in error for a format the
// streamer cannot play.
bool ASTREAM_Chunks(const ASTREAMFORMAT &format, const std::vector<int16_t> &samples, bool loop,
                    std::vector<STREAMWRITE_Chunk> &chunks, std::string &error);
// The file bytes of the chunks.
std::string ASTREAM_Bytes(const std::vector<STREAMWRITE_Chunk> &chunks);
// The offset of the first data chunk in the file of the chunks (the loop target).
int32_t ASTREAM_FirstData(const std::vector<STREAMWRITE_Chunk> &chunks);
