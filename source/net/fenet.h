// The link-play screens: the play type (15), the TCP/IP address screens (18 host, 19 join)
// and the network game set-up (23, 24, 25). Each opens or uses the link through the
// session's calls in FENET_link, which a test may point at a scripted double.
#pragma once

#include "fenetrules.h"
#include "femanifest.h"
#include "fewidget.h"

#include <cstdint>

// Node helpers the link-play screens share: a node's text ("" for none or no node), setting
// it, whether it is shown, and an overlay shown as the input root or hidden again.
const char *FENET_NodeText(const FELAYOUTSTRUCT *node);
void FENET_SetNodeText(FELAYOUTSTRUCT *node, const char *text);
bool FENET_NodeShown(const FELAYOUTSTRUCT *node);
void FENET_ShowOverlay(FELAYOUTSTRUCT *overlay);
void FENET_HideOverlay(FELAYOUTSTRUCT *overlay);
// An overlay's text swapped for another of its texts (the connecting box's "DLGTEXT" for what
// the wait has come to, and back): shown in place of hidden, when the overlay has both.
void FENET_SwapOverlayText(FELAYOUTSTRUCT *overlay, const char *shown, const char *hidden);
// A link-error overlay of a set-up screen says why the link ended when the link knows (the
// host stopped waiting for this machine's set-up) in place of the lost link's sentence.
void FENET_SayLinkEnd(FELAYOUTSTRUCT *overlay);
// The exit prompt of a set-up screen asks what its Yes does: on a direct TCP/IP host with a
// caller (turnAway), whether to turn the caller away and go on hosting ("TURNAWAY"); else
// whether to leave the link game (its own text).
void FENET_SayExitPrompt(FELAYOUTSTRUCT *overlay, bool turnAway);

// The link session's calls the screens make.
struct FENET_LinkOps {
    int (*reset)();
    int (*hostTcp)(int port);
    int (*joinTcp)(const char *address, int port);
    void (*close)();
    int (*wasCancelled)();
    int (*openCable)(int role, int port, int baudIndex);
    int (*openModem)(int answer, int port, int baudIndex, const char *initString,
                     const char *prefix, const char *number, int tone);
    // The serial ports the modem screen probes: 1 when port n (0 = COM1) answers.
    int (*portAnswers)(int port);
    int (*hostIpx)(const char *name);
    int (*browseIpx)();
    int (*refreshGameList)(char (*names)[32], int listTicks);
    int (*joinListedGame)(int row);
    int (*hostMasterServer)(const char *name, int32_t gameType, const void *filter);
    int (*browseMasterServer)(const void *filter);
    // A direct TCP/IP host sent back to waiting on its endpoint (LINK_HostTcpNext).
    int (*hostTcpNext)();
    // The games the last refresh found beyond the list's rows (LINK_ListedBeyond).
    int (*listedBeyond)();
    // The lobby's list a page at a time (LINK_ListFrom, LINK_ListedBefore).
    void (*listFrom)(int first);
    int (*listedBefore)();
    // What a waiting lobby host is told of its lobby (LINK_SetLobbyNews); null: nothing.
    void (*setLobbyNews)(void (*news)(int what));
};
extern FENET_LinkOps FENET_link;
// Set by the network game set-up or the controllers screen when its TCP/IP caller did not
// finish it (FENET_CALLERWENT), spoke another version (FENET_CALLEROTHERVERSION) or was
// turned away by the host's player at the exit prompt (FENET_CALLERTURNEDAWAY): the host's
// address screen opens waiting for the next caller on the same endpoint, saying which (its
// own words for a caller its player turned away).
extern int32_t FENET_waitNextCaller;
enum : int32_t { FENET_CALLERWENT = 1, FENET_CALLEROTHERVERSION = 2, FENET_CALLERTURNEDAWAY = 3 };
// Set by a joiner's network game set-up when its place in the host's line went before the
// host spoke (LINK_TurnedAway): the join screen opens calling the same host again.
extern int32_t FENET_callAgain;
// The session's own calls.
extern const FENET_LinkOps FENET_sessionOps;

int FENET_PlayTypeScreen(int index);
int FENET_TcpHostEntry(int index);
int FENET_TcpJoinEntry(int index);
int FENET_AddressScreen(int host);
int FENET_GameSetupScreen(int index);
// The settings a link game's agreed options give (both machines write the host's): the
// length, DH rule, errors, fielding aid, difficulty preset, wind, radar gun and injuries,
// and what every link game fixes (a clear afternoon, the cameras). homeTeam decides the DH
// under the league's rules.
void FENET_WriteGameOptions(const int32_t options[FENET_OPTIONS], int homeTeam);

int FEMODEM_HostEntry(int index);
int FEMODEM_JoinEntry(int index);
int FEMODEM_ModemScreen(int host);
// The modem screen's choices kept for the run of the program.
extern int32_t FEMODEM_listTop, FEMODEM_selectedModem;
extern FE_SpinnerDef FEMODEM_spinners[4]; // port, speed, call waiting, dialling
constexpr const char *FEMODEM_FILENAME = "modem.bin";

