/*
 * Checks how settings text becomes a Settings object and goes back to text, along with the window
 * position, recent files and shortcuts kept beside it. The first group works mostly on IniText
 * objects in memory, reading, writing and comparing the resulting text. The second drives an
 * Editor over a real settings file, where a second editor or a reopened file shows what was
 * stored. Config, the environment, the program folder and the current directory outlive a test, so
 * whatever is changed there has to be put back.
 */
#include "shell/Setstore.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "repair/Setclick.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// No test of this program touches the user's settings: each one starts with
// its own empty settings folder.
class FreshSettingsFolder : public ::testing::EmptyTestEventListener {
    // GoogleTest sends this event before it constructs the fixture, so the folder is already there
    // when a fixture's own members, such as SettingsFile::dir, are built.
    void OnTestStart(const ::testing::TestInfo&) override {
        folder = std::make_unique<test::SettingsFolder>();
    }
    // Sent after the fixture has been destroyed, so a SettingsFolder held by the fixture ends
    // before this outer one.
    void OnTestEnd(const ::testing::TestInfo&) override { folder.reset(); }
    std::unique_ptr<test::SettingsFolder> folder;
};
// The constant exists for its initialiser, which runs during static initialisation, ahead of the
// tests. The listener list takes ownership of the new object, so nothing here deletes it. Append
// returns void, hence the comma expression that supplies true.
const bool freshSettingsFolders =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsFolder), true);

// Three fields start away from their defaults, which shows that reading assigns a default to a
// missing key instead of leaving the old value. Comparing written texts covers all the stored keys
// without needing an equality operator on Settings.
TEST(Setstore, AnEmptyFileGivesEveryDefault) {
    Settings s;
    s.fragment = 3;
    s.wavdir = "x";
    s.colours[ColAxes] = 7;
    ReadOptionsFrom(IniText(), s);
    IniText expected, got;
    WriteOptionsTo(expected, Settings());
    WriteOptionsTo(got, s);
    EXPECT_EQ(got.Text(), expected.Text());
}

// The ini starts with an unknown key and another mainback value. Neither is left in the expected
// text, so both sections are replaced, not merged. Colours are stored as decimal numbers:
// redrawback=65535 is 0xFFFF.
TEST(Setstore, WritesOptionsAndColoursCompleteAndInOrder) {
    IniText ini("[Options]\nstale=1\n[Colours]\nmainback=1\n");
    WriteOptionsTo(ini, Settings());
    EXPECT_EQ(ini.Text(),
              "[Options]\nwavdir=\ntmpdir=\nredrawcursor=0\npagedisplay=0\nopenselect=0\n"
              "clearmarkers=0\nmonoplayback=0\nplayendreset=0\nplayendrelease=1\nplayendwait=1\n"
              "playstopreset=1\nplaystoprelease=1\nplaystopwait=1\nshowbuttonbar=1\n"
              "vscaleadjusters=1\ntimescroller=0\ndetailscale=0\npageoverlap=1\nfragment=16\n"
              "zoomcenter=0\ninitialdisplay=0\nbeforeplay=5\nafterplay=5\nmarkeroffset=300\n"
              "recordrate=0\nrecdevno=0\nplaydevno=0\nrecplaybuffs=4\nrecplaybps=10\n"
              "safetymargin=200\naudio=portaudio\nshowpeaks=1\n\n[Colours]\nmainback=16777215\nredrawback="
              "65535\naxes=0\n"
              "normal=0\nredraw=255\nclick=32768\ncue=128\nmarker=65280\ncompat=65280\n"
              "overlay=16711680\ndeletion=255\ninsertion=16711935\nstartsel=16711680\nendsel=255\n");
}

