// The game block: every record one game is played on, in one contiguous image of fixed
// layout. The front end clears it before a game, the reset gives it its starting values,
// and a snapshot, a replay image, a saved game and a link game all see these same bytes.
//
// The block holds no addresses. A reference to an actor is its index 0..19 (-1 none), to
// an umpire 0..3, to a controller slot 0..7; the play-state handler is its state number,
// resolved through the handler table when called.
#pragma once

#include "anim.h"
#include "eventlog.h"
#include "gamestate.h"
#include "playerdb.h"
#include "stats.h"

#include <array>
#include <cstddef>
#include <cstdint>

enum : int32_t { GAME_NONE = -1 }; // an actor, umpire or controller reference that is empty

enum : int { GAME_ACTORS = 20, GAME_UMPIRES = 4, GAME_COACHES = 2, GAME_CONTROLLERS = 8 };

// ---------------------------------------------------------------------------------------
// A player on the field. Positions are in 1/16 foot, x and z across the field, y up.

struct GAME_Actor {
    ANIM_Part anim;          // the animation part, owned by the animation code
    int32_t position[3];     // where he stands; the ball rides at y = 48 in his hand
    int32_t runTarget[3];    // the point he runs to
    int32_t runStep[2];      // x and z step per tick of the run, 16.16
    int32_t velocity[3];     // running velocity, 16.16 per tick (x and z used)
    int32_t finePosition[3]; // position in 16.16 (x and z used)
    int32_t controller;      // controller slot that drives him, GAME_NONE for the computer
    int32_t ratings;         // roster slot of his ratings: side x 25 + slot, GAME_NONE none
    int32_t runSpeed;        // 16.16 units per tick
    int32_t runTimeLeft;     // 16.16 ticks; the upper half is non-zero while he runs
    int16_t runDelay;        // ticks until a pending run starts
    uint8_t fieldingSlot;    // fielding role 0..8 (9 the designated hitter)
    uint8_t reactionDelay;   // ticks before he reacts, counted down each tick
    uint8_t secondCountdown; // the mover's second per-tick countdown
    uint8_t startBase;       // his base when the play began
    uint8_t base;            // 0 home (the batter), 1..3, 4 scored, 5 dugout, 7 off, 15 none
    uint8_t targetBase;      // base he runs to (13 a celebration point, 14 caught between)
    uint8_t previousTarget;  // the target before the current one
    uint8_t lineupSlot;      // his place in the lineup
    uint16_t runningFlags;   // bit 6 returning, bits 7-8 slide marks; upper byte slide/dive
    // Bits 0-4 roster slot, 5 side, 6 on the field, 7 forced, 8-10 lead-off steps, 15 made
    // a catch, 19-21 running-speed class, 22 tag-up, 23-24 running mode; the rest belong
    // to the runner control.
    uint32_t teamBits;
    // Bit 0 out on this play, 1 on the bag, 2 out signalled, 8-9 go order, 13-17 the
    // pitcher charged with him as a runner, 21-22 run state (1 to count, 2 counted).
    uint32_t playFlags;
    uint8_t choices[6];  // the runner's choice bytes, 255 none
    uint16_t actionWord; // remaining ticks of the action or run, non-zero while busy
    uint32_t swingFlags; // batting state as batter; for the pitcher his delivery phase
    int16_t swingStart;  // the swing words, in ticks of the swing counter
    int16_t swingEnd;
    int16_t contactStart;
    int16_t contactEnd;
    int16_t checkTick;
    int16_t buntPullTick;
    int16_t followThroughTick;
    int16_t runKind;     // 4 jog, 8 trot, 16 run, 32 forced run, 64 and 128 fielders' runs
    int16_t advanceWord; // ticks of a forced run still to go
    int16_t runSequence; // the run's motion sequence (his clock word; 9999 none)
    int16_t runRate;     // and its rate
    uint16_t eventField; // bits 0-3 set by animation event tags; bit 4 look refresh
    // Bit 0 role changed since he came in, 24 textures out of date, 25 uniform,
    // 26 the "Out" caption was shown for him as a runner, 27 his path crosses a wall.
    uint32_t flagWord;
    int8_t mentionHistory[4]; // caption memory, -1 at each game reset
    int8_t leaderHistory[2];
    int16_t phaseWord;    // the fielder's phase
    uint16_t poseWord;    // pose bits of the batter's actions
    int16_t fieldingWord; // the fielding jobs' word
    uint16_t actionFlags; // what the current action is (64 a catch that watches the ball)
    uint8_t pickoff;      // the runner's pickoff byte
    uint8_t spare[5];
};
static_assert(sizeof(GAME_Actor) == 716);
static_assert(offsetof(GAME_Actor, position) == 564 && offsetof(GAME_Actor, velocity) == 596);
static_assert(offsetof(GAME_Actor, controller) == 620 && offsetof(GAME_Actor, runDelay) == 636);
static_assert(offsetof(GAME_Actor, teamBits) == 648 && offsetof(GAME_Actor, choices) == 656);
static_assert(offsetof(GAME_Actor, swingFlags) == 664 && offsetof(GAME_Actor, flagWord) == 692);
static_assert(offsetof(GAME_Actor, mentionHistory) == 696);

