// The data builder's shared pieces: the build context, the build steps, and writing and
// reading files of the tree through the game's own file layer.
#pragma once

#include "install.h"

#include <filesystem>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

struct QVDATA_Context {
    std::filesystem::path source;                   // the readable sources (data/)
    std::filesystem::path out;                      // the root of the install tree
    std::filesystem::path folder[INSTALL_KEYCOUNT]; // the folder each install.dat key names
    std::filesystem::path cache; // --cache: the build's stamp and the speech clips; empty: defaults
};

// One step of the build. A step prints a progress line for each file it makes and, on a
// failure, a line naming the file and what was wrong with it; false stops the build.
struct QVDATA_Step {
    const char *name;
    bool (*build)(const QVDATA_Context &ctx);
};

// Makes the folders of the tree under ctx.out and fills ctx.folder.
bool QVDATA_MakeFolders(QVDATA_Context &ctx);

// Writes a file through the library's save (a temporary file, made durable and renamed).
bool QVDATA_WriteFile(const std::filesystem::path &file, std::string_view bytes);
// Reads a whole file back through the library's file handles.
bool QVDATA_ReadFile(const std::filesystem::path &file, std::string &bytes);
// Prints "qvdata: FILE: what" to standard error and returns false.
bool QVDATA_Fail(const std::filesystem::path &file, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
// The same for a line of a source file (line 0: the file as a whole).
bool QVDATA_FailLine(const std::filesystem::path &file, int line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Prints the progress line of a file made, relative to the tree's root.
void QVDATA_Made(const QVDATA_Context &ctx, const std::filesystem::path &file);

// ---- The build steps, one source file each, run in the order of main.cpp's list ----

// install.dat: every key, naming the folders of the tree.
bool QVDATA_InstallDat(const QVDATA_Context &ctx);

// teams.txt in the data folder: the league's team list as the sources hold it, for the tools
// that name teams (qvgame, qvseason) and run in the tree (players.cpp).
bool QVDATA_InstallTeamList(const QVDATA_Context &ctx);

// The player photographs (photos/zpicts.big): a portrait for every player of the player
// file and the silhouette, checked picture by picture (photos.cpp).
bool QVDATA_BuildPhotos(const QVDATA_Context &ctx);

// The motion banks: the main bank (bb99mot.mot and bb99motx.mot) and one delivery bank per
// pair of pitcherbanks.txt, checked by the contract checker (motioncheck).
bool QVDATA_BuildMotionBanks(const QVDATA_Context &ctx);

// The parks (stadiums.txt): both archives of every park ("x" for the 3D card, "z" for the
// software renderer) with the mound and the wall pieces, checked through the game's wall
// builder, written, and loaded back through the game's stadium loader.
bool QVDATA_BuildStadiums(const QVDATA_Context &ctx);

// The cameras (cameras/): the game's and the Home Run Derby's camera sets and the parks'
// fly-ins, checked over a synthetic play in every park (the stadiums step comes first),
// written and read back through the game's camera loader.
bool QVDATA_BuildCameras(const QVDATA_Context &ctx);

// The 3D card's team and in-game art: the sky backdrops, the uniform sets of every team
// (with the alternates), the heads file and the in-game pictures, laid out as the game's
// picture layout says and checked against it.
bool QVDATA_BuildTeamArt(const QVDATA_Context &ctx);

// The computer manager's decision tables (ai/manager.txt): the twelve .AIT files, checked
// and read back through the game's loader.
bool QVDATA_BuildAiTables(const QVDATA_Context &ctx);

// The sound banks (data/sound/): the front end's sfx/ZSNDFRNT.GEN, the game's
// sfx/ZSNDBANK.GEN and the crowd's sfx/zsndcrwd.gen, synthesised from their recipes, coded,
// added through the sound library and every patch played on the driver's null back end.
bool QVDATA_BuildSoundBanks(const QVDATA_Context &ctx);
// The patch numbers of the crowd bank the sound banks step made.
extern std::vector<int32_t> QVDATA_crowdPatches;

// The crowd ambience definition sfx/zcrowd.orc (sound/crowddef.txt), set through the sound
// library and checked against the crowd bank.
bool QVDATA_BuildCrowdDefinition(const QVDATA_Context &ctx);

// The music (sound/music/): the menu music, the menu beds and a fanfare per club, rendered
// from their scores into audio streams and played back through the audio streamer.
bool QVDATA_BuildMusic(const QVDATA_Context &ctx);
// One score of the music's format, its motifs drawn from the seed text: 16-bit stereo at
// 22,050 Hz.
bool QVDATA_RenderScore(const std::filesystem::path &file, const std::string &seed,
                        std::vector<int16_t> &stereo);

// The crowd's cue banks (sound/cues.txt): walk-up, home-run and rally music and the loop
// bed from the scores of sound/cues/, the public address's effects, and the vendors',
// hecklers' and announcer's lines through the speech synthesiser; every cue the crowd's
// selectors name checked where they look for it, added through the sound library and its
// patches played.
bool QVDATA_BuildCueBanks(const QVDATA_Context &ctx);

// The movies (movies/): the start-up movies and the attract clips, drawn from their scripts,
// encoded with their music beds and decoded back through the library against the pictures.
bool QVDATA_BuildMovies(const QVDATA_Context &ctx);

// The string tables zfetext.eng and zfetext.spa (frontend/text/messages.eng and .spa),
// packed, and read back through the game's table check.
bool QVDATA_BuildStringTables(const QVDATA_Context &ctx);
// The credits zcredits.dat (frontend/credits.txt), each line read back through the credits
// screen's reader.
bool QVDATA_BuildCredits(const QVDATA_Context &ctx);