// Each value set here differs from its default and lies in the accepted range. A key that reading
// missed would leave the default in back, and the two texts would then differ.
TEST(Setstore, ChangedValuesSurviveAWriteAndRead) {
    Settings s;
    s.wavdir = "/music";
    s.openselect = true;
    s.playstopwait = false;
    s.pageoverlap = 2.5;
    s.fragment = 40;
    s.zoomcenter = 2;
    s.recplaybuffs = 16;
    s.recplaybps = 20;
    s.markeroffset = 1234;
    s.showpeaks = false;
    s.colours[ColCue] = 0x123456;
    IniText ini;
    WriteOptionsTo(ini, s);
    Settings back;
    ReadOptionsFrom(ini, back);
    IniText a, b;
    WriteOptionsTo(a, s);
    WriteOptionsTo(b, back);
    EXPECT_EQ(a.Text(), b.Text());
}

// Numbers out of range are treated in two ways. fragment and pageoverlap move to the nearest
// limit, so fragment=500 becomes 99, while settings such as recplaybuffs and beforeplay return to
// their default. Text that is not a number gives the default.
TEST(Setstore, UnusableValuesFallBackToTheirDefaults) {
    struct Case {
        const char* line;
        const char* key;
        std::string expected; // the key's line after a write
    };
    // Some rows are accepted values that must pass unchanged, such as recplaybuffs=8 and
    // playdevno=-1. markeroffset=99999999999 does not fit in 32 bits and gives the default 300. A
    // switch takes a non-zero number as on, so openselect=7 is written back as 1.
    const Case cases[] = {
        {"fragment=abc", "fragment", "fragment=16"},
        {"fragment=0", "fragment", "fragment=1"},
        {"fragment=500", "fragment", "fragment=99"},
        {"pageoverlap=x", "pageoverlap", "pageoverlap=1"},
        {"pageoverlap=0", "pageoverlap", "pageoverlap=0.1"},
        {"pageoverlap=1e300", "pageoverlap", "pageoverlap=99"},
        {"pageoverlap=2.5", "pageoverlap", "pageoverlap=2.5"},
        {"zoomcenter=3", "zoomcenter", "zoomcenter=0"},
        {"redrawcursor=1", "redrawcursor", "redrawcursor=1"},
        {"recplaybuffs=0", "recplaybuffs", "recplaybuffs=4"},
        {"recplaybuffs=8", "recplaybuffs", "recplaybuffs=8"},
        {"recplaybps=1000000", "recplaybps", "recplaybps=10"},
        {"beforeplay=-5", "beforeplay", "beforeplay=5"},
        {"initialdisplay=99999", "initialdisplay", "initialdisplay=0"},
        {"markeroffset=99999999999", "markeroffset", "markeroffset=300"},
        {"openselect=7", "openselect", "openselect=1"},
        {"playendwait=no", "playendwait", "playendwait=1"},
        {"playdevno=-1", "playdevno", "playdevno=-1"},
    };
    for (const Case& c : cases) {
        Settings s;
        ReadOptionsFrom(IniText(std::string("[Options]\n") + c.line + "\n"), s);
        IniText out;
        WriteOptionsTo(out, s);
        // The part after the equals sign is the expected value: for fragment=16 the sign is at
        // index 8, so the text from index 9 is 16. The fallback "?" makes a key that was not
        // written differ from the expected values.
        EXPECT_EQ(out.ReadString("Options", c.key, "?"), c.expected.substr(c.expected.find('=') + 1))
            << c.line;
    }
    // A colour has 24 bits, so 16777215 is the largest and 16777216 is already refused. Refused
    // colours take their own default, and the good marker entry in the same section is still read.
    Settings s;
    ReadOptionsFrom(IniText("[Colours]\naxes=-1\ncue=16777216\nclick=abc\nmarker=42\n"), s);
    EXPECT_EQ(s.colours[ColAxes], Settings().colours[ColAxes]);
    EXPECT_EQ(s.colours[ColCue], Settings().colours[ColCue]);
    EXPECT_EQ(s.colours[ColClick], Settings().colours[ColClick]);
    EXPECT_EQ(s.colours[ColMarker], 42u);
}

