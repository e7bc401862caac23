// The enabled state of every menu entry and button against the enabling
// table, written out here row by row as the users' documentation gives it,
// over many combinations of the state flags; then the same on a real editor,
// where a command that is not built yet stays disabled.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "core/Globals.h"
#include "shell/CommandState.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using Rule = std::function<bool(const CommandFlags&)>;

// Ties one condition to the captions and buttons it governs. A caption may stand in a single row,
// since RowsByEntry reports a second occurrence; an empty Buttons list means that no toolbar
// button is named for the rule.
struct Row {
    Rule Condition;
    std::vector<std::string> Entries; // captions without "&"
    std::vector<std::string> Buttons; // buttons named in the row
};

// The static vector is built on the first call and lives until the program ends, so the row
// pointers handed out by RowsByEntry and kept in buttonRows stay valid. The conditions read the
// flags directly and do not call Holds, so an error in Holds cannot repeat itself on the expected
// side.
const std::vector<Row>& EnablingTable() {
    static const std::vector<Row> rows = {
        {[](const CommandFlags& f) { return !f.Recording; }, {"Open WAV File..."}, {"OpenBtn"}},
        {[](const CommandFlags& f) { return f.Undo; }, {"Save", "Undo"}, {"SaveBtn", "undobtn"}},
        {[](const CommandFlags& f) { return f.Redo; }, {"Redo"}, {"redobtn"}},
        {[](const CommandFlags& f) { return f.Document; },
         {"Save As...",
          "Truncate Extra Data",
          "Play Left Channel",
          "Play Right Channel",
          "Load Markers from File...",
          "Edit Left",
          "Edit Right",
          "Redraw Wave Mode",
          "Smooth Edges After Copying",
          "Standard Detail Scale",
          "Select Displayed Samples",
          "Select Entire File",
          "Zoom In",
          "Zoom Out",
          "Entire File",
          "Maximise Amplitude",
          "Ignore Left in Maximise",
          "Ignore Right in Maximise",
          "Reset Vertical Adjusters",
          "Show Peaks", // the peak overview's switch, beside the view commands
          "Beginning of File",
          "End of File",
          "Next Page",
          "Previous Page",
          "Next Fragment",
          "Previous Fragment",
          "Goto Position...",
          "Mark Region...",
          "Set Declick Parameters...",
          "Load Clicks from File...",
          "Write Cue Sheet...",
          "Read Cue Sheet...",
          "Split Tracks...",
          "Find Track Gaps..."},
         {"redrawbtn", "zoominbtn", "zoomoutbtn", "markrgnbtn", "clickparambtn", "QuickHorzBtn",
          "EntireFileBtn", "MaxAmplitudeBtn", "SelectDispBtn", "BeginFileBtn", "PrevPageBtn", "PrevFragBtn",
          "NextFragBtn", "NextPageBtn", "EndFileBtn"}},
        {[](const CommandFlags& f) { return f.Selection; },
         {"Save Selected Samples...",
          "Interpolate Left",
          "Interpolate Right",
          "Interpolate Both",
          "Bezier Interpolate Left",
          "Bezier Interpolate Right",
          "Bezier Interpolate Both",
          "AR Interpolate Left",
          "AR Interpolate Right",
          "AR Interpolate Both",
          "Silence",
          "Copy Preceding Block (Left)",
          "Copy Preceding Block (Right)",
          "Copy Left to Right",
          "Copy Right to Left",
          "Mark Selection for Deletion",
          "Fade In",
          "Fade Out",
          "Smooth Abrasion",
          "Find Compatible Block",
          "Selected Samples",
          "Start of Selection",
          "End of Selection",
          "Remember Selection",
          "Selection Details...",
          "Find All Clicks",
          "Declick Preview",
          "Normalise (With Undo)",
          "Compress (With Undo)",
          "Compress Preview",
          "Equalise (With Undo)",
          "Equalise Preview",
          "Setup Overlay Block"},
         {"linearleftbtn", "linearrightbtn", "bezierleftbtn", "bezierrightbtn", "findblockbtn", "rememberbtn",
          "findclicksbtn", "clickpreviewbtn", "setovlbtn", "ShowSelBtn", "startselbtn", "endselbtn"}},
        {[](const CommandFlags& f) { return f.Selection && !f.Undo; },
         {"Replace From File...", "Find and Remove All Clicks", "Normalise (Direct Overwrite)",
          "Compress (Direct Overwrite)", "Equalise (Direct Overwrite)"},
         {}},
        {[](const CommandFlags& f) { return f.Selection && f.PlayDevice; },
         {"Output (Play) Selection", "Play Selection With Context", "Play Context Around Selection"},
         {"playcontextbtn", "PlaySelectionBtn"}},
        {[](const CommandFlags& f) { return f.RecordDevice && !f.Recording; },
         {"Input (Record) New WAV File"},
         {"recordbtn"}},
        {[](const CommandFlags& f) { return f.Playing || f.Recording; },
         {"Kill (Stop) Output"},
         {"StopPlayBtn"}},
        {[](const CommandFlags& f) { return f.StartMark; },
         {"Add Silence Insertion Mark", "Add Cue Point..."},
         {"addcuebtn"}},
        {[](const CommandFlags& f) { return f.Markers; },
         {"Goto First Marker", "Goto Next Marker", "Clear All Markers", "Save Markers in File..."},
         {"clearmkrbtn"}},
        {[](const CommandFlags& f) { return f.Markers && f.Selection; }, {"Clear Markers in Selection"}, {}},
        {[](const CommandFlags& f) { return f.Deletions && f.Selection; }, {"Clear Deletion Mark(s)"}, {}},
        {[](const CommandFlags& f) { return f.Insertions && f.Selection; },
         {"Remove Silence Insertion Mark(s)"},
         {}},
        {[](const CommandFlags& f) { return f.Deletions || f.Insertions; },
         {"Execute Deletions/Insertions"},
         {}},
        {[](const CommandFlags& f) { return f.Compatible; },
         {"Reset Compatible Block", "Copy Compatible Block (Left)", "Copy Compatible Block (Right)"},
         {}},
        {[](const CommandFlags& f) { return f.Clicks; },
         {"Clear Stored Clicks", "Goto Next Click", "Goto Previous Click", "Goto Specific Click...",
          "Remove All Clicks", "Save Clicks in File..."},
         {"nextclickbtn", "prevclickbtn", "remallclksbtn"}},
        {[](const CommandFlags& f) { return f.CurrentClick; }, {"Remove Current Click"}, {"remclickbtn"}},
        {[](const CommandFlags& f) { return f.Views; },
         {"Previous View", "Next View"},
         {"prevviewbtn", "nextviewbtn"}},
        {[](const CommandFlags& f) { return f.Remembered; }, {"Reinstate Selection"}, {"reinstatebtn"}},
        {[](const CommandFlags& f) { return f.Overlay; },
         {"Discard Overlay Block", "Back by Block Width", "Forward by Block Width", "Back One Sample",
          "Forward One Sample", "Copy Overlay (Left)", "Copy Overlay (Right)", "Reselect Original Block"},
         {"delovlbtn", "back1btn", "fwd1btn", "reselovlbtn"}},
        {[](const CommandFlags& f) { return f.Cues && f.Selection; }, {"Delete Cue Point(s)"}, {"delcuebtn"}},
        {[](const CommandFlags& f) { return f.Cues; }, {"Goto Cue Point..."}, {"gotocuebtn"}},
        {[](const CommandFlags&) { return true; },
         {"Set Compatible Block Params...", "Use Frames in Times"},
         {}},
    };
    return rows;
}

