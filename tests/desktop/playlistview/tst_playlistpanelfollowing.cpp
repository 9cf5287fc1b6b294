// The playlist panel following a real model and answering the selection actions: the list must
// mirror the active playlist exactly after every change, since TAKE acts on the selected clip.
// A property test drives random edits; tables cover the selection actions' answers.

#include "app/widgets/uimetrics.h"
#include "operations/controlleroperations.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace playlist_view;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using plovis::test::testClip;
using plovis::test::testHeader;

// Gives the tests the panel's own widgets and table instead of copies, so what they read is the
// live state after each model change.
class PlaylistPanelTestAccess
{
public:
    static PlaylistListWidget* list(PlaylistPanel& p) { return p.list; }
    static PlaylistTabBar* tabs(PlaylistPanel& p) { return p.tabBar; }
    static QLineEdit* nameEdit(PlaylistPanel& p) { return p.nameEdit; }
    static QToolButton* listButton(PlaylistPanel& p) { return p.listViewButton; }
    static QToolButton* tileButton(PlaylistPanel& p) { return p.tileViewButton; }
    // A reference to the panel's hash itself. It changes with the next edit of the model, so a
    // test that needs an earlier state has to copy it.
    static const QHash<quint64, QListWidgetItem*>& items(PlaylistPanel& p) { return p.listItemsById; }
    // Asks whether the row still waits to be written, without reading the row's data. Reading a
    // text role to find out would write the row and spoil the answer.
    static bool fillPending(PlaylistPanel& p, quint64 id) { return PlaylistPanel::isFillPending(p.listItemsById.value(id)); }
};
using A = PlaylistPanelTestAccess;

namespace {

// Reading ItemIdRole does not write a waiting row, so a test may call this and still check
// fillPending() afterwards, as shiftedRowsThatWereReadAreWrittenWhenNextRead does.
QList<quint64> listIds(PlaylistPanel& panel)
{
    QList<quint64> ids;
    PlaylistListWidget* list = A::list(panel);
    for (int row = 0; row < list->count(); ++row)
        ids.append(list->item(row)->data(ItemIdRole).toULongLong());
    return ids;
}

// Empty when every row of the list layout has the height the delegate gives its clip (a separator
// row is taller) and sits right under the row above it; else what differs.
QString layoutProblems(PlaylistListWidget* list)
{
    // Tiles sit side by side, so the check of one row under the other holds for the list layout
    // only; any other view mode reports no problems.
    if (list->viewMode() != QListView::ListMode)
        return {};
    const QStyleOptionViewItem option;
    QString problems;
    QRect above;
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        const int height = list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).height();
        if (rect.height() != height)
            problems += QStringLiteral("row %1 is %2 high, not %3; ").arg(row).arg(rect.height()).arg(height);
        // QRect::bottom() is top + height - 1, hence the + 1, and QListView puts its spacing
        // around each item, hence twice between two rows. With a row at top 0, 30 high, and a
        // spacing of 2, bottom is 29 and the next row must start at 29 + 1 + 4 = 34.
        if (row > 0 && rect.top() != above.bottom() + 1 + 2 * list->spacing())
            problems += QStringLiteral("row %1 starts at %2 under %3; ").arg(row).arg(rect.top()).arg(above.bottom());
        above = rect;
    }
    return problems;
}

// Empty when the list mirrors the active playlist; else what differs.
QString mirrorProblems(PlaylistPanel& panel, const PlaylistModel& model)
{
    const QList<quint64> expected = plovis::test::playlistItemIdsOf(model, model.activePlaylistNumber());
    const QList<quint64> shown = listIds(panel);
    QString problems;
    if (shown != expected) {
        QStringList e, s;
        for (quint64 id : expected)
            e << QString::number(id);
        for (quint64 id : shown)
            s << QString::number(id);
        problems += QStringLiteral("list [%1] model [%2]; ").arg(s.join(','), e.join(','));
    }
    const auto& byId = A::items(panel);
    // The size and the loop below prove a one-to-one match together. Equal sizes rule out missing
    // and surplus entries, and each entry must point to an item of this list that carries the
    // entry's own ID, so no two entries can share a row.
    if (byId.size() != shown.size())
        problems += QStringLiteral("table holds %1 for %2 rows; ").arg(byId.size()).arg(shown.size());
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        if (it.value()->listWidget() != A::list(panel) || it.value()->data(ItemIdRole).toULongLong() != it.key())
            problems += QStringLiteral("stale entry %1; ").arg(it.key());
    }
    const PlaylistListWidget* list = A::list(panel);
    for (int row = 0; row < list->count(); ++row) {
        // RowNumberRole counts from 1 while list rows count from 0: the clip at row 0 must show 1.
        // A move that forgets to renumber the rows between its ends is caught here.
        if (list->item(row)->data(RowNumberRole).toInt() != row + 1)
            problems += QStringLiteral("row text of %1; ").arg(row);
    }
    const quint64 selected = panel.selectedItemId();
    // 0 means nothing is selected and is valid for any playlist. Any other ID must belong to the
    // active playlist, since an ID left over from another one would let TAKE act on a clip the
    // list does not show.
    if (selected != 0 && !expected.contains(selected))
        problems += QStringLiteral("selected %1 is not in the playlist; ").arg(selected);
    // The tabs: one per regular playlist in order, then "+".
    QList<int> tabNumbers;
    for (int i = 0; i < A::tabs(panel)->count(); ++i)
        tabNumbers.append(A::tabs(panel)->tabData(i).toInt());
    QList<int> regular;
    // Library and aux playlists have no tab, so they are left out of the expected numbers.
    for (const PlaylistInfo& info : model.playlists())
        if (!info.library && info.auxOutput <= 0)
            regular.append(info.number);
    // The "+" tab carries 0 as its data. For playlists 1, 2 and 3 the tabs must therefore read 1,
    // 2, 3, 0.
    regular.append(0);
    if (tabNumbers != regular)
        problems += QStringLiteral("tabs differ; ");
    return problems + layoutProblems(A::list(panel));
}

