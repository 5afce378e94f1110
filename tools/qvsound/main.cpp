// qvsound: hear the sound library's work.
//   qvsound codec --in IN.wav --codec pcm8|pcm16|ima|xa|speech [--pitch CENTS]
//                 [--quality Q] [--send LEVEL] [--set float|int] --out OUT.wav
//   qvsound list BANK
//   qvsound play BANK PATCH [--key K] [--velocity V] [--pan P] [--volume V] [--bend B]
//                [--seconds S] [--wav OUT]
//   qvsound stream FILE... [--offset N] [--seconds S] [--wav OUT]
//   qvsound crowd [--mix L | --sweep] [--cue N --every S] [--fade-out T] [--seconds S]
//                 [--wav OUT]
//   qvsound say CLIP... [--install DIR] [--wav OUT]
//   qvsound movie FILE [--software | --blit | --overlay] [--frames DIR] [--wav OUT]
// codec encodes the input as the data builder would, plays it as one mixer voice through
// iSNDmixbuf at 22050 Hz 16-bit stereo, and writes what a person hears. stream plays
// audio stream files one after another through the audio streamer in queue mode, as the
// game plays music and speech; crowd plays the built crowd ambience (sfx/zsndcrwd.gen and
// sfx/zcrowd.orc of the install tree: $QV_INSTALL, else ../install beside this program).
// movie plays a movie through the movie player: in a window, or with --frames or --wav
// headless, writing every frame shown as a PNG of the screen and the sound as a WAV file.
// With --wav every command runs on the manual clock and writes the same bytes every run.
#include "audio.h"
#include "ddx.h"
#include "display.h"
#include "movie.h"
#include "windisplay.h"
#include "cdstream.h"
#include "gamestate.h"
#include "install.h"
#include "mem.h"
#include "pbp.h"
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "sndcodec.h"
#include "sndcrowd.h"
#include "sndmix.h"
#include "sndstream.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "../toolusage.h"

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The rate codec renders at. The pitch step, the reverb, the tail and the length cap are all
// worked out from it, so it has to agree with the SNDRATE_22050 that codec gives iSNDmixinit.
constexpr int32_t OUTRATE = 22050;
// Raised by onend, the callback codec gives the mixer, and polled by codec after every block.
// Nothing lowers it again, which is enough while a process runs one command with one voice.
bool voiceended = false;
void onend(int32_t) { voiceended = true; }

// Hands back the exit status TOOL_UsageStatus picks for the stream, so a command can return the
// call directly. Help that was asked for goes to stdout, a usage mistake to stderr.
int usage(std::FILE *to = stderr) {
    std::fprintf(
        to,
        "usage: qvsound codec --in IN.wav --codec pcm8|pcm16|ima|xa|speech [--pitch CENTS]\n"
        "                     [--quality Q] [--send LEVEL] [--set float|int] --out OUT.wav\n"
        "       qvsound list BANK\n"
        "       qvsound play BANK PATCH [--key K] [--velocity V] [--pan P] [--volume V]\n"
        "                    [--bend B] [--seconds S] [--wav OUT]\n"
        "       qvsound stream FILE... [--offset N] [--seconds S] [--wav OUT]\n"
        "       qvsound crowd [--mix L | --sweep] [--cue N --every S] [--fade-out T]\n"
        "                     [--seconds S] [--wav OUT]\n"
        "       qvsound say CLIP... [--install DIR] [--wav OUT]\n"
        "       qvsound movie FILE [--software | --blit | --overlay] [--frames DIR]\n"
        "                     [--wav OUT]\n");

    return TOOL_UsageStatus(to);
}

