// The button-sequence codes: the table, every controller's progress through it each tick,
// and what a finished code does.
#include "buttoncodes.h"

#include "audio.h"
#include "camera.h"
#include "cavegame.h"
#include "crowd.h"
#include "display.h"
#include "fe.h"
#include "gameblock.h"
#include "pause.h"
#include "pbp.h"
#include "r3dgame.h"
#include "random.h"
#include "stadinfo.h"
#include "userrec.h"

#include <cstring>

// One slot for all controllers: if two sequences finish in the same tick, the later controller or
// table entry overwrites the earlier.
int32_t GAME_lastButtonCode = 0;
int32_t GAME_codeCountdown[8] = {};
// Word i of a row belongs to table entry i. Only the first GAME_BUTTONCODES words of the 72 are
// scanned and cleared.
uint32_t GAME_codeProgress[8][72] = {};

namespace {

// Each symbol is a single bit inside GAME_CODESYMBOLS. A chord bit could never match here, because
// GAME_ButtonCodes masks the chord out before it compares.
constexpr uint16_t U = 0x0001, D = 0x0002, R = 0x0004, L = 0x0008, B1 = 0x0010, B2 = 0x0020,
                   B3 = 0x0040, B4 = 0x0800, E = GAME_CODEEND;

// The eight symbols that close the codes of a group, in their order.
#define QV_GROUP(first, a, b, c)                                                                   \
    GAME_ButtonCode{first, {a, b, c, B2, E}}, GAME_ButtonCode{first + 1, {a, b, c, B3, E}},        \
        GAME_ButtonCode{first + 2, {a, b, c, B4, E}},                                              \
        GAME_ButtonCode{first + 3, {a, b, c, B1, E}}, GAME_ButtonCode{first + 4, {a, b, c, U, E}}, \
        GAME_ButtonCode{first + 5, {a, b, c, R, E}}, GAME_ButtonCode{first + 6, {a, b, c, D, E}},  \
        GAME_ButtonCode {                                                                          \
        first + 7, { a, b, c, L, E }                                                               \
    }

} // namespace

// The header's extern declaration gives this constexpr table external linkage, and constexpr lets
// the check below read it. QV_GROUP numbers codes by closing symbol: in the group from 32, U is
// the fifth, so U, B2, U, U is code 36.
constexpr std::array<GAME_ButtonCode, GAME_BUTTONCODES + 1> GAME_buttonCodeTable = {{
    {3, {B2, B1, B2, B3, B4, B1, L, R, E}},
    {2, {U, D, B2, B1, B2, B3, B4, B1, E}},
    {21, {U, B2, D, B4, E}},
    {22, {B4, D, B2, U, E}},
    {23, {L, B1, R, B3, E}},
    {24, {B3, R, B1, L, E}},
    {25, {U, B2, R, B3, E}},
    {26, {D, B4, R, B3, E}},
    {27, {B2, U, U, B2, E}},
    {28, {B1, L, L, B1, E}},
    {29, {B4, D, D, B4, E}},
    {30, {B3, R, R, B3, E}},
    {31, {L, B1, U, B2, E}},
    QV_GROUP(32, U, B2, U),
    QV_GROUP(40, L, B1, L),
    QV_GROUP(48, R, B3, R),
    {56, {D, B2, D, U, E}},
    {57, {D, B2, D, D, E}},
    {58, {D, B2, D, R, E}},
    {59, {D, D, D, D, E}},
    {60, {L, L, L, L, E}},
    {61, {R, R, R, R, E}},
    {62, {U, U, U, U, E}},
    {63, {B4, B4, B4, B4, E}},
    {64, {B3, B3, B3, B3, E}},
    {65, {B1, B1, B1, B1, E}},
    {66, {B2, B2, B2, B2, E}},
    {67, {D, B2, D, L, E}},
    {68, {D, B2, D, B4, E}},
    {69, {D, B2, D, B2, E}},
    {70, {R, L, U, D, R, L, E}},
    {71, {U, D, U, D, U, D, U, D, E}},
    {0, {E}},
}};
#undef QV_GROUP

