#include "app/widgets/aboutwindow.h"

#include "app/localizedtext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kCopyrightText[] = "Copyright \u00A9 2024\u20132026 The Orvane developers. All rights reserved.";
const char kTrademarksTail[] =
    " Stream Deck and Elgato are trademarks of Corsair Memory, Inc. Roland is a trademark of Roland"
    " Corporation. Orvane is not endorsed by these companies.";
const char kLibrariesSentence[] =
    " Orvane uses Qt under the LGPLv3 (Qt is \u00A9 The Qt Company Ltd. and other contributors) and"
    " GStreamer and FFmpeg under the LGPL; see License and Notices for these and the other components.";

QPushButton* addAboutLinkButton(QLayout* row, const char* objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(objectName));
    button->setProperty("aboutLink", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    row->addWidget(button);
    return button;
}

QLabel* addWrappedNotice(QLayout* layout, const char* objectName, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

QWidget* buildHero()
{
    auto* hero = new QWidget;
    hero->setObjectName(QStringLiteral("aboutHero"));
    hero->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QHBoxLayout(hero);
    layout->setContentsMargins(26, 20, 26, 20);
    layout->setSpacing(32);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setFixedSize(180, 180);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QApplication::windowIcon().pixmap(180, 180));
    layout->addWidget(icon);
    return hero;
}

} // namespace

namespace plovis {

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(640);
    resize(760, 560);

    auto* root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetMinAndMaxSize);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 18);
    QWidget* hero = buildHero();
    contentLayout->addWidget(hero);
    root->addWidget(content, 1);

    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addStretch();
    auto* productName = new QLabel(QStringLiteral("Orvane"));
    productName->setObjectName(QStringLiteral("aboutProductName"));
    QFont nameFont = productName->font();
    nameFont.setPointSize(34);
    nameFont.setWeight(QFont::Bold);
    productName->setFont(nameFont);
    column->addWidget(productName);
    versionLabel_ = new QLabel;
    versionLabel_->setObjectName(QStringLiteral("aboutVersion"));
    versionLabel_->setTextFormat(Qt::PlainText);
    versionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(versionLabel_);
    column->addStretch();
    static_cast<QHBoxLayout*>(hero->layout())->addLayout(column, 1);

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("aboutFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(32, 13, 32, 16);
    footerLayout->setSpacing(5);
    auto* links = new QHBoxLayout;
    links->setSpacing(28);
    links->addStretch();
    websiteButton_ = addAboutLinkButton(links, "aboutWebsiteLink");
    licenseButton_ = addAboutLinkButton(links, "aboutLicenseLink");
    noticesButton_ = addAboutLinkButton(links, "aboutNoticesLink");
    links->addStretch();
    footerLayout->addLayout(links);
    addWrappedNotice(footerLayout, "aboutCopyright", QString::fromUtf8(kCopyrightText));
    addWrappedNotice(footerLayout, "aboutTrademarks",
                     ndiTrademarkText() + QString::fromUtf8(kTrademarksTail) + QString::fromUtf8(kLibrariesSentence));
    statusLabel_ = addWrappedNotice(footerLayout, "aboutStatus", QString());
    statusLabel_->hide();
    root->addWidget(footer);

    connect(websiteButton_, &QPushButton::clicked, this, [this] { openAboutWebsite(this); });
    connect(licenseButton_, &QPushButton::clicked, this,
            [this] { openAboutDocument(this, QStringLiteral("README.html")); });
    connect(noticesButton_, &QPushButton::clicked, this,
            [this] { openAboutDocument(this, QStringLiteral("THIRD-PARTY-NOTICES.md")); });

    retranslateAboutWindow(this);
}

AboutWindow::~AboutWindow() = default;

void retranslateAboutWindow(AboutWindow* window)
{
    if (!window)
        return;
    window->setWindowTitle(qtTrId("menu.help.about"));
    window->versionLabel_->setText(LocalizedText("about.version").arg(QCoreApplication::applicationVersion()).text());
    window->websiteButton_->setText(qtTrId("about.website"));
    window->websiteButton_->setToolTip(productWebsiteAddress());
    window->licenseButton_->setText(qtTrId("about.license"));
    window->noticesButton_->setText(qtTrId("about.notices"));
}

namespace {

void reportOpen(QLabel* status, bool opened, const QString& what)
{
    if (opened) {
        status->hide();
        return;
    }
    status->setText(LocalizedText("about.open_failed").arg(what).text());
    status->show();
}

} // namespace

void openAboutDocument(AboutWindow* window, const QString& name)
{
    if (!window)
        return;
    const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LICENSE")));
    QString candidate = folder.filePath(name);
    if (qtTrId("runtime.language") != QLatin1String("ja")) {
        const QFileInfo info(name);
        const QString english = folder.filePath(info.completeBaseName() + QStringLiteral(".en.") + info.suffix());
        if (QFileInfo(english).isFile())
            candidate = english;
    }
    const bool opened = QFileInfo(candidate).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(candidate));
    reportOpen(window->statusLabel_, opened, candidate);
}

void openAboutWebsite(AboutWindow* window)
{
    if (!window)
        return;
    const QString address = productWebsiteAddress();
    reportOpen(window->statusLabel_, QDesktopServices::openUrl(QUrl(address)), address);
}

} // namespace plovis

QString ndiTrademarkText()
{
    return QString::fromUtf8("NDI\u00AE is a registered trademark of Vizrt NDI AB.");
}

QString productWebsiteAddress()
{
    return QStringLiteral("https://www.orvane.app/");
}