int FENET_IpxHostEntry(int index);
int FENET_IpxJoinEntry(int index);
int FENET_NewGameScreen(int host);
int FENET_OnlineLobbyScreen(int index);

// The play-type screen's icon update over the current layout, one pass of the seven rows.
void FENET_UpdateIcons();

// The TCP/IP address screen's record.
struct FENET_AddressState {
    int32_t state; // 0 idle, 1 connect requested, 2..5 an error to show, 6 connected
    int32_t host;
    int32_t port;
    int32_t extraFrame;
    int32_t callAgain;   // frames until a joiner the host's full line turned away calls again
    int32_t calledAgain; // 1 when the next call is such a call again
    FELAYOUTSTRUCT *hostPanel, *joinPanel, *address, *hostPort, *joinPort, *subList;
    FELAYOUTSTRUCT *connecting, *errHost, *errJoin, *errHostOk, *errJoinOk, *noRas, *noRasOk;
};

// The set-up screen's record.
struct FENET_SetupState {
    int32_t state; // 0 idle, 1 confirmed, 2 exit prompt, 3 link lost, 4 leaving
    int32_t stadium, homeTeam, awayTeam;
    int32_t cancelPending;
    int32_t chatHideAt;
    int32_t exitToMenu;
    int32_t nextRankPoll;
    int32_t badVersion;
    FELAYOUTSTRUCT *openOverlay;
};
// The Esc key's scan code: a joiner waiting in its host's line leaves it with Esc.
constexpr int FENET_SCANESC = 0x01;
extern int32_t FENET_bottomCategory, FENET_topCategory;
extern int32_t FENET_setupSent;
extern int32_t FENET_teamRanks[FENET_TEAMS][FENET_SORTCOUNT];

