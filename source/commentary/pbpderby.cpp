// The Home Run Derby's booth (the welcome, each hitter, his figures, the drives that stay in
// and the home runs with their distances) and the weather and crowd remarks that fill the
// pauses of games and of the derby.
#include "pbp.h"
#include "phrases.h"

namespace {

using namespace pbp_phrase;

int32_t end(int32_t result) { return PBP_EndSentence(result); }
void say(PBP_KeyId id, int32_t value) { PBP_QueueClip(PBP_KeyFirst(id) + value); }
void pause() { PBP_QueueClip(PBP_CLIP_PAUSE); }
bool chance(int n) { return PBP_Uniform(n) == 0; }

} // namespace

// The weather remark: bit 1 of the weather bits a day game, bit 0 an overcast sky.
void PBP_WeatherRemark(int windy, int weather) {
    if (weather & 2) {
        if (weather & 1)
            PBP_SayPhrase(windy ? weatherGreyWind : weatherGrey);
        else
            PBP_SayPhrase(windy ? weatherSunWind : weatherSun);
    } else {
        PBP_SayPhrase(windy ? weatherNightWind : weatherNight);
    }
}

namespace {

// The crowd remark: kind 1 the index's team and a remark, kinds 3 and 7 one of the index's
// two clips and another remark; an index outside the team lists says no team.
void crowdremark(int index, int kind) {
    const int place = index == -1 ? -1 : PBP_TeamOrderA(index);
    if (kind == 1) {
        if (place >= 0) say(PBP_K_CROWDTEAM, place);
        PBP_SayPhrase(crowdKind1);
    } else if (kind == 3 || kind == 7) {
        if (place >= 0) say(PBP_Coin() ? PBP_K_CROWDTEAMB : PBP_K_CROWDTEAMA, place);
        PBP_SayPhrase(crowdKind3);
    }
}

// The distance call of a derby home run: the band's clip, none for 401..408 feet; a drive
// of 620 feet or more is called as the longest band.
int32_t distanceclip(int feet) {
    static constexpr int bands[] = {409, 459, 484, 509, 523, 539, 549, 559, 608};
    int32_t clip = -1;
    for (int b = 0; b < 9; b++)
        if (feet >= bands[b]) clip = b;
    return clip;
}

} // namespace

int WeatherComment(int windy, int weather) {
    pause();
    PBP_WeatherRemark(windy, weather);
    pause();
    return end(0);
}

int StadiumCrowdComment(int index, int kind) {
    pause();
    crowdremark(index, kind);
    pause();
    return end(0);
}

int DerbyIntroPlay(int kind) {
    say(PBP_K_DERBYWELCOME, 0);
    PBP_SayPhrase(kind == 1 ? derbyIntro1 : kind == 2 ? derbyIntro2 : derbyIntro);
    pause();
    PBP_SayPhrase(derbyIntroTail);
    pause();
    return end(0);
}

int AnnounceDerbyBatter(int batter, int flag, int other) {
    if (flag)
        say(PBP_K_DERBYFIRST, PBP_Uniform(3));
    else
        PBP_SayPhrase(derbyBatter);
    PBP_QueueNameOrRole(batter, 1);
    if (other && other != batter) {
        pause();
        PBP_SayPhrase(derbyOnDeck);
        PBP_QueueNameOrRole(other, 1);
    }
    return end(0);
}

int DerbyStats(int batter, int homers, int attempts, int lastHomers, int lastAttempts) {
    if (attempts == 0 || (homers == lastHomers && attempts == lastAttempts)) {
        pause();
        return end(0);
    }
    // One draw of the game's generator decides: its low bit is the coin, the next two bits
    // the one-in-four, so what the derby keeps never rests on the commentary's numbers.
    const uint32_t r = PBP_DecisionDraw();
    if (!(r & 1)) return end(0);
    pause();
    if ((homers >= 10 && attempts - homers < 2) || (homers > 25 && (r >> 1) % 4 == 0)) {
        say(PBP_K_DERBYSTATSHOT, 0);
        return end(1);
    }
    if (attempts < 3 && (homers == 1 || homers == 2) && PBP_Coin()) {
        if (homers == 1) {
            say(PBP_K_DERBYSTATSONE, 0);
            PBP_QueuePlayName(batter, 0, 1);
        } else if (PBP_Coin()) {
            say(PBP_K_DERBYSTATSTWO, 0);
        } else {
            say(PBP_K_DERBYSTATSONE, 1);
            PBP_QueuePlayName(batter, 0, 1);
        }
        return end(1);
    }
    if (homers > 14 || attempts > 14 || homers < 0 || homers > attempts) return end(0);
    say(PBP_K_HITSAB, PBP_HitsForAtBatsIndex(attempts, homers));
    return end(1);
}

int DerbyHitNothingSpecial(int, int kind, int windy, int weather, int crowd, int flag) {
    if (PBP_Uniform(3) < 2) return end(0);
    if (kind >= 0 && kind <= 2) {
        say(PBP_K_DERBYPLAIN, kind == 0 ? 1 : kind == 1 ? 0 : 2); // 7239, 7238, 7240
    } else if (chance(10)) {
        if (PBP_Coin())
            crowdremark(-1, crowd);
        else
            PBP_WeatherRemark(windy, weather);
    } else if (chance(10)) {
        PBP_SayPhrase(derbyColourA);
    } else if (flag && PBP_Coin()) {
        PBP_SayPhrase(derbyColourB);
    }
    return end(0);
}

int HomeRunDerbyComment(int person, int distance, int best) {
    if (chance(4) && distance > 400) {
        const int32_t band = distanceclip(distance);
        if (band >= 0) say(PBP_K_DERBYDISTANCE, band);
    } else if (chance(3)) {
        PBP_SayPhrase(derbyHomerNamed);
        PBP_QueuePlayName(person, 2, 1);
    } else {
        PBP_SayPhrase(derbyHomer);
    }
    if (distance > best + 30)
        say(PBP_K_DERBYDISTANCE, 10); // 7234
    else if (distance > best)
        say(PBP_K_DERBYDISTANCE, 9); // 7233
    if (distance >= 590) PBP_SayPhrase(homerFar);
    return end(0);
}
