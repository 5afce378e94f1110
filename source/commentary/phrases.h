// The catalogue of the speech bank and the phrase tables the builders draw from.
//
// Every phrase key owns a run of clips; the data builder's speech step fills each key's
// clips from the script files of data/commentary/, so the two always agree. A phrase is
// (clip list, choice set, total, history, N): the set says which variants may be drawn and
// how often, the history remembers the recent picks. Most clip lists are a key's clips in
// order (variant v is clip first + v); the lists that pick scattered clips are arrays below.
#pragma once

#include "pbp.h"

#include <array>
#include <cstdint>
#include <string_view>

// Who speaks a key's lines.
enum : uint8_t { PBP_VOICE_PBP = 0, PBP_VOICE_COLOUR = 1 };
// Where a key's lines come from: written in the scripts, one a variant; one a regular
// player from a template; one a team place of order A or B from a team template; the parks'
// facts, from templates over the parks and lore lines of each park.
// The league's history, from its settings, templates and hand lines.
enum : uint8_t {
    // A catalogue row that names no family gets this one, so the short rows of sources are all
    // keys with written script lines.
    PBP_LINES = 0,
    PBP_PLAYERS = 1,
    PBP_TEAMS_A = 2,
    // Only the four intro.team keys use order B; the other keys with 33 team places use order A.
    // The two orders put different clubs at most places, so a key moved from one family to the
    // other names the wrong club unless its reader changes the order too.
    PBP_TEAMS_B = 3,
    PBP_PARKS = 4,
    PBP_HISTORY = 5,
    PBP_STARTERS = 6 // the best starting pitchers', from templates over their ratings
};

// One row of the finished catalogue. A key owns the clips first to first + count - 1, and a
// phrase's variant is an offset into that run. Nothing checks the offset when a phrase is drawn,
// so a variant of count or more would say a line of whatever key comes next.
struct PBP_PhraseKey {
    const char *key;
    int32_t first; // first clip number
    int32_t count; // clips from first
    uint8_t voice;
    uint8_t family;
};

// The four name banks of 860 clips: clip = first + name index.
constexpr int32_t PBP_NAMEBANKSIZE = 860;
// The four banks lie end to end, 860 clips apart, and stop at 6836. One index serves all four:
// player id 12 has index 13 from PBP_NameClipIndex, and so the clips 3410, 4270, 5130 and 5990. A
// different bank size would move every bank after the first.
constexpr int32_t PBP_NAME = 3397;          // full name, play-by-play
constexpr int32_t PBP_PLAYNAME2 = 4257;     // full name, play-by-play (second form)
constexpr int32_t PBP_PLAYNAME1 = 5117;     // surname, play-by-play (first form)
constexpr int32_t PBP_NAMEALT = 5977;       // full name, colour
// These ids take the name indexes 1..825, because index 0 stands for a person without a recorded
// name.
constexpr int32_t PBP_REGULARPLAYERS = 825; // ids 0..824 have recorded names
constexpr int32_t PBP_TEAMPLACES = 33;      // team clip lists: 30 clubs and three squads

// Fixed clips the builders compare with or queue by number.
constexpr int32_t PBP_CLIP_PAUSE = 0;
constexpr int32_t PBP_CLIP_CONTACTPLAIN = 7153;  // a ball in play said plainly
constexpr int32_t PBP_CLIP_FOULBACK = 7120;      // a foul straight back
// Variant 22 of prepitch.sacfly, which starts at 7900. A line put in before it in the script would
// leave this number pointing at another remark.
constexpr int32_t PBP_CLIP_SACFLYRUNNER = 7922;  // a sacrifice-fly remark that needs a runner
// Variant 5 of prepitch.moverunner.late, 7995 + 5, and tied to the order of that key's lines in
// the same way.
constexpr int32_t PBP_CLIP_MOVERUNNERRUN = 8000; // a move-the-runner remark about the side's runs
// Variant 5 of outcome.hbp, 13063 + 5. PBP_HBPPLAINVARIANT names the same line by its variant, so
// the two constants change together.
constexpr int32_t PBP_CLIP_HBPPLAIN = 13068;     // the plain hit-by-pitch call
// This is 3397 + 836, a clip inside the first name bank but past index 825, where the last regular
// player's name lies.
constexpr int32_t PBP_CLIP_BYDEV = 4233;         // the booth's lead-in to its own remarks
// The run covers 9707..10323 and the stadium facts begin at 10324, so it cannot grow without
// moving them.
constexpr int32_t PBP_CLIP_STARTERBASE = 9707;   // particular starters' remarks
// 87 x 7 + 8 = 617. PBP_ReadStarterPairs refuses a table whose counts add up to more than this,
// which keeps each starter's remarks inside the run.
constexpr int32_t PBP_STARTERCLIPS = 617;        // seven for each of 88, eight for the best
constexpr int32_t PBP_CLIP_AFTERINNING = 12483;  // after-inning remark n
// The last column of PBP_afterInningTable adds up to exactly this number, so a row whose count of
// remarks changes needs a new total here as well.
constexpr int PBP_AFTERINNINGREMARKS = 70;
constexpr int32_t PBP_CLIP_STADIUMFACT = 10324;  // stadium fact n
// PBP_stadiumFacts shares these facts out without a gap or an overlap: stadium 25 has 0..24,
// stadium 19 has 25..58, and so on up to stadium 13 with 741..767. Stadiums 12 and 14 have a count
// of 0, so the count has to be looked at before a fact is drawn for them.
constexpr int PBP_STADIUMFACTS = 768;
constexpr int32_t PBP_CLIP_HISTORY = 12090; // historical fact n
// Too many for the eight-bit choice records, so the facts have a wide set and a history of 16-bit
// picks of their own at the end of this header.
constexpr int PBP_HISTORYFACTS = 310;
constexpr int PBP_HISTORYRECENT = 20; // facts not said again until twenty others have been
constexpr int PBP_LEADERCATEGORIES = 11; // leader categories 0..10 have remarks
constexpr int PBP_SUBCODES = 13;         // substitution role codes 0..12
constexpr int32_t PBP_CALLALT_A = 37, PBP_CALLALT_B = 28; // the call lists' alternates

// ---- The catalogue -----------------------------------------------------------------------

enum PBP_KeyId : int {
    // The ids index PBP_phraseKeys. Their order does not decide the clip numbers, which follow the
    // order of the rows in sources, but ids that are reached by adding to a first id have to stay
    // next to each other.
    PBP_K_PAUSE,
    PBP_K_NAME,
    PBP_K_PLAYNAME2,
    PBP_K_PLAYNAME1,
    PBP_K_NAMEALT,
    PBP_K_BYDEVLEAD,
    PBP_K_CALLA,
    PBP_K_CALLAALT,
    PBP_K_CALLB,
    PBP_K_CALLBALT,
    PBP_K_WALKCOUNT,
    PBP_K_STRIKEOUTFIRST,
    PBP_K_STRIKEOUTCOUNT,
    PBP_K_CONTACTSEVEN,
    PBP_K_CONTACTFOUR,
    PBP_K_FOULBACK,
    PBP_K_CONTACTPLAIN,
    PBP_K_SACFLY,
    PBP_K_MOVERUNNERLATE,
    PBP_K_HBP,
    // clips the Parts leave free
    PBP_K_CALLC,
    PBP_K_INTROTEAM0,
    PBP_K_INTROTEAM1,
    PBP_K_INTROTEAM2,
    PBP_K_INTROTEAM3,
    PBP_K_HITSAB,
    PBP_K_INTRORUNS,
    PBP_K_INTROSTEALS,
    PBP_K_INTROHOMERS,
    PBP_K_INTRORBI,
    PBP_K_INTROGENERIC,
    PBP_K_ROLEPLAIN,
    PBP_K_ROLEFORM1,
    PBP_K_ROLEFORM2,
    PBP_K_STARTER0, // eight generic starter remarks: attribute x 4 + kind class
    // Closes the block of eight, whose inner ids are written PBP_KeyId(PBP_K_STARTER0 + n).
    // Without this line the next enumerator would take the number of starter.generic.1. The other
    // blocks in this list that end with an explicit sum work the same way.
    PBP_K_STARTER7 = PBP_K_STARTER0 + 7,
    PBP_K_GOODBIG,
    PBP_K_GOOD,
    PBP_K_BADBIG,
    PBP_K_BAD,
    PBP_K_PITCHKIND01,
    PBP_K_PITCHKIND2, // kinds 2..8
    // Pitch kind k from 2 to 8 is at PBP_K_PITCHKIND2 + k - 2, so kind 5 is the block's fourth id,
    // the key pitchkind.5.
    PBP_K_PITCHKIND8 = PBP_K_PITCHKIND2 + 6,
    PBP_K_BUNT4HIT,
    PBP_K_SQUEEZE,
    PBP_K_SACBUNT,
    PBP_K_HITNRUN,
    PBP_K_TAKEPITCH,
    PBP_K_IWFLAG,
    PBP_K_IW,
    PBP_K_MOVERUNNER,
    PBP_K_BUNT,
    PBP_K_PICKOFFFIRST,
    PBP_K_PICKOFFSECOND,
    PBP_K_PICKOFFREPEAT,
    PBP_K_PICKOFF1A,
    PBP_K_PICKOFF1B,
    PBP_K_PICKOFF2A,
    PBP_K_PICKOFF2B,
    PBP_K_PICKOFF3A,
    PBP_K_PICKOFF3B,
    PBP_K_STEAL,
    PBP_K_STEALKIND,
    PBP_K_CALLREMARK,
    PBP_K_ADDEDSWING,
    PBP_K_ADDEDOTHER,
    PBP_K_COMMAND1, // pitch kinds 1..8
    // Here the block starts at kind 1, so kind k is at PBP_K_COMMAND1 + k - 1, unlike the pitch
    // kind block, which starts at 2.
    PBP_K_COMMAND8 = PBP_K_COMMAND1 + 7,
    PBP_K_COUNT,
    PBP_K_BATTERHOMERS,
    PBP_K_BATTERRUNS,
    PBP_K_BATTERSTEALS,
    PBP_K_HBPLEAD,
    PBP_K_WALK,
    PBP_K_WALKRUN,
    PBP_K_WALKTAILA,
    PBP_K_WALKTAILB,
    PBP_K_KMANY,
    PBP_K_K,
    PBP_K_KTAIL,
    PBP_K_K4,
    PBP_K_K4ALT,
    PBP_K_K4TAIL,
    PBP_K_K5,
    PBP_K_K5TAIL,
    PBP_K_IWBALLFOUR,
    PBP_K_SCORETIE,
    PBP_K_SCORE,
    PBP_K_FOUL,
    PBP_K_CONTACTTEN,
    PBP_K_CONTACTSHORT,
    PBP_K_CONTACTLONG,
    PBP_K_CONTACTDEEP,
    PBP_K_LONGBALL,
    PBP_K_BYDEV,
    // the ball in play and after the play
    PBP_K_OUTSRUNNERS,
    PBP_K_OUTSTHIRD,
    PBP_K_DPFIXED,
    PBP_K_LASTOUTCLEAN,
    PBP_K_FAIRLINE,
    PBP_K_NOHRWALL,
    PBP_K_NOHRSHORT,
    PBP_K_TAIL,
    PBP_K_BUNTPLAIN,
    PBP_K_DPKIND,
    PBP_K_DPTHIRD,
    PBP_K_DPGROUND,
    PBP_K_SACBUNTKIND3,
    PBP_K_RUNDOWNA,
    PBP_K_RUNDOWNB,
    PBP_K_DOUBLEPLAIN,
    PBP_K_FOULLANDED,
    PBP_K_FOULROLLED,
    PBP_K_NOHRCAUGHT,
    PBP_K_NOHRFOUL,
    PBP_K_PLAYLIST,
    PBP_K_FLYROUTINE,
    PBP_K_LINERDIVING,
    PBP_K_LINEROUT,
    PBP_K_GROUNDOUT,
    PBP_K_GROUNDOUTKIND0,
    PBP_K_GROUNDOUTKIND1,
    PBP_K_GROUNDOUTKIND2,
    PBP_K_GROUNDOUTKIND3,
    PBP_K_THROW,
    PBP_K_TAG,
    PBP_K_SAFE,
    PBP_K_PICKOFFOUT,
    PBP_K_COLLISION,
    PBP_K_COLLISIONAFTER,
    PBP_K_SCORESMANY,
    PBP_K_SCORESONE,
    PBP_K_HOMERCALL,
    PBP_K_HOMERTEAMA,
    PBP_K_HOMERTEAMB,
    PBP_K_HOMERHOME,
    PBP_K_HOMERSHORT,
    PBP_K_HOMERKIND0A,
    PBP_K_HOMERKIND0B,
    PBP_K_HOMERFAR,
    PBP_K_HOMERLONG,
    PBP_K_BUNTSQUEEZE,
    PBP_K_ERROR,
    PBP_K_THREEOUT,
    PBP_K_THREEOUTTAIL,
    PBP_K_DOUBLEPLAY,
    PBP_K_DPRARE,
    PBP_K_HITSINGLE,
    PBP_K_HITTEAMCOUNT,
    PBP_K_HITTEAM,
    PBP_K_HITSINGLEOTHER,
    PBP_K_HITRUNS,
    PBP_K_HITDOUBLE,
    PBP_K_HITTRIPLE,
    PBP_K_HITHOMER,
    PBP_K_SINGLEGENERAL,
    PBP_K_SINGLEVALUE1,
    PBP_K_SINGLEVALUE2,
    PBP_K_SINGLEVALUE3,
    PBP_K_SINGLEKIND1,
    PBP_K_SINGLEKIND24,
    PBP_K_SINGLEKIND3,
    PBP_K_DOUBLEERROR,
    PBP_K_DOUBLEERRORB,
    PBP_K_DOUBLECLEAN,
    PBP_K_DOUBLEOTHER,
    PBP_K_TRIPLE,
    PBP_K_TRIPLEBOTH,
    PBP_K_GOODHITFLAG,
    PBP_K_GOODHIT,
    PBP_K_EXECFLAG,
    PBP_K_EXEC,
    PBP_K_HITNRUNAFTER,
    PBP_K_SACFLYNOSCORE,
    PBP_K_SACFLYSCOREOUT,
    PBP_K_SACFLYSCORE,
    PBP_K_BUNT4HITAFTER,
    PBP_K_SACBUNTRUNNER,
    PBP_K_SACBUNTTWO,
    PBP_K_SACBUNTTWOB,
    PBP_K_SACBUNTKIND1,
    PBP_K_SACBUNTKIND2,
    PBP_K_SACBUNTKIND4,
    PBP_K_SACBUNTGENERAL,
    PBP_K_STEALCOUNTA,
    PBP_K_STEALCOUNTB,
    PBP_K_STEALKIND0A,
    PBP_K_STEALKIND0,
    PBP_K_STEALKIND1,
    PBP_K_STEALKIND3,
    PBP_K_LASTOUTF,
    PBP_K_LASTOUTLOADED,
    PBP_K_LASTOUTBC,
    PBP_K_LASTOUTTWO,
    PBP_K_LASTOUTC,
    PBP_K_LASTOUTB,
    PBP_K_LASTOUTA,
    PBP_K_LASTOUTE,
    PBP_K_LASTOUTNONE,
    PBP_K_RELIEF,
    PBP_K_RELIEFSHORT,
    PBP_K_INJURY,
    PBP_K_INJURYGENERAL,
    // the game's opening and its final
    PBP_K_OCCASION,
    PBP_K_ALLSTAR,
    PBP_K_WINTUNE,
    PBP_K_ENDING,
    PBP_K_FINALLEAD,
    PBP_K_WELCOMEBIG,
    PBP_K_WELCOMENIGHT,
    PBP_K_WELCOME,
    PBP_K_WELCOMESERIES,
    PBP_K_WELCOMEPLAYOFFA,
    PBP_K_WELCOMEPLAYOFFB,
    PBP_K_WELCOMEROUND2,
    PBP_K_WELCOMELATER,
    PBP_K_OCCASIONSEASON,
    PBP_K_OCCASIONPLAYOFF,
    PBP_K_OPENTEAMA,
    PBP_K_OPENTEAMB,
    PBP_K_OPENTEAMC,
    PBP_K_PITCHERNIGHT,
    PBP_K_PITCHER,
    PBP_K_CLOSING,
    PBP_K_MATCHUPNIGHT,
    PBP_K_MATCHUP,
    PBP_K_CLOSINGSHORT,
    PBP_K_TREND1,
    PBP_K_TREND4 = PBP_K_TREND1 + 3,
    PBP_K_FORM1,
    PBP_K_FORM5 = PBP_K_FORM1 + 4,
    PBP_K_QUICK,
    PBP_K_FINALWINNER,
    PBP_K_FINALMARGIN,
    PBP_K_FINALHOME0,
    // Eleven keys of 33 team clips each. The catalogue places every key by itself and may leave a
    // gap between two of them, so a score's clip has to be found through its own key id and
    // PBP_KeyFirst, not by stepping 33 clips at a time.
    PBP_K_FINALHOME10 = PBP_K_FINALHOME0 + 10,
    PBP_K_FINALAWAY0,
    PBP_K_FINALAWAY10 = PBP_K_FINALAWAY0 + 10,
    PBP_K_CHAMPIONS,
    PBP_K_FINALREMARK1,
    PBP_K_FINALREMARK4 = PBP_K_FINALREMARK1 + 3,
    // the derby, the weather and the crowd
    PBP_K_DERBYWELCOME,
    PBP_K_DERBYDISTANCE,
    PBP_K_DERBYPLAIN,
    PBP_K_DERBYSTATSONE,
    PBP_K_DERBYSTATSTWO,
    PBP_K_DERBYSTATSHOT,
    PBP_K_DERBYINTRO1,
    PBP_K_DERBYINTRO2,
    PBP_K_DERBYINTRO,
    PBP_K_DERBYINTROTAIL,
    PBP_K_DERBYFIRST,
    PBP_K_DERBYBATTER,
    PBP_K_DERBYONDECK,
    PBP_K_DERBYHRNAMED,
    PBP_K_DERBYHR,
    PBP_K_DERBYSIX,
    PBP_K_WEATHERGREYWIND,
    PBP_K_WEATHERGREY,
    PBP_K_WEATHERSUNWIND,
    PBP_K_WEATHERSUN,
    PBP_K_WEATHERNIGHTWIND,
    PBP_K_WEATHERNIGHT,
    PBP_K_CROWDTEAM,
    PBP_K_CROWDKIND1,
    PBP_K_CROWDTEAMA,
    PBP_K_CROWDTEAMB,
    PBP_K_CROWDKIND3,
    PBP_K_TITLEROLE,
    PBP_K_TITLETEAM,
    // the end of each half inning
    PBP_K_INNINGFIRST,
    PBP_K_INNINGMIDDLE,
    PBP_K_STRETCHCLIPS,
    PBP_K_AFTERINNING,
    PBP_K_INNING,
    PBP_K_INNINGTIE,
    PBP_K_TIEEARLY,
    PBP_K_TIELATE,
    PBP_K_STANDTEAM,
    PBP_K_MARGINLEAD,
    PBP_K_MARGINTRAIL,
    PBP_K_LEADING,
    PBP_K_TRAILING,
    PBP_K_SCOREUP,
    PBP_K_SCOREDOWN,
    PBP_K_STRETCH,
    PBP_K_SPONSOR,
    // the league leaders, the replay and the substitutions
    PBP_K_LEADERLEAD,
    PBP_K_LEADERINTRO,
    PBP_K_LEADERINTROSTEALS,
    PBP_K_LEADER0, // nine tables by scope (own league 0, 1, both) x place (first, ten, twenty)
    // The offset in the block is scope x 3 + place: scope both with place ten gives 2 x 3 + 1 = 7,
    // the key leader.both.ten. Each of the nine tables then has one clip a leader category.
    PBP_K_LEADER8 = PBP_K_LEADER0 + 8,
    PBP_K_REPLAY,
    PBP_K_SUBTEAM,
    PBP_K_SUBPITCHING,
    PBP_K_SUBRUNNER,
    PBP_K_SUBHITTER,
    PBP_K_SUBROWS,
    PBP_K_SUBPITCHER,
    PBP_K_SUBNAMED,
    PBP_K_SUBNAMELESS,
    PBP_K_STADIUMFACT,
    // the particular players' remarks (the league's ids 801..824 that have them)
    PBP_K_SPECIAL801,
    PBP_K_SPECIAL802,
    PBP_K_SPECIAL803,
    PBP_K_SPECIAL804,
    PBP_K_SPECIAL805,
    PBP_K_SPECIAL806,
    PBP_K_SPECIAL807,
    PBP_K_SPECIAL808,
    PBP_K_SPECIAL810,
    PBP_K_SPECIAL812,
    PBP_K_SPECIAL813,
    PBP_K_SPECIAL814,
    PBP_K_SPECIAL815,
    PBP_K_SPECIAL816,
    PBP_K_SPECIAL817,
    PBP_K_SPECIAL818,
    PBP_K_SPECIAL819,
    PBP_K_SPECIAL820,
    PBP_K_SPECIAL821,
    PBP_K_SPECIAL823,
    PBP_K_SPECIAL824,
    PBP_K_SPECIAL809A,
    PBP_K_SPECIAL809B,
    // and those of ids no player of the league is given (its file holds 0..824, created
    // players take 826..850): said when asked for, never in a game
    PBP_K_SPECIAL825,
    PBP_K_SPECIAL1000,
    PBP_K_SPECIAL1002,
    PBP_K_SPECIAL1007,
    PBP_K_SPECIAL1009,
    PBP_K_SPECIAL1010,
    PBP_K_SPECIAL1011,
    PBP_K_NICKNAMELEAD,
    PBP_K_NICKNAME,
    PBP_K_HISTORYLEAD,
    PBP_K_HISTORY,
    PBP_K_HISTORYTAIL,
    PBP_K_STARTERS,
    PBP_KEYS
};

