// What the booth says from the moment a batter steps up until the ball is put in play: the
// colour between batters, the manager's intentions before the pitch, pickoff throws and
// steals, the call of every pitch not put in play with the count and a figure of the
// batter, the score now and then, and the first words after contact. Each entry point runs
// its builder and closes the sentence.
#include "pbp.h"
#include "phrases.h"

#include <algorithm>

namespace {

namespace h = pbp_history;
using namespace pbp_phrase;

// Draws with a null history and a depth of 0, so no earlier draw is remembered. Callers read the
// drawn value as yes when it is not zero.
int decide(const PBP_Decision &d) { return PBP_PickVariant(d.records, nullptr, d.total, 0); }
int32_t end(int32_t result) { return PBP_EndSentence(result); }
// Nothing here checks the value against the length of the key's list, so callers must bring it
// into range first.
int32_t key(PBP_KeyId id, int32_t value) { return PBP_KeyFirst(id) + value; }

// Kinds 0 and 1 share the first phrase and kinds 2 to 8 take entries 1 to 7, so kind 5 says entry
// 4. A kind out of range says nothing, yet the callers still close the sentence.
int hitspecificpitch(int kind) {
    if (kind < 0 || kind > 8) return 0;
    PBP_SayPhrase(pitchKinds[kind <= 1 ? 0 : kind - 1]);
    return 0;
}

} // namespace

int GenericOffenseGood(int flag) {
    PBP_SayPhrase(flag ? goodBig : good);
    return end(0);
}

int GenericOffenseBad(int flag) {
    PBP_SayPhrase(flag ? badBig : bad);
    return end(0);
}

int HitSpecificPitch(int pitchKind) { return end(hitspecificpitch(pitchKind)); }
int HitSpecificPitchImmediate(int, int pitchKind, int, int) {
    return end(hitspecificpitch(pitchKind));
}

int PrePitchBunt4Hit() { return PBP_SayPhrase(bunt4hit), end(0); }
int PrePitchSqueezeBunt() { return PBP_SayPhrase(squeeze), end(0); }
int PrePitchSacBunt() { return PBP_SayPhrase(sacBunt), end(0); }
int PrePitchHitNRun() { return PBP_SayPhrase(hitNRun), end(0); }
int PrePitchTakePitch() { return PBP_SayPhrase(takePitch), end(0); }

int PrePitchSacFly(int flag) {
    int32_t v = PBP_PickPhrase(sacFly);
    // The variant is resolved to its clip before queueing so that the runner clip can be turned
    // down when flag is 0. There is one redraw, and its result is taken as it comes.
    if (PBP_PhraseClip(sacFly, v) == PBP_CLIP_SACFLYRUNNER && flag == 0) v = PBP_PickPhrase(sacFly);
    PBP_QueueClip(PBP_PhraseClip(sacFly, v));
    return end(0);
}

int PrePitchIntentionalWalk(int flag) {
    PBP_SayPhrase(flag ? walkFeared : walk);
    return end(0);
}

int PrePitchMoveRunner(int inning, int innings, int runs, int otherRuns) {
    // In the first inning nothing is said, but the sentence is still closed.
    if (inning < 2) return end(0);
    // The division drops the fraction: in a nine-inning game the late phrases start with inning 5,
    // and only for a side that is behind. With no runs yet, one particular clip is redrawn once.
    if (inning > innings / 2 && runs < otherRuns) {
        int32_t v = PBP_PickPhrase(moveRunnerLate);
        if (PBP_PhraseClip(moveRunnerLate, v) == PBP_CLIP_MOVERUNNERRUN && runs == 0)
            v = PBP_PickPhrase(moveRunnerLate);
        PBP_QueueClip(PBP_PhraseClip(moveRunnerLate, v));
    } else {
        PBP_SayPhrase(moveRunner);
    }
    return end(0);
}

int PBP_CpuDecisionTalk() {
    const int r = int(PBP_DecisionDraw() % 100);
    // Of the hundred values, 45 answer 1, 35 answer 2 and 20 answer 3.
    const int answer = r < 45 ? 1 : r < 80 ? 2 : 3;
    // The end marker is queued directly instead of through PBP_EndSentence, so this does not add
    // to the journal's count of spoken sentences.
    PBP_QueueClip(PBP_SENTENCEEND);
    return answer;
}

