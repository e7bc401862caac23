// The command table: menu order, paths, lookup and the enabling rules.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/Globals.h"
#include "shell/CommandState.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// Returns the first entry with this name. An unknown name marks the test as failed but does not
// stop it; the 0 returned then only gives the caller a valid index to go on with.
size_t IndexOf(const std::string& name) {
    for (size_t i = 0; i < MenuTable().size(); ++i)
        if (name == MenuTable()[i].Name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

// Lists, in menu order, the paths whose rule holds for the given flags. It reads the table alone,
// so a command without a handler is listed too, and untouched entries are left out before Holds is
// asked.
std::vector<std::string> PathsWhere(const CommandFlags& flags) {
    std::vector<std::string> paths;
    ForEachMenuCommand([&](const std::string& path, size_t i) {
        const When when = MenuTable()[i].Enabled;
        if (when != When::Untouched && Holds(when, flags)) paths.push_back(path);
    });
    return paths;
}

TEST(Commands, TenMenusInOrderWithTheirEntryCounts) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"&File", 20},     {"&Edit", 31},       {"&Markers", 7},        {"&Blocks", 23},    {"&View", 18},
        {"&Position", 17}, {"&Declicking", 18}, {"&Other Effects", 12}, {"&Cue Points", 9}, {"&Help", 3}};
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(MenuCaptions().size(), expected.size());
    std::map<std::string, int> counts;
    std::string previous;
    std::vector<std::string> order;
    for (const MenuEntry& e : MenuTable()) {
        ++counts[e.Menu];
        // A caption is noted each time the menu changes, so a menu split into two parts would
        // appear twice and shift the rest: entries of File, Edit and File again give three items
        // and fail the comparison of the order.
        if (e.Menu != previous) order.push_back(previous = e.Menu);
    }
    for (size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(MenuCaptions()[m], expected[m].first);
        EXPECT_EQ(order[m], expected[m].first) << "menus are contiguous and in order";
        EXPECT_EQ(counts[expected[m].first], expected[m].second) << expected[m].first;
    }
    // The counts include separators, and both constants have to move with the table: one more File
    // entry means raising FileFixedEntries as well as the 20 above.
    EXPECT_EQ(counts["&File"], FileFixedEntries);
    EXPECT_EQ(counts["&View"], ViewFixedEntries);
}

TEST(Commands, SeparatorsStandWhereTheMenusHaveThem) {
    // Each entry becomes one character, x for a command and a dash for a separator. The 20
    // characters hold 15 commands, and the dash at the end is the separator that closes the fixed
    // part of the menu.
    std::string file;
    for (const MenuEntry& e : MenuTable())
        if (std::string(e.Menu) == "&File") file += e.Separator() ? "-" : "x";
    EXPECT_EQ(file, "xxxx-x-xxxxxxx-xx-x-");
    // The names are written out here, so the string shows the order of the two commands as well as
    // the place of the separator.
    std::string help;
    for (const MenuEntry& e : MenuTable())
        if (std::string(e.Menu) == "&Help") help += e.Separator() ? "-" : e.Name;
    EXPECT_EQ(help, "Contents1-About1");
}

TEST(Commands, NamesAreUniqueAndShortcutsInTheSettingsForm) {
    std::set<std::string> names;
    // Unique names are what makes IndexOf dependable, since it stops at the first match.
    // Separators are not looked up by name and are passed over.
    for (const MenuEntry& e : MenuTable())
        if (!e.Separator()) {
            EXPECT_TRUE(names.insert(e.Name).second) << e.Name;
        }
    // The samples fix the spelling of the keys: Shift stands before Ctrl, and the key itself comes
    // last.
    const std::vector<std::pair<std::string, std::string>> shortcuts = {{"Open1", "Ctrl+O"},
                                                                        {"Exit1", "Alt+F4"},
                                                                        {"Undo1", "Ctrl+Del"},
                                                                        {"Redo1", "Ctrl+Ins"},
                                                                        {"RemoveAllClicks1", "Shift+Ctrl+X"},
                                                                        {"NextPage1", "PgDn"},
                                                                        {"PreviousFragment1", "Left"},
                                                                        {"BackOneSample", "Shift+Ctrl+Left"},
                                                                        {"SaveAs1", ""}};
    for (const auto& [name, keys] : shortcuts) EXPECT_EQ(MenuTable()[IndexOf(name)].Shortcut, keys) << name;
}

