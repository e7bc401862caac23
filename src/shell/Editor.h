#pragma once
// The Qt-free half of the main window TMainForm: it owns the open document and
// the program's working state (click list, markers, parameters, recent files)
// and carries the command handlers. TMainForm derives from it and adds the
// widgets; vornel-cli and the tests drive it directly. Window-only effects
// (caption, status panel, custom dialogs) are virtual hooks with quiet defaults.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/Player.h"
#include "core/Wavefl.h"
#include "cues/Cuepoints.h"
#include "cues/Gaps.h"
#include "effects/Compressor.h"
#include "effects/EqPresets.h"
#include "effects/Equaliser.h"
#include "repair/Compat.h"
#include "repair/Declick.h"
#include "repair/Glitch.h"
#include "repair/Setclick.h"
#include "shell/Display.h"
#include "shell/Macro.h"
#include "shell/Setstore.h"

namespace vornel {

// The live state of one menu entry of the command table.
struct ItemState {
    bool Enabled = false;
    bool Checked = false;
    std::string Shortcut; // in the settings' form, "" for none
};

// The declick parameters (WindowSize, ClickWidth, ...), the compatible-block
// search settings and the compressor and equaliser settings (CompressThreshold,
// EQLevels, ...) are fields of the editor itself.
class Editor : public DeclickParams, public CompatParams, public CompressSettings, public EqualiseSettings {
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
    // The click list as the command-state refresh sees it.
    size_t ClickCount() const { return Clicks ? Clicks->Items.size() : 0; }
    bool HasCurrentClick() const { return CurrentClick >= 0; }

    // `params`: the command-line parameters without the program name.
    void FormCreate(const std::vector<std::string>& params);
    void OpenCommandLine(const std::vector<std::string>& params);
    bool OpenWaveFile(const std::string& path);
    void OpenBtnClick();
    void OpenRecentFile(size_t index);             // a recent-file entry of the File menu, 0 = the newest
    void OpenDroppedFile(const std::string& path); // a file dropped on the window, as Open does
    bool QuerySave();
    bool FormClose(); // true when the window may close
    bool VerifyDirectOverwrite(bool wholeFile);
    void AddRecentFile(const std::string& path);
    bool HasDocument() const { return CurrentWave != nullptr; }
    void CloseDocument(); // the document goes with its markers, clicks and view history
    // Puts Markers in ascending order; equal positions keep their order.
    void SortMarkers();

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
    std::vector<ItemState> Items;               // one per entry of MenuTable(), in table order
    std::array<bool, 12> MacroButtonsEnabled{}; // MacroButton1 .. MacroButton12
    std::vector<bool> OwnButtonsEnabled;        // buttons with a rule of their own, by table index

    std::optional<size_t> ItemIndex(const std::string& name) const;
    bool ItemEnabled(size_t index) const;
    bool ButtonEnabled(size_t index) const; // a button is enabled with its command
    bool Checked(const std::string& name) const;
    void SetChecked(const std::string& name, bool checked);
    // Activates an entry exactly as a menu choice: a disabled entry does nothing.
    void RunCommand(size_t index);
    void RunButton(size_t index);
    // Sets every menu entry and button from the document's state; the idle handler.
    void UpdateCommandState();

    // ---- Seeing the recording: view commands, display, mouse (ViewCommands.cpp, Display*.cpp) ----
    DisplayWindow* Window = nullptr;           // the waveform widget, or none
    int32_t ClientWidth = 0, ClientHeight = 0; // the main window's client area
    int VScalePosition = 87;                   // `vscalebar`, 1 .. 100
    int VOffsetPosition = 0;                   // `voffsetbar`, -100 .. 100
    bool SelectionDragStarted = false;         // a drag went beyond 5 pixels
    int16_t AnchorColumn = 0;                  // where the mouse button went down
    int16_t LastColumn = 0;                    // the previous column of a selection drag

