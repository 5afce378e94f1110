// sceneshot: one frame of a scene drawn without a game, written as PNG.
//
//   sceneshot --install DIR --out PNG [--stadium N] [--camera YAW,PITCH,X,Y,Z]
//
// The park's scenery models are loaded from the install tree's 3D-card archive and drawn
// through the frame renderer and the install tree's 3D driver, from a camera behind home
// plate unless one is given (16-bit angles, world units of 1/16 foot, y up).
#include "install.h"
#include "platpng.h"
#include "scene.h"
#include "thread.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
int usage() {
    std::fprintf(stderr, "usage: sceneshot --install DIR --out PNG [--stadium N] "
                         "[--camera YAW,PITCH,X,Y,Z]\n");
    return 2;
}
} // namespace

int main(int argc, char **argv) {
    std::string install, out;
    SCENE_Options options;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        if (a == "--install") {
            install = v;
        } else if (a == "--out") {
            out = v;
        } else if (a == "--stadium") {
            options.stadium = std::atoi(v);
        } else if (a == "--camera") {
            CAMERA_View &c = options.camera;
            if (std::sscanf(v, "%d,%d,%d,%d,%d", &c.yaw, &c.pitch, &c.x, &c.y, &c.z) != 5)
                return usage();
        } else {
            return usage();
        }
    }
    if (install.empty() || out.empty()) return usage();
    out = std::filesystem::absolute(out).string(); // named from where the tool was started
    if (chdir(install.c_str()) != 0 || !INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "sceneshot: %s is not an install tree (no install.dat)\n",
                     install.c_str());
        return 1;
    }
    initthreads();
    std::string error;
    if (!SCENE_Open(error)) {
        std::fprintf(stderr, "sceneshot: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    const bool ok =
        SCENE_LoadPark(options.stadium, error) && SCENE_Draw(options, pixels, w, h, error);
    SCENE_Close();
    if (!ok) {
        std::fprintf(stderr, "sceneshot: %s\n", error.c_str());
        return 1;
    }
    if (!plat_writepng(out.c_str(), pixels.data(), w, h, w * 4)) {
        std::fprintf(stderr, "sceneshot: %s could not be written\n", out.c_str());
        return 1;
    }
    std::printf("sceneshot: stadium %d drawn to %s\n", options.stadium, out.c_str());
    return 0;
}
