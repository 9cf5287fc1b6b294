#include "startupoptions.h"

namespace {
const QString kRestartErrorPrefix = QStringLiteral("--addon-restart-error=");
}

quint64 waitPidFromArguments(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--wait-pid"));
    if (index < 0 || index + 1 >= arguments.size())
        return 0;
    const QString& value = arguments.at(index + 1);
    // Digits only: toULongLong would also take a sign or surrounding white space.
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const quint64 pid = value.toULongLong(&ok, 10);
    return ok ? pid : 0;
}

QString addonRestartErrorDetail(const QStringList& arguments)
{
    for (qsizetype i = arguments.size() - 1; i >= 0; --i) {
        if (arguments.at(i).startsWith(kRestartErrorPrefix))
            return arguments.at(i).mid(kRestartErrorPrefix.size());
    }
    return QString();
}

AddonRestartStep decideAddonRestartStep(const QStringList& arguments, qsizetype pendingJobs,
                                        const std::function<bool()>& isRestartActive, bool recoveryPending)
{
    if (!addonRestartErrorDetail(arguments).isEmpty())
        return pendingJobs > 0 && recoveryPending ? AddonRestartStep::WarnThenExit : AddonRestartStep::WarnThenContinue;
    if (pendingJobs > 0)
        return AddonRestartStep::HandOver;
    if (arguments.contains(QStringLiteral("--addon-restart-complete")))
        return AddonRestartStep::Continue;
    return isRestartActive && isRestartActive() ? AddonRestartStep::HandOver : AddonRestartStep::Continue;
}