TEST(Commands, CheckItemsAndTheirStartStates) {
    // None marks an entry that is no check item at all, which is different from a check item that
    // starts Off; Open1 stands for the first kind.
    const std::vector<std::pair<std::string, Check>> checks = {
        {"PlayLeft", Check::On},        {"PlayRight", Check::On},   {"EditLeft", Check::On},
        {"EditRight", Check::On},       {"SmoothEdges", Check::On}, {"FrameOpt", Check::Off},
        {"RedrawWaveMode", Check::Off}, {"IgnoreLeft", Check::Off}, {"Open1", Check::None}};
    for (const auto& [name, check] : checks) EXPECT_EQ(MenuTable()[IndexOf(name)].Checks, check) << name;
}

TEST(Commands, WalkGivesEveryCommandPathInMenuOrder) {
    std::vector<std::string> paths;
    ForEachMenuCommand([&](const std::string& path, size_t) { paths.push_back(path); });
    size_t separators = 0;
    // Separator() yields a bool, so each separator adds 1 and each command 0.
    for (const MenuEntry& e : MenuTable()) separators += e.Separator();
    ASSERT_EQ(paths.size(), MenuTable().size() - separators);
    EXPECT_EQ(paths.front(), "File | Open WAV File...");
    // The File menu has 15 commands among its 20 entries, so they take the indexes 0 to 14 and the
    // Edit menu starts at 15.
    EXPECT_EQ(paths[14], "File | Exit");
    EXPECT_EQ(paths[15], "Edit | Undo") << "the walk passes the recent-file place of the File menu";
    EXPECT_EQ(paths.back(), "Help | About...");
    // Both halves of a path, menu and caption, must be free of ampersands, because FindMenuCommand
    // does not accept a path that still has them.
    for (const std::string& path : paths) EXPECT_EQ(path.find('&'), std::string::npos) << path;
    EXPECT_NE(std::find(paths.begin(), paths.end(), "View | Next View"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Other Effects | Compress Preview"), paths.end());
}

TEST(Commands, FindMenuCommandResolvesPaths) {
    // The lookup returns an optional, and an empty one equals no index, so a path that is not
    // found fails these comparisons by itself.
    EXPECT_EQ(FindMenuCommand("File | Options..."), IndexOf("Options2"));
    EXPECT_EQ(FindMenuCommand("Declicking | Find All Clicks"), IndexOf("FindAllClicks1"));
    EXPECT_EQ(FindMenuCommand("Cue Points | Delete Cue Point(s)"), IndexOf("RemoveDAOCuePoints1"));
    // A path must match exactly to be found: an unknown entry, an unknown menu, a bar without its
    // spaces, a kept ampersand and the dash of a separator each give an empty result.
    for (const char* path : {"File | Nothing", "Nowhere | Exit", "File|Exit", "&File | Exit", "File | -", ""})
        EXPECT_FALSE(FindMenuCommand(path)) << path;
}

TEST(Commands, FindMenuCommandTakesTheLastOfSeveralMatches) {
    // Without ampersands, the captions at 0 and 2 both read Do It, and the later one wins, giving
    // 2. The separator between them counts in the index. The entry at 3 has the same caption in
    // another menu, so the menu part must be compared too.
    const MenuEntry entries[] = {{"&Tools", "A1", "Do &It", "", Check::None, When::Always, nullptr},
                                 {"&Tools", "", "-", "", Check::None, When::Untouched, nullptr},
                                 {"&Tools", "A2", "&Do It", "", Check::None, When::Always, nullptr},
                                 {"&Other", "A3", "Do It", "", Check::None, When::Always, nullptr}};
    EXPECT_EQ(FindMenuCommand("Tools | Do It", entries), 2u);
    EXPECT_EQ(FindMenuCommand("Other | Do It", entries), 3u);
}

TEST(Commands, StripAmpersandsRemovesEveryAmpersand) {
    EXPECT_EQ(StripAmpersands("&Other &Effects"), "Other Effects");
    // A doubled ampersand is not kept as one literal character; all three go and the letter
    // remains.
    EXPECT_EQ(StripAmpersands("&&A&"), "A");
    EXPECT_EQ(StripAmpersands("Save As..."), "Save As...");
}

TEST(Commands, ButtonsRunTheirCommandsAndDifferInPicture) {
    // The Row of a button is 1 or 2 and is used directly as the index, so the counter at 0 is just
    // there to avoid a shift.
    int rows[3] = {};
    std::set<std::string> names, pictures;
    for (const ButtonEntry& b : ButtonTable()) {
        ++rows[b.Row];
        EXPECT_TRUE(names.insert(b.Name).second) << b.Name;
        EXPECT_TRUE(pictures.insert(b.Picture).second) << b.Name;
        if (b.Macro)
            EXPECT_EQ(std::string(b.Hint), "Execute Macro " + std::to_string(b.Macro));
        else
            EXPECT_TRUE(FindMenuCommand(b.Command)) << b.Name << " runs " << b.Command;
    }
    EXPECT_EQ(rows[1], 31);
    EXPECT_EQ(rows[2], 31);
    EXPECT_EQ(std::string(ButtonTable().front().Name), "OpenBtn");
    // The first row fills the indexes 0 to 30, so 31 is the first button of the second row. The
    // table must therefore list row 1 completely before row 2.
    EXPECT_EQ(std::string(ButtonTable()[31].Name), "PlaySelectionBtn");
}

TEST(CommandState, WithoutDocumentOnlyTheDocumentFreeCommandsHold) {
    CommandFlags none;
    EXPECT_EQ(PathsWhere(none),
              (std::vector<std::string>{"File | Open WAV File...", "Blocks | Set Compatible Block Params...",
                                        "View | Use Frames in Times"}));
    CommandFlags device;
    device.RecordDevice = true;
    // The fourth path is the record command, which needs a device but no document; the other three
    // are those listed above.
    EXPECT_EQ(PathsWhere(device).size(), 4u);
    EXPECT_TRUE(Holds(When::RecordDevice, device));
    std::vector<std::string> untouched;
    ForEachMenuCommand([&](const std::string& path, size_t i) {
        if (MenuTable()[i].Enabled == When::Untouched) untouched.push_back(path);
    });
    EXPECT_EQ(untouched, (std::vector<std::string>{"File | Options...", "File | Macros...", "File | Exit",
                                                   "Help | Contents", "Help | About..."}));
}

TEST(CommandState, ConditionsCombineTheFlags) {
    struct Case {
        When when;
        CommandFlags flags;
        bool holds;
    };
    // Builds one set of flags by letting the given lambda switch on what the case needs, so each
    // case shows just the flags that differ from the default.
    auto flags = [](auto set) {
        CommandFlags f;
        set(f);
        return f;
    };
    // Where a rule joins two flags, a case leaves one of them out or adds the one that forbids the
    // command; where either flag is enough, it is tried alone.
    const Case cases[] = {
        {When::SelectionNoUndo, flags([](auto& f) { f.Selection = true; }), true},
        {When::SelectionNoUndo, flags([](auto& f) { f.Selection = f.Undo = true; }), false},
        {When::SelectionPlayDevice, flags([](auto& f) { f.Selection = true; }), false},
        {When::SelectionPlayDevice, flags([](auto& f) { f.Selection = f.PlayDevice = true; }), true},
        {When::RecordDevice, flags([](auto& f) { f.RecordDevice = f.Recording = true; }), false},
        {When::PlayingOrRecording, flags([](auto& f) { f.Playing = true; }), true},
        {When::PlayingOrRecording, flags([](auto& f) { f.Recording = true; }), true},
        {When::NotRecording, flags([](auto& f) { f.Recording = true; }), false},
        {When::MarkersSelection, flags([](auto& f) { f.Markers = true; }), false},
        {When::DeletionsOrInsertions, flags([](auto& f) { f.Insertions = true; }), true},
        {When::InsertionsSelection, flags([](auto& f) { f.Insertions = true; }), false},
        {When::CuesSelection, flags([](auto& f) { f.Cues = f.Selection = true; }), true},
        {When::Save, flags([](auto& f) { f.Undo = true; }), true},
    };
    // The number of the condition is printed on failure, since a scoped enumeration cannot be
    // written to the stream without a cast.
    for (const Case& c : cases) EXPECT_EQ(Holds(c.when, c.flags), c.holds) << static_cast<int>(c.when);
    CommandFlags macro;
    // Macro numbers count from 1, so index 2 is macro 3, and asking for number 2 reads the unset
    // flag at index 1. Recording then turns off even the defined macro.
    macro.Macros[2] = true;
    EXPECT_TRUE(Holds(When::Macro, macro, 3));
    EXPECT_FALSE(Holds(When::Macro, macro, 2));
    macro.Recording = true;
    EXPECT_FALSE(Holds(When::Macro, macro, 3));
}

class CommandStateOnFile : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteWav(dir / "a.wav", test::Ramp(1000));
        ASSERT_TRUE(editor.OpenWaveFile(dir / "a.wav"));
    }
    void TearDown() override { Prog = ProgramState(); }
    // Applies the rule of the entry to flags computed at this moment. It needs no refresh and
    // ignores whether a handler exists, unlike ItemEnabled, which reports the state stored in the
    // editor.
    bool HoldsFor(const std::string& name) {
        return Holds(MenuTable()[IndexOf(name)].Enabled, ComputeFlags(editor));
    }

    test::ScriptedServices ui;
    test::TempDir dir;
    Editor editor;
};

