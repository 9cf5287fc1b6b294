#pragma once

// The one channel from the multi-output window to the rest of the controller: callables the
// main controller fills and moves into the window, plus the playlist model. Any member may be
// empty; every caller tests it first and falls back to 0, -1, false or empty. GUI thread only.

#include "multioutput/keystonecorners.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class PlaylistModel;

namespace plovis {

struct MultiOutputHooks
{
    struct Row
    {
        quint64 itemId = 0;
        QString label;  // the clip's display name; empty when the model has no record

        friend bool operator==(const Row&, const Row&) = default;
    };

    std::function<QList<Row>()> rows;
    std::function<quint64()> onAirItemId;
    std::function<bool()> isOnAirPlaying;
    std::function<qint64()> onAirPositionMs;
    std::function<qint64(quint64 itemId)> itemInPointMs;
    std::function<void(const KeystoneHomography& matrix, bool enabled)> setProgramKeystone;
    std::function<void(bool on)> setProgramTestPattern;
    std::function<void(int output, const KeystoneHomography& matrix, bool enabled)> setOutputKeystone;
    std::function<void(int output, bool on)> setOutputTestPattern;
    std::function<QString()> programScreenName;
    // The screen the controller window is on: no extra output opens its full-screen window there.
    std::function<QString()> controllerScreenName;
    // The screen the program output (OUT 1) is shown on; empty while it is hidden. No extra
    // output covers it.
    std::function<QString()> programOutputScreenName;
    std::function<QString()> projectPath;
    std::function<quint64()> selectedItemId;
    std::function<QString(quint64 itemId)> itemFilePath;
    std::function<void()> refreshViews;
    PlaylistModel* model = nullptr;
    std::function<quint64(const QString& path, int playlistNumber, bool interactive)> addMediaItem;
    std::function<bool(quint64 itemId)> removeItem;
    std::function<void(bool active)> multiDeckModeChanged;
    std::function<qint64(quint64 itemId)> itemPlayableMs;
    std::function<qint64()> onAirElapsedMs;
    std::function<bool()> isOnAirRunning;
    std::function<quint64()> nextItemId;
};

} // namespace plovis
