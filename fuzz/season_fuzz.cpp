// Every season and bracket operation over a season record of arbitrary bytes (a loaded save
// may hold anything) in every league mode. The record lies in a heap block of exactly its
// size, so a read or write outside it stops the run. The league, the match set-up and the
// front end the season engine calls answer here with fixed values and record nothing.
#include "fuzzseason.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8) return 0;
    auto record = std::make_unique<SEASON_Record>();
    std::memset(record.get(), 0, sizeof *record);
    std::memcpy(record.get(), data + 8, std::min(size - 8, sizeof *record));
    therecord = record.get();
    SEASON_report = nullptr;
    FE_settings.byte(FE_LEAGUEMODE) = data[0] & 3;
    FE_settings.byte(FE_GAMEMODE) = data[1] % 6;
    // The game that was played: teams, roster counts, pitchers of record, score, inning.
    for (int i = 0; i < 4; i++) GAME_state[ROSTER_GS_RECORD + i] = data[2] % 64;
    GAME_state[ROSTER_GS_COUNT] = data[3];
    GAME_state[ROSTER_GS_COUNT + 1] = uint8_t(data[3] >> 2);
    GAME_score[0] = data[4];
    GAME_score[4] = data[5];
    GAME_state[GAME_INNING] = data[6];
    const int day = data[7], slot = data[7] & 31, team = data[6];
    SEASON_Record *r = record.get();

    SEASON_Game games[SEASON_SLOTS];
    char text[40];
    SEASON_Standing standing;
    SEASON_Progress progress;
    SEASON_TeamSummary summary;
    SEASON_Series series;
    PLAYERDB_PlayerRatings ratings{};
    uint8_t energy = 0;
    SEASON_BuildSchedule();
    SEASON_SetComputerGame(day, slot, 1);
    SEASON_GetDay(day, games);
    SEASON_GetTodaySchedule(games);
    SEASON_GetDayCount();
    SEASON_GetToday();
    SEASON_GetStartWeekday();
    SEASON_GetTodayWeekday();
    SEASON_FormatDate(text, day * 3);
    SEASON_FormatDayOfMonth(text, day * 3);
    SEASON_GetInnings();
    SEASON_IsUserTeam(r, team);
    SEASON_GetUserTeam(slot);
    SEASON_PlaysOnDay(r, day, team);
    SEASON_GetStanding(team, &standing);
    SEASON_GetLeagueStatus(data[1] & 1);
    SEASON_IsInBracket();
    SEASON_IsPlayoffTree();
    SEASON_GetProgress(&progress);
    SEASON_GetTeamSummary(team % 32, &summary);
    SEASON_DaysOfRest(team);
    SEASON_PlayScheduledGame(r->today, slot, data[1] & 1);
    SEASON_RecordGameResult();
    SEASON_PlayScheduledGame(day, slot % 16, 0);
    SEASON_RecordGameResult();
    SEASON_AddMakeupGame(r, team % 30, (team + 1) % 30);
    for (int i = 0; i < 3; i++) SEASON_AdvanceDay();
    for (int league = 0; league < 2; league++) {
        SEASON_DecideDivisions(r, league);
        SEASON_PickBestRecord(r, league);
        SEASON_BestRecordClinched(league, r);
    }
    SEASON_Bracket *brackets[2] = {&r->bracket, reinterpret_cast<SEASON_Bracket *>(r)};
    for (SEASON_Bracket *b : brackets) {
        SEASON_PlayBracketGame(b);
        SEASON_SeedSlotStates(b, team, slot);
        SEASON_StoreSlotStates(b);
        SEASON_RecordBracketGame(b);
        SEASON_GetBracketTeam(b, 0);
        SEASON_GetBracketTeam(b, 1);
        SEASON_MoveSlotState(b, team, slot % 25, day % 25);
    }
    SEASON_GetSlotInjury(team, slot, &ratings);
    SEASON_GetPitcherEnergy(team, slot, &energy);
    SEASON_GetBracketHome();
    SEASON_GetBracketVisitors();
    SEASON_GetBracketSeries();
    SEASON_GetBracketRound();
    SEASON_GetSeriesRecord(day % 32, &series);
    SEASON_FormatBracketDate(text, day);
    therecord = nullptr;
    return 0;
}
