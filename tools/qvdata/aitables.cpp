// The computer manager's decision tables from data/ai/manager.txt.
#include "aitables.h"

#include "qvdata.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The groups of one row of each table, in row order: name and width. A row of a table
// is the sum of its groups' widths.
struct GroupDef {
    // The text must give this same name, in this position, with this width. Parse compares both on
    // a group line, and a dial finds its group by the name alone.
    const char *name;
    int width;
    // 1: the decision reads one entry of the group; 2: one entry, but only in some
    // situations (a group that adds nothing otherwise); 0: bytes no decision reads.
    int scored;
};
constexpr int ALWAYS = 1, SOMETIMES = 2;
// The group order here is also the byte order of a row. A group's first byte is the sum of the
// widths before it, so moving or resizing a group shifts every offset that Parse, convolve and the
// checks work out.
struct TableDef {
    std::vector<GroupDef> groups;
    // Applied to the finished sum, not to the entries. 39321 / 65536 is about 0.6, so a sum of 50
    // counts as about 30; 26214 gives about 0.4.
    int scale; // 16.16 scale of the sum, 65536 none
    // Makes AITABLES_Check limit how often the table's answer reaches 50 percent. Tables without
    // it skip that test.
    bool perpitch;
};

// Indexed by table number, so the definitions must stand in the same order as CPUMGR_tableInfo.
// They are built once, on the first call, and the reference stays valid for the rest of the run.
const std::array<TableDef, CPUMGR_TABLES> &layouts() {
    static const std::array<TableDef, CPUMGR_TABLES> defs = {{
        {{{"count", 4, 1}, {"runner-speed", 4, 1}, {"catcher-arm", 4, 1}, {"score", 5, 1}},
         65536,
         true},
        {{{"count", 12, 1},
          {"contact", 5, 1},
          {"control", 5, 1},
          {"runner-speed", 5, 1},
          {"score", 5, 1},
          {"outs", 3, 1}},
         65536,
         true},
        {{{"hitter-gap", 4, 1},
          {"platoon", 2, 1},
          {"score", 5, 1},
          {"bases-outs", 24, 1},
          {"inning", 4, 1}},
         26214,
         true},
        {{{"inning", 6, 1},
          {"bases-outs", 16, 1},
          {"score", 5, 1},
          {"two-strikes", 1, SOMETIMES},
          {"order", 9, 1}},
         39321,
         true},
        {{{"score", 6, 1},
          {"inning", 5, 1},
          {"better", 4, 1},
          {"platoon", 2, 1},
          {"outs", 3, 1},
          {"bases", 8, 1},
          {"order", 9, 1}},
         65536,
         false},
        {{{"energy", 12, 1},
          {"innings", 6, 1},
          {"runs", 3, SOMETIMES},
          {"pitches", 5, 1},
          {"score", 6, 1},
          {"batter", 6, 1}},
         65536,
         false},
        {{{"energy", 12, 1},
          {"outs", 7, SOMETIMES},
          {"half-runs", 3, SOMETIMES},
          {"half-hits", 3, SOMETIMES},
          {"score", 6, 1},
          {"batter", 4, SOMETIMES},
          {"platoon", 2, SOMETIMES}},
         65536,
         false},
        {{{"energy", 12, 1},
          {"outs", 7, SOMETIMES},
          {"half-runs", 3, SOMETIMES},
          {"half-hits", 3, SOMETIMES},
          {"batter", 4, SOMETIMES},
          {"platoon", 2, SOMETIMES}},
         65536,
         false},
        {{{"count", 12, 1}, {"outs", 2, SOMETIMES}, {"third", 1, SOMETIMES}}, 39321, true},
        {{{"outs", 3, 1}, {"inning", 4, 1}, {"lead", 7, 1}, {"runs", 4, 1}}, 65536, false},
        {{{"outs", 3, 1}, {"inning", 4, 1}, {"lead", 7, 1}, {"runs", 4, 1}}, 65536, false},
        {{{"score", 5, 1},
          {"kind-outs", 9, 1},
          {"good-hitter", 1, SOMETIMES},
          {"catcher-arm", 6, 1},
          {"runner-speed", 6, 1},
          {"unused", 3, 0}},
         39321,
         false}, // the steal's shared part: checked with the club's part
    }};
    return defs;
}

