// What the booth says while the ball is in play and once the play is over: fouls and drives
// that stay in the park, catches and drops, throws, tags and the umpire's calls, rundowns
// and collisions, runs scoring and home runs; then the remarks on the play (hits, errors,
// double plays, sacrifices, steals, outs and runners, the last out, relief and injuries).
// Each entry point runs its builder and closes the sentence.
#include "pbp.h"
#include "phrases.h"

#include <cstdint>

namespace {

namespace h = pbp_history;
using namespace pbp_phrase;

// Draws by weight with no history, so earlier answers have no influence; a picked value of 0 means
// no.
int decide(const PBP_Decision &d) { return PBP_PickVariant(d.records, nullptr, d.total, 0); }
int32_t end(int32_t result) { return PBP_EndSentence(result); }
// The offset is added unchecked, so each caller must keep its value inside the key's run of clips.
int32_t key(PBP_KeyId id, int32_t value) { return PBP_KeyFirst(id) + value; }
void say(PBP_KeyId id, int32_t value) { PBP_QueueClip(key(id, value)); }

// A one-in-n chance drawn without a history.
bool chance(int n) { return PBP_Uniform(n) == 0; }

// Several remarks after the play end so: one time in 3 the tail.
void tail() {
    if (chance(3)) say(PBP_K_TAIL, 0);
}

// A team's clip of a list by order A, nothing for a team outside the orders.
void sayteam(PBP_KeyId list, int team) {
    const int place = PBP_TeamOrderA(team);
    if (place >= 0) say(list, place);
}

} // namespace

// ---- During the play ---------------------------------------------------------------------------

int FoulBall(int kind) {
    // Any other kind adds no words, but the sentence is still closed.
    if (kind == 0)
        PBP_SayPhrase(foulLanded);
    else if (kind == 1)
        PBP_SayPhrase(foulRolled);
    else if (kind == 2)
        say(PBP_K_FAIRLINE, 0);
    return end(0);
}

int NoHomeRun(int kind) {
    if (kind == 0)
        say(PBP_K_NOHRCAUGHT, PBP_Coin());
    else if (kind == 1)
        say(PBP_K_NOHRSHORT, 0);
    else if (kind == 2)
        say(PBP_K_NOHRWALL, 0);
    else if (kind == 3)
        say(PBP_K_NOHRFOUL, PBP_Uniform(5));
    return end(0);
}

int DropPlayByPlay(int flag, int person, int) {
    // With the flag clear the entry is fixed and no variant is drawn.
    const int32_t entry = flag ? PBP_PickPhrase(drop) : PBP_PLAYDROP;
    say(PBP_K_PLAYLIST, entry);
    // Entries below PBP_PLAYNAMED are the ones completed by a player's name, so the order of the
    // play list matters: an entry moved across that bound would gain or lose its name.
    if (entry < PBP_PLAYNAMED) PBP_QueuePlayName(person, 2, 0);
    return end(0);
}

int CatchPlayByPlay(int flag, int kind, int person) {
    // Entry 0 stands when the flag is set, and also for a kind outside -2..1; no variant is drawn
    // in either case.
    int32_t entry = 0;
    if (!flag) {
        if (kind == 1)
            entry = PBP_PickPhrase(catchFly);
        else if (kind == 0)
            entry = PBP_PickPhrase(catchLiner);
        else if (kind == -1)
            entry = PBP_PickPhrase(catchInfield);
        else if (kind == -2)
            entry = PBP_PickPhrase(catchRunning);
    }
    say(PBP_K_PLAYLIST, entry);
    if (entry < PBP_PLAYNAMED) {
        if (flag)
            PBP_QueuePlayName(person, 2, 1);
        else
            PBP_QueuePlayName(person, kind == 0 ? 2 : 1, 0);
    }
    return end(0);
}

