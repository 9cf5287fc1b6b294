#pragma once

// The vocabulary of actions an operator can put on a key, a MIDI control or a Stream Deck key.
// Catalog ids are what the settings file stores, so they never change; an id that is dropped
// goes to retiredActionIds(). The process-wide lists are built once on first use (from any
// thread) and are read-only afterwards.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

namespace plovis::shortcutSettings {

// A catalog position; the order is that of controllerActionCatalog().
enum class Action : int {
    AddFile,
    Exit,
    TakeOnAir,
    ToggleOnAirPlayback,
    LoadEdit,
    CopyItemState,
    PasteItemState,
    DocumentNext,
    DocumentPrevious,
    ToggleFtb,
    ToggleDsk,
    OffAir,
    MasterFadeIn,
    MasterFadeOut,
    ItemFadeIn,
    ItemFadeOut,
    BgmFadeIn,
    BgmFadeOut,
    SelectItem1,
    ActivatePlaylist1,
    SelectItem2,
    ActivatePlaylist2,
    SelectItem3,
    ActivatePlaylist3,
    SelectItem4,
    ActivatePlaylist4,
    SelectItem5,
    ActivatePlaylist5,
    SelectItem6,
    ActivatePlaylist6,
    SelectItem7,
    ActivatePlaylist7,
    SelectItem8,
    ActivatePlaylist8,
    SelectItem9,
    ActivatePlaylist9,
    PlaylistPlayOnce,
    PlaylistRepeatAll,
    PlaylistShuffle,
    PlaylistBgmMode,
    PlaylistStandardMode,
    PlaylistClear,
    PlaylistUndo,
    EditToggleStartMode,
    EditEndStop,
    EditEndPause,
    EditEndRepeat,
    EditEndNext,
    EditToggleFadeOut,
    EditReset,
    EditSetIn,
    EditSetOut,
    NextOutputDisplay,
    PreviewCapture,
    ProgramCapture,
    TogglePfl,
    PlaylistDelete,
    OperatorTimerStart,
    OperatorTimerPause,
    OperatorTimerReset,
    OperatorTimerSettings,
    OpenNominalEq,
    OpenItemEq,
    OpenMasterEq,
    EditFrameBack,
    EditFrameForward,
    OnAirFrameBack,
    OnAirFrameForward,
    DuplicateSelectedItem,
    SelectNextItemTab,
    SelectPreviousItemTab,
    EditScanBackward,
    EditPause,
    EditPlay,
    EditJumpIn,
    EditJumpOut,
    EditJumpStart,
    EditJumpEnd,
    EditStep5Back,
    EditStep5Forward,
    Count
};

} // namespace plovis::shortcutSettings

// One catalog action: its stored id (unique, case-sensitive) and zero to two default keys in
// order of preference.
struct ControllerActionEntry
{
    QString id;
    QList<QKeySequence> defaultKeys;
};

// An action with one fixed key (possibly empty); not a catalog action, never stored as a binding.
struct ControllerFixedAction
{
    QString id;
    QKeySequence key;
};

// A new list of the 80 catalog actions, in position order.
QList<ControllerActionEntry> buildControllerActionCatalog();
// The process-wide catalog.
const QList<ControllerActionEntry>& controllerActionCatalog();

// A new list of the 64 positions the keyboard-shortcut settings table shows, in its row order.
QList<plovis::shortcutSettings::Action> buildControllerActionDisplayOrder();
const QList<plovis::shortcutSettings::Action>& orderedControllerActions();

// The 9 fixed actions (their labels live under "midi." followed by the id).
const QList<ControllerFixedAction>& controllerActionTextTable();

// "SetMasterVolume", "SetItemVolume" or "SetEditVolume" (case-sensitive).
bool isVolumeActionId(const QString& id);

// The translated label of a catalog, fixed or volume id in the current UI language.
QString controllerActionTextKey(const QString& id);

// The ids MIDI and Stream Deck bindings may name: the display order, the fixed actions, then
// the three volume ids (76). Built anew on every call.
QStringList midiBindableActionIds();

// Ids that older settings may still hold; readers drop or replace their bindings.
const QStringList& retiredActionIds();
