// The booth around the game itself: the welcome and the opening (the occasion, the teams, the
// starting pitcher or the matchup with a player's and a team's form), the short opening, and
// the final with its score, how it ended and a remark on the game; the home win's tune.
#include "pbp.h"
#include "phrases.h"

namespace {

using namespace pbp_phrase;

// With a null history the picker draws by the records' weights alone and remembers nothing, so the
// same answer may come up twice running. Callers take the picked value as a yes or no.
int decide(const PBP_Decision &d) { return PBP_PickVariant(d.records, nullptr, d.total, 0); }
int32_t end(int32_t result) { return PBP_EndSentence(result); }
void say(PBP_KeyId id, int32_t value) { PBP_QueueClip(PBP_KeyFirst(id) + value); }
void pause() { PBP_QueueClip(PBP_CLIP_PAUSE); }

// A team outside the order list gives a negative place and queues nothing, so the sentence simply
// goes on without the name.
void sayteam(PBP_KeyId list, int team) {
    const int place = PBP_TeamOrderA(team);
    if (place >= 0) say(list, place);
}

// Neither half accepts a negative id or one of 30 and above, so such a team matches no league
// half.
bool firsthalf(int team) { return team >= 0 && team <= 13; }
bool secondhalf(int team) { return team >= 14 && team <= 29; }

// A mode outside 0..4 queues nothing here, and neither does a round 1 game of mode 2 whose teams
// fall in different halves.
void welcomeremark(int mode, int round, int flag, int team0, int team1) {
    if (mode == 0 || mode == 1 || mode == 4) {
        if (decide(PBP_decision2of3))
            PBP_SayPhrase(welcomeBig);
        else
            PBP_SayPhrase(flag & 1 ? welcomeNight : welcome);
    } else if (mode == 3) {
        PBP_SayPhrase(welcomeSeries);
    } else if (mode == 2) {
        if (round == 1) {
            if (firsthalf(team0) && firsthalf(team1))
                PBP_SayPhrase(welcomePlayoffA);
            else if (secondhalf(team0) && secondhalf(team1))
                PBP_SayPhrase(welcomePlayoffB);
        } else {
            // Round 2 has its own list; round 0 shares the other one with round 3 and later.
            PBP_SayPhrase(round == 2 ? welcomeRound2 : welcomeLater);
        }
    }
}

void occasionremark(int mode, int round, int flag, int team0, int team1) {
    if (mode == 0 || mode == 4) {
        const bool squads = (team0 == 3 || team0 == 31) && (team1 == 30 || team1 == 31);
        // Mode 4 takes this clip whatever the teams are, while mode 0 needs the squads test and
        // otherwise goes by flag.
        if (mode == 4 || squads)
            say(PBP_K_ALLSTAR, 0);
        else if (flag == 1)
            say(PBP_K_OCCASION, 0);
        else if (flag == 0)
            say(PBP_K_OCCASION, 1);
    } else if (mode == 1 || mode == 3) {
        // The flag is an index here, so it is tested whole; a value such as 2 says nothing,
        // although the welcome looks at its low bit alone.
        if (flag == 0 || flag == 1) PBP_SayPhrase(occasionSeason[flag]);
    } else if (mode == 2) {
        // the playoff list: the first round's clip, two clips for each league half in the
        // second round, two for the third
        if (round == 0) {
            say(PBP_K_OCCASIONPLAYOFF, 0);
        } else if (round == 1) {
            const bool first = team0 >= 0 && team0 <= 14 && team1 >= 0 && team1 <= 14;
            const bool second = team0 >= 15 && team0 <= 29 && team1 >= 15 && team1 <= 29;
            // The coin adds 0 or 1, so the first group says clip 1 or 2 and the second clip 3 or
            // 4; teams from different groups get no clip.
            if (first || second) say(PBP_K_OCCASIONPLAYOFF, (first ? 1 : 3) + PBP_Coin());
        } else if (round == 2) {
            say(PBP_K_OCCASIONPLAYOFF, 5 + PBP_Coin());
        }
    }
}

} // namespace

// Returns 0 before anything is queued when the class is outside 1..4, so the caller can try
// another remark instead.
int PBP_PlayerTrendRemark(int side, int slot) {
    const int cls = PBP_PlayerTrend(side, slot);
    if (cls < 1 || cls > 4) return 0;
    PBP_QueueNameAlt(PBP_SlotPlayer(side, slot));
    PBP_SayPhrase(trend[cls - 1]);
    return 1;
}

