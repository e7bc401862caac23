#pragma once
// The state flags the command-state refresh derives from the editor and its
// document, and the rule that turns them into an entry's enabled state.
#include <array>

#include "shell/Commands.h"

namespace vornel {

struct CommandFlags {
    bool Document = false; // a document is open and no recording runs
    bool Selection = false;
    bool StartMark = false;
    bool Undo = false;
    bool Unsaved = false; // overlays not yet in the file, also those a cancelled Save left
    bool Redo = false;
    bool Compatible = false;
    bool Clicks = false;
    bool CurrentClick = false;
    bool Remembered = false;
    bool Cues = false;
    bool Markers = false;
    bool Views = false;
    bool Deletions = false;
    bool Insertions = false;
    bool Overlay = false;
    bool Playing = false;
    bool Recording = false;
    bool PlayDevice = false;
    bool RecordDevice = false;
    std::array<bool, 12> Macros{};
};

CommandFlags ComputeFlags(const Editor& editor);
// Whether a condition holds; `macro` (1 .. 12) is the button's macro for When::Macro.
bool Holds(When when, const CommandFlags& flags, int macro = 0);

} // namespace vornel
