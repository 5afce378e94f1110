// The speech bank (see speech.h).
#include "speech.h"

#include "cdstream.h"
#include "packbank.h"
#include "packstream.h"
#include "pbp.h"
#include "phrases.h"
#include "qvdata.h"
#include "sndcodec.h"
#include "sndmix.h"
#include "stadiums.h"
#include "thread.h"

extern "C" {
#include <flite/flite.h>
#include <flite/flite_version.h>
}

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sched.h>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" {
// Flite is a C library, so these voice entry points need C linkage. Declared as C++ functions they
// would compile but not link.
cst_voice *register_cmu_us_rms(const char *);
cst_voice *register_cmu_us_slt(const char *);
cst_voice *register_cmu_us_awb(const char *);
cst_voice *register_cmu_us_kal16(const char *);
}

namespace fs = std::filesystem;

namespace {

// 16000 / 15 is 1066.67, rounded down to a whole and even number, so a full chunk's 4-bit codes
// fill exactly 533 bytes.
constexpr int32_t CHUNKFRAMES = 1066; // 15 data chunks a second at 16 kHz
constexpr int32_t CHUNKSPERSECOND = 15;
// Each clip is padded to a multiple of this, because the offset table stores a clip's position
// without its low 8 bits (see laybank). A smaller alignment would make those offsets point before
// the clip.
constexpr int32_t CLIPALIGN = 256;
// The coder's name in the cache: a change to the clip layout or to the IMA encoder changes
// it, so clips coded by an older one are never taken.
constexpr const char *CLIPCODER = "ima2";
// Eight bytes without a terminator, so it must be compared and copied with an explicit length,
// never as a C string.
constexpr char CACHEMAGIC[8] = {'Q', 'V', 'S', 'P', 'E', 'E', 'C', 'H'};

// ---- sources ---------------------------------------------------------------------------

std::string trimmed(const std::string &s) { return SPEECH_Trimmed(s); }
bool quoted(const std::string &rest, std::string &text) { return SPEECH_Quoted(rest, text); }

// Copies the template in a single pass, so a name that happened to contain braces is not expanded
// again. A brace that starts neither placeholder is copied as it stands.
std::string fill(const std::string &templ, const SPEECH_Name &n) {
    std::string out;
    // The loop header has no increment: each branch moves i past what it consumed, 7 characters
    // for {first}, 6 for {last}, else 1.
    for (size_t i = 0; i < templ.size();) {
        if (templ.compare(i, 7, "{first}") == 0) {
            out += n.first;
            i += 7;
        } else if (templ.compare(i, 6, "{last}") == 0) {
            out += n.last;
            i += 6;
        } else {
            out += templ[i++];
        }
    }
    return out;
}

// ---- synthesis -------------------------------------------------------------------------

cst_voice *voicenamed(const std::string &name) {
    // Voices are registered once and kept for the life of the process. An unknown name is stored
    // as null too, so it is answered from the map the next time. The map has no lock, so this must
    // be called from one thread at a time; the reader and coder threads below never come here.
    static std::map<std::string, cst_voice *> voices;
    static bool started = false;
    if (!started) {
        // Flite has to be initialised before the first voice is registered.
        flite_init();
        started = true;
    }
    const auto it = voices.find(name);
    if (it != voices.end()) return it->second;
    cst_voice *v = nullptr;
    if (name == "rms")
        v = register_cmu_us_rms(nullptr);
    else if (name == "slt")
        v = register_cmu_us_slt(nullptr);
    else if (name == "awb")
        v = register_cmu_us_awb(nullptr);
    else if (name == "kal16")
        v = register_cmu_us_kal16(nullptr);
    voices[name] = v;
    return v;
}

// Trims the quiet ends (keeping the pad) and sets the level: the RMS of what is left at the
// booth's loudness, held so that the peak stays below full scale.
std::vector<int16_t> shape(const SPEECH_Booth &booth, const short *in, int32_t n) {
    // The trim setting is in decibels below full scale: at -40 the threshold is 32768 * 0.01,
    // about 328, and samples no louder than that count as quiet.
    const double threshold = 32768.0 * std::pow(10.0, booth.trim / 20.0);
    int32_t first = 0, last = n - 1;
    while (first < n && std::abs(in[first]) <= threshold) first++;
    while (last > first && std::abs(in[last]) <= threshold) last--;
    // When no sample passes the threshold, first has run to n and there is nothing to level. The
    // result is then silence of the booth's pause length, for example 8000 samples for 0.5 s at 16
    // kHz.
    if (first >= n) return std::vector<int16_t>(static_cast<size_t>(booth.pause * booth.rate), 0);
    // The pad is put back around the loud part from the original samples, not from zeros, so soft
    // onsets and tails survive. The ends are held inside the input: with a pad of 320 samples and
    // speech starting at 100, the clip starts at 0.
    const auto pad = static_cast<int32_t>(booth.pad * booth.rate);
    first = std::max(0, first - pad);
    last = std::min(n - 1, last + pad);
    // The peak starts at 1, not 0, so the gain limit below never divides by zero.
    double sum = 0, peak = 1;
    for (int32_t i = first; i <= last; i++) {
        sum += static_cast<double>(in[i]) * in[i];
        peak = std::max(peak, std::fabs(static_cast<double>(in[i])));
    }
    const double rms = std::sqrt(sum / (last - first + 1));
    // The gain brings the RMS to the target level, then is cut back if the loudest sample would
    // pass 95% of full scale. With loudness -20 the target is 3276.8; an RMS of 1000 asks for a
    // gain of 3.28, but a peak of 12000 allows only 31128 / 12000, about 2.59, so the clip ends up
    // quieter than the target.
    double gain = rms > 0 ? 32768.0 * std::pow(10.0, booth.loudness / 20.0) / rms : 1.0;
    gain = std::min(gain, 0.95 * 32767.0 / peak);
    std::vector<int16_t> out(static_cast<size_t>(last - first + 1));
    for (int32_t i = first; i <= last; i++)
        out[static_cast<size_t>(i - first)] =
            static_cast<int16_t>(std::clamp(std::lround(in[i] * gain), -32768l, 32767l));
    return out;
}

// Part of every cache key: a changed setting leads to new file names, so samples shaped under the
// old one are not picked up. A new setting that alters the rendered samples has to be added here
// as well.
std::string settingskey(const SPEECH_Booth &b) {
    char s[160];
    std::snprintf(s, sizeof s, "rate %d loudness %.3f trim %.3f pad %.4f", b.rate, b.loudness,
                  b.trim, b.pad);
    return s;
}

// The 64-bit FNV-1a step, xor before multiply, with the starting state left to the caller so that
// cachename can take two different hashes of the same key.
uint64_t fnv(const std::string &s, uint64_t h) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Names an entry by everything its samples depend on: the Flite version, the voice, the settings
// and the text. The voice here is the Flite voice's name, not the role, so two roles given the
// same voice share their entries.
std::string cachename(const SPEECH_Booth &booth, const std::string &voice,
                      const std::string &text) {
    const std::string key = std::string("flite ") + FLITE_PROJECT_VERSION + "|" + voice + "|" +
                            settingskey(booth) + "|" + text;
    // Two 16-digit hashes, ".pcm" and the terminator take 37 characters.
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%016llx.pcm",
                  static_cast<unsigned long long>(fnv(key, 0xCBF29CE484222325ull)),
                  static_cast<unsigned long long>(fnv(key, 0x84222325CBF29CE4ull)));
    return name;
}

// Accepts an entry only if it is whole: the magic, a 32-bit sample count in the machine's byte
// order, that many 16-bit samples, and then the end of the file. On false, pcm may hold leftovers,
// so a caller has to fill it anew, as SPEECH_Render does.
bool readcache(const fs::path &file, std::vector<int16_t> &pcm) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    char magic[8];
    uint32_t n = 0;
    // The count is bounded before the resize, at 9,600,000 samples or ten minutes at 16 kHz, so a
    // damaged count cannot ask for a huge buffer.
    if (!f.read(magic, 8) || std::memcmp(magic, CACHEMAGIC, 8) != 0 ||
        !f.read(reinterpret_cast<char *>(&n), 4) || n > 16000u * 600u)
        return false;
    pcm.resize(n);
    if (n && !f.read(reinterpret_cast<char *>(pcm.data()), static_cast<std::streamsize>(2 * n)))
        return false;
    // Bytes after the last sample also mark the entry as bad.
    return f.peek() == std::char_traits<char>::eof();
}