namespace {

// A sequence must have an end mark, since that is what reports it as finished, and must not begin
// with one, or it would finish without a press.
constexpr bool tablewellformed() {
    for (int i = 0; i < GAME_BUTTONCODES; i++) {
        const GAME_ButtonCode &c = GAME_buttonCodeTable[size_t(i)];
        if (c.code == 0) return false;
        bool ended = false;
        for (uint16_t s : c.symbols)
            if (s == GAME_CODEEND) {
                ended = true;
                break;
            }
        if (!ended || c.symbols[0] == GAME_CODEEND) return false;
    }
    return GAME_buttonCodeTable[GAME_BUTTONCODES].code == 0;
}
static_assert(tablewellformed(), "53 codes, each ended, then the entry of code 0");

// Called before the commentary routine, so that situation and caption are already set when it
// runs.
void say(int situation, const char *caption) {
    PBP_SetSituation(situation);
    PBP_SetCaption(caption);
}

void act(int code) {
    const int stadium = FE_settings.byte(107);
    switch (code) {
        case 21:
            say(23, "StadiumCrowdComment");
            StadiumCrowdComment(GAME_state[GAME_HOMETEAM], 1); // the home crowd
            break;
        case 22:
            if (R3D_stadiumRecord && R3D_stadiumRecord->weather) break; // under a roof
            say(23, "WeatherComment");
            WeatherComment(WIND_speed > 1225627 ? 1 : 0, FE_settings.byte(FE_SKY));
            break;
        case 23:
            say(23, "Sponsor");
            Sponsor();
            break;
        case 24:
            say(23, "NicknameGame");
            NicknameGame();
            break;
        case 25:
            say(23, "HistoricalFactComment");
            HistoricalFactComment();
            break;
        case 26:
            // A stadium without facts leaves situation and caption untouched, and no pick is made
            // from an empty set.
            if (PBP_StadiumFactCount(stadium) > 0) {
                say(24, "StadiumInfo");
                // which fact is the commentary's choice, not the game's
                StadiumInfo(PBP_StadiumFactPick(stadium));
            }
            break;
        case 27: CROWD_ReactLayers(); break;
        case 28: CROWD_ReactEchoLayers(); break;
        case 29: CROWD_AltReactLayers(); break;
        case 30: CROWD_CallLayers(); break;
        case 31: CAPTION_BatterCaption(GAME_block.batter); break;
        // A toggle: entering the code again switches it back.
        case 70: CAMERA_freeCamera ^= 1; break;
        case 71:
            // On a smaller screen nothing starts, though the code has already been marked as used.
            if (screenwidth >= 640 && screenheight >= 480) CAVEGAME_Play();
            break;
        default:
            if (code >= 32 && code <= 69) {
                // Codes 32 to 69 become arguments 0 to 37; code 56, for example, passes 24.
                say(23, "ByDev");
                ByDev(code - 32);
            }
            break;
    }
}

// Whether any code of a controller is under way: its progress words ORed four at a time.
bool anyprogress(const uint32_t *progress) {
    typedef uint32_t Four __attribute__((vector_size(16)));
    Four four{};
    int i = 0;
    for (; i + 4 <= GAME_BUTTONCODES; i += 4) {
        Four v;
        // memcpy reads the words without asking for the 16-byte alignment of the vector type.
        std::memcpy(&v, progress + i, sizeof v);
        four |= v;
    }
    uint32_t any = four[0] | four[1] | four[2] | four[3];
    // With 53 entries the vector loop covers 52, and this one takes the last.
    for (; i < GAME_BUTTONCODES; i++) any |= progress[i];
    return any != 0;
}

} // namespace

// Each code advances on its own through two phases per symbol: the press sets bit 31, the release
// clears it and adds one. For code 21 (U, B2, D, B4) the word goes 0, 0x80000000, 1, 0x80000001
// and so on to 4; on the next tick symbols[4] is the end mark and the code is finished.
void GAME_ButtonCodes() {
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        uint32_t v = CONTROLLER_slots[c].heldButtons;
        // Letting go of any chord button looks like releasing every symbol, so it can complete a
        // press but not start one.
        if ((v & GAME_CODECHORD) != GAME_CODECHORD) v = 0;
        const uint32_t s = v & GAME_CODESYMBOLS;
        int32_t &countdown = GAME_codeCountdown[c];
        // One countdown serves all codes of a controller, so progress in any of them extends the
        // time of the others.
        if (countdown > 0) countdown--;
        if (countdown == 0 && s == 0) {
            // Nothing pressed and no code under way: every code starts over, none moves on.
            if (anyprogress(GAME_codeProgress[c])) std::memset(GAME_codeProgress[c], 0, sizeof(uint32_t) * GAME_BUTTONCODES);
            continue;
        }
        for (int i = 0; i < GAME_BUTTONCODES; i++) {
            const GAME_ButtonCode &entry = GAME_buttonCodeTable[size_t(i)];
            uint32_t &p = GAME_codeProgress[c][i];
            // With no time left only a press gets this far: old progress is dropped and the press
            // is tried as the first symbol.
            if (countdown == 0) p = 0;
            if (!(p & 0x80000000u)) {
                // The bound keeps the index inside the ten symbols.
                const uint16_t e = p < 10 ? entry.symbols[p] : uint16_t(GAME_CODEEND);
                if (e == GAME_CODEEND) {
                    // Cleared before the mode test, so a finished sequence is spent even when it
                    // is refused.
                    p = 0;
                    if (FE_userRecordMode) return; // no code counts while user records do
                    GAME_codeUsed = 1;
                    GAME_lastButtonCode = entry.code;
                    AUDIO_Command(103, 0);
                } else if (e == s) {
                    // While bit 31 is set, further presses are ignored until all symbols are up. A
                    // held button therefore counts once, and U, U, U, U takes four separate
                    // presses.
                    p |= 0x80000000u;
                    countdown = 60;
                } else if (s & ~uint32_t(e)) {
                    // A wrong symbol sends this code back to its start, but if still held on the
                    // next tick it can match as the first symbol. Typing U, U for code 21 thus
                    // leaves the second U counted. No press at all keeps the progress.
                    p = 0;
                }
            } else if (s == 0) {
                p = (p & 0x7FFFFFFFu) + 1;
                countdown = 60;
            }
        }
    }
    const int code = GAME_lastButtonCode;
    // Cleared before acting, so the effect runs once. Codes 2 and 3 fall outside the range and
    // stay set.
    if (code >= 4 && code <= 71) {
        GAME_lastButtonCode = 0;
        act(code);
    }
}
