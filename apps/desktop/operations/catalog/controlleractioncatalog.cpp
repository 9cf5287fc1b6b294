/*
 * Supplies the tables that tie action ids to default keys, display order and translated texts. The
 * catalog is addressed by position, with the Action value as index, so its row order has to match
 * that enum. The display order is derived from the enum with some actions skipped and others moved
 * beside related ones. The list of bindable ids joins that order with the fixed actions and the
 * volume ids, which have no catalog row. The shared lists are built on first use and then kept
 * unchanged.
 */
#include "operations/catalog/controlleractioncatalog.h"

#include <QByteArray>

#include <algorithm>

using plovis::shortcutSettings::Action;

namespace {

QList<QKeySequence> keys(QKeyCombination first)
{
    return {QKeySequence(first)};
}

// Two alternative sequences, each complete by itself, not one sequence of two strokes.
QList<QKeySequence> keys(QKeyCombination first, QKeyCombination second)
{
    return {QKeySequence(first), QKeySequence(second)};
}

// One sequence only: keyBindings() of a standard key gives several on some platforms, and the
// defaults must be the same everywhere.
QList<QKeySequence> standardKey(QKeySequence::StandardKey key)
{
    return {QKeySequence(key)};
}

// Relies on Qt numbering the digit keys in a row: 3 gives Qt::Key_3. Only 0 to 9 are meaningful.
QKeyCombination digitKey(int digit)
{
    return QKeyCombination(static_cast<Qt::Key>(Qt::Key_0 + digit));
}

// For ids put together at run time. The UTF-8 bytes are kept in a local so that the pointer stays
// valid during the lookup.
QString translated(const QString& textId)
{
    const QByteArray bytes = textId.toUtf8();
    return qtTrId(bytes.constData());
}

} // namespace

