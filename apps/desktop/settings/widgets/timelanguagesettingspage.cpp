#include "settings/widgets/timelanguagesettingspage.h"

#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/settingsstylesheet.h"
#include "settings/widgets/settingscardparts.h"
#include "app/widgets/uimetrics.h"
#include "settings/clockfont.h"
#include "settings/settingsreaders.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTimeZone>
#include <QVBoxLayout>

TimeLanguageSettingsPage::TimeLanguageSettingsPage(plovis::UiLanguageManager* languages, QWidget* parent)
    : QWidget(parent)
    , languages_(languages)
{
    setObjectName(QStringLiteral("timeLanguageSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(12));

    QGroupBox* language = applySettingsTitle(this, "settings.category.language");
    language->setObjectName(QStringLiteral("languageSettingsCard"));
    QVBoxLayout* languageLayout = settingsCardLayout(language, 10);
    languageDescription_ = settingsRoleLabel(language, "description", true);
    languageLabel_ = settingsRoleLabel(language, "fieldLabel", false);
    languageLabel_->setObjectName(QStringLiteral("languageFieldLabel"));
    languageBox_ = new QComboBox(language);
    languageBox_->setObjectName(QStringLiteral("languageComboBox"));
    for (const plovis::UiLanguageInfo& info : plovis::UiLanguageManager::languages())
        languageBox_->addItem(info.nativeName, int(info.language));
    languageBox_->setCurrentIndex(currentLanguageIndex());
    languageStatus_ = settingsRoleLabel(language, "status", true);
    languageStatus_->setObjectName(QStringLiteral("languageStatusLabel"));
    for (QWidget* widget : std::initializer_list<QWidget*>{languageDescription_, languageLabel_, languageBox_,
                                                            languageStatus_})
        languageLayout->addWidget(widget);

    QGroupBox* time = applySettingsTitle(this, "settings.time.title");
    time->setObjectName(QStringLiteral("timeSettingsCard"));
    QVBoxLayout* timeLayout = settingsCardLayout(time, 10);
    auto* form = new QFormLayout;
    zoneLabel_ = settingsRoleLabel(time, "fieldLabel", false);
    zoneBox_ = new QComboBox(time);
    zoneBox_->setObjectName(QStringLiteral("timeZoneCombo"));
    zoneBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zoneBox_->setMinimumContentsLength(24);
    zoneBox_->addItem(QString(), QString());
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QString zone = QString::fromLatin1(id);
        zoneBox_->addItem(zone, zone);
    }
    syncButton_ = new QPushButton(time);
    syncButton_->setObjectName(QStringLiteral("timeSyncButton"));
    remainingLabel_ = settingsRoleLabel(time, "fieldLabel", false);
    remainingBox_ = new QComboBox(time);
    remainingBox_->setObjectName(QStringLiteral("timeRemainingDefaultCombo"));
    remainingBox_->addItem(QString(), false);
    remainingBox_->addItem(QString(), true);
    fontLabel_ = settingsRoleLabel(time, "fieldLabel", false);
    fontBox_ = new QFontComboBox(time);
    fontBox_->setObjectName(QStringLiteral("currentTimeFontCombo"));
    sizeLabel_ = settingsRoleLabel(time, "fieldLabel", false);
    sizeBox_ = new QSpinBox(time);
    sizeBox_->setObjectName(QStringLiteral("currentTimeFontSize"));
    sizeBox_->setRange(kClockFontSizeMin, kClockFontSizeMax);
    sizeBox_->setSuffix(QStringLiteral(" pt"));
    form->addRow(zoneLabel_, zoneBox_);
    form->addRow(QString(), syncButton_);
    form->addRow(remainingLabel_, remainingBox_);
    form->addRow(fontLabel_, fontBox_);
    form->addRow(sizeLabel_, sizeBox_);
    zoneLabel_->setBuddy(zoneBox_);
    remainingLabel_->setBuddy(remainingBox_);
    fontLabel_->setBuddy(fontBox_);
    sizeLabel_->setBuddy(sizeBox_);
    timeLayout->addLayout(form);
    timeStatus_ = settingsRoleLabel(time, "status", true);
    timeStatus_->setObjectName(QStringLiteral("timeStatusLabel"));
    timeLayout->addWidget(timeStatus_);

    layout->addWidget(language);
    layout->addWidget(time);
    layout->addStretch(1);
    loadTimeSettings();

    connect(languageBox_, &QComboBox::currentIndexChanged, this, &TimeLanguageSettingsPage::applySelectedLanguage);
    connect(zoneBox_, &QComboBox::currentIndexChanged, this, &TimeLanguageSettingsPage::saveTimeSettings);
    connect(remainingBox_, &QComboBox::currentIndexChanged, this, &TimeLanguageSettingsPage::saveTimeSettings);
    connect(fontBox_, &QFontComboBox::currentFontChanged, this, &TimeLanguageSettingsPage::saveTimeSettings);
    connect(sizeBox_, &QSpinBox::valueChanged, this, &TimeLanguageSettingsPage::saveTimeSettings);
    connect(syncButton_, &QPushButton::clicked, this, &TimeLanguageSettingsPage::timeSynchronizationRequested);
}

int TimeLanguageSettingsPage::currentLanguageIndex() const
{
    if (!languages_)
        return 0;
    const int index = languageBox_->findData(int(languages_->currentLanguage()));
    return index >= 0 ? index : 0;
}

void TimeLanguageSettingsPage::applySelectedLanguage()
{
    if (!languages_)
        return;
    const auto chosen = plovis::UiLanguage(languageBox_->currentData().toInt());
    if (chosen == languages_->currentLanguage())
        return;
    QString error;
    const bool ok = languages_->setLanguage(chosen, &error);
    if (languages_->currentLanguage() == chosen) {
        languageStatus_->setProperty("error", !ok);
        languageStatus_->setText(ok ? qtTrId("settings.language.changed").arg(languageBox_->currentText()) : error);
    } else {
        const QSignalBlocker blocker(languageBox_);
        languageBox_->setCurrentIndex(currentLanguageIndex());
        languageStatus_->setProperty("error", true);
        languageStatus_->setText(qtTrId("settings.language.change_failed").arg(error));
    }
    repolishSettingsWidget(languageStatus_);
}

void TimeLanguageSettingsPage::loadTimeSettings()
{
    const QSignalBlocker zone(zoneBox_);
    const QSignalBlocker remaining(remainingBox_);
    const QSignalBlocker font(fontBox_);
    const QSignalBlocker size(sizeBox_);
    QString storedZone;
    {
        const auto store = openSettingsFile();
        storedZone = store->value(QStringLiteral("time/timeZone"), QStringLiteral("Asia/Tokyo")).toString();
    }
    const int zoneIndex = zoneBox_->findData(storedZone);
    zoneBox_->setCurrentIndex(zoneIndex >= 0 ? zoneIndex : 0);
    remainingBox_->setCurrentIndex(readRemainingTotalDefault() ? 1 : 0);
    const QFont clock = clockFontFromSettings();
    fontBox_->setCurrentFont(clock);
    sizeBox_->setValue(clock.pointSize());
}

void TimeLanguageSettingsPage::saveTimeSettings()
{
    const bool before = readRemainingTotalDefault();
    const bool after = remainingBox_->currentData().toBool();
    bool ok = false;
    {
        const auto store = openSettingsFile();
        store->setValue(QStringLiteral("time/timeZone"), zoneBox_->currentData().toString());
        store->setValue(QStringLiteral("time/remainingTotal"), after);
        store->setValue(QStringLiteral("time/fontFamily"), fontBox_->currentFont().family());
        store->setValue(QStringLiteral("time/fontSize"), sizeBox_->value());
        ok = syncSettingsChecked(*store) && !store->fileName().isEmpty();
    }
    if (!ok) {
        timeStatus_->setText(qtTrId("settings.time.save_failed"));
        return;
    }
    timeStatus_->clear();
    emit timeSettingsChanged(before != after);
}

void TimeLanguageSettingsPage::setTimeSyncInProgress(bool inProgress, const QString& statusText)
{
    syncing_ = inProgress;
    syncButton_->setEnabled(!inProgress);
    timeStatus_->setText(inProgress ? qtTrId("settings.time.syncing") : statusText);
}

void TimeLanguageSettingsPage::reloadFromSettings()
{
    loadTimeSettings();
    languageBox_->setCurrentIndex(currentLanguageIndex());
}

void TimeLanguageSettingsPage::retranslateUi()
{
    languageDescription_->setText(qtTrId("settings.language.description"));
    languageLabel_->setText(qtTrId("settings.language.field"));
    languageBox_->setAccessibleName(qtTrId("settings.language.combo_accessible"));
    zoneLabel_->setText(qtTrId("settings.time.zone"));
    zoneBox_->setItemText(0, qtTrId("settings.time.system"));
    syncButton_->setText(qtTrId("settings.time.sync"));
    remainingLabel_->setText(qtTrId("settings.time.remaining"));
    remainingBox_->setItemText(0, qtTrId("settings.time.item"));
    remainingBox_->setItemText(1, qtTrId("settings.time.total"));
    fontLabel_->setText(qtTrId("settings.time.font"));
    sizeLabel_->setText(qtTrId("settings.time.size"));
    if (syncing_)
        timeStatus_->setText(qtTrId("settings.time.syncing"));
}