// Takes a whole decimal text only: "12x" fails because characters are left over. The range is
// tested on the long before it is narrowed, and out is written only on success, so a refused value
// leaves the caller's default standing.
bool number(const char *text, int32_t lo, int32_t hi, int32_t &out) {
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Encodes the input in memory, plays it as mixer voice 0 and saves the mixed blocks. No window,
// timer or SNDinit is involved: the mixer is driven directly, block by block. Wrong arguments
// return 2 or the usage status, failed work returns 1.
int codec(int argc, char **argv) {
    std::string in, out, kind, set = "int";
    int32_t cents = 0, quality = 100, send = 0;
    if (!TOOL_CheckOptions("qvsound codec", argc, argv, 2,
                           {{"--in", 1}, {"--out", 1}, {"--codec", 1}, {"--set", 1},
                            {"--pitch", 1}, {"--quality", 1}, {"--send", 1}}))
        return usage();
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        // Each option of this command takes a value, so the loop moves in pairs, and an option
        // standing last is refused before argv is read beyond its end.
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        if (a == "--in")
            in = v;
        else if (a == "--out")
            out = v;
        else if (a == "--codec")
            kind = v;
        else if (a == "--set")
            set = v;
        else if (a == "--pitch") {
            if (!number(v, -8191, 8191, cents)) {
                std::fprintf(stderr, "qvsound: --pitch takes cents from -8191 to 8191\n");
                return 2;
            }
        } else if (a == "--quality") {
            if (!number(v, 0, 100, quality)) {
                std::fprintf(stderr, "qvsound: --quality takes 0 to 100\n");
                return 2;
            }
        } else if (a == "--send") {
            if (!number(v, 0, 127, send)) {
                std::fprintf(stderr, "qvsound: --send takes 0 to 127\n");
                return 2;
            }
        } else
            return usage();
    }
    if (in.empty() || out.empty() || kind.empty() || (set != "float" && set != "int"))
        return usage();
    // The codec name is checked before the input is opened, so a misspelt name costs no loading
    // and returns 2 like the other bad arguments.
    if (kind != "pcm8" && kind != "pcm16" && kind != "ima" && kind != "xa" && kind != "speech") {
        std::fprintf(stderr, "qvsound: unknown codec \"%s\" (pcm8, pcm16, ima, xa, speech)\n",
                     kind.c_str());
        return 2;
    }

    WAVSOUND w;
    std::string error;
    if (!WAV_Load(in, w, error)) {
        std::fprintf(stderr, "qvsound: %s\n", error.c_str());
        return 1;
    }
    if (kind == "speech" && w.channels == 2) { // the speech codec is mono: fold the input
        // Each pair is added as int, so loud samples cannot overflow: 30000 and 32000 make 62000,
        // halved to 31000, which fits 16 bits again.
        std::vector<int16_t> mono(static_cast<size_t>(w.frames()));
        for (size_t i = 0; i < mono.size(); i++)
            mono[i] = static_cast<int16_t>((w.samples[2 * i] + w.samples[2 * i + 1]) / 2);
        w.samples = mono;
        w.channels = 1;
    }
    // Taken after the fold above, so that a stereo file given to the speech codec is described to
    // the encoder and the mixer as mono. Moving these lines up would describe it wrongly.
    const int32_t frames = w.frames();
    const bool stereo = w.channels == 2;
    std::vector<uint8_t> data;
    // The format says what the samples are, the compression how they are packed. The ima, xa and
    // speech branches keep the 16-bit format and change only the compression; pcm8 does the
    // reverse.
    int32_t format = stereo ? SNDFMT_16STEREO : SNDFMT_16MONO, compression = SNDCOMP_NONE;
    if (kind == "pcm8") {
        format = stereo ? SNDFMT_8STEREO : SNDFMT_8MONO;
        // Keeps the high byte as a signed 8-bit value: 0x7FFF becomes 0x7F and -256 becomes 0xFF,
        // which is -1.
        for (int16_t s : w.samples) data.push_back(static_cast<uint8_t>(s >> 8));
    } else if (kind == "pcm16") {
        data.resize(w.samples.size() * 2);
        std::memcpy(data.data(), w.samples.data(), data.size());
    } else if (kind == "ima") {
        IMACODER c;
        data = IMA_Encode(w.samples.data(), frames, w.channels, c);
        compression = SNDCOMP_IMA;
    } else if (kind == "xa") {
        XACODER c;
        data = XA_Encode(w.samples.data(), frames, w.channels, c);
        compression = SNDCOMP_XA;
    } else if (kind == "speech") {
        data = SPEECH_Encode(w.samples.data(), frames, SPEECHOPTIONS{}).bytes;
        compression = SNDCOMP_SPEECH;
    } else {
        std::fprintf(stderr, "qvsound: unknown codec \"%s\" (pcm8, pcm16, ima, xa, speech)\n",
                     kind.c_str());
        return 2;
    }
    // The size is spread over the samples of all channels: 1000 stereo frames in pcm8 are 2000
    // bytes, so 16000 bits over 2000 samples print as 8.00. An input without frames prints 0
    // instead of dividing by zero.
    std::printf("qvsound: %s, %d Hz %s, %d frames: %zu bytes, %.2f bits a sample\n", kind.c_str(),
                w.rate, stereo ? "stereo" : "mono", frames, data.size(),
                frames ? 8.0 * static_cast<double>(data.size()) /
                             (static_cast<double>(frames) * w.channels)
                       : 0.0);

    iSNDmixforceset(set == "float" ? 0 : 1);
    if (iSNDmixinit(SNDFMT_16STEREO | SNDRATE_22050, onend) != 0) {
        std::fprintf(stderr, "qvsound: the mixer refused 22050 Hz 16-bit stereo\n");
        return 1;
    }
    iSNDfxinitreverb(OUTRATE);
    // The step carries both the ratio of the file's rate to the output rate and the pitch shift,
    // so the input is never resampled beforehand and the encoder sees it at its own rate.
    const int32_t step = iSNDmixpitchstep(w.rate, OUTRATE, cents);
    // The voice plays from memory, and data is neither changed nor released before codec returns,
    // so the bytes outlast the mixing loop below. The two 127s are fixed here; only quality and
    // send come from the command line.
    if (iSNDmixstart(0, format, compression, SNDPLAY_MEMORY, data.data(),
                     static_cast<int32_t>(data.size()), frames, 0, 0, 127, 127, step, quality,
                     send) != 0) {
        std::fprintf(stderr, "qvsound: the mixer refused the voice\n");
        return 1;
    }
    WAVSOUND heard;
    heard.rate = OUTRATE;
    heard.channels = 2;
    // Room for 256 stereo frames, two samples each, the block size that the loop and the tail
    // count rely on.
    std::vector<int16_t> block(2 * 256);
    // Play until the voice ends, then a second more when it feeds the reverb; at most
    // ten minutes.
    int32_t tail = send ? OUTRATE / 256 : 1;
    // The tail shrinks only once the voice has ended. Without a send it is 1, so the block that
    // ends the voice is the last. With one it is 22050 / 256 = 86 blocks, or 22016 frames, just
    // under a second. The cap comes to 51679 blocks.
    for (int64_t blocks = 0; tail > 0 && blocks < 600LL * OUTRATE / 256; blocks++) {
        iSNDmixbuf(block.data(), 256);
        heard.samples.insert(heard.samples.end(), block.begin(), block.end());
        if (voiceended) tail--;
    }
    if (!WAV_Save(out, heard, error)) {
        std::fprintf(stderr, "qvsound: %s\n", error.c_str());
        return 1;
    }
    std::printf("qvsound: wrote %s: %d frames at %d Hz (%s set, step 0x%x)\n", out.c_str(),
                heard.frames(), OUTRATE, set.c_str(), static_cast<unsigned>(step));
    return 0;
}