namespace pbp_catalogue {

// Clip 0 is a real clip, so the mark has to be negative. build() replaces it, and it does not
// reach PBP_phraseKeys.
constexpr int32_t AUTO = -1;
// A catalogue row as it is written by hand. Each id needs exactly one row. The static_assert
// behind the table compares only the number of rows, so an id written twice would overwrite its
// own key and leave some other key with a null name and no clips.
struct Source {
    PBP_KeyId id;
    const char *key;
    // A fixed number stands as written and is not compared with the other fixed rows. That is what
    // lets booth.lead lie inside the clips of the name key, and it also means that two fixed keys
    // placed over each other by mistake go unnoticed.
    int32_t first; // AUTO: placed in the free runs below
    int32_t count;
    uint8_t voice;
    uint8_t family = PBP_LINES;
};
constexpr uint8_t P = PBP_VOICE_PBP, C = PBP_VOICE_COLOUR;

// clang-format off
constexpr Source sources[] = {
    {PBP_K_PAUSE, "pause", 0, 1, P},
    {PBP_K_NAME, "name", PBP_NAME, PBP_NAMEBANKSIZE, P, PBP_PLAYERS},
    {PBP_K_PLAYNAME2, "name.playfull", PBP_PLAYNAME2, PBP_NAMEBANKSIZE, P, PBP_PLAYERS},
    {PBP_K_PLAYNAME1, "name.surname", PBP_PLAYNAME1, PBP_NAMEBANKSIZE, P, PBP_PLAYERS},
    {PBP_K_NAMEALT, "name.colour", PBP_NAMEALT, PBP_NAMEBANKSIZE, C, PBP_PLAYERS},
    // inside bank 3397, past every regular player's name
    {PBP_K_BYDEVLEAD, "booth.lead", PBP_CLIP_BYDEV, 1, C},
    {PBP_K_CALLA, "call.a", 371, 37, P},
    {PBP_K_CALLAALT, "call.a.alt", 371 + PBP_CALLALT_A, 37, P},
    {PBP_K_CALLB, "call.b", 445, 28, P},
    {PBP_K_CALLBALT, "call.b.alt", 445 + PBP_CALLALT_B, 28, P},
    {PBP_K_WALKCOUNT, "walk.count", 1117, 18, P},
    {PBP_K_STRIKEOUTFIRST, "strikeout.first", 1174, 2, P},
    {PBP_K_STRIKEOUTCOUNT, "strikeout.count", 1236, 16, P},
    {PBP_K_CONTACTSEVEN, "contact.seven", 1524, 120, P},
    {PBP_K_CONTACTFOUR, "contact.four", 1644, 32, P},
    {PBP_K_FOULBACK, "foul.back", PBP_CLIP_FOULBACK, 1, P},
    {PBP_K_CONTACTPLAIN, "contact.plain", PBP_CLIP_CONTACTPLAIN, 1, P},
    {PBP_K_SACFLY, "prepitch.sacfly", 7900, 36, P},
    {PBP_K_MOVERUNNERLATE, "prepitch.moverunner.late", 7995, 10, P},
    {PBP_K_HBP, "outcome.hbp", 13063, 10, P},
    {PBP_K_CALLC, "call.c", AUTO, 43, P},
    {PBP_K_INTROTEAM0, "intro.team.0", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_INTROTEAM1, "intro.team.1", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_INTROTEAM2, "intro.team.2", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_INTROTEAM3, "intro.team.3", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_B},
    {PBP_K_HITSAB, "intro.hitsforatbats", AUTO, 120, P},
    {PBP_K_INTRORUNS, "intro.runs", AUTO, 7, P},
    {PBP_K_INTROSTEALS, "intro.steals", AUTO, 3, P},
    {PBP_K_INTROHOMERS, "intro.homers", AUTO, 8, P},
    {PBP_K_INTRORBI, "intro.rbi", AUTO, 12, P},
    {PBP_K_INTROGENERIC, "intro.generic", AUTO, 10, P},
    {PBP_K_ROLEPLAIN, "role.plain", AUTO, 10, P},
    {PBP_K_ROLEFORM1, "role.form1", AUTO, 10, P},
    {PBP_K_ROLEFORM2, "role.form2", AUTO, 10, P},
    {PBP_KeyId(PBP_K_STARTER0 + 0), "starter.generic.0", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 1), "starter.generic.1", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 2), "starter.generic.2", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 3), "starter.generic.3", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 4), "starter.generic.4", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 5), "starter.generic.5", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 6), "starter.generic.6", AUTO, 5, C},
    {PBP_KeyId(PBP_K_STARTER0 + 7), "starter.generic.7", AUTO, 5, C},
    {PBP_K_GOODBIG, "offense.good.big", AUTO, 37, C},
    {PBP_K_GOOD, "offense.good", AUTO, 14, C},
    {PBP_K_BADBIG, "offense.bad.big", AUTO, 29, C},
    {PBP_K_BAD, "offense.bad", AUTO, 23, C},
    {PBP_K_PITCHKIND01, "pitchkind.0", AUTO, 24, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 0), "pitchkind.2", AUTO, 19, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 1), "pitchkind.3", AUTO, 17, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 2), "pitchkind.4", AUTO, 20, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 3), "pitchkind.5", AUTO, 19, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 4), "pitchkind.6", AUTO, 16, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 5), "pitchkind.7", AUTO, 15, C},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 6), "pitchkind.8", AUTO, 18, C},
    {PBP_K_BUNT4HIT, "prepitch.bunt4hit", AUTO, 11, P},
    {PBP_K_SQUEEZE, "prepitch.squeeze", AUTO, 17, P},
    {PBP_K_SACBUNT, "prepitch.sacbunt", AUTO, 27, P},
    {PBP_K_HITNRUN, "prepitch.hitnrun", AUTO, 21, P},
    {PBP_K_TAKEPITCH, "prepitch.take", AUTO, 16, P},
    {PBP_K_IWFLAG, "prepitch.walk.feared", AUTO, 12, P},
    {PBP_K_IW, "prepitch.walk", AUTO, 9, P},
    {PBP_K_MOVERUNNER, "prepitch.moverunner", AUTO, 21, P},
    {PBP_K_BUNT, "bunt", AUTO, 22, P},
    {PBP_K_PICKOFFFIRST, "pickoff.once", AUTO, 2, P},
    {PBP_K_PICKOFFSECOND, "pickoff.twice", AUTO, 13, P},
    {PBP_K_PICKOFFREPEAT, "pickoff.again", AUTO, 4, P},
    {PBP_K_PICKOFF1A, "pickoff.first.1", AUTO, 8, P},
    {PBP_K_PICKOFF1B, "pickoff.first.2", AUTO, 8, P},
    {PBP_K_PICKOFF2A, "pickoff.second.1", AUTO, 3, P},
    {PBP_K_PICKOFF2B, "pickoff.second.2", AUTO, 8, P},
    {PBP_K_PICKOFF3A, "pickoff.third.1", AUTO, 4, P},
    {PBP_K_PICKOFF3B, "pickoff.third.2", AUTO, 8, P},
    {PBP_K_STEAL, "steal", AUTO, 4, P},
    {PBP_K_STEALKIND, "steal.kind", AUTO, 6, P},
    {PBP_K_CALLREMARK, "call.remark", AUTO, 70, P},
    {PBP_K_ADDEDSWING, "call.added.swing", AUTO, 13, P},
    {PBP_K_ADDEDOTHER, "call.added.other", AUTO, 8, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 0), "command.1", AUTO, 37, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 1), "command.2", AUTO, 21, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 2), "command.3", AUTO, 10, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 3), "command.4", AUTO, 24, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 4), "command.5", AUTO, 28, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 5), "command.6", AUTO, 46, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 6), "command.7", AUTO, 21, P},
    {PBP_KeyId(PBP_K_COMMAND1 + 7), "command.8", AUTO, 31, P},
    {PBP_K_COUNT, "count", AUTO, 24, P},
    {PBP_K_BATTERHOMERS, "batter.homers", AUTO, 8, P},
    {PBP_K_BATTERRUNS, "batter.runs", AUTO, 3, P},
    {PBP_K_BATTERSTEALS, "batter.steals", AUTO, 3, P},
    {PBP_K_HBPLEAD, "outcome.hbp.lead", AUTO, 19, P},
    {PBP_K_WALK, "outcome.walk", AUTO, 10, P},
    {PBP_K_WALKRUN, "outcome.walk.run", AUTO, 6, P},
    {PBP_K_WALKTAILA, "outcome.walk.tail.a", AUTO, 20, P},
    {PBP_K_WALKTAILB, "outcome.walk.tail.b", AUTO, 20, P},
    {PBP_K_KMANY, "outcome.strikeout.many", AUTO, 10, P},
    {PBP_K_K, "outcome.strikeout", AUTO, 46, P},
    {PBP_K_KTAIL, "outcome.strikeout.tail", AUTO, 20, P},
    {PBP_K_K4, "outcome.looking", AUTO, 22, P},
    {PBP_K_K4ALT, "outcome.looking.alt", AUTO, 8, P},
    {PBP_K_K4TAIL, "outcome.looking.tail", AUTO, 18, P},
    {PBP_K_K5, "outcome.buntout", AUTO, 20, P},
    {PBP_K_K5TAIL, "outcome.buntout.tail", AUTO, 16, P},
    {PBP_K_IWBALLFOUR, "outcome.walk.ordered", AUTO, 6, P},
    {PBP_K_SCORETIE, "score.tie", AUTO, 12, P},
    {PBP_K_SCORE, "score", AUTO, 46, P},
    {PBP_K_FOUL, "foul", AUTO, 31, P},
    {PBP_K_CONTACTTEN, "contact.ten", AUTO, 78, P},
    {PBP_K_CONTACTSHORT, "contact.short", AUTO, 3, P},
    {PBP_K_CONTACTLONG, "contact.long", AUTO, 4, P},
    {PBP_K_CONTACTDEEP, "contact.deep", AUTO, 9, P},
    {PBP_K_LONGBALL, "longball", AUTO, 17, P},
    {PBP_K_BYDEV, "booth.remark", AUTO, 38, C},
    {PBP_K_OUTSRUNNERS, "after.outsrunners", 1875, 22, P},
    {PBP_K_OUTSTHIRD, "after.outsrunners.third", 1900, 2, P},
    {PBP_K_DPFIXED, "after.doubleplay.fixed", 1902, 6, P},
    {PBP_K_LASTOUTCLEAN, "after.lastout.clean", 1939, 1, P},
    {PBP_K_FAIRLINE, "fair.line", 7257, 1, P},
    {PBP_K_NOHRWALL, "nohomer.wall", 1292, 1, P},
    {PBP_K_NOHRSHORT, "nohomer.short", 1295, 1, P},
    {PBP_K_TAIL, "after.tail", 7548, 1, P},
    {PBP_K_BUNTPLAIN, "after.bunt.plain", 1492, 1, P},
    {PBP_K_DPKIND, "after.doubleplay.kind", 9121, 2, P},
    {PBP_K_DPTHIRD, "after.doubleplay.third", 9124, 1, P},
    {PBP_K_DPGROUND, "after.doubleplay.ground", 9126, 4, P},
    {PBP_K_SACBUNTKIND3, "after.sacbunt.kind3", 7796, 1, P},
    {PBP_K_RUNDOWNA, "rundown.a", 7162, 1, P},
    {PBP_K_RUNDOWNB, "rundown.b", 7164, 2, P},
    {PBP_K_DOUBLEPLAIN, "hit.double.plain", 1748, 1, P},
    {PBP_K_FOULLANDED, "foul.landed", AUTO, 8, P},
    {PBP_K_FOULROLLED, "foul.rolled", AUTO, 6, P},
    {PBP_K_NOHRCAUGHT, "nohomer.caught", AUTO, 2, P},
    {PBP_K_NOHRFOUL, "nohomer.foul", AUTO, 5, P},
    {PBP_K_PLAYLIST, "play", AUTO, 77, P},
    {PBP_K_FLYROUTINE, "fly.routine", AUTO, 20, P},
    {PBP_K_LINERDIVING, "liner.diving", AUTO, 26, P},
    {PBP_K_LINEROUT, "liner.out", AUTO, 25, P},
    {PBP_K_GROUNDOUT, "groundout", AUTO, 24, P},
    {PBP_K_GROUNDOUTKIND0, "groundout.kind0", AUTO, 17, P},
    {PBP_K_GROUNDOUTKIND1, "groundout.kind1", AUTO, 18, P},
    {PBP_K_GROUNDOUTKIND2, "groundout.kind2", AUTO, 15, P},
    {PBP_K_GROUNDOUTKIND3, "groundout.kind3", AUTO, 20, P},
    {PBP_K_THROW, "throw", AUTO, 41, P},
    {PBP_K_TAG, "tag", AUTO, 53, P},
    {PBP_K_SAFE, "safe", AUTO, 12, P},
    {PBP_K_PICKOFFOUT, "pickoff.out", AUTO, 7, P},
    {PBP_K_COLLISION, "collision", AUTO, 4, P},
    {PBP_K_COLLISIONAFTER, "collision.after", AUTO, 9, P},
    {PBP_K_SCORESMANY, "scores.many", AUTO, 2, P},
    {PBP_K_SCORESONE, "scores.one", AUTO, 2, P},
    {PBP_K_HOMERCALL, "homer.call", AUTO, 20, P},
    {PBP_K_HOMERTEAMA, "homer.team.a", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_HOMERTEAMB, "homer.team.b", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_HOMERHOME, "homer.home", AUTO, 4, P},
    {PBP_K_HOMERSHORT, "homer.short", AUTO, 5, P},
    {PBP_K_HOMERKIND0A, "homer.kind0.a", AUTO, 12, P},
    {PBP_K_HOMERKIND0B, "homer.kind0.b", AUTO, 12, P},
    {PBP_K_HOMERFAR, "homer.far", AUTO, 24, P},
    {PBP_K_HOMERLONG, "homer.long", AUTO, 24, P},
    {PBP_K_BUNTSQUEEZE, "after.bunt.squeeze", AUTO, 7, P},
    {PBP_K_ERROR, "after.error", AUTO, 13, P},
    {PBP_K_THREEOUT, "after.threeout", AUTO, 5, P},
    {PBP_K_THREEOUTTAIL, "after.threeout.tail", AUTO, 8, P},
    {PBP_K_DOUBLEPLAY, "after.doubleplay", AUTO, 37, P},
    {PBP_K_DPRARE, "after.doubleplay.rare", AUTO, 20, P},
    {PBP_K_HITSINGLE, "hit.single", AUTO, 13, P},
    {PBP_K_HITTEAMCOUNT, "hit.teamcount", AUTO, 11, P},
    {PBP_K_HITTEAM, "hit.team", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_HITSINGLEOTHER, "hit.single.other", AUTO, 6, P},
    {PBP_K_HITRUNS, "hit.runs", AUTO, 12, P},
    {PBP_K_HITDOUBLE, "hit.double", AUTO, 10, P},
    {PBP_K_HITTRIPLE, "hit.triple", AUTO, 9, P},
    {PBP_K_HITHOMER, "hit.homer", AUTO, 46, P},
    {PBP_K_SINGLEGENERAL, "after.single", AUTO, 16, P},
    {PBP_K_SINGLEVALUE1, "after.single.1", AUTO, 10, P},
    {PBP_K_SINGLEVALUE2, "after.single.2", AUTO, 18, P},
    {PBP_K_SINGLEVALUE3, "after.single.3", AUTO, 13, P},
    {PBP_K_SINGLEKIND1, "after.single.kind1", AUTO, 15, P},
    {PBP_K_SINGLEKIND24, "after.single.kind24", AUTO, 12, P},
    {PBP_K_SINGLEKIND3, "after.single.kind3", AUTO, 16, P},
    {PBP_K_DOUBLEERROR, "after.double.error", AUTO, 6, P},
    {PBP_K_DOUBLEERRORB, "after.double.error.b", AUTO, 6, P},
    {PBP_K_DOUBLECLEAN, "after.double", AUTO, 13, P},
    {PBP_K_DOUBLEOTHER, "after.double.other", AUTO, 2, P},
    {PBP_K_TRIPLE, "after.triple", AUTO, 13, P},
    {PBP_K_TRIPLEBOTH, "after.triple.both", AUTO, 5, P},
    {PBP_K_GOODHITFLAG, "after.goodhitting.flag", AUTO, 4, P},
    {PBP_K_GOODHIT, "after.goodhitting", AUTO, 12, P},
    {PBP_K_EXECFLAG, "after.execution.flag", AUTO, 6, P},
    {PBP_K_EXEC, "after.execution", AUTO, 8, P},
    {PBP_K_HITNRUNAFTER, "after.hitnrun", AUTO, 21, P},
    {PBP_K_SACFLYNOSCORE, "after.sacfly.noscore", AUTO, 13, P},
    {PBP_K_SACFLYSCOREOUT, "after.sacfly.score.out", AUTO, 15, P},
    {PBP_K_SACFLYSCORE, "after.sacfly.score", AUTO, 9, P},
    {PBP_K_BUNT4HITAFTER, "after.bunt4hit", AUTO, 13, P},
    {PBP_K_SACBUNTRUNNER, "after.sacbunt.runner", AUTO, 11, P},
    {PBP_K_SACBUNTTWO, "after.sacbunt.two", AUTO, 3, P},
    {PBP_K_SACBUNTTWOB, "after.sacbunt.two.b", AUTO, 5, P},
    {PBP_K_SACBUNTKIND1, "after.sacbunt.kind1", AUTO, 5, P},
    {PBP_K_SACBUNTKIND2, "after.sacbunt.kind2", AUTO, 2, P},
    {PBP_K_SACBUNTKIND4, "after.sacbunt.kind4", AUTO, 4, P},
    {PBP_K_SACBUNTGENERAL, "after.sacbunt", AUTO, 17, P},
    {PBP_K_STEALCOUNTA, "after.steal.count.a", AUTO, 5, P},
    {PBP_K_STEALCOUNTB, "after.steal.count.b", AUTO, 4, P},
    {PBP_K_STEALKIND0A, "after.steal.kind0.a", AUTO, 17, P},
    {PBP_K_STEALKIND0, "after.steal.kind0", AUTO, 21, P},
    {PBP_K_STEALKIND1, "after.steal.kind1", AUTO, 26, P},
    {PBP_K_STEALKIND3, "after.steal.kind3", AUTO, 8, P},
    {PBP_K_LASTOUTF, "after.lastout.f", AUTO, 15, P},
    {PBP_K_LASTOUTLOADED, "after.lastout.loaded", AUTO, 2, P},
    {PBP_K_LASTOUTBC, "after.lastout.bc", AUTO, 1, P},
    {PBP_K_LASTOUTTWO, "after.lastout.two", AUTO, 4, P},
    {PBP_K_LASTOUTC, "after.lastout.c", AUTO, 2, P},
    {PBP_K_LASTOUTB, "after.lastout.b", AUTO, 3, P},
    {PBP_K_LASTOUTA, "after.lastout.a", AUTO, 1, P},
    {PBP_K_LASTOUTE, "after.lastout.e", AUTO, 2, P},
    {PBP_K_LASTOUTNONE, "after.lastout.none", AUTO, 3, P},
    {PBP_K_RELIEF, "after.relief", AUTO, 32, P},
    {PBP_K_RELIEFSHORT, "after.relief.short", AUTO, 5, P},
    {PBP_K_INJURY, "after.injury", AUTO, 5, P},
    {PBP_K_INJURYGENERAL, "after.injury.general", AUTO, 2, P},
    {PBP_K_OCCASION, "open.occasion", 11, 2, P},
    {PBP_K_ALLSTAR, "open.allstar", 15, 1, P},
    {PBP_K_WINTUNE, "final.wintune", 356, 1, P},
    {PBP_K_ENDING, "final.ending", 2331, 4, P},
    {PBP_K_FINALLEAD, "final.lead", 2370, 1, P},
    {PBP_K_WELCOMEBIG, "open.welcome.big", AUTO, 24, P},
    {PBP_K_WELCOMENIGHT, "open.welcome.night", AUTO, 7, P},
    {PBP_K_WELCOME, "open.welcome", AUTO, 10, P},
    {PBP_K_WELCOMESERIES, "open.welcome.series", AUTO, 8, P},
    {PBP_K_WELCOMEPLAYOFFA, "open.welcome.playoff.a", AUTO, 9, P},
    {PBP_K_WELCOMEPLAYOFFB, "open.welcome.playoff.b", AUTO, 6, P},
    {PBP_K_WELCOMEROUND2, "open.welcome.round2", AUTO, 16, P},
    {PBP_K_WELCOMELATER, "open.welcome.later", AUTO, 13, P},
    {PBP_K_OCCASIONSEASON, "open.occasion.season", AUTO, 8, P},
    {PBP_K_OCCASIONPLAYOFF, "open.occasion.playoff", AUTO, 7, P},
    {PBP_K_OPENTEAMA, "open.team.a", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_OPENTEAMB, "open.team.b", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_OPENTEAMC, "open.team.c", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_PITCHERNIGHT, "open.pitcher.night", AUTO, 17, P},
    {PBP_K_PITCHER, "open.pitcher", AUTO, 9, P},
    {PBP_K_CLOSING, "open.closing", AUTO, 17, P},
    {PBP_K_MATCHUPNIGHT, "open.matchup.night", AUTO, 9, P},
    {PBP_K_MATCHUP, "open.matchup", AUTO, 11, P},
    {PBP_K_CLOSINGSHORT, "open.closing.short", AUTO, 11, P},
    {PBP_KeyId(PBP_K_TREND1 + 0), "open.trend.1", AUTO, 8, C},
    {PBP_KeyId(PBP_K_TREND1 + 1), "open.trend.2", AUTO, 7, C},
    {PBP_KeyId(PBP_K_TREND1 + 2), "open.trend.3", AUTO, 8, C},
    {PBP_KeyId(PBP_K_TREND1 + 3), "open.trend.4", AUTO, 5, C},
    {PBP_KeyId(PBP_K_FORM1 + 0), "open.form.1", AUTO, 6, C},
    {PBP_KeyId(PBP_K_FORM1 + 1), "open.form.2", AUTO, 3, C},
    {PBP_KeyId(PBP_K_FORM1 + 2), "open.form.3", AUTO, 6, C},
    {PBP_KeyId(PBP_K_FORM1 + 3), "open.form.4", AUTO, 5, C},
    {PBP_KeyId(PBP_K_FORM1 + 4), "open.form.5", AUTO, 5, C},
    {PBP_K_QUICK, "open.quick", AUTO, 5, P},
    {PBP_K_FINALWINNER, "final.winner", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_FINALMARGIN, "final.margin", AUTO, 32, P},
    {PBP_KeyId(PBP_K_FINALHOME0 + 0), "final.score.0.0", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 1), "final.score.0.1", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 2), "final.score.0.2", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 3), "final.score.0.3", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 4), "final.score.0.4", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 5), "final.score.0.5", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 6), "final.score.0.6", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 7), "final.score.0.7", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 8), "final.score.0.8", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 9), "final.score.0.9", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALHOME0 + 10), "final.score.0.10", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 0), "final.score.1.0", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 1), "final.score.1.1", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 2), "final.score.1.2", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 3), "final.score.1.3", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 4), "final.score.1.4", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 5), "final.score.1.5", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 6), "final.score.1.6", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 7), "final.score.1.7", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 8), "final.score.1.8", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 9), "final.score.1.9", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALAWAY0 + 10), "final.score.1.10", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_CHAMPIONS, "final.champions", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 0), "final.remark.1", AUTO, 7, P},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 1), "final.remark.2", AUTO, 10, P},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 2), "final.remark.3", AUTO, 9, P},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 3), "final.remark.4", AUTO, 7, P},
    {PBP_K_DERBYWELCOME, "derby.welcome", 7151, 1, P},
    {PBP_K_DERBYDISTANCE, "derby.distance", 7224, 11, P},
    {PBP_K_DERBYPLAIN, "derby.plain", 7238, 3, P},
    {PBP_K_DERBYSTATSONE, "derby.stats.one", 1076, 2, P},
    {PBP_K_DERBYSTATSTWO, "derby.stats.two", 1080, 1, P},
    {PBP_K_DERBYSTATSHOT, "derby.stats.hot", 1093, 1, P},
    {PBP_K_DERBYINTRO1, "derby.intro.regular", AUTO, 5, P},
    {PBP_K_DERBYINTRO2, "derby.intro.tournament", AUTO, 2, P},
    {PBP_K_DERBYINTRO, "derby.intro", AUTO, 17, P},
    {PBP_K_DERBYINTROTAIL, "derby.intro.tail", AUTO, 3, P},
    {PBP_K_DERBYFIRST, "derby.batter.first", AUTO, 3, P},
    {PBP_K_DERBYBATTER, "derby.batter", AUTO, 6, P},
    {PBP_K_DERBYONDECK, "derby.ondeck", AUTO, 3, P},
    {PBP_K_DERBYHRNAMED, "derby.homer.named", AUTO, 3, P},
    {PBP_K_DERBYHR, "derby.homer", AUTO, 9, P},
    {PBP_K_DERBYSIX, "derby.colour", AUTO, 6, P},
    {PBP_K_WEATHERGREYWIND, "weather.grey.wind", AUTO, 8, C},
    {PBP_K_WEATHERGREY, "weather.grey", AUTO, 8, C},
    {PBP_K_WEATHERSUNWIND, "weather.sun.wind", AUTO, 10, C},
    {PBP_K_WEATHERSUN, "weather.sun", AUTO, 12, C},
    {PBP_K_WEATHERNIGHTWIND, "weather.night.wind", AUTO, 8, C},
    {PBP_K_WEATHERNIGHT, "weather.night", AUTO, 10, C},
    {PBP_K_CROWDTEAM, "crowd.team", AUTO, PBP_TEAMPLACES, C, PBP_TEAMS_A},
    {PBP_K_CROWDKIND1, "crowd.kind1", AUTO, 40, C},
    {PBP_K_CROWDTEAMA, "crowd.team.a", AUTO, PBP_TEAMPLACES, C, PBP_TEAMS_A},
    {PBP_K_CROWDTEAMB, "crowd.team.b", AUTO, PBP_TEAMPLACES, C, PBP_TEAMS_A},
    {PBP_K_CROWDKIND3, "crowd.kind3", AUTO, 32, C},
    {PBP_K_TITLEROLE, "title.role", AUTO, 10, P},
    {PBP_K_TITLETEAM, "title.team", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_INNINGFIRST, "inning.first", 7201, 2, P},
    {PBP_K_INNINGMIDDLE, "inning.middle", 2139, 4, P},
    {PBP_K_STRETCHCLIPS, "inning.stretch.clips", 6842, 4, P},
    {PBP_K_AFTERINNING, "inning.remark", PBP_CLIP_AFTERINNING, PBP_AFTERINNINGREMARKS, P},
    {PBP_K_INNING, "inning", AUTO, 17, P},
    {PBP_K_INNINGTIE, "inning.tie", AUTO, 31, P},
    {PBP_K_TIEEARLY, "inning.tie.early", AUTO, 4, P},
    {PBP_K_TIELATE, "inning.tie.late", AUTO, 16, P},
    {PBP_K_STANDTEAM, "inning.team", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_MARGINLEAD, "inning.margin.lead", AUTO, 31, P},
    {PBP_K_MARGINTRAIL, "inning.margin.trail", AUTO, 31, P},
    {PBP_K_LEADING, "inning.leading", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_TRAILING, "inning.trailing", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_SCOREUP, "inning.score.up", AUTO, 8, P},
    {PBP_K_SCOREDOWN, "inning.score.down", AUTO, 8, P},
    {PBP_K_STRETCH, "inning.stretch", AUTO, 5, P},
    {PBP_K_SPONSOR, "sponsor", AUTO, 91, P},
    {PBP_K_LEADERLEAD, "leader.lead", AUTO, 6, C},
    {PBP_K_LEADERINTRO, "leader.intro", AUTO, 4, C},
    {PBP_K_LEADERINTROSTEALS, "leader.intro.steals", AUTO, 3, C},
    {PBP_KeyId(PBP_K_LEADER0 + 0), "leader.aurora.first", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 1), "leader.aurora.ten", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 2), "leader.aurora.twenty", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 3), "leader.nimbus.first", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 4), "leader.nimbus.ten", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 5), "leader.nimbus.twenty", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 6), "leader.both.first", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 7), "leader.both.ten", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_KeyId(PBP_K_LEADER0 + 8), "leader.both.twenty", AUTO, PBP_LEADERCATEGORIES, C},
    {PBP_K_REPLAY, "replay", AUTO, 12, C},
    {PBP_K_SUBTEAM, "sub.team", AUTO, PBP_TEAMPLACES, P, PBP_TEAMS_A},
    {PBP_K_SUBPITCHING, "sub.pitching", AUTO, 8, P},
    {PBP_K_SUBRUNNER, "sub.runner", AUTO, 8, P},
    {PBP_K_SUBHITTER, "sub.hitter", AUTO, 13, P},
    {PBP_K_SUBROWS, "sub.rows", AUTO, 8, P},
    {PBP_K_SUBPITCHER, "sub.pitcher", AUTO, 2, P},
    {PBP_K_SUBNAMED, "sub.named", AUTO, PBP_SUBCODES, P},
    {PBP_K_SUBNAMELESS, "sub.nameless", AUTO, PBP_SUBCODES, P},
    {PBP_K_STADIUMFACT, "stadium.fact", PBP_CLIP_STADIUMFACT, PBP_STADIUMFACTS, C, PBP_PARKS},
    {PBP_K_SPECIAL801, "special.801", 11341, 3, C},
    {PBP_K_SPECIAL802, "special.802", 11335, 3, C},
    {PBP_K_SPECIAL803, "special.803", 11323, 2, C},
    {PBP_K_SPECIAL804, "special.804", 11326, 3, C},
    {PBP_K_SPECIAL805, "special.805", 11344, 2, C},
    {PBP_K_SPECIAL806, "special.806", 11338, 3, C},
    {PBP_K_SPECIAL807, "special.807", 11382, 3, C},
    {PBP_K_SPECIAL808, "special.808", 11329, 3, C},
    {PBP_K_SPECIAL810, "special.810", 11332, 3, C},
    {PBP_K_SPECIAL812, "special.812", 11358, 3, C},
    {PBP_K_SPECIAL813, "special.813", 11352, 3, C},
    {PBP_K_SPECIAL814, "special.814", 11367, 3, C},
    {PBP_K_SPECIAL815, "special.815", 11388, 3, C},
    {PBP_K_SPECIAL816, "special.816", 11346, 3, C},
    {PBP_K_SPECIAL817, "special.817", 11364, 3, C},
    {PBP_K_SPECIAL818, "special.818", 11373, 3, C},
    {PBP_K_SPECIAL819, "special.819", 11361, 3, C},
    {PBP_K_SPECIAL820, "special.820", 11317, 3, C},
    {PBP_K_SPECIAL821, "special.821", 11355, 3, C},
    {PBP_K_SPECIAL823, "special.823", 11393, 3, C},
    {PBP_K_SPECIAL824, "special.824", 11314, 3, C},
    {PBP_K_SPECIAL809A, "special.809.a", 11385, 1, C},
    {PBP_K_SPECIAL809B, "special.809.b", 11387, 1, C},
    {PBP_K_SPECIAL825, "special.825", 11349, 3, C},
    {PBP_K_SPECIAL1000, "special.1000", 11386, 1, C},
    {PBP_K_SPECIAL1002, "special.1002", 11398, 1, C},
    {PBP_K_SPECIAL1007, "special.1007", 11379, 3, C},
    {PBP_K_SPECIAL1009, "special.1009", 11396, 2, C},
    {PBP_K_SPECIAL1010, "special.1010", 11325, 1, C},
    {PBP_K_SPECIAL1011, "special.1011", 11399, 1, C},
    {PBP_K_NICKNAMELEAD, "nickname.lead", AUTO, 10, C},
    {PBP_K_NICKNAME, "nickname", 11739, 91, C},
    {PBP_K_HISTORYLEAD, "history.lead", AUTO, 10, C},
    {PBP_K_HISTORY, "history", PBP_CLIP_HISTORY, PBP_HISTORYFACTS, C, PBP_HISTORY},
    {PBP_K_HISTORYTAIL, "history.tail", AUTO, 22, C},
    {PBP_K_STARTERS, "starter.particular", PBP_CLIP_STARTERBASE, PBP_STARTERCLIPS, C, PBP_STARTERS},
};
// clang-format on
static_assert(std::size(sources) == PBP_KEYS);

