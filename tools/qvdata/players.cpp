// The generated league. Every club gets a quality level; every player a talent from his
// club, his place on the roster and his age, and ratings shaped by his position. All draws
// come from one seeded generator, so the same settings always give the same bytes.
#include "players.h"

#include "qvdata.h"

#include "defroster.h"
#include "fatal.h"
#include "install.h"
#include "playerdb.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- reading the sources

struct Line {
    // Counted from 1 over all lines of the file, skipped ones included, so that messages point at
    // the right place. Errors that concern a whole file pass 0 instead.
    int number;
    std::string text;
};

std::string trim(const std::string &s) {
    // The carriage return is stripped too, so a file with CRLF line ends reads the same as one
    // with plain line feeds.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The lines of a text source without comments and blank lines.
bool readlines(const fs::path &file, std::vector<Line> &lines) {
    // Lines are appended with their text trimmed and not empty; the callers rely on that when they
    // look at the first field or word without a test. A '#' starts a comment wherever it stands,
    // so no value can contain one.
    std::ifstream f(file);
    if (!f) return QVDATA_FailLine(file, 0, "cannot read the file");
    std::string text;
    for (int number = 1; std::getline(f, text); number++) {
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        text = trim(text);
        if (!text.empty()) lines.push_back({number, text});
    }
    return true;
}

// Empty fields are kept, so that callers can check the exact number of fields: "a||b" gives "a",
// "" and "b". The result has at least one item, even for an empty text.
std::vector<std::string> split(const std::string &text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        out.push_back(
            trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// Several spaces in a row make empty items in split(), which are dropped here.
std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    for (const std::string &w : split(text, ' '))
        if (!w.empty()) out.push_back(w);
    return out;
}

// Accepts a text only if all of it is one decimal number: for "12x" the parse stops at the x and
// the result is false. errno must be cleared first because strtoll sets it on overflow but does
// not reset it. The value may be overwritten even when the answer is false.
bool toint(const std::string &text, long long &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == 0;
}

// The cast to unsigned char keeps bytes above 127 from reaching the test as negative numbers.
bool allof(const std::string &s, size_t minlen, size_t maxlen, int (*isok)(int)) {
    if (s.size() < minlen || s.size() > maxlen) return false;
    for (char c : s)
        if (!isok(static_cast<unsigned char>(c))) return false;
    return true;
}

// These tests know only the ASCII letters, whatever the locale, unlike their counterparts in the C
// library.
int isupperletter(int c) { return c >= 'A' && c <= 'Z'; }
int islowerletter(int c) { return c >= 'a' && c <= 'z'; }
int ishexdigit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// ---------------------------------------------------------------- teams.txt

// The schedule's division boundaries by league and division.
constexpr int divisionfirst[2][3] = {{0, 4, 9}, {14, 19, 25}};
// Both ends are inclusive. Each division starts right after the one before it, and the six
// together cover clubs 0..29 without a gap.
constexpr int divisionlast[2][3] = {{3, 8, 13}, {18, 24, 29}};

// Validates teams.txt without keeping any of it; the generator works with club numbers alone. For
// each line the field count is tested before the fields are read, then the ranges, and last the
// duplicates.
bool checkteams(const fs::path &file) {
    std::vector<Line> lines;
    if (!readlines(file, lines)) return false;
    // Each set holds what has been seen so far; an insert whose second is false means a duplicate.
    std::set<int> leagues, divisions, clubs, squads, linenames;
    std::set<std::string> abbreviations, codes, stadiums, nicknames;
    for (const Line &line : lines) {
        const std::vector<std::string> f = split(line.text, '|');
        long long id = -1;
        if (f[0] == "league") {
            if (f.size() != 4 || !toint(f[1], id) || id < 0 || id > 1 || f[2].empty() ||
                f[3].empty())
                return QVDATA_FailLine(file, line.number,
                                       "a league line is: league | 0 or 1 | name | short name");
            if (!leagues.insert(int(id)).second)
                return QVDATA_FailLine(file, line.number, "league %lld is given twice", id);
        } else if (f[0] == "division") {
            long long league = -1, first = -1, last = -1;
            if (f.size() != 6 || !toint(f[1], league) || !toint(f[2], id) || !toint(f[4], first) ||
                !toint(f[5], last) || league < 0 || league > 1 || id < 0 || id > 2 || f[3].empty())
                return QVDATA_FailLine(
                    file, line.number,
                    "a division line is: division | league | 0..2 | name | first | last");
            // The league and division numbers were range-checked just above, which is what makes
            // them usable as indexes here.
            if (first != divisionfirst[league][id] || last != divisionlast[league][id])
                return QVDATA_FailLine(file, line.number,
                                       "division %lld of league %lld holds clubs %d to %d", id,
                                       league, divisionfirst[league][id], divisionlast[league][id]);
            // Both numbers fold into one key from 0 to 5; division 2 of league 1 is 5.
            if (!divisions.insert(int(league * 3 + id)).second)
                return QVDATA_FailLine(file, line.number,
                                       "division %lld of league %lld is given twice", id, league);
        } else if (f[0] == "club") {
            // This runs before the field count is checked, so it needs its own test before
            // touching f[6].
            const std::vector<std::string> colours =
                f.size() == 8 ? words(f[6]) : std::vector<std::string>{};
            if (f.size() != 8 || !toint(f[1], id) || id < 0 || id >= PLAYERDB_CLUBS ||
                f[2].empty() || f[3].empty())
                return QVDATA_FailLine(
                    file, line.number,
                    "a club line is: club | 0..29 | city | nickname | abbreviation | team code | "
                    "colours | stadium code");
            if (!allof(f[4], 2, 3, isupperletter))
                return QVDATA_FailLine(file, line.number,
                                       "abbreviation '%s' is not two or three capital letters",
                                       f[4].c_str());
            if (!allof(f[5], 4, 4, isupperletter))
                return QVDATA_FailLine(file, line.number,
                                       "team code '%s' is not four capital letters", f[5].c_str());
            if (colours.size() != 2 || !allof(colours[0], 6, 6, ishexdigit) ||
                !allof(colours[1], 6, 6, ishexdigit))
                return QVDATA_FailLine(file, line.number, "colours are two RRGGBB values");
            if (!allof(f[7], 4, 4, islowerletter))
                return QVDATA_FailLine(file, line.number,
                                       "stadium code '%s' is not four small letters", f[7].c_str());
            if (!clubs.insert(int(id)).second)
                return QVDATA_FailLine(file, line.number, "club %lld is given twice", id);
            if (!nicknames.insert(f[3]).second)
                return QVDATA_FailLine(file, line.number, "nickname '%s' is used twice",
                                       f[3].c_str());
            if (!codes.insert(f[5]).second)
                return QVDATA_FailLine(file, line.number, "team code '%s' is used twice",
                                       f[5].c_str());
            if (!stadiums.insert(f[7]).second)
                return QVDATA_FailLine(file, line.number, "stadium code '%s' is used twice",
                                       f[7].c_str());
            // Clubs and squads share this set, so a squad cannot take a club's abbreviation
            // either.
            if (!abbreviations.insert(f[4]).second)
                return QVDATA_FailLine(file, line.number, "abbreviation '%s' is used twice",
                                       f[4].c_str());
        } else if (f[0] == "linename") {
            // Line-score names are optional: they are left out of the final count. Their range
            // goes past the clubs to teams 30 and 31.
            if (f.size() != 3 || !toint(f[1], id) || id < 0 || id > 31 || f[2].empty() ||
                f[2].size() > 15)
                return QVDATA_FailLine(file, line.number,
                                       "a line-score name is: linename | 0..31 | name of 1..15 "
                                       "characters");
            if (!linenames.insert(int(id)).second)
                return QVDATA_FailLine(file, line.number, "team %lld has two line-score names",
                                       id);
        } else if (f[0] == "squad") {
            if (f.size() != 4 || !toint(f[1], id) || id < PLAYERDB_CLUBS || id > 35 || f[2].empty())
                return QVDATA_FailLine(file, line.number,
                                       "a squad line is: squad | 30..35 | name | abbreviation");
            if (!allof(f[3], 2, 3, isupperletter))
                return QVDATA_FailLine(file, line.number,
                                       "abbreviation '%s' is not two or three capital letters",
                                       f[3].c_str());
            if (!squads.insert(int(id)).second)
                return QVDATA_FailLine(file, line.number, "squad %lld is given twice", id);
            if (!abbreviations.insert(f[3]).second)
                return QVDATA_FailLine(file, line.number, "abbreviation '%s' is used twice",
                                       f[3].c_str());
        } else {
            return QVDATA_FailLine(file, line.number, "unknown line kind '%s'", f[0].c_str());
        }
    }
    // The counts are enough to prove the file complete, because every id was held to its range and
    // duplicates were refused: 30 different clubs within 0..29 must be all of them.
    if (leagues.size() != 2 || divisions.size() != 6 || clubs.size() != PLAYERDB_CLUBS ||
        squads.size() != 6)
        return QVDATA_FailLine(
            file, 0,
            "needs 2 leagues, 6 divisions, clubs 0..29 and squads 30..35 (has %zu, %zu, %zu, %zu)",
            leagues.size(), divisions.size(), clubs.size(), squads.size());
    return true;
}

// ---------------------------------------------------------------- playergen.txt

struct Settings {
    uint64_t seed = 0;
    int season = 0;
    // The standard deviation of the club qualities, in thousandths of winning percentage.
    int teamspread = 0;
    // Talent points for each 100 thousandths of club quality: with 10, a club of quality 60 gives
    // its players 6 points.
    int talentperwin = 0;
    // Indexed by team number. Only teams 32 to 34 can be set; the others stay 0.
    int squadtalent[PLAYERDB_DEFAULTTEAMS] = {};
    // Percentages for the bats codes 0, 1 and 2, adding up to 100; code 2 is the switch hitter.
    int bats[3] = {};
    // The percentage of pitchers who get throws code 0; the rest get 1.
    int pitchersthrow = 0;
    // This pair and the next two hold a smallest and a largest value, both inclusive.
    int starterstamina[2] = {};
    int relieverstamina[2] = {};
    int pitchercontrol[2] = {};
    // Rating points every pitch of every pitcher gains over his talent.
    int pitchlift = 0;
    // Rating points every position player gains in contact, hit control, power, eye
    // (reaction) and speed.
    int battinglift[5] = {};
    // The slugger: the club and roster slot of a batter who gets the name given here.
    int sluggerteam = -1, sluggerslot = -1;
    // Both names must leave room for a terminator within PLAYERDB_NAMESIZE, as they are copied
    // into the record whole.
    std::string sluggerfirst, sluggerlast;
};

// Ordinary settings go through the key table, which fixes their number of values and range.
// "slugger" is handled apart because it holds names, and "squadtalent" because it may stand once
// for each team.
bool readsettings(const fs::path &file, Settings &s) {
    std::vector<Line> lines;
    if (!readlines(file, lines)) return false;
    std::set<std::string> seen;
    // key, number of values, smallest and largest value
    struct Key {
        const char *name;
        size_t count;
        long long lo, hi;
    };
    // The range holds for every value of a key, except that squadtalent's covers only its second
    // value. No count may go above 5, the size of the array the values are read into.
    static const Key keys[] = {
        {"seed", 1, 0, 0xFFFFFFFFll},  {"season", 1, 60, 99},        {"teamspread", 1, 0, 150},
        {"talentperwin", 1, 0, 40},    {"squadtalent", 2, -30, 34},  {"bats", 3, 0, 100},
        {"pitchersthrow", 1, 0, 100},  {"starterstamina", 2, 1, 99}, {"relieverstamina", 2, 1, 99},
        {"pitchercontrol", 2, 13, 99}, {"battinglift", 5, -30, 40}, {"pitchlift", 1, -30, 40},
    };
    for (const Line &line : lines) {
        const std::vector<std::string> w = words(line.text);
        if (w[0] == "slugger") {
            long long team = -1, slot = -1;
            if (w.size() != 5 || !toint(w[1], team) || !toint(w[2], slot) || team < 0 ||
                team >= PLAYERDB_DEFAULTTEAMS || slot < 0 || slot >= PLAYERDB_SLOTS)
                return QVDATA_FailLine(file, line.number,
                                       "slugger takes a club, a roster slot and two names");
            // Pitchers have the ids below PLAYERDB_FILEPITCHERS, so the id alone tells that the
            // slot belongs to a position player.
            if (PLAYERDB_GetDefaultSlotPlayer(int(team), int(slot)) < PLAYERDB_FILEPITCHERS)
                return QVDATA_FailLine(file, line.number, "the slugger's slot holds a pitcher");
            if (w[3].size() >= PLAYERDB_NAMESIZE || w[4].size() >= PLAYERDB_NAMESIZE)
                return QVDATA_FailLine(file, line.number, "the slugger's name is too long");
            s.sluggerteam = int(team);
            s.sluggerslot = int(slot);
            s.sluggerfirst = w[3];
            s.sluggerlast = w[4];
            continue;
        }
        const Key *key = nullptr;
        for (const Key &k : keys)
            if (w[0] == k.name) key = &k;
        if (!key) return QVDATA_FailLine(file, line.number, "unknown setting '%s'", w[0].c_str());
        if (w.size() != key->count + 1)
            return QVDATA_FailLine(file, line.number, "%s takes %zu values", key->name, key->count);
        long long v[5] = {};
        for (size_t i = 0; i < key->count; i++) {
            // The first value of squadtalent is a team number, which has its own check below.
            const bool teamfield = w[0] == "squadtalent" && i == 0;
            if (!toint(w[i + 1], v[i]) || (!teamfield && (v[i] < key->lo || v[i] > key->hi)))
                return QVDATA_FailLine(file, line.number,
                                       "%s: '%s' is not a number from %lld to %lld", key->name,
                                       w[i + 1].c_str(), key->lo, key->hi);
        }
        const std::string name = w[0];
        if (name == "squadtalent") {
            if (v[0] < 32 || v[0] > 34)
                return QVDATA_FailLine(file, line.number, "squadtalent is for teams 32 to 34");
            // Leaving here skips the duplicate test, so the key can come again for another team.
            s.squadtalent[v[0]] = int(v[1]);
            continue;
        }
        if (!seen.insert(name).second)
            return QVDATA_FailLine(file, line.number, "%s is given twice", name.c_str());
        if (name == "seed")
            s.seed = uint64_t(v[0]);
        else if (name == "season")
            s.season = int(v[0]);
        else if (name == "teamspread")
            s.teamspread = int(v[0]);
        else if (name == "talentperwin")
            s.talentperwin = int(v[0]);
        else if (name == "pitchersthrow")
            s.pitchersthrow = int(v[0]);
        else if (name == "pitchlift")
            s.pitchlift = int(v[0]);
        else if (name == "battinglift")
            for (int i = 0; i < 5; i++) s.battinglift[i] = int(v[i]);
        else if (name == "bats") {
            // The shares must make 100 so that the deck of batting sides is dealt in exactly these
            // proportions.
            for (int i = 0; i < 3; i++) s.bats[i] = int(v[i]);
            if (v[0] + v[1] + v[2] != 100)
                return QVDATA_FailLine(file, line.number, "the bats shares must add up to 100");
        } else {
            // Whatever is not named above ends up here, and the last arm takes it for
            // pitchercontrol. A new key in the table therefore needs its own branch before this
            // one.
            int *pair = name == "starterstamina"    ? s.starterstamina
                        : name == "relieverstamina" ? s.relieverstamina
                                                    : s.pitchercontrol;
            pair[0] = int(v[0]);
            pair[1] = int(v[1]);
            // Equal values are allowed and fix the result. Were the first larger, the stamina draw
            // would get a count below 1 and the control clamp crossed limits.
            if (v[0] > v[1])
                return QVDATA_FailLine(file, line.number, "%s: the first value is the smaller",
                                       name.c_str());
        }
    }
    // Every key must have appeared, except squadtalent, whose teams default to 0. The slugger is
    // not in the table and so may be left out as well.
    for (const Key &k : keys)
        if (std::strcmp(k.name, "squadtalent") != 0 && !seen.count(k.name))
            return QVDATA_FailLine(file, 0, "the setting '%s' is missing", k.name);
    return true;
}

// ---------------------------------------------------------------- names.txt

struct Syllables {
    // A first name is a start and an end; a last name is a start, sometimes a middle, and an end.
    std::vector<std::string> firststart, firstend, laststart, lastmiddle, lastend;
};

bool readnames(const fs::path &file, Syllables &n) {
    std::vector<Line> lines;
    if (!readlines(file, lines)) return false;
    const std::map<std::string, std::vector<std::string> *> lists = {
        {"first-start", &n.firststart}, {"first-end", &n.firstend}, {"last-start", &n.laststart},
        {"last-middle", &n.lastmiddle}, {"last-end", &n.lastend},
    };
    for (const Line &line : lines) {
        std::vector<std::string> w = words(line.text);
        const auto it = lists.find(w[0]);
        if (it == lists.end())
            return QVDATA_FailLine(file, line.number, "unknown syllable list '%s'", w[0].c_str());
        // Syllables are appended, so a list may run over several lines. One that is written twice
        // counts twice and is drawn more often.
        for (size_t i = 1; i < w.size(); i++) {
            // A lone "-" stands for the empty syllable, which words() could not deliver otherwise.
            const std::string s = w[i] == "-" ? "" : w[i];
            for (char c : s)
                if (!std::isalpha(static_cast<unsigned char>(c)))
                    return QVDATA_FailLine(file, line.number,
                                           "syllable '%s' is not made of letters", w[i].c_str());
            it->second->push_back(s);
        }
    }
    // An empty list would leave pick() with nothing to index.
    for (const auto &[name, list] : lists)
        if (list->empty()) return QVDATA_FailLine(file, 0, "the list '%s' is empty", name.c_str());
    return true;
}

// ---------------------------------------------------------------- pitcherbanks.txt

struct Bank {
    // A pitcher gets one pair as his file attributes 134 and 135.
    int first, second;
};

// The banks the data set builds, less the Home Run Derby pitcher's "00 06".
bool readbanks(const fs::path &file, std::vector<Bank> &banks) {
    std::vector<Line> lines;
    if (!readlines(file, lines)) return false;
    for (const Line &line : lines) {
        const std::vector<std::string> w = words(line.text);
        long long a = -1, b = -1;
        if (w.size() != 2 || !toint(w[0], a) || !toint(w[1], b) || a < 0 || a > 63 || b < 0 ||
            b > 63)
            return QVDATA_FailLine(file, line.number, "a bank line is two numbers 0..63");
        if (a == 0 && b == 6) continue;
        banks.push_back({int(a), int(b)});
    }
    // The generator picks a bank by index for every pitcher, so at least one must remain after the
    // derby pair is skipped.
    if (banks.empty())
        return QVDATA_FailLine(file, 0, "no bank besides the derby pitcher's 00 06 is listed");
    return true;
}

// ---------------------------------------------------------------- the generator

// splitmix64: small, fast, and the same on every system.
struct Rng {
    // The whole position in the random sequence. Every draw moves it on, so a draw added, removed
    // or moved anywhere changes all players generated after it.
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0..n-1. With n of 1 or less the answer is 0 and no draw is spent, so a list that grows
    // from one item to two shifts everything after it.
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Spends one draw whatever p is; 0 is never true and 100 is always true.
    bool percent(int p) { return below(100) < p; }
    // A bell-shaped draw with mean 0 and standard deviation sd (twelve uniform draws).
    int bell(int sd) {
        // Twelve draws of 0..1000 sum to 6000 on average with a deviation of about 1000. A sum of
        // 7500 with sd 6 gives 9. The result stays within six deviations, and the division rounds
        // towards zero.
        int sum = 0;
        for (int i = 0; i < 12; i++) sum += below(1001);
        return (sum - 6000) * sd / 1000;
    }
    // Index into weights, drawn in proportion to them.
    int weighted(std::initializer_list<int> weights) {
        // For weights 55, 27, 18 and a draw of 60, the first weight is passed, leaving 5, which is
        // below 27, so the answer is 1.
        int total = 0;
        for (int w : weights) total += w;
        int r = below(total), i = 0;
        for (int w : weights) {
            if (r < w) return i;
            r -= w;
            i++;
        }
        return i - 1;
    }
    // Swaps each place, from the last down, with a random one at or before it. std::shuffle would
    // leave the resulting order to the library, and the same seed could then give different files.
    template <typename T> void shuffle(std::vector<T> &v) {
        for (size_t i = v.size(); i > 1; i--)
            std::swap(v[i - 1], v[static_cast<size_t>(below(int(i)))]);
    }
};

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Rating shapes of the positions: contact, hit control, power, arm, arm accuracy,
// fielding, speed, reaction, added to the player's talent.
enum { CONTACT, HITCONTROL, POWER, ARM, ARMACC, FIELDING, SPEED, REACTION, SHAPES };
// The row is the position number, 0 for the catcher to 8 for right field, and the columns follow
// the enum above. A shortstop has 10 taken off his power and 8 added to his fielding.
constexpr int positionshape[9][SHAPES] = {
    {0, 0, 0, 8, 4, 2, -14, 0},      // catcher: the arm
    {0, 0, 0, 0, 0, 0, 0, 0},        // (pitchers are made apart)
    {2, 0, 10, -10, -4, -2, -8, -2}, // first base: power
    {2, 4, -10, -2, 2, 6, 6, 6},     // second base: speed and range
    {0, 2, -10, 6, 4, 8, 8, 8},      // shortstop: speed, range and arm
    {0, 0, 6, 8, 2, 2, -4, 4},       // third base: power and arm
    {2, 0, 6, -6, -2, -3, 0, -2},    // left field: power
    {2, 2, -2, 2, 2, 4, 12, 6},      // centre field: speed and range
    {0, 0, 6, 10, 2, 0, 0, 0},       // right field: power and arm
};

// Pitch types the generator hands out, with their file attribute ids.
struct PitchKind {
    int rating, fastB, fastA; // file ids of the rating and of the speeds B (hardest) and A
    int weight;               // how often it is chosen as an extra pitch
    int below;                // B is the fastball's B less this, less up to 'spread' - 1
    int spread;
};
// The fastball and the knuckleball have weight 0 because they are not drawn from the pool of extra
// pitches; pitcher() hands them out itself.
constexpr PitchKind FASTBALL = {111, 88, 89, 0, 0, 1};
constexpr PitchKind KNUCKLEBALL = {120, 106, 107, 0, 0, 1};
// The weights are relative and sum to 110, so the first extra pitch is a curve in 30 of 110 cases.
// pitcher() refers to these rows by index, among them 2 for the change-up.
constexpr PitchKind extrapitches[] = {
    {113, 92, 93, 30, 9, 4},  // curve
    {114, 94, 95, 30, 6, 3},  // slider
    {115, 96, 97, 28, 8, 3},  // change-up
    {116, 98, 99, 10, 2, 2},  // sinker
    {117, 102, 103, 9, 4, 2}, // splitfinger
    {119, 100, 101, 3, 9, 3}, // screwball
};

// File attribute of delivery motion m (0..7 windup, 8..12 set position).
int motionattribute(int m) { return m <= 7 ? 126 + m : 113 + m; }

// build() drives everything: it draws the club qualities and deals the decks, then lets player()
// fill the shared record for one roster slot after another and copies it into the file image. The
// lists that need all players are added at the end. The settings, names and banks are held by
// reference and must outlive the generator.
struct Generator {
    const Settings &settings;
    const Syllables &names;
    const std::vector<Bank> &banks;
    Rng rng;
    int quality[PLAYERDB_CLUBS] = {}; // thousandths of winning percentage against .500
    // One shuffled stack of numbers for each team, read by roster slot, so that no two players of
    // a team share a number.
    std::vector<int> jerseys[PLAYERDB_DEFAULTTEAMS];
    std::vector<int> batsdeck, throwsdeck; // dealt in player order, pitchers' throws apart
    // First and last names joined by a space, to keep each full name unique across all teams.
    std::set<std::string> fullnames;
    // The player in the making. It has room for a pitcher's long record; for the others only the
    // leading PLAYERDB_SHORTRECORD bytes are copied out.
    PLAYERDB_FileRecord record{};
    // Goes false when a value does not fit and stays so. The run carries on, so that one run
    // reports the other misfits too, and QVDATA_BuildPlayers gives up afterwards.
    bool ok = true;

    Generator(const Settings &s, const Syllables &n, const std::vector<Bank> &b)
        : settings(s), names(n), banks(b), rng{s.seed} {}

    void put(int id, int value) {
        if (!PLAYERDB_SetFileAttribute(&record, id, 0, static_cast<uint32_t>(value))) {
            std::fprintf(stderr, "qvdata: zplayers.att: value %d does not fit file attribute %d\n",
                         value, id);
            ok = false;
        }
    }

    // Club qualities: bell-shaped, then moved to a mean of .000 and the set spread.
    void drawqualities() {
        // The draws are shifted and scaled by their own mean and deviation, so the set spread is
        // met for the clubs as drawn and not just on average. A club 1.5 deviations above the mean
        // gets quality 90 when teamspread is 60.
        double raw[PLAYERDB_CLUBS], mean = 0, var = 0;
        for (double &r : raw) {
            r = rng.bell(1000);
            mean += r / PLAYERDB_CLUBS;
        }
        for (double r : raw) var += (r - mean) * (r - mean) / PLAYERDB_CLUBS;
        // If all draws were equal there would be nothing to scale, and 1 avoids a division by
        // zero.
        const double sd = var > 0 ? std::sqrt(var) : 1;
        for (int t = 0; t < PLAYERDB_CLUBS; t++)
            quality[t] = static_cast<int>(std::lround((raw[t] - mean) / sd * settings.teamspread));
    }

    // Exact shares, dealt in a seeded order.
    std::vector<int> deck(int count, std::initializer_list<int> shares) {
        // Rounds the running total rather than each share, so the rounding errors cannot add up.
        // Ten cards with shares 55, 33 and 12 are cut at 6, 9 and 10, which makes 6, 3 and 1 of
        // each kind.
        std::vector<int> out;
        int kind = 0, given = 0, sharesum = 0;
        for (int share : shares) {
            sharesum += share;
            const int upto = (count * sharesum + 50) / 100;
            for (; given < upto; given++) out.push_back(kind);
            kind++;
        }
        while (int(out.size()) < count) out.push_back(kind - 1);
        rng.shuffle(out);
        return out;
    }

    // Must run before the first player, who already takes his batting side, throwing hand and
    // number from here. The first two decks are indexed by player id, the second by pitchers' ids
    // alone.
    void dealdecks() {
        batsdeck =
            deck(PLAYERDB_FILEPLAYERS, {settings.bats[0], settings.bats[1], settings.bats[2]});
        throwsdeck =
            deck(PLAYERDB_FILEPITCHERS, {settings.pitchersthrow, 100 - settings.pitchersthrow});
        // The All-Star teams get a stack too, although build() skips them; leaving them out would
        // shift all later draws.
        for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++) {
            for (int n = 0; n <= 98; n++) jerseys[team].push_back(n);
            rng.shuffle(jerseys[team]);
        }
    }

    std::string pick(const std::vector<std::string> &list) {
        return list[static_cast<size_t>(rng.below(int(list.size())))];
    }

    // Draws whole names until one passes all tests. A rejected try has spent its draws, so a
    // changed test or syllable list changes the players after it as well.
    void name() {
        for (;;) {
            // The draws one statement each, in the order the data set was first built with
            // (the operands of a + are evaluated in no fixed order: a compiler may pick either).
            const std::string firstend = pick(names.firstend);
            std::string first = pick(names.firststart) + firstend;
            const std::string lastend = pick(names.lastend);
            const std::string lastmiddle = rng.percent(35) ? pick(names.lastmiddle) : "";
            std::string last = pick(names.laststart) + lastmiddle + lastend;
            first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
            last[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
            // The copy below includes the terminator, so a name must be shorter than the field.
            if (first.size() >= PLAYERDB_NAMESIZE || last.size() >= PLAYERDB_NAMESIZE) continue;
            if (tripled(first) || tripled(last)) continue;
            // This name is reserved for the slugger, who receives it at the end of player().
            if (first == settings.sluggerfirst && last == settings.sluggerlast) continue;
            // This test has to be the last: insert() also records the name, and one rejected
            // afterwards would stay blocked.
            if (!fullnames.insert(first + " " + last).second) continue;
            std::memcpy(record.firstName, first.c_str(), first.size() + 1);
            std::memcpy(record.lastName, last.c_str(), last.size() + 1);
            return;
        }
    }

    // A letter three times in a row ("Hemm" and "man") reads badly.
    static bool tripled(const std::string &s) {
        // Compares without regard to case, as the first letter is already a capital here. Names
        // shorter than three letters pass.
        for (size_t i = 2; i < s.size(); i++)
            if (std::tolower(static_cast<unsigned char>(s[i])) ==
                    std::tolower(static_cast<unsigned char>(s[i - 1])) &&
                std::tolower(static_cast<unsigned char>(s[i])) ==
                    std::tolower(static_cast<unsigned char>(s[i - 2])))
                return true;
        return false;
    }

    // The common form of a rating: a base with a spread of 6, held to 5..99.
    int rating(int base) { return clamp(base + rng.bell(6), 5, 99); }

    // Fills in appearance and body. The power rating comes in because stronger players are made
    // heavier; for a pitcher it is his batting power.
    void looks(int position, int power) {
        const int skin = rng.weighted({55, 27, 18});
        int hair;
        if (skin == 2)
            hair = rng.percent(15) ? 0 : 5;
        else if (skin == 1)
            hair = std::array{0, 2, 5}[size_t(rng.weighted({10, 40, 50}))];
        else
            hair = rng.weighted({8, 18, 34, 26, 6, 8});
        put(12, skin);
        put(9, hair);
        put(10, rng.weighted({55, 14, 10, 13, 8}));
        // Two draws are added so that middling heights are the most common: 72..78 for pitchers,
        // 70..75 for catchers and 69..76 for the rest.
        int height;
        if (position == 1)
            height = 72 + rng.below(4) + rng.below(4);
        else if (position == 0)
            height = 70 + rng.below(4) + rng.below(3);
        else
            height = 69 + rng.below(5) + rng.below(4);
        // Catchers and first basemen carry 12 more.
        const int heavy = position == 0 || position == 2 ? 12 : 0;
        // A first baseman of height 76 with power 80 comes to 185 + 21 + 10 + 12 = 228 before the
        // random part.
        const int weight =
            clamp(185 + (height - 73) * 7 + (power - 50) / 3 + heavy + rng.bell(10), 160, 262);
        put(7, height);
        // Weights from 256 up are stored less 256, so 262 becomes 6. The limits of 160 and 262
        // keep the two readings apart: stored values of 0 to 6 can only mean 256 to 262. Wider
        // limits would have to preserve that.
        put(8, weight >= 256 ? weight - 256 : weight);
        // Appearance and animation choices, batting stance, glove colour, walk-up music:
        // file attribute and the number of its values in use, drawn evenly.
        static constexpr int choices[][2] = {{48, 3}, {43, 12}, {49, 4}, {50, 2}, {51, 3},
                                             {52, 2}, {53, 4},  {54, 4}, {55, 2}, {57, 3},
                                             {58, 4}, {47, 4},  {22, 7}};
        // The table's order is also the order of the draws, so moving a row changes the generated
        // players.
        for (const auto &c : choices) put(c[0], rng.below(c[1]));
    }

    void batter(int position, int talent, int age) {
        const int *shape = positionshape[position];
        // One draw tilts the whole hitting profile: a value of 8 adds 8 to power and takes 4 from
        // contact and 2 from hit control.
        const int profile = rng.bell(8); // power hitter or contact hitter
        const int *lift = settings.battinglift;
        const int contact = rating(talent + lift[0] + shape[CONTACT] - profile / 2);
        const int power = rating(talent + lift[2] + shape[POWER] + profile);
        put(59, contact);
        put(60, rating(talent + lift[1] + shape[HITCONTROL] - profile / 4));
        put(61, power);
        // Follows from the two ratings already drawn, with power counting double: power 70 and
        // contact 55 give 65, give or take a small draw.
        put(62, clamp((2 * power + contact) / 3 + rng.bell(4), 5, 99));
        put(68, rating(talent + shape[ARM]));
        put(64, rating(talent + shape[ARMACC]));
        put(65, rating(talent + shape[FIELDING]));
        // Speed falls by one and a half points for each year past 28; at 34 that is 9 points.
        put(66, rating(talent + lift[4] + shape[SPEED] - std::max(0, age - 28) * 3 / 2));
        put(69, rating(talent + lift[3] + shape[REACTION]));
        put(67, 20 + rng.below(60));
        looks(position, power);
    }

    // Sets a pitch's rating and its two speeds. The knuckleball has its own speed of 60..65,
    // whatever the pitcher's arm; the others follow his fastball, so a curve beside a stored
    // fastball of 84 gets 72..75. Speed A is then 5 to 7 below B.
    void pitch(const PitchKind &kind, int rating, int fastB) {
        const int b = kind.rating == KNUCKLEBALL.rating
                          ? 60 + rng.below(6)
                          : fastB - kind.below - rng.below(kind.spread);
        put(kind.rating, rating);
        put(kind.fastB, b);
        put(kind.fastA, b - 5 - rng.below(3));
    }

    void pitcher(const PLAYERDB_SlotShape &shape, int talent) {
        // Fifteen pitchers in a thousand on average throw the knuckleball; they get a slow arm,
        // with a velocity below 30 on the scale of 0..99.
        const bool knuckler = rng.below(1000) < 15;
        const int velocity = knuckler ? rng.below(30) : clamp(talent + rng.bell(12), 0, 99);
        // Speeds are kept as the game scales them: it multiplies them by 1.1 at the
        // release, so a fastball of 86..99 mph is stored as 78..90.
        const int fastB = ((86 + velocity * 13 / 99) * 10 + 5) / 11;
        const int lift = settings.pitchlift;
        // A hard thrower's fastball is rated higher: velocity 90 adds 10 points and velocity 10
        // takes 10 away.
        put(FASTBALL.rating, clamp(talent + lift + (velocity - 50) / 4 + rng.bell(6), 25, 99));
        put(FASTBALL.fastB, fastB);
        put(FASTBALL.fastA, fastB - 5 - rng.below(4));
        const bool starter = shape.role == PLAYERDB_STARTER;
        // Starters get two or three extra pitches and relievers one to three.
        int extras = starter ? 2 + rng.percent(40) : 1 + rng.weighted({45, 45, 10});
        // Indexes into extrapitches that are still to be had. A chosen one is erased, so no
        // pitcher gets the same pitch twice.
        std::vector<int> pool = {0, 1, 2, 3, 4, 5};
        if (knuckler) {
            pitch(KNUCKLEBALL, clamp(talent + lift + 10 + rng.bell(6), 40, 99), fastB);
            // Replaces the number drawn above, whose draw has been spent all the same.
            extras = rng.percent(50) ? 1 : 0;
            pool = {2}; // a change-up at most
        }
        for (int e = 0; e < extras && !pool.empty(); e++) {
            // The weights are summed again on every round because the pool has shrunk: once the
            // curve is gone the total is 80. As r is below the total, the walk through the pool
            // ends on one of its items.
            int total = 0;
            for (int k : pool) total += extrapitches[k].weight;
            int r = rng.below(total);
            size_t i = 0;
            while (r >= extrapitches[pool[i]].weight) r -= extrapitches[pool[i++]].weight;
            pitch(extrapitches[pool[i]], clamp(talent + lift - 2 + rng.bell(9), 20, 99), fastB);
            pool.erase(pool.begin() + static_cast<long>(i));
        }
        put(108, shape.role);
        const int *stamina = starter ? settings.starterstamina : settings.relieverstamina;
        // Both ends of the range can come up, hence the added 1.
        put(110, stamina[0] + rng.below(stamina[1] - stamina[0] + 1));
        put(109, rng.below(4));
        const bool windup = rng.percent(starter ? 85 : 45);
        // Exactly one motion flag is set: 0..7 map to attributes 126..133 and 8..12 to 121..125.
        // The other flags are zero because player() cleared the record.
        put(motionattribute(windup ? rng.below(8) : 8 + rng.below(5)), 1);
        const Bank &bank = banks[static_cast<size_t>(rng.below(int(banks.size())))];
        put(134, bank.first);
        put(135, bank.second);

        // A pitcher bats poorly, fields by his talent, and never has the control that
        // would make every close pitch a walk or a hit batter.
        const int contact = 5 + rng.below(22), power = 3 + rng.below(22);
        put(59, contact);
        put(60, 5 + rng.below(22));
        put(61, power);
        put(62, (2 * power + contact) / 3);
        const int *control = settings.pitchercontrol;
        // Spreads the talent range of 20..95, which is 75 wide, over the set control range. With
        // limits 40 and 80, a talent of 50 gives 40 + 30 * 40 / 75 = 56 before the random part. A
        // change of the talent limits in player() must be carried over to the 20 and the 75.
        put(64, clamp(control[0] + (talent - 20) * (control[1] - control[0]) / 75 + rng.bell(5),
                      control[0], control[1]));
        // The arm rating follows the velocity: 90 gives 85 before the random part.
        put(68, clamp(55 + velocity / 3 + rng.bell(6), 30, 99));
        put(65, clamp(talent - 5 + rng.bell(8), 20, 95));
        put(66, 20 + rng.below(35));
        put(69, clamp(talent - 8 + rng.bell(8), 20, 95));
        put(67, 20 + rng.below(60));
        looks(1, power);
    }

    // Talent by place on the roster: regulars gain 4 and substitutes lose 5. Starting pitchers go
    // down in steps of 2 from 6 for depth 0, closers gain 4 and other relievers lose 4.
    int depthbonus(const PLAYERDB_SlotShape &shape) {
        if (shape.position != 1) return shape.depth == 0 ? 4 : -5;
        if (shape.role == PLAYERDB_STARTER) return 6 - 2 * shape.depth;
        return shape.role == PLAYERDB_CLOSER ? 4 : -4;
    }

    // One player of a team's default roster slot into record.
    void player(int team, int slot, int id) {
        // Pitches and delivery motions are written only where the player has them, so without this
        // he would inherit those of the player before him.
        record = {};
        const PLAYERDB_SlotShape shape = PLAYERDB_DefaultSlotShape(team, slot);
        name();
        // Ages run from 21 to 37, with 29 the most common.
        const int age = 21 + rng.below(9) + rng.below(9);
        const int young = std::max(0, 27 - age), old = std::max(0, age - 29);
        // No loss from 27 to 29, then a growing one on either side: a man of 21 loses 36 * 4 / 10
        // = 14 points. The cap of 16 takes hold at 36, where the formula alone would give 19.
        const int agecurve = -std::min(16, (young * young + old * old) * 4 / 10);
        // Clubs turn their drawn quality into talent points; the teams after them have no quality
        // entry and take their set value directly.
        const int teamshift = team < PLAYERDB_CLUBS ? quality[team] * settings.talentperwin / 100
                                                    : settings.squadtalent[team];
        const int allstar = PLAYERDB_IsDefaultAllStar(id) ? 10 : 0;
        const int talent =
            clamp(50 + teamshift + depthbonus(shape) + allstar + agecurve + rng.bell(7), 20, 95);

        const int bats = batsdeck[static_cast<size_t>(id)];
        // Catchers, second basemen, shortstops and third basemen keep code 0. Only first basemen
        // and outfielders can get code 1, most often when they also bat with code 1.
        int throws = 0;
        if (shape.position == 1)
            throws = throwsdeck[static_cast<size_t>(id)];
        else if (shape.position == 2 || shape.position >= 6)
            throws = rng.percent(bats == 1 ? 55 : bats == 2 ? 10 : 3);

        put(0, team);
        put(1, jerseys[team][static_cast<size_t>(slot)]);
        put(2, shape.position);
        put(5, bats);
        put(6, throws);
        put(13, 1 + rng.below(12));
        // Up to 28 only, a day that every month has.
        put(14, 1 + rng.below(28));
        put(16, age);
        // Cannot go negative: the season is at least 60 and the age at most 37.
        put(15, settings.season - age);
        // Counts from a starting age of 21 to 24, so the youngest players may come out at 0. The
        // next attribute but one tells whether there are any years at all.
        const int years = clamp(age - (21 + rng.below(4)), 0, 20);
        put(17, years);
        put(18, years > 0 ? 1 : 0);
        // The picture number. It starts at 1 because readback() takes 0 in a match-up list for a
        // missing entry.
        put(21, id + 1);
        if (shape.position == 1)
            pitcher(shape, talent);
        else
            batter(shape.position, talent, age);
        // The name is replaced only at the end, after name() has drawn one as usual, so this
        // player uses up draws like any other.
        if (team == settings.sluggerteam && slot == settings.sluggerslot) {
            std::memcpy(record.firstName, settings.sluggerfirst.c_str(),
                        settings.sluggerfirst.size() + 1);
            std::memcpy(record.lastName, settings.sluggerlast.c_str(),
                        settings.sluggerlast.size() + 1);
        }
    }

    // Produces the complete file image: four leading bytes, the long pitcher records in id order,
    // then the short records of the others.
    std::vector<uint8_t> build() {
        drawqualities();
        dealdecks();
        std::vector<uint8_t> image(PLAYERDB_MAXFILESIZE, 0);
        // The number of pitchers, low byte first.
        image[0] = uint8_t(PLAYERDB_FILEPITCHERS);
        image[1] = uint8_t(PLAYERDB_FILEPITCHERS >> 8);
        for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++) {
            if (team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1)
                continue; // drawn from the clubs
            for (int slot = 0; slot < PLAYERDB_SLOTS; slot++) {
                // Players are drawn in roster order, but each is stored at the place his id gives,
                // so the order of the loops shapes the random sequence and not the layout.
                const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
                player(team, slot, id);
                const bool pitcher = id < PLAYERDB_FILEPITCHERS;
                const size_t at =
                    pitcher ? 4 + size_t(id) * PLAYERDB_LONGRECORD
                            : 4 + size_t(PLAYERDB_FILEPITCHERS) * PLAYERDB_LONGRECORD +
                                  size_t(id - PLAYERDB_FILEPITCHERS) * PLAYERDB_SHORTRECORD;
                std::memcpy(&image[at], &record,
                            pitcher ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD);
            }
        }
        // Both passes read finished records back out of the image, so they can start only when all
        // players are stored. They change nothing but their own attributes.
        matchups(image);
        marks(image);
        return image;
    }

    // The players the booth and the crowd single out (file attribute 23): 2 for each club's
    // two best regulars, 1 for its next three, 0 for everyone else. A regular's worth is his
    // hitting and half his running and fielding; equal worth goes to the lower id. Read from
    // the ratings alone, so the generator draws nothing for it.
    void marks(std::vector<uint8_t> &image) {
        // Only clubs are marked; players of the other squads keep the 0 of a fresh record.
        for (int team = 0; team < PLAYERDB_CLUBS; team++) {
            std::vector<std::pair<int, int>> regulars; // (worth, id)
            for (int slot = 0; slot < PLAYERDB_SLOTS; slot++) {
                const PLAYERDB_SlotShape shape = PLAYERDB_DefaultSlotShape(team, slot);
                // Depth 0 marks the regular at his position.
                if (shape.position == 1 || shape.depth != 0) continue;
                const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
                PLAYERDB_FileRecord r{};
                std::memcpy(&r, &image[recordat(id)], PLAYERDB_SHORTRECORD);
                auto a = [&](int attribute) { return PLAYERDB_GetFileAttribute(&r, attribute, 0); };
                const int worth =
                    a(59) + a(60) + a(61) + a(62) + (a(65) + a(66) + a(68) + a(69)) / 2;
                regulars.push_back({worth, id});
            }
            // As ids differ, no two entries compare equal, and the order is the same with every
            // library's sort.
            std::sort(regulars.begin(), regulars.end(), [](const auto &x, const auto &y) {
                return x.first != y.first ? x.first > y.first : x.second < y.second;
            });
            for (size_t k = 0; k < regulars.size(); k++) {
                const int id = regulars[k].second;
                PLAYERDB_FileRecord r{};
                const size_t bytes =
                    id < PLAYERDB_FILEPITCHERS ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD;
                std::memcpy(&r, &image[recordat(id)], bytes);
                // The 0 is written out as well, so the result does not depend on what the record
                // held.
                if (!PLAYERDB_SetFileAttribute(&r, 23, 0, k < 2 ? 2u : k < 5 ? 1u : 0u)) ok = false;
                std::memcpy(&image[recordat(id)], &r, bytes);
            }
        }
    }

    // The first id that is not a pitcher's lands directly behind the last long record.
    static size_t recordat(int id) {
        return id < PLAYERDB_FILEPITCHERS
                   ? 4 + size_t(id) * PLAYERDB_LONGRECORD
                   : 4 + size_t(PLAYERDB_FILEPITCHERS) * PLAYERDB_LONGRECORD +
                         size_t(id - PLAYERDB_FILEPITCHERS) * PLAYERDB_SHORTRECORD;
    }

    // The match-up lists: for every batter the five pitchers of other clubs he fares best
    // against (attributes 24-28) and the five he fares worst against (29-33), and for every
    // pitcher the five batters of other clubs he fares best (78-82) and worst (83-87)
    // against, each by picture number. A match-up's score is the batter's contact, power
    // and eye against the pitcher's two best pitches and control, with the platoon edge;
    // equal scores go to the lower id.
    void matchups(std::vector<uint8_t> &image) {
        struct Player {
            int id, team, picture, hitting, pitching, bats, throws;
        };
        // Everything the scoring needs is gathered first, so the lists written later cannot
        // influence one another.
        std::vector<Player> batters, pitchers;
        for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++) {
            // All-Star players are already met through their clubs; counted again they could fill
            // two places in one list.
            if (team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1) continue;
            for (int slot = 0; slot < PLAYERDB_SLOTS; slot++) {
                const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
                PLAYERDB_FileRecord r{};
                std::memcpy(&r, &image[recordat(id)],
                            id < PLAYERDB_FILEPITCHERS ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD);
                // Hitting and pitch ratings are taken in the packed form and not as file
                // attributes, so the scores rest on the values that come out of the packing.
                PLAYERDB_PlayerRatings packed{};
                PLAYERDB_PackRatings(&packed, &r);
                Player p{id, team, PLAYERDB_GetFileAttribute(&r, 21, 0), 0, 0,
                         PLAYERDB_GetFileAttribute(&r, 5, 0), PLAYERDB_GetFileAttribute(&r, 6, 0)};
                p.hitting = PLAYERDB_GetAttribute(&packed, 15) + PLAYERDB_GetAttribute(&packed, 17) +
                            PLAYERDB_GetAttribute(&packed, 16) / 2;
                // Both conditions are needed: the pitch ratings exist only in a long record.
                if (PLAYERDB_GetFileAttribute(&r, 2, 0) == 1 && id < PLAYERDB_FILEPITCHERS) {
                    PLAYERDB_PitcherRatings pr{};
                    PLAYERDB_PackPitcherRatings(&pr, &r);
                    // Keeps the two highest in a single pass: for 70, 85, 80 the pair goes from 70
                    // and 0 to 85 and 70, then to 85 and 80.
                    int best = 0, second = 0;
                    for (int a = 54; a <= 61; a++) {
                        const int v = PLAYERDB_GetPitcherAttribute(&pr, a);
                        if (v > best)
                            second = best, best = v;
                        else if (v > second)
                            second = v;
                    }
                    p.pitching = best + second + PLAYERDB_GetFileAttribute(&r, 64, 0) / 2;
                    pitchers.push_back(p);
                } else {
                    batters.push_back(p);
                }
            }
        }
        // The platoon edge: a batter facing a pitcher who throws with the other hand (a
        // switch hitter, bats 2, always has it).
        auto score = [](const Player &b, const Player &p) {
            const bool edge = b.bats == 2 || b.bats != p.throws;
            return b.hitting - p.pitching + (edge ? 12 : 0);
        };
        // Ranks all opponents from other teams for one player, then takes his best from the front
        // and his worst from the back. The first of the worst list is thus the very worst.
        auto listsFor = [&](const Player &me, const std::vector<Player> &others, bool batter,
                            int firstBest, int firstWorst) {
            std::vector<std::pair<int, int>> scored; // (my score, id order index)
            for (size_t k = 0; k < others.size(); k++)
                if (others[k].team != me.team) {
                    // One score serves both sides: what is 30 for the batter is -30 for the
                    // pitcher, so a higher number is always better for the player whose list is
                    // made.
                    const int sc = batter ? score(me, others[k]) : -score(others[k], me);
                    scored.push_back({sc, int(k)});
                }
            std::stable_sort(scored.begin(), scored.end(), [&](const auto &a, const auto &b) {
                return a.first != b.first ? a.first > b.first : others[size_t(a.second)].id < others[size_t(b.second)].id;
            });
            PLAYERDB_FileRecord r{};
            const size_t bytes = me.id < PLAYERDB_FILEPITCHERS ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD;
            std::memcpy(&r, &image[recordat(me.id)], bytes);
            const size_t n = scored.size();
            // The test against n covers a league with few opponents. With fewer than ten the two
            // lists would share names.
            for (size_t k = 0; k < 5 && k < n; k++) {
                if (!PLAYERDB_SetFileAttribute(&r, firstBest + int(k), 0,
                                               uint32_t(others[size_t(scored[k].second)].picture)) ||
                    !PLAYERDB_SetFileAttribute(&r, firstWorst + int(k), 0,
                                               uint32_t(others[size_t(scored[n - 1 - k].second)].picture)))
                    ok = false;
            }
            std::memcpy(&image[recordat(me.id)], &r, bytes);
        };
        for (const Player &b : batters) listsFor(b, pitchers, true, 24, 29);
        for (const Player &p : pitchers) listsFor(p, batters, false, 78, 83);
    }
};

