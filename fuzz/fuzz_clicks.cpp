// Feeds arbitrary bytes to the click-file reader and, as text, to the click
// preset parser: a click list must come back the same from the bytes it
// writes, and a preset the settings reader accepts must let a scan run to its
// end without overflow, whatever the samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "repair/Clickfile.h"
#include "repair/Detect.h"
#include "shell/Ini.h"
#include "shell/Presetstore.h"

using namespace vornel;

namespace {

void RoundTripClickFile(const uint8_t* data, size_t size) {
    MemoryStream in(data, size);
    GlitchList clicks;
    ReadClickRecords(in, clicks);
    if (static_cast<size_t>(clicks.Count()) > size / ClickRecordBytes) std::abort();
    MemoryStream again(ClickFileBytes(clicks));
    GlitchList read;
    ReadClickRecords(again, read);
    if (read.Items != clicks.Items) std::abort();
}

void ScanWithStoredPreset(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniText ini("[Declick]\npreset1=" + text.substr(0, text.find('\n')) + "\n");
    const ClickPresetList presets = ReadClickPresetsFrom(ini);
    if (presets.empty()) return;
    DeclickParams p;
    ApplyClickPreset(presets[0], p);
    if (!OutOfRange(p).empty() || p.WindowSize <= p.ClickWidth + 3) return;
    std::vector<int16_t> buffer(2 * ScanBufferSamples);
    for (size_t k = 0; k < buffer.size(); ++k)
        buffer[k] = static_cast<int16_t>(size ? data[k % size] * 257 - 32768 : 0);
    Prog.CancelFlag = true;
    GlitchList found;
    ScanBuffer(p, buffer.data(), 0, ScanBufferSamples - 1, &found, false);
    ScanBuffer(p, buffer.data(), 0, ScanBufferSamples - 1, nullptr, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoundTripClickFile(data, size);
    ScanWithStoredPreset(data, size);
    return 0;
}
