// The create screen's preview model: its motion file "fe99mot.mot", a bank of the main
// motion bank's form holding four sequences and four body models (0 the bat; 1, 2 and 3
// the figure in the batting, catcher and fielder outfits), whose faces name the preview's
// texture slots 0..14.
#pragma once

#include "anim.h"

struct SHAPEHEADER;
struct FERES_ShapeRecord;

#include <cstdint>

constexpr const char *FEMDL_MOTIONFILE = "fe99mot.mot";
constexpr int FEMDL_SEQUENCES = 4;
constexpr int FEMDL_BODYMODELS = 4;
constexpr int FEMDL_TEXTURESLOTS = 15;
constexpr int FEMDL_STANCE = 2; // the batting stance
constexpr int FEMDL_IDLE = 3;   // standing idle

// Region bases of the file; each region ends where the next begins, the last at the end.
constexpr int32_t FEMDL_SKELETONS = 16; // 3 skeleton records of 12 bytes
constexpr int32_t FEMDL_PARENTS = 52; // parent lists (int16 per joint)
constexpr int32_t FEMDL_JOINTOFFSETS = 132; // three int16 per joint
constexpr int32_t FEMDL_SEQUENCERECORDS = 452;
constexpr int32_t FEMDL_KEYLISTS = 516; // one int32 key offset per key
constexpr int32_t FEMDL_KEYS = 2984;
constexpr int32_t FEMDL_BODYRECORDS = 48944;
constexpr int32_t FEMDL_POINTCOUNTS = 49104;
constexpr int32_t FEMDL_POINTS = 49220;
constexpr int32_t FEMDL_BLENDCOUNTS = 65820;
constexpr int32_t FEMDL_BLENDPAIRS = 67508;
constexpr int32_t FEMDL_TRIANGLES = 74516;
constexpr int32_t FEMDL_QUADS = 80424;
static_assert(FEMDL_SKELETONS == ANIM_SKELTABLE && FEMDL_PARENTS == ANIM_AREAP &&
              FEMDL_JOINTOFFSETS == ANIM_AREAO && FEMDL_SEQUENCERECORDS == ANIM_HEADERS);
static_assert(FEMDL_KEYLISTS == FEMDL_SEQUENCERECORDS + 16 * FEMDL_SEQUENCES);
static_assert(FEMDL_POINTCOUNTS == FEMDL_BODYRECORDS + 40 * FEMDL_BODYMODELS);

inline constexpr ANIM_BankLayout FEMDL_motionLayout = {
    FEMDL_SEQUENCES,
    FEMDL_BODYMODELS,
    FEMDL_KEYLISTS,
    FEMDL_KEYS,
    FEMDL_BODYRECORDS,
    {FEMDL_POINTCOUNTS, FEMDL_POINTS, FEMDL_BLENDCOUNTS, FEMDL_BLENDPAIRS, FEMDL_TRIANGLES,
     FEMDL_QUADS}};

// Checks a whole motion file image and turns its offsets into file offsets: the skeletons,
// the sequence records and their key lists inside their regions, every key decoding to
// 3 x joints + 4 values, every body-model table inside its region, every vertex index and
// texture slot in range. 1 with the four sequence lengths in totals ("FESeqTotals"), or 0
// with the fault in ANIM_bankError; the image is then to be thrown away.
int FEMDL_CheckMotion(uint8_t *image, int32_t size, uint16_t totals[FEMDL_SEQUENCES]);

// ---- The preview's figure: its motion, views and glides ----

constexpr int32_t FEMDL_ONE = 0x10000;     // 1.0 in 16.16
constexpr int32_t FEMDL_GLIDESTEP = 1092;  // glide progress a tick: a glide takes 61 ticks
constexpr int FEMDL_CAMERAVALUES = 8;      // x, y, z, three angles, two view angles