// The page overlap is held to 0.1 to 99 and keeps its fraction. The fragment is held to 1 to 99
// and rounded to a whole number.
TEST(Setstore, PageStepPercentagesKeepTheirLimits) {
    EXPECT_DOUBLE_EQ(LimitPageOverlap(0), 0.1);
    EXPECT_DOUBLE_EQ(LimitPageOverlap(150), 99);
    EXPECT_DOUBLE_EQ(LimitPageOverlap(2.5), 2.5);
    // Halves go to the even neighbour: 16.5 gives 16 and 17.5 gives 18. Rounding halves upwards
    // would give 17 for the first.
    const std::pair<double, int> fragments[] = {{0, 1},     {120, 99}, {16.5, 16},
                                                {17.5, 18}, {-3, 1},   {16.6, 17}};
    for (auto [in, out] : fragments) EXPECT_EQ(LimitFragment(in), out) << in;
}

// A bad temporary directory is cleared after its message, while a bad WAV directory is reported
// but kept in the settings. A good WAV directory becomes the current directory of the process.
TEST(Setstore, FolderChecksReportAndCorrect) {
    test::ScriptedServices ui;
    test::TempDir dir;
    // Saved because the second CheckFolders call moves the whole process into the temporary
    // folder.
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    Settings s;
    s.tmpdir = dir / "gone";
    s.wavdir = dir / "nowhere";
    CheckFolders(s);
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0].Text, "Invalid Temporary Directory \"" + dir / "gone" +
                                       "\" (use the Options menu item to correct it)");
    EXPECT_EQ(ui.Messages[1].Text, "Invalid WAV File Directory \"" + dir / "nowhere" +
                                       "\" (use the Options menu item to correct it)");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(s.tmpdir, "");
    EXPECT_EQ(s.wavdir, dir / "nowhere");

    s.tmpdir = dir.Path();
    s.wavdir = dir.Path();
    CheckFolders(s);
    // Still the two messages from the first call: folders that exist are accepted silently.
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(s.tmpdir, dir.Path());
    char now[4096];
    ASSERT_TRUE(::getcwd(now, sizeof now));
    // getcwd returns a path with symbolic links resolved, so the expected path needs the same
    // treatment or the two could differ for one and the same folder.
    EXPECT_EQ(std::filesystem::path(now), std::filesystem::canonical(dir.Path()));
    ASSERT_EQ(::chdir(here), 0);
}

// Walks through the places in order of precedence: VORNEL_CONFIG_DIR first, then an existing
// program folder, then the vornel folder below XDG_CONFIG_HOME.
TEST(Setstore, TheSettingsFileLivesWhereItShould) {
    test::TempDir dir;
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The
    // variable must be set at this point, since a std::string cannot be built from a null pointer.
    const std::string saved = std::getenv("VORNEL_CONFIG_DIR");
    ::setenv("VORNEL_CONFIG_DIR", dir.Path().c_str(), 1);
    SetProgramFolder("/nonexistent-program-folder");
    EXPECT_EQ(SettingsPath(), dir / "VORNEL.DAT");
    ::setenv("VORNEL_CONFIG_DIR", (dir / "new/folder").c_str(), 1); // made by the first write only
    EXPECT_EQ(SettingsPath(), dir / "new/folder/VORNEL.DAT");
    // Asking for the path creates nothing. Saving makes the folder and its missing parent, here
    // both new and new/folder.
    EXPECT_FALSE(FolderExists(dir / "new/folder"));
    IniFile ini = OpenSettings();
    ini.WriteString("S", "k", "v");
    EXPECT_TRUE(SaveSettings(ini));
    EXPECT_TRUE(FolderExists(dir / "new/folder"));

    ::unsetenv("VORNEL_CONFIG_DIR");
    SetProgramFolder(dir.Path());
    EXPECT_EQ(SettingsPath(), dir / "VORNEL.DAT");

    // The variable may be unset, which gives a null pointer. The text is copied for the restore,
    // and the pointer itself then serves as the sign of whether there was a value.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    SetProgramFolder("/nonexistent-program-folder");
    EXPECT_EQ(SettingsPath(), dir / "xdg/vornel/VORNEL.DAT");
    EXPECT_FALSE(FolderExists(dir / "xdg/vornel"));

    // Tests xdg for null without reading through it, as the string behind it may have changed. A
    // variable that was unset is unset again, not left with an empty value.
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("VORNEL_CONFIG_DIR", saved.c_str(), 1);
    // The program folder is kept outside the test, so without this the nonexistent one would stay
    // in force for later tests.
    SetProgramFolder("");
}

