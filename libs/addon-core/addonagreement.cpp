#include "addonagreement.h"

#include <QDateTime>

namespace {

int formatVersionOf(const AddonPackageInfo& package)
{
    return package.manifest.value(QLatin1StringView("formatVersion")).toInt(-1);
}

// A date and time in ISO 8601 (fractional seconds allowed) whose zone is UTC: "Z" or a zero
// offset. A time without a zone reads as local time and is refused.
bool isUtcTimeStamp(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!stamp.isValid())
        return false;
    return stamp.timeSpec() == Qt::UTC || (stamp.timeSpec() == Qt::OffsetFromUTC && stamp.offsetFromUtc() == 0);
}

} // namespace

QJsonArray agreementDigestArray(const AddonPackageInfo& package)
{
    QJsonArray digests;
    for (const AddonPackageFile& document : package.agreements)
        digests.append(QJsonObject{{QStringLiteral("path"), document.path}, {QStringLiteral("sha256"), document.sha256}});
    return digests;
}

QJsonObject buildAgreementAcceptance(const AddonPackageInfo& package)
{
    if (formatVersionOf(package) != 2 || package.agreements.isEmpty())
        return QJsonObject();
    return QJsonObject{
        {QStringLiteral("id"), package.manifest.value(QLatin1StringView("id"))},
        {QStringLiteral("version"), package.manifest.value(QLatin1StringView("version"))},
        {QStringLiteral("packageSha256"), package.packageSha256},
        {QStringLiteral("agreements"), agreementDigestArray(package)},
        {QStringLiteral("acceptedAtUtc"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
    };
}

bool acceptanceMatchesPackage(const AddonPackageInfo& package, const QJsonObject& acceptance)
{
    const auto text = [&](const char* key) { return acceptance.value(QLatin1StringView(key)).toString(); };
    const auto manifestText = [&](const char* key) { return package.manifest.value(QLatin1StringView(key)).toString(); };
    return formatVersionOf(package) == 2 && !package.agreements.isEmpty() && acceptance.size() == 5
           && text("id") == manifestText("id") && text("version") == manifestText("version")
           && text("packageSha256") == package.packageSha256
           && acceptance.value(QLatin1StringView("agreements")).toArray() == agreementDigestArray(package)
           && isUtcTimeStamp(text("acceptedAtUtc"));
}
