/*
 * Plays the selection by cycling a fixed ring of sample buffers through the output device. Play
 * allocates the ring, opens the device and runs passes. In each pass PlayPass first fills and
 * sends the whole ring, then refills the oldest buffer whenever the device hands it back. Buffers
 * are numbered from 1 within a pass, and readPos_ carries the file position from one buffer to the
 * next. Waiting runs window messages, which is how wave_.StopPlay can change in mid-pass. Each
 * header must be prepared, written, handed back and unprepared, in that order, before its slot is
 * reused.
 */
#include "audio/Player.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "audio/AudioSystem.h"
#include "audio/BufferScheme.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "repair/Dclkprvw.h"

namespace vornel {

namespace {

void ShowError(const std::string& text) {
    ShowMessageText(text, MsgKind::Error);
}
std::string Code(int result) {
    return std::to_string(result);
}

} // namespace

// One buffer of the ring, with its device header and the sample it starts at.
struct Player::Slot {
    std::unique_ptr<int16_t[]> Block;
    WaveHeader Header;
    bool Prepared = false;
    int32_t SlotStart = 0;
};

// Start and End are both inclusive. Marks 10..20 and 20..30 share a sample and become 10..30,
// while 10..20 and 21..30 merely touch and stay two marks. Taking the larger End keeps a short
// mark inside a long one from cutting it short.
std::vector<Deletion> MergedDeletions(std::vector<Deletion> marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Deletion& a, const Deletion& b) { return a.Start < b.Start; });
    std::vector<Deletion> merged;
    for (const Deletion& d : marks) {
        if (!merged.empty() && d.Start <= merged.back().End)
            merged.back().End = std::max(merged.back().End, d.End);
        else
            merged.push_back(d);
    }
    return merged;
}

// The marks must not overlap, or shared samples would count twice. Each mark is clipped to the
// range first: mark 10..20 within 15..30 gives 15..20, which is 6 samples.
int32_t DeletedCount(const std::vector<Deletion>& merged, int32_t first, int32_t last) {
    int64_t count = 0;
    for (const Deletion& d : merged) {
        int32_t a = std::max(d.Start, first), b = std::min(d.End, last);
        if (a <= b) count += int64_t(b) - a + 1;
    }
    return static_cast<int32_t>(count);
}

Player::Player(WaveFile& wave, WaveDevice& device, PlaybackHost& host, const PlayArgs& args)
    : wave_(wave), device_(device), host_(host), args_(args), buffers_(RingBuffers()),
      bufferSamples_(RingBufferSamples(Prog.SampleRate)) {
    // Fill dereferences preview_ only while processing_.Declick is set, and TakeProcessing sets
    // that only in a declick preview.
    if (args_.DeclickPreview) preview_ = std::make_unique<PreviewWork>(bufferSamples_);
}

// Defined here because the header only declares Slot, and unique_ptr needs the complete type to
// delete the ring.
Player::~Player() = default;

// Buffer n and buffer n + buffers_ share a slot: in a ring of 4, buffers 1 and 5 both use slot 1.
// Numbers below buffers_ are their own slot index, which lets the cleanup loops pass slot indices
// to the same methods.
Player::Slot& Player::SlotOf(int32_t n) const {
    return slots_[n % buffers_];
}

void Player::Play() {
    if (wave_.SelStart < 0 || wave_.SelStart >= wave_.SelEnd) return;
    host_.SetPlayingState(false);
    // Read before playback changes the display, so that the same text can be put back at the end.
    const std::string timeText = host_.TimeDisplay();
    host_.SetPlaying(true);
    host_.SetPaused(false);
    if (AllocateSlots() && OpenDevice()) {
        if (args_.DeclickPreview) host_.OpenPreview(PreviewKind::Declick);
        if (args_.CompressPreview) host_.OpenPreview(PreviewKind::Compress);
        if (args_.EqualisePreview) host_.OpenPreview(PreviewKind::Equalise);
        if (Previewing()) UI().ProcessMessages();
        try {
            std::unique_ptr<FileStream> stream = wave_.OpenStream();
            clicks_ = 0;
            RunPasses(*stream);
        } catch (const FileOpenError&) {
            // A document that cannot be opened only skips the passes; the preview and the device
            // are still closed below.
            UI().Beep();
        }
        if (Previewing()) host_.ClosePreview();
        Teardown();
    }
    slots_.reset();
    // The host was given a pointer to skipped_, which dies with this Player.
    host_.SetSkippedDeletions(nullptr);
    host_.SetTimeDisplay(timeText);
    host_.SetPaused(false);
    host_.SetPlaying(false);
    host_.SortMarkers();
    host_.SetPlayingState(true);
}

