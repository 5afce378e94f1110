// The layout parser on a screen of a thousand nodes (buttons with four faces and labels, texts,
// bars and a data grid), against one plain pass over the same bytes counting its lines.
#include "fatal.h"
#include "felayout.h"
#include "mem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

std::string screen() {
    std::string t = "Screen:MAIN,0,0,0,640,480,0\r\n LoadShape:common\r\n LoadFont:fe12.ffn,1\r\n";
    for (int i = 0; i < 150; i++) {
        const std::string n = std::to_string(i);
        t += " Button:B" + n + ",0,10,10,120,30,1,0\r\n";
        for (const char *face : {"BTN_NORMAL", "BTN_PRESSED", "BTN_HIGHLIGHT", "BTN_DISABLE"}) {
            t += std::string("  Shape:") + face + ",0,10,10,120,30,0,BTNN,1,0,0,256\r\n";
            t += "   Text:LABEL,0,10,10,120,30,0,0,0,Label\\, number " + n +
                 ",1,255,255,255,0,0,0,0,0,0,0\r\n";
        }
        t += " # a comment after the button\r\n";
    }
    t += " VertSB:BAR,0,600,40,24,400,20,1,GRID,0\r\n  Rect:SB_BAR,0,606,64,12,352,1,64,64,64\r\n";
    t += " DataGrid:GRID,0,20,40,560,400,0,1,1,1,30,60,110,0,20,4,1,24,40,64,1,32,52,80,1,140,"
         "160,190,230,190,60,240,150,30,1,0,256\r\nEND\r\n";
    return t;
}

struct Setup {
    Setup() {
        if (!ramheapexists()) initram();
        fatalreports.store(0);
    }
};

void BM_ParseLayout(benchmark::State &state) {
    static Setup setup;
    const std::string text = screen();
    for (auto _ : state) {
        FELAYOUTSTRUCT *root = nullptr;
        FE_ParseLayout(text.data(), int32_t(text.size()), &root, "bench");
        benchmark::DoNotOptimize(root);
        FE_FreeLayout();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseLayout);

// Baseline: one pass over the bytes, counting line ends.
void BM_CountLines(benchmark::State &state) {
    const std::string text = screen();
    for (auto _ : state) {
        int lines = 0;
        for (const char *p = text.data(); (p = static_cast<const char *>(std::memchr(
                                               p, '\n', size_t(text.data() + text.size() - p))));
             p++)
            lines++;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CountLines);

} // namespace
