/*
 * Moves 16-bit stereo between WAV files and one sample vector per channel, and joins recordings in
 * memory. The files interleave the channels, so reading splits each 4-byte frame and writing
 * weaves it together again. Header fields and samples are copied in the host's byte order, which
 * agrees with the format on a little-endian machine.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace vornel::quality {

namespace {

uint32_t U32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t U16(const char* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Writes the first `bytes` bytes of v as they lie in memory, on a little-endian host the low ones:
// Put(out, 2, 2) gives 02 00.
void Put(std::ofstream& out, uint32_t v, int bytes) {
    out.write(reinterpret_cast<const char*>(&v), bytes);
}

} // namespace

Audio ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE"))
        throw std::runtime_error(path + ": not a WAV file");
    Audio audio;
    bool format = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const char* chunk = bytes.data() + at;
        const size_t size = U32(chunk + 4);
        // A chunk may claim more than the file holds: a data chunk cut short still gives the
        // frames present. The loop condition keeps the subtraction from wrapping below zero.
        const size_t body = std::min(size, bytes.size() - at - 8);
        if (!std::memcmp(chunk, "fmt ", 4) && body >= 16) {
            if (U16(chunk + 8) != 1 || U16(chunk + 10) != 2 || U16(chunk + 22) != 16)
                throw std::runtime_error(path + ": not 16-bit stereo PCM");
            audio.Rate = static_cast<int>(U32(chunk + 12));
            format = true;
        } else if (!std::memcmp(chunk, "data", 4) && format) {
            const size_t frames = body / 4;
            for (auto& c : audio.Ch) c.resize(frames);
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < 2; ++c)
                    audio.Ch[c][i] = static_cast<int16_t>(U16(chunk + 8 + 4 * i + 2 * c));
            return audio;
        }
        // A chunk of odd size is followed by a padding byte its size leaves out: size 5 moves on
        // by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(path + ": no format or data chunk");
}

void WriteWav(const std::string& path, const Audio& audio) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t data = static_cast<uint32_t>(audio.Frames() * 4);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36.
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 2, 2);
    Put(out, audio.Rate, 4);
    Put(out, audio.Rate * 4, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    std::vector<int16_t> frames(2 * audio.Ch[0].size());
    for (size_t i = 0; i < audio.Ch[0].size(); ++i) {
        frames[2 * i] = audio.Ch[0][i];
        frames[2 * i + 1] = audio.Ch[1][i];
    }
    out.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(2 * frames.size()));
    if (!out) throw std::runtime_error("failed to write " + path);
}

void AppendFaded(Audio& all, const Audio& next, int fade) {
    if (all.Frames() == 0) all.Rate = next.Rate;
    for (int c = 0; c < 2; ++c) {
        std::vector<int16_t>& out = all.Ch[c];
        const size_t start = out.size();
        out.insert(out.end(), next.Ch[c].begin(), next.Ch[c].end());
        // Capped at half the length so that the two fades never overlap; a single sample gives f =
        // 0, which skips the loop and its division by f.
        const int64_t n = static_cast<int64_t>(next.Ch[c].size()), f = std::min<int64_t>(fade, n / 2);
        for (int64_t i = 0; i < f; ++i) {
            const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / f);
            for (const int64_t k : {i, n - 1 - i}) {
                int16_t& s = out[start + k];
                s = static_cast<int16_t>(std::lround(s * g));
            }
        }
    }
}

} // namespace vornel::quality