// All or nothing: when one block cannot be had, the whole ring is freed and Play goes straight to
// restoring the host.
bool Player::AllocateSlots() {
    slots_.reset(new (std::nothrow) Slot[buffers_]);
    bool ok = slots_ != nullptr;
    for (int32_t i = 0; ok && i < buffers_; ++i) {
        slots_[i].Block.reset(new (std::nothrow) int16_t[2 * size_t(bufferSamples_)]);
        ok = slots_[i].Block != nullptr;
    }
    if (!ok) {
        ShowError("Failed to allocate buffers");
        slots_.reset();
    }
    return ok;
}

bool Player::OpenDevice() {
    const std::string file = device_.OutFile();
    // A back-end that writes to a file must not be pointed at the document being played.
    if (!file.empty() && !OutputIsNotInput(file, wave_.FileName)) return false;
    int result = device_.OutOpen(Config.playdevno, WaveFormat{Prog.SampleRate});
    if (result != WaveOk) {
        const std::string why = device_.OutFailure();
        ShowError("Failed to open a suitable output device (" + (why.empty() ? OpenErrorText(result) : why) +
                  ")");
        return false;
    }
    failureShown_ = false;
    open_ = true;
    return true;
}

void Player::RunPasses(Stream& stream) {
    do {
        PlayPass(stream);
        // Set only after the pass, so PlayPass can still tell a stop from a natural end. With
        // Repeat, the loop ends only when something else has set the flag.
        if (!args_.Repeat) wave_.StopPlay = true;
    } while (!wave_.StopPlay);
}

void Player::SetRange() {
    start_ = wave_.SelStart;
    end_ = wave_.SelEnd;
    if (args_.WithContext) {
        // beforeplay and afterplay count tenths of a second: 5 at 44100 Hz adds 22050 samples. The
        // result is held within the document.
        start_ = std::max<int32_t>(0, wave_.SelStart - Config.beforeplay * Prog.SampleRate / 10);
        end_ = std::min<int32_t>(wave_.LastSample, wave_.SelEnd + Config.afterplay * Prog.SampleRate / 10);
    }
}

void Player::PlayPass(Stream& stream) {
    SetRange();
    if (args_.DeclickPreview) {
        host_.ShowClickCount(0);
        // clicks_ still holds the count of the pass before; it is cleared further down, ahead of
        // the first fill.
        host_.ShowLastClickCount(clicks_);
    }
    // The marks of the pass, with the selection as a deletion of its own when
    // it is skipped; overlapping marks are merged so no sample counts twice.
    std::vector<Deletion> marks = wave_.Deletions;
    if (args_.SkipSelection) marks.push_back({wave_.SelStart, wave_.SelEnd});
    skipped_ = MergedDeletions(std::move(marks));
    host_.SetSkippedDeletions(skipped_.empty() ? nullptr : &skipped_);
    const int32_t deleted = DeletedCount(skipped_, start_, end_);
    clicks_ = 0;

    const int32_t total = end_ - start_ - deleted + 1; // samples heard in the pass
    // Rounds up, and the last buffer takes the remainder. With 10000 samples and buffers of 4096
    // this gives 3 buffers, the last holding 1808. An exact multiple leaves remainder 0, which
    // stands for a full last buffer.
    bufferCount_ = total > 0 ? (total - 1) / bufferSamples_ + 1 : 0;
    lastCount_ = total % bufferSamples_ == 0 ? bufferSamples_ : total % bufferSamples_;
    for (int32_t i = 0; i < buffers_; ++i) slots_[i].Prepared = false;
    wave_.StopPlay = false;
    readPos_ = start_;
    host_.StartPlaybackTimer(start_, end_);

    // Primes the ring; a short range may need fewer buffers than there are slots.
    for (int32_t n = 1; n <= buffers_ && n <= bufferCount_; ++n) {
        PrepareBuffer(stream, n);
        SendBuffer(n);
    }
    for (int32_t n = buffers_ + 1; n <= bufferCount_ && !wave_.StopPlay; ++n) {
        // Buffer n has not been filled yet, so this waits for buffer n - buffers_, which still
        // occupies the slot.
        WaitForBuffer(n);
        if (wave_.StopPlay) break;
        ReleaseBuffer(n - buffers_);
        PrepareBuffer(stream, n);
        // With the oldest buffer finished, the one after it is next to sound, so its first sample
        // becomes the play position.
        host_.SetPlayPosition(SlotOf(n - buffers_ + 1).SlotStart);
        SendBuffer(n);
    }
    if (bufferCount_ > 0)
        WaitForBuffer(bufferCount_);
    else
        LetMessagesRun(); // nothing to hear: a repeated pass still lets Stop through
    host_.StopPlaybackTimer();
    // The flag is false here after a natural end; a user's stop and a device failure both take the
    // stop settings.
    EndActions(wave_.StopPlay);
}

