/*
 * Decides which folder the settings file lives in and carries its sections to and from the
 * program's structures. The readers and writers work on a text already in memory: to change
 * something, a caller loads the file with OpenSettings, lets a writer erase and refill its own
 * section, and stores the whole with SaveSettings. Readers replace unusable values instead of
 * failing, so a damaged entry costs only itself. The folder choice depends on the program folder
 * remembered here, which has to be set before OpenSettings if a file beside the program is to be
 * found.
 */
#include "shell/Setstore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Files.h"
#include "core/Services.h"

namespace vornel {

namespace {

// Empty until SetProgramFolder is called; SettingsFolder then passes over it and goes on to the
// user's configuration folder.
std::string programFolder;

// An empty text stays empty, because adding the slash would turn it into the root folder.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Held as long long so that they compare with the value read before it is narrowed.
constexpr long long Int16Max = std::numeric_limits<int16_t>::max();
constexpr long long Int32Max = std::numeric_limits<int32_t>::max();
constexpr long long Int32Min = std::numeric_limits<int32_t>::min();

// Values are taken as read, except where a hand-edited value would break its
// users: enumerations outside their choices, negative or oversized counts and
// buffer schemes the sound device dialog cannot offer fall back to the default.
int32_t ReadWithin(const IniText& ini, const char* section, const std::string& key, int32_t def,
                   long long min, long long max) {
    // The range is checked on the wide value, before the cast: 4294967297 fails a range of 0 to 1
    // and gives def, where casting first would turn it into 1.
    const long long v = ini.ReadInteger(section, key, def);
    return v >= min && v <= max ? static_cast<int32_t>(v) : def;
}

// For settings whose valid values have gaps between them: with {2, 4, 8, 16} a stored 8 is
// returned, while a stored 6 gives def and is not moved to a neighbour.
int32_t ReadOneOf(const IniText& ini, const char* key, int32_t def, std::initializer_list<int32_t> allowed) {
    const long long v = ini.ReadInteger("Options", key, def);
    for (int32_t a : allowed)
        if (v == a) return a;
    return def;
}

} // namespace

// The order has to match the indexes of Settings::colours, since reading and writing pair the two
// by position. The keys are what existing files contain, so after renaming one its stored colour
// would no longer be found.
const std::array<ColourName, ColourCount> ColourNames = {{
    {"mainback", "Main Display Background"},
    {"redrawback", "Redraw Mode Background"},
    {"axes", "Main Display Axes"},
    {"normal", "Normal Waveform"},
    {"redraw", "Redrawn Wavform"},
    {"click", "Click"},
    {"cue", "Cue Point"},
    {"marker", "Marker"},
    {"compat", "Compatible Block"},
    {"overlay", "Overlay Block"},
    {"deletion", "Section Marked for Deletion"},
    {"insertion", "Insert Silence Marker"},
    {"startsel", "Start of Selection"},
    {"endsel", "End of Selection"},
}};

void SetProgramFolder(const std::string& dir) {
    programFolder = WithSlash(dir);
}

// The first candidate that applies wins, and an environment variable set to an empty text counts
// as unset.
std::string SettingsFolder() {
    // The folder is made by the first write into it (IniFile::Save), so a
    // command that only reads the settings leaves no trace.
    if (const char* over = std::getenv("VORNEL_CONFIG_DIR"); over && *over) return WithSlash(over);
    // Write permission is tested again on each call that gets this far; a program in a read-only
    // folder falls through to the user's folders.
    if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0) return programFolder;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = WithSlash(xdg);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = WithSlash(home) + ".config/";
    else
        base = "./";
    // With HOME=/home/u and no XDG_CONFIG_HOME this gives /home/u/.config/vornel/; with neither
    // set it gives ./vornel/, relative to the current directory.
    return base + "vornel/";
}

std::string SettingsPath() {
    return SettingsFolder() + "VORNEL.DAT";
}

IniFile OpenSettings() {
    return IniFile(SettingsPath());
}

bool SaveSettings(const IniFile& ini) {
    // This form of create_directories reports through ec, which is not looked at: the result comes
    // from Save alone.
    std::error_code ec;
    std::filesystem::create_directories(FolderOf(ini.Path()), ec); // a first write makes the folder
    return ini.Save();
}

double LimitPageOverlap(double percent) {
    return std::clamp(percent, 0.1, 99.0);
}

// Rounding comes before the limits and the limits before the cast, so a huge number cannot
// overflow the int: 0.4 rounds to 0 and becomes 1, and 1e12 becomes 99.
int LimitFragment(double percent) {
    return static_cast<int>(std::clamp(std::nearbyint(percent), 1.0, 99.0));
}

