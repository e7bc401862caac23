/*
 * Builds WAV files byte by byte in memory, puts them on disk and reads samples back, and gives
 * tests a scratch folder and a way to make writes fail. WriteWav passes what WavBytes lays out to
 * WriteFile, while ReadWavSamples takes ReadFile's bytes and skips a fixed header without parsing
 * it. It therefore suits only files with no extra chunks or format bytes before the samples.
 */
#include "support/WavFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/Stream.h"

namespace vornel::test {

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& b, const std::string& id) {
    // Short ids are padded with spaces and longer ones cut, so an id always takes four bytes.
    for (int i = 0; i < 4; ++i)
        b.push_back(i < static_cast<int>(id.size()) ? static_cast<uint8_t>(id[i]) : ' ');
}
} // namespace

std::vector<uint8_t> WavBytes(const Samples& s, const WavLayout& layout) {
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    Put32(b, 0); // patched below
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16 + layout.FmtExtra);
    Put16(b, layout.Format);
    Put16(b, layout.Channels);
    Put32(b, layout.Rate);
    // Bytes per second: 44100 * 2 * 16 / 8 = 176400 by default.
    Put32(b, layout.Rate * layout.Channels * layout.Bits / 8);
    Put16(b, static_cast<uint16_t>(layout.Channels * layout.Bits / 8));
    Put16(b, layout.Bits);
    b.insert(b.end(), layout.FmtExtra, 0);
    for (const Chunk& c : layout.Before) {
        PutId(b, c.Id);
        Put32(b, static_cast<uint32_t>(c.Body.size()));
        b.insert(b.end(), c.Body.begin(), c.Body.end());
    }
    PutId(b, "data");
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    // An override, zero included, changes only the stored length; the samples are still written in
    // full.
    Put32(b, layout.DataLengthOverride >= 0 ? static_cast<uint32_t>(layout.DataLengthOverride) : dataBytes);
    for (int16_t v : s) Put16(b, static_cast<uint16_t>(v));
    b.insert(b.end(), layout.Trailer.begin(), layout.Trailer.end());
    // Counts everything after the first 8 bytes, trailer included, so it stays true under a length
    // override. Without samples the default layout has 44 bytes and stores 36.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return b;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so this catches a bad path too.
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an exception.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteWav(const std::string& path, const Samples& s, const WavLayout& layout) {
    WriteFile(path, WavBytes(s, layout));
}

Samples ReadWavSamples(const std::string& path) {
    constexpr size_t Header = 44;
    const std::vector<uint8_t> bytes = ReadFile(path);
    // The size test keeps the unsigned subtraction from wrapping. An odd last byte is dropped: 49
    // bytes give 2 samples.
    Samples s(bytes.size() > Header ? (bytes.size() - Header) / 2 : 0);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(bytes[Header + 2 * i] | bytes[Header + 2 * i + 1] << 8);
    return s;
}

Samples Ramp(int n) {
    return MakeSamples(
        n, [](int i) { return i % 30000; }, [](int i) { return -(i % 30000); });
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornel-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so tmpl holds the real name only afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

FailingWrites::FailingWrites(int64_t bytes) {
    LimitFileWrites(bytes);
}

FailingWrites::~FailingWrites() {
    // Passes -1, not an earlier limit, so an inner object's end also ends an outer one's limit.
    LimitFileWrites(-1);
}

} // namespace vornel::test
