// The camera sources (data/cameras/): a camera set (the definitions by name and the phase
// table) and the parks' fly-ins as readable text, turned into the game's records and
// printed back from them. Distances are in feet, angles in degrees, speeds in feet or
// degrees a tick; modes, follow codes and subjects go by name.
#pragma once

#include "camera.h"

#include <string>
#include <vector>

struct CAMSRC_Set {
    std::vector<CAMERA_Def> defs; // in table order (definition 0 first)
    CAMERA_PhaseTable phase{};
    std::vector<std::string> phaseNames; // the names the phase table was written with
};

// Parses a set; on failure error names what was wrong and line is its line (0: the file).
bool CAMSRC_ParseSet(const std::string &text, CAMSRC_Set &set, std::string &error, int &line);
// The definition file's bytes: an unused first record, then the definitions.
std::string CAMSRC_DefFile(const CAMSRC_Set &set);
std::string CAMSRC_PhaseFile(const CAMSRC_Set &set);
// Prints definitions and a phase table back as source text (a phase word outside the
// table prints as #N).
std::string CAMSRC_PrintSet(const CAMERA_Def *const *defs, int count,
                            const CAMERA_PhaseTable &phase);

// The fly-ins, one per park 0..32, every park present.
bool CAMSRC_ParseFlyIns(const std::string &text, std::vector<CAMERA_FlyIn> &out,
                        std::string &error, int &line);
std::string CAMSRC_FlyInFile(const std::vector<CAMERA_FlyIn> &records);
std::string CAMSRC_PrintFlyIns(const CAMERA_FlyIn *records, int count);

// The subject names of the sources, by subject number.
extern const char *const CAMSRC_subjectNames[CAMERA_SUBJECTS];

// ---- The checker that fails the data build ----

// Every name the director asks for is a camera of the set (the game's set, or the Home Run
// Derby's), and every phase-table word names a definition.
bool CAMCHECK_Names(const CAMSRC_Set &set, int derby, std::string &error);
bool CAMCHECK_Phase(const CAMSRC_Set &set, std::string &error);
// Over a synthetic play in the park whose wall outline is loaded (a pitch, grounders to each
// infielder, flies to the gaps and the wall, a pop-up, a home run), every definition keeps
// the camera above the ground and above the wall at its spot, with its subject on screen.
bool CAMCHECK_Play(const CAMSRC_Set &set, int park, std::string &error);
// The fly-in's views and the legs between them stay in the park whose outline is loaded.
bool CAMCHECK_FlyIn(const CAMERA_FlyIn &flyin, int park, std::string &error);
