// User macros: steps taken apart, the [Macros] section read and written,
// the buttons' hints, and macros run from their keys with one repaint at the
// end, preset steps, disabled and unknown steps and a cancelled dialog.
#include <gtest/gtest.h>

#include <functional>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "shell/Macro.h"
#include "shell/Setstore.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

TEST(MacroSteps, StepsAreTakenApart) {
    struct Case {
        const char* Step;
        bool Refresh;
        const char* Path;
        // No value means the step has no brackets; an empty string means that the brackets are
        // there with nothing between them.
        std::optional<std::string> Preset;
    };
    // The preset runs from the first bracket after the path to the closing one at the very end, so
    // "a [b] c" keeps its inner brackets. A step that is nothing but [Refresh Display] is no menu
    // path and leaves Path empty.
    const Case cases[] = {
        {"[Refresh Display]", true, "", std::nullopt},
        {"Blocks | Find Compatible Block", false, "Blocks | Find Compatible Block", std::nullopt},
        {"Declicking | Find All Clicks [Mild LP Clicks (1)]", false, "Declicking | Find All Clicks",
         "Mild LP Clicks (1)"},
        {"Declicking | Find and Remove All Clicks [a [b] c]", false,
         "Declicking | Find and Remove All Clicks", "a [b] c"},
        {"Declicking | Find All Clicks []", false, "Declicking | Find All Clicks", ""},
    };
    for (const Case& c : cases) {
        const MacroStep s = ParseMacroStep(c.Step);
        EXPECT_EQ(s.Refresh, c.Refresh) << c.Step;
        EXPECT_EQ(s.Path, c.Path) << c.Step;
        EXPECT_EQ(s.Preset, c.Preset) << c.Step;
    }
    EXPECT_TRUE(TakesPreset("Declicking | Find All Clicks"));
    EXPECT_TRUE(TakesPreset("Declicking | Find and Remove All Clicks"));
    EXPECT_FALSE(TakesPreset("Declicking | Remove All Clicks"));
}

// Steps are read from 1 upwards until a key is missing or empty. Macro 2 has steps 1, 2 and 4, so
// it ends up with two steps and the fourth is ignored.
TEST(MacroStore, ReadingStopsAtTheFirstMissingStep) {
    const IniText ini("[Macros]\n"
                      "macro2.nm=Tidy\nmacro2.1=Edit | Undo\nmacro2.2=Edit | Redo\nmacro2.4=File | Save\n"
                      "macro3.1=\nmacro3.2=Edit | Undo\n"
                      "macro5.2=Edit | Undo\n"
                      "macro12.1=[Refresh Display]\n");
    const MacroSlots macros = ReadMacrosFrom(ini);
    ASSERT_TRUE(macros[1]);
    EXPECT_EQ(macros[1]->Name, "Tidy");
    EXPECT_EQ(macros[1]->Steps, (std::vector<std::string>{"Edit | Undo", "Edit | Redo"}));
    EXPECT_FALSE(macros[2]) << "an empty first step is no macro";
    EXPECT_FALSE(macros[4]) << "a macro exists only with its first step";
    ASSERT_TRUE(macros[11]);
    // A macro without a name key is still defined and has an empty name.
    EXPECT_EQ(macros[11]->Name, "");
    // Macros are numbered from 1 for the user and in the file, while slots count from 0, hence n -
    // 1.
    for (int n : {1, 4, 6, 7, 8, 9, 10, 11}) EXPECT_FALSE(macros[n - 1]) << n;

    // Three kinds of hint: the name if there is one, "Macro 12" for a defined macro without a
    // name, and "Execute Macro 1" for an empty slot.
    EXPECT_EQ(MacroHint(macros, 2), "Tidy");
    EXPECT_EQ(MacroHint(macros, 12), "Macro 12");
    EXPECT_EQ(MacroHint(macros, 1), "Execute Macro 1");
}

