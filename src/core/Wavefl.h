#pragma once
// The open document: one 16-bit stereo WAV file with everything the editor
// keeps about it (page, selection, overlays with undo and redo, caches,
// cues, marks, view history), its header reader and its sample access.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Peaks.h"
#include "core/Stream.h"

namespace vornel {

class Services;

enum ReadMode { FileOnly, NewestOverlay, AllOverlays };

enum OverlayKind : uint8_t { KindLine = 0, KindSamples = 1 };

// One overlay: a replaced range of samples on one channel, either a straight
// line between two end values or one stored value per sample.
class Interpolation {
public:
    int32_t First = -1;
    int32_t Last = -1;
    uint8_t Channel = 0;
    int16_t FirstValue = 0;
    int16_t LastValue = 0;
    OverlayKind Kind = KindLine;
    int32_t HighWritten = -1;
    std::vector<int16_t> Values; // KindSamples: value of sample i at i - First
    int32_t ValuesBytes = 0;
    Interpolation* Partner = nullptr; // left KindSamples only: the right twin over the same range
    bool Written = false;             // set during Save on a partner written with its left twin

    virtual ~Interpolation() = default;

    void SetLine(int32_t first, int32_t last, int channel, int16_t firstValue, int16_t lastValue);
    void Allocate(int32_t first, int32_t last, int channel);
    void SetValue(int32_t index, int16_t value);
    // Makes this a KindSamples overlay of count values from first on, taken
    // every stride-th from values: Allocate, SetValue of each and Trim in
    // one, each value written once.
    void SetSamples(int32_t first, int channel, const int16_t* values, int32_t count, int stride);
    void SetPartner(Interpolation* right);
    void Trim();
    int16_t ValueAt(int32_t index) const;
    bool Covers(int32_t index, int channel) const {
        return channel == Channel && First <= index && index <= Last;
    }
    bool Overlaps(int32_t first, int32_t last) const { return First <= last && Last >= first; }
};

// Number of overlays one user action added to the end of the overlay list.
struct UndoCount {
    int32_t Count = 0;
};

// The ordered overlay list, oldest first, owning its overlays. An index over
// the list keeps lookups fast however many overlays there are, with the same
// answers as a walk from the newest. An overlay is complete when it is added
// and is not changed while it is in the list.
class Interps {
public:
    Interps();
    ~Interps();
    Interps(const Interps&) = delete;
    Interps& operator=(const Interps&) = delete;

    bool Lookup(int32_t index, int channel, int16_t& value) const;
    bool LookupNewest(int32_t index, int channel, int16_t& value) const;
    bool AddLine(int32_t first, int32_t last, int channel, int16_t a, int16_t b);
    // Appends a prepared overlay if its channel may be edited; on refusal the
    // overlay is handed back to the caller untouched (result false).
    bool Add(std::unique_ptr<Interpolation>& overlay, int channel);
    Interpolation* Newest() const;
    std::unique_ptr<Interpolation> RemoveNewest();
    void Append(std::unique_ptr<Interpolation> overlay); // no edit-switch test (Redo)
    // Makes room in the index for overlays over first..last on both channels
    // (short ones, as many as an effect lays down), so that adding them does
    // not grow it step by step.
    void Reserve(int32_t first, int32_t last);
    void Clear();

    size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    Interpolation& At(size_t i) const { return *items_[i]; }
    const std::vector<std::unique_ptr<Interpolation>>& Items() const { return items_; }

    // Lays every overlay that overlaps first..last over an interleaved buffer
    // of samples first..last, oldest first, so newer values win.
    void Apply(int32_t first, int32_t last, int16_t* buffer) const;

    // Writes every overlay into the file; see Commit.cpp.
    bool Commit(Stream& stream, uint32_t dataOffset);

    // Told the range of every overlay that comes into the list or leaves it.
    std::function<void(int32_t first, int32_t last)> Changed;

private:
    std::vector<std::unique_ptr<Interpolation>> items_;
    struct Index;
    std::unique_ptr<Index> index_;
};

// A cue point of the document, perhaps the start of a track.
struct Cue {
    int32_t Position = 0;
    bool StartsTrack = false;
    bool IndexZero = false;
};

// A range of samples marked for deletion; playback skips it.
struct Deletion {
    int32_t Start = 0; // inclusive
    int32_t End = 0;   // inclusive
};

// Silence to be inserted at a sample.
struct Insertion {
    int32_t Position = 0; // the silence goes in before this sample
    int32_t Length = 0;
};

// One page of the view history: the samples it showed.
struct ViewEntry {
    int32_t First = 0;
    int32_t Last = 0;
};

// The largest number of samples any caller reads or writes in one block.
constexpr int32_t BlockSamples = 3000;

// The open document: its header values, page, selection, overlays, caches and marks.
class WaveFile {
public:
    std::string FileName;
    uint32_t DataOffset = 0;
    uint32_t DataLength = 0;
    int32_t NumSamples = 0;
    int32_t PageLength = 0;
    int32_t PageStart = 0;
    int32_t LastSample = 0;
    bool ExpandX = false;
    bool ExpandY = false;
    int32_t PixelsPerSample = 0;
    int32_t SamplesPerPixel = 0;
    int32_t PixelsPerUnit = 0;
    int32_t UnitsPerPixel = 0;
    int32_t VertScale = 100;
    int32_t VertOffset = 0;
    bool MaxAmplitude = true;
    int32_t CacheFirst = 0, CacheLast = 0, CacheStep = 0;
    std::vector<int16_t> CacheLeft, CacheRight;
    int16_t PeakLevel = 0;
    int32_t SelStart = -1, SelEnd = -1;
    int16_t SelStartX = 0, SelEndX = 0;
    bool Reread = false;
    int32_t SavedSelStart = -1, SavedSelEnd = 0;
    Interps Overlays;
    std::vector<UndoCount> UndoList;
    std::vector<std::unique_ptr<Interpolation>> RedoOverlays;
    std::vector<UndoCount> RedoList;
    bool StopPlay = false;
    std::vector<int16_t> CompatCacheLeft, CompatCacheRight;
    int32_t CompatStart = -1, CompatEnd = -1;
    int32_t CompatOffset = 0;
    std::vector<Cue> Cues;
    bool OverlayActive = false;
    int32_t OverlaySource = 0, OverlayLength = 0, OverlayPos = 0;
    std::vector<int16_t> OverlayCacheLeft, OverlayCacheRight;
    int32_t OverlayFirstX = 0, OverlayLastX = 0;
    int32_t OverlayCacheFirst = 0, OverlayCacheLast = 0, OverlayCacheStep = 0;
    std::array<ViewEntry, 11> ViewHistory{}; // entries 1 to 10 are used
    int16_t ViewPos = 0;
    int16_t ViewCount = 0;
    std::vector<Deletion> Deletions;
    std::vector<Insertion> Insertions;
    bool Painting = false;
    int32_t OverlapSamples = 0;
    // The peak summary, made when the file opens or by the first paint that
    // needs it, and the display columns worked out from it for the page and
    // for the overlay block's preview.
    std::unique_ptr<PeakSummary> Summary;
    ColumnPeaks PeakColumns, OverlayPeakColumns;