    int16_t DisplayTop() const;
    int16_t DisplayHeight() const;
    int16_t DisplayWidth() const;
    void FormResize(int32_t clientWidth, int32_t clientHeight);
    // Paints the display, time scale and status text; `source` replaces the file (tests).
    void FormPaint(Canvas& canvas, Stream* source = nullptr);
    // Reads the page for the next paint before a window starts painting, since
    // a long read lets window messages run; false when there is nothing to read.
    bool ReadDisplay(Stream* source = nullptr);
    bool DisplayReady() const; // a page and room enough to show it
    OverlayEdges ReadPage(Stream* source);
    void PaintWave(Canvas& canvas, Stream* source = nullptr);
    void PaintTimescale(Canvas& canvas, int32_t first, int32_t last);
    void FindDisplayPeak(); // PeakLevel from the display cache and the Ignore options
    void RebuildViewMenu();
    void InvalidateColumns(int32_t a, int32_t b);
    ClickMark CurrentClickMark() const;
    ClickStatus CurrentClickStatus() const;

    void FormMouseDown(MouseButton button, bool ctrl, int32_t x, int32_t y);
    void FormMouseMove(bool leftHeld, bool rightHeld, int32_t x, int32_t y);
    void FormMouseUp(MouseButton button, bool ctrl, int32_t x, int32_t y);
    bool FormKeyDown(DisplayKey key); // true when the key was used

    void StandardDetailScale1Click();
    void SelectedSamples1Click();
    void SelectDisplayedSamples1Click();
    void SelectEntireFile1Click();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void EntireFile1Click();
    void MaximiseVerticalScale1Click();
    void IgnoreLeftClick();
    void IgnoreRightClick();
    void ToggleIgnore(const char* item, const char* other);
    void ResetVerticalAdjusters1Click();
    void FrameOptClick();
    void PreviousView1Click();
    void NextView1Click();
    void GoViewClick(int n); // a view-history item of the View menu
    void BeginningofFile1Click();
    void EndofFile1Click();
    void NextPage1Click();
    void PreviousPage1Click();
    void NextFragment1Click();
    void PreviousFragment1Click();
    void StartofSelection1Click();
    void EndofSelection1Click();
    void Goto1Click();
    void MarkRegion1Click();
    void RetainRegion1Click();
    void RestoreRegion1Click();
    void SelectionDetails1Click();
    void EditLeftClick();
    void EditRightClick();
    void vscalebarChange(int position);
    void voffsetbarChange(int position);
    void filesegbarScroll(int position); // the end of a scroll

    // ---- Peak overview: the summary of the file and the page's column peaks (DisplayPeaks.cpp) ----
    void ShowPeaks1Click();
    // Works out the column peaks of the page just read, when they are wanted
    // and the summary has the part they need; `stale`: samples changed since.
    void ReadPeaks(bool stale, Stream* source);
    // The same for the overlay block's preview just read.
    void ReadOverlayPeaks(bool stale, Stream* source);
    // Brings `p` to the columns of first..last at `step` (anew when `stale`);
    // false while the summary lacks them or the file cannot be read.
    bool UpdateColumnPeaks(ColumnPeaks& p, int32_t first, int32_t last, int32_t step, bool stale,
                           Stream* source);
    // Starts building the summary of the open file, unless it is there.
    void StartPeakSummary();
    // Told on the summary's build thread as more of it becomes ready; a window
    // hands it to its own thread as PeaksArrived. A build keeps the copy it
    // started with, so it never reaches into the editor itself.
    std::function<void()> PeaksProgressed;
    // Repaints when the page waited for the part of the summary now ready.
    void PeaksArrived();

    // ---- Click list and declicking commands (DeclickCommands.cpp) ----
    std::unique_ptr<GlitchList> Clicks; // none until a search or a loaded click file
    int32_t CurrentClick = -1;          // index into Clicks->Items, -1 for none

