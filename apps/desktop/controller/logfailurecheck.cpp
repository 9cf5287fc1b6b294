#include "controller/logfailurecheck.h"

#include "app/applog.h"
#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"

LogFailureCheck::LogFailureCheck(UserInfoCenter* userInfoCenter, std::function<QString()> lastError)
    : userInfoCenter_(userInfoCenter)
    , lastError_(lastError ? std::move(lastError) : std::function<QString()>(lastLogWriteError))
{
}

void LogFailureCheck::operator()()
{
    const QString error = lastError_();
    if (error.isEmpty() || error == reported_)
        return;
    reported_ = error;
    if (userInfoCenter_)
        userInfoCenter_->showWarning(QStringLiteral("SYSTEM"), LocalizedText("logs.failed").arg(error), QString());
}
