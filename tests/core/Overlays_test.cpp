// Overlays, the overlay list with its index, edit switches, undo and redo.
#include <gtest/gtest.h>

#include <random>

#include "core/Globals.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;

// Base for the overlay tests. Prog is global and the tests flip its edit switches, so TearDown
// puts the defaults back for the next test. The scripted services are a member, so their counters
// start afresh with each test.
class OverlayTest : public ::testing::Test {
protected:
    void TearDown() override { Prog = ProgramState{}; }
    ScriptedServices ui;
};

// Builds a stored overlay holding a rising ramp, both ends included: Samples(0, 9, 1, 5) holds 5
// to 14 on channel 1.
std::unique_ptr<Interpolation> Samples(int32_t first, int32_t last, int channel, int16_t base) {
    auto o = std::make_unique<Interpolation>();
    o->Allocate(first, last, channel);
    for (int32_t i = first; i <= last; ++i) o->SetValue(i, static_cast<int16_t>(base + (i - first)));
    return o;
}

TEST_F(OverlayTest, NewOverlayIsEmpty) {
    Interpolation o;
    EXPECT_EQ(o.First, -1);
    EXPECT_EQ(o.Last, -1);
    EXPECT_EQ(o.Kind, KindLine);
    EXPECT_EQ(o.HighWritten, -1);
    EXPECT_EQ(o.Partner, nullptr);
    EXPECT_FALSE(o.Written);
}

