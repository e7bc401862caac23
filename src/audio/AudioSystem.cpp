#include "audio/AudioSystem.h"

#include <cstdlib>

#include "core/Services.h"
#include "core/Settings.h"

#include "audio/FileDevice.h"
#include "audio/NullDevice.h"
#include "audio/PortAudioDevice.h"

namespace vornel {

namespace {

std::unique_ptr<WaveDevice> installed;

// The environment variable (tests) wins over the `audio` setting; a choice
// that names no back-end is reported as a warning and passed over, so the
// program goes on with the next one and, at last, the sound cards.
std::unique_ptr<WaveDevice> DefaultAudio() {
    std::string error;
    if (const char* choice = std::getenv("VORNEL_AUDIO"); choice && *choice) {
        if (auto device = MakeAudio(choice, error)) return device;
        ShowMessageText("VORNEL_AUDIO ignored: " + error, MsgKind::Warning);
    }
    if (!Config.audio.empty()) {
        if (auto device = MakeAudio(Config.audio, error)) return device;
        ShowMessageText("The audio setting ignored: " + error, MsgKind::Warning);
    }
    return MakeAudio("portaudio", error);
}

std::unique_ptr<WaveDevice> MakeFileDevice(const std::string& fields, std::string& error) {
    std::string out, in;
    bool fast = false;
    size_t pos = 0;
    for (bool first = true; pos <= fields.size(); first = false) {
        size_t end = fields.find(';', pos);
        if (end == std::string::npos) end = fields.size();
        std::string field = fields.substr(pos, end - pos);
        pos = end + 1;
        if (first)
            out = field;
        else if (field == "fast")
            fast = true;
        else if (field.rfind("in=", 0) == 0)
            in = field.substr(3);
        else if (!field.empty()) {
            error = "unknown file device option \"" + field + "\"";
            return nullptr;
        }
    }
    return std::make_unique<FileDevice>(out, in, fast);
}

} // namespace

WaveDevice& Audio() {
    if (!installed) installed = DefaultAudio();
    return *installed;
}

void InstallAudio(std::unique_ptr<WaveDevice> device) {
    installed = std::move(device);
}

std::unique_ptr<WaveDevice> MakeAudio(const std::string& choice, std::string& error) {
    if (choice == "null") return std::make_unique<NullDevice>();
    if (choice.rfind("file:", 0) == 0) return MakeFileDevice(choice.substr(5), error);
    if (choice == "portaudio") {
#ifdef VORNEL_HAVE_PORTAUDIO
        return std::make_unique<PortAudioDevice>();
#else
        return std::make_unique<NullDevice>(); // built without sound card support
#endif
    }
    error = "unknown audio device \"" + choice + "\"";
    return nullptr;
}

} // namespace vornel
