// qvsound: hear the sound library's work.
//   qvsound codec --in IN.wav --codec pcm8|pcm16|ima|xa|speech [--pitch CENTS]
//                 [--quality Q] [--send LEVEL] [--set float|int] --out OUT.wav
// codec encodes the input as the data builder would, plays it as one mixer voice through
// iSNDmixbuf at 22050 Hz 16-bit stereo, and writes what a person hears.
#include "sndcodec.h"
#include "sndmix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t OUTRATE = 22050;
bool voiceended = false;
void onend(int32_t) { voiceended = true; }

int usage() {
    std::fprintf(
        stderr,
        "usage: qvsound codec --in IN.wav --codec pcm8|pcm16|ima|xa|speech [--pitch CENTS]\n"
        "                     [--quality Q] [--send LEVEL] [--set float|int] --out OUT.wav\n");
    return 2;
}

bool number(const char *text, int32_t lo, int32_t hi, int32_t &out) {
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

int codec(int argc, char **argv) {
    std::string in, out, kind, set = "int";
    int32_t cents = 0, quality = 100, send = 0;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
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
        std::vector<int16_t> mono(static_cast<size_t>(w.frames()));
        for (size_t i = 0; i < mono.size(); i++)
            mono[i] = static_cast<int16_t>((w.samples[2 * i] + w.samples[2 * i + 1]) / 2);
        w.samples = mono;
        w.channels = 1;
    }
    const int32_t frames = w.frames();
    const bool stereo = w.channels == 2;
    std::vector<uint8_t> data;
    int32_t format = stereo ? SNDFMT_16STEREO : SNDFMT_16MONO, compression = SNDCOMP_NONE;
    if (kind == "pcm8") {
        format = stereo ? SNDFMT_8STEREO : SNDFMT_8MONO;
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
    const int32_t step = iSNDmixpitchstep(w.rate, OUTRATE, cents);
    if (iSNDmixstart(0, format, compression, SNDPLAY_MEMORY, data.data(),
                     static_cast<int32_t>(data.size()), frames, 0, 0, 127, 127, step, quality,
                     send) != 0) {
        std::fprintf(stderr, "qvsound: the mixer refused the voice\n");
        return 1;
    }
    WAVSOUND heard;
    heard.rate = OUTRATE;
    heard.channels = 2;
    std::vector<int16_t> block(2 * 256);
    // Play until the voice ends, then a second more when it feeds the reverb; at most
    // ten minutes.
    int32_t tail = send ? OUTRATE / 256 : 1;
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

} // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "codec") == 0) return codec(argc, argv);
    return usage();
}
