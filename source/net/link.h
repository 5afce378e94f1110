// The link session: the game's one record of the connection to the other machine of a
// link game. It opens the connection for its kind of link, keeps the state of the set-up,
// owns the packet connection that carries all traffic once connected, sorts the arriving
// packets into two rings (game data, controller frames) and closes everything again.
//
// A link packet is a type byte (1 game data, 2 controller frames, 3 ping, 4 "a packet of
// yours arrived damaged"), a length byte (the whole packet, 2..130) and, for types 1 and 2,
// at most 126 data bytes followed by a 16-bit check of the type and the data. A packet the
// line damaged (its check, length or type wrong) gives the link up on both machines, each
// naming it.
#pragma once

#include "connect.h"
#include "net.h"

#include <atomic>
#include <cstdint>

enum : int {
    LINK_MAXDATA = 126,
    LINK_CHECKBYTES = 2,
    LINK_PACKETBYTES = 2 + LINK_MAXDATA + LINK_CHECKBYTES,
    LINK_RINGPACKETS = 64,
    LINK_INPUTPACKETS = 16,
    LINK_LISTSIZE = 56,
    LINK_BROWSESIZE = 40,
};

enum : int32_t {
    LINK_CABLE = 0,
    LINK_MODEM = 1,
    LINK_IPX = 2,
    LINK_TCP = 3,
    LINK_MASTERSERVER = 4,
    LINK_PEER = 5, // an in-process peer of a test or tool (LINK_Connect)
};

enum : uint8_t {
    LINK_PACKETDATA = 1,
    LINK_PACKETFRAMES = 2,
    LINK_PACKETPING = 3,
    LINK_PACKETDAMAGED = 4,
};

// A ring of whole packets. Only the receive callback writes slots and raises the write
// count (release, after the slot is complete); only the reading thread raises the read
// count. The counts only grow: the slot of count n is n mod slots.
template <int SLOTS> struct LINK_Ring {
    std::atomic<uint32_t> writeCount;
    std::atomic<uint32_t> readCount;
    uint8_t slot[SLOTS][LINK_PACKETBYTES];
};

struct LINK_Listed {
    NETGAMEDESC desc;
    NETADDRESS address;
    int32_t valid;
};
struct LINK_Browsed {
    char name[32];
    NETADDRESS address;
};

struct LINK_Session {
    int32_t type;
    int32_t state; // 0..8, 8 connected
    // 0 healthy; 1 lost or refused; 2 timed out; LINK_DAMAGEDHERE, LINK_DAMAGEDTHERE.
    std::atomic<int32_t> failed;
    int32_t connecting;
    int32_t deadline;
    int32_t listCount;
    int32_t internet;
    char dialString[32];
    NETID serviceId;
    PKTCONN cableConn;
    PKTCONN modemConn;
    PKTCONN netConn;
    NETADDRESS peerAddress;
    NETSERVICE service;
    LINK_Listed listing[LINK_LISTSIZE];
    LINK_Browsed browseList[LINK_BROWSESIZE];
    LINK_Ring<LINK_RINGPACKETS> dataRing;
    LINK_Ring<LINK_INPUTPACKETS> inputRing;
};

extern LINK_Session LINK_session;
extern std::atomic<int32_t> LINK_cancelled;
extern std::atomic<int32_t> LINK_errorNotice;

// The fixed values of every session.
extern const char LINK_gameName[];  // "Quorvane"
extern const char LINK_productId[]; // "QVRNPC"
extern const char LINK_password[];
constexpr int LINK_PACKETSIZE = LINK_PACKETBYTES;
constexpr int LINK_WINDOW = 7;
// How long the other machine may stay silent before the link is given up, by the kind of
// link: the serial kinds (cable and modem), an IPX or master-server host, and the rest
// (direct TCP/IP, browsing and joining a listed game). Each opening hands it to the packet
// layers (packetlayer_timeout) in ticks of the running timer, so that it keeps its length
// whatever the timer's rate: a machine stalled for a few seconds is waited for alike at the
// game's 100 ticks a second (2000, 3000 and 6000 ticks) and at a test's 1000.
enum : int {
    LINK_SERIALSILENCESECONDS = 20,
    LINK_HOSTSILENCESECONDS = 30,
    LINK_NETSILENCESECONDS = 60,
};

// The link game's camera defaults in the front-end settings: the press box for fielding,
// the field view for batting, no TV camera. Every opening operation sets them.
void LINK_SetLinkOptions();

