// The cameras step: the game's and the Home Run Derby's camera sets and the parks' fly-ins
// (data/cameras/) checked, written as zgamecam.def/.pha, zderbcam.def/.pha and zflyins.bin,
// and read back through the game's camera loader.
#include "camsource.h"
#include "drv3d.h"
#include "fielddraw.h"
#include "qvdata.h"
#include "stadium.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads in binary, so line ends stay as they are; words() skips a carriage return. An empty file
// is read as empty text, which the parsers then refuse.
bool readtext(const fs::path &file, std::string &text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Loads a park's wall outline from the built tree; false with the loader's reason.
bool loadwalls(int park) {
    // The renderer number is changed for this load alone and put back whether it worked or not.
    const int renderer = R3D_renderer;
    R3D_renderer = 1;
    const int ok = R3D_LoadStadiumWalls(park);
    R3D_renderer = renderer;
    return ok != 0;
}

// One camera set: parsed, checked by names and phase words and over the synthetic play in
// every park, written and read back.
bool buildset(const QVDATA_Context &ctx, const char *source, int derby) {
    const fs::path file = ctx.source / "cameras" / source;
    std::string text, error;
    if (!readtext(file, text)) return QVDATA_Fail(file, "cannot read");
    CAMSRC_Set set;
    int line = 0;
    // The parser sets the line to 0 for faults that belong to the whole file, such as a set
    // without cameras.
    if (!CAMSRC_ParseSet(text, set, error, line))
        return QVDATA_FailLine(file, line, "%s", error.c_str());
    // The phase words are checked after the names, and both before the slower run through the
    // parks.
    if (!CAMCHECK_Names(set, derby, error) || !CAMCHECK_Phase(set, error))
        return QVDATA_FailLine(file, 0, "%s", error.c_str());
    // The walls must be loaded before the play check, which places its fly balls by them and tests
    // the cameras against them.
    for (int park = 0; park < CAMERA_STADIUMS; park++) {
        if (!loadwalls(park))
            return QVDATA_Fail(file, "park %d cannot be loaded (build the stadiums first): %s",
                               park, R3D_stadiumError);
        if (!CAMCHECK_Play(set, park, error)) return QVDATA_FailLine(file, 0, "%s", error.c_str());
    }
    // Nothing is written until the set has passed in all parks.
    const fs::path def = ctx.folder[INSTALL_DATA] / CAMERA_DefFileName(derby);
    const fs::path pha = ctx.folder[INSTALL_DATA] / CAMERA_PhaseFileName(derby);
    const std::string defbytes = CAMSRC_DefFile(set), phabytes = CAMSRC_PhaseFile(set);
    if (!QVDATA_WriteFile(def, defbytes) || !QVDATA_WriteFile(pha, phabytes)) return false;
    // Read back through the game's loader.
    std::string back;
    if (!QVDATA_ReadFile(def, back) || !CAMERA_SetDefinitions(back.data(), int32_t(back.size())))
        return QVDATA_Fail(def, "the game cannot load it: %s", CAMERA_loadError);
    // The loader must give the same number of definitions, the same bytes and the same index when
    // asked by name, since the phase table refers to cameras by index.
    bool same = CAMERA_defCount == int(set.defs.size());
    for (int i = 0; same && i < CAMERA_defCount; i++)
        same = std::memcmp(CAMERA_defTable[i], &set.defs[size_t(i)], sizeof(CAMERA_Def)) == 0 &&
               CAMERA_FindDefinition(set.defs[size_t(i)].name) == i;
    // Freed before the result is looked at, so a mismatch does not leave the definitions loaded.
    CAMERA_FreeDefinitions();
    if (!same) return QVDATA_Fail(def, "the game loads other definitions than were written");
    if (!QVDATA_ReadFile(pha, back) || !CAMERA_SetPhaseTable(back.data(), int32_t(back.size())) ||
        std::memcmp(&CAMERA_phaseTable, &set.phase, sizeof set.phase) != 0)
        return QVDATA_Fail(pha, "the game loads another phase table than was written");
    // Both files are reported as made after both have been read back, so a bad phase table reports
    // neither.
    QVDATA_Made(ctx, def);
    QVDATA_Made(ctx, pha);
    return true;
}

// Works like buildset, but with one file that holds the records of all parks.
bool buildflyins(const QVDATA_Context &ctx) {
    const fs::path file = ctx.source / "cameras" / "flyins.txt";
    std::string text, error;
    if (!readtext(file, text)) return QVDATA_Fail(file, "cannot read");
    std::vector<CAMERA_FlyIn> records;
    int line = 0;
    if (!CAMSRC_ParseFlyIns(text, records, error, line))
        return QVDATA_FailLine(file, line, "%s", error.c_str());
    for (int park = 0; park < CAMERA_STADIUMS; park++) {
        if (!loadwalls(park))
            return QVDATA_Fail(file, "park %d cannot be loaded (build the stadiums first): %s",
                               park, R3D_stadiumError);
        // The parser returns a record for every park or fails, so the park number is a valid index
        // here.
        if (!CAMCHECK_FlyIn(records[size_t(park)], park, error))
            return QVDATA_FailLine(file, 0, "%s", error.c_str());
    }
    const fs::path out = ctx.folder[INSTALL_DATA] / "zflyins.bin";
    const std::string bytes = CAMSRC_FlyInFile(records);
    if (!QVDATA_WriteFile(out, bytes)) return false;
    std::string back;
    if (!QVDATA_ReadFile(out, back)) return QVDATA_Fail(out, "cannot read it back");
    // The loader takes one park's record out of the file at a time, so each is loaded and compared
    // by itself. The view arrays are compared whole, with the slots past the count.
    for (int park = 0; park < CAMERA_STADIUMS; park++) {
        if (!CAMERA_SetFlyIn(back.data(), int32_t(back.size()), park))
            return QVDATA_Fail(out, "the game cannot load it: %s", CAMERA_loadError);
        const CAMERA_FlyIn &r = records[size_t(park)];
        // The zoom has no test of its own but shows in the angles of the views, which the parser
        // computed from it.
        if (CAMERA_flyIn.count != r.count || CAMERA_flyIn.speed != r.speed ||
            std::memcmp(CAMERA_flyIn.view, r.view, sizeof r.view) != 0)
            return QVDATA_Fail(out, "the game loads another fly-in for park %d", park);
    }
    QVDATA_Made(ctx, out);
    return true;
}

} // namespace

bool QVDATA_BuildCameras(const QVDATA_Context &ctx) {
    // The first part that fails stops the rest.
    const bool ok = buildset(ctx, "game.txt", 0) && buildset(ctx, "derby.txt", 1) &&
                    buildflyins(ctx);
    // The last park's walls are still loaded here; clearing them keeps them out of whatever runs
    // next, after a failure too.
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    return ok;
}