// Three layouts are covered: the editor in a sibling app folder, the editor beside the tool, and
// no editor nearby, where the tool's own folder is returned. Empty files named vornel are enough
// to be found.
TEST(Setstore, TheBatchToolFindsTheEditorsFolder) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "build/cli");
    std::filesystem::create_directories(dir / "build/app");
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "alone");
    test::WriteFile(dir / "build/app/vornel", {});
    test::WriteFile(dir / "bin/vornel", {});
    EXPECT_EQ(EditorFolder(dir / "build/cli"), dir / "build/app");
    EXPECT_EQ(EditorFolder(dir / "bin"), dir / "bin");
    EXPECT_EQ(EditorFolder(dir / "alone"), dir / "alone");
}

TEST(Setstore, AMissingOrNegativeTopStartsMaximised) {
    EXPECT_TRUE(ReadStartpos(IniText()).Maximised);
    EXPECT_TRUE(ReadStartpos(IniText("[Startpos]\ntop=-1\nleft=5\n")).Maximised);
    EXPECT_TRUE(ReadStartpos(IniText("[Startpos]\ntop=junk\n")).Maximised);
    // With a usable top the window is not maximised, and the other numbers stand alone: the
    // missing height and the unreadable width both become 0.
    const WindowPlacement p = ReadStartpos(IniText("[Startpos]\ntop=10\nleft=20\nwidth=abc\n"));
    EXPECT_FALSE(p.Maximised);
    EXPECT_EQ(p.Top, 10);
    EXPECT_EQ(p.Left, 20);
    EXPECT_EQ(p.Height, 0);
    EXPECT_EQ(p.Width, 0);
}

TEST(Setstore, StartposIsWrittenOrErased) {
    IniText ini;
    // The values are Maximised, Top, Left, Height and Width in that order, as the written text
    // shows.
    WriteStartpos(ini, {false, 1, 2, 300, 400});
    EXPECT_EQ(ini.Text(), "[Startpos]\ntop=1\nleft=2\nheight=300\nwidth=400\n");
    // A default placement removes the section, and ReadStartpos takes the missing top as a
    // maximised window.
    WriteStartpos(ini, {});
    EXPECT_FALSE(ini.HasSection("Startpos"));
}

TEST(Setstore, RecentFilesStopAtAGapAndAreWrittenAfresh) {
    // file3 is missing, so reading ends after /b and file4 is not reached. The later write
    // replaces the whole section, which is why file4 is gone although just three files are
    // written.
    IniText ini("[Files]\nfile1=/a\nfile2=/b\nfile4=/d\n");
    const std::vector<std::string> files = ReadRecentFiles(ini);
    EXPECT_EQ(files, (std::vector<std::string>{"/a", "/b"}));
    WriteRecentFilesTo(ini, {"/c", "/a", "/b"});
    EXPECT_EQ(ini.Text(), "[Files]\nfile1=/c\nfile2=/a\nfile3=/b\n");
}

