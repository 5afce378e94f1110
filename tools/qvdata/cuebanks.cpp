// The crowd's cue banks: one bank "Z" + name + ".GEN" per cue name of the crowd's table,
// in the announcement path for the announcer's groups and in the effects path for the
// rest. Music (walk-up tunes by genre, home-run tunes, rally songs and the loop bed) is
// rendered from the scores of sound/cues/ with the motifs drawn from the cue's name; the
// public address's effects are synthesiser recipes; vendors, hecklers and the announcer
// speak through the speech synthesiser (the crowd's voices repitched over a crowd bed, the
// announcer with the park's echo). The checker reads every cue back where the crowd's
// selectors look for it, adds it through the sound library and plays the patches the
// crowd plays.
#include "crowd.h"
#include "mem.h"
#include "packbank.h"
#include "platclock.h"
#include "platwindow.h"
#include "qvdata.h"
#include "snd.h"
#include "sndcodec.h"
#include "speech.h"
#include "synth.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// How a role's spoken line is coloured by placevoice(). The ranges are enforced in readsource():
// pitch 0.5 to 2, bed 0 to 1. A pitch of 2 plays the line in half its time.
struct VOICE {
    std::string booth;  // the booth's role that speaks
    double pitch = 1.0; // played this much faster (and higher)
    double bed = 0;     // level of the crowd bed under the voice
    bool echo = false;  // the park's echo
};

// The parsed cues.txt. The plans made by planned() point into effects, so a SOURCE must outlive
// its plans and keep those entries. Adding further entries to a std::map does not move the
// existing ones, which is also why readsource() may hold a pointer to the sound it is filling.
struct SOURCE {
    std::map<std::string, fs::path> music;      // group prefix -> score
    std::map<std::string, SYNTHRECIPE> effects; // cue name -> recipe
    std::map<std::string, VOICE> voices;
    std::map<std::string, std::pair<std::string, std::vector<std::string>>>
        said; // name -> role, lines
    std::pair<std::string, std::vector<std::string>> teamheckle, vendorcalls;
    std::map<std::string, std::string> items; // vendor cue -> item
};

// One club line of teams.txt. Its place in the list is the crowd's team number, which readclubs()
// enforces through the code; city and nickname fill the marks in the team heckles.
struct CLUB {
    std::string code, city, nickname;
};

// Quoted texts of the rest of a line.
std::vector<std::string> texts(const std::string &text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t a = text.find('"', at);
        if (a == std::string::npos) break;
        const size_t b = text.find('"', a + 1);
        // An opening quote without a closing one yields no text, so a line such as "one" "two with
        // the last quote missing gives just the first text.
        if (b == std::string::npos) break;
        out.push_back(text.substr(a + 1, b - a - 1));
        at = b + 1;
    }
    return out;
}

// Replaces {key} marks by their values, repeating until no mark of that key is left, so one text
// may name the city twice. Marks with no matching key stay in the text as written.
std::string fill(std::string text, const std::map<std::string, std::string> &values) {
    for (const auto &[key, value] : values) {
        const std::string mark = "{" + key + "}";
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), value);
    }
    return text;
}