// Writes a cache entry whole or not at all (a worker killed half-way leaves no entry).
bool writeentry(const fs::path &file, std::string_view bytes) {
    // The process and thread numbers keep two writers of the same entry from sharing a temporary
    // file. It lies beside the final file because a rename replaces its target in one step only
    // within one file system.
    const fs::path tmp = file.string() + "." + std::to_string(getpid()) + "." +
                         std::to_string(static_cast<long>(syscall(SYS_gettid))) + ".tmp";
    {
        // The inner block closes the stream, which flushes it, before the rename makes the file
        // visible under its real name.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

// Writes the layout that readcache checks; the two must change together, along with the magic.
bool writecache(const fs::path &file, const std::vector<int16_t> &pcm) {
    std::string bytes(CACHEMAGIC, 8);
    const auto n = static_cast<uint32_t>(pcm.size());
    bytes.append(reinterpret_cast<const char *>(&n), 4);
    bytes.append(reinterpret_cast<const char *>(pcm.data()), 2 * pcm.size());
    return writeentry(file, bytes);
}

// ---- the bank --------------------------------------------------------------------------

void putle32(std::string &s, uint32_t v) {
    // Lowest byte first, whatever the machine's order: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; i++) s += static_cast<char>(v >> (8 * i) & 0xFF);
}
uint32_t le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Appends one chunk: a four-letter tag, a length and the data. The length counts the 8 bytes of
// tag and length too, so a chunk without data says 8 and the readers can step from chunk to chunk
// by adding it.
void chunk(std::string &out, const char *tag, const std::string &data) {
    out.append(tag, 4);
    putle32(out, static_cast<uint32_t>(8 + data.size()));
    out += data;
}

// The stream header's patch: a tagged patch playing 16-bit mono IMA ADPCM from the stream
// at the booth's rate, 15 data chunks a second, written as every stream's header is (its
// sample has no data of its own: offset and length 0, or the sound library refuses it).
std::string headerpatch(int32_t rate) {
    ASTREAMFORMAT f;
    f.rate = rate;
    f.channels = 1;
    f.compression = SNDCOMP_IMA;
    f.cps = CHUNKSPERSECOND;
    return ASTREAM_Header(f);
}

// Lays out one whole clip: the SCHl header, the SCCl chunk count, the SCDl data chunks, the SCEl
// end and zero padding. A clip of 16000 frames takes 17065 / 1066 = 16 data chunks, the last with
// the 10 frames left after 15 * 1066 = 15990.
std::string clipbytes(const std::vector<int16_t> &pcm, const std::string &header) {
    std::string out;
    chunk(out, "SCHl", header);
    const auto frames = static_cast<int32_t>(pcm.size());
    const int32_t chunks = (frames + CHUNKFRAMES - 1) / CHUNKFRAMES;
    std::string count;
    putle32(count, static_cast<uint32_t>(chunks));
    chunk(out, "SCCl", count);
    // One coder is made for each clip and handed to its chunks in turn, so the chunks must be
    // coded in order, while separate clips share no state and can be coded on separate threads.
    IMACODER coder;
    for (int32_t c = 0; c < chunks; c++) {
        const int32_t from = c * CHUNKFRAMES;
        const int32_t n = std::min(CHUNKFRAMES, frames - from);
        const std::vector<uint8_t> coded = IMA_EncodeChunk(pcm.data() + from, n, 1, coder);
        std::string data;
        // The frame count leads the data. It is needed because a short last chunk cannot be told
        // by its codes alone: two frames share a byte, so an odd count leaves half a byte over.
        putle32(data, static_cast<uint32_t>(n));
        data.append(reinterpret_cast<const char *>(coded.data()), coded.size());
        chunk(out, "SCDl", data);
    }
    chunk(out, "SCEl", "");
    // Rounds the size up to the alignment: 1000 bytes grow to 1024, and 1024 stay as they are. The
    // zeros come after the end chunk, where a reader has already stopped.
    out.resize((out.size() + CLIPALIGN - 1) / CLIPALIGN * CLIPALIGN, '\0');
    return out;
}

// The frames a whole clip's data chunks hold, or -1 when it is not a whole clip.
int64_t clipframes(const std::string &clip) {
    // Size and first tag are cheap tests that turn away empty and cut-off files before the walk
    // over the chunks.
    if (clip.empty() || clip.size() % CLIPALIGN != 0 || clip.compare(0, 4, "SCHl") != 0) return -1;
    const auto *b = reinterpret_cast<const uint8_t *>(clip.data());
    int64_t frames = 0;
    for (size_t at = 0; at + 8 <= clip.size();) {
        const uint32_t length = le32(b + at + 4);
        // A length below 8 could not even cover the chunk's own head, and a length of 0 would keep
        // the walk in place forever. One that runs past the end means the clip was cut.
        if (length < 8 || at + length > clip.size()) return -1;
        // The end chunk is the only way to succeed. Running out of bytes without meeting it gives
        // -1, even when every chunk seen so far was well formed.
        if (std::memcmp(b + at, "SCEl", 4) == 0) return frames;
        if (std::memcmp(b + at, "SCDl", 4) == 0 && length >= 12) frames += le32(b + at + 8);
        at += length;
    }
    return -1;
}

// The frames a data chunk's codes hold: those it declares, as far as its codes reach.
int32_t chunkframes(const uint8_t *data, int32_t bytes) {
    // Twelve bytes come before the codes: the 4-byte frame count and 8 bytes of coder state. Each
    // further byte holds two frames, so a 20-byte chunk yields at most 16 frames even if it
    // declares 100. A count too large for a signed integer turns negative and becomes 0.
    if (bytes < 12) return 0;
    return std::max(0, std::min(static_cast<int32_t>(le32(data)), 2 * (bytes - 12)));
}

// Appends the chunk's frames to pcm, so decoding a clip's chunks in order gives its whole sound. A
// chunk without usable codes leaves pcm unchanged.
void decodechunk(const uint8_t *data, int32_t bytes, std::vector<int16_t> &pcm) {
    const int32_t n = chunkframes(data, bytes);
    if (n <= 0) return;
    const uint8_t *p = data + 4;
    // Each chunk carries its own starting predictor and step index, both signed 16-bit, lowest
    // byte first. The index is held to 0..88, the range of the IMA step table.
    int32_t predictor = static_cast<int16_t>(p[0] | p[1] << 8);
    int32_t index = std::clamp<int32_t>(static_cast<int16_t>(p[2] | p[3] << 8), 0, 88);
    const uint8_t *codes = p + 8;
    const size_t from = pcm.size();
    pcm.resize(from + static_cast<size_t>(n));
    int16_t *out = pcm.data() + from;
    for (int32_t i = 0; i < n; i++) {
        // The high half of a byte is the earlier frame: frame 0 uses the upper four bits of the
        // first byte, frame 1 the lower four.
        const int code = (i & 1) ? codes[i / 2] & 15 : codes[i / 2] >> 4;
        out[i] = static_cast<int16_t>(iSNDimastep(predictor, index, code));
    }
}

// ---- the workers -----------------------------------------------------------------------

// The header every clip of the bank starts with.
const std::string &clipheader() {
    static const std::string header = headerpatch(16000);
    return header;
}

// The cache name of a clip coded from the samples of the cache entry named pcmname.
std::string codedname(const std::string &pcmname) { return pcmname + "." + CLIPCODER; }

// A whole coded clip of the cache: the bank's header and at least a frame.
bool readcoded(const fs::path &file, std::string &clip) {
    // Opened at the end so that the position gives the file's size. A failed query returns -1,
    // which becomes an empty clip and is turned down by clipframes.
    std::ifstream f(file, std::ios::binary | std::ios::ate);
    if (!f) return false;
    clip.resize(static_cast<size_t>(std::max<std::streamoff>(f.tellg(), 0)));
    f.seekg(0);
    if (!f.read(clip.data(), static_cast<std::streamsize>(clip.size()))) return false;
    // The comparison starts at byte 8, past the first chunk's tag and length. A clip coded with
    // another stream header is refused here, and so gets made again.
    return clipframes(clip) > 0 && clip.compare(8, clipheader().size(), clipheader()) == 0;
}

// The voice field holds a role such as "pbp"; the Flite voice is looked up from the booth when the
// job is made. The cache field is a file name inside the pool's folder, not a path.
struct JOB {
    std::string voice, text, cache; // the role, its text and its samples' cache name
    bool coded = false;             // the clip coded from them is wanted in the cache too
};

// One job's cache entries: the samples (synthesised unless the cache holds them) and, when
// wanted, the clip coded from them.
bool makejob(const SPEECH_Booth &booth, const JOB &job, const fs::path &folder,
             std::string &error) {
    // The samples are stored before the clip is coded, so if the second write fails the synthesis
    // is not lost: the next run finds them and only has to code. A job whose samples are already
    // cached costs only the coding.
    std::vector<int16_t> pcm;
    if (!readcache(folder / job.cache, pcm)) {
        if (!SPEECH_Render(booth, job.voice, job.text, pcm, error)) return false;
        if (!writecache(folder / job.cache, pcm)) {
            error = "the cache could not be written";
            return false;
        }
    }
    if (job.coded && !writeentry(folder / codedname(job.cache), clipbytes(pcm, clipheader()))) {
        error = "the cache could not be written";
        return false;
    }
    return true;
}

// The counters the workers share: the next job to take, and the jobs made.
struct COUNTERS {
    // The index in next can pass the number of jobs, because each worker's last draw finds nothing
    // left; compare it with >= or <, never with ==. The made counter serves only the progress
    // message.
    std::atomic<size_t> next{0}, made{0};
};

// Makes jobs, taking the next one from the shared counter until none is left; 0 when all it
// took were made.
int work(const SPEECH_Booth &booth, const std::vector<JOB> &jobs, const fs::path &folder,
         COUNTERS &count) {
    // The atomic add gives each index to exactly one worker, whether the workers are processes or
    // the caller itself.
    for (size_t i; (i = count.next.fetch_add(1)) < jobs.size();) {
        std::string error;
        if (!makejob(booth, jobs[i], folder, error)) {
            // The message is printed here because in a forked worker the error string dies with
            // the process; the parent learns only the exit status.
            std::fprintf(stderr, "qvdata: speech: \"%s\": %s\n", jobs[i].text.c_str(),
                         error.c_str());
            count.next.store(jobs.size()); // the others stop after the clip they are making
            return 1;
        }
        count.made.fetch_add(1);
    }
    return 0;
}

// Worker processes making a list of jobs, each taking the next job when it has made one.
struct POOL {
    // The booth, jobs and folder are the pool's own copies, so a background pool does not depend
    // on the caller's variables. Each worker sees them as they stood at the fork.
    SPEECH_Booth booth;
    std::vector<JOB> jobs;
    fs::path folder;
    // Points into the shared mapping made by startpool; waitpool unmaps it. It is valid just while
    // started is true.
    COUNTERS *count = nullptr;
    std::vector<pid_t> children;
    // Set as soon as the mapping exists, even if no worker follows, so that waitpool knows there
    // is something to release.
    bool started = false;
};

// Starts workers on the jobs, the longest texts first so that the workers finish together
// whatever the voices and lengths of the clips. False when no worker could be started.
bool startpool(POOL &pool, int workers) {
    std::stable_sort(pool.jobs.begin(), pool.jobs.end(),
                     [](const JOB &a, const JOB &b) { return a.text.size() > b.text.size(); });
    // The voices are loaded once, before the workers are forked.
    for (const JOB &j : pool.jobs) voicenamed(pool.booth.voices.at(j.voice));
    // An atomic built on a lock could keep that lock outside the mapping, where each process has
    // its own copy, and the workers would no longer exclude one another.
    static_assert(std::atomic<size_t>::is_always_lock_free);
    // Ordinary memory is copied at a fork, so each worker would count for itself and make the
    // whole list. A shared anonymous mapping stays common to the parent and its children.
    void *shared =
        mmap(nullptr, sizeof(COUNTERS), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return false;
    pool.count = new (shared) COUNTERS;
    pool.started = true;
    // Both buffers are emptied before the fork, so no child starts with a copy of text the parent
    // has yet to print.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int k = 0; k < workers; k++) {
        const pid_t pid = fork();
        // The child leaves with _exit, which skips the exit handlers and static destructors
        // inherited from the parent, and it never returns into the build's code.
        if (pid == 0) _exit(work(pool.booth, pool.jobs, pool.folder, *pool.count));
        if (pid < 0) {
            pool.count->next.store(pool.jobs.size());
            break;
        }
        pool.children.push_back(pid);
    }
    return !pool.children.empty();
}

// Waits for the pool's workers; true when they made every job. With stop, the workers stop
// after the clip each is making. While they work, the clips made are counted every five
// seconds.
bool waitpool(POOL &pool, bool stop = false) {
    // A pool that was never started, or was already waited for, counts as success, so the callers
    // need not track whether there is background work.
    if (!pool.started) return true;
    // Moving the counter past the last job leaves nothing to take. No worker is killed, so each
    // finishes writing the entry it is on.
    if (stop) pool.count->next.store(pool.jobs.size());
    bool ok = !pool.children.empty();
    auto told = std::chrono::steady_clock::now();
    size_t running = pool.children.size();
    // Marks children already collected. Waiting for one a second time would return an error
    // instead of 0 and count it as ended twice.
    std::vector<bool> ended(pool.children.size());
    while (running > 0) {
        for (size_t k = 0; k < pool.children.size(); k++) {
            int status = 0;
            // WNOHANG makes waitpid return 0 at once for a child still running, so one slow worker
            // does not delay noticing the others.
            if (ended[k] || waitpid(pool.children[k], &status, WNOHANG) == 0) continue;
            ended[k] = true;
            running--;
            // A worker ended by a signal has no exit status, so WIFEXITED is tested first. One
            // failure makes the whole pool fail, but the loop goes on until every child is
            // collected.
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (running == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stop && std::chrono::steady_clock::now() - told >= std::chrono::seconds(5)) {
            told = std::chrono::steady_clock::now();
            std::printf("qvdata: speech: %zu of %zu clips made\n", pool.count->made.load(),
                        pool.jobs.size());
            std::fflush(stdout);
        }
    }
    ok = ok && pool.count->next.load() >= pool.jobs.size();
    // The counters were last read above; from here the mapping is gone. Resetting the pool drops
    // the stale pointer and lets the same object be started again.
    munmap(pool.count, sizeof(COUNTERS));
    pool = POOL{};
    return ok;
}

// Runs the jobs to the end: in this process with one worker, else in worker processes.
bool runjobs(const SPEECH_Booth &booth, std::vector<JOB> jobs, const fs::path &folder,
             int workers) {
    if (jobs.empty()) return true;
    if (workers == 1) {
        // With a single worker nothing is forked, so the counters can live on the stack and the
        // voices load as the jobs need them.
        COUNTERS count;
        return work(booth, jobs, folder, count) == 0;
    }
    POOL pool;
    pool.booth = booth;
    pool.jobs = std::move(jobs);
    pool.folder = folder;
    if (!startpool(pool, workers)) {
        // Releases what startpool may have set up before it failed. If not even the mapping was
        // made, this does nothing.
        waitpool(pool, true);
        return QVDATA_Fail(folder, "no worker process could be started");
    }
    if (!waitpool(pool)) return QVDATA_Fail(folder, "a speech worker failed");
    return true;
}

// The workers started beside the build's other steps, until a speech step waits for them.
POOL background;

int workersfor(const SPEECH_Options &options) {
    // A positive setting wins over the number of cores, and the result stays within 1 to 64: a
    // setting of 0 on 8 cores gives 8, a setting of 200 gives 64.
    const int cores = options.workers > 0 ? options.workers : SPEECH_Cores();
    return std::clamp(cores, 1, 64);
}

// The distinct clips of the lines (a role and a text, or the pause) in the order of their
// first line: the line of each, and each line's clip.
void distinctclips(const std::vector<SPEECH_Line> &lines, std::vector<size_t> &first,
                   std::vector<size_t> &clipof) {
    // For lines A, B, A this gives first = {0, 1} and clipof = {0, 1, 0}. The map only finds
    // repeats; the numbering follows the lines and not the map's sorted order, so the same lines
    // always give the same bank layout.
    std::map<std::pair<std::string, std::string>, size_t> made;
    first.clear();
    clipof.assign(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); i++) {
        const SPEECH_Line &l = lines[i];
        const auto key = std::make_pair(l.role, l.text.empty() ? "(pause)" : l.text);
        auto it = made.find(key);
        if (it == made.end()) {
            it = made.emplace(key, first.size()).first;
            first.push_back(i);
        }
        clipof[i] = it->second;
    }
}

} // namespace

// Blank input gives an empty string, which the script readers use to recognise lines to skip.
std::string SPEECH_Trimmed(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Takes the text between the first and the last quote, so quotes inside it are kept: "Say "go"
// now" yields Say "go" now. Only blanks may stand outside the quotes. A single quote, where both
// searches find the same place, and an empty text are refused.
bool SPEECH_Quoted(const std::string &rest, std::string &text) {
    const size_t a = rest.find('"');
    const size_t b = rest.rfind('"');
    if (a == std::string::npos || b == a) return false;
    if (!trimmed(rest.substr(0, a)).empty() || !trimmed(rest.substr(b + 1)).empty()) return false;
    text = rest.substr(a + 1, b - a - 1);
    return !text.empty();
}

int SPEECH_Cores() {
    // The cores this process may run on (taskset narrows them), not all the machine's.
    cpu_set_t set;
    // If the affinity cannot be read, the library's count is used; it may be 0 when unknown, hence
    // the floor of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The first variable that is set and not empty decides, from the most specific to the most
// general. With none of them the cache goes to the temporary folder.
fs::path SPEECH_CacheFolder() {
    if (const char *c = std::getenv("QV_SPEECH_CACHE"); c && *c) return c;
    if (const char *x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return fs::path(x) / "quorvane" / "speech";
    if (const char *h = std::getenv("HOME"); h && *h)
        return fs::path(h) / ".cache" / "quorvane" / "speech";
    return fs::temp_directory_path() / "quorvane-speech";
}

// Each line is a setting and its value; what follows a '#' is dropped. The booth is reset first,
// so settings missing from the file keep their defaults, and a setting given twice takes the later
// value.
bool SPEECH_ReadBooth(const fs::path &file, SPEECH_Booth &booth) {
    std::ifstream f(file);
    if (!f) return QVDATA_Fail(file, "cannot be read");
    booth = SPEECH_Booth{};
    std::string line;
    for (int n = 1; std::getline(f, line); n++) {
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "voice") {
            std::string role, name;
            // The voice is loaded here already, so a wrong name is reported with its line instead
            // of failing later in the middle of synthesis.
            if (!(in >> role >> name) || !voicenamed(name))
                return QVDATA_FailLine(file, n, "voice ROLE NAME (rms, slt, awb or kal16)");
            booth.voices[role] = name;
            continue;
        }
        double v = 0;
        if (!(in >> v)) return QVDATA_FailLine(file, n, "%s needs a number", word.c_str());
        // Other rates are refused, not converted: clipheader and the chunk size are fixed for 16
        // kHz, and a different rate would play at the wrong speed.
        if (word == "rate" && v == 16000) // the bank's stream header and the speech clock
            booth.rate = static_cast<int32_t>(v);
        else if (word == "loudness" && v < 0 && v > -60)
            booth.loudness = v;
        else if (word == "trim" && v < 0 && v > -90)
            booth.trim = v;
        else if (word == "pad" && v >= 0 && v < 1)
            booth.pad = v;
        else if (word == "pause" && v > 0 && v < 5)
            booth.pause = v;
        else
            return QVDATA_FailLine(file, n, "unknown setting or value out of range: %s",
                                   line.c_str());
    }
    // Further roles are allowed, but these three must be present; later steps look voices up by
    // role with at(), which throws for a missing one.
    for (const char *role : {"pbp", "colour", "pa"})
        if (!booth.voices.count(role)) return QVDATA_Fail(file, "no voice for the %s role", role);
    return true;
}

// Reads only the names. The file starts with the number of pitchers, followed by their 800-byte
// records and then the other players' 376-byte records, each opening with two 16-byte name fields.
// With 300 pitchers, player 310 is at 4 + 300 * 800 + 10 * 376 = 243764.
bool SPEECH_ReadPlayers(const fs::path &file, std::vector<SPEECH_Name> &players) {
    std::string bytes;
    if (!QVDATA_ReadFile(file, bytes)) return false;
    players.clear();
    if (bytes.size() < 4) return QVDATA_Fail(file, "is too short");
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.data());
    const auto pitchers = static_cast<int32_t>(le32(b));
    for (int32_t id = 0; id < PBP_REGULARPLAYERS; id++) {
        const size_t at = id < pitchers ? 4 + static_cast<size_t>(id) * 800
                                        : 4 + static_cast<size_t>(pitchers) * 800 +
                                              static_cast<size_t>(id - pitchers) * 376;
        // The sign is tested first: with a negative count the position computed above means
        // nothing, and the short circuit keeps it from being used.
        if (pitchers < 0 || at + 32 > bytes.size())
            return QVDATA_Fail(file, "holds no record for player %d", id);
        SPEECH_Name n;
        // A name that fills all 16 bytes has no terminator, so the length search is limited to the
        // field.
        n.first.assign(bytes.data() + at, strnlen(bytes.data() + at, 16));
        n.last.assign(bytes.data() + at + 16, strnlen(bytes.data() + at + 16, 16));
        players.push_back(n);
    }
    return true;
}

// The form without team names: a "teams" line in the scripts is then an error, because there is
// nothing to fill it with.
bool SPEECH_ReadScripts(const fs::path &folder, const SPEECH_Booth &booth,
                        const std::vector<SPEECH_Name> &players, std::vector<SPEECH_Line> &lines) {
    return SPEECH_ReadScripts(folder, booth, players, {}, lines);
}

bool SPEECH_ReadTeams(const fs::path &file, std::vector<std::string> &teams) {
    std::ifstream f(file);
    if (!f) return QVDATA_Fail(file, "cannot be read");
    // Every place starts empty so that the check at the end can find the ones no line filled.
    teams.assign(PBP_TEAMPLACES, "");
    std::string leagues[2];
    std::string line;
    for (int n = 1; std::getline(f, line); n++) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, '|');) fields.push_back(trimmed(field));
        if (fields.size() < 3) continue;
        const int id = std::atoi(fields[1].c_str());
        // A league's name is used as soon as an all-star squad's line is read, so the league lines
        // have to come before the squads. Squad 30 takes league 0 and squad 31 league 1; without a
        // league name the squad falls back to its own name.
        if (fields[0] == "league" && fields.size() >= 3 && id >= 0 && id < 2)
            leagues[id] = fields[2];
        if (fields[0] == "club" && fields.size() >= 4 && id >= 0 && id < 30)
            teams[size_t(id)] = fields[2] + " " + fields[3];
        if (fields[0] == "squad" && id >= 30 && id < PBP_TEAMPLACES) {
            // the two all-star squads by their league, the others by their name in words
            if (id < 32 && !leagues[id - 30].empty()) {
                teams[size_t(id)] = leagues[id - 30] + " All-Stars";
            } else {
                std::string words;
                bool start = true;
                // Capitalises the first letter of each run of letters and lowers the rest, so
                // OLD-TIMERS becomes Old-Timers. Other characters pass through and start a new
                // word.
                for (char c : fields[2]) {
                    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
                    words +=
                        letter ? static_cast<char>(start ? std::toupper(c) : std::tolower(c)) : c;
                    start = !letter;
                }
                teams[size_t(id)] = words;
            }
        }
    }
    for (size_t t = 0; t < teams.size(); t++)
        if (teams[t].empty()) return QVDATA_Fail(file, "names no team %zu", t);
    return true;
}

