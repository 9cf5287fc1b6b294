// The clip context menu, the rename dialog and the playlist map. Menus are driven behind the
// menu's runner seam and, once, through the real QMenu::exec closed from a timer; dialogs are
// answered from timers. Run under xvfb-run with the argument "screenshots", the test also writes
// pictures of the open menu and the map dialog to build/tests/artifacts/.

#include "playlistview/widgets/playlistcontextmenu.h"

#include "desktop/widgetsupport/modalscript.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/widgets/playlistmapdialog.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

using Action = ControllerOperations::Action;
using plovis::test::ModalScript;

namespace {

// One announced operation. The fixture appends these in signal order, so a test can check the
// sequence by index as well as the arguments of a single call.
struct Request {
    Action action;
    QVariantList arguments;
};

// Gives every clip the same known settings, which later checks count on: with Play and Next set,
// entry 1 of Start Mode and entry 3 of End Mode are the checked ones. The item comes back by
// value, so a caller can change it freely before it is appended to a model.
PlaylistItem clip(quint64 id, int playlist, const QString& name)
{
    PlaylistItem item = plovis::test::testClip(id, playlist);
    item.displayName = name;
    item.settings.startMode = PlaylistStartMode::Play;
    item.settings.endMode = PlaylistEndMode::Next;
    // These 10000 ms are the "00:00:10.00" that the map dialog cases expect for a row. A change
    // here has to be carried into mapDialog_data.
    item.settings.outPointMs = 10000;
    return item;
}

// Clip 1 (plain), 2 (End Mode GOTO clip 1), 3 (locked), 4 (being analysed) in playlist 1.
struct Fixture {
    // The model is filled before the item operations and the menu are built on it. Both get raw
    // pointers, so the members they point to are declared earlier and destroyed later.
    Fixture()
        : model(plovis::test::newModelWithPlaylists({plovis::test::testHeader(1), plovis::test::testHeader(2)}, 1))
    {
        PlaylistItem gotoClip = clip(2, 1, QStringLiteral("Goto clip"));
        // GOTO differs from the Next that clip() sets, which lets gotoClipHasNoEndModeOn look for
        // a menu with no End Mode entry checked.
        gotoClip.settings.endMode = PlaylistEndMode::Goto;
        gotoClip.settings.gotoTargetItemId = 1;
        for (const PlaylistItem& item : {clip(1, 1, QStringLiteral("<b>Opener</b>")), gotoClip,
                                         clip(3, 1, QStringLiteral("Locked")), clip(4, 1, QStringLiteral("Analysing"))})
            PlaylistModelTestAccess::appendItem(*model, item);
        // The lock and the analysis state name their clip by id, so they are set after the loop
        // has appended the clips.
        PlaylistModelTestAccess::setSettingsLocked(*model, 3, true);
        PlaylistModelTestAccess::setAnalysisState(*model, 4, ItemAnalysisState{1, 10});
        items = std::make_unique<PlaylistItemOperations>(model.get(), &operations, nullptr);
        // These two stubs accept the request and leave the model alone. A test of removal or
        // duplication therefore sees the recorded request, while clips 1 to 4 stay in place.
        operations.bind<qulonglong>(Action::RemoveItem, &owner, [](qulonglong) { return true; });
        operations.bind<qulonglong>(Action::DuplicateItem, &owner, [](qulonglong) { return true; });
        // Records the action and its arguments and drops the third value of the signal. The tests
        // read what was sent from this list, while the effects on clips are read from the model.
        QObject::connect(&operations, &ControllerOperations::operationAboutToExecute, &owner,
                         [this](Action action, const QVariantList& arguments, const QString&) {
                             requests.append({action, arguments});
                         });
        menu = std::make_unique<PlaylistContextMenu>(model.get(), items.get(), &operations, &panel);
    }