// Kind 0 draws an entry, from a set chosen by flag, and both sets share one history. Kinds 1 and 2
// have the fixed entries 4 and 5, and other kinds fall back to entry 0.
int AnnounceBunt(int flag, int kind, int person) {
    int entry;
    if (kind == 0)
        entry = flag ? PBP_PickVariant(PBP_setBuntShownRunner, h::lastBuntEntry.bytes, 6, 2)
                     : PBP_PickVariant(PBP_setBuntShown, h::lastBuntEntry.bytes, 5, 2);
    else
        entry = kind == 1 ? 4 : kind == 2 ? 5 : 0;
    PBP_QueueClip(key(PBP_K_BUNT, entry));
    // Entries 0 and 1 are followed by the person's name; the later ones stand alone.
    if (entry <= 1) PBP_QueuePlayName(person, 1, 1);
    return end(0);
}

// The decision comes first: on a yes the phrase depends on the number of throws alone, otherwise
// on the base too. Both ways count an attempt below 1 as nothing to say and treat the third and
// later throws alike.
int PickoffAttemptComment(int base, int attempt) {
    if (decide(PBP_decision1of4)) {
        if (attempt == 1)
            PBP_SayPhrase(pickoffOnce);
        else if (attempt == 2)
            PBP_SayPhrase(pickoffTwice);
        else if (attempt >= 3)
            PBP_SayPhrase(pickoffAgain);
        return end(0);
    }
    if (base >= 1 && base <= 3) {
        // Only the first two throws have phrases per base: a second throw to base 3 reads
        // pickoffBase[2][1].
        if (attempt == 1 || attempt == 2)
            PBP_SayPhrase(pickoffBase[base - 1][attempt - 1]);
        else if (attempt >= 3)
            PBP_SayPhrase(pickoffAgain);
    }
    return end(0);
}

int ActiveStealComment(int kind) {
    // Kind -1 is tested before the decision, so it goes to the general phrase without spending a
    // draw.
    if (kind != -1 && decide(PBP_decision1of3)) {
        // kinds 0, 2 and 3 have two clips each (steal of second, of third, double steal)
        const int slot = kind == 0 ? 0 : kind == 2 ? 1 : kind == 3 ? 2 : -1;
        // Each slot owns two neighbouring clips and the coin picks one: kind 3 gives slot 2, so
        // entry 4 or 5. A kind without a slot leaves only a pause.
        PBP_QueueClip(slot < 0 ? PBP_CLIP_PAUSE : key(PBP_K_STEALKIND, 2 * slot + PBP_Coin()));
        return end(0);
    }
    PBP_SayPhrase(steal);
    return end(0);
}

// ---- The pitch not put in play ----

