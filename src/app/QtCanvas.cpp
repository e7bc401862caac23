/*
 * Draws lines, filled areas, text and inverted areas on a borrowed QPainter, which must outlive
 * the canvas. Colours, font and current point are kept here as well, so callers can read back the
 * first two. MoveTo sets the point where LineTo starts, and each LineTo moves it on.
 */
#include "app/QtCanvas.h"

#include <QFontMetrics>

namespace vornel {

namespace {
// Right and Bottom are exclusive: Left 10 and Right 15 give a width of 5, pixels 10 to 14.
QRect ToQRect(const Rect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Liberation Sans has the metrics of Arial and stands in for the old sans-serif system font.
QString FontFamily(const std::string& name) {
    if (name == "Arial" || name == "MS Sans Serif") return "Liberation Sans";
    return QString::fromStdString(name);
}
} // namespace

QtCanvas::QtCanvas(QPainter& painter, const Rect& update, uint32_t background, uint32_t buttonFace)
    : painter_(painter), update_(update), fill_(background), buttonFace_(buttonFace) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    SetPen(0);
    SetFont({"MS Sans Serif", 8, 0});
}

void QtCanvas::SetPen(uint32_t colour, PenStyle style) {
    pen_ = colour;
    // Width 0 makes a cosmetic pen, one pixel wide under any painter scaling.
    QPen pen(ToQColor(colour), 0);
    if (style == PenStyle::Dotted) pen.setDashPattern({1, 1});
    painter_.setPen(pen);
}

void QtCanvas::MoveTo(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
}

void QtCanvas::LineTo(int32_t x, int32_t y) {
    // Straight lines leave out their end pixel, as the next segment starts there.
    int32_t ex = x, ey = y;
    // From (2,5) to (10,5) this draws pixels 2 to 9, and going back draws 10 to 3. Slanted lines
    // keep their end pixel.
    if (x == x_ && y != y_) ey += y > y_ ? -1 : 1;
    if (y == y_ && x != x_) ex += x > x_ ? -1 : 1;
    if (x != x_ || y != y_) painter_.drawLine(x_, y_, ex, ey);
    x_ = x;
    y_ = y;
}

void QtCanvas::FillRect(const Rect& r) {
    painter_.fillRect(ToQRect(r), ToQColor(fill_));
}

void QtCanvas::SetFont(const Font& font) {
    font_ = font;
    QFont f(FontFamily(font.Name));
    f.setPointSize(font.Points);
    painter_.setFont(f);
}

void QtCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
    const QString s = QString::fromStdString(text);
    const QFontMetrics metrics(painter_.font());
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), ToQColor(fill_));
    const QPen pen = painter_.pen();
    painter_.setPen(ToQColor(font_.Colour));
    // y is the top of the text cell, while drawText wants the baseline, hence the added ascent.
    painter_.drawText(x, y + metrics.ascent(), s);
    painter_.setPen(pen);
}

// Exclusive or with white flips every colour bit, so inverting the same area twice restores it.
void QtCanvas::InvertRect(const Rect& r) {
    const QPainter::CompositionMode mode = painter_.compositionMode();
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillRect(ToQRect(r), Qt::white);
    painter_.setCompositionMode(mode);
}

void QtCanvas::ClipTo(const Rect& r) {
    painter_.setClipRect(ToQRect(r));
}

void QtCanvas::NoClip() {
    painter_.setClipping(false);
}

} // namespace vornel
