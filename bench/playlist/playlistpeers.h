#pragma once

// What the playlist benchmarks share: the side-by-side timing of ours and a peer, and the peers'
// own work on a project's JSON tree.

#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistitemrequest.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <vector>

namespace plovis::bench {

// Ours beside the peer on the same input in one run: each timed `trials` times, alternately,
// and the medians and their ratio (ours / peer) reported as counters. `untimedBefore` runs
// before each timed call, either side's.
inline void reportBeside(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer,
                         const std::function<void()>& untimedBefore = {}, int trials = 3)
{
    const auto timed = [&untimedBefore](const std::function<void()>& run) {
        if (untimedBefore)
            untimedBefore();
        QElapsedTimer timer;
        timer.start();
        run();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (auto _ : state) {
        std::vector<double> oursMs;
        std::vector<double> peerMs;
        for (int trial = 0; trial < trials; ++trial) {
            oursMs.push_back(timed(ours));
            peerMs.push_back(timed(peer));
        }
        std::sort(oursMs.begin(), oursMs.end());
        std::sort(peerMs.begin(), peerMs.end());
        const double oursMedian = oursMs[oursMs.size() / 2];
        const double peerMedian = peerMs[peerMs.size() / 2];
        state.counters["ours_ms"] = oursMedian;
        state.counters["peer_ms"] = peerMedian;
        state.counters["ratio"] = oursMedian / peerMedian;
    }
}

inline QJsonDocument readJsonFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll());
}

// What adding clips to an opened file's JSON tree takes: each request's file checked, its clip's
// object appended to the items of playlist 1 (where every request goes) and the counter raised.
// Qt's containers are shared, so each level is taken out, changed and put back.
inline void appendClipsToJsonTree(QJsonDocument& json, const QList<PlaylistItemRequest>& requests)
{
    QJsonObject root = json.object();
    quint64 id = root.value(QLatin1StringView("nextItemId")).toString().toULongLong();
    QJsonArray playlists = root.take(QLatin1StringView("playlists")).toArray();
    QJsonObject first = playlists.at(0).toObject();
    QJsonArray items = first.take(QLatin1StringView("items")).toArray();
    for (const PlaylistItemRequest& request : requests) {
        if (!QFileInfo(request.filePath).isFile())
            qFatal("the peer's request names no file");
        PlaylistItem record = itemFromRequest(request, 1);
        record.id = id++;
        record.row = int(items.size()) + 1;
        items.append(playlistItemJson(record));
    }
    first.insert(QLatin1StringView("items"), items);
    playlists.replace(0, first);
    root.insert(QLatin1StringView("playlists"), playlists);
    root.insert(QLatin1StringView("nextItemId"), QString::number(id));
    json.setObject(root);
}

} // namespace plovis::bench
