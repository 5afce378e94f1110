// The league's history told by the booth (see speech.h): the clubs' own records from
// teamhistory.txt, feats drawn from a seeded run of seasons, and hand lines.
#include "pbp.h"
#include "phrases.h"
#include "qvdata.h"
#include "speech.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Turns club records and sentence templates into a numbered list of spoken facts. The club files
// are read first, then the script's settings and templates are collected, and only then is each
// template expanded, once per club, a given number of times, or once. A single running seed serves
// the draws of clubs and seasons and the numbers inside the texts, so adding or moving a line that
// draws changes what later lines draw. A set of finished sentences keeps repeats out, and clip
// numbers follow the order in which facts were made.
constexpr int CLUBS = 30;

// A club's place in the vector is its number in both text files.
struct Club {
    std::string city, nickname, league;
    int founded = 0, bestYear = 0, titles = 0, divisions = 0, lastTitle = 0; // 0: none
    std::string best, lastSeason;
};

// Cuts the line at the first '#', splits it at '|' and trims each part. An empty field between two
// bars is kept, an empty one after the last bar is not, and an empty line gives no fields.
std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> out;
    std::stringstream in(line.substr(0, line.find('#')));
    for (std::string f; std::getline(in, f, '|');) out.push_back(SPEECH_Trimmed(f));
    return out;
}

// Lines of the teams file that do not fit are passed over, while a malformed history line stops
// the reading. A second history line for a club overwrites the first.
bool readclubs(const fs::path &teams, const fs::path &history, std::vector<Club> &clubs) {
    clubs.assign(CLUBS, Club{});
    std::string leagues[2];
    std::ifstream t(teams);
    if (!t) return QVDATA_Fail(teams, "cannot be read");
    for (std::string line; std::getline(t, line);) {
        const auto f = fields(line);
        if (f.size() < 4) continue;
        const int id = std::atoi(f[1].c_str());
        // League lines must stand above the club lines, because a club copies its league's name
        // when its own line is read.
        if (f[0] == "league" && id >= 0 && id < 2) leagues[id] = f[2];
        if (f[0] == "club" && id >= 0 && id < CLUBS) {
            clubs[size_t(id)].city = f[2];
            clubs[size_t(id)].nickname = f[3];
            // Clubs 0..13 belong to league 0 and clubs 14..29 to league 1.
            clubs[size_t(id)].league = leagues[id < 14 ? 0 : 1];
        }
    }
    std::ifstream h(history);
    if (!h) return QVDATA_Fail(history, "cannot be read");
    std::set<int> seen;
    std::string line;
    for (int n = 1; std::getline(h, line); n++) {
        const auto f = fields(line);
        if (f.empty() || f[0] != "history") continue;
        const int id = f.size() == 8 ? std::atoi(f[1].c_str()) : -1;
        // A bad number is mapped to club 0 only so that the reference can be bound; nothing is
        // stored through it until the test below has passed.
        Club &c = clubs[size_t(id >= 0 && id < CLUBS ? id : 0)];
        const size_t open = f.size() == 8 ? f[3].find('(') : std::string::npos;
        if (id < 0 || id >= CLUBS || open == std::string::npos)
            return QVDATA_FailLine(history, n,
                                   "history | club | founded | best (year) | last "
                                   "season | titles | division titles | last title");
        c.founded = std::atoi(f[2].c_str());
        // Splits the field at the bracket: "98-64 (1998)" gives best "98-64" and bestYear 1998, as
        // atoi stops at the closing bracket.
        c.best = SPEECH_Trimmed(f[3].substr(0, open));
        c.bestYear = std::atoi(f[3].c_str() + open + 1);
        c.lastSeason = f[4];
        c.titles = std::atoi(f[5].c_str());
        c.divisions = std::atoi(f[6].c_str());
        c.lastTitle = f[7] == "None" ? 0 : std::atoi(f[7].c_str());
        seen.insert(id);
    }
    // Both files must have supplied every club: seen proves the history line, the city proves the
    // teams line.
    for (int id = 0; id < CLUBS; id++)
        if (!seen.count(id) || clubs[size_t(id)].city.empty())
            return QVDATA_Fail(history, "club %d has no history line or no name in teams.txt", id);
    return true;
}

