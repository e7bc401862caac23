#pragma once
// The waveform widget of the main window: it paints the display through a
// QtCanvas, turns mouse and key events into the editor's handlers, and holds
// the bars beside and below the lanes (vertical scale and offset, the file
// segment bar and the time-scale strip), and the playback cursor over them.
// Its top edge is the display's top, so it draws in main-window client
// coordinates shifted by DisplayTop.
#include <QWidget>
#include <set>

#include "shell/Display.h"

class QFrame;
class QScrollBar;

namespace vornel {

class TMainForm;

class WaveView : public QWidget, public DisplayWindow {
    Q_OBJECT
public:
    explicit WaveView(TMainForm& form, QWidget* parent = nullptr);
    ~WaveView() override;

    QScrollBar* vscalebar = nullptr;
    QScrollBar* voffsetbar = nullptr;
    QScrollBar* filesegbar = nullptr;
    QFrame* ScaleDivider = nullptr;

    // Places, shows and enables the bars from the document's state.
    void LayoutBars();
    // What the window shows while no file is open.
    QString EmptyHint() const;
    // The playback cursor: a one-pixel column inverted over the waveform area;
    // inverting the same column again takes it away.
    void InvertColumn(int32_t x);
    void ClearInvertedColumns();
    const std::set<int32_t>& InvertedColumns() const { return inverted_; }

    void InvalidateColumns(int32_t a, int32_t b) override;
    void ShowPageSamples(const std::string& text) override;
    void ShowTimeUnderMouse(const std::string& text) override;
    bool ProgressShowing() const override;
    void ShowViewHistory(const std::vector<std::string>& captions) override;
    void SetVerticalAdjusters(int scale, int offset) override;
    bool AskGotoTime(std::string& text, int& mark) override;
    bool AskMarkRegion(std::string& start, std::string& end, bool& bySample) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t Top() const;
    void UpdateClientSize();

    TMainForm& form_;
    std::set<int32_t> inverted_; // client columns, painted over the display
    bool readPending_ = false;   // a long read of the page waits to run before the next paint
};

} // namespace vornel
