/*
 * Turns key presses in one window into ControllerOperations requests through a table of handlers
 * keyed by action id. The constructor loads the bindings first, because each later registration
 * asks them for its keys, and then fills the handler table and the lists of shortcuts and menu
 * entries. A bound key raises its QShortcut's activated signal, from Qt or from the event filter
 * here; activateShortcut then applies the OFF AIR confirmation and trigger runs the handler under
 * its source. Reloading walks the same lists and replaces keys and labels in place, leaving the
 * handlers alone. Focus changes switch the shortcuts on and off as a group.
 */
#include "operations/widgets/controllershortcuts.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "operations/operationsourcescope.h"
#include "operations/widgets/controllershortcuts_p.h"
#include "operations/widgets/controllervolumeinput.h"
#include "operations/widgets/shortcutbindings.h"
#include "playlist/playlistbulkoperation.h"
#include "playlist/playlisttypes.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

#include <memory>
#include <string_view>

using plovis::shortcutSettings::Action;
using Operation = ControllerOperations::Action;

namespace {

const QString centerNoticeName = QStringLiteral("orvaneCenterNotice");
const QString centerNoticeTimerName = QStringLiteral("orvaneCenterNoticeTimer");
const char menuKeyLabelProperty[] = "orvaneMenuKeyLabel";
const char menuKeyLabelWatchedProperty[] = "orvaneMenuKeyLabelWatched";

// A second OFF AIR press counts when it comes at most this long after the first.
constexpr qint64 offAirConfirmWindowMs = 1000;
// The notice outlives the confirmation window a little, so it never vanishes mid-decision.
constexpr int offAirNoticeMs = 1500;

const QString& catalogId(Action action)
{
    // The enum value is the index into the catalog, so the enum and the catalog must keep the same
    // order.
    return controllerActionCatalog().at(static_cast<int>(action)).id;
}

// The cast checks no range; a caller has to pass a position below Action::Count.
Action catalogIndex(int position)
{
    return static_cast<Action>(position);
}

// An empty list gives an empty string, which applyMenuKeyLabel takes to mean that no key is shown.
QString nativeKeyTexts(const QList<QKeySequence>& keys, const QString& separator)
{
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::NativeText));
    return texts.join(separator);
}

// The key that a US keyboard has at an X11 / Wayland key code (evdev code + 8): the letters and
// the comma and full stop keys; 0 for any other key code.
int usLatinKeyAt(quint32 keyCode)
{
#if defined(Q_OS_LINUX)
    struct Row
    {
        quint32 first;
        std::string_view keys;
    };
    static constexpr Row rows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM,."}};
    for (const Row& row : rows) {
        // The first test keeps the unsigned subtraction from wrapping. Key code 40 in the row
        // starting at 38 gives index 2, 'D'; 61 in the row starting at 52 gives index 9, past its
        // nine keys, so the result is 0. Qt::Key values of these characters equal their ASCII
        // codes, so the caller can cast the result.
        if (keyCode >= row.first && keyCode - row.first < row.keys.size())
            return row.keys[keyCode - row.first];
    }
#else
    // With 0 for every key code, the layout fallback in eventFilter never applies on other
    // platforms.
    Q_UNUSED(keyCode)
#endif
    return 0;
}

// A drop-down list of the window closes on Return, Enter or Escape while Qt is still asking it
// whether the key is a shortcut; Qt then asks the closed list again, and the window's TAKE or
// OFF AIR took the key that chose or dismissed an entry. A key arriving at a closed popup of the
// window was that popup's.
bool isClosedPopupOf(QObject* watched, const QWidget* window)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window)
        return false;
    // A popup is a window of its own, so window() stops at the popup; its parent widget leads back
    // to the window that opened it.
    const QWidget* top = widget->window();
    return top->windowType() == Qt::Popup && !top->isVisible() && top->parentWidget()
           && top->parentWidget()->window() == window;
}

QJsonObject readStoredBindings()
{
    std::unique_ptr<QSettings> settings = openSettingsFile();
    return readShortcutBindings(*settings);
}

// The named action in the menu or any of its submenus, or a QAction child of the menu.
QAction* findMenuAction(QMenu* menu, const QString& name)
{
    if (!menu)
        return nullptr;
    // Depth first, and the first match wins. An entry without a submenu passes a null menu down,
    // which the check at the top turns into "not found".
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (QAction* found = findMenuAction(action->menu(), name))
            return found;
    }
    // Finds an action that is a child of the menu object without being listed among its entries.
    return menu->findChild<QAction*>(name);
}

