// Player animation: motion banks (the main bank and the pitcher's delivery bank), the
// animation part every player, umpire and coach record begins with, the playback clock and
// the keyframe stepper, bones and joint positions, the pitcher's mound, and the event tags
// that keyframes carry.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Bank files.

constexpr int ANIM_MAINSEQUENCES = 216;        // sequence ids 0..215 of the main bank
constexpr int ANIM_SKELETONS = 3;              // skeleton table entries
constexpr int ANIM_BODYMODELS = 24;            // body-model records of the main bank
constexpr int ANIM_MAXJOINTS = 20;             // joints of the player skeleton, the most any has
constexpr int32_t ANIM_PBANKSIZE = 11250;      // the block "PBankFile"
constexpr int ANIM_PBANKSEQUENCES = 2;         // pitcher-bank sequences the game plays
constexpr int ANIM_PITCHERBIT = 0x8000;        // sequence ids with this bit are pitcher-bank ids
constexpr int ANIM_NOSEQUENCE = 9999;          // "none" for the chained sequence
constexpr int32_t ANIM_FACTORBASE = 0x3E80000; // chain factor 1000.0: the body scale as it is

// Byte offsets of the main bank file ("bb99motx.mot" on the 3D card, "bb99mot.mot" in
// software; both hold the same bytes).
enum : int32_t {
    ANIM_SKELTABLE = 16,       // 3 skeleton entries of 12 bytes
    ANIM_AREAP = 52,           // parent tables (int16 per joint)
    ANIM_AREAO = 132,          // bone offsets (three int16 per joint)
    ANIM_HEADERS = 452,        // 216 sequence headers of 16 bytes
    ANIM_AREAK = 3908,         // keyframe pointer tables (int32 each)
    ANIM_AREAD = 16052,        // packed keyframes
    ANIM_BODYRECORDS = 330224, // 24 body-model records of 40 bytes
    ANIM_BODYAREA1 = 331184,
    ANIM_BODYAREA2 = 331988,
    ANIM_BODYAREA3 = 394604,
    ANIM_BODYAREA4 = 400172,
    ANIM_BODYAREA5 = 423308,
    ANIM_BODYAREA6 = 445808, // runs to the end of the file
};

// Where a bank of the main bank's form keeps its tables. The skeleton table, the parent and
// offset areas and the first header sit at the same offsets in every such bank; the rest
// follows from how many sequences and body models it holds.
struct ANIM_BankLayout {
    int32_t sequences;
    int32_t bodyModels;
    int32_t keyTables;   // keyframe pointer tables (int32 each)
    int32_t keyframes;   // packed keyframes
    int32_t bodyRecords; // body-model records of 40 bytes
    int32_t bodyAreas[6];
};
extern const ANIM_BankLayout ANIM_mainBankLayout;

// Skeleton entry: joint count, then the offsets of its parent table (relative to area P)
// and of its bone offsets (relative to area O); after loading both hold file offsets.
struct ANIM_Skeleton {
    int32_t joints;
    int32_t parents;
    int32_t offsets;
};
static_assert(sizeof(ANIM_Skeleton) == 12);

// Header flags (the low byte is copied into the part's flags at each start).
constexpr uint32_t ANIM_LOOP = 0x0001;      // the sequence loops
constexpr uint32_t ANIM_ABSROOT = 0x0002;   // the root moves the actor's position
constexpr uint32_t ANIM_ENDED = 0x0004;     // part only: a non-looping sequence reached its end
constexpr uint32_t ANIM_ROOTFIXED = 0x0008; // root offset x and z stay 0
constexpr uint32_t ANIM_LOCKED = 0x0010;    // part only: start requests are ignored until the end
constexpr uint32_t ANIM_BAT = 0x0040;       // a batting sequence: the actor holds a bat
constexpr uint32_t ANIM_MIRRORED = 0x0080;  // part only: left-handed
constexpr uint32_t ANIM_CATCHER = 0x0100;   // part only: the fielding side's catcher
constexpr uint32_t ANIM_FIELDING = 0x0200;  // part only: on the fielding side
constexpr uint32_t ANIM_HOLDSBALL = 0x0400; // part only: holds the ball
constexpr uint32_t ANIM_KEEPFLAGS = 0x0780; // bits that survive a start
constexpr uint32_t ANIM_HEADERFLAGS =
    ANIM_LOOP | ANIM_ABSROOT | ANIM_ROOTFIXED | ANIM_BAT; // bits a header may carry