// Team bits of an actor.
enum : uint32_t {
    GAME_TB_SLOT = 0x1f,
    GAME_TB_SIDE = 1u << 5,
    GAME_TB_ONFIELD = 1u << 6,
    GAME_TB_FORCED = 1u << 7,
    GAME_TB_CAUGHT = 1u << 15,
};

// Bit 0 of an actor's flag word: the player's role (his hand, fielding, catching) changed
// since he came into the game. A pinch hitter or runner is announced as one only while it
// is clear.
constexpr uint32_t GAME_FW_ROLECHANGED = 1u;

struct GAME_Umpire {
    ANIM_Part anim;
    int32_t position[3];
    uint16_t moving; // non-zero while his animation is advanced each tick
    uint8_t flags;   // bit 6: the plate umpire is crouched
    uint8_t pad;
    uint8_t spare[12];
};
static_assert(sizeof(GAME_Umpire) == 592 && offsetof(GAME_Umpire, moving) == 576);

struct GAME_Coach {
    ANIM_Part anim;
    int32_t position[3];
    uint8_t active; // his animation is advanced each tick
    uint8_t pad[3];
};
static_assert(sizeof(GAME_Coach) == 580 && offsetof(GAME_Coach, active) == 576);

// One controller slot: the buttons read for it each tick and the player it drives.
struct CONTROLLER_Slot {
    int32_t actor;        // the actor it drives, GAME_NONE none
    uint16_t newButtons;  // pressed since the previous read
    uint16_t heldButtons; // as read this tick
    uint16_t deviceClass; // 0 keyboard, 1..4 a joystick class
    uint16_t pad;
    int32_t configuration; // control configuration of the device class
    uint8_t mode;          // 3 computer-driven, other values human
    uint8_t indexLayout;   // bits 0-3 controller index, 4-7 button layout
    uint8_t flag;          // per-slot flag cleared at game set-up
    uint8_t pad2;
    uint32_t spare;
};
static_assert(sizeof(CONTROLLER_Slot) == 24);

// ---------------------------------------------------------------------------------------
// The ball.

// The knuckleball's wobble: direction (65536 a turn), ticks to the next change, the
// pitch's rating as 0..1 (16.16), the next ring entry 0..15 and the ring of draws.
struct BALL_Knuckle {
    int32_t angle;
    int32_t countdown;
    int32_t amplitude;
    int32_t index;
    int32_t ring[16];
};
static_assert(sizeof(BALL_Knuckle) == 80);

