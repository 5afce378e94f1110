// The 3D driver glue: the driver opened for a game from the install tree's driver folder,
// the game's display, stereo, and the 2D primitives drawn through the driver.
#include "drv3d.h"

#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "fe.h"
#include "font.h"
#include "install.h"
#include "loadfile.h"
#include "main.h"
#include "mouse.h"
#include "palette.h"
#include "r3dobject.h"
#include "rowspace.h"
#include "shape.h"
#include "strategy.h"
#include "systask.h"
#include "text.h"
#include "vortik.h"
#include "zone.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int DRV3D_stereo = 0;
// Returned to 0 whenever the stereo mode is set.
int DRV3D_eye = 0;
float DRV3D_eyeOffset = 4.0f;
float DRV3D_eyeShiftFactor = 2.5f;
int DRV3D_eyeLineOffset = 263;
// Counts texels, not bytes: DRV3D_TexAlloc adds width times height whatever the format. Opening
// the driver sets it back to zero.
uint32_t DRV3D_textureMemory = 0;
R3D_ModeTable R3D_modeTable{};

namespace {

// The display settings' defaults: games draw through the 3D card, with the field at low
// detail and the ball trail on. The settings block is zero before any static constructor
// runs, so these stand until a league's own settings replace them.
const bool displaydefaults = [] {
    FE_settings.byte(FE_USE3DCARD) = 1;
    FE_settings.setword(FE_OBJECTDETAIL, 1);
    FE_settings.setword(FE_FIELDQUALITY, 1);
    FE_settings.setword(FE_BALLTRAIL, 1);
    return true;
}();

// Limits the message about a refused texture to one for each opening of the driver.
bool texrefusalreported = false;

// A driver without an about entry, or one that returns null, counts as having no stereo.
bool cardstereo() {
    const VORTIKABOUT *about = vortikdriver.about ? vortikdriver.about() : nullptr;
    return about && about->stereo != 0;
}

// This and the two wrappers below skip entry points that the driver has not filled in, so drawing
// code can call them without testing. Handle 0 selects no texture.
void settexture(uint32_t handle) {
    if (vortikdriver.settexture) vortikdriver.settexture(handle);
}
void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}
void drawquad(const DRV3D_Vertex *v) {
    if (vortikdriver.drawquad) vortikdriver.drawquad(&v[0], &v[1], &v[2], &v[3]);
}

// Gives all 2D drawing the same depth and q, so only x and y decide where it lands. The parameter
// w is the second texture coordinate, stored in v.v.
void screenvertex(DRV3D_Vertex &v, float x, float y, uint32_t colour, float u = 0, float w = 0) {
    v.x = x;
    v.y = y;
    v.z = DRV3D_SCREENDEPTH;
    v.q = DRV3D_SCREENQ;
    v.colour = colour;
    v.reserved = 0;
    v.u = u;
    v.v = w;
}

void setentry640(R3D_ModeEntry &e, int bits) {
    e = {640, 480, bits, {}};
    std::snprintf(e.label, sizeof e.label, "640x480");
}

} // namespace

// ---- mode table

int R3D_CheckModeTable(const void *image, int32_t size) {
    // Accepts only the exact structure size. The bytes are then copied into a local table, so the
    // image needs no alignment.
    if (!image || size != int32_t(sizeof(R3D_ModeTable))) return 0;
    R3D_ModeTable t;
    std::memcpy(&t, image, sizeof t);
    // The counts are checked before the entries are walked, so the loop below cannot run past the
    // table. An index640 of -1 is valid and means that no entry is 640x480.
    if (t.count < 1 || t.count > 15) return 0;
    if (t.current < 0 || t.current >= t.count) return 0;
    if (t.index640 < -1 || t.index640 >= t.count) return 0;
    for (int i = 0; i < t.count; i++)
        if (!std::memchr(t.entries[i].label, 0, sizeof t.entries[i].label)) return 0;
    return 1;
}

// ---- opening and closing

int DRV3D_OpenDriver() {
    // The 2D font, graphics and window are given up before the driver is tried. The key hook is
    // set again after the graphics change, as it is in DRV3D_InitDisplay and DRV3D_CloseDriver.
    closefontdraw();
    restoregraphics();
    MAIN_SetKeyHook();
    nullwindow();
    R3D_renderer = 0;
    DRV3D_stereo = 0;
    DRV3D_textureMemory = 0;
    texrefusalreported = false;
    // The order of the tests matters: the library loads only if the setting asks for it, and its
    // entries are called only after it has loaded. If any step fails the renderer stays 0, for
    // software; 1 is the card and 2 a card with stereo.
    if (FE_settings.byte(FE_USE3DCARD) != 0 &&
        VORTIK_loaddriver(INSTALL_DriverFolderPath("vortika.dll")) && vortikdriver.is &&
        vortikdriver.is() && VORTIK_open(0))
        R3D_renderer = cardstereo() ? 2 : 1;
    initrow();
    return R3D_renderer;
}

