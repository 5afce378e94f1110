// Picture recipes drawn with cairo, and the front end's art step.
#include "artdraw.h"
#include "big.h"
#include "bigwrite.h"

#include "fontwrite.h"
#include "loadfile.h"
#include "mem.h"
#include "laycompile.h"
#include "layouts.h"
#include "playerdb.h"
#include "shape.h"
#include "stadiums.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Thrown by fail() anywhere below a recipe's run and caught in ART_Draw, which hands its text back
// as the error string. Code between the two that holds a raw cairo object has to free it on the
// way out, as picture() does.
struct Fault {
    std::string what;
};
// The where part is a file name, a file and line, or a recipe line's own position, so the message
// points to the text to be corrected.
[[noreturn]] void fail(const std::string &where, const std::string &what) {
    throw Fault{where + ": " + what};
}

using Values = std::map<std::string, std::string>;

// Binary mode keeps the bytes as they are. A file that opens but is empty gives true and an empty
// text; false means that it could not be opened.
bool readtext(const fs::path &file, std::string &text) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// One club line of teams.txt. The colours stay as text, since a recipe passes them on as words;
// colour() turns them into numbers when something is drawn with them.
struct Club {
    std::string id, city, nick, abbr, code, primary, secondary;
};

// Cuts blanks from both ends but leaves tabs and other white space alone. A string of nothing but
// blanks comes back empty, which the npos test handles before the substr arithmetic.
std::string trim(const std::string &s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The clubs of teams.txt.
std::vector<Club> readclubs(const fs::path &file) {
    std::string text;
    if (!readtext(file, text)) fail(file.string(), "cannot read the file");
    std::vector<Club> clubs;
    std::istringstream in(text);
    std::string line;
    // The number counts blank, comment and skipped lines too, so that the message below names the
    // line as an editor shows it.
    for (int number = 1; std::getline(in, line); number++) {
        const size_t hash = line.find('#');
        // A '#' starts a comment wherever it stands in the line, so a colour in this file cannot
        // be written with a leading '#'.
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> f;
        std::istringstream l(line);
        for (std::string part; std::getline(l, part, '|');) f.push_back(trim(part));
        // Lines with another keyword belong to other readers and are passed over without
        // complaint.
        if (f.empty() || f[0] != "club") continue;
        // Eight fields count the keyword itself: f[0] is "club", f[1] to f[5] are the texts and
        // f[6] holds the colours. The test must come before these are indexed.
        if (f.size() < 8)
            fail(file.string() + ":" + std::to_string(number), "a club line has 8 fields");
        // One field carries both colours, parted by white space: "003366 white" gives primary
        // 003366 and secondary white. With a single word the secondary colour stays empty.
        std::istringstream colours(f[6]);
        Club c{f[1], f[2], f[3], f[4], f[5], "", ""};
        colours >> c.primary >> c.secondary;
        clubs.push_back(c);
    }
    return clubs;
}

// FreeType's library, once for the program; cairo may keep faces in its caches after a
// recipe is drawn, so each face is freed by cairo itself when it lets the face go.
FT_Library ftlibrary() {
    // The lambda runs on the first call and its result is kept. A failed start is kept too, as a
    // null pointer, and face() then refuses each face asked of it.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// Holds one reference to a cairo face. Dropping it need not free the face at once, because cairo
// counts its own references as well.
struct FTFace {
    cairo_font_face_t *cairo = nullptr;
    ~FTFace() {
        if (cairo) cairo_font_face_destroy(cairo);
    }
};

// Runs one recipe: run() walks the lines, loop() repeats the lines below a for line, picture()
// opens a cairo surface for its body and draw() paints one command on it. The references point to
// objects of the caller, which must outlive the Drawer. Faults leave by exception, so pictures
// finished before a fault are still in the recipe.
struct Drawer {
    const Values &palette;
    const std::vector<Club> &clubs;
    const std::vector<std::pair<std::string, std::string>> &players;
    // Keyed by the font's file name, so a face is loaded once however many text lines use it.
    std::map<std::string, std::unique_ptr<FTFace>> faces;
    ART_Recipe &recipe;
    const fs::path &source;
    std::vector<STADIUM_Source> parks; // read when a recipe first loops over them
    // Set while picture() runs its body and null otherwise. Drawing commands reach it only through
    // run() with drawing true.
    cairo_t *cr = nullptr;
    int width = 0, height = 0;
    int loops = 0;

    // Channels run from 0 to 1 with straight alpha, the form cairo_set_source_rgba takes.
    struct Colour {
        double r, g, b, a;
    };

    // Tries three readings in order: a palette name, six hex digits, then decimal parts with an
    // optional alpha. The order matters: a palette name made of six hex letters wins over its hex
    // value. FF8000 gives red 1, green 128/255 and blue 0; "0,0,0,128" gives black at about half
    // opacity.
    Colour colour(const std::string &v, const std::string &where) const {
        if (auto it = palette.find(v); it != palette.end()) {
            // Palette values were stored by ART_Draw as decimal text of the packed number, hence
            // base 10 here and base 16 for the hex form below.
            const uint32_t c = uint32_t(std::stoul(it->second));
            return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, 1};
        }
        if (v.size() == 6 && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            const uint32_t c = uint32_t(std::stoul(v, nullptr, 16));
            return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, 1};
        }
        std::vector<double> p;
        std::istringstream in(v);
        for (std::string part; std::getline(in, part, ',');) {
            char *end = nullptr;
            const long n = std::strtol(part.c_str(), &end, 10);
            // *end is nonzero when something other than digits follows the number, so "12x" is
            // refused, as is an empty part between two commas.
            if (part.empty() || *end || n < 0 || n > 255) fail(where, "'" + v + "' is no colour");
            p.push_back(double(n) / 255.0);
        }
        if (p.size() != 3 && p.size() != 4) fail(where, "'" + v + "' is no colour");
        return {p[0], p[1], p[2], p.size() == 4 ? p[3] : 1.0};
    }

    // Demands that the whole string is one finite number. The bound of 100000 also keeps the later
    // casts to int and long, for loop counts and picture sizes, well inside their range.
    static double number(const std::string &v, const std::string &where) {
        char *end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        if (v.empty() || *end || !std::isfinite(d) || std::fabs(d) > 100000)
            fail(where, "'" + v + "' is not a number");
        return d;
    }

    // Words of a line: positional ones and key=value ones ("quoted" keeps spaces).
    static void split(const std::string &s, std::vector<std::string> &pos,
                      std::map<std::string, std::string> &named, const std::string &where) {
        // any records that the current word had a quote in it. It makes "" a real, empty value,
        // and it makes a word positional even when it contains '=': the text "A=B" in quotes is a
        // value to draw, not a key.
        std::string cur;
        bool quoted = false, any = false;
        auto flush = [&] {
            if (!any && cur.empty()) return;
            const size_t eq = cur.find('=');
            // Splits at the first '=', so the value may contain more of them. A key given twice
            // keeps its last value, and a word that begins with '=' stays positional.
            if (!any && eq != std::string::npos && eq > 0)
                named[cur.substr(0, eq)] = cur.substr(eq + 1);
            else
                pos.push_back(cur);
            cur.clear();
            any = false;
        };
        for (char c : s) {
            if (c == '"') {
                quoted = !quoted;
                any = true;
            } else if (c == ' ' && !quoted) {
                flush();
            } else {
                cur += c;
            }
        }
        if (quoted) fail(where, "a '\"' is missing");
        // The last word has no blank after it, so it has to be flushed here.
        flush();
    }

    // Ends a shape whose path the caller has built. The fill goes first and the line over it, so
    // the inner half of the line's width stays visible. Both calls preserve the path, which is
    // cleared at the end so that the next command starts fresh.
    void paint(const std::map<std::string, std::string> &named, const std::string &where) {
        const auto fill = named.find("fill"), line = named.find("line"), w = named.find("width");
        if (fill != named.end()) {
            const Colour c = colour(fill->second, where);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_fill_preserve(cr);
        }
        if (line != named.end()) {
            const Colour c = colour(line->second, where);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_set_line_width(cr, w != named.end() ? number(w->second, where) : 1.0);
            cairo_stroke_preserve(cr);
        }
        if (fill == named.end() && line == named.end())
            fail(where, "neither fill= nor line= given");
        cairo_new_path(cr);
    }

    // The radius is limited to half the shorter side, so that opposite corners cannot overlap: a
    // 20 by 8 box with radius 10 gets radius 4. Cairo joins the end of one arc to the start of the
    // next with a straight line, which gives the four sides. Angles grow clockwise, as y runs
    // downwards.
    void roundpath(double x, double y, double w, double h, double r) {
        r = std::min({r, w / 2, h / 2});
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }

    cairo_font_face_t *face(const std::string &file, const std::string &where) {
        // Makes an empty slot when the file is new. A fault further down ends the whole recipe, so
        // an unfinished slot is not asked for again.
        auto &slot = faces[file];
        if (!slot) {
            slot = std::make_unique<FTFace>();
            const fs::path path = fs::path(QVDATA_DEJAVUFOLDER) / file;
            FT_Face ft = nullptr;
            // A name with '/' is refused before FreeType sees it, which keeps the lookup inside
            // the DejaVu folder.
            if (file.find('/') != std::string::npos || !ftlibrary() ||
                FT_New_Face(ftlibrary(), path.c_str(), 0, &ft) != 0)
                fail(where, "no DejaVu face " + file);
            slot->cairo = cairo_ft_font_face_create_for_ft_face(ft, 0);
            // Cairo identifies user data by the key's address, not by its contents, so the key
            // must be static and outlive the face.
            static const cairo_user_data_key_t key{};
            // Ties the FreeType face to the cairo face: cairo runs this callback when the last
            // reference goes. Freeing it earlier would leave cairo's cached fonts pointing at
            // released memory.
            if (cairo_font_face_set_user_data(slot->cairo, &key, ft, [](void *f) {
                    FT_Done_Face(static_cast<FT_Face>(f));
                }) != CAIRO_STATUS_SUCCESS) {
                FT_Done_Face(ft);
                fail(where, "cairo does not take the face " + file);
            }
        }
        return slot->cairo;
    }

    // Carries out one command whose variables are already filled in. The first positional word is
    // the command, and pos[1] onwards are its values, so num(1) is the first number after the
    // command. Commands that build a path leave it empty again, and the next one relies on that.
    void draw(const std::string &line, const std::string &where) {
        std::vector<std::string> pos;
        std::map<std::string, std::string> named;
        split(line, pos, named, where);
        const std::string op = pos.empty() ? "" : pos[0];
        auto need = [&](size_t n) {
            // The command word itself is in pos, hence n + 1.
            if (pos.size() != n + 1)
                fail(where,
                     op + " takes " + std::to_string(n) + " values before its key=value words");
        };
        auto num = [&](size_t i) { return number(pos[i], where); };
        if (op == "fill") {
            need(1);
            const Colour c = colour(pos[1], where);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_paint(cr);
        } else if (op == "vgradient" || op == "hgradient") {
            need(6);
            const double x = num(1), y = num(2), w = num(3), h = num(4);
            const Colour a = colour(pos[5], where), b = colour(pos[6], where);
            // The gradient line runs from edge to edge of the rectangle, so the first colour lies
            // exactly on the top or left edge and the second on the opposite one.
            cairo_pattern_t *p = op == "vgradient" ? cairo_pattern_create_linear(0, y, 0, y + h)
                                                   : cairo_pattern_create_linear(x, 0, x + w, 0);
            cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
            cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
            cairo_rectangle(cr, x, y, w, h);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            // The context holds its own reference to the pattern once it is the source, so ours
            // can go here.
            cairo_pattern_destroy(p);
        } else if (op == "box") {
            need(4);
            cairo_rectangle(cr, num(1), num(2), num(3), num(4));
            paint(named, where);
        } else if (op == "roundbox") {
            need(5);
            roundpath(num(1), num(2), num(3), num(4), num(5));
            paint(named, where);
        } else if (op == "bevel") {
            need(5);
            // s is the width of the edge in pixels. The two edges are L-shaped polygons that meet
            // on slanted corners at bottom left and top right, and the face fills what lies inside
            // them.
            const double x = num(1), y = num(2), w = num(3), h = num(4), s = num(5);
            if (!named.count("fill")) fail(where, "bevel needs fill=");
            const Colour c = colour(named["fill"], where);
            // A positive k moves each channel that share of the way to white, a negative one
            // towards black. A channel of 0.4 becomes 0.4 + 0.6 * 0.45 = 0.67 on the light edge
            // and 0.4 * 0.55 = 0.22 on the dark one. Alpha is kept.
            auto shade = [&](double k) {
                const auto mix = [&](double v) { return k > 0 ? v + (1 - v) * k : v * (1 + k); };
                cairo_set_source_rgba(cr, mix(c.r), mix(c.g), mix(c.b), c.a);
            };
            shade(0.45); // light edge: top and left
            cairo_move_to(cr, x, y + h);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x + w, y);
            cairo_line_to(cr, x + w - s, y + s);
            cairo_line_to(cr, x + s, y + s);
            cairo_line_to(cr, x + s, y + h - s);
            cairo_close_path(cr);
            cairo_fill(cr);
            shade(-0.45); // dark edge: bottom and right
            cairo_move_to(cr, x + w, y);
            cairo_line_to(cr, x + w, y + h);
            cairo_line_to(cr, x, y + h);
            cairo_line_to(cr, x + s, y + h - s);
            cairo_line_to(cr, x + w - s, y + h - s);
            cairo_line_to(cr, x + w - s, y + s);
            cairo_close_path(cr);
            cairo_fill(cr);
            shade(0);
            cairo_rectangle(cr, x + s, y + s, w - 2 * s, h - 2 * s);
            cairo_fill(cr);
        } else if (op == "circle") {
            need(3);
            cairo_arc(cr, num(1), num(2), num(3), 0, 2 * M_PI);
            paint(named, where);
        } else if (op == "polygon") {
            if (pos.size() < 4) fail(where, "a polygon has at least three points");
            // pos[0] is the command, so points start at 1. The first one moves the pen and the
            // rest draw lines.
            for (size_t i = 1; i < pos.size(); i++) {
                const size_t comma = pos[i].find(',');
                if (comma == std::string::npos) fail(where, "a point is x,y");
                const double x = number(pos[i].substr(0, comma), where);
                const double y = number(pos[i].substr(comma + 1), where);
                i == 1 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            paint(named, where);
        } else if (op == "park") {
            need(5);
            const double n = num(1);
            // The number is used as an index into parks, which is empty until a 'for parks' loop
            // has read it. Negative, fractional and too large values are refused before the cast.
            if (n < 0 || size_t(n) >= parks.size() || n != std::floor(n))
                fail(where, "park takes a park number of a 'for parks' loop");
            drawpark(parks[size_t(n)], num(2), num(3), num(4), num(5));
        } else if (op == "text") {
            need(5);
            const double x = num(1), y = num(2), w = num(3), h = num(4);
            const std::string facefile = named.count("face") ? named["face"] : "DejaVuSans.ttf";
            const double size = named.count("size") ? number(named["size"], where) : 12;
            const Colour c = colour(named.count("colour") ? named["colour"] : "white", where);
            const std::string align = named.count("align") ? named["align"] : "centre";
            cairo_set_font_face(cr, face(facefile, where));
            cairo_set_font_size(cr, size);
            cairo_text_extents_t te;
            cairo_text_extents(cr, pos[5].c_str(), &te);
            // fit shrinks a text that is too wide and leaves a shorter one at its size. At size
            // 20, an advance of 160 with fit=120 gives size 15. The text is measured again because
            // the alignment below needs the new width.
            if (named.count("fit")) {
                const double fit = number(named["fit"], where);
                if (fit <= 0) fail(where, "fit is a width in pixels");
                if (te.x_advance > fit) {
                    cairo_set_font_size(cr, size * fit / te.x_advance);
                    cairo_text_extents(cr, pos[5].c_str(), &te);
                }
            }
            double left = x;
            if (align == "centre")
                left = x + (w - te.x_advance) / 2;
            else if (align == "right")
                left = x + w - te.x_advance;
            else if (align != "left")
                fail(where, "align is left, centre or right");
            cairo_font_extents_t fe;
            cairo_font_extents(cr, &fe);
            // Centres the font's line height, not the letters' own outline, so words with and
            // without descenders share a baseline. In a box 30 high with ascent 15 and descent 5,
            // the baseline lies 5 + 15 = 20 below the top.
            cairo_move_to(cr, left, y + (h - (fe.ascent + fe.descent)) / 2 + fe.ascent);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_show_text(cr, pos[5].c_str());
            // cairo_show_text leaves a current point behind the last letter. Without this, a
            // following circle would be joined to it by a line.
            cairo_new_path(cr);
        } else {
            fail(where, "'" + op + "' is no drawing command");
        }
        // A cairo context keeps its first error and ignores later drawing. Asking after each
        // command ties the error to the line that caused it.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            fail(where, std::string("cairo: ") + cairo_status_to_string(cairo_status(cr)));
    }

    // The same mixing as in bevel: shade above 0 goes towards white, below 0 towards black, and 0
    // leaves the colour as it is.
    void setcolour(const Colour &c, double shade = 0) {
        const auto mix = [&](double v) { return shade > 0 ? v + (1 - v) * shade : v * (1 + shade); };
        cairo_set_source_rgba(cr, mix(c.r), mix(c.g), mix(c.b), c.a);
    }

    // A park seen from above, home plate at the bottom centre of the box and centre field
    // up, to one scale: the stands round the foul ground in the home club's colour, the
    // field in its surface, the infield dirt, the outfield fence drawn thicker where it
    // stands taller, the bleachers behind it, the light towers, and a canopy or a dome.
    void drawpark(const STADIUM_Source &park, double x, double y, double w, double h) {
        // The longest fence distance of this park; it sizes the dome at the end and has no part in
        // the scale.
        int deepest = 0;
        for (const STADIUM_FencePoint &f : park.fence) deepest = std::max(deepest, f.distance);
        // One scale for every park, so that the photos compare.
        const double reach = STADIUM_CENTREMAX + 40.0 + 24.0;
        // The foul lines stand 45 degrees to either side of straight up, so a field with lines of
        // length L is L times the root of 2 wide.
        const double wide = (STADIUM_LINEMAX + 50.0 + 30.0) * std::numbers::sqrt2;
        // Pixels per foot. The tighter of width and height decides, so the park fits the box in
        // both directions without being stretched.
        const double s = std::min(w / wide, (h - 4) / (reach + STADIUM_BACKSTOPMAX * 0.6));
        const double hx = x + w / 2, hy = y + h - 2 - STADIUM_BACKSTOPMAX * 0.6 * s;
        // A point at `feet` from home plate, `angle` degrees from the left-field line.
        auto at = [&](double angle, double feet, double &px, double &py) {
            // 45 degrees is centre field and points straight up: t is 0 and the point lies feet *
            // s above home plate. 0 goes up to the left and 90 up to the right.
            const double t = (angle - 45) * M_PI / 180;
            px = hx + feet * s * std::sin(t);
            py = hy - feet * s * std::cos(t);
        };
        // The fence distance at an angle, in a straight line between the two fence points around
        // it. With 330 at 0 degrees and 400 at 45, angle 9 gives k = 0.2 and 344. Beyond the last
        // point its distance holds. The fence must have at least one point, and its angles must
        // rise. The max(1, ...) prevents a division by zero when two points share an angle.
        auto distance = [&](double angle) {
            const auto &f = park.fence;
            for (size_t i = 0; i + 1 < f.size(); i++)
                if (angle <= f[i + 1].angle) {
                    const double k = double(angle - f[i].angle) / std::max(1, f[i + 1].angle - f[i].angle);
                    return f[i].distance + k * (f[i + 1].distance - f[i].distance);
                }
            return double(f.back().distance);
        };
        // Adds the fence line to the current path from left field to right field, a point every
        // two degrees, moved outwards by extra feet. It neither starts nor closes a path, so the
        // callers choose what it joins to.
        auto fencepath = [&](double extra) {
            for (int a = 0; a <= 90; a += 2) {
                double px, py;
                at(a, distance(a) + extra, px, py);
                cairo_line_to(cr, px, py);
            }
        };
        // Grey is for a park whose number matches no club. Otherwise the number is the club's
        // place in teams.txt, so the order of that file matters here.
        Colour club{0.45, 0.45, 0.5, 1};
        if (park.number >= 0 && size_t(park.number) < clubs.size())
            club = colour(clubs[size_t(park.number)].primary, "the park's club");
        const Colour grass{0.27, 0.56, 0.22, 1}, turf{0.18, 0.66, 0.28, 1};
        const Colour dirt{0.66, 0.47, 0.29, 1}, clay{0.74, 0.56, 0.36, 1};
        const Colour field = park.surface == STADIUM_TURF      ? turf
                             : park.surface == STADIUM_HARDPAN ? clay
                                                               : grass;
        // The bowl of seats: beyond the bleachers and round the foul ground, one ring per
        // deck.
        for (int deck = park.tiers; deck >= 1; deck--) {
            const double ring = park.foulRoom + 18.0 * deck;
            cairo_new_path(cr);
            // The arc runs clockwise on the screen from lower right, below home plate, to lower
            // left. The left-field point, the fence from left to right and the right-field point
            // then follow on, so the outline closes without crossing itself.
            cairo_arc(cr, hx, hy, (park.backstop + 18.0 * deck) * s, M_PI * 0.25, M_PI * 0.75);
            double px, py;
            at(-8.0 * deck - ring * 0.02, park.leftLine() + 10.0 * deck, px, py);
            cairo_line_to(cr, px, py);
            fencepath(park.bleachers + 8.0 * deck);
            at(90 + 8.0 * deck, park.rightLine() + 10.0 * deck, px, py);
            cairo_line_to(cr, px, py);
            cairo_close_path(cr);
            // Each deck further out is a fifth darker: the first has the club's colour, the second
            // 80 percent of it and the third 60.
            setcolour(club, deck == 1 ? 0 : -0.2 * (deck - 1));
            cairo_fill(cr);
        }
        // Foul ground and the fair field.
        cairo_new_path(cr);
        // Painted over the stands, so only what lies outside this outline remains of them. It is
        // drawn in a darker shade of the field, and the fair wedge from home plate to the fence
        // then covers its middle in the full colour.
        cairo_arc(cr, hx, hy, park.backstop * s, M_PI * 0.25, M_PI * 0.75);
        double px, py;
        at(-6, park.leftLine(), px, py);
        cairo_line_to(cr, px, py);
        fencepath(0);
        at(96, park.rightLine(), px, py);
        cairo_line_to(cr, px, py);
        cairo_close_path(cr);
        setcolour(field, -0.15);
        cairo_fill(cr);
        cairo_move_to(cr, hx, hy);
        fencepath(0);
        cairo_close_path(cr);
        setcolour(field);
        cairo_fill(cr);
        // The infield: the dirt arc round the mound and the diamond's grass.
        if (park.surface != STADIUM_HARDPAN) {
            cairo_move_to(cr, hx, hy);
            // The pitcher's plate is 60.5 feet from home plate, and the edge of the infield dirt
            // is an arc of 95 feet about it.
            const double mound = 60.5 * s;
            cairo_arc(cr, hx, hy - mound, 95 * s, -M_PI * 0.75, -M_PI * 0.25);
            cairo_close_path(cr);
            setcolour(dirt);
            cairo_fill(cr);
            // Half the diagonal of a square with sides of 90 feet, about 63.6 feet, in pixels.
            // First base lies at (hx + b, hy - b), second at (hx, hy - 2b) and third at (hx - b,
            // hy - b). The grass corners are drawn 6 feet inside these, which leaves dirt along
            // the base paths.
            const double b = 90 * s / std::numbers::sqrt2;
            cairo_move_to(cr, hx, hy - 6 * s);
            cairo_line_to(cr, hx + b - 6 * s, hy - b);
            cairo_line_to(cr, hx, hy - 2 * b + 6 * s);
            cairo_line_to(cr, hx - b + 6 * s, hy - b);
            cairo_close_path(cr);
            setcolour(park.surface == STADIUM_TURF ? turf : grass);
            cairo_fill(cr);
            // The extra half pixel keeps the mound visible when the park is drawn very small.
            cairo_arc(cr, hx, hy - mound, 9 * s + 0.5, 0, 2 * M_PI);
            setcolour(dirt);
            cairo_fill(cr);
        }
        // The foul lines.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        // Widths here are in pixels, not feet, so the lines look the same at any scale.
        cairo_set_line_width(cr, 0.8);
        for (double a : {0.0, 90.0}) {
            cairo_move_to(cr, hx, hy);
            at(a, distance(a), px, py);
            cairo_line_to(cr, px, py);
            cairo_stroke(cr);
        }
        // The fence, each stretch as thick as it is tall.
        const auto &f = park.fence;
        // A stretch takes the height of its left-hand point. Both end angles are included, so
        // neighbouring stretches meet without a gap although each is stroked on its own.
        for (size_t i = 0; i + 1 < f.size(); i++) {
            cairo_new_path(cr);
            for (int a = f[i].angle; a <= f[i + 1].angle; a++) {
                at(a, distance(a), px, py);
                cairo_line_to(cr, px, py);
            }
            const bool tall = f[i].height > STADIUM_FENCEMAX;
            cairo_set_source_rgba(cr, tall ? 0.12 : 0.05, tall ? 0.3 : 0.2, tall ? 0.16 : 0.1, 1);
            // At 0.4 pixels to the foot, a fence 10 feet high is drawn 2 pixels thick. Low fences
            // and small pictures fall back to one pixel.
            cairo_set_line_width(cr, std::max(1.0, f[i].height * s * 0.5));
            cairo_stroke(cr);
        }
        // The light towers behind the stands.
        for (int k = 0; k < park.lights; k++) {
            // Spreads the towers evenly from -10 to 100 degrees, slightly past both foul lines.
            // Six towers stand 22 degrees apart: -10, 12, 34, 56, 78 and 100. A single one stands
            // at -10, and the max() avoids dividing by zero for it.
            const double a = -10 + 110.0 * k / std::max(1, park.lights - 1);
            // The angle is clamped for the fence lookup alone, as the fence covers 0 to 90; the
            // tower itself keeps its own angle. The added feet put it behind the bleachers and the
            // decks.
            at(a, distance(std::clamp(a, 0.0, 90.0)) + park.bleachers + 20.0 * park.tiers + 14, px, py);
            cairo_arc(cr, px, py, 1.6, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 0.95, 0.7, 1);
            cairo_fill(cr);
        }
        // The roof: a canopy over the top deck, or the dome over everything.
        if (park.roofStyle == 1) {
            cairo_new_path(cr);
            cairo_arc(cr, hx, hy, (park.backstop + 18.0 * park.tiers) * s, M_PI * 0.2, M_PI * 0.8);
            cairo_set_source_rgba(cr, 0.85, 0.85, 0.88, 0.9);
            cairo_set_line_width(cr, 5 * s + 1);
            cairo_stroke(cr);
        } else if (park.roofStyle == 2) {
            const double cy = hy - deepest * s * 0.5;
            // The scaling turns a unit circle into an ellipse. It is undone before the stroke,
            // because a pen under the scaling would be thicker one way than the other; the path
            // already built keeps its shape.
            cairo_save(cr);
            cairo_translate(cr, hx, cy);
            cairo_scale(cr, wide * s * 0.5, (deepest + park.backstop) * s * 0.55);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            // Less than half opaque, so the field can still be seen through the dome.
            cairo_set_source_rgba(cr, 0.9, 0.92, 0.95, 0.45);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0.95, 0.95, 1, 0.9);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
    }

    // Draws one picture: checks its name and size, runs the body on a new surface and copies the
    // pixels into the recipe. env is the caller's, not a copy, so values set in the body still
    // hold after the picture.
    void picture(const std::string &args, const std::vector<LAY_SourceLine> &body, Values &env,
                 const std::string &where) {
        std::vector<std::string> pos;
        std::map<std::string, std::string> named;
        split(args, pos, named, where);
        if (pos.size() != 3)
            fail(where, "a picture line is: picture NAME width height [depth=32|16|8] [x=N] [y=N]");
        QVDATA_Picture p;
        p.name = pos[0];
        if (p.name.empty() || p.name.size() > 4)
            fail(where, "a picture name has 1 to 4 characters");
        // Names must be unique, since mirror() finds its source by name and an archive names its
        // files by them.
        for (const QVDATA_Picture &q : recipe.pictures)
            if (q.name == p.name) fail(where, "picture " + p.name + " is drawn twice");
        const double w = number(pos[1], where), h = number(pos[2], where);
        if (w < 1 || h < 1 || w > 1024 || h > 1024 || w != std::floor(w) || h != std::floor(h))
            fail(where, "a picture is 1 to 1024 pixels each way");
        const std::string depth = named.count("depth") ? named["depth"] : "32";
        if (depth != "32" && depth != "16" && depth != "8") fail(where, "depth is 32, 16 or 8");
        // The depth chosen here does not change the drawing, which is done in 32 bits. Only depth
        // 8 is reduced in this function, at the end; the others keep their full pixels.
        p.type = depth == "32" ? 0x7D : depth == "16" ? 0x78 : 0x7B;
        p.width = int(w);
        p.height = int(h);
        placed(p, named, where);
        // A new image surface starts fully transparent, so whatever the body does not paint stays
        // clear.
        cairo_surface_t *surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
        cr = cairo_create(surface);
        // A fault in the body passes through here on its way to ART_Draw. The cairo objects are
        // plain pointers that nothing else would free.
        try {
            run(body, env, true);
        } catch (...) {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            cr = nullptr;
            throw;
        }
        cairo_destroy(cr);
        cr = nullptr;
        // Cairo has to finish pending drawing before its memory is read directly.
        cairo_surface_flush(surface);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        p.argb.resize(size_t(p.width) * size_t(p.height));
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                uint32_t v;
                // Each pixel is a 32-bit word in the machine's own byte order, so reading it as a
                // number puts alpha in the top byte on any machine. Rows are found through stride,
                // which cairo may make longer than width * 4.
                std::memcpy(&v, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
                // Cairo keeps colours premultiplied by alpha; pictures keep them straight.
                const uint32_t a = v >> 24;
                // Divides by alpha with rounding: at alpha 128 a stored 64 becomes (64 * 255 + 64)
                // / 128 = 128. Fully clear pixels give 0, which avoids a division by zero, and
                // min() holds rounding within a byte.
                auto un = [&](uint32_t c) {
                    return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u;
                };
                p.argb[size_t(y) * size_t(p.width) + size_t(x)] =
                    a << 24 | un((v >> 16) & 255) << 16 | un((v >> 8) & 255) << 8 | un(v & 255);
            }
        cairo_surface_destroy(surface);
        if (p.type == 0x7B) ART_Quantise(p);
        recipe.pictures.push_back(std::move(p));
    }

    // ---- Pictures that carry their own position, and mirror images ----

    // x= and y= of a picture line: where the picture stands when drawn at its own position.
    static void placed(QVDATA_Picture &p, const std::map<std::string, std::string> &named,
                       const std::string &where) {
        for (const char *key : {"x", "y"}) {
            const auto it = named.find(key);
            // A coordinate not given leaves the picture's default as it is.
            if (it == named.end()) continue;
            const double v = number(it->second, where);
            if (v != std::floor(v) || v < -2048 || v > 2047)
                fail(where, std::string(key) + "= is a whole number of -2048 to 2047");
            (key[0] == 'x' ? p.x : p.y) = int(v);
        }
    }

    // mirror NAME SOURCE: a copy of a picture drawn before, left to right reversed, at the
    // same position.
    void mirror(const std::string &args, const std::string &where) {
        std::vector<std::string> pos;
        std::map<std::string, std::string> named;
        split(args, pos, named, where);
        if (pos.size() != 2 || !named.empty()) fail(where, "a mirror line is: mirror NAME SOURCE");
        if (pos[0].empty() || pos[0].size() > 4) fail(where, "a picture name has 1 to 4 characters");
        const QVDATA_Picture *source = nullptr;
        // Runs through the whole list without stopping at the source, because a later picture may
        // already have the new name.
        for (const QVDATA_Picture &q : recipe.pictures) {
            if (q.name == pos[0]) fail(where, "picture " + pos[0] + " is drawn twice");
            if (q.name == pos[1]) source = &q;
        }
        if (!source) fail(where, "mirror of " + pos[1] + ", which no picture line above draws");
        // A full copy, taken before the push_back below, which may move the list and leave source
        // pointing at freed memory. Type, palette and position come along unchanged.
        QVDATA_Picture p = *source;
        p.name = pos[0];
        for (int y = 0; y < p.height; y++) {
            const size_t row = size_t(y) * size_t(p.width);
            // Pictures of depth 8 have their pixels in index, with argb emptied by ART_Quantise,
            // and the others have them in argb. Each array is reversed row by row if it is filled.
            if (!p.argb.empty()) std::reverse(p.argb.begin() + long(row), p.argb.begin() + long(row) + p.width);
            if (!p.index.empty())
                std::reverse(p.index.begin() + long(row), p.index.begin() + long(row) + p.width);
        }
        recipe.pictures.push_back(std::move(p));
    }

    // Sets the loop's variables and runs the child lines once per round. The variables go into the
    // shared env, so they overwrite earlier values of the same names and keep those of the last
    // round after the loop.
    void loop(const std::string &rest, const LAY_SourceLine &l, Values &env, bool drawing) {
        std::istringstream in(rest);
        std::string var, op;
        in >> var >> op;
        if (++loops > 100000) fail(l.where, "more than 100000 loop rounds");
        if (var == "parks" && op.empty()) {
            // Read on first use and kept, so recipes without parks do not need stadiums.txt and
            // later loops or park commands use the same list.
            if (parks.empty() && !STADIUM_ReadSources(source, parks))
                fail(l.where, "the parks' sources (stadiums.txt) cannot be read");
            for (const STADIUM_Source &p : parks) {
                env["PARK"] = std::to_string(p.number), env["PARKCODE"] = p.code;
                env["PARKNAME"] = p.name;
                run(l.children, env, drawing);
            }
        } else if (var == "clubs" && op.empty()) {
            for (const Club &c : clubs) {
                env["ID"] = c.id, env["CITY"] = c.city, env["NICK"] = c.nick, env["ABBR"] = c.abbr;
                env["CODE"] = c.code, env["PRIMARY"] = c.primary, env["SECONDARY"] = c.secondary;
                run(l.children, env, drawing);
            }
        } else if (var == "players") {
            const int count = int(number(op, l.where));
            // Asking for more players than were read is an error, not a shorter loop. Without a
            // player file the list is empty, and any count above 0 fails here.
            if (count < 0 || size_t(count) > players.size())
                fail(l.where,
                     "the player file holds " + std::to_string(players.size()) + " players");
            for (int i = 0; i < count; i++) {
                env["FIRST"] = players[size_t(i)].first, env["LAST"] = players[size_t(i)].second;
                env["NUMBER"] = std::to_string(i);
                run(l.children, env, drawing);
            }
        } else if (op == "in") {
            // A word a:b:c also sets NAME1, NAME2, NAME3 to its parts.
            for (std::string w; in >> w;) {
                // With "for C in red:10 blue:20", the first round has C = red:10, C1 = red and C2
                // = 10.
                env[var] = w;
                std::istringstream parts(w);
                int k = 1;
                for (std::string part; std::getline(parts, part, ':');)
                    env[var + std::to_string(k++)] = part;
                run(l.children, env, drawing);
            }
        } else if (op == "=") {
            std::string range;
            std::getline(in, range);
            const size_t dots = range.find("..");
            if (dots == std::string::npos) fail(l.where, "a for line is: for NAME = first .. last");
            // number() accepts no blanks after the digits, so both halves are trimmed first. Both
            // ends are included: 3 .. 5 runs three rounds, and a last value below the first runs
            // none.
            const long a = long(number(trim(range.substr(0, dots)), l.where));
            const long b = long(number(trim(range.substr(dots + 2)), l.where));
            if (b - a > 10000) fail(l.where, "a loop of more than 10000 rounds");
            for (long v = a; v <= b; v++) {
                env[var] = std::to_string(v);
                run(l.children, env, drawing);
            }
        } else {
            fail(l.where,
                 "a for line is: for NAME = a .. b, for NAME in words, for clubs, for parks, for "
                 "players N");
        }
    }

    // Carries out lines in order at one level. drawing is false at the top of the recipe and true
    // below a picture line, and decides which commands are allowed. A for line passes it on
    // unchanged, so a loop may surround picture lines or stand inside one.
    void run(const std::vector<LAY_SourceLine> &lines, Values &env, bool drawing) {
        for (const LAY_SourceLine &l : lines) {
            std::string text, error;
            const std::string first = l.text.substr(0, l.text.find(' '));
            const std::string rest =
                l.text.size() > first.size() ? l.text.substr(first.size() + 1) : std::string();
            if (first == "for") {
                // The loop's own line is read as it stands; its body sees the values.
                std::string head;
                if (!LAY_Substitute(rest, env, l.where, head, error)) throw Fault{error};
                loop(head, l, env, drawing);
                continue;
            }
            // Done as each line is reached, so it sees the values of set lines above it and of the
            // current loop round. The command word is taken from the result and can itself come
            // from a variable.
            if (!LAY_Substitute(l.text, env, l.where, text, error)) throw Fault{error};
            const std::string op = text.substr(0, text.find(' '));
            const std::string args = text.size() > op.size() ? text.substr(op.size() + 1) : "";
            if (op == "set") {
                const size_t eq = args.find('=');
                if (eq == std::string::npos) fail(l.where, "a set line is: set NAME = value");
                env[trim(args.substr(0, eq))] = trim(args.substr(eq + 1));
            } else if (op == "bank") {
                if (drawing) fail(l.where, "the bank is named at the top of the recipe");
                recipe.bank = trim(args);
            } else if (op == "archive") {
                if (drawing) fail(l.where, "the archive is named at the top of the recipe");
                std::istringstream words(args);
                std::string extra;
                // Exactly two words: the first test fails if one is missing, the second if a third
                // follows.
                if (!(words >> recipe.archive >> recipe.archivePicture) || (words >> extra) ||
                    recipe.archivePicture.size() > 4)
                    fail(l.where, "an archive line is: archive NAME.big PICTURE (four characters)");
            } else if (op == "picture") {
                if (drawing) fail(l.where, "a picture inside a picture");
                picture(args, l.children, env, l.where);
            } else if (op == "mirror") {
                if (drawing) fail(l.where, "a mirror line stands beside the picture lines");
                if (!l.children.empty()) fail(l.where, "a mirror line has no lines below it");
                mirror(args, l.where);
            } else if (!drawing) {
                fail(l.where, "drawing lines stand below a picture line");
            } else {
                if (!l.children.empty()) fail(l.where, "a drawing line has no lines below it");
                draw(text, l.where);
            }
        }
    }
};

} // namespace

