// The layout checker.
#include "laycheck.h"
#include "layouts.h"

#include "fatal.h"
#include "font.h"
#include "mem.h"
#include "shape.h"

#include <algorithm>
#include <cstring>
#include <tuple>

// Proves that a layout's generated text, in each of its languages, reads back as the source nodes
// it came from, and that those nodes can be shown as the code expects. LAYCHECK_Check runs the
// passes in a fixed order: text lines and parse, geometry, question order, resources, then
// manifests. The later passes need what the earlier ones record: the comparison fills the map from
// parsed to source nodes, and the resource walk fills the map from Text nodes to fonts. A failed
// check throws a Fault, which ends the run and becomes the caller's error string. The two readers
// at the top turn bank and font bytes into the picture names, glyphs and advances the checks
// consult.
int LAYCHECK_Font::width(const std::string &line) const {
    int w = 0;
    for (unsigned char c : line) w += advance[c];
    return w;
}

// Clears the bank first, then takes one name for each shape. A count of zero or less, or an entry
// whose index cannot be read, gives false, and the bank then holds just the names gathered so far,
// so a caller must not use it.
bool LAYCHECK_ReadBank(const std::string &bytes, LAYCHECK_Bank &bank) {
    bank = LAYCHECK_Bank{};
    const auto size = int32_t(bytes.size());
    const int count = getshapecountin(bytes.data(), size);
    if (count <= 0) return false;
    for (int i = 0; i < count; i++) {
        if (!getshapeindexin(bytes.data(), size, uint32_t(i))) return false;
        uint32_t word = 0;
        getshapeentrynamein(bytes.data(), size, uint32_t(i), &word);
        // The name is packed in a 32-bit word with its first character in the low byte, and zero
        // bytes are dropped. The word 0x00333231 yields "123": 0x31, 0x32 and 0x33 are appended
        // and the zero top byte is skipped.
        std::string name;
        for (int k = 0; k < 4; k++) {
            const char c = char((word >> (8 * k)) & 0xFF);
            if (c) name += c;
        }
        bank.names.push_back(name);
    }
    return true;
}

// Goes through the font module's current font: it selects the font in the bytes, asks for its
// height and looks up its glyphs. It therefore changes state outside the result, and the caller's
// own font selection is not kept.
bool LAYCHECK_ReadFont(const std::string &bytes, LAYCHECK_Font &font) {
    font = LAYCHECK_Font{};
    initfontdraw();
    if (setfontin(bytes.data(), int32_t(bytes.size())) != 1) return false;
    font.height = getfontheight();
    // Code 0 is not looked up. A code with no glyph keeps the values of the reset font, which is
    // how fits() later finds characters a font lacks.
    for (int c = 1; c < 256; c++)
        if (const FONTGLYPH *g = lookupglyph(uint32_t(c))) {
            font.present[size_t(c)] = true;
            font.advance[size_t(c)] = g->advance;
        }
    // Leaves the system font current, so that later font calls do not work on a font read from
    // bytes the caller owns.
    setfont(systemfont());
    return true;
}

namespace {

// Carries a message from any depth of the recursive walks straight to the catch in LAYCHECK_Check,
// so the walks need no result to pass upward.
struct Fault {
    std::string what;
};
// Being noreturn matters: callers use a pointer right after testing it here, and functions such as
// bank() end in a failure without a return value.
[[noreturn]] void fail(const std::string &what) { throw Fault{what}; }

// The order is part of the rule, since faces() matches a button's children to these names by
// position.
const char *const faceNames[4] = {"BTN_NORMAL", "BTN_PRESSED", "BTN_HIGHLIGHT", "BTN_DISABLE"};

// Changes ASCII letters alone, independent of locale. Resource names are lowered before a lookup,
// so the keys of the resource maps must be in lower case to be found.
std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The lines of a text as drawn: a backslash and an n break it.
std::vector<std::string> textlines(const std::string &t) {
    // Starts with one empty line, so an empty text counts as one line and a break at the very end
    // adds an empty last line. Both take up height in fits().
    std::vector<std::string> out(1);
    for (size_t i = 0; i < t.size(); i++) {
        // The break is two characters in the text, so the extra step skips the n. A backslash that
        // ends the text, or stands before another character, is kept as an ordinary character.
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
            out.emplace_back();
            i++;
        } else {
            out.back() += t[i];
        }
    }
    return out;
}

// The state of one check. LAYCHECK_Check fills it by position in a braced list, so a member added,
// removed or moved here must be matched there.
struct Checker {
    const LAY_Layout &layout;
    const LAYCHECK_Resources &res;
    LAYCHECK_Report &report;
    std::map<const FELAYOUTSTRUCT *, const LAY_Node *> source; // parsed node -> source node
    // These run over the whole layout, across its screens and overlays, for the limit at the end
    // of the check. The totals in Scope serve a different purpose and start anew for each scope.
    int shapeLines = 0, fontLines = 0;

