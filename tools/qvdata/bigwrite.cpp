// The archive writer.
#include "bigwrite.h"

#include "fatal.h"
#include "qvdata.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace {

// Stores the low bytes of value with the most significant first, filling from the last byte
// backwards: 258 in two bytes becomes 01 02. The string must already reach past at + bytes, and
// higher bits are dropped silently, so BIGWRITE_Layout checks its limits before calling this.
void putbig(std::string &out, size_t at, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; i--, value >>= 8)
        out[at + static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
}

// Folds A to Z only and leaves other bytes alone, whatever the locale. The result serves the
// duplicate test; the directory keeps each name in its own case.
std::string folded(const std::string &name) {
    std::string s = name;
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

} // namespace

// Works in two passes over the entries: the first checks names and adds up sizes, the second fills
// the directory once the header length is known. The limit checks come before any byte is laid
// out, so when one fails archive stays empty.
bool BIGWRITE_Layout(int form, const std::vector<BIGWRITE_Entry> &entries, bool setbig,
                     std::string &archive, std::string &error) {
    archive.clear();
    if (form != BIG_UNIT && form != BIG_BIGF) {
        error = "unknown archive form " + std::to_string(form);
        return false;
    }
    const bool unit = form == BIG_UNIT;
    const size_t field = unit ? 3 : 4;
    std::unordered_set<std::string> seen;
    size_t headlen = unit ? 6 : 16, total = 0;
    for (const BIGWRITE_Entry &e : entries) {
        // Names are stored with a closing zero, so a zero inside one would cut it short. The
        // length must stay below BIG_ENTRYNAMESIZE to leave room for that closing zero in the
        // buffer BIGWRITE_Check reads names into.
        if (e.name.empty() || e.name.find('\0') != std::string::npos ||
            e.name.size() >= BIG_ENTRYNAMESIZE) {
            error = "the entry name '" + e.name + "' is empty, holds a zero or is too long";
            return false;
        }
        if (!seen.insert(folded(e.name)).second) {
            error = "two entries are named '" + e.name + "' (letter case aside)";
            return false;
        }
        // A directory record is offset, size, name and closing zero. In the unit form the name
        // "abc" takes 3 + 3 + 3 + 1 = 10 bytes, so a single such entry gives a headlen of 16.
        headlen += 2 * field + e.name.size() + 1;
        total += e.data.size();
    }
    total += headlen;
    if (setbig && headlen > BIGWRITE_SETBIGDIR) {
        error = "header and directory take " + std::to_string(headlen) +
                " bytes; an archive used through setbig has " + std::to_string(BIGWRITE_SETBIGDIR);
        return false;
    }
    // The unit header keeps its length and its entry count in two bytes each, hence the two 0xFFFF
    // limits.
    if (unit && (total >= BIGWRITE_UNITMAX || headlen - 4 > 0xFFFF || entries.size() > 0xFFFF)) {
        error = "a unit file holds less than 16 MB and 65535 entries; this one would be " +
                std::to_string(total) + " bytes";
        return false;
    }
    if (!unit && total > static_cast<size_t>(INT32_MAX)) {
        error = "the archive would be " + std::to_string(total) + " bytes";
        return false;
    }

    archive.assign(headlen, '\0');
    if (unit) {
        archive[0] = static_cast<char>(0xC0);
        archive[1] = static_cast<char>(0xFB);
        // The stored length leaves out the four bytes up to and including itself: a headlen of 16
        // is written as 12.
        putbig(archive, 2, headlen - 4, 2);
        putbig(archive, 4, entries.size(), 2);
    } else {
        std::memcpy(archive.data(), "BIGF", 4);
        putbig(archive, 4, total, 4);
        putbig(archive, 8, entries.size(), 4);
        putbig(archive, 12, headlen, 4);
    }
    // at walks the directory while offset walks the data behind it. In the BIGF form, entries "a"
    // of 10 bytes and "b" of 5 give a headlen of 16 + 2 * 10 = 36 and offsets 36 and 46.
    size_t at = unit ? 6 : 16, offset = headlen;
    for (const BIGWRITE_Entry &e : entries) {
        if (offset == 0) { // offset 0 means "not found" to every reader
            error = "the entry '" + e.name + "' would lie at offset 0";
            return false;
        }
        putbig(archive, at, offset, static_cast<int>(field));
        putbig(archive, at + field, e.data.size(), static_cast<int>(field));
        std::memcpy(archive.data() + at + 2 * field, e.name.c_str(), e.name.size() + 1);
        at += 2 * field + e.name.size() + 1;
        offset += e.data.size();
    }
    // The data must follow in the same order and without padding, since the offsets above were
    // summed that way.
    for (const BIGWRITE_Entry &e : entries) archive += e.data;
    return true;
}

