#include "app/widgets/settingsstylesheet.h"

#include "app/widgets/uimetrics.h"

#include <QFile>
#include <QStyle>
#include <QWidget>

QString applySettingsStyleSheet(const QString& objectName)
{
    QFile file(QStringLiteral(":/plovis/apps/desktop/settings.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "Cannot load settings stylesheet:" << file.errorString();
        return QString();
    }
    QString sheet = QString::fromUtf8(file.readAll());
    sheet.replace(QStringLiteral("QDialog#controllerSettingsDialog"), QStringLiteral("QDialog#") + objectName);
    return scaleStyleSheetFonts(sheet);
}

void styleSettingsCard(QWidget* widget, const QString& role)
{
    if (!widget)
        return;
    widget->setProperty("settingsRole", role);
    if (role == QLatin1String("page") || role == QLatin1String("card"))
        widget->setAttribute(Qt::WA_StyledBackground, true);
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}
