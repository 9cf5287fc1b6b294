// The Filler Content library in the composition root on a real model, playlist panel, ON AIR panel
// and import queue: clips dropped on the library or added from the clip menu are copied to its
// end, removal asks the Filler Content question and keeps the ON AIR refusal, dropped and chosen
// files become pending library clips, and the markers follow the ON AIR clip.

#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "controller/mediaintake.h"
#include "controller/medialibraryintegration.h"
#include "controller/playlistcontrols.h"
#include "controller/playlistremoval.h"
#include "controller/playoutwiring.h"
#include "desktop/widgetsupport/modalscript.h"
#include "edit/editunloader.h"
#include "media/mediaimportqueue.h"
#include "media/widgets/librarylist.h"
#include "media/widgets/medialibrarypanel.h"
#include "operations/controlleroperations.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using plovis::test::testHeader;

namespace {

constexpr int kRegular = 1;
// Playlist number of the library; its header is created below with the library flag that the
// regular one lacks.
constexpr int kLibrary = 9;

// The path is ignored, so the empty files the tests create count as videos of 3 s.
MediaDurationProbeResult fakeProbe(const QString&)
{
    MediaDurationProbeResult result;
    result.ok = true;
    result.mediaType = 1;
    result.durationMs = 3000;
    return result;
}

// Playlist 1 (clips 1..3) and the library 9 (clip 21).
struct Fixture {
    // realQuestion: the modal Filler Content question instead of the recorded answer.
    explicit Fixture(bool realQuestion = false)
        : model(plovis::test::newModelWithPlaylists({testHeader(kRegular), testHeader(kLibrary, true)}, kRegular))
    {
        PlaylistModelTestAccess::setLibraryPlaylistEnabled(*model, true);
        plovis::test::appendTestClips(*model, kRegular, 1, 3);
        plovis::test::appendTestClips(*model, kLibrary, 21, 1);
        playlistPanel = std::make_unique<PlaylistPanel>(model.get(), nullptr, false, &centre, false, &operations);
        programPanel = std::make_unique<ProgramPanel>(nullptr, &operations);
        controls = std::make_unique<PlaylistControls>(
            PlaylistControls::Services{&operations, model.get(), playlistPanel.get(), &centre});
        controls->connectPlaylistControls();
        // Removal goes through the playout's release, as in the program.
        selection = std::make_unique<ModelPlayoutSelection>(model.get());
        wiring = std::make_unique<PlayoutWiring>(PlayoutWiring::Services{
            &programWindow, programPanel.get(), selection.get(), model.get(), &centre, &operations, false, &root,
            [this] { return DualDeckBackend::createFake(engine); }});
        // Built after the wiring because it is handed the wiring's controller; that controller is
        // what lets a removal be refused while a clip is ON AIR.
        removal = std::make_unique<PlaylistRemoval>(PlaylistRemoval::Services{
            &operations, model.get(), playlistPanel.get(), &centre, wiring->controller(), &noEdit, {}});
        removal->bindActions();
        MediaIntake::Services intakeServices{&operations, model.get(), &queue, &centre, &window, {}, {}};
        // Takes the place of the file dialog: it notes the title it was given and returns the
        // files the test has chosen.
        intakeServices.askFiles = [this](const QString&, const QString& caption) {
            fileDialogCaptions.append(caption);
            return chosenFiles;
        };
        intake = std::make_unique<MediaIntake>(intakeServices);
        intake->connectIntake();
        MediaLibraryIntegration::Services services{
            &operations, model.get(), playlistPanel.get(), programPanel.get(), &window, {}, intake.get(), {}, {}};
        // With realQuestion the callback stays empty and the integration opens its own dialog,
        // which the test then has to answer.
        if (!realQuestion) {
            services.confirmRemoval = [this](const QString& name) {
                questions.append(name);
                return answer;
            };
        }
        library = std::make_unique<MediaLibraryIntegration>(services);
        library->setupMediaLibrary();
        // Connected after all the setup, so messages holds only what a test causes. The connection
        // has centre as its context and ends with it.
        QObject::connect(&centre, &UserInfoCenter::messageChanged, &centre,
                         [this](UserInfoSeverity, const QString&, const QString& text, const QString&) {
                             messages.append(text);
                         });
    }
    ~Fixture()
    {
        // The library goes first: its panel sits inside the ON AIR panel and it was given pointers
        // to several of the other objects. The removal goes before the wiring whose controller it
        // uses. The remaining members follow in reverse order of declaration.
        library.reset();
        removal.reset();
        wiring.reset();
        programPanel.reset();
    }
    QList<quint64> ids(int playlist) const { return plovis::test::playlistItemIdsOf(*model, playlist); }
    QListWidget* list() const
    {
        // Found by object name on each call, so it works only while the library exists.
        return library->panel()->findChild<QListWidget*>(QStringLiteral("mediaLibraryList"));
    }