// Matches the file name exactly, case included, and returns -1 for an unknown or empty name.
// Callers must test for that before they index with the result.
int tableof(const std::string &file) {
    for (int t = 0; t < CPUMGR_TABLES; t++)
        if (file == CPUMGR_tableInfo[t].file) return t;
    return -1;
}

// Text beyond 255 characters is cut off, not overrun. Messages that may carry long words from the
// source therefore mostly join them as strings outside this call.
std::string format(const char *fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// A named shift of some entries of one club table. A club's line gives notches, and each notch
// adds the step to every listed entry: step 3 at -2 notches turns an entry of 10 into 4.
struct Dial {
    std::string name;
    int table;
    int offset; // of the group in the row
    // Positions within the whole row, not within the group. In a group at offset 4, its second
    // entry is stored as 5.
    std::vector<int> entries;
    int step;
};

int clampbyte(int v) { return std::clamp(v, -128, 127); }

} // namespace

// Reads the text line by line into average rows, dials and club settings, then expands them into
// the game's bytes. The set is written only once the whole text has passed, so a failed parse
// leaves it as it was and puts the line and the reason in error. Order matters in the text: a dial
// that names labels follows its table, and a club follows the dials it sets.
bool AITABLES_Parse(const std::string &text, AITABLES_Set &set, std::string &error) {
    const auto &defs = layouts();
    // The average manager's row of each table (momentum tables: their whole table), and
    // each table's labels by offset.
    std::array<std::vector<int>, CPUMGR_TABLES> base;
    std::array<std::vector<std::string>, CPUMGR_TABLES> labels;
    // Tells a repeated table from a new one, and at the end shows which tables were left out.
    std::array<bool, CPUMGR_TABLES> seen{};
    std::vector<Dial> dials;
    // Club number, then dial name, then notches.
    std::map<int, std::map<std::string, int>> clubs;

    // The place in the text: the open table or -1, its row, the group within that row or -1 before
    // the first, and how many entries that group still lacks.
    int table = -1, row = 0, group = -1, left = 0;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Hands back false so that a caller can report and leave in one statement.
    auto fail = [&](const std::string &what) {
        error = format("line %d: ", number) + what;
        return false;
    };
    // Only a shortage can be found here. A surplus entry is refused as it is read, since nothing
    // is left to fill by then.
    auto closegroup = [&]() -> bool {
        if (table >= 0 && group >= 0 && left)
            return fail(format("group %s of %s ends %d entries short",
                               defs[size_t(table)].groups[size_t(group)].name,
                               CPUMGR_tableInfo[table].file, left));
        return true;
    };
    // Full groups alone don't make a full row, so the number of groups is compared too. With no
    // group opened, group + 1 is 0, and an empty row or table fails here as well.
    auto closerow = [&]() -> bool {
        if (!closegroup()) return false;
        if (table >= 0 && group + 1 != int(defs[size_t(table)].groups.size()))
            return fail(format("%s: a row needs %zu groups, this one has %d",
                               CPUMGR_tableInfo[table].file, defs[size_t(table)].groups.size(),
                               group + 1));
        return true;
    };
    // Run before anything that ends a table: another table, a dial, a club or the end of the text.
    // After a dial or club the table is -1, so a second call has nothing to do.
    auto closetable = [&]() -> bool {
        if (table < 0) return true;
        if (!closerow()) return false;
        const CPUMGR_TableInfo &info = CPUMGR_tableInfo[table];
        // A count of 30 marks a club table. Its text holds a single average row, which is copied
        // out to the 30 clubs later.
        const int rows = info.rows == 30 ? 1 : info.rows;
        if (int(base[size_t(table)].size()) != rows * info.width)
            return fail(format("%s: %d rows given, the table has %d", info.file,
                               int(base[size_t(table)].size()) / info.width, rows));
        return true;
    };

    while (std::getline(in, line)) {
        number++;
        // Everything from a # on is dropped, even inside a reason. Without one, find gives npos
        // and substr keeps the whole line.
        const size_t hash = line.find('#');
        const std::string body = line.substr(0, hash);
        std::istringstream words(body);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "table") {
            if (!closetable()) return false;
            std::string file;
            words >> file;
            table = tableof(file);
            if (table < 0) return fail("no table is called '" + file + "'");
            if (seen[size_t(table)]) return fail(file + " is given twice");
            seen[size_t(table)] = true;
            row = 0, group = -1, left = 0;
            const CPUMGR_TableInfo &info = CPUMGR_tableInfo[table];
            // Sized now so that the entries of the first row can store their labels by position.
            labels[size_t(table)].assign(size_t(info.width), "");
        } else if (word == "row") {
            if (table < 0) return fail("a row outside a table");
            if (CPUMGR_tableInfo[table].rows == 30) return fail("a club table has one average row");
            // The first row line of a table finds no open group and leaves row at 0. Later ones
            // finish the row before them and count up.
            if (group >= 0) {
                if (!closerow()) return false;
                row++;
            }
            group = -1;
        } else if (word == "group") {
            if (table < 0) return fail("a group outside a table");
            if (!closegroup()) return false;
            std::string name;
            int width = 0;
            if (!(words >> name >> width)) return fail("a group needs a name and a width");
            group++;
            const auto &groups = defs[size_t(table)].groups;
            if (group >= int(groups.size()))
                return fail(
                    format("%s has %zu groups", CPUMGR_tableInfo[table].file, groups.size()));
            // The width is repeated in the text so that a changed layout is caught at the group
            // itself, not later as entries that have slid into the wrong column.
            if (name != groups[size_t(group)].name || width != groups[size_t(group)].width)
                return fail(format("group %d of %s is '%s' of %d entries, not '%s' of %d",
                                   group + 1, CPUMGR_tableInfo[table].file,
                                   groups[size_t(group)].name, groups[size_t(group)].width,
                                   name.c_str(), width));
            left = width;
        } else if (word == "dial") {
            if (!closetable()) return false;
            table = -1;
            Dial d;
            std::string file, gname, entries;
            if (!(words >> d.name >> file >> gname >> entries >> d.step))
                return fail("a dial needs a name, a table, a group, its entries and a step");
            d.table = tableof(file);
            // Only club tables have a row per club for the notches to change.
            if (d.table < 0 || CPUMGR_tableInfo[d.table].rows != 30)
                return fail("a dial shifts a club table, not '" + file + "'");
            const auto &groups = defs[size_t(d.table)].groups;
            int offset = 0, width = -1;
            // Adds up the widths of the groups passed on the way, so offset is the group's first
            // byte once the name matches.
            for (const GroupDef &g : groups) {
                if (gname == g.name) {
                    width = g.width;
                    break;
                }
                offset += g.width;
            }
            if (width < 0) return fail(file + " has no group '" + gname + "'");
            d.offset = offset;
            std::istringstream list(entries);
            std::string label;
            // The entries are one word such as a,b or * for the whole group. A label that occurs
            // more than once in the group selects each of its places.
            while (std::getline(list, label, ',')) {
                for (int i = 0; i < width; i++)
                    if (label == "*" || labels[size_t(d.table)][size_t(offset + i)] == label)
                        d.entries.push_back(offset + i);
                if (label != "*" && std::find_if(d.entries.begin(), d.entries.end(), [&](int e) {
                                        return labels[size_t(d.table)][size_t(e)] == label;
                                    }) == d.entries.end())
                    return fail("group " + gname + " of " + file + " has no entry '" + label + "'");
            }
            // Names need not be unique. A club's setting reaches every dial with that name, so one
            // name can shift several tables or groups together.
            dials.push_back(d);
        } else if (word == "club") {
            if (!closetable()) return false;
            table = -1;
            int team = -1;
            if (!(words >> team) || team < 0 || team > 29) return fail("a club is 0..29");
            if (clubs.count(team)) return fail(format("club %d is given twice", team));
            // Creates the club's record even when no setting follows, which is how a second line
            // for the same club is recognised.
            auto &settings = clubs[team];
            std::string setting;
            while (words >> setting) {
                const size_t eq = setting.find('=');
                if (eq == std::string::npos) return fail("a dial setting is name=notches");
                const std::string name = setting.substr(0, eq);
                if (std::none_of(dials.begin(), dials.end(),
                                 [&](const Dial &d) { return d.name == name; }))
                    return fail("no dial is called '" + name + "'");
                // Notches may be negative. A dial set twice on one line keeps the last value, and
                // text that is not a number counts as 0.
                settings[name] = std::atoi(setting.c_str() + eq + 1);
            }
        } else {
            // An entry: label, value, reason.
            if (table < 0 || group < 0 || left == 0) return fail("an entry outside a group");
            int value = 0;
            std::string reason;
            if (!(words >> value)) return fail("entry '" + word + "' needs a value");
            std::getline(words, reason);
            // What follows the value is required but not stored. A reason placed after a # has
            // already been cut away and counts as missing.
            if (reason.find_first_not_of(" \t") == std::string::npos)
                return fail("entry '" + word + "' needs its reason");
            if (value < -128 || value > 127) return fail("a value is a signed byte");
            const CPUMGR_TableInfo &info = CPUMGR_tableInfo[table];
            // Bytes arrive in row order, so the number read so far, modulo the width, is the
            // column. With a width of 17, the 20th entry finds 19 stored and falls in column 2.
            const int at = int(base[size_t(table)].size()) % info.width;
            // Later rows may label their entries differently; only the first row's labels are
            // kept.
            if (row == 0) labels[size_t(table)][size_t(at)] = word;
            base[size_t(table)].push_back(value);
            left--;
        }
    }
    // Errors found at the end of the text are reported one line past the last.
    number++;
    if (!closetable()) return false;
    for (int t = 0; t < CPUMGR_TABLES; t++)
        if (!seen[size_t(t)]) return fail(std::string("no table ") + CPUMGR_tableInfo[t].file);

    for (int t = 0; t < CPUMGR_TABLES; t++) {
        const CPUMGR_TableInfo &info = CPUMGR_tableInfo[t];
        std::vector<int8_t> &out = set.bytes[size_t(t)];
        out.assign(size_t(info.rows * info.width), 0);
        // The whole table came from the text, and closetable has made its size equal to this one,
        // so the bytes copy across one to one.
        if (info.rows != 30) {
            for (size_t i = 0; i < out.size(); i++) out[i] = int8_t(base[size_t(t)][i]);
            continue;
        }
        // Rows without a club (none in this league) keep the average manager.
        for (int r = 0; r < 30; r++)
            for (int i = 0; i < info.width; i++)
                out[size_t(r * info.width + i)] = int8_t(base[size_t(t)][size_t(i)]);
        for (int team = 0; team < 30; team++) {
            // A club's row is looked up, because club numbers and row numbers need not agree.
            const int r = CPUMGR_teamRows[team];
            // Each club starts from a fresh copy of the average, in int, so that shifts can pass
            // the byte range on the way.
            std::vector<int> values(base[size_t(t)]);
            for (const Dial &d : dials) {
                if (d.table != t) continue;
                // A club without a line gets an empty record here and so 0 notches everywhere,
                // which leaves it the average manager.
                const auto it = clubs[team].find(d.name);
                const int notches = it == clubs[team].end() ? 0 : it->second;
                for (int e : d.entries) values[size_t(e)] += notches * d.step;
            }
            for (int i = 0; i < info.width; i++)
                out[size_t(r * info.width + i)] = int8_t(clampbyte(values[size_t(i)]));
        }
    }
    return true;
}

