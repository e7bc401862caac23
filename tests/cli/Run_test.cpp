// vornel-cli run: menu commands as macro steps on generated recordings, each
// result compared with the same commands run in an editor; the list of
// commands, disabled and unknown steps, dialog answers, questions and --macro.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <thread>

#include "cli/RunCli.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// Two quiet tones with one-sample clicks: left up at 10000, right down at 30000.
Samples Recording() {
    return MakeSamples(
        40000, [](int i) { return i == 10000 ? 20000 : std::lround(3000 * std::sin(i * 0.0627)); },
        [](int i) { return i == 30000 ? -20000 : std::lround(3000 * std::sin(i * 0.047)); });
}

// An editor answering the dialogs the way the batch runs below are told to.
class AnsweringEditor : public Editor {
public:
    bool ShowFindResult(int32_t) override { return true; } // "Remove"
};

class CliRun : public ::testing::Test {
protected:
    void SetUp() override { WriteWav(in, Recording()); }
    void TearDown() override {
        Prog = ProgramState();
        Config = Settings();
    }
    // The file the editor leaves after running the commands on a copy of in.wav and saving.
    Samples InEditor(int32_t a, int32_t z, const std::vector<std::string>& paths,
                     const char* preset = nullptr) {
        std::filesystem::copy_file(in, dir / "editor.wav", std::filesystem::copy_options::overwrite_existing);
        ScriptedServices ui;
        AnsweringEditor editor;
        editor.ReadClickPresets();
        if (preset) ApplyClickPreset(*GetClickPreset(editor.ClickPresets, preset), editor);
        EXPECT_TRUE(editor.OpenWaveFile(dir / "editor.wav"));
        editor.CurrentWave->SelStart = a;
        editor.CurrentWave->SelEnd = z;
        for (const std::string& path : paths) {
            editor.UpdateCommandState();
            editor.RunCommand(*FindMenuCommand(path));
        }
        EXPECT_TRUE(editor.CurrentWave->Save());
        editor.CurrentWave.reset();
        return ReadWavSamples(dir / "editor.wav");
    }

    SettingsFolder dir;
    std::string in = dir / "in.wav";
    std::string out = dir / "out.wav";
};

TEST_F(CliRun, BlockCopyEffectAndDeclickEqualTheEditors) {
    struct Case {
        std::vector<std::string> Steps;
        int32_t A, Z;
        const char* Preset;
    };
    const Case cases[] = {
        {{"Blocks | Smooth Edges After Copying", "Blocks | Copy Preceding Block (Left)"},
         1000,
         1099,
         nullptr},
        {{"Blocks | Copy Left to Right"}, 5000, 5199, nullptr},
        {{"Other Effects | Normalise (With Undo)"}, 2000, 20000, nullptr},
        {{"Declicking | Find All Clicks"}, 0, 39999, "Subtle Ticks (2)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"run", in, "--select",
                                         std::to_string(c.A) + ":" + std::to_string(c.Z)};
        if (c.Preset) args.insert(args.end(), {"--preset", c.Preset, "--answer", "remove=1"});
        args.insert(args.end(), c.Steps.begin(), c.Steps.end());
        args.insert(args.end(), {"-o", out});
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.Code, 0) << c.Steps.back() << "\n" << r.Err;
        const Samples expected = InEditor(c.A, c.Z, c.Steps, c.Preset);
        EXPECT_EQ(ReadWavSamples(out), expected) << c.Steps.back();
        EXPECT_NE(expected, Recording()) << c.Steps.back() << " changed nothing";
        EXPECT_EQ(ReadWavSamples(in), Recording()) << "FILE is left untouched";
    }
    // The declick equals vornel-cli declick with the same preset.
    ASSERT_EQ(RunCli({"declick", in, "--preset", "Subtle Ticks (2)", "-o", dir / "declicked.wav"}).Code, 0);
    EXPECT_EQ(ReadWavSamples(dir / "declicked.wav"), ReadWavSamples(out));
}