enum : int32_t { FEMDL_VIEWFULLBODY = 0, FEMDL_VIEWBATTING = 1, FEMDL_VIEWBACK = 2, FEMDL_VIEWFACE = 3 };
enum : int32_t { FEMDL_POSEBATTING = 1, FEMDL_POSECATCHER = 2, FEMDL_POSEFIELDER = 3 };

// The preview's pictures: zfemdl.big holds femdl.fsh (the body pictures by these names, the
// jersey's letters "AAA ".."ZZZ " and digits "N00 ".."N09 " and their mirror images
// "fAAA".., "fN00"..), head.fsh (skins, hair, facial hair, the cap) and the name font.
constexpr const char *FEMDL_ARCHIVE = "zfemdl.big";
constexpr int FEMDL_BODYPICTURES = 30;
inline constexpr char FEMDL_BODYNAMES[] = "headhelmhedcarmwarmmarmdsjercjerslvrslvlnlegcleg1cgl2cgl3cgl4cgl"
                                          "1bgl2bgl3bgl1cap2capshoe1bat2bat3bat4bathanwhanmhandback";
static_assert(sizeof FEMDL_BODYNAMES == 4 * FEMDL_BODYPICTURES + 1);
enum : int {
    FEMDL_HEAD, FEMDL_HELM, FEMDL_HEDC, FEMDL_ARMW, FEMDL_ARMM, FEMDL_ARMD, FEMDL_SJER, FEMDL_CJER,
    FEMDL_SLVR, FEMDL_SLVL, FEMDL_NLEG, FEMDL_CLEG, FEMDL_1CGL, FEMDL_2CGL, FEMDL_3CGL, FEMDL_4CGL,
    FEMDL_1BGL, FEMDL_2BGL, FEMDL_3BGL, FEMDL_1CAP, FEMDL_2CAP, FEMDL_SHOE, FEMDL_1BAT, FEMDL_2BAT,
    FEMDL_3BAT, FEMDL_4BAT, FEMDL_HANW, FEMDL_HANM, FEMDL_HAND, FEMDL_BACK,
};
constexpr int FEMDL_HEADWIDTH = 64, FEMDL_HEADHEIGHT = 55;
constexpr int FEMDL_NAMEBYTES = 50;

struct FEMDL_Def {
    uint8_t *motion; // "fe99mot.mot", checked, its offsets file offsets
    int32_t motionSize;
    uint16_t *seqTotals; // "FESeqTotals": each sequence's length in ticks
    // Looks.
    int32_t position, throws, bats;
    int32_t batGlove, fieldGlove, skin, facialHair, hair, jerseyNumber;
    char jerseyName[FEMDL_NAMEBYTES], jerseyLetters[FEMDL_NAMEBYTES]; // as set; upper case
    int32_t weight, height;              // pounds, inches
    int32_t heightScale, widthScale;     // 16.16, from the weight and height
    // View, outfit and hand.
    int32_t view, pose, mirrored;
    // Playback.
    int32_t sequence, tick, position16; // position16: ticks in 16.16
    int32_t loops, length;
    // Camera and spin glides (progress 16.16, 0 to 1.0).
    int32_t camera[FEMDL_CAMERAVALUES], cameraFrom[FEMDL_CAMERAVALUES], cameraTo[FEMDL_CAMERAVALUES];
    int32_t cameraProgress;
    int32_t spin, spinFrom, spinTo, spinProgress; // 1024ths of a turn
    // Pose: the root in 32nds of a model unit and three angles a joint (8192 a turn), for
    // the sequence and tick last posed (-1 before the first); the pose the sequence was
    // entered from, which its first key glides out of.
    int32_t posedSequence, posedTick;
    int16_t root[3], angles[ANIM_MAXJOINTS][3];
    int16_t entryRoot[3], entryAngles[ANIM_MAXJOINTS][3];
    // Joint transforms of the outfit's skeleton: a 3x3 rotation and the position, and the
    // model-space position of joint 8, where the bat is held.
    float bones[ANIM_MAXJOINTS][12];
    float batJoint[3];
    // The picture each texture slot's faces are drawn with; none draws nothing there.
    const SHAPEHEADER *slots[FEMDL_TEXTURESLOTS];
    // The body pictures at the display depth and the built head and jersey textures (each
    // its own heap block), and what they are made from inside zfemdl.big: the jersey's
    // glyphs, the heads bank and the name font (null when missing).
    SHAPEHEADER *bodies[FEMDL_BODYPICTURES];
    SHAPEHEADER *headTexture, *jerseyTexture;
    const SHAPEHEADER *letters[26][2], *digits[10][2]; // plain and mirrored
    const void *femdlBank, *headBank;
    int32_t femdlBankSize, headBankSize;
    const uint8_t *nameFont;
    int32_t nameFontSize;
    int32_t texturesMade; // the slots follow the outfits once the textures are made
};
// The preview while the create screen is open; null when there is none (a missing or bad
// motion file leaves the screen without a figure, every call below doing nothing).
extern FEMDL_Def *FEMDL_def;

