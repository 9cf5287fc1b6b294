// The playlist list and tab bar: drop gaps, the clip drag format, drops, the ON AIR and tile
// gestures, hover switches and tab drags. Drag events go straight to the viewport and the tab
// bar; the drag itself is captured behind the list's drag seam.

#include "playlistview/widgets/playlistlistwidget.h"

#include "media/playlistitemmime.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "playlistview/widgets/playlistviewcallbacks.h"
#include "support/countingurldata.h"
#include "support/testmain.h"

#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Sends mouse, context menu and drag events to PlaylistListWidget and PlaylistTabBar, then checks
// which handlers were called and, in places, which pixels were painted. ListFixture shows a list
// whose handlers record their calls in its members, and dropOn delivers an enter event followed by
// a drop. Whether a drag counts as the program's own is decided by a global source lookup, which
// init sets before each test and cleanupTestCase clears again. The subclass here makes startDrag
// public, so a test can start a drag without the mouse.
class TestList : public PlaylistListWidget
{
public:
    using PlaylistListWidget::startDrag;
};

// Row r holds clip 100 + r, so an id in a failed check cannot be confused with a row or a gap
// number.
struct ListFixture {
    explicit ListFixture(bool tiles = false, int count = 5)
    {
        list.setViewMode(tiles ? QListView::IconMode : QListView::ListMode);
        if (tiles) {
            list.setGridSize(QSize(100, 80));
            list.setResizeMode(QListView::Adjust);
            list.setMovement(QListView::Static);
        }
        list.setSelectionMode(QAbstractItemView::SingleSelection);
        // Has to come after setMovement: with QListView::Static that call switches dragging and
        // dropping off, so both are switched on again from here.
        list.setDragEnabled(true);
        list.setAcceptDrops(true);
        list.setDragDropMode(QAbstractItemView::DragDrop);
        list.setDefaultDropAction(Qt::MoveAction);
        list.setDropIndicatorShown(false);
        // The tests count on this size. At a width of 350, three tiles of 100 fit side by side, so
        // tile 3 starts the second row. In the list layout five rows of 40 take up 200 of the 300
        // pixels, which leaves blank space below the last clip.
        list.resize(350, 300);
        for (int i = 0; i < count; ++i) {
            auto* item = new QListWidgetItem(QStringLiteral("clip %1").arg(i + 1), &list);
            item->setData(playlist_view::ItemIdRole, QVariant::fromValue<qulonglong>(100 + i));
            item->setSizeHint(tiles ? QSize(100, 80) : QSize(200, 40));
        }
        // Copies the formats and the payload while the QDrag is at hand, because the tests look at
        // them after startDrag has returned.
        list.setDragExecutor([this](QDrag* drag, Qt::DropActions, Qt::DropAction defaultAction) {
            dragFormats = drag->mimeData()->formats();
            dragPayload = drag->mimeData()->data(QString::fromLatin1(kPlaylistItemMimeType));
            dragDefault = defaultAction;
            ++drags;
        });
        list.itemDropHandler = [this](quint64 id, int gap, bool copy) { drops.append({id, gap, copy}); };
        list.filesDroppedHandler = [this](const QStringList& files) { droppedFiles = files; };
        list.tileActivateHandler = [this](quint64 id) { activated.append(id); };
        list.contextMenuHandler = [this](quint64 id, const QPoint&) { menus.append(id); };
        list.show();
        // Item positions and grabbed pixels are used right after construction, so the window has
        // to be up before the tests go on.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }

    // The point is in viewport coordinates, as visualItemRect gives them, so events built from it
    // must go to the viewport and not to the list.
    QPoint centreOf(int row) const { return list.visualItemRect(list.item(row)).center(); }

    struct Drop {
        quint64 id;
        // Counts the places between clips: 0 is before the first clip, and the number of clips is
        // the place after the last.
        int gap;
        bool copy;
    };

    TestList list;
    QStringList dragFormats;
    QByteArray dragPayload;
    Qt::DropAction dragDefault = Qt::IgnoreAction;
    int drags = 0;
    QList<Drop> drops;
    QStringList droppedFiles;
    QList<quint64> activated;
    QList<quint64> menus;
};

// Stores the bytes as they are, without checking them, so that tests can also pass payloads that
// are not a clip id.
std::unique_ptr<QMimeData> clipData(const QByteArray& payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kPlaylistItemMimeType), payload);
    return data;
}