// Reads cues.txt line by line. The first word chooses the kind of line; the rest is split into
// plain words, key=value pairs and quoted texts. The first bad line stops the reading with a
// report, and src then holds what was read before it.
bool readsource(const fs::path &file, SOURCE &src) {
    std::ifstream in(file);
    if (!in) return QVDATA_Fail(file, "cannot read");
    std::string text;
    SYNTHRECIPE *sound = nullptr;
    for (int line = 1; std::getline(in, text); line++) {
        std::string body = text;
        // '#' starts a comment outside quotes.
        bool inquote = false;
        // The quote state is tracked so that a spoken text may contain '#'. The cut happens before
        // the texts are taken, so quotes inside a comment add no lines.
        for (size_t i = 0; i < body.size(); i++) {
            if (body[i] == '"') inquote = !inquote;
            if (body[i] == '#' && !inquote) {
                body.resize(i);
                break;
            }
        }
        const std::vector<std::string> said = texts(body);
        // Words and key=value pairs are read up to the first quote. Anything unquoted after it is
        // ignored, so options must come before the texts.
        const size_t q = body.find('"');
        std::istringstream ls(q == std::string::npos ? body : body.substr(0, q));
        std::string head, w;
        if (!(ls >> head)) continue;
        std::vector<std::string> words;
        std::map<std::string, std::string> kv;
        while (ls >> w) {
            const size_t eq = w.find('=');
            if (eq == std::string::npos)
                words.push_back(w);
            else
                kv[w.substr(0, eq)] = w.substr(eq + 1);
        }
        if (head == "music") {
            if (words.size() != 2) return QVDATA_FailLine(file, line, "music GROUP SCORE");
            src.music[words[0]] = file.parent_path() / "cues" / words[1];
            sound = nullptr;
        } else if (head == "sound") {
            if (words.empty()) return QVDATA_FailLine(file, line, "sound NAME rate=HZ seconds=S");
            // Layer lines that follow go to this sound until another kind of line clears the
            // pointer. Naming the same sound again sets its rate and length anew but keeps the
            // layers it already has.
            sound = &src.effects[words[0]];
            // A missing rate or seconds reads as 0 and is refused by the range check below, so
            // both are in effect required.
            sound->rate = std::atoi(kv["rate"].c_str());
            sound->seconds = std::atof(kv["seconds"].c_str());
            if (sound->rate < 8000 || sound->rate > 44100 || sound->seconds <= 0 ||
                sound->seconds > 10)
                return QVDATA_FailLine(file, line, "rate 8000..44100, seconds up to 10");
        } else if (SYNTH_IsLayer(head)) {
            // The music, voice, say, heckle, vendor and item lines reset the pointer, so a layer
            // placed after one of them is reported instead of being added to an earlier sound.
            if (!sound) return QVDATA_FailLine(file, line, "a layer belongs to a sound");
            SYNTHLAYER l;
            std::string error;
            if (!SYNTH_Layer(head, words, kv, l, error))
                return QVDATA_FailLine(file, line, "%s", error.c_str());
            sound->layers.push_back(l);
        } else if (head == "voice") {
            if (words.size() < 2) return QVDATA_FailLine(file, line, "voice ROLE BOOTHROLE ...");
            VOICE &v = src.voices[words[0]];
            v.booth = words[1];
            // Pitch needs its own default, because a missing value would read as 0 and fail the
            // range check. A missing bed also reads as 0, which is the wanted default of no crowd.
            v.pitch = kv.count("pitch") ? std::atof(kv["pitch"].c_str()) : 1.0;
            v.bed = std::atof(kv["bed"].c_str());
            v.echo = std::find(words.begin(), words.end(), "echo") != words.end();
            if (v.pitch < 0.5 || v.pitch > 2 || v.bed < 0 || v.bed > 1)
                return QVDATA_FailLine(file, line, "pitch 0.5..2, bed 0..1");
            sound = nullptr;
        } else if (head == "say") {
            if (words.size() != 2 || said.empty())
                return QVDATA_FailLine(file, line, "say NAME ROLE \"TEXT\"...");
            src.said[words[0]] = {words[1], said};
            sound = nullptr;
        } else if (head == "teamheckle" || head == "vendorcalls") {
            if (words.size() != 1 || said.empty())
                return QVDATA_FailLine(file, line, "%s ROLE \"TEXT\"...", head.c_str());
            (head == "teamheckle" ? src.teamheckle : src.vendorcalls) = {words[0], said};
            sound = nullptr;
        } else if (head == "item") {
            if (words.size() != 1 || said.size() != 1)
                return QVDATA_FailLine(file, line, "item NAME \"WHAT\"");
            src.items[words[0]] = said[0];
            sound = nullptr;
        } else {
            return QVDATA_FailLine(file, line, "unknown line \"%s\"", head.c_str());
        }
    }
    return true;
}