TEST_F(CommandStateOnFile, OneEditEnablesSaveAndUndoAndEndsTheDirectOverwrites) {
    WaveFile& w = *editor.CurrentWave;
    w.SelStart = 10;
    w.SelEnd = 20;
    // Without this refresh the next line would read a stored state from before the selection was
    // made.
    editor.UpdateCommandState();
    EXPECT_FALSE(editor.ItemEnabled(IndexOf("Save1")));
    for (const char* name : {"ReplaceFromFile1", "FindandRemoveAllClicks1", "NormalizedirectOverwrite1",
                             "CompressDirectOverwrite1", "EqualiseDirectOverwrite1"})
        EXPECT_TRUE(HoldsFor(name)) << name;

    // The edit and the closing of its group are followed by a check without a refresh in between.
    // That order matters: a refresh placed before the check would hide whether the edit itself
    // enables Save.
    ASSERT_TRUE(w.Overlays.AddLine(10, 20, 0, 0, 0));
    w.CloseUndoGroup(1);
    EXPECT_TRUE(editor.ItemEnabled(IndexOf("Save1"))) << "an edit enables Save at once";
    editor.UpdateCommandState();
    EXPECT_TRUE(editor.ItemEnabled(IndexOf("Save1")));
    EXPECT_TRUE(editor.ItemEnabled(IndexOf("Undo1")));
    EXPECT_FALSE(editor.ItemEnabled(IndexOf("Redo1")));
    EXPECT_TRUE(editor.ButtonEnabled(1)) << "SaveBtn follows Save";
    for (const char* name : {"ReplaceFromFile1", "FindandRemoveAllClicks1", "NormalizedirectOverwrite1",
                             "CompressDirectOverwrite1", "EqualiseDirectOverwrite1"})
        EXPECT_FALSE(HoldsFor(name)) << name;
    // The variant with undo needs just a selection, so an existing undo step does not shut it off.
    EXPECT_TRUE(HoldsFor("Normalize1"));
}

