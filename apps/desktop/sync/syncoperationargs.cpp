#include "sync/syncoperationargs.h"

#include "sync/syncnumbers.h"

#include <QJsonObject>
#include <QMetaType>
#include <QStringList>

namespace plovis::sync {
namespace {

bool isFourByteEnumeration(QMetaType type)
{
    return type.flags().testFlag(QMetaType::IsEnumeration) && type.sizeOf() == 4;
}

std::optional<QJsonValue> encodeValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
        return QJsonValue(value.toInt());
    case QMetaType::UInt:
        return QJsonValue(double(value.toUInt()));
    case QMetaType::LongLong:
        return QJsonValue(QString::number(value.toLongLong(), 10));
    case QMetaType::ULongLong:
        return QJsonValue(QString::number(value.toULongLong(), 10));
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    default:
        break;
    }
    if (isFourByteEnumeration(type))
        return QJsonValue(*static_cast<const qint32*>(value.constData()));
    return std::nullopt;
}

std::optional<QVariant> decodeValue(QMetaType type, const QJsonValue& value)
{
    bool ok = false;
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool(false));
    case QMetaType::Int:
        return QVariant(syncIntegerFromJson<int>(value).value_or(0));
    case QMetaType::UInt:
        return QVariant(syncIntegerFromJson<uint>(value).value_or(0));
    case QMetaType::LongLong: {
        const qlonglong number = value.toString().toLongLong(&ok, 10);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    case QMetaType::ULongLong: {
        const qulonglong number = value.toString().toULongLong(&ok, 10);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    case QMetaType::QStringList: {
        QStringList list;
        for (const QJsonValue& element : value.toArray())
            list.append(element.toString());
        return QVariant(list);
    }
    default:
        break;
    }
    if (isFourByteEnumeration(type)) {
        const qint32 number = syncIntegerFromJson<qint32>(value).value_or(0);
        return QVariant(type, &number);
    }
    return std::nullopt;
}

} // namespace

std::optional<QJsonArray> encodeOperationArgs(const QVariantList& arguments)
{
    QJsonArray array;
    for (const QVariant& argument : arguments) {
        const std::optional<QJsonValue> value = encodeValue(argument);
        if (!value)
            return std::nullopt;
        array.append(QJsonObject{
            {QStringLiteral("t"), QString::fromLatin1(argument.metaType().name())},
            {QStringLiteral("v"), *value},
        });
    }
    return array;
}

std::optional<QVariantList> decodeOperationArgs(const QJsonArray& array)
{
    QVariantList arguments;
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const QByteArray name = object.value(QStringLiteral("t")).toString().toLatin1();
        const QMetaType type = name.isEmpty() ? QMetaType() : QMetaType::fromName(name);
        if (!type.isValid())
            return std::nullopt;
        std::optional<QVariant> value = decodeValue(type, object.value(QStringLiteral("v")));
        if (!value)
            return std::nullopt;
        arguments.append(std::move(*value));
    }
    return arguments;
}

} // namespace plovis::sync
