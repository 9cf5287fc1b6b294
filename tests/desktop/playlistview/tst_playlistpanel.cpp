// The playlist panel on a real model: construction and widget tree, the public operations, the
// application-wide key filter, select-to-EDIT and the tab gestures.

#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "app/widgets/userinfocenter.h"
#include "hostservices/networktimeclock.h"
#include "operations/controlleroperations.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/textfit.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlistpanelclock.h"
#include "playlistview/widgets/playlistpaneltabs.h"
#include "playlistview/widgets/playlisttabbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using Action = ControllerOperations::Action;
using namespace playlist_view;

// Hands the tests the panel's internal widgets, timers and tables directly, with no copying, so a
// test can drive the panel the way its own code does. The returned pointers are good only while
// the panel they came from exists.
class PlaylistPanelTestAccess
{
public:
    static PlaylistListWidget* list(PlaylistPanel& p) { return p.list; }
    static PlaylistTabBar* tabs(PlaylistPanel& p) { return p.tabBar; }
    static QTimer* clockTimer(PlaylistPanel& p) { return p.clockRow->tickTimer(); }
    static QTimer* repaintTimer(PlaylistPanel& p) { return p.repaintTimer; }
    // Goes straight to the tab helper and bypasses the model, which lets a test offer numbers that
    // the model would not announce as a tab.
    static void addPlaylistTab(PlaylistPanel& p, int number) { p.tabs->addPlaylist(number); }
    // An id without a row gives a null pointer, so a test that dereferences the result must use a
    // clip of the active playlist.
    static QListWidgetItem* item(PlaylistPanel& p, quint64 id) { return p.listItemsById.value(id); }
    static int itemCount(PlaylistPanel& p) { return int(p.listItemsById.size()); }
    static QMenu* menu(PlaylistPanel& p) { return p.playlistMenu; }
    static QDoubleSpinBox* spin(PlaylistPanel& p) { return p.crossfadeDurationSpinBox; }
    static QLineEdit* nameEdit(PlaylistPanel& p) { return p.nameEdit; }
    static quint64 pendingEdit(PlaylistPanel& p) { return p.pendingEditItemId; }
};

namespace {

using plovis::test::testClip;
using plovis::test::testHeader;
using A = PlaylistPanelTestAccess;

// One operation as announced just before it runs. The tests compare the argument types as well as
// the values, so the arguments stay in their original variants.
struct Request {
    Action action;
    QVariantList arguments;
    QString source;
};

// Three regular playlists (1: clips 1..5, 2: clips 11..12, 3: clip 21), the library (9) and an
// extra-output playlist (8). Recording bindings of the selection actions come first, so the
// panel's own bindings of them stay out of the way.
struct Fixture {
    // The order of the steps matters: the model is filled first, then the bindings and the
    // recorder are set up, and the panel comes last. The panel therefore finds finished playlists,
    // and even a request made while it is being built is recorded.
    explicit Fixture(bool withCentre = false)
        : model(plovis::test::newModelWithPlaylists({testHeader(1), testHeader(2), testHeader(3),
                                                     testHeader(9, true), testHeader(8, false, 1)},
                                                    1))
    {
        PlaylistModelTestAccess::setLibraryPlaylistEnabled(*model, true);
        plovis::test::appendTestClips(*model, 1, 1, 5);
        plovis::test::appendTestClips(*model, 2, 11, 2);
        plovis::test::appendTestClips(*model, 3, 21, 1);
        // The handler only returns true and moves nothing. A test therefore sees the request
        // itself, without a selection change that would follow from it.
        for (const Action action : {Action::SelectRelativeItem})
            operations.bind<int>(action, &owner, [](int) { return true; });
        operations.bind<qulonglong>(Action::SelectItem, &owner, [](qulonglong) { return true; });
        operations.bind<int>(Action::ActivatePlaylist, &owner, [](int) { return true; });
        operations.bind<>(Action::CreatePlaylist, &owner, [] { return true; });
        QObject::connect(&operations, &ControllerOperations::operationAboutToExecute, &owner,
                         [this](Action action, const QVariantList& arguments, const QString& source) {
                             requests.append({action, arguments, source});
                         });
        // Without a centre the panel receives a null pointer and has no user info bar to give
        // away; takeUserInfoBarTwice relies on both variants.
        if (withCentre)
            centre = std::make_unique<UserInfoCenter>();
        // The window gets a size but is not shown and has no layout. Tests that depend on
        // exposure, focus or popups must show it themselves.
        window.resize(900, 900);
        panel = new PlaylistPanel(model.get(), &window, false, centre.get(), false, &operations);
    }