// Writes to a temporary file and renames it over the target, so a failed write leaves an existing
// player file as it was. The inner block closes the stream before the rename, which some systems
// refuse for an open file.
bool writefile(const fs::path &file, const std::vector<uint8_t> &bytes) {
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        // Also catches an open or a write that failed earlier, since the stream keeps its error
        // state.
        if (!f.flush()) return QVDATA_FailLine(temp, 0, "cannot write the file");
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) return QVDATA_FailLine(file, 0, "cannot write the file: %s", ec.message().c_str());
    return true;
}

// Loads the written file through the game's own loader and compares every record.
bool readback(const fs::path &datadir, const std::vector<uint8_t> &image) {
    const std::string dir = datadir.string();
    if (dir.size() >= INSTALL_PATHSIZE)
        return QVDATA_FailLine(datadir, 0, "the folder's path is too long to load from");
    // The loader finds the file through this global path, so it must point at the folder just
    // written.
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.c_str());
    fatalreports.store(0);
    if (!PLAYERDB_Load())
        return QVDATA_FailLine(datadir / PLAYERDB_FILENAME, 0,
                               "the game's loader refuses the file");
    bool same = PLAYERDB_file.pitcherCount == PLAYERDB_FILEPITCHERS;
    PLAYERDB_FileRecord copy{};
    for (int id = 0; id < PLAYERDB_FILEPLAYERS && same; id++) {
        // The loader's answer gives the record's size, long or short. Only that many bytes are
        // compared, and a size of 0 or less counts as a difference.
        const int size = PLAYERDB_CopyFileRecord(id, &copy);
        const size_t at = id < PLAYERDB_FILEPITCHERS
                              ? 4 + size_t(id) * PLAYERDB_LONGRECORD
                              : 4 + size_t(PLAYERDB_FILEPITCHERS) * PLAYERDB_LONGRECORD +
                                    size_t(id - PLAYERDB_FILEPITCHERS) * PLAYERDB_SHORTRECORD;
        same = size > 0 && std::memcmp(&copy, &image[at], size_t(size)) == 0;
    }
    // Every match-up names a player of another club, found by his picture number.
    bool matched = true;
    for (int id = 0; id < PLAYERDB_FILEPLAYERS && same && matched; id++) {
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(id);
        const bool pitcher = PLAYERDB_GetFileAttribute(r, 2, 0) == 1;
        const int team = PLAYERDB_GetFileAttribute(r, 0, 0);
        // Best and worst lists lie side by side, so ten attributes in a row cover both: 78..87 for
        // a pitcher and 24..33 for a batter.
        for (int k = 0; k < 10 && matched; k++) {
            const int picture = PLAYERDB_GetFileAttribute(r, (pitcher ? 78 : 24) + k, 0);
            const int other = PLAYERDB_FindByPictureId(picture);
            // The order matters: the other player's record is fetched only once he has been found.
            // He must be on another team and of the other kind, a batter for a pitcher and the
            // reverse.
            matched = picture != 0 && other >= 0 &&
                      PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(other), 0, 0) != team &&
                      (PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(other), 2, 0) == 1) != pitcher;
        }
    }
    // Both outcomes pass through here, so the loaded file is released before a failure is
    // reported.
    PLAYERDB_Free();
    if (!same)
        return QVDATA_FailLine(datadir / PLAYERDB_FILENAME, 0,
                               "the game reads back other records than were written");
    if (!matched)
        return QVDATA_FailLine(datadir / PLAYERDB_FILENAME, 0,
                               "a match-up list names no player of another club");
    return true;
}

} // namespace

