// The music: scores of sound/music/ rendered with the synthesiser's instruments into audio
// streams (the menu music, the menu beds that loop through their loop chunk, and a fanfare
// per club whose motif is seeded by the club's code), written through the stream-file
// writer and played back through the audio streamer on the sound driver's null back end.
#include "cdstream.h"
#include "mem.h"
#include "packstream.h"
#include "platclock.h"
#include "platwindow.h"
#include "qvdata.h"
#include "snd.h"
#include "speech.h"
#include "sndstream.h"
#include "synth.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Frames per second of every stream rendered here. The synthesiser's rate, the beat-to-frame
// conversion and the release fade all use it, so they stay in step if it changes. The 224 frames a
// tick in PLAYER::check is a separate number and does not follow it.
constexpr int32_t RATE = 22050;

// Times are in beats; render turns them into frames with the score's tempo. A chord is one NOTE
// whose keys start and end together.
struct NOTE {
    double beat = 0, beats = 0;
    std::vector<int> keys; // MIDI note numbers; empty: a rest
};
struct TRACK {
    std::string instrument;
    double pan = 0; // -1 left .. 1 right
    std::vector<NOTE> notes;
};
// Not a track yet: motiftrack draws count notes from it for a given seed. The scale holds semitone
// offsets from root and lengths the durations to choose from, in beats. parsescore lets neither
// list be empty and no length be 0 or less.
struct MOTIF {
    std::string instrument;
    double pan = 0, at = 0;
    int count = 8, root = 60;
    std::vector<int> scale;
    std::vector<double> lengths;
};
struct INSTRUMENT {
    std::vector<SYNTHLAYER> layers; // pitches are multiples of the note's
    // In seconds, not beats, so a note rings on equally long at any tempo.
    double release = 0.1;
};
struct SCORE {
    std::string name; // the stream file; "ZSTF*.ASF" for the fanfares
    double tempo = 120, beats = 16;
    bool loop = false;
    // The number handed to ASTREAMFORMAT as its compression: 7 for codec=xa, 2 for codec=ima.
    int32_t codec = 7;
    // A std::map keeps its elements in place when others are added. parsescore needs that, as it
    // holds a pointer to the current instrument.
    std::map<std::string, INSTRUMENT> instruments;
    std::vector<TRACK> tracks;
    std::vector<MOTIF> motifs;
};

// "C4", "Bb2" as a MIDI note number; -1 for anything else.
int notenumber(const std::string &t) {
    // Semitones above C, listed from A because the letter is the index. A and B carry 9 and 11
    // since the octave number changes at C.
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return -1;
    int n = steps[t[0] - 'A'];
    size_t at = 1;
    if (t[at] == '#')
        n++, at++;
    else if (t[at] == 'b')
        n--, at++;
    // Refuses a name without an octave, and a negative octave too, since a minus sign is not a
    // digit.
    if (at >= t.size() || !std::isdigit(static_cast<unsigned char>(t[at]))) return -1;
    const int octave = std::atoi(t.c_str() + at);
    // C4 gives 12 * 5 + 0 = 60 and Bb2 gives 12 * 3 + 10 = 46. Cb4 has n = -1 and so lands on 59,
    // the key just below C4.
    return 12 * (octave + 1) + n;
}

// Empty fields between two separators are kept, but an empty string gives no fields and a
// separator at the end adds none. So "C4/" is one part, and parsescore refuses it as a note
// without a length.
std::vector<std::string> split(const std::string &s, char c) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, c)) out.push_back(part);
    return out;
}

