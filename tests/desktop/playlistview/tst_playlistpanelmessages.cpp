// The playlist panel's messages on their own: the selected clip's ON AIR error once per clip and
// text, forgotten by a selection without one; the refused-action warning every time; the
// interlaced warning once per file; nothing at all without a centre. Offscreen.
#include "playlistview/widgets/playlistpanelmessages.h"

#include "app/widgets/userinfocenter.h"
#include "playlist/playlistmodel.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDir>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

struct Rig {
    explicit Rig(bool withCentre = true)
        : model(plovis::test::newModelWithPlaylists({plovis::test::testHeader(1)}, 1))
    {
        plovis::test::appendTestClips(*model, 1, 1, 3);
        if (withCentre) {
            centre = std::make_unique<UserInfoCenter>();
            QObject::connect(centre.get(), &UserInfoCenter::messageChanged, centre.get(),
                             [this](UserInfoSeverity, const QString& source, const QString& text, const QString& detail) {
                                 posted.append(source + QLatin1Char('|') + text + QLatin1Char('|') + detail);
                             });
        }
        messages = std::make_unique<PlaylistPanelMessages>(centre.get(), model.get());
    }
    void drain()
    {
        for (int i = 0; i < 16 && centre; ++i)
            centre->advance();
    }
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<UserInfoCenter> centre;
    std::unique_ptr<PlaylistPanelMessages> messages;
    QStringList posted;
};

PlaylistItem fileClip(const QString& path)
{
    PlaylistItem clip;
    clip.id = 7;
    clip.filePath = path;
    return clip;
}

} // namespace

class TestPlaylistPanelMessages : public QObject
{
    Q_OBJECT

private slots:
    void selectedErrorOncePerClipUntilForgotten()
    {
        Rig rig;
        rig.model->setOnAirItem(1);
        rig.model->setOnAirError(QStringLiteral("decoder failed"));
        const QString line = QStringLiteral("PLAYLIST|playlist.error.on_air|decoder failed");
        rig.messages->reportSelectedItemError(1);
        rig.messages->reportSelectedItemError(1);
        rig.drain();
        QCOMPARE(rig.posted.count(line), 1);
        // A clip without an error forgets the last one, so it is shown again afterwards.
        rig.messages->reportSelectedItemError(2);
        rig.centre->clearSource(QStringLiteral("PLAYLIST"));
        rig.messages->reportSelectedItemError(1);
        rig.drain();
        QCOMPARE(rig.posted.count(line), 2);
        // Nothing selected, nothing shown.
        rig.messages->reportSelectedItemError(0);
        rig.drain();
        QCOMPARE(rig.posted.count(line), 2);
    }

    // A CUE that failed because the clip's file is gone says so in the message line itself (the
    // line the footer keeps), from the first report on; the detail keeps the reason's text.
    void aFailedCueOfAnOfflineClipSaysItsMediaIsOffline()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
        Rig rig;
        const QString reason = QStringLiteral("The registered file could not be found.\n/media/clip2.mp4");
        rig.model->markItemMediaOffline(2);
        QVERIFY(rig.model->isItemOffline(2));
        rig.model->setCueState(2, PlaylistCueState::Failed, reason);
        rig.messages->reportSelectedItemError(2);
        rig.drain();
        QVERIFY2(rig.posted.contains(QStringLiteral("PLAYLIST|MEDIA OFFLINE: clip2.mp4|") + reason), qPrintable(rig.posted.join(u'\n')));
        QVERIFY2(rig.posted.filter(QStringLiteral("PREPARATION ERROR")).isEmpty(), qPrintable(rig.posted.join(u'\n')));
        // A failure of a clip whose file is there keeps the preparation error.
        rig.model->setCueState(3, PlaylistCueState::Failed, QStringLiteral("decoder failed"));
        rig.centre->clearSource(QStringLiteral("PLAYLIST"));
        rig.messages->reportSelectedItemError(3);
        rig.drain();
        QVERIFY2(rig.posted.contains(QStringLiteral("PLAYLIST|PREPARATION ERROR|decoder failed")), qPrintable(rig.posted.join(u'\n')));
    }

    void interlacedWarningOncePerFile()
    {
        Rig rig;
        const QString path = QDir::tempPath() + QStringLiteral("/playlistpanelmessages/Interview.MOV");
        rig.messages->warnInterlaced(fileClip(path), QStringLiteral("25p"));
        rig.messages->warnInterlaced(fileClip(QString()), QStringLiteral("50i"));
        rig.drain();
        QVERIFY2(rig.posted.filter(QStringLiteral("interlaced")).isEmpty(), qPrintable(rig.posted.join(';')));
        rig.messages->warnInterlaced(fileClip(path), QStringLiteral("50i"));
        rig.messages->warnInterlaced(fileClip(path.toLower()), QStringLiteral("50i"));
        rig.drain();
        QCOMPARE(rig.posted.filter(QStringLiteral("interlaced")).size(), 1);
    }

    void nothingWithoutACentre()
    {
        Rig rig(false);
        rig.model->setOnAirItem(1);
        rig.model->setOnAirError(QStringLiteral("decoder failed"));
        rig.messages->reportSelectedItemError(1);
        rig.messages->reportActionBlocked(PlaylistItemAction::OnAir);
        rig.messages->warnInterlaced(fileClip(QStringLiteral("/media/a.mov")), QStringLiteral("50i"));
        QVERIFY(rig.posted.isEmpty());
    }
};

PLOVIS_TEST_MAIN(TestPlaylistPanelMessages)

#include "tst_playlistpanelmessages.moc"
