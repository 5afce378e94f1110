// sceneshot: a park drawn without a game, written as PNG.
//
//   sceneshot --install DIR --out PNG [--stadium N] [--sky 0..3] [--wear 0..65536]
//             [--camera YAW,PITCH,X,Y,Z | --centre-field] [--software]
//   sceneshot --install DIR --all-parks --out PNG [--sky 0..3] [--software]
//   sceneshot --install DIR --hud --out FOLDER [--software [--size WxH]]
//   sceneshot --install DIR --manager --out FOLDER [--chat TEXT] [--sent TEXT]
//             [--notice [--changes 1..3]] [--injured 1..3] [--size WxH]
//   sceneshot --install DIR --flyin N --out FOLDER [--sky 0..3]
//   sceneshot --tga PICTURE --out PNG
//
// The park's art is loaded from the install tree as a game loads it and drawn through the
// frame renderer and the install tree's 3D driver, from a camera behind home plate unless
// one is given (16-bit angles, world units of 1/16 foot, y up), with the players and
// umpires standing in their places as before a pitch. --all-parks writes a
// contact sheet of all 33 parks from behind home plate, six to a row, each with its number.
// --software draws through the 8-bit software renderer at 800 x 600 with the install
// tree's software art in place of the 3D driver.
// --hud draws each panel and overlay of the heads-up display from a fixture game state into
// FOLDER (hud_NAME.png) with a contact sheet of them all (hud_sheet.png); with --software in
// software with the software art's pictures at 800 x 600 or the --size given
// (hud800_NAME.png, hud800_sheet.png, named by the width).
// --manager draws the manager overlay's two pages, each with its panels slid away and fully
// shown, through the 3D driver at 640 x 480 (manager_PAGE_STATE.png) and in software at
// 800 x 600 or the --size given (manager800_PAGE_STATE.png, named by the width), then the
// defence page's field views with a dragged marker (manager_field_SHOT.png,
// manager800_field_SHOT.png). With --chat each page shows TEXT as the link peer's chat line
// just received; with --notice the game's "Substituted" notice of two changes (or --changes);
// with --injured the "Injured On The Play:" notice of that many players.
// --flyin plays park N's fly-in through the game's cameras as the renderer drives them and
// writes a frame every 16 ticks to FOLDER (flyin-N-FFF.png) until the fly-in ends.
// --tga converts a screenshot the game wrote with the P key (shots/Ascr000.tga) to PNG.
#include "display.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hudstyle.h"
#include "install.h"
#include "platpng.h"
#include "plattga.h"
#include "scene.h"
#include "stadinfo.h"
#include "thread.h"
#include "../toolusage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
int usage(std::FILE *to = stderr) {
    std::fprintf(
        to, "usage: sceneshot --install DIR --out PNG [--stadium N] [--sky 0..3] "
            "[--wear 0..65536] [--camera YAW,PITCH,X,Y,Z | --centre-field] "
            "[--software]\n"
            "       sceneshot --install DIR --all-parks --out PNG [--sky 0..3] "
            "[--software]\n"
            "       sceneshot --install DIR --hud --out FOLDER [--software [--size WxH]]\n"
            "       sceneshot --install DIR --manager --out FOLDER [--chat TEXT] [--sent TEXT] "
            "[--notice [--changes 1..3]] [--injured 1..3] [--size WxH]\n"
            "       sceneshot --install DIR --flyin N --out FOLDER [--sky 0..3]\n"
            "       sceneshot --tga PICTURE --out PNG\n");
    return TOOL_UsageStatus(to);
}

// The 7x5 digits of a park's number on the contact sheet.
void label(std::vector<uint32_t> &sheet, int width, int x, int y, int number) {
    static const char *const digits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                           "111001111001111", "101101111001001", "111100111001111",
                                           "111100111101111", "111001001001001", "111101111101111",
                                           "111101111001111"};
    const std::string text = std::to_string(number);
    for (size_t c = 0; c < text.size(); c++)
        for (int r = 0; r < 5; r++)
            for (int k = 0; k < 3; k++) {
                const bool on = digits[text[c] - '0'][r * 3 + k] == '1';
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++)
                        sheet[size_t((y + r * 2 + dy) * width + x + int(c) * 8 + k * 2 + dx)] =
                            on ? 0xffffff : 0x000000;
            }
}

