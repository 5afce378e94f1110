// The sound banks: a deterministic synthesiser renders the recipes of data/sound/, the
// encoders code them, the bank writer lays them out, and the checker adds the bank through
// the sound library and plays every patch on the driver's null back end.
#include "mem.h"
#include "packbank.h"
#include "platclock.h"
#include "platwindow.h"
#include "qvdata.h"
#include "speech.h"
#include "snd.h"
#include "sndcodec.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One voice of a synthesised sound. hz glides to to over the whole sound unless to is 0; attack
// and decay are in seconds, cutoff is a low-pass frequency in Hz, and 0 switches each of these
// off. level scales the layer before all layers are added up.
struct LAYER {
    std::string kind;
    double hz = 0, to = 0, level = 0, attack = 0, decay = 0, cutoff = 0;
    uint32_t seed = 1;
};
// A recipe is either spoken or synthesised. When speech is not empty the layers are not rendered,
// and rate and channels are replaced by those of the spoken sound.
struct RECIPE {
    int32_t rate = 22050, channels = 1;
    double seconds = 0;
    bool loop = false;
    std::string speech; // the text of a speech line
    std::vector<LAYER> layers;
};
// One sound within a patch, coded with its own codec. The defaults cover the full key and velocity
// ranges, so a part line need name only what it narrows.
struct PART {
    std::string sound, codec;
    int32_t keylo = 0, keyhi = 127, vello = 0, velhi = 127, volume = 127, pan = 64, priority = 10;
    bool curve = false;
    int32_t modulator = 0;
};
// line is kept for messages given after parsing, when the sounds are looked up. role must be
// present in the source but does not go into the bank.
struct PATCHSRC {
    int32_t number = 0;
    bool tagged = true;
    std::string role;
    std::vector<PART> parts;
    int line = 0;
};