namespace {

// The call remark and the command remark (step 5 of the call).
void callremark(int kind, int balls, int strikes, int outcome, int x1, bool called) {
    // The pause separates this remark from a pitch call already queued. It is queued before the
    // class is known, so it stays even when no remark follows.
    if (called) PBP_QueueClip(PBP_CLIP_PAUSE);
    // The class is 0 for a ball, 1 for a strike taken and 2 for a strike swung at, with 4 added on
    // a foul. It is -1 when neither flag is set. From here v is the remark and aPhrase with a the
    // addition, both queued at the end.
    const int cls = PBP_PitchCallClass();
    int v = -1, a = -1;
    const PBP_Phrase *aPhrase = nullptr;
    if (cls == -1) return;
    switch (cls) {
        case 0:
            v = balls <= 1 ? PBP_PickVariant(PBP_setBallRemark, h::ballRemark.bytes,
                                             PBP_BALLREMARKTOTAL, 2)
                           : PBP_REMARK_BALLDEEP;
            break;
        case 1:
            v = strikes == 2
                    ? PBP_REMARK_LOOKINGTWO
                    : PBP_PickVariant(PBP_setLookingRemark, nullptr, PBP_LOOKINGREMARKTOTAL, 0);
            break;
        case 2:
            // Outcome 7 gets no swing remark, but class 2 still counts as a strike below, so a
            // command remark can follow.
            if (outcome == 7) break;
            if (x1 == -1)
                v = PBP_PickPhrase(swingWild);
            else if (x1 == 1)
                v = PBP_PickPhrase(swingBig);
            else if (decide(PBP_decision6of7))
                v = PBP_PickPhrase(swingMain);
            else {
                v = PBP_PickPhrase(swingShort);
                if (kind != 6 && decide(PBP_decision1of7)) {
                    a = PBP_PickPhrase(addedSwing);
                    aPhrase = &addedSwing;
                }
            }
            break;
        case 4: v = PBP_PickPhrase(class4); break;
        // Classes 5 and 6, the strikes with the foul flag, arrive here.
        default:
            v = PBP_PickPhrase(otherClass);
            if (kind != 1 && kind != 2 && kind != 4 && kind != 9 && decide(PBP_decision1of4)) {
                a = PBP_PickPhrase(addedOther);
                aPhrase = &addedOther;
            }
            break;
    }
    const bool strike = cls == 1 || cls == 2 || cls == 5 || cls == 6;
    // The command remark needs a strike, no addition chosen above, a pitcher's form of at least 90
    // and a yes from the decision. Kind 2 qualifies only on a swing. The range test on kind also
    // protects the index kind - 1.
    if (!aPhrase && strike && kind >= 1 && kind <= 8 && (kind != 2 || cls == 2 || cls == 6) &&
        PBP_PitcherForm() >= 90 && decide(PBP_decision3of4)) {
        aPhrase = &command[kind - 1];
        a = PBP_PickPhrase(*aPhrase);
    }
    // v counts within the call remark list, whichever phrase it was drawn from, while the addition
    // is resolved through its own phrase.
    if (v >= 0) PBP_QueueClip(key(PBP_K_CALLREMARK, v));
    if (aPhrase) PBP_QueueClip(PBP_PhraseClip(*aPhrase, a));
}

// The batter remark (step 7): 100 times in 103.
void batterremark(int batter) {
    if (!decide(PBP_decision100of103)) return;
    PBP_QueueClip(PBP_CLIP_PAUSE);
    // The kind is drawn before its figures are looked at. If they do not fit, nothing is said
    // beyond the pause; no other kind is tried.
    switch (PBP_PickVariant(PBP_setBatterRemark, h::batterRemark.bytes, PBP_BATTERREMARKTOTAL, 3)) {
        case 0: {
            const int atBats = PBP_BatterAtBats(), hits = PBP_BatterHits();
            if (atBats < 1 || hits < 0 || hits > atBats) break;
            const int32_t index = PBP_HitsForAtBatsIndex(atBats, hits);
            if (index >= 0 && index <= 118) PBP_QueueClip(key(PBP_K_HITSAB, index));
            break;
        }
        case 2: {
            const int homers = std::min(PBP_BatterHomeRuns(), 4);
            if (homers < 1) break;
            // The list holds four clips that lead into the batter's name, then four that stand
            // alone. Two home runs give entry 1 with the name or entry 5 without it; more than
            // four count as four.
            if (PBP_Coin()) {
                PBP_QueueClip(key(PBP_K_BATTERHOMERS, homers - 1));
                PBP_QueuePlayName(batter, 1, 1);
            } else {
                PBP_QueueClip(key(PBP_K_BATTERHOMERS, 4 + homers - 1));
            }
            break;
        }
        case 4: {
            const int runs = PBP_BatterRuns();
            if (runs < 2) break;
            // Two, three, and four or more runs map to entries 0, 1 and 2. The last is not
            // followed by the name.
            PBP_QueueClip(key(PBP_K_BATTERRUNS, std::min(runs, 4) - 2));
            if (runs < 4) PBP_QueuePlayName(batter, 1, 1);
            break;
        }
        case 6: {
            const int steals = PBP_BatterSteals();
            if (steals >= 1 && steals <= 3) PBP_QueueClip(key(PBP_K_BATTERSTEALS, steals - 1));
            break;
        }
        default: // the conditions of the other kinds answer no value
            break;
    }
}

// The outcome remark (step 8).
void outcomeremark(int outcome, int x2, int x3) {
    switch (outcome) {
        case 1: {
            const int32_t v = PBP_PickPhrase(hbp);
            // The variant is drawn first because it settles whether a lead phrase must be queued
            // ahead of it.
            if (v != PBP_HBPPLAINVARIANT) PBP_SayPhrase(hbpLead);
            PBP_QueueClip(PBP_PhraseClip(hbp, v));
            break;
        }
        case 2: {
            // One is added to the pitcher's figure to count this walk. Five earlier walks make n
            // 6, still among the early phrases; n of 7 moves to the late ones.
            const int n = PBP_PitcherWalks() + 1;
            PBP_SayPhrase(n <= 1 ? walkOne : n <= 6 ? walkEarly : walkLate);
            if (decide(PBP_decision2of3) && x2 == 0 && x3 >= 1 && x3 <= 64)
                PBP_SayPhrase(decide(PBP_decision3of8) ? walkTailA : walkTailB);
            break;
        }
        case 3:
            if (PBP_PitcherStrikeouts() >= 10) {
                PBP_SayPhrase(kMany);
            } else {
                // The list has two runs of 22 clips, starting at 0 and at 24. Both draw through
                // the same history, so a variant counts as the same one in either run.
                const int run = decide(PBP_decision2of3) ? 0 : 24;
                PBP_QueueClip(key(PBP_K_K, run + PBP_PickVariant(U(22), h::k.bytes, 22, 23)));
            }
            if (decide(PBP_decision2of3)) PBP_SayPhrase(kTail);
            break;
        case 4:
            if (PBP_PitcherStrikeouts() >= 10) {
                PBP_SayPhrase(kMany);
            } else {
                // This draw only settles whether k4Alt may be used. When it is not, the clip comes
                // from a fresh draw.
                const int32_t v = PBP_PickPhrase(k4);
                if (v < 9 && decide(PBP_decision1of3))
                    PBP_SayPhrase(k4Alt);
                else
                    PBP_QueueClip(PBP_PhraseClip(k4, PBP_PickPhrase(k4)));
            }
            if (decide(PBP_decision2of3)) PBP_SayPhrase(k4Tail);
            break;
        case 5:
            PBP_SayPhrase(k5);
            PBP_SayPhrase(k5Tail);
            break;
        default: break;
    }
}

} // namespace

