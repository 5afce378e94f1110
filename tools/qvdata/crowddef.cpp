// The crowd ambience definition: sound/crowddef.txt laid out as a "CRDl" block, set through
// the sound library against the crowd bank and played for a while on the sound driver's
// null back end.
#include "mem.h"
#include "platclock.h"
#include "platwindow.h"
#include "qvdata.h"
#include "sndcrowd.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A curve straight between the points "LEVEL:V,LEVEL:V,..." (levels rising from 0 to 511).
bool curve(const std::string &text, int8_t *out, std::string &error) {
    // out needs room for 512 levels. It is written only after every point has passed, so a bad
    // curve leaves it untouched.
    std::vector<std::pair<int, int>> pts;
    std::istringstream in(text);
    std::string p;
    while (std::getline(in, p, ',')) {
        int l = 0, v = 0;
        if (std::sscanf(p.c_str(), "%d:%d", &l, &v) != 2) return error = "points LEVEL:V", false;
        if (l < 0 || l > 511 || v < 0 || v > 127)
            return error = "levels 0..511, values 0..127", false;
        // Strictly rising levels also keep the division below from dividing by 0.
        if (!pts.empty() && l <= pts.back().first) return error = "levels must rise", false;
        pts.push_back({l, v});
    }
    // An empty text has no points and fails here, so a layer line has to give both its volume and
    // its bend.
    if (pts.size() < 2 || pts.front().first != 0 || pts.back().first != 511)
        return error = "a curve runs from level 0 to 511", false;
    // Neighbouring spans share their joint, which is written twice with the same value. With
    // points 0:0 and 511:127, level 256 gets 63.62, rounded to 64.
    for (size_t k = 0; k + 1 < pts.size(); k++)
        for (int l = pts[k].first; l <= pts[k + 1].first; l++) {
            const double t =
                static_cast<double>(l - pts[k].first) / (pts[k + 1].first - pts[k].first);
            out[l] = static_cast<int8_t>(
                std::lround(pts[k].second + t * (pts[k + 1].second - pts[k].second)));
        }
    return true;
}