// Reads the whole file, replacing what bank held, and reports its own failure, so callers just
// return 1. An empty file still succeeds: what the bytes mean is left to the caller. The crowd
// command reads its definition file through it too.
bool readbank(const char *path, std::vector<uint8_t> &bank) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "qvsound: cannot read %s\n", path);
        return false;
    }
    bank.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Starts what the game starts before its sound: the timer, the main window, SNDinit. With
// a WAV file: the manual clock, the null window and the driver's null back end.
bool startsound(bool wav) {
    // The null window and the manual clock are chosen before the timer and the window are opened
    // below, since a choice made later would come after the real ones had started.
    if (wav) {
        plat_windowchoose(PLATBACK_NULL);
        timermanual(1);
    }
    initthreads();
    inittimer(100);
    if (!openmainwindow(640, 480, 0)) {
        std::fprintf(stderr, "qvsound: no main window\n");
        return false;
    }
    // The WAV path is not passed along here: callers put it in QV_SOUND_WAV before calling
    // startsound, and the flag only selects the driver.
    const int32_t r = SNDinit(-1, wav ? SND_DRIVER_WAVEOUT : -1);
    if (r != 0) {
        std::fprintf(stderr, "qvsound: the sound system did not start (%d)\n", r);
        return false;
    }
    return true;
}

// Undoes startsound in the opposite order: the sound first, then the window, then the timer.
void stopsound() {
    SNDrestore();
    closemainwindow();
    killtimer();
}