    // Must stay the first member: the queue's initializer below already uses model.get(), and
    // members are built in the order of their declaration.
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    UserInfoCenter centre;
    QWidget window;
    MediaImportQueue queue{model.get(), fakeProbe};
    std::unique_ptr<PlaylistPanel> playlistPanel;
    std::unique_ptr<ProgramPanel> programPanel;
    std::unique_ptr<PlaylistControls> controls;
    QObject root;
    QWidget programWindow;
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    std::unique_ptr<ModelPlayoutSelection> selection;
    std::unique_ptr<PlayoutWiring> wiring;
    NoEditSessionUnloader noEdit;
    std::unique_ptr<PlaylistRemoval> removal;
    std::unique_ptr<MediaIntake> intake;
    std::unique_ptr<MediaLibraryIntegration> library;
    QStringList questions;
    // The recorded question is confirmed unless a test sets this to false.
    bool answer = true;
    QStringList chosenFiles;
    QStringList fileDialogCaptions;
    QStringList messages;
};

} // namespace

// Each test builds its own Fixture. The translator, the temporary folder and the settings file are
// shared by all of them, so a test that checks a stored setting has to clear it first.
class TestMediaLibraryIntegration : public QObject
{
    Q_OBJECT

    QTranslator english;
    QTemporaryDir folder;

    QString file(const QString& name) const
    {
        const QString path = QDir(folder.path()).filePath(name);
        // Creates the file if needed and keeps an existing one. The folder is shared, so the
        // second data row of a test finds the files of the first.
        QFile(path).open(QIODevice::WriteOnly | QIODevice::Append);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Several tests compare English texts, such as the menu entry and the question, so the
        // translation has to be in place first.
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        QVERIFY(folder.isValid());
    }

    void thePanelStandsInTheOnAirPanelOutsideMulti()
    {
        Fixture f;
        QVERIFY(f.library->panel());
        QVERIFY(f.programPanel->isAncestorOf(f.library->panel()));
        // The list is filled on a later event loop turn, not necessarily by the time the Fixture
        // is built, hence the waiting compare.
        QTRY_COMPARE(f.list()->count(), 1);
        // The side column gives way to the MULTI layout.
        f.programPanel->show();
        // isVisible() is false for a child of a hidden window, so without the show() above the
        // checks for a hidden panel would pass for the wrong reason.
        QVERIFY(f.library->panel()->isVisible());
        f.programPanel->setMultiOutputMode(true);
        QVERIFY(!f.library->panel()->isVisible());
        f.programPanel->setMultiOutputMode(false);
        QVERIFY(f.library->panel()->isVisible());
    }

