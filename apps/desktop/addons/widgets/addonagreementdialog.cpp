#include "addons/widgets/addonagreementdialog.h"

#include "addons/widgets/addonoutsidetext.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Names and versions from a package, as long as a dialog shows them.
constexpr qsizetype kShortTextLength = 64;

void addDocumentTab(QTabWidget* tabs, const char* titleId, const AddonPackageFile& document)
{
    // A plain-text editor: a document's markup is shown, never interpreted.
    auto* view = new QTextEdit(tabs);
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->setPlainText(QString::fromUtf8(document.contents));
    const QString fileName = document.path.section(QLatin1Char('/'), -1);
    tabs->addTab(view, qtTrId(titleId) + elidedOutsideText(fileName, kShortTextLength));
}

} // namespace

std::unique_ptr<QDialog> buildAgreementDialog(QWidget* parent, const AddonPackageInfo& package)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName(QStringLiteral("addonAgreementDialog"));
    dialog->setAttribute(Qt::WA_StyledBackground, true);
    dialog->setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    dialog->setStyleSheet(applySettingsStyleSheet(dialog->objectName()));
    dialog->setWindowTitle(qtTrId("settings.addons.agreement_title"));
    dialog->resize(uiScaled(760), uiScaled(580));

    auto* layout = new QVBoxLayout(dialog.get());
    auto* intro = new QLabel(dialog.get());
    intro->setObjectName(QStringLiteral("addonAgreementIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setText(qtTrId("settings.addons.agreement_intro")
                       .arg(elidedOutsideText(package.manifest.value(QStringLiteral("id")).toString(), kShortTextLength),
                            elidedOutsideText(package.manifest.value(QStringLiteral("version")).toString(),
                                              kShortTextLength)));
    layout->addWidget(intro);

    auto* tabs = new QTabWidget(dialog.get());
    tabs->setObjectName(QStringLiteral("addonAgreementDocuments"));
    for (const AddonPackageFile& document : package.agreements)
        addDocumentTab(tabs, "settings.addons.agreement_tab", document);
    for (const AddonPackageFile& document : package.notices)
        addDocumentTab(tabs, "settings.addons.notice_tab", document);
    layout->addWidget(tabs, 1);

    auto* check = new QCheckBox(qtTrId("settings.addons.agreement_check"), dialog.get());
    check->setObjectName(QStringLiteral("addonAgreementCheck"));
    layout->addWidget(check);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog.get());
    QPushButton* accept = buttons->addButton(qtTrId("settings.addons.agreement_accept"), QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("addonAgreementAccept"));
    accept->setEnabled(false);
    layout->addWidget(buttons);

    QObject::connect(check, &QCheckBox::toggled, accept, &QPushButton::setEnabled);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    return dialog;
}

bool showAgreementDialog(QWidget* parent, const AddonPackageInfo& package)
{
    const std::unique_ptr<QDialog> dialog = buildAgreementDialog(parent, package);
    const int result = dialog->exec();
    const auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("addonAgreementCheck"));
    return result == QDialog::Accepted && check && check->isChecked();
}
