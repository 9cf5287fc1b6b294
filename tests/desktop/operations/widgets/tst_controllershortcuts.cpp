/*
 * Sends synthetic key presses and direct trigger() calls to ControllerShortcuts and checks which
 * operation, with which arguments and source, comes out of ControllerOperations. A new window with
 * panels, input widgets and menu actions is built for every test, and a recorder connected to the
 * operations object appends what was executed to one shared request list that the tests read. The
 * stored key bindings are removed first, so a test starts from the default keys unless it writes
 * its own and reloads. The shortcuts object is created last, once the window is active and the
 * list has the focus, and it is destroyed before the window.
 */
#include "operations/widgets/controllershortcuts.h"

#include "app/settingsstore.h"
#include "operations/controlleroperations.h"
#include "operations/widgets/shortcutbindings.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/widgets/programpanel.h"

#include "support/testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

using Operation = ControllerOperations::Action;

namespace {

// One executed operation as the recorder saw it. The recorder fills it by position, so the order
// of the members has to stay action, arguments, source.
struct Request
{
    Operation action;
    QVariantList arguments;
    QString source;
};

// Expected labels go through the platform's own key text, since names and modifier symbols differ
// between desktops; a literal "Ctrl+Q" would not match everywhere.
QString native(const QKeySequence& key)
{
    return key.toString(QKeySequence::NativeText);
}

// Writes bindings under the settings key that init() clears. It does not tell a live
// ControllerShortcuts, so the tests call reloadBindings() afterwards. Text that does not parse as
// a JSON object would be stored as an empty map.
void storeBindings(const char* json)
{
    std::unique_ptr<QSettings> settings = openSettingsFile();
    const QJsonObject bindings = QJsonDocument::fromJson(QByteArray(json)).object();
    // The value is stored as a variant map of lists, not as JSON text.
    settings->setValue(QString::fromLatin1(shortcutBindingsSettingsKey), QJsonValue(bindings).toVariant());
    settings->sync();
}

// The parent owns the action, so it is deleted with the window. Unlike addFiles and exitAction,
// the actions made here are not handed to the ControllerShortcuts constructor; they sit under the
// window with an object name.
QAction* namedAction(QObject* parent, const QString& name, const QString& text)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    return action;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so no row
// sees the requests or widgets of the one before.
class TestControllerShortcuts : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(). The notice and tooltip tests compare against English
    // sentences, so the translation has to be installed before the widgets are built.
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    // Builds the whole fixture in a fixed order: clean settings, window and operations, widgets
    // and actions, recorders, focus, and the shortcuts last.
    void init()
    {
        {
            // Tests that store bindings leave them in the settings file; removing them here keeps
            // them out of the next test.
            std::unique_ptr<QSettings> settings = openSettingsFile();
            settings->remove(QString::fromLatin1(shortcutBindingsSettingsKey));
            settings->sync();
        }
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* layout = new QVBoxLayout(window.get());
        // Child of the window, like the panels and widgets below, so the raw pointers are valid
        // only until cleanup() resets the window.
        operations = new ControllerOperations(window.get());
        // The key routing is under test here, not the ON AIR panel's transport guards (which
        // refuse these without a clip ON AIR): guards installed first stay.
        for (Operation action : {Operation::OffAir, Operation::ProgramTogglePlayback})
            operations->setGuard<>(action, window.get(), [] { return true; });
        playlistPanel = new PlaylistPanel(nullptr, window.get(), false, nullptr, false, operations);
        programPanel = new ProgramPanel(window.get(), operations);
        list = new QListWidget(window.get());
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        lineEdit = new QLineEdit(window.get());
        spinBox = new QSpinBox(window.get());
        // The casts give the braced list one element type; without them the loop could not deduce
        // it from five different widget classes.
        for (QWidget* widget : {static_cast<QWidget*>(playlistPanel), static_cast<QWidget*>(programPanel),
                                static_cast<QWidget*>(list), static_cast<QWidget*>(lineEdit),
                                static_cast<QWidget*>(spinBox)})
            layout->addWidget(widget);

        onAirTake = namedAction(window.get(), "onAirMenuTakeOnAir", "ON AIR");
        // A key of its own for the action, so that labelsAndTooltips() can check that it has been
        // taken away.
        onAirTake->setShortcut(QKeySequence(Qt::Key_F12));
        onAirOff = namedAction(window.get(), "onAirMenuOffAir", "OFF AIR");
        editSetIn = namedAction(window.get(), "editMenuEditSetIn", "Set IN");
        settingsAction = namedAction(window.get(), "settingsAction", "Settings");
        addFiles = new QAction(QStringLiteral("Add Files"), window.get());
        exitAction = new QAction(QStringLiteral("Exit"), window.get());

        bindRecorders();

        // Shortcuts with window context fire only while their window is active, so the key tests
        // depend on this wait.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The list takes the focus because it is no text input; with the focus in lineEdit or
        // spinBox the same keys request nothing.
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);

