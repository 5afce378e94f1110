// The speech clip queue and its feeder, the speech clock and the transcript.
//
// Builders queue sentences (runs of clips closed by -1); a sentence that arrives while
// others wait is kept only when it outranks them all and the clip last handed over. The
// feeder hands one whole sentence a tick to the audio stream once the speech before it
// has played. "Played" is the speech clock's answer: the game ticks of every clip handed
// over, counted down one a tick, so that what the game reads of speech never depends on
// the audio device, the frame length or the output latency.
#include "pbp.h"

#include "audio.h"
#include "fe.h"
#include "gamestate.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

PBP_ClipQueue PBP_queue{};
int16_t PBP_clipTicks[PBP_LASTCLIP + 1];
int32_t PBP_queueBusy = 0;

namespace {

FILE *transcript = nullptr;
struct SPOKEN {
    std::string voice, text;
};
std::map<int32_t, SPOKEN> transcriptLines; // the bank's list, read while a sink is set

bool headless() { return GAME_state[GAME_HEADLESS] != 0; }
// A game without presentation runs the engine only for a transcript.
bool presentationgate() { return !headless() || transcript != nullptr; }
bool loaded() { return PBP_queue.offsets != nullptr; }
bool empty() { return PBP_queue.readIndex == PBP_queue.writeIndex; }
int32_t nextslot(int32_t i) { return (i + 1) % PBP_QUEUESLOTS; }
int32_t prevslot(int32_t i) { return (i + PBP_QUEUESLOTS - 1) % PBP_QUEUESLOTS; }

void setcaption(char *to, const char *from) {
    std::strncpy(to, from ? from : "", PBP_CAPTIONSIZE - 1);
    to[PBP_CAPTIONSIZE - 1] = 0;
}

void restartsentence() {
    PBP_queue.currentSituation = PBP_TOPSITUATION;
    PBP_queue.currentCaption[0] = 0;
}

// The first slot of the sentence whose last slot is before `end`: walking back from the
// slot before it towards the read index until a sentence end.
int32_t sentencestart(int32_t end) {
    int32_t i = prevslot(end);
    while (i != PBP_queue.readIndex) {
        const int32_t before = prevslot(i);
        if (PBP_queue.value[before] == PBP_SENTENCEEND) break;
        i = before;
    }
    return i;
}

void updatebusy() { PBP_queueBusy = !headless() && (!empty() || PBP_queue.clock > 0) ? 1 : 0; }

void freetable() {
    if (PBP_queue.offsets) releasememadr(const_cast<uint8_t *>(PBP_queue.offsets));
    PBP_queue.offsets = nullptr;
}

// The clip's length from its span: up to the next clip's offset, or to the bank's end.
void measureclips(const uint8_t *table, int32_t banksize) {
    std::vector<int32_t> starts;
    starts.reserve(PBP_LASTCLIP + 2);
    for (int32_t c = 0; c <= PBP_LASTCLIP; c++) starts.push_back(PBP_TableOffset(table, c));
    starts.push_back(banksize);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (int32_t c = 0; c <= PBP_LASTCLIP; c++) {
        const int32_t at = PBP_TableOffset(table, c);
        const auto next = std::upper_bound(starts.begin(), starts.end(), at);
        const int32_t span = next == starts.end() ? 0 : *next - at;
        PBP_clipTicks[c] = static_cast<int16_t>(std::min<int32_t>(PBP_TicksForSpan(span), 32767));
    }
}

// The offset table and the bank it points into: refused, with a message, when the table is
// short or points past the bank.
const uint8_t *loadtable() {
    char bank[INSTALL_RESULTSIZE];
    std::snprintf(bank, sizeof bank, "%s", INSTALL_PbypPath("zpbypdat.big"));
    const int32_t banksize = getfilesize(bank);
    auto *table = static_cast<uint8_t *>(loadfilequiet(INSTALL_PbypPath("zpbypdat.off"), 0));
    if (!table) {
        std::fprintf(stderr, "PBP_Init: no clip offset table zpbypdat.off; commentary off\n");
        return nullptr;
    }
    int32_t bad = -1;
    if (const char *why = PBP_CheckOffsetTable(table, memblocksize(table), banksize, &bad)) {
        std::fprintf(stderr, "PBP_Init: the clip offset table zpbypdat.off %s", why);
        if (bad >= 0) std::fprintf(stderr, " (clip %d)", bad);
        std::fprintf(stderr, "; commentary off\n");
        releasememadr(table);
        return nullptr;
    }
    measureclips(table, banksize);
    return table;
}

// The bank's list of clips (number, voice, ticks, text), for the transcript.
void loadtranscriptlines() {
    transcriptLines.clear();
    const char *path = INSTALL_PbypPath("zpbypdat.txt");
    auto *block = static_cast<char *>(loadfilequiet(path, 0));
    if (!block) {
        std::fprintf(stderr, "PBP_Init: no clip list %s for the transcript\n", path);
        return;
    }
    const std::string text(block, static_cast<size_t>(memblocksize(block)));
    releasememadr(block);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        char voice[64];
        int number = 0, ticks = 0, used = 0;
        if (std::sscanf(line.c_str(), "%d %63s %d %n", &number, voice, &ticks, &used) < 3) continue;
        transcriptLines[number] = {voice, line.substr(static_cast<size_t>(used))};
    }
}

