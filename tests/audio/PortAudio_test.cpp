// The sound-card back-end through real PortAudio streams on a machine that
// may have no sound card: an ALSA configuration made for the test adds a card
// "vornel" whose playback side writes the stream into a WAV file and whose
// capture side reads a raw file. That card runs as fast as it is fed, so the
// stream carries silence wherever the engine was refilling; the signals
// never hold a silent sample, and everything else must arrive in order.
#include "PlayFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "audio/AudioSystem.h"
#include "audio/BufferRing.h"
#include "audio/NullDevice.h"

using namespace vornel;
using namespace vornel::test;

namespace {

// A raw stereo stream: a WAV file's samples without its 44-byte header.
std::vector<uint8_t> RawBytes(const Samples& s) {
    std::vector<uint8_t> bytes = WavBytes(s);
    bytes.erase(bytes.begin(), bytes.begin() + 44);
    return bytes;
}

// The stereo samples of a stream that are not silent, in order.
Samples Sounding(const Samples& s) {
    Samples heard;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        if (s[i] != 0 || s[i + 1] != 0) heard.insert(heard.end(), {s[i], s[i + 1]});
    return heard;
}

// A signal without a silent sample: left 1..30000 rising, right falling.
Samples Signal(int n, int offset = 0) {
    return MakeSamples(
        n, [=](int i) { return (i + offset) % 30000 + 1; },
        [=](int i) { return -((i + offset) % 30000 + 1); });
}

// Collects what is written on stderr while it lives.
class StderrCapture {
public:
    explicit StderrCapture(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { Restore(); }
    std::string Text() {
        Restore();
        const auto bytes = ReadFile(path_);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

// Why ALSA cannot open the test card, or nothing when it can.
std::optional<std::string> AlsaCannotOpen(const char* pcm) {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa) return std::string("libasound.so.2 cannot be loaded");
    using Open = int (*)(void**, const char*, int, int);
    using Close = int (*)(void*);
    using Error = const char* (*)(int);
    auto open = reinterpret_cast<Open>(::dlsym(alsa, "snd_pcm_open"));
    auto close = reinterpret_cast<Close>(::dlsym(alsa, "snd_pcm_close"));
    auto error = reinterpret_cast<Error>(::dlsym(alsa, "snd_strerror"));
    std::optional<std::string> reason;
    void* handle = nullptr;
    if (!open || !close || !error)
        reason = "libasound.so.2 lacks snd_pcm_open";
    else if (const int code = open(&handle, pcm, 0 /* playback */, 1 /* non-blocking */); code < 0)
        reason = std::string("ALSA cannot open the test card: ") + error(code);
    else
        close(handle);
    ::dlclose(alsa);
    return reason;
}

constexpr int RecordedSamples = 200000, RecordOffset = 77;

class PortAudioTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // A card probed earlier in this program would keep PortAudio's old device list.
        InstallAudio(std::make_unique<NullDevice>());
        if (const char* old = std::getenv("ALSA_CONFIG_PATH")) oldConfig = old;
    }
    void TearDown() override {
        card.reset();
        if (oldConfig)
            ::setenv("ALSA_CONFIG_PATH", oldConfig->c_str(), 1);
        else
            ::unsetenv("ALSA_CONFIG_PATH");
        InstallAudio(nullptr);
        PlayTest::TearDown();
    }

    // The system configuration, plus the test card whose output goes to the WAV file outFile.
    void UseConfig(bool withCard, const std::string& outFile) {
        std::string text = "</usr/share/alsa/alsa.conf>\n";
        if (withCard)
            text += "pcm.vornel {\n"
                    "    type asym\n"
                    "    playback.pcm { type file slave.pcm \"null\" file \"" +
                    outFile +
                    "\" format \"wav\" }\n"
                    "    capture.pcm { type file slave.pcm \"null\" file \"/dev/null\" infile \"" +
                    dir / "in.raw" +
                    "\" format \"raw\" }\n"
                    "    hint { show on description \"Vornel test card\" }\n"
                    "}\n";
        WriteFile(dir / "asound.conf", std::vector<uint8_t>(text.begin(), text.end()));
        ::setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    }

    // Sets up the test card and probes the sound cards through PortAudio;
    // the reason when this machine cannot run the test.
    std::optional<std::string> OpenCard(const std::string& outFile) {
        UseConfig(true, outFile);
        outPath = outFile;
        WriteFile(dir / "in.raw", RawBytes(Signal(RecordedSamples, RecordOffset)));
        if (auto reason = AlsaCannotOpen("vornel")) return reason;
        std::string error;
        card = MakeAudio("portaudio", error);
        if (dynamic_cast<NullDevice*>(card.get())) return "built without PortAudio";
        return std::nullopt;
    }