// A panel on a model with clips 1 to 5 in the active playlist 1, clips 11 to 14 in playlist 2 and
// an empty playlist 3. The tests use these IDs as literals.
struct Fixture {
    Fixture()
        : model(plovis::test::newModelWithPlaylists({testHeader(1), testHeader(2), testHeader(3)}, 1))
    {
        plovis::test::appendTestClips(*model, 1, 1, 5);
        plovis::test::appendTestClips(*model, 2, 11, 4);
        // The panel answers RemoveSelectedItem but the removal of a clip is bound here, so that an
        // accepted request really changes the model.
        operations.bind<qulonglong>(Action::RemoveItem, &owner, [this](qulonglong id) { return model->removeItem(id); });
        // Records each operation before it runs. The tests use the list to tell a selection the
        // panel moved by itself from one that went through a SelectItem request.
        QObject::connect(&operations, &ControllerOperations::operationAboutToExecute, &owner,
                         [this](Action action, const QVariantList&, const QString&) { requests.append(action); });
        panel = std::make_unique<PlaylistPanel>(model.get(), nullptr, false, nullptr, false, &operations);
        panel->resize(800, 800);
    }
    // Selects through the operation, as other callers do. The cast matters: the argument's type is
    // checked, and the "int id" row of selectionStatuses shows an int being refused.
    void select(quint64 id) { operations.executeValue(Action::SelectItem, qulonglong(id)); }
    int count(Action action) const { return int(requests.count(action)); }

    QObject owner;
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    // Declared after the model and the operations it points to, so it is destroyed before them.
    // wrongThreadAndAfterDeletion() resets it earlier on purpose.
    std::unique_ptr<PlaylistPanel> panel;
    QList<Action> requests;
};

} // namespace

