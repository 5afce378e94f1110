// The game-data messages two linked machines exchange, as the records they are on the
// wire: little-endian, fixed offsets, no pointers. A message is the data of one type-1
// link packet and begins with its 16-bit kind; a receiver peeks at the kind and takes the
// message with that kind's size.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the message records are little-endian");

enum LINK_MessageKind : uint16_t {
    LINKMSG_CHAT = 2,
    LINKMSG_CONTROLLERSETUP = 3,
    LINKMSG_GAMESETUP = 4,
    LINKMSG_MANAGERCHOICE = 5,
    LINKMSG_STARTSYNC = 33,
    LINKMSG_READY = 34,
    LINKMSG_DIGEST = 35,
    LINKMSG_PITCHSYNC = 111,
};

enum : uint16_t { LINKMSG_VERSION = 0x1238 };

struct LINKMSG_Chat {
    uint16_t kind;  // 2
    char line[100]; // NUL-terminated; byte 101 of the message is always 0
};
static_assert(sizeof(LINKMSG_Chat) == 102 && offsetof(LINKMSG_Chat, line) == 2);

// The sender's own two link controllers; the receiver applies entry k to its slot 2 + k.
struct LINKMSG_ControllerSetup {
    uint16_t kind; // 3
    uint16_t unused;
    int32_t side[2];    // 0 home, 1 away, 2 none
    int32_t mode[2];    // control mode 0 or 3 (0 when none)
    int32_t devices[2]; // 1 when the sender has more than k input devices
    int32_t device[2];  // 0 keyboard, n joystick n
    int32_t ready;      // the sender's user confirmed
};
static_assert(sizeof(LINKMSG_ControllerSetup) == 40);
static_assert(offsetof(LINKMSG_ControllerSetup, side) == 4 &&
              offsetof(LINKMSG_ControllerSetup, mode) == 12 &&
              offsetof(LINKMSG_ControllerSetup, devices) == 20 &&
              offsetof(LINKMSG_ControllerSetup, device) == 28 &&
              offsetof(LINKMSG_ControllerSetup, ready) == 36);

// The host's options, stadium and team; the guest's team. Each side stamps the version
// in its own word.
struct LINKMSG_GameSetup {
    uint16_t kind; // 4
    uint16_t unused;
    // Choice indices: game length, DH rule, errors, fielding aid, difficulty, wind, radar
    // gun, injuries.
    int32_t options[8];
    int32_t stadium;
    int32_t team;
    int32_t ranking; // ranking category of the sender's team list
    uint16_t ready;  // host: its user confirmed; guest: both users confirmed (and see
                     // LINKMSG_GIVENUP)
    uint16_t unused2;
    uint16_t hostVersion;  // LINKMSG_VERSION from the host
    uint16_t guestVersion; // LINKMSG_VERSION from the guest
};
static_assert(sizeof(LINKMSG_GameSetup) == 56);
static_assert(offsetof(LINKMSG_GameSetup, options) == 4 &&
              offsetof(LINKMSG_GameSetup, stadium) == 36 &&
              offsetof(LINKMSG_GameSetup, team) == 40 &&
              offsetof(LINKMSG_GameSetup, ranking) == 44 &&
              offsetof(LINKMSG_GameSetup, ready) == 48 &&
              offsetof(LINKMSG_GameSetup, hostVersion) == 52 &&
              offsetof(LINKMSG_GameSetup, guestVersion) == 54);

// A host's game set-up message whose ready word is LINKMSG_GIVENUP tells its caller that the
// host stopped waiting for its set-up and closes the link: the host sends it, whichever
// screen the set-up is on, right before it gives a caller up. LINKMSG_GIVENUPSILENT says the
// same of a caller whose link went silent (it left the host's messages unanswered). A copy
// that does not know the word refuses the message (a ready word above 1) and then only sees
// the close.
enum : uint16_t { LINKMSG_GIVENUP = 2, LINKMSG_GIVENUPSILENT = 3 };

struct LINKMSG_ManagerChoice {
    uint16_t kind; // 5
    uint16_t unused;
    int32_t swap;    // the sides were swapped (0: only the mode changed)
    int32_t side;    // side of the sender's controller slot 0
    int32_t manager; // manager mode on
};
static_assert(sizeof(LINKMSG_ManagerChoice) == 16 && offsetof(LINKMSG_ManagerChoice, swap) == 4 &&
              offsetof(LINKMSG_ManagerChoice, side) == 8 &&
              offsetof(LINKMSG_ManagerChoice, manager) == 12);

// The start of a link game; the host's contents count.
struct LINKMSG_StartSync {
    uint16_t kind; // 33
    uint16_t zero;
    uint32_t seeds[6]; // the game generator's six words in their stored order
    uint8_t zero2[16];
    int32_t sideSlots[2];  // host: its two link controller slots (-1 none); guest: 0
    uint32_t slotFlags[8]; // host: 1 when controller slot n plays for a side; guest: 0
};
static_assert(sizeof(LINKMSG_StartSync) == 84 && offsetof(LINKMSG_StartSync, seeds) == 4 &&
              offsetof(LINKMSG_StartSync, zero2) == 28 &&
              offsetof(LINKMSG_StartSync, sideSlots) == 44 &&
              offsetof(LINKMSG_StartSync, slotFlags) == 52);

