// The motion contact sheet: plays every sequence gameplay uses through the game's loader,
// stepper and bones, poses the bank's body models with the bone matrices, and draws a row
// of key poses per sequence into PNG pages for people to look at.
//
//   motionsheet DATAFOLDER OUTFOLDER [--cell W H] [--side] [--only ID...]
// writes one page per group (batting.png, running.png, fielding.png, throwing.png,
// pitching.png, umpires.png), the pages that set side by side what must differ
// (stances.png, fidgets.png, deliveries.png: every pitcher bank's two deliveries), or
// only.png for --only.
#include "anim.h"
#include "fatal.h"
#include "loadfile.h"
#include "mem.h"
#include "platpng.h"
#include "../toolusage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of a page. The id picks a sequence of the main bank or, with ANIM_PITCHERBIT set, one of
// the pitcher bank loaded at the time of drawing. The label is a borrowed pointer, so its text
// must live until drawrow returns. The order of a table is the order of its rows from top to
// bottom.
struct Row {
    int id;
    const char *label;
};

// What each gameplay sequence is, by group.
// clang-format off
const Row batting[] = {
    {79, "STANCE A"},     {80, "STANCE A VARIANT"}, {84, "STEP OUT A"},   {85, "HOLD A"},       {49, "STANCE B"},
    {14, "STANCE E"},     {36, "STANCE G"},         {88, "STANCE I"},     {31, "STANCE J"},     {56, "STANCE F"},
    {0, "CONTACT SWING"}, {2, "POWER SWING"},       {4, "CHECKED SWING"}, {1, "TAKE"},          {3, "TAKE"},
    {6, "SQUARE TO BUNT"}, {5, "PULL BUNT BACK"},   {7, "LOOK AROUND"},   {8, "LOOK AROUND"},   {27, "FLINCH"},
    {28, "HIT BY PITCH"}, {29, "HIT BY PITCH"},     {92, "STRIKEOUT"},    {93, "TAKE PASSED"},  {94, "PITCH PASSED"},
    {20, "RUN START"},    {25, "RUN START POWER"},  {21, "RUN START BUNT"}, {24, "LONG HIT"},   {19, "RUN START LEFT"},
    {10, "WALK OFF"},
};
const Row running[] = {
    {108, "RUN"},          {106, "FORCED RUN"},   {107, "TROT"},          {11, "JOG"},            {156, "CHARGE RUN"},
    {157, "TRACKING RUN"}, {104, "LEAD STANCE"},  {101, "SHUFFLE OFF"},   {100, "SHUFFLE BACK"},  {110, "BRAKE"},
    {114, "SLIDE"},        {112, "HEAD FIRST"},   {111, "DIVE BACK"},     {103, "UP FROM SLIDE"}, {105, "UP FROM SLIDE"},
    {109, "CELEBRATE"},    {57, "CELEBRATE"},     {65, "CELEBRATE"},      {83, "CELEBRATE"},      {86, "CELEBRATE"},
    {149, "SLIDE DOWN"},   {150, "FALL"},         {151, "FALL"},
};
const Row fielding[] = {
    {140, "READY"},         {138, "CROUCH"},        {142, "PITCH READY"},   {124, "FIDGET"},     {125, "SHOW BALL"},
    {126, "FIDGET"},        {120, "CHEST CATCH"},   {117, "STRETCH CATCH"}, {121, "BASE CATCH"}, {122, "LOW CATCH TAG"},
    {118, "SETTLE FLY"},    {119, "QUICK CATCH"},   {113, "RUNNING CATCH"}, {147, "HIGH RUN CATCH"}, {148, "LOW RUN CATCH"},
    {159, "SCOOP"},         {123, "DIVE"},          {144, "JUMP"},          {146, "WALL LEAP"},  {143, "UP AFTER THROW"},
    {98, "CATCHER SIGNS"},  {95, "RECOVER"},
};
const Row throwing[] = {
    {129, "THROW AHEAD"},   {128, "THROW BEHIND"},  {133, "THROW RIGHT"},  {131, "THROW LEFT"},   {127, "LONG THROW"},
    {130, "PIVOT THROW"},   {132, "SOFT TOSS"},     {137, "FLIP"},         {136, "KNEES AHEAD"},  {134, "KNEES RIGHT"},
    {135, "KNEES LEFT"},    {153, "RUN THROW AHEAD"}, {152, "RUN THROW BEHIND"}, {155, "RUN THROW RIGHT"},
    {154, "RUN THROW LEFT"}, {99, "CATCHER THROW"},
};
// The 0x8000 and 0x8001 rows name no particular pitcher: they show the deliveries of whichever
// pitcher bank is loaded when the page is drawn, so main loads one before it renders the pages.
const Row pitching[] = {
    {196, "WINDUP SET UP"},  {195, "WINDUP START"}, {0x8000, "WINDUP DELIVERY"}, {194, "WINDUP FIDGET"},
    {173, "STRETCH SET UP"}, {172, "COME SET"},     {0x8001, "STRETCH DELIVERY"}, {171, "STRETCH FIDGET"},
    {198, "SET UP 1"},       {199, "START 1"},      {201, "SET UP 2"},      {202, "START 2"},   {190, "SET UP 4"},
    {189, "START 4"},        {193, "SET UP 6"},     {192, "START 6"},       {170, "SET UP 7"},  {169, "START 7"},
    {181, "SET UP 9"},       {178, "START 9"},      {182, "SET UP 11"},     {180, "START 11"},  {176, "SET UP 12"},
    {175, "START 12"},       {210, "FOLLOW THROUGH"}, {209, "BACK ON RUBBER"}, {214, "WALK BACK"},
};
// Each stance's own moves between pitches, side by side: stance, variant, step-out, hold.
const Row stances[] = {
    {79, "STANCE A"}, {80, "A VARIANT"}, {84, "A STEP OUT"}, {85, "A HOLD"},
    {49, "STANCE B"}, {51, "B VARIANT"}, {52, "B STEP OUT"}, {53, "B HOLD"},
    {66, "STANCE C"}, {68, "C VARIANT"}, {71, "C STEP OUT"}, {72, "C HOLD"},
    {73, "STANCE D"}, {75, "D VARIANT"}, {77, "D STEP OUT"}, {78, "D HOLD"},
    {14, "STANCE E"}, {16, "E VARIANT"}, {17, "E STEP OUT"}, {18, "E HOLD"},
    {56, "STANCE F"}, {59, "F VARIANT"}, {63, "F STEP OUT"}, {64, "F HOLD"},
    {36, "STANCE G"}, {38, "G VARIANT"}, {40, "G STEP OUT"}, {41, "G HOLD"},
    {43, "STANCE H"}, {45, "H VARIANT"}, {46, "H STEP OUT"}, {47, "H HOLD"},
    {88, "STANCE I"}, {89, "I VARIANT"}, {90, "I STEP OUT"}, {91, "I HOLD"},
    {31, "STANCE J"}, {33, "J VARIANT"}, {34, "J STEP OUT"}, {35, "J HOLD"},
};
// Each pitching family's fidget and set-up, side by side.
const Row fidgets[] = {
    {194, "WINDUP FIDGET"},  {197, "WINDUP FIDGET 1"},  {200, "WINDUP FIDGET 2"},
    {188, "WINDUP FIDGET 4"}, {191, "WINDUP FIDGET 6"},
    {171, "STRETCH FIDGET"}, {168, "STRETCH FIDGET 7"}, {174, "STRETCH FIDGET 12"},
    {177, "STRETCH FIDGET 9"}, {179, "STRETCH FIDGET 11"},
    {170, "STRETCH SET UP 7"}, {173, "STRETCH SET UP"}, {176, "STRETCH SET UP 12"},
    {181, "STRETCH SET UP 9"}, {182, "STRETCH SET UP 11"},
};
// These ids fill the range 160 to 167, which bodyfor maps to the umpire's body model. An umpire
// motion outside that range would be posed with a player's model.
const Row umpires[] = {
    {166, "STANCE"}, {164, "CROUCH"}, {162, "RISE"}, {161, "STRIKE"}, {160, "STRIKE THREE"}, {163, "OUT"}, {165, "SAFE!"}, {167, "SAFE"},
};
// clang-format on