// A device that failed to take the sound (a file that could not be written)
// ends the playback.
void Player::WaitForBuffer(int32_t n) {
    while (!BufferDone(n) && !wave_.StopPlay) LetMessagesRun();
    if (DeviceFailed()) wave_.StopPlay = true;
}

// Shows the device's failure the first time it is seen.
bool Player::DeviceFailed() {
    const std::string why = device_.OutFailure();
    if (why.empty()) return false;
    if (!failureShown_) ShowError(why);
    failureShown_ = true;
    return true;
}

void Player::LetMessagesRun() {
    UI().ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void Player::EndActions(bool stopped) {
    bool reset = stopped ? Config.playstopreset : Config.playendreset;
    const bool release = stopped ? Config.playstoprelease : Config.playendrelease;
    const bool wait = stopped ? Config.playstopwait : Config.playendwait;
    // A paused device would never finish its buffers: a stop while paused resets it.
    reset = reset || host_.Paused();
    if (reset && open_) {
        int result = device_.OutReset();
        if (result != WaveOk) ShowError("Failed to reset output device, code=" + Code(result));
    }
    if (!release) return;
    // Waiting is bounded by the time the queue takes to play, so a device
    // that never hands a buffer back cannot hold the program.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1) +
                       std::chrono::milliseconds(2000LL * buffers_ * bufferSamples_ / Prog.SampleRate);
    for (int32_t slot = 0; slot < buffers_; ++slot) {
        if (!slots_[slot].Prepared) continue;
        if (wait)
            while (!BufferDone(slot) && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseBuffer(slot);
    }
}

// The reset comes first so that the device lets go of its buffers before they are unprepared and
// the device is closed. open_ is cleared last because ReleaseBuffer unprepares a header only while
// it is set.
void Player::Teardown() {
    int result = device_.OutReset();
    if (result != WaveOk) ShowError("Failed to reset the output device, code=" + Code(result));
    // Buffers left prepared by the end actions are given back before the memory goes.
    for (int32_t slot = 0; slot < buffers_; ++slot)
        if (slots_[slot].Prepared) ReleaseBuffer(slot);
    result = device_.OutClose();
    if (result != WaveOk) ShowError("Failed to close output device, code=" + Code(result));
    // Asks once more, since closing may itself bring a failure to light.
    DeviceFailed();
    open_ = false;
}

// Fills one buffer with the next audible samples, jumping over the marks. From position 0 with
// mark 100..199 and room for 4096, it copies 0..99, moves to 200 and copies 200..4195. Marks
// wholly behind readPos_ match neither branch and are passed over.
void Player::PrepareBuffer(Stream& stream, int32_t n) {
    Slot& slot = SlotOf(n);
    const int32_t length = n == bufferCount_ ? lastCount_ : bufferSamples_;
    slot.SlotStart = readPos_;
    int16_t* block = slot.Block.get();
    int32_t room = length;
    TakeProcessing();
    auto fill = [&](int32_t count) {
        if (count <= 0) return;
        Fill(stream, block, readPos_, readPos_ + count - 1);
        block += 2 * count;
        room -= count;
        readPos_ += count;
    };
    for (const Deletion& d : skipped_) {
        if (room == 0) break;
        if (d.Start >= readPos_) {
            // The mark lies beyond this buffer, so the final fill takes the rest. A mark starting
            // exactly where the buffer ends is still stepped over, and the next buffer starts
            // after it.
            if (d.Start - readPos_ > room) break;
            fill(d.Start - readPos_);
            readPos_ = d.End + 1;
        } else if (readPos_ <= d.End) {
            readPos_ = d.End + 1;
        }
    }
    fill(room);

    // The size is in bytes: one stereo sample of two 16-bit values takes 4.
    slot.Header.Reset(slot.Block.get(), static_cast<uint32_t>(length) * 4);
    if (open_) {
        int result = device_.OutPrepareHeader(slot.Header);
        if (result != WaveOk)
            ShowError("Failed to prepare wave data buffer #" + std::to_string(n) + ", code=" + Code(result));
    }
    slot.Prepared = true;
}

void Player::SendBuffer(int32_t n) {
    if (!open_) return;
    int result = device_.OutWrite(SlotOf(n).Header);
    if (result != WaveOk)
        ShowError("Failed to send data buffer #" + std::to_string(n) +
                  " to output device, code=" + Code(result));
}

// A buffer that failed to reach the device counts as done, so nobody waits for it.
bool Player::BufferDone(int32_t n) const {
    const WaveHeader& h = SlotOf(n).Header;
    return !open_ || h.Done() || !(h.Flags.load(std::memory_order_acquire) & HeaderInQueue);
}

void Player::ReleaseBuffer(int32_t n) {
    Slot& slot = SlotOf(n);
    if (open_) {
        int result = device_.OutUnprepareHeader(slot.Header);
        if (result != WaveOk)
            ShowError("Failed to unprepare buffer #" + std::to_string(n) + ", code=" + Code(result));
    }
    slot.Prepared = false;
}

// Called once per buffer, before any part of it is filled. A null from the host switches
// declicking off for that buffer.
void Player::TakeProcessing() {
    const DeclickParams* declick = args_.DeclickPreview ? host_.Declick() : nullptr;
    processing_.Declick = declick != nullptr;
    if (declick) processing_.DeclickValues = *declick;
}

// Entry for callers outside a pass, so it takes the preview values itself as PrepareBuffer does
// for the ring.
void Player::FillPlayBuffer(Stream& stream, int16_t* block, int32_t first, int32_t last) {
    TakeProcessing();
    Fill(stream, block, first, last);
}

void Player::Fill(Stream& stream, int16_t* block, int32_t first, int32_t last) {
    const DeclickParams& declick = processing_.DeclickValues;
    // A declick preview that includes updates hears the overlays even when the run did not ask for
    // them.
    const bool overlays = args_.ApplyOverlays || (processing_.Declick && declick.IncludeUpdates);
    wave_.ReadRange(stream, overlays, first, last, block);
    const int32_t count = last - first + 1;
    if (!args_.Left || !args_.Right) {
        for (int32_t i = 0; i < count; ++i) {
            int16_t* s = block + 2 * i;
            // A muted side is silent, or copies the other side in mono. With left off, the pair
            // 100, 40 becomes 40, 40 in mono and 0, 40 otherwise; with both off, both are 0.
            if (!args_.Left) s[0] = args_.Mono && args_.Right ? s[1] : 0;
            if (!args_.Right) s[1] = args_.Mono && args_.Left ? s[0] : 0;
        }
    }
    if (processing_.Declick && (declick.DeclickOn || declick.DiffOnly)) {
        const int32_t found = PreviewDeclickBuffer(declick, block, first, last, *preview_);
        if (declick.DeclickOn) {
            // Adds up, because a buffer broken by deletion marks is filled in several calls.
            clicks_ += found;
            host_.ShowClickCount(clicks_);
        }
    }
    if (args_.CompressPreview) host_.CompressBuffer(block, count);
    if (args_.EqualisePreview) host_.EqualiseBuffer(block, count);
}

// Blocks until the run is over; the Player lives only for this call.
void Play(WaveFile& wave, PlaybackHost& host, const PlayArgs& args) {
    Player(wave, Audio(), host, args).Play();
}

} // namespace vornel