QLabel* centerNoticeOf(QWidget* window)
{
    // The notice is looked up by object name instead of being kept in a field, so one label per
    // window is reused and a destroyed window leaves no stale pointer behind.
    return window ? window->findChild<QLabel*>(centerNoticeName, Qt::FindDirectChildrenOnly) : nullptr;
}

QLabel* createCenterNotice(QWidget* window)
{
    auto* label = new QLabel(window);
    label->setObjectName(centerNoticeName);
    // The label lies over the controls, so clicks have to pass through it, and it must not take
    // the focus.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel#%1 { color: #FFFFFF; background: #16181C; border: %2px solid #E53935; "
                                        "border-radius: %3px; padding: %4px %5px; font-size: %6px; font-weight: bold; }")
                             .arg(centerNoticeName)
                             .arg(uiScaled(3))
                             .arg(uiScaled(4))
                             .arg(uiScaled(14))
                             .arg(uiScaled(28))
                             .arg(uiScaledFontPixels(20)));
    // The timer belongs to the label and is found again by its name in showCenterNotice; renaming
    // one side only would leave the notice on screen.
    auto* timer = new QTimer(label);
    timer->setObjectName(centerNoticeTimerName);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, label, &QWidget::hide);
    return label;
}

} // namespace

void setMenuKeyLabel(QObject* context, QAction* action, const QList<QKeySequence>& keys)
{
    if (!action)
        return;
    // The keys live in the window's QShortcuts; a menu shortcut would compete with them.
    action->setShortcuts({});
    action->setProperty(menuKeyLabelProperty, nativeKeyTexts(keys, QStringLiteral(", ")));
    // reloadBindings labels the same action again and again; the flag keeps each call from adding
    // another changed() connection. The connection ends with the context or the action, so the
    // captured pointer is not used after the action is gone.
    if (!action->property(menuKeyLabelWatchedProperty).toBool()) {
        action->setProperty(menuKeyLabelWatchedProperty, true);
        QObject::connect(action, &QAction::changed, context, [action] { applyMenuKeyLabel(action); });
    }
    applyMenuKeyLabel(action);
}

void applyMenuKeyLabel(QAction* action)
{
    if (!action)
        return;
    const QString current = action->text();
    // Cutting at the first tab drops the old key text before the new one is added: "Copy", tab,
    // "F3" with the label "F4" becomes "Copy", tab, "F4", and with an empty label just "Copy".
    const QString base = current.section(QLatin1Char('\t'), 0, 0);
    const QString label = action->property(menuKeyLabelProperty).toString();
    const QString text = label.isEmpty() ? base : base + QLatin1Char('\t') + label;
    // setText raises changed() again; an unchanged text ends that chain here.
    if (text != current)
        action->setText(text);
}

void showCenterNotice(QWidget* window, const QString& text, int milliseconds)
{
    if (!window)
        return;
    QLabel* label = centerNoticeOf(window);
    if (!label)
        label = createCenterNotice(window);
    label->setText(text);
    // The size has to follow the new text before the geometry is read, or the notice would be
    // centred with the size of the previous text.
    label->adjustSize();
    QRect geometry = label->geometry();
    // The label is a direct child of the window, so the window's own rect is already in the
    // label's coordinates.
    geometry.moveCenter(window->rect().center());
    label->move(geometry.topLeft());
    label->raise();
    label->show();
    // Starting a running timer restarts it, so a repeated notice stays for its full time.
    if (auto* timer = label->findChild<QTimer*>(centerNoticeTimerName))
        timer->start(milliseconds);
}