// Works through the lines from top to bottom, so an instrument must stand above the tracks and
// motifs that name it. It stops at the first bad line and leaves the score partly filled; callers
// must drop it on false.
bool parsescore(const fs::path &file, SCORE &score) {
    std::ifstream in(file);
    if (!in) return QVDATA_Fail(file, "cannot read");
    std::string text;
    // The instrument that layer lines are added to: the one from the latest instrument line, or
    // null before the first.
    INSTRUMENT *instrument = nullptr;
    for (int line = 1; std::getline(in, text); line++) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::string notes;
        // The notes are taken off before the rest is sorted into words and key=value pairs,
        // otherwise they would be counted among the words.
        if (const size_t colon = text.find(':');
            colon != std::string::npos && text.compare(0, 5, "track") == 0) {
            notes = text.substr(colon + 1);
            text.resize(colon);
        }
        std::istringstream ls(text);
        std::string head, w;
        // Lines that are blank, or blank once their comment is cut, are skipped but still counted
        // for the error messages.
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
        // A key that is absent gives the default, while a value that is not a number gives 0
        // through atof.
        const auto num = [&kv](const char *k, double def) {
            return kv.count(k) ? std::atof(kv[k].c_str()) : def;
        };
        if (head == "stream") {
            if (words.empty()) return QVDATA_FailLine(file, line, "stream NAME");
            score.name = words[0];
            // Looking up a missing key yields an empty string, so a stream line without a codec
            // ends at -1 and is refused. The default in SCORE does not stand in for it.
            score.codec = kv["codec"] == "ima" ? 2 : kv["codec"] == "xa" ? 7 : -1;
            if (score.codec < 0) return QVDATA_FailLine(file, line, "codec=xa or codec=ima");
            score.loop = std::find(words.begin(), words.end(), "loop") != words.end();
        } else if (head == "tempo") {
            score.tempo = words.empty() ? 0 : std::atof(words[0].c_str());
            // The default of 0 lies outside the accepted range, which makes beats= compulsory on a
            // tempo line. A score with no tempo line at all keeps 120 and 16.
            score.beats = num("beats", 0);
            if (score.tempo < 30 || score.tempo > 300 || score.beats < 1 || score.beats > 512)
                return QVDATA_FailLine(file, line, "tempo 30..300 beats=1..512");
        } else if (head == "instrument") {
            if (words.empty()) return QVDATA_FailLine(file, line, "instrument NAME");
            // Creates the instrument or reopens one of the same name; reopening sets the release
            // again and adds further layers to those already there.
            instrument = &score.instruments[words[0]];
            instrument->release = num("release", 0.1);
        } else if (SYNTH_IsLayer(head)) {
            SYNTHLAYER l;
            std::string error;
            if (!instrument) return QVDATA_FailLine(file, line, "a layer belongs to an instrument");
            if (!SYNTH_Layer(head, words, kv, l, error))
                return QVDATA_FailLine(file, line, "%s", error.c_str());
            instrument->layers.push_back(l);
        } else if (head == "track") {
            // Checking the name here is what lets render look the instrument up with at() without
            // an exception.
            if (words.empty() || !score.instruments.count(words[0]))
                return QVDATA_FailLine(file, line, "track INSTRUMENT [pan=P] [at=BEAT]: NOTES");
            TRACK t;
            t.instrument = words[0];
            // The limits keep the angle in render between 0 and a quarter turn, where neither
            // channel's gain is negative.
            t.pan = std::clamp(num("pan", 0), -1.0, 1.0);
            double beat = num("at", 0);
            const int repeat = static_cast<int>(num("repeat", 1));
            // The phrase as written, with beats counted from its own start; at and repeat are
            // applied only when it is copied into the track.
            std::vector<NOTE> once;
            std::istringstream ns(notes);
            std::string tok;
            double length = 0;
            while (ns >> tok) {
                const auto parts = split(tok, '/');
                if (parts.size() != 2 || std::atof(parts[1].c_str()) <= 0)
                    return QVDATA_FailLine(file, line, "a note is NOTE/BEATS: \"%s\"", tok.c_str());
                NOTE n;
                n.beat = length;
                n.beats = std::atof(parts[1].c_str());
                // A rest keeps its keys empty and sounds nothing, but its beats still push the
                // following notes back.
                if (parts[0] != "r") {
                    for (const std::string &k : split(parts[0], '+')) {
                        const int m = notenumber(k);
                        // Accepts C0 (12) to C8 (108). The -1 for an unreadable name falls below
                        // the range and is caught by the same test.
                        if (m < 12 || m > 108)
                            return QVDATA_FailLine(file, line, "no note \"%s\"", k.c_str());
                        n.keys.push_back(m);
                    }
                }
                length += n.beats;
                once.push_back(n);
            }
            // With at=8, repeat=2 and a phrase of 4 beats, the copies start at beats 8 and 12. A
            // repeat below 1 still plays the phrase once.
            for (int r = 0; r < std::max(repeat, 1); r++)
                for (NOTE n : once) {
                    n.beat += beat + r * length;
                    t.notes.push_back(n);
                }
            score.tracks.push_back(t);
        } else if (head == "motif") {
            if (words.empty() || !score.instruments.count(words[0]))
                return QVDATA_FailLine(file, line, "motif INSTRUMENT ...");
            MOTIF m;
            m.instrument = words[0];
            m.pan = std::clamp(num("pan", 0), -1.0, 1.0);
            m.at = num("at", 0);
            m.count = static_cast<int>(num("notes", 8));
            // A missing root reaches notenumber as an empty string and returns -1, which the test
            // below refuses. Missing scale and lengths likewise give empty lists.
            m.root = notenumber(kv["root"]);
            for (const std::string &s : split(kv["scale"], ','))
                m.scale.push_back(std::atoi(s.c_str()));
            for (const std::string &s : split(kv["lengths"], ','))
                m.lengths.push_back(std::atof(s.c_str()));
            if (m.root < 12 || m.scale.empty() || m.lengths.empty() || m.count < 1 || m.count > 64)
                return QVDATA_FailLine(file, line, "root=NOTE scale=STEPS lengths=BEATS notes=N");
            // Every note has to move the beat forward, so one bad length refuses the whole motif.
            for (double l : m.lengths)
                if (l <= 0) return QVDATA_FailLine(file, line, "lengths above 0");
            score.motifs.push_back(m);
        } else {
            return QVDATA_FailLine(file, line, "unknown line \"%s\"", head.c_str());
        }
    }
    if (score.name.empty()) return QVDATA_Fail(file, "no stream line");
    return true;
}

