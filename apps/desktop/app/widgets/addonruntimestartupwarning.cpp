#include "app/widgets/addonruntimestartupwarning.h"

#include "addons/widgets/addonruntimestatuswidget.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

void showAddonStartupMessage(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, qtTrId("settings.addons.title"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("addonStartupDialog"));
    // The text carries error details from the add-on manager's command line.
    box.setTextFormat(Qt::PlainText);
    box.setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    box.setStyleSheet(applySettingsStyleSheet(box.objectName()));
    box.exec();
}

namespace plovis {

AddonRuntimeStartupWarning::AddonRuntimeStartupWarning(QWidget* parent, const QList<AddonRuntimeTarget>& targets,
                                                       const QString& probeProgramPath)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("addonRuntimeStartupWarning"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    setModal(false);
    setStyleSheet(applySettingsStyleSheet(objectName()));

    auto* layout = new QVBoxLayout(this);
    descriptionLabel_ = new QLabel;
    descriptionLabel_->setWordWrap(true);
    descriptionLabel_->setTextFormat(Qt::PlainText);
    setSettingsRole(descriptionLabel_, "description");
    layout->addWidget(descriptionLabel_, 0);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setAlignment(Qt::AlignTop);
    for (const AddonRuntimeTarget& target : targets) {
        if (!QFileInfo(target.addonFile).isFile())
            continue;
        auto* group = new QGroupBox(target.name);
        auto* groupLayout = new QVBoxLayout(group);
        auto* status = new AddonRuntimeStatusWidget(target.addonFile, group, probeProgramPath);
        groupLayout->addWidget(status);
        contentLayout->addWidget(group);
        targetsChecked_.append({group, status});
        status->setStateChangedCallback([this] { updateAddonRuntimeWarning(this); });
    }
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    closeButton_ = new QPushButton;
    closeButton_->setObjectName(QStringLiteral("addonRuntimeClose"));
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(closeButton_);
    layout->addLayout(row);

    resize(uiScaled(640), uiScaled(420));
    retranslateUi();
    QTimer::singleShot(0, this, [this] { updateAddonRuntimeWarning(this); });
}

AddonRuntimeStartupWarning::~AddonRuntimeStartupWarning()
{
    // The status widgets die with the dialog's children; none may call back into it meanwhile.
    for (const auto& [group, status] : std::as_const(targetsChecked_))
        status->onStateChanged = nullptr;
    targetsChecked_.clear();
}

void AddonRuntimeStartupWarning::retranslateUi()
{
    setWindowTitle(qtTrId("addons.runtime.startup_title"));
    descriptionLabel_->setText(qtTrId("addons.runtime.startup_description"));
    closeButton_->setText(qtTrId("common.close"));
    for (const auto& [group, status] : std::as_const(targetsChecked_))
        status->updateStatusView();
}

void AddonRuntimeStartupWarning::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void updateAddonRuntimeWarning(AddonRuntimeStartupWarning* dialog)
{
    if (!dialog)
        return;
    const auto& pairs = dialog->targetsChecked();
    for (const auto& [group, status] : pairs) {
        if (status->currentState() == QLatin1String("checking"))
            return;
    }
    if (pairs.isEmpty()) {
        dialog->deleteLater();
        return;
    }
    bool anyVisible = false;
    for (const auto& [group, status] : pairs) {
        const QString state = status->currentState();
        const bool needsAttention = state != QLatin1String("ready") && state != QLatin1String("addon_missing");
        group->setVisible(needsAttention);
        anyVisible = anyVisible || needsAttention;
    }
    if (!anyVisible)
        dialog->deleteLater();
    else if (!dialog->isVisible())
        dialog->show();
}

} // namespace plovis
