// The particular starters' remarks (see speech.h): the league's best starting pitchers, each
// with remarks of his own from templates over his ratings, and the table that finds them.
#include "defroster.h"
#include "pbp.h"
#include "phrases.h"
#include "playerdb.h"
#include "qvdata.h"
#include "speech.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The pitches a pitcher may throw: file attribute of the rating, and its name.
struct Pitch {
    // The number handed to PLAYERDB_GetFileAttribute to fetch this pitch's rating.
    int attribute;
    const char *name;
};
// The order settles ties: the comparison below is strict, so of two equal top ratings the earlier
// pitch here is the one named.
constexpr Pitch pitches[] = {{111, "fastball"},  {113, "curveball"},  {114, "slider"},
                             {115, "change-up"}, {116, "sinker"},     {117, "split-finger"},
                             {119, "screwball"}, {120, "knuckleball"}};

// The id is the record's position in the player file, worth is the sorting score, and words maps
// each place name a template may use to its text for this pitcher.
struct Starter {
    int id, worth;
    std::map<std::string, std::string> words;
};

// Appends nothing itself but returns the value as four bytes, lowest first: 300 becomes 2C 01 00
// 00.
std::string put4(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; i++) s += char(uint32_t(v) >> (8 * i) & 0xFF);
    return s;
}

} // namespace

