// The thumbnail store against a real model and a thumbnailer double.

#include "media/playlistthumbnailstore.h"

#include "fakemediathumbnailer.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using plovis::test::FakeMediaThumbnailer;

// One 240 x 136 thumbnail at 32 bits a pixel.
constexpr qint64 kThumbnailBytes = 240 * 136 * 4;

namespace {

// Clips 1 and 2 (video, same file), 3 (audio), 4 (video) in playlist 1; clip 5 (audio) in 2.
struct Fixture {
    // The clips are added before the store exists, so the store starts on a filled model. With
    // false, fake stays null and the store gets no thumbnailer.
    explicit Fixture(bool withThumbnailer = true)
        : model(plovis::test::newModelWithPlaylists({plovis::test::testHeader(1), plovis::test::testHeader(2)}, 1))
    {
        PlaylistItem a = plovis::test::testClip(1, 1, QStringLiteral("/media/shared.mp4"));
        PlaylistItem b = plovis::test::testClip(2, 1, QStringLiteral("/media/shared.mp4"));
        PlaylistItem audio = plovis::test::testClip(3, 1, QStringLiteral("/media/song.mp3"));
        audio.mediaType = PlaylistMediaType::Audio;
        // A request for clip 3 is expected to carry this out point as its duration, see
        // audioOutChangeAsksNothing.
        audio.settings.outPointMs = 180000;
        PlaylistItem other = plovis::test::testClip(4, 1);
        PlaylistItem audio2 = plovis::test::testClip(5, 2, QStringLiteral("/media/song2.mp3"));
        audio2.mediaType = PlaylistMediaType::Audio;
        for (const PlaylistItem& item : {a, b, audio, other, audio2})
            PlaylistModelTestAccess::appendItem(*model, item);
        if (withThumbnailer)
            fake = new FakeMediaThumbnailer;
        store = std::make_unique<PlaylistThumbnailStore>(model.get(), fake, nullptr);
    }

    // Members go in reverse order of declaration: the store is destroyed before the model whose
    // raw pointer it was given.
    std::unique_ptr<PlaylistModel> model;
    FakeMediaThumbnailer* fake = nullptr;  // owned by the store
    std::unique_ptr<PlaylistThumbnailStore> store;
};

} // namespace