TEST_F(CliRun, EachStepPrintsTheSelectionAndStatusAndDisabledOrUnknownStepsAreSkipped) {
    const CliResult r =
        RunCli({"run", in, "--select", "100:199", "Declicking | Remove All Clicks", "Nowhere | Nothing",
                "[Refresh Display]", "Position | Remember Selection", "View | Select Entire File"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 5u) << r.Out;
    const std::string tail = "      Playback: Stereo\"";
    EXPECT_EQ(lines[0],
              "step 1: Declicking | Remove All Clicks -> selection 100:199; \"File Length: 39999      "
              "Display: 0 -> 39999      Selection: 100 -> 199" +
                  tail);
    EXPECT_EQ(
        lines[4].rfind("step 5: View | Select Entire File -> selection 0:39999; \"File Length: 39999", 0), 0u)
        << lines[4];
    EXPECT_NE(r.Err.find("step 1: \"Declicking | Remove All Clicks\" is disabled now; skipped"),
              std::string::npos);
    EXPECT_NE(r.Err.find("step 2: no menu command is named \"Nowhere | Nothing\"; skipped"),
              std::string::npos);
    EXPECT_EQ(r.Err.find("not saved"), std::string::npos) << "no edits: nothing to warn about";
}

// "File | Exit" ends the run: what came before it is written as -o says, the
// steps after it are not run.
TEST_F(CliRun, ExitEndsTheRunThere) {
    const CliResult r =
        RunCli({"run", in, "--select", "2000:20000", "Other Effects | Normalise (With Undo)", "File | Exit",
                "View | Select Entire File", "Edit | Interpolate Left", "-o", out});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Lines(r.Out).size(), 2u) << r.Out;
    EXPECT_NE(r.Err.find("step 2 ends the run; the 2 step(s) after it were not run"), std::string::npos)
        << r.Err;
    EXPECT_EQ(ReadWavSamples(out), InEditor(2000, 20000, {"Other Effects | Normalise (With Undo)"}));
}

