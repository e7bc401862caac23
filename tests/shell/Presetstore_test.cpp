/*
 * Checks how click presets travel between their slash-separated text, the in-memory list and the
 * "Declick" section of the settings. Reading turns the keys preset1, preset2 and so on into a
 * list, falling back to the factory presets when nothing usable is stored, while adding, deleting
 * and restoring edit a list passed in by the caller. Questions and warnings land in the scripted
 * services, so the tests can queue an answer before a call and look at what was asked afterwards.
 * List indexes start at 0 but keys start at 1, so presets[7] belongs to preset8.
 */
#include "shell/Presetstore.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "shell/Setstore.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// Every test works on its own settings file.
class Presetstore : public ::testing::Test {
protected:
    // Opens the settings anew on each call, so a check sees what was saved and not a test's own
    // IniFile; a missing key reads as empty text.
    std::string Stored(int n) {
        return OpenSettings().ReadString("Declick", "preset" + std::to_string(n), "");
    }
    test::SettingsFolder dir;
    test::ScriptedServices ui;
};

TEST_F(Presetstore, ParsesAndFormatsTheStoredText) {
    const auto p = ParseClickPreset("100/14/30/45/1800/100/3/Severe LP Clicks");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->SameValues(FactoryClickPresets()[0]));
    EXPECT_EQ(p->Name, "Severe LP Clicks");
    EXPECT_EQ(FormatClickPreset(*p), "100/14/30/45/1800/100/3/Severe LP Clicks");

    // The name is whatever follows the seventh slash, so slashes inside it survive.
    const auto slash = ParseClickPreset("1/2/3/4/5/6/0/A/B 33/45");
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash->Name, "A/B 33/45");

    // With fewer numbers the last piece is still the name, and the fields that were not given hold
    // -1.
    const auto shortText = ParseClickPreset("7/8/Only two");
    ASSERT_TRUE(shortText);
    EXPECT_EQ(shortText->WindowSize, 7);
    EXPECT_EQ(shortText->ClickWidth, 8);
    EXPECT_EQ(shortText->RepairWidth, -1);
    EXPECT_EQ(shortText->Shape, -1);
    EXPECT_EQ(shortText->Name, "Only two");

    // One bad number, whether text, empty or too large, rejects the whole preset instead of
    // yielding a partly filled one.
    EXPECT_FALSE(ParseClickPreset("1/x/3/4/5/6/0/Bad"));
    EXPECT_FALSE(ParseClickPreset("1//3/4/5/6/0/Empty"));
    EXPECT_FALSE(ParseClickPreset("1/99999/3/4/5/6/0/Too big"));

    const auto longName = ParseClickPreset("1/2/3/4/5/6/0/" + std::string(3000, 'n'));
    ASSERT_TRUE(longName);
    // The text after the first "/" is cut to 1000 characters; 12 of them are the other fields.
    EXPECT_EQ(longName->Name.size(), 988u);
}

TEST_F(Presetstore, AnEmptySectionGivesTheFactoryPresetsAndWritesThem) {
    ClickPresetList presets;
    ReadClickPresets(presets);
    ASSERT_EQ(presets.size(), 9u);
    EXPECT_EQ(presets[7].Name, "Tiny Ticks (3)");
    EXPECT_EQ(presets[8].Name, "Model (Records)");
    EXPECT_EQ(Stored(1), "100/14/30/45/1800/100/3/Severe LP Clicks");
    EXPECT_EQ(Stored(8), "50/25/30/30/250/0/4/Tiny Ticks (3)");
    EXPECT_TRUE(ui.Questions.empty());
}

// Unlike an empty section, stored but unusable presets stay as they are: the factory list is
// returned in memory only, so preset3 remains absent.
TEST_F(Presetstore, OnlyUnusableStoredPresetsGiveTheFactoryOnesWithoutRewritingTheFile) {
    IniFile ini = OpenSettings();
    ini.WriteString("Declick", "preset1", "0/0/0/0/0/0/99/Broken");
    ini.WriteString("Declick", "preset2", "100000/6/12/30/600/50/1/Overflow");
    ASSERT_TRUE(ini.Save());
    ClickPresetList presets;
    ReadClickPresets(presets);
    ASSERT_EQ(presets.size(), FactoryClickPresets().size());
    EXPECT_EQ(presets[0].Name, "Severe LP Clicks");
    EXPECT_EQ(Stored(1), "0/0/0/0/0/0/99/Broken");
    EXPECT_EQ(Stored(2), "100000/6/12/30/600/50/1/Overflow");
    EXPECT_EQ(Stored(3), "");
}

// An unusable value does not count as a gap: preset2 is passed over and preset3 still read, but
// the missing preset4 ends the reading before preset5.
TEST_F(Presetstore, ReadingStopsAtAGapAndSkipsUnusableValues) {
    IniFile ini = OpenSettings();
    ini.WriteString("Declick", "preset1", "10/2/4/5/100/0/1/One");
    ini.WriteString("Declick", "preset2", "junk/2/4/5/100/0/1/Bad");
    ini.WriteString("Declick", "preset3", "10/2/4/5/100/0/1/Three");
    ini.WriteString("Declick", "preset5", "10/2/4/5/100/0/1/Five");
    ASSERT_TRUE(ini.Save());
    ClickPresetList presets;
    ReadClickPresets(presets);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].Name, "One");
    EXPECT_EQ(presets[1].Name, "Three");
    // Writing numbers the list afresh from 1, so "Three" moves from preset3 to preset2 and its old
    // key must not linger.
    WriteClickPresets(presets);
    EXPECT_EQ(Stored(2), "10/2/4/5/100/0/1/Three");
    EXPECT_EQ(Stored(3), "");
}