    // Searches the selection with the current parameters, showing the click-count label.
    int32_t FindClicks(bool includeUpdates, bool repairInPlace);
    void FindAllClicks1Click();
    void FindandRemoveAllClicks1Click();
    void RemoveCurrentClick1Click();
    void RemoveAllClicks1Click();
    void InterpolateSelection(bool left, bool right, bool bezier, bool ar = false);
    void InterpLeftClick() { InterpolateSelection(true, false, false); }
    void InterpRightClick() { InterpolateSelection(false, true, false); }
    void InterpBothClick() { InterpolateSelection(true, true, false); }
    void BezierLeft1Click() { InterpolateSelection(true, false, true); }
    void BezierRight1Click() { InterpolateSelection(false, true, true); }
    void BezierInterpolateBoth1Click() { InterpolateSelection(true, true, true); }
    void ARInterpolateLeft1Click() { InterpolateSelection(true, false, false, true); }
    void ARInterpolateRight1Click() { InterpolateSelection(false, true, false, true); }
    void ARInterpolateBoth1Click() { InterpolateSelection(true, true, false, true); }
    void SilenceBtnClick();
    void ShowCurrentClick(); // goes to CurrentClick, or warns that there is none
    void FindNextClick1Click();
    void GotoPreviousClick1Click();
    void GotoSpecificClick1Click();
    void ClearStoredClicks1Click();
    void SaveClicksinFile1Click();
    void LoadClicksfromFile1Click();

    // Declicking window hooks: the click-count label `clicklabel`, the "Find
    // Clicks Result" dialog (true when left with Remove) and the "Goto Click"
    // dialog (the typed text, none on Cancel).
    virtual void SetClickCountLabel(const std::string& text) {}
    virtual void ShowClickCountLabel(bool visible) {}
    virtual bool ShowFindResult(int32_t count) { return false; }
    virtual std::optional<std::string> AskClickNumber() { return std::nullopt; }

    // ---- Blocks: compatible blocks, block copies, the overlay block (BlockCommands.cpp) ----
    void CopyPrecedingBlock1Click();
    void CopyPrecedingBlockRight1Click();
    void CopyLefttoRight1Click();
    void CopyRighttoLeft1Click();
    void SetCompatibleBlockParams1Click();
    void ResetCompatibleBlock1Click();
    void FindCompatibleBlock1Click();
    void CopyCompatibleBlock1Click();
    void CopyCompatibleBlockRight1Click();
    void SetupOverlayBlockClick();
    void DiscardOverlayBlockClick();
    void BackbyBlockWidthClick();
    void ForwardbyBlockWidthClick();
    void BackOneSampleClick() { MoveOverlay(-1); }
    void ForwardOneSampleClick() { MoveOverlay(1); }
    void CopyOverlayLeftClick();
    void CopyOverlayRightClick();
    void ReselectOriginalBlockClick();
    void SmoothEdgesClick();
    void FindNextCompatibleBlock();
    // The copies of the Blocks menu, smoothed when "Smooth Edges After Copying" is checked.
    void CopyEarlierBlock(int32_t start, int32_t end, int32_t dest, bool left, bool right);
    void CopyOtherChannel(int32_t start, int32_t end, bool fromLeft);
    // Moves the overlay block by k samples, repainting the columns it left and those it covers.
    void MoveOverlay(int32_t k);

    // "Compatible Block Parameters": the texts of its two edits and its check
    // box, shown as given and returned as typed; false on Cancel.
    struct CompatAnswer {
        std::string TimeLimit, RelSize;
        bool Forwards = false;
    };
    virtual bool ShowSetCompatParam(CompatAnswer& answer) { return false; }

    // ---- Redraw Wave Mode and the overlay-block drag (Redraw.cpp, DisplayMouse.cpp) ----
    bool Drawing = false;                 // a freehand stroke is in progress
    std::vector<PaintPoint> StrokePoints; // the current stroke, in the order received
    bool OverlayDragging = false;         // the overlay-block preview is being dragged

