// The sheets and track files as CD software reads them: cueprint and
// cuebreakpoints (cuetools) and cdrdao read every written sheet with the same
// tracks, and shnsplit (shntool) cuts the same track files as Split Tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "core/Globals.h"
#include "cues/Cuesheet.h"
#include "cues/Tracks.h"
#include "support/ScriptedServices.h"
#include "support/Tool.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::RunTool;
using test::ScriptedServices;
using test::TempDir;

constexpr int32_t Frame = 588;

// A frame count as cuebreakpoints writes it, m:ss.ff.
std::string Breakpoint(int32_t frames) {
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

// One written sheet: a 30 s side with tracks (some with a pre-gap) and index cues.
struct Side {
    const char* name;
    std::vector<Cue> cues; // frame-aligned positions
    bool furtherIndices;   // holds index cues beyond index 1
};

const Side Sides[] = {
    {"tracks",
     {{5 * 44100, true, false}, {12 * 44100 + 30 * Frame, true, false}, {20 * 44100, true, false}},
     false},
    {"pregaps", {{6 * 44100, true, true}, {8 * 44100, false, false}, {20 * 44100, true, false}}, false},
    {"indices",
     {{4 * 44100, false, false},
      {9 * 44100, true, false},
      {11 * 44100, false, false},
      {22 * 44100, true, false}},
     true},
};

class SheetClientsTest : public ::testing::TestWithParam<Side> {
protected:
    void SetUp() override {
        for (const char* tool : {"cueprint", "cuebreakpoints", "cdrdao", "shnsplit"})
            if (!test::HaveTool(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/common.sh installs it)";
        test::WriteWav(wav, test::MakeSamples(
                                30 * 44100, [](int i) { return (i * 37) % 20000 - 10000; },
                                [](int i) { return (i * 11) % 16000 - 8000; }));
        ASSERT_TRUE(wave.Open(wav, false, 0));
        wave.Cues = GetParam().cues;
        ASSERT_TRUE(WriteCueSheet(sheet, wav, wave.Cues, false));
    }
    void TearDown() override { Prog = ProgramState{}; }
    // The positions of index 1 of tracks 2.. and of the track cues themselves.
    std::vector<int32_t> Starts(bool trackCues) const {
        std::vector<int32_t> starts;
        for (size_t i = 0; i < wave.Cues.size(); ++i) {
            const Cue& c = wave.Cues[i];
            if (!c.StartsTrack) continue;
            const bool gap = c.IndexZero && !trackCues;
            starts.push_back(gap ? wave.Cues[i + 1].Position : c.Position);
        }
        return starts;
    }

    ScriptedServices ui;
    TempDir dir;
    std::string wav = dir / "side a.wav", sheet = dir / "side a.cue";
    WaveFile wave;
};

TEST_P(SheetClientsTest, CuetoolsReadTheSameTracks) {
    const test::ToolRun print = RunTool({"cueprint", sheet});
    ASSERT_EQ(print.Code, 0) << print.Err;
    EXPECT_NE(print.Out.find("no. of tracks:\t" + std::to_string(Starts(true).size() + 1)), std::string::npos)
        << print.Out;

    for (const bool prepend : {false, true}) {
        std::vector<std::string> expected;
        for (int32_t p : Starts(prepend)) expected.push_back(Breakpoint(p / Frame));
        std::vector<std::string> args = {"cuebreakpoints", sheet};
        if (prepend) args.insert(args.begin() + 1, "--prepend-gaps");
        const test::ToolRun points = RunTool(args);
        ASSERT_EQ(points.Code, 0) << points.Err;
        EXPECT_EQ(test::Lines(points.Out), expected) << (prepend ? "pre-gaps with their tracks" : "");
    }
}

// cdrdao takes the times of indices beyond 01 as counted from the track's
// start, not the file's: those sheets are left to the other readers.
TEST_P(SheetClientsTest, CdrdaoShowsTheSameTracksPregapsAndStarts) {
    if (GetParam().furtherIndices) GTEST_SKIP() << "cdrdao counts further indices from the track start";
    const test::ToolRun toc = RunTool({"cdrdao", "show-toc", sheet});
    ASSERT_EQ(toc.Code, 0) << toc.Err;
    struct Track {
        int32_t pregap = 0, start = 0;
    };
    std::vector<Track> shown;
    const std::regex track(R"(^TRACK +\d+)"), pregap(R"(PREGAP +\d+:\d+:\d+\( *(\d+)\))"),
        start(R"(START +\d+:\d+:\d+\( *(\d+)\))");
    for (const std::string& line : test::Lines(toc.Out)) {
        std::smatch m;
        if (std::regex_search(line, track)) shown.emplace_back();
        if (!shown.empty() && std::regex_search(line, m, pregap)) shown.back().pregap = std::stoi(m[1]);
        if (!shown.empty() && std::regex_search(line, m, start)) shown.back().start = std::stoi(m[1]);
    }
    std::vector<Track> expected{{}};
    const std::vector<int32_t> gaps = Starts(true), starts = Starts(false);
    for (size_t t = 0; t < starts.size(); ++t)
        expected.push_back({(starts[t] - gaps[t]) / Frame, starts[t] / Frame});
    ASSERT_EQ(shown.size(), expected.size()) << toc.Out;
    for (size_t t = 0; t < expected.size(); ++t) {
        EXPECT_EQ(shown[t].pregap, expected[t].pregap) << "track " << t + 1;
        EXPECT_EQ(shown[t].start, expected[t].start) << "track " << t + 1;
    }
}

// Split Tracks cuts at the track cues (a pre-gap goes with its track), as
// shnsplit does with the pre-gaps prepended.
TEST_P(SheetClientsTest, ShnsplitCutsTheSameTrackFiles) {
    std::filesystem::create_directories(dir / "ours");
    std::filesystem::create_directories(dir / "theirs");
    ASSERT_TRUE(TrackSplit(wave, dir / "ours/track.wav").Run(false));
    // shnsplit takes a sheet's tracks at their index 01; with pre-gaps the
    // points come from cuebreakpoints --prepend-gaps.
    std::string points = sheet;
    const auto& cues = GetParam().cues;
    if (std::any_of(cues.begin(), cues.end(), [](const Cue& c) { return c.IndexZero; })) {
        const test::ToolRun prepended = RunTool({"cuebreakpoints", "--prepend-gaps", sheet});
        ASSERT_EQ(prepended.Code, 0) << prepended.Err;
        points = dir / "points";
        test::WriteFile(points, std::vector<uint8_t>(prepended.Out.begin(), prepended.Out.end()));
    }
    std::vector<std::string> args = {"shnsplit", "-q",   "-d", dir / "theirs", "-a", "track",
                                     "-f",       points, wav};
    const test::ToolRun split = RunTool(args);
    ASSERT_EQ(split.Code, 0) << split.Err;
    const size_t tracks = Starts(true).size() + 1;
    for (size_t t = 1; t <= tracks; ++t) {
        const std::string ours = TrackFileName(dir / "ours/track", ".wav", static_cast<int>(t));
        const std::string theirs = TrackFileName(dir / "theirs/track", ".wav", static_cast<int>(t));
        ASSERT_TRUE(std::filesystem::exists(theirs)) << theirs;
        EXPECT_EQ(test::ReadWavSamples(ours), test::ReadWavSamples(theirs)) << "track " << t;
    }
    EXPECT_FALSE(
        std::filesystem::exists(TrackFileName(dir / "theirs/track", ".wav", static_cast<int>(tracks + 1))));
}

INSTANTIATE_TEST_SUITE_P(Sides, SheetClientsTest, ::testing::ValuesIn(Sides),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vornel