bool BIGWRITE_Check(const std::string &archive, int form,
                    const std::vector<BIGWRITE_Entry> &entries, bool setbig, std::string &error) {
    // A broken archive must give an answer here, not end the program.
    FATALREPORTS quiet(0);
    auto fail = [&](const std::string &why) {
        error = why;
        return false;
    };
    if (archive.size() < 6) return fail("the archive is shorter than any header");
    const char *base = archive.data();
    if (typeofbigfile(base) != form) return fail("the game reads another archive form");
    const int32_t headlen = bigheadersize(base);
    if (headlen <= 0 || static_cast<size_t>(headlen) > archive.size())
        return fail("the header length lies outside the archive");
    if (setbig && static_cast<size_t>(headlen) > BIGWRITE_SETBIGDIR)
        return fail("the directory does not fit the setbig buffer");
    // The counts must agree before the loop, which looks up directory entries by the index of the
    // expected ones.
    if (bigentrycount(base) != static_cast<int32_t>(entries.size()))
        return fail("the entry count differs");
    for (size_t i = 0; i < entries.size(); i++) {
        const BIGWRITE_Entry &e = entries[i];
        const auto n = static_cast<int32_t>(i);
        char name[BIG_ENTRYNAMESIZE];
        if (!bigentryname(base, n, name, sizeof name) || e.name != name)
            return fail("entry " + std::to_string(i) + " is not named '" + e.name + "'");
        const auto *bynumber = static_cast<const char *>(bigentrynumadr(base, n));
        // bigentrysize names no entry, so it is read straight after the lookup by number and
        // before the lookups by name below.
        const int32_t size = bigentrysize;
        // The order matters: the address, size and end are tested first, so memcmp stays inside
        // the archive.
        if (!bynumber || size != static_cast<int32_t>(e.data.size()) ||
            bynumber + size > base + archive.size() ||
            std::memcmp(bynumber, e.data.data(), e.data.size()) != 0)
            return fail("the data of '" + e.name + "' reads back wrong");
        std::string upper = e.name;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        // Both spellings must lead to the address found by number. This is why BIGWRITE_Layout
        // refuses names that differ in case alone.
        if (bigentryadr(base, e.name.c_str()) != bynumber ||
            bigentryadr(base, upper.c_str()) != bynumber)
            return fail("'" + e.name + "' is not found by its name");
    }
    if (bigentrynumadr(base, static_cast<int32_t>(entries.size())))
        return fail("an entry lies past the count");
    return true;
}

bool BIGWRITE_Write(const std::filesystem::path &file, int form,
                    const std::vector<BIGWRITE_Entry> &entries, bool setbig) {
    std::string archive, error, back;
    if (!BIGWRITE_Layout(form, entries, setbig, archive, error))
        return QVDATA_Fail(file, "%s", error.c_str());
    // The check runs on the bytes read back from the file, not on those in memory, so it covers
    // the saving too.
    if (!QVDATA_WriteFile(file, archive) || !QVDATA_ReadFile(file, back)) return false;
    if (!BIGWRITE_Check(back, form, entries, setbig, error))
        return QVDATA_Fail(file, "%s", error.c_str());
    return true;
}