class TestPlaylistPanelFollowing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The English texts are needed because some tests compare literal strings, such as
        // "Playlist 2" in emptyNameTooltipAndRefusedRename().
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    void selectionStatuses_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<quint64>("selectedBefore");
        QTest::addColumn<int>("status");
        QTest::addColumn<quint64>("selectedAfter");
        // Wraps an ID in the type SelectItem expects. The "int id" row leaves this out to show
        // that another integer type counts as InvalidArguments and is not converted.
        const auto id = [](quint64 v) { return QVariant::fromValue(qulonglong(v)); };
        const int sel = int(Action::SelectItem), num = int(Action::SelectItemNumber), rel = int(Action::SelectRelativeItem);
        QTest::newRow("select") << sel << QVariantList{id(3)} << quint64(0) << int(Status::Invoked) << quint64(3);
        QTest::newRow("select again") << sel << QVariantList{id(3)} << quint64(3) << int(Status::Invoked) << quint64(3);
        // Clip 11 exists, but in playlist 2. Only clips of the active playlist can be selected, so
        // the request is rejected and clip 2 stays selected.
        QTest::newRow("other playlist") << sel << QVariantList{id(11)} << quint64(2) << int(Status::Rejected) << quint64(2);
        QTest::newRow("int id") << sel << QVariantList{3} << quint64(2) << int(Status::InvalidArguments) << quint64(2);
        // Item numbers count from 1, as the rows show them. With five clips, 0 and 6 lie just
        // outside the range and 5 is the last clip.
        QTest::newRow("number 0") << num << QVariantList{0} << quint64(2) << int(Status::Rejected) << quint64(2);
        QTest::newRow("number count+1") << num << QVariantList{6} << quint64(2) << int(Status::Rejected) << quint64(2);
        QTest::newRow("number count") << num << QVariantList{5} << quint64(2) << int(Status::Invoked) << quint64(5);
        // At the ends a step of 1 stops while a step of 2 wraps: from clip 5, +1 is rejected but
        // +2 selects clip 1, and from clip 1, -2 selects clip 5.
        QTest::newRow("+1 on last") << rel << QVariantList{1} << quint64(5) << int(Status::Rejected) << quint64(5);
        QTest::newRow("+2 on last") << rel << QVariantList{2} << quint64(5) << int(Status::Invoked) << quint64(1);
        QTest::newRow("-2 on first") << rel << QVariantList{-2} << quint64(1) << int(Status::Invoked) << quint64(5);
        // With nothing selected, -1, +1 and +2 all start at the first clip; only -2 starts at the
        // last.
        QTest::newRow("-1 none") << rel << QVariantList{-1} << quint64(0) << int(Status::Invoked) << quint64(1);
        QTest::newRow("+1 none") << rel << QVariantList{1} << quint64(0) << int(Status::Invoked) << quint64(1);
        QTest::newRow("+2 none") << rel << QVariantList{2} << quint64(0) << int(Status::Invoked) << quint64(1);
        QTest::newRow("-2 none") << rel << QVariantList{-2} << quint64(0) << int(Status::Invoked) << quint64(5);
        // Steps of 0 and 3 are rejected although clips are there to select, so the step itself is
        // checked.
        QTest::newRow("step 0") << rel << QVariantList{0} << quint64(0) << int(Status::Rejected) << quint64(0);
        QTest::newRow("step 3") << rel << QVariantList{3} << quint64(0) << int(Status::Rejected) << quint64(0);
        QTest::newRow("remove none") << int(Action::RemoveSelectedItem) << QVariantList{} << quint64(0)
                                     << int(Status::Rejected) << quint64(0);
        // RemoveSelectedItem takes no argument. An ID passed along is not ignored but makes the
        // call invalid, even when it names the selected clip.
        QTest::newRow("remove with argument") << int(Action::RemoveSelectedItem) << QVariantList{id(2)} << quint64(2)
                                              << int(Status::InvalidArguments) << quint64(2);
        QTest::newRow("copy none") << int(Action::CopySelectedState) << QVariantList{} << quint64(0)
                                   << int(Status::Rejected) << quint64(0);
        QTest::newRow("undo unavailable") << int(Action::PlaylistBulk)
                                          << QVariantList{QVariant::fromValue(PlaylistBulkOperation::Undo)} << quint64(0)
                                          << int(Status::Rejected) << quint64(0);
        // This value has the right type and is rejected for what it is, while the plain 3 in the
        // next row already fails on its type. The two statuses keep these cases apart.
        QTest::newRow("bulk 7") << int(Action::PlaylistBulk)
                                << QVariantList{QVariant::fromValue(PlaylistBulkOperation(7))} << quint64(0)
                                << int(Status::Rejected) << quint64(0);
        QTest::newRow("bulk as int") << int(Action::PlaylistBulk) << QVariantList{3} << quint64(0)
                                     << int(Status::InvalidArguments) << quint64(0);
        // Accepted because playlist 1 has clips. The handler in the test does nothing, so the row
        // checks only the answer and not the clearing.
        QTest::newRow("bulk clear") << int(Action::PlaylistBulk)
                                    << QVariantList{QVariant::fromValue(PlaylistBulkOperation::ClearPlaylist)}
                                    << quint64(0) << int(Status::Invoked) << quint64(0);
    }

    void selectionStatuses()
    {
        QFETCH(int, action);
        QFETCH(QVariantList, arguments);
        QFETCH(quint64, selectedBefore);
        QFETCH(int, status);
        QFETCH(quint64, selectedAfter);
        Fixture f;
        // The empty handler lets an accepted bulk operation end as Invoked without touching the
        // model. It refuses nothing itself, so a Rejected comes from the check ahead of it.
        f.operations.bind<PlaylistBulkOperation>(Action::PlaylistBulk, &f.owner, [](PlaylistBulkOperation) {});
        if (selectedBefore)
            f.select(selectedBefore);
        // Confirms the starting point, since many rows expect the selection to stay as it was and
        // would prove nothing if it had never been set.
        QCOMPARE(f.panel->selectedItemId(), selectedBefore);
        QCOMPARE(int(f.operations.execute(Action(action), arguments).status), status);
        QCOMPARE(f.panel->selectedItemId(), selectedAfter);
    }

    void removeSelectedWhileOnAirIsRefused()
    {
        Fixture f;
        f.select(2);
        // The same request is sent twice with only the ON AIR state changed in between. The first
        // must leave clip 2 alone, the second goes on to the RemoveItem handler of the fixture.
        f.model->setOnAirItem(2);
        QCOMPARE(f.operations.executeValue(Action::RemoveSelectedItem).status, Status::Rejected);
        f.model->clearOnAirItem();
        QCOMPARE(f.operations.executeValue(Action::RemoveSelectedItem).status, Status::Invoked);
        QVERIFY(!f.model->item(2));
    }

    void deleteOnlyPlaylistRefused()
    {
        auto model = plovis::test::newModelWithPlaylists({testHeader(1)}, 1);
        ControllerOperations operations;
        QObject owner;
        // The handler would accept anything, so the three refusals below come from the state of
        // the model: a single playlist, and no clips in it.
        operations.bind<PlaylistBulkOperation>(Action::PlaylistBulk, &owner, [](PlaylistBulkOperation) {});
        PlaylistPanel panel(model.get(), nullptr, false, nullptr, false, &operations);
        QCOMPARE(operations.executeValue(Action::PlaylistBulk, PlaylistBulkOperation::DeletePlaylist).status,
                 Status::Rejected);
        // Shuffling needs clips, and so does a relative step: in an empty playlist there is no
        // first clip to fall back on.
        QCOMPARE(operations.executeValue(Action::PlaylistBulk, PlaylistBulkOperation::Shuffle).status, Status::Rejected);
        QCOMPARE(operations.executeValue(Action::SelectRelativeItem, 1).status, Status::Rejected);
    }

    void wrongThreadAndAfterDeletion()
    {
        Fixture f;
        // Starts as Invoked, the answer that must not come, so the test also fails if the thread
        // never writes its result.
        Status fromThread = Status::Invoked;
        QThread* thread = QThread::create([&] {
            fromThread = f.operations.execute(Action::SelectItem, {QVariant::fromValue(qulonglong(1))}).status;
        });
        thread->start();
        // The lambda works on locals of this function by reference. Waiting for the thread keeps
        // them alive until it ends and makes it valid to read fromThread afterwards.
        thread->wait();
        delete thread;
        QCOMPARE(fromThread, Status::WrongThread);
        // The operations object outlives the panel. Once the panel is gone nobody answers
        // SelectItem, which must give Unavailable and not reach the deleted panel.
        f.panel.reset();
        QCOMPARE(f.operations.executeValue(Action::SelectItem, qulonglong(1)).status, Status::Unavailable);
    }

    void panelWithoutOperationsBindsItsOwn()
    {
        auto model = plovis::test::newModelWithPlaylists({testHeader(1)}, 1);
        plovis::test::appendTestClips(*model, 1, 1, 2);
        PlaylistPanel panel(model.get(), nullptr, false, nullptr, false, nullptr);
        // Given no operations, the panel makes its own as a child object, which is how findChild
        // can reach it. The request below proves that the selection actions are bound there too.
        auto* own = panel.findChild<ControllerOperations*>();
        QVERIFY(own);
        QCOMPARE(own->executeValue(Action::SelectItem, qulonglong(2)).status, Status::Invoked);
        QCOMPARE(panel.selectedItemId(), quint64(2));
    }

    void removingTheSelectedClip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("selectedIndex");  // -1 none
        // Index 3 is clip 4. Once it is removed clip 5 moves up to index 3 and is selected, so the
        // selection keeps its place. Removing the last clip, at index 4, falls back to index 3,
        // and removing the only clip leaves nothing selected.
        QTest::newRow("index 3 of 5") << 5 << 3 << 3;
        QTest::newRow("last") << 5 << 4 << 3;
        QTest::newRow("only") << 1 << 0 << -1;
    }

    void removingTheSelectedClip()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, selectedIndex);
        auto model = plovis::test::newModelWithPlaylists({testHeader(1)}, 1);
        plovis::test::appendTestClips(*model, 1, 1, count);
        ControllerOperations operations;
        PlaylistPanel panel(model.get(), nullptr, false, nullptr, false, &operations);
        const quint64 victim = model->itemIdAt(1, index);
        operations.executeValue(Action::SelectItem, qulonglong(victim));
        // Both spies start after the selection above, so they count only what the removal causes.
        QSignalSpy changed(&panel, &PlaylistPanel::selectionChanged);
        QSignalSpy requests(&operations, &ControllerOperations::operationAboutToExecute);
        QVERIFY(model->removeItem(victim));
        QCOMPARE(changed.count(), 1);
        // The panel moves the selection itself and reports it once. A SelectItem request here
        // would look to other listeners like a choice made by the user.
        QCOMPARE(requests.count(), 0);
        // selectedIndex counts in the shortened playlist, which is why the ID is looked up after
        // the removal.
        QCOMPARE(panel.selectedItemId(), selectedIndex < 0 ? quint64(0) : model->itemIdAt(1, selectedIndex));
    }

    void removingAnotherClipKeepsTheSelection()
    {
        Fixture f;
        f.select(2);
        QSignalSpy changed(f.panel.get(), &PlaylistPanel::selectionChanged);
        // Clip 4 is below the selected clip 2, so neither the selected clip nor its row changes
        // and no signal may come.
        QVERIFY(f.model->removeItem(4));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.panel->selectedItemId(), quint64(2));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
    }

    // Rows of a 5-clip playlist (clips 1..5); separator -1 for none.
    void moveKeepsTheSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("separator");
        // The columns hold rows, and the clip at row n has ID n + 1. Here clip 5 goes to the top,
        // which pushes the selected clip 2 from row 1 to row 2.
        QTest::newRow("last to first") << 4 << 0 << 1 << -1;
        QTest::newRow("first to last") << 0 << 4 << 2 << -1;
        QTest::newRow("selected first to last") << 0 << 4 << 0 << -1;
        QTest::newRow("selected last to first") << 4 << 0 << 4 << -1;
        // The moved clip passes the selected one: clip 2 goes from row 1 to row 3, and the
        // selected clip 3 slides up from row 2 to row 1. The next case does the same in the other
        // direction.
        QTest::newRow("down past the selection") << 1 << 3 << 2 << -1;
        QTest::newRow("up past the selection") << 3 << 1 << 2 << -1;
        // A row with a separator is taller, so its height has to travel with the clip: clip 2
        // takes the extra height from row 1 to row 4, and the rows in between must close up.
        QTest::newRow("separator clip to the end") << 1 << 4 << 1 << 1;
        QTest::newRow("past a separator clip") << 0 << 3 << 4 << 2;
        QTest::newRow("separator clip to the top") << 4 << 0 << 2 << 4;
    }

    // A move keeps the selected clip selected and current, asks for no SelectItem and reports
    // no selection change.
    void moveKeepsTheSelection()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, selected);
        QFETCH(int, separator);
        auto model = plovis::test::newModelWithPlaylists({testHeader(1)}, 1);
        plovis::test::appendTestClips(*model, 1, 1, 5);
        ControllerOperations operations;
        PlaylistPanel panel(model.get(), nullptr, false, nullptr, false, &operations);
        panel.resize(800, 800);
        if (separator >= 0)
            QVERIFY(model->setItemSeparatorBelow(quint64(separator + 1), true));
        const quint64 selectedId = quint64(selected + 1);
        operations.executeValue(Action::SelectItem, qulonglong(selectedId));
        // Checks the panel before the move as well, so that a problem found afterwards belongs to
        // the move.
        QCOMPARE(mirrorProblems(panel, *model), QString());
        QSignalSpy changed(&panel, &PlaylistPanel::selectionChanged);
        QSignalSpy requests(&operations, &ControllerOperations::operationAboutToExecute);
        // The target is the clip's final index, counted after it has left its old place. Moving
        // clip 1 from 0 to 4 in five clips makes it the last one, as the next line checks.
        QVERIFY(model->moveItem(quint64(from + 1), to));
        QCOMPARE(model->itemIdAt(1, to), quint64(from + 1));
        QCOMPARE(mirrorProblems(panel, *model), QString());
        QCOMPARE(panel.selectedItemId(), selectedId);
        // Checked apart from the panel's own ID, because QListWidget picks a new current item when
        // the current row is taken out, and a move done by taking and inserting could leave it on
        // a neighbour.
        QCOMPARE(A::list(panel)->currentItem()->data(ItemIdRole).toULongLong(), selectedId);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(requests.count(), 0);
    }

    // The rows keep their sizes through separators coming and going and through the tile and
    // multi-row looks.
    void rowSizesFollowSeparatorsAndLooks()
    {
        Fixture f;
        f.panel->show();
        PlaylistListWidget* list = A::list(*f.panel);
        QCOMPARE(layoutProblems(list), QString());
        // The plain height of clip 3 at row 2 is the base for the later checks; a separator must
        // add exactly uiScaled(12) to it.
        const int plain = list->visualItemRect(list->item(2)).height();
        QVERIFY(f.model->setItemSeparatorBelow(3, true));
        QCOMPARE(layoutProblems(list), QString());
        QCOMPARE(list->visualItemRect(list->item(2)).height(), plain + uiScaled(12));
        // Clip 3 moves from row 2 to row 4 and keeps its separator, so the taller row is looked
        // for at row 4 further down.
        QVERIFY(f.model->moveItem(3, 4));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
        // Switches to tiles and back. Tiles have other sizes, and none of them may remain in the
        // list layout.
        A::tileButton(*f.panel)->click();
        A::listButton(*f.panel)->click();
        QCOMPARE(layoutProblems(list), QString());
        f.panel->setMultiRowMode(true, {});
        QCOMPARE(layoutProblems(list), QString());
        f.panel->setMultiRowMode(false, {});
        QCOMPARE(layoutProblems(list), QString());
        QCOMPARE(list->visualItemRect(list->item(4)).height(), plain + uiScaled(12));
        QVERIFY(f.model->setItemSeparatorBelow(3, false));
        QCOMPARE(layoutProblems(list), QString());
        // The clip at the top is removed while its row is taller, so the rows below must move up
        // by its full height and not by that of a plain row.
        QVERIFY(f.model->setItemSeparatorBelow(1, true));
        QVERIFY(f.model->removeItem(1));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
        QVERIFY(f.model->setActivePlaylist(2));
        // The sizes must also follow in a playlist whose rows were built by switching to it and
        // not by the constructor.
        QVERIFY(f.model->setItemSeparatorBelow(12, true));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
    }

    // A row's texts and states are written when something first reads them, from the model as it
    // is then: rows read only after edits show the edits like the rows of a panel made afterwards,
    // and reading one row writes no other.
    void rowsWrittenWhenFirstReadShowTheModelThen()
    {
        Fixture f;  // never shown, so nothing paints a row
        for (quint64 id = 1; id <= 5; ++id)
            QVERIFY(A::fillPending(*f.panel, id));
        // The edits touch the name, the colour, the order and a separator while no row has been
        // written. The order becomes 5, 1, 2, 3, 4, so each clip's row number changes too.
        QVERIFY(f.model->setItemDisplayName(2, QStringLiteral("Late name")));
        QVERIFY(f.model->setItemColor(3, PlaylistItemColor::Yellow));
        QVERIFY(f.model->moveItem(5, 0));
        QVERIFY(f.model->setItemSeparatorBelow(4, true));
        QCOMPARE(f.panel->itemInfo(4)->separatorBelow, true);
        QVERIFY(A::fillPending(*f.panel, 2));
        // The separator is the exception to writing on first read, since the height of the row
        // depends on it. Reading it must give the new value and still leave the texts waiting.
        QCOMPARE(A::items(*f.panel).value(4)->data(SeparatorBelowRole).toBool(), true);
        QVERIFY(A::fillPending(*f.panel, 4));  // the separator is there without the rest

        // A second panel made after the edits serves as the reference: it has no earlier state, so
        // its rows can only show the model as it is now.
        PlaylistPanel later(f.model.get(), nullptr, false, nullptr, false, nullptr);
        // Reading these roles is also what writes a waiting row, so each call here counts as the
        // first read of its clip.
        const auto roles = [](QListWidgetItem* item) {
            QVariantList values;
            for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole),
                             int(DisplayNameRole), int(RowNumberRole), int(ItemColorRole), int(InPointTextRole),
                             int(ItemStateFlagsRole), int(ItemStatusRole), int(ProgressRole), int(SeparatorBelowRole)})
                values << item->data(role);
            return values;
        };
        QCOMPARE(roles(A::items(*f.panel).value(2)), roles(A::items(later).value(2)));
        // Clip 2 has just been read and clip 3 has not, which proves that the read wrote a single
        // row.
        QVERIFY(A::fillPending(*f.panel, 3));
        for (quint64 id = 1; id <= 5; ++id)
            QCOMPARE(roles(A::items(*f.panel).value(id)), roles(A::items(later).value(id)));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
    }

    // A screen reader reads every row, so all of them are written; a change that shifts a range
    // of rows must not then rewrite each of them at once (clearing 2,000 such clips did that for
    // every row below each removed one). Those rows wait for their next read, which shows what a
    // panel made afterwards shows; a row with a fade level the fill cannot know is written now.
    void shiftedRowsThatWereReadAreWrittenWhenNextRead_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("removal at the top") << 0;
        QTest::newRow("copy to the top") << 1;
        QTest::newRow("move from the top to the end") << 2;
    }

    void shiftedRowsThatWereReadAreWrittenWhenNextRead()
    {
        QFETCH(int, change);
        Fixture f;
        // ProgressRole is left out on purpose: clip 4 gets a fade level below that is known only
        // to this panel, so the later panel could not match it.
        const auto roles = [](QListWidgetItem* item) {
            QVariantList values;
            for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole),
                             int(DisplayNameRole), int(RowNumberRole), int(ItemColorRole), int(InPointTextRole),
                             int(ItemStateFlagsRole), int(ItemStatusRole), int(SeparatorBelowRole)})
                values << item->data(role);
            return values;
        };
        // Stands in for the screen reader: the values are dropped, and only the writing of the
        // rows counts. The loop after it confirms that no row is waiting before the change.
        for (quint64 id = 1; id <= 5; ++id)
            roles(A::items(*f.panel).value(id));
        f.panel->setItemProgress(4, 0.4);  // an outgoing crossfade's level
        for (quint64 id = 1; id <= 5; ++id)
            QVERIFY(!A::fillPending(*f.panel, id));

        switch (change) {
        // The orders become 2, 3, 4, 5 after the removal, a new copy followed by 1, 2, 3, 4, 5
        // after the copy, and 2, 3, 4, 5, 1 after the move.
        case 0: QVERIFY(f.model->removeItem(1)); break;
        case 1: QVERIFY(f.model->copyItemToPlaylist(3, 1, 0) != 0); break;
        default: QVERIFY(f.model->moveItem(1, 4)); break;
        }

        const QList<quint64> ids = listIds(*f.panel);
        // Looks at the rows between the first and the last, without clip 4. That is clip 3 after
        // the removal, clips 1, 2 and 3 after the copy, and clips 3 and 5 after the move.
        for (int row = 1; row < ids.size() - 1; ++row) {
            if (ids.at(row) != 4)
                QVERIFY2(A::fillPending(*f.panel, ids.at(row)), qPrintable(QString::number(ids.at(row))));
        }
        // Clip 4 has shifted as well but cannot wait, because a later fill from the model would
        // not know its level of 0.4. It is written at once and keeps the level.
        QVERIFY(!A::fillPending(*f.panel, 4));
        QCOMPARE(A::items(*f.panel).value(4)->data(ProgressRole).toDouble(), 0.4);

        PlaylistPanel later(f.model.get(), nullptr, false, nullptr, false, nullptr);
        QCOMPARE(listIds(later), ids);
        for (quint64 id : ids)
            QCOMPARE(roles(A::items(*f.panel).value(id)), roles(A::items(later).value(id)));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
    }

    // Each row of "documents" is the leader's playlist 1, merged one after the other while a
    // clip of it is the standby clip here (its row is written at once, since its status icon
    // cannot wait for the next read). 99 is a clip the leader added.
    void rowNumbersFollowTheLeadersOrder_data()
    {
        QTest::addColumn<QList<QList<quint64>>>("documents");
        QTest::addColumn<quint64>("standby");
        // The row number of the standby clip goes from 4 to 1 here. In the following cases it goes
        // from 3 to 2, from 2 to 4 and, pushed down by the new clip 99, from 3 to 4.
        QTest::newRow("standby clip to the top") << QList<QList<quint64>>{{4, 1, 2, 3, 5}} << quint64(4);
        QTest::newRow("standby clip shifted up") << QList<QList<quint64>>{{2, 3, 4, 5, 1}} << quint64(3);
        QTest::newRow("reversed") << QList<QList<quint64>>{{5, 4, 3, 2, 1}} << quint64(2);
        QTest::newRow("new clip at the top") << QList<QList<quint64>>{{99, 1, 2, 3, 4, 5}} << quint64(3);
        // The leader no longer has clip 1, but a standby clip is not dropped: it stays behind the
        // leader's clips as 2, 3, 4, 5, 1. The next case then brings it back from number 5 to
        // number 1 with a second merge.
        QTest::newRow("standby clip dropped, kept at the end")
            << QList<QList<quint64>>{{2, 3, 4, 5}} << quint64(1);
        QTest::newRow("standby clip dropped, then back at the top")
            << QList<QList<quint64>>{{2, 3, 4, 5}, {1, 2, 3, 4, 5}} << quint64(1);
    }

    void rowNumbersFollowTheLeadersOrder()
    {
        QFETCH(QList<QList<quint64>>, documents);
        QFETCH(quint64, standby);
        Fixture f;
        // Makes the clip the standby clip before the merges. Its status is read here and again at
        // the end, and must be the same both times.
        f.model->setCueState(standby, PlaylistCueState::Ready, QString());
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());  // every row read, as when shown
        QCOMPARE(A::items(*f.panel).value(standby)->data(ItemStatusRole).toInt(), 2);

        for (const QList<quint64>& order : documents) {
            // Each merge starts from the model's current document, so the clips of the other
            // playlists go in unchanged and only playlist 1 is rebuilt.
            PlaylistDocument document = f.model->toDocument();
            QHash<quint64, PlaylistItem> records;
            for (const PlaylistItem& item : std::as_const(document.items))
                records.insert(item.id, item);
            document.items.removeIf([](const PlaylistItem& item) { return item.playlistNumber == 1; });
            for (qsizetype i = 0; i < order.size(); ++i) {
                // Known clips keep their whole record and get only a new row. An ID without a
                // record, such as 99, becomes a fresh test clip of playlist 1.
                PlaylistItem record = records.value(order.at(i), testClip(order.at(i), 1));
                // Rows in the document count from 1, unlike rowOfItem(), which counts from 0.
                // Inserting at i also puts the clips of playlist 1 in order ahead of those of the
                // other playlists.
                record.row = int(i) + 1;
                document.items.insert(i, record);
            }
            // Keeps the next free ID above clip 99, so that the document does not offer an ID it
            // already uses.
            document.nextItemId = std::max<quint64>(document.nextItemId, 100);
            QString error;
            QVERIFY2(f.model->applySyncedDocument(document, &error), qPrintable(error));
            QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
        }
        QListWidgetItem* item = A::items(*f.panel).value(standby);
        QCOMPARE(item->data(ItemStatusRole).toInt(), 2);
        QCOMPARE(item->data(RowNumberRole).toInt(), f.model->rowOfItem(standby) + 1);
        // The two spaces belong to the check: they end the number, so a row that shows 10 does not
        // pass for 1.
        QVERIFY(item->text().startsWith(QString::number(f.model->rowOfItem(standby) + 1) + QStringLiteral("  ")));
    }

    void tabDropTargetsTheEnd()
    {
        Fixture f;
        QSignalSpy drops(f.panel.get(), &PlaylistPanel::itemDropRequested);
        // Calls the tab bar's handler directly, as a drop of clip 3 on the tab of playlist 2
        // would. That playlist holds four clips at indexes 0 to 3, so the requested position 4 is
        // behind the last one.
        A::tabs(*f.panel)->itemDropHandler(3, 2, false);
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops[0].at(1).toInt(), 2);
        QCOMPARE(drops[0].at(2).toInt(), 4);
    }

    void emptyNameTooltipAndRefusedRename()
    {
        Fixture f;
        QVERIFY(f.model->renamePlaylist(2, QString()));
        // Without a name the tooltip falls back to the playlist's number, so the tab never has an
        // empty tip.
        QCOMPARE(A::tabs(*f.panel)->tabToolTip(1), QStringLiteral("Playlist 2"));
        QCOMPARE(A::tabs(*f.panel)->tabText(1), QStringLiteral("2"));
        // A rename that is refused: the field shows the model's name again.
        ControllerOperations refusing;
        QObject owner;
        // Returning false is the refusal. The panel below has its own operations with this handler
        // only, so its rename cannot reach the model.
        refusing.bind<int, QString>(Action::RenamePlaylist, &owner, [](int, const QString&) { return false; });
        PlaylistPanel panel(f.model.get(), nullptr, false, nullptr, false, &refusing);
        QLineEdit* edit = A::nameEdit(panel);
        QCOMPARE(edit->text(), QStringLiteral("P1"));
        edit->setFocus();
        // A single key already sends the rename. The handler refuses it, and the field must return
        // to P1 at once without waiting for Enter or a loss of focus.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(edit->text(), QStringLiteral("P1"));
        QCOMPARE(f.model->playlistName(1), QStringLiteral("P1"));
    }

    void selectionsRememberedPerPlaylistAndResetForgets()
    {
        Fixture f;
        f.select(3);
        QVERIFY(f.model->setActivePlaylist(2));
        f.select(12);
        QVERIFY(f.model->setActivePlaylist(1));
        // Each playlist has its own remembered clip: going back to playlist 1 brings clip 3 back,
        // and playlist 2 then brings back clip 12.
        QCOMPARE(f.panel->selectedItemId(), quint64(3));
        QVERIFY(f.model->setActivePlaylist(2));
        QCOMPARE(f.panel->selectedItemId(), quint64(12));
        // The document is the model's own, so all the clips are still there. The selection is
        // dropped because of the import itself and not because a clip is missing.
        QVERIFY(f.model->importPlaylistDocument(f.model->toDocument()));
        QCOMPARE(f.panel->selectedItemId(), quint64(0));
        // Playlist 1 was not active during the import, so this checks that the remembered
        // selections were forgotten as well as the visible one.
        QVERIFY(f.model->setActivePlaylist(1));
        QCOMPARE(f.panel->selectedItemId(), quint64(0));
    }

    void orderChangeMovesTabs()
    {
        Fixture f;
        QVERIFY(f.model->movePlaylist(3, 0));
        QCOMPARE(A::tabs(*f.panel)->tabData(0).toInt(), 3);
        // The tab's data holds the playlist's number, its text the position: playlist 3 moved to
        // the front shows 1.
        QCOMPARE(A::tabs(*f.panel)->tabText(0), QStringLiteral("1"));
        QCOMPARE(mirrorProblems(*f.panel, *f.model), QString());
    }

    // Random edits on a real model; after each one the list mirrors the active playlist, the
    // ID table is exact and a removal makes no SelectItem request. PANEL_PROPERTY_SEED and
    // PANEL_PROPERTY_STEPS replay or widen it.
    void mirrorsTheModelThroughRandomEdits()
    {
        const quint32 seed = qEnvironmentVariableIsSet("PANEL_PROPERTY_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("PANEL_PROPERTY_SEED"))
                                 : 20261227u;
        // A value that is not a number reads as 0, which for the steps means that no edit is run.
        const int steps = qEnvironmentVariableIsSet("PANEL_PROPERTY_STEPS")
                              ? qEnvironmentVariableIntValue("PANEL_PROPERTY_STEPS")
                              : 1500;
        // Each choice below comes from this one generator, so a seed repeats a run. Adding,
        // removing or reordering a call to it changes the later edits of every seed, and a seed
        // noted earlier then no longer replays its failure.
        QRandomGenerator random(seed);
        Fixture f;
        QSignalSpy changed(f.panel.get(), &PlaylistPanel::selectionChanged);
        // Gives 0 for an empty playlist; the callers skip the edit then and the step only checks
        // the panel again.
        const auto anyClip = [&](int playlist) -> quint64 {
            const QList<quint64> ids = plovis::test::playlistItemIdsOf(*f.model, playlist);
            return ids.isEmpty() ? 0 : ids.at(random.bounded(int(ids.size())));
        };
        // Needs at least one playlist to choose from, which holds because the removal below runs
        // only while there is more than one.
        const auto anyPlaylist = [&]() -> int {
            const QList<int> order = plovis::test::playlistOrderOf(*f.model);
            return order.at(random.bounded(int(order.size())));
        };
        // IDs of clips whose analysis is not finished. Removing a clip does not take its ID out,
        // so an analysis may also end for a clip that is already gone, and the model and panel
        // have to cope with that.
        QList<quint64> pending;
        for (int step = 0; step < steps; ++step) {
            const int active = f.model->activePlaylistNumber();
            const int kind = random.bounded(16);
            QString what;
            // The requests and the signals are cleared before each edit, so the checks at the end
            // of the step concern this edit alone.
            f.requests.clear();
            const quint64 selectedBefore = f.panel->selectedItemId();
            changed.clear();
            bool removal = false;
            // Sixteen kinds are drawn evenly. Adding and moving have two numbers each and come
            // twice as often, and 14 has no case of its own, so it selects a clip.
            switch (kind) {
            case 0: case 1: {
                PlaylistItemRequest request;
                request.filePath = QStringLiteral("/media/r%1.mp4").arg(step);
                request.mediaType = PlaylistMediaType::Video;
                // Two thirds of the new clips go to the active playlist; the others go to any
                // playlist, where the list may have to stay as it is.
                request.playlistNumber = random.bounded(3) == 0 ? anyPlaylist() : active;
                f.model->addItems({request});
                what = QStringLiteral("add");
                break;
            }
            case 2: {
                // Half of the removals aim at the selected clip if there is one, since that is the
                // case in which the panel has to choose a new selection.
                const quint64 id = random.bounded(2) && selectedBefore ? selectedBefore : anyClip(active);
                removal = id != 0;
                if (id)
                    f.model->removeItem(id);
                what = QStringLiteral("remove %1").arg(id);
                break;
            }
            case 3: case 4: {
                const quint64 id = anyClip(active);
                if (id)
                    f.model->moveItem(id, random.bounded(std::max(1, f.model->activeItemCount())));
                what = QStringLiteral("move %1").arg(id);
                break;
            }
            case 5: {
                const quint64 id = anyClip(random.bounded(2) ? active : anyPlaylist());
                const int target = anyPlaylist();
                // The extra 1 allows the place behind the last clip: a target with four clips
                // gives positions 0 to 4. The target may also be the playlist the clip is already
                // in.
                if (id)
                    f.model->moveItemToPlaylist(id, target, random.bounded(f.model->itemCount(target) + 1));
                what = QStringLiteral("move %1 to %2").arg(id).arg(target);
                break;
            }
            case 6: {
                const quint64 id = anyClip(active);
                const int target = anyPlaylist();
                if (id)
                    f.model->copyItemToPlaylist(id, target, random.bounded(f.model->itemCount(target) + 1));
                what = QStringLiteral("copy %1 to %2").arg(id).arg(target);
                break;
            }
            case 7:
                // Half of the new names are empty and the other half contain markup characters, so
                // the tabs meet both.
                f.model->renamePlaylist(anyPlaylist(), random.bounded(2) ? QString() : QStringLiteral("<b>%1</b>").arg(step));
                what = QStringLiteral("rename");
                break;
            case 8:
                // The limit of six keeps the edits from spreading over ever more playlists that
                // the list does not show.
                if (f.model->regularPlaylistCount() < 6)
                    f.model->createPlaylist();
                what = QStringLiteral("create");
                break;
            case 9:
                if (f.model->regularPlaylistCount() > 1)
                    f.model->removePlaylist(anyPlaylist());
                what = QStringLiteral("remove playlist");
                break;
            case 10:
                f.model->movePlaylist(anyPlaylist(), random.bounded(f.model->regularPlaylistCount()));
                what = QStringLiteral("move playlist");
                break;
            case 11:
                f.model->setActivePlaylist(anyPlaylist());
                what = QStringLiteral("activate");
                break;
            case 12: {
                if (const quint64 id = f.model->addPendingItem(QStringLiteral("/media/p%1.mov").arg(step), active))
                    pending.append(id);
                if (!pending.isEmpty() && random.bounded(2)) {
                    // Analyses end in random order and not in the order the clips were added.
                    const quint64 id = pending.takeAt(random.bounded(int(pending.size())));
                    f.model->completeItemAnalysis(id, int(PlaylistMediaType::Video), 20000);
                }
                what = QStringLiteral("analysis");
                break;
            }
            case 15: {
                const quint64 id = anyClip(active);
                const bool on = random.bounded(2);
                if (id)
                    f.model->setItemSeparatorBelow(id, on);
                what = QStringLiteral("separator %1 %2").arg(id).arg(on);
                break;
            }
            case 13:
                // A reset drops the selection and what was remembered, so it runs in only one of
                // ten such steps, about one in 160 overall. In the other nine the step is a plain
                // check and its name stays empty.
                if (random.bounded(10) == 0) {
                    f.model->importPlaylistDocument(f.model->toDocument());
                    what = QStringLiteral("reset");
                }
                break;
            default: {
                const quint64 id = anyClip(active);
                if (id)
                    f.operations.executeValue(Action::SelectItem, qulonglong(id));
                what = QStringLiteral("select %1").arg(id);
                break;
            }
            }
            // Reads the rows of the active playlist too, so from the second step on an edit meets
            // rows that are already written. Rows still waiting during an edit are covered by
            // rowsWrittenWhenFirstReadShowTheModelThen().
            const QString problems = mirrorProblems(*f.panel, *f.model);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("step %1 (%2), seed %3: %4")
                                                        .arg(step)
                                                        .arg(what)
                                                        .arg(seed)
                                                        .arg(problems)));
            // After a removal the selection may move, but without a SelectItem request, and a move
            // must be reported exactly once. The number of signals is checked only if the selected
            // ID really changed.
            if (removal) {
                QVERIFY2(!f.requests.contains(Action::SelectItem), qPrintable(what));
                if (f.panel->selectedItemId() != selectedBefore)
                    QCOMPARE(changed.count(), 1);
            }
        }
    }

private:
    // Kept as a member because installTranslator() does not take ownership, and the translator has
    // to live as long as the tests use its texts.
    QTranslator translator;
};

QTEST_MAIN(TestPlaylistPanelFollowing)
#include "tst_playlistpanelfollowing.moc"