// The motif of a club: its notes drawn from the scale by a generator seeded by the code.
TRACK motiftrack(const MOTIF &m, const std::string &code) {
    // The FNV-1a hash of the code. The same code gives the same seed on every build, and so the
    // same motif.
    uint32_t seed = 2166136261u;
    for (char c : code) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    TRACK t;
    t.instrument = m.instrument;
    t.pan = m.pan;
    double beat = m.at;
    int degree = 0;
    for (int i = 0; i < m.count; i++) {
        // A linear congruential step, wrapping at 32 bits. Draws use the bits from 16 up, because
        // the lowest bits of such a generator repeat after very few steps.
        seed = seed * 1664525u + 1013904223u;
        // Steps of the scale, mostly near the last note; the last note comes home.
        const int move = static_cast<int>((seed >> 16) % 5) - 2;
        // The degree is an index into the scale, held inside it at both ends. With five steps,
        // degree 3 and a move of +2 stop at 4.
        degree = i + 1 == m.count
                     ? 0
                     : std::clamp(degree + move, 0, static_cast<int>(m.scale.size()) - 1);
        // A second step, so that the length is not drawn from the same number as the move.
        seed = seed * 1664525u + 1013904223u;
        NOTE n;
        n.beat = beat;
        n.beats =
            i + 1 == m.count ? m.lengths.back() * 2 : m.lengths[(seed >> 16) % m.lengths.size()];
        // With root 60 and scale 0,2,4,7,9, degree 3 gives key 67. The last note has degree 0 and
        // so takes the first entry of the scale.
        n.keys = {m.root + m.scale[static_cast<size_t>(degree)]};
        beat += n.beats;
        t.notes.push_back(n);
    }
    return t;
}

