#pragma once

// What the EDIT session's concern tests stand on, without the controller: the EDIT panel in a
// window, a playlist model that keeps every file online, a real EDIT player, the clip state and
// the one context, with a session clock the test sets.

#include "edit/player/editplayer.h"
#include "edit/session/editsessioncontext.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/mediagenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace plovis::test {

// Once per test: GStreamer, the settings file in folder and a generated clip of durationMs,
// "clip.mkv" in folder; empty when it could not be made.
inline QString prepareEditSessionTest(const QTemporaryDir& folder, qint64 durationMs)
{
    ensureGStreamer();
    if (!folder.isValid())
        return {};
    qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    const QString path = folder.filePath(QStringLiteral("clip.mkv"));
    MediaSpec media;
    media.durationMs = durationMs;
    QString error;
    if (!generateMediaFile(path, media, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return path;
}

struct EditSessionFixture
{
    static constexpr int kWaitMs = 30000;

    qint64 nowMs = 100000;
    QWidget window;
    EditPanel* panel = new EditPanel(nullptr, &window, nullptr);
    PlaylistModel model{nullptr, [](const QString&) { return true; }, 1000};
    EditPlayer player{nullptr};
    EditClipState clip;
    EditSessionContext context{panel, &model, player, clip, [this] { return nowMs; }};

    ~EditSessionFixture()
    {
        player.shutdown();
        QElapsedTimer elapsed;
        elapsed.start();
        while (!player.isShutdownComplete() && elapsed.elapsed() < kWaitMs)
            QTest::qWait(10);
    }

    quint64 addClip(const QString& path)
    {
        PlaylistItemRequest request;
        request.filePath = path;
        request.mediaType = PlaylistMediaType::Video;
        const QList<quint64> ids = model.addItems({request});
        return ids.isEmpty() ? 0 : ids.first();
    }

    // The clip becomes the one in EDIT (as the controller's load writes it), without the player.
    void putInEdit(quint64 itemId)
    {
        clip.itemId = itemId;
        clip.fileName = QStringLiteral("clip.mkv");
        model.setEditItem(itemId);
    }

    // The player loads path and is polled until it is ready with a known duration.
    bool loadPlayer(const QString& path)
    {
        if (!player.load(path))
            return false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs && !(player.isReady() && player.durationMs() > 0)) {
            player.poll();
            QTest::qWait(10);
        }
        return player.isReady() && player.durationMs() > 0;
    }
};

} // namespace plovis::test