    // The number of the test card among the output or input devices, or -1.
    int CardNumber(bool output) {
        const int count = output ? card->OutNumDevs() : card->InNumDevs();
        for (int n = 0; n < count; ++n)
            if ((output ? card->OutDevCaps(n) : card->InDevCaps(n)).Name == "vornel") return n;
        return -1;
    }

    std::optional<std::string> oldConfig;
    std::unique_ptr<WaveDevice> card;
};

} // namespace

TEST_F(PortAudioTest, ProbingListsTheCardAndPrintsNothing) {
    UseConfig(false, "");
    {
        StderrCapture err(dir / "err-none.txt");
        std::string error;
        card = MakeAudio("portaudio", error);
        EXPECT_EQ(CardNumber(true), -1);
        card.reset();
        EXPECT_EQ(err.Text(), "") << "probing without the test card";
    }
    std::optional<std::string> why;
    {
        StderrCapture err(dir / "err-card.txt");
        why = OpenCard(dir / "out.wav");
        EXPECT_EQ(err.Text(), "") << "probing with the test card";
    }
    if (why) GTEST_SKIP() << *why;
    for (bool output : {true, false}) {
        SCOPED_TRACE(output ? "playback" : "recording");
        const int n = CardNumber(output);
        ASSERT_GE(n, 0);
        const DeviceCaps caps = output ? card->OutDevCaps(n) : card->InDevCaps(n);
        EXPECT_TRUE(caps.Suitable());
        EXPECT_TRUE(caps.Formats & Format48S16);
    }
}

TEST_F(PortAudioTest, PlaysEverySelectedSampleInOrder) {
    struct Range {
        const char* Name;
        int32_t SelStart, SelEnd;
    };
    const std::vector<Range> ranges = {
        {"long range, not whole buffers", 1000, 100000},
        {"exact multiple of the buffer", 0, 44099},
        {"shorter than the ring", 5000, 9000},
    };
    if (auto why = OpenCard(dir / "out.wav")) GTEST_SKIP() << *why;
    Config.playdevno = CardNumber(true);
    ASSERT_GE(Config.playdevno, 0);
    OpenDocument(3 * 44100, Signal(3 * 44100));
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.Name);
        wave.SelStart = r.SelStart;
        wave.SelEnd = r.SelEnd;
        Player(wave, *card, host, {}).Play();
        const Samples expected(source.begin() + 2 * r.SelStart, source.begin() + 2 * (r.SelEnd + 1));
        const Samples heard = Sounding(Rendered());
        ASSERT_EQ(heard.size(), expected.size());
        EXPECT_TRUE(heard == expected);
    }
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

// Paused, the stream plays silence and goes on where it stood; stopped, it
// ends at once with what had played so far.
TEST_F(PortAudioTest, PauseHoldsItsPlaceAndStopCutsShort) {
    if (auto why = OpenCard(dir / "out.wav")) GTEST_SKIP() << *why;
    Config.playdevno = CardNumber(true);
    ASSERT_GE(Config.playdevno, 0);
    OpenDocument(3 * 44100, Signal(3 * 44100));
    wave.SelStart = 1000;
    wave.SelEnd = 100000;
    const Samples expected(source.begin() + 2 * wave.SelStart, source.begin() + 2 * (wave.SelEnd + 1));

    // Paused at the third refill, restarted after twenty polls of the wait
    // that follows (the paused card finishes nothing, so the engine waits).
    int refills = 0, pausedPolls = 0;
    host.OnPosition = [&] {
        if (++refills == 3) {
            EXPECT_EQ(card->OutPause(), WaveOk);
        }
    };
    ui.OnPoll = [&](int) {
        if (refills >= 3 && ++pausedPolls == 20) {
            EXPECT_EQ(card->OutRestart(), WaveOk);
        }
    };
    Player(wave, *card, host, {}).Play();
    EXPECT_GE(pausedPolls, 20);
    EXPECT_TRUE(Sounding(Rendered()) == expected) << "paused";

    refills = 0; // stopped at the third refill
    ui.OnPoll = nullptr;
    host.OnPosition = [&] {
        if (++refills == 3) wave.StopPlay = true;
    };
    Player(wave, *card, host, {}).Play();
    const Samples heard = Sounding(Rendered());
    ASSERT_LT(heard.size(), expected.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), expected.begin())) << "stopped";
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

