/*
 * Checks how requested files become items of playlist 1, with the still question, the import queue
 * and a fake probe between request and model. init() builds that chain anew for each test and
 * cleanup() takes it down in reverse. A callback stands in for the still dialog: it notes the file
 * name and hands out prepared answers, so an item's out point tells which source supplied its
 * duration. Part of the work finishes on later event loop turns, so tests call
 * waitUntilCollected() before they read final results, unless the state in between is what they
 * check.
 */
#include "controller/mediaintake.h"

#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "media/mediaimportqueue.h"
#include "media/stillimagefile.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWidget>

namespace {

// Stills for the three picture suffixes, a 3 s video for everything else; no file is opened.
MediaDurationProbeResult fakeProbe(const QString& path)
{
    // The type follows from the name alone. A still leaves the probe without a duration, so its
    // out point has to come from an answer, a remembered value or a default, while 3000 ms points
    // to the probe.
    MediaDurationProbeResult result;
    result.ok = true;
    result.mediaType = isImageFile(path) ? 3 : 1;
    result.stillImage = result.mediaType == 3;
    if (!result.stillImage)
        result.durationMs = 3000;
    return result;
}

} // namespace

class TestMediaIntake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected messages below are English texts, so the translation must be installed
        // before any test runs.
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
    }
    void init();
    void cleanup();

    void stillQuestionsByFile_data();
    void stillQuestionsByFile();
    void aCancelledPictureIsSkippedSilently();
    void aRememberedDurationIsUsedWithoutAsking();
    void refusedFilesGetALineAndTheFolderIsRemembered();
    void theQuestionComesOneTurnAfterTheRequest();
    void analysisFailuresBecomeOneWarning();
    void multiOutputCells_data();
    void multiOutputCells();

private:
    // The file, created empty: the queue's worker probes only files that exist.
    QString file(const QString& name) const
    {
        const QString path = QDir(folder->path()).filePath(name);
        // Append creates a missing file but does not truncate an existing one, so asking for the
        // same name twice is harmless. The temporary QFile closes the file at the end of the
        // statement.
        QFile(path).open(QIODevice::WriteOnly | QIODevice::Append);
        return path;
    }
    QStringList addedNames() const;
    bool waitUntilCollected() const
    {
        // All three conditions are needed: the queue can be idle while the intake still holds
        // files behind an unanswered question. After 10 s the result is false, so callers wrap the
        // call in QVERIFY.
        return QTest::qWaitFor([this] { return queue->isIdle() && !queue->hasPendingImports() && !intake->isAdding(); },
                               10000);
    }

    QTranslator english;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ControllerOperations> operations;
    std::unique_ptr<UserInfoCenter> info;
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<MediaImportQueue> queue;
    std::unique_ptr<MediaIntake> intake;
    QStringList asked;                                     // paths the still question was asked for
    // An entry of std::nullopt means the question is cancelled. An empty list does not cancel: the
    // callback then answers 5000 ms, not remembered.
    QList<std::optional<ImageAddDialog::Result>> answers; // next answers, in order
};

void TestMediaIntake::init()
{
    folder = std::make_unique<QTemporaryDir>();
    window = std::make_unique<QWidget>();
    operations = std::make_unique<ControllerOperations>();
    info = std::make_unique<UserInfoCenter>();
    model = std::make_unique<PlaylistModel>();
    queue = std::make_unique<MediaImportQueue>(model.get(), fakeProbe);
    // The test object lives through all tests, so notes and unused answers of the previous one
    // have to be dropped here.
    asked.clear();
    answers.clear();
    MediaIntake::Services services{operations.get(), model.get(), queue.get(), info.get(), window.get(), {}, {}};
    // Each call uses up one prepared answer, so the answers must be listed in the order in which
    // the pictures are asked for.
    services.askStillImage = [this](const QString& path) -> std::optional<ImageAddDialog::Result> {
        asked.append(QFileInfo(path).fileName());
        return answers.isEmpty() ? std::optional<ImageAddDialog::Result>(ImageAddDialog::Result{5000, false})
                                 : answers.takeFirst();
    };
    intake = std::make_unique<MediaIntake>(services);
    intake->connectIntake();
}

// The intake was given raw pointers to the objects built before it, and the queue one to the
// model, so users go before what they use. Qt Test calls this after a failed test as well.
void TestMediaIntake::cleanup()
{
    intake.reset();
    queue.reset();
    model.reset();
    info.reset();
    operations.reset();
    window.reset();
    folder.reset();
}

