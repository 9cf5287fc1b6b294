#pragma once

// What the sync coordinator needs of the rest of the controller: the playout, the playlist
// model, the switcher and the sync folder. A pure interface with no data; the sync runtime
// implements it and outlives the coordinator, which never owns it. Keeping the coordinator
// behind it lets the lead and mode logic run without a playout engine.
//
// GUI thread only. Every operation is called while a control message or a heartbeat is being
// handled, so none may block for long. The order of the operations is fixed.

#include "sync/syncplaystate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

namespace plovis::sync {

class SyncHost
{
public:
    virtual ~SyncHost() = default;

    // A snapshot of this machine's playout now. "rev" stays 0 and "demoted" absent (the
    // coordinator fills them); "seekAge" is the coordinator's msSinceLastCorrection when >= 0.
    virtual SyncPlayState currentState() = 0;
    // The project as a playlist document (UTF-8 JSON, this machine's own paths); empty when
    // there is nothing to send.
    virtual QByteArray serializeProject() = 0;
    // Replaces the local project by a received document whose paths are already local; false
    // with *error set when refused.
    virtual bool applyProject(const QByteArray& document, QString* error) = 0;
    // Runs one mirrored operator action on the follower; false when it was not run.
    virtual bool runOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context) = 0;
    // Brings the ON AIR playout towards the target; the effect shows in later snapshots.
    virtual void followState(const SyncPlayState& target) = 0;
    // True in Following, Recovering and HandingOver, false otherwise and on stop.
    virtual void setFollowing(bool following) = 0;
    // Puts the video switcher on the input of the machine of that role (a SyncRole value).
    virtual void selectSwitcherInput(int role) = 0;
    // On the leader: the follower forwarded a TAKE pressed on its switcher.
    virtual void remoteSwitcherTake() {}
    // The local sync media folder; may be empty.
    virtual QString syncRoot() = 0;
    // Makes the clip (never 0) the selected standby item.
    virtual void cueStandby(quint64 clipId) { Q_UNUSED(clipId); }
    // The project's "audioOnly" flag.
    virtual bool isAudioOnly() { return false; }
    // The leader's "audioOnly" flag, given to a secondary only.
    virtual void applyPeerAudioOnly(bool audioOnly) { Q_UNUSED(audioOnly); }
    // The project runs in MULTI mode (rows of clips played together).
    virtual bool isMulti() { return false; }
    // The leader's "multi" flag, given to a secondary only when the project carries it.
    virtual void applyPeerMulti(bool multi) { Q_UNUSED(multi); }
};

} // namespace plovis::sync