// The piece as 16-bit stereo at RATE; a looped piece folds what rings past its end into
// its start.
std::vector<int16_t> render(const SCORE &score, const std::vector<TRACK> &tracks) {
    const double spb = 60.0 / score.tempo;
    // At tempo 120 a beat lasts 0.5 s, so 16 beats make 8 s or 176400 frames. The length comes
    // from the score's beats alone, not from where the last note ends.
    const auto frames = static_cast<int32_t>(std::lround(score.beats * spb * RATE));
    std::vector<double> left(static_cast<size_t>(frames), 0.0), right = left;
    for (const TRACK &t : tracks) {
        const INSTRUMENT &ins = score.instruments.at(t.instrument);
        // Equal-power panning: pan 0 gives about 0.707 on both sides, -1 gives all left and 1 all
        // right, and the squares of the gains add up to 1 throughout.
        const double gl = std::cos((t.pan + 1) * M_PI / 4), gr = std::sin((t.pan + 1) * M_PI / 4);
        for (const NOTE &n : t.notes) {
            for (int key : n.keys) {
                SYNTHRECIPE r;
                r.rate = RATE;
                // The release is added after the written length, so a note overlaps the start of
                // the next one.
                r.seconds = n.beats * spb + ins.release;
                // Key 69 is A4 at 440 Hz and 12 keys double the frequency; key 60 comes to about
                // 261.6 Hz.
                const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
                // Taken by value, because the multiples are overwritten with frequencies and the
                // instrument must keep its own for the next note.
                for (SYNTHLAYER l : ins.layers) {
                    l.hz *= hz;
                    l.to *= hz;
                    r.layers.push_back(l);
                }
                std::vector<double> v = SYNTH_Mono(r);
                // The release: the last part fades to nothing.
                const auto rel = static_cast<int32_t>(std::min<double>(
                    static_cast<double>(v.size()), std::max(ins.release, 0.01) * RATE));
                // Counts back from the last sample, which is multiplied by 0. A release of 0.1 s
                // fades 2205 samples; the floor of 0.01 s leaves a short fade even at release=0,
                // which avoids a click.
                for (int32_t i = 0; i < rel; i++)
                    v[v.size() - 1 - static_cast<size_t>(i)] *= static_cast<double>(i) / rel;
                const auto start = static_cast<int64_t>(std::lround(n.beat * spb * RATE));
                for (size_t i = 0; i < v.size(); i++) {
                    int64_t at = start + static_cast<int64_t>(i);
                    // Without a loop the rest of the note is cut off at the end. With one it
                    // wraps, as often as needed: in 176400 frames, position 176500 is added at
                    // 100.
                    if (at >= frames) {
                        if (!score.loop) break;
                        at %= frames;
                    }
                    left[static_cast<size_t>(at)] += v[i] * gl;
                    right[static_cast<size_t>(at)] += v[i] * gr;
                }
            }
        }
    }
    // Starts just above zero so that a silent piece does not divide by 0. It is measured after
    // mixing, when folded tails are already in.
    double peak = 1e-9;
    for (int32_t i = 0; i < frames; i++)
        peak = std::max({peak, std::fabs(left[static_cast<size_t>(i)]),
                         std::fabs(right[static_cast<size_t>(i)])});
    // One gain for both channels keeps the panning. The loudest sample becomes about 26214, which
    // leaves room below the 16-bit limit.
    const double gain = 0.8 / peak;
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; i++) {
        out[2 * static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(left[static_cast<size_t>(i)] * gain * 32767));
        out[2 * static_cast<size_t>(i) + 1] =
            static_cast<int16_t>(std::lround(right[static_cast<size_t>(i)] * gain * 32767));
    }
    return out;
}

