// The archive writer: lays out both archive forms the game reads (big.h) and checks
// every archive it writes by reading it back through the game's own lookups.
#pragma once

#include "big.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct BIGWRITE_Entry {
    std::string name;
    std::string data;
};

// What the readers rely on: an archive used through setbig keeps its header and
// directory within the directory buffer; a unit file stays below 16 MB, so its 3-byte
// offsets and sizes hold every value.
constexpr size_t BIGWRITE_SETBIGDIR = BIG_DIRBUFSIZE;
constexpr size_t BIGWRITE_UNITMAX = size_t{1} << 24;

// The archive of form (BIG_UNIT or BIG_BIGF) holding the entries in their order: header
// and directory first, the data after them. setbig: the archive will be used through
// setbig. False, with the reason in error, when a limit would be broken: an empty,
// over-long or repeated name (names are compared without regard to case), a size the
// form cannot hold, or an entry at offset 0.
bool BIGWRITE_Layout(int form, const std::vector<BIGWRITE_Entry> &entries, bool setbig,
                     std::string &archive, std::string &error);
// Reads archive back through the game's lookups (by name, by number, names) and compares
// it with the entries; false with the reason in error.
bool BIGWRITE_Check(const std::string &archive, int form,
                    const std::vector<BIGWRITE_Entry> &entries, bool setbig, std::string &error);
// Lays out the archive, writes it through the library's save, reads the file back and
// checks it. Prints the reason of a failure.
bool BIGWRITE_Write(const std::filesystem::path &file, int form,
                    const std::vector<BIGWRITE_Entry> &entries, bool setbig);