        // Comes after the named actions, whose texts are checked to carry the key labels right
        // after init().
        shortcuts = std::make_unique<ControllerShortcuts>(window.get(), playlistPanel, programPanel, operations,
                                                          addFiles, exitAction, nullptr);
        // Drops whatever the setup itself may have recorded, so that a test can count from zero.
        requests.clear();
    }

    // The shortcuts go first: they were given pointers to the window and to objects that it owns.
    void cleanup()
    {
        shortcuts.reset();
        window.reset();
    }

    // Each row is one default key with the operation and the exact arguments it must produce, for
    // example Ctrl+9 gives ActivatePlaylist with 9.
    void keyRequestsAction_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Operation>("action");
        QTest::addColumn<QVariantList>("arguments");

        // Plain ints, because the type streamed into a row must be the type of its column, and
        // these columns are int.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << Operation::TakeSelectedOnAir << QVariantList();
        QTest::newRow("Enter") << int(Qt::Key_Enter) << none << Operation::TakeSelectedOnAir << QVariantList();
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << Operation::TakeSelectedOnAir
                                      << QVariantList();
        QTest::newRow("Space") << int(Qt::Key_Space) << none << Operation::ProgramTogglePlayback << QVariantList();
        QTest::newRow("Esc without media") << int(Qt::Key_Escape) << none << Operation::OffAir << QVariantList();
        QTest::newRow("digit 3") << int(Qt::Key_3) << none << Operation::SelectItemNumber << QVariantList{3};
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << ctrl << Operation::ActivatePlaylist << QVariantList{9};
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << Operation::SelectRelativeItem << QVariantList{2};
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier still set, so the row uses
        // that pair and not Key_Tab.
        QTest::newRow("Shift+Backtab") << int(Qt::Key_Backtab) << shift << Operation::SelectRelativeItem
                                       << QVariantList{-2};
        // fromValue() keeps the enum type inside the variant, which the type comparison in the
        // test needs; a plain int would fail it.
        QTest::newRow("Alt+O") << int(Qt::Key_O) << alt << Operation::EditEndMode
                               << QVariantList{QVariant::fromValue(PlaylistEndMode::Stop)};
        QTest::newRow("Alt+N") << int(Qt::Key_N) << alt << Operation::EditEndMode
                               << QVariantList{QVariant::fromValue(PlaylistEndMode::Next)};
        QTest::newRow("Ctrl+Shift+X") << int(Qt::Key_X) << (ctrl | shift) << Operation::PlaylistBulk
                                      << QVariantList{QVariant::fromValue(PlaylistBulkOperation::Shuffle)};
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << Operation::PlaylistBulk
                                << QVariantList{QVariant::fromValue(PlaylistBulkOperation::Undo)};
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << shift << Operation::EditStepFrames << QVariantList{-5};
        QTest::newRow("I") << int(Qt::Key_I) << none << Operation::EditSetIn << QVariantList();
        QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << (ctrl | alt) << Operation::OpenSettings << QVariantList();
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << Operation::AdjustItemVolume << QVariantList{10};
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << Operation::AdjustMasterVolume
                                    << QVariantList{-10};
    }

    void keyRequestsAction()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Operation, action);
        QFETCH(QVariantList, arguments);

        // keyClick() offers the key to the shortcuts before it delivers it to the list, so a
        // default key ends in a request without the list handling it.
        QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(requests.size(), 1);
        const Request& request = requests.first();
        QCOMPARE(request.action, action);
        QCOMPARE(request.source, QStringLiteral("Shortcut"));
        // Compared before the loop: a failed QCOMPARE leaves the function, so at(i) below stays in
        // range.
        QCOMPARE(request.arguments.size(), arguments.size());
        for (int i = 0; i < arguments.size(); ++i) {
            // QVariant equality converts between number types, so an int 3 would equal a 64-bit 3.
            // Comparing the types first catches an argument that has the right value in the wrong
            // type.
            QCOMPARE(request.arguments.at(i).metaType(), arguments.at(i).metaType());
            QCOMPARE(request.arguments.at(i), arguments.at(i));
        }
    }

    // A desk with a Cyrillic layout alone: X11 gives the Cyrillic letter and its key code, and no
    // configured layout holds a Latin key that Qt could match instead.
    void nonLatinLayoutKeepsLetterShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("keyCode");
        // An int and not an Operation, so that -1 can stand for "no request".
        QTest::addColumn<int>("expected");
        QTest::addColumn<QVariantList>("arguments");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        // The first number is the letter Qt reports, the third the key's position. 0x428 at
        // position 31 must act like a plain I, that is EditSetIn without arguments.
        QTest::newRow("Ш on the I key") << 0x428 << none << 31 << int(Operation::EditSetIn) << QVariantList();
        QTest::newRow("Alt+Щ on the O key") << 0x429 << alt << 32 << int(Operation::EditEndMode)
                                            << QVariantList{QVariant::fromValue(PlaylistEndMode::Stop)};
        QTest::newRow("Ctrl+Я on the Z key") << 0x42f << ctrl << 52 << int(Operation::PlaylistBulk)
                                             << QVariantList{QVariant::fromValue(PlaylistBulkOperation::Undo)};
        QTest::newRow("Ctrl+Alt+Ы on the S key") << 0x42b << (ctrl | alt) << 39 << int(Operation::OpenSettings)
                                                 << QVariantList();
        // A key without a shortcut on a US keyboard, and an accented Latin letter (a Polish
        // keyboard's Ż on the Z key) request nothing.
        QTest::newRow("Х on the bracket key") << 0x425 << none << 34 << -1 << QVariantList();
        // Same position and modifier as the Ctrl+Я row, which requests Undo. The position alone
        // must therefore not decide; the letter counts too.
        QTest::newRow("Ctrl+Ż on the Z key") << 0x17b << ctrl << 52 << -1 << QVariantList();
    }

    // Replays by hand the two steps of a real key press: first the shortcut lookup, then the key
    // event to the focused widget.
    void nonLatinLayoutKeepsLetterShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, keyCode);
        QFETCH(int, expected);
        QFETCH(QVariantList, arguments);

        const QString text(QChar(char16_t(key)).toLower());
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // False means that no registered shortcut took the key, so a request seen below can only
        // come from the key press that follows.
        QVERIFY(!qt_sendShortcutOverrideEvent(list, 0, key, mods, text, false));
        // Built directly because QTest::keyClick() on a widget has no parameter for the native key
        // code.
        QKeyEvent press(QEvent::KeyPress, key, mods, quint32(keyCode), 0, 0, text);
        QApplication::sendEvent(list, &press);
        // For example, 0x425 at position 34 expects -1: the list must stay empty, and there is no
        // first request to look at.
        if (expected < 0) {
            QCOMPARE(requests.size(), 0);
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(int(requests.first().action), expected);
        QCOMPARE(requests.first().source, QStringLiteral("Shortcut"));
        QCOMPARE(requests.first().arguments, arguments);
        // An accepted event is not passed on to the parent widgets, so the key is used up once it
        // has become a request.
        QVERIFY(press.isAccepted());
    }

    // Same letter and position as the first row above, which requests EditSetIn from the list. In
    // a text field it must be typed instead.
    void nonLatinLetterIsTypedIntoTextInput()
    {
        lineEdit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), lineEdit);
        QKeyEvent press(QEvent::KeyPress, 0x428, Qt::NoModifier, 31, 0, 0, QStringLiteral("ш"));
        QApplication::sendEvent(lineEdit, &press);
        QCOMPARE(requests.size(), 0);
        QCOMPARE(lineEdit->text(), QStringLiteral("ш"));
    }

    void heldKeyRequestsOnce()
    {
        // The shortcut path of a held key: one first press, then auto-repeated presses.
        for (bool repeat : {false, true, true})
            qt_sendShortcutOverrideEvent(list, 0, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
        // Three presses went in, one plain and two repeated, and one request came out.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().action, Operation::TakeSelectedOnAir);

        // Checks the two properties behind this on every shortcut below the window: no
        // auto-repeat, and window context, which keeps the keys quiet while another window is
        // active.
        for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
            QVERIFY(!shortcut->autoRepeat());
            QCOMPARE(shortcut->context(), Qt::WindowShortcut);
        }
    }

    void offAirNeedsSecondPressWithMedia()
    {
        // In this state the first Escape only asks. In the state that init() leaves, a single
        // Escape requests OffAir, as the "Esc without media" row shows.
        programPanel->setPlaybackState(true, true);

        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(requests.size(), 0);
        // The notice has to be a direct child of the window, because its geometry is compared with
        // the window's rect and both must use the same coordinates.
        auto* notice = window->findChild<QLabel*>(QStringLiteral("orvaneCenterNotice"), Qt::FindDirectChildrenOnly);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Press again within 1 second to go OFF AIR."));
        // One pixel of tolerance, since centring in whole pixels cannot be exact for every pair of
        // widths.
        QVERIFY(qAbs(notice->geometry().center().x() - window->rect().center().x()) <= 1);
        QVERIFY(qAbs(notice->geometry().center().y() - window->rect().center().y()) <= 1);
        auto* timer = notice->findChild<QTimer*>(QStringLiteral("orvaneCenterNoticeTimer"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        // The notice stays visible longer than the one second its text names, so a visible notice
        // does not prove that a second press would still confirm.
        QCOMPARE(timer->interval(), 1500);

        // This press has to arrive within the confirmation time, so nothing between the two
        // presses may wait.
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().action, Operation::OffAir);
        QCOMPARE(requests.first().source, QStringLiteral("Shortcut"));
        QVERIFY(!notice->isVisible());

        // A new first press, left unanswered until the notice has gone (1500 ms, past the
        // confirmation window): the next press starts over and asks again.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(notice->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 5000);
        QTest::keyClick(list, Qt::Key_Escape);
        // Still the one request from the confirmed pair: the two later presses came too far apart
        // and added none.
        QCOMPARE(requests.size(), 1);
        QVERIFY(notice->isVisible());
    }

    // trigger() takes an action id and a source name, skips the keyboard, and reports whether the
    // id ran a handler.
    void triggerRunsHandlersById()
    {
        programPanel->setPlaybackState(true, false);
        QVERIFY(shortcuts->trigger(QStringLiteral("OffAir"), "STREAMDECK"));
        QVERIFY(shortcuts->trigger(QStringLiteral("SelectItem3"), "MIDI"));
        QVERIFY(shortcuts->trigger(QStringLiteral("SelectNextItem"), "MIDI"));
        QVERIFY(shortcuts->trigger(QStringLiteral("DecreaseMasterVolume"), "MIDI"));
        // Both calls return false and leave no trace, which is why six calls give four requests
        // below.
        QVERIFY(!shortcuts->trigger(QStringLiteral("BgmFadeIn"), "MIDI"));
        QVERIFY(!shortcuts->trigger(QStringLiteral("NoSuchAction"), "MIDI"));

        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests.at(0).action, Operation::OffAir);
        QCOMPARE(requests.at(0).source, QStringLiteral("STREAMDECK"));
        QCOMPARE(requests.at(1).action, Operation::SelectItemNumber);
        QCOMPARE(requests.at(1).arguments, QVariantList{3});
        QCOMPARE(requests.at(1).source, QStringLiteral("MIDI"));
        QCOMPARE(requests.at(2).action, Operation::SelectRelativeItem);
        QCOMPARE(requests.at(2).arguments, QVariantList{1});
        QCOMPARE(requests.at(3).action, Operation::AdjustMasterVolume);
        QCOMPARE(requests.at(3).arguments, QVariantList{-10});
        // The source given to trigger() holds only during the call; afterwards it reads "UI"
        // again.
        QCOMPARE(QString::fromUtf8(currentOperationSource), QStringLiteral("UI"));
        // OffAir went through on a single trigger here, without creating the notice.
        QVERIFY(!window->findChild<QLabel*>(QStringLiteral("orvaneCenterNotice")));
    }

    void textInputDisablesShortcuts_data()
    {
        QTest::addColumn<QString>("input");
        // Rows name the widget instead of pointing to it: the data function runs before init(),
        // when the widgets do not exist yet.
        QTest::newRow("line edit") << QStringLiteral("lineEdit");
        QTest::newRow("spin box") << QStringLiteral("spinBox");
    }

    void textInputDisablesShortcuts()
    {
        QFETCH(QString, input);
        QWidget* target = input == "lineEdit" ? static_cast<QWidget*>(lineEdit) : static_cast<QWidget*>(spinBox);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);

        // With the list focused, each of these four keys makes a request: TAKE, item 3, the
        // settings, and item volume up.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_3);
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(target, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(requests.size(), 0);

        // Shows that the keys were held back only by the focus, and work again when it returns to
        // the list.
        QVERIFY(returnInTheListTakesOnce());
    }

    void otherActiveWindowGetsNoShortcuts()
    {
        QDialog dialog(window.get());
        // Another list widget, so the active window is what differs from the tests where these
        // keys do make requests.
        auto* dialogList = new QListWidget(&dialog);
        dialog.show();
        dialog.activateWindow();
        // A transient dialog counts as active with its parent; wait for the real switch.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        dialogList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), dialogList);
        QTest::keyClick(dialogList, Qt::Key_Return);
        QTest::keyClick(dialogList, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(requests.size(), 0);
    }

    // A drop-down list closes on Return, Enter or Escape while Qt is still asking whether the key
    // is a shortcut; the key is the list's, not TAKE's or OFF AIR's.
    void keyClosingDropDownListRequestsNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // chosen is the row the combo box ends on, and activations is how often it reports a
        // choice: Return picks row 1 and reports once, Escape stays on row 0 and reports nothing.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("activations");

        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0 << 0;
    }

    void keyClosingDropDownListRequestsNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, chosen);
        QFETCH(int, activations);

        programPanel->setPlaybackState(false, false);
        auto* combo = new QComboBox(window.get());
        combo->addItems({QStringLiteral("Fit"), QStringLiteral("Stretch"), QStringLiteral("Fill")});
        window->layout()->addWidget(combo);
        combo->showPopup();
        // The drop-down is a top-level window of its own, reached through the view it contains.
        QWidget* popup = combo->view()->window();
        QTRY_COMPARE(QApplication::activePopupWidget(), popup);
        // Highlights "Stretch" without choosing it, so that Return has something to change from
        // the initial row 0.
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        QSignalSpy activated(combo, &QComboBox::activated);

        // Through the popup's own window, as the desk delivers the key.
        QTest::keyClick(popup->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Waits, since the popup need not be hidden yet when the key click returns.
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(combo->currentIndex(), chosen);
        QCOMPARE(activated.size(), activations);
        // Also the precondition for the call below, which expects exactly one request in total.
        QCOMPARE(requests.size(), 0);

        // The next key in the window is a shortcut again.
        QVERIFY(returnInTheListTakesOnce());
    }

    // A menu label is the action's text, a tab and the keys joined with ", "; Qt menus show the
    // part after the tab in the shortcut column.
    void labelsAndTooltips()
    {
        const QString takeKeys = native(QKeySequence(Qt::Key_Return)) + ", " + native(QKeySequence(Qt::Key_Enter));
        QCOMPARE(onAirTake->text(), "ON AIR\t" + takeKeys);
        // The F12 from init() is gone. The keys are shown as text only, so the action does not
        // react to a key beside the real shortcut.
        QVERIFY(onAirTake->shortcuts().isEmpty());
        QCOMPARE(onAirOff->text(), "OFF AIR\t" + native(QKeySequence(Qt::Key_Escape)));
        QCOMPARE(editSetIn->text(), "Set IN\t" + native(QKeySequence(Qt::Key_I)));
        QCOMPARE(settingsAction->text(), "Settings\t" + native(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)));
        QCOMPARE(addFiles->text(), "Add Files\t" + native(QKeySequence(Qt::CTRL | Qt::Key_I)));
        QCOMPARE(exitAction->text(), "Exit\t" + native(QKeySequence(Qt::CTRL | Qt::Key_Q)));

        // The panel's own "Playlist" menu; bulk entries found by their operation.
        auto* menu = playlistPanel->findChild<QMenu*>(QStringLiteral("playlistMenu"));
        // An entry without data would convert to 0, so isValid() keeps it from matching an
        // operation numbered 0. Returns null if no entry matches.
        const auto bulk = [menu](int value) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->data().isValid() && action->data().toInt() == value)
                    return action;
            return nullptr;
        };
        QCOMPARE(menu->actions().at(0)->text(), "Copy State\t" + native(QKeySequence(QKeySequence::Copy)));
        QCOMPARE(menu->actions().at(1)->text(), "Paste State\t" + native(QKeySequence(QKeySequence::Paste)));
        QCOMPARE(bulk(2)->text(), "Shuffle\t" + native(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)));
        QCOMPARE(bulk(5)->text(), QStringLiteral("Delete Playlist")); // PlaylistDelete: no key
        QCOMPARE(bulk(6)->text(), QStringLiteral("Set All START to PLAY")); // not a catalog action

        // A retranslated text gets its label back.
        onAirTake->setText(QStringLiteral("Take"));
        // Checked right after setText(), without an event loop in between, so the label has to be
        // restored synchronously.
        QCOMPARE(onAirTake->text(), "Take\t" + takeKeys);

        // Tooltips join several keys with " / ", unlike the menu labels.
        const QString takeTooltipKeys = native(QKeySequence(Qt::Key_Return)) + " / " + native(QKeySequence(Qt::Key_Enter));
        QCOMPARE(buttonTooltip(playlistPanel, "playlistOnAirButton"),
                 QStringLiteral("Take the selected clip ON AIR (%1)").arg(takeTooltipKeys));
        QCOMPARE(buttonTooltip(playlistPanel, "playlistEditButton"),
                 QStringLiteral("Load the selected clip into EDIT (E)"));
        const QString space = native(QKeySequence(Qt::Key_Space));
        QCOMPARE(buttonTooltip(programPanel, "programPlayButton"), QStringLiteral("Play ON AIR (%1: Play/Pause)").arg(space));
        QCOMPARE(buttonTooltip(programPanel, "programPauseButton"),
                 QStringLiteral("Pause ON AIR (%1: Play/Pause)").arg(space));
    }

    void reloadBindingsRekeysEverything()
    {
        // Covers three cases at once: a key replaced, another one replaced, and an empty list,
        // which means that the action has no key at all.
        storeBindings(R"({"TakeOnAir":["F5"],"ToggleOnAirPlayback":["F6"],"OffAir":[]})");
        shortcuts->reloadBindings();

        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Escape);
        // Return is no longer bound to TAKE and Escape no longer to OFF AIR, so neither old key
        // may linger.
        QCOMPARE(requests.size(), 0);
        QTest::keyClick(list, Qt::Key_F5);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().action, Operation::TakeSelectedOnAir);
        QTest::keyClick(list, Qt::Key_F6);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).action, Operation::ProgramTogglePlayback);

        // The old key text is replaced, not extended. Without a key the tab goes as well, leaving
        // the bare "OFF AIR".
        QCOMPARE(onAirTake->text(), QStringLiteral("ON AIR\tF5"));
        QCOMPARE(onAirOff->text(), QStringLiteral("OFF AIR"));
        QCOMPARE(buttonTooltip(playlistPanel, "playlistOnAirButton"), QStringLiteral("Take the selected clip ON AIR (F5)"));
        QCOMPARE(buttonTooltip(programPanel, "programPlayButton"), QStringLiteral("Play ON AIR (F6: Play/Pause)"));
        QCOMPARE(buttonTooltip(programPanel, "programPauseButton"), QStringLiteral("Pause ON AIR (F6: Play/Pause)"));

        // The fixed settings key is untouched by a reload.
        QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(2).action, Operation::OpenSettings);
    }

    void invalidStoredBindingsReadAsDefaults()
    {
        // Return already belongs to TakeOnAir by default, so this binding clashes. The stored set
        // is not applied, and Return still takes the clip.
        storeBindings(R"({"EditPlay":["Return"]})");
        shortcuts->reloadBindings();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().action, Operation::TakeSelectedOnAir);
    }

    // Only the operations object is given, every other pointer is null. Ids then still run through
    // trigger(), though there is no window to hold keys or labels.
    void windowlessShortcutsStillTrigger()
    {
        ControllerShortcuts windowless(nullptr, nullptr, nullptr, operations, nullptr, nullptr, nullptr);
        QVERIFY(windowless.trigger(QStringLiteral("TakeOnAir"), "MIDI"));
        // The number actions exist only with a window.
        QVERIFY(!windowless.trigger(QStringLiteral("SelectItem1"), "MIDI"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().source, QStringLiteral("MIDI"));
    }

    void destroyedOperationsAreSilent()
    {
        // Deleting a child removes it from its parent, so the window will not delete it again in
        // cleanup().
        delete operations;
        operations = nullptr;
        // Still true: the id is known and handled, although no operations object is left to carry
        // it out.
        QVERIFY(shortcuts->trigger(QStringLiteral("TakeOnAir"), "MIDI"));
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(requests.size(), 0);
    }

private:
    // Gives the listed operations an empty handler, so that they can run without doing anything,
    // and records each run through operationExecuted. An operation used by a new test has to be
    // added here.
    void bindRecorders()
    {
        requests.clear();
        // init() makes a new operations object each time, so connecting again does not record an
        // operation twice.
        connect(operations, &ControllerOperations::operationExecuted, this,
                [this](Operation action, const QVariantList& arguments, const QString& source, bool) {
                    requests.append({action, arguments, source});
                });
        QObject* context = window.get();
        for (Operation action : {Operation::TakeSelectedOnAir, Operation::ProgramTogglePlayback, Operation::OffAir,
                                 Operation::OpenSettings, Operation::EditSetIn})
            operations->bind<>(action, context, [] {});
        // The type given to bind must match the argument: int here, the two enums further down.
        for (Operation action : {Operation::SelectItemNumber, Operation::ActivatePlaylist,
                                 Operation::SelectRelativeItem, Operation::EditStepFrames,
                                 Operation::AdjustItemVolume, Operation::AdjustMasterVolume})
            operations->bind<int>(action, context, [](int) {});
        operations->bind<PlaylistEndMode>(Operation::EditEndMode, context, [](PlaylistEndMode) {});
        operations->bind<PlaylistBulkOperation>(Operation::PlaylistBulk, context, [](PlaylistBulkOperation) {});
    }

    // Return in the clip list, once it has the focus, is one TAKE request.
    bool returnInTheListTakesOnce()
    {
        // Expects an empty request list on entry, since it compares the total with 1.
        list->setFocus();
        // qWaitFor() and not a QTRY macro: on failure those return without a value, which a bool
        // function cannot do.
        if (!QTest::qWaitFor([this] { return QApplication::focusWidget() == list; }))
            return false;
        QTest::keyClick(list, Qt::Key_Return);
        return requests.size() == 1 && requests.first().action == Operation::TakeSelectedOnAir;
    }

    // A missing button gives a marker text, so the comparison fails with a readable message
    // instead of following a null pointer.
    static QString buttonTooltip(QWidget* panel, const char* name)
    {
        auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(name));
        return button ? button->toolTip() : QStringLiteral("<missing>");
    }

    // The application keeps only a pointer to the installed translator, so it has to live as long
    // as the test object.
    QTranslator english;
    std::unique_ptr<QWidget> window;
    // From here to exitAction the pointers do not own anything; the window deletes the objects,
    // and init() sets every pointer anew.
    ControllerOperations* operations = nullptr;
    PlaylistPanel* playlistPanel = nullptr;
    ProgramPanel* programPanel = nullptr;
    QListWidget* list = nullptr;
    QLineEdit* lineEdit = nullptr;
    QSpinBox* spinBox = nullptr;
    QAction* onAirTake = nullptr;
    QAction* onAirOff = nullptr;
    QAction* editSetIn = nullptr;
    QAction* settingsAction = nullptr;
    QAction* addFiles = nullptr;
    QAction* exitAction = nullptr;
    // Declared after the window, so it is destroyed before it even if cleanup() has not run.
    std::unique_ptr<ControllerShortcuts> shortcuts;
    // In the order of execution, which lets tests check a sequence by index.
    QList<Request> requests;
};

// The .moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
PLOVIS_TEST_MAIN(TestControllerShortcuts)
#include "tst_controllershortcuts.moc"