TEST_F(Presetstore, PresetsOutsideTheDialogsRangesAreSkippedWithAWarning) {
    IniFile ini = OpenSettings();
    // "Edge" sits exactly on the upper limits and is accepted. "Huge" breaks two ranges, 32767 and
    // 32000, yet only the first is reported.
    const char* values[] = {
        "10/2/4/5/100/0/1/Fine",           "32767/32000/30/30/600/0/1/Huge", "50/3001/30/30/600/0/1/Stalls",
        "250/40/120/100/2500/1000/4/Edge", "9/2/4/5/100/0/1/Narrow",         "10/2/4/5/100/0/6/No shape",
        "10/2/4/5/49/0/1/Faint",           "10/2/4/5/100/-1/1/Below",        "7/8/Only two",
    };
    // The keys must run without a gap, or reading would stop before the later values.
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteString("Declick", "preset" + std::to_string(i + 1), values[i]);
    ASSERT_TRUE(ini.Save());
    ClickPresetList presets;
    ReadClickPresets(presets);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].Name, "Fine");
    EXPECT_EQ(presets[1].Name, "Edge");
    std::vector<std::string> warnings;
    for (const auto& m : ui.Messages) {
        EXPECT_EQ(m.Kind, MsgKind::Warning);
        warnings.push_back(m.Text);
    }
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Click preset preset2 (Huge) skipped: Search Window Size 32767 is outside 10 to 250",
                  "Click preset preset3 (Stalls) skipped: Max/Rel Click Width 3001 is outside 1 to 40",
                  "Click preset preset5 (Narrow) skipped: Search Window Size 9 is outside 10 to 250",
                  "Click preset preset6 (No shape) skipped: Unknown Click Shape (6)",
                  "Click preset preset7 (Faint) skipped: Relative Amplitude 49 is outside 50 to 2500",
                  "Click preset preset8 (Below) skipped: Relative Offset -1 is outside 0 to 1000",
                  "Click preset preset9 (Only two) skipped: Search Window Size 7 is outside 10 to 250",
              }));
    // An empty section gets the factory presets written to it, so they must pass the range check
    // themselves to survive the next read.
    for (const ClickPreset& factory : FactoryClickPresets()) {
        DeclickParams p;
        ApplyClickPreset(factory, p);
        EXPECT_EQ(OutOfRange(p), "") << factory.Name;
    }
}

// Adding an identical preset neither asks nor duplicates it. With other values under the same
// name, Cancel keeps the old ones and Ok replaces them at the same index.
TEST_F(Presetstore, AddingAsksBeforeOverwritingAndKeepsThePlace) {
    ClickPresetList presets = {{10, 2, 4, 5, 100, 0, 1, "A"}, {20, 2, 4, 5, 100, 0, 1, "B"}};
    AddClickPreset(presets, {10, 2, 4, 5, 100, 0, 1, "A"});
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(presets.size(), 2u);

    ui.Answers = {Answer::Cancel};
    AddClickPreset(presets, {99, 2, 4, 5, 100, 0, 1, "A"});
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0], "Overwrite existing preset 'A'?");
    EXPECT_EQ(presets[0].WindowSize, 10);

    ui.Answers = {Answer::Ok};
    AddClickPreset(presets, {99, 2, 4, 5, 100, 0, 1, "A"});
    EXPECT_EQ(presets[0].WindowSize, 99);
    EXPECT_EQ(presets[0].Name, "A");

    AddClickPreset(presets, {30, 2, 4, 5, 100, 0, 1, "a"}); // names compare exactly
    EXPECT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[2].Name, "a");
}

// Of the two presets named "A" the one with window size 3 goes and the one with 1 stays; an
// unknown name changes nothing.
TEST_F(Presetstore, DeleteRemovesTheLastOfAName) {
    ClickPresetList presets = {
        {1, 2, 4, 5, 100, 0, 1, "A"}, {2, 2, 4, 5, 100, 0, 1, "B"}, {3, 2, 4, 5, 100, 0, 1, "A"}};
    DelClickPreset(presets, "A");
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].WindowSize, 1);
    DelClickPreset(presets, "missing");
    EXPECT_EQ(presets.size(), 2u);
}

// Nine factory presets plus "Mine" less the deleted one leave nine, with "Mine" at index 8.
// Restoring resets the changed window size from 150 to 200 after one question and appends the
// deleted preset without asking, giving ten. The list is also saved, which puts "Mine" under
// preset9.
TEST_F(Presetstore, RestoringAsksOnlyForChangedFactoryPresetsAndKeepsUserOnes) {
    ClickPresetList presets = FactoryClickPresets();
    presets[2].WindowSize = 150;
    presets.push_back({10, 2, 4, 5, 100, 0, 1, "Mine"});
    presets.erase(presets.begin() + 5); // "Tiny Ticks (1)" deleted
    ui.Answers = {Answer::Ok};
    SetDefaultClickPresets(presets);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0], "Overwrite existing preset 'Mild LP Clicks (2)'?");
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets[2].WindowSize, 200);
    EXPECT_EQ(presets[8].Name, "Mine");
    EXPECT_EQ(presets[9].Name, "Tiny Ticks (1)");
    EXPECT_EQ(Stored(9), "10/2/4/5/100/0/1/Mine");
}

} // namespace
} // namespace vornel