// Checks the lines against the phrase catalogue in both directions: each clip must belong to a
// phrase, and each phrase must have exactly the clips it needs, in the right voice. It must run
// after all the readers have added their lines, or the counts come out short.
bool SPEECH_CheckCatalogue(const std::vector<SPEECH_Line> &lines, size_t players) {
    // Holds pointers into the caller's vector, which is not changed while this runs.
    std::map<const PBP_PhraseKey *, std::vector<const SPEECH_Line *>> byKey;
    for (const SPEECH_Line &l : lines) {
        if (l.clip == 0) continue;
        const PBP_PhraseKey *owner = nullptr;
        // A player phrase owns clips only up to PBP_REGULARPLAYERS past its first, even if its
        // count is larger; a clip beyond that is reported as belonging to no phrase.
        for (const PBP_PhraseKey &k : PBP_phraseKeys)
            if (l.clip >= k.first && l.clip < k.first + k.count &&
                (k.family != PBP_PLAYERS || l.clip - k.first <= PBP_REGULARPLAYERS))
                owner = &k;
        if (!owner) return QVDATA_FailLine(l.file, l.line, "clip %d belongs to no phrase", l.clip);
        byKey[owner].push_back(&l);
    }
    for (const PBP_PhraseKey &k : PBP_phraseKeys) {
        if (k.first == 0) continue; // the pause is the booth's
        // The lookup creates an empty list for a phrase that got no lines, so it reaches the size
        // check below and is reported there.
        const auto &got = byKey[&k];
        const char *voice = k.voice == PBP_VOICE_COLOUR ? "colour" : "pbp";
        for (const SPEECH_Line *l : got) {
            if (l->text.empty())
                return QVDATA_FailLine(l->file, l->line, "phrase %s: an empty line", k.key);
            if (l->text.size() >= 120)
                return QVDATA_FailLine(l->file, l->line,
                                       "phrase %s: a line of %zu characters "
                                       "(at most 119)",
                                       k.key, l->text.size());
            if (l->role != voice)
                return QVDATA_FailLine(l->file, l->line, "phrase %s is spoken by %s, not %s", k.key,
                                       voice, l->role.c_str());
        }
        // The catalogue's count is the room set aside. Player phrases need one clip for each
        // player, up to the regular ones, and team lists one for each team place.
        size_t want = static_cast<size_t>(k.count);
        if (k.family == PBP_PLAYERS)
            want = std::min(players, static_cast<size_t>(PBP_REGULARPLAYERS));
        if (k.family == PBP_TEAMS_A || k.family == PBP_TEAMS_B) want = PBP_TEAMPLACES;
        if (got.size() != want) {
            // A phrase without lines has no line to point at, so the message names the folder
            // instead.
            if (got.empty())
                return QVDATA_Fail("data/commentary", "phrase %s has no lines (it needs %zu)",
                                   k.key, want);
            return QVDATA_FailLine(got.back()->file, got.back()->line,
                                   "phrase %s has %zu lines; it needs %zu", k.key, got.size(),
                                   want);
        }
    }
    return true;
}

