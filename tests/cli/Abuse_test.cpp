// Every vornel-cli command over a corpus of damaged WAV files made here:
// each run ends within seconds with exit 0, 1 or 2, never changes its input
// unless the command exists to, and leaves no file behind when it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "cli/RunCli.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

namespace fs = std::filesystem;

// Makes a set of WAV files from one good recording, by cutting it short, changing its layout or
// overwriting bytes at random, and runs a table of command lines on them. Corpus builds the files
// in memory, Runs holds the commands with placeholders for the paths, and the test pairs each file
// with each command in a fresh folder, so nothing left by one run reaches the next check. A run is
// judged by its time, its exit code, the input's bytes afterwards and, if it failed, the names in
// the folder.
struct Damaged {
    std::string Name;
    std::vector<uint8_t> Bytes;
};

// The base stays within -3000..2999 on the left and -2500..2499 on the right, and single samples
// jump to 25000 or -25000, so the click commands have something to find. With n = 20000 the left
// spikes sit at 0, 997 and so on to 19940, 21 in all.
Samples Music(int n) {
    return MakeSamples(
        n, [](int i) { return i % 997 == 0 ? 25000 : (i * 37) % 6000 - 3000; },
        [](int i) { return i % 1301 == 0 ? -25000 : (i * 53) % 5000 - 2500; });
}

// Without the min, a length beyond the end would make resize append zero bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
    b.resize(std::min(n, b.size()));
    return b;
}

std::vector<Damaged> Corpus() {
    const std::vector<uint8_t> good = WavBytes(Music(20000));
    std::vector<Damaged> corpus = {
        {"good", good},
        {"empty", {}},
        {"riff-only", Cut(good, 12)},
        {"in-fmt", Cut(good, 30)},
        {"no-data-length", Cut(good, 42)},
        {"header-only", Cut(good, 44)},
        {"half-sample", Cut(good, 46)},
        {"cut-mid-data", Cut(good, 44 + 4 * 7000 + 1)},
    };
    const auto layout = [&](const char* name, auto change, int n = 20000) {
        WavLayout l;
        change(l);
        corpus.push_back({name, WavBytes(Music(n), l)});
    };
    // (A 4 GiB claim plays for hours: CliSafeWrites has its own case.)
    layout(
        "claims-more", [](WavLayout& l) { l.DataLengthOverride = 0x00FFFFF0; }, 111);
    // 16777215 is not a multiple of 4, so this claim also ends inside a 16-bit stereo frame.
    layout(
        "claims-more-empty", [](WavLayout& l) { l.DataLengthOverride = 0x00FFFFFF; }, 0);
    layout("claims-zero", [](WavLayout& l) { l.DataLengthOverride = 0; });
    layout("odd-length", [](WavLayout& l) { l.DataLengthOverride = 4 * 5000 + 3; });
    layout("mono", [](WavLayout& l) { l.Channels = 1; });
    layout("8-bit", [](WavLayout& l) { l.Bits = 8; });
    layout("24-bit", [](WavLayout& l) { l.Bits = 24; });
    layout("float", [](WavLayout& l) { l.Format = 3; });
    layout("rate-22050", [](WavLayout& l) { l.Rate = 22050; });
    layout("rate-zero", [](WavLayout& l) { l.Rate = 0; });
    layout("fmt-extra", [](WavLayout& l) { l.FmtExtra = 22; });
    layout("list-chunk", [](WavLayout& l) { l.Before = {{"LIST", std::vector<uint8_t>(33, 'x')}}; });
    layout("chunk-past-end", [](WavLayout& l) { l.Before = {{"junk", {}}}; });
    layout("trailer", [](WavLayout& l) { l.Trailer = {1, 2, 3}; });
    layout(
        "tiny", [](WavLayout&) {}, 3);
    // A chunk whose length runs past the end of the file.
    std::vector<uint8_t> past = good;
    // Bytes 16 to 19 hold the fmt chunk's length, low byte first: 0x7FFFFFFF, the largest signed
    // 32-bit value.
    past[16] = 0xFF, past[17] = 0xFF, past[18] = 0xFF, past[19] = 0x7F;
    corpus.push_back({"fmt-runs-past-end", past});
    // The fixed seed gives the same files on every run. The noise case draws from this generator
    // too, so changing the scrambling loop changes its bytes as well.
    std::mt19937 random(9);
    for (int k = 0; k < 4; ++k) {
        std::vector<uint8_t> noisy = good;
        // Indexes 0 to 59 cover the 44 header bytes and the first four frames; a byte may be hit
        // twice.
        for (int i = 0; i < 40; ++i) noisy[random() % 60] = static_cast<uint8_t>(random());
        corpus.push_back({"scrambled-header-" + std::to_string(k), noisy});
    }
    std::vector<uint8_t> noise(3000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    corpus.push_back({"noise", noise});
    return corpus;
}

struct CommandRun {
    std::vector<std::string> Args; // FILE and OUT stand for the input and the output
    bool ChangesInput = false;
};

// The delete range 2:5 reaches past the end of the three-frame tiny file. declick-direct needs its
// --yes: without it the command is refused with exit 2 and the repair is never tried.
const CommandRun Runs[] = {
    {{"info", "FILE"}},
    {{"samples", "FILE", "--from", "0", "--to", "40"}},
    {{"find-clicks", "FILE", "--clicks-out", "OUT"}},
    {{"declick", "FILE", "-o", "OUT"}},
    {{"declick-direct", "FILE", "--yes"}, true},
    {{"play", "FILE", "--device", "file:OUT", "--fast"}},
    {{"play", "FILE", "--around", "--device", "file:OUT", "--fast"}},
    {{"cut", "FILE", "-o", "OUT", "--delete", "2:5", "--insert", "1:3"}},
};

TEST(CliAbuse, EveryCommandOnEveryDamagedFileEndsCleanly) {
    SettingsFolder settings;
    for (const Damaged& d : Corpus()) {
        for (const CommandRun& run : Runs) {
            TempDir dir;
            const std::string file = dir / (d.Name + ".wav"), out = dir / "out";
            WriteFile(file, d.Bytes);
            std::vector<std::string> args;
            // A placeholder is replaced only as a whole argument, so file:OUT needs a case of its
            // own.
            for (const std::string& a : run.Args)
                args.push_back(a == "FILE" ? file : a == "OUT" ? out : a == "file:OUT" ? "file:" + out : a);
            const std::string what = d.Name + ": " + run.Args[0];

            CliProcess process(args);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!process.Finished() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Asked again after the loop, because the process may end just as the deadline passes.
            const bool hung = !process.Finished();
            if (hung) process.Signal(SIGKILL);
            const CliResult r = process.Wait();
            ASSERT_FALSE(hung) << what;
            EXPECT_TRUE(r.Code == 0 || r.Code == 1 || r.Code == 2) << what << " exit " << r.Code << "\n"
                                                                   << r.Err;

            const std::vector<uint8_t> after = ReadFile(file);
            // A repair in place rewrites samples but must keep the file's length.
            if (run.ChangesInput)
                EXPECT_EQ(after.size(), d.Bytes.size()) << what;
            else
                EXPECT_EQ(after, d.Bytes) << what;
            // After a success OUT may exist, so only a failure requires the input to be alone in
            // the folder.
            if (r.Code != 0) {
                EXPECT_EQ(dir.Names(), std::vector<std::string>{d.Name + ".wav"}) << what << "\n" << r.Err;
            }
        }
    }
}

} // namespace
} // namespace vornel::test
