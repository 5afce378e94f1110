// What every phrase builder shares: drawing a phrase and queueing its clip, the people's
// name clips (four banks, or a role when a name was not recorded), the batter introduction
// and the starting pitcher's remark.
#include "pbp.h"
#include "phrases.h"

#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"

#include <cstdio>
#include <cstring>

// Order matters: a pair's clips start where those of the pairs before it end. A count of 0 ends
// the table.
PBP_StarterPair PBP_starterRemarks[PBP_STARTERPAIRS + 1] = {};

int32_t PBP_PickPhrase(const PBP_Phrase &p) {
    // Without a history the depth must be 0 as well, whatever p.n holds.
    return PBP_PickVariant(p.set, p.history, p.total, p.history ? p.n : 0);
}

int32_t PBP_PhraseClip(const PBP_Phrase &p, int32_t value) {
    // An explicit list takes precedence over the key. The value is not checked, so it should come
    // from a draw on the same phrase.
    if (p.list) return p.list[value];
    return PBP_KeyFirst(p.key) + value;
}

int32_t PBP_SayPhrase(const PBP_Phrase &p) {
    const int32_t clip = PBP_PhraseClip(p, PBP_PickPhrase(p));
    PBP_QueueClip(clip);
    return clip;
}

int32_t PBP_Uniform(int32_t n) { return PBP_PickVariant(PBP_UniformSet(int(n)), nullptr, n, 0); }
int32_t PBP_Coin() { return PBP_Uniform(2); }

// Counts the sentence, queues its end marker and hands the result back unchanged, which lets a
// builder close and return in one expression.
int32_t PBP_EndSentence(int32_t result) {
    PBP_journal.spoken++;
    PBP_QueueClip(PBP_SENTENCEEND);
    return result;
}

namespace {

int decide(const PBP_Decision &d) { return PBP_PickVariant(d.records, nullptr, d.total, 0); }

void queuerole(int id, int form) {
    static constexpr PBP_KeyId lists[3] = {PBP_K_ROLEPLAIN, PBP_K_ROLEFORM1, PBP_K_ROLEFORM2};
    const int role = PBP_PersonRole(id);
    // A form or role outside the lists is passed over in silence.
    if (form < 0 || form > 2 || role < 0 || role > 9) return;
    PBP_QueueClip(PBP_KeyFirst(lists[form]) + role);
}

} // namespace

void PBP_QueueName(int id) {
    // Index 0 means that no clip exists for the name, and nothing is queued.
    if (const int32_t index = PBP_NameClipIndex(id)) PBP_QueueClip(PBP_NAME + index);
}

void PBP_QueueNameAlt(int id) {
    if (const int32_t index = PBP_NameClipIndex(id)) PBP_QueueClip(PBP_NAMEALT + index);
}

void PBP_QueueNameOrRole(int id, int variant) {
    // Variant 0 leaves the choice to a draw, which gives the role one time in three. Any other
    // variant asks for the name, and the role is used only if it has no clip.
    if (variant == 0) variant = PBP_Uniform(3);
    const int32_t index = PBP_NameClipIndex(id);
    if (index && variant != 0)
        PBP_QueueClip(PBP_NAME + index);
    else
        queuerole(id, 0);
}

void PBP_QueuePlayName(int id, int form, int variant) {
    // Form 0 draws form 1 or 2 before anything else, so the role fallback uses the same form as
    // the name would. Variant 0 then gives the role one time in five.
    if (form == 0) form = 1 + PBP_Uniform(2);
    if (variant == 0) variant = PBP_Uniform(5);
    const int32_t index = PBP_NameClipIndex(id);
    if (index && variant != 0) {
        if (form == 1) PBP_QueueClip(PBP_PLAYNAME1 + index);
        if (form == 2) PBP_QueueClip(PBP_PLAYNAME2 + index);
        return;
    }
    queuerole(id, form);
}

// ---- The starting pitcher's remark ---------------------------------------------------------

int PBP_LoadStarterRemarks() {
    // Clearing first means that a failed load leaves an empty table, and every starter then gets a
    // general remark.
    std::memset(PBP_starterRemarks, 0, sizeof PBP_starterRemarks);
    const char *path = INSTALL_PbypPath("zpbypstr.dat");
    auto *block = static_cast<uint8_t *>(loadfilequiet(path, 0));
    if (!block) return 0;
    // The pairs are read into a local copy and moved over only after the whole block is accepted,
    // so a bad file cannot leave a half-filled table.
    PBP_StarterPair pairs[PBP_STARTERPAIRS + 1];
    int32_t n = 0;
    const char *why = PBP_ReadStarterPairs(block, memblocksize(block), pairs, &n);
    releasememadr(block);
    if (why) {
        std::fprintf(stderr,
                     "PBP_Init: the starters' remark table %s %s (pair %d); no "
                     "particular remarks\n",
                     path, why, n);
        return 0;
    }
    std::memcpy(PBP_starterRemarks, pairs, sizeof pairs);
    return 1;
}