int PlayOutfieldFlyRoutine() { return PBP_SayPhrase(flyRoutine), end(0); }
int PlayOutfieldLineDriveDiving() { return PBP_SayPhrase(linerDiving), end(0); }
int PlayLineDriveOut() { return PBP_SayPhrase(linerOut), end(0); }

// The remark on the kind of a ground out (also an entry point of its own).
static void groundkind(int kind) {
    // The test keeps the index inside the table. After PlayGroundOut a kind outside 0..3 leaves
    // the sentence ending on its pause.
    if (kind >= 0 && kind <= 3) PBP_SayPhrase(groundKinds[kind]);
}

int PlayGroundOut(int kind) {
    PBP_SayPhrase(groundOut);
    PBP_QueueClip(PBP_CLIP_PAUSE);
    groundkind(kind);
    return end(0);
}

int PBP_GroundOutKind(int kind) {
    groundkind(kind);
    return end(0);
}

int ThrowPlayByPlay(int base) {
    // A base outside 0..4 still gets a call, the general clip, so a throw is not passed over in
    // silence.
    if (base >= 0 && base <= 4)
        PBP_SayPhrase(throws[base]);
    else
        say(PBP_K_THROW, 0);
    return end(0);
}

int TagPlayByPlay(int kind, int, int person, int code) {
    int32_t entry;
    // Kind 1 with a code of 0 fails this test and ends up in the tagOther list, together with the
    // kinds that have no case of their own.
    if (kind == 1 && code)
        entry = PBP_PickPhrase(code == 1 ? tagCode1 : tagCode);
    else if (kind == 0)
        entry = decide(PBP_decision5of8) ? PBP_TAGFORCE : PBP_TAGFORCEALT;
    else if (kind == 2)
        entry = PBP_TAGKIND2;
    else
        entry = PBP_PickPhrase(tagOther);
    say(PBP_K_TAG, entry);
    // As in the play list, the entries that need a name come before a bound, here PBP_TAGNAMED.
    if (entry < PBP_TAGNAMED) PBP_QueuePlayName(person, 2, 0);
    return end(0);
}

int SafeAtBase(int base) {
    if (base >= 0 && base <= 3) PBP_SayPhrase(safe[base]);
    return end(0);
}

int InARundownComment() { return PBP_SayPhrase(rundown), end(0); }

int PickoffSuccessfulComment(int base) {
    // Base 3 and anything above it take the phrase for third; lower values share the other one.
    PBP_SayPhrase(base < 3 ? pickoffOut : pickoffOutThird);
    return end(0);
}

int PlayCollisionComment(int kind) {
    PBP_SayPhrase(collision);
    // Kind 1 adds its second remark on a coin, while kind 2 always adds one, at offset 7 or 8 of
    // the clips.
    if (kind == 1 && PBP_Coin())
        PBP_SayPhrase(collisionAfter);
    else if (kind == 2)
        say(PBP_K_COLLISIONAFTER, 7 + PBP_Coin());
    return end(0);
}

int RunnerScores(int runs) {
    // The coin is drawn only for more than one run, so a single run always takes scoresOne and
    // several take scoresMany half the time.
    PBP_SayPhrase(runs > 1 && PBP_Coin() ? scoresMany : scoresOne);
    return end(0);
}

int Homerun(int slam, int team, int flag) {
    // The slam outranks the flag, and the flag outranks the team's call. In that last case a team
    // outside the orders leaves the call without words.
    if (slam)
        PBP_SayPhrase(grandSlam);
    else if (flag)
        PBP_SayPhrase(homerCall);
    else
        sayteam(PBP_Coin() ? PBP_K_HOMERTEAMB : PBP_K_HOMERTEAMA, team);
    return end(0);
}

