/*
 * Cuts the document at its track cues and writes each piece to a numbered file. Number and First
 * are the running state: WriteTrackFile takes the name and start of the piece from them, and Run
 * moves them on only after it returns true. AskBeforeOverwrite has to be set before Run to affect
 * it.
 */
#include "cues/Tracks.h"

#include <filesystem>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Writers.h"
#include "cues/Cuepoints.h"

namespace vornel {

namespace fs = std::filesystem;

std::string TrackFileName(const std::string& base, const std::string& ext, int number) {
    return base + (number < 10 ? "0" : "") + std::to_string(number) + ext;
}

TrackSplit::TrackSplit(const WaveFile& wave, const std::string& name) : wave_(wave) {
    const fs::path path(name);
    ext_ = path.extension().string();
    // The name "side.wav" leaves the base "side", so track 3 becomes "side03.wav".
    base_ = name.substr(0, name.size() - ext_.size());
}

bool TrackSplit::Run(bool pad) {
    for (const Cue& cue : wave_.Cues) {
        if (!cue.StartsTrack) continue;
        if (!WriteTrackFile(cue.Position - 1, 0)) return false;
        ++Number;
        First = cue.Position;
    }
    const int32_t f = FrameSamples(Prog.SampleRate);
    // LastSample is an index, hence the - 1: with f = 588 and LastSample = 1000, 588 - 412 - 1 =
    // 175 zeros make 1001 samples into 1176, two frames.
    return WriteTrackFile(wave_.LastSample, pad ? f - wave_.LastSample % f - 1 : 0);
}

// The open recording is never a track file: writing one empties it first.
bool TrackSplit::WriteTrackFile(int32_t last, int32_t zeros) {
    const std::string name = CurrentName();
    std::error_code error;
    if (fs::exists(name, error)) {
        if (SameFile(name, wave_.FileName)) {
            ShowMessageText("New file same as existing file!", MsgKind::Error);
            return false;
        }
        if (AskBeforeOverwrite) switch (UI().Ask("Overwrite " + name, Buttons::YesNoCancel, Look::Confirm)) {
            case Answer::Yes:
                break;
            case Answer::No:
                // True lets Run go on to the next track; the kept file is not listed in Written.
                return true;
            default:
                return false;
            }
    }
    if (!WriteSection(wave_, name, First, zeros, last)) return false;
    Written.push_back(name);
    return true;
}

} // namespace vornel