// A pitch kind counts from 1 here: 0 is none, 1..9 index the call lists.
int32_t PBP_PitchCallClip(int kind, int zone) {
    // Each list covers four zones and holds four entries per kind. Kind 3 in zone 6 reads list 1,
    // entry 2 * 4 + 2 = 10. Anything out of range answers -1, which the caller takes as no call.
    if (kind < 1 || kind > PBP_CALLKINDS || zone < 0 || zone >= 12) return -1;
    return PBP_callLists[size_t(zone / 4)][size_t((kind - 1) * 4 + zone % 4)];
}

// Balls and strikes are the count after this pitch. While the batter stays up, the call, remark,
// count and batter remark are put together; otherwise the outcome remark comes first, perhaps
// followed by the pitcher's strikeout or walk total. Each path closes the sentence once.
int NonhitPlay(int batter, int pitcher, int pitchKind, int zone, int balls, int strikes,
               int outcome, int x1, int x2, int x3) {
    batter = batter < 0 ? -batter : batter;
    if (balls == 0 && strikes == 0 && outcome == 0) return end(0);
    const int kind = pitchKind;
    // Outcomes 1 and 2, the hit batter and the walk, end the turn even when the count has not
    // reached four balls or three strikes.
    if (balls < 4 && strikes < 3 && outcome != 1 && outcome != 2) {
        // The mask's bits choose the parts: 1 the pitch call, 2 the remark, 4 the count. A mask of
        // 5 gives call and count. Outcome 6 drops the first two whatever the mask says.
        const int mask = PBP_PickVariant(PBP_setCallMask, h::callMask.bytes, PBP_CALLMASKTOTAL, 2);
        bool called = false;
        if ((mask & 1) && outcome != 6) {
            int32_t clip = PBP_PitchCallClip(kind, zone);
            // Two ranges of calls have an alternate at a fixed distance, taken on a coin. The else
            // keeps a clip that has been shifted from being tested against the second range.
            if (clip >= 371 && clip <= 407 && PBP_Coin())
                clip += PBP_CALLALT_A;
            else if (clip >= 445 && clip <= 472 && PBP_Coin())
                clip += PBP_CALLALT_B;
            if (clip >= 0) {
                PBP_QueueClip(clip);
                called = true;
            }
        }
        if ((mask & 2) && outcome != 6) callremark(kind, balls, strikes, outcome, x1, called);
        if (mask & 4) {
            if (mask != 4) PBP_QueueClip(PBP_CLIP_PAUSE);
            const int wording = decide(PBP_decision2of3) ? 0 : 1;
            // Each wording has twelve clips, three strike counts for each of four ball counts. Two
            // balls and one strike in the second wording is 12 + 6 + 1 = 19. The outer test keeps
            // balls below 4 and strikes below 3.
            if (balls >= 0 && strikes >= 0)
                PBP_QueueClip(key(PBP_K_COUNT, wording * 12 + balls * 3 + strikes));
        }
        batterremark(batter);
        PBP_QueueClip(PBP_CLIP_PAUSE);
        return end(0);
    }
    outcomeremark(outcome, x2, x3);
    if (strikes == 3 && PBP_Coin()) {
        // Unlike the walks, this figure is used without adding one. Totals 2 to 12 index the list
        // from 0, and a total of 0 leaves clip at -1, so only the pause is heard.
        const int k = PBP_PitcherStrikeouts();
        int32_t clip = -1;
        if (k == 1)
            clip = PBP_Coin() ? 1236 : 1174;
        else if (k >= 2 && k <= 12)
            clip = PBP_listStrikeoutCount[k - 2];
        else if (k >= 13)
            clip = PBP_PhraseClip(strikeoutMany, PBP_PickPhrase(strikeoutMany));
        PBP_QueueClip(PBP_CLIP_PAUSE);
        if (clip >= 0) {
            PBP_QueueClip(clip);
            if (clip != 1175) PBP_QueuePlayName(pitcher, 2, 1);
            PBP_QueueClip(PBP_CLIP_PAUSE);
        }
        return end(0);
    }
    if (balls == 4 && PBP_Coin()) {
        PBP_QueueClip(PBP_CLIP_PAUSE);
        if (PBP_IntentionalWalkOrdered()) {
            PBP_SayPhrase(intentional);
        } else if (PBP_Coin()) {
            const int n = std::max(PBP_PitcherWalks() + 1, 1);
            // The first and second walk have a row of four clips each, the third to tenth share a
            // row, and beyond that one clip serves.
            const int32_t clip = n <= 2    ? PBP_listWalkCount[n - 1][PBP_Uniform(4)]
                                 : n <= 10 ? PBP_listWalkCount[2][PBP_Uniform(4)]
                                           : PBP_CLIP_WALKSMANY;
            PBP_QueueClip(clip);
            if (clip >= 1117 && clip <= 1119) PBP_QueuePlayName(pitcher, 1, 1);
        }
    }
    PBP_QueueClip(PBP_CLIP_PAUSE);
    return end(0);
}

