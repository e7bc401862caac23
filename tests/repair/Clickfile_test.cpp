// Click files and walking through the click list.
#include "repair/Clickfile.h"

#include "DeclickFixture.h"
#include "repair/Goclick.h"

namespace vornel::test {
namespace {

class ClickfileTest : public DeclickTest {};

TEST_F(ClickfileTest, SavedListReadsBackTheSame) {
    GlitchList clicks;
    clicks.Add(5, 1, 0);
    clicks.Add(-2, 0, 1);
    // Four different bytes in the position make the byte order visible in the file.
    clicks.Add(0x12345678, 1, 1);
    const std::string file = dir / "a.clk";
    ASSERT_TRUE(SaveClickFile(file, clicks));
    const auto bytes = ReadFile(file);
    ASSERT_EQ(bytes.size(), 18u);
    // A record takes 6 bytes: the position as four bytes, lowest first, then one byte each for
    // direction and channel. Three clicks give 18 bytes, so the last record starts at 12.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()),
              (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 1, 1}));
    auto back = ReadClickFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Items, clicks.Items);
}

TEST_F(ClickfileTest, RepeatedRecordsAndATrailingPartRecordAreDropped) {
    const std::string file = dir / "b.clk";
    // 27 bytes hold four whole records and 3 bytes over. The second and fourth repeat the first,
    // the fourth with another click in between; the third differs in its channel and stays.
    WriteFile(file, {9, 0, 0, 0, 1, 0, 9, 0, 0, 0, 1, 0, 9, 0, 0, 0, 1, 1, 9, 0, 0, 0, 1, 0, 4, 0, 0});
    auto back = ReadClickFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Items, (std::vector<Glitch>{{9, 1, 0}, {9, 1, 1}}));
    // An empty file is a valid empty list; null is kept for a file that cannot be opened.
    WriteFile(file, {});
    back = ReadClickFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Empty());
}

TEST_F(ClickfileTest, FilesThatCannotBeOpenedAreReported) {
    EXPECT_EQ(ReadClickFile(dir / "missing.clk"), nullptr);
    EXPECT_EQ(ui.Messages.size(), 1u);
    GlitchList clicks;
    clicks.Add(1, 0, 0);
    EXPECT_FALSE(SaveClickFile(dir / "no/such/folder.clk", clicks));
    // The count runs on from the failed read above, so the failed save adds exactly one message.
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
}

// A click equal in position, direction and channel to any listed one is
// refused, wherever it stands; the rest keep the order they came in.
TEST(Glitch, AddRefusesAnyRepeatAndKeepsTheOrderFound) {
    GlitchList l;
    EXPECT_TRUE(l.Add(10, 1, 0));
    EXPECT_FALSE(l.Add(10, 1, 0));
    EXPECT_TRUE(l.Add(10, 1, 1));
    EXPECT_FALSE(l.Add(10, 1, 0)); // a repeat behind the other channel's click
    EXPECT_TRUE(l.Add(10, 0, 0));
    EXPECT_TRUE(l.Add(-5, 1, 0));
    EXPECT_FALSE(l.Add(10, 1, 1));
    EXPECT_TRUE(l.Add(9, 1, 0));
    EXPECT_EQ(l.Items, (std::vector<Glitch>{{10, 1, 0}, {10, 1, 1}, {10, 0, 0}, {-5, 1, 0}, {9, 1, 0}}));
}

TEST(Goclick, NextAndPreviousWrapThroughNone) {
    struct Case {
        int32_t Current, Count, Next, Previous;
    };
    // Index -1 means no click and takes a place in the cycle: with 3 clicks, next from 2 gives -1
    // and previous from -1 gives 2. With one click, both directions switch between 0 and -1.
    const std::vector<Case> cases = {
        {-1, 3, 0, 2}, {0, 3, 1, -1}, {2, 3, -1, 1}, {-1, 1, 0, 0}, {0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextClickIndex(c.Current, c.Count), c.Next) << c.Current << "/" << c.Count;
        EXPECT_EQ(PreviousClickIndex(c.Current, c.Count), c.Previous) << c.Current << "/" << c.Count;
    }
}

TEST(Goclick, ClickNumbersAreDecimal) {
    EXPECT_EQ(ParseClickNumber("3"), 2);
    EXPECT_EQ(ParseClickNumber(" 12 "), 11);
    // Typed numbers count from 1 and the result from 0, so "0" parses to -1, whereas text that is
    // no number gives nullopt.
    EXPECT_EQ(ParseClickNumber("0"), -1);
    EXPECT_EQ(ParseClickNumber(""), std::nullopt);
    EXPECT_EQ(ParseClickNumber("3a"), std::nullopt);
    // Too large for 32 bits: refused, not wrapped round.
    EXPECT_EQ(ParseClickNumber("99999999999"), std::nullopt);
}

TEST_F(ClickfileTest, GoToClickSelectsAroundItInsideTheFile) {
    Open(1000, Level(0), Level(0));
    wave.PageLength = 200;
    // Set to something other than -1, so that the reset below shows.
    wave.CompatStart = 10;
    GoToClick(wave, params, Glitch{5, 1, 0});
    EXPECT_EQ(wave.PageStart, 0);
    EXPECT_EQ(wave.SelStart, 0);
    // The selection reaches 33 samples to either side: 5 + 33 = 38, while 5 - 33 is held at 0.
    EXPECT_EQ(wave.SelEnd, 38);
    EXPECT_EQ(wave.CompatStart, -1);
    GoToClick(wave, params, Glitch{990, 1, 0});
    // The click sits half a page in, 990 - 100 = 890, even though a page of 200 then runs past the
    // last sample; only the selection's end is held at 999.
    EXPECT_EQ(wave.PageStart, 890);
    EXPECT_EQ(wave.SelStart, 957);
    EXPECT_EQ(wave.SelEnd, 999);
}

} // namespace
} // namespace vornel::test