// Every park drawn by `draw` and shrunk `scale` times (the mean of each block) to a contact
// sheet, six to a row, each labelled with its number; false when a park fails to draw.
template <typename Draw>
bool parksheet(int frameWidth, int frameHeight, int scale, Draw draw, std::vector<uint32_t> &pixels,
               int &w, int &h) {
    constexpr int columns = 6;
    const int tw = frameWidth / scale, th = frameHeight / scale;
    const int rows = (R3D_STADIUMCOUNT + columns - 1) / columns;
    std::vector<uint32_t> sheet(size_t(columns * tw * rows * th), 0x202020);
    const uint32_t area = uint32_t(scale * scale);
    for (int n = 0; n < R3D_STADIUMCOUNT; n++) {
        if (!draw(n, pixels, w, h)) return false;
        const int ox = (n % columns) * tw, oy = (n / columns) * th;
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                uint32_t r = 0, g = 0, b = 0;
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++) {
                        const uint32_t p = pixels[size_t((scale * y + dy) * w + scale * x + dx)];
                        r += (p >> 16) & 255;
                        g += (p >> 8) & 255;
                        b += p & 255;
                    }
                sheet[size_t((oy + y) * columns * tw + ox + x)] =
                    (r / area) << 16 | (g / area) << 8 | (b / area);
            }
        label(sheet, columns * tw, ox + 3, oy + 3, n);
    }
    pixels = std::move(sheet);
    w = columns * tw;
    h = rows * th;
    return true;
}

// Writes a w x h picture to file; on failure error says which file.
bool writepng(const std::string &file, const uint32_t *pixels, int w, int h, std::string &error) {
    if (plat_writepng(file.c_str(), pixels, w, h, w * 4)) return true;
    error = file + " could not be written";
    return false;
}