struct BALL_State {
    int32_t position[3];      // whole world units: the fine position >> 16
    int32_t launchPoint[3];   // where the current flight started
    int32_t targetPoint[3];   // a throw's target; a batted ball's predicted first landing
    int32_t landingPoint[3];  // predicted landing pulled back to the wall (y = 0)
    int32_t queuedFrom[3];    // a delayed throw's start
    int32_t queuedTo[3];      // and its target
    int32_t previous[3];      // position at the start of the pitched-ball tick
    int32_t fine[3];          // 16.16
    int32_t velocity[3];      // 16.16 per tick
    int32_t plateCrossing[3]; // where the pitch crosses the plate plane
    int32_t spin;             // 16.16
    int32_t spinAxis[3];      // 16.16 unit axis
    BALL_Knuckle knuckle;     // the knuckleball's wobble
    int16_t ticksToGo;
    int16_t flightTicks;
    int16_t ticksFlown;
    int16_t launchSpeed;
    int16_t distance;
    int16_t queuedSpeed;
    int16_t queuedDelay;
    uint8_t queuedKind;
    uint8_t inFlight;
    uint8_t live;
    uint8_t firstFlight;
    uint8_t overWall;
    uint8_t pad;
    int16_t crossingHeight;
    uint8_t offWall;
    uint8_t gameFlag;
    uint8_t flightKind; // 0 loose, 1 batted, 2 pitched; a throw keeps its caller's kind
    uint8_t longBall;
    uint8_t foulDecided;
    uint8_t bounces;
    int32_t path[180][3]; // predicted positions tick by tick, 16.16
};
static_assert(sizeof(BALL_State) == 2404 && offsetof(BALL_State, ticksToGo) == 216);
static_assert(offsetof(BALL_State, crossingHeight) == 236 && offsetof(BALL_State, path) == 244);
static_assert(offsetof(BALL_State, spin) == 120 && offsetof(BALL_State, knuckle) == 136);

// The rest of a flight's state, kept in the block so that a snapshot restores a ball in
// flight as it was: the predicted path's bookkeeping and its simulated copy of the ball, the
// pitch steering, the game's wind and the play's throw references.
struct BALL_Work {
    int32_t pathBase;       // the flight tick of path entry 0
    int32_t pathComputed;   // flight ticks the copy has been stepped
    uint8_t preLanding;     // the copy of a batted ball has not come down yet
    uint8_t touched;        // the copy has touched the ground
    uint8_t steerCarry[3];  // the steering's 8-bit fraction carries of vx, vy, vz
    uint8_t steerDirection; // the computer pitcher's steering direction 0..8
    uint8_t infieldFly;     // GAME_infieldFly: 0 eligible, 1 called or not applicable
    uint8_t pitchReacted;   // the pitch in flight has had its batter reaction and chart entry
    int32_t simFine[3];     // the copy: 16.16 position
    int32_t simVelocity[3]; // 16.16 per tick
    int32_t simSpin;        // 16.16
    int32_t simAxis[3];     // 16.16
    int32_t steerLateral;   // accumulated steering rates, 16.16
    int32_t steerVertical;
    int32_t steerStart;  // ticks to go below which the computer pitcher steers
    int32_t windAngle;   // WIND_angle: 65536 a turn
    int32_t windSpeed;   // WIND_speed: 16.16
    int32_t lastThrower; // GAME_lastThrower: who threw the ball in flight, GAME_NONE none
    int32_t thrower;     // GAME_thrower: the relay thrower of the throw decisions
};
static_assert(sizeof(BALL_Work) == 84);

// ---------------------------------------------------------------------------------------
// The block.

enum : int { GAME_ROSTERSLOTS = 25, GAME_PITCHERSLOTS = 18, GAME_NAMEBYTES = 32 };

