#include "app/uilanguagemanager.h"

#include "app/settingsstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace plovis {

namespace {

const QString languageKey = QStringLiteral("ui/language");

const UiLanguageInfo* findLanguage(UiLanguage language)
{
    for (const UiLanguageInfo& info : UiLanguageManager::languages()) {
        if (info.language == language)
            return &info;
    }
    return nullptr;
}

void setError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

UiLanguageManager::UiLanguageManager(QCoreApplication* application, QObject* parent)
    : QObject(parent)
    , application_(application)
{
}

UiLanguageManager::~UiLanguageManager()
{
    if (application_ && installedTranslator_)
        QCoreApplication::removeTranslator(installedTranslator_.get());
    if (application_ && qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_.get());
}

const QList<UiLanguageInfo>& UiLanguageManager::languages()
{
    static const QList<UiLanguageInfo> table{
        {UiLanguage::English, QStringLiteral("en"), QStringLiteral("English"), QStringLiteral(":/i18n/plovis_en.qm")},
        {UiLanguage::Japanese, QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral(":/i18n/plovis_ja.qm")},
    };
    return table;
}

UiLanguage UiLanguageManager::savedLanguage() const
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    const QString code = settings->value(languageKey, QStringLiteral("en")).toString();
    for (const UiLanguageInfo& info : languages()) {
        if (info.code == code)
            return info.language;
    }
    return UiLanguage::English;
}

bool UiLanguageManager::setLanguage(UiLanguage language, QString* errorText)
{
    const UiLanguageInfo* info = findLanguage(language);
    if (!info || !application_) {
        setError(errorText, qtTrId("settings.language.unknown"));
        return false;
    }

    auto translator = std::make_unique<QTranslator>();
    const bool loaded = translator->load(info->resourcePath);
    qInfo().noquote() << "READ_SOURCE translation" << info->resourcePath << "loaded=" << loaded;
    if (!loaded) {
        setError(errorText, qtTrId("settings.language.load_failed").arg(info->resourcePath));
        return false;
    }

    // Qt's own dialogs speak the language too. Without Qt's file for it (English has none) they
    // keep Qt's English; that is no failure of the switch.
    std::unique_ptr<QTranslator> qtTexts;
    if (language != UiLanguage::English) {
        qtTexts = std::make_unique<QTranslator>();
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const bool qtLoaded = qtTexts->load(QLocale(info->code), QStringLiteral("qtbase"), QStringLiteral("_"), folder);
        qInfo().noquote() << "READ_SOURCE translation" << folder + QStringLiteral("/qtbase_") + info->code
                          << "loaded=" << qtLoaded;
        if (!qtLoaded)
            qtTexts.reset();
    }

    if (installedTranslator_)
        QCoreApplication::removeTranslator(installedTranslator_.get());
    if (qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_ = std::move(qtTexts);
    if (qtTranslator_)
        QCoreApplication::installTranslator(qtTranslator_.get());
    installedTranslator_ = std::move(translator);
    QCoreApplication::installTranslator(installedTranslator_.get());
    currentLanguage_ = language;
    emit languageChanged(language);

    if (!writeSettingChecked(languageKey, info->code)) {
        setError(errorText, qtTrId("settings.language.save_failed"));
        return false;
    }
    if (errorText)
        errorText->clear();
    return true;
}

bool UiLanguageManager::loadSaved(QString* errorText)
{
    if (setLanguage(savedLanguage(), errorText))
        return true;
    if (savedLanguage() != UiLanguage::English)
        return setLanguage(UiLanguage::English, errorText);
    return false;
}

} // namespace plovis
