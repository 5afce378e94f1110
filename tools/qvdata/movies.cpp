// The movies (movies/): the studio ident, the title sequence and the attract clips, drawn
// from their scripts in data/movies/ with cairo, their music beds synthesised here, encoded
// with the movie encoder and checked by decoding every frame through the library.
//
// Script lines ('#' starts a comment; times in seconds, colours RRGGBB):
//   movie NAME SECONDS
//   music BPM NOTE...            a bed of plucked chords; notes as MIDI numbers, cycled a beat each
//   background T0 T1 TOP BOTTOM  a vertical gradient
//   text T0 T1 X Y SIZE COLOUR FACE WORDS...   centred at (X, Y), faded in and out
//   clubs T0 T1 LEAGUE           the league's clubs in their colours, one after another
//   parks T0 T1 FIRST COUNT      parks named in their clubs' colours, one after another
//   field T0 T1                  a field in perspective and a ball's flight over it
//   meter T0 T1                  a level meter of the music
//   figure T0 T1                 a pitcher's delivery drawn as a figure
#include "fontwrite.h"
#include "packmovie.h"
#include "packstream.h"
#include "qvdata.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// RATE divides exactly by FPS, giving 1470 samples a picture. The music's length and the meter's
// position both count on that, so a change to either must keep the division whole.
constexpr int W = 320, H = 240, FPS = 15, RATE = 22050, LEAD = 8;
constexpr double MINPSNR = 27.0; // dB of luma, every frame against its source

struct Colour {
    double r = 0, g = 0, b = 0;
};

// The length and digit checks come first, so stoul cannot throw or accept a sign or a 0x prefix.
// On failure c is left as it was. FF8000 becomes 1, about 0.502, and 0.
bool parsecolour(const std::string &s, Colour &c) {
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long v = std::stoul(s, nullptr, 16);
    c = {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
    return true;
}

// One flat record serves every kind of script line, and each kind fills only what it needs. A
// background uses a for the top and b for the bottom, while text uses a alone.
struct Item {
    std::string kind;
    double t0 = 0, t1 = 0;
    double x = 0, y = 0, size = 0;
    Colour a, b;
    std::string face, text;
    int league = 0; // clubs: the league; parks: the first park (size: how many)
};

// Several music lines add to the same notes, and the last bpm read holds for all of them. An empty
// notes list means a silent movie.
struct Script {
    std::string name;
    double seconds = 0;
    int bpm = 100;
    std::vector<int> notes;
    std::vector<Item> items;
};

// A club's position in the vector is its number, which parks refer to, so the list must keep the
// order of teams.txt.
struct Club {
    int league = 0;
    std::string city, nickname, code;
    Colour first, second;
};
struct Park {
    std::string name;
    // Index into the clubs, or -1 for a park that has none and is drawn in grey.
    int club = -1;
};

// Empty fields in the middle are kept so that later ones hold their positions: "a | | b" gives
// three fields, the second empty. Spaces and tabs around each field are dropped. A bar at the very
// end adds no extra field.
std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> out;
    std::string f;
    std::stringstream ss(line);
    while (std::getline(ss, f, '|')) {
        const size_t a = f.find_first_not_of(" \t"), b = f.find_last_not_of(" \t");
        out.push_back(a == std::string::npos ? "" : f.substr(a, b - a + 1));
    }
    return out;
}

// Cuts at the first '#' wherever it stands, so neither the words of a text item nor a colour can
// contain one.
std::string uncomment(std::string line) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    return line;
}