// Opening. 1 connected, 0 failed (LINK_WasCancelled tells a cancel), -1 the service could
// not be registered, -2 no TCP/IP.
int LINK_HostTcp(int port);
int LINK_JoinTcp(const char *addressText, int port);
// A joiner's call that the host turned away before taking it, because its line of callers
// was full (tcpnet.h): LINK_JoinTcp answers LINK_LINEFULL, and LINK_TurnedAway tells it of a
// link that failed later, before the host said anything. The joiner calls again: the next
// opening after LINK_LINEFULL keeps the keys pressed since, so that an Esc at any moment of
// the calling ends the call it comes in (LINK_WasCancelled).
enum : int { LINK_LINEFULL = -7 };
int LINK_TurnedAway();
// A joiner whose place in the host's line went before the host took it (LINK_TurnedAway on a
// link that was up) calls the same host again: the next opening keeps the keys pressed since,
// as after LINK_LINEFULL. A call made again so (or after LINK_LINEFULL) that finds no host
// where one answered a moment ago fails with LINK_OpenFailure LINK_OPENHOSTGONE: the host
// stopped hosting or its machine went away, and the joiner stops calling.
void LINK_CallAgain();
// A direct TCP/IP joiner whose host has not spoken to it yet (it heard only the keep-alives
// of a place in the host's line): the host is busy with a caller ahead of it. 1, else 0.
int LINK_InHostsLine();
// A direct TCP/IP host whose caller did not finish the set-up (LINK_CallerFailed): that
// caller's connection is closed, its address is given up, and the host waits again on the
// same endpoint, where the callers who called meanwhile are kept, and takes the first of them
// (Esc aborts; a caller that goes before the set-up begins is passed over as LINK_HostTcp
// passes it). A master-server host's game is listed
// again in the lobby and the host waits for the next player to choose it. 1 connected, 0
// failed (or, for a master-server host, why its listing ended: see LINK_HostGame);
// anything but a connected direct TCP/IP or master-server host fails.
int LINK_HostTcpNext();
// A lobby host's wait for the player who chose its game to take its connection.
enum : int { LINK_SETUPANSWERSECONDS = 10 };
// The bound on a caller's set-up at a direct TCP/IP or lobby host, one rule for qvgame's host
// and the program's screens (LINK_CallerFailed keeps it). The host's own player's time is his:
// while he has not confirmed a screen, the caller cannot show whether a player sits at it (a
// joiner answers "ready" only to a host that said so), and it is given up only when it stops
// answering or at the ceiling below. Once he has confirmed and waits on the caller, the
// caller is given up when it shows no sign of a player for LINK_CALLERSETUPSECONDS, counted
// on the library's clock from the latest of: the screen's start (each screen, the game
// set-up and then the controllers, starts it afresh: the caller's confirmation of the one is
// what took both machines on to the next), the host's player's confirmation, the caller's
// last sign. A sign is a change the host's player is shown: the caller's team or ranking
// category (its rank bar), a chat line with something to read, on the controllers screen a
// controller of its machine coming or going or moving to another side. Its ready word is no
// sign (a "ready" that answers a host's "ready" ends the screen; any other is shown nowhere),
// nor is a byte the screens do not show. qvgame's host, with nobody at its screens, has
// confirmed from the take. A caller that makes shown changes without end is given up
// LINK_CALLERSETUPMOSTSECONDS after its take all the same, which no two people setting up a
// game come near; the host's player may turn it away before. The clock, not the tick count,
// measures it: a loaded machine's timer runs late.
enum : int { LINK_CALLERSETUPSECONDS = 180, LINK_CALLERSETUPMOSTSECONDS = 1200 };
// The time a host takes from giving a caller up to taking the next one from its line (the
// caller's close, the way back to waiting, the take), allowed for on a loaded machine.
enum : int { LINK_TAKESECONDS = 5 };
// How long a joiner waits for a direct host's first message, counted from its call on the
// library's clock: ahead of it are at most the caller the host is busy with and the callers
// holding the line's other places, each, when it shows no sign of a player to a host that
// waits on it, given up within LINK_CALLERSETUPSECONDS and the next taken within
// LINK_TAKESECONDS. (A person ahead plays his game; a stranger that fakes a person's changes
// holds a place for the longest set-up, and one at a host whose player has not confirmed
// until he confirms or turns it away.)
int LINK_JoinerWaitSeconds();
// A direct TCP/IP or lobby host's watch over the caller it took, through a set-up exchange.
// The host keeps one set-up message in flight and a joiner answers each at once, whatever
// its user is doing, so a caller whose link stays silent (it leaves the host's messages
// unanswered) for LINK_CALLERSILENCESECONDS, or whose link goes, before the set-up is done,
// is not finishing it: whether it never answered or answered before and then stopped. The
// silence outlasts a machine stood still by its system for LINK_STANDSTILLSECONDS, the
// caller's or this one's; and this machine's own standstill never counts against the caller:
// the time between two looks of the watch beyond LINK_LOOKSECONDS is not counted by any of
// its bounds, and what arrived meanwhile is read before a caller is judged silent. Nor is a
// caller finishing the set-up that shows no sign of a player within the bound above. The
// host closes it and waits again (LINK_HostTcpNext), telling it first why
// (LINK_SetupGiveUp, LINK_SetupGivenUp on the joiner): that its link went silent, or that
// the host stopped waiting for its set-up; a caller given up at the ceiling while the host's
// own player had not confirmed hears only the close. Start the watch with each exchange (of
// the game set-up, then of the controllers), and ask it each step with the exchange:
// LINK_CALLERSILENT when the caller's link went silent or went, LINK_CALLERGIVENUP when the
// host stopped waiting for the caller's set-up, LINK_CALLERCEILING at the ceiling while the
// host's player had not confirmed, else 0.
enum : int {
    LINK_CALLERSILENCESECONDS = 30,
    LINK_STANDSTILLSECONDS = 20,
    LINK_LOOKSECONDS = 1,
};
enum : int { LINK_CALLERGIVENUP = 1, LINK_CALLERCEILING = 2, LINK_CALLERSILENT = 3 };
struct LINK_CallerWatch {
    int32_t received; // the caller's set-up messages received when last asked
    int32_t changes;  // the exchange's count of the caller's signs when last asked
    int32_t waits;    // the host's player had confirmed and waited on the caller when last asked
    int32_t drained;  // the silence was found long enough and what arrived was read since
    uint64_t heard;   // clock time of the last of them, or of the watch's start
    uint64_t since;   // clock time from which the bound counts (the screen's start, the host's
                      // player's confirmation, the caller's last sign)
    uint64_t looked;  // clock time of the last look
};
struct LINK_SetupExchange;
// The host took its caller from the line now: the session's open of the net connection says
// so (a test over the in-process double stands in for it).
void LINK_CallerTaken();
void LINK_WatchCaller(LINK_CallerWatch *watch);
int LINK_CallerFailed(LINK_CallerWatch *watch, const LINK_SetupExchange *x);
// On a joiner: the host of the last link said it gave this machine's set-up up before it
// closed, and why: LINK_GIVENUPSETUP (it stopped waiting for the set-up), LINK_GIVENUPSILENT
// (it heard nothing from this machine for too long), else 0 (cleared when a link is opened);
// and the sentence the player reads for it in place of the lost link's (null for 0).
enum : int { LINK_GIVENUPSETUP = 1, LINK_GIVENUPSILENT = 2 };
int LINK_SetupGivenUp();
const char *LINK_GivenUpText();
// Serial kinds (linkserial.cpp): a cable between two machines of different roles (0 or 1)
// on port 0..15, and a modem that dials number (answer 0) or waits for a call. The cable
// always runs at 9600; the modem's baudIndex is this machine's own choice.
int LINK_OpenCable(int role, int port, int baudIndex);
int LINK_OpenModem(int answer, int port, int baudIndex, const char *initString, const char *prefix,
                   const char *number, int tone);
