// The playback engine end to end: what the file device renders is compared
// sample for sample with what the listener should hear.
#include "PlayFixture.h"

#include <algorithm>

#include "audio/NullDevice.h"
#include "repair/Declick.h"

using namespace vornel;
using namespace vornel::test;

namespace {

// At 44100 samples a second this is 132300 samples, so the last index is 132299. A selection
// ending at 131000 with half a second of context then runs past the end and has to be clipped.
constexpr int FileSamples = 3 * 44100;

// The defaults stand for a plain play. Several tests compare a Player given empty PlayArgs with
// Expected(wave, {}), so these defaults have to agree with those of PlayArgs.
struct Choice {
    bool Context = false, Skip = false, Left = true, Right = true, Mono = false, Overlays = true;
};

PlayArgs ArgsFor(const Choice& c) {
    PlayArgs a;
    a.WithContext = c.Context;
    a.SkipSelection = c.Skip;
    a.Left = c.Left;
    a.Right = c.Right;
    a.Mono = c.Mono;
    a.ApplyOverlays = c.Overlays;
    return a;
}

// Both ends of a mark belong to it: {40000, 40000} removes one sample, and {20000, 25000} removes
// 5001.
bool Deleted(const std::vector<Deletion>& marks, int32_t i) {
    return std::any_of(marks.begin(), marks.end(),
                       [i](const Deletion& d) { return d.Start <= i && i <= d.End; });
}

// What should be heard, worked out sample by sample from the document.
Samples Expected(const WaveFile& wave, const Choice& c) {
    // Works on single samples and knows nothing of buffers, so a mistake the engine makes at a
    // buffer edge can't be repeated here.
    int32_t first = wave.SelStart, last = wave.SelEnd;
    if (c.Context) {
        // The context settings count tenths of a second. A setting of 5 at 48000 gives 5 * 48000 /
        // 10 = 24000 samples, cut off at the first and last sample of the document.
        first = std::max(0, first - Config.beforeplay * Prog.SampleRate / 10);
        last = std::min(wave.LastSample, last + Config.afterplay * Prog.SampleRate / 10);
    }
    std::vector<Deletion> marks = wave.Deletions;
    // A skipped selection is treated as one more deletion mark, which also settles its overlap
    // with real marks. It goes into the copy, so the document's own list stays as it was.
    if (c.Skip) marks.push_back({wave.SelStart, wave.SelEnd});
    Samples heard;
    for (int32_t i = first; i <= last; ++i) {
        if (Deleted(marks, i)) continue;
        int16_t l, r;
        wave.ReadSample(nullptr, i, c.Overlays ? AllOverlays : FileOnly, l, r);
        // A channel that is switched off gives 0, unless Mono is set and the other channel is on;
        // then it carries the other's sample. With both off the result is silence of full length,
        // not an empty rendering.
        const int16_t left = c.Left ? l : c.Mono && c.Right ? r : 0;
        const int16_t right = c.Right ? r : c.Mono && c.Left ? l : 0;
        heard.push_back(left);
        heard.push_back(right);
    }
    return heard;
}

// Bps is the number of buffers a second and so sets their length: 10 at 44100 gives 4410 samples,
// 1 gives 44100 and 20 gives 2205. Buffers is the size of the ring.
struct RenderCase {
    const char* Name;
    int32_t SelStart, SelEnd;
    Choice Play;
    std::vector<Deletion> Marks = {};
    int32_t Bps = 10, Buffers = 4;
};

} // namespace

