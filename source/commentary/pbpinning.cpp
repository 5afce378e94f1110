// The booth at the end of each half inning: the inning, the score told from one side (the
// margin, a lead or a deficit), a remark on the half inning from the after-inning table, the
// weather late in a game, the stretch and the sponsors at the checkpoints, and now and then
// a story from the league's history or a player's nickname.
#include "pbp.h"
#include "phrases.h"

#include <cstdlib>

namespace {

using namespace pbp_phrase;

int decide(const PBP_Decision &d) { return PBP_PickVariant(d.records, nullptr, d.total, 0); }
int32_t end(int32_t result) { return PBP_EndSentence(result); }
void say(PBP_KeyId id, int32_t value) { PBP_QueueClip(PBP_KeyFirst(id) + value); }
void pause() { PBP_QueueClip(PBP_CLIP_PAUSE); }
bool chance(int n) { return PBP_Uniform(n) == 0; }

void sayteam(PBP_KeyId list, int team) {
    const int place = PBP_TeamOrderA(team);
    if (place >= 0) say(list, place);
}

// The inning's clip: two for each of the first eight innings (a coin), one for the ninth and
// later.
void inningclip(int t) {
    if (t >= 8)
        say(PBP_K_INNING, 16);
    else
        say(PBP_K_INNING, 2 * t + PBP_Coin());
}

void sponsormention() {
    PBP_SayPhrase(sponsor);
    pause();
    pause();
}

// A story to fill the break: the league's history or a player's nickname (a coin).
void colourfiller() {
    if (PBP_Coin())
        PBP_HistoricalFactRemark();
    else
        PBP_NicknameRemark();
}

// The checkpoints of a game of 3, 5, 7 or 9 innings (the middle of the inning t, from 0).
bool checkpoint(int t, int u) {
    switch (u) {
        case 3: return t == 1;
        case 5: return t == 2;
        case 7: return t == 2 || t == 4;
        case 9: return t == 2 || t == 6;
        default: return false;
    }
}

} // namespace

int PBP_ScoreRemark(int team, int value, int flag, int sideFlag) {
    if (team == 30 || team == 31 || value == 6) return 0;
    if (sideFlag > 0)
        PBP_SayPhrase(flag ? scoreUpLate : scoreUp);
    else if (sideFlag < 0)
        PBP_SayPhrase(flag ? scoreDownLate : scoreDown);
    else
        pause();
    return 1;
}

int PlayAfterInningComment(int inning, int innings, int full, int team0, int team1, int flag0,
                           int flag1, int runs0, int runs1, int firstEnd, int value, int late, int,
                           int windy, int weather, int stopWeather) {
    const int t = (inning > 10 ? 10 : inning < 1 ? 1 : inning) - 1;
    const int u = innings - 1;
    const int r = PBP_AfterInningRemark();
    const bool tied = runs0 == runs1;
    if (full) {
        if (firstEnd)
            say(PBP_K_INNINGFIRST, PBP_Coin());
        else
            inningclip(t == 9 ? 8 : t);
        if (tied) {
            if (runs0 >= 0 && runs0 <= 30) say(PBP_K_INNINGTIE, runs0);
            if (t < 2)
                pause();
            else
                PBP_SayPhrase(t >= u - 2 ? tieLate : tieEarly);
            return end(0);
        }
        const int side = PBP_Coin();
        const int team = side ? team1 : team0, flag = side ? flag1 : flag0;
        const int lead = side ? runs1 - runs0 : runs0 - runs1;
        if (PBP_Uniform(6) < 5 && std::abs(lead) <= 30 && lead != 1) {
            sayteam(PBP_K_STANDTEAM, team);
            say(lead > 0 ? PBP_K_MARGINLEAD : PBP_K_MARGINTRAIL, std::abs(lead));
        } else {
            sayteam(lead > 0 ? PBP_K_LEADING : PBP_K_TRAILING, team);
        }
        if (r >= 0) {
            say(PBP_K_AFTERINNING, r);
            pause();
            return end(0);
        }
        if (lead > 0 && flag == 1) {
            PBP_ScoreRemark(team, value, late, flag);
        } else if (lead < 0 && flag == -1) {
            if (chance(3)) PBP_ScoreRemark(team, value, late, flag);
        } else if (t >= 2 * u / 3 && std::abs(lead) >= 8) {
            PBP_SayPhrase(lead > 0 ? goodBig : badBig);
        } else if (t >= 2) {
            PBP_SayPhrase(lead > 0 ? good : bad);
        }
        return end(0);
    }
    // the middle of the inning
    const int margin = std::abs(runs0 - runs1);
    if (tied && PBP_Coin()) {
        say(PBP_K_INNINGMIDDLE, 0); // 2139
        inningclip(t);
    } else if (r == -1 && margin > 6) {
        say(PBP_K_INNINGMIDDLE, 1); // 2140
        inningclip(t);
        pause();
        colourfiller();
        return end(0);
    } else if (t >= 2) {
        if (margin > 5)
            say(PBP_K_INNINGMIDDLE, 2); // 2141
        else if (margin == 1 && PBP_Coin())
            say(PBP_K_INNINGMIDDLE, 3); // 2142
    }
    if (r >= 0) {
        say(PBP_K_AFTERINNING, r);
        pause();
    } else if (!stopWeather && innings >= 4 && t == u - 1) {
        pause();
        PBP_WeatherRemark(windy, weather);
    }
    if (checkpoint(t, innings)) {
        pause();
        if (t == 6) {
            if (!decide(PBP_decision1of4)) {
                PBP_SayPhrase(stretch);
                pause();
                sponsormention();
            } else if (PBP_Uniform(6) < 5) {
                say(PBP_K_STRETCHCLIPS, PBP_Coin()); // 6842 or 6843
                say(PBP_K_STRETCHCLIPS, 3);          // 6845
            } else {
                say(PBP_K_STRETCHCLIPS, 2); // 6844
            }
        } else {
            sponsormention();
        }
    } else if (chance(4)) {
        colourfiller();
    }
    return end(0);
}

int Sponsor() {
    PBP_SayPhrase(sponsor);
    pause();
    return end(0);
}
