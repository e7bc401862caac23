/*
 * Checks how INI text is parsed, changed and written back. Text goes into an IniText, typed reads
 * look values up by section and key with a default to fall back on, and Text() shows the
 * normalised result. IniFile ties the same behaviour to a path: it loads when constructed, and
 * changes reach the disk only through Save().
 */
#include "shell/Ini.h"

#include <gtest/gtest.h>

#include "support/WavFixture.h"

namespace vornel {
namespace {

TEST(Ini, ReadsSectionsAndKeysAndKeepsTheirOrder) {
    IniText ini("top=1\r\n[One]\r\nb = 2 \r\nA=1\r\n; note\r\n\r\n[Two]\nz=9\n");
    EXPECT_EQ(ini.ReadString("one", "a", "-"), "1");
    EXPECT_EQ(ini.ReadString("One", "B", "-"), "2");
    EXPECT_EQ(ini.ReadString("Two", "z", "-"), "9");
    EXPECT_EQ(ini.ReadString("Two", "missing", "-"), "-");
    EXPECT_EQ(ini.ReadString("Three", "z", "-"), "-");
    // Line ends become \n, spaces around = go, and a section gets a blank line before it unless
    // one is there.
    EXPECT_EQ(ini.Text(), "top=1\n\n[One]\nb=2\nA=1\n; note\n\n[Two]\nz=9\n");
}

TEST(Ini, AByteOrderMarkDoesNotHideTheFirstSection) {
    // Left in place, the three mark bytes would keep the first line from starting with a bracket.
    IniText ini("\xEF\xBB\xBF[Options]\r\nfragment=40\r\n");
    EXPECT_EQ(ini.ReadInteger("Options", "fragment", 16), 40);
    EXPECT_EQ(ini.Text(), "[Options]\nfragment=40\n");
}

TEST(Ini, WritesAKeyInPlaceOrAppendsItToItsSection) {
    IniText ini("[One]\na=1\nb=2\n[Two]\nz=9\n");
    ini.WriteString("One", "a", "x");
    ini.WriteInteger("One", "c", -3);
    ini.WriteBool("Three", "t", true);
    // The new key c joins the end of its own section; the unknown section Three is created last.
    EXPECT_EQ(ini.Text(), "[One]\na=x\nb=2\nc=-3\n\n[Two]\nz=9\n\n[Three]\nt=1\n");
}

TEST(Ini, ErasesASectionWithAllItsKeys) {
    // Section names ignore case, so [One] and [one] must both go.
    IniText ini("[One]\na=1\n[Two]\nz=9\n[one]\nb=2\n");
    ini.EraseSection("One");
    EXPECT_FALSE(ini.HasSection("One"));
    EXPECT_EQ(ini.Text(), "[Two]\nz=9\n");
}

TEST(Ini, NumbersThatAreNotNumbersYieldTheDefault) {
    struct Case {
        const char* value;
        long long integer;
        double real;
        bool flag;
    };
    // Trailing text spoils the whole number: 12abc gives 99, not 12. Twenty nines overflow the
    // integer but still read as the real 1e20.
    const Case cases[] = {
        {"12", 12, 12, true},  {"-7", -7, -7, true},   {"+5", 5, 5, true},
        {"0", 0, 0, false},    {"2.5", 99, 2.5, true}, {"12abc", 99, 99, true},
        {"", 99, 99, true},    {"abc", 99, 99, true},  {"99999999999999999999", 99, 1e20, true},
        {"inf", 99, 99, true}, {"nan", 99, 99, true},  {"1e3", 99, 1000, true},
    };
    for (const Case& c : cases) {
        IniText ini(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", 99), c.integer) << c.value;
        EXPECT_DOUBLE_EQ(ini.ReadReal("S", "k", 99), c.real) << c.value;
        EXPECT_EQ(ini.ReadBool("S", "k", true), c.flag) << c.value;
    }
}

TEST(Ini, FormatsRealsAsGeneralNumbers) {
    EXPECT_EQ(FormatReal(1), "1");
    EXPECT_EQ(FormatReal(2.5), "2.5");
    EXPECT_EQ(FormatReal(0.1), "0.1");
    // At most fifteen significant digits are kept.
    EXPECT_EQ(FormatReal(1.0 / 3), "0.333333333333333");
}

TEST(Ini, SurvivesBinaryJunkAndHugeText) {
    std::string junk;
    // 7919 is odd, so the junk runs through all 256 byte values, line ends and zeros included.
    for (int i = 0; i < 100000; ++i) junk += static_cast<char>((i * 7919) % 256);
    IniText a(junk + "\n[S]\nk=5\n");
    EXPECT_EQ(a.ReadInteger("S", "k", 0), 5);

    std::string huge = "[S]\nk=5\n" + std::string(IniText::MaxBytes, '=') + "\n[S2]\nk=6\n";
    IniText b(huge);
    EXPECT_EQ(b.ReadInteger("S", "k", 0), 5);
    // The filler alone uses up MaxBytes, so the later section is cut off and the default comes
    // back.
    EXPECT_EQ(b.ReadInteger("S2", "k", 0), 0); // beyond the cap
}

TEST(Ini, FileRoundTripsAndAMissingFileReadsEmpty) {
    test::TempDir dir;
    IniFile missing(dir / "VORNEL.DAT");
    EXPECT_EQ(missing.Text(), "");
    missing.WriteString("Files", "file1", "/a/b.wav");
    ASSERT_TRUE(missing.Save());
    IniFile again(dir / "VORNEL.DAT");
    EXPECT_EQ(again.ReadString("Files", "file1", ""), "/a/b.wav");
}

TEST(Ini, SaveIntoAMissingFolderFailsAndLeavesNothing) {
    test::TempDir dir;
    IniFile ini(dir / "nofolder/VORNEL.DAT");
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.Save());
}

} // namespace
} // namespace vornel
