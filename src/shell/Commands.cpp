/*
 * Holds the constant tables behind the menus and the button bar, with the functions that hand them
 * out and translate between rows and paths. A menu row carries its handler and enabling rule,
 * while an ordinary button row names its command only by a text path such as "File | Save".
 * MenuPath builds such a path from a row and FindMenuCommand finds the row again, so both pass
 * captions through StripAmpersands. Row numbers count separators too, and the editor keeps its
 * per-item state under the same numbers, so inserting or moving a row shifts the index of the rows
 * after it.
 */
#include "shell/Commands.h"

#include "shell/Editor.h"

namespace vornel {

namespace {

// These captions fill the Menu field of the rows below and, without the "&", form the first half
// of every command path. Changing a word here also changes those paths: with "&Files", the button
// path "File | Save" would match no row, and ButtonEnabled would report that button as disabled.
// Moving the "&" inside a caption leaves the paths as they are.
constexpr const char* File = "&File";
constexpr const char* Edit = "&Edit";
// The plain name Markers is not available for this constant: the using enum below brings
// When::Markers into the same scope, and the two declarations would clash.
constexpr const char* MarkersMenu = "&Markers";
constexpr const char* Blocks = "&Blocks";
constexpr const char* View = "&View";
constexpr const char* Position = "&Position";
constexpr const char* Declicking = "&Declicking";
// Paths use the caption text, not the name of the constant, so a command of this menu is addressed
// as "Other Effects | Compress Preview".
constexpr const char* Effects = "&Other Effects";
// Cues is likewise taken by a When enumerator. The buttons reach this menu through paths that
// begin with "Cue Points", for example "Cue Points | Add Cue Point...".
constexpr const char* CuesMenu = "&Cue Points";
constexpr const char* Help = "&Help";

// The rows of the menu table are grouped in this same order. A new top-level menu needs its
// constant listed here as well as its rows, because MenuCaptions reports just this array and does
// not look at the rows. The second const makes the pointers themselves read-only, which matches
// the element type of the span that MenuCaptions returns.
constexpr const char* const captions[] = {File,     Edit,       MarkersMenu, Blocks,   View,
                                          Position, Declicking, Effects,     CuesMenu, Help};

using enum When;
// Short names for the check column of the table. Check is not opened with using enum as When is,
// so these three are declared by hand, and an enumerator called None, On or Off added to When
// would clash with them. None marks an ordinary command; On and Off mark a check item and give the
// state it starts in.
constexpr Check None = Check::None, On = Check::On, Off = Check::Off;

// Makes the row for a dividing line in the given menu. It is a full table row and takes up an
// index: the first one in the File menu sits at index 4, so "Truncate Extra Data" after it has
// index 5. The fixed entry counts in the header include these rows as well; File has 20 entries,
// counting the separator after Exit.
constexpr MenuEntry Sep(const char* menu) {
    // The caption "-" is what Separator() tests; the empty name alone would not mark the row.
    // Untouched makes the refresh leave the row alone, and the null handler makes ItemEnabled
    // answer false, so RunCommand does nothing if it is given a separator's index.
    return {menu, "", "-", "", None, Untouched, nullptr};
}

// Each command's handler is the Editor method named after its item; the
// handler column is filled in as the commands are built.
const MenuEntry table[] = {
    {File, "Open1", "Open WAV File...", "Ctrl+O", None, NotRecording, &Editor::OpenBtnClick},
    {File, "Save1", "Save", "Ctrl+S", None, Save, &Editor::Save1Click},
    {File, "SaveAs1", "Save As...", "", None, Document, &Editor::SaveAs1Click},
    {File, "SaveSelectedSamples1", "Save Selected Samples...", "", None, Selection,
     &Editor::SaveSelectedSamples1Click},
    Sep(File),
    {File, "TruncateExtraData1", "Truncate Extra Data", "", None, Document, &Editor::TruncateExtraData1Click},
    Sep(File),
    {File, "OutputSelection1", "Output (Play) Selection", "O", None, SelectionPlayDevice,
     &Editor::PlaySelectionBtnClick},
    {File, "OutputSelectionWithContext1", "Play Selection With Context", "P", None, SelectionPlayDevice,
     &Editor::OutputSelectionWithContext1Click},
    {File, "PlayContextMinusSelection1", "Play Context Around Selection", "A", None, SelectionPlayDevice,
     &Editor::PlayContextMinusSelection1Click},
    {File, "KillOutput1", "Kill (Stop) Output", "K", None, PlayingOrRecording, &Editor::StopPlayBtnClick},
    {File, "PlayLeft", "Play Left Channel", "", On, Document, &Editor::PlayLeftClick},
    {File, "PlayRight", "Play Right Channel", "", On, Document, &Editor::PlayRightClick},
    {File, "Record1", "Input (Record) New WAV File", "I", None, RecordDevice, &Editor::Record1Click},
    Sep(File),
    {File, "Options2", "Options...", "", None, Untouched, &Editor::Options2Click},
    {File, "Macros1", "Macros...", "", None, Untouched, &Editor::Macros1Click},
    Sep(File),
    {File, "Exit1", "Exit", "Alt+F4", None, Untouched, &Editor::Exit1Click},
    Sep(File),

    {Edit, "Undo1", "Undo", "Ctrl+Del", None, Undo, &Editor::Undo1Click},
    {Edit, "Redo1", "Redo", "Ctrl+Ins", None, Redo, &Editor::Redo1Click},
    Sep(Edit),
    {Edit, "InterpLeft", "Interpolate Left", "Ctrl+L", None, Selection, &Editor::InterpLeftClick},
    {Edit, "InterpRight", "Interpolate Right", "Ctrl+R", None, Selection, &Editor::InterpRightClick},
    {Edit, "InterpBoth", "Interpolate Both", "", None, Selection, &Editor::InterpBothClick},
    {Edit, "BezierLeft1", "Bezier Interpolate Left", "L", None, Selection, &Editor::BezierLeft1Click},
    {Edit, "BezierRight1", "Bezier Interpolate Right", "R", None, Selection, &Editor::BezierRight1Click},
    {Edit, "BezierInterpolateBoth1", "Bezier Interpolate Both", "B", None, Selection,
     &Editor::BezierInterpolateBoth1Click},
    {Edit, "ARInterpolateLeft1", "AR Interpolate Left", "", None, Selection,
     &Editor::ARInterpolateLeft1Click},
    {Edit, "ARInterpolateRight1", "AR Interpolate Right", "", None, Selection,
     &Editor::ARInterpolateRight1Click},
    {Edit, "ARInterpolateBoth1", "AR Interpolate Both", "", None, Selection,
     &Editor::ARInterpolateBoth1Click},
    {Edit, "Silence1", "Silence", "", None, Selection, &Editor::SilenceBtnClick},
    Sep(Edit),
    {Edit, "FadeIn1", "Fade In", "Shift+I", None, Selection, &Editor::FadeIn1Click},
    {Edit, "FadeOut1", "Fade Out", "Shift+O", None, Selection, &Editor::FadeOut1Click},
    Sep(Edit),
    {Edit, "MarkforDeletion1", "Mark Selection for Deletion", "", None, Selection,
     &Editor::MarkforDeletion1Click},
    {Edit, "ClearDeletionMarks1", "Clear Deletion Mark(s)", "", None, DeletionsSelection,
     &Editor::ClearDeletionMarks1Click},
    {Edit, "InsertSilence1", "Add Silence Insertion Mark", "", None, StartMark, &Editor::InsertSilence1Click},
    {Edit, "RemoveSilence", "Remove Silence Insertion Mark(s)", "", None, InsertionsSelection,
     &Editor::RemoveSilenceClick},
    {Edit, "ExecuteDeletions1", "Execute Deletions/Insertions", "", None, DeletionsOrInsertions,
     &Editor::ExecuteDeletions1Click},
    Sep(Edit),
    {Edit, "SmoothSelection1", "Smooth Abrasion", "Ctrl+A", None, Selection, &Editor::SmoothSelection1Click},
    Sep(Edit),
    {Edit, "EditLeft", "Edit Left", "", On, Document, &Editor::EditLeftClick},
    {Edit, "EditRight", "Edit Right", "", On, Document, &Editor::EditRightClick},
    Sep(Edit),
    {Edit, "RedrawWaveMode", "Redraw Wave Mode", "W", Off, Document, &Editor::RedrawWaveModeClick},
    Sep(Edit),
    {Edit, "ReplaceFromFile1", "Replace From File...", "", None, SelectionNoUndo,
     &Editor::ReplaceFromFile1Click},

    {MarkersMenu, "GotoFirstMarker1", "Goto First Marker", "Shift+F", None, Markers,
     &Editor::GotoFirstMarker1Click},
    {MarkersMenu, "GotoNextMarker1", "Goto Next Marker", "Shift+N", None, Markers,
     &Editor::GotoNextMarker1Click},
    {MarkersMenu, "ClearPlaybackMarkers1", "Clear Markers in Selection", "Shift+Ctrl+M", None,
     MarkersSelection, &Editor::ClearPlaybackMarkers1Click},
    {MarkersMenu, "ClearAllMarkers1", "Clear All Markers", "", None, Markers, &Editor::ClearAllMarkers1Click},
    Sep(MarkersMenu),
    {MarkersMenu, "SaveMarkersinFile1", "Save Markers in File...", "", None, Markers,
     &Editor::SaveMarkersinFile1Click},
    {MarkersMenu, "LoadMarkersfromFile1", "Load Markers from File...", "", None, Document,
     &Editor::LoadMarkersfromFile1Click},

    {Blocks, "CopyPrecedingBlock1", "Copy Preceding Block (Left)", "", None, Selection,
     &Editor::CopyPrecedingBlock1Click},
    {Blocks, "CopyPrecedingBlockRight1", "Copy Preceding Block (Right)", "", None, Selection,
     &Editor::CopyPrecedingBlockRight1Click},
    Sep(Blocks),
    {Blocks, "CopyLefttoRight1", "Copy Left to Right", "", None, Selection, &Editor::CopyLefttoRight1Click},
    {Blocks, "CopyRighttoLeft1", "Copy Right to Left", "", None, Selection, &Editor::CopyRighttoLeft1Click},
    Sep(Blocks),
    {Blocks, "SetCompatibleBlockParams1", "Set Compatible Block Params...", "", None, Always,
     &Editor::SetCompatibleBlockParams1Click},
    {Blocks, "ResetCompatibleBlock1", "Reset Compatible Block", "", None, Compatible,
     &Editor::ResetCompatibleBlock1Click},
    {Blocks, "FindCompatibleBlock1", "Find Compatible Block", "Ctrl+B", None, Selection,
     &Editor::FindCompatibleBlock1Click},
    {Blocks, "CopyCompatibleBlock1", "Copy Compatible Block (Left)", "", None, Compatible,
     &Editor::CopyCompatibleBlock1Click},
    {Blocks, "CopyCompatibleBlockRight1", "Copy Compatible Block (Right)", "", None, Compatible,
     &Editor::CopyCompatibleBlockRight1Click},
    Sep(Blocks),
    {Blocks, "SetupOverlayBlock", "Setup Overlay Block", "Shift+Ctrl+O", None, Selection,
     &Editor::SetupOverlayBlockClick},
    {Blocks, "DiscardOverlayBlock", "Discard Overlay Block", "Shift+Ctrl+D", None, Overlay,
     &Editor::DiscardOverlayBlockClick},
    {Blocks, "BackbyBlockWidth", "Back by Block Width", "", None, Overlay, &Editor::BackbyBlockWidthClick},
    {Blocks, "ForwardbyBlockWidth", "Forward by Block Width", "", None, Overlay,
     &Editor::ForwardbyBlockWidthClick},
    {Blocks, "BackOneSample", "Back One Sample", "Shift+Ctrl+Left", None, Overlay,
     &Editor::BackOneSampleClick},
    {Blocks, "ForwardOneSample", "Forward One Sample", "Shift+Ctrl+Right", None, Overlay,
     &Editor::ForwardOneSampleClick},
    {Blocks, "CopyOverlayLeft", "Copy Overlay (Left)", "", None, Overlay, &Editor::CopyOverlayLeftClick},
    {Blocks, "CopyOverlayRight", "Copy Overlay (Right)", "", None, Overlay, &Editor::CopyOverlayRightClick},
    {Blocks, "ReselectOriginalBlock", "Reselect Original Block", "Shift+Ctrl+R", None, Overlay,
     &Editor::ReselectOriginalBlockClick},
    Sep(Blocks),
    {Blocks, "SmoothEdges", "Smooth Edges After Copying", "", On, Document, &Editor::SmoothEdgesClick},

    {View, "StandardDetailScale1", "Standard Detail Scale", "D", None, Document,
     &Editor::StandardDetailScale1Click},
    {View, "SelectedSamples1", "Selected Samples", "S", None, Selection, &Editor::SelectedSamples1Click},
    {View, "SelectDisplayedSamples1", "Select Displayed Samples", "Y", None, Document,
     &Editor::SelectDisplayedSamples1Click},
    {View, "SelectEntireFile1", "Select Entire File", "Ctrl+E", None, Document,
     &Editor::SelectEntireFile1Click},
    {View, "ZoomIn1", "Zoom In", "Down", None, Document, &Editor::ZoomIn1Click},
    {View, "ZoomOut1", "Zoom Out", "Up", None, Document, &Editor::ZoomOut1Click},
    {View, "EntireFile1", "Entire File", "E", None, Document, &Editor::EntireFile1Click},
    Sep(View),
    {View, "MaximiseVerticalScale1", "Maximise Amplitude", "X", On, Document,
     &Editor::MaximiseVerticalScale1Click},
    {View, "ShowPeaks1", "Show Peaks", "", On, Document, &Editor::ShowPeaks1Click},
    {View, "IgnoreLeft", "Ignore Left in Maximise", "", Off, Document, &Editor::IgnoreLeftClick},
    {View, "IgnoreRight", "Ignore Right in Maximise", "", Off, Document, &Editor::IgnoreRightClick},
    {View, "ResetVerticalAdjusters1", "Reset Vertical Adjusters", "Ctrl+V", None, Document,
     &Editor::ResetVerticalAdjusters1Click},
    Sep(View),
    {View, "FrameOpt", "Use Frames in Times", "", Off, Always, &Editor::FrameOptClick},
    Sep(View),
    {View, "PreviousView1", "Previous View", "Ctrl+Left", None, Views, &Editor::PreviousView1Click},
    {View, "NextView1", "Next View", "Ctrl+Right", None, Views, &Editor::NextView1Click},

    {Position, "BeginningofFile1", "Beginning of File", "Home", None, Document,
     &Editor::BeginningofFile1Click},
    {Position, "EndofFile1", "End of File", "End", None, Document, &Editor::EndofFile1Click},
    {Position, "NextPage1", "Next Page", "PgDn", None, Document, &Editor::NextPage1Click},
    {Position, "PreviousPage1", "Previous Page", "PgUp", None, Document, &Editor::PreviousPage1Click},
    {Position, "NextFragment1", "Next Fragment", "Right", None, Document, &Editor::NextFragment1Click},
    {Position, "PreviousFragment1", "Previous Fragment", "Left", None, Document,
     &Editor::PreviousFragment1Click},
    Sep(Position),
    {Position, "StartofSelection1", "Start of Selection", "T", None, Selection,
     &Editor::StartofSelection1Click},
    {Position, "EndofSelection1", "End of Selection", "Z", None, Selection, &Editor::EndofSelection1Click},
    Sep(Position),
    {Position, "Goto1", "Goto Position...", "G", None, Document, &Editor::Goto1Click},
    {Position, "MarkRegion1", "Mark Region...", "M", None, Document, &Editor::MarkRegion1Click},
    Sep(Position),
    {Position, "RetainRegion1", "Remember Selection", "Shift+R", None, Selection,
     &Editor::RetainRegion1Click},
    {Position, "RestoreRegion1", "Reinstate Selection", "Shift+S", None, Remembered,
     &Editor::RestoreRegion1Click},
    Sep(Position),
    {Position, "SelectionDetails1", "Selection Details...", "", None, Selection,
     &Editor::SelectionDetails1Click},

    {Declicking, "Set1", "Set Declick Parameters...", "Ctrl+D", None, Document, &Editor::Set1Click},
    Sep(Declicking),
    {Declicking, "FindAllClicks1", "Find All Clicks", "Ctrl+F", None, Selection,
     &Editor::FindAllClicks1Click},
    {Declicking, "ClearStoredClicks1", "Clear Stored Clicks", "", None, Clicks,
     &Editor::ClearStoredClicks1Click},
    Sep(Declicking),
    {Declicking, "FindNextClick1", "Goto Next Click", "N", None, Clicks, &Editor::FindNextClick1Click},
    {Declicking, "GotoPreviousClick1", "Goto Previous Click", "V", None, Clicks,
     &Editor::GotoPreviousClick1Click},
    {Declicking, "GotoSpecificClick1", "Goto Specific Click...", "C", None, Clicks,
     &Editor::GotoSpecificClick1Click},
    Sep(Declicking),
    {Declicking, "RemoveCurrentClick1", "Remove Current Click", "Ctrl+X", None, CurrentClick,
     &Editor::RemoveCurrentClick1Click},
    {Declicking, "RemoveAllClicks1", "Remove All Clicks", "Shift+Ctrl+X", None, Clicks,
     &Editor::RemoveAllClicks1Click},
    Sep(Declicking),
    {Declicking, "FindandRemoveAllClicks1", "Find and Remove All Clicks", "Shift+Ctrl+A", None,
     SelectionNoUndo, &Editor::FindandRemoveAllClicks1Click},
    Sep(Declicking),
    {Declicking, "SaveClicksinFile1", "Save Clicks in File...", "", None, Clicks,
     &Editor::SaveClicksinFile1Click},
    {Declicking, "LoadClicksfromFile1", "Load Clicks from File...", "", None, Document,
     &Editor::LoadClicksfromFile1Click},
    Sep(Declicking),
    {Declicking, "DeclickPreview1", "Declick Preview", "Ctrl+P", None, Selection,
     &Editor::DeclickPreview1Click},

    {Effects, "Normalize1", "Normalise (With Undo)", "", None, Selection, &Editor::Normalize1Click},
    {Effects, "NormalizedirectOverwrite1", "Normalise (Direct Overwrite)", "", None, SelectionNoUndo,
     &Editor::NormalizedirectOverwrite1Click},
    Sep(Effects),
    {Effects, "Compress1", "Compress (With Undo)", "", None, Selection, &Editor::Compress1Click},
    {Effects, "CompressDirectOverwrite1", "Compress (Direct Overwrite)", "", None, SelectionNoUndo,
     &Editor::CompressDirectOverwrite1Click},
    Sep(Effects),
    {Effects, "CompressPreview1", "Compress Preview", "", None, Selection, &Editor::CompressPreview1Click},
    Sep(Effects),
    {Effects, "EqualiseWithUndo1", "Equalise (With Undo)", "", None, Selection,
     &Editor::EqualiseWithUndo1Click},
    {Effects, "EqualiseDirectOverwrite1", "Equalise (Direct Overwrite)", "", None, SelectionNoUndo,
     &Editor::EqualiseDirectOverwrite1Click},
    Sep(Effects),
    {Effects, "EqualisePreview1", "Equalise Preview", "", None, Selection, &Editor::EqualisePreview1Click},

    {CuesMenu, "AddCue1", "Add Cue Point...", "Ctrl+Q", None, StartMark, &Editor::AddCue1Click},
    {CuesMenu, "RemoveDAOCuePoints1", "Delete Cue Point(s)", "Shift+Ctrl+Q", None, CuesSelection,
     &Editor::RemoveDAOCuePoints1Click},
    {CuesMenu, "GotoCuePoint1", "Goto Cue Point...", "Q", None, Cues, &Editor::GotoCuePoint1Click},
    {CuesMenu, "FindTrackGaps1", "Find Track Gaps...", "", None, Document, &Editor::FindTrackGaps1Click},
    Sep(CuesMenu),
    {CuesMenu, "CreateDAOCueSheet1", "Write Cue Sheet...", "", None, Document,
     &Editor::CreateDAOCueSheet1Click},
    {CuesMenu, "ReadDAOCueSheet1", "Read Cue Sheet...", "", None, Document, &Editor::ReadDAOCueSheet1Click},
    Sep(CuesMenu),
    {CuesMenu, "SplitTracks1", "Split Tracks...", "", None, Document, &Editor::SplitTracks1Click},

    {Help, "Contents1", "Contents", "", None, Untouched, &Editor::Contents1Click},
    Sep(Help),
    {Help, "About1", "About...", "", None, Untouched, &Editor::About1Click},
};

// Left to right; a button runs the command of its menu path and is enabled with it.
const ButtonEntry buttons[] = {
    {1, "OpenBtn", "Open WAV File", "File | Open WAV File...", "open", 0, nullptr},
    {1, "SaveBtn", "Save Updates", "File | Save", "save", 0, nullptr},
    {1, "BeginFileBtn", "Beginning of File", "Position | Beginning of File", "begin", 0, nullptr},
    {1, "PrevPageBtn", "Previous Page", "Position | Previous Page", "prevpage", 0, nullptr},
    {1, "PrevFragBtn", "Previous Fragment", "Position | Previous Fragment", "prevfrag", 0, nullptr},
    {1, "NextFragBtn", "Next Fragment", "Position | Next Fragment", "nextfrag", 0, nullptr},
    {1, "NextPageBtn", "Next Page", "Position | Next Page", "nextpage", 0, nullptr},
    {1, "EndFileBtn", "End of File", "Position | End of File", "end", 0, nullptr},
    {1, "zoominbtn", "Zoom In", "View | Zoom In", "zoomin", 0, nullptr},
    {1, "zoomoutbtn", "Zoom Out", "View | Zoom Out", "zoomout", 0, nullptr},
    {1, "ShowSelBtn", "Show Selected Samples", "View | Selected Samples", "showsel", 0, nullptr},
    {1, "SelectDispBtn", "Select Displayed Samples", "View | Select Displayed Samples", "selectdisp", 0,
     nullptr},
    {1, "startselbtn", "Goto Start of Selection", "Position | Start of Selection", "startsel", 0, nullptr},
    {1, "endselbtn", "Goto End of Selection", "Position | End of Selection", "endsel", 0, nullptr},
    {1, "markrgnbtn", "Mark Region", "Position | Mark Region...", "markrgn", 0, nullptr},
    {1, "QuickHorzBtn", "Standard Samples Per Page for Detail Display", "View | Standard Detail Scale",
     "detail", 0, nullptr},
    {1, "EntireFileBtn", "Show Entire File", "View | Entire File", "entire", 0, nullptr},
    {1, "MaxAmplitudeBtn", "Toggle Maximise Amplitude Display", "View | Maximise Amplitude", "maxamp", 0,
     nullptr},
    {1, "nextviewbtn", "Next View", "View | Next View", "nextview", 0, nullptr},
    {1, "prevviewbtn", "Previous View", "View | Previous View", "prevview", 0, nullptr},
    {1, "rememberbtn", "Remember Selection", "Position | Remember Selection", "remember", 0, nullptr},
    {1, "reinstatebtn", "Reinstate Selection", "Position | Reinstate Selection", "reinstate", 0, nullptr},
    {1, "addcuebtn", "Add Cue Point", "Cue Points | Add Cue Point...", "addcue", 0, nullptr},
    {1, "delcuebtn", "Delete Cue Point(s)", "Cue Points | Delete Cue Point(s)", "delcue", 0, nullptr},
    {1, "gotocuebtn", "Goto Cue Point", "Cue Points | Goto Cue Point...", "gotocue", 0, nullptr},
    {1, "MacroButton1", "Execute Macro 1", "", "F1", 1, &Editor::MacroButton1Click},
    {1, "MacroButton2", "Execute Macro 2", "", "F2", 2, &Editor::MacroButton2Click},
    {1, "MacroButton3", "Execute Macro 3", "", "F3", 3, &Editor::MacroButton3Click},
    {1, "MacroButton4", "Execute Macro 4", "", "F4", 4, &Editor::MacroButton4Click},
    {1, "MacroButton5", "Execute Macro 5", "", "F5", 5, &Editor::MacroButton5Click},
    {1, "MacroButton6", "Execute Macro 6", "", "F6", 6, &Editor::MacroButton6Click},

    {2, "PlaySelectionBtn", "Play Selected Samples", "File | Output (Play) Selection", "play", 0, nullptr},
    {2, "playcontextbtn", "Play Selected Samples Plus Surrounding Context",
     "File | Play Selection With Context", "playcontext", 0, nullptr},
    {2, "StopPlayBtn", "Stop Playback/Record", "File | Kill (Stop) Output", "stop", 0, nullptr},
    {2, "recordbtn", "Record New WAV File", "File | Input (Record) New WAV File", "record", 0, nullptr},
    {2, "clearmkrbtn", "Delete Marker(s)", "Markers | Clear Markers in Selection", "clearmkr", 0, nullptr,
     Markers},
    {2, "bezierleftbtn", "Bezier Interpolate (Left Channel)", "Edit | Bezier Interpolate Left", "bezierleft",
     0, nullptr},
    {2, "bezierrightbtn", "Bezier Interpolate (Right Channel)", "Edit | Bezier Interpolate Right",
     "bezierright", 0, nullptr},
    {2, "linearleftbtn", "Linear Interpolate (Left Channel)", "Edit | Interpolate Left", "linearleft", 0,
     nullptr},
    {2, "linearrightbtn", "Linear Interpolate (Right Channel)", "Edit | Interpolate Right", "linearright", 0,
     nullptr},
    {2, "redrawbtn", "Toggle Redraw Wave Mode", "Edit | Redraw Wave Mode", "redraw", 0, nullptr},
    {2, "findblockbtn", "Find Compatible Block", "Blocks | Find Compatible Block", "findblock", 0, nullptr},
    {2, "setovlbtn", "Setup Overlay Block", "Blocks | Setup Overlay Block", "setovl", 0, nullptr},
    {2, "delovlbtn", "Discard Overlay Block", "Blocks | Discard Overlay Block", "delovl", 0, nullptr},
    {2, "reselovlbtn", "Reselect Original Overlay Block", "Blocks | Reselect Original Block", "reselovl", 0,
     nullptr},
    {2, "back1btn", "Move Overlay Back One Sample", "Blocks | Back One Sample", "back1", 0, nullptr},
    {2, "fwd1btn", "Move Overlay Forward One Sample", "Blocks | Forward One Sample", "fwd1", 0, nullptr},
    {2, "clickparambtn", "Set Declicking Parameters", "Declicking | Set Declick Parameters...", "clickparam",
     0, nullptr},
    {2, "findclicksbtn", "Find Clicks in Selection", "Declicking | Find All Clicks", "findclicks", 0,
     nullptr},
    {2, "remallclksbtn", "Remove All Found Clicks", "Declicking | Remove All Clicks", "remallclks", 0,
     nullptr},
    {2, "nextclickbtn", "Goto Next Click", "Declicking | Goto Next Click", "nextclick", 0, nullptr},
    {2, "prevclickbtn", "Goto Previous Click", "Declicking | Goto Previous Click", "prevclick", 0, nullptr},
    {2, "remclickbtn", "Remove Current Click", "Declicking | Remove Current Click", "remclick", 0, nullptr},
    {2, "clickpreviewbtn", "Declick Preview", "Declicking | Declick Preview", "clickpreview", 0, nullptr},
    {2, "undobtn", "Undo Last Change", "Edit | Undo", "undo", 0, nullptr},
    {2, "redobtn", "Redo Last Undo", "Edit | Redo", "redo", 0, nullptr},
    {2, "MacroButton7", "Execute Macro 7", "", "F7", 7, &Editor::MacroButton7Click},
    {2, "MacroButton8", "Execute Macro 8", "", "F8", 8, &Editor::MacroButton8Click},
    {2, "MacroButton9", "Execute Macro 9", "", "F9", 9, &Editor::MacroButton9Click},
    {2, "MacroButton10", "Execute Macro 10", "", "F10", 10, &Editor::MacroButton10Click},
    {2, "MacroButton11", "Execute Macro 11", "", "F11", 11, &Editor::MacroButton11Click},
    {2, "MacroButton12", "Execute Macro 12", "", "F12", 12, &Editor::MacroButton12Click},
};

} // namespace

// The captions come back with their "&" still in place, so they must go through StripAmpersands
// before being compared with the first half of a path. The view refers to a constant array that
// lives as long as the program, so callers may keep it.
std::span<const char* const> MenuCaptions() {
    return captions;
}
// The position of a row in this view is the command index used throughout: by Items, ItemEnabled
// and RunCommand, and in the results of FindMenuCommand when it searches the default table. Code
// that stores such an index beyond one run would break when rows are added, whereas a path
// survives that as long as the captions stay the same.
std::span<const MenuEntry> MenuTable() {
    // Only a pointer and a length are handed out, no rows are copied, so fetching the table again
    // in each function costs next to nothing. The rows are constant; what changes at run time,
    // such as the enabled and checked states, is kept by the editor in Items.
    return table;
}
// The position of a row here is the button index that ButtonEnabled and RunButton take, and that
// the cached command list and OwnButtonsEnabled are built on. It says nothing about the macro
// number, since the macro buttons stand at the end of both bar rows: MacroButton1 has index 25,
// but MacroButton7 has index 56. Code that needs the number must read the Macro field, as
// ButtonEnabled does when it looks up MacroButtonsEnabled[Macro - 1].
std::span<const ButtonEntry> ButtonTable() {
    return buttons;
}

// Gives the form of a caption that paths are made of. Each "&" goes, wherever it stands, and there
// is no special case for a doubled one: "A && B" would lose both and keep two spaces. A caption
// that has to show a real ampersand could therefore not be told apart by its path from one without
// it. An empty caption gives an empty string. The table's C strings are converted to std::string
// on the way in, so a row's Menu and Caption must not be null.
std::string StripAmpersands(const std::string& caption) {
    std::string result;
    // For "&Other Effects" this copies 13 of the 14 characters. Spaces, brackets and trailing dots
    // are kept, so they are part of the path.
    for (char c : caption)
        if (c != '&') result += c;
    return result;
}

// Builds the path that FindMenuCommand accepts for the same row: the row with Menu "&Cue Points"
// and Caption "Goto Cue Point..." gives "Cue Points | Goto Cue Point...". It does not check for
// separators; one in the File menu would give "File | -", which FindMenuCommand does not resolve
// because it skips such rows. Callers are expected to filter them first, as ForEachMenuCommand
// does.
std::string MenuPath(const MenuEntry& entry) {
    // The divider must stay identical to the one FindMenuCommand searches for, including both
    // spaces, and its length of 3 is written into that function too. A menu caption must not
    // contain it, because the path is split at its first occurrence.
    return StripAmpersands(entry.Menu) + " | " + StripAmpersands(entry.Caption);
}

// Calls back directly, before returning, once per command. The path is a temporary that ends with
// each call, so a callback that needs it later must copy the string, not keep the reference. An
// empty std::function would throw std::bad_function_call at the first command. Commands are
// reported whether or not they are enabled at the moment, since the table knows only the rule and
// not the current state.
void ForEachMenuCommand(const std::function<void(const std::string& path, size_t index)>& callback) {
    // The index passed on is the table row, not a running count of commands, so it has gaps where
    // separators stand: the File menu begins with 0, 1, 2, 3, 5, 7. Callers can use it directly
    // for Items and RunCommand.
    for (size_t i = 0; i < std::size(table); ++i)
        if (!table[i].Separator()) callback(MenuPath(table[i]), i);
}

// The reverse of MenuPath. The comparison is exact: case, spaces and the trailing dots must agree,
// so "File | Open WAV File" finds nothing while "File | Open WAV File..." gives index 0. Only the
// table side is stripped, so a path that still contains an "&" does not match either. The result
// counts within the span passed in and is valid for Items only when that span is the full menu
// table. A caller must test the optional before using it, as ButtonEnabled does.
std::optional<size_t> FindMenuCommand(const std::string& path, std::span<const MenuEntry> entries) {
    // Takes the first divider, so a later " | " would belong to the caption and not start a third
    // level.
    const size_t bar = path.find(" | ");
    // Covers the empty path as well, which is what macro buttons have as their Command.
    if (bar == std::string::npos) return std::nullopt;
    // For "File | Save" the divider is at 4, so the menu is the 4 characters before it and the
    // caption starts at 7. With nothing after the divider, substr is asked to start exactly at the
    // end, which is allowed and gives an empty caption rather than an exception.
    const std::string menu = path.substr(0, bar), caption = path.substr(bar + 3);
    // Stays empty if no row matches, which callers can tell apart from index 0, the valid index of
    // the first command.
    std::optional<size_t> found;
    // Runs to the end of the table even after a match, because a later row with the same path
    // replaces an earlier one; returning at once would change which duplicate wins. Both captions
    // may be stripped into new strings for a row, which is why ButtonCommand keeps its results
    // instead of searching on each query. Separators are excluded first, so "File | -" cannot
    // select a dividing line.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].Separator() && StripAmpersands(entries[i].Menu) == menu &&
            StripAmpersands(entries[i].Caption) == caption)
            found = i;
    return found;
}

} // namespace vornel