namespace {

// The distribution of a decision's sum over its situations: every combination of one entry
// of each group it reads, a group read only in some situations also adding nothing.
void convolve(std::map<int, double> &sums, const TableDef &def, const int8_t *row) {
    int offset = 0;
    for (const GroupDef &g : def.groups) {
        if (g.scored) {
            // A separate map, since adding to the one being walked would let the same group count
            // twice in a sum.
            std::map<int, double> next;
            for (const auto &[s, n] : sums) {
                if (g.scored == SOMETIMES) next[s] += n;
                for (int i = 0; i < g.width; i++) next[s + row[offset + i]] += n;
            }
            sums.swap(next);
        }
        // Groups that no decision reads still take up bytes, so the offset moves past them too.
        offset += g.width;
    }
}

} // namespace

// The share, 0 to 1, of situations in which the scaled sum is at least percent. Every row and
// every combination weighs the same, however often it comes up in play.
double AITABLES_ShareAtLeast(const AITABLES_Set &set, int table, int percent) {
    const TableDef &def = layouts()[size_t(table)];
    // The steal adds the club's part and the shared part before it scales the sum.
    const bool steal = table == CPUMGR_STEALTEAM || table == CPUMGR_STEAL;
    // Either steal table may be asked for. The club's part supplies the rows, and the first row of
    // the shared part is added to each of them.
    const int first = steal ? int(CPUMGR_STEALTEAM) : table;
    const CPUMGR_TableInfo &rows = CPUMGR_tableInfo[first];
    double hits = 0, total = 0;
    for (int r = 0; r < rows.rows; r++) {
        std::map<int, double> sums{{0, 1.0}};
        convolve(sums, layouts()[size_t(first)], set.bytes[size_t(first)].data() + r * rows.width);
        // Continues from the sums of the club's part, so each of its combinations is paired with
        // each of the shared part's.
        if (steal) convolve(sums, layouts()[CPUMGR_STEAL], set.bytes[CPUMGR_STEAL].data());
        for (const auto &[s, n] : sums) {
            total += n;
            if (CPUMGR_ScaleSum(s, def.scale) >= percent) hits += n;
        }
    }
    return total ? hits / total : 0;
}

