// The speech bank: the commentary's clips synthesised from the booth's voices and the
// script files of data/commentary/, coded as IMA ADPCM stream clips and written as
// speech/zpbypdat.big with its clip offset table zpbypdat.off and the clip list
// zpbypdat.txt (number, voice, ticks, text).
//
// Synthesis runs in worker processes, one a core, and every utterance is kept in a cache
// (by synthesiser version, voice, settings and text), so a warm build only reads the
// cache. The bytes are the same whatever the workers or the cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct QVDATA_Context;

// booth.txt: the voices and how a clip is made.
struct SPEECH_Booth {
    int32_t rate = 16000;
    double loudness = -18.0;                   // dBFS of the speech's RMS level
    double trim = -45.0;                       // dBFS: quieter ends are trimmed
    double pad = 0.04;                         // seconds of quiet kept at each end
    double pause = 0.3;                        // clip 0: seconds of silence
    std::map<std::string, std::string> voices; // role -> synthesiser voice
};

// One clip of the bank: its number, the role that speaks it and the text ("" for the pause).
struct SPEECH_Line {
    int32_t clip = 0;
    std::string role, text;
    std::string file; // where the line was written (empty for the pause)
    int line = 0;
};

struct SPEECH_Name {
    std::string first, last;
};

// The spoken name of each league team 0..32 (30 clubs and three squads), from teams.txt.
bool SPEECH_ReadTeams(const std::filesystem::path &file, std::vector<std::string> &teams);

bool SPEECH_ReadBooth(const std::filesystem::path &file, SPEECH_Booth &booth);
// Every script file of the folder (booth.txt aside), in name order, with its templates
// filled from the regular players' names (index = player id). Clip 0 is the booth's pause.
bool SPEECH_ReadScripts(const std::filesystem::path &folder, const SPEECH_Booth &booth,
                        const std::vector<SPEECH_Name> &players, std::vector<SPEECH_Line> &lines);
// The same with the teams for the team templates ("teams ROLE "TEXT"", {team} filled for
// each team at its place in the key's team order).
bool SPEECH_ReadScripts(const std::filesystem::path &folder, const SPEECH_Booth &booth,
                        const std::vector<SPEECH_Name> &players,
                        const std::vector<std::string> &teams, std::vector<SPEECH_Line> &lines);
struct STADIUM_Source;
// The parks' facts (data/commentary/stadiums.facts): for each park 0..29, its lore lines
// ("lore CODE ROLE "TEXT"") and then the templates ("template ROLE "TEXT"", filled from the
// park's source and its club), as many as the park has facts, at the park's fact numbers.
// A park with too few lines, a placeholder left unfilled or a code of no park is a fault.
bool SPEECH_ReadStadiumFacts(const std::filesystem::path &file,
                             const std::vector<STADIUM_Source> &parks,
                             const std::vector<std::string> &teams,
                             std::vector<SPEECH_Line> &lines);
// The commentary checker: every phrase of the catalogue has exactly its count of lines (one
// per regular player or team place for a family), each non-empty, under 120 characters and
// in the phrase's voice. A fault names the file, the line and the phrase.
bool SPEECH_CheckCatalogue(const std::vector<SPEECH_Line> &lines, size_t players);
// The league's history (data/commentary/history.txt): its settings (seed, first and last
// season), club templates said for every club from teamhistory.txt and teams.txt, seeded
// feats ("feat COUNT ROLE "TEXT"", a season and two clubs drawn for each) and hand lines,
// exactly as many as the history has facts, at the facts' clips. Fewer or more, a
// placeholder left unfilled or a club without its history line is a fault.
bool SPEECH_ReadHistory(const std::filesystem::path &file, const std::filesystem::path &teams,
                        const std::filesystem::path &clubHistory, std::vector<SPEECH_Line> &lines);
// The particular starters' remarks (data/commentary/starters.remarks): the league's 88
// best starting pitchers by their two best pitches, control and stamina, best first; every
// template ("template ROLE "TEXT"", {first} {last} {club} {league} {pitch} {speed} {control}
// {stamina} {hand}) for each, then the best one's own lines ("best ROLE "TEXT""), from clip
// 9707 on. table gets their {id, count} pairs and the terminating pair.
bool SPEECH_ReadStarters(const std::filesystem::path &file, const std::filesystem::path &playerFile,
                         const std::vector<std::string> &teams, std::vector<SPEECH_Line> &lines,
                         std::string &table);