void DRV3D_SetStereoMode(int on) {
    DRV3D_stereo = on ? 1 : 0;
    DRV3D_eye = 0;
    DRV3D_eyeOffset = 4.0f;
    DRV3D_eyeShiftFactor = 2.5f;
    // The line offset changes only on switching stereo on; switching it off leaves the last value.
    if (on) DRV3D_eyeLineOffset = cardstereo() ? 240 : 263;
}

// Settles stereo, then the mode, then the screen itself. The mode comes from grmodes.bin if that
// holds a good table, and otherwise from a single 640x480 entry built here. It needs R3D_renderer,
// so DRV3D_OpenDriver must run first.
void DRV3D_InitDisplay() {
    DRV3D_SetStereoMode(R3D_renderer != 0 && FE_settings.byte(FE_STEREOREQUEST) != 0);

    R3D_ModeTable &t = R3D_modeTable;
    // -1 stands for no usable mode and leads to the built-in entry below.
    int chosen = -1;
    const char *path = INSTALL_DataPath("grmodes.bin");
    if (fileexists(path)) {
        const int32_t size = getfilesize(path);
        std::vector<uint8_t> image(sizeof(R3D_ModeTable) + 1);
        // The shared table is written only after size, load and contents have all passed, so a bad
        // file cannot leave it half filled.
        if (size == int32_t(sizeof(R3D_ModeTable)) &&
            loadfileadrquiet(path, image.data(), int32_t(image.size())) &&
            R3D_CheckModeTable(image.data(), size)) {
            std::memcpy(&t, image.data(), sizeof t);
            chosen = t.current;
            // The renderer stored in the file is replaced by the one actually opened.
            t.renderer = R3D_renderer;
            FE_settings.setword(FE_RENDERERWORD, uint32_t(R3D_renderer));
            // With the card only the first entry counts, and it must be 640x480. A first entry of
            // 800x600 leaves chosen at -1 and the built-in entry is used.
            if (R3D_renderer) {
                t.count = 1;
                chosen = t.entries[0].width == 640 && t.entries[0].height == 480 ? 0 : -1;
            }
        } else {
            // Reached only when the file exists but fails a check; a missing file falls back
            // without a message.
            std::fprintf(stderr,
                         "%s: not a table of display modes (376 bytes, 1 to 15 modes); "
                         "ignored\n",
                         path);
        }
    }
    // The settings block holds the mode index, with width, height and bits at offsets 4, 8 and 12.
    // A -1 written here is replaced by 0 in the fallback branch.
    FE_settings.setword(FE_DISPLAYMODE, uint32_t(chosen));

    if (chosen < 0) {
        t.count = 1;
        t.current = 0;
        // The software renderer gets 8 bits per pixel and the card 16.
        setentry640(t.entries[0], R3D_renderer ? 16 : 8);
        screenwidth = 640;
        screenheight = 480;
        FE_settings.setword(FE_DISPLAYMODE, 0);
        FE_settings.setword(FE_DISPLAYMODE + 4, 640);
        FE_settings.setword(FE_DISPLAYMODE + 8, 480);
        FE_settings.setword(FE_DISPLAYMODE + 12, uint32_t(t.entries[0].bits));
    } else {
        t.current = chosen;
        R3D_ModeEntry &e = t.entries[chosen];
        // While EMANAGER_IsOn holds, a smaller mode is raised to 640x480 at the same depth. The
        // table entry itself changes, so later readers see the raised size.
        if (EMANAGER_IsOn() && (e.width < 640 || e.height < 480)) setentry640(e, e.bits);
        screenwidth = e.width;
        screenheight = e.height;
        screendepth = e.bits;
        FE_settings.setword(FE_DISPLAYMODE + 4, uint32_t(e.width));
        FE_settings.setword(FE_DISPLAYMODE + 8, uint32_t(e.height));
        FE_settings.setword(FE_DISPLAYMODE + 12, uint32_t(e.bits));
    }
    // Found again here because the entries may have changed since the file was read. The first
    // match wins.
    t.index640 = -1;
    for (int i = 0; i < t.count; i++)
        if (t.entries[i].width == 640 && t.entries[i].height == 480) {
            t.index640 = i;
            break;
        }
    // This taller size lasts only while the mouse limits and centre are set, which puts the
    // pointer at 320, 251. The end of the function sets the 640x240 size that stereo drawing uses.
    if (DRV3D_stereo) {
        screenwidth = 640;
        screenheight = 502;
    }
    const R3D_ModeEntry &mode = t.entries[t.current];
    if (R3D_renderer) {
        if (vortikdriver.setvideomode)
            vortikdriver.setvideomode(DRV3D_stereo ? VORTIK_MODE640STEREO : VORTIK_MODE640, 2, 1);
        // The reset ends the life of existing textures, so the font and other textures have to be
        // made after this call.
        if (vortikdriver.treset) vortikdriver.treset();
    } else {
        initgraphics(mode.width, mode.height, mode.bits);
        nullwindow();
    }
    // The mouse goes to the centre of the game's screen, once the screen has its size: the
    // pointer is then in the display the game draws its cursor on, wherever the menus' left it.
    setmouselimits(0, 0, screenwidth, screenheight);
    movemouse(screenwidth / 2, screenheight / 2);
    MAIN_SetKeyHook();
    if (DRV3D_stereo) {
        screenwidth = 640;
        screenheight = 240;
    }
}

