// The team and in-game art of the 3D card: the four sky backdrops, every club's uniform
// sets (regular, and the alternates of the clubs that have them), the heads file and the
// in-game pictures, each picture drawn by code into the rectangle the game's picture
// layout gives it. Each bank has a software twin ("z" for "x"): every picture of the table
// as an 8-bit shape of its own software name, its colours in the bank's palette range.
#include "canvas.h"
#include "convshp.h"
#include "looks.h"
#include "qvdata.h"
#include "r3dpictures.h"
#include "r3dplayers.h"
#include "r3dpalette.h"
#include "shapewrite.h"
#include "stadart.h"
#include "stadart8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The teams that may wear alternates at home ('i') and away ('b').
constexpr int alternateHome[] = {0, 1, 2, 4, 5, 7, 8, 9, 10, 12, 13, 14, 17, 19, 21, 22, 23, 26, 28, 32};
constexpr int alternateAway[] = {1, 5, 8, 13, 14, 32};
constexpr int TEAMS = 33;

constexpr uint32_t skins[3] = {0xffe0aa70, 0xffaa8050, 0xff8b6030};
constexpr uint32_t controllerColours[5] = {0xffe6e300, 0xffde0000, 0xffff6500, 0xff2924e6,
                                           0xff00db00};

std::string upper(std::string s) {
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A smooth value noise that repeats every `size` pixels (octaves of lattices that divide
// it), 0..1.
double tilenoise(int x, int y, int size, uint32_t seed) {
    double sum = 0, weight = 0, amp = 1;
    for (int cells = 4; cells <= 32; cells *= 2, amp *= 0.55) {
        const double fx = double(x) * cells / size, fy = double(y) * cells / size;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double tx = fx - x0, ty = fy - y0;
        auto at = [&](int i, int j) {
            return double(CANVAS_Hash(seed + uint32_t(cells), uint32_t(((j % cells + cells) % cells) * 977 +
                                                                      (i % cells + cells) % cells)) &
                          0xffff) / 65535.0;
        };
        auto smooth = [](double t) { return t * t * (3 - 2 * t); };
        const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * smooth(tx);
        const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * smooth(tx);
        sum += amp * (a + (b - a) * smooth(ty));
        weight += amp;
    }
    return sum / weight;
}

// The sky sheet of a condition: four tiles of clouds (or stars) over the sky colour.
QVDATA_Picture skysheet(int sky) {
    const int side = R3D_SheetSide(R3D_BANKSKY);
    CANVAS c(side, side);
    const uint32_t base[4] = {0xff000628, 0xff14161c, 0xff7baed6, 0xff9aa0a8};
    const uint32_t cloud[4] = {0xff1a2440, 0xff3a3c44, 0xfff4f6f8, 0xffd8dade};
    const double cover[4] = {0.0, 0.35, 0.62, 0.3};
    // One seamless field of clouds on every tile, so that tiles meet without seams.
    const int tile = R3D_pictureLayout[0].w;
    std::vector<uint32_t> clouds(size_t(tile) * size_t(tile));
    for (int y = 0; y < tile; y++)
        for (int x = 0; x < tile; x++) {
            const double n = tilenoise(x, y, tile, uint32_t(sky * 31 + 1));
            const double k = std::clamp((n - cover[sky]) / 0.3, 0.0, 1.0);
            clouds[size_t(y * tile + x)] = CANVAS_Mix(base[sky], cloud[sky], sky == 0 ? 0 : k * 0.9);
        }
    for (int t = 0; t < 4; t++) {
        const R3D_PictureSlot &s = R3D_pictureLayout[size_t(t)];
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++) c.set(s.x + x, s.y + y, clouds[size_t(y * tile + x)]);
        if (sky == 0 || sky == 1)
            for (int k = 0; k < (sky == 0 ? 90 : 25); k++) {
                const uint32_t r = CANVAS_Hash(uint32_t(t + 40), uint32_t(k));
                const int x = int(r % uint32_t(s.w)), y = int((r >> 12) % uint32_t(s.h));
                c.set(s.x + x, s.y + y, (r >> 24) % 3 ? 0xffc8c8d0 : 0xfffffff0);
            }
    }
    return c.picture("TIL0");
}

struct Colours {
    uint32_t jersey, trim, pants, cap, letters;
    std::string abbreviation, nickname;
};

Colours uniformcolours(const STADART_Club &club, char set) {
    Colours k;
    k.abbreviation = club.abbreviation;
    k.nickname = upper(club.nickname);
    k.cap = club.primary;
    switch (set) {
    case 'h':
        k = {0xfff4f2ec, club.primary, 0xfff4f2ec, club.primary, club.primary, k.abbreviation, k.nickname};
        break;
    case 'a':
        k = {0xffa8aaae, club.primary, 0xffa8aaae, club.primary, club.primary, k.abbreviation, k.nickname};
        break;
    case 'i':
        k = {club.primary, club.secondary, 0xfff4f2ec, club.primary, club.secondary, k.abbreviation, k.nickname};
        break;
    default: // 'b'
        k = {CANVAS_Shade(club.primary, 0.8), club.secondary, 0xffa8aaae, club.primary, club.secondary,
             k.abbreviation, k.nickname};
        break;
    }
    return k;
}

// One uniform picture (entries 4..44) into its rectangle.
void uniformpicture(CANVAS &c, int entry, int x, int y, int w, int h, const Colours &k) {
    const std::string name = r3dpictures::names[entry];
    auto fill = [&](uint32_t colour) { c.rect(x, y, w, h, colour); };
    if (name == "hedc") {
        fill(skins[0]);
        c.rect(x, y, w, h / 4, k.cap);
    } else if (name == "sleg" || name == "leg ") {
        fill(k.pants);
        c.rect(x + w / 2 - 2, y, 4, h, k.trim);
    } else if (name == "jers" || name == "jerf") {
        fill(k.jersey);
        c.rect(x, y, w, 3, k.trim);
        c.text(x, y + h / 4, w, h / 3, k.abbreviation, h / 4.0, k.letters);
    } else if (name == "sjrs") {
        fill(k.jersey);
        c.rect(x, y + h - 6, w, 3, k.trim);
    } else if (name == "back") {
        fill(k.jersey);
        c.rect(x, y, w, 3, k.trim);
    } else if (name == "slvr" || name == "slvl") {
        fill(k.jersey);
        c.rect(x, y + h - 5, w, 3, k.trim);
    } else if (name == "shoe") {
        fill(0xff181818);
        c.rect(x, y + h - 4, w, 4, 0xfff0f0f0);
    } else if (name == "LOGO") {
        fill(k.jersey);
        c.circle(x + w / 2.0, y + h / 2.0, w / 2.0 - 2, k.cap, k.trim, 3);
        c.text(x, y, w, h, k.abbreviation, w / 4.0, 0xfff8f8f8);
    } else if (name == "slgc" || name == "legc") {
        fill(CANVAS_Shade(k.cap, 0.8));
        for (int r = 0; r < h; r += 8) c.rect(x, y + r, w, 2, CANVAS_Shade(k.cap, 0.5));
    } else if (name == "glvb" || name == "glvc" || name == "cap " || name == "cap2") {
        fill(k.cap);
        if (name == "cap " || name == "cap2") c.text(x, y, w, h, k.abbreviation.substr(0, 1), h * 0.6, k.trim);
    } else if (name == "jerc" || name == "sjrc") {
        fill(0xff202428);
        for (int r = 6; r < h; r += 10) c.rect(x, y + r, w, 2, 0xff383c40);
    } else {
        fill(k.jersey);
    }
}

// A uniform set: its three sheets, the jersey-back base, cap and helmet, and the jersey
// digits and letters in the set's lettering colour.
std::vector<QVDATA_Picture> uniformset(const STADART_Club &club, char set) {
    const Colours k = uniformcolours(club, set);
    std::vector<QVDATA_Picture> out;
    const int side = R3D_SheetSide(R3D_BANKHOME);
    for (const char *sheet : {"TIL0", "TIL1", "TIL2"}) {
        CANVAS c(side, side, k.jersey);
        for (int e = 4; e < 45; e++) {
            const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
            if (std::string(s.sheet, 4) != sheet) continue;
            uniformpicture(c, e, s.x, s.y, s.w, s.h, k);
        }
        out.push_back(c.picture(sheet));
    }
    {
        CANVAS c(64, 64, k.jersey);
        c.rect(0, 0, 64, 3, k.trim);
        out.push_back(c.picture("back"));
    }
    for (const char *name : {"hat ", "hel "}) {
        // Headwear over the top of a head: transparent below.
        CANVAS c(64, 64);
        const bool helmet = name[1] == 'e';
        c.rect(0, 0, 64, helmet ? 26 : 18, k.cap);
        if (!helmet) c.rect(0, 18, 64, 4, CANVAS_Shade(k.cap, 0.7));
        c.text(20, 2, 24, 14, k.abbreviation.substr(0, 1), 12, k.trim);
        out.push_back(c.picture(name));
    }
    // A digit stands in the middle of a 42-texel cell: the jersey lays one digit 11 texels
    // in, two 20 apart from 1 in, which centres either on the 64-texel back.
    for (int d = 0; d < 10; d++) {
        CANVAS c(42, 28);
        char text[16], name[16];
        std::snprintf(text, sizeof text, "%d", d);
        std::snprintf(name, sizeof name, "N%02d ", d);
        c.text(11, 0, 20, 28, text, 26, k.letters);
        out.push_back(c.picture(name));
    }
    for (int l = 0; l < 26; l++) {
        CANVAS c(8, 10);
        const char text[2] = {char('A' + l), 0};
        const char name[5] = {char('A' + l), char('A' + l), char('A' + l), ' ', 0};
        c.text(0, 0, 8, 10, text, 10, k.letters);
        out.push_back(c.picture(name));
    }
    return out;
}

// The heads file: three skins, five hairs, and facial hair of four kinds in five colours.
std::vector<QVDATA_Picture> heads() {
    std::vector<QVDATA_Picture> out;
    const char *skinNames[3] = {"Lskn", "Mskn", "Dskn"};
    for (int s = 0; s < 3; s++) {
        CANVAS c(64, 64, skins[s]);
        c.circle(22, 30, 3, 0xfff8f8f8);
        c.circle(42, 30, 3, 0xfff8f8f8);
        c.circle(22, 30, 1.6, 0xff302018);
        c.circle(42, 30, 1.6, 0xff302018);
        c.polygon({32, 32, 28, 42, 36, 42}, CANVAS_Shade(skins[s], 0.85));
        c.rect(25, 48, 14, 3, CANVAS_Shade(skins[s], 0.65));
        c.rect(0, 20, 3, 16, CANVAS_Shade(skins[s], 0.9));
        c.rect(61, 20, 3, 16, CANVAS_Shade(skins[s], 0.9));
        out.push_back(c.picture(skinNames[s]));
    }
    // Hair colours by number 1..5 (the skin codes 2, 3 and 5 reuse them).
    const uint32_t hair[5] = {0xffe8c870, 0xff4a3020, 0xff8a6040, 0xffb04820, 0xff181410};
    const char *hairNames[5] = {"blnH", "dbrH", "lbrH", "redH", "drkH"};
    for (int h = 0; h < 5; h++) {
        CANVAS c(64, 64);
        c.rect(0, 0, 64, 20, hair[h]);
        c.rect(0, 20, 6, 18, hair[h]);
        c.rect(58, 20, 6, 18, hair[h]);
        out.push_back(c.picture(hairNames[h]));
    }
    const char *kinds[4] = {"mus", "chn", "got", "ful"};
    for (int k = 0; k < 4; k++)
        for (int h = 0; h < 5; h++) {
            CANVAS c(64, 64);
            const uint32_t colour = hair[h];
            if (k == 0 || k == 3) c.rect(22, 44, 20, 4, colour); // moustache
            if (k == 1 || k == 3) c.polygon({8, 40, 56, 40, 52, 58, 32, 64, 12, 58}, colour, 0, 0);
            if (k == 2) c.polygon({24, 50, 40, 50, 38, 62, 26, 62}, colour);
            if (k == 3) c.rect(25, 48, 14, 3, CANVAS_Shade(skins[0], 0.65));
            char name[16];
            std::snprintf(name, sizeof name, "%s%d", kinds[k], h + 1);
            out.push_back(c.picture(name));
        }
    return out;
}

// The HUD's text-line art: a navy strip with light edges, 26 texels high. Every column of a
// stretched body is the same, so that it stretches without seams.
constexpr uint32_t lineTop = 0xff2a3a66, lineBottom = 0xff0c1430, lineEdge = 0xff98a8d0;

void textline(CANVAS &c, int x, int y, int w, int h) {
    c.vgradient(x, y, w, h, lineTop, lineBottom);
    c.rect(x, y, w, 1, lineEdge);
    c.rect(x, y + h - 1, w, 1, lineEdge);
}

// A cap of a text line: the strip ending in a rounded edge on the left (or, mirrored, on
// the right).
void textcap(CANVAS &c, int x, int y, int w, int h, bool right) {
    for (int col = 0; col < w; col++) {
        // Distance of this column from the outer edge, and the rows the round end leaves out.
        const int d = right ? w - 1 - col : col;
        const double r = 6.0, cut = d < r ? r - std::sqrt(r * r - (r - d - 0.5) * (r - d - 0.5)) : 0;
        const int skip = int(std::lround(cut));
        for (int row = 0; row < h; row++) {
            uint32_t colour = 0xff000000;
            if (row >= skip && row < h - skip) {
                const double t = double(row) / (h - 1);
                colour = CANVAS_Mix(lineTop, lineBottom, t);
                if (row == skip || row == h - 1 - skip || d == 0) colour = lineEdge;
            }
            c.set(x + col, y + row, colour);
        }
    }
}

constexpr uint32_t buttonNavy = 0xff28324a;   // the replay panel's buttons and the manager's coat
constexpr uint32_t umpireDark = 0xff101418;   // the umpires' caps, shoes and hair
constexpr uint32_t mapFrame = 0xff0020aa;     // the field map's frame
constexpr uint32_t buttonLit = 0xff3c78c8;    // a lit button

// The field map, drawn as the 3D driver draws its own (units of a 129-texel box about its
// centre): the field inside a diamond 57 from the centre with a blue frame at 64, home plate
// at (0, 45), first base at (31, 14), second at (0, -17) and third at (-31, 14). Outside
// the diamond the picture is clear, so that the scene shows round the map.
void fieldmap(CANVAS &c, int x, int y, int w, int h) {
    const double cx = x + w / 2.0, cy = y + h / 2.0, fx = w / 129.0, fy = h / 129.0;
    auto diamond = [&](double r, double ox, double oy, uint32_t fill, uint32_t line = 0,
                       double width = 1) {
        c.polygon({cx + ox * fx, cy + (oy - r) * fy, cx + (ox + r) * fx, cy + oy * fy,
                   cx + ox * fx, cy + (oy + r) * fy, cx + (ox - r) * fx, cy + oy * fy},
                  fill, line, width);
    };
    diamond(63, 0, 0, mapFrame, 0xff8080aa, 2);
    diamond(57, 0, 0, 0xff2c8c2c);
    // The infield dirt around the base paths, the grass inside them, the mound.
    diamond(38, 0, 14, 0xffcc6010);
    diamond(25, 0, 14, 0xff2c8c2c);
    c.circle(cx, cy + 12 * fy, 4 * fx, 0xffcc6010);
    const double bases[4][2] = {{0, 45}, {31, 14}, {0, -17}, {-31, 14}};
    for (const auto &b : bases) c.rect(cx + b[0] * fx - 2, cy + b[1] * fy - 2, 4, 4, 0xfff8f8f4);
}

// The HUD's pictures by entry; false for an entry that is not one of them.
bool hudpicture(CANVAS &c, int entry, int x, int y, int w, int h) {
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    if (entry == 173) {
        fieldmap(c, x, y, w, h);
    } else if (entry == 168 || entry == 169 || entry == 170 || entry == 172) {
        textline(c, x, y, w, h);
    } else if (entry == 171 || entry == 210) {
        textline(c, x, y, w, h);
        c.rect(x + w / 2 - 1, y + 3, 2, h - 6, lineEdge);
    } else if (entry == 166 || entry == 167 || (entry >= 207 && entry <= 214)) {
        // Left caps 167, 207, 208; the right caps mirror them.
        const bool right = !(entry == 167 || entry == 207 || entry == 208);
        textcap(c, x, y, w, h, right);
    } else if (entry >= 142 && entry <= 153) {
        // Runner markers: a ring (142-147) or a disc (148-153); white, then the controllers'
        // layout colours 1-5.
        const int k = (entry - 142) % 6;
        // Clear around the mark and inside the ring, so the map shows through.
        const uint32_t colour = k == 0 ? 0xfff0f0f0 : controllerColours[k - 1];
        if (entry < 148)
            c.circle(cx, cy, w / 2.0 - 1, 0, colour, 2);
        else
            c.circle(cx, cy, w / 2.0 - 0.5, colour, 0xff000000, 1);
    } else if (entry == 135) {
        c.polygon({double(x), double(y), double(x), double(y + h - 3), double(x + 4), double(y + h - 7),
                   double(x + 8), double(y + h - 1), double(x + 10), double(y + h - 2),
                   double(x + 6), double(y + h - 8), double(x + w - 4), double(y + h - 8)},
                  0xfff8f8f8, 0xff101010, 1);
    } else if (entry == 136) {
        c.polygon({cx, double(y + 1), double(x + w - 5), cy, cx + 4, cy, cx + 4, double(y + h - 2),
                   cx - 4, double(y + h - 2), cx - 4, cy, double(x + 5), cy},
                  0xfff0f0f0, 0xff202020, 1);
    } else {
        return false;
    }
    return true;
}

// The colour the 3D card draws an in-game picture in (its texels times the colour): the
// bats' by kind and the shared materials' of the hands, arms, caps and helmets; 0 for a
// picture drawn as it is. These pictures are drawn light and plain for the card, and their
// software twins carry the colour, so that both renderers show the colour the game gives.
uint32_t cardtint(int entry) {
    for (int k = 0; k < 4; k++)
        if (R3D_batPictures[k] == entry) return R3D_batColours[k];
    for (int m = 74; m <= 84; m++)
        if (LOOKS_initialPictures[m] == entry) return LOOKS_SharedMaterialColour(m);
    return 0;
}
constexpr uint32_t plain = 0xfff4f4f4; // the card's ground of a picture it colours
constexpr uint32_t hudBoxColour = 0xff2124d6; // the HUD's boxes' fill

// One in-game picture (entries 86..226) into its rectangle.
void ingamepicture(CANVAS &c, int entry, int x, int y, int w, int h) {
    if (hudpicture(c, entry, x, y, w, h)) return;
    const std::string name = r3dpictures::names[entry];
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    auto digit = [&](size_t at) { return name.size() > at && std::isdigit(static_cast<unsigned char>(name[at])) ? name[at] - '0' : 0; };
    auto button = [&](const std::string &label, bool lit) {
        c.roundrect(x + 1, y + 1, w - 2, h - 2, 5, lit ? buttonLit : buttonNavy,
                    lit ? 0xfff0f4ff : 0xff8090b0, 1.5);
        // A word as wide as the button is set smaller, so that all of it shows.
        c.text(x, y, w, h, label, c.fitsize(label, h * 0.5, w - 5), lit ? 0xffffffff : 0xffdce4f0);
    };
    // The panel's buttons are a little wider than they are high: the moves to the first and
    // the last image, stop, cancel and help take their usual signs, the rest short words.
    static const std::map<std::string, std::string> labels = {
        {"BUTT", ""},    {"HELP", "?"},    {"CAMR", "CAM"},  {"DISK", "SAVE"}, {"END ", ">>|"},
        {"FFOR", ">>"},  {"FORW", ">"},    {"FREV", "<<"},   {"HOME", "|<<"},  {"REVE", "<"},
        {"STOP", "\u25a0"}, {"CANC", "X"}, {"Bwdw", "<|"},  {"CANH", "X"},    {"BUTH", ""},
        {"HELH", "?"},   {"CAMH", "CAM"},  {"DISH", "SAVE"}, {"ENDH", ">>|"},  {"FFOH", ">>"},
        {"FORH", ">"},   {"FREH", "<<"},   {"HOMH", "|<<"},  {"REVH", "<"},    {"STOH", "\u25a0"}};
    if (auto it = labels.find(name); it != labels.end()) {
        const bool lit = (name[3] == 'H' && name != "BUTT") || name == "CANH";
        button(it->second, lit && name != "HOME" && name != "BUTH" ? true : name == "BUTH" || name == "CANH");
        return;
    }
    const std::string stem = name.substr(0, 3);
    if (name == "ball") {
        // Wrapped round the ball's model, so leather to its edges.
        c.rect(x, y, w, h, 0xfff8f6f0);
        c.line(x + w * 0.3, y + 3, x + w * 0.3, y + h - 3, 0xffd02020, 1.5);
        c.line(x + w * 0.7, y + 3, x + w * 0.7, y + h - 3, 0xffd02020, 1.5);
    } else if (stem == "bat") {
        const uint32_t wood[5] = {0xffd8b070, 0xffb08040, 0xff6a4020, 0xffe0c090, 0xff303030};
        const uint32_t ground = cardtint(entry) ? plain : wood[digit(3) % 5];
        c.rect(x, y, w, h, ground);
        c.rect(x, y + h / 3, w / 3, h / 3, CANVAS_Shade(ground, 0.7));
    } else if (stem == "bgl" || stem == "cgl" || stem == "hnd") {
        uint32_t leather = stem == "cgl" ? 0xff7a4a22 : 0xff9a6430;
        if (stem == "hnd") leather = skins[name[3] == 'w' ? 0 : name[3] == 'm' ? 1 : 2];
        if (cardtint(entry)) leather = plain;
        c.rect(x, y, w, h, leather);
        if (stem != "hnd")
            for (int k = 1; k < 4; k++) c.line(x + w * k / 4.0, y, x + w * k / 4.0, y + h, CANVAS_Shade(leather, 0.6), 2);
    } else if (stem == "arm") {
        c.rect(x, y, w, h, cardtint(entry) ? plain : skins[name[3] == 'w' ? 0 : name[3] == 'm' ? 1 : 2]);
    } else if (name == "Uhed") {
        c.rect(x, y, w, h, skins[1]);
        c.rect(x, y, w, h / 4, umpireDark);
    } else if (name == "Umsk") {
        c.rect(x, y, w, h, skins[1]);
        for (int k = 1; k < 5; k++) c.rect(x, y + h * k / 5, w, 4, 0xff202020);
        c.rect(x + w / 2 - 2, y, 4, h, 0xff202020);
    } else if (name == "Ucap" || name == "Usho") {
        c.rect(x, y, w, h, umpireDark);
    } else if (name == "Ujer" || name == "Ubak" || name == "Usll" || name == "Uslr") {
        c.rect(x, y, w, h, 0xff1c2a48);
        if (name == "Ujer") c.text(x, y, w, h / 2, "UMP", h / 6.0, 0xffc0c8d8);
    } else if (name == "Uleg") {
        c.rect(x, y, w, h, 0xff70747a);
    } else if (name == "base") {
        c.rect(x, y, w, h, 0xfff8f8f4);
        c.rect(x, y + h - 3, w, 3, 0xffc8c0b0);
    } else if (name == "PSHD") {
        c.circle(cx, cy, w / 2.0 - 1, 0xff101010);
    } else if (stem == "arr") {
        const uint32_t col = digit(3) < 4 ? controllerColours[digit(3)] : 0xfff0f0f0;
        c.polygon({cx, double(y + 2), double(x + w - 3), double(y + h - 4), cx, y + h * 0.7,
                   double(x + 3), double(y + h - 4)}, col, 0xff101010, 1.5);
    } else if (stem == "hol" || stem == "sol") {
        c.polygon({cx, double(y + 2), double(x + w - 2), cy, cx, double(y + h - 2), double(x + 2), cy},
                  stem == "sol" ? 0xfff0e060 : 0, 0xfff0f0f0, 2);
    } else if (stem == "blu" || stem == "red" || name == "yelo" || name == "gren") {
        const uint32_t col = stem == "blu" ? 0xff3060f0 : stem == "red" ? 0xffe02828 : name == "yelo" ? 0xfff0d020 : 0xff20c040;
        c.circle(cx, cy, w / 2.0 - 2, col, 0xff101010, 1.5);
        if (digit(3)) c.text(x, y, w, h, std::string(1, name[3]), h * 0.55, 0xffffffff);
    } else if (stem == "lck" || stem == "hog") {
        c.roundrect(x + 2, y + 2, w - 4, h - 4, 3, stem == "lck" ? 0xff506070 : 0xff705040, 0xffe0e0e0, 1);
        c.text(x, y, w, h, std::string(1, stem == "lck" ? 'L' : 'H') + std::to_string(digit(3)), h * 0.45, 0xffffffff);
    } else if (name == "on00" || name == "off0") {
        c.roundrect(x + 1, y + 6, w - 2, h - 12, 5, name == "on00" ? 0xff20a040 : 0xff505050);
        c.text(x, y, w, h, name == "on00" ? "ON" : "OFF", h * 0.38, 0xffffffff);
    } else if (stem == "stm") {
        c.rect(x + 2, y + h / 3, w - 4, h / 3, 0xff303030);
        c.rect(x + 2, y + h / 3, (w - 4) * (name[3] == 'L' ? 1 : name[3] == 'G' ? 2 : 3) / 3, h / 3, 0xff30c050);
    } else if (name == "crcx") {
        c.circle(cx, cy, w / 2.0 - 2, 0, 0xfff0f0f0, 2);
        c.line(x + 6, y + 6, x + w - 6, y + h - 6, 0xfff0f0f0, 2);
        c.line(x + w - 6, y + 6, x + 6, y + h - 6, 0xfff0f0f0, 2);
    } else if (name == "mngr") {
        c.circle(cx, y + h * 0.3, h * 0.18, 0xffe0aa70);
        c.roundrect(x + w * 0.25, y + h * 0.5, w * 0.5, h * 0.45, 4, buttonNavy);
    } else if (name == "wndr") {
        c.polygon({cx, double(y + 2), double(x + w - 8), cy, cx + 5, cy, cx + 5, double(y + h - 2),
                   cx - 5, double(y + h - 2), cx - 5, cy, double(x + 8), cy}, 0xfff0f0f0, 0xff202020, 1);
    } else if (name == "mous" || stem == "mos" || stem == "lcn" || stem == "joy" || stem == "pad" || stem == "pdd") {
        const uint32_t col = name == "mous" ? 0xffd0d0d0 : controllerColours[digit(3) % 5];
        c.roundrect(x + 2, y + 2, w - 4, h - 4, 6, 0xff202830, col, 2);
        const std::string label = name == "mous" || stem == "mos" ? "MOUSE" : stem == "lcn" ? "KEYS" : stem == "joy" ? "JOY" : stem == "pad" ? "PAD" : "PAD+";
        c.text(x, y + 2, w, h / 2, label, h * 0.22, col);
        if (name != "mous") c.text(x, y + h / 2, w, h / 2 - 4, std::to_string(digit(3) + 1), h * 0.32, 0xffffffff);
    } else if (stem.substr(0, 2) == "ov") {
        c.roundrect(x + 1, y + 1, w - 2, h - 2, 4, 0xc0202838, 0xffa0b0d0, 1);
        c.text(x, y, w, h, name.substr(2), h * 0.5, 0xfff0f0f0);
    } else {
        c.rect(x, y, w, h, 0xff808080);
    }
}

std::vector<QVDATA_Picture> ingame() {
    std::vector<QVDATA_Picture> out;
    const int side = R3D_SheetSide(R3D_BANKINGAME);
    for (const char *sheet : {"TIL0", "TIL1"}) {
        CANVAS c(side, side);
        for (int e = 86; e < R3D_PICTURECOUNT; e++) {
            const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
            if (std::string(s.sheet, 4) != sheet) continue;
            ingamepicture(c, e, s.x, s.y, s.w, s.h);
        }
        out.push_back(c.picture(sheet));
    }
    const R3D_PictureSlot &shadow = R3D_pictureLayout[226];
    CANVAS c(shadow.w, shadow.h);
    ingamepicture(c, 226, 0, 0, shadow.w, shadow.h);
    out.push_back(c.picture("PSHD"));
    return out;
}

// Every picture of the table exists in the bank it is looked up in, at the size the layout
// gives its sheet, with its rectangle inside.
bool checkpictures(const std::vector<QVDATA_Picture> *banks[5], std::string &error) {
    for (int e = 0; e < R3D_PICTURECOUNT; e++) {
        const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
        const std::vector<QVDATA_Picture> *bank = banks[s.bank];
        const QVDATA_Picture *found = nullptr;
        if (bank)
            for (const QVDATA_Picture &p : *bank)
                if (p.name == std::string(s.sheet, 4))
                    found = &p;
        char what[128];
        const std::string sheet(s.sheet, 4);
        if (!found) {
            std::snprintf(what, sizeof what, "picture %d (%s) is not in bank %d", e, sheet.c_str(), s.bank);
            error = what;
            return false;
        }
        if (found->width != s.sheetSize || found->height != s.sheetSize ||
            s.x + s.w > found->width || s.y + s.h > found->height) {
            std::snprintf(what, sizeof what, "picture %d lies outside its %dx%d sheet %s", e,
                          found->width, found->height, sheet.c_str());
            error = what;
            return false;
        }
    }
    return true;
}

// What the HUD needs of the pictures, written out on its own so that a change of the shared
// layout that breaks the HUD fails the build: the sheet of each HUD picture, its size (one
// texel a pixel at 640 x 480), a free texel around it on its sheet, and identical columns
// in the pictures the HUD stretches.
struct HudNeed {
    int first, last, w, h;
};
constexpr HudNeed hudNeeds[] = {
    {32, 32, 26, 26},    {73, 73, 26, 26},    {166, 167, 10, 26},  {207, 209, 10, 26},
    {211, 214, 10, 26},  {171, 171, 4, 26},   {210, 210, 4, 26},   {168, 170, 16, 26},
    {172, 172, 16, 26},  {173, 173, 129, 129}, {142, 153, 9, 9},   {135, 135, 16, 16},
    {136, 136, 32, 32},  {115, 124, 10, 10},  {154, 165, 24, 24},  {174, 174, 24, 24},
    {215, 225, 24, 24},  {176, 200, 48, 32},
};
constexpr bool stretchedbody(int e) { return e == 168 || e == 169 || e == 170 || e == 172; }

bool checkhud(const std::vector<QVDATA_Picture> &game, std::string &error) {
    char what[160];
    auto fail = [&](int e, const char *why) {
        std::snprintf(what, sizeof what, "HUD picture %d %s", e, why);
        error = what;
        return false;
    };
    for (const HudNeed &n : hudNeeds)
        for (int e = n.first; e <= n.last; e++) {
            const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
            if (s.w != n.w || s.h != n.h) return fail(e, "is not of the size the HUD draws");
            if (e < 86) continue; // the uniform sets' logos: their sheets are checked per set
            const char *sheet = e <= 174 ? "TIL0" : "TIL1";
            if (std::string(s.sheet, 4) != sheet) return fail(e, "is not on its sheet");
            const QVDATA_Picture *p = nullptr;
            for (const QVDATA_Picture &q : game)
                if (q.name == sheet) p = &q;
            if (!p) return fail(e, "has no sheet");
            if (s.x + s.w > p->width || s.y + s.h > p->height) return fail(e, "lies outside its sheet");
            for (int o = 86; o < R3D_PICTURECOUNT; o++) {
                const R3D_PictureSlot &t = R3D_pictureLayout[size_t(o)];
                if (o == e || std::string(t.sheet, 4) != sheet) continue;
                if (t.x < s.x + s.w + 1 && s.x < t.x + t.w + 1 && t.y < s.y + s.h + 1 &&
                    s.y < t.y + t.h + 1)
                    return fail(e, "has no free texel between it and a neighbour");
            }
            if (stretchedbody(e) && !p->argb.empty())
                for (int row = 0; row < s.h; row++)
                    for (int col = 1; col < s.w; col++) {
                        const size_t at = size_t(s.y + row) * size_t(p->width) + size_t(s.x);
                        if (p->argb[at + size_t(col)] != p->argb[at]) return fail(e, "is not uniform across its columns");
                    }
        }
    return true;
}

// ---------------------------------------------------------------------------------------
// The software twins.

// A rectangle of a picture as a picture of its own, resampled to w x h (nearest texel).
QVDATA_Picture cut(const QVDATA_Picture &from, const std::string &name, int x, int y, int w,
                   int h, int outW, int outH) {
    QVDATA_Picture p;
    p.name = name;
    p.type = 0x78;
    p.width = outW;
    p.height = outH;
    p.argb.resize(size_t(outW) * size_t(outH));
    for (int r = 0; r < outH; r++)
        for (int c = 0; c < outW; c++) {
            const int sx = x + c * w / outW, sy = y + r * h / outH;
            p.argb[size_t(r * outW + c)] = from.argb[size_t(sy) * size_t(from.width) + size_t(sx)];
        }
    return p;
}

const QVDATA_Picture *named(const std::vector<QVDATA_Picture> &bank, const std::string &name) {
    for (const QVDATA_Picture &p : bank)
        if (p.name == name) return &p;
    return nullptr;
}

// A texel as the 3D card draws it in a colour: each channel times the colour's
// ((c x t + 127) / 255), the alpha kept.
uint32_t tinted(uint32_t texel, uint32_t colour) {
    uint32_t out = texel & 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (texel >> shift) & 0xff, t = (colour >> shift) & 0xff;
        out |= ((c * t + 127) / 255) << shift;
    }
    return out;
}