void ReadOptionsFrom(const IniText& ini, Settings& s) {
    // A freshly built Settings supplies the fallbacks, so a missing key resets its member instead
    // of keeping what s held before.
    const Settings d;
    const auto flag = [&](const char* key, bool def) { return ini.ReadBool("Options", key, def); };
    s.wavdir = ini.ReadString("Options", "wavdir", d.wavdir);
    s.tmpdir = ini.ReadString("Options", "tmpdir", d.tmpdir);
    s.redrawcursor = ReadWithin(ini, "Options", "redrawcursor", d.redrawcursor, 0, 1);
    s.pagedisplay = ReadWithin(ini, "Options", "pagedisplay", d.pagedisplay, 0, 1);
    s.openselect = flag("openselect", d.openselect);
    s.clearmarkers = flag("clearmarkers", d.clearmarkers);
    s.monoplayback = flag("monoplayback", d.monoplayback);
    s.playendreset = flag("playendreset", d.playendreset);
    s.playendrelease = flag("playendrelease", d.playendrelease);
    s.playendwait = flag("playendwait", d.playendwait);
    s.playstopreset = flag("playstopreset", d.playstopreset);
    s.playstoprelease = flag("playstoprelease", d.playstoprelease);
    s.playstopwait = flag("playstopwait", d.playstopwait);
    s.showbuttonbar = flag("showbuttonbar", d.showbuttonbar);
    s.vscaleadjusters = flag("vscaleadjusters", d.vscaleadjusters);
    s.timescroller = flag("timescroller", d.timescroller);
    s.detailscale = ReadWithin(ini, "Options", "detailscale", d.detailscale, 0, Int32Max);
    // Not a number means the default; the dialog's limits apply to what is read.
    s.pageoverlap = LimitPageOverlap(ini.ReadReal("Options", "pageoverlap", d.pageoverlap));
    s.fragment = LimitFragment(static_cast<double>(ini.ReadInteger("Options", "fragment", d.fragment)));
    s.zoomcenter = ReadWithin(ini, "Options", "zoomcenter", d.zoomcenter, 0, 2);
    s.initialdisplay = ReadWithin(ini, "Options", "initialdisplay", d.initialdisplay, 0, Int16Max);
    s.beforeplay = ReadWithin(ini, "Options", "beforeplay", d.beforeplay, 0, Int16Max);
    s.afterplay = ReadWithin(ini, "Options", "afterplay", d.afterplay, 0, Int16Max);
    s.markeroffset = ReadWithin(ini, "Options", "markeroffset", d.markeroffset, 0, Int32Max);
    s.recordrate = ReadWithin(ini, "Options", "recordrate", d.recordrate, 0, 1);
    // Only the 32-bit width is checked for the device numbers, so negative ones are kept as read.
    s.recdevno = ReadWithin(ini, "Options", "recdevno", d.recdevno, Int32Min, Int32Max);
    s.playdevno = ReadWithin(ini, "Options", "playdevno", d.playdevno, Int32Min, Int32Max);
    s.recplaybuffs = ReadOneOf(ini, "recplaybuffs", d.recplaybuffs, {2, 4, 8, 16});
    s.recplaybps = ReadOneOf(ini, "recplaybps", d.recplaybps, {1, 2, 5, 10, 20});
    s.safetymargin = ReadWithin(ini, "Options", "safetymargin", d.safetymargin, 0, Int32Max);
    s.audio = ini.ReadString("Options", "audio", d.audio);
    s.showpeaks = flag("showpeaks", d.showpeaks);

    for (int i = 0; i < ColourCount; ++i) {
        // The signed type is what ReadWithin works in; the accepted range of 24 bits fits it, so
        // the casts lose nothing.
        const auto def = static_cast<int32_t>(d.colours[i]);
        s.colours[i] =
            static_cast<uint32_t>(ReadWithin(ini, "Colours", ColourNames[i].Key, def, 0, 0xFFFFFF));
    }
}