QList<ControllerActionEntry> buildControllerActionCatalog()
{
    // The position of a row is its meaning: midiBindableActionIds looks rows up by the numeric
    // Action value. A row inserted, removed or moved without the same change in the enum would
    // give every action behind it the wrong id. An empty key list means the action has no default
    // shortcut.
    QList<ControllerActionEntry> catalog{
        {QStringLiteral("AddFile"), keys(Qt::CTRL | Qt::Key_I)},
        {QStringLiteral("Exit"), keys(Qt::CTRL | Qt::Key_Q)},
        {QStringLiteral("TakeOnAir"), keys(Qt::Key_Return, Qt::Key_Enter)},
        {QStringLiteral("ToggleOnAirPlayback"), keys(Qt::Key_Space)},
        {QStringLiteral("LoadEdit"), keys(Qt::Key_E)},
        {QStringLiteral("CopyItemState"), standardKey(QKeySequence::Copy)},
        {QStringLiteral("PasteItemState"), standardKey(QKeySequence::Paste)},
        {QStringLiteral("DocumentNext"), {}},
        {QStringLiteral("DocumentPrevious"), {}},
        {QStringLiteral("ToggleFtb"), keys(Qt::SHIFT | Qt::Key_F)},
        {QStringLiteral("ToggleDsk"), {}},
        {QStringLiteral("OffAir"), keys(Qt::Key_Escape)},
        {QStringLiteral("MasterFadeIn"), keys(Qt::CTRL | Qt::Key_Comma)},
        {QStringLiteral("MasterFadeOut"), keys(Qt::CTRL | Qt::Key_Period)},
        {QStringLiteral("ItemFadeIn"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma)},
        {QStringLiteral("ItemFadeOut"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Period)},
        {QStringLiteral("BgmFadeIn"), {}},
        {QStringLiteral("BgmFadeOut"), {}},
    };
    // The two families alternate. After the 18 rows above, SelectItem1 is at index 18,
    // ActivatePlaylist1 at 19, SelectItem2 at 20, and so on up to ActivatePlaylist9 at 35.
    for (int n = 1; n <= 9; ++n) {
        catalog.append({QStringLiteral("SelectItem%1").arg(n), keys(digitKey(n))});
        // The plain key is taken out of the combination first, because the modifier is joined to a
        // Qt::Key.
        catalog.append({QStringLiteral("ActivatePlaylist%1").arg(n), keys(Qt::CTRL | digitKey(n).key())});
    }
    // Continues at index 36, so changing the number of rows the loop adds would shift everything
    // from here on.
    catalog.append({
        {QStringLiteral("PlaylistPlayOnce"), keys(Qt::CTRL | Qt::Key_L)},
        {QStringLiteral("PlaylistRepeatAll"), keys(Qt::CTRL | Qt::Key_R)},
        {QStringLiteral("PlaylistShuffle"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
        {QStringLiteral("PlaylistBgmMode"), {}},
        {QStringLiteral("PlaylistStandardMode"), {}},
        {QStringLiteral("PlaylistClear"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {QStringLiteral("PlaylistUndo"), keys(Qt::CTRL | Qt::Key_Z)},
        {QStringLiteral("EditToggleStartMode"), keys(Qt::ALT | Qt::Key_S)},
        {QStringLiteral("EditEndStop"), keys(Qt::ALT | Qt::Key_O)},
        {QStringLiteral("EditEndPause"), keys(Qt::ALT | Qt::Key_P)},
        {QStringLiteral("EditEndRepeat"), keys(Qt::ALT | Qt::Key_R)},
        {QStringLiteral("EditEndNext"), keys(Qt::ALT | Qt::Key_N)},
        {QStringLiteral("EditToggleFadeOut"), keys(Qt::ALT | Qt::SHIFT | Qt::Key_F)},
        {QStringLiteral("EditReset"), keys(Qt::ALT | Qt::Key_C)},
        {QStringLiteral("EditSetIn"), keys(Qt::Key_I)},
        {QStringLiteral("EditSetOut"), keys(Qt::Key_O)},
        {QStringLiteral("NextOutputDisplay"), keys(Qt::ALT | Qt::Key_W)},
        {QStringLiteral("PreviewCapture"), {}},
        {QStringLiteral("ProgramCapture"), {}},
        {QStringLiteral("TogglePfl"), keys(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        {QStringLiteral("PlaylistDelete"), {}},
        {QStringLiteral("OperatorTimerStart"), {}},
        {QStringLiteral("OperatorTimerPause"), {}},
        {QStringLiteral("OperatorTimerReset"), {}},
        {QStringLiteral("OperatorTimerSettings"), {}},
        {QStringLiteral("OpenNominalEq"), {}},
        {QStringLiteral("OpenItemEq"), {}},
        {QStringLiteral("OpenMasterEq"), {}},
        {QStringLiteral("EditFrameBack"), keys(Qt::Key_Left)},
        {QStringLiteral("EditFrameForward"), keys(Qt::Key_Right)},
        {QStringLiteral("OnAirFrameBack"), keys(Qt::CTRL | Qt::ALT | Qt::Key_Left)},
        {QStringLiteral("OnAirFrameForward"), keys(Qt::CTRL | Qt::ALT | Qt::Key_Right)},
        {QStringLiteral("DuplicateSelectedItem"), keys(Qt::CTRL | Qt::Key_D)},
        {QStringLiteral("SelectNextItemTab"), keys(Qt::Key_Tab)},
        {QStringLiteral("SelectPreviousItemTab"), keys(Qt::SHIFT | Qt::Key_Backtab)},
        {QStringLiteral("EditScanBackward"), keys(Qt::Key_J)},
        {QStringLiteral("EditPause"), keys(Qt::Key_K)},
        {QStringLiteral("EditPlay"), keys(Qt::Key_L)},
        {QStringLiteral("EditJumpIn"), keys(Qt::SHIFT | Qt::Key_I)},
        {QStringLiteral("EditJumpOut"), keys(Qt::SHIFT | Qt::Key_O)},
        {QStringLiteral("EditJumpStart"), keys(Qt::Key_Home)},
        {QStringLiteral("EditJumpEnd"), keys(Qt::Key_End)},
        {QStringLiteral("EditStep5Back"), keys(Qt::SHIFT | Qt::Key_Left)},
        {QStringLiteral("EditStep5Forward"), keys(Qt::SHIFT | Qt::Key_Right)},
    });
    return catalog;
}

const QList<ControllerActionEntry>& controllerActionCatalog()
{
    // Built once, on the first call; the returned reference stays valid for callers that keep it
    // while the program runs.
    static const QList<ControllerActionEntry> catalog = buildControllerActionCatalog();
    return catalog;
}

// Walks the enum in order, leaves some actions out and places later ones behind the action they
// belong to.
QList<Action> buildControllerActionDisplayOrder()
{
    const auto position = [](Action action) { return static_cast<int>(action); };
    QList<Action> order;
    // The walk stops at NextOutputDisplay. An action with a higher value appears only if the
    // second switch below names it, so a new one added at the end of the enum stays hidden until
    // it is placed there.
    for (int p = 0; p <= position(Action::NextOutputDisplay); ++p) {
        const auto action = static_cast<Action>(p);
        // The continue belongs to the for loop, so these actions are neither listed nor used as an
        // anchor. They keep their catalog rows, and with them the positions of all other rows.
        switch (action) {
        case Action::DocumentNext:
        case Action::DocumentPrevious:
        case Action::ToggleDsk:
        case Action::BgmFadeIn:
        case Action::BgmFadeOut:
        case Action::PlaylistBgmMode:
        case Action::PlaylistStandardMode:
            continue;
        default:
            break;
        }
        order.append(action);
        // Follow-ups come directly behind their anchor: TakeOnAir is followed by SelectNextItemTab
        // and SelectPreviousItemTab before the walk goes on. An action named here must lie beyond
        // the end of the walk, otherwise it would be listed twice.
        switch (action) {
        case Action::TakeOnAir:
            order.append({Action::SelectNextItemTab, Action::SelectPreviousItemTab});
            break;
        case Action::ToggleOnAirPlayback:
            order.append({Action::OnAirFrameBack, Action::OnAirFrameForward});
            break;
        case Action::LoadEdit:
            order.append(Action::TogglePfl);
            break;
        case Action::PasteItemState:
            order.append(Action::DuplicateSelectedItem);
            break;
        case Action::PlaylistClear:
            order.append(Action::PlaylistDelete);
            break;
        // The largest group: jumps, scanning and frame steps all follow the action that sets the
        // out point.
        case Action::EditSetOut:
            order.append({Action::EditJumpIn, Action::EditJumpOut, Action::EditJumpStart,
                          Action::EditJumpEnd, Action::EditScanBackward, Action::EditPause,
                          Action::EditPlay, Action::EditFrameBack, Action::EditFrameForward,
                          Action::EditStep5Back, Action::EditStep5Forward});
            break;
        default:
            break;
        }
    }
    return order;
}

const QList<Action>& orderedControllerActions()
{
    static const QList<Action> order = buildControllerActionDisplayOrder();
    return order;
}

// Actions known by id alone, without a row in the catalog. An empty key sequence means that no key
// belongs to the action.
const QList<ControllerFixedAction>& controllerActionTextTable()
{
    static const QList<ControllerFixedAction> table{
        {QStringLiteral("SelectPreviousItem"), QKeySequence(Qt::Key_Up)},
        {QStringLiteral("SelectNextItem"), QKeySequence(Qt::Key_Down)},
        {QStringLiteral("RemoveSelectedItem"), QKeySequence()},
        {QStringLiteral("OpenSettings"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
        {QStringLiteral("IncreaseItemVolume"), QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {QStringLiteral("DecreaseItemVolume"), QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {QStringLiteral("IncreaseMasterVolume"), QKeySequence(Qt::SHIFT | Qt::Key_Up)},
        {QStringLiteral("DecreaseMasterVolume"), QKeySequence(Qt::SHIFT | Qt::Key_Down)},
        {QStringLiteral("ToggleItemMute"), QKeySequence()},
    };
    return table;
}

// These three ids are in neither table. midiBindableActionIds names the same three again, so both
// places have to change together.
bool isVolumeActionId(const QString& id)
{
    return id == QLatin1String("SetMasterVolume") || id == QLatin1String("SetItemVolume")
        || id == QLatin1String("SetEditVolume");
}

// Returns the translated text, not the key. ToggleItemMute is looked up as midi.ToggleItemMute,
// AddFile as settings.shortcuts.AddFile, and SelectItem3 through a shared text that gets the 3
// filled in.
QString controllerActionTextKey(const QString& id)
{
    const QList<ControllerFixedAction>& fixed = controllerActionTextTable();
    const bool isFixed = std::any_of(fixed.cbegin(), fixed.cend(),
                                     [&id](const ControllerFixedAction& entry) { return entry.id == id; });
    if (isFixed || isVolumeActionId(id))
        return translated(QStringLiteral("midi.") + id);

    static const QString selectItem = QStringLiteral("SelectItem");
    static const QString activatePlaylist = QStringLiteral("ActivatePlaylist");
    // The nine numbered ids share one text, and whatever follows the prefix becomes its argument.
    // A new id that begins with this prefix would be caught here too and never reach its own text.
    if (id.startsWith(selectItem))
        return qtTrId("settings.shortcuts.SelectItem").arg(id.mid(selectItem.size()));
    if (id.startsWith(activatePlaylist))
        return qtTrId("settings.shortcuts.ActivatePlaylist").arg(id.mid(activatePlaylist.size()));
    // All remaining ids end here, including ones that no table knows; they are not reported as
    // unknown.
    return translated(QStringLiteral("settings.shortcuts.") + id);
}

// Joins three sources in a fixed order: the catalog actions as displayed, the fixed actions, then
// the volume ids. A catalog action missing from the display order, such as BgmFadeIn, is therefore
// not offered.
QStringList midiBindableActionIds()
{
    const QList<ControllerActionEntry>& catalog = controllerActionCatalog();
    QStringList ids;
    for (Action action : orderedControllerActions())
        ids.append(catalog.at(static_cast<int>(action)).id);
    // This is where the enum value serves as the catalog index; it must be within the list, since
    // at() does not accept a position outside it.
    for (const ControllerFixedAction& entry : controllerActionTextTable())
        ids.append(entry.id);
    ids.append({QStringLiteral("SetMasterVolume"), QStringLiteral("SetItemVolume"),
                QStringLiteral("SetEditVolume")});
    return ids;
}

// Ten of these ids still have a catalog row, which holds the later rows in place; SetBgmVolume and
// BgmVolume exist only in this list.
const QStringList& retiredActionIds()
{
    static const QStringList retired{
        QStringLiteral("BgmFadeIn"),          QStringLiteral("BgmFadeOut"),
        QStringLiteral("PlaylistBgmMode"),    QStringLiteral("PlaylistStandardMode"),
        QStringLiteral("PreviewCapture"),     QStringLiteral("ProgramCapture"),
        QStringLiteral("OperatorTimerStart"), QStringLiteral("OperatorTimerPause"),
        QStringLiteral("OperatorTimerReset"), QStringLiteral("OperatorTimerSettings"),
        QStringLiteral("SetBgmVolume"),       QStringLiteral("BgmVolume"),
    };
    return retired;
}
