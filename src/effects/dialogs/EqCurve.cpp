/*
 * Paints the equaliser's response over a grid of levels and band frequencies. Each paint works the
 * response out afresh from gains held by reference, so whoever changes them only has to call
 * update(). Grid, labels and curve share the two mappings in paintEvent, which keeps them aligned.
 */
#include "effects/dialogs/EqCurve.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vornel {

namespace {

constexpr double LowHz = 20, HighHz = 20000, RangeDb = 15;

} // namespace

// gains must outlive the widget; rate is copied and stays fixed.
EqCurve::EqCurve(const EQValues& gains, double rate, QWidget* parent)
    : QWidget(parent), gains_(gains), rate_(rate) {
    setMinimumSize(300, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The floor of 1e-9 keeps the logarithm finite when the response is zero, so the result never
// falls below -180 dB. It is not limited to the drawn range.
double EqCurve::LevelAt(double hz) const {
    return 20 * std::log10(std::max(std::abs(EqualiserResponse(gains_, hz, rate_)), 1e-9));
}

void EqCurve::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(28, 6, -6, -16);
    p.fillRect(rect(), palette().base());
    // Equal ratios take equal widths: 200 Hz lies a third of the way from 20 Hz to 20000 Hz.
    const auto x = [&](double hz) {
        return area.left() + area.width() * std::log(hz / LowHz) / std::log(HighHz / LowHz);
    };
    // Levels beyond the range are drawn on its edge. 6 dB lies (15 - 6) / 30 = 0.3 of the height
    // from the top.
    const auto y = [&](double db) {
        return area.top() + area.height() * (RangeDb - std::clamp(db, -RangeDb, RangeDb)) / (2 * RangeDb);
    };

    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    p.setFont(small);
    const QColor grid = palette().color(QPalette::Mid);
    for (const double db : {-12.0, -6.0, 0.0, 6.0, 12.0}) {
        p.setPen(QPen(grid, db == 0 ? 1.5 : 0.5));
        p.drawLine(QPointF(area.left(), y(db)), QPointF(area.right(), y(db)));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(0, y(db) - 8, area.left() - 3, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(db, 'f', 0));
    }
    const double marks[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (int b = 0; b < EQBands; ++b) {
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(x(marks[b]), area.top()), QPointF(x(marks[b]), area.bottom()));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x(marks[b]) - 20, area.bottom() + 1, 40, 14), Qt::AlignCenter, EQBandLabels[b]);
    }

    QPainterPath curve;
    // About one step per pixel, and at least two, so that a very narrow widget does not lead to a
    // division by zero below.
    const int steps = std::max(2, static_cast<int>(area.width()));
    for (int i = 0; i <= steps; ++i) {
        const double hz = LowHz * std::pow(HighHz / LowHz, static_cast<double>(i) / steps);
        const QPointF point(x(hz), y(LevelAt(hz)));
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    p.setClipRect(area);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawPath(curve);
}

} // namespace vornel
