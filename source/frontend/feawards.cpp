// The awards screen (52): trophy pages stepped with the arrows. After the regular season the
// two leagues' most valuable players and best pitchers, whose FORWARD starts the season's
// playoffs; after the final the champion and the final's most valuable player, whose FORWARD
// ends the league mode (or, in a career, goes on to the next season's trades).
#include "feawards.h"

#include "febox.h"
#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "feseason.h"
#include "festats.h"
#include "fmt.h"
#include "fewidget.h"
#include "league.h"
#include "playoff.h"
#include "season.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char *const FEAWARD_trophyTexts[6] = {
    "The cup goes to the club that won the last series of the year.",
    "Given to the player who did most to win the final series.",
    "Voted to the Aurora League's most valuable everyday player.",
    "Voted to the Nimbus League's most valuable everyday player.",
    "The plate for the Aurora League's finest pitcher of the season.",
    "The plate for the Nimbus League's finest pitcher of the season.",
};

void FEAWARD_AverageText(int hits, int atBats, char *text, int size) {
    if (atBats <= 0)
        std::snprintf(text, size_t(size), ".000");
    else if (hits >= atBats)
        std::snprintf(text, size_t(size), "1.000");
    else
        std::snprintf(text, size_t(size), ".%03d", 1000 * hits / atBats);
}

void FEAWARD_EarnedRunAverageText(int earnedRuns, int outs, char *text, int size) {
    // No out recorded: no average to give (it would divide by zero).
    if (outs <= 0) {
        std::snprintf(text, size_t(size), "-");
        return;
    }
    std::snprintf(text, size_t(size), "%d.%02d", 27 * earnedRuns / outs,
                  (2700 * earnedRuns / outs) % 100);
}

void FEAWARD_SeriesValues(const PLAYOFF_PlayerRecord &p, int pitcher, char values[6][16]) {
    auto field = [&p](int f) { return PLAYOFF_GetPlayerField(p, f); };
    if (pitcher) {
        FMT_Int(values[0], field(PLAYOFF_P_WINS));
        FMT_Int(values[1], field(PLAYOFF_P_LOSSES));
        FEAWARD_EarnedRunAverageText(field(PLAYOFF_P_EARNEDRUNS), field(PLAYOFF_P_OUTS), values[2],
                                     16);
        FEBOX_InningsText(field(PLAYOFF_P_OUTS), values[3], 16);
        FMT_Int(values[4], field(PLAYOFF_P_STRIKEOUTS));
        FMT_Int(values[5], field(PLAYOFF_P_EARNEDRUNS));
        return;
    }
    FEAWARD_AverageText(field(PLAYOFF_P_HITS), field(PLAYOFF_P_ATBATS), values[0], 16);
    FMT_Int(values[1], field(PLAYOFF_P_HOMERUNS));
    FMT_Int(values[2], field(PLAYOFF_P_RBI));
    FMT_Int(values[3], field(PLAYOFF_P_HITS));
    FMT_Int(values[4], field(PLAYOFF_P_STOLENBASES));
    FMT_Int(values[5], field(PLAYOFF_P_ATBATS));
}

int FEAWARD_StepPage(int kind, int page, int step) {
    const int low = kind == 3 ? 0 : 2, high = kind == 3 ? 1 : 5;
    return std::clamp(page + step, low, high);
}

namespace {

constexpr int titleFrames[6] = {0, 1, 2, 3, 4, 5};
constexpr int trophyFrames[6] = {0, 1, 3, 4, 2, 2};

struct Awards {
    int kind = 0, page = 2;
    int champion = 0, mvpTeam = -1;
    void *photo = nullptr; // the shown player's photograph
};
Awards awards;

FELAYOUTSTRUCT *grid() { return FE_FindNode(FE_root, "DATAGRID1"); }

void setText(const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

// The player's photograph in place of the last one; none without a player.
void setPhoto(int team, int slot) {
    FE_FreePictureSlots(&awards.photo, 1);
    const void *picture = nullptr;
    if (team >= 0 && slot >= 0)
        FERES_LoadPlayerPicture(&awards.photo, &picture, nullptr, team, slot);
    FE_ShowPhotograph("PLAYERPHOTO", awards.photo ? picture : nullptr);
}

// The player's name fitted to 160 pixels in the node's font ("V.GRELLMANN" rather than a
// name cut in the middle of a word), and his photograph.
void setName(int team, int slot) {
    setPhoto(team, slot);
    char name[64] = {};
    if (team >= 0 && slot >= 0) LEAGUE_GetSlotPlayerName(team, slot, name);
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "PLAYERNAME");
    if (!n) return;
    const int font = FE_CurrentFont();
    FE_SelectFont(n->font);
    char fitted[64];
    FMT_FitText(fitted, name, 160);
    FE_SelectFont(font);
    setText("PLAYERNAME", fitted);
}

// The page's trophy text broken into lines that fit its panel.
void setTrophyText(const char *text) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "TROPHYTEXT");
    if (!n) return;
    const int font = FE_CurrentFont();
    FE_SelectFont(n->font);
    char lines[sizeof n->textBuf];
    FE_WrapText(lines, sizeof lines, text, n->w - 8);
    FE_SelectFont(font);
    setText("TROPHYTEXT", lines);
}

