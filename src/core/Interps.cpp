// Overlays, the overlay list and the index that keeps its lookups fast.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/Globals.h"
#include "core/Wavefl.h"

namespace vornel {

void Interpolation::SetLine(int32_t first, int32_t last, int channel, int16_t firstValue, int16_t lastValue) {
    First = first;
    Last = last;
    Channel = static_cast<uint8_t>(channel);
    FirstValue = firstValue;
    LastValue = lastValue;
    Kind = KindLine;
}

void Interpolation::Allocate(int32_t first, int32_t last, int channel) {
    First = first;
    Last = last;
    Channel = static_cast<uint8_t>(channel);
    Kind = KindSamples;
    HighWritten = -1;
    const int64_t n = last >= first ? static_cast<int64_t>(last) - first + 1 : 0;
    Values.assign(static_cast<size_t>(n), 0);
    ValuesBytes = static_cast<int32_t>(2 * n);
}

void Interpolation::SetValue(int32_t index, int16_t value) {
    if (Kind != KindSamples) return;
    const int64_t at = static_cast<int64_t>(index) - First;
    if (at < 0 || at >= static_cast<int64_t>(Values.size())) return;
    Values[static_cast<size_t>(at)] = value;
    HighWritten = std::max(HighWritten, index);
}

namespace {

// Every stride-th value from a pointer on, as a vector takes a range.
struct Strided {
    using iterator_category = std::forward_iterator_tag;
    using value_type = int16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const int16_t*;
    using reference = const int16_t&;

    const int16_t* At;
    int Stride;

    reference operator*() const { return *At; }
    Strided& operator++() {
        At += Stride;
        return *this;
    }
    Strided operator++(int) {
        Strided was = *this;
        At += Stride;
        return was;
    }
    bool operator==(const Strided& other) const { return At == other.At; }
};

} // namespace

void Interpolation::SetSamples(int32_t first, int channel, const int16_t* values, int32_t count, int stride) {
    const int32_t n = std::max(count, 0);
    First = first;
    Last = HighWritten = n > 0 ? first + n - 1 : -1;
    Channel = static_cast<uint8_t>(channel);
    Kind = KindSamples;
    Values.assign(Strided{values, stride}, Strided{values + static_cast<ptrdiff_t>(n) * stride, stride});
    ValuesBytes = 2 * n;
}

void Interpolation::SetPartner(Interpolation* right) {
    if (Kind == KindSamples && Channel == 0) Partner = right;
}

void Interpolation::Trim() {
    if (Kind == KindSamples) Last = HighWritten;
}

namespace {

// The value at index of the line from a at first to b at last. The slope is
// worked out in 64 bits so that long lines between distant values do not
// overflow; within first..last the result always fits 16 bits.
int16_t LineValue(int32_t first, int32_t last, int16_t a, int16_t b, int32_t index) {
    if (last == first) return a;
    const int64_t rise = static_cast<int64_t>(b - a) * (static_cast<int64_t>(index) - first);
    return static_cast<int16_t>(a + rise / (static_cast<int64_t>(last) - first));
}

} // namespace

int16_t Interpolation::ValueAt(int32_t index) const {
    if (Kind == KindLine) return LineValue(First, Last, FirstValue, LastValue, index);
    const int64_t at = static_cast<int64_t>(index) - First;
    return at >= 0 && at < static_cast<int64_t>(Values.size()) ? Values[static_cast<size_t>(at)] : 0;
}

namespace {
bool MayEdit(int channel) {
    return channel == 0 ? Prog.EditLeft : channel == 1 && Prog.EditRight;
}
} // namespace

// Room for the index's block lists, taken from the heap in large pieces and
// given back all at once: a list that grows leaves its old room behind, and
// lists are only ever dropped together, by Clear. So laying down a hundred
// thousand overlays costs no allocation of its own per block, and dropping
// them leaves the heap no pile of small pieces to sort out.
class ListArena {
public:
    void* Take(size_t bytes) {
        bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (bytes > left_) {
            const size_t size = std::max(bytes, next_);
            pieces_.push_back(
                std::make_unique_for_overwrite<std::max_align_t[]>(size / sizeof(std::max_align_t)));
            at_ = reinterpret_cast<char*>(pieces_.back().get());
            left_ = size;
            next_ = std::min<size_t>(2 * next_, LargestPiece);
        }
        void* p = at_;
        at_ += bytes;
        left_ -= bytes;
        return p;
    }
    void Clear() {
        pieces_.clear();
        at_ = nullptr;
        left_ = 0;
        next_ = FirstPiece;
    }

private:
    static constexpr size_t FirstPiece = 64 << 10, LargestPiece = 16 << 20;
    std::vector<std::unique_ptr<std::max_align_t[]>> pieces_;
    char* at_ = nullptr;
    size_t left_ = 0, next_ = FirstPiece;
};

// Hands out arena room; a list moved into a slot takes its arena along.
template <class T> struct ListAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    ListArena* Arena = nullptr;