// Reads a signed little-endian number, so FE FF FF FF gives -2. The top byte is widened to
// unsigned before its shift, to keep it out of the sign bit. A read past the end gives 0, which
// list takes for an empty entry.
int32_t bankle32(const std::vector<uint8_t> &b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads the bank's bytes itself and never starts the sound system, so it needs no window or
// driver. As the file may be damaged, positions are checked against its size before they are read.
int list(int argc, char **argv) {
    if (!TOOL_CheckOptions("qvsound list", argc, argv, 2, {}) || argc != 3) return usage();
    std::vector<uint8_t> bank;
    if (!readbank(argv[2], bank)) return 1;
    // Eight bytes cover the tag, the version and the two count bytes read just below.
    if (bank.size() < 8 || std::memcmp(bank.data(), "BNKl", 4) != 0) {
        std::fprintf(stderr, "qvsound: %s is not a sound bank\n", argv[2]);
        return 1;
    }
    const int version = bank[4];
    // Version 0 has a fixed table of 128 entries. The others store the count low byte first: 2C 01
    // means 300.
    const int count = version == 0 ? 128 : bank[6] | bank[7] << 8;
    // The offset table starts four bytes later in version 2.
    const size_t first = version == 2 ? 12 : 8;
    std::printf("%s: bank version %d, %d patch entries, %zu bytes\n", argv[2], version, count,
                bank.size());
    for (int i = 0; i < count; i++) {
        const int32_t off = bankle32(bank, first + 4 * static_cast<size_t>(i));
        if (!off) continue;
        // An offset counts from its own table entry, not from the start of the file: with the
        // table at 8, entry 2 lies at 16, and an offset of 100 leads to 116. The sum is 64-bit, so
        // a negative or huge offset shows up in the next check instead of wrapping.
        const int64_t at = static_cast<int64_t>(first) + 4 * i + off;
        // The branches below look at bytes up to p[7], hence the eight bytes that must lie inside
        // the bank.
        if (at < 0 || at + 8 > static_cast<int64_t>(bank.size())) {
            std::printf("  %3d  offset outside the bank\n", i);
            continue;
        }
        const uint8_t *p = bank.data() + at;
        if (std::memcmp(p, "PATl", 4) == 0)
            std::printf("  %3d  classic, %d timbre(s), play type %d\n", i, p[7], p[6]);
        else if (p[0] == 'P' && p[1] == 'T') {
            // Count sections and sample descriptions along the tag stream.
            size_t q = static_cast<size_t>(at) + ((p[3] & 2) ? 8 : 4);
            // Tag 254 divides sections, so a stream without one still holds one section and the
            // count starts at 1.
            int sections = 1, samples = 0;
            // Byte 255 closes the stream. The size test also stops a stream that lacks it.
            while (q < bank.size() && bank[q] != 255) {
                const uint8_t b = bank[q++];
                if (b == 254) sections++;
                if (b == 253) samples++;
                // Tags from 252 up stand alone. Lower ones are followed by a length and that many
                // bytes, which are stepped over so that payload is not mistaken for tags.
                if (b >= 252) continue;
                if (q >= bank.size()) break;
                size_t len = bank[q++];
                // A length byte of 255 announces a four-byte length, high byte first: FF 00 00 01
                // 2C skips 300 bytes.
                if (len == 255 && q + 4 <= bank.size()) {
                    len = static_cast<size_t>(bank[q]) << 24 | bank[q + 1] << 16 |
                          bank[q + 2] << 8 | bank[q + 3];
                    q += 4;
                }
                // A length that leads beyond the bank needs no check here, as the loop condition
                // then ends the walk.
                q += len;
            }
            std::printf("  %3d  tagged, %d section(s), %d sample description(s)\n", i, sections,
                        samples);
        } else {
            std::printf("  %3d  unknown patch tag\n", i);
        }
    }
    return 0;
}

// Plays one patch through the full sound system, then takes everything down again. Once startsound
// has succeeded, each way out goes through stopsound.
int play(int argc, char **argv) {
    if (!TOOL_CheckOptions("qvsound play", argc, argv, 2,
                           {{"--key", 1}, {"--velocity", 1}, {"--pan", 1}, {"--volume", 1},
                            {"--bend", 1}, {"--seconds", 1}, {"--wav", 1}}) ||
        argc < 4)
        return usage();
    // A -1 stands for an option not given, and number accepts it too, so "--key -1" is the same as
    // leaving the key out. Zero seconds means to play until the sound ends.
    int32_t patch = 0, key = -1, velocity = -1, pan = -1, volume = -1, bend = -1, seconds = 0;
    std::string wav;
    if (!number(argv[3], 0, 65535, patch)) return usage();
    for (int i = 4; i < argc; i++) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        // Finds the variable an option fills, so that one range check serves them all. It stays
        // null for --wav, which is handled first, and for unknown names, which are refused.
        int32_t *field = a == "--key"        ? &key
                         : a == "--velocity" ? &velocity
                         : a == "--pan"      ? &pan
                         : a == "--volume"   ? &volume
                         : a == "--bend"     ? &bend
                         : a == "--seconds"  ? &seconds
                                             : nullptr;
        if (a == "--wav")
            wav = v;
        else if (!field ||
                 !number(v, field == &seconds ? 0 : -1, field == &seconds ? 600 : 127, *field)) {
            std::fprintf(stderr, "qvsound: bad option %s %s\n", a.c_str(), v);
            return 2;
        }
    }
    std::vector<uint8_t> bank;
    if (!readbank(argv[2], bank)) return 1;
    // Must come before startsound, which starts the driver that is to write the file.
    if (!wav.empty()) setenv("QV_SOUND_WAV", wav.c_str(), 1);
    if (!startsound(!wav.empty())) return 1;
    int32_t slot = -1;
    const int32_t added =
        SNDbankaddsized(&slot, bank.data(), static_cast<int32_t>(bank.size()), nullptr, 0);
    if (added < 0) {
        std::fprintf(stderr, "qvsound: %s refused (%d)\n", argv[2], added);
        stopsound();
        return 1;
    }
    SNDPLAY p;
    // The defaults go in first and the chosen fields over them; the other way round the options
    // would be lost.
    SNDplaysetdef(&p);
    p.bank = static_cast<int8_t>(slot);
    p.patch = patch;
    p.key = static_cast<int8_t>(key);
    p.velocity = static_cast<int8_t>(velocity);
    p.pan = static_cast<int8_t>(pan);
    p.volume = static_cast<int8_t>(volume);
    p.bend = static_cast<int8_t>(bend);
    const SNDHANDLE h = SNDplay(&p);
    if (h < 0) {
        std::fprintf(stderr, "qvsound: patch %d did not play (%d)\n", patch, h);
        stopsound();
        return 1;
    }
    // Until the sound ends (at most 30 seconds), or for the seconds asked.
    const int32_t limit = seconds ? seconds * 100 : 3000;
    int32_t ticks = 0;
    // With a length given, SNDfinished is not asked, so a short sound is followed by silence up to
    // that length. One tick is 10 ms on either clock, as startsound sets the timer to 100 a
    // second.
    for (; ticks < limit && (seconds || !SNDfinished(h)); ticks++) {
        if (wav.empty())
            threadsleep(10);
        else
            plat_clockadvance(1);
    }
    stopsound();
    // Ticks are hundredths of a second: 253 of them print as 2.53.
    std::printf("qvsound: played patch %d for %d.%02d s%s%s\n", patch, ticks / 100, ticks % 100,
                wav.empty() ? "" : " into ", wav.c_str());
    return 0;
}