void fillGrid(const char *const labels[6], char values[6][16]) {
    FELAYOUTSTRUCT *g = grid();
    if (!g) return;
    FE_GridClearAllText(g);
    for (int c = 0; c < 3; c++) {
        FE_GridSetCellText(g, 0, c, labels[c]);
        FE_GridSetCellText(g, 1, c, values[c]);
        FE_GridSetCellText(g, 2, c, labels[3 + c]);
        FE_GridSetCellText(g, 3, c, values[3 + c]);
    }
}

// A player's season statistic as text: his ratings and this season's batting line, and his
// pitching line when he is a pitcher, whose figures come from the pitching split.
void FEAWARD_StatText(int team, int slot, int id, char *text) {
    STATS_BatterBlock batter{};
    STATS_PitcherBlock pitcher{};
    PLAYERDB_PlayerRatings ratings{};
    LEAGUE_GetPlayerRatings(team, slot, &ratings);
    LEAGUE_GetBatterStats(team, slot, &batter, 0);
    const bool pitches = PLAYERDB_GetAttribute(&ratings, 9) == 1;
    if (pitches) LEAGUE_GetPitcherStats(team, slot, &pitcher, 0);
    int32_t value = 0;
    FESTATS_FormatStat(text, id, &batter, pitches ? &pitcher : nullptr, &ratings, &value,
                       pitches ? uint32_t(STATS_FIRSTPITCHING) : 0u);
}

void FEAWARD_FillSeasonPage(int award, int league) {
    int team = -1, slot = -1;
    if (award == 0)
        SEASON_PickBatterAward(league, &team, &slot);
    else
        SEASON_PickPitcherAward(league, &team, &slot);
    setName(team, slot);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "TEAMNAMERIGHT")) FE_SetShapeListFrame(n, std::max(team, 0));
    static const char *const batting[6] = {"AVG", "HR", "RBI", "H", "SB", "R"};
    static const char *const pitching[6] = {"W", "L", "ERA", "IP", "K", "SV"};
    static constexpr int battingIds[6] = {0, 3, 4, 9, 10, 8};
    static constexpr int pitchingIds[6] = {31, 32, 34, 36, 39, 37};
    char values[6][16] = {};
    if (team >= 0 && slot >= 0)
        for (int i = 0; i < 6; i++) {
            char text[16] = {};
            FEAWARD_StatText(team, slot, award == 0 ? battingIds[i] : pitchingIds[i], text);
            std::memcpy(values[i], text, sizeof values[i]);
            values[i][15] = 0;
        }
    fillGrid(award == 0 ? batting : pitching, values);
}

// The final's pages: the champion, and its most valuable player when there is one (a blank
// name and "-" in the grid when the final gave none).
void FEAWARD_FillSeriesPage() {
    PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r) return;
    int seed = -1, position = 0, side = 0, slot = -1;
    const int found = PLAYOFF_SeriesMVP(&seed, &position, &side, &slot);
    awards.mvpTeam = found && seed >= 0 && seed < PLAYOFF_SEEDS ? r->seeds[seed] : -1;
    awards.champion = r->champion < PLAYOFF_TEAMS ? r->champion : 0;
    for (const char *name : {"LOGOSETRIGHT", "TEAMNAMERIGHT"})
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) FE_SetShapeListFrame(n, awards.champion);
    PLAYOFF_SetField(r, PLAYOFF_W_ROUNDSHIFT, 2, 3);
    const bool pitcher = position == 1;
    static const char *const batting[6] = {"AVG", "HR", "RBI", "H", "SB", "AB"};
    static const char *const pitching[6] = {"W", "L", "ERA", "IP", "K", "ER"};
    char values[6][16];
    for (auto &v : values) std::snprintf(v, sizeof v, "-");
    if (awards.mvpTeam >= 0 && slot >= 0 && slot < PLAYOFF_ROSTER) {
        const int mvpSeed = PLAYOFF_SeedOf(r, awards.mvpTeam);
        FEAWARD_SeriesValues(r->players[mvpSeed * PLAYOFF_ROSTER + slot], pitcher, values);
        setName(awards.mvpTeam, slot);
    } else {
        setName(-1, -1);
    }
    fillGrid(pitcher ? pitching : batting, values);
}

void FEAWARD_ShowPage(int direction) {
    const int p = awards.page;
    if (p == 0) {
        FE_HideNodeByName(FE_root, "PLAYERGROUP");
        FE_ShowNodeByName(FE_root, "LOGOGROUP");
        awards.kind = 3;
        FEAWARD_FillSeriesPage();
    } else if (p == 1) {
        if (direction == 1) {
            FE_HideNodeByName(FE_root, "LOGOGROUP");
            FE_ShowNodeByName(FE_root, "PLAYERGROUP");
        }
        FEAWARD_FillSeriesPage();
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "TEAMNAMERIGHT"))
            FE_SetShapeListFrame(n, std::max(awards.mvpTeam, 0));
    } else {
        FEAWARD_FillSeasonPage(p >= 4 ? 1 : 0, p % 2);
    }
    FE_SelectFrameByName("TITLELIST", titleFrames[p]);
    FE_SelectFrameByName("TROPHYLIST", trophyFrames[p]);
    setTrophyText(FEAWARD_trophyTexts[p]);
    FE_MarkAllDirty();
}