// Qt Test runs the private slots as tests and feeds the rows of a _data slot to the slot of the
// same name. The double records requests and answers when a test tells it to, so a test can look
// at the store between request and result.
class TestPlaylistThumbnailStore : public QObject
{
    Q_OBJECT

private slots:
    // A project opened again in a later run (a new model, store and cache read from the file)
    // takes the facts of its unchanged files from the cache: nothing is decoded for them until a
    // clip is shown. A file changed since is decoded again.
    void factsOfAnEarlierRunSpareTheDecode_data()
    {
        QTest::addColumn<QString>("change");
        // Sets the expected number of requests in the second run and whether the test ends there:
        // without an answer there are no facts to compare.
        QTest::addColumn<bool>("decodedAgain");
        QTest::newRow("unchanged") << QString() << false;
        QTest::newRow("rewritten with another size") << QStringLiteral("size") << true;
        // The bytes stay the same in this row, so the modification time alone must give the change
        // away.
        QTest::newRow("same size, another modification time") << QStringLiteral("time") << true;
    }
    void factsOfAnEarlierRunSpareTheDecode()
    {
        QFETCH(QString, change);
        QFETCH(bool, decodedAgain);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString clipPath = folder.filePath(QStringLiteral("clip.mp4"));
        const QString factsPath = folder.filePath(QStringLiteral("cache/media-facts.json"));
        // WriteOnly truncates, so the file ends up exactly as long as the given bytes. A short
        // write returns false, and the file is closed when the lambda returns.
        const auto writeClip = [&clipPath](const QByteArray& bytes) {
            QFile file(clipPath);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(writeClip(QByteArray(1000, 'a')));
        // One run of the program: the project's model, the facts file read, the store.
        struct Run {
            // The order in the body matters: the cache is set before the request, because the
            // request is what cached facts must spare. When the constructor ends, the double's
            // request list already shows whether a decode was asked for.
            explicit Run(const QString& clipPath, const QString& factsPath)
                : model(plovis::test::newModelWithPlaylists({plovis::test::testHeader(1)}, 1))
                , cache(factsPath)
            {
                PlaylistModelTestAccess::appendItem(*model, plovis::test::testClip(1, 1, clipPath));
                store = std::make_unique<PlaylistThumbnailStore>(model.get(), fake, nullptr);
                store->setMediaFactsCache(&cache);
                store->requestThumbnail(1);
            }
            std::unique_ptr<PlaylistModel> model;
            // Declared before the store, which gets its address, and so destroyed after it.
            MediaFactsCache cache;
            // This initializer runs before the constructor's body, which hands the pointer to the
            // store.
            FakeMediaThumbnailer* fake = new FakeMediaThumbnailer;  // owned by the store
            std::unique_ptr<PlaylistThumbnailStore> store;
        };
        MediaThumbnailResult first = FakeMediaThumbnailer::videoResult(Qt::red);
        {
            // The block ends the first run before the second begins, so the two share nothing but
            // the files on disk. No facts file exists yet, hence the one request.
            Run earlier(clipPath, factsPath);
            QCOMPARE(earlier.fake->requests.size(), 1);
            // The double reads no file, so the test puts the clip's real size and modification
            // time into the result. They tie the facts to this state of the file; without them the
            // second run would have nothing true to compare with.
            const FileStamp stamp = fileStamp(clipPath);
            first.fileSize = stamp.size;
            first.fileModifiedMs = stamp.modifiedMs;
            earlier.fake->answer(1, first);
        }  // the cache is written as it goes
        // The test makes no "cache" folder itself, so this also shows that the folder is created
        // on the way.
        QVERIFY(QFile::exists(factsPath));
        if (change == QStringLiteral("size")) {
            // One byte more than the 1000 written before: the row does not depend on the clock
            // having moved on between the two writes.
            QVERIFY(writeClip(QByteArray(1001, 'b')));
        } else if (change == QStringLiteral("time")) {
            // ReadWrite does not truncate, so the 1000 bytes stay, and the file must be open for
            // its time to be set.
            QFile file(clipPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // A full minute away from the recorded time, far more than the rounding of a file
            // system's time stamps.
            QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(first.fileModifiedMs + 60000),
                                     QFileDevice::FileModificationTime));
        }

        Run again(clipPath, factsPath);
        PlaylistThumbnailStore& store = *again.store;
        // The constructor of the second run has made its request by now. A changed file gives 1;
        // an unchanged one gives 0, as the cache supplied the facts.
        QCOMPARE(again.fake->requests.size(), decodedAgain ? 1 : 0);
        if (decodedAgain)
            return;
        QCOMPARE(store.mediaDuration(1), first.durationMs);
        QCOMPARE(store.videoSize(1), first.videoSize);
        QCOMPARE(store.codecText(1), first.codecText);
        QCOMPARE(store.audioChannelCount(1), first.audioChannels);
        QCOMPARE(store.frameRateText(1), first.frameRateText);
        // The clip has facts but no picture, and still must not look as if a decode were under
        // way.
        QVERIFY(!store.isThumbnailLoading(1));
        // In view, its picture is made.
        store.preferThumbnails({1});
        QCOMPARE(again.fake->requests.size(), 1);
    }

