#pragma once
// The display's canvas on a QPainter: colours in the settings' 0x00BBGGRR
// form, dotted pens of one-pixel dots, lines without their end pixel, opaque
// text cells, inversion by exclusive or, and the Windows font names mapped
// to their metric-compatible Liberation fonts.
#include <QPainter>

#include "core/dialogs/Widgets.h"
#include "shell/Canvas.h"

namespace vornel {

class QtCanvas : public Canvas {
public:
    // `update` is the rectangle the current paint redraws, in the painter's coordinates.
    QtCanvas(QPainter& painter, const Rect& update, uint32_t background, uint32_t buttonFace);

    void SetPen(uint32_t colour, PenStyle style = PenStyle::Solid) override;
    uint32_t PenColour() const override { return pen_; }
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void SetFill(uint32_t colour) override { fill_ = colour; }
    uint32_t FillColour() const override { return fill_; }
    void FillRect(const Rect& r) override;
    void SetFont(const Font& font) override;
    Font CurrentFont() const override { return font_; }
    void TextOut(int32_t x, int32_t y, const std::string& text) override;
    void InvertRect(const Rect& r) override;
    void ClipTo(const Rect& r) override;
    void NoClip() override;
    Rect UpdateRect() const override { return update_; }
    uint32_t ButtonFaceColour() const override { return buttonFace_; }

private:
    QPainter& painter_;
    Rect update_;
    uint32_t pen_ = 0, fill_ = 0, buttonFace_ = 0;
    Font font_;
    int32_t x_ = 0, y_ = 0;
};

} // namespace vornel