// The free runs of clip numbers, filled in order; a key never straddles two runs.
struct Run {
    // Both ends belong to the run: {2000, 3396} holds 1,397 clips.
    int32_t first, last;
};
// The order of this list is the order of filling, not of the numbers: keys that no longer fit
// below 3396 go on at 1260. The runs must not overlap one another, because build() does not
// compare an AUTO key with the AUTO keys placed earlier. They may contain fixed keys, which it
// steps over, as with final.ending at 2331.
constexpr Run freeRuns[] = {{2000, 3396}, {1260, 1523}, {1702, 1874},
                            {8010, 9120}, {9130, 9706}, {12553, 13062}, {13073, 13466},
                            {6846, 7119}, {7260, 7518}, {7549, 7795}, {11092, 11313},
                            {11400, 11738}, {11830, 12089}};
// Clips the game's remarks name by number that are not yet keys of the catalogue (the
// opening's occasions, the inning's and the game's fixed remarks, the derby's distances and
// counts): no free key is placed over them.
constexpr Run reserved[] = {{1076, 1093}, {2139, 2142}, {6842, 6845}, {7201, 7202},
                            {7519, 7529}};

// Both spans include their ends. A key of 33 clips from 2109 ends at 2141 and so meets 2139..2142;
// the same key from 2143 does not.
constexpr bool overlaps(int32_t first, int32_t count, int32_t a, int32_t b) {
    return first <= b && first + count - 1 >= a;
}

