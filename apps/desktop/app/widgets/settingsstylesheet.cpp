/*
 * Lends the settings sheet to other dialogs and builds labels and cards that carry the properties
 * the sheet and the retranslation look up. A card is made by applySettingsTitle, laid out by
 * settingsCardLayout and re-titled later through the id it carries.
 */
#include "app/widgets/settingsstylesheet.h"

#include "app/widgets/uimetrics.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

QString applySettingsStyleSheet(const QString& objectName)
{
    QFile file(QStringLiteral(":/plovis/apps/desktop/settings.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "Cannot load settings stylesheet:" << file.errorString();
        return QString();
    }
    QString sheet = QString::fromUtf8(file.readAll());
    // The name must equal the dialog's objectName, or the rescoped rules select nothing.
    sheet.replace(QStringLiteral("QDialog#controllerSettingsDialog"), QStringLiteral("QDialog#") + objectName);
    return scaleStyleSheetFonts(sheet);
}

void setSettingsRole(QWidget* widget, const char* role)
{
    if (!widget || !role)
        return;
    widget->setProperty("settingsRole", QString::fromLatin1(role));
    // A plain QWidget paints no style sheet background without this attribute. A later change to
    // another role leaves it set.
    if (qstrcmp(role, "page") == 0 || qstrcmp(role, "card") == 0)
        widget->setAttribute(Qt::WA_StyledBackground, true);
    // Property selectors are evaluated on polishing, so a change after that needs unpolish and
    // polish; an unpolished widget picks the role up when first polished.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

QLabel* settingsRoleLabel(QWidget* parent, const char* role, bool wordWrap)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    setSettingsRole(label, role);
    return label;
}

QGroupBox* applySettingsTitle(QWidget* parent, const char* textId)
{
    auto* box = new QGroupBox(qtTrId(textId), parent);
    box->setProperty("settingsTitleKey", QString::fromLatin1(textId));
    return box;
}

void retranslateSettingsTitles(QWidget* root)
{
    if (!root)
        return;
    const QList<QGroupBox*> boxes = root->findChildren<QGroupBox*>();
    for (QGroupBox* box : boxes) {
        // A box without the property yields an empty key and is skipped.
        const QByteArray key = box->property("settingsTitleKey").toString().toLatin1();
        if (!key.isEmpty())
            box->setTitle(qtTrId(key.constData()));
    }
}

QVBoxLayout* settingsCardLayout(QGroupBox* card)
{
    auto* layout = new QVBoxLayout(card);
    const int margin = uiScaled(16);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(uiScaled(10));
    return layout;
}