    void RedrawWaveModeClick();
    // Turns the stroke into line overlays on the lane it started in, as one undo group.
    void ConvertStroke();
    void PaintStroke(Canvas& canvas) const;

    // ---- Macros (MacroCommands.cpp) ----
    MacroSlots Macros;                      // slot n - 1 holds macro n
    std::array<std::string, 12> MacroHints; // the hints of MacroButton1 .. MacroButton12

    void ReadMacros();  // from [Macros], then SetMacroButtonHints
    bool WriteMacros(); // into [Macros], then SetMacroButtonHints; false when the file was not written
    void SetMacroButtonHints();
    // Runs macro n (1 .. 12) with the display refresh held: one repaint at the end.
    void RunMacro(int n);
    // Runs the steps in order until one raises the dialog-cancelled flag.
    void ExecuteMacro(const MacroDefinition& macro);
    // One step as a menu choice (a preset step loads the preset first); false
    // when its path names no command. A disabled command does nothing.
    bool ExecuteMacroStep(const std::string& step);
    void Macros1Click();
    void MacroButton1Click() { RunMacro(1); }
    void MacroButton2Click() { RunMacro(2); }
    void MacroButton3Click() { RunMacro(3); }
    void MacroButton4Click() { RunMacro(4); }
    void MacroButton5Click() { RunMacro(5); }
    void MacroButton6Click() { RunMacro(6); }
    void MacroButton7Click() { RunMacro(7); }
    void MacroButton8Click() { RunMacro(8); }
    void MacroButton9Click() { RunMacro(9); }
    void MacroButton10Click() { RunMacro(10); }
    void MacroButton11Click() { RunMacro(11); }
    void MacroButton12Click() { RunMacro(12); }

    // Macro window hooks: the "User Macros Setup" dialog, which stores into
    // Macros and calls WriteMacros on Done, and the buttons' new hints.
    virtual void ShowMacroSetup() {}
    virtual void MacroHintsChanged() {}

    // ---- Playback (PlayCommands.cpp) ----
    int32_t PlayPosition = 0; // estimated sample now sounding
    int32_t CursorX = -1;     // column of the playback cursor, -1 left of the window
    int32_t CursorEndX = -1;  // column of the end of the range played
    // The deletion marks the current pass skips (with a skipped selection), or none.
    const std::vector<Deletion>* SkippedDeletions = nullptr;

    void FindSoundDevices(); // sets HavePlayDevice and HaveRecordDevice
    void Play(const PlayArgs& args);
    PlayArgs PlayChoice() const; // Left, Right and Mono from the check marks and monoplayback
    void PlaySelectionBtnClick();
    void OutputSelectionWithContext1Click();
    void PlayContextMinusSelection1Click();
    void StopPlayBtnClick();
    void PauseResume();
    void PlayLeftClick();
    void PlayRightClick();
    void StartPlaybackTimer(int32_t start, int32_t end);
    void PlaybackTimerTimer();
    void StopPlaybackTimer();
    void DropPlaybackMarker();
    // A key while playing: Esc pauses or resumes, Space drops a marker, the
    // others are ignored. False when nothing is playing.
    bool PlayingKeyDown(DisplayKey key);

    // While playing (done false) every menu entry and button is disabled but
    // "Kill (Stop) Output" and the Stop button; done gives them back.
    void SetPlayingState(bool done);
    std::string TimeDisplay = "00:00:00"; // the text last put into `timedisplay`
    void ShowTimeDisplay(const std::string& text);

    // Playback window hooks: the pause button `pausebtn` shown in the record
    // button's place (or hidden again), the 100 ms `PlaybackTimer` that calls
    // PlaybackTimerTimer, and drawing over the waveform at once.
    virtual void ShowPauseButton(bool shown) {}
    virtual void SetPlaybackTimer(bool enabled) {}
    virtual void InvertCursorColumn(int32_t x) {} // a one-pixel column over the waveform area
    virtual void DrawMarkerLine(int32_t x) {}     // a full-height line in the marker colour

