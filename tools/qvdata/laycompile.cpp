// The layout compiler: sources with templates, loops and named fields into layout text.
#include "laycompile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A fault of a source: where and what. Thrown inside this module only.
struct Fault {
    // Position as file:line, with the chain of uses after it when the fault is in an expanded
    // node. The LAY_ functions at the module's edge catch the Fault and join the two parts as
    // where + ": " + what.
    std::string where, what;
};
[[noreturn]] void fail(const std::string &where, const std::string &what) {
    throw Fault{where, what};
}

// Opened in binary, so a '\r' before the line end stays in the text and each reader of lines has
// to deal with it. An empty file reads as success with empty text; false means the file could not
// be opened.
bool readtext(const fs::path &file, std::string &text) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Source lines into a tree by indentation; comments and blank lines are dropped. A line
// more indented than the line before it is that line's child; a line less indented must
// line up with an enclosing line.
std::vector<LAY_SourceLine> readlines(const std::string &name, const std::string &text) {
    std::vector<LAY_SourceLine> top;
    // The open levels: their indentation and the list their lines go into. A list belongs to
    // a line of the level above, which does not move while deeper levels are open.
    std::vector<std::pair<int, std::vector<LAY_SourceLine> *>> open;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = name + ":" + std::to_string(number);
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') indent++;
        // The tab test covers the indentation and comes before the blank and comment test, so a
        // line holding nothing but a tab is a fault too. Tabs further along the line are left in
        // the text.
        if (indent < line.size() && line[indent] == '\t')
            fail(where, "indent with spaces, not tabs");
        // '#' starts a comment only as the first character after the indentation. Later in a line
        // it is ordinary text, so a quoted text may hold one.
        if (indent == line.size() || line[indent] == '#') continue;
        LAY_SourceLine s;
        s.indent = int(indent);
        s.text = line.substr(indent);
        while (!s.text.empty() && s.text.back() == ' ') s.text.pop_back();
        s.where = where;
        // The first kept line sets the left edge, which need not be column 0. Everything after it
        // must be at or right of that column.
        if (open.empty()) {
            top.push_back(std::move(s));
            open.emplace_back(int(indent), &top);
            continue;
        }
        bool closed = false;
        // Close every level deeper than this line. With open levels 0, 2, 4 a line at 2 closes
        // level 4 and becomes a sibling at 2. With open levels 0 and 4 it closes 4, finds 0, and
        // is a fault, because no enclosing line stands at 2.
        while (!open.empty() && open.back().first > s.indent) {
            open.pop_back();
            closed = true;
        }
        if (open.empty()) fail(where, "this line is left of the source's first line");
        if (open.back().first == s.indent) {
            open.back().second->push_back(std::move(s));
            continue;
        }
        if (closed) fail(where, "indentation matches no enclosing line");
        // The line is deeper than the innermost level and nothing was closed, so its parent is the
        // last line of that level. back() has something to return because a level is opened
        // together with its first line.
        std::vector<LAY_SourceLine> *children = &open.back().second->back().children;
        children->push_back(std::move(s));
        open.emplace_back(int(indent), children);
    }
    return top;
}

// The cast matters: isalnum is undefined for a negative char, and bytes above 127 in UTF-8 text
// are negative where char is signed.
bool isnamechar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Empty parts are kept, so "1,,3" gives three parts and an empty string gives one. The box and
// colour readers count the parts and rely on this to notice a missing number, which number() then
// rejects.
std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

using Env = std::map<std::string, std::string>;

// Integer expressions: + - * / % unary minus, brackets, numbers and variables.
struct Expr {
    // A recursive descent parser: sum calls product, product calls primary, and primary calls sum
    // again inside brackets. The members s, env and where are references, so what they refer to
    // must outlive the Expr.
    const std::string &s;
    size_t i = 0;
    const Env &env;
    const std::string &where;

