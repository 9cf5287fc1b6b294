#pragma once

// The session log of a switcher check: the controller's own actions and every diagnostic of
// the current device, with the operator's observations, as one report object. Not a QObject;
// owned by value by the switcher controller; GUI thread only. Passwords, the host and any
// dotted quad never reach the report.

#include "switcher/switchermodels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class SwitcherCheckRecorder
{
public:
    void start(SwitcherModel model, const SwitcherConnectionSettings& connection);
    void stop(const QString& reason);
    void addEvent(const QString& kind, const QString& detail);
    void setOperatorInput(const QString& firmware, const QJsonObject& results, const QString& comment);
    // Empty before the first start.
    QJsonObject toJson() const;

    bool isRecording() const { return recording; }

private:
    void record(const QString& kind, const QString& detail);

    bool recording = false;
    SwitcherModel model = SwitcherModel::V8Hd;
    SwitcherConnectionSettings connection;
    QString startedAt;
    QString endedAt;
    QString stopReason;
    QString firmwareReportedByUser;
    QString operatorComment;
    QJsonObject operatorResults;
    QJsonArray events;
    qint32 droppedEventCount = 0;
};