TEST_F(PlayTest, RendersExactlyWhatShouldBeHeard) {
    // The numbers follow from buffers of 4410 samples. 0 to 44099 fills exactly ten, while 1000 to
    // 100000 is 99001 samples, 22 buffers and 1981 over. Of the marks at buffer edges, 4410 to
    // 8819 removes precisely the second stretch of 4410, 8820 the first sample after it, and 13229
    // to 13231 straddles the edge at 13230.
    const std::vector<RenderCase> cases = {
        {"long range, not whole buffers", 1000, 100000, {}},
        {"exact multiple of the buffer", 0, 44099, {}},
        {"shorter than the ring", 5000, 9000, {}},
        {"context clipped at the start", 100, 30000, {.Context = true}},
        {"context clipped at the end", 120000, 131000, {.Context = true}},
        {"context around the selection", 50000, 60000, {.Context = true, .Skip = true}},
        {"around a selection overlapping a mark",
         50000,
         60000,
         {.Context = true, .Skip = true},
         {{55000, 65000}}},
        {"left only", 1000, 20000, {.Right = false}},
        {"left only in mono", 1000, 20000, {.Right = false, .Mono = true}},
        {"right only in mono", 1000, 20000, {.Left = false, .Mono = true}},
        {"both channels off", 1000, 20000, {.Left = false, .Right = false, .Mono = true}},
        {"deletion marks inside", 10000, 50000, {}, {{20000, 25000}, {30000, 30010}, {40000, 40000}}},
        {"marks across both ends", 2000, 100000, {}, {{0, 5000}, {90000, 130000}}},
        {"marks touching buffer edges", 0, 30000, {}, {{4410, 8819}, {8820, 8820}, {13229, 13231}}},
        {"overlays left out", 6000, 12000, {.Overlays = false}},
        {"one buffer a second, two buffers", 3000, 120000, {}, {}, 1, 2},
        {"twenty a second, sixteen buffers", 3000, 60000, {}, {}, 20, 16},
    };
    OpenDocument(FileSamples);
    // The overlays stay in place for the whole table. They lie between 7000 and 9000, inside the
    // 6000 to 12000 range of the case that leaves them out, so that case would show them if they
    // leaked in.
    ASSERT_TRUE(wave.Overlays.AddLine(7000, 8000, 0, 5, 500));
    ASSERT_TRUE(wave.Overlays.AddLine(7500, 9000, 1, -700, 700));
    ASSERT_TRUE(wave.Overlays.AddLine(7800, 7900, 0, 1, 1)); // newer, wins over the first
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        wave.SelStart = c.SelStart;
        wave.SelEnd = c.SelEnd;
        wave.Deletions = c.Marks;
        Config.recplaybps = c.Bps;
        Config.recplaybuffs = c.Buffers;
        const Samples heard = Render(ArgsFor(c.Play));
        const Samples expected = Expected(wave, c.Play);
        // The sizes are checked first, and a mismatch ends the test. The contents are compared
        // inside EXPECT_TRUE so that a failure doesn't print many thousands of samples.
        ASSERT_EQ(heard.size(), expected.size());
        EXPECT_TRUE(heard == expected);
        EXPECT_EQ(wave.Deletions.size(), c.Marks.size()); // a skipped selection leaves no mark behind
    }
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PlayTest, AWholeDeletedRangePlaysNothing) {
    OpenDocument(20000);
    wave.SelStart = 1000;
    wave.SelEnd = 2000;
    wave.Deletions = {{0, 19999}};
    EXPECT_TRUE(Render({}).empty());
    EXPECT_FALSE(host.IsPlaying);
    // Repeated, it waits for Stop rather than spinning.
    PlayArgs repeat;
    repeat.Repeat = true;
    // Polls isn't reset between the two renderings. The stop is tied to a count of exactly 3, so
    // it relies on the first rendering having used fewer than three polls.
    ui.OnPoll = [&](int poll) {
        if (poll == 3) wave.StopPlay = true;
    };
    EXPECT_TRUE(Render(repeat).empty());
    EXPECT_EQ(ui.Polls, 3);
}