    ListAllocator() = default;
    explicit ListAllocator(ListArena* arena) : Arena(arena) {}
    template <class U> ListAllocator(const ListAllocator<U>& other) : Arena(other.Arena) {}
    T* allocate(size_t n) { return static_cast<T*>(Arena->Take(n * sizeof(T))); }
    void deallocate(T*, size_t) {}
    template <class U> bool operator==(const ListAllocator<U>& other) const { return Arena == other.Arena; }
};

// Per channel, the samples are cut into fixed blocks; each block lists the
// overlays that touch it, oldest first, with their range and line values
// copied in, so a lookup scans a few neighbours in one piece of memory and
// reaches an overlay itself only for stored values. Overlays spanning many
// blocks go to a separate list instead, so one long line costs one entry. The
// overlay list only changes at its end, so every block list does too.
struct Interps::Index {
    static constexpr int Shift = 9;          // 512 samples per block
    static constexpr int64_t MaxBlocks = 16; // longer overlays go to the long list

    struct Ref {
        int32_t First, Last;
        uint32_t Pos; // place in the overlay list
        int16_t FirstValue, LastValue;
        OverlayKind Kind;
        uint8_t Channel;
        uint32_t Stored;       // KindSamples: number of values
        const int16_t* Values; // KindSamples: the overlay's values

        bool Covers(int32_t index) const { return First <= index && index <= Last; }
        bool Overlaps(int32_t first, int32_t last) const { return First <= last && Last >= first; }
        int16_t ValueAt(int32_t index) const {
            if (Kind == KindLine) return LineValue(First, Last, FirstValue, LastValue, index);
            const int64_t at = static_cast<int64_t>(index) - First;
            return at >= 0 && at < Stored ? Values[at] : 0;
        }
        // Writes the values for from..to (inside the overlay) to every second
        // element of out. A line steps its quotient and remainder instead of
        // dividing at every sample; the magnitude is truncated, as the division does.
        void Fill(int32_t from, int32_t to, int16_t* out) const {
            const size_t n = static_cast<size_t>(static_cast<int64_t>(to) - from + 1);
            if (Kind == KindSamples) {
                const size_t start = static_cast<size_t>(static_cast<int64_t>(from) - First);
                const size_t stored = start < Stored ? std::min<size_t>(n, Stored - start) : 0;
                for (size_t k = 0; k < n; ++k) out[2 * k] = k < stored ? Values[start + k] : 0;
                return;
            }
            const int64_t span = static_cast<int64_t>(Last) - First;
            const int64_t rise = LastValue - FirstValue;
            const int64_t size = rise < 0 ? -rise : rise, sign = rise < 0 ? -1 : 1;
            if (span == 0) {
                for (size_t k = 0; k < n; ++k) out[2 * k] = FirstValue;
                return;
            }
            const int64_t done = size * (static_cast<int64_t>(from) - First);
            int64_t q = done / span, remainder = done % span;
            const int64_t dq = size / span, dr = size % span;
            for (size_t k = 0; k < n; ++k) {
                out[2 * k] = static_cast<int16_t>(FirstValue + sign * q);
                q += dq;
                remainder += dr;
                if (remainder >= span) {
                    remainder -= span;
                    ++q;
                }
            }
        }
    };
    struct Entry {
        Ref At;
        bool Indexed, Long;
    };
    // Block lists by block and channel in an open-addressing table: one probe
    // finds a list. Lists stay (perhaps empty) until Clear.
    using List = std::vector<Ref, ListAllocator<Ref>>;
    struct Slot {
        int32_t Key = NoKey;
        List Refs;
    };
    static constexpr int32_t NoKey = std::numeric_limits<int32_t>::min();
    static constexpr size_t FirstSlots = 64;

