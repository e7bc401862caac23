#pragma once
// The drawing surface the waveform display paints on: pen, lines, filled and
// inverted rectangles, text in a font, clipping and the update rectangle.
// Colours are 0x00BBGGRR; coordinates are client pixels, y downwards.
#include <cstdint>
#include <string>

namespace vornel {

// A rectangle in client pixels.
struct Rect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // right and bottom exclusive
};

enum class PenStyle { Solid, Dotted };

// A font by name and size, with its text colour.
struct Font {
    std::string Name;
    int Points = 8;
    uint32_t Colour = 0;
    bool operator==(const Font&) const = default;
};

// The surface the display draws on; the window and the tests supply one.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void SetPen(uint32_t colour, PenStyle style = PenStyle::Solid) = 0;
    virtual uint32_t PenColour() const = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0; // the end pixel is not painted
    virtual void SetFill(uint32_t colour) = 0;
    virtual uint32_t FillColour() const = 0;
    virtual void FillRect(const Rect& r) = 0;
    virtual void SetFont(const Font& font) = 0;
    virtual Font CurrentFont() const = 0;
    // Text with its top-left corner at (x, y) on an opaque cell of the fill colour.
    virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
    virtual void InvertRect(const Rect& r) = 0;
    virtual void ClipTo(const Rect& r) = 0;
    virtual void NoClip() = 0;
    virtual Rect UpdateRect() const = 0;
    virtual uint32_t ButtonFaceColour() const = 0; // the system colour of the time-scale strip
};

} // namespace vornel