// Splits at '|' and trims blanks around the fields, so "club | a |  | b" gives "club", "a", "" and
// "b". An empty field in the middle keeps its place, which matters because readclubs() picks
// fields by position. An empty line gives no fields.
std::vector<std::string> splitbar(const std::string &s) {
    std::vector<std::string> out;
    std::string f;
    std::istringstream in(s);
    while (std::getline(in, f, '|')) {
        f.erase(0, f.find_first_not_of(" \t"));
        f.erase(f.find_last_not_of(" \t\r") + 1);
        out.push_back(f);
    }
    return out;
}

// Collects the club lines in file order and skips other kinds of line. The order counts: planned()
// finds a heckle's club by index.
bool readclubs(const fs::path &teams, std::vector<CLUB> &clubs) {
    std::ifstream in(teams);
    if (!in) return QVDATA_Fail(teams, "cannot read");
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        const auto f = splitbar(text);
        if (f.empty() || f[0] != "club") continue;
        if (f.size() < 6) return QVDATA_FailLine(teams, line, "a club line is short");
        clubs.push_back({f[5], f[2], f[3]});
    }
    if (clubs.size() < CROWD_TEAMS) return QVDATA_Fail(teams, "fewer than %d clubs", CROWD_TEAMS);
    // The first CROWD_TEAMS clubs must match the crowd's codes one by one. A swapped pair would
    // otherwise give one team's heckles the other team's city and nickname. Further clubs are
    // accepted and not compared.
    for (int t = 0; t < CROWD_TEAMS; t++)
        if (clubs[static_cast<size_t>(t)].code != CROWD_teamCodes[t])
            return QVDATA_Fail(teams, "club %d's code %s is not the crowd's %s", t,
                               clubs[static_cast<size_t>(t)].code.c_str(), CROWD_teamCodes[t]);
    return true;
}

// A cue's patches as sounds of one rate and channel count.
struct CUE {
    int32_t rate = 22050, channels = 1;
    std::vector<std::vector<int16_t>> patches;
};

// Resamples by linear interpolation: factor > 1 shortens (and raises) the sound.
std::vector<double> repitch(const std::vector<int16_t> &in, double factor) {
    std::vector<double> out;
    if (in.empty()) return out;
    // The length is divided by the factor: 1000 samples at factor 2 become 500, at factor 0.5 they
    // become 2000.
    const auto n = static_cast<size_t>(static_cast<double>(in.size()) / factor);
    out.resize(n);
    for (size_t i = 0; i < n; i++) {
        const double at = static_cast<double>(i) * factor;
        const auto a = static_cast<size_t>(at);
        const double f = at - static_cast<double>(a);
        // Both neighbours are clamped to the last sample. At factor 0.5 over 1000 samples, output
        // 1999 falls at 999.5, whose right neighbour would lie past the end.
        const double x = in[std::min(a, in.size() - 1)], y = in[std::min(a + 1, in.size() - 1)];
        out[i] = (x + (y - x) * f) / 32768.0;
    }
    return out;
}

// Turns floating sound into 16-bit samples, lowering it so that its peak stays within peaklevel.
// Quiet sound is not raised: with a level of 0.85, a peak of 1.7 gives a gain of 0.5, while a peak
// of 0.4 keeps a gain of 1. The tiny starting peak avoids a division by zero for silence.
std::vector<int16_t> finish(std::vector<double> v, double peaklevel) {
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    const double gain = std::min(1.0, peaklevel / peak);
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); i++)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v[i] * gain, -1.0, 1.0) * 32767));
    return out;
}