inline constexpr FE_ManifestEntry FE_vxnetEntries[] = {
    {"MODEMJOIN", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MODEMDIAL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MODEMWAIT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"IPHOST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"IPJOIN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"IPXHOST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"IPXJOIN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SPORTNET", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MODEMICON", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 8, nullptr},
    {"INTERNETICON", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 8, nullptr},
    {"LANICON", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 8, nullptr},
    {"SPORTICON", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 8, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestVxnet = FE_MakeManifest("vxnet", FE_vxnetEntries);

inline constexpr FE_ManifestEntry FE_vxnaddEntries[] = {
    {"HOST", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"JOIN", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"IPADDRESS", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "255.255.255.255"},
    {"HOSTPORT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "65535"},
    {"JOINPORT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "65535"},
    {"SUBSUBLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"OVCONNECTING", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVCONNERRHOST",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"ERRCONNHOSTOK", nullptr, nullptr},
     0,
     nullptr},
    {"OVCONNERRJOIN",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"ERRCONNJOINOK", nullptr, nullptr},
     0,
     nullptr},
    {"ERRCONNHOSTOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ERRCONNJOINOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNORAS", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NORASOK", nullptr, nullptr}, 0, nullptr},
    {"NORASOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOPORT", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOPORTOK", nullptr, nullptr}, 0, nullptr},
    {"NOPORTOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOADDRESS", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOADDRESSOK", nullptr, nullptr}, 0, nullptr},
    {"NOADDRESSOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestVxnadd = FE_MakeManifest("vxnadd", FE_vxnaddEntries);

inline constexpr FE_ManifestEntry FE_networkEntries[] = {
    {"GAMELENDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"GAMELENUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"GAMELENTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "9 INNINGS"},
    {"DHRULEDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DHRULEUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DHRULETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "LEAGUE RULES"},
    {"ERRORSDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ERRORSUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ERRORSTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"FIELDAIDDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FIELDAIDUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FIELDAIDTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"DIFFICULTYDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DIFFICULTYUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DIFFICULTYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "BEGINNER"},
    {"WINDDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"WINDUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"WINDTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"RADARDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RADARUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RADARTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"INJURYDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"INJURYUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"INJURYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"SBRANKBOTTOM", FE_HORZSB, 0, 0, 32, FE_SCROLLBAR, {}, 0, nullptr},
    {"SBRANKTOP", FE_HORZSB, 0, 0, 32, FE_SCROLLBAR, {}, 0, nullptr},
    {"SBSORTBOTTOM", FE_HORZSB, 0, 0, 7, FE_SCROLLBAR, {}, 0, nullptr},
    {"SBSORTTOP", FE_HORZSB, 0, 0, 7, FE_SCROLLBAR, {}, 0, nullptr},
    {"TEXTRANKBOTTOM", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "RANK 32nd"},
    {"TEXTRANKTOP", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "RANK 32nd"},
    {"TEXTSORTBOTTOM", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALPHABETICAL"},
    {"TEXTSORTTOP", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALPHABETICAL"},
    {"LOGOBOTTOM", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LOGOTOP", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMEBOTTOM", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMETOP", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"STADIUM", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SFX", FE_HORZSB, 0, 0, 16, FE_SCROLLBAR, {}, 0, nullptr},
    {"CROWD", FE_HORZSB, 0, 0, 16, FE_SCROLLBAR, {}, 0, nullptr},
    {"ANNOUNCER", FE_HORZSB, 0, 0, 16, FE_SCROLLBAR, {}, 0, nullptr},
    {"STADIUMBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVWAITING", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"WAITINGCANCEL", nullptr, nullptr}, 0, nullptr},
    {"WAITINGCANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVBADVERSION",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"BADVERSIONOK", nullptr, nullptr},
     0,
     nullptr},
    {"BADVERSIONOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CHATGRPTOP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CHATGRPBOTTOM", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SENDTOP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SENDBOTTOM", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CANCELTOP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CANCELBOTTOM", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CHAT%dTOP", FE_TEXT, 1, 2, -1, FE_PLAIN, {}, 0, "Shall we play nine innings at Mesa? OK!"},
    {"CHAT%dBOTTOM", FE_TEXT, 1, 2, -1, FE_PLAIN, {}, 0, "Shall we play nine innings at Mesa? OK!"},
    {"CHATBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"INLINEBOX", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BOXTOP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BOXBOTTOM", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGOBOXTOP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGOBOXBOTTOM", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestNetwork = FE_MakeManifest("network", FE_networkEntries);

inline constexpr FE_ManifestEntry FE_modemEntries[] = {
    {"COMDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"COMUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"COMTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "COM8"},
    {"BAUDDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BAUDUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BAUDTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "19200"},
    {"CALLDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CALLUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CALLTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "NONE"},
    {"PHONEDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PHONEUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PHONETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PULSE"},
    {"INITSTRING", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PHONENUMBER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MODEMLIST", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MODEMLISTSB", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"OVDIALING", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVWAITING", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVCONNERR", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OK", nullptr, nullptr}, 0, nullptr},
    {"OK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PHONEGROUP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SUBSUBLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 2, nullptr},
    {"LOADBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SAVEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOPHONE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOPHONEOK", nullptr, nullptr}, 0, nullptr},
    {"NOPHONEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVSAVEFAIL", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"SAVEFAILOK", nullptr, nullptr}, 0, nullptr},
    {"SAVEFAILOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOFILE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOFILEOK", nullptr, nullptr}, 0, nullptr},
    {"NOFILEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVLOADFAIL", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"LOADFAILOK", nullptr, nullptr}, 0, nullptr},
    {"LOADFAILOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestModem = FE_MakeManifest("modem", FE_modemEntries);

inline constexpr FE_ManifestEntry FE_vxnnewEntries[] = {
    {"HOST", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"JOIN", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"GAMENAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Friday night at the ballpark 31"},
    {"GAMELIST", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SUBSUBLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"OVCONNECTING", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVCONNERRHOST",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"ERRCONNHOSTOK", nullptr, nullptr},
     0,
     nullptr},
    {"OVCONNERRJOIN",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"ERRCONNJOINOK", nullptr, nullptr},
     0,
     nullptr},
    {"ERRCONNHOSTOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ERRCONNJOINOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"POLLSERVER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOGAME", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOGAMEOK", nullptr, nullptr}, 0, nullptr},
    {"NOGAMEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVINVALID", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"INVALIDOK", nullptr, nullptr}, 0, nullptr},
    {"INVALIDOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestVxnnew = FE_MakeManifest("vxnnew", FE_vxnnewEntries);

inline constexpr FE_ManifestEntry FE_vxnsportEntries[] = {
    {"HOST", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"JOIN", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"GAMENAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Friday night at the ballpark 31"},
    {"GAMELIST", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"GAMELISTSB", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"SUBSUBLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"HOSTBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOINBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"POLLBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HOSTROOKIE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HOSTPRO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HOSTALLSTAR", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOINROOKIE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOINPRO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOINALLSTAR", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVSERVERCONNECT", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVCONNECTING", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVCONNERRHOST",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"ERRCONNHOSTOK", nullptr, nullptr},
     0,
     nullptr},
    {"ERRCONNHOSTOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVCONNERRJOIN",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"ERRCONNJOINOK", nullptr, nullptr},
     0,
     nullptr},
    {"ERRCONNJOINOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNORAS", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NORASOK", nullptr, nullptr}, 0, nullptr},
    {"NORASOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOTCP", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOTCPOK", nullptr, nullptr}, 0, nullptr},
    {"NOTCPOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOGAME", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOGAMEOK", nullptr, nullptr}, 0, nullptr},
    {"NOGAMEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVINVALID", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"INVALIDOK", nullptr, nullptr}, 0, nullptr},
    {"INVALIDOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestVxnsport = FE_MakeManifest("vxnsport", FE_vxnsportEntries);