// The at-bat's globals, one set for the game (atbat.h names them).
struct ATBAT_Globals {
    uint8_t pitchZone;    // the target zone, 8 the centre
    uint8_t saveState[2]; // per side: bit 0 a save situation stands, bit 1 the lead lost
    uint8_t pad;
    int32_t speedFraction; // 16.16; -1 not set yet
    uint16_t heldTicks;    // a human pitcher's held and counted ticks
    uint16_t totalTicks;
    int32_t pitchMph;
    int32_t pitchSpeed;   // the launch speed value, at least 1
    int16_t aimOffset[2]; // lateral and vertical, 1/16 foot
    int32_t clockShort;   // the pitch clock's deadlines, in ticks of the game clock
    int32_t clockLong;
    int32_t expectedSpeed[2]; // per fielding side, mph
    int32_t energyFraction;   // the fraction below the energy byte of the pitcher in play
    uint32_t pitcherFlags[2][GAME_PITCHERSLOTS]; // per pitcher slot: save candidate bits
    uint16_t warmFraction[2][GAME_PITCHERSLOTS]; // below each warming pitcher's energy byte
};
static_assert(sizeof(ATBAT_Globals) == 260);

// What the loop and the rules carry from tick to tick beside the records: the game's
// generators and clock. A game saved before they were kept here holds zeros (version 0) and
// resumes from its seed words, as it always did; one saved before the strategy record was
// kept (version 1) goes on with the rest and the strategy record the reset gave.
enum : uint8_t { GAME_CARRIEDVERSION = 2, GAME_CARRIEDNOSTRATEGY = 1 };
struct GAME_Carried {
    uint8_t version;
    uint8_t pad[3];
    uint32_t randomState[6];  // GAME_randomState
    int32_t tickClock;        // GAME_tickClock
    uint32_t libraryState[6]; // the library's generator, which the booth's decisions draw
    uint8_t situationValid;   // the statistics' situation as last worked out
    uint8_t situationFlags[STATS_SPLITS];
    uint8_t pad2[1];
    uint8_t batterContact[24]; // BATTER_contact: the computer batter's decision on this pitch
    int16_t batterShifts[3];   // the batter's movement within the box
    uint8_t pad3[2];
    int32_t pitchSpeedFigure; // GAME_pitchSpeedFigure: the pitch's speed as logged and shown
    int32_t battedBallZone;   // GAME_battedBallZone
    uint8_t runnerWork[100];  // RUNNER_work: the runners' decisions of the play under way
    // STRATEGY_state: the calls of the pitch under way (the batter's offensive call, his aim
    // and swing), made before the delivery and read at contact.
    uint8_t strategy[88];
};