    void aRegularClipIsCopiedToTheLibraryEnd_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("dropped on the library") << false;
        QTest::newRow("Add to Filler Content") << true;
    }

    void aRegularClipIsCopiedToTheLibraryEnd()
    {
        QFETCH(bool, fromMenu);
        Fixture f;
        if (fromMenu) {
            QMenu menu;
            // The integration adds its entry to a menu built elsewhere; here an empty menu and
            // clip 2 are enough to find it by name and trigger it.
            f.library->extendPlaylistContextMenu(&menu, 2);
            auto* add = menu.findChild<QAction*>(QStringLiteral("playlistAddToMalAction"));
            QVERIFY(add);
            QCOMPARE(add->text(), QStringLiteral("Add to Filler Content"));
            add->trigger();
        } else {
            emit f.library->panel()->playlistItemDropped(2);
        }
        // The clip is copied, not moved, so playlist 1 keeps all three.
        QCOMPARE(f.ids(kRegular), (QList<quint64>{1, 2, 3}));
        const QList<quint64> libraryIds = f.ids(kLibrary);
        // The model is read without waiting, because the copy is made inside the call. Clip 21
        // stays first, and the copy behind it has an id of its own but the file path of clip 2.
        QCOMPARE(libraryIds.size(), 2);
        QCOMPARE(libraryIds.first(), quint64(21));
        QCOMPARE(f.model->item(libraryIds.last())->filePath, f.model->item(2)->filePath);
        // The list catches up with the model later than the model changes. The id role then ties
        // the new row to the copy.
        QTRY_COMPARE(f.list()->count(), 2);
        QCOMPARE(f.list()->item(1)->data(plovis::LibraryItemIdRole).toULongLong(), libraryIds.last());
    }

    void anUnknownClipGetsNoMenuEntry()
    {
        Fixture f;
        QMenu menu;
        // No playlist holds an item 777, so there is nothing to copy and the menu must stay
        // without the entry.
        f.library->extendPlaylistContextMenu(&menu, 777);
        QVERIFY(!menu.findChild<QAction*>(QStringLiteral("playlistAddToMalAction")));
    }

    void removal_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<quint64>("onAir");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("refusalShown");
        QTest::newRow("confirmed") << true << quint64(0) << true << false;
        QTest::newRow("declined") << false << quint64(0) << false << false;
        // The clip ON AIR is clip 1 in playlist 1, while the one to remove is clip 21 in the
        // library. The removal is refused all the same, and the message says so.
        QTest::newRow("confirmed while a regular clip is ON AIR") << true << quint64(1) << false << true;
    }

    void removal()
    {
        QFETCH(bool, confirm);
        QFETCH(quint64, onAir);
        QFETCH(bool, removed);
        QFETCH(bool, refusalShown);
        Fixture f;
        // An id of 0 in the data row means that no clip is ON AIR.
        if (onAir != 0)
            f.model->setOnAirItem(onAir);
        f.answer = confirm;
        emit f.library->panel()->removeRequested(21);
        // Asked exactly once in every row, the refused one included: the question comes before the
        // ON AIR check.
        QCOMPARE(f.questions, QStringList{QStringLiteral("clip21")});
        QCOMPARE(f.ids(kLibrary).contains(21), !removed);
        QCOMPARE(f.messages.contains(qtTrId("playlist.on_air.no_remove")), refusalShown);
    }

    void theQuestionNamesFillerContent()
    {
        Fixture f(true);
        plovis::test::ModalScript script;
        QString question;
        // The script has to be ready before the signal below, because the emit does not return
        // until the modal dialog is closed. The text is copied out here, while the dialog still
        // exists.
        script.expectNamed(QStringLiteral("clipRemoveConfirmDialog"), [&question](QWidget* dialog) {
            question = static_cast<QMessageBox*>(dialog)->text();
            dialog->findChild<QPushButton*>(QStringLiteral("clipRemoveConfirmButton"))->click();
        });
        emit f.library->panel()->removeRequested(21);
        // Shows that the expected dialog really appeared; without it the comparison below would
        // only see an empty question.
        QVERIFY(script.done());
        QCOMPARE(question, QStringLiteral("Remove \"clip21\" from Filler Content?"));
        QVERIFY(!f.ids(kLibrary).contains(21));
    }

    void filesBecomePendingLibraryClips_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("dropped on the library") << true;
        QTest::newRow("chosen in the add dialog") << false;
    }

    void filesBecomePendingLibraryClips()
    {
        QFETCH(bool, dropped);
        Fixture f;
        const QString a = file(QStringLiteral("filler a.mp4"));
        const QString b = file(QStringLiteral("filler b.mp4"));
        // Both rows use the same folder. Without this removal, the value left by the first row
        // could satisfy the check in the second.
        openSettingsFile()->remove(QStringLiteral("fileDialog/lastMediaDirectory"));
        if (dropped) {
            emit f.library->panel()->filesDropped({a, b});
        } else {
            f.chosenFiles = {a, b};
            emit f.library->panel()->addFilesRequested();
            // The files go to the library, not to the playlist on screen: the title says so.
            QCOMPARE(f.fileDialogCaptions, QStringList{QStringLiteral("Add Files to Filler Content")});
        }
        QTRY_COMPARE(f.model->itemCount(kLibrary), 3);
        QCOMPARE(f.model->itemCount(kRegular), 3);
        // Row 0 is still clip 21, so the new files stand at rows 1 and 2 in the order in which
        // they were given.
        QCOMPARE(f.model->item(f.model->itemIdAt(kLibrary, 1))->filePath, a);
        QCOMPARE(f.model->item(f.model->itemIdAt(kLibrary, 2))->filePath, b);
        QCOMPARE(openSettingsFile()->value(QStringLiteral("fileDialog/lastMediaDirectory")).toString(),
                 QFileInfo(a).absolutePath());
        // Lets the imports finish before the Fixture is destroyed.
        QTRY_VERIFY(f.queue.isIdle() && !f.queue.hasPendingImports());
    }

    void markersFollowTheOnAirClip()
    {
        Fixture f;
        // Waits for the row to exist, as item(0) would be null on an empty list. The markers
        // themselves change within the model call, so the checks below need no waiting.
        QTRY_COMPARE(f.list()->count(), 1);
        f.model->setOnAirItem(21);
        QVERIFY(f.list()->item(0)->data(plovis::LibraryOnAirRole).toBool());
        f.model->clearOnAirItem();
        QVERIFY(!f.list()->item(0)->data(plovis::LibraryOnAirRole).toBool());
    }
};

PLOVIS_TEST_MAIN(TestMediaLibraryIntegration)
#include "tst_medialibraryintegration.moc"