// Sends enter, move and drop; answers whether the drop was accepted.
// Drop events reach only the widget that accepted the enter event, so both are sent.
bool dropOn(QWidget* target, const QPoint& pos, const QMimeData* data, Qt::KeyboardModifiers modifiers = {},
            Qt::DropAction* action = nullptr)
{
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no drop. The caller's action variable then keeps
    // its old value.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &drop);
    // Read after the drop was handled, so it holds the action the widget settled on.
    if (action)
        *action = drop.dropAction();
    return drop.isAccepted();
}

// Shared by all rows and not reset between them. It tells something only after a drop that was
// accepted.
Qt::DropAction lastAction = Qt::IgnoreAction;


} // namespace

class TestPlaylistListWidget : public QObject
{
    Q_OBJECT

private slots:
    // Drags sent by hand have no running drag behind them: name the list as their source unless a
    // test says the drag comes from elsewhere.
    void init()
    {
        // QTest calls init before each test function and each data row, so a test that sets this
        // flag does not affect the next one.
        foreignDrag = false;
        // A null source is what Qt reports for a drag from another program, and an object of this
        // process stands for an own drag. The lambda captures the test object and reads the flag
        // at each call, so tests can change it after init.
        setDropEventSourceLookup([this](const QDropEvent*) -> QObject* { return foreignDrag ? nullptr : qApp; });
    }
    // The lookup set by init points to this test object and is held outside it, so it is cleared
    // once the last test is done.
    void cleanupTestCase() { setDropEventSourceLookup({}); }