    // Names a node for an error message. LoadShape and LoadFont lines are told apart by their
    // file, other nodes by their name.
    static std::string label(const LAY_Node &n) {
        const bool resource = n.kind == FE_LOADSHAPE || n.kind == FE_LOADFONT;
        return n.where + ": " + FE_keywords[n.kind].keyword + " " +
               (resource         ? n.file
                : n.name.empty() ? std::string("(no name)")
                                 : n.name);
    }
    [[noreturn]] static void bad(const LAY_Node &n, const std::string &what) {
        fail(label(n) + ": " + what);
    }

    // ---- Grammar: the text as lines, then the parse against the source ----
    void lines(const std::string &text, const std::string &file) {
        int line = 1;
        size_t start = 0;
        std::string last;
        while (start < text.size()) {
            const size_t lf = text.find('\n', start);
            const std::string where = file + " line " + std::to_string(line);
            if (lf == std::string::npos) fail(where + ": the last line has no CR LF");
            // The test for lf == start comes first because a line feed at the very start of the
            // text has no character before it to look at.
            if (lf == start || text[lf - 1] != '\r') fail(where + ": a line does not end in CR LF");
            // The length leaves out the CR: for "AB" with its CR LF at the start of the text, lf
            // is 3 and 3 - 1 - 0 gives the two letters.
            const std::string l = text.substr(start, lf - 1 - start);
            if (l.find('\r') != std::string::npos) fail(where + ": a CR inside a line");
            // Catches an empty line as well as one of spaces, as neither has a character that is
            // not a space.
            if (l.find_first_not_of(' ') == std::string::npos) fail(where + ": a blank line");
            if (l.find('\t') != std::string::npos) fail(where + ": a tab");
            last = l;
            start = lf + 1;
            line++;
        }
        // An empty text never enters the loop, so last is still empty and the text fails here.
        if (last != "END") fail(file + ": the layout does not end with END");
    }

    // Maps a field id to its parsed member, widened to 64 bits so that signed and unsigned members
    // compare by value. An id without a case reads as 0, so a numeric field added to the keyword
    // tables needs a case here, or same() would compare its source value with 0.
    static int64_t parsednumber(const FELAYOUTSTRUCT &p, FE_FieldId id) {
        switch (id) {
            case FE_F_VALUE: return p.value;
            case FE_F_X: return p.x;
            case FE_F_Y: return p.y;
            case FE_F_W: return p.w;
            case FE_F_H: return p.h;
            case FE_F_FOCUSABLE: return p.focusable;
            case FE_F_SLIDEIN: return p.slideIn;
            case FE_F_BANK: return p.bank;
            case FE_F_TRANSPARENT: return p.transparent;
            case FE_F_TRANSLUCENCY: return p.translucency;
            case FE_F_COUNT: return p.count;
            case FE_F_FILLED: return p.filled;
            case FE_F_COLOUR: return p.colour;
            case FE_F_OUTLINED: return p.outlined;
            case FE_F_OUTLINEROWS: return p.outlineRows;
            case FE_F_OUTLINECOLS: return p.outlineCols;
            case FE_F_OUTLINECOLOUR: return p.outlineColour;
            case FE_F_HEADERFONT: return p.headerFont;
            case FE_F_GRIDHEADERROWS: return p.gridHeaderRows;
            case FE_F_GRIDHEADERCOLS: return p.gridHeaderCols;
            case FE_F_HEADERFILL: return p.headerFill;
            case FE_F_HEADERCOLOUR: return p.headerColour;
            case FE_F_BODYFONT: return p.bodyFont;
            case FE_F_GRIDROWS: return p.gridRows;
            case FE_F_GRIDCOLS: return p.gridCols;
            case FE_F_EVENROWFILL: return p.evenRowFill;
            case FE_F_EVENROWCOLOUR: return p.evenRowColour;
            case FE_F_ODDROWFILL: return p.oddRowFill;
            case FE_F_ODDROWCOLOUR: return p.oddRowColour;
            case FE_F_HIGHLIGHTCOLOUR: return p.highlightColour;
            case FE_F_HIGHLIGHTCOLOUR2: return p.highlightColour2;
            case FE_F_TEXTDX: return p.textDx;
            case FE_F_TEXTDY: return p.textDy;
            case FE_F_FONT: return p.font;
            case FE_F_JUSTIFY: return p.justify;
            case FE_F_EDITABLE: return p.editable;
            case FE_F_FONTARGB: return p.fontArgb;
            default: return 0;
        }
    }