// The cable's role exchange once connected: 1 when the roles differ.
int LINK_Handshake(int role);
// Ends a call in progress on a modem that never connected: open, reset, close.
void LINK_ResetModemPort(int port);
// IPX: hosting a game under a name (1 connected, 0 failed or the IPX service missing), and
// starting to list the games of the network (1 ready, 0 failed).
int LINK_HostIpx(const char *name);
int LINK_BrowseIpx();
// The master server: hosting a game of a type (the filter, when given, goes to the service
// first), and starting to list the games a filter (an MSFILTER) finds. 1, 0, -1 when the
// service could not be registered, -2 without TCP/IP; hosting also LINK_LISTINGCLOSED, and
// LINK_NAMETAKEN when the lobby lists another game of that name, LINK_ADDRESSLISTINGS when
// this machine's address lists as many games as the lobby lets one address list.
int LINK_HostMasterServer(const char *name, int32_t gameType, const void *filter);
int LINK_BrowseMasterServer(const void *filter);
extern const char LINK_registryKey[]; // "Velmora\Quorvane"
// The paths every gathering kind shares: a host posting a game (kind 2 or 4), browsing,
// listing and joining a listed game. A master-server host renews its listing every
// LINK_RENEWSECONDS while it waits. When the lobby stops listing the game (it went away or
// restarted, or closed the listing), the host lists it again as LINK_LobbyWatch says; when
// it has not listed it again within LINK_LOBBYRETRYSECONDS, hosting ends with
// LINK_LOBBYGONE when the lobby cannot be reached, LINK_LISTINGCLOSED when it answers but
// would not list the game (also from LINK_HostMasterServer). A player who chose a
// master-server host's game and does not take its connection within
// LINK_SETUPANSWERSECONDS does not end the host: its game is listed again. A refusal of a
// listing (the name is another's, the address lists its share) ends it with its own code.
enum : int {
    LINK_RENEWSECONDS = 5,
    LINK_LISTINGCLOSED = -3,
    LINK_NAMETAKEN = -4,
    LINK_ADDRESSLISTINGS = -5,
    LINK_LOBBYGONE = -6
};
// A master-server host's tries to list its game again, on the library's clock: the first at
// once when the listing is lost, then one every LINK_LOBBYTRYSECONDS, until the game is
// listed again or LINK_LOBBYRETRYSECONDS have passed since the loss.
enum : int { LINK_LOBBYTRYSECONDS = 2, LINK_LOBBYRETRYSECONDS = 120 };
struct LINK_LobbyWatch {
    int32_t lost;     // 1 from the loss of the listing until the game is listed again
    int32_t tried;    // a try was made since the loss
    uint32_t lostAt;  // tick of the loss
    uint32_t triedAt; // tick of the last try
};
// The game is listed (the watch starts so, zero-filled).
void LINK_LobbyListed(LINK_LobbyWatch *watch);
// The listing is lost now; a loss already counted keeps its moment.
void LINK_LobbyLost(LINK_LobbyWatch *watch);
// Whether to try now: 1 (the try is counted as made), 0 not yet (or nothing is lost), -1
// once LINK_LOBBYRETRYSECONDS have passed since the loss.
int LINK_LobbyTry(LINK_LobbyWatch *watch);
// What a waiting master-server host tells its player about its lobby, as it happens:
// LINK_LOBBYLOST when the lobby does not list the game and did not take it again at once
// (the host goes on trying), LINK_LOBBYBACK when it lists it again. The lobby screen shows
// it, qvgame prints it; null (the default) tells nothing beyond the session's log line.
enum : int { LINK_LOBBYLOST = 1, LINK_LOBBYBACK = 2 };
void LINK_SetLobbyNews(void (*news)(int what));
int LINK_HostGame(int32_t kind, const NETGAMEDESC *desc, const void *filter);
int LINK_StartBrowsing(int32_t kind, const void *filter);
int LINK_RefreshGameList(char (*names)[32], int listTicks);
int LINK_JoinListedGame(int row);
// The games the last refresh found that the list's rows could not hold.
int LINK_ListedBeyond();
// The lists of a lobby of more games than the list's rows, a page at a time: each refresh
// from now on passes over the first `first` games listed (0: none) and takes the next ones;
// LINK_ListedBefore is how many the last refresh passed over (fewer when fewer were listed).
void LINK_ListFrom(int first);
int LINK_ListedBefore();
// The address of the game a row of the browse list shows: 1, or 0 for an empty row.
int LINK_ListedAddress(int row, NETADDRESS *address);