// The home-run state passes the distance in feet to where the ball comes down and flag B
// set for a ball hit in the air (clear for a line drive): a ball that dropped in just beyond
// the wall takes the dropped-in list, a liner the line-drive one; one still carrying takes
// the far list past 400 feet.
int PlayHomerComment(int kind, int flagA, int value, int flagB) {
    kind = int8_t(kind); // the carry comes as a byte: 255 is "not over the wall"
    // This flag overrides the carry altogether. Below it, a kind other than -1, 0 or 1 says
    // nothing.
    if (flagA)
        PBP_SayPhrase(homerHome);
    else if (kind == -1)
        PBP_SayPhrase(homerShort);
    else if (kind == 0)
        PBP_SayPhrase(flagB ? homerKind0A : homerKind0B);
    else if (kind == 1)
        PBP_SayPhrase(flagB && value > 400 ? homerFar : homerLong);
    return end(0);
}

// ---- After the play ----------------------------------------------------------------------------

int PlayBuntComment(int kind) {
    if (kind == 1)
        PBP_QueueClip(PBP_CLIP_PAUSE);
    else if (kind == 2)
        PBP_SayPhrase(buntSqueeze);
    else
        say(PBP_K_BUNTPLAIN, 0);
    return end(0);
}

int PlayErrorComment(int errors, int person, int flag) {
    int32_t entry;
    if (errors > 1)
        entry = 11 + PBP_Coin();
    else
        entry = PBP_PickPhrase(flag ? errorFlag : errorPlain);
    say(PBP_K_ERROR, entry);
    if (entry < PBP_ERRORNAMED) PBP_QueuePlayName(person, 1, 0);
    return end(0);
}

int PlayDoublePlay(int flag) {
    if (flag)
        say(PBP_K_DPFIXED, 5); // 1907
    else
        say(PBP_K_DPFIXED, decide(PBP_decision3of5) ? 0 : 4); // 1902 or 1906
    return end(0);
}

int PBP_ThreeOutPlay() {
    PBP_SayPhrase(threeOut);
    PBP_SayPhrase(threeOutTail);
    return end(0);
}

int PBP_DoublePlayWithOuts(int outs, int flag, int kind, int, int, int flag2, int flag3) {
    // The order of the tests is the priority: the rare list first, then the flag, the kind and
    // flag2, with the general lists for whatever is left.
    if (flag3)
        PBP_SayPhrase(dpRare);
    else if (flag)
        say(PBP_K_DPGROUND, (outs < 3 ? 0 : 2) + PBP_Coin());
    else if (kind == 3)
        say(PBP_K_DPKIND, 0);
    else if (kind == 4 && outs < 3)
        say(PBP_K_DPKIND, 1);
    else if (flag2)
        say(PBP_K_DPTHIRD, 0);
    else
        PBP_SayPhrase(outs < 3 ? dpFew : dpThree);
    return end(0);
}

int DoublePlay() { return PBP_SayPhrase(dpOther), end(0); }