// A card whose stream fails at its first write (its file cannot be made):
// the buffers come back, the run ends of itself and the failure is shown.
TEST_F(PortAudioTest, AFailingStreamEndsThePlayAndSaysSo) {
    if (auto why = OpenCard(dir / "no-such-folder/out.wav")) GTEST_SKIP() << *why;
    Config.playdevno = CardNumber(true);
    ASSERT_GE(Config.playdevno, 0);
    OpenDocument(44100, Signal(44100));
    wave.SelStart = 0;
    wave.SelEnd = 44099;
    bool stopped = false;
    ui.OnPoll = [&](int poll) { // far beyond the second the range lasts: a hung run
        if (poll == 5000) stopped = wave.StopPlay = true;
    };
    StderrCapture err(dir / "err.txt"); // PortAudio reports the failed write there
    Player(wave, *card, host, {}).Play();
    err.Text();
    EXPECT_FALSE(stopped);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.LastMessage(), "Failed to reset the output device, code=1");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
    EXPECT_FALSE(host.IsPlaying);
}

// A card still has to sound what it was given: a buffer is done only once
// its last byte has sounded, here four values after it was handed over.
TEST(PortAudioRing, ABufferIsDoneOnlyOnceItHasSounded) {
    PlayRing ring;
    std::vector<int16_t> a(6, 1), b(4, 2), out(6);
    WaveHeader ha, hb;
    for (auto [h, data] : {std::pair{&ha, &a}, std::pair{&hb, &b}}) {
        h->Reset(data->data(), static_cast<uint32_t>(2 * data->size()));
        h->Flags.store(HeaderPrepared | HeaderInQueue);
        ASSERT_TRUE(ring.Queue(*h));
    }
    constexpr uint64_t Chunk = 12, Latency = 8; // bytes
    std::vector<std::pair<bool, bool>> done;
    for (int chunk = 0; chunk < 4; ++chunk) {
        ring.Render(reinterpret_cast<uint8_t*>(out.data()), Chunk, Chunk + Latency);
        done.emplace_back(ha.Done(), hb.Done());
    }
    // a ends at byte 12 and b at byte 20; after chunk k, 12k - 20 bytes have sounded.
    const std::vector<std::pair<bool, bool>> when = {
        {false, false}, {false, false}, {true, false}, {true, true}};
    EXPECT_EQ(done, when);
    EXPECT_TRUE(ring.Empty());

    // Taken back, a buffer still sounding is done at once.
    ha.Flags.store(HeaderPrepared | HeaderInQueue);
    ASSERT_TRUE(ring.Queue(ha));
    ring.Render(reinterpret_cast<uint8_t*>(out.data()), Chunk, Chunk + Latency);
    EXPECT_FALSE(ha.Done());
    EXPECT_FALSE(ring.Empty());
    ring.TakeBack();
    EXPECT_TRUE(ha.Done());
    EXPECT_TRUE(ring.Empty());
}

// The card captures faster than anything could take the buffers back, so all
// of them are added at once: the recording is the start of the input file.
TEST_F(PortAudioTest, RecordsTheCapturedStreamInOrder) {
    constexpr int Buffers = 20, BufferSamples = 4410, Wanted = Buffers * BufferSamples;
    if (auto why = OpenCard(dir / "out.wav")) GTEST_SKIP() << *why;
    const int n = CardNumber(false);
    ASSERT_GE(n, 0);
    Samples recorded;
    std::vector<const WaveHeader*> order;
    auto notify = [&](WaveHeader& h) {
        order.push_back(&h);
        recorded.insert(recorded.end(), h.Data, h.Data + h.BytesRecorded / 2);
    };
    ASSERT_EQ(card->InOpen(n, WaveFormat{}, notify), WaveOk);
    std::vector<Samples> blocks(Buffers, Samples(2 * BufferSamples));
    std::vector<WaveHeader> headers(Buffers);
    for (int i = 0; i < Buffers; ++i) {
        headers[i].Reset(blocks[i].data(), 4 * BufferSamples);
        ASSERT_EQ(card->InPrepareHeader(headers[i]), WaveOk);
        ASSERT_EQ(card->InAddBuffer(headers[i]), WaveOk);
    }
    ASSERT_EQ(card->InStart(), WaveOk);
    // The bound only keeps a card that never delivers from holding the test.
    for (int poll = 0; poll < 10000 && order.size() < Buffers; ++poll)
        if (card->DeliverInput() == 0) ::usleep(1000);
    EXPECT_EQ(card->InStop(), WaveOk);
    EXPECT_EQ(card->InReset(), WaveOk);
    card->DeliverInput();
    for (WaveHeader& h : headers) EXPECT_EQ(card->InUnprepareHeader(h), WaveOk);
    EXPECT_EQ(card->InClose(), WaveOk);
    ASSERT_EQ(order.size(), static_cast<size_t>(Buffers));
    for (int i = 0; i < Buffers; ++i) EXPECT_EQ(order[i], &headers[i]) << "buffer " << i;
    EXPECT_TRUE(recorded == Signal(Wanted, RecordOffset));
}