// The panels arrive as plain interface pointers, which a QPointer cannot follow, so dynamic_cast
// finds the QObject of each. A null panel, or one that is not a QObject, leaves that pointer null
// and counts as gone. There is no QObject parent because ControllerShortcuts owns this object
// through a unique_ptr.
ControllerShortcuts::Impl::Impl(QWidget* window, PlaylistShortcutView* playlistPanel, ProgramShortcutView* programPanel,
                                ControllerOperations* operations, QAction* addFilesAction, QAction* exitAction)
    : QObject(nullptr)
    , playlistPanel(playlistPanel)
    , playlistPanelObject(dynamic_cast<QObject*>(playlistPanel))
    , programPanel(programPanel)
    , programPanelObject(dynamic_cast<QObject*>(programPanel))
    , window(window)
    , operations(operations)
{
    // Has to come before the registrations: keysOf reads these bindings for each shortcut and menu
    // label made below.
    bindings = readStoredBindings();

    // With a null window these calls still store the handlers but create no QShortcut, so trigger
    // keeps working by id.
    registerAction(Action::TakeOnAir, window, plainHandler(Operation::TakeSelectedOnAir));
    registerAction(Action::ToggleOnAirPlayback, window, plainHandler(Operation::ProgramTogglePlayback));
    registerAction(Action::LoadEdit, window, plainHandler(Operation::EditLoadSelected));
    registerAction(Action::CopyItemState, window, plainHandler(Operation::CopySelectedState));
    registerAction(Action::PasteItemState, window, plainHandler(Operation::PasteSelectedState));
    registerAction(Action::ToggleFtb, window, plainHandler(Operation::ToggleFtb));
    registerAction(Action::ToggleDsk, window, plainHandler(Operation::ToggleDsk));
    registerAction(Action::OffAir, window, plainHandler(Operation::OffAir));
    registerAction(Action::MasterFadeIn, window, plainHandler(Operation::MasterFadeIn));
    registerAction(Action::MasterFadeOut, window, plainHandler(Operation::MasterFadeOut));
    registerAction(Action::ItemFadeIn, window, plainHandler(Operation::ItemFadeIn));
    registerAction(Action::ItemFadeOut, window, plainHandler(Operation::ItemFadeOut));

    registerPlaylistMenuActions();

    registerAction(Action::TogglePfl, window, plainHandler(Operation::TogglePfl));
    registerAction(Action::OpenNominalEq, window, plainHandler(Operation::OpenNominalEq));
    registerAction(Action::OpenItemEq, window, plainHandler(Operation::OpenItemEq));
    registerAction(Action::OpenMasterEq, window, plainHandler(Operation::OpenMasterEq));
    registerAction(Action::EditFrameBack, window, plainHandler(Operation::EditFrameBack));
    registerAction(Action::EditFrameForward, window, plainHandler(Operation::EditFrameForward));
    registerAction(Action::OnAirFrameBack, window, plainHandler(Operation::OnAirFrameBack));
    registerAction(Action::OnAirFrameForward, window, plainHandler(Operation::OnAirFrameForward));
    registerAction(Action::DuplicateSelectedItem, window, plainHandler(Operation::DuplicateSelectedItem));
    registerAction(Action::EditScanBackward, window, plainHandler(Operation::EditScanBackward));
    registerAction(Action::EditPause, window, plainHandler(Operation::EditPause));
    registerAction(Action::EditPlay, window, plainHandler(Operation::EditPlay));
    registerAction(Action::EditJumpIn, window, plainHandler(Operation::EditJumpIn));
    registerAction(Action::EditJumpOut, window, plainHandler(Operation::EditJumpOut));
    registerAction(Action::EditJumpStart, window, plainHandler(Operation::EditJumpStart));
    registerAction(Action::EditJumpEnd, window, plainHandler(Operation::EditJumpEnd));
    // Same operation as SelectNextItem and SelectPreviousItem below, with a distance of 2 instead
    // of 1.
    registerAction(Action::SelectNextItemTab, window, valueHandler(Operation::SelectRelativeItem, 2));
    registerAction(Action::SelectPreviousItemTab, window, valueHandler(Operation::SelectRelativeItem, -2));
    registerAction(Action::EditStep5Back, window, valueHandler(Operation::EditStepFrames, -5));
    registerAction(Action::EditStep5Forward, window, valueHandler(Operation::EditStepFrames, 5));

    registerMenuAction(Action::AddFile, addFilesAction);

    registerAction(Action::EditToggleStartMode, window, plainHandler(Operation::EditToggleStartMode));
    registerAction(Action::EditToggleFadeOut, window, plainHandler(Operation::EditToggleFadeOut));
    registerAction(Action::EditReset, window, plainHandler(Operation::EditReset));
    registerAction(Action::EditSetIn, window, plainHandler(Operation::EditSetIn));
    registerAction(Action::EditSetOut, window, plainHandler(Operation::EditSetOut));
    // The end mode travels as a typed QVariant, so the four registrations below differ only in
    // that argument.
    const auto endMode = [this](PlaylistEndMode mode) {
        return listHandler(Operation::EditEndMode, {QVariant::fromValue(mode)});
    };
    registerAction(Action::EditEndStop, window, endMode(PlaylistEndMode::Stop));
    registerAction(Action::EditEndPause, window, endMode(PlaylistEndMode::Pause));
    registerAction(Action::EditEndRepeat, window, endMode(PlaylistEndMode::Repeat));
    registerAction(Action::EditEndNext, window, endMode(PlaylistEndMode::Next));

    registerWindowMenuActions();

    registerMenuAction(Action::Exit, exitAction);
    // The menu entries for Add Files and Exit only received a key label above; the handlers and
    // shortcuts come from these calls.
    registerAction(Action::AddFile, window, plainHandler(Operation::AddFilesDialog));
    registerAction(Action::Exit, window, plainHandler(Operation::Exit));
    registerAction(Action::NextOutputDisplay, window, plainHandler(Operation::NextOutputDisplay));

    // These ids are put straight into the handler table, so no QShortcut is created for them here;
    // trigger reaches them by name.
    handlers.insert(QStringLiteral("SelectPreviousItem"), listHandler(Operation::SelectRelativeItem, {-1}));
    handlers.insert(QStringLiteral("SelectNextItem"), listHandler(Operation::SelectRelativeItem, {1}));
    handlers.insert(QStringLiteral("RemoveSelectedItem"), listHandler(Operation::RemoveSelectedItem, {}));
    handlers.insert(QStringLiteral("OpenSettings"), listHandler(Operation::OpenSettings, {}));
    // 10 stands for 1 dB, the same step that the volume keys use.
    handlers.insert(QStringLiteral("IncreaseItemVolume"), listHandler(Operation::AdjustItemVolume, {10}));
    handlers.insert(QStringLiteral("DecreaseItemVolume"), listHandler(Operation::AdjustItemVolume, {-10}));
    handlers.insert(QStringLiteral("IncreaseMasterVolume"), listHandler(Operation::AdjustMasterVolume, {10}));
    handlers.insert(QStringLiteral("DecreaseMasterVolume"), listHandler(Operation::AdjustMasterVolume, {-10}));
    handlers.insert(QStringLiteral("ToggleItemMute"), listHandler(Operation::ToggleItemMute, {}));

    createSettingsShortcut();
    registerNumberShortcuts();
    sendTooltips();

    // Connected after the shortcuts exist. The signal reports later changes only, so the call
    // below applies the rule to the widget that has the focus now.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { updateShortcutsForFocus(now); });
    updateShortcutsForFocus(QApplication::focusWidget());

    // Owned by this object and destroyed with it. Qt runs the filter installed last first, so the
    // filter below sees a key before the volume input does.
    new ControllerVolumeInput(operations, window, this);
    if (window)
        qApp->installEventFilter(this);
}