// A uniform set's team tint, as the game takes it from the set's picture 34 on the card:
// the largest of its first 24 rows and 132 columns of 16-bit texels, widened.
uint32_t teamtint(const std::vector<QVDATA_Picture> &uniform) {
    const R3D_PictureSlot &s = R3D_pictureLayout[34];
    const QVDATA_Picture *sheet = named(uniform, std::string(s.sheet, 4));
    if (!sheet) return 0;
    uint16_t best = 0;
    for (int y = 0; y < std::min<int>(24, s.h); y++)
        for (int x = 0; x < std::min<int>(132, s.w); x++)
            best = std::max(best, argbto16keep(sheet->argb[size_t(s.y + y) * size_t(sheet->width) +
                                                           size_t(s.x + x)]));
    return LOOKS_Widen565(best);
}

// The software pictures of the table's entries first..last taken from a card bank: each
// software name once, cut from its sheet at the layout's rectangle (the sky's tiles at
// 124 x 63), then the bank's other shapes of their own (jersey digits and letters) as they
// stand; reduced to the range.
std::vector<QVDATA_Picture> softwareset(const std::vector<QVDATA_Picture> &card, int first,
                                        int last, int range,
                                        const std::function<uint32_t(int)> &tint = {},
                                        std::vector<uint32_t> fixed = {}) {
    std::vector<QVDATA_Picture> out;
    // A text line's body is drawn stretched across the panels: its colours count for a
    // panel's width, so that the line's shading keeps its steps.
    std::vector<uint32_t> weights;
    // Besides the colours given, the colours the card shows a coloured picture's ground in
    // (its plain texel times the colour) are kept in the range, so that a bat or a hand is
    // not drawn in software in the nearest of the range's other colours.
    for (int e = first; e <= last; e++) {
        const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
        const std::string name(s.name, 4), sheet(s.sheet, 4);
        if (named(out, name)) continue;
        const QVDATA_Picture *from = named(card, sheet);
        if (!from) continue; // the checker names it
        const bool sky = s.bank == R3D_BANKSKY;
        weights.push_back(stretchedbody(e) ? uint32_t(400 / std::max(1, int(s.w))) : 1u);
        if (name == "jerf") {
            // The jersey front's patch, pasted onto the front from column 28, row 15: the
            // part of the card's front that lies there.
            out.push_back(cut(*from, name, s.x + 28, s.y + 15, s.w - 28, s.h - 15, s.w - 28,
                              s.h - 15));
            continue;
        }
        out.push_back(cut(*from, name, s.x, s.y, s.w, s.h, sky ? 124 : s.w, sky ? 63 : s.h));
        // What the card shows of a picture it colours: each texel as the card holds it
        // (5:6:5, widened) times the colour.
        if (const uint32_t t = tint ? tint(e) : 0) {
            std::map<uint32_t, size_t> uses;
            for (uint32_t &texel : out.back().argb) {
                if (argbto16keep(texel) == 0) continue; // clear on the card
                texel = (tinted(LOOKS_Widen565(argbto16keep(texel)), t) & 0xffffffu) | (texel & 0xff000000u);
                uses[texel]++;
            }
            // Its ground: the colour most of it shows.
            const auto ground = std::max_element(uses.begin(), uses.end(), [](const auto &a, const auto &b) {
                return a.second < b.second;
            });
            if (ground != uses.end() && std::find(fixed.begin(), fixed.end(), ground->first) == fixed.end())
                fixed.push_back(ground->first);
        }
    }
    for (const QVDATA_Picture &p : card)
        if (p.name.compare(0, 3, "TIL") != 0 && !named(out, p.name))
            out.push_back(cut(p, p.name, 0, 0, p.width, p.height, p.width, p.height));
    return STADART_EightBit(out, range, weights, fixed);
}