// The tool's way out on a failure: the message, then status 1.
int failed(const std::string &error) {
    std::fprintf(stderr, "sceneshot: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (!TOOL_CheckOptions("sceneshot", argc, argv, 1,
                           {{"--install", 1},
                            {"--out", 1},
                            {"--tga", 1},
                            {"--stadium", 1},
                            {"--sky", 1},
                            {"--wear", 1},
                            {"--camera", 1},
                            {"--centre-field", 0},
                            {"--software", 0},
                            {"--all-parks", 0},
                            {"--hud", 0},
                            {"--size", 1},
                            {"--manager", 0},
                            {"--chat", 1},
                            {"--notice", 0},
                            {"--changes", 1},
                            {"--injured", 1},
                            {"--sent", 1},
                            {"--flyin", 1}}))
        return usage();
    std::string install, out, tga;
    SCENE_Options options;
    int sky = 2;
    bool all = false, hud = false, manager = false, software = false;
    int flyin = -1;
    int changes = 2;                       // the notice's changes
    int softWidth = 800, softHeight = 600; // the software HUD's display
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--all-parks") {
            all = true;
            continue;
        }
        if (a == "--hud") {
            hud = true;
            continue;
        }
        if (a == "--manager") {
            manager = true;
            continue;
        }
        if (a == "--notice") {
            SCENE_managerNotice = 2;
            continue;
        }
        if (a == "--software") {
            software = true;
            continue;
        }
        if (a == "--centre-field") {
            options.camera = SCENE_CENTREFIELD;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        if (a == "--install") {
            install = v;
        } else if (a == "--tga") {
            tga = v;
        } else if (a == "--out") {
            out = v;
        } else if (a == "--chat") {
            SCENE_managerChat = v;
        } else if (a == "--sent") {
            SCENE_managerSent = v;
        } else if (a == "--changes") {
            changes = std::atoi(v);
            if (changes < 1 || changes > 3) return usage();
        } else if (a == "--injured") {
            SCENE_managerInjured = std::atoi(v);
            if (SCENE_managerInjured < 1 || SCENE_managerInjured > 3) return usage();
        } else if (a == "--flyin") {
            flyin = std::atoi(v);
            if (flyin < 0 || flyin >= R3D_STADIUMCOUNT) return usage();
        } else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &softWidth, &softHeight) != 2 || softWidth < 320 ||
                softHeight < 200 || softWidth > 1280 || softHeight > 1024)
                return usage();
        } else if (a == "--stadium") {
            options.stadium = std::atoi(v);
        } else if (a == "--sky") {
            sky = std::atoi(v) & 3;
        } else if (a == "--wear") {
            options.clockBlend = std::atoi(v);
        } else if (a == "--camera") {
            CAMERA_View &c = options.camera;
            if (std::sscanf(v, "%d,%d,%d,%d,%d", &c.yaw, &c.pitch, &c.x, &c.y, &c.z) != 5)
                return usage();
        } else {
            return usage();
        }
    }
    if (!tga.empty() && !out.empty()) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        std::string error;
        if (!plat_readtga(tga.c_str(), pixels, &w, &h, &error)) {
            std::fprintf(stderr, "sceneshot: %s: %s\n", tga.c_str(), error.c_str());
            return 1;
        }
        if (!writepng(out, pixels.data(), w, h, error)) return failed(error);
        return 0;
    }
    if (install.empty() || out.empty()) return usage();
    if (SCENE_managerNotice) SCENE_managerNotice = changes;
    out = std::filesystem::absolute(out).string(); // named from where the tool was started
    if (chdir(install.c_str()) != 0 || !INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "sceneshot: %s is not an install tree (no install.dat)\n",
                     install.c_str());
        return 1;
    }
    initthreads();
    std::string error;
    if (hud) {
        // Each panel at its size, and the sheet of them at half size, four to a row: through
        // the driver at 640 x 480, or in software at 800 x 600 with the software art.
        std::filesystem::create_directories(out);
        bool ok = software ? SCENE_OpenSoftware(softWidth, softHeight, error) &&
                                 SCENE_LoadParkSoftware(0, error, sky)
                           : SCENE_Open(error) && SCENE_LoadPark(0, error, sky);
        if (ok) HUD_SetupForResolution(screenwidth, screenheight);
        const std::string prefix = software ? "/hud" + std::to_string(softWidth) + "_" : "/hud_";
        constexpr int columns = 4;
        const int tw = screenwidth / 2, th = screenheight / 2;
        const int rows = (SCENE_HUDPANELS + columns - 1) / columns;
        std::vector<uint32_t> pixels, sheet(size_t(columns * tw * rows * th), 0x202020);
        int w = 0, h = 0;
        for (int n = 0; ok && n < SCENE_HUDPANELS; n++) {
            ok = software ? SCENE_DrawHudSoftware(n, pixels, w, h, error)
                          : SCENE_DrawHud(n, pixels, w, h, error);
            if (!ok) break;
            const std::string file = out + prefix + SCENE_hudPanels[n] + ".png";
            if (!writepng(file, pixels.data(), w, h, error)) {
                ok = false;
                break;
            }
            const int ox = (n % columns) * tw, oy = (n / columns) * th;
            for (int y = 0; y < th && 2 * y < h; y++)
                for (int x = 0; x < tw && 2 * x < w; x++)
                    sheet[size_t((oy + y) * columns * tw + ox + x)] =
                        pixels[size_t(2 * y * w + 2 * x)];
            label(sheet, columns * tw, ox + 3, oy + 3, n);
        }
        HUD_FreeResources();
        if (software) SCENE_FreeParkSoftware();
        SCENE_Close();
        if (!ok) return failed(error);
        const std::string file = out + prefix + "sheet.png";
        if (!writepng(file, sheet.data(), columns * tw, rows * th, error)) return failed(error);
        std::printf("sceneshot: %d HUD panels drawn to %s\n", SCENE_HUDPANELS, out.c_str());
        return 0;
    }
    if (software && !manager && flyin < 0) {
        // Through the software renderer: one park with its players, or the sheet of all.
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        bool ok = SCENE_OpenSoftware(800, 600, error);
        if (ok && all) {
            ok = parksheet(
                800, 600, 4,
                [&](int n, std::vector<uint32_t> &px, int &pw, int &ph) {
                    options.stadium = n;
                    return SCENE_LoadParkSoftware(n, error, sky) &&
                           SCENE_DrawSoftware(options, px, pw, ph, error);
                },
                pixels, w, h);
        } else if (ok) {
            ok = SCENE_LoadParkSoftware(options.stadium, error, sky) && SCENE_PoseActors(error) &&
                 SCENE_DrawSoftware(options, pixels, w, h, error);
        }
        SCENE_FreeParkSoftware();
        SCENE_Close();
        if (!ok) return failed(error);
        if (!writepng(out, pixels.data(), w, h, error)) return failed(error);
        std::printf("sceneshot: drawn in software to %s\n", out.c_str());
        return 0;
    }
    if (!SCENE_Open(error)) return failed(error);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    bool ok = true;
    if (manager) {
        std::filesystem::create_directories(out);
        ok = SCENE_ManagerOpen(error);
        for (int n = 0; ok && n < 2 * SCENE_MANAGERSHOTS; n++) {
            const int shot = n % SCENE_MANAGERSHOTS;
            ok = n < SCENE_MANAGERSHOTS
                     ? SCENE_DrawManager(shot, pixels, w, h, error)
                     : SCENE_DrawManagerSoftware(shot, pixels, w, h, error, softWidth, softHeight);
            if (!ok) break;
            const std::string file =
                out +
                (n < SCENE_MANAGERSHOTS ? "/manager_"
                                        : "/manager" + std::to_string(softWidth) + "_") +
                SCENE_managerShots[shot] + ".png";
            if (!writepng(file, pixels.data(), w, h, error)) {
                ok = false;
            }
        }
        // The field views with a dragged marker, through the driver and in software.
        for (int n = 0; ok && n < 2 * SCENE_FIELDSHOTS; n++) {
            const bool software = n >= SCENE_FIELDSHOTS;
            ok = SCENE_DrawManagerField(n % SCENE_FIELDSHOTS, software, pixels, w, h, error);
            const std::string file = out + (software ? "/manager800_field_" : "/manager_field_") +
                                     SCENE_fieldShots[n % SCENE_FIELDSHOTS] + ".png";
            if (ok && !writepng(file, pixels.data(), w, h, error)) {
                ok = false;
            }
        }
        SCENE_ManagerClose();
        SCENE_Close();
        if (!ok) return failed(error);
        std::printf("sceneshot: the manager overlay's pages drawn to %s\n", out.c_str());
        return 0;
    }
    if (flyin >= 0) {
        ok = SCENE_LoadPark(flyin, error, sky);
        GAME_state[GAME_DERBY] = 0;
        CAMERA_FreeDefinitions();
        if (ok) CAMERA_StartForGame();
        if (ok && CAMERA_state.mode != 10) {
            error = "park " + std::to_string(flyin) + " has no fly-in";
            ok = false;
        }
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        int frames = 0;
        for (; ok && frames < 400 && CAMERA_state.mode == 10; frames++) {
            GAME_ticksPending = 16;
            options.camera = CAMERA_live;
            ok = SCENE_Draw(options, pixels, w, h, error);
            char name[64];
            std::snprintf(name, sizeof name, "flyin-%d-%03d.png", flyin, frames);
            const std::string file = (std::filesystem::path(out) / name).string();
            if (ok && !writepng(file, pixels.data(), w, h, error)) {
                ok = false;
            }
        }
        CAMERA_FreeDefinitions();
        SCENE_Close();
        if (!ok) return failed(error);
        std::printf("sceneshot: the fly-in of park %d drawn to %s in %d frames\n", flyin,
                    out.c_str(), frames);
        return 0;
    }
    if (all) {
        // Thumbnails a third of the frame's size.
        ok = ok && parksheet(
                       640, 480, 3,
                       [&](int n, std::vector<uint32_t> &px, int &pw, int &ph) {
                           options.stadium = n;
                           return SCENE_LoadPark(n, error, sky) &&
                                  SCENE_Draw(options, px, pw, ph, error);
                       },
                       pixels, w, h);
    } else {
        ok = SCENE_LoadPark(options.stadium, error, sky) && SCENE_PoseActors(error) &&
             SCENE_Draw(options, pixels, w, h, error);
    }
    SCENE_Close();
    if (!ok) return failed(error);
    if (!writepng(out, pixels.data(), w, h, error)) return failed(error);
    if (all)
        std::printf("sceneshot: the %d parks drawn to %s\n", R3D_STADIUMCOUNT, out.c_str());
    else
        std::printf("sceneshot: stadium %d and its players drawn to %s\n", options.stadium,
                    out.c_str());
    return 0;
}