bool ControllerShortcuts::Impl::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    if (isClosedPopupOf(watched, window)) {
        // Both event types are taken: accepting the ShortcutOverride tells Qt not to look for a
        // shortcut, and returning true keeps the event from the closed popup.
        event->accept();
        return true;
    }
    // Qt looks for shortcuts between the ShortcutOverride and the KeyPress, so only a KeyPress
    // shows that no shortcut took the key.
    if (type != QEvent::KeyPress)
        return false;
    // Qt looks for the Latin key of a non-Latin layout only in the other configured layouts: on a
    // desk with a Cyrillic or Greek layout alone every letter shortcut came here unmatched. Such a
    // key counts as the key a US keyboard has in its place. Latin layouts, accented Latin letters
    // (AltGr on a Polish keyboard) and keys Qt already matched never get here or stay as they are.
    auto* key = static_cast<QKeyEvent*>(event);
    const int typed = key->key();
    // Codes up to 0xff are Latin-1, and those above 0xffff are keys such as Escape or the arrows,
    // which would be cut short by the cast to char16_t. The Cyrillic letter at the place of A has
    // the code 0x0424 and goes on; with key code 38 it becomes 'A' below.
    if (typed <= 0xff || typed > 0xffff || QChar(char16_t(typed)).script() == QChar::Script_Latin)
        return false;
    const int latin = usLatinKeyAt(key->nativeScanCode());
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!latin || !widget || !window || widget->window() != window || !window->isActiveWindow())
        return false;
    // The keypad and layout group flags describe how the key was produced and would spoil the
    // exact comparison with the stored keys. Ctrl, Shift, Alt and Meta stay, so Ctrl with the key
    // in the place of A looks for Ctrl+A.
    const QKeySequence wanted(
        QKeyCombination(key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier), Qt::Key(latin)));
    for (const QPointer<QShortcut>& shortcut : std::as_const(inputSensitiveShortcuts)) {
        // A disabled shortcut means a text input has the focus: the letter is typed there.
        if (!shortcut || !shortcut->isEnabled() || !shortcut->keys().contains(wanted))
            continue;
        key->accept();
        // Emitting the signal takes the same route as a real match, including the OFF AIR
        // confirmation. A held key is still consumed when the shortcut does not repeat, but does
        // not fire again.
        if (shortcut->autoRepeat() || !key->isAutoRepeat())
            emit shortcut->activated();
        return true;
    }
    return false;
}