// Works in three stages: score the starters in the player file and keep the best PBP_STARTERPAIRS,
// parse the templates, then fill every template for each starter while numbering the clips. The
// remarks are added to lines and the lookup table is rebuilt from empty. After a false answer both
// may be partly filled.
bool SPEECH_ReadStarters(const fs::path &file, const fs::path &playerFile,
                         const std::vector<std::string> &teams, std::vector<SPEECH_Line> &lines,
                         std::string &table) {
    std::string bytes;
    if (!QVDATA_ReadFile(playerFile, bytes)) return false;
    int32_t pitchers = 0;
    // A file shorter than four bytes leaves the count at 0 and is then refused by the size test,
    // which asks for at least 4.
    if (bytes.size() >= 4) std::memcpy(&pitchers, bytes.data(), 4);
    // The range is tested first, so a negative count is never turned into a huge unsigned size in
    // the multiplication.
    if (pitchers < 0 || pitchers > PLAYERDB_FILEPITCHERS ||
        bytes.size() < 4 + size_t(pitchers) * PLAYERDB_LONGRECORD)
        return QVDATA_Fail(playerFile, "holds no whole pitcher records");

    // The clubs' starting pitchers and their worth: the two best pitches, control and stamina.
    std::vector<Starter> starters;
    for (int id = 0; id < pitchers; id++) {
        PLAYERDB_FileRecord r{};
        // Records start after the 4-byte count at no promised alignment, so each is copied out
        // rather than read in place.
        std::memcpy(&r, bytes.data() + 4 + size_t(id) * PLAYERDB_LONGRECORD, PLAYERDB_LONGRECORD);
        auto a = [&](int attribute) { return int(PLAYERDB_GetFileAttribute(&r, attribute, 0)); };
        const int team = a(0);
        if (a(108) != PLAYERDB_STARTER || team < 0 || team >= PLAYERDB_CLUBS) continue;
        const Pitch *best = &pitches[0];
        // Starting at -1 lets a rating of 0 count. Ratings of 60, 80 and 70 in turn give top 60,
        // then top 80 with second 60, then second 70.
        int top = -1, second = -1;
        for (const Pitch &p : pitches) {
            const int v = a(p.attribute);
            if (v > top) {
                second = top, top = v, best = &p;
            } else if (v > second) {
                second = v;
            }
        }
        const int control = a(64), stamina = a(110);
        // Ratings of 80 and 70 with control 65 and stamina 90 give 80 + 70 + 32 + 22 = 204, as the
        // divisions drop their remainders.
        Starter s{id, top + second + control / 2 + stamina / 4, {}};
        // The name fields are read with a length limit because a full one may have no terminator.
        // The speed is rounded to the nearest whole number: a stored 85 gives (935 + 5) / 10 = 94.
        s.words = {
            {"first", std::string(r.firstName, strnlen(r.firstName, PLAYERDB_NAMESIZE))},
            {"last", std::string(r.lastName, strnlen(r.lastName, PLAYERDB_NAMESIZE))},
            {"club", size_t(team) < teams.size() ? teams[size_t(team)] : ""},
            {"league", team < 14 ? "Aurora League" : "Nimbus League"},
            {"pitch", best->name},
            // speeds are stored as the game scales them (x 1.1 at the release)
            {"speed", std::to_string((a(88) * 11 + 5) / 10)},
            {"control", control >= 70   ? "pinpoint control"
                        : control >= 60 ? "good command of the strike zone"
                        : control >= 50 ? "decent control"
                                        : "a little wildness in him"},
            {"stamina", stamina >= 95   ? "finishes what he starts more often than not"
                        : stamina >= 90 ? "likes to go deep into his starts"
                                        : "is usually good for six or seven innings"},
            {"hand", a(6) ? "left-hander" : "right-hander"},
        };
        starters.push_back(std::move(s));
    }
    // A stable sort keeps pitchers of equal worth in file order, so the same data gives the same
    // clip numbers.
    std::stable_sort(starters.begin(), starters.end(),
                     [](const Starter &x, const Starter &y) { return x.worth > y.worth; });
    // This has to come before the resize, which would otherwise fill a short list with blank
    // starters.
    if (starters.size() < size_t(PBP_STARTERPAIRS))
        return QVDATA_Fail(playerFile, "has %zu starting pitchers; the booth tells of %d",
                           starters.size(), PBP_STARTERPAIRS);
    starters.resize(size_t(PBP_STARTERPAIRS));

    // The remarks: every template for each of them, and the best one's own lines after his.
    struct Written {
        std::string word, role, text;
        int line;
    };
    std::vector<Written> written;
    std::ifstream f(file);
    if (!f) return QVDATA_Fail(file, "cannot be read");
    std::string line;
    // The count includes blank lines and comments, so the number in a message is the line in the
    // file.
    for (int n = 1; std::getline(f, line); n++) {
        line = SPEECH_Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Written w{"", "", "", n};
        std::string rest;
        in >> w.word >> w.role;
        std::getline(in, rest);
        if (w.word != "template" && w.word != "best")
            return QVDATA_FailLine(file, n, "a line is a template or the best one's, not '%s'",
                                   w.word.c_str());
        if (w.role != "colour") return QVDATA_FailLine(file, n, "the remarks are told by colour");
        if (!SPEECH_Quoted(rest, w.text))
            return QVDATA_FailLine(file, n, "the text goes in quotes");
        written.push_back(w);
    }
    // Clips are numbered without gaps across all the starters, so a starter's first clip is this
    // base plus the counts of those before him. With three templates and two best lines the first
    // starter takes five clips and the second begins at base + 5.
    int32_t clip = PBP_CLIP_STARTERBASE;
    table.clear();
    for (size_t k = 0; k < starters.size(); k++) {
        int32_t count = 0;
        for (const Written &w : written) {
            // Index 0 is the starter of highest worth after the sort.
            if (w.word == "best" && k != 0) continue;
            std::string text = w.text;
            // Each pass replaces the first open brace up to its closing one, until none is left. A
            // brace that is not closed is treated like an unknown name and reported.
            for (size_t at; (at = text.find('{')) != std::string::npos;) {
                const size_t close = text.find('}', at);
                const auto it = close == std::string::npos
                                    ? starters[k].words.end()
                                    : starters[k].words.find(text.substr(at + 1, close - at - 1));
                if (it == starters[k].words.end())
                    return QVDATA_FailLine(file, w.line, "no such place to fill in: %s",
                                           text.substr(at).c_str());
                text.replace(at, close - at + 1, it->second);
            }
            // Done after the filling, since a place such as {pitch} may open the sentence with a
            // small letter.
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
            lines.push_back({clip++, w.role, text, file.string(), w.line});
            count++;
        }
        table += put4(starters[k].id) + put4(count);
    }
    // Id 0 can belong to a real pitcher, so a reader should look to the zero count rather than the
    // id for the end.
    table += put4(0) + put4(0);
    // The list may already hold remarks from the caller, so the whole of it is put back in clip
    // order.
    std::sort(lines.begin(), lines.end(),
              [](const SPEECH_Line &a, const SPEECH_Line &b) { return a.clip < b.clip; });
    return true;
}
