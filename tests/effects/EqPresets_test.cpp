// Equaliser presets: their stored text both ways, finding, adding with the
// overwrite question, deleting, and the level texts of the sliders.
#include "effects/EqPresets.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ScriptedServices.h"

namespace vornel::test {
namespace {

TEST(EqPresetsTest, StoredTextBothWays) {
    const EQPreset sparkle = FactoryEQPresets()[1];
    EXPECT_EQ(FormatEQPreset(sparkle), "0.0/0.0/0.0/0.0/0.0/2.0/4.0/5.0/6.0/3.0/Add Sparkle");
    EXPECT_EQ(FormatEQPreset({"x", {-12, 12, 0.1, -0.3, 5.5, 0, 0, 0, 0, 1.2}}),
              "-12.0/12.0/0.1/-0.3/5.5/0.0/0.0/0.0/0.0/1.2/x");

    struct Case {
        std::string Text;
        EQValues Levels;
        std::string Name;
    };
    const std::vector<Case> cases = {
        {"0.0/0.0/0.0/0.0/0.0/2.0/4.0/5.0/6.0/3.0/Add Sparkle",
         {0, 0, 0, 0, 0, 2, 4, 5, 6, 3},
         "Add Sparkle"},
        {"1/2/3/A", {1, 2, 3, -1, -1, -1, -1, -1, -1, -1}, "A"}, // fewer than ten "/"
        {"1/2/3/4/5/6/7/8/9/10/AC/DC", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "AC/DC"},
        {"-1.5/+2/x/ 3 /4,5/0/0/0/0/0/", {-1.5, 2, 0, 3, 4.5, 0, 0, 0, 0, 0}, ""}, // "x" is not a number
        {"", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, ""},
    };
    for (const Case& c : cases) {
        const EQPreset p = ParseEQPreset(c.Text);
        EXPECT_EQ(p.Levels, c.Levels) << c.Text;
        EXPECT_EQ(p.Name, c.Name) << c.Text;
    }
    // Each step keeps at most 1000 characters after its "/": 1000 less the nine
    // pairs "0/" still to come.
    EXPECT_EQ(ParseEQPreset("0/0/0/0/0/0/0/0/0/0/" + std::string(1500, 'n')).Name.size(), 982u);
}

TEST(EqPresetsTest, FindAddAndDeleteByExactName) {
    ScriptedServices ui;
    EQPresetList list = FactoryEQPresets();
    const EQValues boost = {0, 4.0, 5.5, 4.5, 3.0, 0, 0, 0, 0, 0};
    const EQValues other = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    AddEQPreset(list, "Bass Boost", boost); // the same levels: no question, no change
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(list.size(), 3u);
    ui.Answers = {Answer::Cancel};
    AddEQPreset(list, "Bass Boost", other);
    EXPECT_EQ(ui.Questions, (std::vector<std::string>{"Overwrite existing preset 'Bass Boost'?"}));
    EXPECT_EQ(GetEQPreset(list, "Bass Boost")->Levels, boost);
    ui.Answers = {Answer::Ok};
    AddEQPreset(list, "Bass Boost", other);
    EXPECT_EQ(GetEQPreset(list, "Bass Boost")->Levels, other);
    EXPECT_EQ(GetEQPreset(list, "bass boost"), nullptr);

    list.push_back({"Flat", other}); // of two, the last counts
    EXPECT_EQ(GetEQPreset(list, "Flat"), &list.back());
    AddEQPreset(list, "", boost);
    EXPECT_EQ(list.back().Name, "");
    DelEQPreset(list, "");
    DelEQPreset(list, "Flat");
    DelEQPreset(list, "nothing of that name");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(GetEQPreset(list, "Flat")->Levels, EQValues{});
}

TEST(EqPresetsTest, LevelTexts) {
    struct Case {
        double Level;
        const char* Text;
    };
    for (const Case c : {Case{0, "0.0"}, Case{12, "+12.0"}, Case{0.5, "+0.5"}, Case{-0.5, "-0.5"},
                         Case{-12, "-12.0"}, Case{3.0, "+3.0"}})
        EXPECT_EQ(FormatLevel(c.Level), c.Text) << c.Level;
}

} // namespace
} // namespace vornel::test