struct ANIM_SequenceHeader {
    uint16_t joints; // 20 selects skeleton entry 1, any other count entry 2
    uint16_t rate;   // sequence ticks per 600 game ticks at speed 1.0
    uint16_t flags;
    uint16_t keyframes;
    int16_t travelx; // root travel over the whole sequence at facing 0, quarter world units
    int16_t travelz;
    int32_t keytable; // offset of the keyframe pointer table (a file offset once loaded)
};
static_assert(sizeof(ANIM_SequenceHeader) == 16);

// Body model: ten words. Word 0: skeleton entry (low 16 bits) and vertex count (high 16
// bits); word 1: per-joint vertex counts (int16 each, area 1); word 2: rigid vertices
// (x, y, z, spare as int16, area 2); word 3: blended vertex count; word 4: term counts
// (int16 per blended vertex, area 3); word 5: blend terms (int16 vertex, int16 weight,
// area 4); word 6: triangle count; word 7: triangles (14 bytes, area 5); word 8: quad
// count; word 9: quads (18 bytes, area 6).
struct ANIM_BodyModel {
    int32_t word[10];
};
static_assert(sizeof(ANIM_BodyModel) == 40);
constexpr int ANIM_TRIANGLEBYTES = 14; // three int16 vertices, int16 material slot, six uv bytes
constexpr int ANIM_QUADBYTES = 18;     // four int16 vertices, eight uv bytes, int16 material slot

// Pitcher bank file: four words, then what they point at.
struct ANIM_PitcherBankHead {
    int32_t count;     // sequences in the bank (the game plays the first two)
    int32_t headers;   // file offset of the headers
    int32_t keytables; // base of the headers' pointer-table offsets
    int32_t keyframes; // base of the keyframe pointers
};
static_assert(sizeof(ANIM_PitcherBankHead) == 16);

// Player skeleton joints (entry 1). The umpire skeleton (entry 2) has the same joints
// without the bat grip; entry 0 is the one joint of the ball and the bat.
enum ANIM_Joint : int {
    ANIM_J_PELVIS,
    ANIM_J_ABDOMEN,
    ANIM_J_CHEST,
    ANIM_J_NECK,
    ANIM_J_HEAD,
    ANIM_J_LCLAVICLE,
    ANIM_J_LUPPERARM,
    ANIM_J_LFOREARM,
    ANIM_J_LHAND, // the glove hand of a right-hander
    ANIM_J_RCLAVICLE,
    ANIM_J_RUPPERARM,
    ANIM_J_RFOREARM,
    ANIM_J_RHAND, // the throwing hand of a right-hander
    ANIM_J_LTHIGH,
    ANIM_J_LSHIN,
    ANIM_J_LFOOT,
    ANIM_J_RTHIGH,
    ANIM_J_RSHIN,
    ANIM_J_RFOOT,
    ANIM_J_BAT, // the bat grip in the right hand; its angles turn the bat
    ANIM_PLAYERJOINTS,
};
constexpr int ANIM_UMPIREJOINTS = 19;

// Loaded banks. The bank bytes keep the file's layout; after loading, every offset inside
// them is a file offset (the loader adds the area bases and checks each one).
extern uint8_t *ANIM_MotionBank; // the main bank, null until loaded
extern int32_t ANIM_motionBankSize;
extern uint8_t *ANIM_PitcherBank;    // the block "PBankFile"
extern int32_t ANIM_pitcherBankSize; // bytes of the loaded pitcher bank, 0 none
extern int32_t ANIM_pitcherBankId;   // id of the pitcher bank in the block, -1 none
extern int16_t *ANIM_seqTotals;      // "SeqTotals": ticks of each main sequence
extern int16_t *ANIM_pbankSeqTotals; // "PBankSeqTotals"
extern uint8_t *ANIM_animAngles;     // "AnimAngles": pose buffers of players and umpires
extern char ANIM_bankError[256];     // what the last failed bank load found wrong

