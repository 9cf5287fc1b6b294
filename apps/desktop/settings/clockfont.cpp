#include "settings/clockfont.h"

#include "app/settingsstore.h"

#include <QFontDatabase>
#include <QSettings>

#include <algorithm>

QFont clockFontFromSettings(const QSettings& settings)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString family = settings.value(QStringLiteral("time/fontFamily")).toString();
    if (!family.isEmpty())
        font.setFamily(family);
    bool ok = false;
    // Read as a 64-bit number first, so a huge stored value clamps instead of wrapping.
    const qlonglong stored = settings.value(QStringLiteral("time/fontSize"), kClockFontSizeDefault).toLongLong(&ok);
    const int size = ok ? int(std::clamp<qlonglong>(stored, kClockFontSizeMin, kClockFontSizeMax)) : kClockFontSizeDefault;
    font.setPointSize(size);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont clockFontFromSettings()
{
    // The guarded store: a settings file that is a FIFO or a device is never opened.
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    return clockFontFromSettings(*settings);
}