int LINK_Reset();
void LINK_Close(); // any state, also twice; waits for a call in progress on another thread
int LINK_IsBroken();
void LINK_MarkFailed();
// A link given up for a damaged message: one from the other machine arrived damaged here,
// or the other machine said one of ours arrived damaged there.
enum : int32_t { LINK_DAMAGEDHERE = 3, LINK_DAMAGEDTHERE = 4 };
// This machine found a damaged packet (its type, the kind of a message or -1, its bytes):
// LINK_SayDamage says so (the log line, and the reason the player reads); LINK_ReportDamage
// also gives the session's link up and tells the other machine.
void LINK_SayDamage(int type, int kind, int bytes);
void LINK_ReportDamage(int type, int kind, int bytes);
// Whether the last link (the current one, or the one closed last) was given up for a
// damaged message: LINK_DAMAGEDHERE, LINK_DAMAGEDTHERE or 0; and the sentence the player
// reads for it (null for 0). Cleared when a link is opened.
int LINK_LastDamage();
const char *LINK_DamageText();
// Why the last opening failed when the line said so: LINK_OPENBUSY (the modem dialled
// heard BUSY), LINK_OPENHOSTGONE (a direct host this joiner reached a moment ago no longer
// answers) or 0; and the sentence for it (null for 0). Cleared when a link is opened.
enum : int32_t { LINK_OPENBUSY = 1, LINK_OPENHOSTGONE = 2 };
int LINK_OpenFailure();
const char *LINK_OpenFailureText();
// The game's end is being agreed with the other machine (its last ready exchange): from now
// until LINK_Close the other machine's close of the link ends the game, it loses nothing.
void LINK_MarkEnding();
int LINK_WasCancelled();
int LINK_IsInternetLink();
void LINK_SetErrorNotice();
int LINK_GetErrorNotice();
void LINK_ClearErrorNotice();
int LINK_HasTcpIp();
int LINK_EscPressed();
uint16_t LINK_Checksum16(const void *data, int n);
int LINK_IsConnected(); // state 8

