// Overlays, the overlay list and the index that keeps its lookups fast.
#include <algorithm>
#include <unordered_map>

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

void Interpolation::SetPartner(Interpolation* right) {
    if (Kind == KindSamples && Channel == 0) Partner = right;
}

void Interpolation::Trim() {
    if (Kind == KindSamples) Last = HighWritten;
}

// The slope is worked out in 64 bits so that long lines between distant
// values do not overflow; within First..Last the result always fits 16 bits.
int16_t Interpolation::ValueAt(int32_t index) const {
    if (Kind == KindSamples) {
        const int64_t at = static_cast<int64_t>(index) - First;
        return at >= 0 && at < static_cast<int64_t>(Values.size()) ? Values[static_cast<size_t>(at)] : 0;
    }
    if (Last == First) return FirstValue;
    const int64_t rise = static_cast<int64_t>(LastValue - FirstValue) * (static_cast<int64_t>(index) - First);
    return static_cast<int16_t>(FirstValue + rise / (static_cast<int64_t>(Last) - First));
}

namespace {
bool MayEdit(int channel) {
    return channel == 0 ? Prog.EditLeft : channel == 1 && Prog.EditRight;
}
} // namespace

// Per channel, the samples are cut into fixed blocks; each block lists the
// overlays that touch it (their range and position in the list, oldest
// first), so a lookup scans a few neighbours in one piece of memory. Overlays
// spanning many blocks go to a separate list instead, so one long line costs
// one entry. The list only changes at its end, so every block list does too.
struct Interps::Index {
    static constexpr int Shift = 9;          // 512 samples per block
    static constexpr int64_t MaxBlocks = 16; // longer overlays go to the long list

    struct Ref {
        int32_t First, Last;
        uint32_t Pos;
        bool Covers(int32_t index) const { return First <= index && index <= Last; }
        bool Overlaps(int32_t first, int32_t last) const { return First <= last && Last >= first; }
    };
    struct Entry {
        Ref At;
        int Channel;
        bool Long;
    };
    std::vector<Entry> entries; // one per overlay, in list order
    std::unordered_map<int32_t, std::vector<Ref>> blocks[2];
    std::vector<Ref> longs[2];

    static int32_t Block(int32_t index) { return index >> Shift; }

    void Push(const Interpolation& o) {
        Entry e{{o.First, o.Last, static_cast<uint32_t>(entries.size())}, o.Channel, false};
        if (e.Channel <= 1 && o.First <= o.Last) {
            e.Long = Block(o.Last) - Block(o.First) >= MaxBlocks;
            if (e.Long)
                longs[e.Channel].push_back(e.At);
            else
                for (int32_t b = Block(o.First); b <= Block(o.Last); ++b)
                    blocks[e.Channel][b].push_back(e.At);
        }
        entries.push_back(e);
    }

    void Pop() {
        const Entry e = entries.back();
        entries.pop_back();
        if (e.Channel > 1 || e.At.First > e.At.Last) return;
        if (e.Long) {
            longs[e.Channel].pop_back();
            return;
        }
        for (int32_t b = Block(e.At.First); b <= Block(e.At.Last); ++b) {
            auto it = blocks[e.Channel].find(b);
            it->second.pop_back();
            if (it->second.empty()) blocks[e.Channel].erase(it);
        }
    }

    void Clear() {
        entries.clear();
        for (int c = 0; c < 2; ++c) {
            blocks[c].clear();
            longs[c].clear();
        }
    }

    // Position of the newest overlay covering index on channel, or -1.
    int64_t Newest(int32_t index, int channel) const {
        if (channel < 0 || channel > 1) return -1;
        int64_t found = -1;
        auto it = blocks[channel].find(Block(index));
        if (it != blocks[channel].end())
            for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
                if (r->Covers(index)) {
                    found = r->Pos;
                    break;
                }
        const auto& ls = longs[channel];
        for (auto r = ls.rbegin(); r != ls.rend() && static_cast<int64_t>(r->Pos) > found; ++r)
            if (r->Covers(index)) return r->Pos;
        return found;
    }

    // Positions of the overlays that overlap first..last, oldest first.
    std::vector<uint32_t> Overlapping(int32_t first, int32_t last) const {
        std::vector<uint32_t> hits;
        for (int c = 0; c < 2; ++c) {
            for (int32_t b = Block(first); b <= Block(last); ++b) {
                auto it = blocks[c].find(b);
                if (it == blocks[c].end()) continue;
                // An overlay listed in several blocks is taken from the first one searched.
                for (const Ref& r : it->second)
                    if (r.Overlaps(first, last) && std::max(Block(r.First), Block(first)) == b)
                        hits.push_back(r.Pos);
            }
            for (const Ref& r : longs[c])
                if (r.Overlaps(first, last)) hits.push_back(r.Pos);
        }
        std::sort(hits.begin(), hits.end());
        return hits;
    }
};

Interps::Interps() : index_(std::make_unique<Index>()) {}
Interps::~Interps() = default;

bool Interps::Lookup(int32_t index, int channel, int16_t& value) const {
    const int64_t p = index_->Newest(index, channel);
    if (p < 0) return false;
    value = items_[static_cast<size_t>(p)]->ValueAt(index);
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
    return o;
}

void Interps::Append(std::unique_ptr<Interpolation> overlay) {
    index_->Push(*overlay);
    items_.push_back(std::move(overlay));
}

void Interps::Clear() {
    index_->Clear();
    items_.clear();
}

// Only channels 0 and 1 exist in the buffer; an overlay on any other channel
// is never laid over it.
void Interps::Apply(int32_t first, int32_t last, int16_t* buffer) const {
    if (first > last) return;
    for (uint32_t p : index_->Overlapping(first, last)) {
        const Interpolation& o = *items_[p];
        if (o.Channel > 1) continue;
        const int32_t from = std::max(o.First, first), to = std::min(o.Last, last);
        for (int32_t i = from; i <= to; ++i)
            buffer[2 * static_cast<size_t>(i - first) + o.Channel] = o.ValueAt(i);
    }
}

} // namespace vornel
