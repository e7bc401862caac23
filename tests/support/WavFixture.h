#pragma once
// Test fixtures made in code: WAV files with given samples and chunks, temp
// folders, generated signals.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vornel::test {

// A chunk placed between the format chunk and the data chunk.
struct Chunk {
    std::string Id; // 4 characters
    std::vector<uint8_t> Body;
};

// How a test WAV file is laid out: its format, extra chunks and any deliberate flaws.
struct WavLayout {
    uint32_t Rate = 44100;
    uint16_t Channels = 2;
    uint16_t Bits = 16;
    uint16_t Format = 1;
    uint32_t FmtExtra = 0;           // bytes beyond the 16 fixed ones of the format chunk
    std::vector<Chunk> Before{};     // chunks between "fmt " and "data"
    std::vector<uint8_t> Trailer{};  // bytes after the data chunk
    int64_t DataLengthOverride = -1; // a stored data length other than the true one
};

// Interleaved left/right samples.
using Samples = std::vector<int16_t>;

std::vector<uint8_t> WavBytes(const Samples& interleaved, const WavLayout& layout = {});
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
void WriteWav(const std::string& path, const Samples& interleaved, const WavLayout& layout = {});
// The samples of a WAV file with the plain 44-byte header the program writes.
Samples ReadWavSamples(const std::string& path);

// n stereo samples: left = f(i), right = g(i).
template <class F, class G> Samples MakeSamples(int n, F f, G g) {
    Samples s(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s[2 * i] = static_cast<int16_t>(f(i));
        s[2 * i + 1] = static_cast<int16_t>(g(i));
    }
    return s;
}
// A flat line at level, and one with a single sample raised by `by`.
inline std::function<int(int)> Level(int level) {
    return [=](int) { return level; };
}
inline std::function<int(int)> Spike(int level, int at, int by) {
    return [=](int i) { return i == at ? level + by : level; };
}
// A recognisable ramp: left = i mod 30000, right = -(i mod 30000).
Samples Ramp(int n);

// A fresh empty folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, sorted: what a failed write must not leave behind.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

// While it lives, every write through a FileStream fails once `bytes` more
// bytes have been written (a disk that fills up).
class FailingWrites {
public:
    explicit FailingWrites(int64_t bytes);
    ~FailingWrites();
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

} // namespace vornel::test
