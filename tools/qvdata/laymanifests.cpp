// Which manifests each shipped layout is checked against. A screen's issue adds its line.
#include "febox.h"
#include "femainmenu.h"
#include "fecontrol.h"
#include "fecredits.h"
#include "fehrd.h"
#include "feloadsave.h"
#include "fecrelist.h"
#include "fecreate.h"
#include "fesound.h"
#include "festatteam.h"
#include "feleadscreen.h"
#include "festatplayer.h"
#include "userrec.h"
#include "fepreopt.h"
#include "feroster.h"
#include "fetrade.h"
#include "fedraft.h"
#include "feseason.h"
#include "feseries.h"
#include "feawards.h"
#include "feplayoff.h"
#include "festadium.h"
#include "fexteam.h"
#include "feusermode.h"
#include "fekittest.h"
#include "fechat.h"
#include "fenet.h"
#include "layouts.h"
#include "emanagerctl.h"

#include <map>

// Answers which manifests, the lists of nodes a screen's code looks for, a compiled layout has to
// satisfy. The layouts step asks once for each layout, by its source file's name without .lay, and
// hands the answer to LAYCHECK_Check together with the layout's text in both languages. An empty
// answer stops that step, so a new .lay source cannot be built until it has an entry here. One
// manifest may stand under many layouts: FE_manifestQuitMode, for example, is listed for each
// screen that must carry its nodes, beside the screen's own.
std::vector<const FE_Manifest *> QVDATA_LayoutManifests(const std::string &layout) {
    // The table is built on the first call and kept for the later ones. It holds plain pointers to
    // manifests defined with their screens, so nothing here owns or frees them. Keys are compared
    // exactly, capitals included: hrdContr, HRDreslt and HRDtop10 must be spelt as their source
    // files are, and a lookup of hrdcontr finds nothing. Keep each key single, since a map holds
    // one entry for a name and would lose the other of two without any message.
    static const std::map<std::string, std::vector<const FE_Manifest *>> table = {
        {"kittest",
         {&FE_manifestKitTest, &FE_manifestQuitMode, &FE_manifestClearGame, &FE_manifestLeaveGame, &FE_manifestPlayGame,
          &FE_manifestSaveGame, &FE_manifestLinkError}},
        {"exhteam", {&FE_manifestExhTeam}},
        {"emanager", {&EMANAGER_manifest}},
        {"losrmode", {&FE_manifestUserMode, &FE_manifestUserWarn}},
        {"exhcontr",
         {&FE_manifestControl, &FE_manifestUserWarn, &FE_manifestClearGame, &FE_manifestLeaveGame, &FE_manifestLinkChat,
          &FE_manifestControlLink, &FE_manifestExitPrompt, &FE_manifestLinkError}},
        {"preopt", {&FE_manifestPreopt}},
        {"stadpick",
         {&FE_manifestStadium, &FE_manifestLinkChat, &FE_manifestExitPrompt, &FE_manifestLinkError}},
        {"gamsetup", {&FE_manifestMainMenu, &FE_manifestSaveGame, &FE_manifestLinkError}},
        {"sound", {&FE_manifestSound}},
        {"credits", {&FE_manifestCredits}},
        {"user", {&FE_manifestUserRec}},
        {"seasetup", {&FE_manifestSeaSetup, &FE_manifestQuitMode, &FE_manifestPlayerFile}},
        {"seateam", {&FE_manifestSeaTeam, &FE_manifestUserWarn, &FE_manifestQuitMode}},
        {"seadays",
         {&FE_manifestSeaDays, &FE_manifestUserWarn, &FE_manifestQuitMode, &FE_manifestClearGame, &FE_manifestLeaveGame,
          &FE_manifestPlayGame, &FE_manifestPlayerFile}},
        {"simgame", {&FE_manifestSimGame}},
        {"plysetup", {&FE_manifestPlySetup, &FE_manifestQuitMode}},
        {"playteam", {&FE_manifestPlyTeam, &FE_manifestQuitMode}},
        {"plysched", {&FE_manifestPlySched, &FE_manifestQuitMode}},
        {"seaview", {&FE_manifestPlySeries, &FE_manifestQuitMode}},
        {"reward1", {&FE_manifestAward, &FE_manifestQuitMode}},
        {"seacal", {&FE_manifestSeaCal, &FE_manifestQuitMode}},
        {"seastand", {&FE_manifestSeaStand, &FE_manifestQuitMode}},
        {"crelist", {&FE_manifestCreList}},
        {"create", {&FE_manifestCreate}},
        {"loadsave", {&FE_manifestLoadSave, &FE_manifestQuitMode, &FE_manifestClearGame, &FE_manifestLeaveGame}},
        {"boxplayr", {&FE_manifestBoxSummary, &FE_manifestQuitMode}},
        {"boxbat", {&FE_manifestBoxBatting, &FE_manifestQuitMode}},
        {"boxpitch", {&FE_manifestBoxPitching, &FE_manifestQuitMode}},
        {"setsetup", {&FE_manifestSerSetup, &FE_manifestQuitMode}},
        {"serteam8", {&FE_manifestSerPick, &FE_manifestQuitMode}},
        {"serstand", {&FE_manifestSerStand, &FE_manifestQuitMode}},
        {"serwiner", {&FE_manifestSerWinner, &FE_manifestQuitMode}},
        {"hrdsetup", {&FE_manifestHrdSetup}},
        {"hdrpick", {&FE_manifestHrdPick}},
        {"hrdContr", {&FE_manifestHrdControl}},
        {"hrdmatch", {&FE_manifestHrdMatch}},
        {"hrdfinal", {&FE_manifestHrdFinal}},
        {"hrdstand", {&FE_manifestHrdStand}},
        {"HRDreslt", {&FE_manifestHrdResults}},
        {"HRDtop10", {&FE_manifestHrdTopTen}},
        {"statrost", {&FE_manifestStatRost, &FE_manifestQuitMode, &FE_manifestClearGame, &FE_manifestLeaveGame}},
        {"statlele", {&FE_manifestStatLeLe, &FE_manifestQuitMode, &FE_manifestClearGame, &FE_manifestLeaveGame}},
        {"playstat", {&FE_manifestPlayStat, &FE_manifestQuitMode}},
        {"vxnet", {&FE_manifestVxnet}},
        {"vxnadd", {&FE_manifestVxnadd}},
        {"modem", {&FE_manifestModem}},
        {"vxnnew", {&FE_manifestVxnnew}},
        {"vxnsport", {&FE_manifestVxnsport}},
        {"network", {&FE_manifestNetwork, &FE_manifestExitPrompt, &FE_manifestLinkError}},
        {"teamrost", {&FE_manifestTeamRost, &FE_manifestQuitMode}},
        {"trade", {&FE_manifestTrade, &FE_manifestQuitMode}},
        {"dftorder", {&FE_manifestDftOrder, &FE_manifestQuitMode}},
        {"draft", {&FE_manifestDraft}},
    };
    // Uses find and not the [] operator, which a const map does not offer and which would
    // otherwise add an empty entry for an unknown name.
    const auto it = table.find(layout);
    // An unknown name gives an empty vector and not an error; the caller makes the message, as it
    // knows the source file. Each entry above lists at least one manifest, so empty can only mean
    // that the layout is not in the table. The result is a copy of the list, which the caller may
    // change without touching the table.
    return it == table.end() ? std::vector<const FE_Manifest *>{} : it->second;
}
