// The declick preview end to end: what the engine renders through the file
// device, buffer by buffer, against the repair worked out offline over the
// same buffers with the values each buffer was filled with; then the
// command with its Stop and Remove.
#include "PlayFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "audio/AudioSystem.h"
#include "repair/Dclkprvw.h"
#include "repair/FindClicks.h"
#include "shell/Commands.h"
#include "shell/Editor.h"

using namespace vornel;
using namespace vornel::test;

namespace {

constexpr int FileSamples = 3 * 44100;
constexpr int32_t Buffer = 4410; // 44100 div the default 10 buffers a second

// A tone on both channels with a spike every 3001 samples, on the left at
// odd multiples and on the right at even ones.
Samples ClickedTone(int n) {
    const auto tone = [](int i, double f) { return static_cast<int>(std::lround(3000 * std::sin(i * f))); };
    return MakeSamples(
        n, [&](int i) { return tone(i, 0.013) + (i % 6002 == 3001 ? 9000 : 0); },
        [&](int i) { return tone(i, 0.017) - (i % 6002 == 0 && i > 0 ? 9000 : 0); });
}

// The preview's values for one buffer (numbered from 1 within the pass).
using Schedule = std::function<DeclickParams(int32_t buffer)>;

// What one pass over first..last should sound like: each buffer's samples
// (with the overlays when its values include updates) repaired with its values.
Samples Offline(const WaveFile& wave, int32_t first, int32_t last, const Schedule& values,
                std::vector<int32_t>* clicksPerBuffer = nullptr) {
    Samples heard;
    PreviewWork work(Buffer);
    const std::unique_ptr<FileStream> file = wave.OpenStream();
    for (int32_t start = first, n = 1; start <= last; start += Buffer, ++n) {
        const int32_t end = std::min(last, start + Buffer - 1);
        const DeclickParams p = values(n);
        Samples block(2 * static_cast<size_t>(end - start + 1));
        wave.ReadRange(*file, p.IncludeUpdates, start, end, block.data());
        const int32_t clicks =
            p.DeclickOn || p.DiffOnly ? PreviewDeclickBuffer(p, block.data(), start, end, work) : 0;
        if (clicksPerBuffer) clicksPerBuffer->push_back(clicks);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    return heard;
}

class DeclickPreviewTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        Prog.CancelFlag = true; // as the preview command leaves it
    }
    void TearDown() override {
        InstallAudio(nullptr);
        PlayTest::TearDown();
    }
};

} // namespace

