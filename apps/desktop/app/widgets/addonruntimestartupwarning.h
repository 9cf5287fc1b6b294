#pragma once

// What the operator is told about add-ons while the controller starts: the modal message around
// the add-on restart hand-over, and a non-modal notice that checks every installed add-on's
// runtime in the background and shows itself only when one needs attention. GUI thread only.

#include "addons/addonruntimetarget.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;

// A modal box titled "settings.addons.title" with the text and one OK button, in the dialog
// palette and the settings look; returns when the operator closes it. No parent.
void showAddonStartupMessage(QMessageBox::Icon icon, const QString& text);

namespace plovis {

class AddonRuntimeStatusWidget;

// Created at the end of start-up; never shown by its creator. It deletes itself when no
// installed add-on needs attention, or when the operator closes it; otherwise it lives until
// its parent (the controller window) goes.
class AddonRuntimeStartupWarning : public QDialog
{
    Q_OBJECT

public:
    // One group box with a status widget per target whose add-on file exists, in list order.
    // An empty probe program path means the default probe beside the executable.
    AddonRuntimeStartupWarning(QWidget* parent, const QList<plovis::AddonRuntimeTarget>& targets,
                               const QString& probeProgramPath);
    ~AddonRuntimeStartupWarning() override;

    // Title, description, button and every status widget in the current language.
    void retranslateUi();

    const QList<QPair<QGroupBox*, AddonRuntimeStatusWidget*>>& targetsChecked() const { return targetsChecked_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QList<QPair<QGroupBox*, AddonRuntimeStatusWidget*>> targetsChecked_;
    QLabel* descriptionLabel_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

// Waits while any check runs; then shows the boxes of add-ons that are neither "ready" nor
// "addon_missing", shows the dialog when one is visible and deletes it (later) otherwise.
void updateAddonRuntimeWarning(AddonRuntimeStartupWarning* dialog);

} // namespace plovis