bool parse(const fs::path &file, std::vector<uint8_t> &block) {
    std::ifstream in(file);
    if (!in) return QVDATA_Fail(file, "cannot read");
    // The block is the header, then the volume curves of all layers, then their bend curves. It is
    // sized once here, because d points into it and would dangle after a resize.
    block.assign(sizeof(SNDCROWD) + 16 * SNDCROWD_CURVE, 0);
    SNDCROWD &d = *reinterpret_cast<SNDCROWD *>(block.data());
    std::memcpy(d.tag, "CRDl", 4);
    d.version = 2;
    bool layerseen[SNDCROWD_LAYERS] = {};
    for (int i = 0; i < SNDCROWD_LAYERS; i++) {
        d.layers[i] = -1;
        const int32_t vol = static_cast<int32_t>(sizeof(SNDCROWD)) + i * SNDCROWD_CURVE;
        const int32_t bend = vol + SNDCROWD_LAYERS * SNDCROWD_CURVE;
        // An offset counts from its own field, not from the block's start: a field at byte 40
        // whose curve is at byte 200 would hold 160. checkdefinition() follows it the same way.
        d.volcurves[i] = vol - static_cast<int32_t>(offsetof(SNDCROWD, volcurves) + 4 * i);
        d.bendcurves[i] = bend - static_cast<int32_t>(offsetof(SNDCROWD, bendcurves) + 4 * i);
        std::memset(block.data() + bend, 64, SNDCROWD_CURVE);
    }
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream ls(text);
        std::string head, w;
        if (!(ls >> head)) continue;
        std::vector<std::string> words;
        std::map<std::string, std::string> kv;
        while (ls >> w) {
            // Words with '=' become named values, where a repeated name keeps its last value; the
            // rest are kept in order. "layer 3 patch=5" gives the word 3 and patch 5. A value
            // cannot contain spaces.
            const size_t eq = w.find('=');
            if (eq == std::string::npos)
                words.push_back(w);
            else
                kv[w.substr(0, eq)] = w.substr(eq + 1);
        }
        const int n = words.empty() ? -1 : std::atoi(words[0].c_str());
        // A name that was not given reads as 0, because kv makes an empty string for it and atoi
        // turns that into 0. A spread can therefore be left out.
        const auto num = [&kv](const char *k) { return std::atoi(kv[k].c_str()); };
        if (words.empty()) return QVDATA_FailLine(file, line, "%s needs its value", head.c_str());
        if (head == "mix") {
            if (n < 0 || n > 100) return QVDATA_FailLine(file, line, "mix 0..100");
            d.mix = static_cast<uint8_t>(n);
        } else if (head == "firstcue") {
            // Unlike the other numbers, an out-of-range first cue is pulled into 0..15 instead of
            // being refused.
            d.firstcue = static_cast<uint8_t>(std::clamp(n, 0, 15));
        } else if (head == "low" || head == "high") {
            if (n < 0 || n > 511) return QVDATA_FailLine(file, line, "levels 0..511");
            (head == "low" ? d.low : d.high) = static_cast<int16_t>(n);
            (head == "low" ? d.lowspread : d.highspread) = static_cast<int16_t>(num("spread"));
        } else if (head == "fall" || head == "rise") {
            if (n < 1) return QVDATA_FailLine(file, line, "times of 1 tick or more");
            (head == "fall" ? d.fall : d.rise) = n;
            (head == "fall" ? d.fallspread : d.risespread) = num("spread");
        } else if (head == "layer") {
            if (n < 0 || n >= SNDCROWD_LAYERS) return QVDATA_FailLine(file, line, "layers 0..7");
            d.layers[n] = static_cast<int8_t>(num("patch"));
            layerseen[n] = true;
            std::string error;
            // The curves are filled in place where the offsets set above already point: layer 2
            // writes curve 2 for volume and curve 10 for bend.
            auto *curves = reinterpret_cast<int8_t *>(block.data() + sizeof(SNDCROWD));
            if (!curve(kv["volume"], curves + n * SNDCROWD_CURVE, error) ||
                !curve(kv["bend"], curves + (SNDCROWD_LAYERS + n) * SNDCROWD_CURVE, error))
                return QVDATA_FailLine(file, line, "%s", error.c_str());
        } else if (head == "cue") {
            if (n < 0 || n >= SNDCROWD_CUES) return QVDATA_FailLine(file, line, "cues 0..15");
            SNDCROWDCUE &c = d.cues[n];
            c.present = 1;
            c.patch = static_cast<int8_t>(num("patch"));
            c.amount = static_cast<int16_t>(num("amount"));
            c.ceiling = static_cast<int16_t>(num("ceiling"));
            // The step is held in 65536ths, so step=2 is stored as 131072, and the check below for
            // at least 65536 means at least 1.
            c.step = num("step") * 65536;
            // The decay lasts (value x 33) >> 16 ticks.
            c.decay = static_cast<int32_t>((static_cast<int64_t>(num("decay")) * 65536 + 32) / 33);
            if (c.step < 65536 || c.ceiling < 0 || c.ceiling > 511 || num("decay") < 1)
                return QVDATA_FailLine(file, line,
                                       "step 1 or more, ceiling 0..511, decay 1 or more");
        } else {
            return QVDATA_FailLine(file, line, "unknown line \"%s\"", head.c_str());
        }
    }
    // Every layer must have its line. The other lines can be left out here, and their fields then
    // stay 0, so a cue without a line is not present.
    for (int i = 0; i < SNDCROWD_LAYERS; i++)
        if (!layerseen[i]) return QVDATA_Fail(file, "layer %d is not given", i);
    return true;
}

// The checks of a definition against its crowd bank; the reason in error.
bool checkdefinition(const SNDCROWD &d, const std::vector<int32_t> &bank, std::string &error) {
    const auto *base = reinterpret_cast<const uint8_t *>(&d);
    const auto inbank = [&bank](int p) {
        return std::find(bank.begin(), bank.end(), p) != bank.end();
    };
    for (int i = 0; i < 2 * SNDCROWD_LAYERS; i++) {
        const int32_t *field = i < 8 ? &d.volcurves[i] : &d.bendcurves[i - 8];
        // The offset is added to the address of the field that holds it. Nothing here bounds it,
        // so the definition must be laid out as parse() does.
        const auto *c = reinterpret_cast<const int8_t *>(
            base + (reinterpret_cast<const uint8_t *>(field) - base) + *field);
        for (int l = 0; l < SNDCROWD_CURVE; l++)
            if (c[l] < 0) return error = "a curve value below 0", false;
    }
    // The bands may not even touch at their widest: low 100 spread 20 reaches 120, so high 150
    // spread 30, which also reaches 120, is refused.
    if (d.low + d.lowspread >= d.high - d.highspread)
        return error = "the low band and its spread reach the high band less its spread", false;
    for (int i = 0; i < SNDCROWD_LAYERS; i++)
        if (d.layers[i] >= 0 && !inbank(d.layers[i]))
            return error = "layer " + std::to_string(i) + "'s patch is not in the crowd bank",
                   false;
    // A cue with a patch below 0 skips the bank check; a present cue with any other patch must
    // find it in the bank.
    for (int i = 0; i < SNDCROWD_CUES; i++)
        if (d.cues[i].present && d.cues[i].patch >= 0 && !inbank(d.cues[i].patch))
            return error = "cue " + std::to_string(i) + "'s patch is not in the crowd bank", false;
    return true;
}