// Hands every AUTO row the next span that is free, in row order, and copies the fixed rows. The
// first AUTO row, call.c with 43 clips, gets 2000..2042, and intro.team.0 gets 2043..2075. Adding,
// resizing or moving an AUTO row therefore shifts the AUTO rows after it, and a speech bank built
// from the earlier numbers would say the wrong lines.
constexpr std::array<PBP_PhraseKey, PBP_KEYS> build() {
    std::array<PBP_PhraseKey, PBP_KEYS> keys{};
    int run = 0;
    // The place carries over from one row to the next and only moves forward through the list of
    // runs. When a key does not fit at the end of a run, the clips left there stay unused, even if
    // a later and shorter key would fit.
    int32_t next = freeRuns[0].first;
    for (const Source &s : sources) {
        int32_t first = s.first;
        if (first == AUTO) {
            // A jump past one fixed key can land on another or push the key over the end of the
            // run, so the tests repeat until a whole pass moves nothing. intro.team.2 would start
            // at 2109 and end at 2141, over inning.middle at 2139..2142. It jumps to 2143, and the
            // next pass finds 2143..2175 free.
            for (bool moved = true; moved;) {
                // The run's end is tested first in each pass, so the overlap tests see a span that
                // lies in one run. If the keys outgrow the last run, the index leaves freeRuns; a
                // constant expression does not allow that, and the build stops instead of giving
                // out wrong numbers.
                moved = false;
                while (next + s.count - 1 > freeRuns[run].last) next = freeRuns[++run].first;
                // Only the fixed rows matter here. Two AUTO rows cannot meet, since next has
                // already passed the last one placed and the runs are apart.
                for (const Source &f : sources)
                    if (f.first != AUTO && overlaps(next, s.count, f.first, f.first + f.count - 1))
                        next = f.first + f.count, moved = true;
                // The reserved spans are numbers with no promise of a key behind them, so they
                // need a test of their own. Some of them are also fixed keys by now, such as
                // 2139..2142, and testing those twice does no harm.
                for (const Run &r : reserved)
                    if (overlaps(next, s.count, r.first, r.last)) next = r.last + 1, moved = true;
            }
            first = next;
            // The span is claimed only now, after the pass that moved nothing, so the next row
            // starts right behind this key's last clip.
            next += s.count;
        }
        // Stored by id and not by row, which leaves the rows free to stand in whatever order the
        // numbering needs.
        keys[s.id] = {s.key, first, s.count, s.voice, s.family};
    }
    return keys;
}

} // namespace pbp_catalogue

// Built wholly by the compiler, so no start-up order is involved and the constexpr tables below
// can use it. Being inline, it is one table for all the files that include this header.
inline constexpr std::array<PBP_PhraseKey, PBP_KEYS> PBP_phraseKeys = pbp_catalogue::build();

// The way to reach an AUTO key's clips, since their numbers change with the rows above them. The
// id is not checked: PBP_KEYS itself would be one past the end.
constexpr int32_t PBP_KeyFirst(PBP_KeyId id) { return PBP_phraseKeys[id].first; }