bool seasonList(int list) { return list == 15 || list == 16 || list == 17; }

} // namespace

int FEAWARD_AwardsScreen(int) {
    static const FE_FlowEntry flow[] = {{"SETUP", 2}, {nullptr, 0}};
    if (!FE_OpenScreen("zaward", "reward1.fel")) return 0;
    FE_SetUpDataGrids(); // rows as tall as the grid's fonts
    if (FELAYOUTSTRUCT *g = grid()) {
        for (int c = 0; c < 3; c++) FE_GridSetColumnWidth(g, c, 80);
        FE_GridSetAllJustify(g, 1);
        // White labels on the header colour over black values on cream, each row filled
        // so that its text is drawn on its own ground.
        for (int row : {0, 2}) {
            FE_GridSetRowFill(g, row, 0xFF1E3C6Eu, 256);
            FE_GridSetRowTextColour(g, row, 0xFFFFFFFFu, 0xFF1E3C6Eu);
        }
        for (int row : {1, 3}) {
            FE_GridSetRowFill(g, row, 0xFFF5EBCDu, 256);
            FE_GridSetRowTextColour(g, row, 0xFF000000u, 0xFFF5EBCDu);
        }
    }
    FE_ShowModeTitle("MODE");
    FE_HideNodeByName(FE_root, "HELP");
    const int list = FE_screenLoop.flowList;
    awards = Awards{};
    awards.kind = seasonList(list) ? 0 : 3;
    awards.page = awards.kind == 3 ? 0 : 2;
    if (awards.kind == 0) {
        FE_HideNodeByName(FE_root, "LOGOGROUP");
        FE_ShowNodeByName(FE_root, "PLAYERGROUP");
    } else {
        FE_ShowNodeByName(FE_root, "LOGOGROUP");
        FE_HideNodeByName(FE_root, "PLAYERGROUP");
    }
    FEAWARD_ShowPage(1);
    // The arrow buttons step once per press, however long their pressed face shows.
    static int pressedStep;
    pressedStep = 0;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "LEFTBUTTON"))
        n->onPress = [](FELAYOUTSTRUCT *) { pressedStep = -1; };
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "RIGHTBUTTON"))
        n->onPress = [](FELAYOUTSTRUCT *) { pressedStep = 1; };

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        const int step = code == FE_NAV_SBLEFT    ? -1
                         : code == FE_NAV_SBRIGHT ? 1
                                                  : pressedStep;
        pressedStep = 0;
        if (step != 0) {
            const int next = FEAWARD_StepPage(awards.kind, awards.page, step);
            if (next != awards.page) {
                FE_PlaySound(1005);
                awards.page = next;
                FEAWARD_ShowPage(step > 0 ? 1 : 0);
            }
        } else if (code == FE_NAV_FORWARD) {
            if (awards.kind == 3) {
                if (FE_CareerMode() && FE_ScreenAvailable(48)) {
                    FE_settings.byte(FE_LEAGUEMODE) = 1;
                    FE_settings.byte(FE_GAMEMODE) = 1;
                    FE_settings.byte(FE_SETUPTEAM0) = uint8_t(awards.champion);
                    FE_settings.byte(FE_SETUPTEAM1) = uint8_t(awards.champion);
                    FE_SetFlow(15, 0);
                    FE_selTeam = awards.champion;
                    FE_GotoScreen(48);
                } else {
                    FE_settings.byte(FE_LEAGUEMODE) = 0;
                    FE_settings.byte(FE_GAMEMODE) = 0;
                    FE_settings.byte(FE_SETUPTEAM0) = 5;
                    FE_settings.byte(FE_SETUPTEAM1) = 26;
                    FE_SetFlow(1, 0);
                    FE_GotoScreen(2);
                }
                break;
            }
            if (FE_CareerMode()) {
                LEAGUE_CacheRatings();
                FE_settings.byte(FE_CARRIEDRATINGS) = 1;
            }
            // Outside the end-of-season list the awards go back to the hub, which sends a
            // finished season to its standings and from there to this list.
            if (list == 17) {
                PLAYOFF_StartFromSeason();
                FE_settings.byte(FE_GAMEMODE) = 2;
                FE_settings.byte(FE_LEAGUEMODE) = 2;
                FE_NextScreenInFlow();
            } else {
                FE_GotoScreen(37);
            }
            break;
        } else if (code == FE_NAV_BACK) {
            if (seasonList(list))
                FE_PrevScreenInFlow();
            else if (list == 13 || list == 14)
                FE_GotoScreen(28);
            else
                FE_NextScreenInFlow();
            break;
        } else if (code == FE_CODE_LEFTMODE) {
            break;
        } else if (FE_CheckFlowTable(flow)) {
            break;
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_FreePictureSlots(&awards.photo, 1);
    FE_UnloadLayout();
    return 0;
}