int PlayHitComment(int flagA, int batter, int, int team, int hitKind, int runsHome, int) {
    // The kind is in the low four bits; the higher ones are dropped before any comparison.
    int kind = hitKind & 15;
    // A hit of kind 0 that brings runs home is said as a single.
    if (kind == 0 && runsHome > 0) kind = 1;
    // A hit that scores nobody: half the time a plain single, otherwise perhaps the team's hit
    // count, and failing that the second list of singles.
    if (kind <= 1 && runsHome <= 0) {
        if (PBP_Coin()) {
            const int32_t v = PBP_PickPhrase(hitSingle);
            say(PBP_K_HITSINGLE, v);
            // Variants 0 to 4 of this list are followed by the batter's name; in the other list of
            // singles the bound is 2.
            if (v <= 4) PBP_QueuePlayName(batter, 1, 1);
            return end(0);
        }
        // One is added to the team's hits before the count is called.
        const int n = PBP_TeamHits(team) + 1;
        if (n > 2 && chance(3)) {
            // Counts start at three, so n = 5 takes offset 2 and n = 12 offset 9; from 13 on every
            // count shares offset 10.
            say(PBP_K_HITTEAMCOUNT, n >= 13 ? 10 : n - 3);
            sayteam(PBP_K_HITTEAM, team);
            return end(0);
        }
        const int32_t v = PBP_PickPhrase(hitSingleOther);
        say(PBP_K_HITSINGLEOTHER, v);
        if (v <= 2) PBP_QueuePlayName(batter, 1, 1);
        return end(0);
    }
    if (kind <= 3 && runsHome > 0) {
        const int v = PBP_Uniform(4);
        // Kind is 1 to 3 here, since a scoring hit of kind 0 was raised to 1 above. Each kind has
        // a row of four clips: kind 2 with v = 3 gives offset 7.
        say(PBP_K_HITRUNS, (kind - 1) * 4 + v);
        if (v == 0) PBP_QueuePlayName(batter, 2, 1);
        return end(0);
    }
    if (kind == 2 || kind == 3) {
        // A double without flagA has one fixed clip and no name.
        if (kind == 2 && !flagA) {
            say(PBP_K_DOUBLEPLAIN, 0);
            return end(0);
        }
        const PBP_Phrase &p = kind == 2 ? hitDouble : hitTriple;
        const int32_t v = PBP_PickPhrase(p);
        // The pick and the queueing are kept apart so that the variant number is at hand for the
        // name test below.
        PBP_QueueClip(PBP_PhraseClip(p, v));
        if (v <= 2) PBP_QueuePlayName(batter, 2, 1);
        return end(0);
    }
    // What remains is kind 4 and above, told as a home run. The value chosen for f also settles
    // below whether the team is named.
    int32_t f;
    if (flagA) {
        f = 3;
    } else if (runsHome == 4) {
        // Offset 4 is followed by the team, as it is below 20; offset 45 is not.
        f = PBP_Coin() ? 4 : 45;
    } else if ((runsHome == 2 || runsHome == 3) && !decide(PBP_decision1of4)) {
        // Two or three runs do not always come here: when the draw says yes, control falls to the
        // team's count of homers or the general list.
        f = PBP_PickPhrase(runsHome == 2 ? homerPair38 : homerPair40);
    } else {
        const int homers = PBP_TeamHomeRunsToday(team);
        // One to eleven homers map to offsets 5 to 15, so 3 gives 7; from twelve on a coin picks
        // 18 or 19. All are below 20, so the team's name follows.
        if (homers >= 1 && chance(3))
            f = homers <= 11 ? homers + 4 : 18 + PBP_Coin();
        else
            f = PBP_PickPhrase(homerThree);
    }
    say(PBP_K_HITHOMER, f);
    if (f < 20) sayteam(PBP_K_HITTEAM, team);
    return end(0);
}

int PlaySingleOffensive(int value, int kind) {
    // Two times in five the general list is used whatever the value. Otherwise a value outside
    // 1..3 adds nothing before the kind is looked at.
    if (PBP_Uniform(5) < 2)
        PBP_SayPhrase(singleGeneral);
    else if (value >= 1 && value <= 3)
        PBP_SayPhrase(singleValue[value - 1]);
    if (kind >= 1 && kind <= 4) {
        // The pause is queued before the coin of kind 1, so that kind may end on the pause alone.
        PBP_QueueClip(PBP_CLIP_PAUSE);
        if (kind == 1) {
            if (PBP_Coin()) PBP_SayPhrase(singleKind1);
        } else {
            PBP_SayPhrase(kind == 3 ? singleKind3 : singleKind24);
        }
    }
    return end(0);
}

int PlayDoubleComment(int flag1, int flag2, int flag3) {
    if (flag2) {
        // With flag1 set the first list is certain and no chance is drawn; without it that list
        // comes up one time in three.
        PBP_SayPhrase(flag1 || chance(3) ? doubleErrorA : doubleErrorB);
    } else {
        // With neither flag1 nor flag2 the function leaves before the tail, so no closing remark
        // hangs on an empty sentence.
        if (!flag1) return end(0);
        if (flag3 || PBP_Uniform(3) < 2)
            PBP_SayPhrase(doubleClean);
        else
            PBP_SayPhrase(doubleOther);
    }
    tail();
    return end(0);
}

