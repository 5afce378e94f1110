// The player photographs: small portraits drawn from a hash of the picture number (face,
// skin, hair, beard) in the colours of the player's club, one bank per player in the
// photograph archive, with the silhouette beside them.
#include "photos.h"

#include "big.h"
#include "bigwrite.h"
#include "canvas.h"
#include "defroster.h"
#include "fatal.h"
#include "feres.h"
#include "install.h"
#include "playerdb.h"
#include "qvdata.h"
#include "shape.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The portrait size serves twice: draw() places its shapes relative to it, and QVDATA_BuildPhotos
// refuses any finished bank whose picture has another size.
constexpr int W = QVDATA_PHOTOWIDTH, H = QVDATA_PHOTOHEIGHT;

// These values are palette indexes, so the palettes in QVDATA_DrawPortrait and
// QVDATA_DrawSilhouette must list their 14 colours in this same order.
enum : uint8_t {
    BACK0, BACK1, BACK2, BACK3, // the backdrop, top to bottom
    SHIRT, SHIRTDARK, SKIN, SKINDARK, HAIR, DARK, CAP, BRIM, WHITE, MOUTH, COLOURS
};

uint32_t rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// A club's colour: thirty hues around the wheel, two steps apart for neighbours.
uint32_t clubColour(int team) {
    // A player on no club's default roster arrives here as -1 and gets the grey.
    if (team < 0 || team >= 30) return rgb(110, 110, 118);
    // Each club moves 84 degrees on. As 7 and 30 share no factor, the 30 clubs land on 30
    // different multiples of 12 degrees. h is the hue in sixths of the wheel: club 1 has 84
    // degrees, so 1.4.
    const double h = std::fmod(team * 7 * 12.0, 360.0) / 60.0;
    const double s = 0.65, v = 0.78 - 0.1 * (team % 3);
    // The usual step from hue, saturation and value to RGB: c is the strongest channel, x the
    // middle one, m is added to all three. Club 1 has v 0.68, c 0.442, x 0.265 and m 0.238, which
    // gives rgb(128, 173, 60).
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return rgb(int((r + m) * 255), int((g + m) * 255), int((b + m) * 255));
}

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

struct Face {
    double headRx = 13, headRy = 16;
    bool cap = true, beard = false, hair = true;
};