// A spoken line as the role sounds in the park.
std::vector<int16_t> placevoice(const std::vector<int16_t> &speech, const VOICE &v, int32_t rate,
                                uint32_t seed) {
    // Pitch comes first so that the echo's delays stay in real seconds, and the echo comes before
    // the bed so that the crowd covers the echo's tail without being echoed itself.
    std::vector<double> s = repitch(speech, v.pitch);
    if (v.echo) {
        // The park's echo: two late copies off the stands, softer and later.
        const auto d1 = static_cast<size_t>(0.19 * rate), d2 = static_cast<size_t>(0.41 * rate);
        // The buffer grows by the longer delay so that the last copy fits whole. At 22050 Hz the
        // copies start 4189 and 9040 samples after the voice.
        std::vector<double> out(s.size() + d2, 0.0);
        for (size_t i = 0; i < s.size(); i++) {
            out[i] += s[i];
            out[i + d1] += 0.32 * s[i];
            out[i + d2] += 0.14 * s[i];
        }
        s = std::move(out);
    }
    if (v.bed > 0) {
        SYNTHRECIPE bed;
        bed.rate = rate;
        // The bed outlasts the voice by 0.3 seconds. For a voice of 1.0 second it ends at about
        // 1.3 and starts to fade at about 1.15, so the fade does not begin under the speech.
        bed.seconds = static_cast<double>(s.size()) / rate + 0.3;
        SYNTHLAYER l;
        l.kind = "babble";
        l.hz = 190;
        l.level = 1.0;
        l.voices = 12;
        l.syllable = 0.25;
        l.seed = seed;
        bed.layers.push_back(l);
        std::vector<double> b = SYNTH_Mono(bed);
        // The babble is divided by its own peak so that v.bed sets its real level, whatever the
        // synthesiser's twelve voices add up to.
        double peak = 1e-9;
        for (double x : b) peak = std::max(peak, std::fabs(x));
        s.resize(std::max(s.size(), b.size()), 0.0);
        const auto fade = static_cast<double>(rate) * 0.15;
        for (size_t i = 0; i < b.size(); i++) {
            // Ramps from 0 to 1 over the first 0.15 seconds and back over the last, so the crowd
            // does not start or stop with a click.
            const double edge = std::min(
                {1.0, static_cast<double>(i) / fade, static_cast<double>(b.size() - i) / fade});
            s[i] += v.bed * edge * b[i] / peak;
        }
    }
    return finish(s, 0.85);
}

BANKSAMPLE codesample(const std::vector<int16_t> &pcm, int32_t rate, int32_t channels) {
    BANKSAMPLE s;
    s.channels = channels;
    s.rate = rate;
    // The length counts samples per channel, so 2000 values on two channels give 1000. The encoder
    // takes this same count, and a new coder for each sound keeps one patch from affecting the
    // next.
    s.length = static_cast<int32_t>(pcm.size()) / channels;
    s.compression = 2;
    IMACODER c;
    s.data = IMA_Encode(pcm.data(), s.length, channels, c);
    return s;
}

// Builds one patch with one section for each sound of the cue. The order is kept, so patch k plays
// cue.patches[k], the number by which check() asks for it. An empty result means failure to the
// caller.
std::vector<uint8_t> writebank(const CUE &cue, std::string &error) {
    BANKSPEC spec;
    spec.version = 2;
    for (const std::vector<int16_t> &pcm : cue.patches) {
        BANKPATCH p;
        p.tagged = true;
        BANKSECTION sec;
        // Taken before the sample is added, so it is the index that sample is about to get.
        sec.sample = static_cast<int32_t>(spec.samples.size());
        sec.params = {{1, 0}, {2, 127}, {3, 0}, {4, 127}, {6, 20}, {12, 64}, {14, 127}, {10, 2}};
        p.sections.push_back(sec);
        spec.samples.push_back(codesample(pcm, cue.rate, cue.channels));
        spec.patches.push_back(p);
    }
    return BANK_Write(spec, error);
}

