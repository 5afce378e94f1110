// The front end's built-in text table.
#include "fetexttable.h"

#include <array>
#include <cstddef>

namespace {

// Builds the text table at compile time from a sparse list of numbers and texts, which build
// spreads over all 722 places; FE_Text then reads it by number.
struct Entry {
    int index;
    const char *text;
};
constexpr Entry entries[] = {
    {106, "AVG"},   {107, "G"},     {108, "AB"},    {109, "HR"},    {110, "RBI"},
    {112, "2B"},    {113, "3B"},    {114, "R"},     {115, "H"},     {116, "SB"},
    {117, "CS"},    {118, "SB%"},   {119, "OBP"},   {120, "SLG"},   {121, "TB"},
    {122, "BoB"},   {124, "SO"},    {125, "BALHP"}, {126, "BARHP"}, {127, "BARSP"},
    {128, "PO"},    {131, "WLKS"},  {132, "Sac F"}, {133, "Sac H"}, {137, "W"},
    {138, "L"},     {139, "PW%"},   {140, "ERA"},   {143, "IP"},    {144, "SV"},
    {145, "BSV"},   {146, "K"},     {148, "IW"},    {152, "H/9"},   {155, "GPIT"},
    {156, "CG"},    {157, "SHUT"},  {158, "STRTS"}, {160, "HR VS"}, {161, "HBP"},
    {162, "E"},     {163, "A"},     {166, "Pos"},   {210, "C"},     {211, "P"},
    {212, "1B"},    {213, "2B"},    {214, "SS"},    {215, "3B"},    {216, "LF"},
    {217, "CF"},    {218, "RF"},    {219, "DH"},    {378, "Record not available."},
    {443, "BA"},    {557, "Bats"},  {558, "Throws"},
};

// Each place starts as "" and not null, so FE_Text can return it unchecked and the duplicate test
// can read its first character.
constexpr std::array<const char *, FE_TEXTTABLESIZE> build() {
    std::array<const char *, FE_TEXTTABLESIZE> t{};
    for (const char *&s : t) s = "";
    for (const Entry &e : entries) {
        // Reaching the throw stops compilation, since the table is constexpr. A second entry for
        // 106 would find the A of "AVG" there.
        if (e.index < 0 || e.index >= FE_TEXTTABLESIZE || t[size_t(e.index)][0] != 0)
            throw "a text table entry is out of range or given twice";
        t[size_t(e.index)] = e.text;
    }
    return t;
}
} // namespace

// The header's extern declaration lets other files use it although it is constexpr.
constexpr std::array<const char *, FE_TEXTTABLESIZE> FE_textTable = build();

const char *FE_Text(int index) {
    return index >= 0 && index < FE_TEXTTABLESIZE ? FE_textTable[size_t(index)] : "";
}