// These captions stand outside the table and must carry When::Untouched. On a real editor they are
// expected to be enabled as soon as they have a handler, whatever the flags say.
const std::set<std::string> NotTouched = {"Options...", "Macros...", "Exit", "Contents", "About..."};

// The flags as the refresh derives them: without a document only the
// program's activity and devices can be set.
CommandFlags RandomFlags(std::mt19937& rng) {
    // Every flag is drawn from the one generator passed in, so adding, removing or reordering a
    // draw changes all the combinations that follow it.
    std::bernoulli_distribution coin(0.5);
    CommandFlags f;
    f.Playing = coin(rng);
    // Two tosses make recording true in one of four cases. It is kept the rarer state because it
    // takes the document away, and with it most of the rows worth testing.
    f.Recording = coin(rng) && coin(rng);
    f.PlayDevice = coin(rng);
    f.RecordDevice = coin(rng);
    for (bool& m : f.Macros) m = coin(rng);
    // Either toss is enough, which gives three in four; after the recording rule on the next line,
    // 3/4 of 3/4 remain, so about 9 in 16 combinations have a document.
    f.Document = coin(rng) || coin(rng);
    if (f.Recording) f.Document = false;
    // Leaving here keeps every document flag at its default, so no combination claims a selection
    // or an undo step without a file.
    if (!f.Document) return f;
    f.Selection = coin(rng);
    // A selection implies its start mark, while a start mark may also stand alone. That lone mark
    // is the case that separates the cue and silence commands from those needing a full selection.
    f.StartMark = f.Selection || coin(rng);
    f.Undo = coin(rng);
    // Unsaved goes along with Undo here; no row reads it, as Save is tied to Undo in the table.
    f.Unsaved = f.Undo;
    f.Redo = coin(rng);
    f.Compatible = coin(rng);
    f.Clicks = coin(rng);
    // A current click exists only among stored clicks, so this flag cannot be true while Clicks is
    // false.
    f.CurrentClick = f.Clicks && coin(rng);
    f.Remembered = coin(rng);
    f.Cues = coin(rng);
    f.Markers = coin(rng);
    f.Views = coin(rng);
    f.Deletions = coin(rng);
    f.Insertions = coin(rng);
    f.Overlay = coin(rng);
    return f;
}

