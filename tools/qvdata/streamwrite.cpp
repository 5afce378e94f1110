// The stream-file writer.
#include "streamwrite.h"

#include "cdstream.h"
#include "qvdata.h"
#include "thread.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a list of tagged chunks into a stream file and proves the result by playing it back.
// Writing runs three steps in order, stopping at the first failure: lay the chunks out in memory,
// save the bytes, then stream the saved file and compare it chunk by chunk with the list. The
// read-back needs the CD streamer to itself. A file that fails the comparison stays on disk, so
// the caller must heed the false answer.
constexpr size_t STREAMWRITE_HEAD = 8;
constexpr int32_t STREAMWRITE_MINRING = 0x10000;
constexpr int32_t STREAMWRITE_READSIZE = 0x4000;

// The length of 4 is given explicitly so that exactly the marker's four bytes are compared.
bool markertag(const std::string &tag) {
    static const char *const markers[] = {"\xFF\xFF\xFF\xFF", "\xFE\xFF\xFF\xFF",
                                          "\xFD\xFF\xFF\xFF"};
    return std::any_of(std::begin(markers), std::end(markers),
                       [&](const char *m) { return tag == std::string(m, 4); });
}

// Written byte by byte, so the result does not depend on the host's byte order: 0x108 becomes 08
// 01 00 00.
void putle32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; i++) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

std::string describe(const STREAMCHUNK *c) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(c);
    std::string tag(reinterpret_cast<const char *>(p), 4);
    return "'" + tag + "' of " + std::to_string(streamchunklength(c)) + " bytes";
}

} // namespace

bool STREAMWRITE_Layout(const std::vector<STREAMWRITE_Chunk> &chunks, std::string &file,
                        std::string &error) {
    file.clear();
    size_t total = 0;
    // The first pass checks every chunk and sums the sizes before anything is appended, so a
    // refused list leaves file empty.
    for (size_t i = 0; i < chunks.size(); i++) {
        const STREAMWRITE_Chunk &c = chunks[i];
        if (c.tag.size() != 4) {
            error = "chunk " + std::to_string(i) + ": tag '" + c.tag + "' is not four characters";
            return false;
        }
        if (markertag(c.tag)) {
            error = "chunk " + std::to_string(i) + ": tag reads as a ring marker";
            return false;
        }
        total += STREAMWRITE_HEAD + c.data.size();
        // The limit keeps the 32-bit length words here and the signed 32-bit offset of the
        // read-back in range.
        if (total > static_cast<size_t>(INT32_MAX)) {
            error = "the file would pass 2 GB at chunk " + std::to_string(i);
            return false;
        }
    }
    file.reserve(total);
    for (const STREAMWRITE_Chunk &c : chunks) {
        file += c.tag;
        // The length counts the head as well: 10 bytes of data are stored as 18.
        putle32(file, static_cast<uint32_t>(STREAMWRITE_HEAD + c.data.size()));
        file += c.data;
    }
    return true;
}

// A largest chunk of 40,000 data bytes gives 2 * 40,008 = 80,016; one of 1,000 gives the minimum
// of 65,536.
int32_t STREAMWRITE_RingSize(const std::vector<STREAMWRITE_Chunk> &chunks) {
    size_t largest = 0;
    for (const STREAMWRITE_Chunk &c : chunks)
        largest = std::max(largest, STREAMWRITE_HEAD + c.data.size());
    return static_cast<int32_t>(std::max<size_t>(STREAMWRITE_MINRING, 2 * largest));
}

bool STREAMWRITE_Check(const std::filesystem::path &file,
                       const std::vector<STREAMWRITE_Chunk> &chunks, std::string &error) {
    if (primarycdstream.load()) {
        error = "a stream is in use";
        return false;
    }
    CDSTREAM *s = newcdstream(STREAMWRITE_RingSize(chunks), STREAMWRITE_READSIZE, 0);
    streamfile(s, file.c_str());
    size_t next = 0;
    int32_t offset = 0; // of chunk next in the file
    bool ok = true, ended = false;
    while (ok && !ended) {
        // Three answers are possible: the end sentinel, null when no chunk is ready, or a chunk
        // that must be released. The sentinel is tested first because it is not a chunk to read.
        STREAMCHUNK *c = getstreamchunk(s);
        if (c == STREAM_END) {
            ended = true;
            if (next != chunks.size()) {
                error = "the stream ended after " + std::to_string(next) + " of " +
                        std::to_string(chunks.size()) + " chunks";
                ok = false;
            }
            break;
        }
        if (!c) {
            // An end chunk sends the reader idle: read on from the chunk after it.
            if (streamfinished(s, nullptr)) {
                // An idle reader with every chunk compared is a success, even though the end
                // sentinel was not seen.
                if (next == chunks.size()) break;
                // The reader may stop early just after an end chunk; testing next for 0 first
                // keeps the index from going below the list.
                if (next == 0 || chunks[next - 1].tag != STREAMWRITE_ENDTAG) {
                    error = "the stream stopped after " + std::to_string(next) + " chunks";
                    ok = false;
                    break;
                }
                // The offset is the sum of the lengths already compared, so it points at the head
                // of the next chunk.
                continuestream(s, offset);
            }
            // Gives the streamer time to fill the ring instead of spinning.
            threadsleep(1);
            continue;
        }
        if (next == chunks.size()) {
            error = "the stream goes on with " + describe(c) + " after the last chunk";
            ok = false;
        } else {
            const STREAMWRITE_Chunk &want = chunks[next];
            const char *data = reinterpret_cast<const char *>(c) + STREAMWRITE_HEAD;
            // The order matters: the data is compared after the lengths agree, so the comparison
            // cannot run past the end of a shorter chunk.
            if (std::memcmp(c->tag, want.tag.data(), 4) != 0 ||
                streamchunklength(c) != STREAMWRITE_HEAD + want.data.size() ||
                std::memcmp(data, want.data.data(), want.data.size()) != 0) {
                error = "chunk " + std::to_string(next) + " reads back as " + describe(c);
                ok = false;
            }
            // Chunks of 10 and 20 data bytes move the offset to 18 and then 46.
            offset += static_cast<int32_t>(STREAMWRITE_HEAD + want.data.size());
            next++;
        }
        // Comes after the last use of c, including the error text, and is reached on a mismatch
        // too.
        releasestreamchunk(s, c);
    }
    // The failures above leave the loop rather than the function, so the stream is always deleted
    // here and a later check can start its own.
    delstream(s);
    return ok;
}

bool STREAMWRITE_Write(const std::filesystem::path &file,
                       const std::vector<STREAMWRITE_Chunk> &chunks) {
    std::string bytes, error;
    if (!STREAMWRITE_Layout(chunks, bytes, error)) return QVDATA_Fail(file, "%s", error.c_str());
    if (!QVDATA_WriteFile(file, bytes)) return false;
    if (!STREAMWRITE_Check(file, chunks, error)) return QVDATA_Fail(file, "%s", error.c_str());
    return true;
}