// A search from the first row to the last by a script name such as "steal.kind". The string_view
// compares the letters and not the pointers. The result points into the static table, so it stays
// valid; an unknown name gives null and callers have to test for it.
constexpr const PBP_PhraseKey *PBP_FindPhraseKey(std::string_view key) {
    for (const PBP_PhraseKey &k : PBP_phraseKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// The name clip index of a person: regular players 0..824 have index id + 1, so every one
// of them is named; ids of 1000 and above (the range the league gives) id - 174; others 0,
// no recorded name.
constexpr int32_t PBP_NameClipIndex(int32_t id) {
    // The shift by one keeps index 0 free: id 0 gets 1 and id 824 gets 825.
    if (id >= 0 && id < PBP_REGULARPLAYERS) return id + 1;
    // These ids follow on without a gap: 1000 gets 826, and 1033 gets 859, the last index of a
    // bank. Id 1034 would give 860, which is the first clip of the next bank, so the size test
    // sends it to 0. Negative ids and 825..999 end there too.
    if (id >= 1000 && id - 174 < PBP_NAMEBANKSIZE) return id - 174;
    return 0;
}

// ---- Choice sets -----------------------------------------------------------------------

// Uniform sets {0, k - 1, 1} of total k for k = 1..127; the generic sets 1..9 of the picker
// ({0, n, 1}, total n + 1) are PBP_uniformSets[n + 1].
inline constexpr std::array<PBP_ChoiceRecord, 128> PBP_uniformSets = [] {
    std::array<PBP_ChoiceRecord, 128> s{};
    // Each record reads first variant, last variant, weight of each variant between them. The
    // largest value is 126, which fits in int8_t. Slot 0 is left all zeros and so has no weight to
    // draw from.
    for (int k = 1; k < 128; k++) s[size_t(k)] = {0, int8_t(k - 1), 1};
    return s;
}();
// k must be 1..127, as it is used as an index without a test.
constexpr const PBP_ChoiceRecord *PBP_UniformSet(int k) { return &PBP_uniformSets[size_t(k)]; }

// A history of N picks, {0, 0xff x N} when fresh.
template <int N> struct PBP_HistoryArray {
    // Byte 0 is not a pick: it starts at 0, and the N picks follow it. 0xff marks a place not used
    // yet and cannot be taken for a variant, because the eight-bit sets never go past 127.
    uint8_t bytes[1 + N];
    constexpr PBP_HistoryArray() : bytes{} {
        for (int i = 1; i <= N; i++) bytes[i] = 0xff;
    }
};

// One phrase: variant v says list[v], or the key's clip first + v without a list.
struct PBP_Phrase {
    // With a list, the key adds nothing to the clip number; strikeoutMany and rundown are the two
    // phrases of that sort.
    PBP_KeyId key;
    const PBP_ChoiceRecord *set;
    // Must equal the weights of all variants in the set added together, because it is written
    // beside the set and nothing here compares the two. For the hit-by-pitch set {0, 4, 1}, {5, 5,
    // 15}, {6, 9, 1} that is 5 + 15 + 4 = 24. Whoever edits a record has to edit the total.
    int32_t total;
    // The phrases are constexpr, yet this points at writable storage: the address is fixed when
    // the program is built, while the bytes behind it change as phrases are drawn. The pointer
    // does not know the array's size, so n must never be larger than the N of the array it goes
    // with.
    uint8_t *history; // null: drawn without a history
    int32_t n;
    // Null by default, so the rows that count from their key's first clip can stop at n.
    const int16_t *list = nullptr;
};

// ---- The histories (writable, one per phrase, shared by the branches that draw it) -------

namespace pbp_history {
// introTeam goes with the phrase of that name. No phrase row below points at the other three, so
// their length is known only to the code that draws with them.
inline PBP_HistoryArray<2> introTeam, lastBuntEntry, callMask, ballRemark;
inline PBP_HistoryArray<4> introGeneric;
// Many histories hold half of their phrase's variants, rounded down: 18 of 37 here, 7 of 14 for
// good, 14 of 29 for badBig and 11 of 23 for bad. When a key gains or loses lines, the N here and
// the n of its phrase are worth another look.
inline PBP_HistoryArray<18> goodBig;
inline PBP_HistoryArray<7> good;
inline PBP_HistoryArray<14> badBig;
inline PBP_HistoryArray<11> bad;
// From here to kind8 there is one history a pitch kind, so remarks about one kind of pitch do not
// push those about another out of memory.
inline PBP_HistoryArray<12> kind01;
inline PBP_HistoryArray<9> kind2, kind5;
inline PBP_HistoryArray<8> kind3, kind6;
inline PBP_HistoryArray<10> kind4;
inline PBP_HistoryArray<7> kind7;
inline PBP_HistoryArray<9> kind8;
inline PBP_HistoryArray<2> bunt4hit;
inline PBP_HistoryArray<8> squeeze, takePitch;
inline PBP_HistoryArray<13> sacBunt;
inline PBP_HistoryArray<10> hitNRun, moveRunner;
inline PBP_HistoryArray<18> sacFly;
inline PBP_HistoryArray<3> walkFeared;
inline PBP_HistoryArray<4> walk;
inline PBP_HistoryArray<5> moveRunnerLate;
inline PBP_HistoryArray<1> pickoffOnce;
inline PBP_HistoryArray<6> pickoffTwice;
inline PBP_HistoryArray<2> pickoffAgain;
inline PBP_HistoryArray<4> pickoff1a, pickoff1b, pickoff2b, pickoff3b;
inline PBP_HistoryArray<1> pickoff2a;
inline PBP_HistoryArray<2> pickoff3a, steal;
// The three phrases behind these draw from one clip list but from variants they do not share, so
// separate histories lose nothing.
inline PBP_HistoryArray<1> swingWild, swingBig, swingShort;
inline PBP_HistoryArray<5> swingMain, otherClass;
inline PBP_HistoryArray<3> looking4;
inline PBP_HistoryArray<12> addedSwing;
inline PBP_HistoryArray<5> addedOther;
// Most of the command histories reach well past half of their lists: 32 of 37 here and 38 of 46
// for command6. Only command2 with 10 of 21 and command3 with 5 of 10 keep to about half.
inline PBP_HistoryArray<32> command1;
inline PBP_HistoryArray<10> command2;
inline PBP_HistoryArray<5> command3;
inline PBP_HistoryArray<19> command4;
inline PBP_HistoryArray<23> command5;
inline PBP_HistoryArray<38> command6;
inline PBP_HistoryArray<16> command7;
inline PBP_HistoryArray<26> command8;
inline PBP_HistoryArray<3> batterRemark, hbp, intentional;
inline PBP_HistoryArray<9> hbpLead;
inline PBP_HistoryArray<2> walkOne, walkRunEarly, walkRunLate;
inline PBP_HistoryArray<14> walkTailA;
inline PBP_HistoryArray<15> walkTailB;
inline PBP_HistoryArray<5> kMany;
inline PBP_HistoryArray<23> k;
// Nineteen of the twenty tails: once it is full of different picks, just one variant is not in it.
inline PBP_HistoryArray<19> kTail;
inline PBP_HistoryArray<11> k4;
inline PBP_HistoryArray<4> k4Alt;
inline PBP_HistoryArray<12> k4Tail;
inline PBP_HistoryArray<10> k5;
inline PBP_HistoryArray<8> k5Tail;
inline PBP_HistoryArray<1> strikeoutMany;
// One history for each entry of foulPhrases. The five sets share variants 21..30, but a clip drawn
// through one of them is not remembered by the other four.
inline PBP_HistoryArray<5> foul2, foul1, foul2z, foul3, foul4;
inline PBP_HistoryArray<1> contactShort, contactLong;
inline PBP_HistoryArray<4> contactDeep;
inline PBP_HistoryArray<2> longball;
inline PBP_HistoryArray<4> longballDerby;
} // namespace pbp_history

// ---- Value sets --------------------------------------------------------------------------

// The decision sets: {0, a}, {1, b} of total a + b, drawn without a history.
struct PBP_Decision {
    // Record 0 yields 0 and record 1 yields 1, so the value drawn is the answer itself and needs
    // no table. With the weights 4 and 11 the answer is 1 eleven times in fifteen.
    PBP_ChoiceRecord records[2];
    int32_t total;
};
// Takes the weight of "no" first, while the names below read as "yes" out of the total: 3of8 is
// (5, 3), and 11of13 is (2, 11). Either weight must fit in int8_t, so 127 is the limit.
constexpr PBP_Decision PBP_MakeDecision(int8_t no, int8_t yes) {
    return {{{0, 0, no}, {1, 1, yes}}, no + yes};
}
inline constexpr PBP_Decision PBP_decisionCoin = PBP_MakeDecision(1, 1);
inline constexpr PBP_Decision PBP_decision11of12 = PBP_MakeDecision(1, 11);
inline constexpr PBP_Decision PBP_decision11of13 = PBP_MakeDecision(2, 11);
inline constexpr PBP_Decision PBP_decision11of15 = PBP_MakeDecision(4, 11);
inline constexpr PBP_Decision PBP_decision7of8 = PBP_MakeDecision(1, 7);
inline constexpr PBP_Decision PBP_decision1of3 = PBP_MakeDecision(2, 1);
inline constexpr PBP_Decision PBP_decision1of4 = PBP_MakeDecision(3, 1);
inline constexpr PBP_Decision PBP_decision1of7 = PBP_MakeDecision(6, 1);
inline constexpr PBP_Decision PBP_decision1of11 = PBP_MakeDecision(10, 1);
inline constexpr PBP_Decision PBP_decision2of3 = PBP_MakeDecision(1, 2);
inline constexpr PBP_Decision PBP_decision3of4 = PBP_MakeDecision(1, 3);
inline constexpr PBP_Decision PBP_decision3of8 = PBP_MakeDecision(5, 3);
inline constexpr PBP_Decision PBP_decision6of7 = PBP_MakeDecision(1, 6);
// The most lopsided of the decisions: the answer is 0 in only 3 draws of 103.
inline constexpr PBP_Decision PBP_decision100of103 = PBP_MakeDecision(3, 100);
inline constexpr PBP_Decision PBP_decision5of8 = PBP_MakeDecision(3, 5);
inline constexpr PBP_Decision PBP_decision3of5 = PBP_MakeDecision(2, 3);
inline constexpr PBP_Decision PBP_decision10of11 = PBP_MakeDecision(1, 10);

// The non-hit call's part mask: 1, 2, 4, 5, 6 by weights 8, 12, 10, 3, 3.
inline constexpr PBP_ChoiceRecord PBP_setCallMask[] = {
    {1, 1, 8}, {2, 2, 12}, {4, 4, 10}, {5, 6, 3}};
// 8 + 12 + 10 + 2 x 3 = 36, as the record {5, 6, 3} gives the weight 3 to 5 and to 6 alike. Read
// as bits, 5 is the parts 1 and 4, and 6 is the parts 2 and 4; the masks 3 and 7 are never drawn.
constexpr int32_t PBP_CALLMASKTOTAL = 36;
// The call remark values (indexes into the 70 call remarks) by pitch-call class.
inline constexpr PBP_ChoiceRecord PBP_setBallRemark[] = {{14, 14, 70}, {21, 22, 10}};
// 70 for remark 14 and 10 each for 21 and 22, so remark 14 comes seven times in nine.
constexpr int32_t PBP_BALLREMARKTOTAL = 90;
// Neither 16 nor 6 is in a remark set of this group, so they are said only when asked for by
// number. Those sets and these two together cover the remarks 0..62 once each. A remark added to
// one set should therefore not already belong to another.
constexpr int32_t PBP_REMARK_BALLDEEP = 16, PBP_REMARK_LOOKINGTWO = 6;
inline constexpr PBP_ChoiceRecord PBP_setLookingRemark[] = {
    {0, 0, 8}, {2, 4, 2}, {5, 5, 4}, {54, 57, 2}};
// 8 + 3 x 2 + 4 + 4 x 2 = 26. Remark 0 has 8 of these, and the remarks 2..4 and 54..57 have 2
// each.
constexpr int32_t PBP_LOOKINGREMARKTOTAL = 26;
inline constexpr PBP_ChoiceRecord PBP_setSwingWild[] = {{1, 1, 1}, {7, 8, 1}};
constexpr int32_t PBP_SWINGWILDTOTAL = 3;
inline constexpr PBP_ChoiceRecord PBP_setSwingBig[] = {{9, 12, 1}};
constexpr int32_t PBP_SWINGBIGTOTAL = 4;
inline constexpr PBP_ChoiceRecord PBP_setSwingMain[] = {
    {13, 13, 1}, {15, 15, 1}, {17, 20, 1}, {23, 33, 1}};
// 1 + 1 + 4 + 11 = 17 equal choices. The gaps in the set at 14, 16, 21 and 22 are remarks that
// belong to balls.
constexpr int32_t PBP_SWINGMAINTOTAL = 17;
inline constexpr PBP_ChoiceRecord PBP_setSwingShort[] = {{34, 37, 1}};
constexpr int32_t PBP_SWINGSHORTTOTAL = 4;
inline constexpr PBP_ChoiceRecord PBP_setClass4[] = {{38, 46, 1}};
constexpr int32_t PBP_CLASS4TOTAL = 9;
inline constexpr PBP_ChoiceRecord PBP_setOtherClass[] = {{47, 53, 1}, {58, 62, 1}};
constexpr int32_t PBP_OTHERCLASSTOTAL = 12;
// The batter remark's eight kinds by weights 4, 3, 3, 5, 2, 3, 4, 4.
inline constexpr PBP_ChoiceRecord PBP_setBatterRemark[] = {{0, 0, 4}, {1, 2, 3}, {3, 3, 5},
                                                           {4, 4, 2}, {5, 5, 3}, {6, 7, 4}};
// 4 + 2 x 3 + 5 + 2 + 3 + 2 x 4 = 28.
constexpr int32_t PBP_BATTERREMARKTOTAL = 28;
// The hit-by-pitch phrase favours the plain call (variant 5) 15 to 1.
inline constexpr PBP_ChoiceRecord PBP_setHbp[] = {{0, 4, 1}, {5, 5, 15}, {6, 9, 1}};
constexpr int32_t PBP_HBPTOTAL = 24;
// Counted from 0 in outcome.hbp, so it is clip 13063 + 5 = 13068. It comes in 15 draws of 24.
constexpr int32_t PBP_HBPPLAINVARIANT = 5;
// The bunt call's entries: shown with a runner to move, or without.
inline constexpr PBP_ChoiceRecord PBP_setBuntShownRunner[] = {{0, 1, 1}, {6, 6, 1}, {9, 11, 1}};
// Five equal choices, against six in the set for a runner; only entry 1 is in both. Neither set
// has a total beside it, so the code that draws has to pass 5 for this one and 6 for the other.
inline constexpr PBP_ChoiceRecord PBP_setBuntShown[] = {{1, 1, 1}, {8, 8, 1}, {19, 21, 1}};
// The walk run list: the first three for early walks, the last three for many.
inline constexpr PBP_ChoiceRecord PBP_setWalkEarly[] = {{0, 2, 1}};
// Both walk sets count in the six clips of outcome.walk.run, which is why this one begins at 3 and
// not at 0.
inline constexpr PBP_ChoiceRecord PBP_setWalkLate[] = {{3, 5, 1}};
// The strikeout many phrase: clips 1241, 1242, 1175.
inline constexpr int16_t PBP_listStrikeoutMany[] = {1241, 1242, 1175};
// The strikeout count remark for the pitcher's second to twelfth.
inline constexpr int16_t PBP_listStrikeoutCount[] = {1238, 1239, 1240, 1244, 1245, 1246,
                                                     1247, 1248, 1249, 1250, 1251};
// The walk-count remarks by the pitcher's walks: first, second, third to tenth.
inline constexpr int16_t PBP_listWalkCount[3][4] = {
    {1117, 1121, 1128, 1132}, {1118, 1122, 1129, 1133}, {1119, 1123, 1130, 1134}};
// It belongs to walk.count, which spans 1117..1134, but stands in none of the three rows above.
constexpr int32_t PBP_CLIP_WALKSMANY = 1127;
// The foul list's five subsets; each holds the list's last ten clips (21..30).
inline constexpr PBP_ChoiceRecord PBP_setFoulClass2[] = {{0, 4, 1}, {21, 30, 1}};
// 7 clips for this zone and the 10 common ones make the total of 17 that foulPhrases gives for it.
inline constexpr PBP_ChoiceRecord PBP_setFoulZone1[] = {{5, 11, 1}, {21, 30, 1}};
inline constexpr PBP_ChoiceRecord PBP_setFoulZone2[] = {{12, 18, 1}, {21, 30, 1}};
inline constexpr PBP_ChoiceRecord PBP_setFoulZone3[] = {
    {19, 20, 1}, {0, 2, 1}, {5, 6, 1}, {21, 30, 1}};
// This zone has no clip of its own: 7..9 come from zone 1 and 12..14 from zone 2. With the common
// ten that makes 16, one less than the other zones.
inline constexpr PBP_ChoiceRecord PBP_setFoulZone4[] = {{7, 9, 1}, {12, 14, 1}, {21, 30, 1}};

// ---- The pitch-call lists ------------------------------------------------------------------

// Three lists by height (zone / 4: up, through the middle, down), each of nine pitch kinds
// by four places across the plate (in, inner half, outer half, away): 36 entries.
constexpr int PBP_CALLKINDS = 9;
constexpr int PBP_CALLENTRIES = PBP_CALLKINDS * 4;
// One running number fills the 3 x 36 = 108 entries, 37 from call.a, 28 from call.b and 43 from
// call.c. The keys do not end where the lists end: the middle list begins with call.a's last clip,
// 407, goes on through 445..472 and finishes with the first seven clips of call.c.
inline constexpr std::array<std::array<int16_t, PBP_CALLENTRIES>, 3> PBP_callLists = [] {
    std::array<std::array<int16_t, PBP_CALLENTRIES>, 3> lists{};
    int e = 0;
    for (auto &list : lists)
        for (int16_t &clip : list) {
            // The borders 37 and 65 are the key counts 37 and 37 + 28. If one of the three keys
            // changes its length, these change with it, and the three counts must still add up to
            // 108.
            if (e < 37)
                clip = int16_t(371 + e);
            else if (e < 65)
                clip = int16_t(445 + e - 37);
            else
                clip = int16_t(PBP_KeyFirst(PBP_K_CALLC) + e - 65);
            e++;
        }
    return lists;
}();

// ---- The contact tables --------------------------------------------------------------------

// The ten-column table: nine rows by the contact class, one column per field zone 0..9.
// An entry is a clip, or a marker: -1 row 0's entry, -2 the short phrase, -4 the long
// phrase, -8 the deep list.
constexpr int16_t PBP_ROW0 = -1, PBP_SHORT = -2, PBP_LONG = -4, PBP_DEEP = -8;
// Clip numbers go only to the cells marked 1, in reading order, so a marker uses up no clip. 78 of
// the 90 cells are clips, which is the count of contact.ten. In row 4 the columns 0..7 get
// variants 32..39, column 8 keeps its marker and column 9 gets variant 40.
inline constexpr std::array<std::array<int16_t, 10>, 9> PBP_contactTen = [] {
    // clang-format off
    constexpr int8_t shape[9][10] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -2, -4},
        {1, 1, 1, -1, -1, -1, -1, 1, -1, -1},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, -8, 1},
    };
    // clang-format on
    std::array<std::array<int16_t, 10>, 9> t{};
    // contact.ten is an AUTO key, so its first clip has to come from the catalogue. Turning a
    // marker in the shape into a 1, or the other way round, changes the number of clips used and
    // shifts all the cells after it.
    int32_t clip = PBP_KeyFirst(PBP_K_CONTACTTEN);
    for (int r = 0; r < 9; r++)
        for (int z = 0; z < 10; z++)
            t[size_t(r)][size_t(z)] = shape[r][z] == 1 ? int16_t(clip++) : shape[r][z];
    return t;
}();
// The seven-column tables (two, a coin picks one): nine rows, columns by zone group.
// Row 4 holds -1 in columns 3 to 5 (said as the plain contact clip).
inline constexpr std::array<std::array<std::array<int16_t, 7>, 9>, 2> PBP_contactSeven = [] {
    std::array<std::array<std::array<int16_t, 7>, 9>, 2> t{};
    // Row 4 uses four clips and every other row seven, so a table takes 60 and the two take the
    // key's 120. The first table is 1524..1583 and the second starts at 1584; a cell of the second
    // is always 60 above its twin in the first.
    int32_t clip = PBP_KeyFirst(PBP_K_CONTACTSEVEN);
    for (auto &table : t)
        for (int r = 0; r < 9; r++)
            for (int c = 0; c < 7; c++)
                table[size_t(r)][size_t(c)] =
                    r == 4 && c >= 3 && c <= 5 ? int16_t(-1) : int16_t(clip++);
    return t;
}();
// The four-column table: eight rows (class row, plus 4 on a coin), four columns.
inline constexpr std::array<std::array<int16_t, 4>, 8> PBP_contactFour = [] {
    std::array<std::array<int16_t, 4>, 8> t{};
    // Row r, column c is 1644 + 4r + c. Class row 2 with the coin's 4 added is row 6, and column 1
    // of that row is 1669.
    int32_t clip = PBP_KeyFirst(PBP_K_CONTACTFOUR);
    for (auto &row : t)
        for (int16_t &e : row) e = int16_t(clip++);
    return t;
}();
constexpr int32_t PBP_SEVENFIRST = 1524, PBP_SEVENLAST = 1701, PBP_FOURFIRST = 1584;

// ---- Team orders and the after-inning table ------------------------------------------------

inline constexpr uint8_t PBP_teamOrderA[PBP_TEAMPLACES] = {
    3,  19, 24, 26, 5,  7,  9,  12, 15, 1,  2,  18, 29, 27, 28, 8, 13,
    22, 23, 4,  6,  11, 14, 21, 25, 0,  10, 16, 17, 20, 30, 31, 32};
// Like order A, it holds each number 0..32 exactly once and keeps the three squads at 30..32 in
// their places. An entry changed alone would leave one team place twice in the order and another
// nowhere.
inline constexpr uint8_t PBP_teamOrderB[PBP_TEAMPLACES] = {
    16, 24, 25, 26, 17, 18, 19, 20, 22, 14, 15, 23, 29, 27, 28, 3, 6,
    12, 13, 1,  2,  5,  21, 10, 11, 0,  4,  7,  8,  9,  30, 31, 32};

// Marks a field of the table that sets no condition. Zero and small negative numbers cannot do
// this job: 0 hits is a condition in the first row, and leads down to -4 are used. The rows spell
// the number out, so a new value here has to be put into each of them.
constexpr int8_t PBP_ANY = -128;
// Fields: runs, hits, home runs, codes 5-6, three-left inning, earlier such innings, least
// lead, greatest lead, remarks of the row.
// clang-format off
inline constexpr int8_t PBP_afterInningTable[37][9] = {
    {2, 0, -128, -128, -128, -128, -128, -128, 1},  {1, -128, -128, -128, 1, -128, -128, -128, 1},
    {0, -128, -128, -128, 1, 2, -128, -128, 1},     {0, -128, -128, -128, 1, 4, -128, -128, 1},
    {0, -128, -128, -128, 1, 6, -128, -128, 1},     {0, 2, 0, 0, -128, -128, -128, -128, 2},
    {0, -128, -128, -128, 1, 5, -128, -128, 1},     {0, -128, -128, -128, 1, 3, -128, -128, 2},
    {3, -128, -128, -128, -128, -128, 4, 12, 3},    {3, -128, -128, -128, -128, -128, -4, 1, 3},
    {4, -128, -128, -128, -128, -128, -4, 2, 3},    {5, -128, -128, -128, -128, -128, -4, 3, 3},
    {2, -128, -128, -128, -128, -128, -4, 1, 4},    {0, 2, -128, -128, -128, -128, -128, -128, 4},
    {0, 3, -128, -128, -128, -128, -128, -128, 2},  {0, 4, -128, -128, -128, -128, -128, -128, 2},
    {0, 5, -128, -128, -128, -128, -128, -128, 2},  {1, 2, -128, -128, -128, -128, -128, -128, 3},
    {1, 1, 0, -128, -128, -128, -128, -128, 5},     {1, 2, 0, 1, -128, -128, -128, -128, 3},
    {4, -128, -128, -128, -128, -128, -128, -128, 1}, {5, -128, -128, -128, -128, -128, -128, -128, 1},
    {3, -128, -128, -128, 1, -128, -128, -128, 3},  {0, -128, -128, -128, 1, 7, -128, -128, 2},
    {4, -128, -128, -128, -128, -128, 2, -128, 1},  {5, -128, -128, -128, -128, -128, 2, -128, 1},
    {6, -128, -128, -128, -128, -128, 2, -128, 1},  {2, -128, 0, 1, -128, -128, -128, -128, 2},
    {2, -128, 0, 2, -128, -128, -128, -128, 3},     {3, -128, 0, 3, -128, -128, -128, -128, 1},
    {4, -128, 0, 4, -128, -128, -128, -128, 1},     {3, -128, 0, 5, -128, -128, -128, -128, 1},
    {4, -128, 0, 6, -128, -128, -128, -128, 1},     {-128, 5, -128, -128, -128, -128, -128, -128, 1},
    {-128, 6, -128, -128, -128, -128, -128, -128, 1}, {-128, 7, -128, -128, -128, -128, -128, -128, 1},
    {-128, 8, -128, -128, -128, -128, -128, -128, 1},
};
// clang-format on

// Stadium facts: first fact number and count per stadium 0..29.
// clang-format off
inline constexpr int16_t PBP_stadiumFacts[30][2] = {
    {435, 33}, {668, 28}, {696, 22}, {718, 23}, {468, 29}, {497, 31}, {528, 27}, {555, 26},
    {608, 26}, {365, 37}, {402, 33}, {634, 34}, {0, 0},    {741, 27}, {0, 0},    {90, 26},
    {165, 28}, {311, 26}, {337, 28}, {25, 34},  {59, 31},  {138, 27}, {581, 27}, {260, 26},
    {286, 25}, {0, 25},   {116, 22}, {193, 21}, {214, 21}, {235, 25}};
// clang-format on

// ---- The phrases ------------------------------------------------------------------------------