// Turns the script files into lines, one for each clip. A "phrase" line picks the catalogue entry
// and the lines after it fill its clips: plain lines one each, a template one for each player, a
// team list one for each team.
bool SPEECH_ReadScripts(const fs::path &folder, const SPEECH_Booth &booth,
                        const std::vector<SPEECH_Name> &players,
                        const std::vector<std::string> &teams, std::vector<SPEECH_Line> &lines) {
    lines.clear();
    lines.push_back({0, "", "", "", 0}); // the pause
    std::vector<fs::path> files;
    // The booth and history files share the extension but not this format; they have their own
    // readers.
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().extension() == ".txt" && e.path().filename() != "booth.txt" &&
            e.path().filename() != "history.txt")
            files.push_back(e.path());
    // The order in which a folder is listed is not defined. Sorting it makes a duplicate clip get
    // reported at the same place on every machine.
    std::sort(files.begin(), files.end());
    std::map<int32_t, std::string> taken; // clip -> where
    // Every clip goes through here, so each number is given out once. Clip 0 is refused because
    // the pause already has it.
    auto add = [&](const fs::path &file, int n, int32_t clip, const std::string &role,
                   const std::string &text) {
        const std::string where = file.filename().string() + ":" + std::to_string(n);
        if (clip == 0 || taken.count(clip))
            return QVDATA_FailLine(file, n, "clip %d is already made (%s)", clip,
                                   clip == 0 ? "the pause" : taken[clip].c_str());
        taken[clip] = where;
        lines.push_back({clip, role, text, file.string(), n});
        return true;
    };
    for (const fs::path &file : files) {
        std::ifstream f(file);
        if (!f) return QVDATA_Fail(file, "cannot be read");
        // The current phrase is forgotten at the end of each file, so every file has to name a
        // phrase before its first line.
        const PBP_PhraseKey *key = nullptr;
        int32_t variants = 0;
        std::string line;
        for (int n = 1; std::getline(f, line); n++) {
            // A '#' starts a comment only as the first character here, because the quoted text of
            // a line may contain one.
            if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
            std::istringstream in(line);
            std::string word;
            in >> word;
            std::string rest;
            std::getline(in, rest);
            if (word == "phrase") {
                key = PBP_FindPhraseKey(trimmed(rest));
                if (!key)
                    return QVDATA_FailLine(file, n, "no phrase key \"%s\" in the catalogue",
                                           trimmed(rest).c_str());
                variants = 0;
                continue;
            }
            if (!key) return QVDATA_FailLine(file, n, "a line before the first phrase");
            const bool templ = word == "template";
            const bool teamtempl = word == "teams";
            // On a plain line the first word is itself the role. Template and team lines have that
            // word in front, so the role is then taken from the rest and cut off it.
            std::string role = word;
            if (templ || teamtempl) {
                std::istringstream r(rest);
                r >> role;
                std::getline(r, rest);
            }
            if (!booth.voices.count(role))
                return QVDATA_FailLine(file, n, "no voice for the role \"%s\"", role.c_str());
            std::string text;
            if (!quoted(rest, text)) return QVDATA_FailLine(file, n, "the text goes in quotes");
            if (teamtempl) {
                if (key->family != PBP_TEAMS_A && key->family != PBP_TEAMS_B)
                    return QVDATA_FailLine(file, n, "phrase %s is not a team list", key->key);
                if (teams.size() < static_cast<size_t>(PBP_TEAMPLACES))
                    return QVDATA_FailLine(file, n, "no teams to fill the list with");
                // The two team lists store the teams in different orders; the table turns a team's
                // number into its place within the phrase. With a first clip of 500 and order[3] =
                // 7, team 3 gets clip 507.
                const uint8_t *order = key->family == PBP_TEAMS_A ? PBP_teamOrderA : PBP_teamOrderB;
                for (int t = 0; t < PBP_TEAMPLACES; t++) {
                    std::string filled = text;
                    // Only the first {team} is filled in.
                    const size_t at = filled.find("{team}");
                    if (at != std::string::npos)
                        filled.replace(at, 6, teams[static_cast<size_t>(t)]);
                    if (!add(file, n, key->first + order[t], role, filled)) return false;
                }
                continue;
            }
            if (templ) {
                for (size_t id = 0; id < players.size(); id++) {
                    const int32_t index = PBP_NameClipIndex(static_cast<int32_t>(id));
                    // The name's place is checked before the clip is added, so one phrase cannot
                    // run into the clips of the next.
                    if (index >= key->count)
                        return QVDATA_FailLine(file, n, "player %zu is past the phrase's clips",
                                               id);
                    if (!add(file, n, key->first + index, role, fill(text, players[id])))
                        return false;
                }
                continue;
            }
            if (variants >= key->count)
                return QVDATA_FailLine(file, n, "phrase %s has only %d clips", key->key,
                                       key->count);
            // Plain lines are numbered in the order they are written: the third line of a phrase
            // whose first clip is 100 becomes clip 102. Moving lines within a phrase therefore
            // moves their clip numbers.
            if (!add(file, n, key->first + variants++, role, text)) return false;
        }
    }
    // The numbers are unique, so the sort has a single outcome, and the pause, clip 0, comes
    // first.
    std::sort(lines.begin(), lines.end(),
              [](const SPEECH_Line &a, const SPEECH_Line &b) { return a.clip < b.clip; });
    return true;
}