struct Page {
    const char *name;
    const Row *rows;
    size_t count;
    double yaw; // where the camera looks: toward -z from the front, or toward -x from the side
};

constexpr double FRONT = 3.14159265 + 0.6; // in front of the actor and to his left
constexpr double SIDE = -1.5707963 + 0.35; // at his right (a batter's front, a thrower's side)

// A 5 x 7 font for the labels.
const char *glyph(char c) {
    static const struct {
        char c;
        const char *rows;
    } font[] = {
        {'0', "01110100011001110101110011000101110"}, {'1', "00100011000010000100001000010001110"},
        {'2', "01110100010000100010001000100011111"}, {'3', "11111000100010000010000011000101110"},
        {'4', "00010001100101010010111110001000010"}, {'5', "11111100001111000001000011000101110"},
        {'6', "00110010001000011110100011000101110"}, {'7', "11111000010001000100010000100001000"},
        {'8', "01110100011000101110100011000101110"}, {'9', "01110100011000101111000010001001100"},
        {'A', "01110100011000111111100011000110001"}, {'B', "11110100011000111110100011000111110"},
        {'C', "01110100011000010000100001000101110"}, {'D', "11100100101000110001100011001011100"},
        {'E', "11111100001000011110100001000011111"}, {'F', "11111100001000011110100001000010000"},
        {'G', "01110100011000010111100011000101111"}, {'H', "10001100011000111111100011000110001"},
        {'I', "01110001000010000100001000010001110"}, {'J', "00111000100001000010000101001001100"},
        {'K', "10001100101010011000101001001010001"}, {'L', "10000100001000010000100001000011111"},
        {'M', "10001110111010110101100011000110001"}, {'N', "10001100011100110101100111000110001"},
        {'O', "01110100011000110001100011000101110"}, {'P', "11110100011000111110100001000010000"},
        {'Q', "01110100011000110001101011001001101"}, {'R', "11110100011000111110101001001010001"},
        {'S', "01111100001000001110000010000111110"}, {'T', "11111001000010000100001000010000100"},
        {'U', "10001100011000110001100011000101110"}, {'V', "10001100011000110001100010101000100"},
        {'W', "10001100011000110101101011010101010"}, {'X', "10001100010101000100010101000110001"},
        {'Y', "10001100010101000100001000010000100"}, {'Z', "11111000010001000100010001000011111"},
        {'!', "00100001000010000100001000000000100"}, {'X', "10001100010101000100010101000110001"},
        {'*', "00000001001010101110101010010000000"}, {'-', "00000000000000011111000000000000000"},
    };
    for (const auto &f : font)
        if (f.c == c) return f.rows;
    return nullptr;
}

