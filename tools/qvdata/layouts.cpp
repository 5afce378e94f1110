// The front end's fonts and layouts steps.
#include "layouts.h"
#include "laymanager.h"

#include "big.h"
#include "bigwrite.h"
#include "crcwrite.h"
#include "feres.h"
#include "font.h"
#include "fontwrite.h"
#include "laycheck.h"
#include "laycompile.h"
#include "loadfile.h"
#include "mem.h"
#include "shape.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

// Builds the front end's fonts, its screen archives and a few fixed archives, refusing whatever
// the game's own readers or the layout checks would not take. The fonts step empties a work folder
// and fills it from fonts.txt; the layouts step compiles every .lay source, decides from who uses
// what whether a font is shared or private, and packs one archive per layout; the last step packs
// the archives that belong to no layout. The steps pass files through the work folder, so the
// fonts step has to come before anything else writes there. Each step stops at its first fault.
const char *const QVDATA_SHAREDBANKS[10] = {"bgtype",   "blogos",   "common",  "llogos",
                                            "swapbuts", "teamnamn", "teamnm#2", "questbox",
                                            "sbgtype",  "hrdtitle"};

// The suffix is added to the path's text and not as a folder below it, so the work folder lies
// beside the output: out/data gives out/data.work/frontend, and no half-made file lands among the
// installed ones.
fs::path QVDATA_FrontEndWork(const QVDATA_Context &ctx) {
    return fs::path(ctx.out.string() + ".work") / "frontend";
}

namespace {

// Compares exactly, so the shared names must stay in lower case: the names asked about come from
// resources(), which lowers them.
bool isshared(const std::string &bank) {
    return std::any_of(std::begin(QVDATA_SHAREDBANKS), std::end(QVDATA_SHAREDBANKS),
                       [&](const char *s) { return bank == s; });
}

// Small banks several screens load from their own archives, each archive with its copy.
constexpr const char *copiedBanks[] = {"mdtitle", "plylogos", "stadphot"};
// A bank named here is exempt from the rule in QVDATA_BuildLayouts that a bank outside the shared
// ones has a single user; each layout that loads it packs it again.
bool iscopied(const std::string &bank) {
    return std::any_of(std::begin(copiedBanks), std::end(copiedBanks),
                       [&](const char *s) { return bank == s; });
}

// Changes only A to Z, whatever the locale, and leaves other bytes as they are.
std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The files a layout loads: LoadShape banks (without .fsh) and LoadFont fonts.
void resources(const std::vector<LAY_Node> &run, std::set<std::string> &banks,
               std::set<std::string> &fonts) {
    // Adds to the sets and never clears them, so the recursion gathers a whole tree into one pair.
    // A file loaded twice by a layout counts once.
    for (const LAY_Node &n : run) {
        // Lowered here, so that Common and common are one bank in every later lookup and file
        // name.
        if (n.kind == FE_LOADSHAPE) banks.insert(lower(n.file));
        if (n.kind == FE_LOADFONT) fonts.insert(lower(n.file));
        resources(n.children, banks, fonts);
    }
}

// A compiled source with what it loads. All of them are held until the last is compiled, because
// where a font goes depends on the other layouts.
struct Compiled {
    fs::path source;
    LAY_Layout layout;
    // Lower-case names: banks without .fsh, fonts as whole file names such as fe12.ffn.
    std::set<std::string> banks, fonts;
};

} // namespace