    void space() {
        while (i < s.size() && s[i] == ' ') i++;
    }
    // A minus binds to the primary after it, so {-2*3} is (-2)*3. A name is looked up here
    // directly, which is why {W/2} works without a $.
    long long primary() {
        space();
        if (i < s.size() && s[i] == '(') {
            i++;
            const long long v = sum();
            space();
            if (i >= s.size() || s[i] != ')') fail(where, "a ')' is missing in {" + s + "}");
            i++;
            return v;
        }
        if (i < s.size() && s[i] == '-') {
            i++;
            return -primary();
        }
        if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            long long v = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                v = v * 10 + (s[i++] - '0');
                // Tested after each digit, so the accumulating value stays far inside long long
                // however many digits the source holds.
                if (v > 1000000000) fail(where, "a number in {" + s + "} is too large");
            }
            return v;
        }
        const size_t start = i;
        while (i < s.size() && isnamechar(s[i])) i++;
        if (i == start) fail(where, "{" + s + "} is not an expression");
        const std::string name = s.substr(start, i - start);
        const auto it = env.find(name);
        if (it == env.end()) fail(where, "no variable " + name + " in {" + s + "}");
        // Variables are stored as text and must be a whole number when an expression names them.
        // The empty value needs its own test, because strtoll then leaves end at the terminating
        // zero, just as after a good number.
        char *end = nullptr;
        const long long v = std::strtoll(it->second.c_str(), &end, 10);
        if (it->second.empty() || *end)
            fail(where, name + " = '" + it->second + "' is not a number");
        return v;
    }
    // Works left to right with C++ integer division, which rounds toward zero: {-7/2} is -3 and
    // {-7%3} is -1. The size limit is applied after each operator, before the result is multiplied
    // again.
    long long product() {
        long long v = primary();
        for (;;) {
            space();
            if (i >= s.size() || (s[i] != '*' && s[i] != '/' && s[i] != '%')) return v;
            const char op = s[i++];
            const long long r = primary();
            if (op == '*')
                v *= r;
            else if (r == 0)
                fail(where, "division by zero in {" + s + "}");
            else
                v = op == '/' ? v / r : v % r;
            if (v > 1000000000 || v < -1000000000) fail(where, "{" + s + "} is too large");
        }
    }
    // Left to right as well: {10-3-2} is 5. The right operand is a whole product, which gives * /
    // % their precedence over + and -.
    long long sum() {
        long long v = product();
        for (;;) {
            space();
            if (i >= s.size() || (s[i] != '+' && s[i] != '-')) return v;
            const char op = s[i++];
            const long long r = product();
            v = op == '+' ? v + r : v - r;
        }
    }
    // The entry point. Anything left after a complete sum is a fault, so {3 4} is refused instead
    // of being read as 3.
    long long all() {
        const long long v = sum();
        space();
        if (i != s.size()) fail(where, "{" + s + "} has more after its value");
        return v;
    }
};

// $NAME, ${NAME} and {expression} replaced.
std::string substitute(const std::string &s, const Env &env, const std::string &where) {
    // Two passes: $ names first, then braces, so ${NAME} is gone before braces are taken as
    // expressions. A $ name goes in as text. With W = 1+2, {$W*2} becomes {1+2*2} and gives 5,
    // while {W*2} is a fault because W is not a number.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '$') {
            size_t j = i + 1;
            std::string name;
            // The braced form ends the name explicitly, so it can be followed by a letter or
            // digit: with ROW = 3, ${ROW}b gives 3b, while $ROWb looks for a variable ROWb.
            if (j < s.size() && s[j] == '{') {
                const size_t close = s.find('}', j);
                if (close == std::string::npos) fail(where, "a '}' is missing after ${");
                name = s.substr(j + 1, close - j - 1);
                j = close + 1;
            } else {
                while (j < s.size() && isnamechar(s[j])) j++;
                name = s.substr(i + 1, j - i - 1);
            }
            // A $ with no name after it is a fault. The inserted value is not scanned again for $,
            // but braces inside it are still evaluated by the second pass.
            const auto it = env.find(name);
            if (name.empty() || it == env.end()) fail(where, "no variable or parameter $" + name);
            out += it->second;
            i = j;
        } else {
            out += s[i++];
        }
    }
    std::string done;
    for (size_t i = 0; i < out.size();) {
        if (out[i] == '{') {
            // The expression ends at the first '}', so expressions cannot be nested. A '}' with no
            // '{' before it passes through as text.
            const size_t close = out.find('}', i);
            if (close == std::string::npos) fail(where, "a '}' is missing");
            const std::string e = out.substr(i + 1, close - i - 1);
            Expr x{e, 0, env, where};
            done += std::to_string(x.all());
            i = close + 1;
        } else {
            done += out[i++];
        }
    }
    return done;
}