// ---------------------------------------------------------------------------------------
// The animation part. Every player, umpire and coach record begins with it and keeps its
// world position (three int32, world units) right after it. It reaches the game snapshot
// and the replay, so its layout is fixed; its references are 32-bit numbers.

using ANIM_Callback = void (*)(struct ANIM_Part *part);

struct ANIM_Part {
    uint32_t ownerPlayer; // player index + 1 (0 for umpires and coaches)
    uint32_t ownerUmpire; // umpire index + 1
    uint32_t ownerCoach;  // coach index + 1
    uint32_t flags;
    int32_t sequence;      // -1 none; bit 15 a pitcher-bank id
    int32_t facing;        // 1024 a turn
    int32_t frame;         // current sequence tick
    int32_t clock;         // 16.16 sequence ticks
    int32_t callbackFrame; // 0 at the end
    uint32_t callback;     // callback id (ANIM_RegisterCallback), 0 none
    int32_t nextSequence;  // ANIM_NOSEQUENCE none
    int32_t nextFacing;
    int32_t nextStride;   // 16.16
    int32_t speed;        // 16.16
    int32_t widthScale;   // 16.16
    int32_t bodyScale;    // 16.16
    int32_t strideScale;  // 16.16
    int32_t lastSequence; // last evaluated, -1 none
    int32_t lastFrame;
    uint32_t skeleton;     // skeleton entry 1 or 2
    int16_t rootOffset[3]; // 1/32 of a quarter world unit
    int16_t pad0;
    uint32_t jointAngles; // byte offset + 1 into "AnimAngles", 0 none
    uint32_t jointPositions;
    int32_t bonesDirty;
    int32_t bonesFacing;
    int32_t bonesPosition[3];
    uint32_t boneMatrices;
    uint8_t stepState; // 0 none, 2 stepping inside a keyframe
    uint8_t pad1;
    int16_t seqLength;
    int16_t keyIndex;
    int16_t keyTick; // steps applied inside the keyframe
    int16_t keyTicksMinus1;
    int16_t angleStep[ANIM_MAXJOINTS][4];
    int16_t rootStep[3];
    int16_t targetAngle[ANIM_MAXJOINTS][4];
    int16_t rootAccum[3]; // the root at the end of the keyframe being stepped
    int16_t pad2;
    int32_t decodedTicks; // tick of the last decoded keyframe's pose
    int32_t absRoot[2];   // 16.16 world x and z of the absolute root
    int32_t absStep[2];   // their steps per tick
    int16_t pitcherBankId;
    int16_t pad3;
    int32_t pendingTag; // sequence << 16 | tick, 0 none
    uint8_t rootLock;
    uint8_t lookFlags; // bit 2: turn the head toward the look target
    int16_t pad4;
    // Look target data of the head aiming (gameplay's), then the animation's own spares.
    int32_t lookKind;
    int32_t lookPoint[3];
    int16_t headYaw;
    int16_t headTilt;
    int32_t callbackArgument;
    int32_t absTarget[2]; // 16.16 absolute root at the end of the keyframe being stepped
    uint8_t poseJoints;   // joints the pose buffers hold
    uint8_t bonesMirrored;
    uint8_t pad5[2];
    uint8_t reserved[32];
};
static_assert(sizeof(ANIM_Part) == 564);
static_assert(offsetof(ANIM_Part, flags) == 12 && offsetof(ANIM_Part, sequence) == 16);
static_assert(offsetof(ANIM_Part, frame) == 24 && offsetof(ANIM_Part, clock) == 28);
static_assert(offsetof(ANIM_Part, skeleton) == 76 && offsetof(ANIM_Part, rootOffset) == 80);
static_assert(offsetof(ANIM_Part, stepState) == 120 && offsetof(ANIM_Part, angleStep) == 130);
static_assert(offsetof(ANIM_Part, targetAngle) == 296 && offsetof(ANIM_Part, decodedTicks) == 464);
static_assert(offsetof(ANIM_Part, pitcherBankId) == 484 && offsetof(ANIM_Part, pendingTag) == 488);
static_assert(offsetof(ANIM_Part, lookKind) == 496);