ControllerShortcuts::Impl::~Impl() = default;

ControllerShortcuts::Impl::Handler ControllerShortcuts::Impl::plainHandler(Operation operation) const
{
    return listHandler(operation, {});
}

ControllerShortcuts::Impl::Handler ControllerShortcuts::Impl::valueHandler(Operation operation, int value) const
{
    // The handler holds its own QPointer copy, so it does nothing once the operations object is
    // gone. The number goes through executeValue, not as an argument list.
    return [ops = operations, operation, value] {
        if (ops)
            ops->executeValue(operation, value);
    };
}

ControllerShortcuts::Impl::Handler ControllerShortcuts::Impl::listHandler(Operation operation,
                                                                           const QVariantList& arguments) const
{
    // The arguments are copied into the handler when it is made, so each run sends the same list.
    return [ops = operations, operation, arguments] {
        if (ops)
            ops->execute(operation, arguments);
    };
}

QList<QKeySequence> ControllerShortcuts::Impl::keysOf(CatalogAction action) const
{
    return shortcutKeysForAction(bindings, action);
}

QShortcut* ControllerShortcuts::Impl::createKeyShortcut(CatalogAction action, const QString& id, QWidget* window)
{
    // The window owns the shortcut and may delete it first, which is why the lists hold QPointers.
    auto* shortcut = new QShortcut(window);
    shortcut->setKeys(keysOf(action));
    keyShortcuts.append({action, shortcut});
    shortcut->setContext(Qt::WindowShortcut);
    // Without this, holding the OFF AIR key would deliver the second press by itself and skip the
    // confirmation.
    shortcut->setAutoRepeat(false);
    QPointer<QWidget> guardedWindow(window);
    // The id is captured as a copy, and the guarded window turns into null if the window is gone
    // by the time the key is pressed.
    connect(shortcut, &QShortcut::activated, this, [this, id, guardedWindow] { activateShortcut(id, guardedWindow); });
    inputSensitiveShortcuts.append(shortcut);
    return shortcut;
}

void ControllerShortcuts::Impl::registerAction(CatalogAction action, QWidget* window, Handler handler)
{
    const QString& id = catalogId(action);
    // A second registration of the same id replaces the earlier handler but would still add
    // another shortcut.
    handlers.insert(id, std::move(handler));
    if (window)
        createKeyShortcut(action, id, window);
}

void ControllerShortcuts::Impl::registerMenuAction(CatalogAction action, QAction* menuAction)
{
    if (!menuAction)
        return;
    labelMenuAction(action, menuAction);
}

void ControllerShortcuts::Impl::labelMenuAction(CatalogAction action, QAction* menuAction)
{
    // One catalog action may have entries in several menus; each is listed separately so that
    // reloadBindings relabels them all.
    menuActions.append({action, menuAction});
    setMenuKeyLabel(this, menuAction, keysOf(action));
}