// Paints each pixel by running through the shapes from back to front; a later test overwrites an
// earlier one, so the order of the tests is the stacking order. Without features only the outline
// is wanted.
QVDATA_Picture draw(const char *name, const std::vector<uint32_t> &palette, const Face &f,
                    bool features) {
    QVDATA_Picture p;
    p.name = name;
    p.type = 0x7B;
    p.width = W;
    p.height = H;
    p.palette = palette;
    p.index.assign(size_t(W) * H, BACK0);
    const double cx = W / 2.0, cy = 32;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Testing pixel centres keeps the figure symmetric: the middle x of 28 falls between
            // columns 27 and 28.
            const double px = x + 0.5, py = y + 0.5;
            // Four bands: rows 0..17, 18..34, 35..52 and 53..69.
            uint8_t c = uint8_t(BACK0 + std::min(3, y * 4 / H));
            if (inEllipse(px, py, cx, H + 10, 30, 26)) // shoulders
                c = features && std::fabs(px - cx) < 4 && py < H - 6 ? SHIRTDARK : SHIRT;
            if (px > cx - 5 && px < cx + 5 && py > cy + 8 && py < H - 13) c = SKINDARK; // neck
            if (features && inEllipse(px, py, cx, H - 14, 7, 3) && py >= H - 14) c = WHITE;
            if (inEllipse(px, py, cx - f.headRx, cy + 1, 2.2, 4) ||
                inEllipse(px, py, cx + f.headRx, cy + 1, 2.2, 4))
                c = SKINDARK; // ears
            if (inEllipse(px, py, cx, cy, f.headRx, f.headRy)) {
                c = SKIN;
                if (features) {
                    if (f.hair && py < cy - 2 && std::fabs(px - cx) > f.headRx - 3) c = HAIR;
                    // The bare gap around the chin narrows downwards: 4.4 pixels to each side at y
                    // 38.5, only 2 at y 44.5. The mouth is painted afterwards and so stays
                    // visible.
                    if (f.beard && py > cy + 6 && std::fabs(px - cx) > 3 - (py - cy - 10) * 0.4)
                        c = HAIR;
                    if ((std::fabs(px - (cx - 5)) < 1.2 || std::fabs(px - (cx + 5)) < 1.2) &&
                        std::fabs(py - (cy + 1)) < 1.2)
                        c = DARK;
                    if (std::fabs(px - cx) < 3.2 && std::fabs(py - (cy + 9)) < 0.6) c = MOUTH;
                    if (std::fabs(px - cx) < 0.8 && py > cy + 2 && py < cy + 6) c = SKINDARK;
                }
            }
            if (f.cap && py < cy - 5 && inEllipse(px, py, cx, cy - 2, f.headRx + 1, f.headRy + 1))
                c = CAP;
            // The brim comes last so that it covers the cap's lower edge and the forehead; it
            // reaches 3 pixels past the head on both sides.
            if (f.cap && py >= cy - 6 && py < cy - 3 && std::fabs(px - cx) < f.headRx + 3) c = BRIM;
            // The silhouette turns everything but the backdrop into one index.
            if (!features && c != BACK0 && c != BACK1 && c != BACK2 && c != BACK3) c = SHIRT;
            p.index[size_t(y) * W + size_t(x)] = c;
        }
    return p;
}

} // namespace

QVDATA_Picture QVDATA_DrawPortrait(int number, int team) {
    // Only the picture number enters the hash, so a change of club alters the colours but not the
    // face. The features below read different bit positions of it.
    const uint32_t h = CANVAS_Hash(uint32_t(number), 0x50484F54u);
    static constexpr uint32_t skins[] = {0xFFF1C8A6, 0xFFE0AC80, 0xFFC68A5E,
                                         0xFF9C6640, 0xFF74482A, 0xFFF6D6BC};
    static constexpr uint32_t hairs[] = {0xFF2A1E16, 0xFF4E3422, 0xFF8A6238,
                                         0xFFC9A060, 0xFF101010, 0xFF7A7A7A};
    const uint32_t club = clubColour(team);
    const uint32_t skin = skins[h % 6], hair = hairs[(h >> 4) % 6];
    const uint32_t back = CANVAS_Mix(club, 0xFF1A2030, 0.75);
    const std::vector<uint32_t> palette = {
        CANVAS_Shade(back, 1.4), CANVAS_Shade(back, 1.2), back, CANVAS_Shade(back, 0.8),
        club, CANVAS_Shade(club, 0.7), skin, CANVAS_Shade(skin, 0.82), hair, 0xFF201818,
        CANVAS_Shade(club, 0.85), CANVAS_Shade(club, 0.55), 0xFFF4F4F0, CANVAS_Shade(skin, 0.6)};
    Face f;
    f.headRx = 12 + double((h >> 8) % 3);
    f.headRy = 15 + double((h >> 10) % 3);
    f.beard = (h >> 12) % 5 == 0;
    f.cap = (h >> 15) % 4 != 0;
    f.hair = (h >> 17) % 6 != 0;
    char name[16];
    FERES_PictureFileName(name, number);
    // The picture's name is the first four characters of its file name; QVDATA_BuildPhotos looks
    // it up by the same rule.
    name[4] = 0;
    return draw(name, palette, f, true);
}

