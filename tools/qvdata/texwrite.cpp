// The texture list writer.
#include "texwrite.h"

#include "drv3d.h"
#include "r3dobject.h"
#include "shape.h"

#include <cstring>

namespace {

// Serialises texture entries into a little-endian byte image, then compares what the loader makes
// of such an image with the same entries. Both directions pad names through one helper, so a short
// name compares equal after the round trip. The helper would also cut a long name to four
// characters, so the layout step rejects those first.
std::string padded(const std::string &name) {
    std::string s = name;
    s.resize(4, ' ');
    return s;
}

} // namespace

bool TEXWRITE_Layout(const std::vector<TEXWRITE_Entry> &entries, std::string &image,
                     std::string &error) {
    if (entries.size() > 32767) {
        error = "more than 32767 texture slots";
        return false;
    }
    const size_t n = entries.size();
    // Two entries give 14 bytes: the count at 0, kinds at 2 and 4, names at 6 and 10.
    image.assign(2 + 6 * n, '\0');
    image[0] = static_cast<char>(n & 0xff);
    image[1] = static_cast<char>((n >> 8) & 0xff);
    for (size_t i = 0; i < n; i++) {
        const TEXWRITE_Entry &e = entries[i];
        // The image is already sized here, so a false return leaves it partly filled.
        if (e.kind < 0 || e.kind > 2) {
            error = "texture slot " + std::to_string(i) + " has the kind " +
                    std::to_string(e.kind) + ", not 0, 1 or 2";
            return false;
        }
        if (e.name.empty() || e.name.size() > 4) {
            error = "texture slot " + std::to_string(i) + " has the name '" + e.name +
                    "', not one to four characters";
            return false;
        }
        // The high byte stays zero from the fill above, which is enough for kinds 0 to 2.
        image[2 + 2 * i] = static_cast<char>(e.kind);
        std::memcpy(&image[2 + 2 * n + 4 * i], padded(e.name).data(), 4);
    }
    return true;
}

bool TEXWRITE_Check(const std::string &image, const std::string &bank,
                    const std::vector<TEXWRITE_Entry> &entries, std::string &error) {
    const int renderer = R3D_renderer;
    R3D_renderer = 0;
    R3D_TextureList *list =
        R3D_LoadTextureList(image.data(), static_cast<int32_t>(image.size()), bank.data(),
                            static_cast<int32_t>(bank.size()), "texture list");
    // Restored before the null test so that a refused image also leaves the global renderer as it
    // was.
    R3D_renderer = renderer;
    if (!list) {
        error = std::string("the game's loader refuses it: ") + R3D_objectError;
        return false;
    }
    // The loop indexes entries by the list's count, so a differing count must keep it from
    // starting.
    bool ok = list->count == static_cast<int32_t>(entries.size()) && list->missing == 0;
    if (!ok) error = "the game reads another count, or names the bank does not hold";
    for (int32_t i = 0; ok && i < list->count; i++) {
        uint32_t name = 0;
        getshapeentrynamein(bank.data(), static_cast<int32_t>(bank.size()),
                            list->entries[i].texture, &name);
        ok = list->entries[i].kind == entries[size_t(i)].kind &&
             name == shapenameword(padded(entries[size_t(i)].name).c_str());
        if (!ok) error = "texture slot " + std::to_string(i) + " reads back differently";
    }
    // Mismatches only clear ok and fall through to here, so the list is released on success and
    // failure alike.
    R3D_FreeTextureList(list);
    return ok;
}