bool QVDATA_BuildFrontEndFonts(const QVDATA_Context &ctx) {
    const fs::path list = ctx.source / "frontend" / "fonts.txt";
    std::ifstream f(list);
    if (!f) return QVDATA_FailLine(list, 0, "cannot read the file");
    // The work folder starts empty, so that nothing a removed source made is taken.
    const fs::path work = QVDATA_FrontEndWork(ctx);
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    if (ec) return QVDATA_Fail(work, "cannot be made: %s", ec.message().c_str());
    initfontdraw();
    std::string text;
    for (int number = 1; std::getline(f, text); number++) {
        // Cuts a comment off before the words are read; a line left blank by this yields no name
        // and is skipped, while its number still counts for the messages.
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream line(text);
        std::string name, face, extra;
        int pixels = 0;
        if (!(line >> name)) continue;
        // Exactly three words pass: a missing face, a size that is no number, or a fourth word is
        // a fault.
        if (!(line >> face >> pixels) || (line >> extra))
            return QVDATA_FailLine(list, number, "a font line is: file face pixels");
        // Without a slash the font stays inside the work folder and the face inside the font
        // folder. The lower-case rule matters because layouts' font names are lowered before they
        // are looked up there. The 15 in the message has to follow FE_TOKENSIZE.
        if (name.find('/') != std::string::npos || face.find('/') != std::string::npos ||
            name.size() > FE_TOKENSIZE - 1 || lower(name) != name)
            return QVDATA_FailLine(
                list, number, "font files are plain lower-case names of at most 15 characters");
        if (!QVDATA_WriteFont(work / name, fs::path(QVDATA_DEJAVUFOLDER) / face, pixels,
                              QVDATA_SpanishCodes(), false, true))
            return false;
    }
    return true;
}

namespace {

// A set of name pictures, which the screens pick by frame: frame t is team t's name (the
// thirty clubs, the two all-star squads, the dream team, the free agents), and frame 34 + t
// the highlighted name of a club or squad (t below 32).
bool checkNamePictures(const fs::path &file, const LAYCHECK_Bank &bank) {
    // 30 clubs, 2 squads, the dream team and the free agents make 34 plain names; only the first
    // 32 have a highlighted one.
    constexpr size_t names = 34, highlighted = 32;
    // Runs over 66 frames: frame 33 must be N33, frame 34 H0 and frame 65 H31. Frames after those
    // are not looked at.
    for (size_t frame = 0; frame < names + highlighted; frame++) {
        const bool lit = frame >= names;
        const std::string want = (lit ? "H" : "N") + std::to_string(lit ? frame - names : frame);
        // The size is tested first, so a bank that is too short fails at its first absent frame
        // and is not read past its end.
        if (frame >= bank.names.size() || bank.names[frame] != want)
            return QVDATA_Fail(file, "frame %zu is %s, where the name picture %s belongs", frame,
                               frame < bank.names.size() ? bank.names[frame].c_str() : "missing",
                               want.c_str());
    }
    return true;
}

// The box scores' line score shows a team in a 90-pixel column in fe12: a club whose
// nickname is wider needs a line name of its own (teams.txt), and every name shown fits.
bool checkLineScoreNames(const LAYCHECK_Font &font, const fs::path &teams) {
    // Only the name that will be shown is measured: the line name when the team has one, else the
    // nickname. A 95-pixel nickname therefore passes beside an 80-pixel line name, and fails
    // alone. A name exactly as wide as the column fits.
    for (int team = 0; team < FERES_LINENAMES; team++) {
        const std::string nickname = FERES_teamNicknames[team];
        const std::string own = FERES_lineScoreNames[team];
        if (own.empty() && font.width(nickname) > FERES_LINENAMEWIDTH)
            return QVDATA_Fail(teams,
                               "the nickname %s is %d pixels wide in fe12, more than the line "
                               "score's %d: give team %d a linename line",
                               nickname.c_str(), font.width(nickname), FERES_LINENAMEWIDTH, team);
        if (!own.empty() && font.width(own) > FERES_LINENAMEWIDTH)
            return QVDATA_Fail(teams, "team %d's line name %s is %d pixels wide in fe12, more than %d",
                               team, own.c_str(), font.width(own), FERES_LINENAMEWIDTH);
    }
    return true;
}

} // namespace