TEST_F(CommandStateOnFile, AStartMarkWithoutEndEnablesOnlyTheMarkCommands) {
    editor.CurrentWave->SelStart = 5;
    // An end of -1 means that none is set. The start at 5 then counts as a mark, while anything
    // that works on a range stays off.
    editor.CurrentWave->SelEnd = -1;
    EXPECT_TRUE(HoldsFor("AddCue1"));
    EXPECT_TRUE(HoldsFor("InsertSilence1"));
    EXPECT_FALSE(HoldsFor("InterpLeft"));
    EXPECT_FALSE(HoldsFor("FindAllClicks1"));
}

TEST_F(CommandStateOnFile, RecordingEndsTheDocumentCommandsAndEnablesStop) {
    // The file and a full selection are in place, so what turns off below is due to recording
    // alone and not to a missing range.
    editor.CurrentWave->SelStart = 0;
    editor.CurrentWave->SelEnd = 100;
    editor.Recording = true;
    EXPECT_FALSE(HoldsFor("SaveAs1"));
    EXPECT_FALSE(HoldsFor("ZoomIn1"));
    EXPECT_FALSE(HoldsFor("Open1"));
    EXPECT_TRUE(HoldsFor("KillOutput1"));
    // The rules above were evaluated directly; the refresh now has to carry the same result into
    // the stored state of the entry.
    editor.UpdateCommandState();
    EXPECT_FALSE(editor.ItemEnabled(IndexOf("SaveAs1")));
}

