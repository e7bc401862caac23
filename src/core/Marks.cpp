// Deletion and insertion marks: their ordering, merging and the counts that
// give every sample its place once they are carried out.
#include <algorithm>

#include "core/Wavefl.h"

namespace vornel {

// Keeps deletion and insertion marks in order of position and turns them into sample counts. Each
// new deletion is merged with those it meets, so DeletedCount can add up marks without counting a
// sample twice. NewPosition combines both counts, leaving out insertions that lie inside a
// deletion.
void WaveFile::MarkDeletion() {
    const auto at = std::upper_bound(Deletions.begin(), Deletions.end(), SelStart,
                                     [](int32_t s, const Deletion& d) { return s < d.Start; });
    Deletions.insert(at, Deletion{SelStart, SelEnd});
    MergeDeletions();
}

void WaveFile::MergeDeletions() {
    for (bool merged = true; merged;) {
        merged = false;
        std::vector<Deletion> pass;
        for (size_t i = 0; i < Deletions.size(); ++i) {
            const Deletion& d = Deletions[i];
            // Marks merge when they share a sample; 0..9 and 10..19 stay apart. From 0..10, 5..20
            // and 15..30 the first pass makes 0..20 and 15..30, the second 0..30.
            if (i + 1 < Deletions.size() && d.End >= Deletions[i + 1].Start) {
                pass.push_back({d.Start, std::max(d.End, Deletions[i + 1].End)});
                merged = true;
                ++i; // the walk goes on after the second mark
            } else {
                pass.push_back(d);
            }
        }
        Deletions = std::move(pass);
    }
}

int32_t WaveFile::DeletionAt(int32_t s) const {
    for (size_t i = 0; i < Deletions.size(); ++i)
        if (Deletions[i].Start <= s && s <= Deletions[i].End) return static_cast<int32_t>(i);
    return -1;
}

int64_t WaveFile::DeletedCount(int32_t a, int32_t b) const {
    int64_t count = 0;
    for (const Deletion& d : Deletions) {
        const int32_t from = std::max(d.Start, a), to = std::min(d.End, b);
        if (from <= to) count += int64_t{to} - from + 1;
    }
    return count;
}

int64_t WaveFile::InsertedCount(int32_t a, int32_t b) const {
    int64_t count = 0;
    for (const Insertion& m : Insertions)
        if (a <= m.Position && m.Position <= b && DeletionAt(m.Position) < 0) count += m.Length;
    return count;
}

void WaveFile::AddInsertionMark(int32_t position, int32_t length) {
    const auto at = std::upper_bound(Insertions.begin(), Insertions.end(), position,
                                     [](int32_t p, const Insertion& m) { return p < m.Position; });
    Insertions.insert(at, Insertion{position, length});
}

int64_t WaveFile::NewPosition(int32_t s) const {
    // An insertion at s itself counts, so it goes in before s: with 5 samples inserted at 10,
    // sample 10 moves to 15. With 10..19 deleted, sample 20 moves to 10.
    return s + InsertedCount(-1, s) - DeletedCount(-1, s);
}

} // namespace vornel