// Sets the definition through the sound library with the crowd bank added, and plays it
// from murmur to roar: every layer must start and sound.
bool play(const std::vector<uint8_t> &block, const fs::path &bankfile, const fs::path &out) {
    std::string bank;
    if (!QVDATA_ReadFile(bankfile, bank)) return QVDATA_Fail(bankfile, "cannot read");
    // The null back end is chosen before the window opens, and the timer is made manual before it
    // is started.
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    initram();
    timermanual(1);
    inittimer(100);
    unsetenv("QV_SOUND_WAV");
    if (!openmainwindow(640, 480, 0)) return QVDATA_Fail(out, "no window to play in");
    // From here on a failure only clears ok: the later steps are skipped, but the shutdown at the
    // end still runs.
    bool ok = SNDinit(-1, SND_DRIVER_WAVEOUT) == 0;
    if (!ok) QVDATA_Fail(out, "no sound system");
    int32_t slot = -1;
    // The sound library gets its own writable copies, which live until after SNDrestore(), so the
    // block that is later written to disk stays as parsed.
    std::vector<uint8_t> b(bank.begin(), bank.end()), def = block;
    if (ok && SNDbankaddsized(&slot, b.data(), static_cast<int32_t>(b.size()), nullptr, 0) < 0)
        ok = QVDATA_Fail(bankfile, "the sound library refused the crowd bank");
    if (ok && SNDcrowdsetsized(slot, reinterpret_cast<SNDCROWD *>(def.data()),
                               static_cast<int32_t>(def.size())) != 0)
        ok = QVDATA_Fail(out, "the sound library refused the definition");
    if (ok && SNDcrowdstart(100) != 0) ok = QVDATA_Fail(out, "the ambience does not start");
    if (ok) {
        // 511 is the top level of the curves. The clock is moved on before the layers are looked
        // at, and a layer with no handle or one already finished fails the build.
        SNDcrowdmix(511);
        plat_clockadvance(300);
        const SNDCROWDINFO i = iSNDcrowdinfo();
        for (int l = 0; l < SNDCROWD_LAYERS && ok; l++)
            if (i.layers[l] < 0 || SNDfinished(i.layers[l]))
                ok = QVDATA_Fail(out, "layer %d does not play", l);
    }
    SNDcrowdstop();
    SNDrestore();
    closemainwindow();
    killtimer();
    timermanual(0);
    return ok;
}

} // namespace

// The definition is parsed, checked against the bank's patch list and played before anything is
// written, so a refused source leaves the output file as it was.
bool QVDATA_BuildCrowdDefinition(const QVDATA_Context &ctx) {
    const fs::path source = ctx.source / "sound" / "crowddef.txt";
    const fs::path out = ctx.folder[INSTALL_SFX] / "zcrowd.orc";
    std::vector<uint8_t> block;
    if (!parse(source, block)) return false;
    std::string error;
    if (!checkdefinition(*reinterpret_cast<const SNDCROWD *>(block.data()), QVDATA_crowdPatches,
                         error))
        return QVDATA_Fail(source, "%s", error.c_str());
    // The crowd bank is read from the output folder, so it has to be built before this step.
    if (!play(block, ctx.folder[INSTALL_SFX] / "zsndcrwd.gen", out)) return false;
    // The bytes played are the bytes written, with no conversion, so numbers are stored in the
    // builder machine's byte order.
    if (!QVDATA_WriteFile(
            out, std::string_view(reinterpret_cast<const char *>(block.data()), block.size())))
        return QVDATA_Fail(out, "cannot write");
    QVDATA_Made(ctx, out);
    return true;
}