TEST(MacroStore, WritingReplacesTheSectionAndKeepsEmptyNames) {
    IniText ini("[Options]\nfragment=16\n[Macros]\nmacro7.1=Edit | Undo\nmacro7.nm=Old\n");
    MacroSlots macros;
    macros[0] = MacroDefinition{"", {"Edit | Undo", "[Refresh Display]"}};
    macros[9] = MacroDefinition{"Ten", {"View | Zoom In"}};
    WriteMacrosTo(ini, macros);
    // The old macro 7 is gone because the whole section is replaced, while [Options] is kept. Slot
    // numbers are not closed up: slot 9 is written as macro10, and an empty name still gets its
    // key.
    EXPECT_EQ(ini.Text(), "[Options]\nfragment=16\n\n[Macros]\n"
                          "macro1.nm=\nmacro1.1=Edit | Undo\nmacro1.2=[Refresh Display]\n"
                          "macro10.nm=Ten\nmacro10.1=View | Zoom In\n");
    const MacroSlots back = ReadMacrosFrom(ini);
    ASSERT_TRUE(back[0] && back[9]);
    EXPECT_EQ(back[0]->Steps, macros[0]->Steps);
    EXPECT_EQ(back[9]->Name, "Ten");
    EXPECT_FALSE(back[6]);
}

// An editor whose dialogs answer from scripts and that notes its hooks.
class MacroEditor : public Editor {
public:
    bool ShowFindResult(int32_t count) override {
        Found.push_back(count);
        UpdateCommandState(); // a modal dialog runs the idle refresh
        return false;
    }
    // Returning false plays the user's Cancel, true the OK button.
    bool ShowSetCompatParam(CompatAnswer&) override { return CompatOk; }
    void MacroHintsChanged() override { ++HintChanges; }

    std::vector<int32_t> Found;
    bool CompatOk = true;
    int HintChanges = 0;
};

// Services that note what the document looked like at each repaint.
class Repaints : public test::ScriptedServices {
public:
    // Runs after each repaint has been counted, so a test can look at the document at that very
    // moment.
    std::function<void()> OnInvalidate;
    void Invalidate() override {
        ScriptedServices::Invalidate();
        if (OnInvalidate) OnInvalidate();
    }
};

class Macros : public ::testing::Test {
protected:
    void SetUp() override {
        // Instant-rise clicks at 1000 (left, up) and 3000 (right, down) on a flat line.
        test::WriteWav(dir / "a.wav", test::MakeSamples(
                                          8000, [](int i) { return i == 1000 ? 9000 : 100; },
                                          [](int i) { return i == 3000 ? -9000 : 100; }));
        editor.FormCreate({});
        ASSERT_TRUE(editor.OpenWaveFile(dir / "a.wav"));
        Wave().SelStart = 0;
        Wave().SelEnd = Wave().LastSample;
        // Takes over the editor's current settings except for the shape, so any difference between
        // running with and without this preset comes from the shape alone.
        ClickPreset sharp{
            editor.WindowSize,   editor.ClickWidth, editor.RepairWidth, editor.ClickDisplayWidth,
            editor.RelAmplitude, editor.RelOffset,  csInstantRise,      "Sharp"};
        editor.ClickPresets.push_back(sharp);
        editor.Shape = csHill; // the preset's shape is the one that finds these clicks
        // The fields above were set directly; without this refresh the commands would keep their
        // old enabled state, and a macro skips disabled steps.
        editor.UpdateCommandState();
    }
    void TearDown() override {
        // Both are globals that outlive the fixture, so flags such as DialogCancelled would
        // otherwise leak into the next test.
        Prog = ProgramState{};
        Config = Settings{};
    }
    WaveFile& Wave() { return *editor.CurrentWave; }
    // Takes the user's number, 1 for the first macro, and fills the slot directly: nothing is
    // written to the settings and no hints are updated.
    void Define(int n, std::vector<std::string> steps, std::string name = "") {
        editor.Macros[n - 1] = MacroDefinition{std::move(name), std::move(steps)};
    }
    int16_t Left(int32_t i) {
        int16_t l, r;
        // Reads through all overlays, so repairs and silences show although the file itself has
        // not been saved.
        Wave().ReadSample(nullptr, i, AllOverlays, l, r);
        return l;
    }

    // Members are built in this order and destroyed in reverse: the settings folder and the
    // services exist before the editor and outlast it.
    test::SettingsFolder settings;
    Repaints ui;
    test::TempDir dir;
    MacroEditor editor;
};

TEST_F(Macros, TheExampleMacroRepaintsOnceInTheMiddleAndOnceAtTheEnd) {
    Define(1,
           {"Declicking | Find All Clicks [Sharp]", "[Refresh Display]", "Declicking | Remove All Clicks"});
    std::vector<std::pair<size_t, bool>> seen; // clicks found and the first click repaired, at each repaint
    // Notes a pair at each repaint; 9000 is the click's own value, so anything else at sample 1000
    // means it has been repaired.
    ui.OnInvalidate = [&] { seen.emplace_back(editor.ClickCount(), Left(1000) != 9000); };
    EXPECT_TRUE(editor.FormKeyDown(FunctionKey(1)));
    EXPECT_EQ(editor.Shape, csInstantRise) << "the preset's values are loaded";
    EXPECT_EQ(editor.Found, (std::vector<int32_t>{2}));
    // The first repaint comes from the [Refresh Display] step, with two clicks found and none
    // repaired; the second comes at the end, after the repair.
    EXPECT_EQ(seen, (std::vector<std::pair<size_t, bool>>{{2, false}, {2, true}}));
    EXPECT_FALSE(Prog.RefreshHeld);
    // Both repairs belong to one undo step.
    EXPECT_EQ(Wave().UndoList.size(), 1u);
}