    // Opens the clip's menu, lets `inspect` look at it and picks the entry named `choose` (none
    // when empty).
    void open(quint64 itemId, const std::function<void(QMenu*)>& inspect, const QString& choose = QString())
    {
        // A test may open several menus on one fixture. Without the reset, an earlier menu would
        // make a later one count as opened.
        opened = false;
        // The runner stays installed after open() has returned, so it captures inspect and choose
        // by value. References to the parameters would dangle by then.
        menu->setMenuRunner([this, inspect, choose](QMenu* m, const QPoint&) -> QAction* {
            opened = true;
            if (inspect)
                inspect(m);
            const QString& name = choose;
            // An empty name means that nothing is picked. A name that is not in the menu also ends
            // in null, so nothing is triggered and a test that counts requests fails on the count.
            QAction* chosen = name.isEmpty() ? nullptr : m->findChild<QAction*>(name);
            if (chosen)
                chosen->trigger();  // as a click does: toggles, then triggered
            // Matches the result of QMenu::exec, which is the chosen action, or null when the menu
            // was dismissed.
            return chosen;
        });
        // The point is arbitrary, because the runner above ignores its position argument.
        menu->showItemContextMenu(itemId, QPoint(100, 100));
    }

    // Declared first and so destroyed last: the menu, which was given a pointer to the panel, is
    // gone before the panel is.
    QWidget panel;
    QObject owner;
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    std::unique_ptr<PlaylistItemOperations> items;
    std::unique_ptr<PlaylistContextMenu> menu;
    QList<Request> requests;
    // Set only inside the runner, so it tells a menu that was really shown from a call that
    // returned without one.
    bool opened = false;
};

// findChild searches the whole tree below the menu, so entries of the Start Mode, End Mode and
// colour submenus are found from the top menu too. An unknown name gives null, and the callers use
// the result at once, so they must pass a name that the menu holds.
QAction* actionIn(QMenu* menu, const QString& name)
{
    return menu->findChild<QAction*>(name);
}

QMenu* submenuIn(QMenu* menu, const QString& name)
{
    return menu->findChild<QMenu*>(name);
}

// Runs `act` on the context menu as soon as its popup is open; polls, so a loaded machine that
// opens the menu late still gets there.
void whenMenuOpens(QObject* context, std::function<void(QMenu*)> act)
{
    // The context owns the timer, and the timer is also the context of the connection. If the test
    // object goes first, the polling ends with it.
    auto* timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        // The active popup can be another kind of widget or none at all. The cast turns both cases
        // into null, and the timer simply tries again 20 ms later.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before act runs, because act may spin the event loop itself, as the wait in
        // screenshots() does. A timer still running would then call act a second time. Deletion is
        // deferred because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(menu);
    });
    timer->start();
}

// Keeps the action names in order and leaves out the arguments, so two calls read as
// "CopyItemState,PasteItemState". An empty list gives an empty string, which is how the cancelled
// removal is checked.
QString dump(const QList<Request>& requests)
{
    QStringList lines;
    for (const Request& r : requests)
        lines.append(ControllerOperations::actionName(r.action));
    return lines.join(QLatin1Char(','));
}

} // namespace