// The row's condition for every entry the table names, by caption.
std::map<std::string, const Row*> RowsByEntry() {
    // The key is the bare caption without its menu, so a caption used in two menus would share one
    // row. When emplace meets a caption again it keeps the first row, and the failed expectation
    // names the caption.
    std::map<std::string, const Row*> rows;
    for (const Row& row : EnablingTable())
        for (const std::string& entry : row.Entries) EXPECT_TRUE(rows.emplace(entry, &row).second) << entry;
    return rows;
}

// Checks the table and the menu against each other in both directions, so that the later tests can
// look up any ruled caption without missing it.
TEST(CommandTable, EveryEntryIsInExactlyOneRowOrLeftAlone) {
    const auto rows = RowsByEntry();
    std::set<std::string> seen;
    // The walk passes over separators, and i is the index into MenuTable, not a running number of
    // the commands.
    ForEachMenuCommand([&](const std::string&, size_t i) {
        const std::string caption = StripAmpersands(MenuTable()[i].Caption);
        seen.insert(caption);
        if (NotTouched.count(caption))
            EXPECT_EQ(MenuTable()[i].Enabled, When::Untouched) << caption;
        else
            EXPECT_TRUE(rows.count(caption)) << caption << " is in no row";
    });
    // The reverse direction catches a misspelt caption in a row; without it such a row would
    // simply never be compared with anything.
    for (const auto& [entry, row] : rows) EXPECT_TRUE(seen.count(entry)) << entry << " is no menu entry";
}