// The one palette shared by pictures of depth 8. It is built on the first call and the same array
// is returned from then on.
const std::array<uint32_t, 256> &ART_OverlayPalette() {
    static const std::array<uint32_t, 256> palette = [] {
        std::array<uint32_t, 256> p{};
        int i = 0;
        for (int r = 0; r < 6; r++)
            for (int g = 0; g < 6; g++)
                for (int b = 0; b < 6; b++)
                    p[size_t(i++)] = 0xFF000000u | uint32_t(51 * r) << 16 | uint32_t(51 * g) << 8 |
                                     uint32_t(51 * b);
        // Greys between the cube's levels.
        for (int k = 0; k < ART_PICTURECOLOURS - 216; k++) {
            // Dividing by one more than the number of greys keeps both ends out, as black and
            // white are already in the cube.
            const uint32_t v = uint32_t((k + 1) * 255 / (ART_PICTURECOLOURS - 216 + 1));
            p[size_t(i++)] = 0xFF000000u | v << 16 | v << 8 | v;
        }
        for (; i < 255; i++) p[size_t(i)] = 0xFF000000u; // the text colours, set by the game
        p[255] = 0;                                      // clear
        return p;
    }();
    return palette;
}

// Replaces the picture's pixels by palette numbers. Part transparency is lost: a pixel is either
// clear or fully opaque afterwards.
void ART_Quantise(QVDATA_Picture &p) {
    const std::array<uint32_t, 256> &palette = ART_OverlayPalette();
    p.palette.assign(palette.begin(), palette.end());
    p.index.resize(p.argb.size());
    for (size_t k = 0; k < p.argb.size(); k++) {
        const uint32_t c = p.argb[k];
        // Less than half opaque counts as clear and takes entry 255, the transparent one, whatever
        // its colour.
        if ((c >> 24) < 128) {
            p.index[k] = 255;
            continue;
        }
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
        int best = 0, bestDistance = INT32_MAX;
        // Stops at ART_PICTURECOLOURS, so no pixel lands on the text colours behind it, which can
        // change.
        for (int i = 0; i < ART_PICTURECOLOURS; i++) {
            const uint32_t e = palette[size_t(i)];
            const int dr = r - int(e >> 16 & 255), dg = g - int(e >> 8 & 255), db = b - int(e & 255);
            // A weighted distance, with green counting most and blue least, roughly as the eye
            // sees them: 10 levels off cost 300 in green, 200 in red and 100 in blue. On a tie the
            // lower entry stays, so the cube wins over an equal grey.
            const int d = 2 * dr * dr + 3 * dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = i;
        }
        p.index[k] = uint8_t(best);
    }
    // Emptied because index now holds the picture; mirror() goes by which of the two arrays is
    // filled.
    p.argb.clear();
}