    // Follows clip 4 through a request, its answer, a repeated request and a second answer, then
    // sends an answer for a clip the model does not have.
    void requestThenResult()
    {
        Fixture f;
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        f.store->requestThumbnail(4);
        QCOMPARE(f.fake->requests.size(), 1);
        QCOMPARE(f.fake->requests.at(0).itemId, quint64(4));
        QCOMPARE(f.fake->requests.at(0).mediaType, 1);
        QVERIFY(!f.store->hasThumbnail(4));
        // Asking is silent; the signal comes with the picture.
        QCOMPARE(changed.size(), 0);
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::red));
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.store->hasThumbnail(4));
        QCOMPARE(f.store->thumbnail(4).size(), QSize(240, 136));
        QCOMPARE(f.store->thumbnailError(4), QString());
        // The facts describe the file, not the thumbnail: the picture is 240 x 136 while the video
        // size is 1920 x 1080.
        QCOMPARE(f.store->videoSize(4), QSize(1920, 1080));
        QCOMPARE(f.store->mediaDuration(4), std::optional<qint64>(90000));
        QCOMPARE(f.store->codecText(4), QStringLiteral("H.264"));
        QCOMPARE(f.store->audioChannelCount(4), 2);
        QCOMPARE(f.store->frameRateText(4), QStringLiteral("50i"));
        // The clip has its picture, so asking again must not reach the thumbnailer: the count
        // stays at 1.
        f.store->requestThumbnail(4);
        QCOMPARE(f.fake->requests.size(), 1);

        // A later result without a duration drops the earlier duration.
        MediaThumbnailResult again = FakeMediaThumbnailer::videoResult(Qt::blue);
        again.durationMs.reset();
        // No new request came before this answer; the store takes it all the same.
        f.fake->answer(4, again);
        QCOMPARE(f.store->mediaDuration(4), std::nullopt);
        // A result for a clip that left the model is dropped.
        f.fake->answer(77, FakeMediaThumbnailer::videoResult(Qt::blue));
        QVERIFY(!f.store->hasThumbnail(77));
    }

    void analysisThenReplaced()
    {
        Fixture f;
        // The state must be set before the request, since it is what holds the request back.
        PlaylistModelTestAccess::setAnalysisState(*f.model, 4, ItemAnalysisState{1, 100});
        f.store->requestThumbnail(4);
        QVERIFY(f.fake->requests.isEmpty());
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        QVERIFY(f.model->completeItemAnalysis(4, int(PlaylistMediaType::Video), 60000));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toULongLong(), 4u);
        // The signal came without a picture: it says that the clip's state changed, so a receiver
        // must not take it as proof that a thumbnail exists.
        QVERIFY(!f.store->hasThumbnail(4));
        f.store->requestThumbnail(4);
        // Two calls to requestThumbnail, one request in total: the one made during the analysis is
        // not sent in addition.
        QCOMPARE(f.fake->requests.size(), 1);
    }

    void clipsOfOneFileShareOnePixmap()
    {
        Fixture f;
        f.store->requestThumbnail(1);
        f.store->requestThumbnail(2);
        // Both answers carry the same QImage. Copies of a QImage share their data and cache key.
        const MediaThumbnailResult shared = FakeMediaThumbnailer::videoResult(Qt::green);
        f.fake->answer(1, shared);
        f.fake->answer(2, shared);
        QCOMPARE(f.store->distinctImageCount(), 1);
        // The shared picture counts once: 240 * 136 * 4 = 130560 bytes, not 261120 for two clips.
        QCOMPARE(f.store->keptThumbnailBytes(), kThumbnailBytes);
        // Equal cache keys mean one shared picture; two copies with equal pixels would have
        // different keys.
        QCOMPARE(f.store->thumbnail(1).cacheKey(), f.store->thumbnail(2).cacheKey());
        QVERIFY(f.model->removeItem(1));
        // Clip 2 still uses the picture, so removing clip 1 must not free it. It goes with its
        // last user, which the count of 0 below shows.
        QCOMPARE(f.store->distinctImageCount(), 1);
        QVERIFY(!f.store->hasThumbnail(1));
        // Removal also reaches the thumbnailer, so that no work goes on for a clip that is gone.
        QVERIFY(f.fake->cancelled.contains(1));
        QVERIFY(f.model->removeItem(2));
        QCOMPARE(f.store->distinctImageCount(), 0);
    }

    void newThumbnailPositionAsksOnce()
    {
        Fixture f;
        f.store->requestThumbnail(4);
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::red));
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        // A copy, changed step by step below and handed back whole; the model's own settings
        // change in setItemSettings.
        PlaylistItemSettings settings = f.model->item(4)->settings;
        settings.thumbnailPositionMs = 5000;
        QVERIFY(f.model->setItemSettings(4, settings));
        // The test does not call requestThumbnail again: the store asks by itself when the
        // position changes, so the count goes from 1 to 2.
        QCOMPARE(f.fake->requests.size(), 2);
        QCOMPARE(f.fake->requests.last().positionMs, std::optional<qint64>(5000));
        QVERIFY(f.store->hasThumbnail(4));  // the old picture stays
        // Nothing is announced yet, because the picture on show is the same until the new answer
        // comes.
        QCOMPARE(changed.size(), 0);
        // The copy still holds position 5000, so the fade is the one difference the store can see.
        settings.fadeIn.enabled = true;  // another setting
        QVERIFY(f.model->setItemSettings(4, settings));
        QCOMPARE(f.fake->requests.size(), 2);
        // A clip never requested asks nothing.
        PlaylistItemSettings unrequested = f.model->item(1)->settings;
        unrequested.thumbnailPositionMs = 100;
        QVERIFY(f.model->setItemSettings(1, unrequested));
        QCOMPARE(f.fake->requests.size(), 2);
    }

    void audioOutChangeAsksNothing()
    {
        Fixture f;
        f.store->requestThumbnail(3);
        QCOMPARE(f.fake->requests.size(), 1);
        QCOMPARE(f.fake->requests.at(0).durationMs, std::optional<qint64>(180000));
        // No position was chosen for the clip, so the request leaves it empty rather than sending
        // 0.
        QCOMPARE(f.fake->requests.at(0).positionMs, std::nullopt);
        PlaylistItemSettings settings = f.model->item(3)->settings;
        // The request carried 180000 ms as the duration. Shortening the clip to 120000 ms must not
        // start a second decode, so the count stays at 1.
        settings.outPointMs = 120000;
        QVERIFY(f.model->setItemSettings(3, settings));
        QCOMPARE(f.fake->requests.size(), 1);
    }

    void albumArtOptionForgetsEachAudioClipOnce()
    {
        Fixture f;
        // One video clip and two audio clips, the second in another playlist, all with a picture,
        // so that it shows whose picture is forgotten.
        for (quint64 id : {1, 3, 5}) {
            f.store->requestThumbnail(id);
            f.fake->answer(id, FakeMediaThumbnailer::videoResult(Qt::red));
        }
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        f.store->setAudioThumbnailOption(true);
        QCOMPARE(changed.size(), 2);
        // Clip 5 is in playlist 2: the option reaches audio clips beyond the first playlist. The
        // signals come as 3, then 5, and none comes for video clip 1.
        QCOMPARE(changed.at(0).at(0).toULongLong(), 3u);
        QCOMPARE(changed.at(1).at(0).toULongLong(), 5u);
        QVERIFY(f.store->hasThumbnail(1));
        QVERIFY(!f.store->hasThumbnail(3));
        QVERIFY(!f.store->hasThumbnail(5));
        // Setting the same value again must do nothing, or the audio pictures would be thrown away
        // for no change.
        f.store->setAudioThumbnailOption(true);
        QCOMPARE(changed.size(), 2);
        f.store->requestThumbnail(3);
        QVERIFY(f.fake->requests.last().preferAlbumArt);
        f.store->requestThumbnail(2);
        QCOMPARE(f.fake->requests.last().itemId, quint64(2));
        // Clip 2 is a video: the option is on, yet its request does not ask for album art.
        QVERIFY(!f.fake->requests.last().preferAlbumArt);
    }

    void offlineInvalidatesAndForgets()
    {
        Fixture f;
        f.store->requestThumbnail(4);
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::red));
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        // The test sets the flag first and then emits the signal itself, so a receiver that looks
        // at the model finds the new state. The same order is used for the way back.
        PlaylistModelTestAccess::setOffline(*f.model, 4, true);
        emit f.model->itemMediaAvailabilityChanged(4, true);
        // The thumbnailer is told the path, not the clip, so what it holds for that file can be
        // dropped.
        QCOMPARE(f.fake->invalidatedPaths, QStringList{f.model->item(4)->filePath});
        QVERIFY(!f.store->hasThumbnail(4));
        // -1 stands for an unknown channel count; the other facts of the clip are gone with it.
        QCOMPARE(f.store->audioChannelCount(4), -1);
        QCOMPARE(changed.size(), 1);
        f.store->requestThumbnail(4);
        // A request for an offline clip is held back: the count is still 1.
        QCOMPARE(f.fake->requests.size(), 1);
        PlaylistModelTestAccess::setOffline(*f.model, 4, false);
        emit f.model->itemMediaAvailabilityChanged(4, false);
        // Coming back online is enough to send the request; the test makes no further call.
        QCOMPARE(f.fake->requests.size(), 2);
        // One signal for going offline and one for coming back, the second before any new picture
        // has arrived.
        QCOMPARE(changed.size(), 2);
    }

    // Clip IDs repeat across projects: a project merged from the sync peer may give a clip that
    // has facts here another file. Those facts (and the picture) are not the new file's.
    void anotherFileUnderTheSameClipIsAskedAgain_data()
    {
        QTest::addColumn<QString>("leaderFile");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("inUse");
        // Decides the expectations after the sync: with true the facts are gone, one signal came
        // and the next request is sent; with false nothing changed for the store.
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("another file") << QStringLiteral("other.mp4") << QStringLiteral("other") << false << true;
        QTest::newRow("same file, another name") << QStringLiteral("clip.mp4") << QStringLiteral("renamed") << false
                                                 << false;
        QTest::newRow("CUE clip keeps its own file") << QStringLiteral("other.mp4") << QStringLiteral("other") << true
                                                     << false;
    }
    void anotherFileUnderTheSameClipIsAskedAgain()
    {
        QFETCH(QString, leaderFile);
        QFETCH(QString, displayName);
        QFETCH(bool, inUse);
        QFETCH(bool, forgotten);
        // Both files exist: the clip stays online and only its file changes.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Each file holds its own name as text, so both are non-empty and differ in content and
        // size.
        for (const QString& name : {QStringLiteral("clip.mp4"), QStringLiteral("other.mp4")}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0);
        }
        Fixture f;
        // Unlike the clips of the fixture, this one joins the model after the store was made.
        PlaylistModelTestAccess::appendItem(*f.model, plovis::test::testClip(6, 1, folder.filePath(QStringLiteral("clip.mp4"))));
        if (inUse)
            PlaylistModelTestAccess::setReferences(*f.model, 0, 6, 0, 0);
        f.store->requestThumbnail(6);
        f.fake->answer(6, FakeMediaThumbnailer::videoResult(Qt::red));
        QVERIFY(f.store->hasThumbnail(6));
        // The peer's document is this model's own with clip 6 edited, so the sync brings no other
        // difference that could disturb the counts.
        PlaylistDocument peer = f.model->toDocument();
        for (PlaylistItem& item : peer.items) {
            if (item.id == 6) {
                item.filePath = folder.filePath(leaderFile);
                item.displayName = displayName;
            }
        }
        // Made after the first answer, so it sees what the sync causes and not the arrival of the
        // picture.
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        QString error;
        QVERIFY2(f.model->applySyncedDocument(peer, &error), qPrintable(error));
        // The new name arrives in the row of the clip in use too. So its file was kept on purpose
        // there, and not because the sync passed the clip by.
        QCOMPARE(f.model->item(6)->displayName, displayName);
        // Going offline also forgets a clip's facts. An offline clip would therefore pass the
        // "forgotten" row for the wrong reason.
        QVERIFY(!f.model->isItemOffline(6));
        QCOMPARE(f.store->hasThumbnail(6), !forgotten);
        QCOMPARE(f.store->videoSize(6), forgotten ? QSize() : QSize(1920, 1080));
        QCOMPARE(f.store->mediaDuration(6), forgotten ? std::nullopt : std::optional<qint64>(90000));
        QCOMPARE(f.store->audioChannelCount(6), forgotten ? -1 : 2);
        QCOMPARE(f.store->frameRateText(6), forgotten ? QString() : QStringLiteral("50i"));
        // Counts the signals whose argument is clip 6; a signal for another clip would not be
        // counted here.
        QCOMPARE(changed.count(QList<QVariant>{QVariant::fromValue(quint64(6))}), forgotten ? 1 : 0);
        f.store->requestThumbnail(6);
        QCOMPARE(f.fake->requests.size(), forgotten ? 2 : 1);
        // For the clip in use this is still the path of clip.mp4, as the model did not take the
        // peer's file.
        QCOMPARE(f.fake->requests.last().filePath, f.model->item(6)->filePath);
    }

    void resetEmptiesEverythingQuietly()
    {
        Fixture f;
        // Set before the reset, so that the request at the end can show whether it outlived it.
        f.store->setAudioThumbnailOption(true);
        f.store->requestThumbnail(4);
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::red));
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        // The signal is emitted by hand and the model keeps its clips: what disappears below goes
        // because of the signal, not because the clips left.
        emit f.model->modelReset();
        QCOMPARE(f.fake->cancelAllCount, 1);
        QVERIFY(!f.store->hasThumbnail(4));
        QVERIFY(f.store->thumbnail(4).isNull());
        QCOMPARE(f.store->mediaDuration(4), std::nullopt);
        QCOMPARE(f.store->videoSize(4), QSize());
        QCOMPARE(f.store->distinctImageCount(), 0);
        // The reset stands for the whole list; no signal per clip is added to it.
        QCOMPARE(changed.size(), 0);
        f.store->requestThumbnail(3);
        QVERIFY(f.fake->requests.last().preferAlbumArt);  // the option survives
    }

    void failedResultCountsAsThumbnail()
    {
        Fixture f;
        f.store->requestThumbnail(4);
        MediaThumbnailResult failed;
        // A failure can come with a picture to show in place of the real one. The error text is
        // what marks it as failed.
        failed.image = QImage(240, 136, QImage::Format_RGBA8888);
        failed.image.fill(Qt::darkGray);
        failed.errorText = QStringLiteral("The file could not be read.");
        f.fake->answer(4, failed);
        QVERIFY(f.store->hasThumbnail(4));
        QCOMPARE(f.store->thumbnailError(4), failed.errorText);
        f.store->requestThumbnail(4);
        // The failed clip has a picture, so it is not asked again; otherwise a broken file would
        // be decoded at each request.
        QCOMPARE(f.fake->requests.size(), 1);
        // A null image keeps the facts only and announces nothing.
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        f.store->requestThumbnail(1);
        MediaThumbnailResult facts = FakeMediaThumbnailer::videoResult(Qt::red);
        facts.image = QImage();
        f.fake->answer(1, facts);
        QVERIFY(!f.store->hasThumbnail(1));
        QCOMPARE(f.store->codecText(1), QStringLiteral("H.264"));
        QCOMPARE(changed.size(), 0);
    }

    // Past the limit the least recently used thumbnail out of view goes, its facts stay; it is
    // asked again only once in view or painted. Reads and views count as use.
    void keepsWithinTheLimitOutOfView()
    {
        Fixture f;
        // Room for exactly two pictures, 261120 bytes. A third brings the total to 391680 and one
        // has to go.
        f.store->setKeptThumbnailLimitBytes(2 * kThumbnailBytes);
        QSignalSpy droppedSpy(f.store.get(), &PlaylistThumbnailStore::thumbnailDropped);
        // Different colours keep the pictures distinct, so that each counts in full against the
        // limit.
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            const quint64 id = QList<quint64>{1, 3, 4}.at(i);
            f.store->requestThumbnail(id);
            f.fake->answer(id, FakeMediaThumbnailer::videoResult(colours.at(i)));
        }
        QCOMPARE(droppedSpy.size(), 1);
        // No clip is in view and nothing was read since, so the oldest of 1, 3 and 4 goes.
        QCOMPARE(droppedSpy.at(0).at(0).toULongLong(), 1u);
        QVERIFY(!f.store->hasThumbnail(1));
        QCOMPARE(f.store->mediaDuration(1), std::optional<qint64>(90000));
        QCOMPARE(f.store->distinctImageCount(), 2);
        QCOMPARE(f.store->keptThumbnailBytes(), 2 * kThumbnailBytes);
        // A dropped clip is not a waiting one: nothing has been asked for it.
        QVERIFY(!f.store->isThumbnailLoading(1));
        // A plain request (a list rebuild asks for every clip) makes nothing again.
        f.store->requestThumbnail(1);
        QCOMPARE(f.fake->requests.size(), 3);

        // In view: asked again and kept; the other clip in view stays, the one out of view goes.
        f.store->preferThumbnails({1, 3});
        // Clip 3 still has its picture, so clip 1 alone is asked for: 3 requests become 4.
        QCOMPARE(f.fake->requests.size(), 4);
        QCOMPARE(f.fake->requests.last().itemId, quint64(1));
        QVERIFY(f.store->isThumbnailLoading(1));
        f.fake->answer(1, FakeMediaThumbnailer::videoResult(Qt::red));
        QVERIFY(f.store->hasThumbnail(1));
        QVERIFY(f.store->hasThumbnail(3));
        // The answer for clip 1 made three pictures again. Clips 1 and 3 are in view, which leaves
        // clip 4 to go, although its picture came after that of clip 3.
        QVERIFY(!f.store->hasThumbnail(4));
        QCOMPARE(droppedSpy.size(), 2);

        // Out of view again, a read keeps clip 3 over clip 1.
        f.store->preferThumbnails({});
        // This read is the step under test: it makes clip 3 the more recently used one. Without it
        // nothing would set clip 3 apart from clip 1.
        QVERIFY(!f.store->thumbnail(3).isNull());
        f.store->requestThumbnail(2);
        // Clip 2 has the same file as clip 1, but the yellow picture is a distinct one and again
        // the third.
        f.fake->answer(2, FakeMediaThumbnailer::videoResult(Qt::yellow));
        QVERIFY(!f.store->hasThumbnail(1));
        QVERIFY(f.store->hasThumbnail(3));
        QVERIFY(f.store->hasThumbnail(2));

        // A painted clip asks again; a lower limit drops all but the clips in view at once.
        f.store->showThumbnail(4);
        QCOMPARE(f.fake->requests.last().itemId, quint64(4));
        f.store->preferThumbnails({3});
        // With a limit of 0, clip 2 goes at once and clip 3 stays because it is in view. The kept
        // bytes may thus exceed the limit: 130560 are left.
        f.store->setKeptThumbnailLimitBytes(0);
        QVERIFY(f.store->hasThumbnail(3));
        QVERIFY(!f.store->hasThumbnail(2));
        QCOMPARE(f.store->keptThumbnailBytes(), kThumbnailBytes);
        // Removing a dropped clip forgets it: back, it is a new clip.
        QVERIFY(f.model->removeItem(2));
        // The one picture left is that of clip 3. Clip 2 had lost its own before, so its removal
        // must not lower the count a second time.
        QCOMPARE(f.store->distinctImageCount(), 1);
    }

    // The record comes once, when the last clip waiting for its first facts has them; a clip
    // removed meanwhile waits no more, and a thumbnail asked again (facts known) starts nothing.
    void mediaFactsRecordAfterTheLastFirstAnswer()
    {
        Fixture f;
        plovis::test::LogCapture log;
        // Three clips now wait for their first facts. The record must hold until the last of them
        // is answered or removed.
        for (quint64 id : {1, 3, 4})
            f.store->requestThumbnail(id);
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::red));
        QVERIFY(f.model->removeItem(3));
        // Clip 4 is answered and clip 3 removed, but clip 1 still waits.
        QVERIFY(!log.contains(QStringLiteral("MEDIA_FACTS")));
        MediaThumbnailResult failed;
        failed.image = QImage(240, 136, QImage::Format_RGBA8888);
        failed.errorText = QStringLiteral("The file could not be read.");
        // A failure also ends the waiting, but brings no duration. Clips 4 and 1 give answered=2,
        // clip 4 alone gives durations=1, and the removed clip 3 is in neither number.
        f.fake->answer(1, failed);
        const auto records = log.matching(QStringLiteral("MEDIA_FACTS"));
        QCOMPARE(records.size(), 1);
        // The seconds vary from run to run, so the text is compared up to them.
        QVERIFY2(records.at(0).text.startsWith(QStringLiteral("MEDIA_FACTS answered=2 durations=1 seconds=")),
                 qPrintable(records.at(0).text));

        log.clear();
        PlaylistItemSettings settings = f.model->item(4)->settings;
        settings.thumbnailPositionMs = 5000;
        // The new position makes the store ask for clip 4 again, but its facts are known, so its
        // answer must not bring a second record.
        QVERIFY(f.model->setItemSettings(4, settings));
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::blue));
        QVERIFY(!log.contains(QStringLiteral("MEDIA_FACTS")));
        // Back online after being offline, the clip's facts are asked anew.
        PlaylistModelTestAccess::setOffline(*f.model, 4, true);
        emit f.model->itemMediaAvailabilityChanged(4, true);
        PlaylistModelTestAccess::setOffline(*f.model, 4, false);
        emit f.model->itemMediaAvailabilityChanged(4, false);
        // Going offline made the store forget the facts, so this answer is a first one again and
        // brings its own record.
        f.fake->answer(4, FakeMediaThumbnailer::videoResult(Qt::red));
        QCOMPARE(log.matching(QStringLiteral("MEDIA_FACTS")).size(), 1);
    }

    void storeRefusesBadInput_data()
    {
        QTest::addColumn<quint64>("itemId");
        QTest::addColumn<bool>("nullImage");
        QTest::newRow("clip 0") << quint64(0) << false;
        // Clip 4 exists, so the null image is the one reason to refuse; in the other two rows the
        // image is fine and the ID is not.
        QTest::newRow("null image") << quint64(4) << true;
        QTest::newRow("unknown clip") << quint64(99) << false;
    }

    void storeRefusesBadInput()
    {
        QFETCH(quint64, itemId);
        QFETCH(bool, nullImage);
        Fixture f;
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        QImage image(10, 10, QImage::Format_RGB32);
        // Goes straight to the store, past requests and thumbnailer: the refusal has to come from
        // storeThumbnail itself.
        f.store->storeThumbnail(itemId, nullImage ? QImage() : image, QString());
        QCOMPARE(changed.size(), 0);
        QVERIFY(!f.store->hasThumbnail(itemId));
        QCOMPARE(f.store->distinctImageCount(), 0);
    }

    void withoutThumbnailer()
    {
        Fixture f(false);
        QVERIFY(!f.store->mediaThumbnailer());
        // Must do nothing harmful with no thumbnailer to pass the request to.
        f.store->requestThumbnail(4);
        QSignalSpy changed(f.store.get(), &PlaylistThumbnailStore::thumbnailChanged);
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The store still keeps and announces a picture handed to it directly.
        f.store->storeThumbnail(4, image, QStringLiteral("x"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.store->hasThumbnail(4));
        // Passing true instead of a thumbnailer makes the store create its own.
        PlaylistThumbnailStore owning(f.model.get(), true, nullptr);
        QVERIFY(owning.mediaThumbnailer());
        // As a QObject child of the store, it is deleted together with it.
        QCOMPARE(owning.mediaThumbnailer()->parent(), &owning);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included at its end.
PLOVIS_TEST_MAIN(TestPlaylistThumbnailStore)
#include "tst_playlistthumbnailstore.moc"