// Until the CD streamer's reader waits for room or has nothing to do, so that a run on the
// manual clock hears the same samples every time.
void settle(CDSTREAM *cd) {
    // The deadline runs on the real clock, because the manual one stands still while this waits.
    // After ten seconds the wait is given up, so a stuck reader cannot hang the program.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!streamidle() && !streamwaiting(cd) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// One tick: the real clock's 10 ms, or the manual clock advanced once the reader has
// settled.
void tick(bool manual, CDSTREAM *cd) {
    if (!manual) {
        systemtasks(0);
        threadsleep(10);
        return;
    }
    // The reader is settled before the system tasks and again after them, since they may give it
    // more to do. Time then moves on with the reader at rest, whatever the speed of the machine.
    // The crowd command passes no streamer and skips both waits.
    if (cd) settle(cd);
    systemtasks(0);
    if (cd) settle(cd);
    plat_clockadvance(1);
}

// Words without leading dashes are files, in playing order, and options may stand between them.
// Files are queued up front, then tick drives the streamer until it runs dry or the time is up.
int stream(int argc, char **argv) {
    std::vector<std::string> files;
    int32_t offset = 0, seconds = 0;
    std::string wav;
    if (!TOOL_CheckOptions("qvsound stream", argc, argv, 2,
                           {{"--offset", 1}, {"--seconds", 1}, {"--wav", 1}}))
        return usage();
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            files.push_back(a);
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        // A clause turns false only when the name matches and number has stored the value, so the
        // error is reached when neither option accepted it: an unknown name and a value out of
        // range end up in the same place.
        if (a == "--wav")
            wav = v;
        else if ((a != "--offset" || !number(v, 0, INT32_MAX, offset)) &&
                 (a != "--seconds" || !number(v, 1, 600, seconds))) {
            std::fprintf(stderr, "qvsound: bad option %s %s\n", a.c_str(), v);
            return 2;
        }
    }
    if (files.empty()) return usage();
    // Every file is checked before anything starts, so a bad name late in the list does not cut
    // playback short.
    for (const std::string &f : files)
        if (!std::filesystem::is_regular_file(f)) {
            std::fprintf(stderr, "qvsound: no stream file %s\n", f.c_str());
            return 1;
        }
    const bool manual = !wav.empty();
    if (manual) setenv("QV_SOUND_WAV", wav.c_str(), 1);
    if (!ramheapexists()) initram();
    // The stream's reader starts, and at the end stops, before the clock and the sound, so
    // that waiting for it moves no time on.
    setstreamblocks(32);
    CDSTREAM *cd = newcdstream(200000, 2048, 0);
    if (!startsound(manual)) {
        delstream(cd);
        return 1;
    }
    SNDPLAY p;
    SNDplaysetdef(&p);
    // The result is shared with the thread below: when the setup fails, its loop runs no turn and
    // the error is reported after the join.
    int32_t r = SNDstreamsetup(cd, &p);
    // The first file waits for the reader to take it: off the manual clock's driving thread,
    // so that the wait moves no time on.
    std::thread([&] {
        // The offset applies to the first file alone; later ones start at their beginning. The
        // thread is joined at once, so the captured locals stay valid and r is read only after it
        // has finished.
        for (size_t i = 0; r == 0 && i < files.size(); i++)
            r = SNDstreamplay(files[i].c_str(), i == 0 ? offset : 0);
    }).join();
    if (r != 0) {
        std::fprintf(stderr, "qvsound: the streamer refused the files (%d)\n", r);
        // The streamer lets go of its stream before the sound stops, and the stream is deleted
        // last, because the streamer was set up on it.
        SNDstreamrestore();
        stopsound();
        delstream(cd);
        return 1;
    }
    // Until everything has played out (at most ten minutes), or for the seconds asked.
    const int32_t limit = seconds ? seconds * 100 : 60000;
    int32_t ticks = 0;
    for (; ticks < limit; ticks++) {
        tick(manual, cd);
        // A fixed length runs to its end, with silence if the files are shorter.
        if (seconds) continue;
        const SNDSTREAMINFO info = iSNDstreaminfo();
        if (info.state == SNDSTREAM_IDLE ||
            (info.state == SNDSTREAM_PLAYING && streamidle() && info.silences > 0))
            break;
    }
    // Read before SNDstreamrestore takes the streamer down, as the counts are printed afterwards.
    const SNDSTREAMINFO info = iSNDstreaminfo();
    SNDstreamrestore();
    stopsound();
    delstream(cd);
    std::printf("qvsound: streamed %zu file(s) for %d.%02d s, %d data chunks%s%s\n", files.size(),
                ticks / 100, ticks % 100, info.fetched + (info.silences > 0),
                wav.empty() ? "" : " into ", wav.c_str());
    return 0;
}

