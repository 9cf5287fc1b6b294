// The playlist panel's multi-row output mode on a real model: the switch, the hit test of cells
// and chips, the viewport's mouse, menu and tool-tip events and the end-mode menu; under
// xvfb-run also the chips clicked with real X input (XTest).

#include "app/widgets/uimetrics.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/multirowcell.h"
#include "playlistview/widgets/multirowheader.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanel.h"
#include "support/playlisttestdata.h"
#include "support/xtestinput.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QWindow>


using Action = ControllerOperations::Action;
using namespace playlist_view;

class PlaylistPanelTestAccess
{
public:
    static PlaylistListWidget* list(PlaylistPanel& p) { return p.list; }
    static QListWidgetItem* item(PlaylistPanel& p, quint64 id) { return p.listItemsById.value(id); }
    static QWidget* header(PlaylistPanel& p) { return p.multiRowHeader; }
    static QToolButton* listButton(PlaylistPanel& p) { return p.listViewButton; }
    static QToolButton* tileButton(PlaylistPanel& p) { return p.tileViewButton; }
    static void setTileView(PlaylistPanel& p, bool tile) { p.setTileView(tile); }
    static MultiRowHit hitTest(PlaylistPanel& p, QPoint point) { return p.multiRowInput->hitTest(point); }
    static QString toolTip(PlaylistPanel& p, const MultiRowHit& hit) { return p.multiRowInput->toolTip(hit); }
};
using A = PlaylistPanelTestAccess;

namespace {

struct Fixture {
    Fixture()
        : model(plovis::test::newModelWithPlaylists({plovis::test::testHeader(1)}, 1))
    {
        plovis::test::appendTestClips(*model, 1, 1, 5);
        QObject::connect(&operations, &ControllerOperations::operationAboutToExecute, &owner,
                         [this](Action action, const QVariantList& arguments, const QString&) {
                             requests.append({action, arguments});
                         });
        window.resize(900, 900);
        panel = new PlaylistPanel(model.get(), &window, false, nullptr, false, &operations);
        panel->resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        panel->setMultiRowMode(true, {});
        QCoreApplication::processEvents();
    }

    PlaylistListWidget* list() { return A::list(*panel); }
    QWidget* viewport() { return list()->viewport(); }
    MultiRowCellLayout layout(quint64 id)
    {
        return multiRowCellLayout(list()->visualItemRect(A::item(*panel, id)).adjusted(0, 0, 0, -1));
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(p), QPointF(viewport()->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }

    // Press, release, double click, release: what a double click delivers to the viewport.
    void doubleClick(QPoint p)
    {
        mouse(QEvent::MouseButtonPress, p);
        mouse(QEvent::MouseButtonRelease, p);
        mouse(QEvent::MouseButtonDblClick, p);
        mouse(QEvent::MouseButtonRelease, p);
    }

    QList<QVariantList> take(Action action)
    {
        QList<QVariantList> found;
        for (const auto& [a, arguments] : std::as_const(requests))
            if (a == action)
                found.append(arguments);
        requests.clear();
        return found;
    }

    QObject owner;
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    QWidget window;
    PlaylistPanel* panel = nullptr;
    QList<std::pair<Action, QVariantList>> requests;
};

// Every other extra cell assigned and the header captions the main controller gives.
void showSampleCells(Fixture& f)
{
    setMultiRowCellProvider([](quint64 id, int output) {
        plovis::MultiRowCell cell;
        cell.assigned = (id + quint64(output)) % 2 == 0;
        return cell;
    });
    f.panel->setMultiRowMode(true, [](int column) {
        return column == 0 ? QStringLiteral("Display 1") : QStringLiteral("OFF");
    });
}

// Closes whatever popup opens while the returned timer lives, after handing it to inspect.
std::unique_ptr<QTimer> closePopups(std::function<void(QMenu*)> inspect)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [inspect] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        inspect(menu);
        menu->close();
    });
    timer->start();
    return timer;
}

struct MenuEntry {
    QString text;
    bool checked;
    bool enabled;
};

QList<MenuEntry> entries(QMenu* menu)
{
    QList<MenuEntry> found;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            found.append({action->text(), action->isChecked(), action->isEnabled()});
    return found;
}