TEST(Setstore, ShortcutTextsAreNormalisedOrRejected) {
    struct Case {
        const char* text;
        const char* stored; // nullptr: rejected
    };
    // Modifiers are put in the order Shift, Ctrl, Alt. An empty text is valid and means no
    // shortcut. Rejected are a modifier without a key, an unknown key name, the lower-case f1 and
    // a repeated modifier.
    const Case cases[] = {
        {"", ""},
        {"Ctrl+F", "Ctrl+F"},
        {"Ctrl+Shift+X", "Shift+Ctrl+X"},
        {"Alt+F4", "Alt+F4"},
        {"Shift+Ctrl+Alt+Del", "Shift+Ctrl+Alt+Del"},
        {"PgDn", "PgDn"},
        {"Ctrl+", nullptr},
        {"Ctrl+Foo", nullptr},
        {"f1", nullptr},
        {"Ctrl+Ctrl+A", nullptr},
    };
    for (const Case& c : cases) {
        // value_or turns a wrongly rejected text into a readable mismatch, where dereferencing the
        // empty optional would be undefined.
        const auto n = NormaliseShortcut(c.text);
        if (c.stored)
            EXPECT_EQ(n.value_or("<none>"), c.stored) << c.text;
        else
            EXPECT_FALSE(n) << c.text;
    }
}

TEST(Setstore, ShortcutLinesStopAtTheFirstGap) {
    // sc3 has no tilde and sc4 names an unknown key. Both are skipped but do not end the read. The
    // absent sc6 does, so sc7 is lost and three lines come back: sc1, sc2 and sc5.
    IniText ini("[Shortcut]\nsc1=Declicking | Find All Clicks~Ctrl+F\nsc2=File | Save~\n"
                "sc3=No tilde\nsc4=A | B~Bad+Key\nsc5=Edit | Undo~Ctrl+Del\nsc7=Edit | Redo~Ctrl+Ins\n");
    const auto lines = ReadShortcutsFrom(ini);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Path, "Declicking | Find All Clicks");
    EXPECT_EQ(lines[0].Shortcut, "Ctrl+F");
    EXPECT_EQ(lines[1].Path, "File | Save");
    EXPECT_EQ(lines[1].Shortcut, "");
    EXPECT_EQ(lines[2].Path, "Edit | Undo");

    // Writing numbers the lines from sc1 again and drops the old entries up to sc7.
    WriteShortcutsTo(ini, {lines[0], lines[1]});
    EXPECT_EQ(ini.Text(), "[Shortcut]\nsc1=Declicking | Find All Clicks~Ctrl+F\nsc2=File | Save~\n");
}

} // namespace
} // namespace vornel

namespace vornel {
namespace {

// An editor whose window hooks note what they were given.
class SettingsEditor : public Editor {
public:
    // Empty until PlaceWindow is called, so a test can tell a window that was not placed from one
    // placed with default values.
    std::optional<WindowPlacement> Placed;
    WindowPlacement Now{false, 10, 20, 300, 400};
    bool DialogAnswer = false;
    int Applied = 0;
    void PlaceWindow(const WindowPlacement& place) override { Placed = place; }
    WindowPlacement CurrentPlacement() const override { return Now; }
    bool ShowOptionsDialog() override { return DialogAnswer; }
    void ApplyOptions() override { ++Applied; }