int PlayTripleComment(int flag1, int flag2) {
    // With flag1 set and flag2 clear there is no remark at all.
    if (!flag1)
        PBP_SayPhrase(triple);
    else if (flag2)
        PBP_SayPhrase(tripleBoth);
    return end(0);
}

int GoodHittingComment(int flag) {
    PBP_SayPhrase(flag ? goodHitFlag : goodHit);
    tail();
    return end(0);
}

int GoodPlayExecutionComment(int flag) {
    PBP_SayPhrase(flag ? execFlag : exec);
    return end(0);
}

int PostPlayHitNRun(int a, int b) {
    if (a == 0) return end(0);
    int32_t v = PBP_PickPhrase(hitNRunAfter);
    // With b set, entry 12 is drawn again once and the second result stands; there is no loop that
    // could keep drawing.
    if (b && v == 12) v = PBP_PickPhrase(hitNRunAfter);
    // Entry 4 is likewise replaced when a is below 2, and the new draw has to pass the test for
    // entry 12 again.
    if (a < 2 && v == 4) {
        v = PBP_PickPhrase(hitNRunAfter);
        if (b && v == 12) v = PBP_PickPhrase(hitNRunAfter);
    }
    say(PBP_K_HITNRUNAFTER, v);
    tail();
    return end(0);
}

int PostPlaySacFlyNoScore(int a) {
    if (a == 0) return end(0);
    int32_t v = PBP_PickPhrase(sacFlyNoScore);
    // When a is 1, entry 1 gets a single redraw, in the same way as in PostPlayHitNRun.
    if (a <= 1 && v == 1) v = PBP_PickPhrase(sacFlyNoScore);
    say(PBP_K_SACFLYNOSCORE, v);
    tail();
    return end(0);
}

int PostPlaySacFlyScore(int flag) {
    PBP_SayPhrase(flag ? sacFlyScoreOut : sacFlyScore);
    return end(0);
}

int PostPlayBunt4Hit() { return PBP_SayPhrase(bunt4hitAfter), end(0); }

int PostPlaySacBunt(int a, int b, int kind, int c, int d) {
    // a takes precedence over everything else; with both a and b clear nothing is said.
    if (a) {
        PBP_SayPhrase(sacBuntRunner);
    } else if (b) {
        if (c) {
            PBP_SayPhrase(d ? sacBuntTwo : sacBuntTwoB);
        } else if (kind != 0 && PBP_Coin()) {
            // A nonzero kind outside 1..4 that wins the coin says nothing, since the general list
            // belongs to the other branch.
            if (kind == 1)
                PBP_SayPhrase(sacBuntKind1);
            else if (kind == 2)
                PBP_SayPhrase(sacBuntKind2);
            else if (kind == 3)
                say(PBP_K_SACBUNTKIND3, 0);
            else if (kind == 4)
                PBP_SayPhrase(sacBuntKind4);
        } else {
            PBP_SayPhrase(sacBuntGeneral);
        }
    }
    return end(0);
}

int StealColor(int kind, int runner, int countA, int countB, int v5, int v6, int v7, int v8) {
    // The kind's parity chooses the count: even kinds use countA, held to 0..4, and odd kinds
    // countB, held to 0..3. Kind 3 with a countB of 7 therefore says offset 3.
    if (kind % 2 == 0) {
        say(PBP_K_STEALCOUNTA, countA < 0 ? 0 : countA > 4 ? 4 : countA);
        PBP_QueuePlayName(runner, 2, 0);
    } else {
        say(PBP_K_STEALCOUNTB, countB < 0 ? 0 : countB > 3 ? 3 : countB);
        PBP_QueuePlayName(runner, 1, 0);
    }
    if (kind == 0) {
        // the coin is drawn only once the fifth value has been looked at
        if (v5 >= 3 && PBP_Coin() && v6 > 3 && v7 != 0)
            PBP_SayPhrase(stealKind0A);
        else
            PBP_SayPhrase(stealKind0);
    } else if (kind == 1) {
        // Both conditions are needed: a positive tilt and a zero v8. Otherwise a pause takes the
        // phrase's place.
        if (PBP_GameTilt() > 0 && v8 == 0)
            PBP_SayPhrase(stealKind1);
        else
            PBP_QueueClip(PBP_CLIP_PAUSE);
    } else if (kind == 3) {
        PBP_SayPhrase(stealKind3);
    } else {
        PBP_QueueClip(PBP_CLIP_PAUSE);
    }
    return end(0);
}