// The one place that forms a bank's path, shared by writing and checking so that the two agree. It
// reads CROWD_cueNames, so CROWD_BuildCueNames() must have run; planned() sees to that.
fs::path cuefile(const QVDATA_Context &ctx, int n) {
    return ctx.folder[CROWD_CueIsAnnouncement(n) ? INSTALL_PA : INSTALL_SFX] /
           ("Z" + std::string(CROWD_cueNames[n]) + ".GEN");
}

// Every cue where its selector looks: it exists, the sound library adds it, and every patch
// the crowd plays of it starts and sounds.
bool check(const QVDATA_Context &ctx) {
    // The null window backend and the manual timer let the sound system run without a display and
    // with time moved on by the check itself.
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(1);
    inittimer(100);
    unsetenv("QV_SOUND_WAV");
    bool ok = openmainwindow(640, 480, 0) != 0;
    if (!ok) QVDATA_Fail(ctx.out, "no window to start the sound system in");
    if (ok && SNDinit(-1, SND_DRIVER_WAVEOUT) != 0)
        ok = QVDATA_Fail(ctx.out, "the sound system did not start");
    // Goes over cue numbers and not bank files, so a bank shared by several cues is tested once
    // for each, with that cue's own patch count.
    for (int n = 0; ok && n < CROWD_CUES; n++) {
        const fs::path file = cuefile(ctx, n);
        std::string bytes;
        if (!fs::exists(file) || !QVDATA_ReadFile(file, bytes)) {
            ok = QVDATA_Fail(file, "the crowd's cue %d is missing", n);
            break;
        }
        void *block = reservememstd(static_cast<int32_t>(bytes.size()));
        if (!block) {
            ok = QVDATA_Fail(file, "no memory for the cue bank");
            break;
        }
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        if (SNDbankadd(&slot, block) < 0) {
            ok = QVDATA_Fail(file, "the sound library refused the cue bank");
        } else {
            for (int32_t patch = 0; ok && patch < CROWD_CuePatchCount(n); patch++) {
                SNDPLAY p;
                SNDplaysetdef(&p);
                p.bank = static_cast<int8_t>(slot);
                p.patch = patch;
                const SNDHANDLE h = SNDplay(&p);
                if (h < 0) {
                    ok = QVDATA_Fail(file, "patch %d does not play (%d)", patch, h);
                    break;
                }
                // Time stands still until it is advanced here. A sound already finished after this
                // short step counts as silent; stopping everything afterwards keeps one patch's
                // voice out of the next test.
                plat_clockadvance(2);
                if (SNDfinished(h)) ok = QVDATA_Fail(file, "patch %d is silent at once", patch);
                SNDstopall();
            }
            // Failures inside the patch loop also come through here. The bank is taken out before
            // its block is released, so the library does not keep a bank whose memory is gone.
            SNDbankremove(slot);
        }
        releasememstd(block);
    }
    // Reached after failures too, so the window, timer and sound system are shut down before the
    // build reports its result.
    SNDrestore();
    closemainwindow();
    killtimer();
    timermanual(0);
    return ok;
}

} // namespace