// A page being drawn: 8-bit RGB that starts white, and one depth per pixel. The depths start at 0,
// which would reject every point at or beyond the camera's centre, so drawrow resets a cell's
// depths before it draws triangles there.
struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    std::vector<float> depth;
    Image(int width, int height)
        : w(width), h(height), rgb(static_cast<size_t>(width) * height * 3, 255),
          depth(static_cast<size_t>(width) * height) {}
    // Colours are 0xRRGGBB. Points off the image are dropped without a word, so text and marks may
    // run over the edge; the depth buffer has no such check.
    void put(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
    }
    void text(int x, int y, const std::string &s, uint32_t c, int scale = 1) {
        for (char ch : s) {
            // The cast to unsigned char is needed because toupper is undefined for a negative
            // char.
            const char *g = glyph(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
            if (g)
                for (int r = 0; r < 7; r++)
                    for (int k = 0; k < 5; k++)
                        if (g[r * 5 + k] == '1')
                            for (int a = 0; a < scale; a++)
                                for (int b = 0; b < scale; b++)
                                    put(x + k * scale + a, y + r * scale + b, c);
            // The pen moves on for unknown characters too: five columns of glyph and one of gap,
            // so at scale 2 each character takes 12 pixels.
            x += 6 * scale;
        }
    }
    // x1 and y1 are exclusive, so a rect from top to top + 1 is a line one pixel thick.
    void rect(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) put(x, y, c);
    }
};

// Colours of the material slots.
uint32_t slotcolour(int slot) {
    switch (slot) {
        case 3: return 0xD9A57A; // head, mask
        case 4: return 0x1F3A6B; // cap
        case 5:
        case 6: return 0xE6E6EA;  // legs
        case 7: return 0x1F3A6B;  // socks
        case 8: return 0x222222;  // shoes
        case 9: return 0xD8D8DE;  // belt and seat
        case 10: return 0xF2F2F5; // jersey front
        case 11: return 0xC8CCD8; // jersey back
        case 12:
        case 14: return 0xD9A57A; // arms, hand
        case 13: return 0x8B5A2B; // glove
        case 15:
        case 16: return 0x1F3A6B; // sleeves
        default: return 0xB09060;
    }
}