    // Narrows the source's 32-bit number to the width and sign of its field before the comparison.
    // A source value of 255 becomes -1 for the font field, where a negative number means no font,
    // but stays 255 for other byte fields. A colour with all bits set becomes 4294967295 and not
    // -1.
    static int64_t sourcenumber(const LAY_Node &n, const FE_FieldDef &f) {
        const int32_t v = n.number[f.id];
        switch (f.type) {
            case FE_FIELD_INT16: return int16_t(v);
            case FE_FIELD_BYTE: return f.id == FE_F_FONT ? int8_t(v) : uint8_t(v);
            case FE_FIELD_COLOUR: return uint32_t(v);
            default: return v;
        }
    }

    // The parsed run p against the source run s, field by field. line counts the layout
    // text's lines in pre-order (one a node).
    void same(const FELAYOUTSTRUCT *p, const std::vector<LAY_Node> &s, int language,
              const std::string &file, int &line) {
        for (const LAY_Node &n : s) {
            // The counter is passed by reference through the recursion, so a node's children take
            // the numbers after it and its next sibling goes on from the last descendant.
            line++;
            const std::string at = file + " line " + std::to_string(line) + " (" + label(n) + ")";
            if (!p) fail(at + ": the parser did not reach this line");
            if (p->kind != n.kind) fail(at + ": read back as another kind");
            const FE_KeywordDef &def = FE_keywords[n.kind];
            for (int k = 0; k < def.fieldCount; k++) {
                const FE_FieldDef &f = def.fields[k];
                bool ok = true;
                switch (f.type) {
                    case FE_FIELD_TOKEN:
                        // The same choice by field id is made on both sides, so a token is
                        // compared with its counterpart; an id that is neither name nor link is
                        // taken as the file.
                        ok = (f.id == FE_F_NAME   ? n.name
                              : f.id == FE_F_LINK ? n.link
                                                  : n.file) == (f.id == FE_F_NAME   ? p->name
                                                                : f.id == FE_F_LINK ? p->link
                                                                                    : p->file);
                        break;
                    case FE_FIELD_NAME: ok = n.shapeName == p->shapeName; break;
                    case FE_FIELD_TEXT: ok = n.text[language] == p->textBuf; break;
                    default: ok = sourcenumber(n, f) == parsednumber(*p, f.id); break;
                }
                if (!ok) fail(at + ": field " + f.word + " reads back differently");
            }
            // The flags are no field of the text. They are worked out again from the parsed name
            // and focusable value and must agree with what the parser stored.
            if (p->navFlags != FE_NavFlagsFor(p->name, p->focusable))
                fail(at + ": navigation flags differ");
            // One language is enough, because the manifests are checked against the first
            // language's tree alone. Nodes of the second tree have no entry, and sourceof() must
            // not be called with them.
            if (language == 0) source[p] = &n;
            same(p->child, n.children, language, file, line);
            if (n.children.empty() && p->child) fail(at + ": read back with children it has not");
            p = p->sibling;
        }
        // Whatever is left of the parsed run after the source run has ended is a node too many.
        if (p)
            fail(file + " line " + std::to_string(line + 1) + ": a node the source does not have");
    }

    // ---- Manifests ----
    const LAY_Node &sourceof(const FELAYOUTSTRUCT *p) { return *source.at(p); }

    // Looks at direct children and not deeper. A null parent or a missing name gives null.
    static const FELAYOUTSTRUCT *childnamed(const FELAYOUTSTRUCT *n, const char *name) {
        for (const FELAYOUTSTRUCT *c = n ? n->child : nullptr; c; c = c->sibling)
            if (std::strcmp(c->name, name) == 0) return c;
        return nullptr;
    }

    // A button must have exactly the four faces in the order of faceNames. Their position counts,
    // so a right set of names in another order fails too.
    void faces(const FELAYOUTSTRUCT *b) {
        const LAY_Node &n = sourceof(b);
        if (b->kind != FE_BUTTON) bad(n, "is not a Button");
        const FELAYOUTSTRUCT *c = b->child;
        for (int k = 0; k < 4; k++, c = c ? c->sibling : nullptr) {
            if (!c || std::strcmp(c->name, faceNames[k]) != 0)
                bad(n, std::string("face ") + std::to_string(k + 1) + " is not " + faceNames[k]);
            // A value of -1 marks a face that is hidden at the start. For k = 0 the value must
            // differ from -1, and for k = 1 to 3 it must be -1; either mistake makes the two sides
            // unequal.
            if ((c->value == -1) != (k != 0))
                bad(n, "exactly its first face, BTN_NORMAL, is shown at the start");
        }
        if (c) bad(n, "has more children than its four faces");
    }

