/*
 * Joins the escaped trademark sentence and the vendor address into one wrapping rich-text label,
 * whose link opens outside the program by mouse or keyboard.
 */
#include "app/widgets/nditrademarknotice.h"

#include "app/widgets/aboutwindow.h"

#include <QLabel>

QLabel* createNdiTrademarkNotice(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("ndiTrademarkNotice"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                   | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(true);
    label->setWordWrap(true);
    const QString address = ndiVendorAddress().toHtmlEscaped();
    // The one address fills both "%1" places, the link target and the visible text.
    label->setText(ndiTrademarkText().toHtmlEscaped() + QStringLiteral(" <a style=\"color:#6cb4ff\" href=\"%1\">%1</a>").arg(address));
    return label;
}

QString ndiVendorAddress()
{
    return QStringLiteral("https://ndi.video/");
}