// Stops at the first failure and describes it in error; the set is only read.
bool AITABLES_Check(const AITABLES_Set &set, std::string &error) {
    for (int t = 0; t < CPUMGR_TABLES; t++) {
        const CPUMGR_TableInfo &info = CPUMGR_tableInfo[t];
        // Comes first because the tests below step through the bytes by rows and width and rely on
        // these sizes.
        if (int(set.bytes[size_t(t)].size()) != info.rows * info.width) {
            error = format("%s holds %zu bytes, the game reads %d", info.file,
                           set.bytes[size_t(t)].size(), info.rows * info.width);
            return false;
        }
    }
    // A momentum row's largest sum is one play's term: it must fit the signed byte the
    // play states keep, and stay below the top of the momentum total's scale (50) so that
    // no single play carries a club from nothing to the top. The home run moves it at
    // least as far as the first mark (20).
    for (int t : {int(CPUMGR_MOMOFFENSE), int(CPUMGR_MOMDEFENSE)}) {
        const CPUMGR_TableInfo &info = CPUMGR_tableInfo[t];
        for (int r = 0; r < info.rows; r++) {
            const int8_t *row = set.bytes[size_t(t)].data() + r * info.width;
            int largest = 0, offset = 0;
            for (const GroupDef &g : layouts()[size_t(t)].groups) {
                // One entry of each group goes into a sum, so the largest sum is the total of the
                // groups' maxima. Maxima of 10, 5, 20 and 15 make 50, which still passes.
                largest += *std::max_element(row + offset, row + offset + g.width);
                offset += g.width;
            }
            if (largest > 50) {
                error =
                    format("%s row %d: its largest term %d is off the momentum scale (at most 50)",
                           info.file, r, largest);
                return false;
            }
            // Rows count from 0, so the home run is the fourth row of the offense table.
            if (t == CPUMGR_MOMOFFENSE && r == 3 && largest < 20) {
                error = format("%s: a home run's largest term %d never reaches the first mark (20)",
                               info.file, largest);
                return false;
            }
        }
    }
    // Per-pitch decisions: in nearly every situation the chance of the pitch stays low.
    for (int t = 0; t < CPUMGR_TABLES; t++) {
        if (!layouts()[size_t(t)].perpitch) continue;
        const double share = AITABLES_ShareAtLeast(set, t, 50);
        // A share of exactly 0.01 passes. The message multiplies by 100 to show it as a
        // percentage.
        if (share > 0.01) {
            error = format("%s%s: %.1f%% of its situations answer yes on half the pitches or more",
                           CPUMGR_tableInfo[t].file,
                           t == CPUMGR_STEALTEAM ? " with ZSTEAL.AIT" : "", 100 * share);
            return false;
        }
    }
    return true;
}