// Turns one recipe's text into pictures without writing any file. On false, error has the message
// and recipe may be partly filled, so it should not be used.
bool ART_Draw(const fs::path &source, const std::string &name, const std::string &text,
              const std::vector<std::pair<std::string, std::string>> &players, ART_Recipe &recipe,
              std::string &error) {
    recipe = ART_Recipe{};
    std::vector<LAY_SourceLine> lines;
    if (!LAY_ReadLines(name, text, lines, error)) return false;
    try {
        Values palette;
        // The palette as numbers; the layouts' reader checks the file.
        std::ifstream pf(source / "frontend" / "palette.txt");
        for (std::string line; std::getline(pf, line);) {
            const size_t hash = line.find('#');
            if (hash != std::string::npos) line.resize(hash);
            std::istringstream l(line);
            std::string n;
            int r, g, b;
            // Lines without a name and three numbers are passed over. "gold 255 128 0" is stored
            // as "16744448", the decimal form that colour() reads back.
            if (l >> n >> r >> g >> b)
                palette[n] = std::to_string(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
        }
        const std::vector<Club> clubs = readclubs(source / "teams.txt");
        Drawer d{palette, clubs, players, {}, recipe, source, {}};
        Values env;
        // Starts with no variables and outside any picture.
        d.run(lines, env, false);
        auto ends = [](const std::string &file, const char *extension) {
            // Asks for something before the extension, so ".fsh" alone is refused. QVDATA_BuildArt
            // later cuts the last four characters off the bank name and relies on this.
            return file.size() > 4 && file.substr(file.size() - 4) == extension;
        };
        if (!recipe.bank.empty() && !recipe.archive.empty())
            fail(name, "the recipe names both a bank and an archive");
        // Also catches a recipe that names neither, as an empty bank name fails the test.
        if (recipe.archive.empty() ? !ends(recipe.bank, ".fsh") : !ends(recipe.archive, ".big"))
            fail(name, "the recipe names no bank NAME.fsh or archive NAME.big");
        if (recipe.pictures.empty()) fail(name, "the recipe draws no picture");
    } catch (const Fault &f) {
        error = f.what;
        return false;
    }
    return true;
}

// Puts each picture into a shape bank of its own, stored as NAME.fsh in the archive. Inside its
// bank the picture has the one name given on the archive line, so the files can stand in for each
// other. Nothing is written until all banks are built and checked.
bool ART_WriteArchive(const fs::path &archive, const ART_Recipe &recipe) {
    std::vector<BIGWRITE_Entry> entries;
    // Taken by value on purpose: the name is changed below while the recipe stays as it was.
    for (QVDATA_Picture picture : recipe.pictures) {
        const std::string file = picture.name + ".fsh";
        picture.name = recipe.archivePicture;
        std::string bank, why;
        if (!QVDATA_MakeShapeBank({picture}, bank, why))
            return QVDATA_Fail(archive, "%s: %s", file.c_str(), why.c_str());
        // Looks the picture up again in the finished bytes and compares its size, so a bank that
        // cannot be read back stops the build here.
        const SHAPEHEADER *s =
            getshapenamein(bank.data(), int32_t(bank.size()), recipe.archivePicture.c_str());
        if (!s || s->width != picture.width || s->height != picture.height)
            return QVDATA_Fail(archive, "%s does not read back as its picture %s", file.c_str(),
                               recipe.archivePicture.c_str());
        entries.push_back({file, bank});
    }
    return BIGWRITE_Write(archive, BIG_BIGF, entries, true);
}

// Draws the .art recipes of the source folder and writes their results. It stops at the first
// failure, and files written before that stay in place.
bool QVDATA_BuildArt(const QVDATA_Context &ctx) {
    const fs::path folder = ctx.source / "frontend" / "art";
    const fs::path work = QVDATA_FrontEndWork(ctx);
    std::error_code ec;
    fs::create_directories(work, ec);
    std::vector<fs::path> recipes;
    // If the folder cannot be opened, the iterator is already at its end and ec is set, so the
    // loop does nothing and the test below reports it.
    for (const auto &e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".art") recipes.push_back(e.path());
    if (ec) return QVDATA_Fail(folder, "cannot be listed: %s", ec.message().c_str());
    // Directory order differs between systems; sorting makes the order of work, and so the first
    // error reported, the same each time.
    std::sort(recipes.begin(), recipes.end());

    // The players' names, for recipes that loop over them.
    std::vector<std::pair<std::string, std::string>> players;
    const fs::path playerfile = ctx.folder[INSTALL_DATA] / PLAYERDB_FILENAME;
    // The player file is optional at this point. Without it, or if its check fails, the names stay
    // empty and only a recipe that asks for players will fail.
    if (void *block = loadfilequiet(playerfile.c_str(), 0)) {
        // The loader has checked and cut off the CRC trailer.
        const auto *image = static_cast<const uint8_t *>(block);
        const int32_t size = memblocksize(block);
        char why[128];
        if (size >= 4 && PLAYERDB_CheckFile(image, size, why, sizeof why)) {
            int32_t pitchers = 0;
            // The file starts with the number of pitchers. Their records come first and are the
            // long ones; the rest are short, so a record's place can only be found by walking from
            // the start.
            std::memcpy(&pitchers, image, 4);
            size_t at = 4;
            for (int id = 0; at < size_t(size); id++) {
                const size_t length = id < pitchers ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD;
                // Stops before a record that would run past the end of the block.
                if (at + length > size_t(size)) break;
                const auto *r = reinterpret_cast<const char *>(image + at);
                players.emplace_back(
                    std::string(r, strnlen(r, PLAYERDB_NAMESIZE)),
                    std::string(r + PLAYERDB_NAMESIZE,
                                strnlen(r + PLAYERDB_NAMESIZE, PLAYERDB_NAMESIZE)));
                at += length;
            }
        }
        releasememadr(block);
    }
    for (const fs::path &r : recipes) {
        std::string text, error;
        if (!QVDATA_ReadFile(r, text)) return false;
        ART_Recipe recipe;
        if (!ART_Draw(ctx.source, r.string(), text, players, recipe, error)) {
            std::fprintf(stderr, "qvdata: %s\n", error.c_str());
            return false;
        }
        // An archive goes straight to the front end's folder; the banks below need a choice of
        // folder.
        if (!recipe.archive.empty()) {
            const fs::path archive = ctx.folder[INSTALL_FRONTEND] / recipe.archive;
            if (!ART_WriteArchive(archive, recipe)) return false;
            QVDATA_Made(ctx, archive);
            continue;
        }
        const std::string stem = recipe.bank.substr(0, recipe.bank.size() - 4);
        // Banks listed in QVDATA_SHAREDBANKS go to the installed front end folder and are passed
        // to QVDATA_Made. The others go to the work folder as intermediate files and are not.
        const bool shared =
            std::any_of(std::begin(QVDATA_SHAREDBANKS), std::end(QVDATA_SHAREDBANKS),
                        [&](const char *s) { return stem == s; });
        const fs::path out = (shared ? ctx.folder[INSTALL_FRONTEND] : work) / recipe.bank;
        if (!QVDATA_WriteShapeBank(out, recipe.pictures)) return false;
        if (shared) QVDATA_Made(ctx, out);
    }
    return true;
}
