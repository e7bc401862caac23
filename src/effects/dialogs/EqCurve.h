#pragma once
// The magnitude response of the equaliser at its current band gains, drawn
// from 20 Hz to 20 kHz on a logarithmic axis between -15 and +15 dB, at the
// sample rate of the document: the curve the user hears.
#include <QWidget>

#include "effects/Equaliser.h"

namespace vornel {

class EqCurve : public QWidget {
    Q_OBJECT
public:
    EqCurve(const EQValues& gains, double rate, QWidget* parent = nullptr);

    // The response in dB at hz, as drawn.
    double LevelAt(double hz) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const EQValues& gains_;
    double rate_;
};

} // namespace vornel