TEST_F(PlayTest, TellsTheMainWindowWhatItDoes) {
    OpenDocument(FileSamples);
    wave.SelStart = 4410;
    wave.SelEnd = 4410 + 9 * 4410 + 99; // ten buffers, the last of 100 samples
    host.Time = "00:01.000";
    Render({});
    EXPECT_EQ(host.PlayingStates, (std::vector<bool>{false, true}));
    ASSERT_EQ(host.Timers.size(), 1u);
    EXPECT_EQ(host.Timers[0], std::make_pair(wave.SelStart, wave.SelEnd));
    // Each refill moves the position to the start of the buffer now sounding.
    std::vector<int32_t> starts;
    // Four of the ten buffers are queued before the start, which leaves six refills. The first
    // comes when buffer 1 is done and buffer 2 sounds, hence n runs from 2 to 7 and the positions
    // from SelStart + 4410 to SelStart + 26460.
    for (int n = 2; n <= 10 - 4 + 1; ++n) starts.push_back(wave.SelStart + (n - 1) * 4410);
    EXPECT_EQ(host.Positions, starts);
    EXPECT_EQ(host.Time, "00:01.000");
    EXPECT_EQ(host.Sorts, 1);
    EXPECT_FALSE(host.IsPlaying);
    // The flag is set even though the play ended by itself and nobody asked for a stop.
    EXPECT_TRUE(wave.StopPlay);
}

TEST_F(PlayTest, NoSelectionOrASingleSampleDoesNothing) {
    OpenDocument(1000);
    // In turn: no selection, a single sample, and an end before the start. The engine must return
    // before it tells the host anything, as the empty PlayingStates shows.
    for (auto [s, e] : {std::pair{-1, -1}, {10, 10}, {20, 10}}) {
        wave.SelStart = s;
        wave.SelEnd = e;
        Player(wave, NewDevice(), host, {}).Play();
        EXPECT_FALSE(device->OutIsOpen());
        EXPECT_EQ(device->SamplesWritten(), 0u);
    }
    EXPECT_TRUE(host.PlayingStates.empty());
}

TEST_F(PlayTest, AFailedOpenIsReportedAndNothingPlays) {
    OpenDocument(1000);
    wave.SelStart = 0;
    wave.SelEnd = 999;
    NullDevice none;
    Player(wave, none, host, {}).Play();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage(), "Failed to open a suitable output device (Bad device ID)");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    // The window is told of the start before the device is opened, so a failed open must still
    // send the closing true. The timer belongs after the open and isn't started.
    EXPECT_EQ(host.PlayingStates, (std::vector<bool>{false, true}));
    EXPECT_TRUE(host.Timers.empty());
    EXPECT_FALSE(host.IsPlaying);
}

// The case that would hang: no reset and a wait before release on stop,
// while the paused device holds its buffers.
TEST_F(PlayTest, StopWhilePausedEndsAndKeepsWhatWasHeard) {
    Config.playstopreset = false;
    Config.playstoprelease = true;
    Config.playstopwait = true;
    OpenDocument(FileSamples);
    wave.SelStart = 0;
    wave.SelEnd = FileSamples - 1;
    FileDevice& out = NewDevice();
    // Pausing from inside the position callback fixes the moment: the third move comes with the
    // third refill, when three buffers are done.
    host.OnPosition = [&] {
        if (host.Positions.size() == 3) {
            host.IsPaused = true;
            out.OutPause();
        }
    };
    ui.OnPoll = [&](int poll) {
        if (poll == 20) wave.StopPlay = true;
    };
    Player(wave, out, host, {}).Play();
    device.reset();
    const Samples heard = Rendered();
    const Samples expected = Expected(wave, {});
    EXPECT_LT(heard.size(), expected.size());
    // Three buffers were done when the pause came; whether the device had
    // taken the fourth by then is a matter of timing.
    EXPECT_GE(heard.size(), 2u * 3 * 4410);
    // What was heard must be an unbroken beginning of the range, with nothing lost or doubled by
    // the stop.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), expected.begin()));
    EXPECT_FALSE(host.IsPaused);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PlayTest, PauseAndResumeLeaveNoGap) {
    OpenDocument(FileSamples);
    wave.SelStart = 0;
    wave.SelEnd = 100000;
    FileDevice& out = NewDevice();
    host.OnPosition = [&] {
        // The size equals 1 on the first move only, so later refills don't pause the device again.
        if (host.Positions.size() == 1) out.OutPause(); // the waits poll until the restart
    };
    ui.OnPoll = [&](int poll) {
        if (poll == 30) out.OutRestart();
    };
    Player(wave, out, host, {}).Play();
    device.reset();
    // Equality with the plain rendering means the pause added no silence and dropped no samples.
    EXPECT_TRUE(Rendered() == Expected(wave, {}));
    EXPECT_GE(ui.Polls, 30);
}

