// vornel-cli devices: the back-end VORNEL_AUDIO chooses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/RunCli.h"
#include "support/KeptVariable.h"
#include "support/SettingsFolder.h"

namespace vornel::test {
namespace {

// A choice naming no back-end is warned of and the sound cards are listed, as without it.
TEST(CliDevices, AnUnknownVornelAudioIsWarnedOfAndTheSoundCardsUsed) {
    SettingsFolder settings; // no audio setting to fall back on
    const KeptVariable audio("VORNEL_AUDIO");
    ::setenv("VORNEL_AUDIO", "portaudio", 1);
    const CliResult cards = RunCli({"devices"});
    ::setenv("VORNEL_AUDIO", "bogus", 1);
    const CliResult r = RunCli({"devices"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Err, "warning: VORNEL_AUDIO ignored: unknown audio device \"bogus\"\n" + cards.Err);
    EXPECT_EQ(r.Out, cards.Out);
}

} // namespace
} // namespace vornel::test
