// The Filler Content panel and its list: TAKE / RETURN states, the stored view mode, row content,
// the gathered rebuild, the drop rules and the tile grid.

#include "media/widgets/medialibrarypanel.h"

#include "app/settingsstore.h"
#include "fakemediathumbnailer.h"
#include "media/widgets/librarylist.h"
#include "media/playlistitemmime.h"
#include "media/playlistthumbnailstore.h"
#include "support/countingurldata.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>

#include <memory>
#include <optional>

using plovis::LibraryItemIdRole;
using plovis::MediaLibraryPanel;

namespace {

// These are playlist ids, a separate number space from clip ids: clip 1 lives in playlist 1, while
// clips 11 and 12 live in playlist 2. The `true` given to `testHeader` for the second playlist is
// the only thing that sets the two headers apart besides their ids.
constexpr int kRegular = 1;
constexpr int kLibrary = 2;

// Member order matters here. The store's initialiser reads `model` and `fake`, so both must be
// declared above it, and destruction runs in reverse: the panel goes first, then the store, then
// the model both of them point to. `fake` is a plain pointer handed to the store's constructor,
// and the fixture itself never deletes it.
struct Fixture {
    std::unique_ptr<PlaylistModel> model = plovis::test::newModelWithPlaylists(
        {plovis::test::testHeader(kRegular), plovis::test::testHeader(kLibrary, true)}, kRegular);
    plovis::test::FakeMediaThumbnailer* fake = new plovis::test::FakeMediaThumbnailer;
    std::unique_ptr<PlaylistThumbnailStore> store =
        std::make_unique<PlaylistThumbnailStore>(model.get(), fake, nullptr);
    std::unique_ptr<MediaLibraryPanel> panel;

    // The panel is not built here, so a test can still change clips or settings before it calls
    // `make()`. Clip 11 is appended before clip 12, and `drops()` relies on that when it expects
    // 11 in the first row.
    Fixture()
    {
        PlaylistModelTestAccess::appendItem(*model, plovis::test::testClip(1, kRegular));
        PlaylistModelTestAccess::appendItem(*model, plovis::test::testClip(11, kLibrary));
        PlaylistModelTestAccess::appendItem(*model, plovis::test::testClip(12, kLibrary));
    }

    // Must run before `list()`, `takeButton()`, `row()` or `select()`, since they all go through
    // `panel`, which is null until then. The returned pointer stays owned by the fixture, and a
    // second call would destroy the earlier panel.
    MediaLibraryPanel* make()
    {
        panel = std::make_unique<MediaLibraryPanel>(model.get(), store.get(), nullptr);
        panel->resize(300, 400);
        return panel.get();
    }
    QListWidget* list() const { return panel->findChild<QListWidget*>(QStringLiteral("mediaLibraryList")); }
    QPushButton* takeButton() const { return panel->findChild<QPushButton*>(QStringLiteral("mediaLibraryTakeButton")); }
    // Searches by clip id on every call instead of keeping a pointer, because a rebuild resets the
    // list and deletes its old row items. Returns null when no row carries the id, for instance
    // for clip 1, which is not in the library playlist.
    QListWidgetItem* row(quint64 itemId) const
    {
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->item(i)->data(LibraryItemIdRole).toULongLong() == itemId)
                return list()->item(i);
        }
        return nullptr;
    }
    // Id 0 stands for nothing selected. Qt tracks the current item and the selection separately,
    // so both are cleared; clearing only one would leave a row that the panel could still take as
    // chosen.
    void select(quint64 itemId) const
    {
        if (itemId == 0) {
            list()->clearSelection();
            list()->setCurrentItem(nullptr);
        } else {
            list()->setCurrentItem(row(itemId));
        }
    }
};

// Opens the list's context menu on empty space (the selection stays) and returns the enabled
// state of each entry by object name.
QHash<QString, bool> contextMenuEntries(QListWidget* list)
{
    QHash<QString, bool> entries;
    // The timer has to be armed before the event is sent. A menu run modally keeps `sendEvent`
    // from returning until it closes, so its entries can only be read from inside its own event
    // loop, and closing it there lets the helper go on. If no popup is up, the hash stays empty
    // and callers see every entry as missing.
    QTimer::singleShot(0, list, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (!action->objectName().isEmpty())
                entries.insert(action->objectName(), action->isEnabled());
        }
        menu->close();
    });
    // Two pixels in from the bottom right corner, which the two rows leave free. The event needs
    // the same point twice, in viewport and in screen coordinates.
    const QPoint empty(list->viewport()->width() - 2, list->viewport()->height() - 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, empty, list->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(list->viewport(), &event);
    return entries;
}