// ---- The score, contact and the long ball ----

int32_t PBP_ScoreIndex(int high, int low) {
    // Numbers the pairs with low from 1 to 9 and high from low + 1 to 10, row by row for each low,
    // starting at 1. For 5 to 3 it is 45 - 7 * 8 / 2 + 2 = 19; 10 to 9 gives the last, 45.
    return 45 - (10 - low) * (11 - low) / 2 + (high - low);
}

int RandomScoreComment(int runsX, int runsY) {
    if (!decide(PBP_decision1of11)) return end(0);
    const int high = std::max(runsX, runsY), low = std::min(runsX, runsY);
    PBP_QueueClip(PBP_CLIP_PAUSE);
    // Ties above 11 use the clip for 11. A lead is spoken only when the loser has scored and the
    // leader has at most 10, so 3 to 0 leaves just the pause.
    if (high == low) {
        PBP_QueueClip(key(PBP_K_SCORETIE, std::clamp(high, 0, 11)));
        PBP_QueueClip(PBP_CLIP_PAUSE);
    } else if (high <= 10 && low >= 1) {
        PBP_QueueClip(key(PBP_K_SCORE, PBP_ScoreIndex(high, low)));
        PBP_QueueClip(PBP_CLIP_PAUSE);
    }
    return end(0);
}