// A software twin's checks: the colours in the range and one table, and every picture of
// the table's entries first..last present under its software name (the sky's at 124 x 63).
bool checksoftware(const std::vector<QVDATA_Picture> &set, int first, int last, int range,
                   std::string &error) {
    if (!STADART_CheckEightBit(set, error, range)) return false;
    for (int e = first; e <= last; e++) {
        const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
        const QVDATA_Picture *p = named(set, std::string(s.name, 4));
        char what[128];
        if (!p) {
            std::snprintf(what, sizeof what, "picture %d (%.4s) is missing", e, s.name);
            error = what;
            return false;
        }
        if (s.bank == R3D_BANKSKY && (p->width != 124 || p->height != 63)) {
            std::snprintf(what, sizeof what, "sky picture %.4s is %d x %d, not 124 x 63", s.name,
                          p->width, p->height);
            error = what;
            return false;
        }
    }
    return true;
}

bool write(const QVDATA_Context &ctx, const fs::path &file, const std::vector<QVDATA_Picture> &pictures) {
    if (!QVDATA_WriteShapeBank(file, pictures)) return false;
    QVDATA_Made(ctx, file);
    return true;
}

// The software twin of a card bank, checked, then written.
bool writesoftware(const QVDATA_Context &ctx, const fs::path &file,
                   const std::vector<QVDATA_Picture> &card, int first, int last, int range,
                   const std::function<uint32_t(int)> &tint = {},
                   const std::vector<uint32_t> &fixed = {}) {
    const std::vector<QVDATA_Picture> set = softwareset(card, first, last, range, tint, fixed);
    std::string error;
    if (!checksoftware(set, first, last, range, error))
        return QVDATA_Fail(file, "%s", error.c_str());
    return write(ctx, file, set);
}

} // namespace