TEST(CommandTable, EveryEntryAndButtonFollowsItsRowForAnyFlags) {
    const auto rows = RowsByEntry();
    std::map<std::string, const Row*> buttonRows;
    for (const Row& row : EnablingTable())
        for (const std::string& b : row.Buttons) buttonRows[b] = &row;
    // The fixed seed repeats the same 3000 combinations on each run with the same standard
    // library, so the trial number in a failure message leads back to the same flags.
    std::mt19937 rng(18);
    for (int trial = 0; trial < 3000; ++trial) {
        const CommandFlags f = RandomFlags(rng);
        for (const MenuEntry& e : MenuTable()) {
            // Separators have no rule, and untouched entries stand in no row, so both must be
            // passed over before the lookup.
            if (e.Separator() || e.Enabled == When::Untouched) continue;
            const std::string caption = StripAmpersands(e.Caption);
            ASSERT_TRUE(rows.count(caption)) << caption;
            // An assertion stops at the first mismatch; with an expectation, one wrong rule could
            // report itself in thousands of trials. The lookup with at() cannot throw, since the
            // line before has proved the caption present.
            ASSERT_EQ(Holds(e.Enabled, f), rows.at(caption)->Condition(f))
                << caption << " in trial " << trial;
        }
        for (const ButtonEntry& b : ButtonTable()) {
            // Macro buttons have no row. Their number counts from 1 while the flags count from 0,
            // so the button with Macro 3 depends on Macros[2], and recording disables it even when
            // that macro is defined.
            if (b.Macro) {
                ASSERT_EQ(Holds(When::Macro, f, b.Macro), f.Macros[b.Macro - 1] && !f.Recording) << b.Name;
                continue;
            }
            // A button follows its command, and so the row that names it, unless the row gives it a rule of
            // its own.
            const std::optional<size_t> command = FindMenuCommand(b.Command);
            // The lookup result is dereferenced below, so a path that resolves to nothing has to
            // end the test here.
            ASSERT_TRUE(command) << b.Name;
            ASSERT_TRUE(buttonRows.count(b.Name)) << b.Name << " is in no row";
            const Row* row = buttonRows.at(b.Name);
            // On a button, Untouched means that it takes over the rule of its command; on a menu
            // entry the same value means that no rule applies.
            const bool enabled =
                b.Enabled == When::Untouched ? Holds(MenuTable()[*command].Enabled, f) : Holds(b.Enabled, f);
            ASSERT_EQ(enabled, row->Condition(f)) << b.Name << " in trial " << trial;
        }
    }
}

// A real editor after the refresh: built commands follow their rows, the
// others stay disabled whatever the flags; the buttons follow their commands.
class CommandTableOnFile : public ::testing::Test {
protected:
    // The ramp of 3000 samples leaves room for the positions the session uses, the highest being
    // 200. If opening fails, the fatal assertion keeps the test body from running, so the body may
    // dereference CurrentWave unchecked.
    void SetUp() override {
        test::WriteWav(dir / "a.wav", test::Ramp(3000));
        ASSERT_TRUE(editor.OpenWaveFile(dir / "a.wav"));
    }
    // Prog is global and outlives the fixture, so it is put back to its initial state for the next
    // test. This runs while the editor member still exists.
    void TearDown() override { Prog = ProgramState(); }
    void ExpectAllFollowTheTable(const char* state) {
        // The refresh has to come first, because ItemEnabled and ButtonEnabled report the stored
        // state, while the flags below are computed afresh from the same editor.
        editor.UpdateCommandState();
        const CommandFlags f = ComputeFlags(editor);
        const auto rows = RowsByEntry();
        for (size_t i = 0; i < MenuTable().size(); ++i) {
            const MenuEntry& e = MenuTable()[i];
            if (e.Separator()) continue;
            const std::string caption = StripAmpersands(e.Caption);
            const bool built = e.Run != nullptr;
            // The order of the tests matters: an untouched caption is in no row, so at() would
            // throw for it if it were asked first. An entry without a handler is expected to be
            // disabled before either is looked at.
            const bool expected = built && (NotTouched.count(caption) || rows.at(caption)->Condition(f));
            EXPECT_EQ(editor.ItemEnabled(i), expected) << caption << " (" << state << ")";
        }
        for (size_t b = 0; b < ButtonTable().size(); ++b) {
            const ButtonEntry& button = ButtonTable()[b];
            // Macro buttons run no menu command, so there is no path to resolve; their state on an
            // editor is checked in the test without a document.
            if (button.Macro) continue;
            const size_t command = *FindMenuCommand(button.Command);
            // A button with a rule of its own still needs a handler behind its command. One
            // without such a rule is compared with the state of its menu entry, which the loop
            // above has already checked.
            const bool expected = button.Enabled == When::Untouched
                                      ? editor.ItemEnabled(command)
                                      : MenuTable()[command].Run != nullptr && Holds(button.Enabled, f);
            EXPECT_EQ(editor.ButtonEnabled(b), expected) << button.Name << " (" << state << ")";
        }
    }

