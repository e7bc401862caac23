#pragma once
// An open document made from generated samples, with scripted services and
// the program-wide values restored afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel::test {

class DocumentTest : public ::testing::Test {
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
};

} // namespace vornel::test
