// Compatible blocks and block copies: where a search starts and what it
// matches, a block found at the offset it was placed at, copies with the
// sample after them, overlapping and out-of-file sources, and the smoothing
// merged into the copy's undo group.
#include "repair/Compat.h"

#include "DeclickFixture.h"
#include "core/Timefmt.h"

namespace vornel::test {
namespace {

// Noise no stretch of which matches another within 2 percent by chance.
int Noise(int i) {
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<int>(x % 40000) - 20000;
}

class CompatTest : public DeclickTest {
protected:
    void Select(int32_t a, int32_t z) {
        wave.SelStart = a;
        wave.SelEnd = z;
    }
    void Undo() { wave.Undo(); }
    CompatParams p;
};

TEST_F(CompatTest, SearchStartsATenthAwayOutsideTheSelection) {
    struct Case {
        bool Forwards;
        int32_t EarlierOffset; // 0: no earlier result
        int32_t First;
    };
    const Case cases[] = {{false, 0, 901}, {true, 0, 1099}, {false, -250, 741}, {true, 250, 1259}};
    Open(8000, Level(500), Level(500));
    Prog.EditLeft = Prog.EditRight = false; // every candidate matches: the first one is found
    for (const Case& c : cases) {
        Select(1000, 1099);
        p.CompatForwards = c.Forwards;
        wave.CompatOffset = c.EarlierOffset;
        wave.CompatStart = c.EarlierOffset ? 1000 + c.EarlierOffset : -1;
        wave.CompatEnd = c.EarlierOffset ? wave.CompatStart + 99 : -1;
        ui.Statuses.clear();
        ui.Captions.clear();
        ASSERT_TRUE(FindNextCompatibleBlock(wave, p)) << c.First;
        EXPECT_EQ(wave.CompatStart, c.First);
        EXPECT_EQ(wave.CompatEnd, c.First + 99);
        EXPECT_EQ(wave.CompatOffset, c.First - 1000);
        EXPECT_EQ(ui.Captions.at(0), SearchingText(1000, c.First));
    }
    EXPECT_EQ(SearchingText(1000, 901), " Searching; offset now: -" + FormatTime(99));
    EXPECT_EQ(SearchingText(1000, 1099), " Searching; offset now: +" + FormatTime(99));
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(CompatTest, SearchBoundsStayInTheFileAndTheTimeLimit) {
    Open(3000, Level(500), Level(500));
    Select(1000, 1099);
    const CompatSearch back = CompatSearchBounds(wave, p, 4410);
    EXPECT_EQ(back.Lo, 0);
    EXPECT_EQ(back.Hi, 2999 - 99);
    const CompatSearch near = CompatSearchBounds(wave, p, 300);
    EXPECT_EQ(near.Lo, 700);
    EXPECT_EQ(near.Hi, 1300);
}

// Ends of 101: a candidate 51 gives -5000 div 101 = -49 (truncated toward zero) and matches at 50 percent,
// 50 gives -50 and does not. An end of 0 is compared as 1, so only a 1 matches it.
TEST_F(CompatTest, EndsMatchWithinTheRelativeSizeTruncatedAndZeroTakenAsOne) {
    struct Case {
        int Reference, Candidate;
        bool Found;
    };
    const Case cases[] = {{101, 51, true}, {101, 50, false},   {101, 151, true},   {0, 1, true},
                          {0, 0, false},   {-200, -101, true}, {-200, -100, false}};
    Prog.EditRight = false; // the right channel is ignored, whatever it holds
    for (const Case& c : cases) {
        // The selection 2000 .. 2049 ends in the reference; the only other
        // non-noise block is at 1500 .. 1549, whose ends hold the candidate.
        Open(
            4000,
            [&](int i) {
                if (i == 2000 || i == 2049) return c.Reference;
                if (i == 1500 || i == 1549) return c.Candidate;
                return 30000;
            },
            Noise);
        wave.ClearCompatBlock();
        Select(2000, 2049);
        ui.Messages.clear();
        EXPECT_EQ(FindNextCompatibleBlock(wave, p), c.Found) << c.Reference << " " << c.Candidate;
        EXPECT_EQ(wave.CompatStart, c.Found ? 1500 : -1);
        if (!c.Found) {
            EXPECT_EQ(ui.LastMessage(), "No compatible block found");
        }
    }
}

TEST_F(CompatTest, FindsABlockExactlyWhereItWasPlacedAndThenTheNextOne) {
    // Noise, with the selection's end samples repeated at offsets -2345 and
    // -3000 (backwards) and +1234 (forwards) on both channels.
    const int a = 10000, n = 199;
    auto placed = [&](int salt) {
        return [=](int i) {
            for (int at : {a - 2345, a - 3000, a + 1234}) {
                if (i == at) return Noise(a + salt);
                if (i == at + n) return Noise(a + n + salt);
            }
            return Noise(i + salt);
        };
    };
    Open(20000, placed(0), placed(50000));
    Select(a, a + n);
    p.CompatRelSize = 2;
    ASSERT_TRUE(FindNextCompatibleBlock(wave, p));
    EXPECT_EQ(wave.CompatOffset, -2345);
    // However seldom the text was updated on the way, it ends at the block found.
    ASSERT_FALSE(ui.Statuses.empty());
    EXPECT_EQ(ui.Statuses.back(), SearchingText(a, a - 2345));
    ASSERT_TRUE(FindNextCompatibleBlock(wave, p));
    EXPECT_EQ(wave.CompatOffset, -3000);
    EXPECT_EQ(wave.CompatCacheLeft.front(), Noise(a));

    // Nothing further back within the limit: the warning, and the block found stays.
    ui.Messages.clear();
    EXPECT_FALSE(FindNextCompatibleBlock(wave, p));
    EXPECT_EQ(ui.LastMessage(), "No compatible block found");
    EXPECT_EQ(wave.CompatOffset, -3000);

    wave.ClearCompatBlock();
    p.CompatForwards = true;
    ASSERT_TRUE(FindNextCompatibleBlock(wave, p));
    EXPECT_EQ(wave.CompatOffset, 1234);
}

TEST_F(CompatTest, CancelStopsTheSearchAndKeepsAnEarlierResult) {
    Open(8000, Level(500), Level(500));
    Select(1000, 1099);
    wave.CompatStart = 700, wave.CompatEnd = 799, wave.CompatOffset = -300;
    Prog.EditLeft = Prog.EditRight = false;
    ui.CancelAfterSteps = 0;
    EXPECT_FALSE(FindNextCompatibleBlock(wave, p));
    EXPECT_EQ(wave.CompatStart, 700);
    EXPECT_EQ(ui.LastMessage(), "No compatible block found");

    Select(1000, 1000); // one sample is no block
    ui.CancelAfterSteps = -1;
    EXPECT_FALSE(FindNextCompatibleBlock(wave, p));
    EXPECT_EQ(ui.Beeps, 1);
}

TEST_F(CompatTest, ACopyReplacesTheBlockAndTheSampleAfterItAsOneUndoGroup) {
    Open(
        3000, [](int i) { return i; }, [](int i) { return -i; });
    Select(1000, 1099);
    EXPECT_EQ(CopyEarlierBlock(wave, 500, 599, 1000, true, false, false), 100);
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(wave.UndoList[0].Count, 100);
    for (int k : {0, 50, 99}) EXPECT_EQ(Read(1000 + k, 0), 500 + k);
    EXPECT_EQ(Read(1100, 0), 599); // the last source value runs one sample on
    EXPECT_EQ(Read(1101, 0), 1101);
    EXPECT_EQ(Read(1050, 1), -1050); // the right channel was not copied
    Undo();
    EXPECT_EQ(Read(1050, 0), 1050);
    EXPECT_EQ(Read(1100, 0), 1100);
    EXPECT_EQ(ui.Captions.back(), " Copying:");
}

TEST_F(CompatTest, AnOverlappingSourceIsCopiedFaithfullyAndOutsideTheFileIsSilence) {
    Open(
        3000, [](int i) { return i + 1; }, [](int i) { return i + 1; });
    EXPECT_EQ(CopyEarlierBlock(wave, 100, 199, 150, true, true, false), 200);
    for (int k : {0, 49, 50, 99}) EXPECT_EQ(Read(150 + k, 0), 101 + k) << k;
    Undo();
    CopyEarlierBlock(wave, -50, 49, 1000, true, true, false);
    EXPECT_EQ(Read(1000, 0), 0);
    EXPECT_EQ(Read(1049, 1), 0);
    EXPECT_EQ(Read(1050, 1), 1);
    CopyEarlierBlock(wave, 2950, 3049, 1000, true, true, false);
    EXPECT_EQ(Read(1049, 0), 3000);
    EXPECT_EQ(Read(1050, 0), 0);
}

TEST_F(CompatTest, ChannelCopyRunsOneSamplePastTheSelection) {
    Open(
        3000, [](int i) { return i; }, [](int i) { return -i; });
    Select(1000, 1099);
    CopyOtherChannel(wave, 1000, 1099, true, false);
    EXPECT_EQ(Read(1000, 1), 1000);
    EXPECT_EQ(Read(1100, 1), 1099);
    EXPECT_EQ(Read(1100, 0), 1100);
    CopyOtherChannel(wave, 1000, 1099, false, false);
    EXPECT_EQ(Read(1100, 0), 1099); // the right channel now holds the left's values
}

TEST_F(CompatTest, SmoothedJoinsGoWithTheCopyIntoOneUndo) {
    Open(
        3000, [](int i) { return (i % 7) * 1000; }, Level(4000));
    Select(1000, 1099);
    std::vector<int16_t> before;
    for (int i = 990; i <= 1110; ++i) before.push_back(Read(i, 0));
    const int32_t n = CopyEarlierBlock(wave, 500, 599, 1000, true, false, true);
    EXPECT_EQ(n, 100);
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(wave.UndoList[0].Count, 102); // the copy and one Bezier overlay at each join
    EXPECT_EQ(wave.SelStart, 1000);
    EXPECT_EQ(wave.SelEnd, 1099);
    for (int k = 5; k <= 94; ++k) EXPECT_EQ(Read(1000 + k, 0), Read(500 + k, 0)) << k;
    Undo();
    for (int i = 990; i <= 1110; ++i) EXPECT_EQ(Read(i, 0), before[i - 990]) << i;
    EXPECT_TRUE(wave.UndoList.empty());

    // A copy cancelled before its first sample records nothing: the smoothings stay on their own.
    ui.CancelAfterSteps = 0;
    EXPECT_EQ(CopyEarlierBlock(wave, 500, 599, 1000, true, false, true), 0);
    EXPECT_EQ(wave.UndoList.size(), 2u);
}

} // namespace
} // namespace vornel::test
