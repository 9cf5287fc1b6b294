#pragma once

// The panel tests' texts: English, whatever the machine's locale, with the user settings in a file
// the test owns so that a language choice never reaches the real ones. Call from initTestCase,
// GUI thread; keep the manager for the test's lifetime (a test may switch language with it).

#include "app/uilanguagemanager.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <memory>

// The language manager set to English, its pending language change delivered; null when English
// could not be set.
inline std::unique_ptr<plovis::UiLanguageManager> englishUiLanguage(const QString& settingsFile)
{
    qApp->setProperty("plovis.settingsFile", settingsFile);
    auto language = std::make_unique<plovis::UiLanguageManager>(qApp);
    if (!language->setLanguage(plovis::UiLanguage::English))
        return nullptr;
    QCoreApplication::sendPostedEvents();
    return language;
}
