#pragma once

// The language the user interface speaks. UI texts are looked up by text ID (qtTrId) in the
// compiled translation this manager installs into the application; it loads the saved language
// at start-up, switches at run time, stores the choice under "ui/language" and announces every
// switch. One manager per process, created by start-up before any window; GUI thread only.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class QCoreApplication;
class QTranslator;

namespace plovis {

// Fixed numbers: item data of the language chooser.
enum class UiLanguage : int { English = 0, Japanese = 1 };

struct UiLanguageInfo
{
    UiLanguage language;
    QString code;         // stored under "ui/language"
    QString nativeName;   // shown as is, never translated
    QString resourcePath; // the compiled translation
};

class UiLanguageManager : public QObject
{
    Q_OBJECT

public:
    // The application is not owned; without one no language can be applied.
    explicit UiLanguageManager(QCoreApplication* application, QObject* parent = nullptr);
    // Removes the installed translator from the application; texts then resolve to their IDs.
    ~UiLanguageManager() override;

    // English first, then Japanese.
    static const QList<UiLanguageInfo>& languages();

    // "ui/language" compared exactly with the codes; anything else is English.
    UiLanguage savedLanguage() const;
    UiLanguage currentLanguage() const { return currentLanguage_; }

    // Loads and installs the language's translation, announces it and stores it. On failure
    // errorText (may be null) gets the reason; a load failure changes nothing, a store failure
    // keeps the new language for this run. A request for the current language runs it all again.
    bool setLanguage(UiLanguage language, QString* errorText = nullptr);
    // The saved language, falling back to (and storing) English when it cannot be applied.
    bool loadSaved(QString* errorText = nullptr);

signals:
    void languageChanged(plovis::UiLanguage language);

private:
    QCoreApplication* application_;
    std::unique_ptr<QTranslator> installedTranslator_;
    // Qt's own texts (file dialog, standard buttons) in the same language; none for English.
    std::unique_ptr<QTranslator> qtTranslator_;
    UiLanguage currentLanguage_ = UiLanguage::English;
};

} // namespace plovis

Q_DECLARE_METATYPE(plovis::UiLanguage)