    // Checks that each name the code looks up exists in the parsed tree with the kind, count and
    // make-up the entry asks for. It needs source filled by same(), and texts filled by refs() for
    // the entries that give a longest text.
    void manifest(FELAYOUTSTRUCT *root, const FE_Manifest &m) {
        for (int i = 0; i < m.count; i++) {
            const FE_ManifestEntry &e = m.entries[i];
            const bool pattern = std::strstr(e.name, "%d") != nullptr;
            // A name with %d stands for a run of nodes, both ends included: first 1 and last 3
            // look up three nodes. A plain name is looked up once, which leaves first and last
            // free to number the buttons of a radio group.
            const int first = pattern ? e.first : 0, last = pattern ? e.last : 0;
            for (int k = first; k <= last; k++) {
                char name[64];
                FE_ManifestName(e, k, name, int(sizeof name));
                report.names++;
                FELAYOUTSTRUCT *p = FE_FindManifestNode(root, e, k);
                if (!p)
                    fail(layout.name + ": manifest " + m.name + " names " + name +
                         ", which the layout lacks");
                const LAY_Node &n = sourceof(p);
                // A negative kind or count in an entry means that it is not checked.
                if (e.kind >= 0 && p->kind != e.kind)
                    bad(n, std::string("manifest ") + m.name + " wants a " +
                               FE_keywords[e.kind].keyword);
                if (e.count >= 0 && p->count != e.count)
                    bad(n, "count " + std::to_string(p->count) + ", the code expects " +
                               std::to_string(e.count));
                composite(root, p, e);
                if (e.frames > 0) frames(p, e.frames);
                if (e.longest) longest(p, e.longest);
            }
        }
    }

    // Tests the parts that belong to a node of a composite kind. The entry's parts array has a
    // different meaning for each: the expected link of a scroll bar, the two buttons and text of a
    // spinner, the name of the radio buttons, or the buttons of a dialog.
    void composite(FELAYOUTSTRUCT *root, const FELAYOUTSTRUCT *p, const FE_ManifestEntry &e) {
        const LAY_Node &n = sourceof(p);
        switch (e.composite) {
            case FE_PLAIN: return;
            case FE_BUTTONFACES: faces(p); return;
            case FE_SCROLLBAR: {
                if (p->kind != FE_HORZSB && p->kind != FE_VERTSB) bad(n, "is not a scroll bar");
                const bool horz = p->kind == FE_HORZSB;
                const char *parts[4] = {"SB_BAR", "SB_SLIDER", horz ? "SB_LEFT" : "SB_UP",
                                        horz ? "SB_RIGHT" : "SB_DOWN"};
                // The track and the slider just have to exist, while the two arrows, at k = 2 and
                // 3, must be full buttons with their four faces.
                for (int k = 0; k < 4; k++) {
                    const FELAYOUTSTRUCT *c = childnamed(p, parts[k]);
                    if (!c) bad(n, std::string("has no child ") + parts[k]);
                    if (k >= 2) faces(c);
                }
                const FELAYOUTSTRUCT *bar = childnamed(p, "SB_BAR");
                const FELAYOUTSTRUCT *slider = childnamed(p, "SB_SLIDER");
                // Compared along the direction of travel: widths for a horizontal bar, heights for
                // a vertical one. Equal lengths pass.
                if ((horz ? slider->w > bar->w : slider->h > bar->h))
                    bad(n, "its slider is longer than its track");
                if (e.parts[0] && std::strcmp(p->link, e.parts[0]) != 0)
                    bad(n, std::string("links '") + p->link + "', the code expects " + e.parts[0]);
                if (p->link[0]) {
                    // A throwaway entry with no demands but the name lets the common lookup be
                    // used. The search starts at the root, as the linked list need not lie below
                    // the scroll bar.
                    const FE_ManifestEntry target{p->link, -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr};
                    const FELAYOUTSTRUCT *t = FE_FindManifestNode(root, target);
                    if (!t || (t->kind != FE_SHAPELIST && t->kind != FE_DATAGRID))
                        bad(n, std::string("links '") + p->link +
                                   "', which is no ShapeList or DataGrid");
                }
                return;
            }
            case FE_SPINNER:
                // The first two parts are buttons and the third is the Text that shows the value.
                // All three are required, so a part name left null in the manifest is reported as
                // "?".
                for (int k = 0; k < 3; k++) {
                    const FE_ManifestEntry part{e.parts[k], -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr};
                    const FELAYOUTSTRUCT *c =
                        e.parts[k] ? FE_FindManifestNode(p->child, part) : nullptr;
                    if (!c)
                        bad(n,
                            std::string("has no spinner part ") + (e.parts[k] ? e.parts[k] : "?"));
                    if (k < 2)
                        faces(c);
                    else if (c->kind != FE_TEXT)
                        bad(n, std::string("its spinner text ") + e.parts[k] + " is not a Text");
                    report.names++;
                }
                return;
            case FE_RADIOGROUP:
                // Here first and last number the buttons, both included, and parts[0] is the name
                // they share. Numbers 0 to 9 make ten buttons, the most the limit below allows.
                for (int k = e.first; k <= e.last; k++) {
                    const FE_ManifestEntry part{e.parts[0], -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr};
                    const FELAYOUTSTRUCT *c = FE_FindManifestNode(p->child, part, k);
                    char name[64];
                    if (!c)
                        bad(n, std::string("has no radio button ") +
                                   FE_ManifestName(part, k, name, 64));
                    faces(c);
                    report.names++;
                }
                if (e.last - e.first + 1 > 10) bad(n, "a radio group has at most 10 buttons");
                return;
            case FE_DIALOG:
                if (p->kind != FE_OVERLAY) bad(n, "a dialog is an Overlay");
                if (p->value != -1) bad(n, "a dialog is hidden until it is asked");
                for (int k = 0; k < 3; k++) {
                    // Unlike a spinner, a dialog may have fewer than three buttons; a null part is
                    // passed over.
                    if (!e.parts[k]) continue;
                    const FE_ManifestEntry part{e.parts[k], -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr};
                    const FELAYOUTSTRUCT *c = FE_FindManifestNode(p->child, part);
                    if (!c) bad(n, std::string("has no button ") + e.parts[k]);
                    faces(c);
                    report.names++;
                }
                return;
        }
    }

