// Feeds arbitrary text to the settings file reader and to the parsers of the
// stored options, window place, recent files, shortcuts and click presets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/Ini.h"
#include "shell/Presetstore.h"
#include "shell/Setstore.h"

using namespace vornel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const IniText ini(text);
    Settings s;
    ReadOptionsFrom(ini, s);
    ReadStartpos(ini);
    ReadRecentFiles(ini);
    ReadShortcutsFrom(ini);
    ReadClickPresetsFrom(ini);
    ParseClickPreset(text);
    ParseShortcutLine(text);

    // What is written reads back the same.
    const std::string once = ini.Text();
    if (IniText(once).Text() != once) std::abort();
    IniText out;
    WriteOptionsTo(out, s);
    Settings back;
    ReadOptionsFrom(out, back);
    IniText again;
    WriteOptionsTo(again, back);
    if (again.Text() != out.Text()) std::abort();
    return 0;
}