// A parallel projection: nothing is divided by distance, so a body keeps its size wherever it
// stands and depth can be interpolated linearly across a triangle. drawrow sets the angles once
// per row and then moves cx and cy from cell to cell, which needs no new setup().
struct Camera {
    double yaw, pitch, scale, cx, cy; // look direction, pixels per model unit, centre
    double fx, fy, fz, rx, rz, ux, uy, uz;
    // Must run after yaw and pitch are set and again when either changes. project() reads the
    // vectors derived here, and with those still zero every point would land on cx, cy.
    void setup() {
        const double cp = std::cos(pitch), sp = std::sin(pitch);
        fx = std::sin(yaw) * cp;
        fy = -sp;
        fz = std::cos(yaw) * cp;
        rx = std::cos(yaw);
        rz = -std::sin(yaw);
        ux = -std::sin(yaw) * sp;
        uy = cp;
        uz = -std::cos(yaw) * sp;
    }
    // Gives pixel x, pixel y and depth. Pixel y is subtracted because image rows count downward.
    // Depth stays in model units along the look direction, is 0 at the centre, may be negative,
    // and grows away from the viewer.
    void project(const float *p, const double *centre, double out[3]) const {
        const double x = p[0] - centre[0], y = p[1] - centre[1], z = p[2] - centre[2];
        out[0] = cx + (x * rx + z * rz) * scale;
        out[1] = cy - (x * ux + y * uy + z * uz) * scale;
        out[2] = x * fx + y * fy + z * fz;
    }
};

// Fills a triangle with a depth test inside the clip rectangle, whose right and bottom edges are
// exclusive. The rectangle must lie within the image, because the depth buffer is indexed without
// a check of its own.
void triangle(Image &img, int clipx0, int clipy0, int clipx1, int clipy1, const double a[3],
              const double b[3], const double c[3], uint32_t colour) {
    const int x0 = std::max(clipx0, static_cast<int>(std::floor(std::min({a[0], b[0], c[0]}))));
    const int x1 = std::min(clipx1 - 1, static_cast<int>(std::ceil(std::max({a[0], b[0], c[0]}))));
    const int y0 = std::max(clipy0, static_cast<int>(std::floor(std::min({a[1], b[1], c[1]}))));
    const int y1 = std::min(clipy1 - 1, static_cast<int>(std::ceil(std::max({a[1], b[1], c[1]}))));
    // Twice the signed area. Dividing by it, sign included, makes the weights positive inside the
    // triangle for either winding, so faces turned away are drawn as well and the depth test sorts
    // them out. A triangle seen edge-on has no area and is skipped before the division.
    const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (std::fabs(area) < 1e-9) return;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const double px = x + 0.5, py = y + 0.5;
            // Barycentric weights of the pixel's centre. For corners (0,0), (4,0) and (0,4) the
            // area is 16, and pixel (1,1), with its centre at (1.5,1.5), gets 0.25, 0.375 and
            // 0.375. A negative weight means the centre is outside.
            const double w0 = ((b[0] - px) * (c[1] - py) - (b[1] - py) * (c[0] - px)) / area;
            const double w1 = ((c[0] - px) * (a[1] - py) - (c[1] - py) * (a[0] - px)) / area;
            const double w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = static_cast<float>(w0 * a[2] + w1 * b[2] + w2 * c[2]);
            float &d = img.depth[static_cast<size_t>(y) * img.w + x];
            // Smaller is nearer. On equal depth the face drawn first keeps the pixel.
            if (z >= d) continue;
            d = z;
            img.put(x, y, colour);
        }
}