namespace pbp_phrase {
namespace h = pbp_history;
// Shorthand for the rows below, where the set and its total stand side by side as U(37), 37. The
// two numbers must be the same, and for a whole key they must also match its count in the
// catalogue.
constexpr const PBP_ChoiceRecord *U(int k) { return PBP_UniformSet(k); }

// The pick is 0..3, one for each of the four intro.team keys, although the key named here holds 33
// clips by team place. Taken as an offset into intro.team.0, the pick would name one of the first
// four places whatever team was meant.
inline constexpr PBP_Phrase introTeam{PBP_K_INTROTEAM0, U(4), 4, h::introTeam.bytes, 2};
inline constexpr PBP_Phrase introGeneric{PBP_K_INTROGENERIC, U(10), 10, h::introGeneric.bytes, 4};

// ---- Between batters and before the pitch ----

inline constexpr PBP_Phrase goodBig{PBP_K_GOODBIG, U(37), 37, h::goodBig.bytes, 18};
// The phrases bear the names of their histories, which is why they live in a namespace of their
// own and reach the arrays through h.
inline constexpr PBP_Phrase good{PBP_K_GOOD, U(14), 14, h::good.bytes, 7};
inline constexpr PBP_Phrase badBig{PBP_K_BADBIG, U(29), 29, h::badBig.bytes, 14};
inline constexpr PBP_Phrase bad{PBP_K_BAD, U(23), 23, h::bad.bytes, 11};
// Entry 0 is the key pitchkind.0, and the kinds 2..8 follow from entry 1, so kind k is at k - 1:
// kind 5 is entry 4. Kind 0 has no entry before that and needs handling before the subtraction.
inline constexpr PBP_Phrase pitchKinds[8] = {
    {PBP_K_PITCHKIND01, U(24), 24, h::kind01.bytes, 12},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 0), U(19), 19, h::kind2.bytes, 9},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 1), U(17), 17, h::kind3.bytes, 8},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 2), U(20), 20, h::kind4.bytes, 10},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 3), U(19), 19, h::kind5.bytes, 9},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 4), U(16), 16, h::kind6.bytes, 8},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 5), U(15), 15, h::kind7.bytes, 7},
    {PBP_KeyId(PBP_K_PITCHKIND2 + 6), U(18), 18, h::kind8.bytes, 9},
};
inline constexpr PBP_Phrase bunt4hit{PBP_K_BUNT4HIT, U(11), 11, h::bunt4hit.bytes, 2};
inline constexpr PBP_Phrase squeeze{PBP_K_SQUEEZE, U(17), 17, h::squeeze.bytes, 8};
inline constexpr PBP_Phrase sacBunt{PBP_K_SACBUNT, U(27), 27, h::sacBunt.bytes, 13};
inline constexpr PBP_Phrase hitNRun{PBP_K_HITNRUN, U(21), 21, h::hitNRun.bytes, 10};
inline constexpr PBP_Phrase takePitch{PBP_K_TAKEPITCH, U(16), 16, h::takePitch.bytes, 8};
// Variant 22 is clip 7922, the constant PBP_CLIP_SACFLYRUNNER, so a draw of the remark that needs
// a runner can be told by its clip number.
inline constexpr PBP_Phrase sacFly{PBP_K_SACFLY, U(36), 36, h::sacFly.bytes, 18};
inline constexpr PBP_Phrase walkFeared{PBP_K_IWFLAG, U(12), 12, h::walkFeared.bytes, 3};
inline constexpr PBP_Phrase walk{PBP_K_IW, U(9), 9, h::walk.bytes, 4};
// Variant 5 of this phrase is the clip PBP_CLIP_MOVERUNNERRUN, which can be recognised by its
// number in the same way.
inline constexpr PBP_Phrase moveRunnerLate{PBP_K_MOVERUNNERLATE, U(10), 10, h::moveRunnerLate.bytes,
                                           5};
inline constexpr PBP_Phrase moveRunner{PBP_K_MOVERUNNER, U(21), 21, h::moveRunner.bytes, 10};
// Two variants and a history of one: after any pick only the other variant is not a recent one.
inline constexpr PBP_Phrase pickoffOnce{PBP_K_PICKOFFFIRST, U(2), 2, h::pickoffOnce.bytes, 1};
inline constexpr PBP_Phrase pickoffTwice{PBP_K_PICKOFFSECOND, U(13), 13, h::pickoffTwice.bytes, 6};
inline constexpr PBP_Phrase pickoffAgain{PBP_K_PICKOFFREPEAT, U(4), 4, h::pickoffAgain.bytes, 2};
// First index is the base less one, second the form, 0 or 1. The lists differ in length, with only
// 3 clips for pickoff.second.1 and 4 for pickoff.third.1, so the totals and history lengths cannot
// be shared between entries.
inline constexpr PBP_Phrase pickoffBase[3][2] = {
    {{PBP_K_PICKOFF1A, U(8), 8, h::pickoff1a.bytes, 4},
     {PBP_K_PICKOFF1B, U(8), 8, h::pickoff1b.bytes, 4}},
    {{PBP_K_PICKOFF2A, U(3), 3, h::pickoff2a.bytes, 1},
     {PBP_K_PICKOFF2B, U(8), 8, h::pickoff2b.bytes, 4}},
    {{PBP_K_PICKOFF3A, U(4), 4, h::pickoff3a.bytes, 2},
     {PBP_K_PICKOFF3B, U(8), 8, h::pickoff3b.bytes, 4}},
};
inline constexpr PBP_Phrase steal{PBP_K_STEAL, U(4), 4, h::steal.bytes, 2};

// ---- The pitch call ----

inline constexpr PBP_Phrase swingWild{PBP_K_CALLREMARK, PBP_setSwingWild, PBP_SWINGWILDTOTAL,
                                      h::swingWild.bytes, 1};
// The remark phrases share the key call.remark, and a pick is the remark's number in that key, not
// its place in the set. This phrase yields 9..12, never 0..3.
inline constexpr PBP_Phrase swingBig{PBP_K_CALLREMARK, PBP_setSwingBig, PBP_SWINGBIGTOTAL,
                                     h::swingBig.bytes, 1};
inline constexpr PBP_Phrase swingMain{PBP_K_CALLREMARK, PBP_setSwingMain, PBP_SWINGMAINTOTAL,
                                      h::swingMain.bytes, 5};
inline constexpr PBP_Phrase swingShort{PBP_K_CALLREMARK, PBP_setSwingShort, PBP_SWINGSHORTTOTAL,
                                       h::swingShort.bytes, 1};
// The history called looking4 belongs to this phrase and to no other.
inline constexpr PBP_Phrase class4{PBP_K_CALLREMARK, PBP_setClass4, PBP_CLASS4TOTAL,
                                   h::looking4.bytes, 3};
inline constexpr PBP_Phrase otherClass{PBP_K_CALLREMARK, PBP_setOtherClass, PBP_OTHERCLASSTOTAL,
                                       h::otherClass.bytes, 5};
inline constexpr PBP_Phrase addedSwing{PBP_K_ADDEDSWING, U(13), 13, h::addedSwing.bytes, 12};
inline constexpr PBP_Phrase addedOther{PBP_K_ADDEDOTHER, U(8), 8, h::addedOther.bytes, 5};
// Entry k - 1 serves pitch kind k: kind 6 is entry 5, with 46 variants. Each row repeats its key's
// count in the set and in the total, so a longer command list needs three edits: the catalogue, U
// and the total.
inline constexpr PBP_Phrase command[8] = {
    {PBP_KeyId(PBP_K_COMMAND1 + 0), U(37), 37, h::command1.bytes, 32},
    {PBP_KeyId(PBP_K_COMMAND1 + 1), U(21), 21, h::command2.bytes, 10},
    {PBP_KeyId(PBP_K_COMMAND1 + 2), U(10), 10, h::command3.bytes, 5},
    {PBP_KeyId(PBP_K_COMMAND1 + 3), U(24), 24, h::command4.bytes, 19},
    {PBP_KeyId(PBP_K_COMMAND1 + 4), U(28), 28, h::command5.bytes, 23},
    {PBP_KeyId(PBP_K_COMMAND1 + 5), U(46), 46, h::command6.bytes, 38},
    {PBP_KeyId(PBP_K_COMMAND1 + 6), U(21), 21, h::command7.bytes, 16},
    {PBP_KeyId(PBP_K_COMMAND1 + 7), U(31), 31, h::command8.bytes, 26},
};
inline constexpr PBP_Phrase hbpLead{PBP_K_HBPLEAD, U(19), 19, h::hbpLead.bytes, 9};
inline constexpr PBP_Phrase hbp{PBP_K_HBP, PBP_setHbp, PBP_HBPTOTAL, h::hbp.bytes, 3};
inline constexpr PBP_Phrase walkOne{PBP_K_WALK, U(10), 10, h::walkOne.bytes, 2};
// The total 3 counts the set and not the key's six clips. Early and late picks are remembered
// apart, since their variants never meet.
inline constexpr PBP_Phrase walkEarly{PBP_K_WALKRUN, PBP_setWalkEarly, 3, h::walkRunEarly.bytes, 2};
inline constexpr PBP_Phrase walkLate{PBP_K_WALKRUN, PBP_setWalkLate, 3, h::walkRunLate.bytes, 2};
// The two tail lists are the same length but keep 14 and 15 picks, so the n of one must not be
// copied to the other.
inline constexpr PBP_Phrase walkTailA{PBP_K_WALKTAILA, U(20), 20, h::walkTailA.bytes, 14};
inline constexpr PBP_Phrase walkTailB{PBP_K_WALKTAILB, U(20), 20, h::walkTailB.bytes, 15};
inline constexpr PBP_Phrase kMany{PBP_K_KMANY, U(10), 10, h::kMany.bytes, 5};
inline constexpr PBP_Phrase kTail{PBP_K_KTAIL, U(20), 20, h::kTail.bytes, 19};
inline constexpr PBP_Phrase k4{PBP_K_K4, U(22), 22, h::k4.bytes, 11};
inline constexpr PBP_Phrase k4Alt{PBP_K_K4ALT, U(8), 8, h::k4Alt.bytes, 4};
inline constexpr PBP_Phrase k4Tail{PBP_K_K4TAIL, U(18), 18, h::k4Tail.bytes, 12};
inline constexpr PBP_Phrase k5{PBP_K_K5, U(20), 20, h::k5.bytes, 10};
inline constexpr PBP_Phrase k5Tail{PBP_K_K5TAIL, U(16), 16, h::k5Tail.bytes, 8};
// Every clip comes from the list. Its first two, 1241 and 1242, belong to strikeout.count and only
// the third, 1175, to the key named here, so the offsets of one key could not reach all three.
inline constexpr PBP_Phrase strikeoutMany{PBP_K_STRIKEOUTFIRST,   U(3), 3,
                                          h::strikeoutMany.bytes, 1,    PBP_listStrikeoutMany};
inline constexpr PBP_Phrase intentional{PBP_K_IWBALLFOUR, U(6), 6, h::intentional.bytes, 3};

// ---- Contact ----

inline constexpr PBP_Phrase foulPhrases[5] = {
    {PBP_K_FOUL, PBP_setFoulClass2, 15, h::foul2.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone1, 17, h::foul1.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone2, 17, h::foul2z.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone3, 17, h::foul3.bytes, 5},
    {PBP_K_FOUL, PBP_setFoulZone4, 16, h::foul4.bytes, 5},
};
// This phrase stands in for PBP_SHORT in the ten-column contact table, contactLong for PBP_LONG
// and contactDeep for PBP_DEEP.
inline constexpr PBP_Phrase contactShort{PBP_K_CONTACTSHORT, U(3), 3, h::contactShort.bytes, 1};
inline constexpr PBP_Phrase contactLong{PBP_K_CONTACTLONG, U(4), 4, h::contactLong.bytes, 1};
inline constexpr PBP_Phrase contactDeep{PBP_K_CONTACTDEEP, U(9), 9, h::contactDeep.bytes, 4};
// A history of only 2 for 17 variants: a long ball call may come back after two others.
inline constexpr PBP_Phrase longball{PBP_K_LONGBALL, U(17), 17, h::longball.bytes, 2};
// In the derby the twelfth variant (about the game situation) is left out.
inline constexpr PBP_ChoiceRecord longballDerbySet[] = {{0, 11, 1}, {13, 16, 1}};
// Counted from 0, variant 12 is the one skipped, which leaves 12 + 4 = 16 equal choices. The
// history is separate from that of longball, so calls made in the derby and in a game are not
// counted against each other.
inline constexpr PBP_Phrase longballDerby{PBP_K_LONGBALL, longballDerbySet, 16,
                                          h::longballDerby.bytes, 4};

} // namespace pbp_phrase

// ---- The ball in play and after the play -------------------------------------------------

namespace pbp_history {
// The numbers in bunt7, exec6, exec8, dpSet18 and dpSet19, and in error5 and error6 below, are the
// totals of the sets they serve. The N in the brackets is the length of the history.
inline PBP_HistoryArray<3> foulLanded, catchKind0, catchKind2, throw0, throw1, throw2, throw3,
    throw4, tagOther, collisionAfter, groundKind1, bunt7, exec6, exec8, dpSet18, dpSet19;
inline PBP_HistoryArray<2> foulRolled, drop, tagCode, pickoffOut, homerHome, homerShort, error5,
    error6, threeOut, sacBuntTwo, sacBuntTwoB, sacBuntKind1, sacBuntKind4, lastOutTwo,
    groundKind0, reliefShort;
// One remembered pick is enough only to mark the last line said. Many of these serve phrases of
// two or three variants, where a longer history would soon hold all of them.
inline PBP_HistoryArray<1> catchKind1m, groundKind2, groundKind3, safe0, safe1, safe2, safe3,
    rundown, pickoffOutThird, collision, scoresMany, scoresOne, grandSlam, doubleOther,
    goodHitFlag, bunt4hitAfter, sacBuntKind2, lastOutF, lastOutLoaded, lastOutC, lastOutB,
    lastOutE, lastOutNone, homerPair38, homerPair40, homerThree;
inline PBP_HistoryArray<5> catchKind1, tagCode1, singleValue1, hitDouble, dpOther, tripleBoth;
inline PBP_HistoryArray<10> flyRoutine, homerCall, hitNRunAfter, dpRare, stealKind0;
inline PBP_HistoryArray<13> linerDiving, stealKind1;
inline PBP_HistoryArray<12> linerOut, groundOut, homerFar, homerLong;
inline PBP_HistoryArray<6> homerKind0A, homerKind0B, hitSingle, singleValue3, singleKind24,
    triple, doubleClean, goodHit, sacFlyNoScore;
inline PBP_HistoryArray<4> threeOutTail, hitTriple, sacFlyScore, stealKind3;
inline PBP_HistoryArray<2> hitSingleOther;
inline PBP_HistoryArray<8> singleGeneral, singleKind3, sacBuntGeneral, stealKind0A;
inline PBP_HistoryArray<9> singleValue2;
inline PBP_HistoryArray<7> singleKind1, sacFlyScoreOut;
inline PBP_HistoryArray<3> doubleErrorA, doubleErrorB, sacBuntRunner;
inline PBP_HistoryArray<16> relief;
} // namespace pbp_history

// The play list of catches and drops: entries 0..4 expect the fielder's name after them
// (0..2 a catch, 3 and 4 a drop); 5 the drop said plainly.
constexpr int32_t PBP_PLAYNAMED = 5, PBP_PLAYDROP = 5;
// Entries 3 and 4 expect a name, so two drops in six go on to the fielder. Entry 5 is left out of
// the set because it is the plain drop, reached through PBP_PLAYDROP.
inline constexpr PBP_ChoiceRecord PBP_setDrop[] = {{3, 4, 1}, {6, 9, 1}};           // 6
// Entry 1 weighs 5 of 25, so one fly catch in five goes on to the fielder's name. The test for
// that is a pick below PBP_PLAYNAMED, which means new entries without a name have to go behind the
// first five.
inline constexpr PBP_ChoiceRecord PBP_setCatchFly[] = {{1, 1, 5}, {10, 29, 1}};     // 25
inline constexpr PBP_ChoiceRecord PBP_setCatchLiner[] = {{2, 2, 1}, {30, 35, 1}};   // 7
// This set and the next have no entry below PBP_PLAYNAMED, so infield and running catches never
// wait for a name.
inline constexpr PBP_ChoiceRecord PBP_setCatchInfield[] = {{36, 41, 1}};            // 6
inline constexpr PBP_ChoiceRecord PBP_setCatchRunning[] = {{42, 48, 1}};            // 7
// The throw list: a run of variants per base 0..4.
inline constexpr PBP_ChoiceRecord PBP_setThrow[5][1] = {
    {{0, 4, 1}}, {{5, 12, 1}}, {{13, 21, 1}}, {{22, 30, 1}}, {{31, 40, 1}}};
// The lengths of the runs in PBP_setThrow: 0..4 makes 5, 5..12 makes 8, and 31..40 makes 10.
// Together they are 41, the whole throw key.
inline constexpr int8_t PBP_throwTotals[5] = {5, 8, 9, 9, 10};
// The tag list: entries 0 and 1 expect the fielder's name after them.
constexpr int32_t PBP_TAGNAMED = 2;
inline constexpr PBP_ChoiceRecord PBP_setTagCode1[] = {{4, 5, 1}, {9, 12, 1}};      // 6
inline constexpr PBP_ChoiceRecord PBP_setTagCode[] = {{35, 38, 1}};                 // 4
// 16 + 1 = 17 choices, two of which, 0 and 1, lie below PBP_TAGNAMED and need the name after them.
// Entry 35 can also come from the set before this one.
inline constexpr PBP_ChoiceRecord PBP_setTagOther[] = {{0, 15, 1}, {35, 35, 1}};    // 17
// Variants 32, 33 and 34 are in none of the three tag sets, so they are chosen by number and not
// drawn.
constexpr int32_t PBP_TAGFORCE = 32, PBP_TAGFORCEALT = 33, PBP_TAGKIND2 = 34;
inline constexpr PBP_ChoiceRecord PBP_setSafe[4][1] = {
    {{0, 2, 1}}, {{3, 5, 1}}, {{6, 8, 1}}, {{9, 11, 1}}};
