#include "networkvideo/ndisendername.h"

#include "platform/runtimeloading/runtimeloading.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>

namespace {

constexpr qint64 kConfigMaxBytes = 1048576;

QString kindSuffix(NdiSenderKind kind)
{
    switch (kind) {
    case NdiSenderKind::Fill:
        return QStringLiteral(" Fill");
    case NdiSenderKind::Key:
        return QStringLiteral(" Key");
    case NdiSenderKind::Alpha:
        return QStringLiteral(" Alpha");
    case NdiSenderKind::Composite:
        break;
    }
    return QString();
}

QString configuredMachineName(const QString& configFolder)
{
    if (configFolder.isEmpty())
        return QString();
    QFile file(configFolder + QStringLiteral("/NDI/ndi-config.v1.json"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kConfigMaxBytes)
        return QString();
    // Read one byte past the cap: a file that grows after the size test is still refused.
    const QByteArray bytes = file.read(kConfigMaxBytes + 1);
    if (bytes.size() > kConfigMaxBytes)
        return QString();
    const QJsonValue name = QJsonDocument::fromJson(bytes).object().value(QLatin1String("ndi")).toObject().value(
        QLatin1String("machinename"));
    return name.isString() ? name.toString() : QString();
}

bool isControlCharacter(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

bool isUsableNdiName(const QString& name)
{
    return std::none_of(name.cbegin(), name.cend(), isControlCharacter);
}

QString ndiSenderNameFor(const NetworkVideoSettings& settings, NdiSenderKind kind, qsizetype longestMachineName)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString base = settings.name;
    std::replace_if(base.begin(), base.end(), isControlCharacter, QChar(u' '));
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Orvane-NDI-OUTPUT");
    base.replace(unsafe, QStringLiteral(" "));
    const qsizetype limit = std::clamp<qsizetype>(229 - longestMachineName, 16, 200);
    return base.left(limit) + kindSuffix(kind);
}

QString ndiSenderName(const NetworkVideoSettings& settings, NdiSenderKind kind)
{
    qsizetype longest = 0;
    for (const QString& name : ndiMachineNames())
        longest = std::max(longest, name.size());
    return ndiSenderNameFor(settings, kind, longest);
}

QStringList ndiMachineNamesFrom(const QString& hostName, const QString& configFolder)
{
    QStringList names{hostName, configuredMachineName(configFolder)};
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QStringList ndiMachineNames()
{
    static const QStringList names = ndiMachineNamesFrom(
        QSysInfo::machineHostName(), QFile::decodeName(plovis::platform::kNetworkVideoConfigFolder));
    return names;
}
