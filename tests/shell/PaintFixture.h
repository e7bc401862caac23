#pragma once
// What display tests paint into and read through: a canvas of pixels that
// records its texts, a stream that counts the reads reaching the file, and
// an editor showing a document on a window of known size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Canvas.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"
#include "support/WrappedStream.h"

namespace vornel::test {

constexpr uint32_t White = 0xFFFFFF, Black = 0;

// A canvas that paints into an array of pixels and records its texts.
class ImageCanvas : public Canvas {
public:
    struct Text {
        int32_t X, Y;
        std::string Label;
        Font Style;
    };
    int32_t Width, Height;
    std::vector<uint32_t> Pixels;
    std::vector<Text> Texts;
    int Operations = 0;

    ImageCanvas(int32_t w, int32_t h, uint32_t background)
        : Width(w), Height(h), Pixels(static_cast<size_t>(w) * h, background), fill_(background) {}

    uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }

    void SetPen(uint32_t colour, PenStyle style) override {
        pen_ = colour;
        dotted_ = style == PenStyle::Dotted;
    }
    uint32_t PenColour() const override { return pen_; }
    void MoveTo(int32_t x, int32_t y) override {
        x_ = x;
        y_ = y;
    }
    void LineTo(int32_t x, int32_t y) override { // Bresenham, without the end pixel
        ++Operations;
        int32_t px = x_, py = y_;
        const int32_t dx = std::abs(x - px), dy = -std::abs(y - py), sx = px < x ? 1 : -1,
                      sy = py < y ? 1 : -1;
        int32_t err = dx + dy, n = 0;
        while (px != x || py != y) {
            if (!dotted_ || n++ % 2 == 0) Plot(px, py, pen_);
            const int32_t e2 = 2 * err;
            if (e2 >= dy) err += dy, px += sx;
            if (e2 <= dx) err += dx, py += sy;
        }
        x_ = x;
        y_ = y;
    }
    void SetFill(uint32_t colour) override { fill_ = colour; }
    uint32_t FillColour() const override { return fill_; }
    void FillRect(const Rect& r) override {
        ++Operations;
        ForEach(r, [&](uint32_t& p) { p = fill_; });
    }
    void SetFont(const Font& font) override { font_ = font; }
    Font CurrentFont() const override { return font_; }
    void TextOut(int32_t x, int32_t y, const std::string& text) override {
        Texts.push_back({x, y, text, font_});
    }
    void InvertRect(const Rect& r) override {
        ++Operations;
        ForEach(r, [](uint32_t& p) { p ^= 0xFFFFFF; });
    }
    void ClipTo(const Rect& r) override {
        clip_ = r;
        clipping_ = true;
    }
    void NoClip() override { clipping_ = false; }
    Rect UpdateRect() const override { return {0, 0, Width, Height}; }
    uint32_t ButtonFaceColour() const override { return 0xC0C0C0; }

private:
    bool Visible(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height &&
               (!clipping_ || (x >= clip_.Left && x < clip_.Right && y >= clip_.Top && y < clip_.Bottom));
    }
    void Plot(int32_t x, int32_t y, uint32_t c) {
        if (Visible(x, y)) Pixels[static_cast<size_t>(y) * Width + x] = c;
    }
    template <class F> void ForEach(const Rect& r, F f) {
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            for (int32_t x = r.Left; x < r.Right; ++x)
                if (Visible(x, y)) f(Pixels[static_cast<size_t>(y) * Width + x]);
    }
    uint32_t pen_ = 0, fill_;
    bool dotted_ = false, clipping_ = false;
    Rect clip_;
    Font font_;
    int32_t x_ = 0, y_ = 0;
};

// Counts the reads that reach the file.
class CountingStream : public WrappedStream {
public:
    using WrappedStream::WrappedStream;
    int Reads = 0;
    std::function<void()> OnRead; // what happens meanwhile, after each read
    size_t Read(void* buf, size_t n) override {
        ++Reads;
        const size_t got = WrappedStream::Read(buf, n);
        if (OnRead) OnRead();
        return got;
    }
};

// An editor with a document shown on Columns columns and LaneRows rows of
// lanes (the first at row T, H rows for both), and the program state put
// back after each test.
class PaintTest : public ::testing::Test {
protected:
    static constexpr int32_t Columns = 750, LaneRows = 400;
    ScriptedServices ui;
    TempDir dir;
    Editor editor;
    Settings savedConfig = Config;
    ProgramState savedProg = Prog;
    int32_t T = 0, H = 0;

    // Writes the samples as the named file of the folder and opens it in a window of that size.
    bool Open(const std::string& name, const Samples& samples) {
        WriteWav(dir / name, samples);
        if (!editor.OpenWaveFile(dir / name)) return false;
        T = editor.DisplayTop();
        editor.FormResize(Columns + 21, T + LaneRows + 22);
        H = editor.DisplayHeight();
        return true;
    }
    void TearDown() override {
        Config = savedConfig;
        Prog = savedProg;
    }
    WaveFile& Wave() { return *editor.CurrentWave; }
    ImageCanvas Paint(Stream* source = nullptr) {
        ImageCanvas canvas(editor.ClientWidth, editor.ClientHeight, White);
        editor.PaintWave(canvas, source);
        return canvas;
    }
};

} // namespace vornel::test