// Loads and checks the motion file, sums the sequences' lengths, and sets the defaults:
// the idle in the fielder's outfit, at the full-body camera. 1, or 0 with no preview.
int FEMDL_Init();
void FEMDL_Free();
// The glides' easing of a 16.16 progress: 2p^2 below one half, else 4p - 2p^2 - 1.
int32_t FEMDL_Ease(int32_t progress);
// The pose of a sequence's tick from its keys: each key's values reached at its last tick
// and stepped towards from the key before (the first key from the pose the sequence was
// entered from). Going backwards or to another sequence enters it again from the pose held.
void FEMDL_PoseAt(int sequence, int tick);
// The joints of the outfit's skeleton placed from the pose, parents first, scaled by the
// body scale, turned by the spin and mirrored in x for a left-hander.
void FEMDL_TransformModel();
// Draws the figure (and in the batting outfit his bat) into the current drawing window,
// which the caller clips: the model posed and projected through the camera, its faces
// painted back to front with their slots' pictures.
void FEMDL_Render();
// Plays ticks (at most 10 a frame) of the sequence and moves both glides on.
void FEMDL_Advance(int ticks);
void FEMDL_ViewFullBody();
void FEMDL_ViewBatting();
void FEMDL_ViewBack();
void FEMDL_ViewFace();
// Look setters: each does nothing when the value is the one held.
void FEMDL_SetPosition(int position);
void FEMDL_SetThrows(int throws);
void FEMDL_SetBats(int bats);
void FEMDL_SetBody(int weight, int heightInches);
void FEMDL_SetBatGlove(int colour);
void FEMDL_SetFieldGlove(int colour);
void FEMDL_SetSkin(int skin); // the arms' slots at once
void FEMDL_SetHair(int hair);
void FEMDL_SetFacialHair(int facialHair);
void FEMDL_SetJerseyNumber(int number); // both rebuild the jersey texture
void FEMDL_SetJerseyName(const char *name);

// The textures: the body pictures found in zfemdl.big (records of FERES_FindShapes, found
// of them) converted to the display depth, the glyphs, heads and name font looked up in
// the archive, and the slots set for a first outfit with the head (cap) and jersey built.
void FEMDL_InitTextures(const void *archive, const FERES_ShapeRecord *bodies, int found);
// The head texture, 64 x 55: skin, hair and facial hair of head.fsh at their own places,
// then the headgear: the cap (kinds 0 and 1) or the catcher's helmet (kind 2).
void FEMDL_BuildHeadTexture(int kind);
// The jersey back: the "back" picture with the name on its arc and the number.
void FEMDL_BuildJerseyTexture();
// Pixels of a name in the name font: 4 a space, a letter's advance, anything else 0.
int FEMDL_NameWidth(const char *name);
// An outfit (pose 1 batting, 2 catcher, 3 fielder) put on: the jersey and the head of its
// headgear rebuilt and the slots set as it wears them.
void FEMDL_DressOutfit(int pose);
void FEMDL_FreeTextures();