bool QVDATA_BuildPlayers(const fs::path &source, const fs::path &datadir) {
    Settings settings;
    Syllables names;
    std::vector<Bank> banks;
    // All four sources are checked before anything is generated, and the first bad one ends the
    // run with no file touched.
    if (!checkteams(source / "teams.txt") || !readsettings(source / "playergen.txt", settings) ||
        !readnames(source / "names.txt", names) || !readbanks(source / "pitcherbanks.txt", banks))
        return false;
    Generator generator(settings, names, banks);
    const std::vector<uint8_t> image = generator.build();
    if (!generator.ok) return false;
    char why[160];
    // The image has to pass this check before it is written, so an unsound one does not replace
    // the file on disk.
    if (!PLAYERDB_CheckFile(image.data(), int32_t(image.size()), why, sizeof why))
        return QVDATA_FailLine(datadir / PLAYERDB_FILENAME, 0, "the generated file is unsound: %s",
                               why);
    if (!writefile(datadir / PLAYERDB_FILENAME, image) || !readback(datadir, image)) return false;
    std::printf("qvdata: %s: %d players, %d of them pitchers, seed %llu\n", PLAYERDB_FILENAME,
                PLAYERDB_FILEPLAYERS, PLAYERDB_FILEPITCHERS,
                static_cast<unsigned long long>(settings.seed));
    return true;
}

bool QVDATA_InstallTeamList(const QVDATA_Context &ctx) {
    const fs::path from = ctx.source / "teams.txt", file = ctx.folder[INSTALL_DATA] / "teams.txt";
    std::string text;
    if (!QVDATA_ReadFile(from, text)) return QVDATA_Fail(from, "cannot be read");
    // Only a quick look that this is the right kind of file; the line by line check is done in
    // QVDATA_BuildPlayers.
    if (text.find("club") == std::string::npos) return QVDATA_Fail(from, "lists no club");
    if (!QVDATA_WriteFile(file, text)) return false;
    std::string back;
    // The copy is read again and must match the source text before it is recorded as made.
    if (!QVDATA_ReadFile(file, back) || back != text)
        return QVDATA_Fail(file, "does not read back as written");
    QVDATA_Made(ctx, file);
    return true;
}
