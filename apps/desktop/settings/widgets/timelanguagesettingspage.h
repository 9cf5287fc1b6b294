#pragma once

// The language and time page of the settings dialog: the display language (switched at once
// through the language manager), and the playlist clock's time zone, the default of the ON AIR
// remaining timer and the clock font, stored on every change and announced with
// timeSettingsChanged; the time synchronisation button asks the dialog's owner. GUI thread only.

#include <QWidget>

class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace plovis {
class UiLanguageManager;
}

class TimeLanguageSettingsPage : public QWidget
{
    Q_OBJECT

public:
    // The manager is not owned and may be null (the language box then does nothing).
    explicit TimeLanguageSettingsPage(plovis::UiLanguageManager* languages, QWidget* parent = nullptr);

    void setTimeSyncInProgress(bool inProgress, const QString& statusText);
    // The time card from the store with its controls' signals blocked.
    void loadTimeSettings();
    // The language box on the current language (the caller blocks the signals).
    void reloadFromSettings();
    void retranslateUi();

signals:
    // The time card was stored; true when the remaining timer's default changed.
    void timeSettingsChanged(bool remainingDefaultChanged);
    void timeSynchronizationRequested();

private:
    void applySelectedLanguage();
    void saveTimeSettings();
    int currentLanguageIndex() const;

    plovis::UiLanguageManager* languages_ = nullptr;
    QLabel* languageDescription_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    QComboBox* languageBox_ = nullptr;
    QLabel* languageStatus_ = nullptr;
    QLabel* zoneLabel_ = nullptr;
    QComboBox* zoneBox_ = nullptr;
    QPushButton* syncButton_ = nullptr;
    QLabel* remainingLabel_ = nullptr;
    QComboBox* remainingBox_ = nullptr;
    QLabel* fontLabel_ = nullptr;
    QFontComboBox* fontBox_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QSpinBox* sizeBox_ = nullptr;
    QLabel* timeStatus_ = nullptr;
    bool syncing_ = false;
};