// Values change after the k-th buffer refilled: the ring of four was primed
// before, so buffers from 4 + k + 1 on are filled with the new values.
TEST_F(DeclickPreviewTest, EachBufferIsRepairedWithTheValuesOfItsFill) {
    const struct {
        const char* Name;
        std::function<void(DeclickParams&)> Before; // at the start
        int After;                                  // the refill after which Change acts
        std::function<void(DeclickParams&)> Change;
    } cases[] = {
        {"Declicking On switched off", {}, 2, [](DeclickParams& p) { p.DeclickOn = false; }},
        {"both channels unprocessed", [](DeclickParams& p) { p.ProcessLeft = p.ProcessRight = false; }, 1,
         [](DeclickParams&) {}},
        {"click width 40 with the window at 100", [](DeclickParams& p) { p.WindowSize = 100; }, 1,
         [](DeclickParams& p) { PreviewBars(p).Set(PreviewBar::ClickWidth, 40); }},
        {"hear only what is removed", {}, 3, [](DeclickParams& p) { p.DiffOnly = true; }},
        {"Declicking On off while hearing what is removed", [](DeclickParams& p) { p.DiffOnly = true; }, 1,
         [](DeclickParams& p) { p.DeclickOn = false; }},
        {"Bezier off, right channel only",
         {},
         2,
         [](DeclickParams& p) {
             p.UseBezier = false;
             p.ProcessLeft = false;
         }},
        {"include updates switched off", {}, 2, [](DeclickParams& p) { p.IncludeUpdates = false; }},
    };
    OpenDocument(FileSamples, ClickedTone(FileSamples));
    // An edit that only Include Updates in Detection lets the preview hear.
    wave.SelStart = 20000;
    wave.SelEnd = 20400;
    ASSERT_TRUE(wave.Overlays.AddLine(20000, 20400, 0, 1000, -1000));
    wave.SelStart = 1000;
    wave.SelEnd = 100000;
    PlayArgs args;
    args.ApplyOverlays = false;
    args.DeclickPreview = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DeclickParams params;
        if (c.Before) c.Before(params);
        DeclickParams before = params;
        host.Params = &params;
        int refills = 0;
        host.OnPosition = [&] {
            if (++refills == c.After) c.Change(params);
        };
        host.ClickCounts.clear();
        const Samples heard = Render(args);

        DeclickParams after = before;
        c.Change(after);
        EXPECT_EQ(params.WindowSize, after.WindowSize);
        std::vector<int32_t> clicks;
        const Samples expected = Offline(
            wave, wave.SelStart, wave.SelEnd, [&](int32_t n) { return n > 4 + c.After ? after : before; },
            &clicks);
        ASSERT_EQ(heard.size(), expected.size());
        EXPECT_TRUE(heard == expected);

        // The counter shows the running total of the buffers repaired, and stands still without repair.
        std::vector<int32_t> counts = {0};
        int32_t total = 0;
        for (size_t b = 0; b < clicks.size(); ++b) {
            if (!(b + 1 > size_t(4 + c.After) ? after : before).DeclickOn) continue;
            counts.push_back(total += clicks[b]);
        }
        EXPECT_EQ(host.ClickCounts, counts);
    }
}

TEST_F(DeclickPreviewTest, TheEngineFindsTheClicksTheSearchFinds) {
    OpenDocument(FileSamples, ClickedTone(FileSamples));
    wave.SelStart = 0;
    wave.SelEnd = 60000;
    DeclickParams params;
    host.Params = &params;
    PlayArgs args;
    args.ApplyOverlays = false;
    args.DeclickPreview = true;
    Render(args);
    std::unique_ptr<GlitchList> found;
    FindClicks(wave, params, found, false, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Count(), 19);
    EXPECT_EQ(host.ClickCounts.back(), 19);
}

