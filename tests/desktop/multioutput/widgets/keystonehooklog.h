#pragma once

// What the multi-output window sends to the program side through its keystone hooks, recorded
// for the keystone table and editor tests, and the keystone lines a stand-in deck received.

#include "fakeauxoutputdeck.h"

#include "multioutput/keystonecorners.h"
#include "multioutput/multioutputhooks.h"

#include <QString>
#include <QStringList>

#include <memory>

inline QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

struct HookLog
{
    QStringList calls;
    KeystoneHomography programMatrix = kIdentityKeystoneHomography;
    KeystoneHomography outputMatrix = kIdentityKeystoneHomography;
    QString screenName;
};

inline plovis::MultiOutputHooks recordingHooks(const std::shared_ptr<HookLog>& log)
{
    plovis::MultiOutputHooks hooks;
    hooks.setProgramKeystone = [log](const KeystoneHomography& m, bool enabled) {
        log->programMatrix = m;
        log->calls << QStringLiteral("programKeystone ") + flagText(enabled);
    };
    hooks.setOutputKeystone = [log](int output, const KeystoneHomography& m, bool enabled) {
        log->outputMatrix = m;
        log->calls << QStringLiteral("outputKeystone %1 ").arg(output) + flagText(enabled);
    };
    hooks.setProgramTestPattern = [log](bool on) { log->calls << QStringLiteral("programPattern ") + flagText(on); };
    hooks.setOutputTestPattern = [log](int output, bool on) {
        log->calls << QStringLiteral("outputPattern %1 ").arg(output) + flagText(on);
    };
    hooks.programScreenName = [log] { return log->screenName; };
    return hooks;
}

// The keystone lines a stand-in deck recorded (deck follow may log other operations meanwhile).
inline QStringList keystoneCalls(FakeAuxOutputDeck* deck)
{
    QStringList lines;
    for (const QString& line : std::as_const(deck->calls)) {
        if (line.startsWith(QLatin1String("setKeystone ")) || line.startsWith(QLatin1String("setNdiKeystone ")))
            lines << line;
    }
    return lines;
}
