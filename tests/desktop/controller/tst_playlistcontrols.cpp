// The main controller's playlist wiring on a real model and a real panel: the panel's gestures
// become requests, the clip actions refuse moves while ON AIR (copies pass), and
// the list follows what the model did.

#include "app/widgets/userinfocenter.h"
#include "controller/playlistcontrols.h"
#include "operations/controlleroperations.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using plovis::test::testHeader;

namespace {

// Playlists 1 (clips 1..4), 2 (clips 11..12) and the library 9 (clip 21).
struct Fixture {
    Fixture()
        : model(plovis::test::newModelWithPlaylists({testHeader(1), testHeader(2), testHeader(9, true)}, 1))
    {
        PlaylistModelTestAccess::setLibraryPlaylistEnabled(*model, true);
        plovis::test::appendTestClips(*model, 1, 1, 4);
        plovis::test::appendTestClips(*model, 2, 11, 2);
        plovis::test::appendTestClips(*model, 9, 21, 1);
        panel = std::make_unique<PlaylistPanel>(model.get(), nullptr, false, &centre, false, &operations);
        controls = std::make_unique<PlaylistControls>(
            PlaylistControls::Services{&operations, model.get(), panel.get(), &centre});
        controls->connectPlaylistControls();
        QObject::connect(&centre, &UserInfoCenter::messageChanged, &centre,
                         [this](UserInfoSeverity, const QString&, const QString& text, const QString&) {
                             messages.append(text);
                         });
    }
    QList<quint64> ids(int playlist) const { return plovis::test::playlistItemIdsOf(*model, playlist); }

    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    UserInfoCenter centre;
    std::unique_ptr<PlaylistPanel> panel;
    std::unique_ptr<PlaylistControls> controls;
    QStringList messages;
};

} // namespace

class TestPlaylistControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    void movesFollowTheModel()
    {
        Fixture f;
        emit f.panel->moveDownRequested(1);
        QCOMPARE(f.ids(1), (QList<quint64>{2, 1, 3, 4}));
        emit f.panel->itemDropRequested(4, 1, 0, false);
        QCOMPARE(f.ids(1), (QList<quint64>{4, 2, 1, 3}));
        emit f.panel->itemDropRequested(2, 2, 2, false);
        QCOMPARE(f.ids(2), (QList<quint64>{11, 12, 2}));
        QCOMPARE(f.panel->selectedItemId(), quint64(0));
    }

    void movesRefusedWhileOnAir()
    {
        Fixture f;
        f.model->setOnAirItem(3);
        QCOMPARE(f.operations.executeValue(Action::MoveItem, qulonglong(1), 1).status, Status::Rejected);
        QCOMPARE(f.operations.executeValue(Action::TransferItem, qulonglong(1), 2, 0, false).status, Status::Rejected);
        QCOMPARE(f.ids(1), (QList<quint64>{1, 2, 3, 4}));
        QVERIFY(f.messages.contains(QStringLiteral("Clips cannot be moved while ON AIR. Go OFF AIR first.")));
        // A copy is allowed.
        QCOMPARE(f.operations.executeValue(Action::TransferItem, qulonglong(1), 2, 0, true).status, Status::Invoked);
        QCOMPARE(f.ids(2).size(), 3);
    }

    void libraryClipsAreCopied()
    {
        Fixture f;
        QCOMPARE(f.operations.executeValue(Action::TransferItem, qulonglong(21), 1, 4, false).status, Status::Invoked);
        QCOMPARE(f.ids(9), (QList<quint64>{21}));
        QCOMPARE(f.ids(1).size(), 5);
        QCOMPARE(f.operations.executeValue(Action::TransferItem, qulonglong(999), 1, 0, false).status, Status::Rejected);
    }

    void duplicateSelectsTheCopy()
    {
        Fixture f;
        f.operations.executeValue(Action::SelectItem, qulonglong(3));
        QCOMPARE(f.operations.executeValue(Action::DuplicateSelectedItem).status, Status::Invoked);
        QCOMPARE(f.ids(1).size(), 5);
        QCOMPARE(f.ids(1).at(2), quint64(3));
        QCOMPARE(f.panel->selectedItemId(), f.ids(1).at(3));  // the copy, selected
    }

    // The copy of a MULTI row's main clip gets copies of its OUT 2 and OUT 3 clips, bound to it.
    void duplicateCopiesTheRowClips()
    {
        Fixture f;
        const int out2 = f.model->ensureAuxOutputPlaylist(2);
        const int out3 = f.model->ensureAuxOutputPlaylist(3);
        QVERIFY(out2 > 0 && out3 > 0);
        plovis::test::appendTestClips(*f.model, out2, 31, 1);
        plovis::test::appendTestClips(*f.model, out3, 41, 1);
        QVERIFY(f.model->setItemRowItem(31, 2));
        QVERIFY(f.model->setItemRowItem(41, 2));
        QCOMPARE(f.operations.executeValue(Action::DuplicateItem, qulonglong(2)).status, Status::Invoked);
        const QList<quint64> main = f.ids(1);
        QCOMPARE(main.size(), 5);
        const quint64 copy = main.at(2);
        QVERIFY(copy != 2);
        for (const int out : {out2, out3}) {
            const QList<quint64> row = f.ids(out);
            QCOMPARE(row.size(), 2);
            QCOMPARE(f.model->item(row.at(0))->rowItem, quint64(2));
            QCOMPARE(f.model->item(row.at(1))->rowItem, copy);
        }
        // A clip without row clips copies nothing else.
        QCOMPARE(f.operations.executeValue(Action::DuplicateItem, qulonglong(4)).status, Status::Invoked);
        QCOMPARE(f.ids(out2).size(), 2);
        QCOMPARE(f.ids(out3).size(), 2);
    }

    void bulkUndoFollowsTheModel()
    {
        Fixture f;
        auto* undo = [&]() -> QAction* {
            for (QAction* action : f.panel->findChild<QMenu*>(QStringLiteral("playlistMenu"))->actions())
                if (action->data().isValid() && action->data().toInt() == int(PlaylistBulkOperation::Undo))
                    return action;
            return nullptr;
        }();
        QVERIFY(undo && !undo->isEnabled());
        emit f.model->bulkUndoAvailableChanged(true);
        QVERIFY(undo->isEnabled());
    }

private:
    QTranslator translator;
};

QTEST_MAIN(TestPlaylistControls)
#include "tst_playlistcontrols.moc"