// Clubs are read before parks because a park's club number is checked against the number of clubs.
// Lines of another kind, or with too few fields, are skipped without a message.
bool readleague(const fs::path &source, std::vector<Club> &clubs, std::vector<Park> &parks) {
    std::ifstream teams(source / "teams.txt");
    if (!teams) return QVDATA_Fail(source / "teams.txt", "cannot be read");
    std::string line;
    while (std::getline(teams, line)) {
        const std::vector<std::string> f = fields(uncomment(line));
        if (f.size() < 7 || f[0] != "club") continue;
        Club c;
        c.city = f[2];
        c.nickname = f[3];
        c.code = f[4];
        // Both colours sit in one field, parted by a single space. A second space would become
        // part of the second colour and make it fail.
        const size_t sp = f[6].find(' ');
        if (sp == std::string::npos || !parsecolour(f[6].substr(0, sp), c.first) ||
            !parsecolour(f[6].substr(sp + 1), c.second))
            return QVDATA_Fail(source / "teams.txt", "club %s has no colours", c.city.c_str());
        // The league comes from file order: the first 14 clubs get 0 and the rest 1. The size is
        // read before the push, so it is this club's own number.
        c.league = static_cast<int>(clubs.size()) < 14 ? 0 : 1;
        clubs.push_back(c);
    }
    // A stadiums file that cannot be opened simply yields no lines, and the test for empty parks
    // below then stops the build.
    std::ifstream stadiums(source / "stadiums.txt");
    while (std::getline(stadiums, line)) {
        const std::vector<std::string> f = fields(uncomment(line));
        if (f.size() < 4 || f[0] != "park") continue;
        Park p;
        p.name = f[3];
        const int n = std::atoi(f[1].c_str());
        // A number past the last club becomes -1, so drawing never indexes beyond the list.
        p.club = n < static_cast<int>(clubs.size()) ? n : -1;
        parks.push_back(p);
    }
    if (clubs.empty() || parks.empty())
        return QVDATA_Fail(source / "teams.txt", "no clubs or parks for the movies");
    return true;
}

// The first word of each line picks its form, and reading stops at the first line that does not
// fit, reporting its number. The movie line may stand anywhere, but there must be one.
bool readscript(const fs::path &file, Script &s) {
    std::ifstream in(file);
    if (!in) return QVDATA_Fail(file, "cannot be read");
    std::string raw;
    for (int line = 1; std::getline(in, raw); line++) {
        std::istringstream ss(uncomment(raw));
        std::string kind;
        if (!(ss >> kind)) continue;
        if (kind == "movie") {
            // The name is a single word and becomes the file name of the finished movie in
            // buildmovie.
            if (!(ss >> s.name >> s.seconds) || s.seconds <= 0 || s.seconds > 60)
                return QVDATA_FailLine(file, line, "movie NAME SECONDS (up to 60)");
            continue;
        }
        if (kind == "music") {
            if (!(ss >> s.bpm) || s.bpm < 20 || s.bpm > 300)
                return QVDATA_FailLine(file, line, "music BPM NOTE...");
            for (int n; ss >> n;) s.notes.push_back(n);
            if (s.notes.empty()) return QVDATA_FailLine(file, line, "music without notes");
            continue;
        }
        Item it;
        it.kind = kind;
        // t1 must be strictly later than t0, because draw divides by the difference to get its
        // progress through the item.
        if (!(ss >> it.t0 >> it.t1) || it.t1 <= it.t0)
            return QVDATA_FailLine(file, line, "%s T0 T1 ...", kind.c_str());
        std::string c1, c2;
        if (kind == "background") {
            if (!(ss >> c1 >> c2) || !parsecolour(c1, it.a) || !parsecolour(c2, it.b))
                return QVDATA_FailLine(file, line, "background T0 T1 TOP BOTTOM");
        } else if (kind == "text") {
            if (!(ss >> it.x >> it.y >> it.size >> c1 >> it.face) || !parsecolour(c1, it.a))
                return QVDATA_FailLine(file, line, "text T0 T1 X Y SIZE COLOUR FACE WORDS...");
            // The words are the rest of the line, so they may contain spaces. The blank left after
            // the face name is stripped, and a line with no words gives empty text.
            std::getline(ss, it.text);
            const size_t a = it.text.find_first_not_of(' ');
            it.text = a == std::string::npos ? "" : it.text.substr(a);
        } else if (kind == "clubs") {
            if (!(ss >> it.league)) return QVDATA_FailLine(file, line, "clubs T0 T1 LEAGUE");
        } else if (kind == "parks") {
            // A negative first park is refused because draw turns it into an unsigned index.
            if (!(ss >> it.league >> it.size) || it.league < 0 || it.size < 1 || it.size > 16)
                return QVDATA_FailLine(file, line, "parks T0 T1 FIRST COUNT (1..16)");
        } else if (kind != "field" && kind != "meter" && kind != "figure") {
            return QVDATA_FailLine(file, line, "unknown item '%s'", kind.c_str());
        }
        // Items stay in script order, which is also the painting order, so a background has to
        // come before whatever should show on top of it.
        s.items.push_back(it);
    }
    if (s.name.empty()) return QVDATA_Fail(file, "no movie line");
    return true;
}