// The world position kept right after the part.
inline int32_t *ANIM_ActorPosition(ANIM_Part *part) {
    return reinterpret_cast<int32_t *>(reinterpret_cast<uint8_t *>(part) + sizeof(ANIM_Part));
}

// Pose buffers of a part (null when it has none): angles and joint positions are four int16
// per joint (three and a pad); bone matrices twelve floats per joint (3x3 rows, then the
// translation in quarter world units). Every actor's animation asks for them every tick.
inline int16_t *ANIM_JointAngles(const ANIM_Part *part) {
    return part->jointAngles && ANIM_animAngles
               ? reinterpret_cast<int16_t *>(ANIM_animAngles + part->jointAngles - 1)
               : nullptr;
}
inline int16_t *ANIM_JointPositions(const ANIM_Part *part) {
    return part->jointPositions && ANIM_animAngles
               ? reinterpret_cast<int16_t *>(ANIM_animAngles + part->jointPositions - 1)
               : nullptr;
}
inline float *ANIM_BoneMatrices(const ANIM_Part *part) {
    return part->boneMatrices && ANIM_animAngles
               ? reinterpret_cast<float *>(ANIM_animAngles + part->boneMatrices - 1)
               : nullptr;
}

// Callbacks are kept as small ids so that parts stay free of addresses.
int ANIM_RegisterCallback(ANIM_Callback callback); // id 1.., 0 when the table is full
ANIM_Callback ANIM_CallbackOf(uint32_t id);
// Stores a callback (registering it) to run at frame (0 at the end).
void ANIM_SetCallback(ANIM_Part *part, ANIM_Callback callback, int32_t frame);

// ---------------------------------------------------------------------------------------
// What the animation code asks of gameplay. Each entry may be null: a null entry answers
// for a field without those records (no replay, no walls, one tick per step, scale 1.0,
// nobody holding the ball, no sounds).

enum ANIM_CrowdCue : int {
    ANIM_CUE_START, // a swing starts (the tag and the owner come along)
    ANIM_CUE_SOFT,
    ANIM_CUE_PITCHED,
    ANIM_CUE_MID,
    ANIM_CUE_MIDLOW,
    ANIM_CUE_PITCHEDSOFT,
    ANIM_CUE_OTHER,
};

struct ANIM_GameLink {
    ANIM_Part *(*actorPart)(int actor); // 0..19 players, 20..23 umpires, 24..25 coaches
    int (*replayPlaying)();
    int (*segmentHitsWall)(const int32_t *from, const int32_t *to);
    int (*ticksPending)();
    int (*random15)();
    void (*playerScales)(int player, int32_t *width, int32_t *body);
    int (*homeRunDerby)();
    int (*currentPitcher)();             // player index or -1
    int (*pitcherRating)(int attribute); // of the current pitcher (77 and 78)
    void (*pitcherBankLoading)(int player);
    void (*replayReset)();
    uint16_t *(*eventField)(int player);
    uint32_t (*roleBits)(int player); // the flag bits 7..10 the player's part should hold
    void (*rolesChanged)(int player);
    int (*ballHolder)(); // player index or -1
    int (*pitcher)();    // player index or -1
    void (*pitchRelease)(ANIM_Part *part);
    void (*crowdCue)(int cue, int32_t tag, int player);
    void (*aimHead)(ANIM_Part *part);
};
extern ANIM_GameLink ANIM_link;

// Parts the animation keeps for itself until gameplay's records exist (actorPart null).
struct ANIM_StandInActor {
    ANIM_Part part;
    int32_t position[3];
};
extern ANIM_StandInActor ANIM_standInActors[26];

// ---------------------------------------------------------------------------------------
// Banks.

