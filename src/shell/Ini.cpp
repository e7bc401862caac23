/*
 * Parses INI text into a vector of sections, each holding its lines in order, and answers lookups
 * by scanning from the front, so the first match wins. Element 0 is a nameless section for lines
 * ahead of the first heading; searching and erasing by name pass over it. Typed reads go through
 * Value and a number parser and fall back to the caller's default, while writes end in Set.
 * IniFile feeds the same parser from a capped read, and changes reach the disk only on Save.
 */
#include "shell/Ini.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Files.h"

namespace vornel {

namespace {

// Files longer than this many lines are cut off; the settings file holds a few hundred.
constexpr size_t MaxLines = 50000;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::optional<long long> ParseInteger(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    // from_chars accepts a minus but no plus, which is why a plus is removed first. "12abc" is
    // refused because parsing stops before the end, and a number too large for long long comes
    // back as an error.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", so the finite test is what keeps them out of the
    // settings.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatReal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

IniText::IniText(std::string_view text) {
    if (text.size() > MaxBytes) {
        text = text.substr(0, MaxBytes);
        // The cut can fall inside a line, so the text goes back to the last newline and no half
        // value is kept. Text without a newline is dropped whole.
        text = text.substr(0, text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n'));
    }
    // The nameless section comes first, so sections_.back() is valid even when the text starts
    // with a key.
    sections_.push_back({});
    size_t lines = 0;
    while (!text.empty() && lines++ < MaxLines) {
        const size_t nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        std::string_view line = Trim(raw);
        // A file saved by an editor that marks UTF-8 starts with a byte-order mark.
        while (line.starts_with(ByteOrderMark)) line = Trim(line.substr(ByteOrderMark.size()));
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A heading without "]" takes the rest of the line as its name, and text after the "]"
            // is dropped.
            const size_t close = line.find(']');
            sections_.push_back(
                {std::string(Trim(line.substr(1, close == line.npos ? line.npos : close - 1))), {}});
            continue;
        }
        // Only the first "=" divides the line: "a=b=c" gives key "a" and value "b=c". A line with
        // no "=" or nothing before it is kept raw, so it survives a load and save.
        const size_t eq = line.find('=');
        const std::string_view key = eq == line.npos ? std::string_view() : Trim(line.substr(0, eq));
        if (key.empty())
            sections_.back().Lines.push_back({{}, {}, std::string(line)});
        else
            sections_.back().Lines.push_back({std::string(key), std::string(Trim(line.substr(eq + 1))), {}});
    }
}

std::string IniText::Text() const {
    std::string out;
    for (size_t s = 0; s < sections_.size(); ++s) {
        // Blank lines are not kept on reading, so one is put before each heading here, except
        // where the heading opens the text.
        if (s > 0) out += (s > 1 || !sections_[0].Lines.empty() ? "\n[" : "[") + sections_[s].Name + "]\n";
        for (const Line& line : sections_[s].Lines)
            out += (line.Key.empty() ? line.Raw : line.Key + "=" + line.Value) + "\n";
    }
    return out;
}

IniText::Section* IniText::Find(std::string_view name) {
    for (size_t s = 1; s < sections_.size(); ++s)
        if (SameName(sections_[s].Name, name)) return &sections_[s];
    return nullptr;
}

const IniText::Section* IniText::Find(std::string_view name) const {
    return const_cast<IniText*>(this)->Find(name);
}

bool IniText::HasSection(std::string_view section) const {
    return Find(section) != nullptr;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    // Only the first section of that name is searched; keys in a later duplicate are not seen.
    if (const Section* s = Find(section))
        for (const Line& line : s->Lines)
            if (!line.Key.empty() && SameName(line.Key, key)) return line.Value;
    return std::nullopt;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    // A default-constructed IniText has no sections. Without this, a new section would become
    // element 0, where Find does not look.
    if (sections_.empty()) sections_.push_back({});
    Section* s = Find(section);
    if (!s) s = &sections_.emplace_back(Section{std::string(section), {}});
    for (Line& line : s->Lines)
        if (!line.Key.empty() && SameName(line.Key, key)) {
            line.Value = value;
            return;
        }
    s->Lines.push_back({std::string(key), std::string(value), {}});
}

void IniText::EraseSection(std::string_view section) {
    // Running backwards keeps an erase from shifting sections still to be checked, and the loop
    // stops before element 0. Duplicates go too, or Find would return the next one afterwards.
    for (size_t s = sections_.size(); s-- > 1;)
        if (SameName(sections_[s].Name, section)) sections_.erase(sections_.begin() + static_cast<long>(s));
}

std::string IniText::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const auto v = Value(section, key);
    // A key that is present but empty yields the empty string; the default stands in only for a
    // missing key.
    return v ? *v : std::string(def);
}

long long IniText::ReadInteger(std::string_view section, std::string_view key, long long def) const {
    const auto v = Value(section, key);
    const auto n = v ? ParseInteger(*v) : std::nullopt;
    return n ? *n : def;
}

bool IniText::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // Any nonzero integer is true. A word such as "true" is not a number and gives the default.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniText::ReadReal(std::string_view section, std::string_view key, double def) const {
    const auto v = Value(section, key);
    const auto n = v ? ParseReal(*v) : std::nullopt;
    return n ? *n : def;
}

void IniText::WriteInteger(std::string_view section, std::string_view key, long long value) {
    Set(section, key, std::to_string(value));
}

namespace {

// A FIFO or device in the file's place reads as empty without waiting.
std::string ReadCapped(const std::string& path) {
    const std::unique_ptr<FileStream> in = FileStream::Open(path, OpenMode::Read);
    if (!in) return {};
    // The extra byte lets the IniText constructor notice a file over the limit and drop its broken
    // last line.
    std::string text(IniText::MaxBytes + 1, '\0');
    text.resize(in->Read(text.data(), text.size()));
    return text;
}

} // namespace

// The base is initialised before path_, so the file has been read before path is moved from.
IniFile::IniFile(std::string path) : IniText(ReadCapped(path)), path_(std::move(path)) {}

bool IniFile::Save() const {
    const std::string text = Text();
    return WriteWholeFile(path_, text.data(), text.size());
}

} // namespace vornel