// The modems the modem screen offers: a name and an init string (empty: none).
struct LINK_Modem {
    const char *name;
    const char *init;
};
constexpr int LINK_MODEMS = 22;
extern const LINK_Modem LINK_modemList[LINK_MODEMS];
int LINK_GetModemCount();
const LINK_Modem &LINK_GetModemEntry(int n); // entry 0 for n outside 0..21

// The check a packet of type 1 or 2 carries after its data: CRC-16 of the type and the
// data. The in-process double carries it too.
uint16_t LINK_MessageCheck(uint8_t type, const void *data, int length);
// Builds a packet of type 1 or 2 around the data and its check; 0 when the data is longer
// than LINK_MAXDATA. packet[1] is its length.
int LINK_BuildPacket(uint8_t *packet, uint8_t type, const void *data, int length);
// Sending and receiving, in state 8 with the session healthy ("up"); see linkmsg.cpp. A
// received packet whose check does not hold is not handed on: the link is given up
// (LINK_ReportDamage) and the call answers as on a down link.
int LINK_SendPacket(const void *packet, int length);
int LINK_SendData(const void *data, int length);        // length, 0 refused, -1 down
int LINK_SendInputFrames(const void *data, int length); // one try, no pumping
int LINK_SendPing();
int LINK_ReceiveData(void *buffer, int maximum);        // bytes, 0 none, -1 down
int LINK_ReceiveInputFrames(void *buffer, int maximum); // no pumping
int LINK_PeekData(void *buffer, int maximum);           // 0 when down
int LINK_PeekDataSize();
int LINK_DiscardData();
int LINK_SendBlock(const void *data, int length);
int LINK_ReceiveBlock(void *buffer, int length);

// The callbacks the session gives the net layer.
int LINK_PollAbort(PKTCONN *conn);
int LINK_OnDisconnect(PKTCONN *conn, PKTCONN *same);
int LINK_OnTimeout(PKTCONN *conn);
int LINK_OnPacket(PKTCONN *conn, const void *data, int length);
int LINK_OnServiceFound(const NETID *id, const char *name, int maxpacket, int zero);
int LINK_OnGameListed(NETSERVICE *context, const NETGAMEDESC *desc, int players,
                      const NETADDRESS *address);
int LINK_OnPlayerJoined(NETSERVICE *context, const NETPLAYERINFO *player, int number, int zero);
int LINK_OnDirectPeer(NETSERVICE *context, const NETADDRESS *address);

// Test seams. The service names the gathering kinds look for ("IPX" for 2, "TCPMS" for
// 4) and their registration, until the services of those kinds exist.
void LINK_SetKindRegistration(int32_t kind, int (*registerservice)());

// Makes every call above act on an endpoint of an in-process link (loopback.h); null
// goes back to the session.
struct LINK_Endpoint;
void LINK_Attach(LINK_Endpoint *end);
LINK_Endpoint *LINK_Attached();

// The other machine of an in-process session, for tests and tools: it sees the data of
// every game-data packet this machine sends, and is polled whenever this machine looks
// for packets.
struct LINK_Peer {
    void (*sent)(const uint8_t *data, int length);
    void (*poll)();
};
// Opens a session of kind LINK_PEER with the peer (null: no session, every call answers
// "not connected").
void LINK_Connect(const LINK_Peer *peer);
// Queues a game-data packet from the peer; 0 when the ring is full or it is too long.
int LINK_Deliver(const void *data, int length);