namespace {

// Puts a comma before every group of three digits, working from the right: 41503 gets one at
// position 2 and becomes 41,503. Working from the right keeps the positions still to come valid
// after each insertion.
std::string number(int v) {
    std::string s = std::to_string(v);
    for (int at = int(s.size()) - 3; at > 0; at -= 3) s.insert(size_t(at), ",");
    return s;
}

// Small numbers are spelled out and 0 reads as "no": 0 gives "no decks", 1 "one deck", 3 "three
// decks" and 12 "12 decks".
std::string counted(int n, const char *one, const char *many) {
    static const char *words[] = {"no",   "one", "two",   "three", "four",
                                  "five", "six", "seven", "eight"};
    const std::string count = n >= 0 && n <= 8 ? words[n] : std::to_string(n);
    return count + " " + (n == 1 ? one : many);
}

// The words a park's templates are filled with.
std::map<std::string, std::string> parkwords(const STADIUM_Source &p, const std::string &club) {
    // The highest point of the whole fence, or 0 when the park lists none.
    int wall = 0;
    for (const STADIUM_FencePoint &f : p.fence) wall = std::max(wall, f.height);
    // The keys are the words a template may put in braces. SPEECH_ReadStadiumFacts refuses a
    // template with any other, so renaming a key means changing the templates that use it.
    return {
        {"park", p.name},
        {"club", club},
        {"year", std::to_string(p.opened)},
        {"capacity", number(p.capacity)},
        {"left", std::to_string(p.leftLine())},
        {"right", std::to_string(p.rightLine())},
        {"centre", std::to_string(p.centre())},
        {"backstop", std::to_string(p.backstop)},
        {"backstopheight", std::to_string(p.backstopHeight)},
        {"foulroom", std::to_string(p.foulRoom)},
        {"stand", std::to_string(p.standHeight)},
        {"wall", std::to_string(wall)},
        {"surface", p.surface == STADIUM_GRASS  ? "natural grass"
                    : p.surface == STADIUM_TURF ? "artificial turf"
                                                : "a hard, fast dirt surface"},
        {"roof", p.roof ? "under a roof" : "open to the sky"},
        {"roofremark",
         p.roof ? "the roof keeps the weather out" : "the weather is part of the game"},
        {"decks", counted(p.tiers, "deck", "decks")},
        {"towers", counted(p.lights, "light tower", "light towers")},
        {"bleachers", p.bleachers > 0 ? "bleachers " + std::to_string(p.bleachers) + " feet deep"
                                      : "no bleachers at all"},
    };
}

} // namespace

