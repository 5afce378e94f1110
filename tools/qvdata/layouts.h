// The front end's data steps: its fonts, its pictures and its layouts, each screen's layout
// going into the screen's archive with the pictures and fonts only it uses.
#pragma once

#include "femanifest.h"
#include "qvdata.h"

#include <filesystem>
#include <string>
#include <vector>

// Where the front-end steps leave files that go into archives or the front-end folder once
// the layouts tell which screens use them: a folder beside the install tree.
std::filesystem::path QVDATA_FrontEndWork(const QVDATA_Context &ctx);

// The nine shape banks every screen may load from the front-end folder, without ".fsh".
extern const char *const QVDATA_SHAREDBANKS[10];

// The manifests a layout is checked against, by the layout's name.
std::vector<const FE_Manifest *> QVDATA_LayoutManifests(const std::string &layout);

// data/frontend/fonts.txt into the work folder (Latin-1 for Spanish); the first front-end
// step, it empties the work folder first.
bool QVDATA_BuildFrontEndFonts(const QVDATA_Context &ctx);
// data/frontend/layouts/*.lay: compiled, checked and written into their archives.
bool QVDATA_BuildLayouts(const QVDATA_Context &ctx);
// zmisc.big (the mouse pointer) and zscreen.big (the legal notice, title and loading
// pictures) from the pictures' recipes.
bool QVDATA_BuildFrontEndArchives(const QVDATA_Context &ctx);