// Expects the work folder to hold the fonts and the screens' pictures, and the output folder the
// shared banks. It compiles everything, checks who uses which bank, reads the shared banks, places
// the fonts, and only then packs archives, since each of these needs the result of the ones
// before.
bool QVDATA_BuildLayouts(const QVDATA_Context &ctx) {
    const fs::path folder = ctx.source / "frontend";
    const fs::path work = QVDATA_FrontEndWork(ctx);
    const fs::path out = ctx.folder[INSTALL_FRONTEND];
    LAY_Shared shared;
    std::string error;
    if (!LAY_LoadShared(folder, shared, error)) {
        std::fprintf(stderr, "qvdata: %s\n", error.c_str());
        return false;
    }
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder / "layouts", ec))
        if (e.is_regular_file() && e.path().extension() == ".lay") sources.push_back(e.path());
    // A folder that cannot be opened gives an empty listing and sets ec, so the fault shows only
    // here, after the loop.
    if (ec) return QVDATA_Fail(folder / "layouts", "cannot be listed: %s", ec.message().c_str());
    // A directory is listed in no fixed order; sorting makes the first fault reported and the
    // order of work the same on each run.
    std::sort(sources.begin(), sources.end());

    // Every layout first, so that the pictures and fonts can go where their users are.
    std::vector<Compiled> all;
    // Layout names by the file they load. As c.banks and c.fonts are sets, a list's length is the
    // number of layouts and not of load lines.
    std::map<std::string, std::vector<std::string>> bankUsers, fontUsers;
    for (const fs::path &s : sources) {
        Compiled c;
        c.source = s;
        if (!LAY_Compile(shared, s, c.layout, error)) {
            std::fprintf(stderr, "qvdata: %s\n", error.c_str());
            return false;
        }
        if (c.layout.archive.empty())
            return QVDATA_FailLine(s, 0, "names no archive (archive zNAME.big)");
        if (lower(fs::path(c.layout.archive).extension().string()) != ".big")
            return QVDATA_FailLine(s, 0, "its archive %s is no .big file",
                                   c.layout.archive.c_str());
        // Compared in lower case, since zSound.big and zsound.big are one file on a file system
        // that ignores case, and the second would overwrite the first.
        for (const Compiled &other : all)
            if (lower(other.layout.archive) == lower(c.layout.archive))
                return QVDATA_FailLine(s, 0, "its archive %s holds %s already",
                                       c.layout.archive.c_str(), other.source.filename().c_str());
        resources(c.layout.roots, c.banks, c.fonts);
        for (const std::string &b : c.banks) bankUsers[b].push_back(c.layout.name);
        for (const std::string &f : c.fonts) fontUsers[f].push_back(c.layout.name);
        all.push_back(std::move(c));
    }
    // Needs the full table of users, so it runs after the last layout is compiled. The message
    // names the first two users, which exist because the count is above one.
    for (const auto &[bank, users] : bankUsers)
        if (!isshared(bank) && !iscopied(bank) && users.size() > 1)
            return QVDATA_Fail(work / (bank + ".fsh"),
                               "is used by %zu layouts (%s and %s): pictures several screens use "
                               "go into the shared banks",
                               users.size(), users[0].c_str(), users[1].c_str());

    // Shared banks and the fonts not one screen's alone go into the front-end folder.
    LAYCHECK_Resources shared_;
    std::string bytes;
    for (const char *b : QVDATA_SHAREDBANKS) {
        const fs::path file = out / (std::string(b) + ".fsh");
        // The menus load any of them by name whenever a layout asks: each must be there.
        if (!fs::exists(file))
            return QVDATA_Fail(file,
                               "is one of the menus' shared banks, and no picture recipe makes it");
        LAYCHECK_Bank bank;
        if (!QVDATA_ReadFile(file, bytes)) return false;
        if (!LAYCHECK_ReadBank(bytes, bank)) return QVDATA_Fail(file, "the bank readers refuse it");
        shared_.sharedBanks[b] = bank;
    }
    // Both names are among the shared banks read just above, so the [] lookups find filled entries
    // and add none.
    for (const char *b : {"teamnamn", "teamnm#2"})
        if (!checkNamePictures(out / (std::string(b) + ".fsh"), shared_.sharedBanks[b]))
            return false;
    std::vector<fs::path> fonts;
    for (const auto &e : fs::directory_iterator(work, ec))
        if (e.path().extension() == ".ffn") fonts.push_back(e.path());
    std::sort(fonts.begin(), fonts.end());
    for (const fs::path &file : fonts) {
        const std::string name = file.filename().string();
        const auto users = fontUsers.find(name);
        if (!QVDATA_ReadFile(file, bytes)) return false;
        LAYCHECK_Font font;
        if (!LAYCHECK_ReadFont(bytes, font)) return QVDATA_Fail(file, "setfont refuses it");
        // Stands before the single-user test below, so that fe12 is measured wherever it ends up.
        if (name == "fe12.ffn" && !checkLineScoreNames(font, ctx.source / "teams.txt")) return false;
        // A font with exactly one user is left for that layout's archive. One loaded by two
        // layouts, or by none, goes into the front-end folder and is entered as shared.
        if (users != fontUsers.end() && users->second.size() == 1) continue;
        if (!QVDATA_WriteFile(out / name, bytes)) return false;
        QVDATA_Made(ctx, out / name);
        shared_.sharedFonts[name] = font;
    }

    for (const Compiled &c : all) {
        // A fresh copy for each layout: banks and fonts added for one archive must not satisfy the
        // check of the next.
        LAYCHECK_Resources res = shared_;
        std::vector<BIGWRITE_Entry> entries;
        std::string text[LAY_LANGUAGES];
        // Language 0 becomes NAME.fel and 1 NAME.fsl, both in the same archive.
        for (int lang = 0; lang < LAY_LANGUAGES; lang++) {
            text[lang] = LAY_Emit(c.layout, lang);
            entries.push_back({c.layout.name + (lang ? ".fsl" : ".fel"), text[lang]});
        }
        for (const std::string &b : c.banks) {
            if (isshared(b)) continue;
            const fs::path file = work / (b + ".fsh");
            LAYCHECK_Bank bank;
            if (!fs::exists(file))
                return QVDATA_FailLine(c.source, 0, "loads %s.fsh, which no picture recipe makes",
                                       b.c_str());
            if (!QVDATA_ReadFile(file, bytes)) return false;
            if (!LAYCHECK_ReadBank(bytes, bank))
                return QVDATA_Fail(file, "the bank readers refuse it");
            res.archiveBanks[b] = bank;
            entries.push_back({b + ".fsh", bytes});
        }
        for (const std::string &f : c.fonts) {
            // Shared fonts are already in the front-end folder. Any other font that exists in the
            // work folder has this layout as its only user.
            if (res.sharedFonts.count(f)) continue;
            const fs::path file = work / f;
            LAYCHECK_Font font;
            if (!fs::exists(file))
                return QVDATA_FailLine(
                    c.source, 0, "loads the font %s, which fonts.txt does not make", f.c_str());
            if (!QVDATA_ReadFile(file, bytes)) return false;
            if (!LAYCHECK_ReadFont(bytes, font)) return QVDATA_Fail(file, "setfont refuses it");
            res.archiveFonts[f] = font;
            entries.push_back({f, bytes});
        }
        const std::vector<const FE_Manifest *> manifests = QVDATA_LayoutManifests(c.layout.name);
        if (manifests.empty())
            return QVDATA_FailLine(c.source, 0,
                                   "has no manifest: the screen's header lists the nodes its "
                                   "code finds, and tools/qvdata/laymanifests.cpp names it");
        LAYCHECK_Report report;
        if (!LAYCHECK_Check(c.layout, text, manifests, res, report, error)) {
            std::fprintf(stderr, "qvdata: %s\n", error.c_str());
            return false;
        }
        if (c.layout.name == "emanager") {
            std::map<std::string, std::string> banks;
            // Turns the archive's entries back into banks by bare name, title.fsh into title. The
            // length test keeps the subtraction from going below zero for a short name. Shared
            // banks are not among the entries, so the overlay's palette rule is not applied to
            // them.
            for (const BIGWRITE_Entry &e : entries)
                if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".fsh")
                    banks[e.name.substr(0, e.name.size() - 4)] = e.data;
            std::map<std::string, LAYCHECK_Font> fonts = res.archiveFonts;
            // insert leaves existing keys alone, so a font from the archive would keep its place
            // over a shared one of the same name.
            fonts.insert(res.sharedFonts.begin(), res.sharedFonts.end());
            if (!LAYCHECK_ManagerOverlay(text[0], banks, fonts, error)) {
                std::fprintf(stderr, "qvdata: %s\n", error.c_str());
                return false;
            }
        }
        // The program loads screen archives with the CRC check on: an archive carries a
        // trailer of its own, or a font that ends it (fonts carry theirs) would be taken
        // for the archive's and refused.
        const fs::path archive = out / c.layout.archive;
        std::string image;
        // The image is laid out in memory and checked against the same entries before anything is
        // written, so a fault in either leaves no new archive on the disk.
        if (!BIGWRITE_Layout(BIG_BIGF, entries, false, image, error) ||
            !BIGWRITE_Check(image, BIG_BIGF, entries, false, error))
            return QVDATA_Fail(archive, "%s", error.c_str());
        if (!CRCWRITE_Write(archive, image)) return false;
        std::printf("qvdata: %s: %d nodes, %d names checked, English and Spanish -> %s\n",
                    c.source.lexically_relative(ctx.source).c_str(), report.nodes, report.names,
                    archive.lexically_relative(ctx.out).c_str());
        // Output to a pipe is held back in a buffer; flushing shows each archive as it is done and
        // keeps the lines in step with messages on stderr.
        std::fflush(stdout);
    }
    return true;
}