// Builds each park's facts from two sources: lore written for that park and templates shared by
// all. The whole file is read first, because a park's lore may stand anywhere in it, and the lines
// are made afterwards. They are added to those already in lines.
bool SPEECH_ReadStadiumFacts(const fs::path &file, const std::vector<STADIUM_Source> &parks,
                             const std::vector<std::string> &teams,
                             std::vector<SPEECH_Line> &lines) {
    struct Written {
        std::string role, text;
        int line;
    };
    std::vector<Written> templates;
    std::map<std::string, std::vector<Written>> lore;
    std::ifstream f(file);
    if (!f) return QVDATA_Fail(file, "cannot be read");
    std::string line;
    for (int n = 1; std::getline(f, line); n++) {
        if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
        std::istringstream in(line);
        std::string word, code, role, rest;
        in >> word;
        // A lore line carries the park's code between its first word and the role; a template goes
        // straight on to the role.
        if (word == "lore") in >> code;
        in >> role;
        std::getline(in, rest);
        std::string text;
        if ((word != "template" && word != "lore") || role.empty())
            return QVDATA_FailLine(file, n, "a line is a template or a park's lore, not '%s'",
                                   word.c_str());
        if (role != "colour") return QVDATA_FailLine(file, n, "the facts are spoken by colour");
        if (!quoted(rest, text)) return QVDATA_FailLine(file, n, "the text goes in quotes");
        if (word == "lore") {
            // An unknown code is refused here, since its lore would otherwise be silently left
            // out.
            if (std::none_of(parks.begin(), parks.end(),
                             [&](const STADIUM_Source &p) { return p.code == code; }))
                return QVDATA_FailLine(file, n, "no park '%s'", code.c_str());
            lore[code].push_back({role, text, n});
        } else {
            templates.push_back({role, text, n});
        }
    }
    const PBP_PhraseKey *key = PBP_FindPhraseKey("stadium.fact");
    for (int s = 0; s < 30; s++) {
        // The table gives each park its first place within the phrase and its number of facts. A
        // park with a count of 0 has no facts and need not be among the sources.
        const int first = PBP_stadiumFacts[s][0], count = PBP_stadiumFacts[s][1];
        if (count == 0) continue;
        const auto park = std::find_if(parks.begin(), parks.end(),
                                       [&](const STADIUM_Source &p) { return p.number == s; });
        if (park == parks.end() || size_t(s) >= teams.size())
            return QVDATA_Fail(file, "no park %d to tell facts of", s);
        const auto words = parkwords(*park, teams[size_t(s)]);
        // The park's own lore comes first and the templates fill up the rest. With 2 pieces of
        // lore and a count of 8, the first 6 templates are used and later ones are not, so the
        // order of the templates in the file matters.
        std::vector<Written> said = lore[park->code];
        said.insert(said.end(), templates.begin(), templates.end());
        if (said.size() < size_t(count))
            return QVDATA_Fail(file, "park %d (%s) has %zu facts; it needs %d", s,
                               park->code.c_str(), said.size(), count);
        for (int i = 0; i < count; i++) {
            std::string text = said[size_t(i)].text;
            // Searches from the start again after each replacement until no opening brace is left.
            // The words put in must not contain '{', as they would be searched too.
            for (size_t at; (at = text.find('{')) != std::string::npos;) {
                const size_t close = text.find('}', at);
                // A brace without its partner is treated like an unknown word and reported.
                const auto w = close == std::string::npos
                                   ? words.end()
                                   : words.find(text.substr(at + 1, close - at - 1));
                if (w == words.end())
                    return QVDATA_FailLine(file, said[size_t(i)].line,
                                           "no such place to fill in: %s", text.substr(at).c_str());
                text.replace(at, close - at + 1, w->second);
            }
            // A template may begin with a placeholder whose words are in lower case: "{decks} of
            // seats" would otherwise open with "three" instead of "Three".
            if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
            lines.push_back({key->first + first + i, said[size_t(i)].role, text, file.string(),
                             said[size_t(i)].line});
        }
    }
    // The new lines were appended at the end, so the order by clip number has to be restored.
    std::sort(lines.begin(), lines.end(),
              [](const SPEECH_Line &a, const SPEECH_Line &b) { return a.clip < b.clip; });
    return true;
}

// Synthesises one text without touching the cache; the callers store the result. On false, error
// says why.
bool SPEECH_Render(const SPEECH_Booth &booth, const std::string &role, const std::string &text,
                   std::vector<int16_t> &pcm, std::string &error) {
    const auto it = booth.voices.find(role);
    cst_voice *voice = it == booth.voices.end() ? nullptr : voicenamed(it->second);
    if (!voice) {
        error = "no voice for the role " + role;
        return false;
    }
    // The synthesiser's excitation noise draws the C library's generator: every utterance
    // starts from one seed, so a text sounds the same in any process and in any order.
    std::srand(1);
    cst_wave *w = flite_text_to_wave(text.c_str(), voice);
    if (!w || w->num_channels != 1 || w->num_samples <= 0) {
        if (w) delete_wave(w);
        error = "the synthesiser gave no speech";
        return false;
    }
    // Resampling comes before shaping, because shape counts the pad and the pause in samples at
    // the booth's rate.
    if (w->sample_rate != booth.rate) cst_wave_resample(w, booth.rate);
    pcm = shape(booth, w->samples, w->num_samples);
    // shape returns samples of its own, so the wave can be freed at this point and no earlier.
    delete_wave(w);
    return true;
}

// Gives the samples of every line: missing texts are made by the workers into the cache, then all
// are read back from it. The result has one entry for each line, in the same order, including
// repeated texts.
bool SPEECH_Synthesise(const SPEECH_Booth &booth, const std::vector<SPEECH_Line> &lines,
                       const SPEECH_Options &options, std::vector<std::vector<int16_t>> &pcm,
                       SPEECH_Stats &stats) {
    // Background workers may still be writing entries this step needs. Waiting lets them count as
    // cached, so they are not made twice. The result is not examined, since whatever is missing is
    // queued below.
    SPEECH_FinishBackground();
    const fs::path folder = options.cache.empty() ? SPEECH_CacheFolder() : options.cache;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return QVDATA_Fail(folder, "the speech cache cannot be made: %s", ec.message().c_str());
    stats = SPEECH_Stats{};
    std::vector<JOB> missing;
    std::set<std::string> queued;
    std::vector<std::string> names(lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].text.empty()) continue;
        stats.utterances++;
        const std::string voice = booth.voices.at(lines[i].role);
        names[i] = cachename(booth, voice, lines[i].text);
        if (fs::exists(folder / names[i])) {
            stats.cached++;
        } else if (queued.insert(names[i]).second) {
            missing.push_back({lines[i].role, lines[i].text, names[i]});
        }
    }
    stats.utterances++; // the pause is an utterance of the bank too
    const int cores = workersfor(options);
    // With nothing missing the count is still 1; runjobs then returns at once.
    const int workers = std::min<int>(cores, static_cast<int>(std::max<size_t>(missing.size(), 1)));
    if (!runjobs(booth, std::move(missing), folder, workers)) return false;
    // The clips are read from the cache on a thread a core.
    pcm.assign(lines.size(), {});
    // Not a vector of bool, which packs several elements into one byte: threads writing
    // neighbouring elements would disturb each other.
    std::vector<char> read(lines.size(), 0);
    std::atomic<size_t> nextline{0};
    auto reader = [&] {
        for (size_t i; (i = nextline.fetch_add(1)) < lines.size();)
            read[i] = !lines[i].text.empty() && readcache(folder / names[i], pcm[i]);
    };
    std::vector<std::thread> readers;
    // Starts at 1 because the calling thread reads as well.
    for (int t = 1; t < cores; t++) readers.emplace_back(reader);
    reader();
    for (std::thread &t : readers) t.join();
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].text.empty()) {
            pcm[i].assign(static_cast<size_t>(booth.pause * booth.rate), 0);
        } else if (!read[i]) {
            // A damaged entry is made again here.
            std::string error;
            if (!SPEECH_Render(booth, lines[i].role, lines[i].text, pcm[i], error) ||
                !writecache(folder / names[i], pcm[i]))
                return QVDATA_Fail(folder / names[i], "%s", error.c_str());
        }
        stats.seconds += static_cast<double>(pcm[i].size()) / booth.rate;
    }
    return true;
}

