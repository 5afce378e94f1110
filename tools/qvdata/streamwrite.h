// The stream-file writer: chunked stream files as the CD streamer reads them
// (cdstream.h), checked by reading them back through the streamer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct STREAMWRITE_Chunk {
    std::string tag; // four characters
    std::string data;
};

// The tag of the chunk that ends a piece of a stream; the reader goes idle after it.
constexpr char STREAMWRITE_ENDTAG[] = "SCEl";

// The stream file of the chunks in their order: each chunk's tag, its length (the 8-byte
// head included) as a little-endian 32-bit word, and its data. False, with the reason in
// error, for a tag that is not four characters or that reads as one of the ring's markers
// (0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD as a little-endian word), or a file that does not
// fit 32 bits.
bool STREAMWRITE_Layout(const std::vector<STREAMWRITE_Chunk> &chunks, std::string &file,
                        std::string &error);
// The ring a streamer needs for these chunks: twice the largest chunk, and at least 64 KB.
int32_t STREAMWRITE_RingSize(const std::vector<STREAMWRITE_Chunk> &chunks);
// Streams the file through the CD streamer (no stream may exist meanwhile) and compares
// every chunk with the list; after an end chunk the reading goes on from the next one.
// False with the reason in error.
bool STREAMWRITE_Check(const std::filesystem::path &file,
                       const std::vector<STREAMWRITE_Chunk> &chunks, std::string &error);
// Lays the file out, writes it through the library's save and checks it. Prints the
// reason of a failure.
bool STREAMWRITE_Write(const std::filesystem::path &file,
                       const std::vector<STREAMWRITE_Chunk> &chunks);
