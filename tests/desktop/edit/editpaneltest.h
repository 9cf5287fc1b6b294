#pragma once

// What the EDIT panel tests share: finding a control by object name, and English texts with a
// settings file of the test's own.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>

template <typename T = QWidget>
T* child(const QWidget* panel, const char* name)
{
    return panel->findChild<T*>(QString::fromLatin1(name));
}

// Loads the English texts and points the settings at folder; false when the texts are missing.
inline bool useEnglishTexts(QTranslator& english, const QTemporaryDir& folder)
{
    if (!english.load(QStringLiteral(":/i18n/plovis_en.qm")))
        return false;
    QCoreApplication::installTranslator(&english);
    qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    return true;
}