namespace {

// The bank of the lines from the coded bytes of each distinct clip.
SPEECH_Bank laybank(const std::vector<SPEECH_Line> &lines, const std::vector<size_t> &clipof,
                    const std::vector<std::string> &coded) {
    SPEECH_Bank bank;
    // Both tables are indexed by clip number. A number no line uses keeps offset 0, the start of
    // the bank, where the pause lies when it is the first line, as SPEECH_ReadScripts leaves it.
    std::vector<int32_t> offset(PBP_LASTCLIP + 1, 0), span(PBP_LASTCLIP + 1, 0);
    std::vector<int32_t> at(coded.size());
    size_t total = 0;
    // Adding up the sizes first reserves the whole bank at once, so it is not copied again and
    // again as it grows.
    for (const std::string &c : coded) total += c.size();
    bank.big.reserve(total);
    for (size_t k = 0; k < coded.size(); k++) {
        // Every coded clip is a multiple of 256 bytes long, so each one starts on such a multiple
        // too.
        at[k] = static_cast<int32_t>(bank.big.size());
        bank.big += coded[k];
    }
    for (size_t i = 0; i < lines.size(); i++) {
        const SPEECH_Line &l = lines[i];
        if (l.clip < 0 || l.clip > PBP_LASTCLIP) continue;
        // Lines that share a clip get the same offset; the sound is stored only once.
        offset[static_cast<size_t>(l.clip)] = at[clipof[i]];
        span[static_cast<size_t>(l.clip)] = static_cast<int32_t>(coded[clipof[i]].size());
    }
    bank.off.resize(PBP_OFFSETBYTES);
    for (int32_t c = 0; c <= PBP_LASTCLIP; c++) {
        // An entry is the offset divided by 256 in three bytes, highest first: 0x12300 is stored
        // as 00 01 23. SPEECH_CheckBank turns it back the same way.
        const uint32_t v = static_cast<uint32_t>(offset[static_cast<size_t>(c)]) >> 8;
        bank.off[3 * static_cast<size_t>(c)] = static_cast<char>(v >> 16);
        bank.off[3 * static_cast<size_t>(c) + 1] = static_cast<char>(v >> 8);
        bank.off[3 * static_cast<size_t>(c) + 2] = static_cast<char>(v);
    }
    // The text listing has a line for each clip: its number, its role ("-" for none), its length
    // in ticks taken from the coded size, and the words.
    for (const SPEECH_Line &l : lines) {
        if (l.clip < 0 || l.clip > PBP_LASTCLIP) continue;
        char head[48];
        std::snprintf(head, sizeof head, "%d %s %d ", l.clip, l.role.empty() ? "-" : l.role.c_str(),
                      PBP_TicksForSpan(span[static_cast<size_t>(l.clip)]));
        bank.txt += head;
        bank.txt += l.text.empty() ? "(pause)" : l.text;
        bank.txt += '\n';
    }
    return bank;
}

// Runs body(k) for k below n on the threads given.
template <class F> void inthreads(size_t n, int threads, F body) {
    // The indices are handed out through one counter, so they run in no fixed order. The body must
    // write only what belongs to its own k. The calling thread works along, and all have ended
    // when this returns.
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t k; (k = next.fetch_add(1)) < n;) body(k);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::clamp(threads, 1, 64); t++) pool.emplace_back(run);
    run();
    for (std::thread &t : pool) t.join();
}

} // namespace

SPEECH_Bank SPEECH_BuildBank(const std::vector<SPEECH_Line> &lines,
                             const std::vector<std::vector<int16_t>> &pcm, int threads) {
    // The distinct clips in the order of their first line; coded on several threads, laid
    // out in that order.
    std::vector<size_t> first, clipof;
    distinctclips(lines, first, clipof);
    // Sized before the threads start, so each writes its own element and the vector never moves
    // under them.
    std::vector<std::string> coded(first.size());
    inthreads(first.size(), threads,
              [&](size_t k) { coded[k] = clipbytes(pcm[first[k]], clipheader()); });
    return laybank(lines, clipof, coded);
}

// Reaches the same bank as SPEECH_Synthesise followed by SPEECH_BuildBank, but works from clips
// already coded in the cache. Samples are read only for the clips that have to be made.
bool SPEECH_BuildCachedBank(const SPEECH_Booth &booth, const std::vector<SPEECH_Line> &lines,
                            const SPEECH_Options &options, SPEECH_Bank &bank, SPEECH_Stats &stats) {
    SPEECH_FinishBackground();
    const fs::path folder = options.cache.empty() ? SPEECH_CacheFolder() : options.cache;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return QVDATA_Fail(folder, "the speech cache cannot be made: %s", ec.message().c_str());
    std::vector<size_t> first, clipof;
    distinctclips(lines, first, clipof);
    const int cores = workersfor(options);
    // The coded clips the cache holds, read on a thread a core.
    std::vector<std::string> coded(first.size()), names(first.size());
    std::vector<char> held(first.size(), 0);
    for (size_t k = 0; k < first.size(); k++) {
        const SPEECH_Line &l = lines[first[k]];
        // The pause keeps an empty name. The steps below use that as its mark: it is neither read
        // from the cache nor queued.
        if (!l.text.empty()) names[k] = cachename(booth, booth.voices.at(l.role), l.text);
    }
    // Called twice. The second call skips the clips already held and reads just those the workers
    // have made since.
    auto readall = [&] {
        inthreads(first.size(), cores, [&](size_t k) {
            if (!held[k] && !names[k].empty())
                held[k] = readcoded(folder / codedname(names[k]), coded[k]);
        });
    };
    readall();
    stats = SPEECH_Stats{};
    for (size_t i = 0; i < lines.size(); i++)
        if (!lines[i].text.empty()) {
            stats.utterances++;
            // Counts lines and not distinct clips: two lines sharing one held clip add 2, which
            // matches how utterances are counted.
            stats.cached += held[clipof[i]];
        }
    stats.utterances++; // the pause is an utterance of the bank too
    // The rest are made (from the samples of the cache when it has them) and read.
    std::vector<JOB> missing;
    // A coded clip that exists but is damaged was not held either, so it is queued here and the
    // worker overwrites it.
    for (size_t k = 0; k < first.size(); k++)
        if (!held[k] && !names[k].empty())
            missing.push_back({lines[first[k]].role, lines[first[k]].text, names[k], true});
    if (!missing.empty()) {
        const int workers = std::min<int>(cores, static_cast<int>(missing.size()));
        if (!runjobs(booth, std::move(missing), folder, workers)) return false;
        readall();
    }
    for (size_t k = 0; k < first.size(); k++) {
        if (names[k].empty()) {
            // The pause is plain silence and quick to code, so it is made here each time.
            coded[k] =
                clipbytes(std::vector<int16_t>(static_cast<size_t>(booth.pause * booth.rate), 0),
                          clipheader());
        } else if (!held[k]) {
            // The workers reported success, yet the clip does not read back whole. The build stops
            // here instead of laying an empty clip into the bank.
            return QVDATA_Fail(folder / codedname(names[k]), "the coded clip cannot be read back");
        }
    }
    for (size_t i = 0; i < lines.size(); i++)
        stats.seconds += static_cast<double>(clipframes(coded[clipof[i]])) / booth.rate;
    bank = laybank(lines, clipof, coded);
    return true;
}

// Queues what the cache lacks and returns while the workers run. Bank lines need the coded clip,
// the other lines only samples. SPEECH_FinishBackground, or a step that calls it, has to collect
// the workers.
bool SPEECH_StartBackground(const SPEECH_Booth &booth, const std::vector<SPEECH_Line> &banklines,
                            const std::vector<SPEECH_Line> &otherlines,
                            const SPEECH_Options &options, int32_t &clips) {
    // There is one background pool, so an earlier one must have ended before its fields are filled
    // again.
    SPEECH_FinishBackground();
    clips = 0;
    const fs::path folder = options.cache.empty() ? SPEECH_CacheFolder() : options.cache;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return QVDATA_Fail(folder, "the speech cache cannot be made: %s", ec.message().c_str());
    background.booth = booth;
    background.folder = folder;
    // From a cache name to its job's index, so that two workers never make the same entry.
    std::map<std::string, size_t> queued;
    for (const auto *list : {&banklines, &otherlines})
        for (const SPEECH_Line &l : *list) {
            if (l.text.empty()) continue;
            const bool coded = list == &banklines;
            const std::string name = cachename(booth, booth.voices.at(l.role), l.text);
            const auto q = queued.find(name);
            if (q != queued.end()) {
                // A name met again joins the job already queued, which codes the clip if either
                // request asks for it.
                background.jobs[q->second].coded |= coded;
                continue;
            }
            // For a bank line the coded clip is enough, even when its samples are gone. Only
            // existence is tested here; a damaged entry is found and made again by the step that
            // reads it.
            const bool have =
                coded ? fs::exists(folder / codedname(name)) : fs::exists(folder / name);
            if (have) continue;
            queued[name] = background.jobs.size();
            background.jobs.push_back({l.role, l.text, name, coded});
        }
    clips = static_cast<int32_t>(background.jobs.size());
    // With nothing to make, the booth and folder set above are cleared, so the pool looks as if it
    // had never been touched.
    if (background.jobs.empty()) {
        background = POOL{};
        return true;
    }
    const int workers = std::min<int>(workersfor(options), clips);
    if (!startpool(background, workers)) {
        waitpool(background, true);
        return QVDATA_Fail(folder, "no worker process could be started");
    }
    return true;
}

// Can be called at any time and more than once: waitpool resets the pool, so a later call returns
// true at once.
bool SPEECH_FinishBackground(bool stop) { return waitpool(background, stop); }