    // ---- Declick preview (DeclickPreviewCommands.cpp) ----
    bool RemoveAfterPreview = false; // set by the preview's Remove button

    // Plays the selection over and over with its clicks repaired as it plays,
    // the preview dialog moving the parameters; after Remove, finds and
    // removes the clicks of the selection with the values reached.
    void DeclickPreview1Click();
    PlayArgs DeclickPreviewArgs() const; // repeated, overlays only through IncludeUpdates

    // Preview window hooks: the preview dialog of a run, made and shown before
    // its first pass and freed after its last, and the declick preview's
    // labels "#clicks this pass:" and "#clicks last pass:".
    virtual void OpenPreview(PreviewKind kind) {}
    virtual void ClosePreview() {}
    virtual void ShowPreviewClickCount(int32_t clicks) {}
    virtual void ShowPreviewLastClickCount(int32_t clicks) {}

    // ---- Smoothing, fades and replacing from a file (SmoothCommands.cpp) ----
    void SmoothSelection1Click();
    void FadeIn1Click();
    void FadeOut1Click();
    void ReplaceFromFile1Click();

    // What "Select Replacement Data" was left with: the start sample typed and
    // either the selected region or the number of samples typed.
    struct ReplaceAnswer {
        std::string StartAt;
        bool Region = true;
        std::string Length;
    };
    // The dialog with its start edit filled with startAt; none on Cancel.
    virtual std::optional<ReplaceAnswer> AskReplacement(int32_t startAt) { return std::nullopt; }

    // ---- Normalise, compressor and equaliser (EffectCommands.cpp) ----
    EqualiserState EQState; // shared by the preview and the menu operation
    EQPresetList EQPresets; // filled at start-up by ReadEQPresets

    void Normalize1Click();
    void NormalizedirectOverwrite1Click();
    void Compress1Click();
    void CompressDirectOverwrite1Click();
    void CompressPreview1Click();
    void EqualiseWithUndo1Click();
    void EqualiseDirectOverwrite1Click();
    void EqualisePreview1Click();
    bool KeyPreview = true; // the main window sees keys before its controls do
    // The processing of one preview buffer of count stereo samples.
    void CompressPreviewBuffer(int16_t* block, int32_t count);
    void EqualisePreviewBuffer(int16_t* block, int32_t count);
    void ReadEQPresets(); // the factory presets when the file holds none
    // The preset operations of the "Equalise Preview" dialog; each writes the list.
    void AddEQPreset(const std::string& name);
    void DelEQPreset(const std::string& name);
    void SetDefaultEQPresets();

    // A note in the status text until the next paint.
    virtual void ShowStatusNote(const std::string& text) {}
    // ---- Recording (RecordCommands.cpp) ----
    // Closes the document (after the save question), asks for a new file,
    // records it and opens it with the markers set while recording.
    void Record1Click();
    // Recording window hook: the recording dialog `TRecording`, shown modally,
    // which records into path and appends the markers it sets.
    virtual void ShowRecordingDialog(const std::string& path, std::vector<int32_t>& markers) {}

    // ---- Settings, click presets and the Options dialog (SettingsCommands.cpp) ----
    ClickPresetList ClickPresets; // filled at start-up by ReadClickPresets
    int OptionsTab = 0;           // the Options dialog's tab when it last closed

    void RebuildRecentFileMenu(); // RecentFiles from [Files], then RecentFilesChanged
    void WriteRecentFiles();      // RecentFiles into [Files]
    void ReadClickPresets();      // the factory presets when the file holds none
    // [Shortcut] into Items, then [Options] and [Colours] with the folder checks;
    // then ApplyOptions and RefreshDisplay.
    void ReadOptions();
    void WriteOptions(); // [Shortcut], [Options] and [Colours]
    void ReadShortcuts();
    void SetupInitialSize(); // the window place from [Startpos]
    void RecordFinalSize();
    void Options2Click();
    void Set1Click();