TEST_F(CommandStateOnFile, DocumentListsDriveTheirCommands) {
    // Most lists are checked before and after filling, which shows that their command starts out
    // disabled and that the one change enables it.
    WaveFile& w = *editor.CurrentWave;
    EXPECT_FALSE(HoldsFor("RestoreRegion1"));
    // Position 0 is a valid start for a remembered selection, so the value for nothing remembered
    // has to be a different one.
    w.SavedSelStart = 0;
    EXPECT_TRUE(HoldsFor("RestoreRegion1"));
    EXPECT_FALSE(HoldsFor("GotoCuePoint1"));
    w.Cues.push_back({5});
    EXPECT_TRUE(HoldsFor("GotoCuePoint1"));
    EXPECT_FALSE(HoldsFor("ClearAllMarkers1"));
    editor.Markers.push_back(7);
    EXPECT_TRUE(HoldsFor("ClearAllMarkers1"));
    EXPECT_FALSE(HoldsFor("ExecuteDeletions1"));
    // One deletion is enough to execute, whereas clearing its mark asks for a selection too, and
    // none is set in this test.
    w.Deletions.push_back({1, 2});
    EXPECT_TRUE(HoldsFor("ExecuteDeletions1"));
    EXPECT_FALSE(HoldsFor("ClearDeletionMarks1")) << "needs a selection as well";
    w.ViewCount = 2;
    EXPECT_TRUE(HoldsFor("PreviousView1"));
    w.OverlayActive = true;
    EXPECT_TRUE(HoldsFor("CopyOverlayLeft"));
    // The start alone makes a compatible block count as present; its end is not set here.
    w.CompatStart = 3;
    EXPECT_TRUE(HoldsFor("ResetCompatibleBlock1"));
}

// Records which window hooks ran.
class HookEditor : public Editor {
public:
    int closes = 0;
    // Counts the call and does not pass it on to the base class, so the test can see whether the
    // Exit command reached its handler.
    void CloseWindow() override { ++closes; }
};

TEST(CommandState, ADisabledEntryIgnoresActivation) {
    HookEditor editor;
    const size_t exit = IndexOf("Exit1");
    // Exit is enabled on a new editor even before any refresh, so the first activation gets
    // through and the count becomes 1.
    editor.RunCommand(exit);
    EXPECT_EQ(editor.closes, 1);
    // The state is switched off by hand, as no flag governs Exit. RunCommand has to look at this
    // stored state itself, so the second activation leaves the count at 1.
    editor.Items[exit].Enabled = false;
    editor.RunCommand(exit);
    EXPECT_EQ(editor.closes, 1);
}

TEST(CommandState, AnEntryWithoutHandlerStaysDisabled) {
    Editor editor;
    editor.UpdateCommandState();
    // Items and MenuTable share their indexes, so each entry without a handler can be asked for
    // directly, whatever its rule would allow.
    for (size_t i = 0; i < MenuTable().size(); ++i)
        if (MenuTable()[i].Run == nullptr) {
            EXPECT_FALSE(editor.ItemEnabled(i)) << MenuTable()[i].Name;
        }
    // The counterpart to the loop: a handler together with a rule that needs no document, or with
    // no rule at all, gives an enabled entry.
    EXPECT_TRUE(editor.ItemEnabled(IndexOf("Open1")));
    EXPECT_TRUE(editor.ItemEnabled(IndexOf("Contents1")));
    EXPECT_FALSE(editor.ItemEnabled(IndexOf("SaveAs1"))) << "no document";
}

} // namespace
} // namespace vornel