    // ---- Resources ----
    struct Scope {
        // The totals are filled by count() before the walk, while these lists grow during it. With
        // both, fontof() and refs() can tell a number that no line of the scope has from one whose
        // line comes later.
        std::vector<std::string> shapeFiles, fontFiles; // by ordinal, as far as walked
        int shapeTotal = 0, fontTotal = 0;              // the scope's lines
    };
    // Counts a scope's LoadShape and LoadFont lines; nested overlays are scopes of their own.
    static void count(const std::vector<LAY_Node> &run, Scope &scope) {
        for (const LAY_Node &n : run) {
            if (n.kind == FE_LOADSHAPE) scope.shapeTotal++;
            if (n.kind == FE_LOADFONT) scope.fontTotal++;
            if (n.kind != FE_OVERLAY) count(n.children, scope);
        }
    }

    const LAYCHECK_Bank &bank(const LAY_Node &n, const std::string &file) const {
        const std::string key = lower(file);
        // The archive's own bank wins over a shared one of the same name. A shared bank is
        // accepted just when QVDATA_SHAREDBANKS lists it, even if the resources hold others.
        if (auto it = res.archiveBanks.find(key); it != res.archiveBanks.end()) return it->second;
        for (const char *s : QVDATA_SHAREDBANKS)
            if (key == s)
                if (auto it = res.sharedBanks.find(key); it != res.sharedBanks.end())
                    return it->second;
        bad(n, "the picture file " + file + ".fsh is neither in the archive nor a shared bank");
    }
    const LAYCHECK_Font &font(const LAY_Node &n, const std::string &file) const {
        const std::string key = lower(file);
        if (auto it = res.archiveFonts.find(key); it != res.archiveFonts.end()) return it->second;
        if (auto it = res.sharedFonts.find(key); it != res.sharedFonts.end()) return it->second;
        bad(n, "the font " + file + " is neither in the archive nor a front-end font");
    }

    // Turns a font number into its font. A negative number gives null, meaning no font, and the
    // caller decides whether that is allowed. With three LoadFont lines of which one has been
    // passed, number 3 fails the first test and number 2 passes it but fails the second. A number
    // in active has its file stored already, so the index below is in range.
    const LAYCHECK_Font *fontof(const LAY_Node &n, int ordinal, const Scope &scope,
                                const std::vector<int> &active, const char *field) const {
        if (ordinal < 0) return nullptr;
        if (ordinal >= scope.fontTotal)
            bad(n, std::string(field) + " " + std::to_string(ordinal) +
                       " is not below its screen's or overlay's " +
                       std::to_string(scope.fontTotal) + " LoadFont lines");
        if (std::find(active.begin(), active.end(), ordinal) == active.end())
            bad(n, std::string(field) + " " + std::to_string(ordinal) +
                       " stands before its LoadFont line");
        return &font(n, scope.fontFiles[size_t(ordinal)]);
    }

    // A text in a Text node's box, in the node's font: every glyph there, every line inside.
    void fits(const LAY_Node &n, const std::string &text, const LAYCHECK_Font &f,
              const char *whose) const {
        const std::vector<std::string> parts = textlines(text);
        for (const std::string &l : parts) {
            for (unsigned char c : l)
                if (!f.present[c])
                    bad(n, std::string(whose) + " '" + text + "' has a character (code " +
                               std::to_string(c) + ") its font lacks");
            const int dx =
                n.number[FE_F_TEXTDX] < 0 ? -n.number[FE_F_TEXTDX] : n.number[FE_F_TEXTDX];
            if (f.width(l) + dx > int16_t(n.number[FE_F_W]))
                bad(n, std::string(whose) + " '" + l + "' is " + std::to_string(f.width(l)) +
                           " pixels wide, its box " + std::to_string(int16_t(n.number[FE_F_W])));
        }
        const int h = int16_t(n.number[FE_F_H]);
        // The first line is centred on the box and the others run down from it; the block as a
        // whole is not centred. In a box 40 high with a 16 pixel font and no offset, top is 20 - 8
        // = 12: one line ends at 28 and fits, two end at 44 and fail.
        const int top = int16_t(n.number[FE_F_TEXTDY]) + h / 2 - f.height / 2;
        if (top < 0 || top + int(parts.size()) * f.height > h)
            bad(n, std::string(whose) + " '" + text + "' in " + std::to_string(parts.size()) +
                       " lines of " + std::to_string(f.height) + " pixels does not fit its box's " +
                       std::to_string(h));
    }