// The rundown remark: three variants, the third favoured.
inline constexpr int16_t PBP_listRundown[] = {7162, 7164, 7165};
// A pick is a place in PBP_listRundown, not an offset from a key: 2 means clip 7165, 8 times in
// 14. The list is needed because the clips are not in one run; 7163 lies between them and belongs
// to no key.
inline constexpr PBP_ChoiceRecord PBP_setRundown[] = {{0, 0, 3}, {1, 1, 3}, {2, 2, 8}}; // 14
// Five entries of weight 1 and entry 5 with weight 2. Entry 5 is also one of the two for third
// base.
inline constexpr PBP_ChoiceRecord PBP_setPickoffOut[] = {{0, 4, 1}, {5, 5, 2}};     // 7
inline constexpr PBP_ChoiceRecord PBP_setPickoffOutThird[] = {{5, 6, 1}};           // 2
// The homer remark list of the hit remark: 42 and 43 the grand slam's calls.
inline constexpr PBP_ChoiceRecord PBP_setGrandSlam[] = {{43, 43, 3}, {42, 42, 1}};  // 4
inline constexpr PBP_ChoiceRecord PBP_setHomerPair38[] = {{38, 39, 1}};
inline constexpr PBP_ChoiceRecord PBP_setHomerPair40[] = {{40, 41, 1}};
// 3 x 2 + 3 x 1 = 9: each of the first three clips comes twice as often as each of the last three.
inline constexpr PBP_ChoiceRecord PBP_setHitSingleOther[] = {{0, 2, 2}, {3, 5, 1}}; // 9
inline constexpr PBP_ChoiceRecord PBP_setGoodHit[] = {{1, 1, 1}, {3, 3, 1}, {7, 8, 1}, {11, 11, 1}};
// The error list: 0..2 expect the fielder's name; 11 and 12 for a fielder's second error.
constexpr int32_t PBP_ERRORNAMED = 3;
// Entry 0 is below PBP_ERRORNAMED, so one draw in five needs the fielder's name. In the plain set
// below it is entries 1 and 2, two draws in six.
inline constexpr PBP_ChoiceRecord PBP_setErrorFlag[] = {{0, 0, 1}, {3, 6, 1}};      // 5
inline constexpr PBP_ChoiceRecord PBP_setErrorPlain[] = {{1, 2, 1}, {7, 10, 1}};    // 6
// The double-play list: 0..17 for any out count, 18..24 when the play ends the inning.
inline constexpr PBP_ChoiceRecord PBP_setDpFew[] = {{0, 17, 1}};                    // 18
// Keeps 0..11 of the first set and puts 18..24 in the place of 12..17: 12 + 7 = 19 choices. The
// clips 12..17 are thus left out when the play ends the inning.
inline constexpr PBP_ChoiceRecord PBP_setDpThree[] = {{0, 11, 1}, {18, 24, 1}};     // 19
inline constexpr PBP_ChoiceRecord PBP_setDpOther[] = {{0, 6, 1}, {25, 36, 1}};      // 19

namespace pbp_phrase {
inline constexpr PBP_Phrase foulLanded{PBP_K_FOULLANDED, U(8), 8, h::foulLanded.bytes, 3};
inline constexpr PBP_Phrase foulRolled{PBP_K_FOULROLLED, U(6), 6, h::foulRolled.bytes, 2};
inline constexpr PBP_Phrase drop{PBP_K_PLAYLIST, PBP_setDrop, 6, h::drop.bytes, 2};
// The histories of the four catches are not named after the phrases: catchKind1 is for flies,
// catchKind0 for liners, catchKind1m for the infield and catchKind2 for running catches. A wrong
// pairing would still compile.
inline constexpr PBP_Phrase catchFly{PBP_K_PLAYLIST, PBP_setCatchFly, 25, h::catchKind1.bytes, 5};
inline constexpr PBP_Phrase catchLiner{PBP_K_PLAYLIST, PBP_setCatchLiner, 7, h::catchKind0.bytes,
                                       3};
inline constexpr PBP_Phrase catchInfield{PBP_K_PLAYLIST, PBP_setCatchInfield, 6,
                                         h::catchKind1m.bytes, 1};
inline constexpr PBP_Phrase catchRunning{PBP_K_PLAYLIST, PBP_setCatchRunning, 7,
                                         h::catchKind2.bytes, 3};
inline constexpr PBP_Phrase flyRoutine{PBP_K_FLYROUTINE, U(20), 20, h::flyRoutine.bytes, 10};
inline constexpr PBP_Phrase linerDiving{PBP_K_LINERDIVING, U(26), 26, h::linerDiving.bytes, 13};
inline constexpr PBP_Phrase linerOut{PBP_K_LINEROUT, U(25), 25, h::linerOut.bytes, 12};
inline constexpr PBP_Phrase groundOut{PBP_K_GROUNDOUT, U(24), 24, h::groundOut.bytes, 12};
// The entry's index is the number in its key, groundout.kind0 to groundout.kind3. The histories
// are short, three picks at the most for lists of 15 to 20.
inline constexpr PBP_Phrase groundKinds[4] = {
    {PBP_K_GROUNDOUTKIND0, U(17), 17, h::groundKind0.bytes, 2},
    {PBP_K_GROUNDOUTKIND1, U(18), 18, h::groundKind1.bytes, 3},
    {PBP_K_GROUNDOUTKIND2, U(15), 15, h::groundKind2.bytes, 1},
    {PBP_K_GROUNDOUTKIND3, U(20), 20, h::groundKind3.bytes, 1},
};
// Entry n draws the run of base n in the one throw list. The totals stand here and in
// PBP_throwTotals, so a run that changes its length has to be changed in the set, in that table
// and here.
inline constexpr PBP_Phrase throws[5] = {
    {PBP_K_THROW, PBP_setThrow[0], 5, h::throw0.bytes, 3},
    {PBP_K_THROW, PBP_setThrow[1], 8, h::throw1.bytes, 3},
    {PBP_K_THROW, PBP_setThrow[2], 9, h::throw2.bytes, 3},
    {PBP_K_THROW, PBP_setThrow[3], 9, h::throw3.bytes, 3},
    {PBP_K_THROW, PBP_setThrow[4], 10, h::throw4.bytes, 3},
};
inline constexpr PBP_Phrase tagCode1{PBP_K_TAG, PBP_setTagCode1, 6, h::tagCode1.bytes, 5};
inline constexpr PBP_Phrase tagCode{PBP_K_TAG, PBP_setTagCode, 4, h::tagCode.bytes, 2};
inline constexpr PBP_Phrase tagOther{PBP_K_TAG, PBP_setTagOther, 17, h::tagOther.bytes, 3};
// Twelve clips in four runs of three. The pick is the number in the whole safe key, so entry 2
// yields 6..8.
inline constexpr PBP_Phrase safe[4] = {
    {PBP_K_SAFE, PBP_setSafe[0], 3, h::safe0.bytes, 1},
    {PBP_K_SAFE, PBP_setSafe[1], 3, h::safe1.bytes, 1},
    {PBP_K_SAFE, PBP_setSafe[2], 3, h::safe2.bytes, 1},
    {PBP_K_SAFE, PBP_setSafe[3], 3, h::safe3.bytes, 1},
};
inline constexpr PBP_Phrase rundown{PBP_K_RUNDOWNA, PBP_setRundown, 14, h::rundown.bytes, 1,
                                    PBP_listRundown};
inline constexpr PBP_Phrase pickoffOut{PBP_K_PICKOFFOUT, PBP_setPickoffOut, 7, h::pickoffOut.bytes,
                                       2};
inline constexpr PBP_Phrase pickoffOutThird{PBP_K_PICKOFFOUT, PBP_setPickoffOutThird, 2,
                                            h::pickoffOutThird.bytes, 1};
inline constexpr PBP_Phrase collision{PBP_K_COLLISION, U(4), 4, h::collision.bytes, 1};
// Draws the first seven of the nine clips of collision.after; this phrase never reaches variants 7
// and 8.
inline constexpr PBP_Phrase collisionAfter{PBP_K_COLLISIONAFTER, U(7), 7, h::collisionAfter.bytes,
                                           3};
inline constexpr PBP_Phrase scoresMany{PBP_K_SCORESMANY, U(2), 2, h::scoresMany.bytes, 1};
inline constexpr PBP_Phrase scoresOne{PBP_K_SCORESONE, U(2), 2, h::scoresOne.bytes, 1};
// The key hit.homer holds 46 clips for several situations. This phrase takes 42 and 43, the second
// three times in four; the pairs 38..39 and 40..41 and the first three clips have phrases of their
// own further down.
inline constexpr PBP_Phrase grandSlam{PBP_K_HITHOMER, PBP_setGrandSlam, 4, h::grandSlam.bytes, 1};
inline constexpr PBP_Phrase homerCall{PBP_K_HOMERCALL, U(20), 20, h::homerCall.bytes, 10};
inline constexpr PBP_Phrase homerHome{PBP_K_HOMERHOME, U(4), 4, h::homerHome.bytes, 2};
inline constexpr PBP_Phrase homerShort{PBP_K_HOMERSHORT, U(5), 5, h::homerShort.bytes, 2};
inline constexpr PBP_Phrase homerKind0A{PBP_K_HOMERKIND0A, U(12), 12, h::homerKind0A.bytes, 6};
inline constexpr PBP_Phrase homerKind0B{PBP_K_HOMERKIND0B, U(12), 12, h::homerKind0B.bytes, 6};
inline constexpr PBP_Phrase homerFar{PBP_K_HOMERFAR, U(24), 24, h::homerFar.bytes, 12};
inline constexpr PBP_Phrase homerLong{PBP_K_HOMERLONG, U(24), 24, h::homerLong.bytes, 12};

inline constexpr PBP_Phrase buntSqueeze{PBP_K_BUNTSQUEEZE, U(7), 7, h::bunt7.bytes, 3};
inline constexpr PBP_Phrase errorFlag{PBP_K_ERROR, PBP_setErrorFlag, 5, h::error5.bytes, 2};
inline constexpr PBP_Phrase errorPlain{PBP_K_ERROR, PBP_setErrorPlain, 6, h::error6.bytes, 2};
inline constexpr PBP_Phrase threeOut{PBP_K_THREEOUT, U(5), 5, h::threeOut.bytes, 2};
inline constexpr PBP_Phrase threeOutTail{PBP_K_THREEOUTTAIL, U(8), 8, h::threeOutTail.bytes, 4};
// This phrase and the next two draw from one list and share the variants 0..6, but each remembers
// only its own picks.
inline constexpr PBP_Phrase dpFew{PBP_K_DOUBLEPLAY, PBP_setDpFew, 18, h::dpSet18.bytes, 3};
inline constexpr PBP_Phrase dpThree{PBP_K_DOUBLEPLAY, PBP_setDpThree, 19, h::dpSet19.bytes, 3};
inline constexpr PBP_Phrase dpOther{PBP_K_DOUBLEPLAY, PBP_setDpOther, 19, h::dpOther.bytes, 5};
inline constexpr PBP_Phrase dpRare{PBP_K_DPRARE, U(20), 20, h::dpRare.bytes, 10};
inline constexpr PBP_Phrase hitSingle{PBP_K_HITSINGLE, U(13), 13, h::hitSingle.bytes, 6};
inline constexpr PBP_Phrase hitSingleOther{PBP_K_HITSINGLEOTHER, PBP_setHitSingleOther, 9,
                                           h::hitSingleOther.bytes, 2};
inline constexpr PBP_Phrase hitDouble{PBP_K_HITDOUBLE, U(10), 10, h::hitDouble.bytes, 5};
inline constexpr PBP_Phrase hitTriple{PBP_K_HITTRIPLE, U(9), 9, h::hitTriple.bytes, 4};
inline constexpr PBP_Phrase homerPair38{PBP_K_HITHOMER, PBP_setHomerPair38, 2,
                                        h::homerPair38.bytes, 1};
inline constexpr PBP_Phrase homerPair40{PBP_K_HITHOMER, PBP_setHomerPair40, 2,
                                        h::homerPair40.bytes, 1};
// U(3) over a key of 46 clips: only variants 0..2 can come, which is intended to be less than the
// key's count.
inline constexpr PBP_Phrase homerThree{PBP_K_HITHOMER, U(3), 3, h::homerThree.bytes, 1};
inline constexpr PBP_Phrase singleGeneral{PBP_K_SINGLEGENERAL, U(16), 16, h::singleGeneral.bytes,
                                          8};
// The entries count from 0 and the keys from 1: value 2 is entry 1, the key after.single.2 with 18
// variants.
inline constexpr PBP_Phrase singleValue[3] = {
    {PBP_K_SINGLEVALUE1, U(10), 10, h::singleValue1.bytes, 5},
    {PBP_K_SINGLEVALUE2, U(18), 18, h::singleValue2.bytes, 9},
    {PBP_K_SINGLEVALUE3, U(13), 13, h::singleValue3.bytes, 6},
};
inline constexpr PBP_Phrase singleKind1{PBP_K_SINGLEKIND1, U(15), 15, h::singleKind1.bytes, 7};
inline constexpr PBP_Phrase singleKind24{PBP_K_SINGLEKIND24, U(12), 12, h::singleKind24.bytes, 6};
inline constexpr PBP_Phrase singleKind3{PBP_K_SINGLEKIND3, U(16), 16, h::singleKind3.bytes, 8};
inline constexpr PBP_Phrase doubleErrorA{PBP_K_DOUBLEERROR, U(6), 6, h::doubleErrorA.bytes, 3};
inline constexpr PBP_Phrase doubleErrorB{PBP_K_DOUBLEERRORB, U(6), 6, h::doubleErrorB.bytes, 3};
inline constexpr PBP_Phrase doubleClean{PBP_K_DOUBLECLEAN, U(13), 13, h::doubleClean.bytes, 6};
inline constexpr PBP_Phrase doubleOther{PBP_K_DOUBLEOTHER, U(2), 2, h::doubleOther.bytes, 1};
inline constexpr PBP_Phrase triple{PBP_K_TRIPLE, U(13), 13, h::triple.bytes, 6};
inline constexpr PBP_Phrase tripleBoth{PBP_K_TRIPLEBOTH, U(5), 5, h::tripleBoth.bytes, 2};
inline constexpr PBP_Phrase goodHitFlag{PBP_K_GOODHITFLAG, U(4), 4, h::goodHitFlag.bytes, 1};
inline constexpr PBP_Phrase goodHit{PBP_K_GOODHIT, PBP_setGoodHit, 5, h::goodHit.bytes, 6};
inline constexpr PBP_Phrase execFlag{PBP_K_EXECFLAG, U(6), 6, h::exec6.bytes, 3};
inline constexpr PBP_Phrase exec{PBP_K_EXEC, U(8), 8, h::exec8.bytes, 3};
inline constexpr PBP_Phrase hitNRunAfter{PBP_K_HITNRUNAFTER, U(21), 21, h::hitNRunAfter.bytes, 10};
inline constexpr PBP_Phrase sacFlyNoScore{PBP_K_SACFLYNOSCORE, U(13), 13, h::sacFlyNoScore.bytes,
                                          6};
inline constexpr PBP_Phrase sacFlyScoreOut{PBP_K_SACFLYSCOREOUT, U(15), 15,
                                           h::sacFlyScoreOut.bytes, 7};
inline constexpr PBP_Phrase sacFlyScore{PBP_K_SACFLYSCORE, U(9), 9, h::sacFlyScore.bytes, 4};
inline constexpr PBP_Phrase bunt4hitAfter{PBP_K_BUNT4HITAFTER, U(13), 13, h::bunt4hitAfter.bytes,
                                          1};
inline constexpr PBP_Phrase sacBuntRunner{PBP_K_SACBUNTRUNNER, U(11), 11, h::sacBuntRunner.bytes,
                                          3};
// Two of three variants are remembered, so once the history is full of different picks a single
// one is left outside it.
inline constexpr PBP_Phrase sacBuntTwo{PBP_K_SACBUNTTWO, U(3), 3, h::sacBuntTwo.bytes, 2};
inline constexpr PBP_Phrase sacBuntTwoB{PBP_K_SACBUNTTWOB, U(5), 5, h::sacBuntTwoB.bytes, 2};
inline constexpr PBP_Phrase sacBuntKind1{PBP_K_SACBUNTKIND1, U(5), 5, h::sacBuntKind1.bytes, 2};
inline constexpr PBP_Phrase sacBuntKind2{PBP_K_SACBUNTKIND2, U(2), 2, h::sacBuntKind2.bytes, 1};
inline constexpr PBP_Phrase sacBuntKind4{PBP_K_SACBUNTKIND4, U(4), 4, h::sacBuntKind4.bytes, 2};
inline constexpr PBP_Phrase sacBuntGeneral{PBP_K_SACBUNTGENERAL, U(17), 17,
                                           h::sacBuntGeneral.bytes, 8};
inline constexpr PBP_Phrase stealKind0A{PBP_K_STEALKIND0A, U(17), 17, h::stealKind0A.bytes, 8};
inline constexpr PBP_Phrase stealKind0{PBP_K_STEALKIND0, U(21), 21, h::stealKind0.bytes, 10};
inline constexpr PBP_Phrase stealKind1{PBP_K_STEALKIND1, U(26), 26, h::stealKind1.bytes, 13};
inline constexpr PBP_Phrase stealKind3{PBP_K_STEALKIND3, U(8), 8, h::stealKind3.bytes, 4};
inline constexpr PBP_Phrase lastOutF{PBP_K_LASTOUTF, U(15), 15, h::lastOutF.bytes, 1};
inline constexpr PBP_Phrase lastOutLoaded{PBP_K_LASTOUTLOADED, U(2), 2, h::lastOutLoaded.bytes, 1};
// The last-out keys with a single clip, after.lastout.a, after.lastout.bc and after.lastout.clean,
// have no phrase, since there is nothing to choose between. Their clip is PBP_KeyFirst of the key.
// If one of them gains a second line, it needs a phrase and a history here.
inline constexpr PBP_Phrase lastOutTwo{PBP_K_LASTOUTTWO, U(4), 4, h::lastOutTwo.bytes, 2};
inline constexpr PBP_Phrase lastOutC{PBP_K_LASTOUTC, U(2), 2, h::lastOutC.bytes, 1};
inline constexpr PBP_Phrase lastOutB{PBP_K_LASTOUTB, U(3), 3, h::lastOutB.bytes, 1};
inline constexpr PBP_Phrase lastOutE{PBP_K_LASTOUTE, U(2), 2, h::lastOutE.bytes, 1};
inline constexpr PBP_Phrase lastOutNone{PBP_K_LASTOUTNONE, U(3), 3, h::lastOutNone.bytes, 1};
// Sixteen of 32 variants are remembered, and in reliefShort two of five, each half of its list.
inline constexpr PBP_Phrase relief{PBP_K_RELIEF, U(32), 32, h::relief.bytes, 16};
inline constexpr PBP_Phrase reliefShort{PBP_K_RELIEFSHORT, U(5), 5, h::reliefShort.bytes, 2};
} // namespace pbp_phrase