// Splits the rest of a line at white space. A word with an equals sign becomes a key and value,
// cut at the first such sign, and the others are collected in order: "kick rate=22050 loop" gives
// the words kick and loop and the key rate. A repeated key keeps its last value.
std::map<std::string, std::string> options(std::istringstream &in,
                                           std::vector<std::string> &words) {
    std::map<std::string, std::string> kv;
    std::string w;
    while (in >> w) {
        const size_t eq = w.find('=');
        if (eq == std::string::npos)
            words.push_back(w);
        else
            kv[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return kv;
}

// "36-59" gives 36 and 59, while a lone "60" fails because two numbers must be read. lo and hi may
// already be changed when this returns false, so the caller drops the part.
bool range(const std::string &text, int32_t &lo, int32_t &hi) {
    return std::sscanf(text.c_str(), "%d-%d", &lo, &hi) == 2 && lo >= 0 && hi <= 127 && lo <= hi;
}

// Renders a recipe as 16-bit samples (interleaved when stereo: the right channel runs a
// little behind for width). A looped sound keeps whole cycles of every layer.
std::vector<int16_t> render(const RECIPE &r, double &peak) {
    // Mixes all layers into one floating-point track, fades it if it plays once, and only then
    // converts to 16 bits. peak reports the mix before limiting, so the caller can reject a sound
    // that would clip.
    const auto frames = static_cast<int32_t>(std::lround(r.seconds * r.rate));
    std::vector<double> mono(static_cast<size_t>(frames), 0.0);
    for (const LAYER &l : r.layers) {
        // Each layer runs its own generator from its seed, in wrapping 32-bit arithmetic, so the
        // same recipe gives the same noise on each build.
        uint32_t noise = l.seed * 2654435761u + 1;
        double phase = 0, low = 0;
        std::vector<double> string;
        if (l.kind == "pluck") {
            // The string is a whole number of samples long, so the pitch is rounded: 440 Hz at
            // 22050 gives 50 samples, which sounds at 441 Hz. At least two samples are kept so
            // that each has a different neighbour.
            const auto period = static_cast<size_t>(std::max(2.0, r.rate / l.hz));
            string.resize(period);
            for (double &s : string) {
                noise = noise * 1664525u + 1013904223u;
                // The upper 24 bits divided by 2^23 span 0 to just under 2; taking 1 away centres
                // them, from -1 to just under 1.
                s = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            }
        }
        // Coefficient of a one-pole low-pass filter. Without a cutoff it is 1, and the filter
        // below then passes each value through unchanged.
        const double alpha = l.cutoff > 0 ? 1.0 - std::exp(-2.0 * M_PI * l.cutoff / r.rate) : 1.0;
        for (int32_t i = 0; i < frames; i++) {
            const double t = static_cast<double>(i) / r.rate;
            // A straight glide in Hz: from 400 to 800 the pitch is 600 halfway through the sound.
            const double hz = l.to > 0 ? l.hz + (l.to - l.hz) * t / r.seconds : l.hz;
            double v = 0;
            if (l.kind == "sine") {
                v = std::sin(2 * M_PI * phase);
            } else if (l.kind == "square") {
                v = phase < 0.5 ? 0.8 : -0.8;
            } else if (l.kind == "saw") {
                v = 2 * phase - 1;
            } else if (l.kind == "noise") {
                noise = noise * 1664525u + 1013904223u;
                v = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            } else if (l.kind == "pluck") {
                const size_t at = static_cast<size_t>(i) % string.size();
                const double next = string[(at + 1) % string.size()];
                v = string[at];
                // Averages each string sample with its neighbour, which wears the high partials
                // away first, as on a plucked string. The factor just under one half also takes a
                // little energy on each pass, so the tone dies out.
                string[at] = 0.498 * (string[at] + next);
            }
            // Phase is counted in cycles and built up step by step, so a gliding pitch does not
            // jump. The floor keeps it in 0 up to 1, the range the square and saw formulas expect.
            phase += hz / r.rate;
            phase -= std::floor(phase);
            low += alpha * (v - low);
            // The attack rises in a straight line to 1. Decay counts from the end of the attack
            // and is a time constant: after that many seconds the level is down to about 0.37.
            double env = l.attack > 0 && t < l.attack ? t / l.attack : 1.0;
            if (l.decay > 0) env *= std::exp(-std::max(0.0, t - l.attack) / l.decay);
            mono[static_cast<size_t>(i)] += low * l.level * env;
        }
    }
    // One-shots fade out over their last 5 ms so they end in silence.
    if (!r.loop) {
        // The loop below counts back from the end, so the very last frame is multiplied by 0. At
        // 22050 this is 110 frames, or the entire sound if that is shorter.
        const int32_t fade = std::min(frames, r.rate / 200);
        for (int32_t i = 0; i < fade; i++)
            mono[static_cast<size_t>(frames - 1 - i)] *= static_cast<double>(i) / fade;
    }
    peak = 0;
    std::vector<int16_t> out(static_cast<size_t>(frames) * static_cast<size_t>(r.channels));
    for (int32_t i = 0; i < frames; i++) {
        for (int32_t c = 0; c < r.channels; c++) {
            // The right channel takes the mix from a thousandth of a second earlier, 22 frames at
            // 22050. The first frames have nothing that early and repeat frame 0.
            const int32_t from = c == 0 ? i : std::max(0, i - r.rate / 1000);
            const double v = mono[static_cast<size_t>(from)];
            // Measured ahead of the clamp; taken afterwards it could not exceed 1 and would hide
            // how far the mix overshoots.
            peak = std::max(peak, std::fabs(v));
            out[static_cast<size_t>(i * r.channels + c)] =
                static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
    }
    return out;
}

// The announcer's line in the booth's play-by-play voice.
bool speak(const std::string &text, const fs::path &booth, WAVSOUND &w, std::string &error) {
    // The booth file is read anew for each spoken sound. The result's rate comes from the booth,
    // so the caller has to copy it into the recipe before coding.
    SPEECH_Booth b;
    if (!SPEECH_ReadBooth(booth, b)) {
        error = "the booth's voices cannot be read";
        return false;
    }
    w = WAVSOUND{};
    w.rate = b.rate;
    w.channels = 1;
    return SPEECH_Render(b, "pbp", text, w.samples, error);
}

// Codes 16-bit samples for the codec.
bool code(const std::string &codec, const std::vector<int16_t> &pcm, const RECIPE &r, BANKSAMPLE &s,
          std::string &error) {
    // Length and loop points count frames, not samples: 2000 stereo samples are 1000 frames. The
    // recipe's channels must match how pcm is interleaved.
    const int32_t frames = static_cast<int32_t>(pcm.size()) / r.channels;
    s = BANKSAMPLE{};
    s.channels = r.channels;
    s.rate = r.rate;
    s.length = frames;
    // A loop spans the whole sound, the same bounds that IMA_EncodeLoop is given below.
    if (r.loop) {
        s.loopstart = 0;
        s.loopend = frames;
    }
    if (codec == "pcm16") {
        s.data.resize(pcm.size() * 2);
        for (size_t i = 0; i < pcm.size(); i++) {
            // Low byte first; the cast to uint16_t before the shift keeps a negative sample's sign
            // out of it.
            s.data[2 * i] = static_cast<uint8_t>(pcm[i]);
            s.data[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(pcm[i]) >> 8);
        }
    } else if (codec == "pcm8") {
        s.bits = 8;
        // Keeps the high byte as a signed value: 0x1234 becomes 0x12.
        for (int16_t v : pcm) s.data.push_back(static_cast<uint8_t>(v >> 8));
    } else if (codec == "ima") {
        s.compression = 2;
        if (r.loop) {
            s.data = IMA_EncodeLoop(pcm.data(), 0, frames, r.channels);
        } else {
            // A fresh coder for each sample, so that its codes start from state 0 and do not
            // depend on the sound coded before it.
            IMACODER c;
            s.data = IMA_Encode(pcm.data(), frames, r.channels, c);
        }
    } else if (codec == "xa") {
        s.compression = 7;
        XACODER c;
        s.data = XA_Encode(pcm.data(), frames, r.channels, c);
    } else if (codec == "speech") {
        // The encoder takes a single channel and knows no loop points, so other recipes are turned
        // away before any coding.
        if (r.channels != 1 || r.loop) {
            error = "speech is mono and plays once";
            return false;
        }
        s.compression = 8;
        s.data = SPEECH_Encode(pcm.data(), frames, SPEECHOPTIONS{}).bytes;
    } else {
        error = "unknown codec " + codec;
        return false;
    }
    return true;
}

// Plays every patch on the null back end: it must end (one-shots) or still sound after
// its sample's length (loops).
bool check(const std::vector<uint8_t> &bytes, const std::vector<PATCHSRC> &patches,
           const std::vector<bool> &loops, const fs::path &file) {
    // The null back end has to be chosen before the window and the sound system start, and the
    // timer is switched to manual before it is set up, so that time moves only through
    // plat_clockadvance below.
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(1);
    inittimer(100);
    // This removes the variable for the rest of the process; it is not put back at the end.
    unsetenv("QV_SOUND_WAV");
    if (!openmainwindow(640, 480, 0))
        return QVDATA_Fail(file, "no window to start the sound system in");
    // From here on a failure only clears ok. The later steps are then skipped, but the shutdown at
    // the end still runs.
    bool ok = SNDinit(-1, SND_DRIVER_WAVEOUT) == 0;
    int32_t slot = -1;
    if (!ok) QVDATA_Fail(file, "the sound system did not start");
    // Added as the game adds it: a block of the library's heap, through SNDbankadd.
    void *block = reservememstd(static_cast<int32_t>(bytes.size()));
    if (!block) ok = QVDATA_Fail(file, "no memory for the bank");
    if (ok) std::memcpy(block, bytes.data(), bytes.size());
    if (ok && SNDbankadd(&slot, block) < 0)
        ok = QVDATA_Fail(file, "the sound library refused the bank");
    for (size_t i = 0; ok && i < patches.size(); i++) {
        SNDPLAY p;
        SNDplaysetdef(&p);
        p.bank = static_cast<int8_t>(slot);
        p.patch = patches[i].number;
        const SNDHANDLE h = SNDplay(&p);
        if (h < 0) {
            ok = QVDATA_Fail(file, "patch %d does not play (%d)", patches[i].number, h);
            break;
        }
        int ticks = 0;
        // The limit of 1000 ticks ends the wait for a looping patch, which would otherwise not
        // finish; a one-shot leaves as soon as it is done.
        while (ticks < 1000 && !SNDfinished(h)) {
            plat_clockadvance(1);
            ticks++;
        }
        // Fails when expectation and outcome differ: a looped patch that has finished, or a
        // one-shot still sounding at the limit. loops runs parallel to patches by position, not by
        // patch number.
        if (loops[i] != (SNDfinished(h) == 0))
            ok = QVDATA_Fail(file, "patch %d %s", patches[i].number,
                             loops[i] ? "ends though it loops" : "does not end");
        // Silences this patch so it does not sound on into the next one's test.
        SNDstopall();
    }
    SNDrestore();
    // The bank was added from this block, so the block is released only after the sound system has
    // shut down.
    if (block) releasememstd(block);
    closemainwindow();
    killtimer();
    timermanual(0);
    return ok;
}

} // namespace

// Works in two passes: the source text is parsed into sounds and patches, then each patch is
// resolved, rendered, coded and placed in the bank. Since names are looked up in the second pass,
// a part may use a sound defined further down.
bool QVDATA_BuildSoundBanks(const QVDATA_Context &ctx) {
    const fs::path source = ctx.source / "sound" / "frontend.txt";
    const fs::path out = ctx.folder[INSTALL_SFX] / "ZSNDFRNT.GEN";
    std::ifstream in(source);
    if (!in) return QVDATA_Fail(source, "cannot read");
    std::map<std::string, RECIPE> sounds;
    std::vector<PATCHSRC> patches;
    // The sound that layer lines add to. It stays valid while more sounds are added because a
    // std::map does not move its entries, and it is null after a speech or patch line so that a
    // stray layer is refused.
    RECIPE *sound = nullptr;
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        // The cut comes before anything else is parsed, so a spoken text cannot contain this
        // character either.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream ls(text);
        std::string head;
        if (!(ls >> head)) continue;
        std::vector<std::string> words;
        if (head == "speech") {
            std::string name;
            ls >> name;
            std::getline(ls, text);
            // First and last quotation mark, so marks inside the text are kept. A line with only
            // one gives b equal to a and is refused.
            const size_t a = text.find('"'), b = text.rfind('"');
            if (name.empty() || a == std::string::npos || b <= a)
                return QVDATA_FailLine(source, line, "speech NAME \"TEXT\"");
            sounds[name].speech = text.substr(a + 1, b - a - 1);
            sound = nullptr;
            continue;
        }
        // Looking up a missing key below yields an empty string, which reads as 0. An omitted
        // attack, decay or cutoff is thus off, an omitted level is silent, and an omitted rate or
        // seconds fails the range check.
        auto kv = options(ls, words);
        if (head == "sound") {
            if (words.empty()) return QVDATA_FailLine(source, line, "a sound needs a name");
            sound = &sounds[words[0]];
            sound->rate = std::atoi(kv["rate"].c_str());
            sound->seconds = std::atof(kv["seconds"].c_str());
            sound->channels = kv.count("channels") ? std::atoi(kv["channels"].c_str()) : 1;
            sound->loop = std::find(words.begin(), words.end(), "loop") != words.end();
            if (sound->rate < 8000 || sound->rate > 44100 || sound->seconds <= 0 ||
                sound->seconds > 10 || (sound->channels != 1 && sound->channels != 2))
                return QVDATA_FailLine(source, line,
                                       "rate 8000..44100, seconds up to 10, 1 or 2 channels");
        } else if (head == "sine" || head == "square" || head == "saw" || head == "noise" ||
                   head == "pluck") {
            if (!sound || words.empty())
                return QVDATA_FailLine(source, line, "a layer belongs to a sound: LAYER HZ");
            LAYER l;
            l.kind = head;
            l.hz = std::atof(words[0].c_str());
            l.to = std::atof(kv["to"].c_str());
            l.level = std::atof(kv["level"].c_str());
            l.attack = std::atof(kv["attack"].c_str());
            l.decay = std::atof(kv["decay"].c_str());
            l.cutoff = std::atof(kv["cutoff"].c_str());
            l.seed = static_cast<uint32_t>(std::atoi(kv["seed"].c_str()));
            // The pitch divides the rate when render sizes the string, so it has to be above zero.
            if (head == "pluck" && l.hz <= 0)
                return QVDATA_FailLine(source, line, "a pluck needs its pitch");
            sound->layers.push_back(l);
        } else if (head == "patch") {
            if (words.size() < 2)
                return QVDATA_FailLine(source, line, "patch N classic|tagged ROLE");
            PATCHSRC p;
            p.number = std::atoi(words[0].c_str());
            p.tagged = words[1] == "tagged";
            if (!p.tagged && words[1] != "classic")
                return QVDATA_FailLine(source, line, "classic or tagged");
            // The role may be several words; they are joined again with single spaces.
            for (size_t i = 2; i < words.size(); i++) p.role += (i > 2 ? " " : "") + words[i];
            if (p.number < 0 || p.number > 127 || p.role.empty())
                return QVDATA_FailLine(source, line, "patch numbers 0..127, each with its role");
            p.line = line;
            patches.push_back(p);
            sound = nullptr;
        } else if (head == "part") {
            if (patches.empty() || words.empty())
                return QVDATA_FailLine(source, line, "a part belongs to a patch");
            PART pt;
            pt.sound = words[0];
            pt.codec = kv["codec"];
            if ((kv.count("key") && !range(kv["key"], pt.keylo, pt.keyhi)) ||
                (kv.count("vel") && !range(kv["vel"], pt.vello, pt.velhi)))
                return QVDATA_FailLine(source, line, "ranges are LO-HI within 0..127");
            if (kv.count("volume")) pt.volume = std::atoi(kv["volume"].c_str());
            if (kv.count("pan")) pt.pan = std::atoi(kv["pan"].c_str());
            if (kv.count("priority")) pt.priority = std::atoi(kv["priority"].c_str());
            if (kv.count("modulator")) pt.modulator = std::atoi(kv["modulator"].c_str());
            pt.curve = std::find(words.begin(), words.end(), "curve") != words.end();
            // Parts go to the latest patch, even if sound lines stand in between.
            patches.back().parts.push_back(pt);
        } else {
            return QVDATA_FailLine(source, line, "unknown line \"%s\"", head.c_str());
        }
    }

    // Render and code every sound a part uses, once per codec.
    BANKSPEC spec;
    spec.version = 2;
    // Maps "sound/codec" to the sample's index in the bank. Parts that share both use one sample,
    // while the same sound in another codec is coded again.
    std::map<std::string, int32_t> coded;
    std::map<std::string, bool> looped;
    const fs::path tmp = ctx.out / ".soundtmp";
    fs::create_directories(tmp);
    // The table reaches up to the highest patch number. Patches 0 and 5 give six slots, and 1 to 4
    // stay marked empty.
    int32_t top = 0;
    for (const PATCHSRC &p : patches) top = std::max(top, p.number + 1);
    spec.patches.resize(static_cast<size_t>(top));
    spec.empty.assign(static_cast<size_t>(top), true);
    std::vector<bool> loops;
    for (const PATCHSRC &p : patches) {
        if (p.parts.empty())
            return QVDATA_FailLine(source, p.line, "patch %d has no part", p.number);
        BANKPATCH bp;
        bp.tagged = p.tagged;
        bool loop = false;
        for (const PART &pt : p.parts) {
            if (!sounds.count(pt.sound))
                return QVDATA_FailLine(source, p.line, "patch %d: no sound \"%s\"", p.number,
                                       pt.sound.c_str());
            // A reference, because a spoken sound's rate and channels are written back to the
            // recipe and then read by code().
            RECIPE &r = sounds[pt.sound];
            const std::string key = pt.sound + "/" + pt.codec;
            if (!coded.count(key)) {
                std::vector<int16_t> pcm;
                double peak = 0;
                std::string error;
                if (!r.speech.empty()) {
                    WAVSOUND w;
                    if (!speak(r.speech, ctx.source / "commentary" / "booth.txt", w, error))
                        return QVDATA_Fail(source, "%s: %s", pt.sound.c_str(), error.c_str());
                    pcm = w.samples;
                    r.rate = w.rate;
                    r.channels = 1;
                    for (int16_t v : pcm) peak = std::max(peak, std::fabs(v / 32768.0));
                } else {
                    pcm = render(r, peak);
                }
                // Leaves a small margin below full scale. For synthesised sounds the peak is that
                // of the unlimited mix, so it may well exceed 1 here.
                if (peak >= 0.99)
                    return QVDATA_Fail(source, "sound %s clips (peak %.3f)", pt.sound.c_str(),
                                       peak);
                if (r.loop) {
                    // The loop joins without a click: its last frame leads into its first.
                    const size_t n = pcm.size() / static_cast<size_t>(r.channels);
                    // The step from the last frame back to the first may be no larger than the
                    // largest step inside the sound. If neighbours differ by up to 900, a wrap of
                    // 900 passes and 901 is refused. For stereo only the left channel is measured.
                    const int jump =
                        std::abs(pcm[0] - pcm[(n - 1) * static_cast<size_t>(r.channels)]);
                    int step = 0;
                    for (size_t i = 1; i < n; i++)
                        step = std::max(step,
                                        std::abs(pcm[i * static_cast<size_t>(r.channels)] -
                                                 pcm[(i - 1) * static_cast<size_t>(r.channels)]));
                    if (jump > step)
                        return QVDATA_Fail(source,
                                           "sound %s: its loop clicks (jump %d, largest step %d)",
                                           pt.sound.c_str(), jump, step);
                }
                BANKSAMPLE s;
                if (!code(pt.codec, pcm, r, s, error))
                    return QVDATA_Fail(source, "%s: %s", key.c_str(), error.c_str());
                // The index must be taken before the push, when the count equals the position the
                // sample will get.
                coded[key] = static_cast<int32_t>(spec.samples.size());
                spec.samples.push_back(std::move(s));
            }
            // One looping part makes the whole patch count as looping, since it keeps sounding
            // after the other parts have ended.
            loop = loop || r.loop;
            const int32_t sample = coded[key];
            BANKTABLES tables;
            if (pt.curve) {
                tables.volcurve.resize(128);
                for (int i = 0; i < 128; i++) // a gentler rise than straight
                    tables.volcurve[static_cast<size_t>(i)] =
                        static_cast<int8_t>(std::lround(127.0 * std::sqrt(i / 127.0)));
            }
            if (pt.modulator > 0) {
                tables.volmod.resize(static_cast<size_t>(pt.modulator));
                // One full cosine cycle over the table, between 97 and 127 so that it fits a
                // signed byte. Four entries give 127, 112, 97, 112.
                for (int i = 0; i < pt.modulator; i++)
                    tables.volmod[static_cast<size_t>(i)] = static_cast<int8_t>(
                        std::lround(112 + 15 * std::cos(2 * M_PI * i / pt.modulator)));
            }
            if (p.tagged) {
                BANKSECTION sec;
                sec.sample = sample;
                // Numbered parameters carry the same part values that a classic timbre holds in
                // named fields, so a new part setting has to be added to both branches.
                sec.params = {{1, pt.vello},    {2, pt.velhi}, {3, pt.keylo},   {4, pt.keyhi},
                              {6, pt.priority}, {12, pt.pan},  {14, pt.volume}, {10, 2}};
                sec.tables = tables;
                bp.sections.push_back(sec);
            } else {
                BANKTIMBRE t;
                t.vello = pt.vello;
                t.velhi = pt.velhi;
                t.keylo = pt.keylo;
                t.keyhi = pt.keyhi;
                t.priority = pt.priority;
                t.pan = pt.pan;
                t.volume = pt.volume;
                t.sample = sample;
                tables.envelope = {-1, 127};
                t.tables = tables;
                bp.timbres.push_back(t);
            }
        }
        // Stored by patch number, whereas loops grows in source order to match the list that
        // check() walks.
        spec.patches[static_cast<size_t>(p.number)] = bp;
        spec.empty[static_cast<size_t>(p.number)] = false;
        loops.push_back(loop);
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
    std::string error;
    const std::vector<uint8_t> bank = BANK_Write(spec, error);
    // An empty result is how the bank writer reports failure, with the reason in error.
    if (bank.empty()) return QVDATA_Fail(out, "%s", error.c_str());
    // The bank is tried out in memory before the file is written, so one that fails does not
    // replace an earlier file. check() has already reported the reason.
    if (!check(bank, patches, loops, out)) return false;
    if (!QVDATA_WriteFile(
            out, std::string_view(reinterpret_cast<const char *>(bank.data()), bank.size())))
        return QVDATA_Fail(out, "cannot write");
    QVDATA_Made(ctx, out);
    return true;
}