// The install tree's sfx folder.
std::string sfxfolder() {
    if (const char *env = std::getenv("QV_INSTALL")) return std::string(env) + "/sfx";
    char self[4096];
    // readlink writes no closing zero, so one byte is held back for the one stored below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "install/sfx";
    self[n] = 0;
    // Two steps up from the program file: /a/build/qvsound leads to /a/install/sfx, whatever the
    // current folder is.
    return (std::filesystem::path(self).parent_path().parent_path() / "install" / "sfx").string();
}

// Plays the crowd for a fixed number of ticks while the options steer it: the level, the sweep,
// the cues and the fade are all decided by the tick number, so the same options give the same
// course.
int crowd(int argc, char **argv) {
    int32_t mix = 0, cue = -1, every = 0, fadeout = -1, seconds = 10;
    // mixgiven records that a level was named, so that even "--mix 0" is seen to clash with
    // --sweep.
    bool sweep = false, mixgiven = false;
    std::string wav;
    if (!TOOL_CheckOptions("qvsound crowd", argc, argv, 2,
                           {{"--sweep", 0}, {"--mix", 1}, {"--cue", 1}, {"--every", 1},
                            {"--fade-out", 1}, {"--seconds", 1}, {"--wav", 1}}))
        return usage();
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--sweep") {
            sweep = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        if (a == "--wav")
            wav = v;
        else if (a == "--mix" && number(v, 0, SNDCROWD_MAXLEVEL, mix))
            mixgiven = true;
        else if ((a != "--cue" || !number(v, 0, SNDCROWD_CUES - 1, cue)) &&
                 (a != "--every" || !number(v, 1, 600, every)) &&
                 (a != "--fade-out" || !number(v, 0, 60000, fadeout)) &&
                 (a != "--seconds" || !number(v, 1, 600, seconds))) {
            std::fprintf(stderr, "qvsound: bad option %s %s\n", a.c_str(), v);
            return 2;
        }
    }
    // Repeating needs a cue to repeat. A cue without --every is allowed and is given once, on the
    // first tick.
    if ((sweep && mixgiven) || (every && cue < 0)) return usage();
    const std::string dir = sfxfolder();
    std::vector<uint8_t> bank, def;
    if (!readbank((dir + "/zsndcrwd.gen").c_str(), bank) ||
        !readbank((dir + "/zcrowd.orc").c_str(), def))
        return 1;
    const bool manual = !wav.empty();
    if (manual) setenv("QV_SOUND_WAV", wav.c_str(), 1);
    if (!startsound(manual)) return 1;
    // Each step runs only if the one before did not answer with a negative number, so r keeps the
    // first failure and one message serves all three.
    int32_t slot = -1,
            r = SNDbankaddsized(&slot, bank.data(), static_cast<int32_t>(bank.size()), nullptr, 0);
    if (r >= 0)
        r = SNDcrowdsetsized(slot, reinterpret_cast<SNDCROWD *>(def.data()),
                             static_cast<int32_t>(def.size()));
    if (r >= 0) r = SNDcrowdstart(127);
    if (r < 0) {
        std::fprintf(stderr, "qvsound: the crowd did not start (%d)\n", r);
        stopsound();
        return 1;
    }
    SNDcrowdmix(mix);
    const int32_t total = seconds * 100;
    // Counted in ticks and placed so that the fade is over before the run is: 10 seconds with a
    // fade of 300 start it at tick 1000 - 300 - 1 = 699. A fade longer than the run starts at tick
    // 0.
    const int32_t fadeat = fadeout >= 0 ? std::max(0, total - fadeout - 1) : total;
    int32_t cues = 0, peak = 0;
    for (int32_t t = 0; t < total; t++) {
        // Rises evenly from 0 at the first tick to the full level at the last: with 100 ticks, t =
        // 99 gives the maximum times 99 / 99.
        if (sweep) SNDcrowdmix(SNDCROWD_MAXLEVEL * t / std::max(total - 1, 1));
        // With --every 3 the cue falls on ticks 0, 300, 600 and so on. Only the cues that were
        // accepted are counted.
        if (cue >= 0 && (every ? t % (every * 100) == 0 : t == 0) && SNDcrowdcue(cue) == 0) cues++;
        if (t == fadeat && fadeout >= 0) SNDcrowdfadeout(fadeout);
        tick(manual, nullptr);
        peak = std::max(peak, iSNDcrowdinfo().level);
    }
    // Taken before SNDcrowdstop, so that the report shows the state the run ended in.
    const SNDCROWDINFO info = iSNDcrowdinfo();
    SNDcrowdstop();
    stopsound();
    std::printf("qvsound: crowd for %d s, %d cue(s), level %d at the end, %d at most%s%s%s\n",
                seconds, cues, info.level, peak, info.state == SNDCROWD_FADED ? ", faded out" : "",
                wav.empty() ? "" : " into ", wav.c_str());
    return 0;
}