// Blanks the screen, releases the game's display and restores the 640x480, 16-bit display with the
// system font. R3D_renderer is cleared only near the end, because it decides both how to blank and
// what to close.
void DRV3D_CloseDriver() {
    if (R3D_renderer) {
        // Clears the back buffer to opaque black and flips it into view, so the last game frame
        // does not linger through the mode change.
        if (vortikdriver.window) vortikdriver.window(VORTIK_BACK);
        setstate(VORTIK_STATE_CLEARCOLOUR, intptr_t(0xff000000u));
        if (vortikdriver.clearwindow) vortikdriver.clearwindow();
        if (vortikdriver.pageflip) vortikdriver.pageflip();
    } else if (backwindow()) {
        // The software counterpart of the same blanking, done only if there is a back window to
        // draw in.
        fillwindow(0);
        pageflip();
    }
    nullwindow();
    DRV3D_FreeFont();
    closefontdraw();
    if (R3D_renderer)
        VORTIK_close(1);
    else
        restoregraphics();
    MAIN_SetKeyHook();
    initgraphics(640, 480, 16);
    MAIN_SetKeyHook();
    initfontdraw();
    setmouselimits(0, 0, 640, 480);
    if (displaywindow()) {
        fillwindow(0);
        resetcliprect();
        nullwindow(); // the surface is not left locked: file loads refuse to run under a lock
    }
    // Text goes back to the system font in white on black.
    setfont(systemfont());
    textcolour(argbtocolour(0xffffffffu), argbtocolour(0xff000000u));
    R3D_renderer = 0;
    DRV3D_stereo = 0;
}

// Returns 0 when the driver has no talloc entry or refuses. Callers can pass that 0 on to
// settexture, where it means no texture. A 256x256 texture adds 65536 to the running total.
uint32_t DRV3D_TexAlloc(int width, int height, int format, int a, int b) {
    const uint32_t handle =
        vortikdriver.talloc ? vortikdriver.talloc(width, height, format, a, b) : 0;
    if (handle) {
        DRV3D_textureMemory += uint32_t(width) * uint32_t(height);
    } else if (!texrefusalreported) {
        // A game plays on without the texture; nothing waits for a key that an unattended
        // game would never get.
        texrefusalreported = true;
        std::fprintf(stderr,
                     "3D driver: no room for a %dx%d texture (format %d); drawn without "
                     "it\n",
                     width, height, format);
    }
    return handle;
}

// ---- 2D primitives

void DRV3D_DrawScreenQuad(DRV3D_Vertex *vertices, int count, uint32_t colour) {
    for (int i = 0; i < count; i++) {
        vertices[i].z = DRV3D_SCREENDEPTH;
        vertices[i].q = DRV3D_SCREENQ;
        vertices[i].colour = colour;
        vertices[i].reserved = 0;
    }
    drawquad(vertices);
    settexture(0);
}

// Keeps each corner's x and y and overwrites the other fields. The quad is drawn white with
// blending on, and blending is off again afterwards.
void DRV3D_DrawMarkerQuad(DRV3D_Vertex *v) {
    static constexpr float u[4] = {0, 1, 1, 0}, w[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; i++) screenvertex(v[i], v[i].x, v[i].y, 0xffffffffu, u[i], w[i]);
    settexture(0);
    setstate(VORTIK_STATE_BLEND, 1);
    drawquad(v);
    setstate(VORTIK_STATE_BLEND, 0);
}

