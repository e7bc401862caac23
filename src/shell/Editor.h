#pragma once
// The Qt-free half of the main window TMainForm: it owns the open document and
// the program's working state (click list, markers, parameters, recent files)
// and carries the command handlers. TMainForm derives from it and adds the
// widgets; vornel-cli and the tests drive it directly. Window-only effects
// (caption, status panel, custom dialogs) are virtual hooks with quiet defaults.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Wavefl.h"

namespace vornel {

// The live state of one menu entry of the command table.
struct ItemState {
    bool Enabled = false;
    bool Checked = false;
    std::string Shortcut; // in the settings' form, "" for none
};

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

    // Program activity the command-state refresh reads.
    bool Playing = false;
    bool Paused = false;
    bool Recording = false; // the input device is busy
    bool HavePlayDevice = false;
    bool HaveRecordDevice = false;
    std::array<bool, 12> MacroDefined{}; // slot n-1 holds macro n (F1 .. F12)

    // `params`: the command-line parameters without the program name.
    void FormCreate(const std::vector<std::string>& params);
    void OpenCommandLine(const std::vector<std::string>& params);
    bool OpenWaveFile(const std::string& path);
    void OpenBtnClick();
    void OpenRecentFile(size_t index); // a recent-file entry of the File menu, 0 = the newest
    bool QuerySave();
    bool FormClose(); // true when the window may close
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

    // ---- Menu entries and buttons (Commands.h, CommandState.cpp) ----
    std::vector<ItemState> Items;     // one per entry of MenuTable(), in table order
    std::vector<bool> ButtonsEnabled; // one per entry of ButtonTable()

    std::optional<size_t> ItemIndex(const std::string& name) const;
    bool ItemEnabled(size_t index) const;
    bool Checked(const std::string& name) const;
    void SetChecked(const std::string& name, bool checked);
    // Activates an entry exactly as a menu choice: a disabled entry does nothing.
    void RunCommand(size_t index);
    void RunButton(size_t index);
    // Sets every menu entry and button from the document's state; the idle handler.
    void UpdateCommandState();

    // ---- Window hooks ----
    virtual void SetCaption(const std::string& caption) { Caption = caption; }
    virtual void ShowStatusPanel(bool visible) {}
    virtual void CloseWindow() {}
    virtual void ShowAbout() {}
    virtual void InstallIdleHandler() {}
    // Called after menu states, check marks or shortcuts changed in Items.
    virtual void CommandStateChanged() {}
    virtual void RecentFilesChanged() {}
    // Loaders for the files named on the command line beside their WAV file.
    virtual void LoadMarkerFile(const std::string& path) {}
    virtual void ReadCueSheet(const std::string& path) {}
    virtual void LoadClickFile(const std::string& path) {}
    // "Confirm Truncation": true when the user chose "Remove Them".
    virtual bool ConfirmTruncation(uint32_t count, const std::vector<uint8_t>& firstBytes) { return false; }
};

} // namespace vornel