void ControllerShortcuts::Impl::registerPlaylistMenuActions()
{
    PlaylistShortcutView* panel = livePlaylistPanel();
    QMenu* menu = panel ? panel->shortcutMenu() : nullptr;
    // Without a menu only the labels are skipped; the bulk handlers and shortcuts below are
    // registered all the same.
    if (menu) {
        registerMenuAction(Action::CopyItemState,
                           findMenuAction(menu, QStringLiteral("playlistMenuCopyStateAction")));
        registerMenuAction(Action::PasteItemState,
                           findMenuAction(menu, QStringLiteral("playlistMenuPasteStateAction")));
    }

    const QList<QPair<Action, PlaylistBulkOperation>> bulk{
        {Action::PlaylistPlayOnce, PlaylistBulkOperation::PlayOnce},
        {Action::PlaylistRepeatAll, PlaylistBulkOperation::RepeatAll},
        {Action::PlaylistShuffle, PlaylistBulkOperation::Shuffle},
        {Action::PlaylistClear, PlaylistBulkOperation::ClearPlaylist},
        {Action::PlaylistDelete, PlaylistBulkOperation::DeletePlaylist},
        {Action::PlaylistUndo, PlaylistBulkOperation::Undo},
    };
    for (const auto& [action, operation] : bulk) {
        registerAction(action, window, listHandler(Operation::PlaylistBulk, {QVariant::fromValue(operation)}));
        if (!menu)
            continue;
        for (QAction* menuAction : menu->actions()) {
            // The validity test matters because toInt() gives 0 for an entry without data, which
            // would match an operation whose value is 0.
            if (menuAction->data().isValid() && menuAction->data().toInt() == static_cast<int>(operation)) {
                labelMenuAction(action, menuAction);
                break;
            }
        }
    }
}

void ControllerShortcuts::Impl::registerWindowMenuActions()
{
    if (!window)
        return;
    // Covers the enum range from EditToggleStartMode to EditSetOut, both included, so this depends
    // on the order of the enum. An action without a menu entry of the expected name is passed
    // over.
    for (int position = static_cast<int>(Action::EditToggleStartMode); position <= static_cast<int>(Action::EditSetOut);
         ++position) {
        const Action action = catalogIndex(position);
        if (auto* menuAction = window->findChild<QAction*>(QStringLiteral("editMenu") + catalogId(action)))
            labelMenuAction(action, menuAction);
    }
    for (int position = 0; position < static_cast<int>(Action::Count); ++position) {
        const Action action = catalogIndex(position);
        if (auto* menuAction = window->findChild<QAction*>(QStringLiteral("onAirMenu") + catalogId(action)))
            labelMenuAction(action, menuAction);
    }
}

void ControllerShortcuts::Impl::createSettingsShortcut()
{
    if (!window)
        return;
    // A fixed key: no binding moves it, so it is reserved in the bindings.
    const QKeySequence settingsKey(Qt::CTRL | Qt::ALT | Qt::Key_S);
    // Labelled directly and not added to menuActions, so reloadBindings leaves this fixed key as
    // it is.
    if (auto* settingsAction = window->findChild<QAction*>(QStringLiteral("settingsAction")))
        setMenuKeyLabel(this, settingsAction, {settingsKey});
    auto* shortcut = new QShortcut(settingsKey, window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [ops = operations] {
        if (ops)
            ops->executeFrom("Shortcut", Operation::OpenSettings);
    });
    // Listed here so that it goes quiet while typing, but not in keyShortcuts, since it has no
    // catalog key to reload.
    inputSensitiveShortcuts.append(shortcut);
}

void ControllerShortcuts::Impl::registerNumberShortcuts()
{
    if (!window)
        return;
    for (int n = 1; n <= 9; ++n) {
        // The enum alternates between the two families, SelectItem1, ActivatePlaylist1,
        // SelectItem2 and so on, hence the step of two: n = 3 gives SelectItem1 + 4. The handler
        // receives n itself, counted from 1.
        const Action selectItem = catalogIndex(static_cast<int>(Action::SelectItem1) + 2 * (n - 1));
        const Action activatePlaylist = catalogIndex(static_cast<int>(Action::ActivatePlaylist1) + 2 * (n - 1));
        handlers.insert(catalogId(selectItem), valueHandler(Operation::SelectItemNumber, n));
        createKeyShortcut(selectItem, catalogId(selectItem), window);
        handlers.insert(catalogId(activatePlaylist), valueHandler(Operation::ActivatePlaylist, n));
        createKeyShortcut(activatePlaylist, catalogId(activatePlaylist), window);
    }
}

PlaylistShortcutView* ControllerShortcuts::Impl::livePlaylistPanel() const
{
    // The raw pointer is never cleared; the QPointer beside it tells whether the panel still
    // exists, so other methods should ask here instead of reading the field.
    return playlistPanelObject ? playlistPanel : nullptr;
}

