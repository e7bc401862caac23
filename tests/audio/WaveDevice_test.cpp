// The device interface: open texts, header rules, queue order, done flags,
// pause, restart and reset, input handed back in order, the device list and
// the choice of back-end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "ListedDevices.h"
#include "audio/AudioSystem.h"
#include "audio/FileDevice.h"
#include "audio/NullDevice.h"
#include "audio/SpscQueue.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "support/KeptVariable.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

using namespace vornel;
using namespace vornel::test;

namespace {

// Waits for a condition the device thread brings about; a generous bound turns a fault into a failure.
template <class F> bool Eventually(F condition) {
    // Up to 10000 sleeps of a millisecond each, so a condition that never holds fails after ten
    // seconds or more.
    for (int i = 0; i < 10000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Called once more after the loop has seen it hold, so a condition that also acts, like the
    // one calling DeliverInput below, must bear being repeated.
    return condition();
}

// VORNEL_AUDIO and the audio setting as a test found them, put back with
// the device chosen afresh when it ends, however it ends.
class AudioChoiceKept {
public:
    AudioChoiceKept() = default;
    // The body runs before the members are destroyed, so the variable still has the test's value
    // here. Dropping the device instead of choosing a new one leaves the choice until variable_
    // has been put back.
    ~AudioChoiceKept() {
        Config.audio = setting_;
        InstallAudio(nullptr); // the next use reads the variable, put back by then
    }
    AudioChoiceKept(const AudioChoiceKept&) = delete;
    AudioChoiceKept& operator=(const AudioChoiceKept&) = delete;

private:
    KeptVariable variable_{"VORNEL_AUDIO"};
    // Copied when the guard is made, so a test must make the guard before it changes Config.audio.
    std::string setting_ = Config.audio;
};

// A buffer of n samples all holding value on both channels.
struct Buffer {
    // The header points into Data, and a stereo sample takes two values or 4 bytes: n = 100 gives
    // 200 values and 400 bytes. Data must not be resized, nor the Buffer moved, while a device
    // holds the header.
    explicit Buffer(int n, int16_t value) : Data(2 * n, value) { Header.Reset(Data.data(), 4 * n); }
    std::vector<int16_t> Data;
    WaveHeader Header;
};

} // namespace

TEST(WaveDevice, OpenCodesHaveTheirTexts) {
    // The last two codes have no text of their own and show the fallback, which carries the
    // number.
    const std::vector<std::pair<int, std::string>> cases = {
        {2, "Bad device ID"},
        {4, "Already in use"},
        {6, "No device driver present"},
        {7, "Unable to allocate/lock memory"},
        {32, "Unsupported waveform-audio format"},
        {35, "Synchronous device"},
        {1, "Unknown Windows code: 1"},
        {99, "Unknown Windows code: 99"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(OpenErrorText(code), text) << code;
}

TEST(WaveDevice, HeadersMustBePreparedAndOutOfTheQueue) {
    TempDir dir;
    FileDevice device(dir / "out.wav", "", true);
    Buffer a(10, 1);
    // The header is unprepared as well, so this also shows that the closed device is reported
    // first.
    EXPECT_EQ(device.OutWrite(a.Header), WaveInvalidHandle); // not open
    ASSERT_EQ(device.OutOpen(0, {}), WaveOk);
    EXPECT_EQ(device.OutOpen(0, {}), WaveAllocated);
    EXPECT_EQ(device.OutWrite(a.Header), WaveUnprepared);
    // Paused, the device keeps the header queued. Running, it could finish the buffer before the
    // checks below see it as still playing.
    ASSERT_EQ(device.OutPause(), WaveOk);
    ASSERT_EQ(device.OutPrepareHeader(a.Header), WaveOk);
    ASSERT_EQ(device.OutWrite(a.Header), WaveOk);
    EXPECT_EQ(device.OutWrite(a.Header), WaveStillPlaying);
    EXPECT_EQ(device.OutUnprepareHeader(a.Header), WaveStillPlaying);
    // A refused close leaves the device open, so the reset below still has a queue to empty.
    EXPECT_EQ(device.OutClose(), WaveStillPlaying);
    EXPECT_FALSE(a.Header.Done());
    // Reset hands the header back even while paused, and only then do unprepare and close succeed.
    ASSERT_EQ(device.OutReset(), WaveOk);
    EXPECT_TRUE(a.Header.Done());
    EXPECT_EQ(device.OutUnprepareHeader(a.Header), WaveOk);
    EXPECT_EQ(device.OutClose(), WaveOk);
    EXPECT_EQ(device.OutOpen(1, {}), WaveBadDeviceId);
}

TEST(WaveDevice, QueuedBuffersPlayInOrderAndComeBackDone) {
    TempDir dir;
    FileDevice device(dir / "out.wav", "", true);
    ASSERT_EQ(device.OutOpen(0, {}), WaveOk);
    device.OutPause(); // holds the queue
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (int16_t v : {11, 22, 33}) {
        // Lengths differ along with values, 111, 122 and 133 samples, so a swapped or shortened
        // buffer changes the file. Each Buffer is allocated by itself because its header must stay
        // at one address while the vector grows.
        buffers.push_back(std::make_unique<Buffer>(100 + v, v));
        device.OutPrepareHeader(buffers.back()->Header);
        ASSERT_EQ(device.OutWrite(buffers.back()->Header), WaveOk);
    }
    for (auto& b : buffers) EXPECT_FALSE(b->Header.Done());
    device.OutRestart();
    for (auto& b : buffers) EXPECT_TRUE(Eventually([&] { return b->Header.Done(); }));
    for (auto& b : buffers) device.OutUnprepareHeader(b->Header);
    ASSERT_EQ(device.OutClose(), WaveOk);
    Samples expected;
    for (auto& b : buffers) expected.insert(expected.end(), b->Data.begin(), b->Data.end());
    EXPECT_TRUE(ReadWavSamples(dir / "out.wav") == expected);
}

TEST(WaveDevice, ResetReturnsEveryQueuedBufferUnplayed) {
    TempDir dir;
    FileDevice device(dir / "out.wav", "", true);
    ASSERT_EQ(device.OutOpen(0, {}), WaveOk);
    device.OutPause();
    Buffer a(50, 1), b(50, 2);
    for (Buffer* x : {&a, &b}) {
        device.OutPrepareHeader(x->Header);
        device.OutWrite(x->Header);
    }
    ASSERT_EQ(device.OutReset(), WaveOk);
    EXPECT_TRUE(a.Header.Done() && b.Header.Done());
    ASSERT_EQ(device.OutClose(), WaveOk);
    // Done says only that a buffer came back, not that it was played; the sample count tells the
    // two apart.
    EXPECT_EQ(device.SamplesWritten(), 0u);
    EXPECT_TRUE(ReadWavSamples(dir / "out.wav").empty());
}

TEST(WaveDevice, LaterOpensAppendToTheSameFile) {
    TempDir dir;
    FileDevice device(dir / "out.wav", "", true);
    for (int16_t v : {5, 6}) {
        ASSERT_EQ(device.OutOpen(0, {}), WaveOk);
        Buffer x(20, v);
        device.OutPrepareHeader(x.Header);
        device.OutWrite(x.Header);
        // The buffer lives for one turn of the loop, so the device must be finished with it before
        // the turn ends.
        ASSERT_TRUE(Eventually([&] { return x.Header.Done(); }));
        ASSERT_EQ(device.OutClose(), WaveOk);
    }
    // 20 stereo samples are 40 values.
    Samples expected(40, 5);
    expected.insert(expected.end(), 40, 6);
    EXPECT_TRUE(ReadWavSamples(dir / "out.wav") == expected);
}

TEST(WaveDevice, InputBuffersComeBackOneByOneInOrder) {
    TempDir dir;
    WriteWav(dir / "in.wav", Ramp(250));
    FileDevice device("", dir / "in.wav", true);
    std::vector<WaveHeader*> returned;
    ASSERT_EQ(device.InOpen(0, {}, [&](WaveHeader& h) { returned.push_back(&h); }), WaveOk);
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (int i = 0; i < 3; ++i) {
        // Filled with -1, so zeros found after the end of the file must have been written by the
        // device.
        buffers.push_back(std::make_unique<Buffer>(100, -1));
        device.InPrepareHeader(buffers.back()->Header);
        ASSERT_EQ(device.InAddBuffer(buffers.back()->Header), WaveOk);
    }
    EXPECT_EQ(device.DeliverInput(), 0); // not started
    ASSERT_EQ(device.InStart(), WaveOk);
    ASSERT_TRUE(Eventually([&] {
        device.DeliverInput();
        return returned.size() == 3;
    }));
    const Samples ramp = Ramp(250);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(returned[i], &buffers[i]->Header);
        EXPECT_TRUE(returned[i]->Done());
        // 250 samples fill two buffers of 100 and leave 50 for the third, which is 200 bytes.
        EXPECT_EQ(returned[i]->BytesRecorded, i < 2 ? 400u : 200u); // the file ends halfway through the third
        for (int k = 0; k < 200; ++k) {
            // The ramp holds 500 values. In the third buffer the index runs from 400 to 599, so
            // its last 100 values must be silence, though BytesRecorded leaves them out.
            const size_t at = 200 * i + k;
            EXPECT_EQ(buffers[i]->Data[k], at < ramp.size() ? ramp[at] : 0) << at; // silence after the file
        }
    }
    // A buffer added again is filled after the others; a reset hands back the rest unfilled.
    device.InStop();
    Buffer last(100, -1);
    device.InPrepareHeader(last.Header);
    // Added while the input is stopped, so nothing fills it before the reset.
    device.InAddBuffer(last.Header);
    ASSERT_EQ(device.InReset(), WaveOk);
    EXPECT_EQ(device.DeliverInput(), 1);
    EXPECT_EQ(returned.back(), &last.Header);
    EXPECT_EQ(last.Header.BytesRecorded, 0u);
    EXPECT_EQ(device.InClose(), WaveOk);
}

TEST(WaveDevice, OnlyDevicesFor44kStereoCount) {
    ListedDevices list;
    // The first input lacks the 44.1 kHz format and is passed over, so the answer is index 1, the
    // device's place in the whole list. With no suitable device the answer is -1.
    list.Ins = {{"Mic 48k", Format48S16}, {"Line In", Format4S16 | Format48S16}};
    list.Outs = {{"Speakers", Format4S16}};
    SoundDevices found = FindSoundDevices(list);
    EXPECT_EQ(found.Record, 1);
    EXPECT_EQ(found.Play, 0);
    list.Outs = {{"HDMI 48k", Format48S16}};
    EXPECT_EQ(FindSoundDevices(list).Play, -1);
    NullDevice none;
    found = FindSoundDevices(none);
    EXPECT_EQ(found.Record, -1);
    EXPECT_EQ(found.Play, -1);
}

TEST(WaveDevice, NamesAreCutTo31Characters) {
    EXPECT_EQ(DeviceName("short"), "short");
    EXPECT_EQ(DeviceName(std::string(40, 'x')), std::string(31, 'x'));
    TempDir dir;
    FileDevice device(dir / std::string(60, 'n'), "", true);
    EXPECT_EQ(device.OutDevCaps(0).Name.size(), 31u);
    EXPECT_TRUE(device.OutDevCaps(0).Suitable());
}

TEST(WaveDevice, NullDeviceHasNoDevices) {
    NullDevice none;
    EXPECT_EQ(none.OutNumDevs() + none.InNumDevs(), 0);
    EXPECT_EQ(none.OutOpen(0, {}), WaveBadDeviceId);
    EXPECT_EQ(none.InOpen(0, {}, {}), WaveBadDeviceId);
}

TEST(WaveDevice, ChoiceTextsNameTheBackEnd) {
    std::string error;
    auto none = MakeAudio("null", error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->OutNumDevs(), 0);
    // Options follow the path after semicolons; naming an input file is what gives the device its
    // one input.
    auto file = MakeAudio("file:/tmp/out.wav;in=/tmp/in.wav;fast", error);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->OutNumDevs(), 1);
    EXPECT_EQ(file->InNumDevs(), 1);
    auto outOnly = MakeAudio("file:/tmp/out.wav", error);
    ASSERT_TRUE(outOnly);
    EXPECT_EQ(outOnly->InNumDevs(), 0);
    // One unknown option refuses the whole choice and yields no device.
    EXPECT_FALSE(MakeAudio("file:/tmp/out.wav;loud", error));
    EXPECT_EQ(error, "unknown file device option \"loud\"");
    EXPECT_FALSE(MakeAudio("speakers", error));
    EXPECT_EQ(error, "unknown audio device \"speakers\"");
}

TEST(WaveDevice, TheAudioSettingChoosesTheBackEndUnlessTheEnvironmentDoes) {
    const AudioChoiceKept kept;
    ::unsetenv("VORNEL_AUDIO");
    Config.audio = "file:/tmp/vornel-unused.wav;in=/tmp/vornel-unused-in.wav";
    InstallAudio(nullptr);
    // The input count tells the back-ends apart without opening anything: 1 for the file device
    // with an input, 0 for the null device.
    EXPECT_EQ(Audio().InNumDevs(), 1); // the file device

    ::setenv("VORNEL_AUDIO", "null", 1);
    // A device once chosen is kept, so it must be dropped before a changed variable can count.
    InstallAudio(nullptr);
    EXPECT_EQ(Audio().InNumDevs(), 0);
}

// A choice naming no back-end is said and passed over: the variable for the setting, the setting for the
// cards.
TEST(WaveDevice, AChoiceThatNamesNoBackEndIsWarnedOfAndPassedOver) {
    ScriptedServices ui;
    const AudioChoiceKept kept;
    ::setenv("VORNEL_AUDIO", "bogus", 1);
    Config.audio = "file:/tmp/vornel-unused.wav;in=/tmp/vornel-unused-in.wav";
    InstallAudio(nullptr);
    EXPECT_EQ(Audio().InNumDevs(), 1); // the file device of the setting
    ::unsetenv("VORNEL_AUDIO");
    Config.audio = "file:/tmp/vornel-unused.wav;loud";
    InstallAudio(nullptr);
    // Called for its effect alone: the choice, and so the warning, comes with the first use after
    // InstallAudio.
    Audio();
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0].Text, "VORNEL_AUDIO ignored: unknown audio device \"bogus\"");
    EXPECT_EQ(ui.Messages[1].Text, "The audio setting ignored: unknown file device option \"loud\"");
    for (const auto& m : ui.Messages) EXPECT_EQ(m.Kind, MsgKind::Warning);
}