    // The lookup result is dereferenced unchecked, so path must be the full path of an existing
    // command, such as File | Save.
    std::string ShortcutOf(const std::string& path) const { return Items[*FindMenuCommand(path)].Shortcut; }
};

class SettingsFile : public ::testing::Test {
protected:
    // A wavdir that is read becomes the current directory; it is put back.
    void TearDown() override {
        // Config is global, so the values a test stored or read would otherwise reach the next
        // one.
        Config = Settings();
        // TearDown runs before the members are destroyed, so the process has left dir by the time
        // dir goes.
        std::filesystem::current_path(cwd);
    }
    const std::filesystem::path cwd = std::filesystem::current_path();
    test::SettingsFolder dir;
    test::ScriptedServices ui;
};

TEST_F(SettingsFile, AFreshStartUsesEveryDefaultAndTheFirstOptionsUseWritesTheFile) {
    SettingsEditor editor;
    // A value away from the default proves that FormCreate assigns the settings even when no file
    // exists.
    Config.fragment = 3;
    editor.FormCreate({});
    EXPECT_EQ(Config.fragment, 16);
    ASSERT_TRUE(editor.Placed);
    EXPECT_TRUE(editor.Placed->Maximised);
    EXPECT_TRUE(editor.RecentFiles.empty());
    EXPECT_EQ(editor.ClickPresets.size(), FactoryClickPresets().size());
    EXPECT_TRUE(ui.Messages.empty());

    // DialogAnswer is false, so the dialog is cancelled, yet the options, colours and shortcuts
    // are in the file afterwards.
    editor.Options2Click(); // Cancel
    IniFile ini = OpenSettings();
    IniText expected;
    WriteOptionsTo(expected, Settings());
    EXPECT_EQ(ini.ReadString("Options", "safetymargin", ""), "200");
    EXPECT_EQ(ini.ReadString("Colours", "endsel", ""), "255");
    size_t commands = 0;
    // The callback order gives the sc numbers. They start at 1 and must have no gap, because
    // reading the shortcuts stops at the first missing number.
    ForEachMenuCommand([&](const std::string& path, size_t) {
        ++commands;
        EXPECT_EQ(ini.ReadString("Shortcut", "sc" + std::to_string(commands), ""),
                  path + "~" + editor.ShortcutOf(path));
    });
    // Shows that the loop did visit the commands. With none visited, the checks inside the
    // callback would pass without having run.
    EXPECT_GT(commands, 100u);
    EXPECT_EQ(ini.ReadString("Shortcut", "sc" + std::to_string(commands + 1), ""), "");
    EXPECT_EQ(ini.ReadString("Shortcut", "sc1", ""), "File | Open WAV File...~Ctrl+O");
}

TEST_F(SettingsFile, ShortcutsAndOptionsSurviveARestart) {
    {
        SettingsEditor editor;
        editor.FormCreate({});
        editor.Items[*FindMenuCommand("Declicking | Find All Clicks")].Shortcut = "Shift+Ctrl+F";
        // An emptied shortcut has to be stored as empty, or the built-in one would return at the
        // next start.
        editor.Items[*FindMenuCommand("File | Save")].Shortcut = "";
        Config.monoplayback = true;
        Config.colours[ColCue] = 0x00ABCDEF;
        Config.wavdir = dir.Path();
        editor.WriteOptions();
        editor.RecordFinalSize();
    }
    // Config outlives the first editor. Resetting it means the values checked below can come from
    // the file alone.
    Config = Settings();
    SettingsEditor editor;
    editor.FormCreate({});
    EXPECT_EQ(editor.ShortcutOf("Declicking | Find All Clicks"), "Shift+Ctrl+F");
    EXPECT_EQ(editor.ShortcutOf("File | Save"), "");
    EXPECT_EQ(editor.ShortcutOf("File | Open WAV File..."), "Ctrl+O");
    EXPECT_TRUE(Config.monoplayback);
    EXPECT_EQ(Config.colours[ColCue], 0x00ABCDEFu);
    ASSERT_TRUE(editor.Placed);
    EXPECT_FALSE(editor.Placed->Maximised);
    EXPECT_EQ(editor.Placed->Width, 400);
    EXPECT_GE(editor.Applied, 1);
}

TEST_F(SettingsFile, StoredShortcutsApplyUntilTheFirstGap) {
    IniFile ini = OpenSettings();
    ini.WriteString("Shortcut", "sc1", "Declicking | Find All Clicks~");
    // No command has this path, so the line is skipped and reading goes on to sc3. The missing sc4
    // ends it, and Edit | Redo keeps its built-in Ctrl+Ins.
    ini.WriteString("Shortcut", "sc2", "Gone | Away~Ctrl+G");
    ini.WriteString("Shortcut", "sc3", "Edit | Silence~Ctrl+Shift+J");
    ini.WriteString("Shortcut", "sc5", "Edit | Redo~Ctrl+K");
    ASSERT_TRUE(ini.Save());
    SettingsEditor editor;
    editor.ReadShortcuts();
    EXPECT_EQ(editor.ShortcutOf("Declicking | Find All Clicks"), "");
    EXPECT_EQ(editor.ShortcutOf("Edit | Silence"), "Shift+Ctrl+J");
    EXPECT_EQ(editor.ShortcutOf("Edit | Redo"), "Ctrl+Ins");
}

TEST_F(SettingsFile, TheTenthFilePushesOutTheOldestAndAReopenedOneMovesUp) {
    {
        SettingsEditor editor;
        // The list holds nine files, so the tenth pushes out /f1.wav and leaves f10 down to f2.
        // Opening f8 again moves it from third place to the front without a second entry.
        for (int i = 1; i <= 10; ++i) editor.AddRecentFile("/f" + std::to_string(i) + ".wav");
        editor.AddRecentFile("/f8.wav"); // listed third
    }
    SettingsEditor editor;
    editor.RebuildRecentFileMenu();
    std::vector<std::string> expected = {"/f8.wav", "/f10.wav", "/f9.wav"};
    for (int i = 7; i >= 2; --i) expected.push_back("/f" + std::to_string(i) + ".wav");
    EXPECT_EQ(editor.RecentFiles, expected);
}

TEST_F(SettingsFile, OptionsThatCannotBeWrittenStayInEffect) {
    // An editor whose Options dialog is closed with OK after a change.
    class ChangingEditor : public SettingsEditor {
        // The changes are made during the dialog call, so Options2Click already finds them in
        // Config and the menu when it goes on to save.
        bool ShowOptionsDialog() override {
            Config.monoplayback = true;
            Config.fragment = 40;
            Items[*FindMenuCommand("Edit | Silence")].Shortcut = "Shift+Ctrl+J";
            return true;
        }
    } editor;
    test::WriteFile(dir / "plain", {}); // a folder cannot be made inside a plain file
    const std::string unwritable = dir / "plain/folder";
    ::setenv("VORNEL_CONFIG_DIR", unwritable.c_str(), 1);
    editor.Options2Click();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Folder " + unwritable + " does not exist");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    EXPECT_TRUE(Config.monoplayback);
    EXPECT_EQ(Config.fragment, 40);
    EXPECT_EQ(editor.ShortcutOf("Edit | Silence"), "Shift+Ctrl+J");
    // The options are applied even though the write failed, so the user's choices hold for the
    // running program.
    EXPECT_EQ(editor.Applied, 1);
}

TEST_F(SettingsFile, ADamagedFileNeverStopsTheStart) {
    std::string junk =
        "[Options]\nfragment=\xff\xfe\nrecplaybuffs=0\n[Declick]\npreset1=a/b/c\n[Startpos]\ntop=x\n";
    // 31 is odd, so its multiples modulo 256 run through all 256 byte values, zero bytes and line
    // breaks included, before they repeat.
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>(i * 31 % 256);
    test::WriteFile(dir / "VORNEL.DAT", std::vector<uint8_t>(junk.begin(), junk.end()));
    SettingsEditor editor;
    editor.FormCreate({});
    EXPECT_EQ(Config.fragment, 16);
    EXPECT_EQ(Config.recplaybuffs, 4);
    EXPECT_EQ(editor.ClickPresets.size(), FactoryClickPresets().size());
    EXPECT_TRUE(editor.Placed->Maximised);
}

} // namespace
} // namespace vornel