// Each test that needs clips builds its own Fixture or map model, so no clip state passes from one
// test to the next. Only the translator is shared. Most checks sit in callbacks that run while a
// menu or dialog is open, and the request list and the model are examined after it has closed.
class TestPlaylistContextMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests compare English texts such as the window title "Map" and the removal question,
        // so the language is fixed before they run. The translator is a member because it has to
        // live as long as it is installed.
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    void unknownClipOpensNothing()
    {
        // The fixture holds clips 1 to 4, so id 99 matches none of them. The runner must not be
        // called at all, which leaves the flag false.
        Fixture f;
        f.open(99, {});
        QVERIFY(!f.opened);
    }

    void entriesAndStates()
    {
        Fixture f;
        f.open(1, [](QMenu* m) {
            const QStringList names{"playlistItemStartModeMenu", "playlistItemEndModeMenu",
                                    "playlistItemStartModeAction0", "playlistItemStartModeAction1",
                                    "playlistItemFadeInAction", "playlistItemEndModeAction0",
                                    "playlistItemEndModeAction3", "playlistItemFadeOutAction",
                                    "playlistItemEndCrossfadeAction", "playlistItemCopyStateAction",
                                    "playlistItemPasteStateAction", "playlistItemDuplicateAction",
                                    "playlistItemRemoveAction", "playlistItemRenameAction", "playlistItemColorMenu",
                                    "playlistItemColorAction0", "playlistItemColorAction4",
                                    "playlistItemSeparatorBelowAction", "playlistItemMapAction"};
            // A failing QVERIFY2 returns from this lambda only. The failure is recorded, but the
            // test function itself goes on after open().
            for (const QString& name : names)
                QVERIFY2(m->findChild<QObject*>(name), qPrintable(name));
            QCOMPARE(m->objectName(), QStringLiteral("playlistItemContextMenu"));
            // The suffixes stop at 3. A clip that ends with GOTO has no entry of its own here,
            // which is why its menu shows no checked End Mode.
            QVERIFY(!m->findChild<QAction*>(QStringLiteral("playlistItemEndModeAction4")));
            QVERIFY(actionIn(m, QStringLiteral("playlistItemStartModeAction1"))->isChecked());
            QVERIFY(actionIn(m, QStringLiteral("playlistItemEndModeAction3"))->isChecked());
            QVERIFY(submenuIn(m, QStringLiteral("playlistItemStartModeMenu"))->isEnabled());
            QVERIFY(!actionIn(m, QStringLiteral("playlistItemPasteStateAction"))->isEnabled());  // nothing copied
            QVERIFY(actionIn(m, QStringLiteral("playlistItemRemoveAction"))->isEnabled());
            QVERIFY(actionIn(m, QStringLiteral("playlistItemColorAction0"))->isChecked());
            // The entry carries its colour number as a property, equal to the suffix of its name:
            // 3 for playlistItemColorAction3.
            QCOMPARE(actionIn(m, QStringLiteral("playlistItemColorAction3"))->property("playlistItemColor").toInt(), 3);
            // The multi-row handler is not installed: Start Mode is the first entry.
            QCOMPARE(m->actions().first()->menu()->objectName(), QStringLiteral("playlistItemStartModeMenu"));
            QCOMPARE(m->actions().last()->objectName(), QStringLiteral("playlistItemMapAction"));
        });
        // The checks above live in a callback. Had the menu not opened, none of them would have
        // run, so the flag is verified as well.
        QVERIFY(f.opened);
        // Building the menu sets several check marks. None of that may be sent as if the user had
        // changed a setting.
        QVERIFY(f.requests.isEmpty());
    }

    void gotoClipHasNoEndModeOn()
    {
        Fixture f;
        f.open(2, [](QMenu* m) {
            // Covers the End Mode entries 0 to 3. For clip 1 entry 3 would be checked, so a
            // leftover default would show up here.
            for (int mode = 0; mode <= 3; ++mode)
                QVERIFY(!actionIn(m, QStringLiteral("playlistItemEndModeAction%1").arg(mode))->isChecked());
        });
    }

    void lockedAndAnalysedClips_data()
    {
        // The ids refer to the clips that the fixture has locked or marked as being analysed.
        QTest::addColumn<quint64>("itemId");
        QTest::newRow("locked") << quint64(3);
        QTest::newRow("analysing") << quint64(4);
    }

    void lockedAndAnalysedClips()
    {
        QFETCH(quint64, itemId);
        Fixture f;
        // Copies a state first, without the menu. Paste is disabled while nothing has been copied,
        // and that would hide whether the lock is the reason.
        QVERIFY(f.items->copyItemState(1));
        f.open(itemId, [itemId](QMenu* m) {
            QVERIFY(!submenuIn(m, QStringLiteral("playlistItemStartModeMenu"))->isEnabled());
            QVERIFY(!submenuIn(m, QStringLiteral("playlistItemEndModeMenu"))->isEnabled());
            // Paste follows the lock only; an analysed clip refuses the paste itself.
            QCOMPARE(actionIn(m, QStringLiteral("playlistItemPasteStateAction"))->isEnabled(), itemId == 4);
        });
        // Counter-check with the same copied state: clip 1 is neither locked nor being analysed,
        // so its Paste entry is enabled.
        f.open(1, [](QMenu* m) {
            QVERIFY(actionIn(m, QStringLiteral("playlistItemPasteStateAction"))->isEnabled());
        });
    }

    void anyClipOnAirDisablesRemoval()
    {
        Fixture f;
        // The reference names 2 while the menu is opened for clip 1. Removal is thus blocked by
        // the state of another clip; without this call the same entry is enabled, as
        // entriesAndStates shows.
        PlaylistModelTestAccess::setReferences(*f.model, 2, 0, 0, 0);
        f.open(1, [](QMenu* m) {
            QVERIFY(!actionIn(m, QStringLiteral("playlistItemRemoveAction"))->isEnabled());
        });
    }

    void entriesSendTheirRequests_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("action");
        QTest::addColumn<QVariantList>("arguments");
        // The id has to be a qulonglong, because the test compares argument types too. A plain 1
        // would be stored as int and fail there.
        const QVariant id = QVariant::fromValue<qulonglong>(1);
        QTest::newRow("start pause") << "playlistItemStartModeAction0" << int(Action::SetItemStartMode)
                                     << QVariantList{id, QVariant::fromValue(PlaylistStartMode::Pause)};
        // The argument is the state after the click. Fade in is off for clip 1, so triggering the
        // entry toggles it and sends true; the fade out, crossfade and separator rows work the
        // same way.
        QTest::newRow("fade in") << "playlistItemFadeInAction" << int(Action::SetItemFadeInEnabled) << QVariantList{id, true};
        QTest::newRow("end stop") << "playlistItemEndModeAction0" << int(Action::SetItemEndMode)
                                  << QVariantList{id, QVariant::fromValue(PlaylistEndMode::Stop)};
        QTest::newRow("end repeat") << "playlistItemEndModeAction2" << int(Action::SetItemEndMode)
                                    << QVariantList{id, QVariant::fromValue(PlaylistEndMode::Repeat)};
        QTest::newRow("fade out") << "playlistItemFadeOutAction" << int(Action::SetItemFadeOutEnabled) << QVariantList{id, true};
        QTest::newRow("crossfade") << "playlistItemEndCrossfadeAction" << int(Action::SetItemEndCrossfadeEnabled)
                                   << QVariantList{id, true};
        QTest::newRow("copy") << "playlistItemCopyStateAction" << int(Action::CopyItemState) << QVariantList{id};
        QTest::newRow("duplicate") << "playlistItemDuplicateAction" << int(Action::DuplicateItem) << QVariantList{id};
        // Picking the colour that is already set still sends a request. The menu does not filter
        // out a choice that changes nothing.
        QTest::newRow("colour already on") << "playlistItemColorAction0" << int(Action::SetItemColor)
                                           << QVariantList{id, QVariant::fromValue(PlaylistItemColor::Default)};
        QTest::newRow("colour green") << "playlistItemColorAction4" << int(Action::SetItemColor)
                                      << QVariantList{id, QVariant::fromValue(PlaylistItemColor::Green)};
        QTest::newRow("separator on") << "playlistItemSeparatorBelowAction" << int(Action::SetItemSeparatorBelow)
                                      << QVariantList{id, true};
    }

    void entriesSendTheirRequests()
    {
        QFETCH(QString, entry);
        QFETCH(int, action);
        QFETCH(QVariantList, arguments);
        Fixture f;
        f.open(1, {}, entry);
        // Exactly one request is allowed. Triggering a checkable entry emits toggled and then
        // triggered, so an entry handled on both signals would be counted twice.
        QCOMPARE(f.requests.size(), 1);
        QCOMPARE(int(f.requests.at(0).action), action);
        // Comparing the sizes first keeps at(i) within range in the loop below.
        QCOMPARE(f.requests.at(0).arguments.size(), arguments.size());
        for (int i = 0; i < arguments.size(); ++i) {
            // QVariant compares numbers across types, so an int 1 equals a qulonglong 1. The type
            // check catches an argument that has the right value in the wrong type.
            QCOMPARE(f.requests.at(0).arguments.at(i).metaType(), arguments.at(i).metaType());
            QCOMPARE(f.requests.at(0).arguments.at(i), arguments.at(i));
        }
    }

    void separatorTurnsOff()
    {
        Fixture f;
        // Goes straight to the model and records no request, so the entry starts out checked and
        // the single request counted below comes from the menu.
        QVERIFY(f.model->setItemSeparatorBelow(1, true));
        f.open(1, {}, QStringLiteral("playlistItemSeparatorBelowAction"));
        QCOMPARE(f.requests.size(), 1);
        QCOMPARE(f.requests.at(0).arguments.at(1), QVariant(false));
        // The fixture has no stub for this action, so the request takes effect and the model can
        // be checked as well as the argument.
        QVERIFY(!f.model->item(1)->separatorBelow);
    }

    void pasteAfterCopy()
    {
        Fixture f;
        // The copied state has to outlast the first menu, since the paste comes from a second one
        // opened on another clip. The request names the target, clip 2, and not the source.
        f.open(1, {}, QStringLiteral("playlistItemCopyStateAction"));
        f.open(2, {}, QStringLiteral("playlistItemPasteStateAction"));
        QCOMPARE(dump(f.requests), QStringLiteral("CopyItemState,PasteItemState"));
        QCOMPARE(f.requests.at(1).arguments.at(0), QVariant::fromValue<qulonglong>(2));
    }

    void removalAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("remove") << true;
        QTest::newRow("cancel") << false;
    }

    void removalAsksFirst()
    {
        QFETCH(bool, confirm);
        Fixture f;
        ModalScript script;
        QString question;
        // The answer must be in place before open() is called: triggering the entry runs the
        // dialog, and open() returns only after it has been closed.
        script.expectNamed(QStringLiteral("clipRemoveConfirmDialog"), [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            question = box->text();
            if (confirm)
                box->findChild<QPushButton*>(QStringLiteral("clipRemoveConfirmButton"))->click();
            else
                box->reject();
        });
        f.open(1, {}, QStringLiteral("playlistItemRemoveAction"));
        QVERIFY(script.done());
        // The clip name contains tags on purpose. They must turn up in the question as typed.
        QCOMPARE(question, QStringLiteral("Remove \"<b>Opener</b>\" from the playlist?"));
        // The confirmed case reaches the stub, and the cancelled one must not announce a request
        // at all.
        QCOMPARE(dump(f.requests), confirm ? QStringLiteral("RemoveItem") : QString());
    }

    void rename_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedName");
        // The surrounding blanks are cut from the stored name. The last row confirms an empty
        // text, which leaves the old name in place.
        QTest::newRow("accepted") << true << "  Closer " << "Closer";
        QTest::newRow("cancelled") << false << "Other" << "<b>Opener</b>";
        QTest::newRow("empty") << true << "" << "<b>Opener</b>";
    }

    void rename()
    {
        QFETCH(bool, accept);
        QFETCH(QString, text);
        QFETCH(QString, expectedName);
        Fixture f;
        ModalScript script;
        QString initial;
        script.expectType<QInputDialog>([&](QWidget* w) {
            auto* dialog = static_cast<QInputDialog*>(w);
            // Read before the text is replaced, to show that the dialog starts with the current
            // name.
            initial = dialog->textValue();
            dialog->setTextValue(text);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        f.open(1, {}, QStringLiteral("playlistItemRenameAction"));
        QVERIFY(script.done());
        QCOMPARE(initial, QStringLiteral("<b>Opener</b>"));
        // The request carries the text exactly as entered: "  Closer " goes out with its blanks,
        // and only the stored name is trimmed to "Closer". An accepted empty text is sent too,
        // even though the name then stays as it was.
        if (accept) {
            QCOMPARE(dump(f.requests), QStringLiteral("SetItemDisplayName"));
            QCOMPARE(f.requests.at(0).arguments.at(1), QVariant(text));
        } else {
            QVERIFY(f.requests.isEmpty());
        }
        QCOMPARE(f.model->item(1)->displayName, expectedName);
    }

    void handlersAddAtTopAndBottom()
    {
        Fixture f;
        // This handler runs before the built-in entries are added, so its entry takes first place
        // from the Start Mode submenu.
        f.menu->multiRowMenuHandler = [](QMenu* m, quint64 id) {
            QCOMPARE(id, quint64(1));
            m->addAction(QStringLiteral("multi"))->setObjectName(QStringLiteral("multiRowEntry"));
        };
        // This one runs at the end. Its separator and entry follow the map entry, which is the
        // last one when no handler is set.
        f.menu->addToLibraryHandler = [](QMenu* m, quint64) {
            m->addSeparator();
            m->addAction(QStringLiteral("library"))->setObjectName(QStringLiteral("playlistAddToMalAction"));
        };
        f.open(1, [](QMenu* m) {
            QCOMPARE(m->actions().first()->objectName(), QStringLiteral("multiRowEntry"));
            QCOMPARE(m->actions().last()->objectName(), QStringLiteral("playlistAddToMalAction"));
        }, QStringLiteral("playlistAddToMalAction"));
        // Picking an entry that a handler added is the handler's own business; the menu sends
        // nothing for it.
        QVERIFY(f.requests.isEmpty());
    }

    // The real menu loop, closed from a timer with the keyboard.
    void realMenuClosedFromATimer()
    {
        Fixture f;
        bool seen = false;
        // Has to be armed before the menu is shown. No runner is set on this fixture, so
        // showItemContextMenu stays in the menu's own loop until the callback has closed it.
        whenMenuOpens(this, [&seen](QMenu* menu) {
            QCOMPARE(menu->objectName(), QStringLiteral("playlistItemContextMenu"));
            seen = true;
            // Return activates the highlighted entry, so the entry is made active first. The key
            // press then both triggers it and closes the menu.
            menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("playlistItemSeparatorBelowAction")));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        f.panel.show();
        f.menu->showItemContextMenu(1, f.panel.mapToGlobal(QPoint(10, 10)));
        QVERIFY(seen);
        QCOMPARE(dump(f.requests), QStringLiteral("SetItemSeparatorBelow"));
        QVERIFY(f.model->item(1)->separatorBelow);
    }

    // Each row names a clip set from mapModel and the path expected through it. For "loop" the map
    // starts at clip 2 and follows Next from B to C and round to A; the next step would be B
    // again, so it stops with note 5 and an endless total, although each row lasts 10 s. Note 0
    // means that no note is shown.
    void mapDialog_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("lastDuration");
        QTest::addColumn<bool>("endpoint");
        QTest::addColumn<int>("note");
        QTest::addColumn<QString>("total");
        const QString inf(QChar(0x221E));
        QTest::newRow("single stop") << "stop" << QStringList{"A"} << "00:00:10.00" << true << 0 << "00:00:10.00";
        QTest::newRow("start pause") << "pause" << QStringList{"A"} << "00:00:10.00" << true << 1 << "00:00:10.00";
        QTest::newRow("endless repeat second") << "repeat" << QStringList{"A", "B"} << inf << false << 4 << inf;
        QTest::newRow("next loop from second") << "loop" << QStringList{"B", "C", "A"} << "00:00:10.00" << false << 5 << inf;
        QTest::newRow("unknown length") << "unknown" << QStringList{"A", "B"} << inf << false << 3 << inf;
        QTest::newRow("goto pair") << "goto" << QStringList{"A", "B"} << "00:00:10.00" << false << 5 << inf;
        // A start id that is not in the model gives a table without rows, and the total is a dash
        // instead of a time.
        QTest::newRow("unknown clip") << "missing" << QStringList{} << QString() << false << 6 << QString(QChar(0x2014));
    }

    void mapDialog()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, names);
        QFETCH(QString, lastDuration);
        QFETCH(bool, endpoint);
        QFETCH(int, note);
        QFETCH(QString, total);
        auto model = mapModel(fixture);
        const quint64 start = fixture == "loop" ? 2 : fixture == "missing" ? 99 : 1;
        // Created without a parent, so the unique_ptr is the only owner. The dialog is not run;
        // its widgets are inspected as built.
        const std::unique_ptr<QDialog> dialog(createPlaylistMapDialog(nullptr, model.get(), start));
        QCOMPARE(dialog->objectName(), QStringLiteral("playlistMapDialog"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Map"));
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("playlistMapTable"));
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 7);
        // The row count is settled first, because table->item() returns null for a cell outside
        // the table and the loop uses the result directly.
        QCOMPARE(table->rowCount(), names.size());
        for (int row = 0; row < names.size(); ++row) {
            QCOMPARE(table->item(row, 0)->text(), QString::number(row + 1));
            QCOMPARE(table->item(row, 3)->text(), names.at(row));
        }
        // The "missing" case has no rows, and the last index would be -1.
        if (!names.isEmpty()) {
            const int last = names.size() - 1;
            QCOMPARE(table->item(last, 6)->text(), lastDuration);
            // The endpoint row is bold. In the other cases the weight is compared with an ordinary
            // cell of the first row, so the check does not depend on the default font of the
            // platform.
            QCOMPARE(table->item(last, 0)->font().weight(), endpoint ? QFont::Bold : table->item(0, 1)->font().weight());
            QCOMPARE(table->item(last, 3)->toolTip().isEmpty(), !endpoint);
            QCOMPARE(table->item(0, 4)->text(), fixture == "pause" ? QStringLiteral("Pause") : QStringLiteral("Play"));
        }
        auto* noteLabel = dialog->findChild<QLabel*>(QStringLiteral("playlistMapNote"));
        QCOMPARE(noteLabel != nullptr, note != 0);
        // Only note 6 has its wording compared here. For the other codes the presence of the label
        // counts; their texts are covered by the note rows of the formatting test.
        if (noteLabel)
            QVERIFY(noteLabel->text().startsWith(note == 6 ? QStringLiteral("The NEXT or GOTO") : QString()));
        auto* endpointLabel = dialog->findChild<QLabel*>(QStringLiteral("playlistMapEndpoint"));
        QCOMPARE(endpointLabel != nullptr, endpoint);
        if (endpointLabel) {
            // Both cases with an endpoint, "stop" and "pause", end at clip 1, so one text fits
            // both.
            QCOMPARE(endpointLabel->text(), QStringLiteral("Arrival: Playlist 1 / Clip 1 — A"));
            QCOMPARE(endpointLabel->textFormat(), Qt::PlainText);
        }
        auto* totalLabel = dialog->findChild<QLabel*>(QStringLiteral("playlistMapTotal"));
        QCOMPARE(totalLabel->text(), QStringLiteral("Total: ") + total);
        QCOMPARE(totalLabel->font().weight(), QFont::Bold);
        QVERIFY(dialog->findChild<QDialogButtonBox*>(QStringLiteral("playlistMapButtons")));
    }

    void endpointNameIsPlainText()
    {
        auto model = mapModel(QStringLiteral("stop"));
        // The name holds a tag and a "%1". The tag must not be rendered, and the placeholder must
        // survive the building of the arrival text.
        QVERIFY(model->setItemDisplayName(1, QStringLiteral("<i>%1</i>")));
        const std::unique_ptr<QDialog> dialog(createPlaylistMapDialog(nullptr, model.get(), 1));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("playlistMapEndpoint"));
        QCOMPARE(label->text(), QStringLiteral("Arrival: Playlist 1 / Clip 1 — <i>%1</i>"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void mapFromTheMenuRunsTheDialog()
    {
        Fixture f;
        ModalScript script;
        // The menu entry runs the dialog modally, so it has to be dismissed by the script or
        // open() would not return.
        script.expectNamed(QStringLiteral("playlistMapDialog"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        f.open(1, {}, QStringLiteral("playlistItemMapAction"));
        QVERIFY(script.done());
    }

    void screenshots()
    {
        // Skipped unless the platform is xcb and the argument is given, so an ordinary run writes
        // no files.
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !QCoreApplication::arguments().contains(QStringLiteral("screenshots")))
            QSKIP("pictures are taken under xvfb-run only");
        const QString folder = qEnvironmentVariable("PLAYLIST_ARTIFACT_DIR");
        QVERIFY(QDir().mkpath(folder));
        Fixture f;
        f.panel.resize(800, 600);
        f.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
        whenMenuOpens(this, [&folder](QMenu* menu) {
            QTest::qWait(100);  // let the popup finish painting
            // The menu is a window of its own, so the whole screen is grabbed to get it together
            // with the panel behind it.
            const bool saved = menu->screen()->grabWindow(0).save(folder + QStringLiteral("/playlist_context_menu.png"));
            // Closed before the result is verified. A failing QVERIFY leaves the lambda at once,
            // and the menu loop would then keep waiting with nobody to close it.
            menu->close();
            QVERIFY(saved);
        });
        f.menu->setMenuRunner({});
        f.menu->showItemContextMenu(1, f.panel.mapToGlobal(QPoint(40, 40)));

        auto model = mapModel(QStringLiteral("loop"));
        // Starts at clip 2 like the "next loop from second" case, so the picture shows the rows B,
        // C and A.
        const std::unique_ptr<QDialog> dialog(createPlaylistMapDialog(nullptr, model.get(), 2));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::qWait(200);
        QVERIFY(dialog->grab().save(folder + QStringLiteral("/playlist_map_dialog.png")));
    }

private:
    // Three clips A, B, C of 10 s in playlist 1, set up per case.
    static std::unique_ptr<PlaylistModel> mapModel(const QString& fixture)
    {
        auto model = plovis::test::newModelWithPlaylists({plovis::test::testHeader(1)}, 1);
        QList<PlaylistItem> clips{clip(1, 1, QStringLiteral("A")), clip(2, 1, QStringLiteral("B")),
                                  clip(3, 1, QStringLiteral("C"))};
        if (fixture == QLatin1String("stop") || fixture == QLatin1String("pause")) {
            clips[0].settings.endMode = PlaylistEndMode::Stop;
            if (fixture == QLatin1String("pause"))
                clips[0].settings.startMode = PlaylistStartMode::Pause;
        } else if (fixture == QLatin1String("repeat")) {
            clips[1].settings.endMode = PlaylistEndMode::Repeat;
            // A repeat count of 0 means endless, which gives clip B an infinite duration and the
            // map note 4.
            clips[1].settings.repeatCount = 0;
        } else if (fixture == QLatin1String("unknown")) {
            // Without an out point the length of clip B is unknown, and the map treats it as
            // unlimited.
            clips[1].settings.outPointMs.reset();
        } else if (fixture == QLatin1String("goto")) {
            // Clips 1 and 2 point at each other, so the path from A returns to A after two rows.
            clips[0].settings.endMode = PlaylistEndMode::Goto;
            clips[0].settings.gotoTargetItemId = 2;
            clips[1].settings.endMode = PlaylistEndMode::Goto;
            clips[1].settings.gotoTargetItemId = 1;
        }
        for (const PlaylistItem& item : clips)
            PlaylistModelTestAccess::appendItem(*model, item);
        return model;
    }

    QTranslator translator;
};

PLOVIS_TEST_MAIN(TestPlaylistContextMenu)
#include "tst_playlistcontextmenu.moc"
