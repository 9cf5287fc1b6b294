#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class UserInfoCenter;

// Run on every tick of the composition root's 500 ms diagnostics timer: a new log write error
// becomes one "SYSTEM" warning ("logs.failed"); the same text again is not repeated, also when
// it went away in between.
class LogFailureCheck
{
public:
    explicit LogFailureCheck(UserInfoCenter* userInfoCenter, std::function<QString()> lastError = {});
    void operator()();

private:
    QPointer<UserInfoCenter> userInfoCenter_;
    std::function<QString()> lastError_;
    QString reported_;
};