int PlayOutsAndRunners(int outs, int first, int second, int third) {
    if (outs >= 3) {
        // Offset 21 lies just past the three rows of seven used for 0, 1 and 2 outs.
        say(PBP_K_OUTSRUNNERS, 21); // 1896
        return end(0);
    }
    if (outs < 0) outs = 0;
    const bool all = first && second && third;
    // The chance is drawn last, once there are fewer than two outs, a runner on third and the
    // bases not loaded. One time in four this remark replaces the table below.
    if (outs < 2 && third && !all && chance(4)) {
        say(PBP_K_OUTSTHIRD, PBP_Coin());
        return end(0);
    }
    int column;
    // The column is by the number of runners, 0 to 3 for none, one, two and loaded, but two
    // runners may on a coin take 4, 5 or 6, which tell the pairs apart.
    const int count = (first ? 1 : 0) + (second ? 1 : 0) + (third ? 1 : 0);
    if (count == 0)
        column = 0;
    else if (count == 1)
        column = 1;
    else if (all)
        column = 3;
    else
        column = PBP_Coin() ? 2 : (first && second ? 4 : first ? 5 : 6);
    // One out with runners on first and third gives 7 + 2 = 9 or 7 + 5 = 12. Outs are 0 to 2 by
    // now, so the offset stays at 20 or below.
    say(PBP_K_OUTSRUNNERS, 7 * outs + column);
    return end(0);
}

int PlayLastOutComment(int a, int b, int c, int d, int e, int f) {
    // The tests run from the fullest combination to the emptiest, and the order matters: c tested
    // before the pairs would hide them. f overrides them all.
    if (f) {
        PBP_SayPhrase(lastOutF);
    } else if (a && b && c) {
        PBP_SayPhrase(lastOutLoaded);
    } else if (b && c) {
        say(PBP_K_LASTOUTBC, 0);
    } else if ((a && b) || (a && c)) {
        PBP_SayPhrase(lastOutTwo);
    } else if (c) {
        PBP_SayPhrase(lastOutC);
    } else if (b) {
        PBP_SayPhrase(lastOutB);
    } else if (a) {
        say(PBP_K_LASTOUTA, 0);
    } else if (d && PBP_Uniform(100) < 50) {
        say(PBP_K_LASTOUTCLEAN, 0);
    } else {
        // Reached with a, b and c all clear, when d is clear too or its even chance fails.
        PBP_SayPhrase(e ? lastOutE : lastOutNone);
    }
    return end(0);
}

int SuggestRelief() {
    PBP_QueueClip(PBP_CLIP_PAUSE);
    // Two times in three the first list is used, with a pause on either side of the remark.
    PBP_SayPhrase(PBP_Uniform(3) < 2 ? relief : reliefShort);
    PBP_QueueClip(PBP_CLIP_PAUSE);
    return end(0);
}

int PBP_InjuryOnPlay(int who) {
    // Even a known player index gives way to the general clips one time in three; an index outside
    // 0..4 goes there without that draw.
    if (who >= 0 && who <= 4 && PBP_Uniform(3) < 2)
        say(PBP_K_INJURY, who);
    else
        say(PBP_K_INJURYGENERAL, PBP_Coin());
    return end(0);
}