// Scales each channel by the light, clamps it to 0..255 and cuts off the fraction: 0xE6 (230) at
// 0.89 gives 204.
uint32_t shade(uint32_t c, double light) {
    auto ch = [&](int s) {
        return static_cast<uint32_t>(std::clamp(((c >> s) & 255) * light, 0.0, 255.0));
    };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Draws a body model posed by a part's bone matrices (or one matrix for the bat).
void drawmodel(Image &img, const Camera &cam, const double *centre, int model, const float *bones,
               int firstjoint, int x0, int y0, int x1, int y1) {
    const ANIM_BodyModel *b = ANIM_GetBodyModel(model);
    if (!b) return;
    // The first word packs two numbers: the skeleton's entry in the low half and the vertex count
    // in the high half. The cast to unsigned keeps a large count from turning negative in the
    // shift.
    const int entry = b->word[0] & 0xFFFF;
    const ANIM_Skeleton *sk = ANIM_GetSkeleton(entry);
    const int vertices = static_cast<uint32_t>(b->word[0]) >> 16;
    std::vector<std::array<double, 3>> screen(static_cast<size_t>(vertices));
    std::vector<std::array<float, 3>> world(static_cast<size_t>(vertices));
    const uint8_t *bank = ANIM_MotionBank;
    // Vertices lie in the bank joint after joint, so v runs on across joints and is also the index
    // that faces use. The per-joint counts must add up to no more than the vertex count, which
    // sizes both arrays.
    int v = 0;
    for (int j = 0; j < sk->joints; j++) {
        int16_t n;
        std::memcpy(&n, bank + b->word[1] + 2 * j, 2);
        const float *m = bones + 12 * (firstjoint + j);
        for (int i = 0; i < n; i++, v++) {
            int16_t q[3];
            // A vertex record takes 8 bytes, of which the first three 16-bit values are x, y and
            // z. memcpy reads them without asking anything of their alignment.
            std::memcpy(q, bank + b->word[2] + 8 * v, 6);
            float p[3];
            // A bone matrix is 12 floats: a 3 x 3 rotation and scale stored row by row, then the
            // translation in elements 9 to 11.
            for (int r = 0; r < 3; r++)
                p[r] = m[3 * r] * q[0] + m[3 * r + 1] * q[1] + m[3 * r + 2] * q[2] + m[9 + r];
            world[static_cast<size_t>(v)] = {p[0], p[1], p[2]};
            double s[3];
            cam.project(p, centre, s);
            screen[static_cast<size_t>(v)] = {s[0], s[1], s[2]};
        }
    }
    // Lights a face flat and draws it as a fan from its first corner: a quad becomes corners 0,1,2
    // and 0,2,3. The normal comes from the first three corners, so if those lie on one line the
    // whole face is left out.
    auto face = [&](const int16_t *ix, int n, int slot) {
        const auto &p0 = world[static_cast<size_t>(ix[0])], &p1 = world[static_cast<size_t>(ix[1])],
                   &p2 = world[static_cast<size_t>(ix[2])];
        const double ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
        const double bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
        double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len < 1e-9) return;
        nx /= len, ny /= len, nz /= len;
        // The absolute value lights both sides of a face alike, so winding does not matter here
        // either. The light direction is almost of unit length, which keeps the factor between
        // 0.45 and about 1; a face pointing straight up gets 0.45 + 0.55 * 0.8 = 0.89.
        const double light = 0.45 + 0.55 * std::fabs(nx * 0.35 + ny * 0.8 + nz * 0.48);
        const uint32_t c = shade(slotcolour(slot), light);
        for (int t = 1; t + 1 < n; t++)
            triangle(img, x0, y0, x1, y1, screen[static_cast<size_t>(ix[0])].data(),
                     screen[static_cast<size_t>(ix[t])].data(),
                     screen[static_cast<size_t>(ix[t + 1])].data(), c);
    };
    for (int t = 0; t < b->word[6]; t++) {
        int16_t w[4];
        // The first 8 bytes of a triangle are three vertex indices and the material slot.
        std::memcpy(w, bank + b->word[7] + ANIM_TRIANGLEBYTES * t, 8);
        face(w, 3, w[3]);
    }
    for (int q = 0; q < b->word[8]; q++) {
        int16_t w[4], slot;
        std::memcpy(w, bank + b->word[9] + ANIM_QUADBYTES * q, 8);
        // A quad's first 8 bytes are all vertex indices. Its slot comes at byte 16, after the
        // eight texture bytes, which are not needed for flat colours.
        std::memcpy(&slot, bank + b->word[9] + ANIM_QUADBYTES * q + 16, 2);
        face(w, 4, slot);
    }
}

// Picks the body model through the pointer. The model has to suit the skeleton of the sequence,
// because drawmodel takes one bone matrix for each joint of the model's skeleton. Pitcher bank ids
// lie far above the tested numbers and get model 11 like the other players.
const char *bodyfor(int id, int *model) {
    if (id >= 160 && id <= 167)
        *model = 19;
    else if (id == 98 || id == 99 || id == 95)
        *model = 17;
    else
        *model = 11;
    return nullptr;
}

// Packs the pixels as 0x00RRGGBB words, so a line is w * 4 bytes long. A result of 1 from the
// writer counts as success.
bool writepng(const fs::path &file, const Image &img) {
    std::vector<uint32_t> pixels(static_cast<size_t>(img.w) * img.h);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] =
            uint32_t(img.rgb[i * 3]) << 16 | uint32_t(img.rgb[i * 3 + 1]) << 8 | img.rgb[i * 3 + 2];
    return plat_writepng(file.c_str(), pixels.data(), img.w, img.h, img.w * 4) == 1;
}

// The frame spread divides by COLUMNS - 1, so there must be at least two columns.
constexpr int COLUMNS = 8;
// Pixels kept at the left for the row's text. From x = 6 and at 6 pixels a character, 24
// characters of scale 1 fit before the first cell.
constexpr int LABEL = 150;

