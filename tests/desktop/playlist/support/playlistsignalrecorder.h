#pragma once

// Records every signal of one PlaylistModel as a "name(arguments)" line, so tests compare the
// exact sequence an operation emits. Lives on the model's thread; direct connections. Not a
// child of the model; destroy it before the model or with it.

#include "playlist/playlistmodel.h"

#include <QObject>
#include <QSet>
#include <QStringList>

namespace plovis::test {

// The fields that differ from default PlaylistItemSettings, e.g. "{endMode=next,repeatCount=3}";
// "{}" for defaults.
QString describeItemSettings(const PlaylistItemSettings& settings);

class PlaylistSignalRecorder : public QObject {
    Q_OBJECT

public:
    explicit PlaylistSignalRecorder(PlaylistModel* model);

    QStringList lines() const { return recorded; }
    // The lines so far, clearing them.
    QStringList takeLines();
    void clear() { recorded.clear(); }
    // True when every signal the model declares is connected to this recorder.
    bool coversEverySignal() const;

private:
    template <typename Signal, typename Slot>
    void watch(Signal signal, Slot slot);
    void record(const char* name, const QStringList& arguments = {});

    PlaylistModel* model;  // not owned; outlives the recorder or deletes nothing of it
    QStringList recorded;
    QSet<int> watchedSignals;  // method indexes
};

} // namespace plovis::test
