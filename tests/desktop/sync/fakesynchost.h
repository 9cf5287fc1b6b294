/*
 * Answers the coordinator's questions from public fields and notes its commands as text in one
 * list. Arguments that do not fit into a string go to separate lists in the same order. No command
 * is carried out: state, multi and audioOnly stay as the test set them, so a test that needs the
 * effect must set it itself.
 */
#pragma once

// A SyncHost that returns the state the test sets and records every call in order
// ("setFollowing:true", "selectSwitcherInput:1", "followState", "applyProject", …).

#include "sync/synchost.h"

#include <QStringList>

namespace plovis::sync::test {

class FakeSyncHost : public SyncHost
{
public:
    SyncPlayState state;
    QByteArray project = QByteArrayLiteral("{\"format\":\"plovis-playlist\",\"version\":1}");
    // Set to false to make applyProject() fail with applyError as its message.
    bool applyResult = true;
    QString applyError;
    bool multi = false;
    bool audioOnly = false;
    QString root;
    QStringList calls;
    QList<SyncPlayState> followed;
    QList<QByteArray> appliedProjects;
    QList<QJsonObject> contexts;  // of runOperation
    QList<QVariantList> operationArguments;

    SyncPlayState currentState() override { return state; }
    QByteArray serializeProject() override { return project; }
    bool applyProject(const QByteArray& document, QString* error) override
    {
        // The attempt is recorded even when it is going to fail.
        calls << QStringLiteral("applyProject");
        appliedProjects << document;
        if (!applyResult && error)
            *error = applyError;
        return applyResult;
    }
    bool runOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context) override
    {
        // Adds one entry to calls, contexts and operationArguments alike, so the n-th operation
        // has its context and arguments at index n.
        calls << QStringLiteral("runOperation:") + action;
        contexts << context;
        operationArguments << arguments;
        return true;
    }
    void followState(const SyncPlayState& target) override
    {
        calls << QStringLiteral("followState");
        followed << target;
    }
    void setFollowing(bool following) override
    {
        calls << QStringLiteral("setFollowing:") + (following ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void selectSwitcherInput(int role) override { calls << QStringLiteral("selectSwitcherInput:%1").arg(role); }
    void remoteSwitcherTake() override { calls << QStringLiteral("remoteSwitcherTake"); }
    QString syncRoot() override { return root; }
    void cueStandby(quint64 clipId) override { calls << QStringLiteral("cueStandby:%1").arg(clipId); }
    bool isAudioOnly() override { return audioOnly; }
    void applyPeerAudioOnly(bool value) override
    {
        calls << QStringLiteral("applyPeerAudioOnly:") + (value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool isMulti() override { return multi; }
    void applyPeerMulti(bool value) override
    {
        calls << QStringLiteral("applyPeerMulti:") + (value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // Compares whole entries: after "setFollowing:true", asking for "setFollowing" gives false.
    bool called(const QString& call) const { return calls.contains(call); }
};

} // namespace plovis::sync::test