// Words separated by spaces; "quoted" words keep their spaces (\" inside is a quote).
std::vector<std::string> words(const std::string &s, const std::string &where) {
    // A quote may open in the middle of a word, so text="New game" is one word, text= followed by
    // the mark and New game. The mark stays in the word to let callers compare its place with that
    // of the '='; unquote takes it out before a value is used.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (quoted) {
            if (c == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
                cur += '"';
                i++;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
            cur += '\x01'; // marks a quoted word: a literal, never a key or a variable
        } else if (c == ' ') {
            if (any || !cur.empty()) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (quoted) fail(where, "a '\"' is missing");
    if (any || !cur.empty()) out.push_back(cur);
    return out;
}

std::string unquote(const std::string &w, bool *wasquoted = nullptr) {
    std::string out;
    bool q = false;
    for (char c : w) {
        if (c == '\x01')
            q = true;
        else
            out += c;
    }
    if (wasquoted) *wasquoted = q;
    return out;
}

// A node before its fields are read: its line and its children.
struct Pending {
    // The text is already substituted. That has to happen while the lines are expanded, because
    // set and for lines change the variables as expansion goes on and their values at this line
    // would be lost later.
    std::string text, where;
    std::vector<Pending> children;
};

// Where a template's `children` line takes its lines from.
struct Slot {
    // Built on the stack by call() and valid while that template's body is being expanded. env
    // points to the variables of the template's user, and outer is the slot in force there, so a
    // children line among the user's own lines reaches the next template out.
    const std::vector<LAY_SourceLine> *lines;
    Env *env;
    const Slot *outer;
    std::string site; // where those lines stand
};

// Works in three stages that must run in this order: expand turns source lines into a tree of
// Pending, node reads each Pending's fields into a LAY_Node, and place turns the finished boxes
// into screen positions. archive is filled during expand, so it is complete only after the whole
// source has been expanded.
struct Compiler {
    const LAY_Shared &shared;
    fs::path base; // where included files are found
    std::string archive;
    int nesting = 0;
    std::string site; // where the template use or include being expanded stands

    // The site may itself hold a chain. A node at kit.lay:9, in a template used at kit.lay:20, in
    // one used at a.lay:3, gets "kit.lay:9 (from kit.lay:20 (from a.lay:3))".
    std::string at(const std::string &where) const {
        return site.empty() ? where : where + " (from " + site + ")";
    }

    void expand(const std::vector<LAY_SourceLine> &lines, Env &env, std::vector<Pending> &out,
                const Slot *slot) {
        // Counts every expansion in progress, so nested nodes, loops and conditions use up the
        // limit as well. It is what stops a template or an include that reaches itself. A fault
        // leaves the count raised, but the Compiler does not outlive the fault.
        if (++nesting > 64)
            fail(lines.empty() ? "" : lines[0].where, "templates or includes nest too deep");
        for (const LAY_SourceLine &l : lines) expandline(l, env, out, slot);
        nesting--;
    }

    void expandline(const LAY_SourceLine &l, Env &env, std::vector<Pending> &out,
                    const Slot *slot) {
        // The order of the tests ranks the words: built-in lines first, then node keywords, then
        // templates. A template named like one of the earlier words would never be reached. All
        // branches but a template use work on the same env, so a set inside an if, an include or a
        // node's children stays in force after it.
        const std::string first = l.text.substr(0, l.text.find(' '));
        const std::string rest =
            l.text.size() > first.size() ? l.text.substr(first.size() + 1) : std::string();
        if (first == "template") {
            fail(l.where, "templates are defined in kit.lay");
        } else if (first == "archive") {
            // The line may stand anywhere, also in an included file or a template; when several
            // are expanded the last one wins.
            const std::string a = substitute(rest, env, l.where);
            if (a.empty() || a.find('/') != std::string::npos || a.size() > 15)
                fail(l.where, "archive names a plain file name of at most 15 characters");
            archive = a;
        } else if (first == "set") {
            const size_t eq = rest.find('=');
            if (eq == std::string::npos) fail(l.where, "a set line is: set NAME = value");
            std::string name = rest.substr(0, eq);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            // The value is computed now, before the variable is assigned, so set N = {N+1} counts
            // up: with N = 3 it stores "4".
            std::string value = substitute(rest.substr(eq + 1), env, l.where);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (name.empty() || !std::all_of(name.begin(), name.end(), isnamechar))
                fail(l.where, "'" + name + "' is not a variable name");
            env[name] = value;
        } else if (first == "for") {
            const size_t eq = rest.find('='), dots = rest.find("..");
            if (eq == std::string::npos || dots == std::string::npos || dots < eq)
                fail(l.where, "a for line is: for NAME = first .. last");
            std::string name = rest.substr(0, eq);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            // Both bounds are computed once, before the first round, so the body cannot change
            // them. Both ends are included: 1 .. 3 runs three rounds, and a last below first runs
            // none.
            const long long a =
                number(substitute(rest.substr(eq + 1, dots - eq - 1), env, l.where), l.where);
            const long long b = number(substitute(rest.substr(dots + 2), env, l.where), l.where);
            if (b - a > 2000) fail(l.where, "a loop of more than 2000 rounds");
            // The loop variable hides a variable of the same name and gives it back afterwards, or
            // is removed if there was none. Other variables set in the body keep their last value
            // after the loop.
            const auto saved =
                env.find(name) != env.end() ? std::optional<std::string>(env[name]) : std::nullopt;
            for (long long v = a; v <= b; v++) {
                env[name] = std::to_string(v);
                expand(l.children, env, out, slot);
            }
            if (saved)
                env[name] = *saved;
            else
                env.erase(name);
        } else if (first == "if" || first == "unless") {
            std::string t = substitute(rest, env, l.where);
            while (!t.empty() && t.back() == ' ') t.pop_back();
            // False is the empty text or exactly "0"; any other text holds. For I = 4, unless
            // {I%2} gets "0" and expands its lines, while if {I%2} skips them.
            const bool holds = !t.empty() && t != "0";
            if (holds == (first == "if")) expand(l.children, env, out, slot);
        } else if (first == "include") {
            const std::string file = unquote(substitute(rest, env, l.where));
            std::string text;
            // The path starts from the layouts folder, not from the folder of the including file.
            const fs::path path = base / file;
            if (file.empty() || !readtext(path, text)) fail(l.where, "cannot read " + file);
            if (!l.children.empty()) fail(l.where, "an include takes no lines below it");
            const std::string saved = site;
            site = at(l.where);
            // The lines are a temporary that lives until expand returns. That is long enough,
            // since Slots pointing into them end with the expansion and each Pending holds its own
            // copies of the text.
            expand(readlines(file, text), env, out, slot);
            site = saved;
        } else if (first == "children") {
            if (!slot) fail(l.where, "children stands only in a template");
            const std::string saved = site;
            site = slot->site;
            // The lines are expanded with their own user's variables, so they do not see the
            // template's parameters. Passing slot->outer rather than slot matters: with slot, a
            // children line among them would expand the same lines again without end.
            expand(*slot->lines, *slot->env, out, slot->outer);
            site = saved;
        } else if (FE_KeywordKind(first.c_str(), first.size()) >= 0) {
            // The position is taken with its chain of uses because fields are read after
            // expansion, when site no longer tells where the node came from.
            Pending p;
            p.where = at(l.where);
            p.text = substitute(l.text, env, p.where);
            expand(l.children, env, p.children, slot);
            out.push_back(std::move(p));
        } else if (const auto t = shared.templates.find(first); t != shared.templates.end()) {
            call(t->second, first, rest, l, env, out, slot);
        } else {
            fail(l.where, "'" + first + "' is neither a keyword nor a template of the kit");
        }
    }

    void call(const LAY_Template &t, const std::string &name, const std::string &args,
              const LAY_SourceLine &l, Env &env, std::vector<Pending> &out, const Slot *slot) {
        // The body starts with nothing but its parameters; a variable of the user must be passed
        // in to be seen there.
        Env local;
        size_t positional = 0;
        // Substitution comes before splitting, so a value with spaces falls apart unless the use
        // quotes it. With T = New game, $T makes two arguments and "$T" makes one.
        for (const std::string &w : words(substitute(args, env, l.where), l.where)) {
            const size_t eq = w.find('=');
            // A mark before the first '=' means the '=' is inside the quotes: "a=b" is a
            // positional value, while key="a=b" names the parameter key. Named arguments do not
            // move the positional count, and a later value for a parameter replaces an earlier
            // one.
            if (eq == std::string::npos || w.find('\x01') < eq) {
                if (positional >= t.params.size())
                    fail(l.where,
                         name + " takes " + std::to_string(t.params.size()) + " parameters");
                local[t.params[positional++]] = unquote(w);
            } else {
                const std::string key = w.substr(0, eq);
                if (std::find(t.params.begin(), t.params.end(), key) == t.params.end())
                    fail(l.where, name + " has no parameter " + key);
                local[key] = unquote(w.substr(eq + 1));
            }
        }
        for (const std::string &p : t.params)
            if (!local.count(p)) {
                const auto d = t.defaults.find(p);
                if (d == t.defaults.end()) fail(l.where, name + " needs its parameter " + p);
                // The default goes in as kit.lay has it, not substituted. Braces in it are
                // evaluated where a body line inserts it with $, using the variables in force
                // there.
                local[p] = d->second;
            }
        // Takes site before it is changed below, so the user's lines report their own position and
        // not one inside the template.
        const Slot inner{&l.children, &env, slot, site};
        const std::string saved = site;
        site = at(l.where);
        expand(t.body, local, out, &inner);
        site = saved;
    }

    // Reads a plain number without arithmetic; expressions have already been replaced by their
    // results. Values too large for long long come back clamped by strtoll, which the range tests
    // of the field and colour readers then refuse.
    static long long number(const std::string &s, const std::string &where) {
        std::string t = s;
        while (!t.empty() && t.front() == ' ') t.erase(0, 1);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        char *end = nullptr;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || *end) fail(where, "'" + t + "' is not a number");
        return v;
    }

    // ---- Fields ----
    void setnumber(LAY_Node &n, const FE_FieldDef &f, const std::string &value,
                   const std::string &what) {
        const long long v = number(value, n.where + ": " + what);
        // The limits follow the field's type so that an oversized value is reported at its source
        // line instead of being cut down later. Types without their own case take 0 to 255, except
        // the font, which may also go down to -128.
        long long lo = 0, hi = 0;
        switch (f.type) {
            case FE_FIELD_INT32: lo = INT32_MIN, hi = INT32_MAX; break;
            case FE_FIELD_INT16: lo = INT16_MIN, hi = INT16_MAX; break;
            default: lo = f.id == FE_F_FONT ? -128 : 0, hi = 255; break;
        }
        if (v < lo || v > hi)
            fail(n.where, what + ": " + f.word + " = " + value + " does not fit its field");
        n.number[f.id] = int32_t(v);
    }

    uint32_t colour(const std::string &value, const std::string &where) {
        const auto it = shared.colours.find(value);
        if (it != shared.colours.end()) return it->second;
        const auto parts = split(value, ',');
        if (parts.size() != 3)
            fail(where, "'" + value + "' is neither a colour of palette.txt nor r,g,b");
        // The top byte is set even for black, so a given colour is never 0 and node() can take 0
        // as not given. The parts go to bits 16, 8 and 0: 255,128,0 becomes 0xFFFF8000.
        uint32_t c = 0xFF000000u;
        for (int i = 0; i < 3; i++) {
            const long long v = number(parts[size_t(i)], where);
            if (v < 0 || v > 255)
                fail(where, "a colour part " + std::to_string(v) + " is outside 0..255");
            c |= uint32_t(v) << (16 - 8 * i);
        }
        return c;
    }

    static void token(std::string &into, const std::string &value, size_t limit,
                      const std::string &where, const char *field) {
        // The refused characters include the separators and the escape character of the layout
        // text, so a token that passes needs no escaping in the emitted line. An empty token is
        // accepted.
        if (value.size() > limit)
            fail(where, std::string(field) + " '" + value + "' is longer than " +
                            std::to_string(limit) + " characters");
        for (char c : value)
            if (c == ':' || c == ',' || c == ' ' || c == '\\' ||
                static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
                fail(where, std::string(field) + " '" + value + "' holds a character it cannot");
        into = value;
    }

    void settext(LAY_Node &n, const std::string &word, const std::string &what) {
        // @KEY is a key of the text tables, quoted or not; anything else is the text itself.
        const std::string v = unquote(word);
        if (!v.empty() && v[0] == '@') {
            // The key is kept beside the texts it stands for. Since the quotes are removed before
            // the test, a literal text cannot begin with '@'.
            n.textKey = v.substr(1);
            for (int lang = 0; lang < LAY_LANGUAGES; lang++) {
                const auto it = shared.texts[lang].find(n.textKey);
                if (it == shared.texts[lang].end())
                    fail(n.where, what + ": no text " + n.textKey + " in text/" +
                                      (lang ? "spa" : "eng") + ".txt");
                n.text[lang] = it->second;
            }
        } else {
            // A literal serves both languages. It is converted here because it comes straight from
            // the UTF-8 source, while table texts were converted when they were loaded.
            std::string latin;
            if (!LAY_Latin1(v, latin)) fail(n.where, what + ": the text is not Latin-1 in UTF-8");
            n.text[0] = n.text[1] = latin;
        }
        for (int lang = 0; lang < LAY_LANGUAGES; lang++) {
            // Measured after conversion, where a character is one byte: é counts once although it
            // takes two bytes in the source.
            if (n.text[lang].size() > FE_TEXTSIZE - 1)
                fail(n.where,
                     what + ": the text '" + n.text[lang] + "' is longer than 79 characters");
            if (n.text[lang].find_first_of("\r\n") != std::string::npos)
                fail(n.where, what + ": a text holds a line end; write \\n for a line break");
        }
    }

    LAY_Node node(const Pending &p) {
        LAY_Node n;
        n.where = p.where;
        const std::vector<std::string> w = words(p.text, p.where);
        n.kind = FE_KeywordKind(w[0].c_str(), w[0].size());
        // expandline lets every known keyword through, including those from FE_COMMENT on; they
        // are turned away here.
        if (n.kind < 0 || n.kind >= FE_COMMENT)
            fail(p.where, "'" + w[0] + "' is not a node keyword");
        const FE_KeywordDef &def = FE_keywords[n.kind];
        const bool resource = n.kind == FE_LOADSHAPE || n.kind == FE_LOADFONT;
        size_t i = 1;
        // The first word after the keyword may leave out its field: it is the file of a resource
        // line and the name of any other node. It is recognised by having no '='.
        if (i < w.size() && w[i].find('=') == std::string::npos) {
            if (resource)
                token(n.file, unquote(w[i]), FE_TOKENSIZE - 1, p.where, "the file");
            else
                token(n.name, unquote(w[i]), FE_TOKENSIZE - 1, p.where, "the name");
            i++;
        }
        const std::string what = def.keyword + std::string(" ") + (resource ? n.file : n.name);
        for (; i < w.size(); i++) {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos || w[i].find('\x01') < eq)
                fail(p.where, what + ": '" + unquote(w[i]) + "' is not field=value");
            const std::string key = w[i].substr(0, eq);
            const std::string rawvalue = w[i].substr(eq + 1);
            const std::string value = unquote(rawvalue);
            if (key == "box" && !resource) {
                const auto parts = split(value, ',');
                if (parts.size() != 4) fail(p.where, what + ": box is x,y,w,h");
                // Relies on x, y, w and h being fields 2 to 5, in that order, of every keyword
                // that is not a resource line. A change to that order in FE_keywords must be
                // matched here.
                for (int k = 0; k < 4; k++) setnumber(n, def.fields[2 + k], parts[size_t(k)], what);
                continue;
            }
            const FE_FieldDef *f = nullptr;
            for (int k = 0; k < def.fieldCount; k++)
                if (key == def.fields[k].word) f = &def.fields[k];
            if (!f) fail(p.where, what + ": " + def.keyword + " has no field '" + key + "'");
            switch (f->type) {
                case FE_FIELD_TOKEN:
                    // Fields are told apart by their id, and values are stored under the id, so
                    // the table may order them differently for each keyword. A field given twice
                    // keeps the later value.
                    if (f->id == FE_F_NAME)
                        token(n.name, value, FE_TOKENSIZE - 1, p.where, "the name");
                    else if (f->id == FE_F_LINK)
                        token(n.link, value, FE_TOKENSIZE - 1, p.where, "the link");
                    else
                        token(n.file, value, FE_TOKENSIZE - 1, p.where, "the file");
                    break;
                case FE_FIELD_NAME:
                    if (value.size() > FE_SHAPENAMESIZE - 1 || value.empty())
                        fail(p.where,
                             what + ": a picture name has 1 to 4 characters, not '" + value + "'");
                    n.shapeName = value;
                    break;
                case FE_FIELD_TEXT: settext(n, rawvalue, what); break;
                case FE_FIELD_COLOUR:
                    n.number[f->id] = int32_t(colour(value, p.where + ": " + what));
                    break;
                default: setnumber(n, *f, value, what); break;
            }
        }
        // Colours not given are opaque black, as the parser reads a missing colour.
        for (int k = 0; k < def.fieldCount; k++)
            if (def.fields[k].type == FE_FIELD_COLOUR && n.number[def.fields[k].id] == 0)
                n.number[def.fields[k].id] = int32_t(0xFF000000u);
        // Tested after all fields are read, since the file may come as the bare first word or as a
        // field.
        if (resource && n.file.empty()) fail(p.where, std::string(def.keyword) + " names no file");
        for (const Pending &c : p.children) {
            if (resource) fail(c.where, "a resource line has no children");
            n.children.push_back(node(c));
        }
        return n;
    }

    // Boxes from the parent's corner to screen pixels.
    static void place(LAY_Node &n, int px, int py) {
        const bool boxed = n.kind != FE_LOADSHAPE && n.kind != FE_LOADFONT;
        if (boxed) {
            // A parent is placed before its children and hands them its new corner: a child at
            // 10,5 in a parent at 100,50 lands at 110,55. Positions are overwritten, so place must
            // run once per layout; a second run would shift the children again. Resource lines
            // have no box and pass the corner on.
            const long long x = (long long)n.number[FE_F_X] + px,
                            y = (long long)n.number[FE_F_Y] + py;
            if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)
                fail(n.where, "the box leaves the 16-bit range");
            n.number[FE_F_X] = int32_t(x);
            n.number[FE_F_Y] = int32_t(y);
        }
        for (LAY_Node &c : n.children)
            place(c, boxed ? n.number[FE_F_X] : px, boxed ? n.number[FE_F_Y] : py);
    }
};