// The clips as one sentence, through the audio front, the clip queue and its feeder as a
// game speaks them; each clip's voice and text are printed as it is handed over.
int say(int argc, char **argv) {
    std::vector<int32_t> clips;
    // The default install folder is found from the path the program was called by; --install
    // replaces it.
    std::string wav, install = (fs::path(argv[0]).parent_path() / ".." / "install").string();
    if (!TOOL_CheckOptions("qvsound say", argc, argv, 2, {{"--wav", 1}, {"--install", 1}}))
        return usage();
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        // An option without a value does not match here and falls through to the clip check, which
        // refuses it.
        if ((a == "--wav" || a == "--install") && i + 1 < argc) {
            (a == "--wav" ? wav : install) = argv[++i];
            continue;
        }
        int32_t clip = 0;
        if (!number(argv[i], 0, PBP_LASTCLIP, clip)) {
            std::fprintf(stderr, "qvsound: a clip is a number from 0 to %d, not %s\n", PBP_LASTCLIP,
                         argv[i]);
            return 2;
        }
        clips.push_back(clip);
    }
    if (clips.empty()) return usage();
    // Comes before the sound starts, because the path of the speech bank is among those read from
    // install.dat.
    if (!INSTALL_ReadPaths((fs::path(install) / "install.dat").c_str())) {
        std::fprintf(stderr, "qvsound: no install.dat in %s (run make data)\n", install.c_str());
        return 1;
    }
    if (!ramheapexists()) initram();
    // The same preparation startsound makes for a WAV file, except that the driver is chosen
    // through AUDIO_soundDriver, since here AUDIO_Command starts the sound.
    if (!wav.empty()) {
        setenv("QV_SOUND_WAV", wav.c_str(), 1);
        plat_windowchoose(PLATBACK_NULL);
        timermanual(1);
        AUDIO_soundDriver = SND_DRIVER_WAVEOUT;
    }
    initthreads();
    inittimer(100);
    if (!openmainwindow(640, 480, 0)) {
        std::fprintf(stderr, "qvsound: no main window\n");
        return 1;
    }
    AUDIO_Command(AUDIO_START, 200000);
    GAME_state[GAME_HEADLESS] = 0;
    PBP_SetTranscript(stdout);
    PBP_Init();
    // Without streams or clip offsets nothing could be spoken, so the command stops here with an
    // error instead of ticking through a silent minute.
    if (!AUDIO_streamsEnabled || !PBP_queue.offsets) {
        std::fprintf(stderr, "qvsound: no speech bank in %s\n", INSTALL_paths.path[INSTALL_PBYP]);
        AUDIO_Command(AUDIO_STOP, 0);
        closemainwindow();
        killtimer();
        return 1;
    }
    PBP_SetSituation(1);
    PBP_SetCaption("say");
    // The clips are queued in the order given and the end marker after them, which makes the whole
    // list one sentence.
    for (int32_t c : clips) PBP_QueueClip(c);
    PBP_QueueClip(PBP_SENTENCEEND);
    // The feeder at 60 game ticks a second, until the sentence has played (a minute at most).
    int32_t ticks = 0, fed = 0;
    for (; ticks < 6000; ticks++) {
        if (wav.empty())
            threadsleep(10);
        else
            plat_clockadvance(1);
        // Turns 100 ticks a second into 60 by comparing totals, so rounding does not add up: the
        // first five ticks make due 0, 1, 1, 2, 3, and PBP_Update receives 0, 1, 0, 1, 1.
        const int32_t due = (ticks + 1) * 60 / 100;
        PBP_Update(due - fed);
        fed = due;
        const bool queued = PBP_queue.readIndex != PBP_queue.writeIndex;
        // An empty queue only means that the last clip was handed over. The speech clock, the
        // remaining stream time and the reader must agree as well, or the end of the sentence
        // would be cut off.
        if (!queued && PBP_SpeechIdleClock() && SNDstreamtime() <= 0 && streamidle()) break;
    }
    PBP_SetTranscript(nullptr);
    PBP_Shutdown();
    AUDIO_Command(AUDIO_STOP, 0);
    closemainwindow();
    killtimer();
    std::printf("qvsound: said %zu clips in %d.%02d s%s%s\n", clips.size(), ticks / 100,
                ticks % 100, wav.empty() ? "" : " into ", wav.c_str());
    return 0;
}