// The music bed: plucked chord tones, a beat each, with a soft pad under them.
std::vector<int16_t> music(const Script &s, int frames) {
    // The length follows the frame count rather than the script's seconds, so sound and pictures
    // end together: 45 frames give 66150 samples.
    const size_t n = static_cast<size_t>(frames) * (RATE / FPS);
    std::vector<double> mix(n, 0.0);
    const double beat = 60.0 / s.bpm;
    // The extra beat covers a last one that is cut short. A beat starting beyond the end adds
    // nothing, as the inner loop never runs.
    const int beats = static_cast<int>(static_cast<double>(n) / RATE / beat) + 1;
    for (int k = 0; k < beats; k++) {
        const int note = s.notes[static_cast<size_t>(k) % s.notes.size()];
        // MIDI note 69 is A at 440 Hz and each 12 notes double the pitch, so 57 gives 220 Hz.
        const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const size_t start = static_cast<size_t>(k * beat * RATE);
        // A note rings for 1.5 seconds whatever the tempo, so neighbours overlap. At 100 bpm a
        // beat is 0.6 seconds and up to three notes sound at once.
        for (size_t i = start; i < n && i < start + static_cast<size_t>(RATE * 1.5); i++) {
            const double t = static_cast<double>(i - start) / RATE;
            // The level rises over the first 5 ms to avoid a click and then decays. By the cut at
            // 1.5 seconds only about 1% is left, so the end is not heard as a step.
            const double env = std::exp(-3.0 * t) * std::min(1.0, t * 200);
            mix[i] += env * (0.5 * std::sin(2 * M_PI * f * t) + 0.2 * std::sin(4 * M_PI * f * t) +
                             0.1 * std::sin(6 * M_PI * f * t));
        }
    }
    // The pad: the first note an octave down, all the way.
    const double pf = 440.0 * std::pow(2.0, (s.notes[0] - 81) / 12.0);
    for (size_t i = 0; i < n; i++) {
        const double t = static_cast<double>(i) / RATE;
        // The pad fades over half a second at each end. A movie shorter than a second never brings
        // it to full level.
        const double fade = std::min({1.0, t / 0.5, (static_cast<double>(n - i) / RATE) / 0.5});
        mix[i] += 0.15 * fade * std::sin(2 * M_PI * pf * t) * (0.8 + 0.2 * std::sin(t * 1.3));
    }
    // Overlapping notes can add up to more than one, so the mix is clamped before it is narrowed
    // to 16 bits. Otherwise loud moments would wrap round to the opposite sign.
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; i++)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * 9000.0, -32000.0, 32000.0)));
    return out;
}

// Opens each font file once and keeps it for later frames and movies. It owns raw handles that its
// destructor releases, so pass it by reference, as Drawer does. A copy would release them twice.
class Faces {
  public:
    ~Faces() {
        // Faces go before the library, because letting go of a cairo face can run FT_Done_Face,
        // which needs the library still alive.
        for (auto &f : faces) cairo_font_face_destroy(f.second);
        if (lib) FT_Done_FreeType(lib);
    }
    // The returned face is borrowed, and callers must not destroy it. Null means the library or
    // the file could not be opened. Failures are not remembered, so a later call tries again.
    cairo_font_face_t *get(const std::string &file) {
        auto it = faces.find(file);
        if (it != faces.end()) return it->second;
        if (!lib && FT_Init_FreeType(&lib) != 0) return nullptr;
        FT_Face ft = nullptr;
        // A script names a bare file in the font folder, and a name with a slash is treated like a
        // missing font.
        if (file.find('/') != std::string::npos ||
            FT_New_Face(lib, (fs::path(QVDATA_DEJAVUFOLDER) / file).c_str(), 0, &ft) != 0)
            return nullptr;
        cairo_font_face_t *f = cairo_ft_font_face_create_for_ft_face(ft, 0);
        static const cairo_user_data_key_t key{};
        // Cairo does not take over the FT_Face it is given, so it is attached as user data and
        // freed along with the cairo face. The key is static because cairo tells keys apart by
        // their address.
        cairo_font_face_set_user_data(f, &key, ft, [](void *p) { FT_Done_Face(static_cast<FT_Face>(p)); });
        faces[file] = f;
        return f;
    }