struct GAME_Block {
    int32_t stateHandler;  // 0: the state number whose handler runs each tick
    int32_t word4;         // 4: cleared on restore
    int32_t replayCurrent; // 8: kept 0 in a snapshot
    // 12..96: the play's actor references.
    int32_t fieldingTeam; // first of the ten actors in the field (0 or 10)
    int32_t battingTeam;  // first of the ten actors at bat
    int32_t ballHolder;   // who carries the ball
    int32_t pitcher;
    int32_t batter;
    int32_t catcher;
    int32_t fielderSlots[7]; // first, second, third base, shortstop, left, centre, right
    int32_t ballReceiver;    // the player a throw or pitch is meant for
    int32_t playActors[8];   // further actors of the play under way
    uint8_t playState;       // 100: GAME_playState
    uint8_t pad101[3];
    int32_t word104;
    int32_t playRefs[9];     // 108..140: further actor references of the play states
    int32_t umpireBlock;     // 144: the first umpire (0)
    int32_t runners[4];      // 148: batter-runner, then the runners who began on 1st, 2nd, 3rd
    int32_t runnerOnDeck;    // 164: set after the runners by the runner bookkeeping
    int32_t featuredActor;   // 168: the player featured after a play
    int32_t onDeckBatter;    // 172
    int32_t gameStartTicks;  // 176: state 0's tick counter
    uint8_t gameStartFlag;   // 180
    uint8_t scoreHistory[2]; // 181: the two score-history bytes of the end of the play
    int8_t tilt;             // 183: GAME_tilt
    uint16_t fieldingClock;  // 184
    uint16_t pad186;
    int32_t idleTicks;   // 188: ticks in play state 10
    uint8_t recordMark;  // 192: replay recording of the play under way
    uint8_t codeUsed;    // 193: GAME_codeUsed
    int16_t recordTail;  // 194: recording ticks left after the play
    int32_t travel[2];   // 196: root travel of sequences 114 and 112
    uint8_t dayOfWeek;   // 204: read by the renderer's lighting
    uint8_t stadium;     // 205: GAME_stadium
    uint8_t uniformByte; // 206: 0 or 4 alternates allowed, 7 by chance, else home only
    uint8_t pad207;
    int32_t basePoints[4][3]; // 208: home plate and bases 1..3
    int32_t playWords[8];     // 256: play words of the play states
    // 288: the batting-order tables, per side: by position index, by roster slot (the
    // tenth the designated hitter's slot), the roster slot of each position index.
    uint8_t battingOrder[2][10];
    uint8_t orderBySlot[2][10];
    uint8_t positionSlot[2][10];
    // 348: each side's two bullpen warm-up places, roster slots (255 empty).
    uint8_t bullpen[2][2];
    // 352: the alignment spots a game carries (x, z in 1/16 foot): the custom presets of
    // the two halves, infield (presets 20, 21) and outfield (17, 18), and the spots the
    // fielders of positions 2..8 stand at now.
    int32_t customInfield[2][4][2];
    int32_t customOutfield[2][3][2];
    int32_t fielderSpots[7][2];
    ATBAT_Globals atbat; // 520
    uint8_t spare780[16];
    GAME_Actor actors[GAME_ACTORS];                // 796
    GAME_Umpire umpires[GAME_UMPIRES];             // 15,116
    GAME_Coach coaches[GAME_COACHES];              // 17,484
    CONTROLLER_Slot controllers[GAME_CONTROLLERS]; // 18,644
    // 18,836: the in-game roster tables.
    std::array<std::array<PLAYERDB_PlayerRatings, GAME_ROSTERSLOTS>, 2> gamePlayers;
    std::array<std::array<PLAYERDB_PitcherRatings, GAME_PITCHERSLOTS>, 2> gamePitchers;
    char names[2][GAME_ROSTERSLOTS][GAME_NAMEBYTES];
    int16_t pictures[2][GAME_ROSTERSLOTS];
    int16_t rosterIds[2][GAME_ROSTERSLOTS];
    uint8_t restDays[2];
    uint8_t pad23334[2];
    // 23,336: the game's statistics.
    std::array<std::array<STATS_BattingSlot, STATS_ROSTERSLOTS>, 2> statsBatting;
    std::array<std::array<STATS_PitchingSlot, STATS_PITCHERSLOTS>, 2> statsPitching;
    BALL_State ball;      // 112,936
    BALL_Work ballWork;   // 115,340
    GAME_Carried carried; // 115,424
    uint8_t spare115424[337 - sizeof(GAME_Carried)];
    uint8_t linkGame; // 115,761: GAME_linkGame
    uint8_t pad115762;
    GAME_State state; // 115,763
    uint8_t score[8]; // 116,115: per side runs, hits, errors, home runs
    uint8_t pad116123;
    // 116,124: the game's momentum and the last term added to it, kept with the game so that
    // a new game starts level and a resumed one goes on as it stood.
    int16_t momentum;
    int8_t lastMomentumTerm;
    // 116,127: 1 once a run has brought the remark on the pitch that was hit this game.
    uint8_t pitchRemarkMade;
    uint8_t spare116128[188];
    GAME_EventLog eventLog; // 116,316: the log; its length word ends the cleared area
    int32_t savedScene;     // 120,424: the replay's saved-scene flag
};
static_assert(sizeof(GAME_Block) == 120428);
static_assert(offsetof(GAME_Block, playState) == 100 && offsetof(GAME_Block, umpireBlock) == 144);
static_assert(offsetof(GAME_Block, runners) == 148 && offsetof(GAME_Block, featuredActor) == 168);
static_assert(offsetof(GAME_Block, actors) == 796 && offsetof(GAME_Block, atbat) == 520);
static_assert(offsetof(GAME_Block, bullpen) == 348 && offsetof(GAME_Block, fielderSpots) == 464);
static_assert(offsetof(GAME_Block, umpires) == 15116);
static_assert(offsetof(GAME_Block, coaches) == 17484);
static_assert(offsetof(GAME_Block, controllers) == 18644);
static_assert(offsetof(GAME_Block, gamePlayers) == 18836);
static_assert(offsetof(GAME_Block, statsBatting) == 23336);
static_assert(offsetof(GAME_Block, ball) % 4 == 0);
static_assert(offsetof(GAME_Block, linkGame) == 115761);
static_assert(offsetof(GAME_Block, state) == 115763);
static_assert(offsetof(GAME_Block, state) + GAME_CONTROLLERSIDES == 115830);
static_assert(offsetof(GAME_Block, state) + GAME_RUNSTATE == 115990);
static_assert(offsetof(GAME_Block, state) + GAME_PREVBATTER == 116032);
static_assert(offsetof(GAME_Block, momentum) == 116124);
static_assert(offsetof(GAME_Block, eventLog) + offsetof(GAME_EventLog, length) + 2 == 120424);
static_assert(offsetof(GAME_Block, savedScene) == 120424);