// kit.lay: template lines at the left edge, each with its body below it.
void readkit(LAY_Shared &shared, const std::string &name, const std::string &text) {
    for (const LAY_SourceLine &l : readlines(name, text)) {
        const std::vector<std::string> w = words(l.text, l.where);
        if (w.size() < 2 || w[0] != "template") fail(l.where, "kit.lay holds template lines only");
        // Parameters start at the third word, each NAME or NAME=default. Their order here is the
        // order in which positional arguments fill them.
        LAY_Template t;
        for (size_t i = 2; i < w.size(); i++) {
            const std::string p = unquote(w[i]);
            const size_t eq = p.find('=');
            const std::string key = p.substr(0, eq);
            // Names are held to these characters because substitute reads a $ name up to the first
            // other character; a parameter with any other could not be reached as $NAME.
            if (key.empty() || !std::all_of(key.begin(), key.end(), isnamechar))
                fail(l.where, "'" + key + "' is not a parameter name");
            t.params.push_back(key);
            if (eq != std::string::npos) t.defaults[key] = unquote(w[i].substr(w[i].find('=') + 1));
        }
        // The body is kept as unsubstituted source lines, since each use expands it again with its
        // own parameters.
        t.body = l.children;
        if (t.body.empty()) fail(l.where, "template " + w[1] + " has no body");
        if (shared.templates.count(w[1])) fail(l.where, "template " + w[1] + " is defined twice");
        shared.templates[w[1]] = std::move(t);
    }
}

} // namespace

