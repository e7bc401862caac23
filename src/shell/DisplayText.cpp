// The texts of the display: the status line, the cue labels and the time scale strip.
#include <algorithm>
#include <cstdio>

#include "core/Timefmt.h"
#include "core/Wavefl.h"
#include "cues/Cuepoints.h"
#include "shell/Canvas.h"
#include "shell/Display.h"
#include "shell/Editor.h"

namespace vornel {

namespace {
const char* const Gap = "      ";
} // namespace

// Without a sound device for playback the line says so, since nothing else
// tells why Play stays disabled.
std::string StatusText(const WaveFile& wave, const ClickStatus& clicks, bool playLeft, bool playRight,
                       bool playDevice) {
    std::string text;
    // A compatible block takes the place of the file length, display range, selection and clicks;
    // -1 means there is none.
    if (wave.CompatStart != -1) {
        text = "Compatible Block Found at ";
        // The sign is written here, so FormatTime is handed the offset without its minus; an
        // offset of 0 shows as +.
        text += wave.CompatOffset < 0 ? "-" + FormatTime(-wave.CompatOffset)
                                      : "+" + FormatTime(wave.CompatOffset);
    } else {
        text = "File Length: " + std::to_string(wave.LastSample) + Gap +
               "Display: " + std::to_string(wave.CacheFirst) + " -> " + std::to_string(wave.CacheLast);
        if (wave.SelStart >= 0 && wave.SelStart < wave.SelEnd)
            text += std::string(Gap) + "Selection: " + std::to_string(wave.SelStart) + " -> " +
                    std::to_string(wave.SelEnd);
        if (clicks.Count > 0) {
            // Current counts from 0, so 2 with a Count of 7 reads "At Click #3 of 7", while -1
            // gives just the count.
            text += clicks.Current == -1
                        ? std::string(Gap) + "#Clicks: "
                        : std::string(Gap) + "At Click #" + std::to_string(clicks.Current + 1) + " of ";
            text += std::to_string(clicks.Count);
        }
    }
    text += std::string(Gap) + "Playback: ";
    text += playLeft && playRight ? "Stereo" : playLeft ? "Left" : playRight ? "Right" : "None";
    if (!playDevice) text += std::string(Gap) + NoPlaybackDevice;
    return text;
}

// Labels keep the order of the cues, since numbers[i] is paired with Cues[i]. A cue that starts a
// track, with Track 2 and Index 1, reads T2.1 between blanks.
std::vector<std::string> CueLabels(const WaveFile& wave) {
    std::vector<std::string> labels;
    const std::vector<CueNumber> numbers = NumberCues(wave.Cues);
    char label[32];
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::snprintf(label, sizeof label, wave.Cues[i].StartsTrack ? " T%d.%d " : " i%d.%d ",
                      numbers[i].Track, numbers[i].Index);
        labels.push_back(label);
    }
    return labels;
}

void Editor::PaintTimescale(Canvas& canvas, int32_t first, int32_t last) {
    const WaveFile& wave = *CurrentWave;
    const int32_t top = DisplayTop(), height = DisplayHeight();
    const uint32_t fill = canvas.FillColour();
    const Font font = canvas.CurrentFont();
    canvas.SetFill(canvas.ButtonFaceColour());
    canvas.SetFont({"MS Sans Serif", 8, 0});
    const int32_t ytick = top + height + 1;
    // Covers the rows DisplayHeight leaves free for the strip, so the 22 must agree with
    // TimeScaleHeight.
    canvas.FillRect({0, ytick - 1, ClientWidth + 1, ytick + 22});
    // A span of 80,000 gives a tick every 10,000, the final one at 70,000 because last itself gets
    // none. Below 8 samples the division gives 0, and with a step of 0 the loop would never end.
    const int32_t step = std::max((last - first) / 8, 1);
    for (int64_t s = first; s < last; s += step) {
        const int32_t x = SampleToX(wave, static_cast<int32_t>(s));
        canvas.MoveTo(x, ytick);
        canvas.LineTo(x, ytick + 22);
        canvas.TextOut(x + 3, top + height + 5, FormatTime(static_cast<int32_t>(s)));
    }
    // The font and fill found on entry are put back, so painting done after the strip keeps its
    // own settings.
    canvas.SetFont(font);
    canvas.SetFill(fill);
}

} // namespace vornel