    // The number 0 stands for no clip. A payload counts only if it consists of digits and fits in
    // 64 bits: 18446744073709551615 is still read, and one more gives 0 instead of wrapping
    // around.
    void mimeFormat_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<quint64>("id");
        QTest::newRow("42") << QByteArray("42") << quint64(42);
        QTest::newRow("13 digits") << QByteArray("1234567890123") << quint64(1234567890123);
        QTest::newRow("max") << QByteArray("18446744073709551615") << quint64(18446744073709551615ull);
        QTest::newRow("overflow") << QByteArray("18446744073709551616") << quint64(0);
        QTest::newRow("letter") << QByteArray("12a") << quint64(0);
        QTest::newRow("empty") << QByteArray() << quint64(0);
        // Common number parsing accepts a leading plus sign or blank, so this row and the next
        // require a stricter check of the characters.
        QTest::newRow("sign") << QByteArray("+5") << quint64(0);
        QTest::newRow("blank") << QByteArray(" 5") << quint64(0);
        QTest::newRow("zero") << QByteArray("0") << quint64(0);
    }

    void mimeFormat()
    {
        QFETCH(QByteArray, payload);
        QFETCH(quint64, id);
        QCOMPARE(playlistItemIdFromMime(clipData(payload).get()), id);
        // The mime type decides: no data at all gives 0, and so do the same digits offered as
        // plain text.
        QCOMPARE(playlistItemIdFromMime(nullptr), quint64(0));
        QMimeData other;
        other.setText(QString::fromLatin1(payload));
        QCOMPARE(playlistItemIdFromMime(&other), quint64(0));
    }

    // The payload is the decimal id and the drag's only format, so other programs find neither
    // text nor a file address in it.
    void dragCarriesExactlyTheDigits()
    {
        ListFixture f;
        // This id does not fit in 32 bits, so a conversion through a smaller type on the way would
        // change the digits.
        f.list.item(2)->setData(playlist_view::ItemIdRole, QVariant::fromValue<qulonglong>(1234567890123ull));
        f.list.setCurrentRow(2);
        f.list.startDrag(Qt::MoveAction);
        QCOMPARE(f.drags, 1);
        QCOMPARE(f.dragFormats, QStringList{QString::fromLatin1(kPlaylistItemMimeType)});
        QCOMPARE(f.dragPayload, QByteArray("1234567890123"));
        QCOMPARE(f.dragDefault, Qt::MoveAction);
        // No drag for an item without a clip.
        f.list.item(2)->setData(playlist_view::ItemIdRole, QVariant());
        f.list.startDrag(Qt::MoveAction);
        QCOMPARE(f.drags, 1);
    }

    // The half of the row under the pointer decides: the upper half means the gap before the clip,
    // the lower half the gap after it. Five pixels below the centre of row 3 therefore gives 4,
    // and the blank space below the five rows gives 5.
    void gapsInTheListLayout()
    {
        ListFixture f;
        const QRect first = f.list.visualItemRect(f.list.item(0));
        QCOMPARE(f.list.dropGapAt(QPoint(10, first.top() + 2)), 0);
        QCOMPARE(f.list.dropGapAt(QPoint(10, first.bottom() - 2)), 1);
        QCOMPARE(f.list.dropGapAt(f.centreOf(3) + QPoint(0, 5)), 4);
        QCOMPARE(f.list.dropGapAt(QPoint(10, 290)), 5);
    }

    // Tiles are split into a left and a right half instead: left of the centre of tile 1 gives gap
    // 1, right of it gap 2.
    void gapsInTheTileLayout()
    {
        ListFixture f(true);
        const QRect tile = f.list.visualItemRect(f.list.item(1));
        QCOMPARE(f.list.dropGapAt(tile.center() - QPoint(5, 0)), 1);
        QCOMPARE(f.list.dropGapAt(tile.center() + QPoint(5, 0)), 2);
        // The row under the pointer has to be taken into account as well. Tile 3 is the first of
        // the second row, and its left half gives 3, the gap that also ends the first row.
        const QRect nextRow = f.list.visualItemRect(f.list.item(3));
        QVERIFY(nextRow.top() > tile.bottom());
        QCOMPARE(f.list.dropGapAt(nextRow.center() - QPoint(5, 0)), 3);
        QCOMPARE(f.list.dropGapAt(QPoint(340, 290)), 5);
    }

    void markerStaysInsideAndNeedsItems()
    {
        ListFixture f;
        // The list holds five clips, so 99 is brought down to 5, the gap after the last one.
        f.list.setDropMarkerGap(99);
        QCOMPARE(f.list.dropMarkerGap(), 5);
        QCOMPARE(f.list.property("dropMarkerGap").toInt(), 5);
        f.list.setDropMarkerGap(0);
        const QImage image = f.list.viewport()->grab().toImage();
        // The marker circle sits at x 9, y clamped to 8.
        QCOMPARE(image.pixelColor(9, 8), QColor(0x00, 0x96, 0xff));
        f.list.clearDropMarker();
        // The value -1 means that no marker is shown. It cannot be 0, which is the gap before the
        // first clip.
        QCOMPARE(f.list.property("dropMarkerGap").toInt(), -1);
    }

    void internalDrops_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("move") << QByteArray("101") << false << true;
        QTest::newRow("ctrl copies") << QByteArray("101") << true << true;
        QTest::newRow("letter") << QByteArray("10x") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
    }

    void internalDrops()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ctrl);
        QFETCH(bool, accepted);
        ListFixture f;
        const auto data = clipData(payload);
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // Five pixels below the centre of row 1 lies in its lower half, which is why gap 2 is
        // expected.
        QCOMPARE(dropOn(f.list.viewport(), f.centreOf(1) + QPoint(0, 5), data.get(), modifiers, &lastAction), accepted);
        QCOMPARE(f.drops.size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(f.drops.at(0).id, quint64(101));
            QCOMPARE(f.drops.at(0).gap, 2);
            // Ctrl has to show in two places: in the flag given to the handler and in the drop
            // action, which is what the source of a drag learns about the outcome.
            QCOMPARE(f.drops.at(0).copy, ctrl);
            QCOMPARE(lastAction, ctrl ? Qt::CopyAction : Qt::MoveAction);
        }
        // Holds for refused payloads too: no marker may stay behind, whichever way the drag ended.
        QCOMPARE(f.list.dropMarkerGap(), -1);
    }

    // A clip payload from another program or another running instance is no clip of ours.
    void foreignDrags()
    {
        ListFixture f;
        foreignDrag = true;
        const auto clip = clipData("101");
        QVERIFY(!dropOn(f.list.viewport(), f.centreOf(0), clip.get()));
        QVERIFY(f.drops.isEmpty());
        QMimeData files;
        // This data offers a clip payload and files together. As the drag is foreign, the payload
        // is passed over and the files are taken.
        files.setData(QString::fromLatin1(kPlaylistItemMimeType), "101");
        // The web address between the two files is left out, and the files keep their order.
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/media/a.mp4")), QUrl(QStringLiteral("https://example.invalid/x")),
                       QUrl::fromLocalFile(QStringLiteral("/media/b.wav"))});
        QVERIFY(dropOn(f.list.viewport(), f.centreOf(0), &files));
        QCOMPARE(f.droppedFiles, (QStringList{QStringLiteral("/media/a.mp4"), QStringLiteral("/media/b.wav")}));
        QVERIFY(f.drops.isEmpty());
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QVERIFY(!dropOn(f.list.viewport(), f.centreOf(0), &text));
    }

    // Other programs name files of this machine with or without a host; a file of another
    // machine or a path without a folder is no file here.
    void droppedFileUrls_data()
    {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QStringList>("files");
        // The rows write the blank in the file name as %20, as a URL requires. The handler must
        // receive the decoded path.
        const QStringList a{QStringLiteral("/media/a b.mp4")};
        QTest::newRow("no host") << QByteArray("file:///media/a%20b.mp4\r\n") << a;
        QTest::newRow("localhost") << QByteArray("file://localhost/media/a%20b.mp4\r\n") << a;
        QTest::newRow("LOCALHOST") << QByteArray("file://LOCALHOST/media/a%20b.mp4\r\n") << a;
        // The host name goes through toAce because a host with letters outside ASCII has to be in
        // that form in a URL.
        QTest::newRow("this machine")
            << ("file://" + QUrl::toAce(QSysInfo::machineHostName()) + "/media/a%20b.mp4\r\n") << a;
        QTest::newRow("other machine") << QByteArray("file://otherhost.invalid/media/a%20b.mp4\r\n") << QStringList();
        QTest::newRow("relative") << QByteArray("file:media/a%20b.mp4\r\n") << QStringList();
        // One URL that cannot be used does not spoil the drop: the second file is still delivered.
        QTest::newRow("mixed")
            << QByteArray("file://otherhost.invalid/media/x.mp4\r\nfile://localhost/media/a%20b.mp4\r\n") << a;
    }

    void droppedFileUrls()
    {
        QFETCH(QByteArray, uriList);
        QFETCH(QStringList, files);
        ListFixture f;
        foreignDrag = true;
        QMimeData data;
        // Sets the raw list and not URL objects, so that parsing the text, as it would come from
        // another program, is part of the test.
        data.setData(QStringLiteral("text/uri-list"), uriList);
        // The drop is accepted exactly when at least one usable file remains.
        QCOMPARE(dropOn(f.list.viewport(), f.centreOf(0), &data), !files.isEmpty());
        QCOMPARE(f.droppedFiles, files);
    }

    // A foreign drag's URLs are asked for when it enters, not again on every move.
    void foreignUrlsAskedOncePerDrag_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("local file") << QStringLiteral("file:///media/a.mp4") << true;
        QTest::newRow("web address") << QStringLiteral("https://example.invalid/a.mp4") << false;
    }

    void foreignUrlsAskedOncePerDrag()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        ListFixture f;
        foreignDrag = true;
        plovis::test::CountingUrlData data;
        data.setUrls({QUrl(url)});
        // The counter is reset after the URLs are set, so that only questions asked during the
        // drag are counted.
        data.urlAsks = 0;
        QWidget* viewport = f.list.viewport();
        QDragEnterEvent enter(f.centreOf(0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // An enter and three moves follow each other, and the count below stays at 1. The moves
        // must reuse the answer found on entering, for a refused drag as well as for an accepted
        // one.
        for (int row = 1; row < 4; ++row) {
            QDragMoveEvent move(f.centreOf(row), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            QCOMPARE(move.isAccepted(), accepted);
        }
        // Checked before the drop, so the limit covers the enter and the moves only.
        QCOMPARE(data.urlAsks, 1);
        if (!accepted)
            return;
        QDropEvent drop(f.centreOf(3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(f.droppedFiles, QStringList{QStringLiteral("/media/a.mp4")});
    }

    // While the first callback answers true, a click, a double click, a context menu and a drag
    // all leave row 0 current. Each of the last three still acts on the clip under the pointer.
    void onAirGestures()
    {
        ListFixture f;
        QList<quint64> edits;
        // The first callback tells whether the ON AIR behaviour applies. The second receives the
        // id of a double-clicked clip: row 3 gives 103.
        f.list.setOnAirCallbacks([] { return true; }, [&edits](quint64 id) { edits.append(id); });
        f.list.setCurrentRow(0);
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(2));
        QCOMPARE(f.list.currentRow(), 0);
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(3));
        QCOMPARE(edits, QList<quint64>{103});
        QCOMPARE(f.list.currentRow(), 0);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, f.centreOf(4), f.list.viewport()->mapToGlobal(f.centreOf(4)));
        QCoreApplication::sendEvent(f.list.viewport(), &menu);
        QCOMPARE(f.menus, QList<quint64>{104});
        QCOMPARE(f.list.currentRow(), 0);
        // A drag from any clip carries that clip, not the current one.
        QTest::mousePress(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(2));
        // The event names the left button as still held and lies 30 pixels from the press, far
        // enough to turn the press into a drag.
        QMouseEvent move(QEvent::MouseMove, f.centreOf(2) + QPoint(0, 30), f.list.viewport()->mapToGlobal(f.centreOf(2)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.list.viewport(), &move);
        QCOMPARE(f.drags, 1);
        QCOMPARE(f.dragPayload, QByteArray("102"));
        QCOMPARE(f.list.currentRow(), 0);
    }

    // The counterpart to onAirGestures: without the ON AIR callbacks, opening the menu first makes
    // the clip under the pointer current.
    void contextMenuSelectsWhenNotOnAir()
    {
        ListFixture f;
        f.list.setCurrentRow(0);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, f.centreOf(3), f.list.viewport()->mapToGlobal(f.centreOf(3)));
        QCoreApplication::sendEvent(f.list.viewport(), &menu);
        QCOMPARE(f.menus, QList<quint64>{103});
        QCOMPARE(f.list.currentRow(), 3);
    }

    // A double click as the system delivers it: press, release, double-click press, release.
    void onlyTheLeftButtonDoubleClicksAClip_data()
    {
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("doubleClicks");
        QTest::newRow("list, left") << false << Qt::LeftButton << 1;
        QTest::newRow("list, right") << false << Qt::RightButton << 0;
        QTest::newRow("list, middle") << false << Qt::MiddleButton << 0;
        QTest::newRow("tiles, left") << true << Qt::LeftButton << 1;
        QTest::newRow("tiles, right") << true << Qt::RightButton << 0;
    }

    void onlyTheLeftButtonDoubleClicksAClip()
    {
        QFETCH(bool, tiles);
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, doubleClicks);
        ListFixture f(tiles);
        f.list.setCurrentRow(0);
        QSignalSpy spy(&f.list, &QListWidget::itemDoubleClicked);
        QWidget* viewport = f.list.viewport();
        const QPoint at = f.centreOf(2);
        QTest::mousePress(viewport, button, {}, at);
        QTest::mouseRelease(viewport, button, {}, at);
        QTest::mouseDClick(viewport, button, {}, at);
        QTest::mouseRelease(viewport, button, {}, at);
        QCOMPARE(spy.count(), doubleClicks);
        // Selecting does not depend on the button: the right and middle buttons also make the clip
        // current, though they count no double click.
        QCOMPARE(f.list.currentRow(), 2);
    }

    void tileGestures()
    {
        ListFixture f(true);
        QTest::mousePress(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(1));
        // The id is kept from press to release, and 0 means that no tile is pressed. The
        // activation comes with the release, not with the press.
        QCOMPARE(f.list.property("pressedTileItemId").toULongLong(), 101u);
        QTest::mouseRelease(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(1));
        QCOMPARE(f.activated, QList<quint64>{101});
        QCOMPARE(f.list.property("pressedTileItemId").toULongLong(), 0u);

        // With Ctrl held, a click makes the tile current without activating it, so the number of
        // activations stays at 1.
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centreOf(2));
        QCOMPARE(f.activated.size(), 1);
        QCOMPARE(f.list.currentRow(), 2);
        // The select-only state must end with the release, so that it does not carry over into the
        // next press.
        QCOMPARE(f.list.property("tileSelectOnlyGesture").toBool(), false);

        // Moving as far as the drag distance turns the press into a drag: no activation.
        QTest::mousePress(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(0));
        QMouseEvent move(QEvent::MouseMove, f.centreOf(0) + QPoint(30, 0), f.list.viewport()->mapToGlobal(f.centreOf(0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.list.viewport(), &move);
        // The pressed tile is forgotten as soon as the drag starts, so the release that follows
        // finds nothing to activate.
        QCOMPARE(f.list.property("pressedTileItemId").toULongLong(), 0u);
        QTest::mouseRelease(f.list.viewport(), Qt::LeftButton, {}, f.centreOf(0) + QPoint(30, 0));
        QCOMPARE(f.activated.size(), 1);
    }

    void tabDropMakesTheTabCurrentFirst()
    {
        PlaylistTabBar bar;
        setUpTabs(bar, {1, 2, 3});
        int currentAtDrop = -1;
        QList<int> numbers;
        bar.itemDropHandler = [&](quint64 id, int number, bool copy) {
            // Read inside the handler, because the order matters: the tab must already be current
            // when the handler runs, and a check after the drop could not tell.
            currentAtDrop = bar.currentIndex();
            numbers.append(number);
            QCOMPARE(id, quint64(77));
            QVERIFY(copy);
        };
        const auto data = clipData("77");
        QVERIFY(dropOn(&bar, bar.tabRect(2).center(), data.get(), Qt::ControlModifier));
        QCOMPARE(currentAtDrop, 2);
        // The handler gets the playlist number stored with the tab, not its index: index 2 holds
        // playlist 3.
        QCOMPARE(numbers, QList<int>{3});
        // The tab that adds a playlist takes no clip.
        QVERIFY(!dropOn(&bar, bar.tabRect(3).center(), data.get()));
        QCOMPARE(numbers.size(), 1);
    }

    // Hovering over a tab only notes where to go, and the switch itself waits for the event loop.
    // A drag that sweeps over several tabs therefore causes one change and not one per tab.
    void hoverSwitchesCoalesce()
    {
        PlaylistTabBar bar;
        setUpTabs(bar, {1, 2, 3});
        const auto data = clipData("5");
        QSignalSpy changed(&bar, &QTabBar::currentChanged);
        QDragEnterEvent enter(bar.tabRect(1).center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &enter);
        QVERIFY(enter.isAccepted());
        // The sweep ends on the tab at index 3, which adds a playlist. It neither becomes current
        // nor cancels the switch noted for index 2.
        for (int index : {1, 2, 3}) {
            QDragMoveEvent move(bar.tabRect(index).center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &move);
        }
        QCOMPARE(changed.size(), 0);  // nothing within the turn
        // Lets the waiting switch take place.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(bar.currentIndex(), 2);  // the last playlist tab; the "+" tab never
        // Hovering over the adding tab alone, with no other switch waiting, must have no effect
        // either.
        QDragMoveEvent plus(bar.tabRect(3).center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &plus);
        QCoreApplication::processEvents();
        QCOMPARE(bar.currentIndex(), 2);
        QCOMPARE(changed.size(), 1);
    }

    void tabDragMovesTabs_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void tabDragMovesTabs()
    {
        QFETCH(bool, rightToLeft);
        PlaylistTabBar bar;
        bar.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        setUpTabs(bar, {1, 2, 3});
        QSignalSpy moved(&bar, &QTabBar::tabMoved);
        const QPoint from = bar.tabRect(0).center();
        const QPoint to = bar.tabRect(2).center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, from);
        // The first move goes half-way and the second reaches the target, so the press becomes a
        // drag before the pointer arrives.
        for (const QPoint& p : {from + (to - from) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, p, bar.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &move);
        }
        // The marker is there only during the drag, so the image has to be taken before the button
        // is released.
        const QRect target = bar.tabRect(2);
        const QImage image = bar.grab().toImage();
        // Tab 0 will land behind tab 2, so the marker stands at the far edge of that tab. In a
        // right-to-left layout the tabs run the other way, and the far edge is the left one.
        const int markerX = rightToLeft ? target.left() : target.right();
        QCOMPARE(image.pixelColor(markerX, target.center().y()), QColor(0x00, 0x96, 0xff));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
        // One move straight from 0 to 2 is expected, without a step in between. The indexes are
        // the same in both layout directions.
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), 0);
        QCOMPARE(moved.at(0).at(1).toInt(), 2);
    }

    void tabDragOntoItselfOrPlusMovesNothing()
    {
        PlaylistTabBar bar;
        setUpTabs(bar, {1, 2});
        QSignalSpy moved(&bar, &QTabBar::tabMoved);
        // With two playlists, index 0 is the dragged tab itself and index 2 the tab that adds a
        // playlist. Both rounds share one spy, so neither may move anything.
        for (int target : {0, 2}) {
            const QPoint from = bar.tabRect(0).center();
            const QPoint to = bar.tabRect(target).center() + QPoint(0, 1);
            QTest::mousePress(&bar, Qt::LeftButton, {}, from);
            // For target 0 the factor is 1, which shifts the pointer by 20 pixels so that there is
            // some movement on the tab itself. For target 2 it is 0, since the way to that tab is
            // long enough.
            QMouseEvent move(QEvent::MouseMove, to + QPoint(20 * (target == 0), 0), bar.mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &move);
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
        }
        QCOMPARE(moved.size(), 0);
    }

    void onAirTabNumber()
    {
        PlaylistTabBar bar;
        setUpTabs(bar, {1, 2});
        // Takes a playlist number and not an index: 2 marks the tab at index 1. The number 0 marks
        // none.
        bar.setOnAirPlaylistNumber(2);
        QCOMPARE(bar.property("onAirPlaylistNumber").toInt(), 2);
        const QImage image = bar.grab().toImage();
        const QRect tab = bar.tabRect(1);
        QCOMPARE(image.pixelColor(tab.left() + 6, tab.center().y()), QColor(0x8C, 0x4A, 0x50));
        bar.setOnAirPlaylistNumber(0);
        QCOMPARE(bar.property("onAirPlaylistNumber").toInt(), 0);
        // Looks at the same pixel again, so it shows that the colour came from the ON AIR mark and
        // not from the tab itself.
        QVERIFY(bar.grab().toImage().pixelColor(tab.left() + 6, tab.center().y()) != QColor(0x8C, 0x4A, 0x50));
    }

private:
    // Each tab stores its playlist number as tab data, which need not equal its index. The adding
    // tab comes last with the number 0, so its index equals the count of playlists: 3 for the list
    // {1, 2, 3}.
    static void setUpTabs(PlaylistTabBar& bar, const QList<int>& numbers)
    {
        bar.setAcceptDrops(true);
        for (int number : numbers)
            bar.setTabData(bar.addTab(QStringLiteral("Playlist %1").arg(number)), number);
        bar.setTabData(bar.addTab(QStringLiteral("+")), 0);
        // The size hint is asked for after the tabs are added, so that it takes them all into
        // account and the tests can reach each one by its rectangle.
        bar.resize(bar.sizeHint());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
    }

    // True makes the lookup set by init report a drag without a source, that is, one from another
    // program.
    bool foreignDrag = false;
};

PLOVIS_TEST_MAIN(TestPlaylistListWidget)
#include "tst_playlistlistwidget.moc"
