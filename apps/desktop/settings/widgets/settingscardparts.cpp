/*
 * Gives settings cards a common scaled layout and restyles widgets whose dynamic properties have
 * changed.
 */
#include "settings/widgets/settingscardparts.h"

#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

QVBoxLayout* settingsCardLayout(QGroupBox* card, int spacing)
{
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(uiScaled(20), uiScaled(18), uiScaled(20), uiScaled(18));
    layout->setSpacing(uiScaled(spacing));
    return layout;
}

void repolishSettingsWidget(QWidget* widget)
{
    // Style sheet rules that test a property are not evaluated again when it changes; unpolish and
    // polish force that, and update() repaints the widget.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setSettingsStatusLine(QLabel* label, bool error, const char* textId)
{
    label->setProperty("error", error);
    label->setText(qtTrId(textId));
    repolishSettingsWidget(label);
}