QVDATA_Picture QVDATA_DrawSilhouette() {
    const std::vector<uint32_t> palette = {0xFF5A5E66, 0xFF50545C, 0xFF464A52, 0xFF3C4048,
                                           0xFF1C1E22, 0xFF1C1E22, 0xFF1C1E22, 0xFF1C1E22,
                                           0xFF1C1E22, 0xFF1C1E22, 0xFF1C1E22, 0xFF1C1E22,
                                           0xFF1C1E22, 0xFF1C1E22};
    Face f;
    f.cap = false;
    return draw("slwt", palette, f, false);
}

bool QVDATA_BuildPhotos(const QVDATA_Context &ctx) {
    const std::string dir = ctx.folder[INSTALL_DATA].string();
    if (dir.size() >= INSTALL_PATHSIZE)
        return QVDATA_Fail(ctx.folder[INSTALL_DATA], "the folder's path is too long to load from");
    // The player loader takes its folder from INSTALL_paths, so this must be set before
    // PLAYERDB_Load, and the player file must already be there.
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.c_str());
    fatalreports.store(0);
    if (!PLAYERDB_Load())
        return QVDATA_Fail(ctx.folder[INSTALL_DATA] / PLAYERDB_FILENAME,
                           "the game's loader refuses the file");
    // Each player's club is the one whose default roster holds him.
    std::vector<int> clubOf(PLAYERDB_FILEPLAYERS, -1);
    // Only the 30 clubs are searched, and the first one found keeps the player. Players of the
    // other squads stay at -1.
    for (int team = 0; team < 30; team++)
        for (int slot = 0; slot < PLAYERDB_SLOTS; slot++) {
            const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
            if (id >= 0 && id < PLAYERDB_FILEPLAYERS && clubOf[size_t(id)] < 0)
                clubOf[size_t(id)] = team;
        }
    std::vector<BIGWRITE_Entry> entries;
    std::vector<QVDATA_Picture> shown;
    std::string bank, why;
    for (int id = 0; id < PLAYERDB_FILEPLAYERS; id++) {
        const int number = PLAYERDB_GetPictureNumber(id);
        char file[16];
        FERES_PictureFileName(file, number);
        // An empty file name means the player has no picture of his own, so no bank is made.
        if (!file[0]) continue;
        const QVDATA_Picture portrait = QVDATA_DrawPortrait(number, clubOf[size_t(id)]);
        if (!QVDATA_MakeShapeBank({portrait}, bank, why)) {
            PLAYERDB_Free();
            return QVDATA_Fail(ctx.folder[INSTALL_PHOTO] / file, "%s", why.c_str());
        }
        entries.push_back({file, bank});
    }
    PLAYERDB_Free();
    if (!QVDATA_MakeShapeBank({QVDATA_DrawSilhouette()}, bank, why))
        return QVDATA_Fail(ctx.folder[INSTALL_PHOTO] / "zsilowet.fsh", "%s", why.c_str());
    entries.push_back({"zsilowet.fsh", bank});
    // Every bank holds its one picture by the name the loader asks for.
    for (const BIGWRITE_Entry &e : entries) {
        // The silhouette is the exception to the naming rule: its file begins with "zsil" but its
        // picture is "slwt".
        const std::string picture = e.name == "zsilowet.fsh" ? "slwt" : e.name.substr(0, 4);
        const SHAPEHEADER *s =
            getshapenamein(e.data.data(), int32_t(e.data.size()), picture.c_str());
        if (!s || s->width != W || s->height != H)
            return QVDATA_Fail(ctx.folder[INSTALL_PHOTO] / e.name, "has no %dx%d picture %s", W,
                               H, picture.c_str());
    }
    const fs::path archive = ctx.folder[INSTALL_PHOTO] / "zpicts.big";
    if (!BIGWRITE_Write(archive, BIG_BIGF, entries, true)) return false;
    // One entry is the silhouette, hence the count less one.
    std::printf("qvdata: %s: %zu photographs and the silhouette\n",
                archive.lexically_relative(ctx.out).c_str(), entries.size() - 1);
    return true;
}
