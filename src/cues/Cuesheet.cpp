#include "cues/Cuesheet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Stream.h"
#include "core/Timefmt.h"
#include "core/Writers.h"
#include "cues/Cuepoints.h"

namespace vornel {

namespace {

namespace fs = std::filesystem;

// Times in frames while a sheet is written or read; the user's choice comes back after.
class FramesOn {
public:
    FramesOn() : before_(Prog.UseFrames) { Prog.UseFrames = true; }
    ~FramesOn() { Prog.UseFrames = before_; }
    FramesOn(const FramesOn&) = delete;
    FramesOn& operator=(const FramesOn&) = delete;

private:
    bool before_;
};

bool Blank(char c) {
    return c == ' ' || c == '\t';
}
bool Digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

size_t SkipBlanks(const std::string& line, size_t i) {
    while (i < line.size() && Blank(line[i])) ++i;
    return i;
}

size_t SkipToBlank(const std::string& line, size_t i) {
    while (i < line.size() && !Blank(line[i])) ++i;
    return i;
}

// The five characters of a statement's keyword, upper-cased, after leading blanks.
std::string Keyword(const std::string& line, size_t& i) {
    i = SkipBlanks(line, 0);
    std::string key = line.substr(i, 5);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// No statement is longer; the rest of a longer line (a file that is no sheet) is dropped.
constexpr size_t LongestLine = 8192;

// Calls take with each line of the file, without its CR LF or LF ending (and
// the first without a UTF-8 byte-order mark), until take returns false. False
// when the file cannot be opened.
bool ForEachLine(const std::string& path, const std::function<bool(const std::string&)>& take) {
    auto file = FileStream::Open(path, OpenMode::Read);
    if (!file) return false;
    std::array<char, 65536> block;
    std::string line;
    bool first = true;
    const auto deliver = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        first = false;
        const bool more = take(line);
        line.clear();
        return more;
    };
    for (size_t n; (n = file->Read(block.data(), block.size())) > 0;)
        for (size_t k = 0; k < n; ++k)
            if (block[k] != '\n') {
                if (line.size() < LongestLine) line += block[k];
            } else if (!deliver()) {
                return true;
            }
    if (!line.empty()) deliver();
    return true;
}

std::string TrackLine(int track) {
    char line[40];
    std::snprintf(line, sizeof line, "  TRACK %.2d AUDIO", track);
    return line;
}

std::string IndexLine(int index, int32_t p) {
    char line[24];
    std::snprintf(line, sizeof line, "    INDEX %.2d ", index);
    return line + SheetTime(p);
}

// The bytes of the sheet as it stands, ending on a line of its own; none
// when it cannot be read.
std::optional<std::string> SheetBefore(const std::string& sheet) {
    std::string text;
    if (!ForEachLine(sheet, [&text](const std::string& line) {
            text += line + "\r\n";
            return true;
        }))
        return std::nullopt;
    return text;
}

// The FILE statement's name: quoted up to the closing quote, else up to the next blank.
std::string FileStatementName(const std::string& line, size_t i) {
    i = SkipBlanks(line, i);
    if (i < line.size() && line[i] == '"') {
        const size_t end = line.find('"', i + 1);
        return line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    return line.substr(i, SkipToBlank(line, i) - i);
}

// The name a FILE statement gives is the open file when it is its path in
// any letter case, or leads to it, taken from the sheet's folder.
bool NamesTheFile(const std::string& name, const std::string& sheet, const WaveFile& wave) {
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    if (lower(name) == lower(wave.FileName)) return true;
    const fs::path named(name);
    return !name.empty() &&
           SameFile(named.is_absolute() ? name : (fs::path(sheet).parent_path() / named).string(),
                    wave.FileName);
}

} // namespace

std::string SheetTime(int32_t p) {
    const FramesOn frames;
    std::string text = FormatTime(p);
    std::replace(text.begin(), text.end(), '.', ':');
    return text;
}

// Minutes, two-digit seconds and two-digit frames; anything else is no time.
std::optional<int32_t> ParseSheetTime(const std::string& text) {
    const size_t n = text.size();
    if (n < 7 || text[n - 3] != ':' || text[n - 6] != ':') return std::nullopt;
    for (size_t k = 0; k < n; ++k)
        if (k != n - 3 && k != n - 6 && !Digit(text[k])) return std::nullopt;
    if (n - 6 > 5) return std::nullopt; // more minutes than a WAV file can last
    const FramesOn frames;
    std::string time = text;
    time[n - 3] = '.'; // the separator before the frames
    return ParseTime(time);
}

SheetText CueSheetText(const std::string& wavPath, const std::vector<Cue>& cues, int firstTrack,
                       bool append) {
    SheetText sheet;
    const auto line = [&sheet](const std::string& s) { sheet.Text += s + "\r\n"; };
    line(append ? "REM CDRWin Cue Sheet appended to by Vornel" : "REM CDRWin Cue Sheet written by Vornel");
    line(wavPath.find(' ') == std::string::npos ? "FILE " + wavPath + " WAVE"
                                                : "FILE \"" + wavPath + "\" WAVE");
    int track = firstTrack;
    sheet.Tracks.push_back({track, 0});
    line(TrackLine(track));
    line("    INDEX 01 00:00:00");
    int index = 1;
    for (const Cue& cue : cues) {
        if (cue.StartsTrack) {
            sheet.Tracks.push_back({++track, cue.Position});
            line(TrackLine(track));
            index = cue.IndexZero ? 0 : 1;
        } else {
            ++index;
        }
        line(IndexLine(index, cue.Position));
    }
    return sheet;
}

std::optional<std::vector<SheetTrack>> WriteCueSheet(const std::string& sheet, const std::string& wavPath,
                                                     const std::vector<Cue>& cues, bool append) {
    if (SameFile(sheet, wavPath)) {
        ShowMessageText("New file same as existing file!", MsgKind::Error);
        return std::nullopt;
    }
    std::string before;
    if (append) {
        std::optional<std::string> text = SheetBefore(sheet);
        if (!text) {
            ShowMessageText(OpenFailureText(sheet), MsgKind::Error);
            return std::nullopt;
        }
        before = std::move(*text);
    }
    const std::string full = fs::absolute(wavPath).lexically_normal().string();
    SheetText text = CueSheetText(full, cues, append ? FindLastTrackNumber(sheet) + 1 : 1, append);
    before += text.Text;
    if (!WriteWholeFile(sheet, before.data(), before.size())) return std::nullopt;
    return std::move(text.Tracks);
}

int FindLastTrackNumber(const std::string& path) {
    int last = 0;
    ForEachLine(path, [&last](const std::string& line) {
        size_t i = 0;
        if (line.size() <= 4 || Keyword(line, i) != "TRACK") return true;
        i = SkipBlanks(line, i + 5);
        size_t end = i;
        while (end < line.size() && Digit(line[end]) && end - i < 9) ++end;
        last = end > i ? std::atoi(line.substr(i, end - i).c_str()) : last + 1;
        return true;
    });
    return std::max(last, 1);
}

bool ReadCueSheetFile(const std::string& path, WaveFile& wave) {
    bool trackSeen = false, firstIndexSeen = false, nextStartsTrack = false, stopped = false;
    const auto take = [&](const std::string& line) {
        size_t i = 0;
        if (line.size() <= 4) return true;
        const std::string key = Keyword(line, i);
        if (key == "TRACK") {
            nextStartsTrack = trackSeen;
            trackSeen = true;
        } else if (key == "INDEX") {
            if (!firstIndexSeen) {
                firstIndexSeen = true; // track 1's index 01, the start of the file
                return true;
            }
            i = SkipBlanks(line, i + 5);
            const size_t end = SkipToBlank(line, i);
            const bool indexZero = std::atoi(line.substr(i, end - i).c_str()) == 0;
            std::string time = line.substr(SkipBlanks(line, end));
            while (!time.empty() && Blank(time.back())) time.pop_back();
            const std::optional<int32_t> p = ParseSheetTime(time);
            if (!p) return true; // an INDEX without a time
            const CueKind kind = !nextStartsTrack ? CueKind::Index
                                 : indexZero      ? CueKind::TrackIndex0
                                                  : CueKind::TrackIndex1;
            if (*p <= wave.LastSample && InsertCue(wave.Cues, *p, kind)) nextStartsTrack = false;
        } else if (key.size() == 5 && key.starts_with("FILE") && Blank(key[4])) {
            if (!NamesTheFile(FileStatementName(line, i + 5), path, wave) &&
                UI().Ask("Cue Sheet is not for this WAV file - Read Anyway?", Buttons::OkCancel,
                         Look::Warning) != Answer::Ok) {
                stopped = true;
                return false;
            }
            wave.Cues.clear();
            // Each file section begins with its own first track at the start of its file.
            trackSeen = firstIndexSeen = nextStartsTrack = false;
        }
        return true;
    };
    if (!ForEachLine(path, take)) {
        ShowMessageText(OpenFailureText(path), MsgKind::Error);
        return false;
    }
    return !stopped;
}

} // namespace vornel