// Walks the chunks from the offset and decodes the data chunks in order; other tags are stepped
// over. It succeeds only on reaching the end chunk. On false, pcm holds what was decoded up to
// that point.
bool SPEECH_DecodeClip(const std::string &big, int32_t offset, std::vector<int16_t> &pcm,
                       std::string &error) {
    pcm.clear();
    auto at = static_cast<size_t>(offset);
    const auto *b = reinterpret_cast<const uint8_t *>(big.data());
    while (at + 8 <= big.size()) {
        const uint32_t length = le32(b + at + 4);
        if (length < 8 || at + length > big.size()) break;
        if (std::memcmp(b + at, "SCEl", 4) == 0) return true;
        // Tag and length are skipped, so decodechunk sees the data beginning with its frame count.
        if (std::memcmp(b + at, "SCDl", 4) == 0)
            decodechunk(b + at + 8, static_cast<int32_t>(length - 8), pcm);
        at += length;
    }
    error = "the clip at " + std::to_string(offset) + " has no end chunk";
    return false;
}

// Reads the written file back through the streamer, chunk by chunk, and compares it with the bank
// in memory. This tests the offsets and the file as well as the chunk lengths the streamer goes
// by.
bool SPEECH_CheckBank(const fs::path &big, const SPEECH_Bank &bank, std::string &error) {
    if (primarycdstream.load()) {
        error = "a stream is in use";
        return false;
    }
    // Each distinct clip once, in bank order.
    std::vector<int32_t> clips;
    for (int32_t c = 0; c <= PBP_LASTCLIP; c++) {
        // Rebuilds the offset from its three bytes, highest first, and restores the low 8 bits as
        // zeros: 00 01 23 gives 0x12300.
        const auto *p = reinterpret_cast<const uint8_t *>(bank.off.data()) + 3 * c;
        clips.push_back((p[0] << 16 | p[1] << 8 | p[2]) << 8);
    }
    // Many clip numbers can share an offset, and unique removes only neighbouring repeats, so the
    // list must be sorted first.
    std::sort(clips.begin(), clips.end());
    clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
    CDSTREAM *s = newcdstream(0x20000, 0x4000, 0);
    bool ok = true;
    for (size_t k = 0; k < clips.size() && ok; k++) {
        const int32_t offset = clips[k];
        // The file is opened for the first clip only; the later ones just seek in it.
        if (k == 0 ? !loadstreamfile(s, big.c_str()) : false) {
            error = "the bank cannot be opened by the streamer";
            ok = false;
            break;
        }
        seekstream(s, offset);
        int64_t frames = 0; // the frames the clip's data chunks declare
        int64_t heard = 0;  // and those their codes hold
        auto at = static_cast<size_t>(offset);
        const auto *want = reinterpret_cast<const uint8_t *>(bank.big.data());
        for (;;) {
            STREAMCHUNK *c = getstreamchunk(s);
            // A null chunk can mean either that the data has not arrived yet or that the stream is
            // over. Only the second is an error; the first is retried below.
            if (c == STREAM_END || (!c && streamfinished(s, nullptr))) {
                error = "clip at " + std::to_string(offset) + " ends without its end chunk";
                ok = false;
                break;
            }
            if (!c) {
                threadsleep(0);
                continue;
            }
            const uint32_t length = streamchunklength(c);
            // The bounds are tested before the bytes are compared, so a wrong length from the file
            // cannot make the comparison run past the bank.
            const bool same =
                at + length <= bank.big.size() && std::memcmp(c, want + at, length) == 0;
            // Worked out, like the frame counts below, while the chunk is still held. Once it is
            // released, c must not be read again.
            const bool end = std::memcmp(c->tag, "SCEl", 4) == 0;
            if (same && std::memcmp(c->tag, "SCDl", 4) == 0 && length >= 12) {
                frames += le32(streamchunkdata(c));
                heard += chunkframes(streamchunkdata(c), static_cast<int32_t>(length - 8));
            }
            releasestreamchunk(s, c);
            if (!same) {
                error = "clip at " + std::to_string(offset) + " reads back changed";
                ok = false;
                break;
            }
            at += length;
            if (end) break;
        }
        // The chunks read back are the bank's own bytes; their codes must hold every frame
        // they declare.
        if (ok && heard != frames) {
            error = "clip at " + std::to_string(offset) + " decodes short";
            ok = false;
        }
    }
    // Every path after the stream was made comes through here, so it is deleted after a failure
    // too.
    delstream(s);
    return ok;
}

namespace {

// The bank's lines (from data/commentary/ and the player file) and the particular starters'
// table.
bool banklines(const QVDATA_Context &ctx, SPEECH_Booth &booth, std::vector<SPEECH_Line> &lines,
               std::string &starters) {
    const fs::path folder = ctx.source / "commentary";
    std::vector<SPEECH_Name> players;
    std::vector<std::string> teams;
    std::vector<STADIUM_Source> parks;
    // The order matters: the booth comes first because the scripts check their roles against it,
    // and players and teams before the scripts that fill in their names. The catalogue check is
    // last, when all lines are in. The chain stops at the first failure.
    return SPEECH_ReadBooth(folder / "booth.txt", booth) &&
           SPEECH_ReadPlayers(ctx.folder[INSTALL_DATA] / "zplayers.att", players) &&
           SPEECH_ReadTeams(ctx.source / "teams.txt", teams) &&
           SPEECH_ReadScripts(folder, booth, players, teams, lines) &&
           STADIUM_ReadSources(ctx.source, parks) &&
           SPEECH_ReadStadiumFacts(folder / "stadiums.facts", parks, teams, lines) &&
           SPEECH_ReadHistory(folder / "history.txt", ctx.source / "teams.txt",
                              ctx.source / "teamhistory.txt", lines) &&
           SPEECH_ReadStarters(folder / "starters.remarks",
                               ctx.folder[INSTALL_DATA] / "zplayers.att", teams, lines, starters) &&
           SPEECH_CheckCatalogue(lines, players.size());
}

SPEECH_Options optionsof(const QVDATA_Context &ctx) {
    SPEECH_Options options;
    // An unset, zero or unreadable number leaves a value that workersfor replaces with the number
    // of cores.
    if (const char *w = std::getenv("QV_SPEECH_WORKERS")) options.workers = std::atoi(w);
    // Left empty otherwise, which makes each step fall back to SPEECH_CacheFolder.
    if (!ctx.cache.empty()) options.cache = ctx.cache / "speech";
    return options;
}

} // namespace

// Starts the synthesis early so that it runs beside other build steps. Nothing is handed on in
// memory: QVDATA_BuildSpeech reads the lines again and finds the clips in the cache, so both must
// use the same options.
bool QVDATA_StartSpeech(const QVDATA_Context &ctx) {
    SPEECH_Booth booth;
    std::vector<SPEECH_Line> lines, cues;
    std::string starters;
    if (!banklines(ctx, booth, lines, starters) || !QVDATA_CueLines(ctx, cues)) return false;
    const SPEECH_Options options = optionsof(ctx);
    int32_t clips = 0;
    if (!SPEECH_StartBackground(booth, lines, cues, options, clips)) return false;
    std::printf("qvdata: synthesising %d clips beside the next steps\n", clips);
    std::fflush(stdout);
    return true;
}

bool QVDATA_BuildSpeech(const QVDATA_Context &ctx) {
    const auto started = std::chrono::steady_clock::now();
    SPEECH_Booth booth;
    std::vector<SPEECH_Line> lines;
    std::string starters; // the particular starters' {id, count} pairs and the terminator
    if (!banklines(ctx, booth, lines, starters)) return false;
    SPEECH_Bank bank;
    SPEECH_Stats stats;
    // Waits for any background workers first, so the time printed at the end includes that wait.
    if (!SPEECH_BuildCachedBank(booth, lines, optionsof(ctx), bank, stats)) return false;
    const fs::path out = ctx.folder[INSTALL_PBYP];
    const fs::path big = out / "zpbypdat.big";
    // All four files are written before the check, because the check needs the bank on disk. A
    // failure there leaves them in the folder, but they are not reported as made.
    if (!QVDATA_WriteFile(big, bank.big) || !QVDATA_WriteFile(out / "zpbypdat.off", bank.off) ||
        !QVDATA_WriteFile(out / "zpbypdat.txt", bank.txt) ||
        !QVDATA_WriteFile(out / "zpbypstr.dat", starters))
        return false;
    std::string error;
    if (!SPEECH_CheckBank(big, bank, error)) return QVDATA_Fail(big, "%s", error.c_str());
    // Reached only when the bank has read back unchanged.
    QVDATA_Made(ctx, big);
    QVDATA_Made(ctx, out / "zpbypdat.off");
    QVDATA_Made(ctx, out / "zpbypdat.txt");
    QVDATA_Made(ctx, out / "zpbypstr.dat");
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("qvdata: speech: %d utterances (%.0f s of speech), %d cached, %.1f s\n",
                stats.utterances, stats.seconds, stats.cached, took);
    std::fflush(stdout);
    return true;
}