TEST_F(PlayTest, RepeatPlaysTheRangeAgainUntilStopped) {
    OpenDocument(FileSamples);
    wave.SelStart = 1000;
    wave.SelEnd = 30000;
    host.OnPosition = [&] {
        // A timer is started for each pass, so three timers mean the third pass is running. The
        // range of 29001 samples takes seven buffers, more than the ring of four, so that pass
        // still has refills at which to stop.
        if (host.Timers.size() == 3) wave.StopPlay = true;
    };
    PlayArgs args;
    args.Repeat = true;
    FileDevice& out = NewDevice();
    Player(wave, out, host, args).Play();
    device.reset();
    const Samples once = Expected(wave, {});
    const Samples heard = Rendered();
    // More than two full passes must be there before the comparisons below may read that far into
    // heard. The rest has to be a beginning of a third pass.
    ASSERT_GT(heard.size(), 2 * once.size());
    EXPECT_TRUE(std::equal(once.begin(), once.end(), heard.begin()));
    EXPECT_TRUE(std::equal(once.begin(), once.end(), heard.begin() + once.size()));
    EXPECT_TRUE(std::equal(heard.begin() + 2 * once.size(), heard.end(), once.begin()));
    EXPECT_EQ(host.Timers.size(), 3u);
}

TEST_F(PlayTest, DeclickPreviewRepairsWhatItPlaysAndCountsTheClicks) {
    // With buffers of 4410 samples the spikes fall into the first, second and third buffer. The
    // final count of 3 therefore shows that clicks are added up across buffers.
    const std::vector<int> spikes = {1000, 5500, 10000};
    OpenDocument(20000,
                 MakeSamples(
                     20000, [&](int i) { return std::count(spikes.begin(), spikes.end(), i) ? 6000 : 1000; },
                     [](int) { return -1000; }));
    wave.SelStart = 0;
    wave.SelEnd = 14000;
    Prog.CancelFlag = true; // as the preview command leaves it
    DeclickParams params;
    host.Params = &params;
    PlayArgs args;
    args.ApplyOverlays = false;
    args.DeclickPreview = true;
    const Samples repaired = Render(args);
    // The left sample of position i is at 2 * i, as the range starts at 0. The spike of 6000 must
    // come down towards its surroundings of 1000.
    for (int at : spikes) EXPECT_LT(repaired[2 * at], 2000) << at;
    ASSERT_FALSE(host.ClickCounts.empty());
    EXPECT_EQ(host.ClickCounts.back(), 3);
    EXPECT_EQ(host.LastClickCounts, std::vector<int32_t>{0});

    // The host holds a pointer to params, so the change reaches the next rendering without setting
    // it again.
    params.DeclickOn = false;
    host.ClickCounts.clear();
    const Samples raw = Render(args);
    for (int at : spikes) EXPECT_EQ(raw[2 * at], 6000);
    EXPECT_EQ(host.ClickCounts, std::vector<int32_t>{0});
}

