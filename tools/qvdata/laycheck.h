// The layout checker: each compiled layout read back through the game's parser and checked
// against its source, its manifest, the pictures and fonts it names and the screen, and its
// questions against the one order of their answers (Yes left of No).
#pragma once

#include "femanifest.h"
#include "laycompile.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// A shape bank as the library's bank readers see it.
struct LAYCHECK_Bank {
    std::vector<std::string> names; // the pictures' names in bank order
};

// A font as setfont and the glyph lookup see it.
struct LAYCHECK_Font {
    int height = 0;
    std::array<bool, 256> present{};
    std::array<int, 256> advance{};
    int width(const std::string &line) const;
};

// What a layout may name: banks by file name (without .fsh) and fonts by file name, each
// from the layout's archive or shared by every screen.
struct LAYCHECK_Resources {
    std::map<std::string, LAYCHECK_Bank> archiveBanks, sharedBanks;
    std::map<std::string, LAYCHECK_Font> archiveFonts, sharedFonts;
};

struct LAYCHECK_Report {
    int nodes = 0; // nodes of the layout
    int drawn = 0; // nodes the draw pass can reach (all but resource lines)
    int names = 0; // manifest names checked
};

constexpr int LAYCHECK_MAXLOADS = 50;
constexpr int LAYCHECK_MAXDRAWN = 1500;
constexpr int LAYCHECK_SCREENW = 640, LAYCHECK_SCREENH = 480;

// Reads a bank or a font through the library's readers; false when they refuse it.
bool LAYCHECK_ReadBank(const std::string &bytes, LAYCHECK_Bank &bank);
bool LAYCHECK_ReadFont(const std::string &bytes, LAYCHECK_Font &font);

// Checks the layout text of both languages (text[0] English, text[1] Spanish) against the
// layout they were compiled from. False with the fault in error: the file and line of the
// source or of the layout text, the node, and what is wrong.
bool LAYCHECK_Check(const LAY_Layout &layout, const std::string text[LAY_LANGUAGES],
                    const std::vector<const FE_Manifest *> &manifests,
                    const LAYCHECK_Resources &resources, LAYCHECK_Report &report,
                    std::string &error);