// The audio streamer on the sound driver's null back end under the manual clock.
class PLAYER {
  public:
    // The manual clock is chosen before the timer starts, and the window is opened before the
    // sound system. After a failure started stays false, so the destructor undoes only the part
    // that does not depend on sound.
    bool start(const fs::path &what) {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
        initram();
        timermanual(1);
        inittimer(100);
        unsetenv("QV_SOUND_WAV");
        if (!openmainwindow(640, 480, 0)) return QVDATA_Fail(what, "no window to play in");
        if (SNDinit(-1, SND_DRIVER_WAVEOUT) != 0) return QVDATA_Fail(what, "no sound system");
        started = true;
        setstreamblocks(32);
        return true;
    }
    ~PLAYER() {
        if (started) SNDrestore();
        // The block count is a setting outside this object, so the 32 set by start is put back to
        // the default.
        if (started) setstreamblocks(STREAM_DEFAULTBLOCKS);
        closemainwindow();
        killtimer();
        timermanual(0);
    }
    // Plays the file in queue mode, as the audio front plays music; it must play through
    // without an underrun at its own pace (or keep looping), every data chunk its count
    // chunk promises heard.
    bool check(const fs::path &file, int32_t chunks, int32_t frames, bool loop) {
        CDSTREAM *cd = newcdstream(200000, 2048, 0);
        SNDPLAY p;
        SNDplaysetdef(&p);
        bool ok = SNDstreamsetup(cd, &p) == 0;
        const std::string name = file.string();
        // The thread is joined at once: the play call has returned, and ok can be read here,
        // before the first tick.
        std::thread([&] { ok = ok && SNDstreamplay(name.c_str(), 0) == 0; }).join();
        // For 176400 frames this is 787 ticks. A looped piece then gets 1674 ticks, enough for
        // about two passes, and a plain one 987.
        const int32_t pace = frames / 224; // the null back end's frames a tick
        const int limit = loop ? 2 * pace + 100 : pace + 200;
        int ticks = 0, done = -1;
        for (; ok && ticks < limit; ticks++) {
            // Reads run in real time while the clock moves only by hand. Waiting before and after
            // the system tasks keeps a slow disk from showing up as an underrun.
            settle(cd);
            systemtasks(0);
            settle(cd);
            plat_clockadvance(1);
            const SNDSTREAMINFO i = iSNDstreaminfo();
            // Silence is accepted only once reading has finished and at most one chunk is left,
            // which is the normal end of a piece. Anywhere else it means data came too late.
            if (i.silences > 0 && !(streamidle() && i.buffered <= 1)) {
                ok = QVDATA_Fail(file, "an underrun after %d ticks", ticks);
                break;
            }
            if (!loop && i.state == SNDSTREAM_PLAYING && streamidle() && i.silences > 0) {
                done = ticks;
                if (i.fetched + 1 != chunks || i.countleft != 1)
                    ok = QVDATA_Fail(file, "%d data chunks heard of the %d its count chunk gives",
                                     i.fetched + 1, chunks);
                break;
            }
        }
        if (ok && loop) {
            const SNDSTREAMINFO i = iSNDstreaminfo();
            // Half as many chunks again as the piece holds proves that it went round: with 40
            // chunks, at least 60 must have been fetched.
            if (i.fetched < chunks + chunks / 2 || i.state != SNDSTREAM_PLAYING)
                ok = QVDATA_Fail(file, "does not loop (%d chunks heard)", i.fetched);
        } else if (ok && (done < 0 || std::abs(done - pace) > 30)) {
            // A done of -1 means the end never came within the limit; otherwise 30 ticks either
            // way are allowed.
            ok = QVDATA_Fail(file, "played out after %d ticks, not about %d", done, pace);
        }
        // Reached on failure too, since the loop breaks instead of returning. The streamer is shut
        // down before the stream it was set up on is deleted.
        SNDstreamrestore();
        delstream(cd);
        return ok;
    }

  private:
    static void settle(CDSTREAM *cd) {
        // The limit is real time, so a stuck read cannot hang the build; after 10 seconds the
        // caller simply carries on.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!streamidle() && !streamwaiting(cd) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    bool started = false;
};

// The club codes of teams.txt, in their order.
bool clubcodes(const fs::path &teams, std::vector<std::string> &codes) {
    std::ifstream in(teams);
    if (!in) return QVDATA_Fail(teams, "cannot read");
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        auto f = split(text, '|');
        for (std::string &s : f) {
            // On a field of blanks only, the search finds nothing and the erase empties the
            // string. The next line then erases from 0, which is harmless.
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t\r") + 1);
        }
        if (f.empty() || f[0] != "club") continue;
        // The code is the sixth field and must have exactly four characters, as it becomes part of
        // a file name.
        if (f.size() < 6 || f[5].size() != 4) return QVDATA_FailLine(teams, line, "no team code");
        codes.push_back(f[5]);
    }
    if (codes.empty()) return QVDATA_Fail(teams, "no clubs");
    return true;
}

// One stream of the step: its score and tracks, and the chunks coded from them.
struct STREAM {
    // Points into the scores of QVDATA_BuildMusic, which must outlive the stream and must not be
    // resized.
    const SCORE *score = nullptr;
    std::vector<TRACK> tracks;
    fs::path out;
    std::vector<STREAMWRITE_Chunk> chunks;
    int32_t frames = 0;
    std::string error;
};