TEST_F(Macros, DisabledUnknownAndPresetlessStepsAreSkippedOrUseTheCurrentSettings) {
    // In order: a command that is disabled as no clicks are known, an unknown menu, an unknown
    // item in a known menu, a preset that does not exist, and a step that works. The macro must
    // get through to the last one.
    Define(5, {"Declicking | Remove All Clicks", "Nowhere | Nothing", "Edit | Nothing",
               "Declicking | Find All Clicks [No Such Preset]", "Edit | Bezier Interpolate Left"});
    editor.Shape = csInstantRise;
    // Covers the click at 1000 but not the one at 3000, so a search with the current settings
    // finds exactly one.
    Wave().SelStart = 900, Wave().SelEnd = 1100;
    // Setting up has already repainted, so only the difference from here on counts.
    const int before = ui.Invalidations;
    editor.FormKeyDown(FunctionKey(5));
    EXPECT_EQ(editor.Found, (std::vector<int32_t>{1})) << "the current settings: the click at 1000 only";
    EXPECT_EQ(editor.Shape, csInstantRise);
    EXPECT_NE(Left(1000), 9000) << "the last step ran";
    EXPECT_EQ(Wave().UndoList.size(), 1u) << "Remove All Clicks had no clicks: it did nothing";
    EXPECT_EQ(ui.Invalidations - before, 1) << "one repaint, at the end";
}

TEST_F(Macros, ACancelledDialogEndsTheMacroAfterItsStep) {
    Define(3, {"Blocks | Set Compatible Block Params...", "Edit | Silence"});
    editor.CompatOk = false;
    editor.MacroButton3Click();
    EXPECT_TRUE(Prog.DialogCancelled);
    // The step after the cancelled dialog would have added an undo entry.
    EXPECT_TRUE(Wave().UndoList.empty());
    editor.CompatOk = true;
    editor.MacroButton3Click();
    EXPECT_FALSE(Prog.DialogCancelled) << "each run starts with the flag down";
    EXPECT_EQ(Wave().UndoList.size(), 1u);
    // The whole file is selected in SetUp, so the silence that now runs reaches sample 500 too.
    EXPECT_EQ(Left(500), 0);
}

// A window whose two dialogs are cancelled.
class CancellingWindow : public DisplayWindow {
public:
    void InvalidateColumns(int32_t, int32_t) override {}
    void ShowPageSamples(const std::string&) override {}
    void ShowTimeUnderMouse(const std::string&) override {}
    bool ProgressShowing() const override { return false; }
    void ShowViewHistory(const std::vector<std::string>&) override {}
    void SetVerticalAdjusters(int, int) override {}
    // Returning false is Cancel for the Goto Position dialog, and likewise for Mark Region below.
    bool AskGotoTime(std::string&, int&) override { return false; }
    bool AskMarkRegion(std::string&, std::string&, bool&) override { return false; }
};