// Kept at file level because the frame hook receives no pointer of the caller's. While it is
// empty, frames are counted but not written.
std::string framesfolder;
int framesshown = 0;
// Ignores the pixels it is handed and captures the screen instead, so the picture includes what
// the display made of the frame. Numbers start at frame0000.png, and a failed write is reported
// without stopping the movie.
void writeframe(const uint32_t *, int, int, int32_t) {
    framesshown++;
    if (framesfolder.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.png", framesshown - 1);
    if (!ddx_capturepng((fs::path(framesfolder) / name).c_str()))
        std::fprintf(stderr, "qvsound: cannot write %s\n", name);
}

// Chooses how the movie reaches the screen, plays it through and reports the counts. The display
// and the sound are set up here rather than by startsound, because a movie needs a graphics mode
// and not just a window.
int movie(int argc, char **argv) {
    std::string file, wav;
    // The overlay is the default; when several methods are named, the last one counts.
    int method = MOVIE_OVERLAY;
    if (!TOOL_CheckOptions("qvsound movie", argc, argv, 2,
                           {{"--software", 0}, {"--blit", 0}, {"--overlay", 0}, {"--frames", 1},
                            {"--wav", 1}}))
        return usage();
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            if (!file.empty()) return usage();
            file = a;
        } else if (a == "--software") {
            method = MOVIE_SOFTWARE;
        } else if (a == "--blit") {
            method = MOVIE_BLIT;
        } else if (a == "--overlay") {
            method = MOVIE_OVERLAY;
        } else if (i + 1 < argc && a == "--frames") {
            framesfolder = argv[++i];
        } else if (i + 1 < argc && a == "--wav") {
            wav = argv[++i];
        } else {
            return usage();
        }
    }
    if (file.empty()) return usage();
    if (!fs::is_regular_file(file)) {
        std::fprintf(stderr, "qvsound: no movie %s\n", file.c_str());
        return 1;
    }
    if (!framesfolder.empty()) {
        std::error_code ec;
        fs::create_directories(framesfolder, ec);
        if (ec) {
            std::fprintf(stderr, "qvsound: cannot make %s\n", framesfolder.c_str());
            return 1;
        }
    }
    // Either output makes the run headless. With --frames alone the sound still goes to the null
    // back end, but no WAV path is set.
    const bool headless = !wav.empty() || !framesfolder.empty();
    if (!ramheapexists()) initram();
    if (headless) {
        timermanual(1);
        ddx_setpresenter(&ddxnullpresenter); // and with it the null window
        if (!wav.empty()) setenv("QV_SOUND_WAV", wav.c_str(), 1);
    }
    // The blit leaves the overlay out of the display's offer; software asks for neither.
    if (method == MOVIE_BLIT) {
        // The empty mode list is filled in just below. The configuration must be in place before
        // initgraphics opens the display, or the overlay would still be on offer.
        DDXCONFIG config{nullptr, 0,
                         DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_BLTSTRETCH | DDXCAPS_COLORKEY |
                             DDXCAPS_BLTFROMSYSTEM | DDXCAPS_FLIP | DDXCAPS_VBLANK |
                             DDXCAPS_BLTFOURCC,
                         DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_BLTSTRETCH | DDXCAPS_COLORKEY |
                             DDXCAPS_FLIP,
                         8u << 20, 32, 0};
        // Static, because config stores only a pointer to the list and this block ends before the
        // display is opened. The single mode matches the 640 by 480 at 16 bits that initgraphics
        // asks for.
        static const DDXMODESPEC modes[] = {{640, 480, 16, 0, 0, 0, 0, 0}};
        config.modes = modes;
        config.modecount = 1;
        ddx_configure(&config);
    }
    initthreads();
    inittimer(100);
    displaysetup.store(headless ? DISPLAYSETUP_FULLSCREEN : 0);
    if (!initgraphics(640, 480, 16)) {
        std::fprintf(stderr, "qvsound: the display did not open\n");
        return 1;
    }
    const int32_t r = SNDinit(-1, headless ? SND_DRIVER_WAVEOUT : -1);
    // Missing sound is not fatal here, unlike in the other commands: the movie is still shown.
    if (r != 0) std::fprintf(stderr, "qvsound: no sound (%d); the movie plays silent\n", r);
    // The hook is set before playing and removed before the display closes, so writeframe runs
    // only while there is a screen to capture.
    MOVIE_SetFrameHook(writeframe);
    int software = 0, cut = 0;
    if (method == MOVIE_SOFTWARE)
        cut = MOVIE_Run(file.c_str(), &software, 3, 1);
    else
        cut = MOVIE_Play(file.c_str(), 0);
    // The counts and the display mode are collected before the sound and the graphics are shut
    // down.
    const MOVIESTATS st = MOVIE_Stats();
    const int used = getmoviedisplaymode();
    MOVIE_SetFrameHook(nullptr);
    SNDrestore();
    restoregraphics();
    killtimer();
    // Indexed by what getmoviedisplaymode answers, so the order of the names must follow its
    // numbers: 0 blit, 1 overlay, 2 software.
    static const char *const methods[] = {"blit", "overlay", "software"};
    std::printf("qvsound: %d frames shown, %d dropped, %d skipped, %d refused, through the %s%s%s\n",
                st.shown, st.dropped, st.skipped, st.bad, methods[used],
                cut ? ", cut short" : "", st.synced ? ", clock on the sound" : "");
    // Success means that at least one frame was decoded; a movie cut short after that still
    // returns 0.
    return st.decoded > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    // Help is looked for before any command, so it works after a command's name too and goes to
    // stdout.
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (argc >= 2 && std::strcmp(argv[1], "movie") == 0) return movie(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "codec") == 0) return codec(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return list(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return play(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "stream") == 0) return stream(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "crowd") == 0) return crowd(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "say") == 0) return say(argc, argv);
    // Reached without a command or with an unknown one. The count is held to 2, so only the first
    // word is looked at and a later option is not blamed.
    TOOL_CheckOptions("qvsound", argc < 2 ? argc : 2, argv, 1, {}); // says so of an option
    return usage();
}