struct LINKMSG_Ready {
    uint16_t kind; // 34
};
static_assert(sizeof(LINKMSG_Ready) == 2);

struct LINKMSG_PitchSync {
    uint16_t kind; // 111
    uint8_t unused[10];
    int32_t teamSum; // x and z words of the ten players of the fielding actor team
    int32_t draw;    // one draw of the game generator, masked with 0x7FFF
    uint8_t unused2[4];
};
static_assert(sizeof(LINKMSG_PitchSync) == 24 && offsetof(LINKMSG_PitchSync, teamSum) == 12 &&
              offsetof(LINKMSG_PitchSync, draw) == 16);

// A digest of what one machine plays, at a point both machines pass: its data set at the
// start of the game (one message for each of its LINKMSG_DATAPARTS parts, check = the
// part), then its game every few seconds (check n at the n-th checkpoint, from 1). The peer
// compares it with its own of the same kind and check.
enum : uint32_t { LINKMSG_DATAPARTS = 3 };
struct LINKMSG_Digest {
    uint16_t kind;  // 35
    uint16_t what;  // 0 the data set, 1 the game
    uint32_t check; // the data set's part, or the checkpoint's number
    uint32_t tick;  // the sender's game tick at that point
    uint32_t digest;
};
static_assert(sizeof(LINKMSG_Digest) == 16 && offsetof(LINKMSG_Digest, check) == 4 &&
              offsetof(LINKMSG_Digest, tick) == 8 && offsetof(LINKMSG_Digest, digest) == 12);

// The size of a kind's message, 0 for a kind without a fixed one.
int LINKMSG_Size(uint16_t kind);

// Decoders: 1 and the record when the bytes are a whole message of the kind with every
// field in range, else 0 (and a debug line). Chat lines always end in a zero.
int LINKMSG_DecodeChat(const uint8_t *bytes, int length, LINKMSG_Chat *out);
int LINKMSG_DecodeControllerSetup(const uint8_t *bytes, int length, LINKMSG_ControllerSetup *out);
// fromHost: the version word the receiver checks (offset 52 from a host, 54 from a guest);
// answers -1 for a bad version.
int LINKMSG_DecodeGameSetup(const uint8_t *bytes, int length, int fromHost, LINKMSG_GameSetup *out);
int LINKMSG_DecodeManagerChoice(const uint8_t *bytes, int length, LINKMSG_ManagerChoice *out);
int LINKMSG_DecodeStartSync(const uint8_t *bytes, int length, LINKMSG_StartSync *out);
int LINKMSG_DecodeReady(const uint8_t *bytes, int length);
int LINKMSG_DecodePitchSync(const uint8_t *bytes, int length, LINKMSG_PitchSync *out);
int LINKMSG_DecodeDigest(const uint8_t *bytes, int length, LINKMSG_Digest *out);

// The set-up exchange of kind 3 or 4, one step a frame. The host keeps one message in
// flight: it sends when it has not sent since its last receipt; the guest answers every
// host message at once. Chat lines are handed to the chat function; the guest of the
// controller exchange hands kind 5 to the manager function; any other kind is discarded.
struct LINK_SetupExchange {
    uint16_t kind; // 3 or 4
    int host;      // 1 on the host
    int sent;      // the host sent since its last receipt
    // The message to send (the caller fills it; the exchange stamps the kind, ready and
    // version words), and the peer's last message.
    union {
        LINKMSG_ControllerSetup controllers;
        LINKMSG_GameSetup game;
    } mine, theirs;
    int ownReady;  // this machine's user has confirmed
    int peerReady; // the peer's last ready word (on the host, 1 only as the answer to a ready)
    int replied;   // guest: the ready word of its last answer that the link took
    int sentReady; // host: the ready word of its last message that the link took
    int received;  // messages of the kind taken
    // Signs of the peer's player: every chat line with something to read, and every message
    // of the kind that shows this machine's player something its last did not (a team, a
    // ranking category, on the controllers screen a controller's coming, going or side); not
    // its ready word, nor a byte no screen shows.
    int changes;
    int badVersion;
    void (*chat)(void *context, const char *line);
    int (*manager)(void *context, const LINKMSG_ManagerChoice &m); // guest of kind 3
    void (*applied)(void *context, const LINK_SetupExchange &x);   // after each receipt
    void *context;
};
// Resets the flags of the screen (its start).
void LINK_SetupStart(LINK_SetupExchange *x, uint16_t kind, int host);
// One step: 1 when the exchange is done (the screen may leave: the guest's ready answer went
// out; the host had a ready answer to a message of its own that said ready), 0 not yet, -1 the
// link is down (LINK_SetupGivenUp tells a host that gave this joiner up), -2 a bad version
// (the set-up is refused).
int LINK_SetupStep(LINK_SetupExchange *x);
// A host gives up its caller's set-up: it tells the caller so (one message, tried for at
// most a second while the line is busy), ahead of its close; why is LINK_GIVENUPSETUP (the
// host stopped waiting for the caller's set-up) or LINK_GIVENUPSILENT (the caller's link
// went silent). 1 when it went.
int LINK_SetupGiveUp(int why);