void printsentence(int32_t from, int32_t end) {
    std::fprintf(transcript, "tick %d situation %d caption \"%s\"\n", PBP_queue.ticks,
                 PBP_queue.situation[from], PBP_queue.caption[from]);
    for (int32_t i = from; i != end; i = nextslot(i)) {
        const int32_t clip = PBP_queue.clip[i];
        const auto it = transcriptLines.find(clip);
        if (it == transcriptLines.end())
            std::fprintf(transcript, "  %5d ? ?\n", clip);
        else
            std::fprintf(transcript, "  %5d %s %s\n", clip, it->second.voice.c_str(),
                         it->second.text.c_str());
    }
    std::fflush(transcript);
}

// One game tick of the feeder and the speech clock.
void feedtick() {
    PBP_ClipQueue &q = PBP_queue;
    q.ticks++;
    const bool idle = q.clock == 0;
    bool handed = false;
    // The rest of a sentence whose clip the stream refused goes on the next tick, behind
    // the clips already handed over, whatever the clock.
    if (!empty() && (idle || q.partial)) {
        int32_t end = q.readIndex;
        while (end != q.writeIndex && q.value[end] != PBP_SENTENCEEND) end = nextslot(end);
        const int32_t from = q.readIndex;
        int32_t i = from;
        for (; i != end; i = nextslot(i)) {
            // With presentation the stream takes the clip; one it refuses (its queue is
            // full) waits with the rest of its sentence for the next tick.
            if (!headless() && AUDIO_QueueSpeechClip(q.value[i]) == AUDIO_STREAMFULL) break;
            setcaption(q.playingCaption, q.caption[i]);
            q.playingSituation = q.situation[i];
            q.handedOver++;
            q.clock += PBP_clipTicks[q.clip[i]];
            handed = true;
        }
        if (transcript && i != from) printsentence(from, i);
        q.readIndex = i;
        q.partial = i != end ? 1 : 0;
        if (i == end && end != q.writeIndex) q.readIndex = nextslot(end);
    }
    if (q.clock > 0) q.clock--;
    if (!idle || handed) {
        q.silence = 0;
    } else if (q.handedOver > 0) {
        q.handedOver--;
    } else if (++q.silence >= PBP_SILENCETICKS) {
        PBP_QueueClip(0);
        q.silence = 0;
    }
    updatebusy();
}

} // namespace

int32_t PBP_TicksForSpan(int32_t bytes) {
    // The bank's clips are 16,000 frames a second of 4-bit codes in 15 chunks a second,
    // each chunk carrying 20 bytes of heads: 8,300 bytes a second.
    if (bytes <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(bytes) * 60 + 8299) / 8300);
}

void PBP_SetTranscript(FILE *sink) { transcript = sink; }
FILE *PBP_GetTranscript() { return transcript; }