namespace {

// The editor with the preview window scripted: the hooks are recorded and a
// user acts on the preview at the first poll of the run.
class PreviewEditor : public Editor {
public:
    std::vector<PreviewKind> Opened;
    int Closed = 0, FindResults = 0;
    std::vector<int32_t> PassStarts; // the last-pass counts shown
    void OpenPreview(PreviewKind kind) override { Opened.push_back(kind); }
    void ClosePreview() override { ++Closed; }
    void ShowPreviewLastClickCount(int32_t clicks) override { PassStarts.push_back(clicks); }
    bool ShowFindResult(int32_t) override { return ++FindResults, false; }
};

size_t IndexOf(const std::string& name) {
    for (size_t i = 0; i < MenuTable().size(); ++i)
        if (name == MenuTable()[i].Name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

class PreviewCommandTest : public DeclickPreviewTest {
protected:
    // The editor with the clicked tone open, first..last selected, playing in real time.
    void OpenEditor(int32_t first, int32_t last) {
        OpenDocument(FileSamples, ClickedTone(FileSamples));
        editor.CurrentWave = std::make_unique<WaveFile>();
        ASSERT_TRUE(editor.CurrentWave->Open(dir / "in.wav", false, 0));
        editor.CurrentWave->SelStart = wave.SelStart = first;
        editor.CurrentWave->SelEnd = wave.SelEnd = last;
        InstallAudio(std::make_unique<FileDevice>(dir / "heard.wav", "", false));
        editor.FindSoundDevices();
    }
    // The user's action on the preview once its first pass plays; the preview ends with it.
    void WhilePlaying(const std::function<void()>& act) {
        ui.OnPoll = [this, act, done = false](int) mutable {
            if (done || editor.PassStarts.empty()) return;
            done = true;
            act();
            if (!editor.RemoveAfterPreview) editor.StopPlayBtnClick();
        };
    }
    void Remove() {
        editor.RemoveAfterPreview = true;
        editor.StopPlayBtnClick();
    }

    PreviewEditor editor;
};

} // namespace

TEST_F(PreviewCommandTest, RemoveFindsAndRemovesWithTheValuesReachedAsOneAction) {
    OpenEditor(0, 44100 / 4);
    editor.UpdateCommandState();
    const size_t command = IndexOf("DeclickPreview1");
    EXPECT_TRUE(MenuTable()[command].Run == &Editor::DeclickPreview1Click);
    ASSERT_TRUE(editor.ItemEnabled(command));
    EXPECT_EQ(std::string(MenuTable()[command].Shortcut), "Ctrl+P");
    WhilePlaying([&] {
        editor.RelAmplitude = 900; // moved by ear
        Remove();
    });
    editor.RunCommand(command);

    EXPECT_EQ(editor.Opened, std::vector<PreviewKind>{PreviewKind::Declick});
    EXPECT_EQ(editor.Closed, 1);
    EXPECT_EQ(editor.RelAmplitude, 900); // the values stay as moved
    DeclickParams reached;
    reached.RelAmplitude = 900;
    std::unique_ptr<GlitchList> expected;
    FindClicks(wave, reached, expected, true, false);
    ASSERT_TRUE(editor.Clicks && expected);
    EXPECT_EQ(editor.Clicks->Count(), expected->Count());
    EXPECT_GT(expected->Count(), 0);
    EXPECT_EQ(editor.CurrentClick, -1);
    EXPECT_EQ(ui.LastMessage(), std::to_string(expected->Count()) + " Clicks Removed");
    EXPECT_EQ(editor.FindResults, 0); // no result dialog on this path
    ASSERT_EQ(editor.CurrentWave->UndoList.size(), 1u);
    editor.Undo1Click();
    EXPECT_TRUE(editor.CurrentWave->Overlays.Empty());
}

TEST_F(PreviewCommandTest, RemoveFindingNothingRecordsNoUndoGroup) {
    OpenEditor(0, 44100 / 4);
    WhilePlaying([&] {
        editor.RelAmplitude = 2500;
        editor.RelOffset = 1000;
        Remove();
    });
    editor.DeclickPreview1Click();
    ASSERT_TRUE(editor.Clicks);
    EXPECT_EQ(editor.Clicks->Count(), 0);
    EXPECT_EQ(ui.LastMessage(), "0 Clicks Removed");
    EXPECT_TRUE(editor.CurrentWave->UndoList.empty());
}

TEST_F(PreviewCommandTest, StopKeepsTheValuesAndRemovesNothing) {
    OpenEditor(0, 44100 / 4);
    WhilePlaying([&] { editor.Shape = csBlip; });
    editor.DeclickPreview1Click();
    EXPECT_EQ(editor.Shape, csBlip);
    EXPECT_FALSE(editor.Clicks);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(editor.CurrentWave->Overlays.Empty());
    EXPECT_FALSE(editor.Playing);
    EXPECT_EQ(editor.Closed, 1);
}

TEST_F(PreviewCommandTest, RepeatsUntilStoppedShowingEachPassTotal) {
    OpenEditor(0, 6999); // a pass holds two clicks
    ui.OnPoll = [&](int) {
        if (editor.PassStarts.size() == 3) editor.StopPlayBtnClick();
    };
    editor.DeclickPreview1Click();
    EXPECT_EQ(editor.PassStarts, (std::vector<int32_t>{0, 2, 2}));
}

TEST_F(PreviewCommandTest, NothingHappensWhilePlaying) {
    OpenEditor(0, 44100 / 4);
    editor.Playing = true;
    editor.RemoveAfterPreview = true; // the running preview's Remove was pressed
    editor.DeclickPreview1Click();
    EXPECT_TRUE(editor.Opened.empty());
    EXPECT_TRUE(editor.RemoveAfterPreview);
    EXPECT_FALSE(editor.Clicks);
}