namespace {

// What each cue is made of: music, an effect or spoken lines (role and texts).
struct PLAN {
    // The first cue number with this name; later cues of the same name share its bank and get no
    // plan.
    int n = 0;
    fs::path score;
    const SYNTHRECIPE *effect = nullptr;
    std::string role;
    std::vector<std::string> lines;
};

// The cues' sources and what makes each cue.
bool planned(const QVDATA_Context &ctx, SOURCE &src, std::vector<PLAN> &plans) {
    const fs::path source = ctx.source / "sound" / "cues.txt";
    std::vector<CLUB> clubs;
    if (!readsource(source, src) || !readclubs(ctx.source / "teams.txt", clubs)) return false;
    CROWD_BuildCueNames();
    std::map<std::string, bool> done;
    for (int n = 0; n < CROWD_CUES; n++) {
        const std::string name = CROWD_cueNames[n];
        // Cue numbers may repeat a name, and one name means one file, so it is planned once.
        if (done[name]) continue;
        done[name] = true;
        PLAN p;
        p.n = n;
        // The last match wins. Map order puts a prefix before its longer forms, so the longest
        // matching group is chosen: with groups "AB" and "ABC", a cue "ABC1" gets the score of
        // "ABC".
        for (const auto &[group, score] : src.music)
            if (name.compare(0, group.size(), group) == 0) p.score = score;
        if (src.effects.count(name)) p.effect = &src.effects[name];
        // Lines given for the very name come first, so a say line can replace a team's general
        // heckles or a vendor's general calls.
        if (src.said.count(name)) {
            p.role = src.said[name].first;
            p.lines = src.said[name].second;
        } else if (n >= CROWD_CUE_HECKLE && n < CROWD_CUE_RALLY) {
            const CLUB &c = clubs[static_cast<size_t>(n - CROWD_CUE_HECKLE)];
            p.role = src.teamheckle.first;
            for (const std::string &t : src.teamheckle.second)
                p.lines.push_back(fill(t, {{"city", c.city}, {"nickname", c.nickname}}));
        } else if (src.items.count(name)) {
            p.role = src.vendorcalls.first;
            for (const std::string &t : src.vendorcalls.second)
                p.lines.push_back(fill(t, {{"item", src.items[name]}}));
        }
        if (p.score.empty() && !p.effect && p.lines.empty())
            return QVDATA_Fail(source, "nothing makes the cue %s", name.c_str());
        // Too few lines would leave the crowd asking for a patch that is not in the bank. More
        // lines than needed are allowed and become extra patches.
        if (!p.lines.empty() && static_cast<int>(p.lines.size()) < CROWD_CuePatchCount(n))
            return QVDATA_Fail(source, "the cue %s needs %d lines", name.c_str(),
                               CROWD_CuePatchCount(n));
        // Checked here because the workers look the voice up with at(), and an exception escaping
        // a thread would end the program.
        if (!p.lines.empty() && !src.voices.count(p.role))
            return QVDATA_Fail(source, "the cue %s: no voice %s", name.c_str(), p.role.c_str());
        plans.push_back(p);
    }
    return true;
}

// Every spoken line of the plans, in their order.
std::vector<SPEECH_Line> spoken(SOURCE &src, const std::vector<PLAN> &plans) {
    std::vector<SPEECH_Line> lines;
    for (const PLAN &p : plans)
        for (const std::string &t : p.lines) {
            SPEECH_Line l;
            // Clip numbers start at 1 and follow the order of plans and their lines.
            // QVDATA_BuildCueBanks() counts in the same order to find a line's speech again.
            l.clip = static_cast<int32_t>(lines.size()) + 1;
            l.role = src.voices[p.role].booth;
            l.text = t;
            lines.push_back(l);
        }
    return lines;
}

} // namespace

// Gives the lines that the bank build would have spoken, without synthesising or writing anything.
// On failure the caller's list is left as it was.
bool QVDATA_CueLines(const QVDATA_Context &ctx, std::vector<SPEECH_Line> &lines) {
    SOURCE src;
    std::vector<PLAN> plans;
    if (!planned(ctx, src, plans)) return false;
    lines = spoken(src, plans);
    return true;
}

