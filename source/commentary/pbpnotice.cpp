// The booth on the notices the HUD shows (a player's place among the league leaders, the
// instant replay and the substitutions, the preamble before a team's changes and each
// change), a fact about the park, the particular players' remarks, the players' nicknames
// and the league's history.
#include "pbp.h"
#include "phrases.h"

namespace {

using namespace pbp_phrase;

int32_t end(int32_t result) { return PBP_EndSentence(result); }
void say(PBP_KeyId id, int32_t value) { PBP_QueueClip(PBP_KeyFirst(id) + value); }
void pause() { PBP_QueueClip(PBP_CLIP_PAUSE); }

} // namespace

int LeaderComment(int person, int scope, int place, int category) {
    // a scope, place or category outside the tables has no remark
    if (scope < 1 || scope > 3 || place < 1 || place > 3 || category < 0 ||
        category >= PBP_LEADERCATEGORIES)
        return end(0);
    if (PBP_Uniform(4) < 3)
        PBP_SayPhrase(leaderLead);
    else
        PBP_SayPhrase(category == 3 ? leaderIntroSteals : leaderIntro);
    pause();
    PBP_QueueNameAlt(person);
    const int row = scope == 2 ? 0 : scope == 3 ? 1 : 2;
    say(PBP_KeyId(PBP_K_LEADER0 + 3 * row + place - 1), category);
    pause();
    return end(0);
}

int ReplayComment() {
    PBP_SayPhrase(replay);
    return end(0);
}

int SubstitutionPreamble(int kind, int, int team, int batting) {
    if (kind >= 50) kind -= 50;
    if (kind == 0 || kind == 6) {
        const int place = PBP_TeamOrderA(team);
        if (PBP_Coin() && place >= 0) {
            say(PBP_K_SUBTEAM, place);
        } else {
            PBP_SayPhrase(subPitching);
            pause();
        }
    } else if (kind == 10) {
        PBP_SayPhrase(subRunner);
    } else if (kind == 13) {
        PBP_SayPhrase(subHitter);
    } else {
        // rows: 0 the home side's change, 1 the visitors', 2 the fielding side's, 3 the
        // batting side's
        const int row = PBP_Coin() ? PBP_SideOfTeam(team) : 2 + (batting ? 1 : 0);
        say(PBP_K_SUBROWS, 2 * row + PBP_Coin());
    }
    return end(0);
}

int Substitution(int code, int person) {
    const int bullpen = code >= 50 ? 1 : 0;
    if (bullpen) code -= 50;
    if (code == 13) code = 11;
    if (code < 0 || code >= PBP_SUBCODES) return end(0); // no clip for the code
    if ((code == 0 || code == 6) && PBP_Uniform(4) == 0) {
        say(PBP_K_SUBPITCHER, bullpen);
        PBP_QueueName(person);
        return end(0);
    }
    if (PBP_NameClipIndex(person) != 0 && PBP_Uniform(5) < 4) {
        say(PBP_K_SUBNAMED, code);
        PBP_QueueName(person);
    } else {
        say(PBP_K_SUBNAMELESS, code);
    }
    return end(0);
}

int StadiumInfo(int fact) {
    if (fact < 0 || fact >= PBP_STADIUMFACTS) return end(0);
    pause();
    say(PBP_K_STADIUMFACT, fact);
    pause();
    return end(0);
}

int SpecialPlayerComment(int id) {
    // the keys of ids 801..824 in order, none for 811 and 822; 809 says one of two clips
    static constexpr PBP_KeyId keys[] = {
        PBP_K_SPECIAL801, PBP_K_SPECIAL802, PBP_K_SPECIAL803, PBP_K_SPECIAL804,  PBP_K_SPECIAL805,
        PBP_K_SPECIAL806, PBP_K_SPECIAL807, PBP_K_SPECIAL808, PBP_K_SPECIAL809A, PBP_K_SPECIAL810,
        PBP_KEYS,         PBP_K_SPECIAL812, PBP_K_SPECIAL813, PBP_K_SPECIAL814,  PBP_K_SPECIAL815,
        PBP_K_SPECIAL816, PBP_K_SPECIAL817, PBP_K_SPECIAL818, PBP_K_SPECIAL819,  PBP_K_SPECIAL820,
        PBP_K_SPECIAL821, PBP_KEYS,         PBP_K_SPECIAL823, PBP_K_SPECIAL824};
    // the ids past the league's players: 825, and 1000, 1002, 1007, 1009, 1010 and 1011
    static constexpr struct {
        int id;
        PBP_KeyId key;
    } beyond[] = {{825, PBP_K_SPECIAL825},   {1000, PBP_K_SPECIAL1000}, {1002, PBP_K_SPECIAL1002},
                  {1007, PBP_K_SPECIAL1007}, {1009, PBP_K_SPECIAL1009}, {1010, PBP_K_SPECIAL1010},
                  {1011, PBP_K_SPECIAL1011}};
    PBP_KeyId key = id >= 801 && id <= 824 ? keys[id - 801] : PBP_KEYS;
    for (const auto &b : beyond)
        if (b.id == id) key = b.key;
    if (key == PBP_KEYS) {
        pause();
    } else if (key == PBP_K_SPECIAL809A) {
        say(PBP_Coin() ? PBP_K_SPECIAL809B : PBP_K_SPECIAL809A, 0);
    } else {
        // three clips drawn evenly, two on a coin, one as it stands
        const int32_t count = PBP_phraseKeys[key].count;
        say(key, count == 1 ? 0 : count == 2 ? PBP_Coin() : PBP_Uniform(count));
    }
    return end(0);
}

void PBP_NicknameRemark() {
    PBP_SayPhrase(nicknameLead);
    pause();
    PBP_SayPhrase(nickname);
    pause();
}

int NicknameGame() {
    PBP_NicknameRemark();
    return end(0);
}

void PBP_HistoricalFactRemark() {
    if (PBP_PickVariant(PBP_decision6of7.records, nullptr, PBP_decision6of7.total, 0))
        PBP_SayPhrase(historyLead);
    const int32_t fact =
        PBP_PickVariantWide(PBP_setHistory, PBP_historyRecent, PBP_HISTORYFACTS, PBP_HISTORYRECENT);
    say(PBP_K_HISTORY, fact);
    if (PBP_PickVariant(PBP_decision10of11.records, nullptr, PBP_decision10of11.total, 0))
        PBP_SayPhrase(historyTail);
}

int HistoricalFactComment() {
    PBP_HistoricalFactRemark();
    return end(0);
}