// A line's text without its blanks at either end; a quoted text after the words ("TEXT").
std::string SPEECH_Trimmed(const std::string &s);
bool SPEECH_Quoted(const std::string &rest, std::string &text);
// The names of the regular players of a player file.
bool SPEECH_ReadPlayers(const std::filesystem::path &file, std::vector<SPEECH_Name> &players);

// One utterance in this process: synthesised, trimmed and levelled at the booth's rate.
bool SPEECH_Render(const SPEECH_Booth &booth, const std::string &role, const std::string &text,
                   std::vector<int16_t> &pcm, std::string &error);

struct SPEECH_Options {
    int workers = 0;             // 0: one a core
    std::filesystem::path cache; // empty: the user's cache folder
};
struct SPEECH_Stats {
    int32_t utterances = 0, cached = 0;
    double seconds = 0; // of speech
};
// The samples of every line (the pause as silence), through the cache.
bool SPEECH_Synthesise(const SPEECH_Booth &booth, const std::vector<SPEECH_Line> &lines,
                       const SPEECH_Options &options, std::vector<std::vector<int16_t>> &pcm,
                       SPEECH_Stats &stats);

struct SPEECH_Bank {
    std::string big, off, txt;
};
// The bank of the lines and their samples, coded on the threads given. Lines of one role and
// text share a clip.
SPEECH_Bank SPEECH_BuildBank(const std::vector<SPEECH_Line> &lines,
                             const std::vector<std::vector<int16_t>> &pcm, int threads = 1);
// The same bank through the cache, which keeps each utterance's coded clip beside its samples:
// the clips the cache holds are read as they are, and only the others are coded (from the
// cached samples) or synthesised, on the options' workers.
bool SPEECH_BuildCachedBank(const SPEECH_Booth &booth, const std::vector<SPEECH_Line> &lines,
                            const SPEECH_Options &options, SPEECH_Bank &bank, SPEECH_Stats &stats);

// Starts worker processes making what the cache lacks of the lines (the coded clips of the
// bank's lines, the samples of the others) and returns at once, with the number of clips
// they make; the build's other steps run beside them. The next synthesis or cached bank
// waits for them first, as SPEECH_FinishBackground does (which with stop has each worker
// stop after the clip it is making); true when they made every clip.
bool SPEECH_StartBackground(const SPEECH_Booth &booth, const std::vector<SPEECH_Line> &banklines,
                            const std::vector<SPEECH_Line> &otherlines,
                            const SPEECH_Options &options, int32_t &clips);
bool SPEECH_FinishBackground(bool stop = false);

// The samples the game decodes from one stream clip of the bank (its chunks from offset).
bool SPEECH_DecodeClip(const std::string &big, int32_t offset, std::vector<int16_t> &pcm,
                       std::string &error);
// Reads every clip of a written bank back through the CD streamer and the game's decoder.
bool SPEECH_CheckBank(const std::filesystem::path &big, const SPEECH_Bank &bank,
                      std::string &error);

// The whole step: reads data/commentary/ and the player file, writes the three files.
bool QVDATA_BuildSpeech(const QVDATA_Context &ctx);
// The step that starts the speech bank's and the cue banks' synthesis in the background,
// right after the player file (whose names the commentary speaks).
bool QVDATA_StartSpeech(const QVDATA_Context &ctx);
// The cue banks' spoken lines (their booth roles and texts), in the cue banks' order.
bool QVDATA_CueLines(const QVDATA_Context &ctx, std::vector<SPEECH_Line> &lines);
// The cache folder of a build: QV_SPEECH_CACHE, else $XDG_CACHE_HOME or ~/.cache, then
// quorvane/speech.
std::filesystem::path SPEECH_CacheFolder();
// The cores this process may run on: the number of speech workers when none is asked for.
int SPEECH_Cores();
