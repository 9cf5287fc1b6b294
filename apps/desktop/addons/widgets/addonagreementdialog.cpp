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
#include <QPlainTextEdit>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QVBoxLayout>

namespace {

// Names and versions from a package, as long as a dialog shows them.
constexpr qsizetype kShortTextLength = 64;

} // namespace

QString withShownLinesBounded(const QString& text)
{
    qsizetype lineStart = 0;
    qsizetype longest = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'\n') {
            longest = std::max(longest, i - lineStart);
            lineStart = i + 1;
        }
    }
    if (longest <= kLongestShownLine)
        return text;
    QString bounded;
    bounded.reserve(text.size() + text.size() / kLongestShownLine + 1);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lineEnd = text.indexOf(u'\n', start);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        if (end - start <= kLongestShownLine) {
            bounded.append(QStringView(text).mid(start, (lineEnd < 0 ? end : end + 1) - start));
            start = lineEnd < 0 ? end : end + 1;
            continue;
        }
        // Cut after a space in the chunk's last quarter where there is one, else at the bound,
        // never inside a surrogate pair or before a combining mark.
        qsizetype cut = start + kLongestShownLine;
        for (qsizetype j = cut; j > start + kLongestShownLine * 3 / 4; --j) {
            if (text.at(j - 1).isSpace()) {
                cut = j;
                break;
            }
        }
        while (cut > start + 1 && (text.at(cut).isLowSurrogate() || text.at(cut).isMark()))
            --cut;
        bounded.append(QStringView(text).mid(start, cut - start));
        bounded.append(u'\n');
        start = cut;
    }
    return bounded;
}

namespace {

void addDocumentTab(QTabWidget* tabs, const char* titleId, const AddonPackageFile& document)
{
    // A plain-text editor: a document's markup is shown, never interpreted. It lays out only
    // what is in view, and the lines it is given are bounded, so a licence of one long line
    // costs no more than the same letters in ordinary lines.
    auto* view = new QPlainTextEdit(tabs);
    view->setReadOnly(true);
    view->setPlainText(withShownLinesBounded(QString::fromUtf8(document.contents)));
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
    std::unique_ptr<QDialog> dialog = buildAgreementDialog(parent, package);
    const int result = dialog->exec();
    const auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("addonAgreementCheck"));
    const bool accepted = result == QDialog::Accepted && check && check->isChecked();
    dialog.reset();
#ifdef __GLIBC__
    // The documents' text and layout were megabytes in small blocks; give the pages back to the
    // system instead of keeping them in the allocator for the rest of the show.
    malloc_trim(0);
#endif
    return accepted;
}