bool LAY_Latin1(const std::string &utf8, std::string &latin1) {
    // Cleared before reading, so the two arguments must be different strings. After false it holds
    // the part converted up to the fault.
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); i++) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // Lead bytes C2 and C3 cover U+0080 to U+00FF, so two bits of the lead byte and six of
            // the next make the Latin-1 byte. For é, C3 A9 gives 0xC0 | 0x29 = 0xE9. A character
            // beyond U+00FF or a sequence cut short is refused.
            latin1 += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

bool LAY_LoadShared(const fs::path &folder, LAY_Shared &shared, std::string &error) {
    // Starts from empty, so nothing of an earlier load remains. After a fault it holds whatever
    // was read before it and should not be compiled with.
    shared = LAY_Shared{};
    shared.folder = folder;
    try {
        std::string text;
        const fs::path palette = folder / "palette.txt";
        if (!readtext(palette, text)) fail(palette.string(), "cannot read the file");
        std::istringstream in(text);
        std::string line;
        for (int number = 1; std::getline(in, line); number++) {
            const std::string where = palette.string() + ":" + std::to_string(number);
            // Here '#' ends the line anywhere, unlike in the text tables, where it may be part of
            // a text. A '\r' needs no removal because >> skips it as white space.
            const size_t hash = line.find('#');
            if (hash != std::string::npos) line.resize(hash);
            std::istringstream l(line);
            std::string name;
            int r = -1, g = -1, b = -1;
            if (!(l >> name)) continue;
            std::string extra;
            // Reading extra must fail: a fourth value on the line is a fault, not ignored.
            if (!(l >> r >> g >> b) || (l >> extra) || r < 0 || r > 255 || g < 0 || g > 255 ||
                b < 0 || b > 255)
                fail(where, "a colour line is: name red green blue (0..255)");
            if (shared.colours.count(name)) fail(where, "colour " + name + " is named twice");
            shared.colours[name] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
        const char *tables[LAY_LANGUAGES] = {"eng.txt", "spa.txt"};
        for (int lang = 0; lang < LAY_LANGUAGES; lang++) {
            const fs::path file = folder / "text" / tables[lang];
            if (!readtext(file, text)) fail(file.string(), "cannot read the file");
            std::istringstream t(text);
            for (int number = 1; std::getline(t, line); number++) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const std::string where = file.string() + ":" + std::to_string(number);
                size_t s = 0;
                while (s < line.size() && line[s] == ' ') s++;
                if (s == line.size() || line[s] == '#') continue;
                const size_t gap = line.find(' ', s);
                // Without a space gap is npos, and substr cuts the oversized length down to the
                // rest of the line. Such a key has an empty text, which is allowed. Spaces at the
                // end of a text are kept.
                const std::string key = line.substr(s, gap - s);
                std::string value = gap == std::string::npos ? "" : line.substr(gap + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                std::string latin;
                if (!LAY_Latin1(value, latin)) fail(where, "the text is not Latin-1 in UTF-8");
                if (shared.texts[lang].count(key)) fail(where, "text " + key + " is given twice");
                shared.texts[lang][key] = latin;
            }
        }
        // The two tables must hold the same keys, so a missing translation is reported at loading,
        // even for a key that no layout uses.
        for (const auto &[key, value] : shared.texts[0])
            if (!shared.texts[1].count(key))
                fail((folder / "text/spa.txt").string(), "text " + key + " is missing");
        for (const auto &[key, value] : shared.texts[1])
            if (!shared.texts[0].count(key))
                fail((folder / "text/eng.txt").string(), "text " + key + " is missing");
        const fs::path kit = folder / "kit.lay";
        if (!readtext(kit, text)) fail(kit.string(), "cannot read the file");
        readkit(shared, kit.string(), text);
    } catch (const Fault &f) {
        error = f.where + ": " + f.what;
        return false;
    }
    return true;
}

bool LAY_CompileText(const LAY_Shared &shared, const std::string &name, const std::string &text,
                     LAY_Layout &layout, std::string &error) {
    layout = LAY_Layout{};
    const fs::path file(name);
    layout.name = file.stem().string();
    try {
        // The values follow the order of Compiler's members, so a new member must be added with
        // this line in mind.
        Compiler c{shared, shared.folder / "layouts", "", 0, ""};
        Env env;
        std::vector<Pending> pending;
        c.expand(readlines(name, text), env, pending, nullptr);
        if (pending.empty()) fail(name, "the layout holds no node");
        for (const Pending &p : pending) layout.roots.push_back(c.node(p));
        // Boxes are placed after all nodes of the layout have been read, because place needs the
        // finished tree.
        for (LAY_Node &n : layout.roots) Compiler::place(n, 0, 0);
        layout.archive = c.archive;
    } catch (const Fault &f) {
        error = f.where + ": " + f.what;
        return false;
    }
    return true;
}

bool LAY_Compile(const LAY_Shared &shared, const fs::path &file, LAY_Layout &layout,
                 std::string &error) {
    std::string text;
    if (!readtext(file, text)) {
        error = file.string() + ": cannot read the file";
        return false;
    }
    // The full path serves as the name, so faults show it and the layout is named after its last
    // part without the extension.
    return LAY_CompileText(shared, file.string(), text, layout, error);
}

namespace {

std::string escaped(const std::string &v, const char *specials) {
    std::string out;
    for (char c : v) {
        // The backslash is escaped whatever the specials are, so an escape can be told from a
        // backslash of the value. With "," as specials, Save, quit becomes Save\, quit, and a \n
        // written in a text goes out as \\n with both characters kept.
        if (c == '\\' || std::strchr(specials, c)) out += '\\';
        out += c;
    }
    return out;
}

void emit(const LAY_Node &n, int depth, int language, std::string &out) {
    // One space per level carries the tree structure, so the children must follow directly after
    // their parent's line.
    out.append(size_t(depth), ' ');
    out += LAY_EmitNode(n, language);
    out += "\r\n";
    for (const LAY_Node &c : n.children) emit(c, depth + 1, language, out);
}

} // namespace

std::string LAY_EmitNode(const LAY_Node &n, int language) {
    const FE_KeywordDef &def = FE_keywords[n.kind];
    std::string line = def.keyword;
    line += ':';
    // Every field of the keyword is written in table order, given or not, because the line carries
    // no field names and a value is known by its place alone.
    for (int k = 0; k < def.fieldCount; k++) {
        const FE_FieldDef &f = def.fields[k];
        if (k) line += ',';
        switch (f.type) {
            case FE_FIELD_TOKEN:
                line += escaped(f.id == FE_F_NAME   ? n.name
                                : f.id == FE_F_LINK ? n.link
                                                    : n.file,
                                ":, ");
                break;
            case FE_FIELD_NAME: line += escaped(n.shapeName, ":,"); break;
            case FE_FIELD_TEXT: line += escaped(n.text[language], ","); break;
            case FE_FIELD_COLOUR: {
                const auto c = uint32_t(n.number[f.id]);
                // One colour field becomes three values, so 0xFFFF8000 is written as 255,128,0.
                // The top byte is not written.
                line += std::to_string((c >> 16) & 0xFF) + ',' + std::to_string((c >> 8) & 0xFF) +
                        ',' + std::to_string(c & 0xFF);
                break;
            }
            default: line += std::to_string(n.number[f.id]); break;
        }
    }
    return line;
}

// The language affects nothing but the text fields, so the outputs for both languages have the
// same lines in the same order.
std::string LAY_Emit(const LAY_Layout &layout, int language) {
    std::string out;
    for (const LAY_Node &n : layout.roots) emit(n, 0, language, out);
    out += "END\r\n";
    return out;
}

bool LAY_ReadLines(const std::string &name, const std::string &text,
                   std::vector<LAY_SourceLine> &lines, std::string &error) {
    try {
        // lines is assigned after readlines has returned, so a fault leaves the caller's earlier
        // content in place.
        lines = readlines(name, text);
    } catch (const Fault &f) {
        error = f.where + ": " + f.what;
        return false;
    }
    return true;
}

bool LAY_Substitute(const std::string &text, const std::map<std::string, std::string> &values,
                    const std::string &where, std::string &out, std::string &error) {
    try {
        // Uses the same rules as the compiler's own lines, with values as the variables. On a
        // fault out keeps what it held before.
        out = substitute(text, values, where);
    } catch (const Fault &f) {
        error = f.where + ": " + f.what;
        return false;
    }
    return true;
}