bool QVDATA_BuildTeamArt(const QVDATA_Context &ctx) {
    std::vector<STADART_Club> clubs;
    if (!STADART_ReadClubs(ctx.source / "teams.txt", clubs)) return false;
    const fs::path stad = ctx.folder[INSTALL_VORTIKSTAD], team = ctx.folder[INSTALL_VORTIKTEAM];
    const fs::path softStad = ctx.folder[INSTALL_SOFTWARESTAD];
    const fs::path softTeam = ctx.folder[INSTALL_SOFTWARETEAM];
    const char *skies[4] = {"backstr.fsh", "backdrk.fsh", "backcld.fsh", "backgry.fsh"};
    std::vector<QVDATA_Picture> sky[4];
    for (int s = 0; s < 4; s++) {
        sky[s] = {skysheet(s)};
        if (!write(ctx, stad / (std::string("x") + skies[s]), sky[s])) return false;
        if (!writesoftware(ctx, softStad / (std::string("z") + skies[s]), sky[s], 0, 3,
                           R3D_RANGE_SKY))
            return false;
    }
    const std::vector<QVDATA_Picture> game = ingame();
    std::string hudError;
    if (!checkhud(game, hudError)) return QVDATA_Fail(stad / "xingame.qfs", "%s", hudError.c_str());
    if (!write(ctx, stad / "xingame.qfs", game)) return false;
    // The controllers' colours (the runners on the field map, the edge arrows and the
    // markers) kept beside the players' coloured pictures, so that neither takes the
    // other's place in the range; the panels' edge as the card shows it, the one line
    // that frames every text panel, and the blue the HUD fills its boxes with (no picture
    // holds it); and three dark shades that cover a good part of their pictures but lie
    // near a colour held above, where the choice around the held ones passed them by: the
    // buttons' navy, the umpires' dark and the field map's frame.
    std::vector<uint32_t> kept(std::begin(controllerColours), std::end(controllerColours));
    kept.push_back(LOOKS_Widen565(argbto16keep(lineEdge)));
    kept.push_back(hudBoxColour);
    for (uint32_t c : {buttonNavy, buttonLit, umpireDark, mapFrame}) kept.push_back(LOOKS_Widen565(argbto16keep(c)));
    if (!writesoftware(ctx, softStad / "zingame.qfs", game, 86, R3D_PICTURECOUNT - 1,
                       R3D_RANGE_INGAME, cardtint, kept))
        return false;
    const std::vector<QVDATA_Picture> head = heads();
    if (!write(ctx, team / "xhead.fsh", head)) return false;
    if (!writesoftware(ctx, softTeam / "zhead.fsh", head, 0, -1, R3D_RANGE_HEADS)) return false;
    for (int t = 0; t < TEAMS; t++) {
        const STADART_Club club = STADART_ParkClub(t, clubs);
        std::vector<char> sets = {'h', 'a'};
        if (std::find(std::begin(alternateHome), std::end(alternateHome), t) != std::end(alternateHome))
            sets.push_back('i');
        if (std::find(std::begin(alternateAway), std::end(alternateAway), t) != std::end(alternateAway))
            sets.push_back('b');
        for (char set : sets) {
            const std::vector<QVDATA_Picture> uniform = uniformset(club, set);
            // The checker: the table's pictures in the banks the game looks them up in.
            const std::vector<QVDATA_Picture> *banks[5] = {&sky[0], nullptr, &uniform, &uniform, &game};
            std::string error;
            char name[32];
            std::snprintf(name, sizeof name, "xytm%02d%c.qfs", t, set);
            if (!checkpictures(banks, error)) return QVDATA_Fail(team / name, "%s", error.c_str());
            if (!write(ctx, team / name, uniform)) return false;
            name[0] = 'z';
            const bool home = set == 'h' || set == 'i';
            // The team's cap and helmet tints (pictures 34 and 35) are drawn on the card in
            // the team's tint, the brightest texel of its picture 34.
            const uint32_t team = teamtint(uniform);
            auto tints = [team](int e) { return e == 34 || e == 35 ? team : 0u; };
            if (!writesoftware(ctx, softTeam / name, uniform, 4, 44,
                               home ? R3D_RANGE_HOME : R3D_RANGE_AWAY, tints))
                return false;
        }
    }
    return true;
}