TEST_F(OverlayTest, LineValues) {
    struct Case {
        int32_t First, Last;
        int16_t A, B;
        int32_t Index;
        int16_t Want;
    };
    const Case cases[] = {
        {1000, 1010, 0, 100, 1005, 50},
        {1000, 1010, 0, 100, 1003, 30},
        {0, 3, -100, 0, 0, -100},
        {0, 3, -100, 0, 1, -67},
        {0, 3, -100, 0, 2, -34},
        {0, 3, -100, 0, 3, 0},
        {0, 1'000'000, -32768, 32767, 500'000, -1}, // the slope times the distance exceeds 32 bits
        {0, 1'000'000, -32768, 32767, 1'000'000, 32767},
        {5, 5, 42, 99, 5, 42}, // a line of one sample holds its first value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        Interpolation o;
        o.SetLine(c.First, c.Last, 0, c.A, c.B);
        EXPECT_EQ(o.ValueAt(c.Index), c.Want);
    }
}

TEST_F(OverlayTest, AddLineRules) {
    Interps list;
    // AddLine turns away a line of one sample, though SetLine accepts one. Ends given backwards
    // are swapped together with their values, so 9 stays with sample 50 and 7 with sample 100.
    EXPECT_FALSE(list.AddLine(10, 10, 0, 1, 2));
    EXPECT_TRUE(list.AddLine(100, 50, 0, 7, 9));
    ASSERT_EQ(list.Count(), 1u);
    const Interpolation& o = *list.Newest();
    EXPECT_EQ(o.First, 50);
    EXPECT_EQ(o.Last, 100);
    EXPECT_EQ(o.FirstValue, 9);
    EXPECT_EQ(o.LastValue, 7);
    EXPECT_EQ(o.Kind, KindLine);
}

TEST_F(OverlayTest, EditSwitchesRefuseOverlays) {
    Interps list;
    Prog.EditRight = false;
    EXPECT_FALSE(list.AddLine(0, 9, 1, 0, 0));
    auto right = Samples(0, 9, 1, 5);
    // Add takes the pointer by reference and empties it only on success. After a refusal the
    // caller still owns the overlay, which is why the same pointer can be added again below once
    // the right channel may be edited.
    EXPECT_FALSE(list.Add(right, 1));
    ASSERT_NE(right, nullptr); // handed back to the caller
    EXPECT_TRUE(list.AddLine(0, 9, 0, 0, 0));
    Prog.EditRight = true;
    Prog.EditLeft = false;
    EXPECT_FALSE(list.AddLine(0, 9, 0, 0, 0));
    EXPECT_TRUE(list.Add(right, 1));
    EXPECT_EQ(right, nullptr);
    EXPECT_EQ(list.Count(), 2u);
}

TEST_F(OverlayTest, SamplesOverlayTrimsToWhatWasComputed) {
    Interpolation o;
    o.Allocate(0, 99, 1);
    EXPECT_EQ(o.ValuesBytes, 200);
    EXPECT_EQ(o.ValueAt(50), 0);
    for (int i = 0; i <= 39; ++i) o.SetValue(i, static_cast<int16_t>(i));
    o.SetValue(500, 1); // outside: ignored
    // Trim pulls Last back to the highest index written, so samples that were not computed no
    // longer hide what lies beneath. The buffer keeps its 200 bytes; just the range shrinks.
    o.Trim();
    EXPECT_EQ(o.First, 0);
    EXPECT_EQ(o.Last, 39);
    EXPECT_EQ(o.ValuesBytes, 200);
    EXPECT_TRUE(o.Covers(39, 1));
    EXPECT_FALSE(o.Covers(40, 1));

    Interpolation none;
    none.Allocate(10, 20, 0);
    none.Trim();
    EXPECT_FALSE(none.Covers(10, 0));
    Interps list;
    std::unique_ptr<Interpolation> p = std::make_unique<Interpolation>();
    p->Allocate(10, 20, 0);
    p->Trim();
    // An overlay without a single written value is still accepted by the list, but a lookup must
    // not answer from it.
    ASSERT_TRUE(list.Add(p, 0));
    int16_t v;
    EXPECT_FALSE(list.Lookup(10, 0, v));
}

TEST_F(OverlayTest, PartnerOnlyOnLeftSamples) {
    Interpolation line, right;
    // A partner is taken only by a stored overlay on channel 0. On a line or on channel 1 the call
    // leaves Partner null. The pointer is a plain address, so it does not keep the other overlay
    // alive.
    line.SetPartner(&right);
    EXPECT_EQ(line.Partner, nullptr);
    right.Allocate(0, 1, 1);
    Interpolation left;
    left.Allocate(0, 1, 0);
    right.SetPartner(&left);
    EXPECT_EQ(right.Partner, nullptr);
    left.SetPartner(&right);
    EXPECT_EQ(left.Partner, &right);
}

TEST_F(OverlayTest, LookupAnswersFromTheNewest) {
    Interps list;
    list.AddLine(0, 9, 0, 100, 100);
    list.AddLine(5, 14, 0, 200, 200);
    int16_t v = 0;
    ASSERT_TRUE(list.Lookup(7, 0, v));
    EXPECT_EQ(v, 200);
    ASSERT_TRUE(list.Lookup(2, 0, v));
    EXPECT_EQ(v, 100);
    // LookupNewest asks the last overlay alone. Sample 2 lies outside 5 to 14, so it fails here
    // although the older line answers the full lookup.
    EXPECT_FALSE(list.LookupNewest(2, 0, v));
    EXPECT_FALSE(list.Lookup(7, 1, v));
    EXPECT_FALSE(list.Lookup(15, 0, v));
}

// Two edits, each with one overlay per channel.
class UndoTest : public OverlayTest {
protected:
    // AddLine's results are summed so that the group counts what really went in. With one channel
    // switched off the count is 1; a fixed 2 would make Undo take an overlay from an earlier edit.
    void Edit(int16_t value) {
        int n = 0;
        n += w.Overlays.AddLine(0, 9, 0, value, value);
        n += w.Overlays.AddLine(0, 9, 1, value, value);
        w.CloseUndoGroup(n);
    }
    // Gives -1 where no overlay covers the sample; the edits in these tests use positive values,
    // so the two cannot be confused.
    int16_t Left(int32_t index) {
        int16_t v = 0;
        return w.Overlays.Lookup(index, 0, v) ? v : -1;
    }
    WaveFile w;
};

TEST_F(UndoTest, CloseUndoGroupRecordsOnlyRealGroups) {
    EXPECT_FALSE(w.CloseUndoGroup(0));
    EXPECT_TRUE(w.UndoList.empty());
    EXPECT_FALSE(Prog.SaveEnabled);
    EXPECT_EQ(ui.Invalidations, 0);

    Prog.EditRight = false;
    Edit(5);
    ASSERT_EQ(w.UndoList.size(), 1u);
    EXPECT_EQ(w.UndoList[0].Count, 1);
    EXPECT_TRUE(w.Reread);
    EXPECT_TRUE(Prog.SaveEnabled);
    EXPECT_EQ(ui.Invalidations, 1);
}

TEST_F(UndoTest, UndoRedoSequence) {
    Edit(1);
    Edit(2);
    EXPECT_EQ(Left(3), 2);
    w.Undo();
    w.Undo();
    EXPECT_EQ(w.Overlays.Count(), 0u);
    EXPECT_EQ(w.RedoOverlays.size(), 4u);
    // The group undone last comes back first, so this restores the edit of value 1. Undo moved its
    // overlays off newest first, and Redo must reverse that to put channel 0 ahead of channel 1
    // again.
    w.Redo();
    EXPECT_EQ(Left(3), 1);
    EXPECT_EQ(w.Overlays.Count(), 2u);
    EXPECT_EQ(w.Overlays.At(0).Channel, 0); // back in their former order
    EXPECT_EQ(w.Overlays.At(1).Channel, 1);
    EXPECT_EQ(w.RedoOverlays.size(), 2u);
    ASSERT_EQ(w.UndoList.size(), 1u);
    ASSERT_EQ(w.RedoList.size(), 1u);

    Edit(3); // a new edit ends the redo history
    EXPECT_TRUE(w.RedoList.empty());
    EXPECT_TRUE(w.RedoOverlays.empty());
    // Cleared so that a Redo with nothing to do can be told from one that worked, since the edit
    // before has set it.
    w.Reread = false;
    w.Redo();
    EXPECT_FALSE(w.Reread);
    EXPECT_EQ(Left(3), 3);
    EXPECT_EQ(w.UndoList.size(), 2u);
}

TEST_F(UndoTest, UndoAndRedoOnEmptyListsDoNothing) {
    w.Undo();
    w.Redo();
    EXPECT_FALSE(w.Reread);
    Edit(1);
    w.Undo();
    EXPECT_TRUE(w.UndoList.empty());
    EXPECT_TRUE(w.Reread);
    w.Undo();
    EXPECT_EQ(w.RedoList.size(), 1u);
}

// Overlays older than the oldest group stay when every group is undone.
TEST_F(UndoTest, OverlaysOutsideAnyGroupCannotBeUndone) {
    // Added without CloseUndoGroup, so no group counts this overlay and the second Undo below
    // finds nothing to take.
    w.Overlays.AddLine(0, 9, 0, 7, 7);
    Edit(1);
    w.Undo();
    w.Undo();
    EXPECT_EQ(w.Overlays.Count(), 1u);
    EXPECT_EQ(Left(3), 7);
}

// The reference the index must agree with: a walk from the newest overlay.
bool WalkLookup(const Interps& list, int32_t index, int channel, int16_t& value) {
    // The test comes before the decrement, so the unsigned index stops at 0 and an empty list is
    // not entered. When no overlay covers the sample, value stays as it was; the block comparison
    // below relies on that to keep the file's sample.
    for (size_t i = list.Count(); i-- > 0;)
        if (list.At(i).Covers(index, channel)) {
            value = list.At(i).ValueAt(index);
            return true;
        }
    return false;
}

std::unique_ptr<Interpolation> RandomOverlay(std::mt19937& rng, int32_t size) {
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    const int shape = pick(0, 9);
    // One overlay in ten is very long, three are of middling length and six are short, so the
    // index meets wide and narrow ranges piled on each other. They may start before sample 0 or
    // run past the end of the file.
    const int32_t length = shape == 0 ? pick(30000, 120000) : shape < 4 ? pick(1, 5000) : pick(1, 40);
    const int32_t first = pick(-50, size);
    const int32_t last = first + length;
    const int channel = pick(0, 1);
    auto o = std::make_unique<Interpolation>();
    if (pick(0, 1)) {
        o->SetLine(first, last, channel, static_cast<int16_t>(pick(-32768, 32767)),
                   static_cast<int16_t>(pick(-32768, 32767)));
    } else {
        o->Allocate(first, last, channel);
        // One stored overlay in five stops at a random point. A stop at first - 1 writes nothing,
        // which leaves an overlay that covers no sample.
        const int32_t stop = pick(0, 4) ? last : pick(first - 1, last); // sometimes cancelled early
        for (int32_t i = first; i <= stop; ++i) o->SetValue(i, static_cast<int16_t>(pick(-32768, 32767)));
        o->Trim();
    }
    return o;
}

// Random appends, removals of the newest and clears; after each change the
// indexed reads must equal the walk, sample by sample and block by block.
TEST_F(OverlayTest, IndexAgreesWithTheNewestFirstWalk) {
    const int32_t size = 200000;
    MemoryStream file(test::WavBytes(test::Ramp(size)));
    WaveFile w;
    ASSERT_TRUE(w.ParseHeader(file, false));
    // The fixed seed lets a failing round be run again with the same overlays.
    std::mt19937 rng(12345);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<int16_t> block(2 * BlockSamples), want(2 * BlockSamples);
    for (int round = 0; round < 400; ++round) {
        const int action = pick(0, 99);
        // Of 100 draws 70 append, 28 remove and 2 clear, so the list grows long but also shrinks
        // and starts over, and the index must follow each way.
        if (action < 70) {
            for (int k = pick(1, 50); k > 0; --k) w.Overlays.Append(RandomOverlay(rng, size));
        } else if (action < 98) {
            for (int k = pick(1, 30); k > 0 && !w.Overlays.Empty(); --k) w.Overlays.RemoveNewest();
        } else {
            w.Overlays.Clear();
        }
        SCOPED_TRACE("round " + std::to_string(round));
        for (int probe = 0; probe < 20; ++probe) {
            const int32_t index = pick(-60, size + 200);
            for (int channel = 0; channel < 2; ++channel) {
                int16_t a = 0, b = 0;
                const bool found = w.Overlays.Lookup(index, channel, a);
                ASSERT_EQ(found, WalkLookup(w.Overlays, index, channel, b)) << index;
                if (found) {
                    ASSERT_EQ(a, b) << index;
                }
            }
        }
        const int32_t first = pick(-10, size);
        const int32_t last = first + pick(0, BlockSamples - 1);
        w.ReadRange(file, true, first, last, block.data());
        for (int32_t i = first; i <= last; ++i) {
            int16_t l, r;
            // The expected pair is the file's own sample, overwritten by the walk where an overlay
            // covers it. The block read and the single read with overlays must both match it, also
            // before sample 0 and past the end.
            w.ReadSample(&file, i, FileOnly, l, r);
            WalkLookup(w.Overlays, i, 0, l);
            WalkLookup(w.Overlays, i, 1, r);
            ASSERT_EQ(block[2 * (i - first)], l) << i;
            ASSERT_EQ(block[2 * (i - first) + 1], r) << i;
            int16_t sl, sr;
            w.ReadSample(&file, i, AllOverlays, sl, sr);
            ASSERT_EQ(sl, l) << i;
            ASSERT_EQ(sr, r) << i;
        }
    }
}

} // namespace
} // namespace vornel