TEST_F(PlayTest, PlaysInRealTimeJustTheSame) {
    OpenDocument(20000);
    wave.SelStart = 100;
    wave.SelEnd = 100 + 44100 / 4; // a quarter of a second
    // The path is assigned within the call so that Rendered() reads the same file. The last
    // argument, false, makes the device keep real time, unlike NewDevice().
    device = std::make_unique<FileDevice>(outPath = dir / "paced.wav", "", false);
    Player(wave, *device, host, {}).Play();
    device.reset();
    EXPECT_TRUE(Rendered() == Expected(wave, {}));
    EXPECT_GT(ui.Polls, 0); // the waits let messages run
}

// A file device whose send fails for one buffer and whose reset and close report a code.
class FailingDevice : public FileDevice {
public:
    using FileDevice::FileDevice;
    // FailSend counts from 1, because Sends is raised before the comparison; 0 matches no send.
    int FailSend = 0, Sends = 0;
    int ResetCode = WaveOk, CloseCode = WaveOk;
    int OutReset() override {
        // The real reset runs first and only its result is replaced, so the buffers are still
        // handled as usual. OutClose works the same way.
        const int result = FileDevice::OutReset();
        return ResetCode != WaveOk ? ResetCode : result;
    }
    int OutClose() override {
        const int result = FileDevice::OutClose();
        return CloseCode != WaveOk ? CloseCode : result;
    }

protected:
    int QueueOut(WaveHeader& header) override {
        // The failing buffer isn't passed on to the file device, so its samples are missing from
        // the output.
        return ++Sends == FailSend ? WaveNoMemory : FileDevice::QueueOut(header);
    }
};

TEST_F(PlayTest, FailedDeviceStepsAreReportedWithTheirCodesAndPlayGoesOn) {
    Config.playendreset = true;
    OpenDocument(FileSamples);
    wave.SelStart = 0;
    wave.SelEnd = 10 * 4410 - 1;
    FailingDevice failing(outPath = dir / "failing.wav", "", true);
    failing.FailSend = 3;
    failing.ResetCode = WaveError;
    failing.CloseCode = WaveInvalidHandle;
    Player(wave, failing, host, {}).Play();
    std::vector<std::string> texts;
    for (const auto& m : ui.Messages) {
        texts.push_back(m.Text);
        EXPECT_EQ(m.Kind, MsgKind::Error);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Failed to send data buffer #3 to output device, code=7",
                                               "Failed to reset output device, code=1",
                                               "Failed to reset the output device, code=1",
                                               "Failed to close output device, code=5"}));
    // The buffer that never reached the device is simply not heard.
    Samples expected = Expected(wave, {});
    // Two values per sample put the third buffer at 2 * 2 * 4410 up to 2 * 3 * 4410.
    expected.erase(expected.begin() + 2 * 2 * 4410, expected.begin() + 2 * 3 * 4410);
    // The device is still alive here, so the file must have been completed by OutClose despite the
    // code it reported.
    EXPECT_TRUE(Rendered() == expected);
    EXPECT_FALSE(host.IsPlaying);
}

TEST_F(PlayTest, A48kFilePlaysInBuffersOfItsOwnRate) {
    test::WavLayout layout;
    layout.Rate = 48000;
    source = Ramp(100000);
    WriteWav(dir / "48k.wav", source, layout);
    ASSERT_TRUE(wave.Open(dir / "48k.wav", false, 0));
    ASSERT_EQ(Prog.SampleRate, 48000);
    wave.SelStart = 30000;
    wave.SelEnd = 60000;
    const Choice context{.Context = true};
    EXPECT_TRUE(Render(ArgsFor(context)) == Expected(wave, context));
    ASSERT_FALSE(host.Positions.empty());
    // Play begins at 30000 - 24000 = 6000, and the first refill moves the position to the second
    // buffer, at 10800. With buffers of 4410 it would be 10410.
    EXPECT_EQ(host.Positions[0], 30000 - 24000 + 4800); // buffers of 4800 samples, context of 24000
}