namespace {

// A picture of the table that the driver can draw: a texture, and the size of its source
// (the 3D card's sheet, or the software shape) from the bitmap's shape header.
const R3D_Picture *drawnpicture(int index, int *sheetW, int *sheetH) {
    // An index outside the table, a table not yet set or a picture without a texture gives null,
    // and the sizes are then not written. A picture without a bitmap is still returned, with size
    // 0, so it can be drawn stretched but has no natural size.
    if (!R3D_pictureTable || index < 0 || index >= R3D_PICTURES) return nullptr;
    const R3D_Picture &p = R3D_pictureTable[index];
    if (!p.texture) return nullptr;
    const auto *s = static_cast<const SHAPEHEADER *>(p.bitmap);
    *sheetW = s ? s->width : 0;
    *sheetH = s ? s->height : 0;
    return &p;
}

// The picture's texture over four screen corners (top-left, top-right, bottom-right,
// bottom-left), white, then no texture.
void picturequad(const R3D_Picture &p, const float *xs, const float *ys) {
    // The eight uv values are u, v pairs in the same corner order as xs and ys.
    settexture(p.texture);
    DRV3D_Vertex v[4];
    for (int k = 0; k < 4; k++) {
        v[k].x = xs[k];
        v[k].y = ys[k];
        v[k].u = p.uv[2 * k];
        v[k].v = p.uv[2 * k + 1];
    }
    DRV3D_DrawScreenQuad(v, 4, 0xffffffffu);
}

void picturerect(const R3D_Picture &p, int x, int y, int w, int h) {
    const float xs[4] = {float(x), float(x + w), float(x + w), float(x)};
    const float ys[4] = {float(y), float(y), float(y + h), float(y + h)};
    picturequad(p, xs, ys);
}

} // namespace

int DRV3D_PictureWidth(int index) {
    int sw = 0, sh = 0;
    const R3D_Picture *p = drawnpicture(index, &sw, &sh);
    // The sheet's width times the share of it that the picture spans, cut to a whole number: a
    // 256-wide sheet with u from 0.25 to 0.75 gives 128. A picture that cannot be drawn gives 0.
    return p ? int(float(sw) * (p->uv[2] - p->uv[0])) : 0;
}

int DRV3D_PictureHeight(int index) {
    int sw = 0, sh = 0;
    const R3D_Picture *p = drawnpicture(index, &sw, &sh);
    // uses: the v of the bottom-left corner less that of the top-left, times the sheet's height.
    return p ? int(float(sh) * (p->uv[7] - p->uv[1])) : 0;
}

// Draws at natural size and leaves blending as the caller set it; DRV3D_DrawPictureAlpha relies on
// that.
void DRV3D_DrawPicture(int index, int x, int y) {
    int sw = 0, sh = 0;
    if (const R3D_Picture *p = drawnpicture(index, &sw, &sh))
        picturerect(*p, x, y, DRV3D_PictureWidth(index), DRV3D_PictureHeight(index));
}

void DRV3D_DrawPictureAlpha(int index, int x, int y) {
    setstate(VORTIK_STATE_BLEND, 1);
    DRV3D_DrawPicture(index, x, y);
    setstate(VORTIK_STATE_BLEND, 0);
}

// Turns blending off first, so the result does not depend on the state left by an earlier call.
void DRV3D_DrawPictureStretched(int index, int x, int y, int w, int h) {
    setstate(VORTIK_STATE_BLEND, 0);
    int sw = 0, sh = 0;
    if (const R3D_Picture *p = drawnpicture(index, &sw, &sh)) picturerect(*p, x, y, w, h);
}

void DRV3D_DrawPictureStretchedAlpha(int index, int x, int y, int w, int h) {
    setstate(VORTIK_STATE_BLEND, 1);
    int sw = 0, sh = 0;
    if (const R3D_Picture *p = drawnpicture(index, &sw, &sh)) picturerect(*p, x, y, w, h);
    setstate(VORTIK_STATE_BLEND, 0);
}

// Takes eight numbers, x and y for each corner, running top-left, top-right, bottom-right,
// bottom-left. Any other order would twist the picture.
void DRV3D_DrawPictureQuad(int index, const int32_t *corners) {
    setstate(VORTIK_STATE_BLEND, 1);
    int sw = 0, sh = 0;
    if (const R3D_Picture *p = drawnpicture(index, &sw, &sh)) {
        const float xs[4] = {float(corners[0]), float(corners[2]), float(corners[4]),
                             float(corners[6])};
        const float ys[4] = {float(corners[1]), float(corners[3]), float(corners[5]),
                             float(corners[7])};
        picturequad(*p, xs, ys);
    }
    setstate(VORTIK_STATE_BLEND, 0);
}