TEST(SpscQueue, HandsItemsOverInOrderBetweenTwoThreads) {
    SpscQueue<int, 8> queue;
    // All eight places can be filled; the ninth push is refused and leaves the queue as it was.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(8));
    int v = -1;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(queue.Pop(v));
        EXPECT_EQ(v, i);
    }
    EXPECT_FALSE(queue.Pop(v));

    // Far more items than places, so the queue wraps round thousands of times while both threads
    // run.
    constexpr int Count = 200000;
    std::thread producer([&] {
        // The count moves on only after a successful push, so a full queue means trying the same
        // value again.
        for (int i = 0; i < Count;)
            if (queue.Push(i)) ++i;
    });
    int expected = 0;
    while (expected < Count)
        if (queue.Pop(v)) {
            ASSERT_EQ(v, expected++);
        }
    producer.join();
    EXPECT_TRUE(queue.Empty());
}

TEST(WaveDevice, ProbingTheSoundCardsPrintsNothing) {
    TempDir dir;
    const std::string log = dir / "stderr.txt";
    // Text already buffered must go to the real stderr, or it would land in the log.
    std::fflush(stderr);
    // The descriptor itself is redirected, which also catches what C libraries print without going
    // through this program's streams.
    const int saved = ::dup(2);
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    {
        // The inner scope destroys the device while stderr is still redirected, so anything
        // printed on closing is caught too.
        std::string error;
        auto cards = MakeAudio("portaudio", error);
        ASSERT_TRUE(cards);
        FindSoundDevices(*cards);
    }
    // Flushed before the descriptor is put back, so that buffered text reaches the log.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_TRUE(ReadFile(log).empty());
}