    // Settings window hooks: the bars, status panel and window colour after the
    // options were read; the window place; the two dialogs.
    virtual void ApplyOptions() {}
    virtual void PlaceWindow(const WindowPlacement& place) {}
    virtual WindowPlacement CurrentPlacement() const { return {}; }
    virtual bool ShowOptionsDialog() { return false; } // true when closed with OK
    enum class SetClickAnswer { Cancel, Ok, Find };
    virtual SetClickAnswer ShowSetClickDlg() { return SetClickAnswer::Cancel; }

    // ---- Cue points and markers (CueCommands.cpp, MarkerCommands.cpp) ----
    int16_t CurrentMarker = 0; // the marker Goto First and Goto Next Marker went to

    void AddCue1Click();
    void RemoveDAOCuePoints1Click();
    void GotoCuePoint1Click();
    void GotoFirstMarker1Click();
    void GotoNextMarker1Click();
    void ClearPlaybackMarkers1Click();
    void ClearAllMarkers1Click();
    void SaveMarkersinFile1Click();
    void LoadMarkersfromFile1Click();
    void GotoMarker(); // shows marker CurrentMarker, or beeps when there is none

    // ---- Cue sheets, track splitting and track gaps (TrackCommands.cpp) ----
    GapParams TrackGaps;    // the Find Track Gaps answers, kept until the program ends
    std::string StatusNote; // what the last command found, after the status text until the next command

    void CreateDAOCueSheet1Click();
    void ReadDAOCueSheet1Click();
    void SplitTracks1Click();
    void FindTrackGaps1Click();

    // Cue dialog hooks: "Add Cue Point" (the kind, the margin typed in
    // `safety` and "Set Start Mark"; none on Cancel) and "Go To Cue Point"
    // (the line chosen from `cuelist` and "Set Start Mark"; none on Cancel).
    struct AddCueChoice {
        CueKind Kind = CueKind::NewTrack;
        int32_t Margin = 200;
        bool SetStartMark = true;
    };
    struct GotoCueChoice {
        size_t Line = 0;
        bool SetStartMark = true;
    };
    // "Existing Cue File": the sheet chosen exists; Append, Overwrite or Cancel.
    enum class ExistingCue { Append, Overwrite, Cancel };
    virtual ExistingCue AskExistingCueFile(const std::string& path) { return ExistingCue::Cancel; }
    // "Find Track Gaps": the level and shortest pause (none on Cancel); margin is shown.
    virtual std::optional<GapParams> AskTrackGaps(const GapParams& params, int32_t margin) {
        return std::nullopt;
    }
    virtual std::optional<AddCueChoice> AskAddCue(int32_t margin) { return std::nullopt; }
    virtual std::optional<GotoCueChoice> AskGotoCue(const std::vector<std::string>& lines) {
        return std::nullopt;
    }

    // ---- Deletions and insertions (DeletionCommands.cpp) ----
    void MarkforDeletion1Click();
    void ClearDeletionMarks1Click();
    void InsertSilence1Click();
    void RemoveSilenceClick();
    void ExecuteDeletions1Click();
    // "Set Insertion Length": the length typed and whether it is a time (else samples).
    struct InsertLengthAnswer {
        std::string Text;
        bool IsTime = true;
    };
    virtual std::optional<InsertLengthAnswer> AskInsertLength() { return std::nullopt; }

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
    virtual void LoadMarkerFile(const std::string& path); // MarkerCommands.cpp
    virtual void ReadCueSheet(const std::string& path);   // TrackCommands.cpp
    virtual void LoadClickFile(const std::string& path);  // DeclickCommands.cpp
    // "Confirm Truncation": true when the user chose "Remove Them".
    virtual bool ConfirmTruncation(uint32_t count, const std::vector<uint8_t>& firstBytes) { return false; }
};

} // namespace vornel