// Clears the texture first so that the colour is drawn plain. Blending is left alone, so whether a
// translucent colour shows through depends on the caller.
void DRV3D_FillRect(int x, int y, int width, int height, uint32_t colour) {
    settexture(0);
    DRV3D_Vertex v[4];
    screenvertex(v[0], float(x), float(y), colour);
    screenvertex(v[1], float(x + width), float(y), colour);
    screenvertex(v[2], float(x + width), float(y + height), colour);
    screenvertex(v[3], float(x), float(y + height), colour);
    drawquad(v);
}

void DRV3D_DrawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    DRV3D_Vertex v[2];
    screenvertex(v[0], float(x0), float(y0), colour);
    screenvertex(v[1], float(x1), float(y1), colour);
    if (vortikdriver.drawline) vortikdriver.drawline(&v[0], &v[1]);
    settexture(0);
}

// The count is of segments, not points, so the array must hold count + 1 vertices; the loop
// therefore runs to i <= count. Only the colour is set here, and the caller supplies position and
// depth.
void DRV3D_DrawLineStrip(int count, DRV3D_Vertex *vertices, uint32_t colour) {
    if (count <= 0) return;
    for (int i = 0; i <= count; i++) vertices[i].colour = colour;
    if (vortikdriver.drawlinestrip) vortikdriver.drawlinestrip(count, vertices);
    settexture(0);
}

// ---- the font texture and text

