#pragma once
// The back-end the program plays and records through. It is chosen once, at
// first use, from the environment variable VORNEL_AUDIO, else the setting
// `audio` (VORNEL.DAT, [Options]), else the sound cards:
//   "portaudio"                      the sound cards (the default when built in)
//   "null"                           no sound devices at all
//   "file:OUT.wav[;in=IN.wav][;fast]" the file device: output appended to
//                                    OUT.wav, input read from IN.wav, in real
//                                    time unless ";fast" is given
// A choice that names no back-end is passed over after a warning.
// The device numbers within the back-end are the settings playdevno and recdevno.
#include <memory>
#include <string>

#include "audio/WaveDevice.h"

namespace vornel {

// The installed back-end (never null).
WaveDevice& Audio();
// Replaces the back-end (tests, the batch tool); nullptr goes back to the default choice.
void InstallAudio(std::unique_ptr<WaveDevice> device);
// The back-end a choice text names, or nullptr with the reason in error.
std::unique_ptr<WaveDevice> MakeAudio(const std::string& choice, std::string& error);

} // namespace vornel
