// The manager overlay's own layout rules, checked beside its manifest: every sliding panel
// on the screen in each of its states (fully in its highest one), every widget of the
// overlay's chat hit-test lists focusable, and every picture of its banks 8-bit in the
// overlay's one palette (the first picture's), clear of the text colours at 241..254; every
// grid wide and deep enough for what it shows, each header reading whole in its column.
#pragma once

#include "laycheck.h"

#include <map>
#include <string>

// fel: the layout's emitted text; banks: the bytes of the archive's banks by name (without
// .fsh); fonts: the archive's fonts by file name. False with the widget or picture named in
// error.
bool LAYCHECK_ManagerOverlay(const std::string &fel, const std::map<std::string, std::string> &banks,
                             const std::map<std::string, LAYCHECK_Font> &fonts, std::string &error);