QStringList TestMediaIntake::addedNames() const
{
    QStringList names;
    for (int row = 0; row < model->itemCount(1); ++row)
        names.append(model->item(model->itemIdAt(1, row))->displayName);
    return names;
}

// Names with a png or jpeg suffix ask, in either letter case. The bmp and gif rows take the video
// path: no question, type 1 and the probe's 3000 ms.
void TestMediaIntake::stillQuestionsByFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("mediaType");
    QTest::newRow("bmp queued unasked") << "logo.bmp" << false << 1;
    QTest::newRow("gif queued unasked") << "anim.gif" << false << 1;
    QTest::newRow("PNG asks") << "CARD.PNG" << true << 3;
    QTest::newRow("jpeg asks") << "photo.jpeg" << true << 3;
    QTest::newRow("mp4 queued unasked") << "clip.mp4" << false << 1;
}

void TestMediaIntake::stillQuestionsByFile()
{
    QFETCH(QString, name);
    QFETCH(bool, asks);
    QFETCH(int, mediaType);
    // Goes through the operation instead of calling the intake directly, so the connection between
    // the two is tested too.
    const auto status = operations->execute(ControllerOperations::Action::AddFiles, {QStringList{file(name)}});
    QCOMPARE(status.status, ControllerOperations::Status::Invoked);
    QVERIFY(waitUntilCollected());
    QCOMPARE(asked, asks ? QStringList{name} : QStringList{});
    QCOMPARE(addedNames(), QStringList{name});
    const PlaylistItem item = *model->item(model->itemIdAt(1, 0));
    QCOMPARE(int(item.mediaType), mediaType);
    // 5000 is the callback's answer when none is prepared; 3000 is what fakeProbe reports for a
    // video.
    QCOMPARE(item.settings.outPointMs, std::optional<qint64>(asks ? 5000 : 3000));
}

void TestMediaIntake::aCancelledPictureIsSkippedSilently()
{
    QSignalSpy messages(info.get(), &UserInfoCenter::messageChanged);
    // The middle answer cancels b.png. Row 1 of the playlist must then be c.jpg with 4000 ms,
    // which shows that the cancelled picture used up its own answer and left no gap.
    answers = {ImageAddDialog::Result{2000, false}, std::nullopt, ImageAddDialog::Result{4000, false}};
    intake->addMediaFiles({file("a.png"), file("b.png"), file("c.jpg")}, true, 0);
    QVERIFY(waitUntilCollected());
    QCOMPARE(asked, (QStringList{"a.png", "b.png", "c.jpg"}));
    QCOMPARE(addedNames(), (QStringList{"a.png", "c.jpg"}));
    QCOMPARE(model->item(model->itemIdAt(1, 1))->settings.outPointMs, std::optional<qint64>(4000));
    QCOMPARE(messages.count(), 0);
}

void TestMediaIntake::aRememberedDurationIsUsedWithoutAsking()
{
    // The true flag asks for the duration to be remembered. Had b.jpg or c.PNG been asked for, the
    // name would appear in asked and the item would have 5000 ms instead of 7500.
    answers = {ImageAddDialog::Result{7500, true}};
    intake->addMediaFiles({file("a.png"), file("b.jpg")}, true, 0);
    QVERIFY(waitUntilCollected());
    intake->addMediaFiles({file("c.PNG")}, false, 0);
    QVERIFY(waitUntilCollected());
    QCOMPARE(asked, QStringList{"a.png"});
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model->item(model->itemIdAt(1, row))->settings.outPointMs, std::optional<qint64>(7500));
}

void TestMediaIntake::refusedFilesGetALineAndTheFolderIsRemembered()
{
    QSignalSpy messages(info.get(), &UserInfoCenter::messageChanged);
    queue->shutdown(); // every enqueue is refused from now on
    intake->addMediaFiles({file("one.mp4"), file("two.wav")}, true, 0);
    QVERIFY(waitUntilCollected());
    QCOMPARE(model->itemCount(1), 0);
    // The folder is remembered although the queue refused both files.
    QCOMPARE(openSettingsFile()->value(QStringLiteral("fileDialog/lastMediaDirectory")).toString(),
             QFileInfo(file("one.mp4")).absolutePath());
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(info->source(), QStringLiteral("PLAYLIST"));
    QCOMPARE(info->text(), QStringLiteral("Some files could not be added."));
    // The fourth signal argument carries the details, one line per refused file, so two refusals
    // still make one message.
    QCOMPARE(messages.first().at(3).toString(),
             QStringLiteral("one.mp4: The media item could not be queued.\ntwo.wav: The media item could not be queued."));

    // Without remembering, the folder stays.
    intake->addMediaFiles({QStringLiteral("/elsewhere/three.mp4")}, false, 0);
    QCOMPARE(openSettingsFile()->value(QStringLiteral("fileDialog/lastMediaDirectory")).toString(),
             QFileInfo(file("one.mp4")).absolutePath());
}