TEST_F(CliRun, DialogsTakeTheirAnswersAndQuestionsNeedYes) {
    // Compatible Block Parameters from the answers: with both Edit items off the first
    // candidate matches, a tenth of the block away on the side the answer chose.
    CliResult r = RunCli({"run", in, "--select", "20000:20099", "--answer", "timelimit=0:00.500", "--answer",
                          "forwards=1", "Edit | Edit Left", "Edit | Edit Right",
                          "Blocks | Set Compatible Block Params...", "Blocks | Find Compatible Block"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(Lines(r.Out).at(3).find("\"Compatible Block Found at +00:00.002"), std::string::npos) << r.Out;

    // The declick parameters from the answers, and Find as the button that closes the dialog.
    r = RunCli({"run", in, "--select", "0:39999", "--answer", "instantrise=1", "--answer", "RelAmpScroll=800",
                "--answer", "FindBtn=1", "Declicking | Set Declick Parameters..."});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("#Clicks: 2 "), std::string::npos) << r.Out;

    // The Model shape and the AR repair from the answers: the file declick-direct makes with them.
    const std::string direct = dir / "direct.wav";
    std::filesystem::copy_file(in, direct);
    ASSERT_EQ(RunCli({"declick-direct", direct, "--yes", "--shape", "model", "--ar"}).Code, 0);
    for (const bool ar : {false, true}) {
        std::filesystem::remove(out);
        r = RunCli({"run", in, "--select", "0:39999", "--answer", "model=1", "--answer",
                    ar ? "arrepair=1" : "arrepair=0", "--yes", "-o", out,
                    "Declicking | Set Declick Parameters...", "Declicking | Find and Remove All Clicks"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_NE(ReadWavSamples(out), Recording());
        EXPECT_EQ(ReadWavSamples(out) == ReadWavSamples(direct), ar);
    }

    // A dialog that needs an answer it was not given ends the run.
    r = RunCli({"run", in, "Position | Goto Position...", "View | Zoom In"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("it needs --answer time="), std::string::npos) << r.Err;
    EXPECT_EQ(Lines(r.Out).size(), 1u);
    r = RunCli({"run", in, "--answer", "time=0:00.500", "Position | Goto Position..."});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("-> selection 22050:-1;"), std::string::npos) << r.Out;

    // A direct overwrite asks first: refused without --yes, FILE as it was.
    r = RunCli({"run", in, "--select", "0:39999", "--preset", "Subtle Ticks (2)",
                "Declicking | Find and Remove All Clicks"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_NE(r.Err.find("question: NOTE CAREFULLY"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadWavSamples(in), Recording());
    r = RunCli({"run", in, "--select", "0:39999", "--preset", "Subtle Ticks (2)",
                "Declicking | Find and Remove All Clicks", "--yes"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(ReadWavSamples(in), Recording());
}

TEST_F(CliRun, MacrosFromTheSettingsAndTheCommandList) {
    {
        const std::string text = "[Macros]\nmacro3.nm=Copy\nmacro3.1=Blocks | Smooth Edges After Copying\n"
                                 "macro3.2=Blocks | Copy Right to Left\n";
        WriteFile(dir / "VORNEL.DAT", std::vector<uint8_t>(text.begin(), text.end()));
    }
    CliResult r = RunCli({"run", in, "--select", "100:300", "--macro", "3", "--save"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Lines(r.Out).size(), 2u);
    const Samples now = ReadWavSamples(in);
    for (int i = 100; i <= 300; ++i) EXPECT_EQ(now[2 * i], now[2 * i + 1]) << i;
    EXPECT_EQ(now[2 * 301], now[2 * 300 + 1]); // the sample after takes the last value copied
    EXPECT_EQ(RunCli({"run", in, "--macro", "4"}).Code, 2);

    r = RunCli({"run", "--list"});
    ASSERT_EQ(r.Code, 0);
    std::vector<std::string> paths;
    ForEachMenuCommand([&](const std::string& path, size_t) { paths.push_back(path); });
    EXPECT_EQ(Lines(r.Out), paths);
}

// -o writes the copy of FILE: a step that would go on with another file is
// refused before anything runs, so neither that file, FILE nor OUT is
// written. Without -o the same steps go on with the other file as in a macro.
TEST_F(CliRun, StepsThatGoOnWithAnotherFileAreRefusedWithOutput) {
    const std::string other = dir / "other.wav", copy = dir / "copy.wav";
    const Samples second = MakeSamples(
        30000, [](int i) { return i % 700; }, [](int i) { return -(i % 500); });
    WriteWav(other, second);
    {
        const std::string text =
            "[Macros]\nmacro2.1=View | Select Entire File\nmacro2.2=File | Open WAV File...\n";
        WriteFile(dir / "VORNEL.DAT", std::vector<uint8_t>(text.begin(), text.end()));
    }
    const std::vector<std::string> names = dir.Names();
    const std::string fade = "Edit | Fade In";
    struct Case {
        std::vector<std::string> Steps;
        std::string File;    // the answer of the file dialog
        std::string Refused; // the step named in the error
    };
    const Case cases[] = {
        {{"File | Open WAV File...", "View | Select Entire File", fade, "File | Save"},
         other,
         "step 1 (\"File | Open WAV File...\")"},
        {{"View | Select Entire File", fade, "File | Save As..."}, copy, "step 3 (\"File | Save As...\")"},
        {{"File | Input (Record) New WAV File"}, copy, "step 1 (\"File | Input (Record) New WAV File\")"},
        {{"--macro", "2", fade}, other, "step 2 (\"File | Open WAV File...\")"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"run", in};
        args.insert(args.end(), c.Steps.begin(), c.Steps.end());
        args.insert(args.end(), {"--answer", "file=" + c.File, "-o", out, "--yes"});
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 2) << c.Refused;
        EXPECT_NE(r.Err.find(c.Refused + " goes on with another file"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "") << "no step ran";
        EXPECT_EQ(dir.Names(), names) << c.Refused << ": nothing written, nothing left";
        EXPECT_EQ(ReadWavSamples(other), second);
        EXPECT_EQ(ReadWavSamples(in), Recording());
    }

    // Without -o, Open goes on with the other file and --save saves its edits
    // into it: as the same steps give when run on that file itself.
    ASSERT_EQ(RunCli({"run", other, "View | Select Entire File", fade, "-o", out}).Code, 0);
    const CliResult r = RunCli({"run", in, "File | Open WAV File...", "--answer", "file=" + other,
                                "View | Select Entire File", fade, "--save"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(ReadWavSamples(in), Recording());
    EXPECT_EQ(ReadWavSamples(other), ReadWavSamples(out));
    EXPECT_NE(ReadWavSamples(other), second);
}

// Ctrl+C at moments spread over a whole run with -o, the last save and the
// commit included: exit 130 always means that OUT was not written, and no
// temporary file is left.
TEST_F(CliRun, CtrlCAtAnyMomentLeavesOutWholeOrAsItWas) {
    const std::string big = dir / "big.wav";
    WriteWav(big, MakeSamples(
                      44100 * 120, [](int i) { return i % 1000; }, Level(5)));
    const std::vector<std::string> args = {"run", big, "View | Select Entire File", "Edit | Fade In",
                                           "-o",  out};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCli(args).Code, 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    constexpr int Moments = 30;
    for (int k = 1; k <= Moments; ++k) {
        std::filesystem::remove(out);
        CliProcess p(args);
        std::this_thread::sleep_for(whole * k / Moments);
        p.Signal(SIGINT);
        const CliResult r = p.Wait();
        SCOPED_TRACE(testing::Message() << "Ctrl+C at " << k << "/" << Moments << " of the run");
        ASSERT_TRUE(r.Code == 130 || r.Code == 0) << r.Code << " " << r.Err;
        EXPECT_EQ(std::filesystem::exists(out), r.Code == 0);
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace vornel::test