    // Members are destroyed in reverse order, so the editor goes first, while the directory with
    // its file and the scripted services still exist.
    test::ScriptedServices ui;
    test::TempDir dir;
    Editor editor;
};

TEST_F(CommandTableOnFile, BuiltCommandsFollowTheTableThroughAnEditingSession) {
    // The reference is used through the whole session, so no step may close the file or open
    // another one. The steps build on each other: what one sets is still there for the next unless
    // an undo takes it back.
    WaveFile& w = *editor.CurrentWave;
    ExpectAllFollowTheTable("opened");
    // With the end still unset this is a start mark and no selection, so the rows for StartMark
    // and Selection must give different answers.
    w.SelStart = 100;
    ExpectAllFollowTheTable("start mark only");
    w.SelEnd = 200;
    ExpectAllFollowTheTable("selection");
    // The added line becomes an undoable edit once its group is closed, which turns off the rows
    // that demand a selection without an undo step.
    ASSERT_TRUE(w.Overlays.AddLine(100, 200, 0, 0, 0));
    w.CloseUndoGroup(1);
    ExpectAllFollowTheTable("one edit");
    editor.Undo1Click();
    ExpectAllFollowTheTable("undone");
    // The fields are filled directly instead of through commands, so the rows can be checked even
    // where the command that would fill them has no handler yet.
    w.CompatStart = 10, w.CompatEnd = 110;
    w.OverlayActive = true;
    w.Cues.push_back({50});
    editor.Markers.push_back(150);
    w.Deletions.push_back({10, 20});
    w.ViewCount = 2;
    w.SavedSelStart = 5;
    ExpectAllFollowTheTable("lists filled");
    editor.HavePlayDevice = editor.HaveRecordDevice = true;
    ExpectAllFollowTheTable("devices");
    // Recording comes last because it ends the document commands although the file stays open; any
    // state compared after it would no longer exercise those rows.
    editor.Recording = true;
    ExpectAllFollowTheTable("recording");
}

TEST(CommandTableNoDocument, OnlyTheDocumentFreeCommandsAndDefinedMacrosAreEnabled) {
    Editor editor;
    editor.HaveRecordDevice = true;
    // Index 3 is macro number 4, the one macro button expected to be on below.
    editor.Macros[3] = MacroDefinition{"", {"File | Save"}};
    editor.UpdateCommandState();
    // The paths come from the editor's stored state and are compared as a whole set, so one
    // command too many fails just as one too few does.
    std::set<std::string> enabled;
    ForEachMenuCommand([&](const std::string& path, size_t i) {
        if (editor.ItemEnabled(i)) enabled.insert(path);
    });
    std::set<std::string> expected = {"File | Open WAV File...",
                                      "Blocks | Set Compatible Block Params...",
                                      "View | Use Frames in Times",
                                      "File | Options...",
                                      "File | Macros...",
                                      "File | Exit",
                                      "Help | Contents",
                                      "Help | About..."};
    // With a record device present the rule for recording holds even without a document, so the
    // handler alone decides whether the path is expected.
    if (MenuTable()[*FindMenuCommand("File | Input (Record) New WAV File")].Run)
        expected.insert("File | Input (Record) New WAV File");
    EXPECT_EQ(enabled, expected);
    for (size_t b = 0; b < ButtonTable().size(); ++b) {
        const ButtonEntry& button = ButtonTable()[b];
        // The record button is expected exactly when its path was added above, which keeps button
        // and menu entry in step. Every other plain button except OpenBtn must be off.
        const bool expectedOn = button.Macro ? button.Macro == 4
                                             : std::string(button.Name) == "OpenBtn" ||
                                                   (std::string(button.Name) == "recordbtn" &&
                                                    expected.count("File | Input (Record) New WAV File"));
        EXPECT_EQ(editor.ButtonEnabled(b), expectedOn) << button.Name;
    }
}

} // namespace
} // namespace vornel
