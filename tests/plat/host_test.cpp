// Host services: memory, disk, display, environment numbers, single instance and the module
// loader.
#include "plathost.h"
#include "platinstance.h"
#include "platmodule.h"
#include "platwinback.h"
#include "testutil.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(Host, MemoryAndDiskFigures) {
    uint64_t physical = 0, pagefile = 0;
    ASSERT_EQ(plat_memstatus(&physical, &pagefile), 1);
    EXPECT_GT(physical, 16000000u);
    EXPECT_GT(pagefile, 0u);
    uint64_t freebytes = 0;
    ASSERT_EQ(plat_freedisk("/", &freebytes), 1);
    EXPECT_GT(freebytes, 0u);
    EXPECT_EQ(plat_freedisk("/no/such/folder/at/all", &freebytes), 0);
}

TEST(Host, HeadlessMeansNoDisplay) {
    setenv("QV_HEADLESS", "1", 1);
    EXPECT_EQ(plat_hasdisplay(), 0);
    EXPECT_EQ(plat_displaydepth(), 0);
}

// A display that does not answer fails the start of video with a message, where SDL alone
// falls back on a driver that draws into memory and the program runs on with no window.
// In a child process, which changes its environment and SDL's state freely.
TEST(Host, VideoWithNoDisplayAnsweringFails) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char runtime[] = "/tmp/qvhostXXXXXX";
        if (!mkdtemp(runtime)) _exit(2);
        setenv("XDG_RUNTIME_DIR", runtime, 1); // Wayland looks there quietly
        setenv("DISPLAY", ":97531", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("QV_HEADLESS");
        const int started = plat_sdlinit(SDL_INIT_VIDEO);
        const bool said = std::strstr(SDL_GetError(), "no display answered (DISPLAY=:97531)");
        rmdir(runtime);
        _exit(started == 0 && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Host, WholeNumbersFromTheEnvironment) {
    const struct {
        const char *text;
        int found;
        long value;
    } cases[] = {{nullptr, 0, 7}, {"", 0, 7}, {"3", 1, 3}, {"10", 1, 10}, {"0", -1, 7},
                 {"11", -1, 7},   {"4x", -1, 7}, {"x", -1, 7}, {"-2", -1, 7}};
    for (const auto &c : cases) {
        if (c.text)
            setenv("QV_HOST_TEST_NUMBER", c.text, 1);
        else
            unsetenv("QV_HOST_TEST_NUMBER");
        long value = 7;
        EXPECT_EQ(plat_envnumber("QV_HOST_TEST_NUMBER", 1, 10, &value), c.found)
            << (c.text ? c.text : "(unset)");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "(unset)");
    }
    unsetenv("QV_HOST_TEST_NUMBER");
}

static int forwardpipe[2];
static void forwarded() {
    const char c = 'y';
    (void)!write(forwardpipe[1], &c, 1);
}

TEST(Host, SingleInstanceAsksTheFirstCopyForward) {
    const std::string name = "single-" + std::to_string(getpid());
    ASSERT_EQ(pipe(forwardpipe), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        plat_setforwardhandler(forwarded);
        const char c = plat_singleinstance(name.c_str()) == 0 ? 'f' : 'x';
        (void)!write(ready[1], &c, 1);
        pause(); // the listener thread answers until the parent ends this copy
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'f');
    EXPECT_EQ(plat_singleinstance(name.c_str()), 1);
    char forwardedbyte = 0;
    EXPECT_EQ(read(forwardpipe[0], &forwardedbyte, 1), 1);
    EXPECT_EQ(forwardedbyte, 'y');
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    // With the first copy gone, the name is free again.
    EXPECT_EQ(plat_singleinstance(name.c_str()), 0);
}

TEST(Host, ModuleLoaderMapsDllNamesToSharedObjects) {
    qvtest::TempDir dir;
    // The system's maths library stands in the folder as "mathlib.so".
    void *libm = plat_loadmodule("libm.so.6");
    ASSERT_NE(libm, nullptr) << plat_moduleerror();
    plat_freemodule(libm);
    std::string found;
    for (const char *p :
         {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
          "/lib64/libm.so.6", "/usr/lib/libm.so.6", "/lib/aarch64-linux-gnu/libm.so.6"})
        if (std::filesystem::exists(p)) found = p;
    if (found.empty()) GTEST_SKIP() << "no libm.so.6 in the usual folders";
    std::filesystem::create_symlink(found, dir / "mathlib.so");
    // Backslashes are separators and ".dll" names our shared object of the same base name.
    const std::string dllname = dir.path().string() + "\\mathlib.dll";
    void *module = plat_loadmodule(dllname.c_str());
    ASSERT_NE(module, nullptr) << plat_moduleerror();
    auto cosine = reinterpret_cast<double (*)(double)>(plat_getsymbol(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(plat_getsymbol(module, "no_such_symbol_here"), nullptr);
    plat_freemodule(module);
    EXPECT_EQ(plat_loadmodule((dir.path().string() + "\\absent.dll").c_str()), nullptr);
}