// 0 gives "no championships", 1 "one championship" and 13 "13 championships".
std::string words(int n, const char *one, const char *many) {
    static const char *small[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                  "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    const std::string count = n >= 0 && n <= 12 ? small[n] : std::to_string(n);
    return count + " " + (n == 1 ? one : many);
}

// The keys are the names a template may put in braces. The years count both end seasons: founded
// in 1901 with 1998 as the last season gives 98.
std::map<std::string, std::string> clubwords(const Club &c, int lastSeason) {
    return {
        {"club", c.city + " " + c.nickname},
        {"city", c.city},
        {"nickname", c.nickname},
        {"league", c.league},
        {"founded", std::to_string(c.founded)},
        {"best", c.best},
        {"bestyear", std::to_string(c.bestYear)},
        {"lastseason", c.lastSeason},
        {"titles", words(c.titles, "championship", "championships")},
        {"divisions", words(c.divisions, "division title", "division titles")},
        {"lasttitle", c.lastTitle ? "the last of them came in " + std::to_string(c.lastTitle)
                                  : "the first one is still to come"},
        {"years", std::to_string(lastSeason + 1 - c.founded)},
    };
}

// Fills each {name} of the text from the words, and {n:A-B} with a draw of A..B.
bool fill(std::string &text, const std::map<std::string, std::string> &w, uint64_t &seed) {
    // The search starts again at the front after each replacement, so a brace inside a filled-in
    // value would be treated as a place too. On a failure the text is left partly filled.
    for (size_t at; (at = text.find('{')) != std::string::npos;) {
        const size_t close = text.find('}', at);
        if (close == std::string::npos) return false;
        const std::string name = text.substr(at + 1, close - at - 1);
        std::string value;
        int lo = 0, hi = 0;
        // For {n:2-5} the span is 4, so a remainder of 3 gives 5. A reversed range falls through
        // to the name lookup and fails there unless that name exists.
        if (std::sscanf(name.c_str(), "n:%d-%d", &lo, &hi) == 2 && lo <= hi) {
            // A linear congruential step that wraps at 64 bits. The draw takes the top 31 bits,
            // because the low bits of such a generator repeat after short periods.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            value = std::to_string(lo + int((seed >> 33) % uint64_t(hi - lo + 1)));
        } else if (const auto it = w.find(name); it != w.end()) {
            value = it->second;
        } else {
            return false;
        }
        text.replace(at, close - at + 1, value);
    }
    // Done after filling, since a sentence may open with a value such as "two championships". The
    // cast is needed because toupper is undefined for negative char values.
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return true;
}

} // namespace

