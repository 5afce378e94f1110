// The audio stream writer (see packstream.h).
#include "packstream.h"

#include "sndcodec.h"

#include <algorithm>

namespace {

// Builds an audio stream file in memory. ASTREAM_Chunks checks the format, codes the samples into
// data chunks, then places the header and chunk count before them and a loop or end chunk after.
// ASTREAM_Bytes joins the result into file bytes, and ASTREAM_FirstData measures the same layout
// to find the loop target, so both must agree on the 8 bytes in front of each payload. Chunk
// fields are little-endian, while the values of the header's tags are big-endian.
void le32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; i++) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// A parameter tag with its value in as few big-endian bytes as keep its sign.
void tag(std::string &s, int t, int32_t v) {
    // The length is 1, 2 or 4, never 3: 22050 takes the two bytes 0x56 0x22, while 48000 is above
    // 32767 and takes four.
    int len = 4;
    if (v >= -128 && v <= 127)
        len = 1;
    else if (v >= -32768 && v <= 32767)
        len = 2;
    s += static_cast<char>(t);
    s += static_cast<char>(len);
    for (int i = len - 1; i >= 0; i--) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

std::string frames32(int32_t frames) {
    std::string s;
    le32(s, static_cast<uint32_t>(frames));
    return s;
}

} // namespace

std::string ASTREAM_Header(const ASTREAMFORMAT &f) {
    std::string s = {'P', 'T', 0, 0};
    tag(s, 0, 2);      // play type: stream
    tag(s, 6, 127);    // priority: 102 and above is never stolen, since the streamer plays
                       // its whole stream through one voice and has no way to win it back
    tag(s, 27, f.cps); // data chunks a second
    s += static_cast<char>(253);
    tag(s, 129, 16);
    tag(s, 130, f.channels);
    tag(s, 131, f.compression);
    tag(s, 132, f.rate);
    tag(s, 133, 0);
    tag(s, 136, 0); // no sample data of its own: it comes chunk by chunk
    // Written by hand because tag would shorten a zero to one byte, and this field keeps all four.
    s += static_cast<char>(138);
    s += static_cast<char>(4);
    s.append(4, '\0');
    s += static_cast<char>(255);
    // Whole words, so the data chunks after the header stay aligned in the reader's ring.
    s.resize((s.size() + 3) / 4 * 4, '\0');
    return s;
}

int64_t ASTREAM_DataBytes(const ASTREAMFORMAT &f, int64_t frames) {
    const int64_t ch = f.channels == 2 ? 2 : 1;
    switch (f.compression) {
        case 0: return 4 + frames * ch * 2;
        // IMA packs two samples to a byte: a stereo frame fills one, and an odd mono count rounds
        // up.
        case 2: return 4 + 8 + (ch == 2 ? frames : (frames + 1) / 2);
        // XA codes 28 samples in 15 bytes per channel and rounds up to whole blocks: 2205 stereo
        // frames need 79 blocks a channel, so 12 + 2370 = 2382 bytes.
        case 7: return 4 + 8 + (frames + 27) / 28 * 15 * ch;
        default: return -1;
    }
}

bool ASTREAM_Chunks(const ASTREAMFORMAT &f, const std::vector<int16_t> &samples, bool loop,
                    std::vector<STREAMWRITE_Chunk> &chunks, std::string &error) {
    chunks.clear();
    // The comma sets the reason and then returns false. A refused format leaves chunks empty.
    if (f.channels != 1 && f.channels != 2) return error = "1 or 2 channels", false;
    if (f.rate < 8000 || f.rate > 48000) return error = "rate 8000..48000", false;
    if (f.cps < 1 || f.cps > 127) return error = "1..127 data chunks a second", false;
    if (f.compression != 0 && f.compression != 2 && f.compression != 7 && f.compression != 8)
        return error = "PCM, IMA, XA or speech", false;
    if (f.compression == 8 && f.channels != 1) return error = "speech is mono", false;
    const int32_t frames = static_cast<int32_t>(samples.size()) / f.channels;
    if (frames < 1) return error = "no samples", false;
    std::vector<STREAMWRITE_Chunk> data;
    if (f.compression == 8) {
        // Whole speech frames only, rounded down: 22050 / 10 / 432 gives 5, so a chunk holds 2160
        // samples rather than 2205.
        const int per = std::max(1, f.rate / f.cps / 432);
        std::vector<int32_t> counts;
        const auto coded =
            SPEECH_EncodeChunks(samples.data(), frames, SPEECHOPTIONS{}, per, counts);
        for (size_t i = 0; i < coded.size(); i++)
            data.push_back(
                {"SCDl", frames32(counts[i]) + std::string(coded[i].begin(), coded[i].end())});
    } else {
        const int32_t per = std::max(1, f.rate / f.cps);
        // The coders live outside the loop, so the same object is passed along from chunk to
        // chunk.
        IMACODER ima;
        XACODER xa;
        for (int32_t at = 0; at < frames; at += per) {
            const int32_t n = std::min(per, frames - at);
            const int16_t *p = samples.data() + static_cast<size_t>(at) * f.channels;
            std::string d = frames32(n);
            if (f.compression == 0) {
                for (int32_t i = 0; i < n * f.channels; i++) {
                    d += static_cast<char>(p[i] & 0xFF);
                    d += static_cast<char>(static_cast<uint16_t>(p[i]) >> 8);
                }
            } else {
                const std::vector<uint8_t> c = f.compression == 2
                                                   ? IMA_EncodeChunk(p, n, f.channels, ima)
                                                   : XA_EncodeChunk(p, n, f.channels, xa);
                d.append(c.begin(), c.end());
            }
            data.push_back({"SCDl", std::move(d)});
        }
    }
    chunks.push_back({"SCHl", ASTREAM_Header(f)});
    // The count comes before the data in the file, which is why the data chunks are gathered
    // separately first.
    chunks.push_back({"SCCl", frames32(static_cast<int32_t>(data.size()))});
    for (auto &c : data) chunks.push_back(std::move(c));
    // The offset is worked out while the header, count and data are already in place. With a
    // 40-byte header it is 48 + 12 = 60.
    if (loop)
        chunks.push_back({"SCLl", frames32(ASTREAM_FirstData(chunks))});
    else
        chunks.push_back({"SCEl", ""});
    return true;
}

std::string ASTREAM_Bytes(const std::vector<STREAMWRITE_Chunk> &chunks) {
    std::string out;
    for (const STREAMWRITE_Chunk &c : chunks) {
        out += c.tag;
        // The size covers the tag and the size field as well as the payload, so an end chunk says
        // 8.
        le32(out, static_cast<uint32_t>(8 + c.data.size()));
        out += c.data;
    }
    return out;
}

// Without a data chunk the result is the length of the whole file.
int32_t ASTREAM_FirstData(const std::vector<STREAMWRITE_Chunk> &chunks) {
    size_t at = 0;
    for (const STREAMWRITE_Chunk &c : chunks) {
        if (c.tag == "SCDl") break;
        at += 8 + c.data.size();
    }
    return static_cast<int32_t>(at);
}