// Runs on the worker threads: it reads the shared score and changes only its own stream. An error
// is kept in the stream for the main thread to report.
bool codestream(STREAM &s) {
    const std::vector<int16_t> pcm = render(*s.score, s.tracks);
    ASTREAMFORMAT f;
    f.compression = s.score->codec;
    s.frames = static_cast<int32_t>(pcm.size() / 2);
    return ASTREAM_Chunks(f, pcm, s.score->loop, s.chunks, s.error);
}

bool writestream(const QVDATA_Context &ctx, PLAYER &player, const STREAM &s) {
    if (!STREAMWRITE_Write(s.out, s.chunks)) return false;
    // The check wants the number of data chunks, which is all of them but three.
    const auto count = static_cast<int32_t>(s.chunks.size()) - 3;
    if (!player.check(s.out, count, s.frames, s.score->loop)) return false;
    QVDATA_Made(ctx, s.out);
    return true;
}

} // namespace

bool QVDATA_BuildMusic(const QVDATA_Context &ctx) {
    const fs::path dir = ctx.source / "sound" / "music";
    std::vector<std::string> codes;
    if (!clubcodes(ctx.source / "teams.txt", codes)) return false;
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    // Directory order is unspecified; sorting makes the order of the streams the same on every
    // machine.
    std::sort(files.begin(), files.end());
    if (files.empty()) return QVDATA_Fail(dir, "no scores");
    // Every stream of the scores, in order.
    std::vector<SCORE> scores(files.size());
    std::vector<STREAM> streams;
    const fs::path music = ctx.folder[INSTALL_MUSIC];
    for (size_t i = 0; i < files.size(); i++) {
        SCORE &score = scores[i];
        if (!parsescore(files[i], score)) return false;
        if (score.motifs.empty()) {
            streams.push_back({&score, score.tracks, music / score.name, {}, 0, {}});
            continue;
        }
        // A fanfare: the score's tracks and its motifs, for every club.
        const size_t star = score.name.find('*');
        if (star == std::string::npos)
            return QVDATA_Fail(files[i], "a score with motifs names its files with a '*'");
        for (const std::string &code : codes) {
            std::vector<TRACK> tracks = score.tracks;
            for (const MOTIF &m : score.motifs) tracks.push_back(motiftrack(m, code));
            std::string name = score.name;
            // "ZSTF*.ASF" with the code ABCD becomes "ZSTFABCD.ASF". The copy is changed, so the
            // star stays in the score for the next club.
            name.replace(star, 1, code);
            streams.push_back({&score, std::move(tracks), music / name, {}, 0, {}});
        }
    }
    // Rendered and coded on a thread a core (each a function of its score), then written and
    // played through the sound system one by one.
    std::vector<char> coded(streams.size(), 0);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // fetch_add gives each index to one thread only, so no two work on the same stream and no
        // lock is needed.
        for (size_t k; (k = next.fetch_add(1)) < streams.size();) coded[k] = codestream(streams[k]);
    };
    std::vector<std::thread> pool;
    const int threads = std::clamp(SPEECH_Cores(), 1, 64);
    // Counts from 1 because the calling thread does a share of the work too; with one core the
    // pool stays empty.
    for (int t = 1; t < threads; t++) pool.emplace_back(worker);
    worker();
    // After the joins the results can be read without further locking.
    for (std::thread &t : pool) t.join();
    PLAYER player;
    if (!player.start(dir)) return false;
    for (size_t k = 0; k < streams.size(); k++) {
        if (!coded[k]) return QVDATA_Fail(streams[k].out, "%s", streams[k].error.c_str());
        if (!writestream(ctx, player, streams[k])) return false;
        // Frees the coded audio once it is on disk, so memory shrinks as the loop goes on.
        streams[k].chunks = {};
    }
    return true;
}

// Takes the same path as the build up to the samples, without coding or playing them. Passing a
// club's code as the seed gives that club's fanfare; a score without motifs ignores it. On failure
// stereo is left as it was.
bool QVDATA_RenderScore(const fs::path &file, const std::string &seed,
                        std::vector<int16_t> &stereo) {
    SCORE score;
    if (!parsescore(file, score)) return false;
    std::vector<TRACK> tracks = score.tracks;
    for (const MOTIF &m : score.motifs) tracks.push_back(motiftrack(m, seed));
    stereo = render(score, tracks);
    return true;
}