    // Returns the recorded requests of one action in the order they came, then empties the whole
    // record, including requests of other actions. After SelectItem and ActivatePlaylist, for
    // example, take(SelectItem) returns one entry and a following take(ActivatePlaylist) returns
    // none.
    QList<Request> take(Action action)
    {
        QList<Request> found;
        for (const Request& r : std::as_const(requests))
            if (r.action == action)
                found.append(r);
        requests.clear();
        return found;
    }

    // Changes the current item of the list widget, so the panel reacts through its list signals as
    // it does for an operator, unlike PlaylistPanel::selectItem. An id without a row passes null,
    // which leaves the list with no current item.
    void select(quint64 id)
    {
        A::list(*panel)->setCurrentItem(A::item(*panel, id));
    }

    // The member order is also the lifetime order. Destruction runs backwards, so the window
    // deletes its child panel while the centre, the operations and the model that the panel points
    // to still exist. The owner, the context of the bindings and connections, goes last.
    QObject owner;
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    std::unique_ptr<UserInfoCenter> centre;
    QWidget window;
    PlaylistPanel* panel = nullptr;
    QList<Request> requests;
};

QStringList objectNames(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (QWidget* w : widgets)
        names << w->objectName();
    return names;
}

} // namespace

class TestPlaylistPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Some tests compare English texts, such as "Set All START to PLAY" and "Playlist 3", so
        // the catalogue must be installed before the first panel is built.
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    // The scale is shared by the whole process and a data row may leave it at 2.0. Resetting it on
    // both sides of every row keeps the pixel checks independent, also when a failed check ends a
    // test early.
    void init() { setUiScale(1.0); }
    void cleanup() { setUiScale(1.0); }

    void constructionFillsListAndTabs()
    {
        Fixture f;
        // Only the clips of the active playlist 1 become rows. The three clips of playlists 2 and
        // 3 are in the model but not in the list.
        QCOMPARE(A::itemCount(*f.panel), 5);
        PlaylistListWidget* list = A::list(*f.panel);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(list->item(row)->data(ItemIdRole).toULongLong(), quint64(row + 1));
        PlaylistTabBar* tabs = A::tabs(*f.panel);
        QCOMPARE(tabs->count(), 4);  // three regular playlists and "+"
        QCOMPARE(tabs->tabText(0), QStringLiteral("1"));
        // The tab data carries the playlist number, and 0 marks the "+" tab. Code that needs a
        // playlist should read this value and not the tab index: index 2 holds playlist 3.
        QCOMPARE(tabs->tabData(2).toInt(), 3);
        QCOMPARE(tabs->tabData(3).toInt(), 0);
        QCOMPARE(tabs->currentIndex(), 0);
        // Filling the tab bar changes its current index, and this must not be taken for an
        // operator switching playlists.
        QVERIFY(f.take(Action::ActivatePlaylist).isEmpty());
        QVERIFY(f.take(Action::CreatePlaylist).isEmpty());
    }

    void widgetTreeNamesAndHiddenWidgets()
    {
        Fixture f;
        f.window.show();
        for (const char* name : {"playlistPanel", "playlistTitle", "playlistItemCount", "playlistClockRow",
                                 "playlistClockTitle", "playlistCurrentTime", "playlistHourGauge",
                                 "playlistActionPanel", "playlistNameLabel", "playlistNameEdit", "playlistTabs",
                                 "playlistListViewButton", "playlistTileViewButton", "playlistList",
                                 "playlistOnAirButton", "playlistCrossfadeCheckBox", "playlistAutoNextCheckBox",
                                 "playlistCrossfadeDurationSpinBox", "playlistCrossfadeDurationControl"}) {
            // The search starts at the window because findChild looks only at descendants and
            // would not find the panel itself, the first name in the list.
            auto* w = f.window.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            QVERIFY2(w->isVisibleTo(&f.window), name);
        }
        // These widgets must exist and yet stay hidden. Both are checked, since a missing widget
        // and a hidden one look the same on screen but not to code that looks them up by name.
        for (const char* name : {"playlistMultiRowHeader", "playlistMoveUpButton", "playlistMoveDownButton",
                                 "playlistDeleteButton", "playlistBulkOperationComboBox", "playlistBulkApplyButton",
                                 "playlistEditButton", "playlistAddButton"}) {
            auto* w = f.panel->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            QVERIFY2(!w->isVisibleTo(&f.window), name);
        }
        // The control is visible, as checked above, but a new panel starts with it disabled.
        QVERIFY(!f.panel->findChild<QWidget*>(QStringLiteral("playlistCrossfadeDurationControl"))->isEnabled());
        QVERIFY(f.panel->findChild<QToolButton*>(QStringLiteral("playlistListViewButton"))->isChecked());
        // Both timers run from construction: 250 ms gives four clock ticks a second, 80 ms about
        // twelve repaints.
        QVERIFY(A::clockTimer(*f.panel)->isActive());
        QCOMPARE(A::clockTimer(*f.panel)->interval(), 250);
        QVERIFY(A::repaintTimer(*f.panel)->isActive());
        QCOMPARE(A::repaintTimer(*f.panel)->interval(), 80);
        // Buttons take the focus only by Tab; the auto-next box never.
        QCOMPARE(f.panel->findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"))->focusPolicy(), Qt::TabFocus);
        QCOMPARE(f.panel->findChild<QToolButton*>(QStringLiteral("playlistCrossfadeDurationIncreaseButton"))->focusPolicy(),
                 Qt::TabFocus);
        QCOMPARE(f.panel->findChild<QCheckBox*>(QStringLiteral("playlistAutoNextCheckBox"))->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f.panel->findChild<QComboBox*>(QStringLiteral("playlistBulkOperationComboBox"))->focusPolicy(),
                 Qt::TabFocus);
    }

    void sizesFollowTheScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

    void sizesFollowTheScale()
    {
        QFETCH(double, scale);
        // The scale is set before the fixture, so this covers a panel built at that scale and not
        // a change on a living one.
        setUiScale(scale);
        Fixture f;
        // The conversion is exact for whole scales only. A row with 1.5 would be cut to 1 and
        // expect 664 instead of 996 for the minimum width.
        const int s = int(scale);
        QCOMPARE(f.panel->minimumWidth(), 664 * s);
        QCOMPARE(f.panel->findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"))->height(), 46 * s);
        QCOMPARE(f.panel->findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"))->minimumWidth(), 220 * s);
        QCOMPARE(f.panel->findChild<QToolButton*>(QStringLiteral("playlistTileViewButton"))->size(), QSize(30 * s, 23 * s));
        QCOMPARE(f.panel->findChild<QWidget*>(QStringLiteral("playlistHourGauge"))->height(), 24 * s);
        QCOMPARE(f.panel->findChild<QWidget*>(QStringLiteral("playlistMultiRowHeader"))->height(), 30 * s);
        QCOMPARE(f.panel->findChild<QToolButton*>(QStringLiteral("playlistCrossfadeDurationDecreaseButton"))->size(),
                 QSize(18 * s, 12 * s));
        // At least 41 wide: as wide as "60.0 s" needs (crossfadeBoxShowsItsWidestValue).
        QCOMPARE(f.panel->findChild<QDoubleSpinBox*>()->minimumWidth(), 41 * s);
        QCOMPARE(f.panel->findChild<QDoubleSpinBox*>()->height(), 24 * s);
        // The row has only a lower bound, because its height may grow with its contents, while the
        // sizes above are exact.
        QVERIFY(f.panel->findChild<QWidget*>(QStringLiteral("playlistClockRow"))->height() >= 22 * s);
    }

    void tabOrderOfTheVisibleControls()
    {
        Fixture f;
        QWidget* name = A::nameEdit(*f.panel);
        QStringList chain;
        QWidget* w = name;
        for (int i = 0; i < 5; ++i) {
            w = w->nextInFocusChain();
            // Widgets that refuse focus are skipped, but hidden ones are not, as only the focus
            // policy is tested. The chain is a ring, so the comparison with the starting widget
            // keeps the loop from running forever when nothing else accepts focus.
            while (w->focusPolicy() == Qt::NoFocus && w != name)
                w = w->nextInFocusChain();
            chain << w->objectName();
        }
        QCOMPARE(chain.mid(0, 4), (QStringList{QStringLiteral("playlistTabs"), QStringLiteral("playlistListViewButton"),
                                                QStringLiteral("playlistTileViewButton"), QStringLiteral("playlistList")}));
    }

    void menuOrder()
    {
        Fixture f;
        QStringList texts;
        // Each entry is reduced to a stable key: "|" for a separator, otherwise its data,
        // otherwise its object name. The order can then be compared without depending on the
        // translated texts.
        for (QAction* action : A::menu(*f.panel)->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->data().isValid() ? action->data().toString() : action->objectName());
        QCOMPARE(texts, (QStringList{QStringLiteral("playlistMenuCopyStateAction"),
                                     QStringLiteral("playlistMenuPasteStateAction"), "|", "6", "|", "0", "1", "2", "|",
                                     "3", "5", "|", "4"}));
        // The index counts separators too: 0 is copy, 1 is paste, 2 is the separator, so 3 is the
        // entry with data "6".
        QCOMPARE(A::menu(*f.panel)->actions().at(3)->text(), QStringLiteral("Set All START to PLAY"));
    }

    void clockOnlyWhenAsked()
    {
        Fixture f;
        // The fixture passes false for the clock, so there must be neither a clock object nor a
        // socket that could open a port during the tests.
        QVERIFY(!f.panel->networkTimeClock());
        QVERIFY(f.panel->findChildren<QUdpSocket*>().isEmpty());
        // With a clock the test seam keeps the network off: no socket either.
        PlaylistPanel withClock(f.model.get(), nullptr, false, nullptr, true, nullptr);
        QVERIFY(withClock.networkTimeClock());
        QVERIFY(!withClock.networkTimeClock()->isNetworkEnabled());
        // Passes with no sockets at all, and also with sockets that were created but never bound
        // or connected.
        for (QUdpSocket* socket : withClock.findChildren<QUdpSocket*>())
            QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    }

    // selectItem(id) selects the clip that follows id and not id itself. With clips 1 to 5, an
    // argument of 2 selects 3, and 5 wraps round to 1.
    void selectItemWrapsAndSwitches()
    {
        Fixture f;
        QVERIFY(f.panel->selectItem(5));  // last clip: the first of the same playlist
        QCOMPARE(f.panel->selectedItemId(), quint64(1));
        QVERIFY(f.panel->selectItem(2));
        QCOMPARE(f.panel->selectedItemId(), quint64(3));
        // The only clip of playlist 3 plays after itself: refused, selection alone.
        QVERIFY(!f.panel->selectItem(21));
        QCOMPARE(f.panel->selectedItemId(), quint64(3));
        // Neither 0, the value that stands for no clip, nor an id absent from every playlist can
        // be followed by a clip, so both are refused.
        QVERIFY(!f.panel->selectItem(0));
        QVERIFY(!f.panel->selectItem(999));
        // A clip of another playlist: that playlist becomes active with its next clip selected.
        QVERIFY(f.panel->selectItem(11));
        QCOMPARE(f.model->activePlaylistNumber(), 2);
        QCOMPARE(f.panel->selectedItemId(), quint64(12));
    }

    void selectItemKeepsScrollWhileEditIsLoaded()
    {
        Fixture f;
        // Adds clips 100 to 159, which gives playlist 1 a total of 65 rows, more than the view can
        // show. Going to playlist 2 and back afterwards makes the longer playlist the one on
        // display.
        plovis::test::appendTestClips(*f.model, 1, 100, 60);
        f.model->setActivePlaylist(2);
        f.model->setActivePlaylist(1);
        f.window.resize(700, 500);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        PlaylistModelTestAccess::setReferences(*f.model, 1, 0, 0, 150);
        QScrollBar* bar = A::list(*f.panel)->verticalScrollBar();
        // If everything fitted, the bar would stay at 0 in any case and the last check would prove
        // nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(0);
        // Clip 155 lies far below the visible rows. A list view normally scrolls to a new current
        // item, so an unchanged bar shows that the panel holds the position while it moves the
        // selection.
        QVERIFY(f.panel->selectItem(154));
        QCOMPARE(f.panel->selectedItemId(), quint64(155));
        QCOMPARE(bar->value(), 0);
    }

    void selectedItemIdWithoutData()
    {
        Fixture f;
        // A filled list starts without a selection, and 0 is the answer for that.
        QCOMPARE(f.panel->selectedItemId(), quint64(0));
        PlaylistListWidget* list = A::list(*f.panel);
        // Giving the list as parent both inserts the item and hands over ownership. The item has
        // no ItemIdRole data, and an empty variant converts to 0, so it must read as no selection.
        auto* bare = new QListWidgetItem(QStringLiteral("bare"), list);
        list->setCurrentItem(bare);
        QCOMPARE(f.panel->selectedItemId(), quint64(0));
    }

    void setItemProgress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("stored");
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("below") << -0.2 << 0.0;
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        // Infinity becomes 0 and not 1: values that are not finite are sorted out before the clamp
        // that turns 1.7 into 1.0.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    }

    void setItemProgress()
    {
        QFETCH(double, progress);
        QFETCH(double, stored);
        Fixture f;
        // The first write puts a value other than 0 in place. Without it the rows that expect 0.0
        // would pass even if nothing were stored, because missing data also reads as 0.
        f.panel->setItemProgress(2, 0.25);
        f.panel->setItemProgress(2, progress);
        QCOMPARE(A::item(*f.panel, 2)->data(ProgressRole).toDouble(), stored);
        f.panel->setItemProgress(777, 0.5);  // no item: nothing
    }

    void setItemProgressWritesOnce()
    {
        Fixture f;
        int writes = 0;
        QObject::connect(A::list(*f.panel)->model(), &QAbstractItemModel::dataChanged, &f.owner,
                         [&writes] { ++writes; });
        // The first call changes the stored value and emits dataChanged once. The equal second
        // call must not emit it again, as that signal makes the view update the row.
        f.panel->setItemProgress(3, 0.4);
        f.panel->setItemProgress(3, 0.4);
        QCOMPARE(writes, 1);
    }

    void crossfadeDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("min") << 0.1 << qint64(100);
        QTest::newRow("max") << 60.0 << qint64(60000);
        // The spin box limits its own input: 0.0 is raised to its minimum of 0.1 s, which gives
        // 100 ms.
        QTest::newRow("below") << 0.0 << qint64(100);
    }

    void crossfadeDuration()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, ms);
        Fixture f;
        // One edit in the box must reach both readers, the panel's own getter and the model, in
        // whole milliseconds.
        A::spin(*f.panel)->setValue(seconds);
        QCOMPARE(f.panel->crossfadeDurationMs(), ms);
        QCOMPARE(f.model->manualCrossfadeDurationMs(), ms);
    }

    void addPlaylistTabRules()
    {
        Fixture f;
        PlaylistTabBar* tabs = A::tabs(*f.panel);
        const int before = tabs->count();
        // None of these may add a tab: 9 is the library, 8 belongs to an extra output, 0 is the
        // mark of the "+" tab, -3 is no playlist, and 2 already has its tab.
        for (int number : {9, 8, 0, -3, 2})
            A::addPlaylistTab(*f.panel, number);
        QCOMPARE(tabs->count(), before);
        // A new regular playlist lands just before "+" (the model's own signal rebuilds too).
        const int created = f.model->createPlaylist();
        QCOMPARE(tabs->tabData(tabs->count() - 2).toInt(), created);
        QCOMPARE(tabs->tabData(tabs->count() - 1).toInt(), 0);
        // The label shows the position among the playlists and the tab data holds the number, two
        // values that need not agree.
        QCOMPARE(tabs->tabText(tabs->count() - 2), QString::number(f.model->playlistPosition(created)));
    }

    void tabTooltipIsPlainText()
    {
        Fixture f;
        // Qt shows a tooltip as rich text when it looks like markup, so the name has to be escaped
        // to appear as typed.
        f.model->renamePlaylist(2, QStringLiteral("<img src=x> & <b>bold</b>"));
        // An empty name leaves nothing to show, so the tooltip falls back to a generated text.
        f.model->renamePlaylist(3, QString());
        PlaylistTabBar* tabs = A::tabs(*f.panel);
        const QString tip = tabs->tabToolTip(1);
        QVERIFY2(!tip.contains(QStringLiteral("<img")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("&lt;img")), qPrintable(tip));
        QCOMPARE(tabs->tabToolTip(2), QStringLiteral("Playlist 3"));
    }

    void takeUserInfoBarTwice()
    {
        Fixture f(true);
        UserInfoBar* bar = f.panel->takeUserInfoBar();
        QVERIFY(bar);
        // The bar leaves the panel's layout when it is taken, so the caller can place it
        // elsewhere. The second call returns null and not the same bar again.
        QCOMPARE(f.panel->layout()->indexOf(bar), -1);
        QVERIFY(!f.panel->takeUserInfoBar());
        Fixture without;
        QVERIFY(!without.panel->takeUserInfoBar());
    }

    void tabInNameFieldSelectsNextClip()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.requests.clear();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Sending through the application runs the installed event filters first, so this covers
        // the whole path. The arrowKeys test calls the filter directly.
        QApplication::sendEvent(A::nameEdit(*f.panel), &tab);
        const QList<Request> got = f.take(Action::SelectRelativeItem);
        QCOMPARE(got.size(), 1);
        // Tab sends 2, where the Down key sends 1.
        QCOMPARE(got[0].arguments, QVariantList{2});
        QCOMPARE(got[0].source, QStringLiteral("Shortcut"));
        // The focus moves on to the list. On a platform where no window becomes active there is no
        // focus to check, and the last condition accepts that.
        QVERIFY(A::list(*f.panel)->hasFocus() || QApplication::focusWidget() == A::list(*f.panel)
                || !QApplication::focusWindow());
    }

    void arrowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("widget");  // 0 spin box, 1 plain text edit, 2 name field
        QTest::addColumn<int>("step");    // 0: not filtered
        QTest::newRow("up in spin box") << int(Qt::Key_Up) << 0 << 0 << -1;
        QTest::newRow("down in name") << int(Qt::Key_Down) << 0 << 2 << 1;
        // Arrow keys on the keypad carry an extra modifier, which must not count as a held key the
        // way Ctrl does.
        QTest::newRow("keypad down") << int(Qt::Key_Down) << int(Qt::KeypadModifier) << 2 << 1;
        QTest::newRow("ctrl up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << 0 << 0;
        // In a plain text edit Shift+Tab is left to the widget, while the same key in the name
        // field is taken and sends -2.
        QTest::newRow("shift tab in plain text") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 1 << 0;
        QTest::newRow("shift tab in name") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 2 << -2;
        QTest::newRow("ctrl tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 2 << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << 2 << 0;
    }

    void arrowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, widget);
        QFETCH(int, step);
        Fixture f;
        auto* spin = new QSpinBox(&f.window);
        auto* text = new QPlainTextEdit(&f.window);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWidget* target = widget == 0 ? static_cast<QWidget*>(spin) : widget == 1 ? static_cast<QWidget*>(text) : A::nameEdit(*f.panel);
        f.requests.clear();
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // The return value tells whether the event stops here. A filtered key must be consumed and
        // yield exactly one request, or the focused widget would act on it too; any other key must
        // do neither.
        const bool consumedByFilter = f.panel->eventFilter(target, &press);
        const QList<Request> got = f.take(Action::SelectRelativeItem);
        if (step == 0) {
            QVERIFY(!consumedByFilter);
            QVERIFY(got.isEmpty());
        } else {
            QVERIFY(consumedByFilter);
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].arguments, QVariantList{step});
        }
    }

    void shortcutOverrideOfArrowsIsTaken()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Qt sends this event before the key press to ask whether a widget wants the key instead
        // of a shortcut. The filter claims it but must not act yet, otherwise a single press would
        // select twice.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(f.panel->eventFilter(A::nameEdit(*f.panel), &override));
        QVERIFY(f.take(Action::SelectRelativeItem).isEmpty());
    }

    void keysUnderModalDialogOrPopupPass()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        {
            // The block closes the dialog before the popup part begins, so each part tests one
            // condition alone. The target is the name field in both, where a plain Down is
            // normally taken.
            QDialog dialog(&f.window);
            dialog.setModal(true);
            dialog.show();
            QVERIFY(QApplication::activeModalWidget());
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QVERIFY(!f.panel->eventFilter(A::nameEdit(*f.panel), &down));
        }
        {
            QMenu popup(&f.window);
            popup.addAction(QStringLiteral("x"));
            popup.popup(QPoint(10, 10));
            QTRY_VERIFY(QApplication::activePopupWidget());
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QVERIFY(!f.panel->eventFilter(A::nameEdit(*f.panel), &down));
            popup.close();
        }
        // Another window's widgets are not the panel's.
        QWidget other;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!f.panel->eventFilter(&other, &down));
        // One look at the record covers the dialog, the popup and the foreign window, as nothing
        // was taken in between.
        QVERIFY(f.take(Action::SelectRelativeItem).isEmpty());
    }

    void operatorSelectionRequestsSelectItem()
    {
        Fixture f;
        int changes = 0;
        QObject::connect(f.panel, &PlaylistPanel::selectionChanged, &f.owner, [&changes] { ++changes; });
        QSignalSpy edits(f.panel, &PlaylistPanel::editRequested);
        f.select(3);
        const QList<Request> got = f.take(Action::SelectItem);
        QCOMPARE(got.size(), 1);
        // The variant must hold exactly the type that the SelectItem binding declares, not merely
        // a number that converts to it.
        QCOMPARE(got[0].arguments.at(0).metaType(), QMetaType::fromType<qulonglong>());
        QCOMPARE(got[0].arguments.at(0).toULongLong(), qulonglong(3));
        QCOMPARE(changes, 1);
        QCOMPARE(edits.count(), 0);  // mode 0: a double click loads, a selection does not
        emit A::list(*f.panel)->itemDoubleClicked(A::item(*f.panel, 3));
        QCOMPARE(edits.count(), 1);
        // Only a double click on the current item asks for editing. Item 3 is still current, so
        // the count stays at 1.
        emit A::list(*f.panel)->itemDoubleClicked(A::item(*f.panel, 4));  // not the current item
        QCOMPARE(edits.count(), 1);
    }

    void selectToEditInModeOne()
    {
        Fixture f;
        f.panel->setEditActivationMode(1);
        QSignalSpy edits(f.panel, &PlaylistPanel::editRequested);
        f.select(2);
        QCOMPARE(edits.count(), 1);
        // The id stays pending after the request, because nothing in this fixture completes the
        // edit.
        QCOMPARE(A::pendingEdit(*f.panel), quint64(2));
        // A click on the clip that is already selected and pending: nothing more.
        emit A::list(*f.panel)->itemClicked(A::item(*f.panel, 2));
        QCOMPARE(edits.count(), 1);
        // An analysing clip only becomes pending.
        PlaylistModelTestAccess::setAnalysisState(*f.model, 4, ItemAnalysisState{1, 10});
        f.select(4);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(A::pendingEdit(*f.panel), quint64(4));
        // A Ctrl+press on a tile selects only.
        A::list(*f.panel)->setProperty("tileSelectOnlyGesture", true);
        f.select(5);
        QCOMPARE(edits.count(), 1);
    }

    void plusTabRequestsCreatePlaylistOnly()
    {
        Fixture f;
        PlaylistTabBar* tabs = A::tabs(*f.panel);
        f.requests.clear();
        // The recording binding creates no playlist, so the bar keeps its four tabs and index 1
        // below still means playlist 2.
        tabs->setCurrentIndex(tabs->count() - 1);
        QCOMPARE(f.take(Action::CreatePlaylist).size(), 1);
        f.requests.clear();
        tabs->setCurrentIndex(1);
        const QList<Request> got = f.take(Action::ActivatePlaylist);
        QCOMPARE(got.size(), 1);
        // The argument is the playlist number from the tab data, not the index: index 1 gives 2.
        QCOMPARE(got[0].arguments, QVariantList{2});
        QCOMPARE(got[0].arguments.at(0).metaType(), QMetaType::fromType<int>());
    }

    void onAirButtonInToggleMode()
    {
        Fixture f;
        QSignalSpy on(f.panel, &PlaylistPanel::onAirRequested);
        QSignalSpy off(f.panel, &PlaylistPanel::offAirRequested);
        auto* button = f.panel->findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"));
        // Without a selection there is nothing to put on air, so the button starts disabled and
        // selecting a clip enables it.
        QVERIFY(!button->isEnabled());
        f.select(1);
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(on.count(), 1);
        f.panel->setOnAirToggleMode(true);
        f.model->setOnAirItem(1);
        // This removes the highlight but leaves the current item in place. In toggle mode, with a
        // clip on air, the button must stay usable, and its click must ask for off air instead of
        // on air.
        A::list(*f.panel)->clearSelection();
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(off.count(), 1);
    }

    // In the controller skin the CROSSFADE box shows its widest value, "60.0 s" (a fixed 41
    // showed "1.0 :"). Near the end: the skin stays on the application.
    void crossfadeBoxShowsItsWidestValue_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.5") << 1.5;
    }

    void crossfadeBoxShowsItsWidestValue()
    {
        QFETCH(double, scale);
        setUiScale(scale);
        QString error;
        // The skin goes on the application and cleanup resets only the scale, so it affects each
        // test that runs later. Qt Test runs the slots in the order of declaration, which is why
        // size checks belong above this one.
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto* spin = f.panel->findChild<QDoubleSpinBox*>(QStringLiteral("playlistCrossfadeDurationSpinBox"));
        QVERIFY(spin);
        // The helper returns an empty string when the text fits; otherwise its result serves as
        // the failure message.
        const QString cut = plovis::test::clippedSpinBoxText(spin);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void screenshot()
    {
        // The picture is made only on request, so an ordinary run writes no files.
        if (!qEnvironmentVariableIsSet("PLAYLIST_ARTIFACT_DIR"))
            QSKIP("no artifact folder");
        Fixture f;
        for (quint64 id = 1; id <= 5; ++id)
            f.model->setItemDisplayName(id, QStringLiteral("Demo clip %1").arg(id));
        // Only here does the window get a layout, so that the panel fills it. The other tests
        // leave the panel at its own size.
        auto* layout = new QVBoxLayout(&f.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(f.panel);
        f.window.resize(760, 900);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.select(2);
        f.model->setOnAirItem(1);
        // Runs the event loop for a moment, so the selection and the on-air mark are processed
        // before the picture is taken.
        QTest::qWait(50);
        const QString dir = qEnvironmentVariable("PLAYLIST_ARTIFACT_DIR");
        QDir().mkpath(dir);
        QVERIFY(f.panel->grab().save(dir + QStringLiteral("/playlistpanel.png")));
    }

private:
    // The application keeps only a pointer to the translator, so it is a member that lives through
    // all tests and not a local of initTestCase.
    QTranslator translator;
};

// Creates the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPlaylistPanel)
#include "tst_playlistpanel.moc"
