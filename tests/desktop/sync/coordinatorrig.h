/*
 * Drives a SyncCoordinator by handing JSON messages straight to onControlMessage(), so a test
 * needs neither a peer nor a socket. Signals are noted in lists as they are emitted, and
 * clearRecords() empties these before the step under test. The set-up methods build on one
 * another: following leads to leading, and leading to handing over. They start the coordinator
 * themselves, and enter() offers them by name for tables and the fuzzer.
 */
#pragma once

// One coordinator on a fake host and a fake link with a clock the test moves, the signals it
// emitted, and the ways to bring it into each mode through the messages a peer would send.

#include "fakesynchost.h"
#include "fakesynclink.h"

#include "sync/synccoordinator.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

namespace plovis::sync::test {

struct CoordinatorRig
{
    // Host and link stand before the coordinator, which holds pointers to them: members are
    // destroyed in reverse order, so they outlive it.
    FakeSyncHost host;
    FakeSyncLink link;
    // Moves only when a test changes it, so time limits can be crossed without waiting.
    qint64 clockMs = 10000;
    std::unique_ptr<SyncCoordinator> coordinator;
    QList<SyncCoordinator::Mode> modes;
    QStringList notices;     // "!text" for a warning
    QStringList failures;    // leaderFailure "problem:tookOver" and "demoted:problem"
    int readinessChanges = 0;

    CoordinatorRig()
    {
        coordinator = std::make_unique<SyncCoordinator>(&host, &link);
        // Reads the member on every call, so a changed clockMs counts at once.
        coordinator->setClock([this] { return clockMs; });
        // Connected without a context object, the lambdas run directly during the emit: the
        // records are complete when deliver() returns.
        QObject::connect(coordinator.get(), &SyncCoordinator::modeChanged,
                         [this](SyncCoordinator::Mode mode) { modes << mode; });
        QObject::connect(coordinator.get(), &SyncCoordinator::notice, [this](const QString& text, bool warning) {
            notices << (warning ? QStringLiteral("!") : QString()) + text;
        });
        QObject::connect(coordinator.get(), &SyncCoordinator::leaderFailure, [this](const QString& id, bool took) {
            failures << id + (took ? QStringLiteral(":true") : QStringLiteral(":false"));
        });
        QObject::connect(coordinator.get(), &SyncCoordinator::demotedByPeer,
                         [this](const QString& id) { failures << QStringLiteral("demoted:") + id; });
        QObject::connect(coordinator.get(), &SyncCoordinator::readinessChanged, [this] { ++readinessChanges; });
    }
    // The coordinator and the lambdas point into this very object, so a copy would still refer to
    // the first one.
    CoordinatorRig(const CoordinatorRig&) = delete;
    CoordinatorRig& operator=(const CoordinatorRig&) = delete;

    SyncCoordinator& c() { return *coordinator; }
    SyncCoordinator::Mode mode() const { return coordinator->mode(); }

    // Leaves readinessChanges, the clock and the host's other lists, such as followed, as they
    // are; compare those with an earlier value.
    void clearRecords()
    {
        host.calls.clear();
        link.sent.clear();
        modes.clear();
        notices.clear();
        failures.clear();
    }

    // The type is inserted last, so it replaces any "type" already among the keys.
    static QJsonObject message(const char* type, QJsonObject keys = {})
    {
        keys.insert(QStringLiteral("type"), QString::fromLatin1(type));
        return keys;
    }
    static QJsonObject hello(SyncRole peerRole, bool tookOver = false, bool demoted = false, bool onAir = false)
    {
        return message("hello", {{"role", syncRoleName(peerRole)},
                                 {"tookOver", tookOver},
                                 {"demoted", demoted},
                                 {"onAir", onAir}});
    }
    // The opposite of the coordinator's own role, so call it after start().
    SyncRole peerRole() const
    {
        return coordinator->role() == SyncRole::Primary ? SyncRole::Secondary : SyncRole::Primary;
    }
    void deliver(const QJsonObject& m) { coordinator->onControlMessage(m); }
    void peerHello(bool tookOver = false, bool demoted = false) { deliver(hello(peerRole(), tookOver, demoted)); }

    // The ways into each mode, as the peer would bring them about.
    void primaryLeading()
    {
        coordinator->start(SyncRole::Primary);
        peerHello();
    }
    // Two ways to the same mode: demoted, the primary leads first and is then told of the
    // takeover; otherwise the peer's first hello already says it took over.
    void primaryRecovering(bool demoted)
    {
        coordinator->start(SyncRole::Primary);
        if (demoted) {
            peerHello();
            deliver(message("takeover", {{"reason", "frozen"}, {"role", "secondary"}}));
        } else {
            peerHello(true);
        }
    }
    void secondaryFollowing()
    {
        coordinator->start(SyncRole::Secondary);
        peerHello();
    }
    // Took over after losing the primary, then the primary came back.
    void secondaryLeading()
    {
        secondaryFollowing();
        // Reports the loss directly instead of letting a timeout run out.
        coordinator->handlePeerLost(QStringLiteral("peer timeout"));
        peerHello();
    }
    void secondaryHandingOver()
    {
        secondaryLeading();
        // Set before "ready" is delivered, so the coordinator can only see item 0 while it handles
        // the message.
        host.state.item = 0;
        deliver(message("ready"));
    }
    void secondaryDemoted()
    {
        coordinator->start(SyncRole::Secondary);
        peerHello(false, true);  // the primary reports a failure: the secondary leads
        deliver(message("takeover", {{"reason", "stalled"}, {"role", "primary"}}));
    }

    // Every way in, by name; false for an unknown name.
    static QStringList setups()
    {
        // Keep the names in step with the branches of enter(). The fuzzer picks by index, byte
        // modulo 11: 13 gives 2, "secondary-standalone". Reordering changes what a stored input
        // means.
        return {"disabled", "primary-standalone", "secondary-standalone", "primary-leading", "primary-recovering",
                "primary-recovering-demoted", "secondary-following", "secondary-leading", "secondary-handingover",
                "secondary-demoted", "secondary-tookover"};
    }
    bool enter(const QString& setup)
    {
        // Started and then stopped, so this is the mode after stop(), not that of a coordinator
        // never started.
        if (setup == "disabled")
            coordinator->start(SyncRole::Primary), coordinator->stop();
        else if (setup == "primary-standalone")
            coordinator->start(SyncRole::Primary);
        else if (setup == "secondary-standalone")
            coordinator->start(SyncRole::Secondary);
        else if (setup == "primary-leading")
            primaryLeading();
        else if (setup == "primary-recovering")
            primaryRecovering(false);
        else if (setup == "primary-recovering-demoted")
            primaryRecovering(true);
        else if (setup == "secondary-following")
            secondaryFollowing();
        else if (setup == "secondary-leading")
            secondaryLeading();
        else if (setup == "secondary-handingover")
            secondaryHandingOver();
        else if (setup == "secondary-demoted")
            secondaryDemoted();
        else if (setup == "secondary-tookover")  // standalone after losing the primary
            secondaryFollowing(), coordinator->handlePeerLost(QStringLiteral("peer timeout"));
        else
            return false;
        return true;
    }
};

} // namespace plovis::sync::test