extern GAME_Block GAME_block;

// The scene's model render entries of each player (0..19), umpire (20..23) and coach
// (24, 25), one per render list. The scene clears and sets them every frame, so they are
// kept beside the block: a snapshot never carries them.
enum : int { GAME_RENDERED = 26, GAME_RENDERLISTS = 4 };
struct GAME_RenderRefs {
    int32_t list[GAME_RENDERLISTS]; // render entry, -1 none
};
extern GAME_RenderRefs GAME_renderRefs[GAME_RENDERED];
// Points the animation's and the statistics' views of a game at the block, and the event
// log at the block's log.
void GAME_InstallLinks();

// The records under the names every part of the game uses.
inline GAME_Actor (&GAME_actors)[GAME_ACTORS] = GAME_block.actors;
inline GAME_Umpire (&GAME_umpires)[GAME_UMPIRES] = GAME_block.umpires;
inline GAME_Coach (&GAME_coaches)[GAME_COACHES] = GAME_block.coaches;
inline CONTROLLER_Slot (&CONTROLLER_slots)[GAME_CONTROLLERS] = GAME_block.controllers;
inline BALL_State &BALL_state = GAME_block.ball;
inline BALL_Work &BALL_work = GAME_block.ballWork;
inline int32_t &WIND_angle = GAME_block.ballWork.windAngle;
inline int32_t &WIND_speed = GAME_block.ballWork.windSpeed;
inline int32_t &GAME_lastThrower = GAME_block.ballWork.lastThrower;
inline int32_t &GAME_thrower = GAME_block.ballWork.thrower;
inline uint8_t &GAME_infieldFly = GAME_block.ballWork.infieldFly;
inline uint8_t (&GAME_score)[8] = GAME_block.score;
inline auto &ROSTER_gamePlayers = GAME_block.gamePlayers;
inline auto &ROSTER_gamePitchers = GAME_block.gamePitchers;
inline uint8_t &GAME_playState = GAME_block.playState;
inline uint8_t &GAME_linkGame = GAME_block.linkGame;

// The bytes the front end clears before a game: from the handler to the end of the log's
// length word.
constexpr size_t GAME_CLEARBYTES = offsetof(GAME_Block, savedScene);

// An actor by reference: null for GAME_NONE or anything out of range.
inline GAME_Actor *GAME_ActorAt(int32_t index) {
    return index >= 0 && index < GAME_ACTORS ? &GAME_block.actors[index] : nullptr;
}
inline int32_t GAME_ActorIndex(const GAME_Actor *actor) {
    return actor ? int32_t(actor - GAME_block.actors) : GAME_NONE;
}
// The actor's side and roster slot as the statistics take them.
inline int32_t GAME_ActorBits(const GAME_Actor *actor) {
    return actor ? int32_t(actor->teamBits & 0x3f) : STATS_NOACTOR;
}