// Loads the main bank for the renderer in use, builds "SeqTotals", reserves "PBankFile" and
// "PBankSeqTotals" and resets every part. 1 done; 0 when the file is missing or fails its
// checks (the bank loaded before, if any, stays).
int ANIM_LoadMotionBank();
// The file name of the main bank for the renderer in use ("bb99mot.mot"), without its folder.
const char *ANIM_MotionBankName();
// Loads and checks a main bank from a path (no actor reset); 1 done, 0 failed (unchanged).
int ANIM_LoadMotionBankFile(const char *path);
void ANIM_InitActors();
// The derby pitcher's delivery bank, also the default of a pitcher whose own bank is missing.
inline constexpr char ANIM_DEFAULTPBANKNAME[] = "yp0006.mot";
inline constexpr int ANIM_DEFAULTPBANK = 6;
// "yp0006.mot" and id 6 in the Home Run Derby, else from the current pitcher's two
// delivery ratings. out holds at least 16 bytes.
void ANIM_PitcherBankName(char *out, int *id);
// 1 when the current pitcher's bank is in place (loaded now or before), or, when his own
// bank cannot be read, the default bank; 0 when neither is (the bank in place stays).
int ANIM_LoadPitcherBank(int resetReplay);
// Loads and checks a pitcher bank into "PBankFile" under an id; 1 done, 0 failed (unchanged).
int ANIM_LoadPitcherBankFile(const char *path, int32_t id);
// The header of a sequence, null for an id no loaded bank holds.
inline const ANIM_SequenceHeader *ANIM_GetSequenceHeader(int id) {
    if (id < 0) return nullptr;
    if (id & ANIM_PITCHERBIT) {
        const int index = id & 0x7FFF;
        if (!ANIM_PitcherBank || ANIM_pitcherBankSize == 0 || index >= ANIM_PBANKSEQUENCES)
            return nullptr;
        const auto *head = reinterpret_cast<const ANIM_PitcherBankHead *>(ANIM_PitcherBank);
        if (index >= head->count) return nullptr;
        return reinterpret_cast<const ANIM_SequenceHeader *>(ANIM_PitcherBank + head->headers +
                                                             16 * index);
    }
    if (!ANIM_MotionBank || id >= ANIM_MAINSEQUENCES) return nullptr;
    return reinterpret_cast<const ANIM_SequenceHeader *>(ANIM_MotionBank + ANIM_HEADERS + 16 * id);
}
// 0 for an unknown id.
inline int ANIM_GetSequenceLength(int id) {
    if (!ANIM_GetSequenceHeader(id)) return 0;
    return (id & ANIM_PITCHERBIT) ? ANIM_pbankSeqTotals[id & 0x7FFF] : ANIM_seqTotals[id];
}
int ANIM_GetSequenceRate(int id);   // 0 for an unknown id
// The packed bytes of keyframe k of a sequence and how many bytes follow them in the bank.
const uint8_t *ANIM_KeyframeBytes(int id, int k, int32_t *available);
// Checks a whole bank image of that layout (skeletons, headers, every keyframe decoding to
// its sequence's values, every body-model table inside its area and every index in range),
// turns its offsets into file offsets and fills totals, one length in ticks a sequence: 1,
// or 0 with the fault in ANIM_bankError and the image to be thrown away.
int ANIM_FixBank(uint8_t *bank, int32_t size, const ANIM_BankLayout *layout, const char *what,
                 int16_t *totals);
// Moves on whenever bank bytes are checked (a load, ANIM_FixBank) or released: what was
// worked out from a bank's bytes before is worked out again.
uint32_t ANIM_BankGeneration();
// Decodes one packed keyframe into count values; answers the bytes it used, or -1 when the
// runs overrun the count or the available bytes.
int ANIM_DecodeKeyframe(int16_t *out, int count, const uint8_t *packed, int32_t available);
void ANIM_FreeMotionBank();
inline const ANIM_Skeleton *ANIM_GetSkeleton(int entry) {
    if (!ANIM_MotionBank || entry < 0 || entry >= ANIM_SKELETONS) return nullptr;
    return reinterpret_cast<const ANIM_Skeleton *>(ANIM_MotionBank + ANIM_SKELTABLE) + entry;
}
const ANIM_BodyModel *ANIM_GetBodyModel(int index);