// Each dialog whose Cancel ends a macro, cancelled as the first step: the
// Silence after it never runs. Every other dialog hook of the editor answers
// Cancel by default too.
TEST_F(Macros, EveryListedDialogsCancelEndsTheMacro) {
    CancellingWindow window;
    editor.Window = &window;
    editor.CompatOk = false;
    editor.Shape = csInstantRise;
    // The shape set above is the one that finds clicks in this file. Without a click list the goto
    // step would be disabled and skipped, no dialog would be cancelled and the silence would run.
    editor.FindAllClicks1Click(); // a click list for Goto Specific Click...
    ASSERT_GT(editor.ClickCount(), 0u);
    // Gives Goto Cue Point somewhere to go, for the same reason.
    Wave().Cues.push_back({500});
    const char* const dialogs[] = {"Declicking | Set Declick Parameters...",
                                   "Position | Goto Position...",
                                   "Position | Mark Region...",
                                   "Declicking | Goto Specific Click...",
                                   "Cue Points | Add Cue Point...",
                                   "Cue Points | Goto Cue Point...",
                                   "Edit | Replace From File...",
                                   "Blocks | Set Compatible Block Params...",
                                   "File | Options..."};
    for (const char* dialog : dialogs) {
        // A flat stretch away from both clicks, set again for every dialog so that no round
        // depends on the one before.
        Wave().SelStart = 2000;
        Wave().SelEnd = 2100;
        Wave().UndoList.clear();
        // Assigned, not appended: answers that a dialog did not use must not pile up for the next
        // one.
        ui.FileNames = {dir / "a.wav"}; // the file Replace From File reads
        ui.Answers = {Answer::Yes};     // its overwrite question
        Define(7, {dialog, "Edit | Silence"});
        editor.RunMacro(7);
        EXPECT_TRUE(Prog.DialogCancelled) << dialog;
        // The flat line is 100; a silence that had run would have made it 0.
        EXPECT_EQ(Left(2050), 100) << dialog << ": the macro went on";
    }
    // The editor keeps a plain pointer and outlives this local window, so it has to be cleared
    // before the test returns.
    editor.Window = nullptr;
}

TEST_F(Macros, KeysAndButtonsRunOnlyDefinedMacrosAndNotWhileRecording) {
    Define(6, {"Edit | Silence"}, "Hush");
    editor.SetMacroButtonHints();
    EXPECT_EQ(editor.MacroHints[5], "Hush");
    EXPECT_EQ(editor.MacroHints[6], "Execute Macro 7");
    editor.UpdateCommandState();
    // Looks the buttons up by their macro number, so the test does not depend on their place in
    // the table.
    size_t button6 = 0, button7 = 0;
    for (size_t b = 0; b < ButtonTable().size(); ++b) {
        if (ButtonTable()[b].Macro == 6) button6 = b;
        if (ButtonTable()[b].Macro == 7) button7 = b;
    }
    EXPECT_TRUE(editor.ButtonEnabled(button6));
    EXPECT_FALSE(editor.ButtonEnabled(button7));
    // True says that the key was handled, not that anything ran.
    EXPECT_TRUE(editor.FormKeyDown(FunctionKey(7))) << "an empty slot's key is still taken";
    EXPECT_TRUE(Wave().UndoList.empty());
    editor.Recording = true;
    // While recording the key is taken as well, but the defined macro does not start; the empty
    // undo list shows it.
    EXPECT_TRUE(editor.FormKeyDown(FunctionKey(6)));
    EXPECT_TRUE(Wave().UndoList.empty());
    editor.Recording = false;
    // With recording over the button runs the same macro, so it was only the flag that held it
    // back.
    editor.RunButton(button6);
    EXPECT_EQ(Wave().UndoList.size(), 1u);
}

TEST_F(Macros, MacrosSurviveARestart) {
    Define(2, {"Edit | Undo", "[Refresh Display]"}, "Back");
    Define(11, {"Declicking | Find All Clicks [Mild LP Clicks (1)]"});
    ASSERT_TRUE(editor.WriteMacros());
    EXPECT_GT(editor.HintChanges, 0);

    // A second editor stands for the next program start: its FormCreate reads the macros back from
    // the same settings folder.
    MacroEditor restarted;
    restarted.FormCreate({});
    // Slots 1 and 10 hold macros 2 and 11. The assert comes first because the lines below look
    // inside both.
    ASSERT_TRUE(restarted.Macros[1] && restarted.Macros[10]);
    EXPECT_EQ(restarted.Macros[1]->Name, "Back");
    EXPECT_EQ(restarted.Macros[1]->Steps, editor.Macros[1]->Steps);
    EXPECT_EQ(restarted.Macros[10]->Steps, editor.Macros[10]->Steps);
    EXPECT_EQ(restarted.MacroHints[1], "Back");
    EXPECT_EQ(restarted.MacroHints[10], "Macro 11");

    // A slot emptied and written again leaves no key of it behind.
    restarted.Macros[1].reset();
    ASSERT_TRUE(restarted.WriteMacros());
    // Reads the stored settings afresh, so the checks see what was written and not what the editor
    // holds in memory.
    const IniFile ini = OpenSettings();
    EXPECT_FALSE(ini.Value("Macros", "macro2.nm"));
    EXPECT_FALSE(ini.Value("Macros", "macro2.1"));
    // Emptying one slot must not take the other macros with it when the section is replaced.
    EXPECT_TRUE(ini.Value("Macros", "macro11.1"));
}

} // namespace
} // namespace vornel
