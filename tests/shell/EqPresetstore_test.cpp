// The equaliser presets in [Equalise]: read until the first gap, written in
// list order, the factory presets when there are none and on request.
#include "shell/EqPresetstore.h"

#include <gtest/gtest.h>

#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"

namespace vornel {
namespace {

TEST(EqPresetstoreTest, ReadsUntilTheFirstMissingOrEmptyKey) {
    IniText ini("[Equalise]\npreset1=1/2/3/4/5/6/7/8/9/10/One\npreset2=0/0/0/0/0/0/0/0/0/0/Two\n"
                "preset4=0/0/0/0/0/0/0/0/0/0/Four\n");
    const EQPresetList list = ReadEQPresetsFrom(ini);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "One");
    EXPECT_EQ(list[0].Levels[9], 10.0);
    IniText empty("[Equalise]\npreset1=\npreset2=0/0/0/0/0/0/0/0/0/0/Two\n");
    EXPECT_TRUE(ReadEQPresetsFrom(empty).empty());

    WriteEQPresetsTo(ini, {list[1]});
    EXPECT_EQ(ini.ReadString("Equalise", "preset1", ""), "0.0/0.0/0.0/0.0/0.0/0.0/0.0/0.0/0.0/0.0/Two");
    EXPECT_FALSE(ini.Value("Equalise", "preset2"));
    EXPECT_FALSE(ini.Value("Equalise", "preset4"));
}

// A value the sliders could not have stored is skipped with a warning; the
// presets after it are still read.
TEST(EqPresetstoreTest, SkipsAPresetOutOfRangeOrShortWithAWarning) {
    struct Case {
        std::string Value;
        std::string Warning; // empty: read
    };
    const std::vector<Case> cases = {
        {"99/99/99/99/99/99/99/99/99/99/Loud",
         "Equaliser preset preset1 (Loud) skipped: level 1 (99.0) is outside -12.0 to 12.0"},
        {"0/0/0/0/0/0/0/0/0/-12.1/Low",
         "Equaliser preset preset1 (Low) skipped: level 10 (-12.1) is outside -12.0 to 12.0"},
        {"1/2/Short", "Equaliser preset preset1 (Short) skipped: fewer than ten levels"},
        {"0/0/0/0/0/0/0/0/0/Nine", "Equaliser preset preset1 (Nine) skipped: fewer than ten levels"},
        {"-12/12/0/0/0/0/0/0/0/0/Edges", ""},
        {"0/0/0/0/0/0/0/0/0/0/AC/DC", ""},
    };
    for (const Case& c : cases) {
        test::ScriptedServices ui;
        IniText ini("[Equalise]\npreset1=" + c.Value + "\npreset2=0/0/0/0/0/0/0/0/0/0/After\n");
        const EQPresetList list = ReadEQPresetsFrom(ini);
        EXPECT_EQ(ui.LastMessage(), c.Warning) << c.Value;
        ASSERT_EQ(list.size(), c.Warning.empty() ? 2u : 1u) << c.Value;
        EXPECT_EQ(list.back().Name, "After");
    }
}

TEST(EqPresetstoreTest, FactoryPresetsWhenNoneAreStoredAndOnRequest) {
    test::SettingsFolder folder;
    test::ScriptedServices ui;
    EQPresetList list;
    ReadEQPresets(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].Name, "Bass Boost");
    list[2].Levels[0] = 6.0;
    list.push_back({"Mine", {}});
    WriteEQPresets(list);
    EQPresetList again;
    ReadEQPresets(again);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[2].Levels[0], 6.0);

    // Restoring asks before overwriting the changed "Bass Boost" and keeps "Mine".
    ui.Answers = {Answer::Ok};
    SetDefaultEQPresets(again);
    EXPECT_EQ(ui.Questions, (std::vector<std::string>{"Overwrite existing preset 'Bass Boost'?"}));
    EQPresetList stored;
    ReadEQPresets(stored);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[2].Levels[0], 0.0);
    EXPECT_EQ(stored[3].Name, "Mine");
}

} // namespace
} // namespace vornel