// Appends the facts to lines, then sorts the whole vector by clip, including what the caller
// already had in it. On any failure lines is left unchanged.
bool SPEECH_ReadHistory(const fs::path &file, const fs::path &teams, const fs::path &clubHistory,
                        std::vector<SPEECH_Line> &lines) {
    std::vector<Club> clubs;
    if (!readclubs(teams, clubHistory, clubs)) return false;
    std::ifstream f(file);
    if (!f) return QVDATA_Fail(file, "cannot be read");
    uint64_t seed = 0;
    long long settings[3] = {0, 0, 0}; // seed, first season, last season
    // A template as read, kept until all settings are known, so the settings may stand anywhere in
    // the file. The count matters only for a feat, and the line number is for fault messages.
    struct Written {
        std::string word, role, text;
        int count, line;
    };
    std::vector<Written> written;
    std::string line;
    for (int n = 1; std::getline(f, line); n++) {
        line = SPEECH_Trimmed(line);
        // Only a leading '#' makes a comment here, so a quoted text may contain one.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word, rest;
        in >> word;
        static const char *names[3] = {"seed", "first", "last"};
        bool setting = false;
        // A setting given twice takes the later value.
        for (int k = 0; k < 3; k++)
            if (word == names[k]) {
                if (!(in >> settings[k]) || settings[k] <= 0)
                    return QVDATA_FailLine(file, n, "%s needs a number above 0", names[k]);
                setting = true;
            }
        if (setting) continue;
        Written w{word, "", "", 1, n};
        // A feat has its count between the word and the role, so it must be read before the role.
        if (word == "feat" && !(in >> w.count && w.count > 0))
            return QVDATA_FailLine(file, n, "feat COUNT ROLE \"TEXT\"");
        in >> w.role;
        std::getline(in, rest);
        if (word != "club" && word != "feat" && word != "line")
            return QVDATA_FailLine(file, n,
                                   "a line is a setting, a club template, a feat or a "
                                   "hand line, not '%s'",
                                   word.c_str());
        if (w.role != "colour") return QVDATA_FailLine(file, n, "the history is told by colour");
        if (!SPEECH_Quoted(rest, w.text))
            return QVDATA_FailLine(file, n, "the text goes in quotes");
        written.push_back(w);
    }
    seed = uint64_t(settings[0]);
    const int firstSeason = int(settings[1]), lastSeason = int(settings[2]);
    // A setting that was not given is still 0 and is refused here.
    if (!seed || firstSeason <= 0 || lastSeason < firstSeason)
        return QVDATA_Fail(file, "needs a seed and a first and a last season in order");
    // This keeps the range of every season draw below at one or more, so the remainder never
    // divides by zero.
    for (const Club &c : clubs)
        if (c.founded < firstSeason || c.founded > lastSeason)
            return QVDATA_Fail(clubHistory, "%s %s was founded outside the league's seasons",
                               c.city.c_str(), c.nickname.c_str());

    std::vector<SPEECH_Line> facts;
    std::set<std::string> said;
    // Fills and keeps one fact; 0 when it repeats an earlier one, -1 on a fault.
    auto add = [&](const Written &w, const std::map<std::string, std::string> &words) {
        // Works on a copy, because the same template is filled again for the next club or try.
        std::string text = w.text;
        if (!fill(text, words, seed)) {
            QVDATA_FailLine(file, w.line, "a place to fill in that the history does not know");
            return -1;
        }
        // Repeats are judged on the finished sentence, so different templates can collide as well.
        if (!said.insert(text).second) return 0;
        facts.push_back({0, w.role, text, file.string(), w.line});
        return 1;
    };
    // Gives 0..n-1 and advances the same seed that fill uses.
    auto draw = [&](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return int((seed >> 33) % uint64_t(n));
    };
    for (const Written &w : written) {
        if (w.word == "club") {
            for (const Club &c : clubs) {
                // Yields one fact per club, so the template needs a place whose value differs
                // between all clubs.
                const int r = add(w, clubwords(c, lastSeason));
                if (r < 0) return false;
                if (r == 0)
                    return QVDATA_FailLine(file, w.line,
                                           "a club template says the same for "
                                           "two clubs");
            }
        } else if (w.word == "feat") {
            // a season and two clubs that both played in it, drawn until the fact is new
            for (int made = 0, tries = 0; made < w.count; tries++) {
                // Bounds the search when a template has too few different outcomes: a count of 3
                // allows 301 tries.
                if (tries > 100 * w.count)
                    return QVDATA_FailLine(file, w.line,
                                           "the feat cannot be drawn %d times "
                                           "without repeating itself",
                                           w.count);
                // Stepping 1..29 places on from a, round the 30 clubs, can never land on a: with a
                // = 29, a draw of 0 gives club 0 and a draw of 28 gives club 28.
                const int a = draw(CLUBS), b = (a + 1 + draw(CLUBS - 1)) % CLUBS;
                // The later of the two foundings: for 1961 and 1977 with a last season of 1998,
                // the year is one of the 22 from 1977 to 1998.
                const int from = std::max(clubs[size_t(a)].founded, clubs[size_t(b)].founded);
                auto words = clubwords(clubs[size_t(a)], lastSeason);
                words["other"] = clubs[size_t(b)].city + " " + clubs[size_t(b)].nickname;
                words["year"] = std::to_string(from + draw(lastSeason - from + 1));
                const int r = add(w, words);
                if (r < 0) return false;
                // A repeat adds 0 and the loop tries again; the seed has moved on, so the next
                // draw starts from another state.
                made += r;
            }
        } else if (const int r = add(w, {}); r != 1) {
            // A fault was already reported inside add, so only the repeat is reported here. Hand
            // lines are given no words, so {n:A-B} is the one kind of place they can use.
            return r < 0 ? false : QVDATA_FailLine(file, w.line, "a hand line said twice");
        }
    }
    if (facts.size() != size_t(PBP_HISTORYFACTS))
        return QVDATA_Fail(file, "tells %zu facts; the league's history has %d", facts.size(),
                           PBP_HISTORYFACTS);
    for (size_t i = 0; i < facts.size(); i++) {
        // The clip was 0 until now. It follows from position alone, so inserting or moving a line
        // renumbers the facts after it.
        facts[i].clip = PBP_CLIP_HISTORY + int32_t(i);
        lines.push_back(facts[i]);
    }
    std::sort(lines.begin(), lines.end(),
              [](const SPEECH_Line &a, const SPEECH_Line &b) { return a.clip < b.clip; });
    return true;
}
