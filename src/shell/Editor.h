#pragma once
// The Qt-free half of the main window TMainForm: it owns the open document and
// the program's working state (click list, markers, parameters, recent files)
// and carries the command handlers. TMainForm derives from it and adds the
// widgets; vornel-cli and the tests drive it directly. Window-only effects
// (caption, status panel, custom dialogs) are virtual hooks with quiet defaults.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Wavefl.h"

namespace vornel {

class Editor {
public:
    Editor();
    virtual ~Editor();

    // ---- Document and start-up (Editor.cpp) ----
    std::unique_ptr<WaveFile> CurrentWave; // the open document, or none
    std::string ProgramDir;                // folder of the program, with trailing '/'
    std::string Caption = "Vornel";        // window caption and application title
    std::vector<std::string> RecentFiles;  // most recent first, at most 9
    std::vector<int32_t> Markers;          // playback and Ctrl+click markers, sorted

    void FormCreate(const std::vector<std::string>& args);
    bool OpenWaveFile(const std::string& path);
    void OpenBtnClick();
    bool QuerySave();
    bool VerifyDirectOverwrite(bool wholeFile);
    void AddRecentFile(const std::string& path);
    bool HasDocument() const { return CurrentWave != nullptr; }

    void Exit1Click() { CloseWindow(); }
    void Contents1Click();
    void About1Click() { ShowAbout(); }

    // Undo and redo.
    void Undo1Click();
    void Redo1Click();

    // ---- Committing edits (FileCommands.cpp) ----
    void Save1Click();
    bool SaveUpdates();
    void SaveAs1Click();
    void SaveSelectedSamples1Click();
    void TruncateExtraData1Click();

    // ---- Window hooks ----
    virtual void SetCaption(const std::string& caption) { Caption = caption; }
    virtual void ShowStatusPanel(bool visible) {}
    virtual void CloseWindow() {}
    virtual void ShowAbout() {}
    // "Confirm Truncation": true when the user chose "Remove Them".
    virtual bool ConfirmTruncation(uint32_t count, const std::vector<uint8_t>& firstBytes) { return false; }
};

} // namespace vornel
