// The data builder: makes the install tree that the game reads from the sources in
// data/. The same sources and the same output folder always give the same bytes.
//
// The build is a list of steps run in order. A data module brings its own source file in
// this folder, declares its step in qvdata.h and adds one line to the list below.
#include "fieldpics.h"
#include "qvdata.h"

#include "fatal.h"
#include "artdraw.h"
#include "fontwrite.h"
#include "layouts.h"
#include "lineupcards.h"
#include "loadfile.h"
#include "mem.h"
#include "players.h"
#include "reallife.h"
#include "schedule.h"
#include "speech.h"
#include "stamp.h"
#include "../toolusage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr QVDATA_Step steps[] = {
    {"install paths", QVDATA_InstallDat},
    {"team list", QVDATA_InstallTeamList},
    // The movies come from their scripts and the league's sources alone: their step runs
    // beside all the others.
    {"movies", QVDATA_BuildMovies},
    {"player file",
     [](const QVDATA_Context &ctx) {
         return QVDATA_BuildPlayers(ctx.source, ctx.folder[INSTALL_DATA]);
     }},
    // The speech is synthesised in worker processes beside the steps up to the speech bank's.
    {"speech synthesis", QVDATA_StartSpeech},
    {"lineup cards",
     [](const QVDATA_Context &ctx) { return QVDATA_BuildLineupCards(ctx.folder[INSTALL_DATA]); }},
    {"player photographs", QVDATA_BuildPhotos},
    {"motion banks", QVDATA_BuildMotionBanks},
    {"fonts", QVDATA_BuildFonts},
    {"stadiums", QVDATA_BuildStadiums},
    {"field pictures", QVDATA_BuildFieldPictures},
    {"team art", QVDATA_BuildTeamArt},
    {"cameras", QVDATA_BuildCameras},
    {"front-end fonts", QVDATA_BuildFrontEndFonts},
    {"front-end pictures", QVDATA_BuildArt},
    {"layouts", QVDATA_BuildLayouts},
    {"front-end archives", QVDATA_BuildFrontEndArchives},
    {"string tables", QVDATA_BuildStringTables},
    {"credits", QVDATA_BuildCredits},
    {"computer manager tables", QVDATA_BuildAiTables},
    {"sound banks", QVDATA_BuildSoundBanks},
    {"crowd definition", QVDATA_BuildCrowdDefinition},
    {"music", QVDATA_BuildMusic},
    {"season schedules", QVDATA_BuildSchedules},
    {"real-life figures", QVDATA_BuildRealLife},
    {"speech bank", QVDATA_BuildSpeech},
    {"cue banks", QVDATA_BuildCueBanks},
};

int usage(std::FILE *to = stderr) {
    std::fprintf(to,
                 "usage: qvdata --source DIR --out DIR [--cache DIR] [--step NAME]...\n"
                 "  --cache DIR keeps the build's stamp and the synthesised speech there (default:\n"
                 "    the stamp in qvdata-cache beside the output, the speech in the user's cache)\n"
                 "  --step NAME runs only the named steps, in the build's order; the steps:\n");
    for (const QVDATA_Step &step : steps) std::fprintf(to, "    %s\n", step.name);
    return TOOL_UsageStatus(to);
}

// Steps run in a child process beside the steps after them: each makes its files from the
// sources and from files no later step changes, and hands nothing in memory to a later step.
// Their output is printed, whole, once the build's other steps are done.
bool beside(const QVDATA_Step &step) {
    return std::strcmp(step.name, "movies") == 0 || std::strcmp(step.name, "speech bank") == 0;
}

struct CHILD {
    const QVDATA_Step *step;
    pid_t pid;
    FILE *out, *err; // what it printed
};