// Each key that ReadOptionsFrom reads has to be written here as well: the section is erased first,
// so a key left out would be lost and come back as its default.
void WriteOptionsTo(IniText& ini, const Settings& s) {
    ini.EraseSection("Options");
    const auto flag = [&](const char* key, bool v) { ini.WriteBool("Options", key, v); };
    const auto num = [&](const char* key, long long v) { ini.WriteInteger("Options", key, v); };
    ini.WriteString("Options", "wavdir", s.wavdir);
    ini.WriteString("Options", "tmpdir", s.tmpdir);
    num("redrawcursor", s.redrawcursor);
    num("pagedisplay", s.pagedisplay);
    flag("openselect", s.openselect);
    flag("clearmarkers", s.clearmarkers);
    flag("monoplayback", s.monoplayback);
    flag("playendreset", s.playendreset);
    flag("playendrelease", s.playendrelease);
    flag("playendwait", s.playendwait);
    flag("playstopreset", s.playstopreset);
    flag("playstoprelease", s.playstoprelease);
    flag("playstopwait", s.playstopwait);
    flag("showbuttonbar", s.showbuttonbar);
    flag("vscaleadjusters", s.vscaleadjusters);
    flag("timescroller", s.timescroller);
    num("detailscale", s.detailscale);
    ini.WriteString("Options", "pageoverlap", FormatReal(s.pageoverlap));
    num("fragment", s.fragment);
    num("zoomcenter", s.zoomcenter);
    num("initialdisplay", s.initialdisplay);
    num("beforeplay", s.beforeplay);
    num("afterplay", s.afterplay);
    num("markeroffset", s.markeroffset);
    num("recordrate", s.recordrate);
    num("recdevno", s.recdevno);
    num("playdevno", s.playdevno);
    num("recplaybuffs", s.recplaybuffs);
    num("recplaybps", s.recplaybps);
    num("safetymargin", s.safetymargin);
    ini.WriteString("Options", "audio", s.audio);
    flag("showpeaks", s.showpeaks);

    ini.EraseSection("Colours");
    for (int i = 0; i < ColourCount; ++i) ini.WriteInteger("Colours", ColourNames[i].Key, s.colours[i]);
}

// stat follows symbolic links, so a link to a folder counts as one.
bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EditorFolder(const std::string& toolFolder) {
    const std::filesystem::path tool(toolFolder);
    // For /build/cli this tries /build/cli/vornel and then /build/app/vornel. The folder has to
    // come without a closing slash, because parent_path would then remove just the slash and not
    // the last name.
    for (const std::filesystem::path& dir : {tool, tool.parent_path() / "app"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / "vornel", ec)) return dir.string();
    }
    return toolFolder;
}

void ReadBatchSettings() {
    std::error_code ec;
    // The link leads to the running executable whatever the current directory is. If it cannot be
    // read, the program folder stays as it was and the settings are looked up without it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) SetProgramFolder(EditorFolder(exe.parent_path().string()));
    ReadOptionsFrom(OpenSettings(), Config);
    if (!FolderExists(Config.tmpdir)) Config.tmpdir.clear();
}

void CheckFolders(Settings& s) {
    if (!s.tmpdir.empty() && !FolderExists(s.tmpdir)) {
        ShowMessageText("Invalid Temporary Directory \"" + s.tmpdir +
                            "\" (use the Options menu item to correct it)",
                        MsgKind::Error);
        s.tmpdir.clear();
    }
    // Changing the directory is itself the test. On failure wavdir keeps its text and the current
    // directory stays, whereas a bad tmpdir is emptied above.
    if (!s.wavdir.empty() && ::chdir(s.wavdir.c_str()) != 0)
        ShowMessageText("Invalid WAV File Directory \"" + s.wavdir +
                            "\" (use the Options menu item to correct it)",
                        MsgKind::Error);
}

WindowPlacement ReadStartpos(const IniText& ini) {
    const auto value = [&](const char* key, int32_t def) {
        return ReadWithin(ini, "Startpos", key, def, Int32Min, Int32Max);
    };
    // The default of -1 makes a missing top look like a negative one, and both give the default
    // placement, which is maximised.
    const int32_t top = value("top", -1);
    if (top < 0) return {};
    // The values are matched by position to Maximised, Top, Left, Height and Width, so reordering
    // those members would mix them up.
    return {false, top, value("left", 0), value("height", 0), value("width", 0)};
}

void WriteStartpos(IniText& ini, const WindowPlacement& place) {
    ini.EraseSection("Startpos");
    // Leaving after the erase makes the next ReadStartpos find no top and so start maximised.
    if (place.Maximised) return;
    ini.WriteInteger("Startpos", "top", place.Top);
    ini.WriteInteger("Startpos", "left", place.Left);
    ini.WriteInteger("Startpos", "height", place.Height);
    ini.WriteInteger("Startpos", "width", place.Width);
}

namespace {
std::string FileKey(int n) {
    return "file" + std::to_string(n);
}
} // namespace