// Returns the clip only for a remark particular to this starter. The general remark also queues a
// clip but answers -1.
int32_t PBP_StarterRemark(int id, int attribute, int kind) {
    int32_t base = PBP_CLIP_STARTERBASE;
    for (int i = 0; i < PBP_STARTERPAIRS && PBP_starterRemarks[i].count; i++) {
        const PBP_StarterPair &p = PBP_starterRemarks[i];
        if (p.id == id) {
            if (decide(PBP_decision7of8)) {
                // At most ten clips are drawn from, though the base moves on by the full count.
                // With counts 4, 3 and 5, the third starter's clips begin at base + 7.
                const int32_t clip = base + PBP_Uniform(p.count > 10 ? 10 : p.count);
                PBP_QueueClip(clip);
                return clip;
            }
            // When the decision says no, the search stops and the general remark follows.
            break;
        }
        base += p.count;
    }
    const int kindclass = kind >= 1 && kind <= 3 ? kind : 0;
    // The eight general lists are four by kind, then four more when attribute is set: kind 2 with
    // the attribute is list 6.
    const PBP_KeyId key = PBP_KeyId(PBP_K_STARTER0 + (attribute ? 4 : 0) + kindclass);
    PBP_QueueClip(PBP_KeyFirst(key) + PBP_Uniform(PBP_phraseKeys[key].count));
    return -1;
}

// ---- The batter introduction ---------------------------------------------------------------

using namespace pbp_phrase;

// The hits-for-at-bats triangle: at-bats 1..14 with 0..at-bats hits.
int32_t PBP_HitsForAtBatsIndex(int atBats, int hits) {
    // Entries are grouped by hits, then ordered by at-bats. Two hits in three at-bats give 119 -
    // 13 * 14 / 2 + 1 = 29; the range runs from 0 to 118.
    return 119 - (15 - hits) * (16 - hits) / 2 + (atBats - hits);
}

// The figures are tried in a fixed order, and a failed condition or decision passes to the next.
// The batter's name or role comes after whichever remark was chosen.
int AnnounceBatter(int batter, int team, int first) {
    const int atBats = PBP_BatterAtBats(), hits = PBP_BatterHits(), runs = PBP_BatterRuns();
    const int steals = PBP_BatterSteals(), homers = PBP_BatterHomeRuns(), rbi = PBP_BatterRbi();
    PBP_QueueClip(PBP_CLIP_PAUSE);
    if (first) {
        const int32_t list = PBP_PickPhrase(introTeam);
        const int place = PBP_TeamOrderB(team);
        if (place >= 0) PBP_QueueClip(PBP_KeyFirst(PBP_KeyId(PBP_K_INTROTEAM0 + list)) + place);
    } else if (atBats >= 1 && atBats <= 14 && hits >= 0 && hits <= atBats &&
               decide(PBP_decision11of12)) {
        PBP_QueueClip(PBP_KeyFirst(PBP_K_HITSAB) + PBP_HitsForAtBatsIndex(atBats, hits));
    } else if (runs >= 1 && runs <= 3 && decide(PBP_decision11of13)) {
        PBP_QueueClip(PBP_KeyFirst(PBP_K_INTRORUNS) + runs + 3 * PBP_Coin());
    } else if (steals >= 3 && decide(PBP_decision11of15)) {
        // More than five steals have no clip, but the branch is already taken, so only the name
        // follows.
        if (steals <= 5) PBP_QueueClip(PBP_KeyFirst(PBP_K_INTROSTEALS) + steals - 3);
    } else if (homers >= 1 && decide(PBP_decision11of13)) {
        PBP_QueueClip(PBP_KeyFirst(PBP_K_INTROHOMERS) +
                      (homers <= 3 ? homers + 3 * PBP_Coin() : 7));
    } else if (rbi >= 1 && decide(PBP_decision11of12)) {
        // One to ten runs batted in have a clip each, 11 to 14 share entry 10, and 15 or more use
        // entry 11.
        PBP_QueueClip(PBP_KeyFirst(PBP_K_INTRORBI) + (rbi <= 10 ? rbi - 1 : rbi <= 14 ? 10 : 11));
    } else {
        PBP_SayPhrase(introGeneric);
    }
    PBP_QueueNameOrRole(batter, 1);
    return PBP_EndSentence(0);
}
