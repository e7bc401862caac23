#pragma once
// An open document made from generated samples for the repair tests, with
// scripted services and the program-wide values restored afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "repair/Declick.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel::test {

class DeclickTest : public ::testing::Test {
protected:
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }

    // Writes n stereo samples (left = f(i), right = g(i)) and opens them with the whole file selected.
    WaveFile& Open(int n, const std::function<int(int)>& f, const std::function<int(int)>& g,
                   const std::string& name = "a.wav") {
        path = dir / name;
        WriteWav(path, MakeSamples(n, f, g));
        EXPECT_TRUE(wave.Open(path, false, 0));
        wave.SelStart = 0;
        wave.SelEnd = wave.LastSample;
        return wave;
    }

    int16_t Read(int32_t index, int ch, ReadMode mode = AllOverlays) const {
        int16_t l, r;
        wave.ReadSample(nullptr, index, mode, l, r);
        return ch == 0 ? l : r;
    }

    ScriptedServices ui;
    TempDir dir;
    std::string path;
    WaveFile wave;
    DeclickParams params;
};

// A flat line at level with one sample raised by `by`.
inline std::function<int(int)> Spike(int level, int at, int by) {
    return [=](int i) { return i == at ? level + by : level; };
}
inline std::function<int(int)> Level(int level) {
    return [=](int) { return level; };
}

} // namespace vornel::test
