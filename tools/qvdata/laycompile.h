// The layout compiler: readable layout sources (data/frontend/layouts/NAME.lay) into the
// layout text the game parses, once per language.
//
// A source line is indented by spaces; a line more indented than the one before it is that
// line's child. Lines are:
//   # ...                          a comment
//   Keyword NAME field=value ...   a node (Screen, Button, Text, ...); for LoadShape and
//                                  LoadFont the word after the keyword is the file
//   template name p1 p2 k=default  (kit.lay) a template; its body is indented below it
//   name NAME k=v ...              a use of a template; the first word binds its first
//                                  parameter, lines indented below it go where the template's
//                                  body says `children`
//   set V = value                  a variable
//   for V = first .. last          the lines below, once for each value
//   if value                       the lines below when the value is not empty and not 0
//   unless value                   the lines below when it is empty or 0
//   include file.lay               the lines of another source, at this indentation
//   archive zname.big              the archive the layout goes into
// $V and ${V} stand for a variable's or parameter's value; {expression} is replaced by its
// value (integers; + - * / % and brackets; variables by bare name).
// Field values: numbers; box=x,y,w,h (x and y from the parent's corner); colours by a name of
// palette.txt or as r,g,b; texts as @KEY of text/eng.txt and text/spa.txt, or "quoted".
#pragma once

#include "felayout.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

constexpr int LAY_LANGUAGES = 2; // 0 English (.fel), 1 Spanish (.fsl)

struct LAY_SourceLine {
    int indent = 0;
    std::string text;
    std::string where; // "file:line"
    std::vector<LAY_SourceLine> children;
};

struct LAY_Template {
    std::vector<std::string> params;             // in order
    std::map<std::string, std::string> defaults; // parameters that have one
    std::vector<LAY_SourceLine> body;
};

// What every layout shares: colours, the two text tables, the kit's templates.
struct LAY_Shared {
    std::filesystem::path folder; // data/frontend
    std::map<std::string, uint32_t> colours;
    std::map<std::string, std::string> texts[LAY_LANGUAGES]; // Latin-1
    std::map<std::string, LAY_Template> templates;
};

// One node as the source describes it: its fields as they will stand in the layout text.
struct LAY_Node {
    int kind = 0;
    std::string where;
    std::array<int32_t, FE_F_COUNTOF> number{}; // numbers and colours by field
    std::string name, link, file, shapeName;
    std::string text[LAY_LANGUAGES];
    std::string textKey; // the key of a text taken from the tables, empty for a literal
    std::vector<LAY_Node> children;
};

struct LAY_Layout {
    std::string name;    // the file name without .lay
    std::string archive; // z<name>.big
    std::vector<LAY_Node> roots;
};

// Reads palette.txt, text/eng.txt, text/spa.txt and kit.lay from the folder. False with the
// fault (file:line: what) in error.
bool LAY_LoadShared(const std::filesystem::path &folder, LAY_Shared &shared, std::string &error);
// Compiles one source. False with the fault (file:line: node: what) in error.
bool LAY_Compile(const LAY_Shared &shared, const std::filesystem::path &file, LAY_Layout &layout,
                 std::string &error);
// The same over source text held in memory (name labels the messages).
bool LAY_CompileText(const LAY_Shared &shared, const std::string &name, const std::string &text,
                     LAY_Layout &layout, std::string &error);
// The layout text of one language: one line per node, fields in order, CR LF, END.
std::string LAY_Emit(const LAY_Layout &layout, int language);
// The layout text of one node (no indentation, no line end).
std::string LAY_EmitNode(const LAY_Node &node, int language);

// UTF-8 to Latin-1; false for a byte sequence that is not UTF-8 or a character above 255.
bool LAY_Latin1(const std::string &utf8, std::string &latin1);

// The pieces the picture recipes share with the layouts: source lines into a tree by
// indentation, and $NAME, ${NAME} and {expression} replaced from a table of values. False
// with the fault (file:line: what) in error.
bool LAY_ReadLines(const std::string &name, const std::string &text,
                   std::vector<LAY_SourceLine> &lines, std::string &error);
bool LAY_Substitute(const std::string &text, const std::map<std::string, std::string> &values,
                    const std::string &where, std::string &out, std::string &error);