    // Node references in one scope: a reference reaches only the LoadShape and LoadFont lines
    // before it among its own and its ancestors' earlier siblings.
    void refs(const std::vector<LAY_Node> &run, Scope &scope, std::vector<int> shapes,
              std::vector<int> fonts) {
        for (const LAY_Node &n : run) {
            switch (n.kind) {
                case FE_LOADSHAPE:
                    // The size before the file is added is the line's ordinal, so these two steps
                    // must stay in this order.
                    shapes.push_back(int(scope.shapeFiles.size()));
                    scope.shapeFiles.push_back(n.file);
                    // Called for its failure alone: a file that cannot be found is reported at its
                    // own line, even if no node uses it.
                    bank(n, n.file);
                    shapeLines++;
                    continue;
                case FE_LOADFONT:
                    fonts.push_back(int(scope.fontFiles.size()));
                    scope.fontFiles.push_back(n.file);
                    font(n, n.file);
                    fontLines++;
                    continue;
                case FE_OVERLAY: {
                    // Numbering starts again inside an overlay. Bank 0 there is its own first
                    // LoadShape line, and nothing loaded outside can be reached.
                    Scope own;
                    count(n.children, own);
                    refs(n.children, own, {}, {});
                    continue;
                }
                default: break;
            }
            if (n.kind == FE_SHAPE || n.kind == FE_SHAPELIST) {
                // A negative bank means the node uses none, and the picture checks are skipped.
                const int b = int16_t(n.number[FE_F_BANK]);
                if (b >= 0) {
                    if (b >= scope.shapeTotal)
                        bad(n, "bank " + std::to_string(b) +
                                   " is not below its screen's or overlay's " +
                                   std::to_string(scope.shapeTotal) + " LoadShape lines");
                    if (std::find(shapes.begin(), shapes.end(), b) == shapes.end())
                        bad(n, "bank " + std::to_string(b) + " stands before its LoadShape line");
                    const std::string &file = scope.shapeFiles[size_t(b)];
                    const LAYCHECK_Bank &k = bank(n, file);
                    // A photograph node ("...PHOTO") or a team's background
                    // ("BACKGROUND...") names no picture: its screen puts a player's
                    // photograph or the team's background there.
                    const bool photo = (n.name.size() > 5 &&
                                        n.name.compare(n.name.size() - 5, 5, "PHOTO") == 0) ||
                                       n.name.rfind("BACKGROUND", 0) == 0;
                    if (n.kind == FE_SHAPE) {
                        if (n.shapeName.empty() && !photo) bad(n, "names no picture");
                        if (!n.shapeName.empty() &&
                            std::find(k.names.begin(), k.names.end(), n.shapeName) == k.names.end())
                            bad(n, "picture " + n.shapeName + " is not in " + file + ".fsh");
                    } else {
                        const int count = int16_t(n.number[FE_F_COUNT]);
                        if (count < 1 || count > int(k.names.size()))
                            bad(n, std::to_string(count) + " frames, and " + file + ".fsh holds " +
                                       std::to_string(k.names.size()));
                        // The value is the frame shown, or -1 for none: with a count of 4, values
                        // -1 to 3 pass.
                        const int v = int16_t(n.number[FE_F_VALUE]);
                        if (v < -1 || v >= count) bad(n, "its value is no frame of it");
                    }
                }
            } else if (n.kind == FE_TEXT) {
                // Read as a signed byte, so 255 in the source is -1 and stands for no font. That
                // is accepted as long as the texts of both languages are empty.
                const auto *f = fontof(n, int8_t(n.number[FE_F_FONT]), scope, fonts, "font");
                for (int lang = 0; lang < LAY_LANGUAGES; lang++) {
                    if (n.text[lang].empty()) continue;
                    if (!f) bad(n, "a text with no font");
                    fits(n, n.text[lang], *f, lang ? "the Spanish text" : "the English text");
                }
                // Stored even when null, so that longest() can report a Text without a font that
                // the code writes into.
                texts[&n] = f;
            } else if (n.kind == FE_DATAGRID) {
                // Header cells need the header font, body cells the body font.
                const bool header = int16_t(n.number[FE_F_GRIDHEADERROWS]) > 0 ||
                                    int16_t(n.number[FE_F_GRIDHEADERCOLS]) > 0;
                const bool body =
                    int16_t(n.number[FE_F_GRIDROWS]) > 0 && int16_t(n.number[FE_F_GRIDCOLS]) > 0;
                for (const auto &[field, id, needed] :
                     {std::tuple{"headerfont", FE_F_HEADERFONT, header},
                      std::tuple{"bodyfont", FE_F_BODYFONT, body}}) {
                    const auto *f = fontof(n, n.number[id], scope, fonts, field);
                    // A font that is given is checked even if no cell needs it; a font left out is
                    // an error just when there are cells to draw with it.
                    if (!f && !needed) continue;
                    if (!f) bad(n, std::string("a data grid needs its ") + field);
                    // Whole-number arithmetic makes a height of 1 give 9 / 10 = 0, which fails,
                    // while 2 gives 18 / 10 = 1 and passes.
                    if (f->height * 9 / 10 < 1)
                        bad(n, std::string("the rows of its ") + field +
                                   " are less than 1 pixel high");
                }
            }
            // The lists are passed by value, so what a child loads is seen by the siblings after
            // it and their children but not by the nodes after this one. The scope is passed by
            // reference, so the ordinals still run on.
            refs(n.children, scope, shapes, fonts);
        }
    }
    std::map<const LAY_Node *, const LAYCHECK_Font *> texts;