    std::vector<Entry> entries; // one per overlay, in list order
    ListArena arena;            // before the slots, whose lists it holds
    std::vector<Slot> slots = std::vector<Slot>(FirstSlots);
    size_t used = 0;
    std::vector<Ref> longs[2];

    static int32_t Block(int32_t index) { return index >> Shift; }
    static int32_t Key(int channel, int32_t block) { return block * 2 + channel; }

    // Keys of neighbouring blocks (both channels of eight blocks) lie side by
    // side, so an overlay's blocks and the next overlay's share cache lines;
    // the groups of them are spread over the table.
    size_t Probe(int32_t key) const {
        const size_t mask = slots.size() - 1;
        const uint32_t k = static_cast<uint32_t>(key);
        size_t i = ((k >> 4) * 0x9E3779B1u << 4 | (k & 15)) & mask;
        while (slots[i].Key != key && slots[i].Key != NoKey) i = (i + 1) & mask;
        return i;
    }
    const List* Find(int channel, int32_t block) const {
        const Slot& s = slots[Probe(Key(channel, block))];
        return s.Key == NoKey ? nullptr : &s.Refs;
    }
    List& Get(int channel, int32_t block) {
        const int32_t key = Key(channel, block);
        size_t i = Probe(key);
        if (slots[i].Key == key) return slots[i].Refs;
        if (2 * (used + 1) > slots.size()) {
            Grow(used + 1);
            i = Probe(key);
        }
        ++used;
        slots[i].Key = key;
        slots[i].Refs = List(ListAllocator<Ref>(&arena));
        return slots[i].Refs;
    }

    // Makes the table hold lists at least twice as many as wanted.
    void Grow(size_t wanted) {
        size_t size = slots.size();
        while (size < 2 * wanted) size *= 2;
        if (size == slots.size()) return;
        std::vector<Slot> old(size);
        old.swap(slots);
        for (Slot& s : old)
            if (s.Key != NoKey) slots[Probe(s.Key)] = std::move(s);
    }

    // Overlays before sample 0 are kept with the long ones.
    void Push(const Interpolation& o) {
        const Ref at{o.First, o.Last,    static_cast<uint32_t>(entries.size()),  o.FirstValue,   o.LastValue,
                     o.Kind,  o.Channel, static_cast<uint32_t>(o.Values.size()), o.Values.data()};
        Entry e{at, o.Channel <= 1 && o.First <= o.Last, false};
        if (e.Indexed) {
            e.Long = o.First < 0 || Block(o.Last) - Block(o.First) >= MaxBlocks;
            if (e.Long)
                longs[o.Channel].push_back(at);
            else
                for (int32_t b = Block(o.First); b <= Block(o.Last); ++b) Get(o.Channel, b).push_back(at);
        }
        entries.push_back(e);
    }

    void Pop() {
        const Entry e = entries.back();
        entries.pop_back();
        if (!e.Indexed) return;
        if (e.Long)
            longs[e.At.Channel].pop_back();
        else
            for (int32_t b = Block(e.At.First); b <= Block(e.At.Last); ++b) Get(e.At.Channel, b).pop_back();
    }

    void Clear() {
        entries.clear();
        slots = std::vector<Slot>(FirstSlots);
        arena.Clear();
        used = 0;
        for (auto& l : longs) l.clear();
    }