// Draws one sequence as a row of poses. It first picks which ticks to show, then plays the
// sequence once from start to end and draws a cell whenever the tick is a chosen one. The image
// must have room for the row and all its cells.
void drawrow(Image &img, int row, const Row &r, int cw, int ch, double yaw) {
    const int top = row * ch;
    img.rect(0, top, img.w, top + 1, 0xBBBBBB);
    char head[32];
    if (r.id & ANIM_PITCHERBIT)
        std::snprintf(head, sizeof head, "X%04X", r.id);
    else
        std::snprintf(head, sizeof head, "%d", r.id);
    img.text(6, top + 8, head, 0x000000, 2);
    img.text(6, top + 30, r.label, 0x333333);
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(r.id);
    // A missing sequence keeps its place in the page with a red note, and the rows after it are
    // drawn as usual.
    if (!h) {
        img.text(6, top + 44, "MISSING", 0xCC0000);
        return;
    }
    const int length = ANIM_GetSequenceLength(r.id);
    char info[48];
    std::snprintf(info, sizeof info, "%d TICKS%s%s", length, (h->flags & ANIM_LOOP) ? " LOOP" : "",
                  (h->flags & ANIM_ABSROOT) ? " ABS" : "");
    img.text(6, top + 44, info, 0x555555);
    // Tag ticks, to mark the cells that show them.
    std::vector<int> tags;
    // Starting at -1 makes tick the last tick of each keyframe. The low byte of a keyframe's final
    // value is a power of two: 3 means 8 ticks, so a first keyframe ends at tick 7 and a second
    // one of 4 ticks at 11. A nonzero high byte is the tag.
    int tick = -1;
    for (int k = 0; k < h->keyframes; k++) {
        int32_t avail;
        const uint8_t *p = ANIM_KeyframeBytes(r.id, k, &avail);
        int16_t v[3 * ANIM_MAXJOINTS + 4];
        const int count = 3 * h->joints + 4;
        if (!p || ANIM_DecodeKeyframe(v, count, p, avail) < 0) break;
        tick += 1 << (v[count - 1] & 0xFF);
        if (v[count - 1] >> 8) tags.push_back(tick);
    }
    // Evenly spread ticks with both ends included: 36 ticks give 0, 5, 10 and so on to 35. Fewer
    // ticks than columns give repeats: 4 ticks give 0, 0, 1, 1, 2, 2, 3, 3.
    std::vector<int> frames;
    for (int c = 0; c < COLUMNS; c++)
        frames.push_back(
            static_cast<int>(std::lround(static_cast<double>(c) * (length - 1) / (COLUMNS - 1))));
    // Show tagged ticks in place of the nearest evenly spread frame.
    for (int t : tags) {
        // With 0, 5, 10, 15 and so on, a tag at 12 turns the 10 into 12. Replacing the nearest
        // entry keeps the list in ascending order, which the playing loop relies on. When two tags
        // are nearest to the same cell, the later one takes it.
        int best = 0;
        for (int c = 1; c < COLUMNS; c++)
            if (std::abs(frames[static_cast<size_t>(c)] - t) <
                std::abs(frames[static_cast<size_t>(best)] - t))
                best = c;
        // The first and last cells stay as they are, so a row shows where the motion starts and
        // ends.
        if (best > 0 && best < COLUMNS - 1) frames[static_cast<size_t>(best)] = t;
    }
    const bool umpire = h->joints != ANIM_MAXJOINTS;
    ANIM_StandInActor &a = ANIM_standInActors[umpire ? 20 : 0];
    a.position[0] = a.position[1] = a.position[2] = 0;
    a.part.flags = 0;
    // Scales are 16.16 fixed point: 0x10000 is 1 and 0x16666 is about 1.4, so umpires are drawn
    // wider.
    a.part.widthScale = umpire ? 0x16666 : 0x10000;
    a.part.bodyScale = a.part.strideScale = 0x10000;
    // Posed in the sequence's first keyframe before it starts, so that it blends in from there.
    int firstkey = -1;
    {
        int32_t avail;
        const uint8_t *p = ANIM_KeyframeBytes(r.id, 0, &avail);
        int16_t v[3 * ANIM_MAXJOINTS + 4];
        const int count = 3 * h->joints + 4;
        if (p && ANIM_DecodeKeyframe(v, count, p, avail) >= 0)
            firstkey = (1 << (v[count - 1] & 0xFF)) - 1;
    }
    ANIM_StartSequence(&a.part, r.id, 0, firstkey > 0 ? firstkey : 0);
    ANIM_UpdateActor(&a.part, a.position);
    // The update may have moved the actor, so he is put back at the origin before the sequence
    // starts for real.
    a.position[0] = a.position[1] = a.position[2] = 0;
    ANIM_StartSequence(&a.part, r.id, 0, 0);
    Camera cam{};
    cam.yaw = yaw;
    cam.pitch = 0.22;
    // 420 model units take 78 percent of the cell's height: at 120 pixels that is about 0.223
    // pixels a unit.
    cam.scale = ch * 0.78 / 420.0;
    cam.setup();
    int model = 11;
    bodyfor(r.id, &model);
    int shown = 0;
    // Every tick is stepped in order, including those not shown, and the loop ends early once all
    // the cells are filled.
    for (int f = 0; f < length && shown < COLUMNS; f++) {
        a.part.frame = f;
        ANIM_UpdateActor(&a.part, a.position);
        if (f != frames[static_cast<size_t>(shown)]) continue;
        // A loop and not a single test, because in a short sequence several cells can ask for the
        // same tick.
        while (shown < COLUMNS && frames[static_cast<size_t>(shown)] == f) {
            const int x0 = LABEL + shown * cw, x1 = x0 + cw;
            // The bones are computed from the pose just stepped, so this has to come after the
            // update and before the matrices are read for drawing.
            ANIM_ComputeBones(&a.part, a.position, 0);
            const int16_t *jp = ANIM_JointPositions(&a.part);
            // The view follows the first joint in x and z, so a travelling body stays in the
            // middle of its cell. Height is measured from 0 and not from the joint, so a jump
            // still shows as one.
            const double centre[3] = {static_cast<double>(jp[0]), 0.0, static_cast<double>(jp[2])};
            cam.cx = x0 + cw / 2.0;
            cam.cy = top + ch - 16;
            // Clears the depth of this cell alone, over the same area that drawmodel clips to.
            // Without it the first triangles would be tested against the initial zeros.
            for (int y = top + 1; y < top + ch; y++)
                for (int x = x0; x < x1; x++)
                    img.depth[static_cast<size_t>(y) * img.w + x] =
                        std::numeric_limits<float>::max();
            // The ground: a shadow ring at the start point and a line under the feet.
            double g[3];
            // The start point moves against the view as the actor travels: from SIDE with cells
            // 120 high, 100 units forward put the mark about 21 pixels left of the middle.
            const float origin[3] = {0, 0, 0};
            cam.project(origin, centre, g);
            for (int dx = -10; dx <= 10; dx++)
                img.put(static_cast<int>(g[0]) + dx, static_cast<int>(g[1]), 0x88AA88);
            img.rect(x0 + 4, top + ch - 15, x1 - 4, top + ch - 14, 0xC8D8C8);
            const float *bones = ANIM_BoneMatrices(&a.part);
            drawmodel(img, cam, centre, model, bones, 0, x0, top + 1, x1, top + ch);
            // The bat shares the cell's depths with the body, so the nearer of the two shows where
            // they overlap.
            if (h->flags & ANIM_BAT)
                drawmodel(img, cam, centre, 2, bones, ANIM_J_BAT, x0, top + 1, x1, top + ch);
            const bool tagged = std::find(tags.begin(), tags.end(), f) != tags.end();
            char num[16];
            std::snprintf(num, sizeof num, "%d%s", f, tagged ? "*" : "");
            img.text(x0 + 4, top + ch - 11, num, tagged ? 0xCC0000 : 0x666666);
            shown++;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    const bool help = TOOL_HelpAsked(argc, argv);
    if (help ||
        !TOOL_CheckOptions("motionsheet", argc, argv, 1,
                           {{"--cell", 2}, {"--side", 0}, {"--only", -1}}) ||
        argc < 3) {
        std::FILE *to = help ? stdout : stderr;
        std::fprintf(
            to, "usage: motionsheet DATAFOLDER OUTFOLDER [--cell W H] [--side] [--only ID...]\n");
        return TOOL_UsageStatus(to);
    }
    const fs::path data = argv[1], out = argv[2];
    // Library failures come back as results; the main heap exists before anything allocates.
    fatalreports.store(0);
    if (!ramheapexists()) initram();
    installcrchook();
    int cw = 96, ch = 120;
    double view = FRONT;
    std::vector<Row> only;
    // Rows hold only pointers to their labels, so the strings built for the deliveries page are
    // kept here while they are drawn.
    static std::vector<std::string> labels;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--cell") == 0 && i + 2 < argc) {
            cw = std::atoi(argv[i + 1]);
            ch = std::atoi(argv[i + 2]);
            i += 2;
        } else if (std::strcmp(argv[i], "--side") == 0) {
            view = SIDE;
        } else if (std::strcmp(argv[i], "--only") == 0) {
            // Takes all the remaining arguments as ids, so --only has to come last. Base 0 lets an
            // id be written in hexadecimal, as 0x8001 for the stretch delivery.
            for (i++; i < argc; i++)
                only.push_back({static_cast<int>(std::strtol(argv[i], nullptr, 0)), ""});
        } else {
            std::fprintf(stderr, "motionsheet: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (!ANIM_LoadMotionBankFile((data / "bb99mot.mot").c_str())) return 1;
    // The bank number is the first two digits times 100 plus the last two, so yp0006 is number 6.
    // The pitching page and any pitcher ids after --only are drawn from this bank.
    if (!ANIM_LoadPitcherBankFile((data / "yp0006.mot").c_str(), 6)) return 1;
    ANIM_InitActors();
    std::error_code ec;
    // With ec a failure does not throw; a folder that cannot be used shows when the first page
    // cannot be written.
    fs::create_directories(out, ec);
    const Page pages[] = {{"batting", batting, std::size(batting), SIDE},
                          {"running", running, std::size(running), SIDE},
                          {"fielding", fielding, std::size(fielding), FRONT},
                          {"throwing", throwing, std::size(throwing), SIDE},
                          {"pitching", pitching, std::size(pitching), SIDE},
                          {"stances", stances, std::size(stances), SIDE},
                          {"fidgets", fidgets, std::size(fidgets), SIDE},
                          {"umpires", umpires, std::size(umpires), FRONT}};
    // Draws and writes one page. The image is sized from the row count so that every cell lies
    // inside it: eight rows at the default cell size give 918 by 961 pixels.
    auto render = [&](const char *name, const Row *rows, size_t count, double yaw) {
        Image img(LABEL + COLUMNS * cw, static_cast<int>(count) * ch + 1);
        for (size_t r = 0; r < count; r++) drawrow(img, static_cast<int>(r), rows[r], cw, ch, yaw);
        const fs::path file = out / (std::string(name) + ".png");
        if (!writepng(file, img)) {
            std::fprintf(stderr, "motionsheet: cannot write %s\n", file.c_str());
            return false;
        }
        std::printf("motionsheet: %s\n", file.c_str());
        return true;
    };
    if (!only.empty()) return render("only", only.data(), only.size(), view) ? 0 : 1;
    for (const Page &p : pages)
        if (!render(p.name, p.rows, p.count, p.yaw)) return 1;
    // The deliveries of every pitcher bank of the data set, windup and stretch, one bank
    // after the other: each motion number its own delivery.
    std::vector<fs::path> banks;
    for (const auto &e : fs::directory_iterator(data, ec))
        if (e.path().filename().string().rfind("yp", 0) == 0 && e.path().extension() == ".mot")
            banks.push_back(e.path());
    // Directory order is unspecified. Sorting keeps the rows the same from run to run and, as the
    // numbers have two digits each, in numeric order.
    std::sort(banks.begin(), banks.end());
    Image img(LABEL + COLUMNS * cw, static_cast<int>(2 * banks.size()) * ch + 1);
    int row = 0;
    for (const fs::path &b : banks) {
        int first = 0, second = 0;
        // yp1207.mot gives 12 and 7 and loads as 1207. A file that does not match or load takes no
        // rows: the next bank moves up and the space is left white at the bottom.
        if (std::sscanf(b.filename().c_str(), "yp%2d%2d.mot", &first, &second) != 2 ||
            !ANIM_LoadPitcherBankFile(b.c_str(), first * 100 + second))
            continue;
        labels.push_back("WINDUP " + std::to_string(first));
        // Both deliveries are drawn before the next bank is loaded, because the same two ids then
        // stand for that bank's motions. The label pointer is used up within the call, so it does
        // not matter if a later push_back moves the strings.
        drawrow(img, row++, {ANIM_PITCHERBIT, labels.back().c_str()}, cw, ch, SIDE);
        labels.push_back("STRETCH " + std::to_string(second));
        drawrow(img, row++, {ANIM_PITCHERBIT + 1, labels.back().c_str()}, cw, ch, SIDE);
    }
    const fs::path file = out / "deliveries.png";
    if (!writepng(file, img)) {
        std::fprintf(stderr, "motionsheet: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("motionsheet: %s\n", file.c_str());
    ANIM_FreeMotionBank();
    return 0;
}