// Parses and checks everything before the first write, so a bad source leaves the installed files
// alone. A write that fails partway does not undo the tables already written.
bool QVDATA_BuildAiTables(const QVDATA_Context &ctx) {
    const fs::path source = ctx.source / "ai" / "manager.txt";
    std::string text;
    if (!QVDATA_ReadFile(source, text)) return QVDATA_FailLine(source, 0, "cannot read the file");
    AITABLES_Set set;
    std::string error;
    if (!AITABLES_Parse(text, set, error)) return QVDATA_Fail(source, "%s", error.c_str());
    if (!AITABLES_Check(set, error)) return QVDATA_Fail(source, "%s", error.c_str());
    const fs::path folder = ctx.folder[INSTALL_DATA];
    for (int t = 0; t < CPUMGR_TABLES; t++) {
        const fs::path file = folder / CPUMGR_tableInfo[t].file;
        const std::vector<int8_t> &bytes = set.bytes[size_t(t)];
        if (!QVDATA_WriteFile(
                file, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())))
            return QVDATA_Fail(file, "cannot be written");
        QVDATA_Made(ctx, file);
    }
    // Read back through the game's loader.
    std::array<std::vector<int8_t>, CPUMGR_TABLES> kept;
    for (int t = 0; t < CPUMGR_TABLES; t++) {
        const CPUMGR_TableInfo &info = CPUMGR_tableInfo[t];
        kept[size_t(t)].assign(CPUMGR_tables[t], CPUMGR_tables[t] + info.rows * info.width);
    }
    bool same = true;
    for (int t = 0; t < CPUMGR_TABLES && same; t++) {
        const CPUMGR_TableInfo &info = CPUMGR_tableInfo[t];
        // The bytes are compared only if the load succeeded, and the loop ends at the first table
        // that fails.
        same =
            CPUMGR_LoadTable(t, folder.c_str()) &&
            std::equal(set.bytes[size_t(t)].begin(), set.bytes[size_t(t)].end(), CPUMGR_tables[t]);
        if (!same) QVDATA_Fail(folder / info.file, "does not read back as written");
    }
    // Runs whether or not the comparison held, so the shared tables end up as they were before the
    // build.
    for (int t = 0; t < CPUMGR_TABLES; t++)
        std::copy(kept[size_t(t)].begin(), kept[size_t(t)].end(), CPUMGR_tables[t]);
    return same;
}