namespace {

// The font and glyph pointers are borrowed from textstate, so the font must stay loaded for as
// long as text is drawn with it.
struct DriverFont {
    uint32_t texture = 0;
    int side = 0;
    const uint8_t *font = nullptr;
    const FONTGLYPH *glyphs = nullptr;
    int count = 0;
    int xorigin = 0, yorigin = 0;
    int tallest = 0; // largest height + y offset
    uint32_t colour = 0xffffffffu;
};
DriverFont drvfont;

// Indexed by a four-bit sheet pixel in DRV3D_BuildFont. Entry 0 must stay 0 so that the empty part
// of a glyph's box stays clear.
constexpr uint8_t levels[16] = {0,   31,  47,  63,  79,  95,  111, 127,
                                143, 159, 175, 191, 207, 223, 239, 255};

// A binary search, so the glyphs must be sorted by rising code. An empty font returns null at
// once.
const FONTGLYPH *findglyph(uint32_t code) {
    int lo = 0, hi = drvfont.count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const uint16_t c = drvfont.glyphs[mid].code;
        if (c == code) return &drvfont.glyphs[mid];
        if (c < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

} // namespace

// Takes over the font now set in textstate and turns its sheet into an alpha texture. Later
// changes to textstate have no effect here until this runs again. Returns 0 if no font is set or
// the texture is refused.
int DRV3D_BuildFont() {
    const TEXTSTATE &ts = textstate;
    if (!ts.font || !ts.sheet || !ts.sheetpixels || ts.count <= 0) return 0;
    drvfont.font = ts.font;
    drvfont.glyphs = ts.glyphs;
    drvfont.count = ts.count;
    drvfont.xorigin = ts.xorigin;
    drvfont.yorigin = ts.yorigin;
    drvfont.tallest = 0;
    for (int i = 0; i < ts.count; i++)
        drvfont.tallest = std::max(drvfont.tallest, ts.glyphs[i].height + ts.glyphs[i].yoffset);

    const int width = ts.sheet->width, height = ts.sheet->height;
    // The texture is square, with the smallest power of two that holds the sheet: 300x120 gives
    // 512.
    int side = 1;
    while (side < std::max(width, height)) side *= 2;
    drvfont.side = side;
    drvfont.texture = DRV3D_TexAlloc(side, side, VORTIK_TEX_ALPHA8, 0, 0);
    if (!drvfont.texture) return 0;

    // Starts at zero, so the space beyond the sheet is transparent.
    std::vector<uint8_t> texels(size_t(side) * size_t(side), 0);
    for (int y = 0; y < height; y++) {
        const uint8_t *row = ts.sheetpixels + size_t(y) * size_t(ts.sheetrowbytes);
        for (int x = 0; x < width; x++) {
            // Four-bit sheets keep the left pixel in the high half of the byte; other sheets are
            // read as one bit per pixel, leftmost bit first. Pixel 5 is the low half of byte 2 in
            // the first kind, and pixel 10 is bit 5 of byte 1 in the second.
            uint8_t value;
            if (ts.glyphdepth == 4)
                value = levels[(x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4];
            else
                value = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            // Rows are spaced by the texture's side rather than the sheet's width, or the picture
            // would shear.
            texels[size_t(y) * size_t(side) + size_t(x)] = value;
        }
    }
    if (vortikdriver.tupdate) vortikdriver.tupdate(drvfont.texture, texels.data(), nullptr);
    return 1;
}

// Textures live until the driver is reset or closed.
void DRV3D_FreeFont() {}

uint32_t DRV3D_FontTexture() { return drvfont.texture; }
int DRV3D_FontTextureSide() { return drvfont.side; }

// Takes effect at the next DRV3D_DrawText, which reads the colour once for the whole string.
void DRV3D_SetTextColour(uint32_t argb) { drvfont.colour = argb; }

void DRV3D_DrawText(int x, int y, const char *text) {
    static DRV3D_Vertex v[4];
    // Sets depth, q and colour once; the loop below then changes only position and texture
    // coordinates for each glyph.
    for (DRV3D_Vertex &c : v) screenvertex(c, 0, 0, drvfont.colour);
    settexture(drvfont.texture);
    setstate(VORTIK_STATE_BLEND, 2);
    if (text && drvfont.glyphs && drvfont.side > 0) {
        // The font's origin shifts the whole string, and each glyph adds its own offset.
        x += drvfont.xorigin;
        y += drvfont.yorigin;
        const float side = float(drvfont.side);
        static constexpr int dx[4] = {0, 1, 1, 0}, dy[4] = {0, 0, 1, 1};
        // Read as unsigned bytes so that codes above 127 do not turn negative and miss their
        // glyphs.
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
            const FONTGLYPH *g = findglyph(*p);
            // A character without a glyph is skipped and takes up no width.
            if (!g) continue;
            for (int k = 0; k < 4; k++) {
                v[k].x = float(x + g->xoffset + dx[k] * g->width);
                v[k].y = float(y + g->yoffset + dy[k] * g->height);
                // Sheet pixels divided by the texture's side give coordinates from 0 to 1.
                v[k].u = float(g->sheetx + dx[k] * g->width) / side;
                v[k].v = float(g->sheety + dy[k] * g->height) / side;
            }
            drawquad(v);
            x += g->advance;
        }
    }
    settexture(0);
}

// ---- the field map

namespace {

struct FieldMapBox {
    int width, height, left, top, centreX, centreY;
    // Nonzero between DRV3D_BeginFieldMap and DRV3D_EndFieldMap; it selects the mirrored vertices.
    int open;
    float scaleX, scaleY;
};
FieldMapBox mapbox{};

// Each value maps to one driver call in drawicon; the two mesh kinds also need an index list.
enum Primitive { QUAD, FAN, QUADMESH, TRIMESH, STRIP };

struct IconTemplate {
    const int16_t (*points)[2];
    int vertices;
    Primitive primitive;
    // Passed to the driver as the number of primitives, not vertices: the 16-point ring has 8
    // quads and the 5-point strip 4 segments.
    int count;
    uint32_t colour;
    const uint32_t *colours; // per-vertex colours, or null for the icon colour
};

// Points are offsets from the map's centre before scaling, with y growing downward. The frame
// reaches 64 each way, which fits the 129-unit box.
constexpr int16_t diamond[][2] = {{-57, 0}, {0, -57}, {57, 0}, {0, 57}};
constexpr int16_t fanA[][2] = {{-1, 45}, {-4, 44}, {-6, 41}, {-6, 31}, {6, 31},
                               {6, 41},  {4, 44},  {1, 45},  {-1, 45}};
// Inner and outer points alternate. Both ringindices and the colour table depend on that pairing.
constexpr int16_t ringA[][2] = {{-1, 45}, {-2, 49},  {-4, 44}, {-6, 47}, {-6, 41}, {-10, 42},
                                {-6, 31}, {-10, 27}, {6, 31},  {10, 27}, {6, 41},  {10, 42},
                                {4, 44},  {6, 47},   {1, 45},  {2, 49}};
constexpr int16_t barA[][2] = {{10, 31}, {9, 27}, {28, 9}, {29, 12}};
// The order and number of points are tied to arcindices, which names them by position; a change
// here needs one there.
constexpr int16_t arc[][2] = {{-11, -14}, {-29, 5},   {-36, -1}, {-36, -5}, {-30, -17}, {-28, -21},
                              {-20, -27}, {-16, -29}, {-8, -31}, {8, -31},  {16, -29},  {20, -27},
                              {28, -21},  {30, -17},  {36, -5},  {36, -1},  {29, 5},    {11, -14}};
constexpr int16_t barB[][2] = {{-10, 31}, {-29, 12}, {-28, 9}, {-9, 27}};
constexpr int16_t ringB[][2] = {
    {-11, -14}, {-8, -10},  {-29, 5},   {-29, 12},  {-36, -1},  {-40, 2},   {-36, -5},  {-40, -6},
    {-30, -17}, {-34, -18}, {-28, -21}, {-31, -23}, {-20, -27}, {-23, -30}, {-16, -29}, {-19, -33},
    {-8, -31},  {-8, -36},  {8, -31},   {8, -36},   {16, -29},  {19, -33},  {20, -27},  {23, -30},
    {28, -21},  {31, -23},  {30, -17},  {34, -18},  {36, -5},   {40, -6},   {36, -1},   {40, 2},
    {29, 5},    {29, 12},   {11, -14},  {8, -10}};
constexpr int16_t fanB[][2] = {{0, 8}, {-3, 14}, {-6, 11}, {-6, 5}, {-3, 2},
                               {3, 2}, {6, 5},   {6, 11},  {3, 14}, {-3, 14}};
// The first point is repeated at the end so that the line strip closes.
constexpr int16_t frame[][2] = {{-64, 0}, {0, -64}, {64, 0}, {0, 64}, {-64, 0}};

constexpr uint32_t inner = 0x7fcc6010, outer = 0x7f703010;
constexpr uint32_t ringAColours[16] = {inner, outer, inner, outer, inner, outer, inner, outer,
                                       inner, outer, inner, outer, inner, outer, inner, outer};
constexpr uint32_t ringBColours[36] = {
    inner, outer, inner, outer, inner, outer, inner, outer, inner, outer, inner, outer,
    inner, outer, inner, outer, inner, outer, inner, outer, inner, outer, inner, outer,
    inner, outer, inner, outer, inner, outer, inner, outer, inner, outer, inner, outer};
// The first colour belongs to the fan's hub, so the shade runs outward from it.
constexpr uint32_t fanBColours[10] = {0x7fff6f2f, outer, outer, outer, outer,
                                      outer,      outer, outer, outer, outer};

constexpr int ICONS = 9;
// The frame must stay last: DRV3D_DrawFieldMapIcons draws the entries before this index, and
// DRV3D_EndFieldMap draws the frame over them.
constexpr int FRAME = 8;
// The entries are drawn in this order, so later shapes cover earlier ones. A colour array must
// have one entry for each vertex.
constexpr IconTemplate icons[ICONS] = {
    {diamond, 4, QUAD, 1, 0x6f00aa00, nullptr},  {fanA, 9, FAN, 6, 0x7fcc6010, nullptr},
    {ringA, 16, QUADMESH, 8, 0, ringAColours},   {barA, 4, QUAD, 1, 0x7f703010, nullptr},
    {arc, 18, TRIMESH, 16, 0x7fcc6010, nullptr}, {barB, 4, QUAD, 1, 0x7f703010, nullptr},
    {ringB, 36, QUADMESH, 18, 0, ringBColours},  {fanB, 10, FAN, 8, 0, fanBColours},
    {frame, 5, STRIP, 4, 0xff000000, nullptr},
};

// Both vertex sets are made in advance and share one index list, since they differ only in
// position.
struct Icon {
    std::vector<DRV3D_Vertex> screen, mirrored;
    std::vector<uint32_t> indices;
};
Icon mapicons[ICONS];

// Quads (c, c + 2, c + 3, c + 1) along a ring of inner/outer pairs, closed by
// (n - 2, 0, 1, n - 1).
std::vector<uint32_t> ringindices(int n) {
    // The number of points must be even. Eight points give (0, 2, 3, 1), (2, 4, 5, 3), (4, 6, 7,
    // 5) and the closing (6, 0, 1, 7): n / 2 quads, which matches the counts in the icon table.
    std::vector<uint32_t> ix;
    for (int c = 0; c <= n - 4; c += 2)
        ix.insert(ix.end(), {uint32_t(c), uint32_t(c + 2), uint32_t(c + 3), uint32_t(c + 1)});
    ix.insert(ix.end(), {uint32_t(n - 2), 0, 1, uint32_t(n - 1)});
    return ix;
}

std::vector<uint32_t> arcindices() {
    // Two fans, around points 0 and 17, joined by the triangle (0, 9, 17). That makes 8 + 1 + 7 =
    // 16 triangles, the count in the icon table.
    std::vector<uint32_t> ix;
    for (uint32_t k = 1; k <= 8; k++) ix.insert(ix.end(), {0, k, k + 1});
    ix.insert(ix.end(), {0, 9, 17});
    for (uint32_t k = 9; k <= 15; k++) ix.insert(ix.end(), {17, k, k + 1});
    return ix;
}

void drawicon(int i) {
    const IconTemplate &t = icons[i];
    Icon &icon = mapicons[i];
    DRV3D_Vertex *v = mapbox.open ? icon.mirrored.data() : icon.screen.data();
    // Before DRV3D_InitFieldMapIcons has run there are no vertices, and nothing is drawn.
    if (icon.screen.empty()) return;
    switch (t.primitive) {
        case QUAD: drawquad(v); break;
        case FAN:
            if (vortikdriver.drawtrifan) vortikdriver.drawtrifan(t.count, v);
            break;
        case QUADMESH:
            if (vortikdriver.drawquadmesh)
                vortikdriver.drawquadmesh(t.count, v, icon.indices.data());
            break;
        case TRIMESH:
            if (vortikdriver.drawtrimesh) vortikdriver.drawtrimesh(t.count, v, icon.indices.data());
            break;
        case STRIP:
            if (vortikdriver.drawlinestrip) vortikdriver.drawlinestrip(t.count, v);
            break;
    }
}

} // namespace

// Places the box by its right edge and prepares both vertex sets. At scale 1 with right = 630 the
// box is 129 wide, left is 501 and centreX is 566. Calling it again rebuilds everything.
void DRV3D_InitFieldMapIcons(int right, int top, float scaleX, float scaleY) {
    FieldMapBox &b = mapbox;
    b.width = int(129.0f * scaleX);
    b.height = int(129.0f * scaleY);
    b.left = right - b.width;
    b.top = top;
    b.centreX = b.width / 2 + b.left + 1;
    b.centreY = b.height / 2 + b.top + 1;
    b.open = 0;
    b.scaleX = scaleX;
    b.scaleY = scaleY;
    for (int i = 0; i < ICONS; i++) {
        const IconTemplate &t = icons[i];
        Icon &icon = mapicons[i];
        icon.screen.assign(size_t(t.vertices), DRV3D_Vertex{});
        icon.mirrored.assign(size_t(t.vertices), DRV3D_Vertex{});
        for (int k = 0; k < t.vertices; k++) {
            const float x = float(t.points[k][0]) * scaleX, y = float(t.points[k][1]) * scaleY;
            const uint32_t colour = t.colours ? t.colours[k] : t.colour;
            screenvertex(icon.screen[size_t(k)], x + float(b.centreX), y + float(b.centreY),
                         colour);
            // Only the centre is mirrored across the 640-wide screen, so 566 becomes 74; the
            // shapes themselves are not flipped.
            screenvertex(icon.mirrored[size_t(k)], x + float(640 - b.centreX), y + float(b.centreY),
                         colour);
        }
        icon.indices = t.primitive == QUADMESH  ? ringindices(t.vertices)
                       : t.primitive == TRIMESH ? arcindices()
                                                : std::vector<uint32_t>{};
    }
}

// Until DRV3D_EndFieldMap the icons come from the mirrored set, on the other side of the screen.
void DRV3D_BeginFieldMap() { mapbox.open = 1; }

void DRV3D_DrawFieldMapIcons() {
    settexture(0);
    for (int i = 0; i < FRAME; i++) drawicon(i);
}

// Draws the border on top of the icons and then returns the map to its unmirrored side, so it must
// come after DRV3D_DrawFieldMapIcons.
void DRV3D_EndFieldMap() {
    settexture(0);
    Icon &f = mapicons[FRAME];
    if (!f.screen.empty()) {
        // Works on a copy, because the passes below move the points and the stored icon must keep
        // its size for the next frame.
        std::vector<DRV3D_Vertex> v = mapbox.open ? f.mirrored : f.screen;
        if (vortikdriver.drawlinestrip) vortikdriver.drawlinestrip(4, v.data());
        static constexpr uint32_t rings[6] = {0xff0020aa, 0xff4545aa, 0xff8080aa,
                                              0xff4545aa, 0xff0020aa, 0xff0000aa};
        // Each pass pulls the frame one pixel inward, whatever the scale. Six passes use the ring
        // colours and the seventh the frame's own, so the band is edged in that colour on both
        // sides.
        for (int pass = 0; pass < 7; pass++) {
            v[0].x += 1;
            // Point 4 repeats point 0 and has to move with it, or the outline would open.
            v[4].x += 1;
            v[1].y += 1;
            v[2].x -= 1;
            v[3].y -= 1;
            for (DRV3D_Vertex &c : v) c.colour = pass < 6 ? rings[pass] : icons[FRAME].colour;
            if (vortikdriver.drawlinestrip) vortikdriver.drawlinestrip(4, v.data());
        }
    }
    mapbox.open = 0;
}

// The width and height are zero until DRV3D_InitFieldMapIcons has run.
int DRV3D_FieldMapWidth() { return mapbox.width; }
int DRV3D_FieldMapHeight() { return mapbox.height; }