// The request answers at once; the question and the files after it wait one turn, and a second
// request made meanwhile keeps its files behind the first one's.
void TestMediaIntake::theQuestionComesOneTurnAfterTheRequest()
{
    intake->addMediaFiles({file("first.mp4"), file("card.png"), file("after.mp4")}, true, 0);
    // The video ahead of the picture is in the model before any waiting, so an item appears there
    // without its analysis having been awaited.
    QCOMPARE(addedNames(), QStringList{"first.mp4"});
    QVERIFY(asked.isEmpty());
    // Nothing in this request needs a question, yet second.mp4 must not appear yet: it would land
    // ahead of card.png and after.mp4.
    intake->addMediaFiles({file("second.mp4")}, true, 0);
    QCOMPARE(addedNames(), QStringList{"first.mp4"});
    QVERIFY(waitUntilCollected());
    QCOMPARE(asked, QStringList{"card.png"});
    QCOMPARE(addedNames(), (QStringList{"first.mp4", "card.png", "after.mp4", "second.mp4"}));
}

void TestMediaIntake::analysisFailuresBecomeOneWarning()
{
    QSignalSpy messages(info.get(), &UserInfoCenter::messageChanged);
    // The signal is raised by hand, so no import has to fail. Both entries must arrive in a single
    // message, joined by a line break.
    emit queue->importsFailed({QStringLiteral("a.mp4: broken"), QStringLiteral("b.mp4: gone")});
    QCOMPARE(messages.count(), 1);
    QCOMPARE(info->text(), QStringLiteral("Some files could not be added."));
    QCOMPARE(messages.first().at(3).toString(), QStringLiteral("a.mp4: broken\nb.mp4: gone"));
}

void TestMediaIntake::multiOutputCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<qint64>("durationMs"); // -1: refused

    // No question is asked here, so these 5000 ms are the intake's own default. In the "still
    // chosen: asks" row the same number comes from the callback.
    QTest::newRow("still migrated: 5000 ms") << "a.png" << false << false << false << false << qint64(5000);
    QTest::newRow("still migrated: remembered") << "a.png" << false << true << false << false << qint64(9000);
    QTest::newRow("still chosen: asks") << "a.png" << true << false << false << true << qint64(5000);
    QTest::newRow("still chosen: remembered") << "a.png" << true << true << false << false << qint64(9000);
    QTest::newRow("still chosen: cancel") << "a.png" << true << false << true << true << qint64(-1);
    QTest::newRow("video chosen") << "v.mp4" << true << false << false << false << qint64(3000);
}

void TestMediaIntake::multiOutputCells()
{
    QFETCH(QString, name);
    QFETCH(bool, interactive);
    QFETCH(bool, remembered);
    QFETCH(bool, cancel);
    QFETCH(bool, asks);
    QFETCH(qint64, durationMs);
    if (remembered) {
        // An earlier picture sets the remembered duration. Its question is then cleared from
        // asked, so that the check below covers the tested file alone.
        answers = {ImageAddDialog::Result{9000, true}};
        intake->addMediaFiles({file("earlier.png")}, false, 0);
        QVERIFY(waitUntilCollected());
        asked.clear();
    }
    if (cancel)
        answers = {std::nullopt};
    // The question is settled before this call returns, so asked can be checked without waiting.
    // An id of 0 means that nothing was added.
    const quint64 id = intake->addMediaItem(file(name), 1, interactive);
    QCOMPARE(asked, asks ? QStringList{name} : QStringList{});
    if (durationMs < 0) {
        QCOMPARE(id, quint64(0));
        return;
    }
    QVERIFY(id != 0);
    QVERIFY(waitUntilCollected());
    // Read only after the wait, because a video's out point depends on the probe's result.
    QCOMPARE(model->item(id)->settings.outPointMs, std::optional<qint64>(durationMs));
}

PLOVIS_TEST_MAIN(TestMediaIntake)
#include "tst_mediaintake.moc"