void PBP_Init() {
    PBP_journal.inits++;
    uint32_t seeds[6];
    for (int i = 0; i < 6; i++) seeds[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    PBP_SeedRandom(seeds);
    if (!AUDIO_streamsEnabled || !presentationgate()) return;
    PBP_ClipQueue &q = PBP_queue;
    q.readIndex = q.writeIndex = q.handedOver = q.silence = q.refusing = q.clock = q.ticks = 0;
    q.partial = 0;
    freetable();
    q.offsets = loadtable();
    PBP_LoadStarterRemarks();
    if (transcript) loadtranscriptlines();
    if (!headless()) AUDIO_Command(AUDIO_PLAYSTREAM, AUDIO_SPEECHSTREAM);
    q.playingSituation = 0;
    q.playingCaption[0] = 0;
    restartsentence();
    updatebusy();
}

void PBP_Reset() {
    if (!AUDIO_streamsEnabled) return;
    PBP_ClipQueue &q = PBP_queue;
    q.readIndex = q.writeIndex = q.handedOver = q.silence = q.refusing = q.clock = q.partial = 0;
    if (!headless()) AUDIO_FlushStream();
    q.playingSituation = 0;
    q.playingCaption[0] = 0;
    restartsentence();
    updatebusy();
}

void PBP_Shutdown() {
    PBP_journal.shutdowns++;
    if (!AUDIO_streamsEnabled || !presentationgate() || !loaded()) return;
    if (!headless()) AUDIO_Command(AUDIO_STOPSTREAM, 0);
    freetable();
    transcriptLines.clear();
    PBP_queue.clock = 0;
    updatebusy();
}

void PBP_Update(int elapsedTicks) {
    if (!headless()) AUDIO_Service();
    PBP_journal.updates++;
    if (!AUDIO_streamsEnabled || !presentationgate() || !loaded()) return;
    for (int t = 0; t < elapsedTicks; t++) feedtick();
}

void PBP_QueueClip(int32_t clip) {
    PBP_ClipQueue &q = PBP_queue;
    if (!AUDIO_streamsEnabled || !presentationgate() || !loaded() || AUDIO_announcerVolume == 0)
        return;
    int32_t value;
    if (clip == PBP_SENTENCEEND) {
        if (q.refusing) { // the rest of a sentence the full ring refused
            q.refusing = 0;
            restartsentence();
            return;
        }
        if (empty() || q.value[prevslot(q.writeIndex)] == PBP_SENTENCEEND) return;
        value = PBP_SENTENCEEND;
    } else {
        if (clip < 0 || clip > PBP_LASTCLIP || q.refusing) return;
        value = PBP_TableOffset(q.offsets, clip);
    }
    if (!PBP_SpeechIdleClock() && q.playingSituation == 23) return;

    if (nextslot(q.writeIndex) == q.readIndex) {
        // The ring is full: the sentence being built goes, and the rest of it with its end.
        if (!empty() && q.value[prevslot(q.writeIndex)] != PBP_SENTENCEEND)
            q.writeIndex = sentencestart(q.writeIndex);
        if (clip == PBP_SENTENCEEND)
            restartsentence();
        else
            q.refusing = 1;
        updatebusy();
        return;
    }
    const int32_t at = q.writeIndex;
    q.value[at] = value;
    q.clip[at] = clip;
    q.situation[at] = q.currentSituation;
    std::memcpy(q.caption[at], q.currentCaption, PBP_CAPTIONSIZE);
    q.writeIndex = nextslot(at);
    if (clip != PBP_SENTENCEEND) {
        updatebusy();
        return;
    }
    const int32_t first = sentencestart(at);
    if (first != q.readIndex) {
        int32_t highest = 0;
        for (int32_t i = q.readIndex; i != first; i = nextslot(i))
            highest = std::max(highest, q.situation[i]);
        if (!(q.currentSituation > highest && q.currentSituation > q.playingSituation))
            q.writeIndex = first;
    }
    restartsentence();
    updatebusy();
}

void PBP_SetSituation(int situation) {
    PBP_journal.lastSituation = situation;
    if (AUDIO_streamsEnabled) PBP_queue.currentSituation = situation;
}

void PBP_SetCaption(const char *caption) {
    if (AUDIO_streamsEnabled) setcaption(PBP_queue.currentCaption, caption);
}

int PBP_GetSituation() { return AUDIO_streamsEnabled ? PBP_queue.currentSituation : 0; }
int PBP_GetPlayingSituation() { return AUDIO_streamsEnabled ? PBP_queue.playingSituation : 0; }
const char *PBP_GetCaption() { return AUDIO_streamsEnabled ? PBP_queue.currentCaption : nullptr; }
const char *PBP_GetPlayingCaption() {
    return AUDIO_streamsEnabled ? PBP_queue.playingCaption : nullptr;
}

int32_t PBP_ClipOffset(int32_t clip) {
    if (!AUDIO_streamsEnabled || !loaded() || clip < 0 || clip > PBP_LASTCLIP) return -1;
    return PBP_TableOffset(PBP_queue.offsets, clip);
}

void PBP_Hold() {}
void PBP_FadeSpeech(int, int) {}

int PBP_SpeechIdleClock() { return PBP_queue.clock == 0 ? 1 : 0; }

int PBP_SpeechIdle() {
    if (headless()) return 1;
    return AUDIO_streamsEnabled && PBP_SpeechIdleClock() ? 1 : 0;
}

int32_t PBP_SpeechTime() {
    if (headless()) return -10;
    return (PBP_queue.clock * 15 + 59) / 60;
}