    // The newest overlay covering index on channel, or none.
    const Ref* Newest(int32_t index, int channel) const {
        if (channel < 0 || channel > 1) return nullptr;
        const Ref* found = nullptr;
        if (const List* list = Find(channel, Block(index)))
            for (auto r = list->rbegin(); r != list->rend(); ++r)
                if (r->Covers(index)) {
                    found = &*r;
                    break;
                }
        const auto& ls = longs[channel];
        for (auto r = ls.rbegin(); r != ls.rend() && (!found || r->Pos > found->Pos); ++r)
            if (r->Covers(index)) return &*r;
        return found;
    }

    // The overlays that overlap first..last, oldest first.
    std::vector<const Ref*> Overlapping(int32_t first, int32_t last) const {
        std::vector<const Ref*> hits;
        for (int c = 0; c < 2; ++c) {
            for (int32_t b = std::max(Block(first), 0); b <= Block(last); ++b) {
                const List* list = Find(c, b);
                if (!list) continue;
                // An overlay listed in several blocks is taken from the first one searched.
                for (const Ref& r : *list)
                    if (r.Overlaps(first, last) && std::max(Block(r.First), Block(first)) == b)
                        hits.push_back(&r);
            }
            for (const Ref& r : longs[c])
                if (r.Overlaps(first, last)) hits.push_back(&r);
        }
        std::sort(hits.begin(), hits.end(), [](const Ref* a, const Ref* b) { return a->Pos < b->Pos; });
        return hits;
    }
};

Interps::Interps() : index_(std::make_unique<Index>()) {}
Interps::~Interps() = default;

void Interps::Reserve(int32_t first, int32_t last) {
    first = std::max(first, 0);
    if (first <= last)
        index_->Grow(index_->used + 2 * (static_cast<size_t>(Index::Block(last) - Index::Block(first)) + 1));
}

bool Interps::Lookup(int32_t index, int channel, int16_t& value) const {
    const Index::Ref* r = index_->Newest(index, channel);
    if (!r) return false;
    value = r->ValueAt(index);
    return true;
}

bool Interps::LookupNewest(int32_t index, int channel, int16_t& value) const {
    if (items_.empty() || !items_.back()->Covers(index, channel)) return false;
    value = items_.back()->ValueAt(index);
    return true;
}

bool Interps::AddLine(int32_t first, int32_t last, int channel, int16_t a, int16_t b) {
    if (first == last || !MayEdit(channel)) return false;
    if (last < first) {
        std::swap(first, last);
        std::swap(a, b);
    }
    auto o = std::make_unique<Interpolation>();
    o->SetLine(first, last, channel, a, b);
    Append(std::move(o));
    return true;
}

bool Interps::Add(std::unique_ptr<Interpolation>& overlay, int channel) {
    if (!overlay || !MayEdit(channel)) return false;
    Append(std::move(overlay));
    return true;
}

Interpolation* Interps::Newest() const {
    return items_.empty() ? nullptr : items_.back().get();
}

std::unique_ptr<Interpolation> Interps::RemoveNewest() {
    if (items_.empty()) return nullptr;
    std::unique_ptr<Interpolation> o = std::move(items_.back());
    items_.pop_back();
    index_->Pop();
    if (Changed) Changed(o->First, o->Last);
    return o;
}

void Interps::Append(std::unique_ptr<Interpolation> overlay) {
    index_->Push(*overlay);
    if (Changed) Changed(overlay->First, overlay->Last);
    items_.push_back(std::move(overlay));
}

void Interps::Clear() {
    if (Changed)
        for (const auto& o : items_) Changed(o->First, o->Last);
    index_->Clear();
    items_.clear();
}

// Only channels 0 and 1 exist in the buffer; an overlay on any other channel
// is not indexed and so never laid over it.
void Interps::Apply(int32_t first, int32_t last, int16_t* buffer) const {
    if (first > last) return;
    for (const Index::Ref* r : index_->Overlapping(first, last)) {
        const int32_t from = std::max(r->First, first), to = std::min(r->Last, last);
        r->Fill(from, to, buffer + 2 * static_cast<size_t>(from - first) + r->Channel);
    }
}

} // namespace vornel