ProgramShortcutView* ControllerShortcuts::Impl::liveProgramPanel() const
{
    return programPanelObject ? programPanel : nullptr;
}

void ControllerShortcuts::Impl::sendTooltips()
{
    if (PlaylistShortcutView* panel = livePlaylistPanel())
        panel->setShortcutTooltips(keyText(Action::LoadEdit), keyText(Action::TakeOnAir));
    if (ProgramShortcutView* panel = liveProgramPanel())
        panel->setTransportShortcutText(keyText(Action::ToggleOnAirPlayback));
}

void ControllerShortcuts::Impl::activateShortcut(const QString& actionId, QWidget* window)
{
    const ProgramShortcutView* program = liveProgramPanel();
    // Without a live panel or a loaded clip there is nothing to confirm, and OFF AIR runs on the
    // first press.
    if (actionId == catalogId(Action::OffAir) && program && program->hasMedia()) {
        // A press at 0 ms starts the timer and shows the notice. A second at 700 ms falls inside
        // the window and runs OFF AIR; one at 1200 ms is too late and counts as a new first press.
        if (!offAirPressTimer.isValid() || offAirPressTimer.elapsed() > offAirConfirmWindowMs) {
            offAirPressTimer.start();
            if (window)
                showCenterNotice(window, qtTrId("shortcut.off_air.press_again"), offAirNoticeMs);
            return;
        }
        // Ends this confirmation, so a third press has to be confirmed anew.
        offAirPressTimer.invalidate();
        if (QLabel* notice = centerNoticeOf(window))
            notice->hide();
    }
    trigger(actionId, "Shortcut");
}

bool ControllerShortcuts::Impl::trigger(const QString& actionId, const char* source)
{
    const auto found = handlers.constFind(actionId);
    if (found == handlers.constEnd())
        return false;
    // The copy keeps the callable alive while it runs, even if the handler table changes in the
    // meantime.
    const Handler handler = found.value();
    // Has to be alive during the handler call: the handlers carry no source of their own, so the
    // scope supplies it.
    OperationSourceScope scope(source);
    handler();
    return true;
}

QString ControllerShortcuts::Impl::keyText(CatalogAction action) const
{
    return nativeKeyTexts(keysOf(action), QStringLiteral(" / "));
}

void ControllerShortcuts::Impl::updateShortcutsForFocus(QWidget* focus)
{
    // Null focus counts as not typing, so the shortcuts are enabled. Both tests are needed to
    // cover widgets that announce text input by attribute and those that only answer the query.
    const bool typing = focus
        && (focus->testAttribute(Qt::WA_InputMethodEnabled) || focus->inputMethodQuery(Qt::ImEnabled).toBool());
    for (const QPointer<QShortcut>& shortcut : std::as_const(inputSensitiveShortcuts)) {
        if (shortcut)
            shortcut->setEnabled(!typing);
    }
}

void ControllerShortcuts::Impl::reloadBindings()
{
    // Has to be replaced first, as keysOf takes the keys for all the updates below from it.
    bindings = readStoredBindings();
    for (const auto& [action, shortcut] : std::as_const(keyShortcuts)) {
        if (shortcut)
            shortcut->setKeys(keysOf(action));
    }
    for (const auto& [action, menuAction] : std::as_const(menuActions)) {
        if (menuAction)
            setMenuKeyLabel(this, menuAction, keysOf(action));
    }
    sendTooltips();
    // Applies the typing rule to the shortcuts again after their keys were replaced.
    updateShortcutsForFocus(QApplication::focusWidget());
}

ControllerShortcuts::ControllerShortcuts(QWidget* window, PlaylistShortcutView* playlistPanel, ProgramShortcutView* programPanel,
                                         ControllerOperations* operations, QAction* addFilesAction,
                                         QAction* exitAction, plovis::ViewMenuController* viewMenu)
    : impl(std::make_unique<Impl>(window, playlistPanel, programPanel, operations, addFilesAction, exitAction))
{
    Q_UNUSED(viewMenu)
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
ControllerShortcuts::~ControllerShortcuts() = default;

void ControllerShortcuts::reloadBindings()
{
    impl->reloadBindings();
}

bool ControllerShortcuts::trigger(const QString& actionId, const char* source)
{
    // Goes past activateShortcut, so OFF AIR requested by id runs at once without a second press.
    return impl->trigger(actionId, source);
}