// `withPayload` separates a drag that lacks the clip format from one that carries it with odd
// content. Likewise an empty `urls` sets no URL data at all. The caller must keep the result alive
// while events refer to it, because drag events hold only a plain pointer to their data.
std::unique_ptr<QMimeData> dragData(const QByteArray& payload, bool withPayload, const QStringList& urls)
{
    auto data = std::make_unique<QMimeData>();
    if (withPayload)
        data->setData(QString::fromLatin1(kPlaylistItemMimeType), payload);
    QList<QUrl> list;
    for (const QString& url : urls)
        list << QUrl(url);
    if (!list.isEmpty())
        data->setUrls(list);
    return data;
}

} // namespace

// Qt Test runs the private slots in declaration order, with `initTestCase` first and
// `cleanupTestCase` last, and calls a test once for each row of its `_data` partner. The members
// below outlive single tests, so a test that changes `dragSource` affects those after it unless it
// sets the value back.
class TestMediaLibraryPanel : public QObject
{
    Q_OBJECT

    QTranslator english;
    // Where a simulated drag claims to come from. Events built by hand belong to no running drag,
    // so Qt has no source to report for them; the lookup installed in `initTestCase` answers
    // instead, with null for `Foreign`, as Qt does for a drag from another application.
    enum class Source { Foreign, OtherWidget, OwnList };
    Source dragSource = Source::Foreign;
    QWidget otherWidget;
    // Points to the current fixture's list and is set by `drops()` for each row. That list dies
    // with its fixture, so the pointer is only good while the same row runs.
    QObject* ownList = nullptr;

private slots:
    // The translator has to be in place before the first panel is built, because the tests compare
    // button texts with the English TAKE and RETURN. It is a member since `installTranslator` does
    // not take ownership.
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        // The lambda reads `dragSource` at the moment of each event, so a test picks the source by
        // setting the member just before it sends one.
        setDropEventSourceLookup([this](const QDropEvent*) -> QObject* {
            switch (dragSource) {
            case Source::Foreign:
                return nullptr;
            case Source::OtherWidget:
                return &otherWidget;
            case Source::OwnList:
                return ownList;
            }
            return nullptr;
        });
    }
    // The installed lambda captures `this`, so it is taken out before the test object goes away.
    void cleanupTestCase() { setDropEventSourceLookup({}); }

    // In the id columns 0 means none. Values are wrapped in `quint64(...)` because Qt Test
    // requires the streamed type to match the column type exactly; a bare 0 would be an int. An
    // empty `click` means that the click must emit neither signal.
    void takeButtonAndMenuFollowTheLibraryState_data()
    {
        QTest::addColumn<bool>("libraryOnAir");
        QTest::addColumn<quint64>("selected");
        QTest::addColumn<quint64>("onAir");
        QTest::addColumn<quint64>("pending");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("menuTake");
        QTest::addColumn<bool>("menuRemove");
        // Clip 1 is a regular clip, 11 and 12 are library clips.
        QTest::newRow("library ON AIR, nothing selected") << true << quint64(0) << quint64(11) << quint64(0)
                                                          << "RETURN" << true << "return" << false << false;
        QTest::newRow("library ON AIR, it is selected") << true << quint64(11) << quint64(11) << quint64(0) << "RETURN"
                                                        << true << "return" << false << false;
        QTest::newRow("library ON AIR, another selected") << true << quint64(12) << quint64(11) << quint64(0) << "TAKE"
                                                          << true << "take" << true << false;
        // A pending take disables the TAKE button but not the menu's take entry, so the two are
        // separate columns. With nothing selected, as in the next row, the button is RETURN and
        // stays usable in spite of the pending take.
        QTest::newRow("library ON AIR, another selected, take pending")
            << true << quint64(12) << quint64(11) << quint64(12) << "TAKE" << false << "" << true << false;
        QTest::newRow("library ON AIR, pending take leaves RETURN")
            << true << quint64(0) << quint64(11) << quint64(12) << "RETURN" << true << "return" << false << false;
        QTest::newRow("regular ON AIR, nothing selected")
            << false << quint64(0) << quint64(1) << quint64(0) << "TAKE" << false << "" << false << false;
        QTest::newRow("regular ON AIR, library clip selected")
            << false << quint64(12) << quint64(1) << quint64(0) << "TAKE" << true << "take" << true << false;
        QTest::newRow("regular ON AIR, take pending")
            << false << quint64(12) << quint64(1) << quint64(11) << "TAKE" << false << "" << true << false;
        // Clip 11 is on air here although `libraryOnAir` is false. The button then offers no
        // RETURN, and TAKE is disabled because the selected clip is already the one on air.
        QTest::newRow("selected clip ON AIR outside library state")
            << false << quint64(11) << quint64(11) << quint64(0) << "TAKE" << false << "" << false << false;
        // The only row that expects the remove entry to be enabled: a clip is selected and no clip
        // is on air. In the other rows something is on air, and removal is off even when the
        // selected clip is a different one, such as 12 while 11 plays.
        QTest::newRow("nothing ON AIR, clip selected")
            << false << quint64(12) << quint64(0) << quint64(0) << "TAKE" << true << "take" << true << true;
    }

    void takeButtonAndMenuFollowTheLibraryState()
    {
        QFETCH(bool, libraryOnAir);
        QFETCH(quint64, selected);
        QFETCH(quint64, onAir);
        QFETCH(quint64, pending);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, click);
        QFETCH(bool, menuTake);
        QFETCH(bool, menuRemove);

        Fixture f;
        MediaLibraryPanel* panel = f.make();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Selecting before the state call means that `setLibraryState` has to combine the new
        // state with a selection that already exists.
        f.select(selected);
        panel->setLibraryState(libraryOnAir, onAir, pending);
        QPushButton* button = f.takeButton();
        QCOMPARE(button->text(), text);
        QCOMPARE(button->isEnabled(), enabled);
        // The `malState` property must follow the text in lower case, so RETURN goes with
        // `return`.
        QCOMPARE(button->property("malState").toString(), text.toLower());
        // The row flags depend on the ids alone, not on `libraryOnAir` or the selection: with
        // `libraryOnAir` false and `onAir` 11, row 11 is still marked.
        QCOMPARE(f.row(11)->data(plovis::LibraryOnAirRole).toBool(), onAir == 11);
        QCOMPARE(f.row(12)->data(plovis::LibraryCueRole).toBool(), pending == 12);

        QSignalSpy take(panel, &MediaLibraryPanel::takeRequested);
        QSignalSpy back(panel, &MediaLibraryPanel::returnRequested);
        // A disabled button swallows the click, so both spies are checked in every row: the
        // expected signal must come once and the other one not at all.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(back.size(), click == QLatin1String("return") ? 1 : 0);
        QCOMPARE(take.size(), click == QLatin1String("take") ? 1 : 0);
        if (!take.isEmpty())
            QCOMPARE(take.at(0).at(0).toULongLong(), selected);

        const QHash<QString, bool> menu = contextMenuEntries(f.list());
        // The fallback passed to `value()` is the opposite of the expected state, so an entry
        // missing from the menu fails the comparison instead of passing by chance.
        QCOMPARE(menu.value(QStringLiteral("mediaLibraryTakeAction"), !menuTake), menuTake);
        QCOMPARE(menu.value(QStringLiteral("mediaLibraryRemoveAction"), !menuRemove), menuRemove);
        QCOMPARE(menu.value(QStringLiteral("mediaLibraryEditAction"), selected == 0), selected != 0);
        QCOMPARE(menu.value(QStringLiteral("mediaLibraryAddAction"), false), true);
    }

    // Only the exact, lower-case `list` selects list mode. The optional tells a missing key apart
    // from a stored text; a missing key, `List` and `grid` all end as thumbnails.
    void storedViewMode_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<QString>("written");
        QTest::newRow("missing") << std::optional<QString>() << true << "thumbnails";
        QTest::newRow("thumbnails") << std::optional<QString>(QStringLiteral("thumbnails")) << true << "thumbnails";
        QTest::newRow("capitalised List") << std::optional<QString>(QStringLiteral("List")) << true << "thumbnails";
        QTest::newRow("anything else") << std::optional<QString>(QStringLiteral("grid")) << true << "thumbnails";
        QTest::newRow("list") << std::optional<QString>(QStringLiteral("list")) << false << "list";
    }

    void storedViewMode()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, tiles);
        QFETCH(QString, written);
        {
            // The extra block releases the settings object before the panel is built. QSettings
            // writes pending changes when it is destroyed, so the panel then finds the prepared
            // value.
            auto settings = openSettingsFile();
            if (stored)
                settings->setValue(QStringLiteral("mal/viewMode"), *stored);
            else
                settings->remove(QStringLiteral("mal/viewMode"));
        }
        Fixture f;
        f.make();
        // Nothing has been clicked yet, so building the panel must itself write the normalised
        // value: a stored `grid` reads back as `thumbnails`.
        QCOMPARE(openSettingsFile()->value(QStringLiteral("mal/viewMode")).toString(), written);
        QCOMPARE(f.list()->viewMode(), tiles ? QListView::IconMode : QListView::ListMode);
        QCOMPARE(f.row(11)->data(plovis::LibraryThumbnailModeRole).toBool(), tiles);
        // `QListView::setViewMode` resets drag and drop according to the view's movement setting,
        // so a mode change can silently turn dragging off. That is why it is checked here and
        // again after the switch below.
        QVERIFY(f.list()->dragEnabled());
        QCOMPARE(f.list()->dragDropMode(), QAbstractItemView::DragDrop);

        // The other button switches and writes the other value.
        auto* other = f.panel->findChild<QToolButton*>(tiles ? QStringLiteral("mediaLibraryList")
                                                             : QStringLiteral("mediaLibraryThumbnails"));
        QVERIFY(other);
        other->click();
        QCOMPARE(openSettingsFile()->value(QStringLiteral("mal/viewMode")).toString(),
                 tiles ? QStringLiteral("list") : QStringLiteral("thumbnails"));
        QCOMPARE(f.row(11)->data(plovis::LibraryThumbnailModeRole).toBool(), !tiles);
        QVERIFY(f.list()->dragEnabled());
        QVERIFY(f.list()->viewport()->acceptDrops());
    }

    // A row's length is the Out point, or the media length if there is none, minus the In point.
    // It is cut to whole seconds, not rounded: 59999 ms gives 0:59. Hours appear from 3600000 ms
    // on. A zero or unknown length gives an empty text.
    void rowContent_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<std::optional<qint64>>("outMs");
        QTest::addColumn<std::optional<qint64>>("mediaMs");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("duration");
        const auto none = std::optional<qint64>();
        const auto ms = [](qint64 value) { return std::optional<qint64>(value); };
        QTest::newRow("zero length") << "a" << qint64(0) << ms(0) << none << false << "a" << "";
        QTest::newRow("59 999 ms") << "a" << qint64(0) << ms(59999) << none << false << "a" << "0:59";
        QTest::newRow("3 599 999 ms") << "a" << qint64(0) << ms(3599999) << none << false << "a" << "59:59";
        QTest::newRow("3 600 000 ms") << "a" << qint64(0) << ms(3600000) << none << false << "a" << "1:00:00";
        QTest::newRow("36 000 000 ms") << "a" << qint64(0) << ms(36000000) << none << false << "a" << "10:00:00";
        // The Out point wins over the media length: 61000 - 1000 = 60000 ms, which reads 1:00, and
        // the 999999 ms of media play no part.
        QTest::newRow("Out point minus In point") << "a" << qint64(1000) << ms(61000) << ms(999999) << false << "a"
                                                  << "1:00";
        // Without an Out point the media length takes its place: 65000 - 5000 = 60000 ms, again
        // 1:00.
        QTest::newRow("media length minus In point") << "a" << qint64(5000) << none << ms(65000) << false << "a"
                                                     << "1:00";
        QTest::newRow("no length known") << "a" << qint64(0) << none << none << false << "a" << "";
        QTest::newRow("empty name shows the file name") << "" << qint64(0) << none << none << false << "clip11.mp4"
                                                        << "";
        QTest::newRow("markup in a name stays text") << "<b>bold</b>" << qint64(0) << ms(2000) << none << false
                                                     << "<b>bold</b>" << "0:02";
        QTest::newRow("offline") << "a" << qint64(0) << none << none << true << "a" << "";
    }

    void rowContent()
    {
        QFETCH(QString, displayName);
        QFETCH(qint64, inMs);
        QFETCH(std::optional<qint64>, outMs);
        QFETCH(std::optional<qint64>, mediaMs);
        QFETCH(bool, offline);
        QFETCH(QString, text);
        QFETCH(QString, duration);

        Fixture f;
        // The clip is edited directly in the model's items before `make()`, so the panel's first
        // build already sees these values and no rebuild has to be awaited.
        PlaylistItem& clip = PlaylistModelTestAccess::items(*f.model)[11];
        clip.displayName = displayName;
        clip.settings.inPointMs = inMs;
        clip.settings.outPointMs = outMs;
        if (offline)
            PlaylistModelTestAccess::setOffline(*f.model, 11, true);
        MediaLibraryPanel* panel = f.make();
        if (mediaMs) {
            // The store learns the length from the thumbnailer's answer, which refreshes the row.
            QTRY_VERIFY(!f.fake->requests.isEmpty());
            MediaThumbnailResult result =
                plovis::test::FakeMediaThumbnailer::videoResult(Qt::red);
            result.durationMs = mediaMs;
            f.fake->answer(11, result);
            QTRY_VERIFY(!f.row(11)->icon().isNull());
        }
        Q_UNUSED(panel);
        QListWidgetItem* row = f.row(11);
        QCOMPARE(row->text(), text);
        QCOMPARE(row->data(plovis::LibraryDurationRole).toString(), duration);
        // The tooltip is handed to Qt as escaped text, so a name never reads as markup.
        const QString expectedTip = duration.isEmpty()
                                        ? QStringLiteral("%1\n%2").arg(text, clip.filePath)
                                        : QStringLiteral("%1 (%2)\n%3").arg(text, duration, clip.filePath);
        QCOMPARE(row->toolTip(), Qt::convertFromPlainText(expectedTip, Qt::WhiteSpaceNormal));
        QVERIFY(!row->toolTip().contains(QStringLiteral("<b>")));
        const QBrush foreground = row->foreground();
        // A row without a colour of its own returns a default brush, whose style is `NoBrush`.
        // Only an offline clip may set one, so online rows keep the palette's text colour.
        QCOMPARE(foreground.style() != Qt::NoBrush, offline);
        if (offline)
            QCOMPARE(foreground.color(), QColor(QStringLiteral("#E5484D")));
    }

    void modelChangesGatherIntoOneRebuildThatKeepsTheCurrentClip()
    {
        Fixture f;
        f.make();
        f.select(12);
        // Watches the list's own model, not the playlist model: each rebuild of the rows shows up
        // as one reset.
        QSignalSpy resets(f.list()->model(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 10; ++i)
            QVERIFY(f.model->setItemDisplayName(12, QStringLiteral("renamed %1").arg(i)));
        // No event loop has run since the ten renames, so a reset here would mean that the panel
        // rebuilt inside a change signal. The later `processEvents` gives a surplus second rebuild
        // the chance to show itself.
        QCOMPARE(resets.size(), 0);
        QTRY_COMPARE(resets.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.row(12)->text(), QStringLiteral("renamed 9"));
        // The row items are new after the reset, so the current clip must have been found again by
        // its id.
        QVERIFY(f.list()->currentItem() == f.row(12));
        QVERIFY(f.row(12)->isSelected());

        // The current clip gone: no row is current afterwards.
        QVERIFY(f.model->removeItem(12));
        QTRY_COMPARE(resets.size(), 2);
        QVERIFY(!f.list()->currentItem());
        QCOMPARE(f.list()->count(), 1);
    }

    // A foreign drag's URLs are asked for when it enters, not again on every move.
    void foreignUrlsAskedOncePerDrag()
    {
        Fixture f;
        MediaLibraryPanel* panel = f.make();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        dragSource = Source::Foreign;
        QSignalSpy fileDrops(panel, &MediaLibraryPanel::filesDropped);
        plovis::test::CountingUrlData data;
        data.setUrls({QUrl(QStringLiteral("file:///media/a.mp4"))});
        // Zeroed after `setUrls`, so that only what the panel asks for is counted.
        data.urlAsks = 0;
        QWidget* viewport = f.list()->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        for (int x = 11; x <= 14; ++x) {
            QDragMoveEvent move(QPoint(x, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QVERIFY(move.isAccepted());
        }
        // Compared before the drop is sent: one enter and four moves may ask once in total, while
        // the drop itself is left out of the limit.
        QCOMPARE(data.urlAsks, 1);
        QDropEvent drop(QPointF(14, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(fileDrops.size(), 1);
    }

    // A clip id counts only when the drag starts in this process, and only if it is a plain
    // decimal number that fits; otherwise the URLs decide, and of those only local files. A drag
    // from the list itself is refused whatever it carries. `clip` 0 and empty `files` mean that
    // the matching signal must not come.
    void drops_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("withPayload");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint64>("clip");
        QTest::addColumn<QStringList>("files");
        const int foreign = int(Source::Foreign);
        const int here = int(Source::OtherWidget);
        const int own = int(Source::OwnList);
        const QStringList file{QStringLiteral("file:///media/a.mp4")};
        const QStringList paths{QStringLiteral("/media/a.mp4")};
        QTest::newRow("own drag refused") << own << true << QByteArray("11") << QStringList() << false << quint64(0)
                                          << QStringList();
        QTest::newRow("own drag with files refused") << own << true << QByteArray("11") << file << false << quint64(0)
                                                     << QStringList();
        QTest::newRow("clip from this process") << here << true << QByteArray("1") << QStringList() << true
                                                << quint64(1) << QStringList();
        QTest::newRow("clip wins over files") << here << true << QByteArray("1") << file << true << quint64(1)
                                              << QStringList();
        QTest::newRow("non-decimal id falls back to files")
            << here << true << QByteArray("1a") << file << true << quint64(0) << paths;
        // The largest 64-bit unsigned value has 20 digits, so this id overflows although it holds
        // nothing but digits. It must count as unreadable, not wrap round to some other clip.
        QTest::newRow("21-digit id falls back to files")
            << here << true << QByteArray("123456789012345678901") << file << true << quint64(0) << paths;
        QTest::newRow("non-decimal id without files refused")
            << here << true << QByteArray("-1") << QStringList() << false << quint64(0) << QStringList();
        QTest::newRow("only non-local urls refused")
            << foreign << false << QByteArray() << QStringList{QStringLiteral("https://example.com/a.mp4")} << false
            << quint64(0) << QStringList();
        QTest::newRow("local files among others")
            << foreign << false << QByteArray()
            << QStringList{QStringLiteral("https://example.com/b.mp4"), QStringLiteral("file:///media/a.mp4")} << true
            << quint64(0) << paths;
        QTest::newRow("foreign clip id alone refused")
            << foreign << true << QByteArray("1") << QStringList() << false << quint64(0) << QStringList();
        QTest::newRow("foreign clip id judged by its files")
            << foreign << true << QByteArray("1") << file << true << quint64(0) << paths;
    }

    void drops()
    {
        QFETCH(int, source);
        QFETCH(bool, withPayload);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, urls);
        QFETCH(bool, accepted);
        QFETCH(quint64, clip);
        QFETCH(QStringList, files);

        Fixture f;
        MediaLibraryPanel* panel = f.make();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        dragSource = Source(source);
        // Has to follow `make()`, since the list exists only from then on.
        ownList = f.list();
        QSignalSpy clipDrops(panel, &MediaLibraryPanel::playlistItemDropped);
        QSignalSpy fileDrops(panel, &MediaLibraryPanel::filesDropped);
        const std::unique_ptr<QMimeData> data = dragData(payload, withPayload, urls);
        QWidget* viewport = f.list()->viewport();
        const QPointF at(10, 10);

        // Enter, move and drop go to the viewport, which is where Qt delivers drag events for an
        // item view. Each of the three must give the same verdict, because a drag accepted on
        // entry can still be refused on a later move.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(move.isAccepted(), accepted);
        // The drag offers both copy and move, and the panel must settle on copy, so the source is
        // never told to give up its clip.
        if (accepted)
            QCOMPARE(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        QCOMPARE(clipDrops.size(), clip != 0 ? 1 : 0);
        if (clip != 0)
            QCOMPARE(clipDrops.at(0).at(0).toULongLong(), clip);
        QCOMPARE(fileDrops.size(), files.isEmpty() ? 0 : 1);
        if (!files.isEmpty())
            QCOMPARE(fileDrops.at(0).at(0).toStringList(), files);
        // The library never reorders its own rows.
        QCOMPARE(f.list()->count(), 2);
        QCOMPARE(f.list()->item(0)->data(LibraryItemIdRole).toULongLong(), quint64(11));
        // Set back so that the lookup stops handing out `ownList`, whose list is destroyed with
        // this fixture.
        dragSource = Source::Foreign;
    }

    // The expected widths equal (width - 1) / columns in whole pixels: 218 / 1 = 218, 219 / 2 =
    // 109 and 500 / 2 = 250. The first two rows sit on either side of the change to two columns.
    // Heights grow by about 9/16 of the width: 109 px more width adds 61 px.
    void gridFitsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("cell");
        QTest::newRow("219 px: one column") << 219 << QSize(218, 144);
        QTest::newRow("220 px: two columns") << 220 << QSize(109, 83);
        QTest::newRow("501 px: two columns") << 501 << QSize(250, 162);
    }

    void gridFitsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QSize, cell);
        plovis::LibraryList list(nullptr);
        auto* delegate = new plovis::LibraryDelegate(&list);
        list.setItemDelegate(delegate);
        list.setViewMode(QListView::IconMode);
        // Frame and scroll bars are switched off so that the viewport is exactly as wide as the
        // list. Otherwise a few pixels of style-dependent border would shift the 219 / 220
        // boundary.
        list.setFrameShape(QFrame::NoFrame);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        new plovis::LibraryGridFitter(&list);
        list.resize(width, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_COMPARE(list.viewport()->width(), width);
        // The delegate's cell size and the view's grid size are separate values that must agree,
        // or tiles would be painted at a size other than the space they get.
        QTRY_COMPARE(delegate->cellSize, cell);
        QCOMPARE(list.gridSize(), cell);
        // List mode leaves the grid alone.
        list.setViewMode(QListView::ListMode);
        // The 40 px are enough to change the cell in icon mode, for example from 109 to 129 px
        // wide at 220 + 40, so an unchanged cell shows that the resize was ignored.
        list.resize(width + 40, 300);
        QTRY_COMPARE(list.viewport()->width(), width + 40);
        QCOMPARE(delegate->cellSize, cell);
    }

    // A tile shows one frame at most, with ON AIR before CUE before selection. A transparent
    // colour stands for no frame at all.
    void markers_data()
    {
        QTest::addColumn<bool>("onAir");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("cue");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("ON AIR") << true << false << false << QColor(0xE5, 0x48, 0x4D);
        QTest::newRow("selected ON AIR shows only ON AIR") << true << true << true << QColor(0xE5, 0x48, 0x4D);
        QTest::newRow("selected") << false << true << false << QColor(0x2B, 0xD1, 0xBE);
        QTest::newRow("selected with pending TAKE shows CUE") << false << true << true << QColor(0xF5, 0xA5, 0x24);
        QTest::newRow("CUE") << false << false << true << QColor(0xF5, 0xA5, 0x24);
        QTest::newRow("plain") << false << false << false << QColor(Qt::transparent);
    }

    void markers()
    {
        QFETCH(bool, onAir);
        QFETCH(bool, selected);
        QFETCH(bool, cue);
        QFETCH(QColor, frame);
        QListWidget host;
        auto* item = new QListWidgetItem(QStringLiteral("clip"), &host);
        item->setData(plovis::LibraryThumbnailModeRole, true);
        item->setData(plovis::LibraryOnAirRole, onAir);
        item->setData(plovis::LibraryCueRole, cue);
        plovis::LibraryDelegate delegate(nullptr);
        // Painted straight into an image, without a window. The image starts fully transparent, so
        // any alpha at a sampled pixel comes from the delegate.
        QImage image(124, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = host.font();
        if (selected)
            option.state |= QStyle::State_Selected;
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, host.model()->index(0, 0));
        }
        // Every frame covers the tile's outer pixel column 2 px in; below the thumbnail only the frame paints there.
        const QColor edge = image.pixelColor(2, 90);
        if (frame.alpha() == 0) {
            QCOMPARE(edge.alpha(), 0);
        } else {
            // The tolerance leaves room for blended edge pixels yet cannot confuse two frames: the
            // closest pair, ON AIR and CUE, differs by 93 in green (0x48 against 0xA5), more than
            // twice the 40 allowed.
            QVERIFY2(qAbs(edge.red() - frame.red()) < 40 && qAbs(edge.green() - frame.green()) < 40
                         && qAbs(edge.blue() - frame.blue()) < 40,
                     qPrintable(edge.name()));
        }
        // The empty thumbnail box is black.
        QCOMPARE(image.pixelColor(62, 30), QColor(Qt::black));
    }
};

// The class with `Q_OBJECT` is defined in a .cpp file, so the generated .moc has to be included
// after it, or its meta-object code would not be linked in.
PLOVIS_TEST_MAIN(TestMediaLibraryPanel)
#include "tst_medialibrarypanel.moc"
