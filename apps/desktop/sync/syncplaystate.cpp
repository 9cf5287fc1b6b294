#include "sync/syncplaystate.h"

#include "sync/syncnumbers.h"

#include <QJsonValue>
#include <QString>

namespace plovis::sync {
namespace {

QString decimal(quint64 value)
{
    return QString::number(value);
}

// The text of a JSON string as an unsigned decimal number; empty for anything else.
std::optional<quint64> decimalText(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const quint64 number = value.toString().toULongLong(&ok, 10);
    return ok ? std::optional<quint64>(number) : std::nullopt;
}

std::optional<bool> optionalBool(const QJsonValue& value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

void insertOptional(QJsonObject& object, const char* key, const std::optional<bool>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

} // namespace

QJsonObject writeSyncStateJson(const SyncPlayState& state)
{
    QJsonObject object{
        {QStringLiteral("item"), decimal(state.item)},
        {QStringLiteral("pos"), double(state.pos)},
        {QStringLiteral("play"), state.play},
        {QStringLiteral("rate"), state.rate},
        {QStringLiteral("ftb"), state.ftb},
        {QStringLiteral("rev"), decimal(state.rev)},
        {QStringLiteral("sel"), decimal(state.sel)},
        {QStringLiteral("cue"), state.cue},
        {QStringLiteral("xfer"), state.xfer},
        {QStringLiteral("xferPct"), state.xferPct},
    };
    if (state.epoch)
        object.insert(QStringLiteral("epoch"), decimal(*state.epoch));
    insertOptional(object, "timed", state.timed);
    insertOptional(object, "stall", state.stall);
    insertOptional(object, "render", state.render);
    insertOptional(object, "audio", state.audio);
    insertOptional(object, "switcher", state.switcher);
    insertOptional(object, "demoted", state.demoted);
    insertOptional(object, "rowClk", state.rowClk);
    if (state.seekAge)
        object.insert(QStringLiteral("seekAge"), double(*state.seekAge));
    return object;
}

SyncPlayState readSyncStateJson(const QJsonObject& object)
{
    SyncPlayState state;
    const auto value = [&](const char* key) { return object.value(QLatin1String(key)); };
    state.item = decimalText(value("item")).value_or(0);
    state.rev = decimalText(value("rev")).value_or(0);
    state.sel = decimalText(value("sel")).value_or(0);
    state.pos = syncIntegerFromJson<qint64>(value("pos")).value_or(-1);
    const QJsonValue rate = value("rate");
    if (rate.isDouble())
        state.rate = rate.toDouble();
    state.xfer = syncIntegerFromJson<int>(value("xfer")).value_or(0);
    state.xferPct = syncIntegerFromJson<int>(value("xferPct")).value_or(-1);
    state.play = value("play").toBool(false);
    state.ftb = value("ftb").toBool(false);
    state.cue = value("cue").toBool(false);
    state.epoch = decimalText(value("epoch"));
    state.timed = optionalBool(value("timed"));
    state.stall = optionalBool(value("stall"));
    state.render = optionalBool(value("render"));
    state.audio = optionalBool(value("audio"));
    state.switcher = optionalBool(value("switcher"));
    state.demoted = optionalBool(value("demoted"));
    state.rowClk = optionalBool(value("rowClk"));
    state.seekAge = syncIntegerFromJson<qint64>(value("seekAge"));
    return state;
}

void writeProjectAudioOnly(QJsonObject& message, bool audioOnly)
{
    message.insert(QStringLiteral("audioOnly"), audioOnly);
}

void writeProjectMulti(QJsonObject& message, bool multi)
{
    message.insert(QStringLiteral("multi"), multi);
}

bool readProjectAudioOnly(const QJsonObject& message)
{
    const QJsonValue value = message.value(QStringLiteral("audioOnly"));
    return value.isBool() && value.toBool();
}

std::optional<bool> readProjectMulti(const QJsonObject& message)
{
    return optionalBool(message.value(QStringLiteral("multi")));
}

} // namespace plovis::sync
