#include "switcher/switchercheckrecorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

constexpr int kEventLimit = 2000;
const char* const kOperationKeys[] = {"connection", "inputSend", "inputReceive", "fade", "reconnect"};

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

void SwitcherCheckRecorder::start(SwitcherModel newModel, const SwitcherConnectionSettings& newConnection)
{
    model = newModel;
    connection = newConnection;
    startedAt = nowText();
    endedAt.clear();
    stopReason.clear();
    firmwareReportedByUser.clear();
    operatorComment.clear();
    operatorResults = QJsonObject();
    events = QJsonArray();
    droppedEventCount = 0;
    recording = true;
    record(QStringLiteral("SESSION"),
           QStringLiteral("Recording started. Operator observations are independent of protocol responses."));
}

void SwitcherCheckRecorder::stop(const QString& reason)
{
    if (!recording)
        return;
    record(QStringLiteral("SESSION"), reason.isEmpty() ? QStringLiteral("Recording stopped.") : reason);
    stopReason = reason;
    endedAt = nowText();
    recording = false;
}

void SwitcherCheckRecorder::addEvent(const QString& kind, const QString& detail)
{
    if (recording)
        record(kind, detail);
}

void SwitcherCheckRecorder::record(const QString& kind, const QString& detail)
{
    static const QRegularExpression dottedQuad(QStringLiteral("\\b(?:[0-9]{1,3}\\.){3}[0-9]{1,3}\\b"));
    QString text = detail;
    if (!connection.password.isEmpty())
        text.replace(connection.password, QStringLiteral("[password omitted]"));
    if (!connection.host.isEmpty())
        text.replace(connection.host, QStringLiteral("[address omitted]"));
    text.replace(dottedQuad, QStringLiteral("[address omitted]"));
    if (events.size() >= kEventLimit) {
        events.removeFirst();
        ++droppedEventCount;
    }
    events.append(QJsonObject{{QStringLiteral("time"), nowText()},
                              {QStringLiteral("kind"), kind.left(32)},
                              {QStringLiteral("detail"), text.left(512)}});
}

void SwitcherCheckRecorder::setOperatorInput(const QString& firmware, const QJsonObject& results, const QString& comment)
{
    firmwareReportedByUser = firmware.left(80);
    operatorComment = comment.left(4096);
    QJsonObject stored;
    for (const char* key : kOperationKeys) {
        const QString value = results.value(QLatin1String(key)).toString();
        const bool known = value == u"worked" || value == u"failed" || value == u"unavailable";
        stored.insert(QLatin1String(key), known ? value : QStringLiteral("not-tested"));
    }
    operatorResults = stored;
}

QJsonObject SwitcherCheckRecorder::toJson() const
{
    if (startedAt.isEmpty())
        return {};
    const SwitcherModelInfo& info = switcherModelInfo(model);
    const int transport = int(effectiveSwitcherTransport(model, connection));
    const bool fade = switcherModelSupportsFade(model, transport);
    return QJsonObject{
        {QStringLiteral("format"), QStringLiteral("plovis-switcher-check")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("applicationVersion"), QCoreApplication::applicationVersion()},
        {QStringLiteral("implementation"), model == SwitcherModel::Vr50HdMk2 ? QStringLiteral("roland-vr50hd-lan-3")
                                                                            : QStringLiteral("roland-trial-1")},
        {QStringLiteral("build"), QStringLiteral(__DATE__ " " __TIME__)},
        {QStringLiteral("os"), QSysInfo::prettyProductName()},
        {QStringLiteral("architecture"), QSysInfo::buildCpuArchitecture()},
        {QStringLiteral("model"), QString::fromLatin1(info.id)},
        {QStringLiteral("modelName"), QString::fromLatin1(info.name)},
        {QStringLiteral("transport"), switcherTransportName(transport)},
        {QStringLiteral("firmwareReportedByUser"), firmwareReportedByUser},
        {QStringLiteral("startedAt"), startedAt},
        {QStringLiteral("endedAt"), endedAt},
        {QStringLiteral("recording"), recording},
        {QStringLiteral("stopReason"), stopReason},
        {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("inputSend"), true},
                                                     {QStringLiteral("inputReceive"), info.inputReceive},
                                                     {QStringLiteral("fade"), fade}}},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("sourceNumber"), connection.sourceNumber},
                                                 {QStringLiteral("tcpPort"), connection.port},
                                                 {QStringLiteral("baudRate"), connection.baudRate},
                                                 {QStringLiteral("midiDeviceId"), connection.midiDeviceId},
                                                 {QStringLiteral("inputSendEnabled"), connection.takeProgramWhenOnAir},
                                                 {QStringLiteral("inputReceiveEnabled"), connection.takeOnAirWhenProgramSelected},
                                                 {QStringLiteral("fadeEnabled"), connection.ftbFollowsProgram && fade}}},
        {QStringLiteral("operatorResults"), operatorResults},
        {QStringLiteral("operatorComment"), operatorComment},
        {QStringLiteral("droppedEventCount"), droppedEventCount},
        {QStringLiteral("events"), events},
    };
}
