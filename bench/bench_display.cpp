// The first paint of a long recording: a sparse 3 GB file shown whole reads one
// sample per column, or with Show Peaks each column's summary and the samples
// at its ragged ends, so it takes about as long as a short one; the resident
// size (with the peak summary built, when shown) is reported alongside.
// Paging and zooming a two-hour file cost one page's columns a step, and a
// repaint of the same page reads nothing. The second argument is Show Peaks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "core/Settings.h"
#include "core/Wavefl.h"
#include "shell/Canvas.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// Takes every drawing operation and does nothing with it.
class NullCanvas : public Canvas {
public:
    void SetPen(uint32_t colour, PenStyle) override { pen_ = colour; }
    uint32_t PenColour() const override { return pen_; }
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t x, int32_t y) override { benchmark::DoNotOptimize(x + y); }
    void SetFill(uint32_t colour) override { fill_ = colour; }
    uint32_t FillColour() const override { return fill_; }
    void FillRect(const Rect&) override {}
    void SetFont(const Font& font) override { font_ = font; }
    Font CurrentFont() const override { return font_; }
    void TextOut(int32_t, int32_t, const std::string&) override {}
    void InvertRect(const Rect&) override {}
    void ClipTo(const Rect&) override {}
    void NoClip() override {}
    Rect UpdateRect() const override { return {0, 0, 1920, 1080}; }
    uint32_t ButtonFaceColour() const override { return 0xC0C0C0; }

private:
    uint32_t pen_ = 0, fill_ = 0;
    Font font_;
};

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// A document of `bytes` of sample data shown whole on a 1920 x 1080 window;
// with `peaks` its summary is built before the benchmark starts.
struct LongFile {
    test::ScriptedServices ui;
    test::TempDir dir;
    Settings saved = Config;
    Editor editor;

    LongFile(int64_t bytes, bool peaks) {
        Config.showpeaks = peaks;
        const std::string path = dir / "long.wav";
        test::WavLayout layout;
        layout.DataLengthOverride = bytes;
        test::WriteWav(path, {}, layout);
        std::filesystem::resize_file(path, 44 + bytes);
        editor.OpenWaveFile(path);
        editor.FormResize(1920, 1080);
        editor.CurrentWave->ShowEntireFile();
        if (const PeakSummary* summary = editor.CurrentWave->Summary.get())
            while (!summary->Done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LongFile() { Config = saved; }
};

void FirstPaint(benchmark::State& state) {
    LongFile file(state.range(0) << 20, state.range(1) != 0);
    NullCanvas canvas;
    for (auto _ : state) {
        file.editor.CurrentWave->CacheFirst = -1; // a page never read before
        file.editor.PaintWave(canvas);
    }
    state.counters["resident_MB"] = ResidentMegabytes();
    state.counters["points"] = static_cast<double>(file.editor.CurrentWave->CacheLeft.size());
}
BENCHMARK(FirstPaint)->ArgsProduct({{10, 600, 3000}, {0, 1}})->Unit(benchmark::kMillisecond);

// Paging and zooming through a two-hour recording with one-minute pages: every
// step reads one page's columns and nothing else of the file.
void PageAndZoomTwoHours(benchmark::State& state) {
    LongFile file(int64_t{2} * 3600 * 44100 * 4, state.range(0) != 0);
    Editor& editor = file.editor;
    WaveFile& wave = *editor.CurrentWave;
    NullCanvas canvas;
    wave.SetPageLength(60 * 44100);
    wave.UpdateOverlap();
    for (auto _ : state) {
        if (wave.PageStart + wave.PageLength >= wave.LastSample) editor.BeginningofFile1Click();
        editor.NextPage1Click();
        editor.PaintWave(canvas);
        editor.ZoomIn1Click();
        editor.PaintWave(canvas);
        editor.ZoomOut1Click();
        editor.PaintWave(canvas);
    }
    state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(PageAndZoomTwoHours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RepaintSamePage(benchmark::State& state) {
    LongFile file(int64_t{3000} << 20, state.range(0) != 0);
    NullCanvas canvas;
    file.editor.PaintWave(canvas);
    for (auto _ : state) file.editor.PaintWave(canvas);
    state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(RepaintSamePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vornel

BENCHMARK_MAIN();