    // More frames than the code shows are accepted; fewer are not.
    void frames(const FELAYOUTSTRUCT *p, int want) {
        const LAY_Node &n = sourceof(p);
        if (p->count < want)
            bad(n, std::to_string(p->count) + " frames, the code shows " + std::to_string(want));
    }

    // Measures the longest text the code will put into a node, which the layout text itself does
    // not show. It depends on refs() having recorded the node's font.
    void longest(const FELAYOUTSTRUCT *p, const char *text) {
        const LAY_Node &n = sourceof(p);
        auto one = [&](const LAY_Node &t) {
            const auto it = texts.find(&t);
            if (it == texts.end() || !it->second)
                bad(t, "the code writes texts into it, and it has no font");
            fits(t, text, *it->second, "the code's longest text");
        };
        if (n.kind == FE_TEXT) {
            one(n);
        } else {
            // For a node that is not a Text, the Texts sit two levels down, as in a button whose
            // faces each hold a label. Each of them must have room, since any face may be the one
            // shown.
            for (const LAY_Node &face : n.children)
                for (const LAY_Node &t : face.children)
                    if (t.kind == FE_TEXT) one(t);
        }
    }

    // ---- Geometry ----
    void geometry(const std::vector<LAY_Node> &run) {
        for (const LAY_Node &n : run) {
            report.nodes++;
            // Load lines count as nodes but take no place on the screen, so they have no box to
            // test and do not count towards the limit on drawn nodes.
            if (n.kind == FE_LOADSHAPE || n.kind == FE_LOADFONT) continue;
            report.drawn++;
            if (n.kind == FE_RECT && n.number[FE_F_FILLED] && n.number[FE_F_TRANSLUCENCY] == 0)
                bad(n, "filled, with translucency 0 it draws no fill (256 is opaque)");
            if (n.kind == FE_TEXT && n.number[FE_F_JUSTIFY] > 2 &&
                (!n.text[0].empty() || !n.text[1].empty()))
                bad(n, "justify is 0, 1 or 2; any other draws nothing");
            const int x = int16_t(n.number[FE_F_X]), y = int16_t(n.number[FE_F_Y]);
            const int w = int16_t(n.number[FE_F_W]), h = int16_t(n.number[FE_F_H]);
            // A box may touch the right and bottom edges: at x 600 a width of 40 ends at 640 and
            // passes, 41 does not. Positions are taken as they stand, with no parent's position
            // added.
            if (w < 0 || h < 0 || x < 0 || y < 0 || x + w > LAYCHECK_SCREENW ||
                y + h > LAYCHECK_SCREENH)
                bad(n, "the box " + std::to_string(x) + "," + std::to_string(y) + "," +
                           std::to_string(w) + "," + std::to_string(h) +
                           " leaves the 640 x 480 screen");
            if (n.kind == FE_DATAGRID || n.kind == FE_FIXEDGRID) {
                const int rows = int16_t(n.number[FE_F_GRIDROWS]),
                          cols = int16_t(n.number[FE_F_GRIDCOLS]);
                const int hr = int16_t(n.number[FE_F_GRIDHEADERROWS]),
                          hc = int16_t(n.number[FE_F_GRIDHEADERCOLS]);
                // Headers share the limit with the body: 95 rows and 6 header rows make 101 and
                // fail.
                if (rows < 0 || cols < 0 || hr < 0 || hc < 0 || rows + hr > FE_GRIDMAX ||
                    cols + hc > FE_GRIDMAX)
                    bad(n, "a grid holds 0 to 100 rows and columns, headers included");
            }
            geometry(n.children);
        }
    }

