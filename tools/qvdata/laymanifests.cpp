// Which manifests each shipped layout is checked against. A screen's issue adds its line.
#include "febox.h"
#include "femainmenu.h"
#include "fecontrol.h"
#include "fecredits.h"
#include "feloadsave.h"
#include "fecrelist.h"
#include "fesound.h"
#include "userrec.h"
#include "fepreopt.h"
#include "feroster.h"
#include "fetrade.h"
#include "feseason.h"
#include "festadium.h"
#include "fexteam.h"
#include "feusermode.h"
#include "fekittest.h"
#include "layouts.h"

#include <map>

std::vector<const FE_Manifest *> QVDATA_LayoutManifests(const std::string &layout) {
    static const std::map<std::string, std::vector<const FE_Manifest *>> table = {
        {"kittest",
         {&FE_manifestKitTest, &FE_manifestQuitMode, &FE_manifestClearGame, &FE_manifestPlayGame,
          &FE_manifestSaveGame, &FE_manifestLinkError}},
        {"exhteam", {&FE_manifestExhTeam}},
        {"losrmode", {&FE_manifestUserMode, &FE_manifestUserWarn}},
        {"exhcontr",
         {&FE_manifestControl, &FE_manifestUserWarn, &FE_manifestClearGame, &FE_manifestLinkChat,
          &FE_manifestControlLink, &FE_manifestExitPrompt, &FE_manifestLinkError}},
        {"preopt", {&FE_manifestPreopt}},
        {"stadpick",
         {&FE_manifestStadium, &FE_manifestLinkChat, &FE_manifestExitPrompt, &FE_manifestLinkError}},
        {"gamsetup", {&FE_manifestMainMenu, &FE_manifestSaveGame, &FE_manifestLinkError}},
        {"sound", {&FE_manifestSound}},
        {"credits", {&FE_manifestCredits}},
        {"user", {&FE_manifestUserRec}},
        {"seasetup", {&FE_manifestSeaSetup, &FE_manifestQuitMode}},
        {"seateam", {&FE_manifestSeaTeam, &FE_manifestUserWarn, &FE_manifestQuitMode}},
        {"seadays",
         {&FE_manifestSeaDays, &FE_manifestUserWarn, &FE_manifestQuitMode, &FE_manifestClearGame,
          &FE_manifestPlayGame}},
        {"simgame", {&FE_manifestSimGame}},
        {"seacal", {&FE_manifestSeaCal, &FE_manifestQuitMode}},
        {"seastand", {&FE_manifestSeaStand, &FE_manifestQuitMode}},
        {"crelist", {&FE_manifestCreList}},
        {"loadsave", {&FE_manifestLoadSave, &FE_manifestQuitMode, &FE_manifestClearGame}},
        {"boxplayr", {&FE_manifestBoxSummary, &FE_manifestQuitMode}},
        {"boxbat", {&FE_manifestBoxBatting, &FE_manifestQuitMode}},
        {"boxpitch", {&FE_manifestBoxPitching, &FE_manifestQuitMode}},
        {"teamrost", {&FE_manifestTeamRost, &FE_manifestQuitMode}},
        {"trade", {&FE_manifestTrade, &FE_manifestQuitMode}},
    };
    const auto it = table.find(layout);
    return it == table.end() ? std::vector<const FE_Manifest *>{} : it->second;
}