bool QVDATA_BuildFrontEndArchives(const QVDATA_Context &ctx) {
    const fs::path work = QVDATA_FrontEndWork(ctx);
    // The common archive of the menus and the full-screen pictures of start-up and loading.
    const struct {
        fs::path archive;
        // Whole file names, fonts included, used just as written: nothing lowers them, so
        // Legal.fsh needs its capital.
        std::vector<std::string> banks;
    } archives[] = {
        {ctx.folder[INSTALL_FRONTEND] / "zmisc.big", {"mouse.fsh"}},
        {ctx.folder[INSTALL_SUPPORT] / "zscreen.big", {"Legal.fsh", "title.fsh", "loading.fsh"}},
        // The create screen's preview figure: its pictures, the heads and the jersey's name font.
        {ctx.folder[INSTALL_FRONTEND] / "zfemdl.big", {"femdl.fsh", "head.fsh", "yname.ffn"}},
    };
    for (const auto &a : archives) {
        std::vector<BIGWRITE_Entry> entries;
        for (const std::string &bank : a.banks) {
            std::string bytes;
            if (!fs::exists(work / bank))
                return QVDATA_Fail(work / bank, "is made by no picture recipe or fonts.txt line");
            if (!QVDATA_ReadFile(work / bank, bytes)) return false;
            LAYCHECK_Bank check;
            LAYCHECK_Font font;
            // The extension alone chooses the reader that must accept the file.
            const bool isfont = fs::path(bank).extension() == ".ffn";
            if (isfont && !LAYCHECK_ReadFont(bytes, font)) return QVDATA_Fail(work / bank, "setfont refuses it");
            if (!isfont && !LAYCHECK_ReadBank(bytes, check))
                return QVDATA_Fail(work / bank, "the bank readers refuse it");
            entries.push_back({bank, bytes});
        }
        std::string image, error;
        if (!BIGWRITE_Layout(BIG_BIGF, entries, false, image, error) ||
            !BIGWRITE_Check(image, BIG_BIGF, entries, false, error))
            return QVDATA_Fail(a.archive, "%s", error.c_str());
        if (!CRCWRITE_Write(a.archive, image)) return false;
        QVDATA_Made(ctx, a.archive);
    }
    // The controller set-up shows a background for every team it may be given.
    const fs::path backgrounds = ctx.folder[INSTALL_FRONTEND] / "zbglogos.big";
    if (!fs::exists(backgrounds)) return QVDATA_Fail(backgrounds, "is made by no picture recipe");
    setbig(backgrounds.c_str());
    // A flag ends the loop in place of a return, so that setbig(nullptr) below runs after a fault
    // too and the archive does not stay set for later loads.
    bool whole = true;
    for (int team = 0; team < FERES_RANKTEAMS && whole; team++) {
        const std::string file = std::to_string(team) + ".fsh";
        void *bank = loadfilequiet(file.c_str(), 0);
        // The lookup by name is reached only when the file was loaded. The bank is released below
        // in either case, also when it lacks the picture.
        whole = bank && getshapename(bank, "shap");
        if (bank) releasememadr(bank);
        if (!whole) QVDATA_Fail(backgrounds, "has no background %s with its picture shap", file.c_str());
    }
    setbig(nullptr);
    return whole;
}
