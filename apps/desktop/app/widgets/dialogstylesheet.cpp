/*
 * Builds one style sheet from sizes scaled at the moment of the call and sets it on the given
 * widget, so the text itself holds fixed pixel values.
 */
#include "app/widgets/dialogstylesheet.h"

#include "app/widgets/uimetrics.h"

#include <QWidget>

void applyDialogStyleSheet(QWidget* widget)
{
    if (!widget)
        return;
    // Each arg call fills the lowest-numbered placeholder left, everywhere it occurs, so the calls
    // must stay in the order %1 to %8.
    const QString sheet =
        QStringLiteral("QLabel, QCheckBox, QLineEdit, QListWidget { font-size: %1px; }"
                       "QLabel[largeDialogHeading=\"true\"] { font-size: %2px; font-weight: bold; }"
                       "QLabel[largeDialogNote=\"true\"] { font-size: %3px; }"
                       "QLabel#qt_msgbox_label { min-width: %4px; }"
                       "QLineEdit { min-height: %5px; }"
                       "QPushButton { font-size: %1px; min-width: %6px; min-height: %7px; padding: 0px %8px 2px %8px; }")
            .arg(uiScaledFontPixels(16))
            .arg(uiScaledFontPixels(22))
            .arg(uiScaledFontPixels(14))
            .arg(uiScaled(380))
            .arg(uiScaled(32))
            .arg(uiScaled(120))
            .arg(uiScaled(44))
            .arg(uiScaled(18));
    widget->setStyleSheet(sheet);
}