std::vector<std::string> ReadRecentFiles(const IniText& ini) {
    std::vector<std::string> files;
    for (int n = 1; n <= MaxRecentFiles; ++n) {
        std::string path = ini.ReadString("Files", FileKey(n), "");
        // A gap ends the list: with file1 and file3 but no file2, one path is returned.
        if (path.empty()) break;
        files.push_back(std::move(path));
    }
    return files;
}

void WriteRecentFilesTo(IniText& ini, const std::vector<std::string>& files) {
    ini.EraseSection("Files");
    // Keys count from 1 and the vector from 0, so files[0] becomes file1; paths beyond
    // MaxRecentFiles are dropped.
    for (size_t i = 0; i < files.size() && i < MaxRecentFiles; ++i)
        ini.WriteString("Files", FileKey(static_cast<int>(i) + 1), files[i]);
}

} // namespace vornel

namespace vornel {

namespace {
// This is the order in which NormaliseShortcut writes the modifiers, and its flags use the same
// indexes.
constexpr const char* Modifiers[] = {"Shift+", "Ctrl+", "Alt+"};
constexpr size_t MaxShortcutLines = 1000; // a runaway hand-edited section is read no further
} // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// valid for callers.
const std::vector<std::string>& ShortcutKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (char c = 'A'; c <= 'Z'; ++c) n.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
        for (int f = 1; f <= 12; ++f) n.push_back("F" + std::to_string(f));
        for (const char* k : {"BkSp", "Tab", "Esc", "Enter", "Space", "PgUp", "PgDn", "End", "Home", "Left",
                              "Up", "Right", "Down", "Ins", "Del"})
            n.emplace_back(k);
        return n;
    }();
    return names;
}

std::optional<std::string> NormaliseShortcut(std::string_view text) {
    // An empty text is a valid result meaning no shortcut, distinct from nullopt, which means the
    // text could not be used.
    if (text.empty()) return std::string();
    bool has[3] = {};
    // Passes repeat until one strips nothing, so the modifiers may come in any order: "Alt+Ctrl+A"
    // loses "Alt+" in the first pass and "Ctrl+" in the second, and comes out as "Ctrl+Alt+A". A
    // modifier is taken once, so "Ctrl+Ctrl+A" leaves "Ctrl+A", which is no key name.
    for (bool more = true; more;) {
        more = false;
        for (int m = 0; m < 3; ++m)
            if (text.starts_with(Modifiers[m]) && !has[m]) {
                has[m] = more = true;
                text.remove_prefix(std::string_view(Modifiers[m]).size());
            }
    }
    const auto& names = ShortcutKeyNames();
    // The match is exact, including case: "f5" is refused, and so is a lone "Ctrl+", which leaves
    // an empty text.
    if (std::find(names.begin(), names.end(), text) == names.end()) return std::nullopt;
    std::string out;
    for (int m = 0; m < 3; ++m)
        if (has[m]) out += Modifiers[m];
    return out += text;
}

std::optional<ShortcutLine> ParseShortcutLine(std::string_view value) {
    const size_t tilde = value.find('~');
    if (tilde == std::string_view::npos) return std::nullopt;
    // Nothing after the tilde is accepted as an empty shortcut, so such a line can clear the
    // shortcut a menu item had.
    const auto shortcut = NormaliseShortcut(value.substr(tilde + 1));
    if (!shortcut) return std::nullopt;
    return ShortcutLine{std::string(value.substr(0, tilde)), *shortcut};
}

std::vector<ShortcutLine> ReadShortcutsFrom(const IniText& ini) {
    std::vector<ShortcutLine> lines;
    for (size_t n = 1; n <= MaxShortcutLines; ++n) {
        const std::string value = ini.ReadString("Shortcut", "sc" + std::to_string(n), "");
        if (value.empty()) break;
        // Skipped values leave no gap in the result, so a position in it need not match the number
        // in the key.
        if (auto line = ParseShortcutLine(value)) lines.push_back(std::move(*line));
    }
    return lines;
}

// Path must not contain "~", since reading splits at the first one. A line without a shortcut is
// still written, and its closing "~" keeps the value from being empty, which would end the reading
// there.
void WriteShortcutsTo(IniText& ini, const std::vector<ShortcutLine>& lines) {
    ini.EraseSection("Shortcut");
    for (size_t i = 0; i < lines.size(); ++i)
        ini.WriteString("Shortcut", "sc" + std::to_string(i + 1), lines[i].Path + "~" + lines[i].Shortcut);
}

} // namespace vornel