int PBP_TeamFormRemark(int side) {
    const int cls = PBP_TeamTrend(side);
    if (cls < 1 || cls > 5) return 0;
    PBP_SayPhrase(form[cls - 1]);
    return 1;
}

int StartGame(int mode, int round, int flag, int, int, int team0, int team1, int pitcherId,
              int attribute, int last) {
    welcomeremark(mode, round, flag, team0, team1);
    occasionremark(mode, round, flag, team0, team1);
    sayteam(PBP_K_OPENTEAMA, team0);
    sayteam(PBP_K_OPENTEAMB, team1);
    int32_t result = 0;
    // The coin comes first in the test, so it is drawn even when last or the mode then rules the
    // matchup out.
    if (PBP_Coin() && last && (mode == 0 || mode == 1)) {
        pause();
        PBP_SayPhrase(flag & 1 ? matchupNight : matchup);
        sayteam(PBP_K_OPENTEAMC, team0);
        pause();
        auto trendremark = [] {
            const int slot = PBP_RandomMarkedPlayer(0);
            return slot >= 0 ? PBP_PlayerTrendRemark(0, slot) : 0;
        };
        int spoke;
        // The coin sets which remark is tried first, and the short circuit tries the other one if
        // the first stayed silent, so at most one is spoken.
        if (PBP_Coin())
            spoke = trendremark() || PBP_TeamFormRemark(0);
        else
            spoke = PBP_TeamFormRemark(0) || trendremark();
        if (!spoke) pause();
        pause();
        PBP_SayPhrase(closingShort);
    } else {
        pause();
        PBP_SayPhrase(flag & 1 ? pitcherNight : pitcher);
        PBP_QueueName(pitcherId);
        pause();
        // This result travels through end() to the caller; the matchup branch leaves it at 0.
        result = PBP_StarterRemark(pitcherId, attribute, PBP_Uniform(4));
        pause();
        PBP_SayPhrase(closing);
    }
    pause();
    return end(result);
}

int StartGameQuick() { return PBP_SayPhrase(quick), end(0); }

int PostGame(int team0, int team1, int runs0, int runs1, int ending, int remark, int count) {
    // Equal runs count as a win for team0.
    const int winner = runs0 >= runs1 ? team0 : team1;
    int margin = runs0 > runs1 ? runs0 - runs1 : runs1 - runs0;
    if (margin > 31) margin = 31;
    // From 11 runs on either side the final is told as winner and margin: 12 to 4 says margin 8.
    // Below that each side's runs choose its own list.
    if (runs0 >= 11 || runs1 >= 11) {
        sayteam(PBP_K_FINALWINNER, winner);
        say(PBP_K_FINALMARGIN, margin);
    } else {
        say(PBP_K_FINALLEAD, 0);
        // The keys are used as consecutive ids, one for each number of runs, so 7 to 4 takes
        // PBP_K_FINALHOME0 + 7 and PBP_K_FINALAWAY0 + 4.
        if (runs0 >= 0) sayteam(PBP_KeyId(PBP_K_FINALHOME0 + runs0), team0);
        if (runs1 >= 0) sayteam(PBP_KeyId(PBP_K_FINALAWAY0 + runs1), team1);
    }
    if (ending >= 1 && ending <= 4)
        say(PBP_K_ENDING, ending - 1);
    else if (ending == 5 || ending == 6)
        sayteam(PBP_K_CHAMPIONS, winner);
    if (count >= 5 && remark >= 1 && remark <= 4) {
        pause();
        PBP_SayPhrase(finalRemark[remark - 1]);
    }
    return end(0);
}

int HomeTeamWinTunes() {
    say(PBP_K_WINTUNE, 0);
    return end(0);
}

int PBP_TitleWinnerPlayer(int person) {
    const int role = PBP_PersonRole(person);
    // A role outside 0..9 is left out and the name is still said.
    if (role >= 0 && role <= 9) say(PBP_K_TITLEROLE, role);
    PBP_QueueName(person);
    return end(0);
}

int PBP_TitleWinners(int team) {
    const int place = PBP_TeamOrderA(team);
    // Places past 30 share the clip at offset 30.
    if (place >= 0) say(PBP_K_TITLETEAM, place > 30 ? 30 : place);
    return end(0);
}
