#pragma once
// What the tests of the editor's commands share: an editor of the test's own
// kind (with its dialogs answered), scripted services, a folder for the
// test's files, and the program state reset after each test. (Every test of
// this program has a settings folder of its own: see Setstore_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel::test {

template <class E> class EditorTest : public ::testing::Test {
protected:
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }
    WaveFile& Wave() { return *editor.CurrentWave; }
    void Select(int32_t first, int32_t last) {
        Wave().SelStart = first;
        Wave().SelEnd = last;
    }
    // Sample i of the left (0) or right (1) channel, with every overlay.
    int16_t Read(int32_t i, int ch) {
        int16_t l, r;
        Wave().ReadSample(nullptr, i, AllOverlays, l, r);
        return ch == 0 ? l : r;
    }

    ScriptedServices ui;
    TempDir dir;
    E editor;
};

} // namespace vornel::test