// Records the mouse button events that reach the top-level QWindow (what the platform plugin
// delivered) and the viewport (what the widgets see), before the panel's own filter can
// consume them: application filters run newest first.
class ButtonEventLog : public QObject
{
public:
    ButtonEventLog(QObject* window, QObject* viewport)
        : window(window)
        , viewport(viewport)
    {
        qApp->installEventFilter(this);
    }
    ~ButtonEventLog() override { qApp->removeEventFilter(this); }

    QList<QEvent::Type> windowTypes;
    QList<QEvent::Type> types;

    void clear()
    {
        windowTypes.clear();
        types.clear();
    }
    int count(QEvent::Type type) const { return int(types.count(type)); }
    static QString text(const QList<QEvent::Type>& types)
    {
        static const QHash<QEvent::Type, QString> names = {{QEvent::MouseButtonPress, QStringLiteral("press")},
                                                           {QEvent::MouseButtonRelease, QStringLiteral("release")},
                                                           {QEvent::MouseButtonDblClick, QStringLiteral("dblclick")}};
        QStringList parts;
        for (QEvent::Type type : types)
            parts.append(names.value(type));
        return parts.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return false;
        if (watched == window)
            windowTypes.append(type);
        else if (watched == viewport)
            types.append(type);
        return false;
    }

private:
    QObject* window;
    QObject* viewport;
};

// Puts the real pointer on a viewport point and clicks there; returns once the last release has
// been delivered (the double click, when there is one, comes before it).
bool realClick(plovis::test::XTestInput& input, QWidget* viewport, ButtonEventLog& log, QPoint point, int clicks)
{
    // A press soon after an earlier test's last one could pair with it.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    const QPoint global = viewport->mapToGlobal(point);
    if (!input.move(global) || !QTest::qWaitFor([&] { return QCursor::pos() == global; }, 10000))
        return false;
    QCoreApplication::processEvents();
    log.clear();
    if (!(clicks == 2 ? input.doubleClick(global) : input.click(global)))
        return false;
    if (!QTest::qWaitFor([&] { return log.count(QEvent::MouseButtonRelease) >= clicks; }, 10000))
        return false;
    QTest::qWait(50);
    qInfo().noquote() << "window received:" << ButtonEventLog::text(log.windowTypes)
                      << "| viewport received:" << ButtonEventLog::text(log.types);
    return true;
}

} // namespace

class TestPlaylistPanelMultiRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    void init() { setUiScale(1.0); }
    void cleanup()
    {
        setMultiRowCellProvider({});
        setUiScale(1.0);
    }

    void switchingRestoresTiles()
    {
        Fixture f;
        f.panel->setMultiRowMode(false, {});
        A::setTileView(*f.panel, true);
        f.panel->setMultiRowMode(true, {});
        QCOMPARE(f.list()->viewMode(), QListView::ListMode);
        QVERIFY(f.list()->property("multiRowMode").toBool());
        QVERIFY(A::listButton(*f.panel)->isHidden());
        QVERIFY(A::tileButton(*f.panel)->isHidden());
        QVERIFY(!A::header(*f.panel)->isHidden());
        QCOMPARE(f.list()->spacing(), uiScaled(4));

        f.panel->setMultiRowMode(false, {});
        QCOMPARE(f.list()->viewMode(), QListView::IconMode);
        QVERIFY(!f.list()->property("multiRowMode").toBool());
        QVERIFY(!A::listButton(*f.panel)->isHidden());
        QVERIFY(A::header(*f.panel)->isHidden());

        // The remembered look is taken again at each switch-on.
        A::setTileView(*f.panel, false);
        f.panel->setMultiRowMode(true, {});
        f.panel->setMultiRowMode(false, {});
        QCOMPARE(f.list()->viewMode(), QListView::ListMode);
        QCOMPARE(f.list()->spacing(), uiScaled(3));
    }

    void hitTest_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        QTest::newRow("OUT 1 centre") << "cell0" << 0 << int(MultiRowHitKind::Cell);
        QTest::newRow("OUT 2 centre") << "cell1" << 1 << int(MultiRowHitKind::Cell);
        QTest::newRow("OUT 3 centre") << "cell2" << 2 << int(MultiRowHitKind::Cell);
        QTest::newRow("OUT 2 top-left edge") << "cell1edge" << 1 << int(MultiRowHitKind::Cell);
        QTest::newRow("OUT 3 bottom-right edge") << "cell2edge" << 2 << int(MultiRowHitKind::Cell);
        QTest::newRow("start chip") << "start" << -1 << int(MultiRowHitKind::StartChip);
        QTest::newRow("end chip") << "end" << -1 << int(MultiRowHitKind::EndChip);
        QTest::newRow("number badge") << "number" << -1 << int(MultiRowHitKind::None);
    }

    void hitTest()
    {
        QFETCH(QString, where);
        QFETCH(int, column);
        QFETCH(int, kind);
        Fixture f;
        const MultiRowCellLayout l = f.layout(2);
        const QHash<QString, QPoint> points{
            {"cell0", l.cellRects[0].center()},          {"cell1", l.cellRects[1].center()},
            {"cell2", l.cellRects[2].center()},          {"cell1edge", l.cellRects[1].topLeft()},
            {"cell2edge", l.cellRects[2].bottomRight()}, {"start", l.startChipRect.center()},
            {"end", l.endChipRect.center()},             {"number", l.numberRect.center()},
        };
        // The strip's parts do not overlap, so the table's points are unambiguous.
        const MultiRowHit hit = A::hitTest(*f.panel, points.value(where));
        QCOMPARE(hit.itemId, quint64(2));
        QCOMPARE(hit.column, column);
        QCOMPARE(int(hit.kind), kind);
    }

    void hitBelowTheRowsIsNothing()
    {
        Fixture f;
        f.window.resize(900, 2400);
        f.panel->resize(900, 2400);
        QCoreApplication::processEvents();
        const QRect last = f.list()->visualItemRect(A::item(*f.panel, 5));
        QVERIFY(last.bottom() + 20 < f.viewport()->height());
        const MultiRowHit hit = A::hitTest(*f.panel, QPoint(last.center().x(), last.bottom() + 20));
        QCOMPARE(hit.itemId, quint64(0));
        QCOMPARE(int(hit.kind), int(MultiRowHitKind::None));
    }

    void analysingRowChipsCannotBeHit()
    {
        Fixture f;
        A::item(*f.panel, 3)->setData(AnalyzingRole, true);
        const MultiRowCellLayout l = f.layout(3);
        QCOMPARE(int(A::hitTest(*f.panel, l.startChipRect.center()).kind), int(MultiRowHitKind::None));
        QCOMPARE(int(A::hitTest(*f.panel, l.endChipRect.center()).kind), int(MultiRowHitKind::None));
        QCOMPARE(int(A::hitTest(*f.panel, l.cellRects[1].center()).kind), int(MultiRowHitKind::Cell));
        // A press there selects the row and requests nothing.
        f.mouse(QEvent::MouseButtonPress, l.startChipRect.center());
        f.mouse(QEvent::MouseButtonRelease, l.startChipRect.center());
        QCOMPARE(f.list()->currentItem(), A::item(*f.panel, 3));
        QVERIFY(f.take(Action::SetItemStartMode).isEmpty());
    }

    void doubleClickOnOut1ReachesTheList()
    {
        Fixture f;
        QSignalSpy listDouble(f.list(), &QListWidget::itemDoubleClicked);
        QSignalSpy cellEdit(f.panel, &PlaylistPanel::cellEditRequested);
        f.doubleClick(f.layout(2).cellRects[0].center());
        QCOMPARE(listDouble.count(), 1);
        QCOMPARE(cellEdit.count(), 0);
        QCOMPARE(f.list()->currentItem(), A::item(*f.panel, 2));
    }

    void doubleClickOnExtraCellsRequestsEdit_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("OUT 2") << 1;
        QTest::newRow("OUT 3") << 2;
    }

    void doubleClickOnExtraCellsRequestsEdit()
    {
        QFETCH(int, column);
        Fixture f;
        QSignalSpy listDouble(f.list(), &QListWidget::itemDoubleClicked);
        QSignalSpy cellEdit(f.panel, &PlaylistPanel::cellEditRequested);
        f.doubleClick(f.layout(4).cellRects[column].center());
        QCOMPARE(cellEdit.count(), 1);
        QCOMPARE(cellEdit.at(0).at(0).toULongLong(), quint64(4));
        QCOMPARE(cellEdit.at(0).at(1).toInt(), column);
        QCOMPARE(listDouble.count(), 0);
    }

    void contextMenuOnCells()
    {
        Fixture f;
        QSignalSpy cellMenu(f.panel, &PlaylistPanel::cellContextMenuRequested);
        const QPoint out2 = f.layout(2).cellRects[1].center();
        // The menu key falls through to the list, which may open the clip's own menu.
        const auto closer = closePopups([](QMenu*) {});
        QContextMenuEvent key(QContextMenuEvent::Keyboard, out2, f.viewport()->mapToGlobal(out2));
        QApplication::sendEvent(f.viewport(), &key);
        QCOMPARE(cellMenu.count(), 0);

        QContextMenuEvent click(QContextMenuEvent::Mouse, out2, QPoint(1234, 567));
        QApplication::sendEvent(f.viewport(), &click);
        QCOMPARE(cellMenu.count(), 1);
        QCOMPARE(cellMenu.at(0).at(0).toULongLong(), quint64(2));
        QCOMPARE(cellMenu.at(0).at(1).toInt(), 1);
        QCOMPARE(cellMenu.at(0).at(2).toPoint(), QPoint(1234, 567));
    }

    // The input object on its own over the panel's list, without a model: the chips are taken
    // and ask nothing, tooltips are empty, and the OUT cells still leave through its callbacks.
    void inputWithoutModelAsksNothing()
    {
        Fixture f;
        QList<QPair<quint64, int>> edits;
        QList<QPair<quint64, int>> menus;
        PlaylistPanelMultiRow input(f.panel, f.list(), nullptr, &f.operations,
                                    PlaylistPanelMultiRow::Signals{
                                        [&](quint64 id, int column) { edits.append({id, column}); },
                                        [&](quint64 id, int column, QPoint) { menus.append({id, column}); }});
        const MultiRowCellLayout l = f.layout(2);
        const MultiRowHit start = input.hitTest(l.startChipRect.center());
        QCOMPARE(int(start.kind), int(MultiRowHitKind::StartChip));
        QVERIFY(input.toolTip(start).isEmpty());
        const qsizetype before = f.requests.size();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(l.startChipRect.center()),
                          QPointF(f.viewport()->mapToGlobal(l.startChipRect.center())), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QVERIFY(input.handleViewportEvent(&press));
        QCOMPARE(f.requests.size(), before);

        const QPoint out3 = l.cellRects[2].center();
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(out3), QPointF(f.viewport()->mapToGlobal(out3)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(input.handleViewportEvent(&twice));
        QContextMenuEvent click(QContextMenuEvent::Mouse, out3, QPoint(10, 10));
        QVERIFY(input.handleViewportEvent(&click));
        QCOMPARE(edits, (QList<QPair<quint64, int>>{{2, 2}}));
        QCOMPARE(menus, (QList<QPair<quint64, int>>{{2, 2}}));
        // OUT 1 goes to the list.
        QContextMenuEvent out1(QContextMenuEvent::Mouse, l.cellRects[0].center(), QPoint(10, 10));
        QVERIFY(!input.handleViewportEvent(&out1));
    }

    void startChipTogglesOnPressAndAgainOnDoubleClick()
    {
        Fixture f;
        const PlaylistStartMode before = f.model->item(1)->settings.startMode;
        const PlaylistStartMode other = before == PlaylistStartMode::Play ? PlaylistStartMode::Pause : PlaylistStartMode::Play;
        const QPoint chip = f.layout(1).startChipRect.center();
        f.mouse(QEvent::MouseButtonPress, chip);
        QCOMPARE(f.model->item(1)->settings.startMode, other);
        f.mouse(QEvent::MouseButtonRelease, chip);
        f.mouse(QEvent::MouseButtonDblClick, chip);
        f.mouse(QEvent::MouseButtonRelease, chip);
        QCOMPARE(f.model->item(1)->settings.startMode, before);
        const QList<QVariantList> requests = f.take(Action::SetItemStartMode);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).at(0).metaType(), QMetaType::fromType<qulonglong>());
        QCOMPARE(requests.at(0).at(1).value<PlaylistStartMode>(), other);
        QCOMPARE(requests.at(1).at(1).value<PlaylistStartMode>(), before);
        // A right press is not the chip's.
        f.mouse(QEvent::MouseButtonPress, chip, Qt::RightButton);
        QVERIFY(f.take(Action::SetItemStartMode).isEmpty());
    }

    void endMenuOfLockedClipIsDisabled()
    {
        Fixture f;
        f.model->setItemSettingsLocked(2, true);
        QList<MenuEntry> seen;
        QString name;
        const auto closer = closePopups([&](QMenu* menu) {
            seen = entries(menu);
            name = menu->objectName();
        });
        f.mouse(QEvent::MouseButtonPress, f.layout(2).endChipRect.center());
        QCOMPARE(name, QStringLiteral("playlistMultiRowEndModeMenu"));
        QCOMPARE(seen.size(), 4);
        const QStringList texts{"Stop", "Pause", "Repeat", "Next"};
        const int current = int(f.model->item(2)->settings.endMode);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(seen.at(i).text, texts.at(i));
            QVERIFY(!seen.at(i).enabled);
            QCOMPARE(seen.at(i).checked, i == current);
        }
        QVERIFY(!f.panel->findChild<QMenu*>(QStringLiteral("playlistMultiRowEndModeMenu")));
    }

    void endMenuOfGotoClipShowsGoto()
    {
        Fixture f;
        PlaylistItemSettings settings = f.model->item(3)->settings;
        settings.endMode = PlaylistEndMode::Goto;
        QVERIFY(f.model->setItemSettings(3, settings));
        QList<MenuEntry> seen;
        const auto closer = closePopups([&](QMenu* menu) {
            seen = entries(menu);
            // Picking an entry requests that end mode.
            menu->actions().at(2)->trigger();
        });
        f.mouse(QEvent::MouseButtonPress, f.layout(3).endChipRect.center());
        QCOMPARE(seen.size(), 5);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!seen.at(i).checked);
            QVERIFY(seen.at(i).enabled);
        }
        QCOMPARE(seen.at(4).text, QStringLiteral("GOTO"));
        QVERIFY(seen.at(4).checked);
        QVERIFY(!seen.at(4).enabled);
        const QList<QVariantList> requests = f.take(Action::SetItemEndMode);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(1).value<PlaylistEndMode>(), PlaylistEndMode::Repeat);
        QCOMPARE(f.model->item(3)->settings.endMode, PlaylistEndMode::Repeat);
    }

    void doubleClickOnEndChipOpensNoMenu()
    {
        Fixture f;
        bool opened = false;
        const auto closer = closePopups([&](QMenu*) { opened = true; });
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(f.layout(1).endChipRect.center()), QPointF(),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.viewport(), &event);
        QTest::qWait(50);
        QVERIFY(!opened);
    }

    void toolTips()
    {
        Fixture f;
        const QPoint out2 = f.layout(2).cellRects[1].center();
        QHelpEvent help(QEvent::ToolTip, out2, f.viewport()->mapToGlobal(out2));
        QVERIFY(QApplication::sendEvent(f.viewport(), &help));
        QVERIFY(QToolTip::text().startsWith(QStringLiteral("OUT 2: empty (black)")));

        f.window.resize(900, 2400);
        f.panel->resize(900, 2400);
        QCoreApplication::processEvents();
        const QRect last = f.list()->visualItemRect(A::item(*f.panel, 5));
        QVERIFY(last.bottom() + 20 < f.viewport()->height());
        const QPoint below(last.center().x(), last.bottom() + 20);
        QHelpEvent none(QEvent::ToolTip, below, f.viewport()->mapToGlobal(below));
        QVERIFY(QApplication::sendEvent(f.viewport(), &none));
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void toolTipTexts()
    {
        Fixture f;
        QVERIFY(f.model->setItemDisplayName(2, QStringLiteral("<b>Intro</b>")));
        setMultiRowCellProvider([](quint64 id, int output) {
            plovis::MultiRowCell cell;
            cell.assigned = id == 2;
            if (output == 2)
                cell.soloLabel = QStringLiteral("<i>solo</i>");
            return cell;
        });
        const auto tip = [&](MultiRowHitKind kind, int column) {
            return A::toolTip(*f.panel, MultiRowHit{2, column, kind});
        };
        // Names from documents stay literal text.
        const auto shown = [](const QString& html) {
            QTextDocument document;
            document.setHtml(html);
            return document.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
        };
        QCOMPARE(shown(tip(MultiRowHitKind::Cell, 0)), QStringLiteral("OUT 1 \u00B7 2\n<b>Intro</b>"));
        QCOMPARE(shown(tip(MultiRowHitKind::Cell, 1)),
                 QStringLiteral("OUT 2 \u00B7 2\nDouble-click: EDIT\nRight-click: details, SOLO, replace"));
        QCOMPARE(shown(tip(MultiRowHitKind::Cell, 2)), QStringLiteral("OUT 3 \u00B7 2\n<i>solo</i>"));
        QVERIFY(tip(MultiRowHitKind::StartChip, -1).startsWith(QStringLiteral("START MODE: ")));
        QVERIFY(tip(MultiRowHitKind::EndChip, -1).startsWith(QStringLiteral("END MODE: ")));
        QVERIFY(tip(MultiRowHitKind::None, -1).isEmpty());
        QVERIFY(A::toolTip(*f.panel, MultiRowHit{99, 0, MultiRowHitKind::Cell}).isEmpty());
    }

    void eventsPassThroughWhenOff()
    {
        Fixture f;
        f.panel->setMultiRowMode(false, {});
        QSignalSpy cellEdit(f.panel, &PlaylistPanel::cellEditRequested);
        f.doubleClick(QPoint(f.viewport()->width() / 2, f.list()->visualItemRect(A::item(*f.panel, 1)).center().y()));
        QCOMPARE(cellEdit.count(), 0);
    }

    void screenshot()
    {
        Fixture f;
        showSampleCells(f);
        f.list()->setCurrentItem(A::item(*f.panel, 2));
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("PLAYLIST_ARTIFACT_DIR", QDir::tempPath());
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(f.panel->grab().save(dir + QStringLiteral("/playlist_multirow.png")));
    }

    // The real-input tests run under xvfb-run only (they skip elsewhere): XTest clicks on a real
    // X server. The server sends two presses for a double click; Qt 6.4 turns the second into
    // the double click, so the viewport sees press, release, double click, release, as the
    // hand-made sequences above do.
    void realStartChipClicks_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("toggles");
        QTest::newRow("click") << 1 << 1;
        QTest::newRow("double click") << 2 << 2;
    }

    void realStartChipClicks()
    {
        QFETCH(int, clicks);
        QFETCH(int, toggles);
        plovis::test::XTestInput input;
        if (!input.available())
            QSKIP(qPrintable(input.unavailableReason()));
        Fixture f;
        ButtonEventLog log(f.window.windowHandle(), f.viewport());
        const PlaylistStartMode before = f.model->item(1)->settings.startMode;
        QVERIFY(realClick(input, f.viewport(), log, f.layout(1).startChipRect.center(), clicks));
        // Two quick clicks must have made a double click, or this would count two single ones.
        QCOMPARE(log.count(QEvent::MouseButtonDblClick), clicks - 1);
        QCOMPARE(f.take(Action::SetItemStartMode).size(), toggles);
        QCOMPARE(f.model->item(1)->settings.startMode != before, toggles % 2 == 1);
    }

    void realDoubleClickOnOut2AsksForEditOnce()
    {
        plovis::test::XTestInput input;
        if (!input.available())
            QSKIP(qPrintable(input.unavailableReason()));
        Fixture f;
        ButtonEventLog log(f.window.windowHandle(), f.viewport());
        QSignalSpy edit(f.panel, &PlaylistPanel::cellEditRequested);
        QVERIFY(realClick(input, f.viewport(), log, f.layout(2).cellRects[1].center(), 2));
        QCOMPARE(edit.count(), 1);
        QCOMPARE(edit.at(0).at(0).toULongLong(), quint64(2));
        QCOMPARE(edit.at(0).at(1).toInt(), 1);
        QVERIFY(f.take(Action::SetItemStartMode).isEmpty());
    }

    // The real window as the X server holds it, after a double click on the first START chip.
    void realScreenshot()
    {
        plovis::test::XTestInput input;
        if (!input.available())
            QSKIP(qPrintable(input.unavailableReason()));
        Fixture f;
        showSampleCells(f);
        ButtonEventLog log(f.window.windowHandle(), f.viewport());
        QVERIFY(realClick(input, f.viewport(), log, f.layout(1).startChipRect.center(), 2));
        f.viewport()->update();
        QTest::qWait(100);
        const QPixmap shot = f.window.windowHandle()->screen()->grabWindow(f.window.winId());
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("PLAYLIST_ARTIFACT_DIR", QDir::tempPath());
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(shot.save(dir + QStringLiteral("/playlist_multirow_xcb.png")));
    }

private:
    QTranslator translator;
};

QTEST_MAIN(TestPlaylistPanelMultiRow)
#include "tst_playlistpanelmultirow.moc"