    // ---- Questions: every one shows its answers in one order, Yes left of No ----
    // The first Button of the run (nested overlays left out) labelled with the text key.
    static const LAY_Node *answer(const std::vector<LAY_Node> &run, const std::string &key) {
        // Searches depth first, in the order of the source. An overlay inside the run is skipped
        // because its buttons belong to another question.
        for (const LAY_Node &n : run) {
            if (n.kind == FE_OVERLAY) continue;
            if (n.kind == FE_BUTTON && labelled(n.children, key)) return &n;
            if (const LAY_Node *b = answer(n.children, key)) return b;
        }
        return nullptr;
    }
    static bool labelled(const std::vector<LAY_Node> &run, const std::string &key) {
        // The key may be at any depth, as a button's label lies inside its faces. It is the text
        // key that is compared, so the test does not depend on the language.
        for (const LAY_Node &n : run)
            if ((n.kind == FE_TEXT && n.textKey == key) || labelled(n.children, key)) return true;
        return false;
    }
    void answers(const std::vector<LAY_Node> &run) {
        for (const LAY_Node &n : run) {
            if (n.kind == FE_OVERLAY) {
                const LAY_Node *yes = answer(n.children, "YES"), *no = answer(n.children, "NO");
                // Applies when an overlay has both answers; one with a single answer, or with
                // other buttons, is left alone. Equal positions pass.
                if (yes && no && int16_t(yes->number[FE_F_X]) > int16_t(no->number[FE_F_X]))
                    bad(*yes, "stands right of " + no->name +
                                  ": every question shows Yes on the left, No on the right");
            }
            // Goes on into every node, so an overlay nested in a screen or in another overlay is
            // tested as a question of its own.
            answers(n.children);
        }
    }
};

} // namespace

bool LAYCHECK_Check(const LAY_Layout &layout, const std::string text[LAY_LANGUAGES],
                    const std::vector<const FE_Manifest *> &manifests,
                    const LAYCHECK_Resources &resources, LAYCHECK_Report &report,
                    std::string &error) {
    report = LAYCHECK_Report{};
    Checker c{layout, resources, report, {}, 0, 0, {}};
    FELAYOUTSTRUCT *roots[LAY_LANGUAGES] = {};
    FELAYOUTSTRUCT *blocks[LAY_LANGUAGES] = {};
    bool ok = true;
    try {
        const char *ext[LAY_LANGUAGES] = {".fel", ".fsl"};
        for (int lang = 0; lang < LAY_LANGUAGES; lang++) {
            const std::string file = layout.name + ext[lang];
            c.lines(text[lang], file);
            if (!FE_ParseLayout(text[lang].data(), int32_t(text[lang].size()), &roots[lang],
                                file.c_str()))
                fail(file + ": no memory for its nodes");
            // The parser leaves its node block in a global. Taking it over and clearing the global
            // keeps each language's tree alive for the later passes and gives it one owner, which
            // frees it at the end.
            blocks[lang] = FE_layoutNodes;
            FE_layoutNodes = nullptr;
            int line = 0;
            c.same(roots[lang], layout.roots, lang, file, line);
        }
        // From here the source nodes are checked, so one pass serves both languages. The limit on
        // drawn nodes must come after this call, which does the counting.
        c.geometry(layout.roots);
        c.answers(layout.roots);
        if (report.drawn > LAYCHECK_MAXDRAWN)
            fail(layout.name + ": " + std::to_string(report.drawn) +
                 " drawn nodes, more than 1500");
        for (const LAY_Node &n : layout.roots) {
            if (n.kind == FE_SCREEN || n.kind == FE_OVERLAY) {
                Checker::Scope scope;
                // The totals must be complete before refs() starts, or a reference to a later line
                // would be reported as beyond the scope's lines.
                Checker::count(n.children, scope);
                c.refs(n.children, scope, {}, {});
            } else {
                Checker::bad(n, "a layout's top nodes are Screens and Overlays");
            }
        }
        if (c.shapeLines > LAYCHECK_MAXLOADS || c.fontLines > LAYCHECK_MAXLOADS)
            fail(layout.name + ": more than 50 LoadShape or 50 LoadFont lines");
        // Comes last because it reads both maps: source from the comparison and texts from the
        // resource walk.
        for (const FE_Manifest *m : manifests) c.manifest(roots[0], *m);
    } catch (const Fault &f) {
        error = f.what;
        ok = false;
    }
    // Reached after success and failure alike. An entry is still null if the check stopped before
    // that language was parsed. The keys of the source map point to parsed nodes, so nothing may
    // follow them after this.
    for (FELAYOUTSTRUCT *b : blocks) FE_FreeLayoutNodes(b);
    return ok;
}
