// Variant picking with history, and the commentary's random numbers.
//
// Every choice the commentary makes for itself (a variant, a chance gate, a coin) draws the
// commentary's own generator, so that speaking, or not speaking, never moves the game's
// numbers. A decision whose result the game keeps takes exactly one draw of the game's
// generator, through PBP_DecisionDraw.
#include "pbp.h"

#include "random.h"

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;

uint64_t splitmix(uint64_t &s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The picker over either record kind. Entries of the history compare as the signed type
// of their width, so an empty entry (all ones) is -1 and never matches a value.
template <typename Record, typename Entry, typename Signed>
int32_t pick(const Record *set, Entry *history, int32_t total, int32_t n) {
    if (!history) {
        if (total <= 0) return set[0].first;
        int32_t r = static_cast<int32_t>(PBP_Random() % static_cast<uint32_t>(total));
        for (const Record *rec = set;; rec++) {
            const int32_t w = (rec->last - rec->first + 1) * rec->weight;
            if (r < w) return rec->first + r / rec->weight;
            r -= w;
        }
    }
    auto entry = [&](int32_t j) { return static_cast<int32_t>(static_cast<Signed>(history[j])); };
    int32_t acc = 0, sum = 0, records = 0;
    while (total > acc) {
        const Record &rec = set[records++];
        const int32_t full = (rec.last - rec.first + 1) * rec.weight;
        acc += full;
        sum += full;
        for (int32_t j = 1; j <= n; j++) {
            const int32_t v = entry(j);
            if (rec.first <= v && v <= rec.last) sum -= rec.weight;
        }
    }
    if (sum <= 0) {
        for (int32_t j = 1; j <= n; j++) history[j] = static_cast<Entry>(-1);
        history[0] = 1;
        history[1] = static_cast<Entry>(set[0].first);
        return set[0].first;
    }
    int32_t r = static_cast<int32_t>(PBP_Random() % static_cast<uint32_t>(sum));
    int32_t picked = set[0].first;
    bool done = false;
    for (int32_t k = 0; k < records && !done; k++) {
        const Record &rec = set[k];
        for (int32_t v = rec.first; v <= rec.last && !done; v++) {
            bool skip = false;
            for (int32_t j = 1; j <= n && !skip; j++) skip = entry(j) == v;
            if (skip) continue;
            r -= rec.weight;
            if (r < 0) {
                picked = v;
                done = true;
            }
        }
    }
    const int32_t s = static_cast<int32_t>(history[0]);
    if (s + 1 <= n) history[s + 1] = static_cast<Entry>(picked);
    history[0] = static_cast<Entry>(n > 0 ? (s + 1) % n : 0);
    return picked;
}

} // namespace

uint32_t PBP_Random() {
    // xorshift64*: the high half of the product.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

void PBP_SeedRandom(const uint32_t words[6]) {
    uint64_t s = 0x51A7C0DEull;
    for (int i = 0; i < 6; i++) s = splitmix(s) ^ words[i];
    state = splitmix(s);
    if (state == 0) state = 0x9E3779B97F4A7C15ull;
}

uint32_t PBP_DecisionDraw() { return randnext(); }

int32_t PBP_PickVariant(const PBP_ChoiceRecord *set, uint8_t *history, int32_t total, int32_t n) {
    return pick<PBP_ChoiceRecord, uint8_t, int8_t>(set, history, total, n);
}

int32_t PBP_PickVariantWide(const PBP_WideChoiceRecord *set, uint16_t *history, int32_t total,
                            int32_t n) {
    return pick<PBP_WideChoiceRecord, uint16_t, int16_t>(set, history, total, n);
}

void PBP_ClearHistory(uint8_t *history, int32_t n) {
    if (!history) return;
    for (int32_t j = 1; j <= n; j++) history[j] = 0xff;
    history[0] = 0;
}

void PBP_ClearHistoryWide(uint16_t *history, int32_t n) {
    if (!history) return;
    for (int32_t j = 1; j <= n; j++) history[j] = 0xffff;
    history[0] = 0;
}
