/*
 * Builds a card with reset, export and import buttons and a status line. A click is only passed on
 * as one of the page's own signals; no action starts here. Whoever handles reset can call
 * resetTransferableSettings(), which does the work and reports a failure on the status line, and
 * can show other results through setStatusText().
 */
#include "settings/widgets/settingsmanagementpage.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "settings/transfer/settingstransfer.h"
#include "settings/widgets/settingscardparts.h"

#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

SettingsManagementPage::SettingsManagementPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* card = applySettingsTitle(this, QT_TRID_NOOP("settings.reset.title"));
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QVBoxLayout* cardLayout = settingsCardLayout(card, 12);
    layout->addWidget(card, 0);
    layout->addStretch(1);

    const auto addButton = [&](const char* name) {
        auto* button = new QPushButton(card);
        button->setObjectName(QLatin1String(name));
        button->setMinimumHeight(uiScaled(34));
        cardLayout->addWidget(button, 0, Qt::AlignLeft);
        return button;
    };
    // Created before the spacing is added, so the gap sets reset apart from export and import.
    resetButton_ = addButton("resetSettingsButton");
    cardLayout->addSpacing(uiScaled(16));
    exportButton_ = addButton("exportSettingsButton");
    importButton_ = addButton("importSettingsButton");
    status_ = settingsRoleLabel(card, "status", true);
    cardLayout->addWidget(status_);
    cardLayout->addStretch(1);

    connect(resetButton_, &QPushButton::clicked, this, &SettingsManagementPage::resetRequested);
    connect(exportButton_, &QPushButton::clicked, this, &SettingsManagementPage::exportRequested);
    connect(importButton_, &QPushButton::clicked, this, &SettingsManagementPage::importRequested);
    // The buttons have no text until this runs, so it has to follow their creation.
    retranslateUi();
}

bool SettingsManagementPage::resetTransferableSettings()
{
    bool reset = false;
    {
        // Applying a snapshot without any keys is what performs the reset. The block ends the
        // store's lifetime before the result is reported.
        const auto store = openSettingsFile();
        reset = applySettingsSnapshot(*store, QJsonObject());
    }
    // Only a failure writes a text here; after a success the old text stays until the caller sets
    // another.
    if (!reset)
        setStatusText(qtTrId("settings.manage.failed"));
    return reset;
}

void SettingsManagementPage::setStatusText(const QString& text)
{
    status_->setText(text);
}

QString SettingsManagementPage::statusText() const
{
    return status_->text();
}

void SettingsManagementPage::retranslateUi()
{
    resetButton_->setText(qtTrId("settings.reset.button"));
    exportButton_->setText(qtTrId("settings.export.button"));
    importButton_->setText(qtTrId("settings.import.button"));
}