void timed(const QVDATA_Step &step, std::chrono::steady_clock::time_point began) {
    std::printf("qvdata: the %s step took %.1f s\n", step.name,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    std::fflush(stdout);
}

// Starts a step in a child process printing into files of its own; false when it cannot.
bool startchild(const QVDATA_Step &step, const QVDATA_Context &ctx, std::vector<CHILD> &children) {
    // The speech workers are this process's to wait for.
    SPEECH_FinishBackground();
    FILE *out = std::tmpfile(), *err = std::tmpfile();
    if (!out || !err) {
        if (out) std::fclose(out);
        if (err) std::fclose(err);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        const auto began = std::chrono::steady_clock::now();
        const bool ok = step.build(ctx);
        if (ok) timed(step, began);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(ok ? 0 : 1);
    }
    if (pid < 0) {
        std::fclose(out);
        std::fclose(err);
        return false;
    }
    children.push_back({&step, pid, out, err});
    return true;
}

void copyout(FILE *from, FILE *to) {
    std::rewind(from);
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
        std::fwrite(buffer, 1, n, to);
    std::fclose(from);
    std::fflush(to);
}

// Waits for the children in the order they started and prints what each printed; false when
// one failed.
bool joinchildren(std::vector<CHILD> &children) {
    bool ok = true;
    for (CHILD &c : children) {
        int status = 0;
        const bool made =
            waitpid(c.pid, &status, 0) == c.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        copyout(c.out, stdout);
        copyout(c.err, stderr);
        if (!made) std::fprintf(stderr, "qvdata: the %s step failed\n", c.step->name);
        ok = ok && made;
    }
    children.clear();
    return ok;
}

const QVDATA_Step *findstep(const char *name) {
    for (const QVDATA_Step &step : steps)
        if (std::strcmp(step.name, name) == 0) return &step;
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (!TOOL_CheckOptions("qvdata", argc, argv, 1,
                           {{"--source", 1}, {"--out", 1}, {"--cache", 1}, {"--step", 1}}))
        return usage();
    const char *source = nullptr, *out = nullptr, *cache = nullptr;
    // Steps asked for by name (a test that needs only the player file); none means all.
    std::vector<const QVDATA_Step *> chosen;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc)
            source = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--cache") == 0 && i + 1 < argc)
            cache = argv[++i];
        else if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc) {
            const QVDATA_Step *step = findstep(argv[++i]);
            if (!step) {
                std::fprintf(stderr, "qvdata: no step '%s'\n", argv[i]);
                return usage();
            }
            chosen.push_back(step);
        } else
            return usage();
    }
    if (!source || !out) return usage();
    if (!fs::is_directory(source)) {
        std::fprintf(stderr, "qvdata: no source folder %s\n", source);
        return 1;
    }
    // Library failures come back as results here, and every file read back is checked
    // against its CRC trailer as the game checks it.
    fatalreports.store(0);
    if (!ramheapexists()) initram();
    installcrchook();

    QVDATA_Context ctx;
    ctx.source = fs::absolute(source);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "qvdata: cannot make %s: %s\n", out, ec.message().c_str());
        return 1;
    }
    ctx.out = fs::weakly_canonical(fs::absolute(out));
    if (cache) ctx.cache = fs::absolute(cache);
    const fs::path stamps = cache ? ctx.cache : QVDATA_DefaultCache(ctx.out);
    // A build from the sources, by the builder, of the tree last built with the same steps
    // finds the tree as that build left it: there is nothing to do. Steps hand each other more
    // than their files (the crowd's patches), so a build that has anything to do runs every
    // step it was asked for.
    std::string key = QVDATA_BuildKey(ctx.source, ctx.out);
    if (!key.empty())
        for (const QVDATA_Step *step : chosen) key += std::string(" + ") + step->name;
    if (QVDATA_StampMatches(stamps, ctx.out, key)) {
        std::printf("qvdata: nothing changed since the last build; install tree ready in %s\n",
                    ctx.out.c_str());
        return 0;
    }
    std::set<std::string> before;
    if (!QVDATA_TreeFiles(ctx.out, before)) key.clear();
    if (!QVDATA_MakeFolders(ctx)) return 1;
    std::vector<CHILD> children;
    for (const QVDATA_Step &step : steps) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), &step) == chosen.end())
            continue;
        if (beside(step) && startchild(step, ctx, children)) continue;
        const auto began = std::chrono::steady_clock::now();
        if (!step.build(ctx)) {
            std::fprintf(stderr, "qvdata: the %s step failed\n", step.name);
            SPEECH_FinishBackground(true);
            joinchildren(children);
            return 1;
        }
        timed(step, began);
    }
    // Workers of a build without the speech steps (--step) are waited for.
    SPEECH_FinishBackground();
    if (!joinchildren(children)) return 1;
    QVDATA_WriteStamp(stamps, ctx.out, key, before);
    std::printf("qvdata: install tree ready in %s\n", ctx.out.c_str());
    return 0;
}