    WaveFile();  // Create
    ~WaveFile(); // Destroy
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Header and sample access.
    bool Open(const std::string& path, bool matchRate, int initialSeconds);
    bool ParseHeader(Stream& stream, bool matchRate);
    // One stereo sample; with no stream the file is opened for this call
    // (FileOpenError when it cannot be). Here and in ReadRange, samples the
    // file does not hold (before sample 0, past the end) read as 0.
    void ReadSample(Stream* stream, int32_t index, ReadMode mode, int16_t& left, int16_t& right) const;
    void ReadRange(Stream& stream, bool applyOverlays, int32_t first, int32_t last, int16_t* buffer) const;
    // Writes samples first..last of an interleaved buffer into the file; of
    // them only those the file holds (HeldSamples), so no write into the open
    // file ever makes it longer. False when the disk took fewer bytes.
    bool WriteRange(Stream& stream, int32_t first, int32_t last, const int16_t* buffer) const;
    // The whole samples the file on disk holds: NumSamples, or fewer when the
    // data chunk claims more than the file holds (a cut-off transfer).
    int32_t HeldSamples(const Stream& stream) const;
    // Byte positions are 64-bit, so no sample position wraps round to the
    // header, however long the data chunk claims to be.
    static void SeekFile(Stream& stream, uint64_t position);
    uint64_t BytePos(int32_t index) const { return DataOffset + 4 * static_cast<uint64_t>(index); }
    std::unique_ptr<FileStream> OpenStream(OpenMode mode = OpenMode::Read) const; // raises FileOpenError
    // The file opened for one editing operation, or none after the standard
    // beep; a file that cannot be written also says so.
    std::unique_ptr<FileStream> OpenOrBeep(OpenMode mode = OpenMode::Read) const;

    void ClearCompatBlock();
    void ReadCompatCache(Stream* stream);
    void UpdateOverlap();

    // Undo and redo of whole actions.
    void Undo();
    void Redo();
    void ClearRedo();
    // Closes the undo group of an editing action that added n overlays: with
    // n >= 1 it records the group, ends the redo history, marks the caches
    // stale, enables "Save" and refreshes the display. Returns whether a group
    // was recorded. Every editing command ends through it.
    bool CloseUndoGroup(int32_t n);

    // Committing (Commit.cpp).
    bool Save();

    // Deletion and insertion marks (Marks.cpp).
    // Adds SelStart..SelEnd as a deletion mark (after marks of the same
    // start), then merges overlapping marks.
    void MarkDeletion();
    // Joins overlapping marks, pass after pass until a pass joins none; marks
    // that merely touch stay apart.
    void MergeDeletions();
    // The first mark holding sample s, or -1.
    int32_t DeletionAt(int32_t s) const;
    // Samples of a..b inside deletion marks.
    int64_t DeletedCount(int32_t a, int32_t b) const;
    // Silence of the insertion marks at a..b that lie outside every deletion mark.
    int64_t InsertedCount(int32_t a, int32_t b) const;
    // Adds an insertion mark at position (after marks of the same position).
    void AddInsertionMark(int32_t position, int32_t length);
    // Where sample s (outside every deletion mark) lies once the marks are
    // carried out: silence inserted at s comes before it.
    int64_t NewPosition(int32_t s) const;

    // View model (View.cpp).
    void SetPageLength(int32_t n);
    void SetPageLengthCentred(int32_t n);
    void MovePage(int32_t delta);
    void ShowSelection();
    void SelectDisplayed();
    void ShowEntireFile();
    int32_t XToSample(int32_t x) const;
    void SetSelStartX(int32_t x);
    void SetSelEndX(int32_t x);
    void GotoTime(const std::string& text, bool setStart, bool setEnd);
    void PushView(int32_t first, int32_t last);
    void PrevView();
    void NextView();
    void GoView(int n);
    void ShowView(); // the page of history entry ViewPos
    // Captions of the View menu's history items, the entry before the current one first.
    std::vector<std::string> ViewMenuCaptions() const;

    bool HasSelection() const { return SelStart < SelEnd; }
};

} // namespace vornel
