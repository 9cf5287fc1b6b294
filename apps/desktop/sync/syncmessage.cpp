#include "sync/syncmessage.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

namespace plovis::sync {

char syncFrameType(SyncChannelPurpose purpose)
{
    return purpose == SyncChannelPurpose::Media ? 'M' : 'C';
}

QString syncPurposeName(SyncChannelPurpose purpose)
{
    return purpose == SyncChannelPurpose::Media ? QStringLiteral("media") : QStringLiteral("control");
}

QByteArray encodeSyncMessage(const QJsonObject& message, const QByteArray& tail)
{
    const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(json.size()), out.data());
    out.reserve(4 + json.size() + tail.size());
    out.append(json);
    out.append(tail);
    return out;
}

bool decodeSyncMessage(const QByteArray& plaintext, QJsonObject* message, QByteArray* tail)
{
    if (plaintext.size() < 4)
        return false;
    const quint32 jsonLength = qFromBigEndian<quint32>(plaintext.constData());
    if (jsonLength > quint32(plaintext.size() - 4))
        return false;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(plaintext.mid(4, qsizetype(jsonLength)), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    if (message)
        *message = document.object();
    if (tail)
        *tail = plaintext.mid(4 + qsizetype(jsonLength));
    return true;
}

} // namespace plovis::sync
