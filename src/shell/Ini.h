#pragma once
// A small INI-format store: sections of key=value lines kept in file order.
// IniText works on text in memory; IniFile loads a file on construction and
// writes it back atomically on Save, so the file is never held open and a
// crash during a write never leaves it half written.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// The sections and keys of INI text held in memory, in file order.
class IniText {
public:
    // Text beyond this many bytes is ignored, so a huge or runaway file cannot
    // exhaust memory or stall start-up.
    static constexpr size_t MaxBytes = 4 * 1024 * 1024;

    IniText() = default;
    explicit IniText(std::string_view text);

    std::string Text() const;

    // Section and key names compare without regard to ASCII case.
    bool HasSection(std::string_view section) const;
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Replaces the key's line in place, or appends it to its section (the
    // section is added at the end when it is missing).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // A value that is not a whole decimal number within range yields the default.
    long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    double ReadReal(std::string_view section, std::string_view key, double def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value) {
        Set(section, key, value);
    }
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value) {
        Set(section, key, value ? "1" : "0");
    }

private:
    struct Line {
        std::string Key; // empty for lines that are not key=value
        std::string Value;
        std::string Raw; // the line as read, kept for section heads and other lines
    };
    struct Section {
        std::string Name; // empty for the lines before the first section head
        std::vector<Line> Lines;
    };
    Section* Find(std::string_view name);
    const Section* Find(std::string_view name) const;
    std::vector<Section> sections_;
};

// INI text loaded from a file and written back to it atomically.
class IniFile : public IniText {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit IniFile(std::string path);
    // Writes a temporary file beside the target and renames it over the
    // target (TempFile); reports why it failed.
    bool Save() const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Numbers as the whole text, blanks around them allowed; shared by the stores, dialogs and commands.
std::optional<long long> ParseInteger(std::string_view text);
std::optional<double> ParseReal(std::string_view text);
// A general decimal number of up to 15 significant digits: 1, 2.5, 0.1.
std::string FormatReal(double value);

} // namespace vornel