  private:
    FT_Library lib = nullptr;
    std::map<std::string, cairo_font_face_t *> faces;
};

void settext(cairo_t *cr, cairo_font_face_t *face, double size) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
}

// Centres the inked box, not the baseline or the advance. With width 100 and bearing 2 at x = 160
// the pen starts at 108 and the ink spans 110 to 210. Words with descenders therefore get a
// slightly higher baseline.
void centred(cairo_t *cr, double x, double y, const std::string &s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, s.c_str());
}

double fadeof(const Item &it, double t) {
    return std::clamp(std::min(t - it.t0, it.t1 - t) / 0.4, 0.0, 1.0);
}

// Holds only references, so the lists, the sound and the faces must outlive it. buildmovie makes
// one for each movie.
struct Drawer {
    const std::vector<Club> &clubs;
    const std::vector<Park> &parks;
    const std::vector<int16_t> &sound;
    Faces &faces;

    // Paints one item over what is already on the surface. It returns false only when a font is
    // missing, which buildmovie relies on for its message. The bold face is fetched for each item,
    // whether or not that kind shows text.
    bool draw(cairo_t *cr, const Item &it, double t) {
        const double u = (t - it.t0) / (it.t1 - it.t0); // 0..1 through the item
        const double a = fadeof(it, t);
        cairo_font_face_t *sans = faces.get("DejaVuSans-Bold.ttf");
        if (!sans) return false;
        if (it.kind == "background") {
            // The gradient covers the whole picture and ignores the fade, so a background appears
            // and goes at once and hides anything painted before it.
            cairo_pattern_t *p = cairo_pattern_create_linear(0, 0, 0, H);
            cairo_pattern_add_color_stop_rgb(p, 0, it.a.r, it.a.g, it.a.b);
            cairo_pattern_add_color_stop_rgb(p, 1, it.b.r, it.b.g, it.b.b);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        } else if (it.kind == "text") {
            cairo_font_face_t *f = faces.get(it.face);
            if (!f) return false;
            settext(cr, f, it.size);
            cairo_set_source_rgba(cr, it.a.r, it.a.g, it.a.b, a);
            centred(cr, it.x, it.y, it.text);
        } else if (it.kind == "clubs" || it.kind == "parks") {
            std::vector<std::pair<std::string, const Club *>> rows;
            if (it.kind == "clubs") {
                for (const Club &c : clubs)
                    if (c.league == it.league) rows.push_back({c.city + " " + c.nickname, &c});
            } else {
                // The range is cut off at the end of the list, so a script asking for more parks
                // than remain gets a shorter grid.
                for (size_t i = static_cast<size_t>(it.league);
                     i < parks.size() && i < static_cast<size_t>(it.league + it.size); i++)
                    rows.push_back({parks[i].name, parks[i].club >= 0
                                                       ? &clubs[static_cast<size_t>(parks[i].club)]
                                                       : nullptr});
            }
            // A grid below the heading, its entries appearing one after another.
            const int n = static_cast<int>(rows.size());
            // More than 16 rows take three columns. Fourteen clubs make two columns of seven, with
            // rows capped at 26 pixels. Fuller columns get lower rows so that the grid stays
            // within the picture.
            const int cols = n > 16 ? 3 : 2;
            const int perc = (n + cols - 1) / cols;
            const double colw = (W - 20.0) / cols, rowh = std::min(26.0, (H - 44.0) / perc);
            settext(cr, sans, cols == 3 ? 8.5 : 10);
            for (int i = 0; i < n; i++) {
                // Entry i starts to appear at 0.8 * i / n of the way through and takes another
                // 0.02. Of 14 entries, number 7 starts at 0.4. The last part of the item shows the
                // whole grid.
                const double show = std::clamp((u - 0.8 * i / n) / 0.02, 0.0, 1.0) * a;
                if (show <= 0) continue;
                // Entries run down a column before starting the next. With seven to a column,
                // entry 9 lands in column 1, row 2.
                const double x = 10 + (i / perc) * colw, y = 40 + (i % perc) * rowh;
                const Club *c = rows[static_cast<size_t>(i)].second;
                const Colour bg = c ? c->first : Colour{0.2, 0.2, 0.2};
                const Colour fg = c ? c->second : Colour{0.9, 0.9, 0.9};
                cairo_set_source_rgba(cr, bg.r, bg.g, bg.b, show);
                cairo_rectangle(cr, x + 2, y, colw - 4, rowh - 3);
                cairo_fill(cr);
                cairo_set_source_rgba(cr, fg.r, fg.g, fg.b, show);
                centred(cr, x + colw / 2, y + (rowh - 3) / 2, rows[static_cast<size_t>(i)].first);
            }
        } else if (it.kind == "field") {
            // The diamond seen from behind home plate: ground points (x across, z out)
            // projected with the horizon at a third of the height.
            auto project = [](double x, double z, double h, double &sx, double &sy) {
                // The eye is 60 behind home plate and 12 above the ground, so a point at height 12
                // falls on the horizon at y = 80, and home plate itself at y = 132. z must stay
                // above -60 or the division fails or flips, and the nearest point used is -50.
                const double d = z + 60;
                sx = W / 2.0 + x * 260 / d;
                sy = H / 3.0 + (12 - h) * 260 / d;
            };
            cairo_set_source_rgba(cr, 0.18, 0.45, 0.2, a);
            double x, y;
            // The grass is a four-cornered shape whose near corners project far outside the
            // picture. Cairo clips them, so the green reaches the bottom edge.
            project(-400, 420, 0, x, y);
            cairo_move_to(cr, x, y);
            for (auto [px, pz] : {std::pair{400.0, 420.0}, {400.0, -50.0}, {-400.0, -50.0}}) {
                project(px, pz, 0, x, y);
                cairo_line_to(cr, x, y);
            }
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0.6, 0.42, 0.25, a);
            // A square of side 90 standing on its corner: 63.6 is 90 / √2 and 127.3 is 90 * √2.
            const double bases[4][2] = {{0, 0}, {63.6, 63.6}, {0, 127.3}, {-63.6, 63.6}};
            project(bases[0][0], bases[0][1], 0, x, y);
            cairo_move_to(cr, x, y);
            for (int i = 1; i < 4; i++) {
                project(bases[i][0], bases[i][1], 0, x, y);
                cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, a);
            cairo_set_line_width(cr, 1.5);
            // The foul lines follow x = ±z, and so run through first and third base.
            for (int side : {-1, 1}) {
                project(0, 0, 0, x, y);
                cairo_move_to(cr, x, y);
                project(side * 280, 280, 0, x, y);
                cairo_line_to(cr, x, y);
                cairo_stroke(cr);
            }
            // The ball: hit from home plate to deep left centre, its shadow on the grass.
            const double p = std::clamp(u * 1.3, 0.0, 1.0);
            // The height is a parabola from 3 up to 113 at p = 0.5 and back to 3. p reaches 1
            // about 77% of the way through the item, and the ball then rests where it came down.
            const double bx = -120 * p, bz = 360 * p, bh = 3 + 110 * 4 * p * (1 - p);
            // The shadow is the same point projected at height zero. It is painted first so that
            // the ball covers it where the two meet.
            project(bx, bz, 0, x, y);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35 * a);
            cairo_arc(cr, x, y, 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
            project(bx, bz, bh, x, y);
            cairo_set_source_rgba(cr, 1, 1, 1, a);
            // The radius shrinks with distance from 5 pixels at the plate, and stays at 1.5 from
            // about 140 out so that the ball can still be seen.
            cairo_arc(cr, x, y, std::max(1.5, 5.0 * 60 / (bz + 60)), 0, 2 * M_PI);
            cairo_fill(cr);
        } else if (it.kind == "meter") {
            // Eight bands of the music's level over the last frame's samples.
            const size_t per = RATE / FPS;
            // t lies in the middle of a frame, so rounding down gives that frame's own number.
            // Frame 10 has t = 0.7 and starts at sample 14700, the sound that belongs to that
            // picture.
            const size_t at = static_cast<size_t>(t * FPS) * per;
            for (int band = 0; band < 8; band++) {
                // The bands are eight successive slices of time, 183 samples each, not ranges of
                // pitch. The six samples left over wrap round to band 0.
                double sum = 0;
                for (size_t i = 0; i < per; i++) {
                    const size_t k = at + i;
                    if (k < sound.size() && (i / (per / 8)) % 8 == static_cast<size_t>(band)) {
                        const double v = sound[k] / 32768.0;
                        sum += v * v;
                    }
                }
                // This is the slice's root mean square, raised by 3.5 so that ordinary music fills
                // the meter, and capped at full. A level of 0.5 lights 6 of the 12 segments.
                const double level = std::min(1.0, std::sqrt(sum / (per / 8.0)) * 3.5);
                const int segs = static_cast<int>(level * 12);
                for (int sgm = 0; sgm < 12; sgm++) {
                    const double hue = sgm / 11.0;
                    // Unlit segments are painted dimly rather than left out, so the whole meter
                    // stays visible in silence.
                    const double lit = sgm < segs ? 1.0 : 0.15;
                    cairo_set_source_rgba(cr, lit * (0.2 + 0.8 * hue), lit * (0.9 - 0.6 * hue),
                                          lit * 0.2, a);
                    cairo_rectangle(cr, 48 + band * 30, 200 - sgm * 13, 24, 10);
                    cairo_fill(cr);
                }
            }
        } else if (it.kind == "figure") {
            // A pitcher's delivery: wind-up, leg lift, stride and release, as a figure of
            // lines turning about the hips.
            const double ph = std::fmod(u * 2, 1.0); // two deliveries
            // The phases overlap to make one movement: the leg rises and falls by ph = 0.4, the
            // stride runs from 0.35 to 0.65 and the arm from 0.45 to 0.75.
            const double lift = std::sin(std::clamp(ph / 0.4, 0.0, 1.0) * M_PI);
            const double stride = std::clamp((ph - 0.35) / 0.3, 0.0, 1.0);
            const double arm = std::clamp((ph - 0.45) / 0.3, 0.0, 1.0);
            const double hx = 150 + 40 * stride, hy = 150;
            cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, a);
            cairo_set_line_width(cr, 6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            auto line = [&](double x0, double y0, double x1, double y1) {
                cairo_move_to(cr, x0, y0);
                cairo_line_to(cr, x1, y1);
                cairo_stroke(cr);
            };
            const double sx = hx + 10 * stride, sy = hy - 50 + 10 * stride; // shoulders
            line(hx, hy, sx, sy);
            cairo_arc(cr, sx + 3, sy - 14, 10, 0, 2 * M_PI);
            cairo_fill(cr);
            // The pivot foot stays at a fixed point while the hips move from 150 to 190, so this
            // leg stretches and slants as the figure strides.
            line(hx, hy, 130, 200);                                     // pivot leg
            line(hx, hy, hx + 20 + 40 * stride - 10 * lift, hy + 50 - 45 * lift); // lead leg
            // The arm starts behind and slightly below the shoulder at 1.1π, passes overhead and
            // forward, and ends pointing straight down at -0.5π.
            const double ang = M_PI * (1.1 - 1.6 * arm);
            line(sx, sy, sx + 45 * std::cos(ang), sy - 45 * std::sin(ang));     // throwing arm
            line(sx, sy, sx + 30, sy + 25 - 20 * lift);                          // glove arm
            // The ball appears once the arm has finished, at about ph = 0.75, and crosses 200
            // pixels in the last quarter, leaving the picture on the right before the delivery
            // ends.
            if (arm > 0.99) {
                cairo_set_source_rgba(cr, 1, 1, 1, a);
                cairo_arc(cr, sx + 45 + 200 * (ph - 0.75) * 4, sy + 10, 4, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        }
        return true;
    }
};

// Pictures are drawn and encoded one by one, and each source picture is kept so that the finished
// stream can be decoded and compared with it. Nothing is written until that check has passed.
bool buildmovie(const QVDATA_Context &ctx, const fs::path &file, const std::vector<Club> &clubs,
                const std::vector<Park> &parks, Faces &faces) {
    Script s;
    if (!readscript(file, s)) return false;
    // Rounds to the nearest frame, so 2.5 seconds become 38 frames rather than 37.
    const int frames = static_cast<int>(std::lround(s.seconds * FPS));
    // A movie without music still gets silence of full length, because the check below expects a
    // sound chunk for each picture.
    const std::vector<int16_t> sound =
        s.notes.empty() ? std::vector<int16_t>(static_cast<size_t>(frames) * (RATE / FPS), 0)
                        : music(s, frames);
    Drawer drawer{clubs, parks, sound, faces};
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t *cr = cairo_create(surface);
    MOVIEENC_Options o;
    MOVIEENC_Encoder enc(o);
    std::vector<STREAMWRITE_Chunk> pictures;
    std::vector<std::vector<uint32_t>> sources;
    bool ok = true;
    for (int f = 0; f < frames && ok; f++) {
        // Each picture shows the middle of its frame, so the first is drawn at 1/30 second rather
        // than at 0, where an item starting there would still be fully faded out.
        const double t = (f + 0.5) / FPS;
        // The same surface serves all frames, so it is cleared to black first. Otherwise the
        // previous picture would show through wherever no background covers it.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const Item &it : s.items)
            if (t >= it.t0 && t < it.t1 && !drawer.draw(cr, it, t)) ok = false;
        // Cairo may hold back drawing, so the surface must be flushed before its memory is read
        // directly.
        cairo_surface_flush(surface);
        const auto *px = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(surface));
        // Cairo gives the stride in bytes and may pad rows, so rows are stepped by this pixel
        // count and not by W.
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        // The top byte of an RGB24 pixel is undefined in cairo, so it is masked off while copying
        // into a tightly packed picture.
        MOVIEENC_Picture pic(static_cast<size_t>(W) * H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                pic[static_cast<size_t>(y) * W + x] = px[static_cast<size_t>(y) * stride + x] & 0xFFFFFF;
        sources.push_back(MOVIEENC_ToYuv(pic, W, H));
        pictures.push_back(enc.Encode(sources.back()));
    }
    // Released before the first return after the loop, so the failing paths below do not leak
    // them.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok) return QVDATA_Fail(file, "a font face of the script is missing");
    std::vector<STREAMWRITE_Chunk> chunks;
    std::string error;
    if (!MOVIEENC_Interleave(pictures, sound, RATE, FPS, LEAD, chunks, error))
        return QVDATA_Fail(file, "%s", error.c_str());
    const fs::path out = ctx.folder[INSTALL_INTRO] / s.name;
    // The check runs on bytes built in memory from the same chunks, so a movie that decodes badly
    // never replaces one already on disk.
    const std::string bytes = ASTREAM_Bytes(chunks);
    MOVIEENC_Check found;
    if (!MOVIEENC_CheckFile(bytes, &sources, MINPSNR, found, error))
        return QVDATA_Fail(out, "%s", error.c_str());
    // Comparing both counts with the frames drawn catches a stream that decodes well but has lost
    // or gained a picture or a sound chunk.
    if (found.frames != frames || found.sound != frames)
        return QVDATA_Fail(out, "%d frames and %d sound chunks for %d pictures", found.frames,
                           found.sound, frames);
    if (!STREAMWRITE_Write(out, chunks)) return false;
    std::printf("  %d frames, %d key, %zu bytes, worst frame %.1f dB\n", found.frames, found.keys,
                bytes.size(), found.minpsnr);
    // Reported only after the write has succeeded, so a failed movie is never recorded as made.
    QVDATA_Made(ctx, out);
    return true;
}

} // namespace

// Stops at the first script that fails, and movies finished before it stay on disk. The league
// data is read once and shared by all of them.
bool QVDATA_BuildMovies(const QVDATA_Context &ctx) {
    const fs::path dir = ctx.source / "movies";
    std::vector<fs::path> scripts;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".txt") scripts.push_back(e.path());
    // A directory is listed in no set order, so sorting keeps the build order and its output the
    // same from run to run.
    std::sort(scripts.begin(), scripts.end());
    if (scripts.empty()) return QVDATA_Fail(dir, "no movie scripts");
    std::vector<Club> clubs;
    std::vector<Park> parks;
    if (!readleague(ctx.source, clubs, parks)) return false;
    // One set of faces serves all the movies, so a font used by several scripts is opened only
    // once.
    Faces faces;
    for (const fs::path &file : scripts)
        if (!buildmovie(ctx, file, clubs, parks, faces)) return false;
    return true;
}