bool QVDATA_BuildCueBanks(const QVDATA_Context &ctx) {
    const fs::path source = ctx.source / "sound" / "cues.txt";
    SOURCE src;
    std::vector<PLAN> plans;
    if (!planned(ctx, src, plans)) return false;
    SPEECH_Booth booth;
    if (!SPEECH_ReadBooth(ctx.source / "commentary" / "booth.txt", booth))
        return QVDATA_Fail(source, "the booth's voices cannot be read");

    // Every spoken line at once, through the speech cache and its workers.
    const std::vector<SPEECH_Line> lines = spoken(src, plans);
    std::vector<std::vector<int16_t>> speech;
    if (!lines.empty()) {
        SPEECH_Options options; // a worker for each core this build may use
        if (!ctx.cache.empty()) options.cache = ctx.cache / "speech";
        SPEECH_Stats stats;
        if (!SPEECH_Synthesise(booth, lines, options, speech, stats))
            return QVDATA_Fail(source, "the cue lines could not be spoken");
        std::printf("  cue lines: %d spoken, %.0f seconds\n", static_cast<int>(lines.size()),
                    stats.seconds);
    }

    // Made on a thread a core (every piece is a function of its sources), written in order.
    std::vector<size_t> firstline(plans.size(), 0);
    // Where each plan's lines begin in the speech list. Plans with 0, 3, 0 and 2 lines start at 0,
    // 0, 3 and 3.
    for (size_t i = 1; i < plans.size(); i++)
        firstline[i] = firstline[i - 1] + plans[i - 1].lines.size();
    std::vector<std::vector<uint8_t>> banks(plans.size());
    std::vector<std::string> errors(plans.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread, which writes just banks[i] and
        // errors[i]. Those lists have their full size beforehand and the sources are only read, so
        // no lock is needed.
        for (size_t i; (i = next++) < plans.size();) {
            const PLAN &p = plans[i];
            CUE cue;
            const std::string name = CROWD_cueNames[p.n];
            // A score goes before an effect, and an effect before spoken lines. Music keeps the
            // CUE default of 22050 Hz, so the rendered score must have that rate.
            if (!p.score.empty()) {
                std::vector<int16_t> stereo;
                if (!QVDATA_RenderScore(p.score, name, stereo)) {
                    errors[i] = "its score cannot be rendered";
                    continue;
                }
                cue.channels = 2;
                cue.patches.push_back(std::move(stereo));
            } else if (p.effect) {
                double peak = 0;
                cue.rate = p.effect->rate;
                cue.patches.push_back(SYNTH_Render(*p.effect, peak));
                // Effects do not pass through finish(), so a recipe that is too loud is refused
                // here and must be lowered in cues.txt.
                if (peak >= 0.99) {
                    errors[i] = "the effect clips";
                    continue;
                }
            } else {
                const VOICE &v = src.voices.at(p.role);
                cue.rate = booth.rate;
                for (size_t k = 0; k < p.lines.size(); k++) {
                    const size_t line = firstline[i] + k;
                    // The seed differs from line to line, giving each its own crowd, and stays the
                    // same between builds while the order of lines is unchanged.
                    cue.patches.push_back(
                        placevoice(speech[line], v, booth.rate, static_cast<uint32_t>(7 + line)));
                }
            }
            banks[i] = writebank(cue, errors[i]);
            if (banks[i].empty() && errors[i].empty()) errors[i] = "the bank cannot be written";
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, SPEECH_Cores()); t++) pool.emplace_back(work);
    for (std::thread &t : pool) t.join();
    int made = 0;
    for (size_t i = 0; i < plans.size(); i++) {
        const fs::path out = cuefile(ctx, plans[i].n);
        // Errors are reported here, after the threads have ended, so the first failing plan in
        // order is named whichever thread met it. Banks before it have already been written.
        if (banks[i].empty()) return QVDATA_Fail(out, "%s", errors[i].c_str());
        if (!QVDATA_WriteFile(out, std::string_view(reinterpret_cast<const char *>(banks[i].data()),
                                                    banks[i].size())))
            return QVDATA_Fail(out, "cannot write");
        made++;
    }
    std::printf("  %d cue banks written\n", made);
    if (!check(ctx)) return false;
    std::printf("  every cue checked where the crowd looks for it\n");
    return true;
}