// ---- The opening and the final ---------------------------------------------------------------

namespace pbp_history {
inline PBP_HistoryArray<12> welcomeBig;
inline PBP_HistoryArray<3> welcomeNight, trend2, form1, form3;
inline PBP_HistoryArray<5> welcome, matchup, closingShort, finalRemark2;
inline PBP_HistoryArray<4> welcomeSeries, welcomePlayoffA, pitcher, matchupNight, trend1, trend3,
    finalRemark3;
inline PBP_HistoryArray<3> welcomePlayoffB, finalRemark1, finalRemark4;
inline PBP_HistoryArray<8> welcomeRound2, pitcherNight, closing;
inline PBP_HistoryArray<6> welcomeLater;
// occasion0 and occasion1 serve the two halves of one key, so the picks for one value of the flag
// do not wear out those for the other.
inline PBP_HistoryArray<1> occasion0, occasion1, form2;
inline PBP_HistoryArray<2> trend4, form4, form5, quick;
} // namespace pbp_history

// The season occasions: four clips for each value of the opening's flag.
inline constexpr PBP_ChoiceRecord PBP_setOccasion[2][1] = {{{0, 3, 1}}, {{4, 7, 1}}};

namespace pbp_phrase {
// The opening's phrases keep to the rule of half: 12 of 24 here, 3 of 7 for the night welcome and
// 5 of 10 for the plain one. Each array above has the same length as the n in its row.
inline constexpr PBP_Phrase welcomeBig{PBP_K_WELCOMEBIG, U(24), 24, h::welcomeBig.bytes, 12};
inline constexpr PBP_Phrase welcomeNight{PBP_K_WELCOMENIGHT, U(7), 7, h::welcomeNight.bytes, 3};
inline constexpr PBP_Phrase welcome{PBP_K_WELCOME, U(10), 10, h::welcome.bytes, 5};
inline constexpr PBP_Phrase welcomeSeries{PBP_K_WELCOMESERIES, U(8), 8, h::welcomeSeries.bytes, 4};
inline constexpr PBP_Phrase welcomePlayoffA{PBP_K_WELCOMEPLAYOFFA, U(9), 9,
                                            h::welcomePlayoffA.bytes, 4};
inline constexpr PBP_Phrase welcomePlayoffB{PBP_K_WELCOMEPLAYOFFB, U(6), 6,
                                            h::welcomePlayoffB.bytes, 3};
inline constexpr PBP_Phrase welcomeRound2{PBP_K_WELCOMEROUND2, U(16), 16, h::welcomeRound2.bytes,
                                          8};
inline constexpr PBP_Phrase welcomeLater{PBP_K_WELCOMELATER, U(13), 13, h::welcomeLater.bytes, 6};
// Both entries name the eight clips of open.occasion.season, but entry 0 draws 0..3 and entry 1
// draws 4..7, so the total is 4 and not 8. The key's lines must stay in that order, four for one
// value and then four for the other.
inline constexpr PBP_Phrase occasionSeason[2] = {
    {PBP_K_OCCASIONSEASON, PBP_setOccasion[0], 4, h::occasion0.bytes, 1},
    {PBP_K_OCCASIONSEASON, PBP_setOccasion[1], 4, h::occasion1.bytes, 1},
};
inline constexpr PBP_Phrase pitcherNight{PBP_K_PITCHERNIGHT, U(17), 17, h::pitcherNight.bytes, 8};
inline constexpr PBP_Phrase pitcher{PBP_K_PITCHER, U(9), 9, h::pitcher.bytes, 4};
inline constexpr PBP_Phrase closing{PBP_K_CLOSING, U(17), 17, h::closing.bytes, 8};
inline constexpr PBP_Phrase matchupNight{PBP_K_MATCHUPNIGHT, U(9), 9, h::matchupNight.bytes, 4};
inline constexpr PBP_Phrase matchup{PBP_K_MATCHUP, U(11), 11, h::matchup.bytes, 5};
inline constexpr PBP_Phrase closingShort{PBP_K_CLOSINGSHORT, U(11), 11, h::closingShort.bytes, 5};
// Entry i is the key open.trend.(i + 1), so trend 3 is entry 2 with eight variants. The four lists
// have 8, 7, 8 and 5 lines, and each entry carries its own total and history length.
inline constexpr PBP_Phrase trend[4] = {
    {PBP_K_TREND1, U(8), 8, h::trend1.bytes, 4},
    {PBP_KeyId(PBP_K_TREND1 + 1), U(7), 7, h::trend2.bytes, 3},
    {PBP_KeyId(PBP_K_TREND1 + 2), U(8), 8, h::trend3.bytes, 4},
    {PBP_KeyId(PBP_K_TREND1 + 3), U(5), 5, h::trend4.bytes, 2},
};
// Counted like the trends, with the number in the key one above the index. open.form.2 has only
// three variants, hence its history of one.
inline constexpr PBP_Phrase form[5] = {
    {PBP_K_FORM1, U(6), 6, h::form1.bytes, 3},
    {PBP_KeyId(PBP_K_FORM1 + 1), U(3), 3, h::form2.bytes, 1},
    {PBP_KeyId(PBP_K_FORM1 + 2), U(6), 6, h::form3.bytes, 3},
    {PBP_KeyId(PBP_K_FORM1 + 3), U(5), 5, h::form4.bytes, 2},
    {PBP_KeyId(PBP_K_FORM1 + 4), U(5), 5, h::form5.bytes, 2},
};
inline constexpr PBP_Phrase quick{PBP_K_QUICK, U(5), 5, h::quick.bytes, 2};
// final.remark.1 is entry 0 and final.remark.4 entry 3. Only entry 1 has as many as ten variants
// and a history of five, so the rows are not interchangeable.
inline constexpr PBP_Phrase finalRemark[4] = {
    {PBP_K_FINALREMARK1, U(7), 7, h::finalRemark1.bytes, 3},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 1), U(10), 10, h::finalRemark2.bytes, 5},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 2), U(9), 9, h::finalRemark3.bytes, 4},
    {PBP_KeyId(PBP_K_FINALREMARK1 + 3), U(7), 7, h::finalRemark4.bytes, 3},
};
} // namespace pbp_phrase

// ---- The derby, the weather and the crowd ------------------------------------------------------

namespace pbp_history {
inline PBP_HistoryArray<2> derbyIntro1, derbyBatter;
inline PBP_HistoryArray<1> derbyIntro2, derbyIntroTail, derbyOnDeck, derbyHomerNamed;
// Every weather has a history of its own, so a change of weather in mid-game starts on remarks
// that have not been counted as said.
inline PBP_HistoryArray<4> derbyIntro, derbyHomer, weatherGreyWind, weatherGrey, weatherNightWind;
inline PBP_HistoryArray<5> weatherSunWind, weatherNight;
inline PBP_HistoryArray<6> weatherSun;
inline PBP_HistoryArray<20> crowdKind1;
inline PBP_HistoryArray<16> crowdKind3;
} // namespace pbp_history

// The derby's six colour clips, drawn by two sets of weights without a history.
inline constexpr PBP_ChoiceRecord PBP_setDerbyColourA[] = {
    {0, 0, 1}, {1, 3, 3}, {4, 4, 2}, {5, 5, 1}}; // 13
// 2 + 4 + 2 = 8. The first and the last clip take half of the draws here, while the set above
// gives nine draws in thirteen to clips 1..3.
inline constexpr PBP_ChoiceRecord PBP_setDerbyColourB[] = {{0, 0, 2}, {1, 4, 1}, {5, 5, 2}}; // 8

namespace pbp_phrase {
inline constexpr PBP_Phrase derbyIntro1{PBP_K_DERBYINTRO1, U(5), 5, h::derbyIntro1.bytes, 2};
inline constexpr PBP_Phrase derbyIntro2{PBP_K_DERBYINTRO2, U(2), 2, h::derbyIntro2.bytes, 1};
inline constexpr PBP_Phrase derbyIntro{PBP_K_DERBYINTRO, U(17), 17, h::derbyIntro.bytes, 4};
inline constexpr PBP_Phrase derbyIntroTail{PBP_K_DERBYINTROTAIL, U(3), 3, h::derbyIntroTail.bytes,
                                           1};
inline constexpr PBP_Phrase derbyBatter{PBP_K_DERBYBATTER, U(6), 6, h::derbyBatter.bytes, 2};
inline constexpr PBP_Phrase derbyOnDeck{PBP_K_DERBYONDECK, U(3), 3, h::derbyOnDeck.bytes, 1};
inline constexpr PBP_Phrase derbyHomerNamed{PBP_K_DERBYHRNAMED, U(3), 3, h::derbyHomerNamed.bytes,
                                            1};
inline constexpr PBP_Phrase derbyHomer{PBP_K_DERBYHR, U(9), 9, h::derbyHomer.bytes, 4};
// The null history and the length 0 belong together: nothing is remembered, so the same colour
// clip can come twice in a row. The two phrases differ only in their weights.
inline constexpr PBP_Phrase derbyColourA{PBP_K_DERBYSIX, PBP_setDerbyColourA, 13, nullptr, 0};
inline constexpr PBP_Phrase derbyColourB{PBP_K_DERBYSIX, PBP_setDerbyColourB, 8, nullptr, 0};
inline constexpr PBP_Phrase weatherGreyWind{PBP_K_WEATHERGREYWIND, U(8), 8, h::weatherGreyWind.bytes,
                                            4};
inline constexpr PBP_Phrase weatherGrey{PBP_K_WEATHERGREY, U(8), 8, h::weatherGrey.bytes, 4};
inline constexpr PBP_Phrase weatherSunWind{PBP_K_WEATHERSUNWIND, U(10), 10, h::weatherSunWind.bytes,
                                           5};
inline constexpr PBP_Phrase weatherSun{PBP_K_WEATHERSUN, U(12), 12, h::weatherSun.bytes, 6};
inline constexpr PBP_Phrase weatherNightWind{PBP_K_WEATHERNIGHTWIND, U(8), 8,
                                             h::weatherNightWind.bytes, 4};
inline constexpr PBP_Phrase weatherNight{PBP_K_WEATHERNIGHT, U(10), 10, h::weatherNight.bytes, 5};
// Twenty of 40 lines are remembered here and 16 of 32 in crowdKind3. The crowd remarks by team
// have no phrase, as the team's place and not a draw picks the clip.
inline constexpr PBP_Phrase crowdKind1{PBP_K_CROWDKIND1, U(40), 40, h::crowdKind1.bytes, 20};
inline constexpr PBP_Phrase crowdKind3{PBP_K_CROWDKIND3, U(32), 32, h::crowdKind3.bytes, 16};
} // namespace pbp_phrase

// ---- The end of each half inning ----------------------------------------------------------------

namespace pbp_history {
// scoreUp and scoreDown are each shared by two phrases, the full list and the one for late in the
// game.
inline PBP_HistoryArray<4> tieEarly, scoreUp, scoreDown;
inline PBP_HistoryArray<8> tieLate;
inline PBP_HistoryArray<3> stretch;
inline PBP_HistoryArray<10> sponsor;
} // namespace pbp_history

// The score remark leaves out two variants of each list late in the game.
inline constexpr PBP_ChoiceRecord PBP_setScoreUpLate[] = {{0, 2, 1}, {4, 4, 1}, {6, 7, 1}};   // 6
// Leaves out variants 1 and 4, where the set above leaves out 3 and 5. The two lists have their
// lines in a different order, so the records cannot be copied from one to the other.
inline constexpr PBP_ChoiceRecord PBP_setScoreDownLate[] = {{0, 0, 1}, {2, 3, 1}, {5, 7, 1}}; // 6
// Five choices of weight 10 each, so the total must be 50. The odds are those of five equal
// choices.
inline constexpr PBP_ChoiceRecord PBP_setStretch[] = {{0, 4, 10}};                          // 50

namespace pbp_phrase {
inline constexpr PBP_Phrase tieEarly{PBP_K_TIEEARLY, U(4), 4, h::tieEarly.bytes, 4};
inline constexpr PBP_Phrase tieLate{PBP_K_TIELATE, U(16), 16, h::tieLate.bytes, 8};
inline constexpr PBP_Phrase scoreUp{PBP_K_SCOREUP, U(8), 8, h::scoreUp.bytes, 4};
// It has the key and the history of scoreUp, so a variant number means the same clip in both. A
// remark made earlier in the game therefore still counts as recent when the late set takes over.
// With a history of its own it could be said again at once.
inline constexpr PBP_Phrase scoreUpLate{PBP_K_SCOREUP, PBP_setScoreUpLate, 6, h::scoreUp.bytes, 4};
inline constexpr PBP_Phrase scoreDown{PBP_K_SCOREDOWN, U(8), 8, h::scoreDown.bytes, 4};
// Shares key and history with scoreDown in the same way; n has to be 4 in both rows, as they use
// one array.
inline constexpr PBP_Phrase scoreDownLate{PBP_K_SCOREDOWN, PBP_setScoreDownLate, 6,
                                          h::scoreDown.bytes, 4};
// The total is the 50 of the weighted set, not the five clips of the key.
inline constexpr PBP_Phrase stretch{PBP_K_STRETCH, PBP_setStretch, 50, h::stretch.bytes, 3};
// The longest of the ordinary lists beside the nicknames, 91 lines with ten remembered.
inline constexpr PBP_Phrase sponsor{PBP_K_SPONSOR, U(91), 91, h::sponsor.bytes, 10};
} // namespace pbp_phrase

// ---- The league leaders, the replay and the substitutions ---------------------------------------

namespace pbp_history {
inline PBP_HistoryArray<2> leaderIntro;
inline PBP_HistoryArray<1> leaderIntroSteals;
inline PBP_HistoryArray<6> replay, subHitter;
inline PBP_HistoryArray<4> subPitching, subRunner;
inline PBP_HistoryArray<5> nicknameLead;
inline PBP_HistoryArray<20> nickname;
inline PBP_HistoryArray<5> historyLead;
inline PBP_HistoryArray<11> historyTail;
} // namespace pbp_history

// The leader remark's lead-ins, drawn without a history.
inline constexpr PBP_ChoiceRecord PBP_setLeaderLead[] = {
    {0, 0, 2}, {1, 1, 20}, {2, 3, 2}, {4, 5, 1}}; // 28

namespace pbp_phrase {
// Variant 1 has 20 of the 28 draws. There is no history, and with such a favourite one would often
// stand in the way of the weights.
inline constexpr PBP_Phrase leaderLead{PBP_K_LEADERLEAD, PBP_setLeaderLead, 28, nullptr, 0};
inline constexpr PBP_Phrase leaderIntro{PBP_K_LEADERINTRO, U(4), 4, h::leaderIntro.bytes, 2};
inline constexpr PBP_Phrase leaderIntroSteals{PBP_K_LEADERINTROSTEALS, U(3), 3,
                                              h::leaderIntroSteals.bytes, 1};
inline constexpr PBP_Phrase replay{PBP_K_REPLAY, U(12), 12, h::replay.bytes, 6};
inline constexpr PBP_Phrase subPitching{PBP_K_SUBPITCHING, U(8), 8, h::subPitching.bytes, 4};
inline constexpr PBP_Phrase subRunner{PBP_K_SUBRUNNER, U(8), 8, h::subRunner.bytes, 4};
inline constexpr PBP_Phrase subHitter{PBP_K_SUBHITTER, U(13), 13, h::subHitter.bytes, 6};
inline constexpr PBP_Phrase nicknameLead{PBP_K_NICKNAMELEAD, U(10), 10, h::nicknameLead.bytes, 5};
// The key's clips are the fixed numbers 11739..11829, so a 92nd line would run into the free run
// that begins at 11830. U would still carry it, as its limit is 127.
inline constexpr PBP_Phrase nickname{PBP_K_NICKNAME, U(91), 91, h::nickname.bytes, 20};
inline constexpr PBP_Phrase historyLead{PBP_K_HISTORYLEAD, U(10), 10, h::historyLead.bytes, 5};
inline constexpr PBP_Phrase historyTail{PBP_K_HISTORYTAIL, U(22), 22, h::historyTail.bytes, 11};
} // namespace pbp_phrase

// The historical facts: one wide set over all 310, and its history of twenty 16-bit picks.
inline constexpr PBP_WideChoiceRecord PBP_setHistory[] = {{0, PBP_HISTORYFACTS - 1, 1}};
// Laid out like PBP_HistoryArray, in words: the first is 0, and twenty unused picks follow. Facts
// go up to 309, so a byte could not hold them, and 0xffff is no fact. The values are written out
// by hand: a larger PBP_HISTORYRECENT would leave the added words at 0, which is the number of a
// real fact.
inline uint16_t PBP_historyRecent[1 + PBP_HISTORYRECENT] = {
    0,      0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff,
    0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff};