// Chooses a clip without queueing it. One draw of four picks the table: 0 the ten-zone one, 1 the
// seven-column one, 2 or 3 the four-column one where it can serve this zone and class.
int32_t PBP_ContactClip(int contactClass, int zone, int fast, int gameValue) {
    const int cls = contactClass;
    if (cls < 0 || cls > 4 || zone < -4 || zone > 9) return -1;
    if (zone < 0) return -1; // the foul zones are said by phrases
    const int u = PBP_Uniform(4);
    // Zone 9 must stay in this branch, since the column map further down ends at zone 8.
    if (zone == 9 || u == 0) {
        int row = cls;
        if (cls == 3) row = PBP_Coin() ? 6 : 3;
        if (cls == 4) {
            static constexpr int rows[4] = {4, 5, 7, 8};
            row = rows[PBP_Uniform(4)];
        }
        int32_t e = PBP_contactTen[size_t(row)][size_t(zone)];
        // Table entries may be markers instead of clips. The row 0 marker is replaced first,
        // because the entry it leads to can itself be one of the markers tested next.
        if (e == PBP_ROW0) e = PBP_contactTen[0][size_t(zone)];
        if (e == PBP_SHORT) e = PBP_PhraseClip(contactShort, PBP_PickPhrase(contactShort));
        if (e == PBP_LONG) e = PBP_PhraseClip(contactLong, PBP_PickPhrase(contactLong));
        if (e == PBP_DEEP) {
            // a coin past the last of the nine keeps the last
            const int32_t i = std::min(PBP_PickPhrase(contactDeep) + PBP_Coin(), int32_t(8));
            e = PBP_PhraseClip(contactDeep, i);
        }
        return e < 0 ? PBP_CLIP_CONTACTPLAIN : e;
    }
    // These zones and class 1 come here even on a draw of 2 or 3. The last table is thus left with
    // zones 1, 2, 3, 5 and 6.
    if (u == 1 || zone == 0 || zone == 4 || zone == 7 || zone == 8 || cls == 1) {
        static constexpr int columns[9] = {0, 1, 2, 4, 3, 5, 5, 6, 3};
        const int column = columns[zone];
        int row = 0;
        switch (cls) {
            case 0: row = fast ? 1 : PBP_Coin() ? 2 : 0; break;
            case 1: row = 3; break;
            case 2: row = 4; break;
            case 3: row = fast ? 6 : 5; break;
            default: row = fast ? 8 : 7; break;
        }
        const int32_t e = PBP_contactSeven[size_t(PBP_Coin())][size_t(row)][size_t(column)];
        // An entry outside the clip range is not playable, so the plain contact clip stands in.
        return e < PBP_SEVENFIRST || e > PBP_SEVENLAST ? PBP_CLIP_CONTACTPLAIN : e;
    }
    const bool near = zone == 1 || zone == 3;
    const int column = gameValue ? (near ? 0 : 3) : (near ? 2 : 1);
    static constexpr int rows[5] = {0, 0, 1, 2, 3};
    // The table repeats its four rows for a second wording, chosen by the coin: class 3 reads row
    // 2 or row 6.
    const int row = rows[cls] + 4 * PBP_Coin();
    const int32_t e = PBP_contactFour[size_t(row)][size_t(column)];
    return e < PBP_FOURFIRST || e > PBP_SEVENLAST ? PBP_CLIP_CONTACTPLAIN : e;
}

int PBP_HitSpecificPitchLive(int contactClass, int zone, int fast, int gameValue) {
    // Testing the ranges here keeps PBP_ContactClip's -1 out of the queue.
    if (contactClass < 0 || contactClass > 4 || zone < -4 || zone > 9) return end(0);
    if (zone < 0) {
        if (contactClass == 1 && zone != -4) PBP_QueueClip(PBP_CLIP_FOULBACK);
        // A foul zone is negated to index the phrases, so -3 reads entry 3. Entry 0 is kept for
        // class 2, whatever the foul zone.
        const PBP_Phrase &p = contactClass == 2 ? foulPhrases[0] : foulPhrases[-zone];
        PBP_SayPhrase(p);
        return end(0);
    }
    PBP_QueueClip(PBP_ContactClip(contactClass, zone, fast, gameValue));
    return end(0);
}

int Longball(int derby) {
    PBP_SayPhrase(derby ? longballDerby : longball);
    return end(0);
}

int ByDev(int code) {
    if (code < 0 || code >= 38) return end(0);
    PBP_QueueClip(PBP_CLIP_BYDEV);
    PBP_QueueClip(key(PBP_K_BYDEV, code));
    return end(0);
}