// ---------------------------------------------------------------------------------------
// Playback.

// facing 1024 keeps it; start < 0 keeps the frame (clamped to length - 1); speed or stride
// <= 0 keep theirs. Nothing while the part is locked.
void ANIM_StartSequenceFull(ANIM_Part *part, int sequence, int facing, int start, int32_t speed,
                            int32_t stride);
void ANIM_StartSequence(ANIM_Part *part, int sequence, int facing, int start);
void ANIM_StartSequenceSpeed(ANIM_Part *part, int sequence, int facing, int start, int32_t speed);
void ANIM_StartSequenceScaled(ANIM_Part *part, int sequence, int facing, int start, int32_t factor);
void ANIM_ChainSequence(ANIM_Part *part, int sequence, int facing, int32_t factor);
void ANIM_GetRootTravel(int sequence, int32_t *x, int32_t *z);
void ANIM_ComputeRootTravel(int sequence, int facing, int32_t scale, int32_t *out, int mirrored);
int32_t ANIM_TicksRemaining(const ANIM_Part *part);
void ANIM_AdvanceFrame(ANIM_Part *part, int32_t *position);
void ANIM_UpdateActor(ANIM_Part *part, int32_t *position);
// ANIM_UpdateActor of a part whose handedness was brought up to date after the last thing
// that could change it: the update is not made again.
void ANIM_UpdateActorRolesKept(ANIM_Part *part, int32_t *position);
void ANIM_UpdateHandedness(ANIM_Part *part);
// Event tags dispatched so far (a count that only grows, wrapping): a handler may change a
// player's role, so whoever relies on roles found earlier compares it.
extern uint32_t ANIM_tagsDispatched;
// The stepper's per-tick steps inside a keyframe of 1 << exponent ticks: an angle the
// shorter way round (8192 a turn), a root value rounding toward zero.
int16_t ANIM_AngleStep(int32_t from, int32_t to, int exponent);
int32_t ANIM_RootStep(int32_t from, int32_t to, int exponent);

// ---------------------------------------------------------------------------------------
// Skeleton, mound and event tags.

void ANIM_ComputeBones(ANIM_Part *part, const int32_t *position, int mirrored);
// The bone matrices of the part's present pose at position, written to out (twelve floats a
// joint) as ANIM_ComputeBones would make them; the part and its cache are left as they are.
void ANIM_PoseBones(const ANIM_Part *part, const int32_t *position, int mirrored, float *out);
// A joint's 3x3 rotation (rows in r[0..8]) from its three angles (8192 a turn), the third
// turned on by yaw, the first column by the body scale b and the others by the width
// scale w, the first row by m (1 or -1: the mirror in x).
void ANIM_JointRotation(const int16_t *angles, int32_t yaw, float b, float w, float m, float *r);
void ANIM_GetJointPosition(ANIM_Part *part, int joint, int32_t *out);
// The same answer, for a caller that changes the pose right after and leaves the bones dirty
// (the head turn): when the bones would be worked out afresh, only the joint and those it
// hangs from are, and the bone cache is left alone (the dirty bones make the next
// computation a fresh one all the same; the cache only spares it work); the part's bone
// fields are set as a fresh computation sets them.
void ANIM_GetJointPositionOnce(ANIM_Part *part, int joint, int32_t *out);
int32_t ANIM_MoundHeight(const int32_t *point);
int ANIM_MoundNormal(const int32_t *point, int32_t *out);
void ANIM_DispatchEventTag(int32_t tag, int pitcherBank, ANIM_Part *part);
// The main-bank tags the dispatcher acts on, by index: 1 and the sequence and tick, 0 past
// the last.
int ANIM_DispatchTag(int index, int *sequence, int *tick);
void ANIM_ApplyHeadLook(ANIM_Part *part);
