#include "support/textfit.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace plovis::test {

QString clippedSpinBoxText(const QDoubleSpinBox* spin)
{
    const QString text = spin->textFromValue(spin->maximum()) + spin->suffix();
    const auto* edit = spin->findChild<QLineEdit*>();
    const int room = edit ? edit->contentsRect().width() - 2 : 0;
    const int needed = spin->fontMetrics().horizontalAdvance(text);
    if (needed <= room)
        return {};
    return QStringLiteral("%1 \"%2\" needs %3, has %4").arg(spin->objectName(), text).arg(needed).arg(room);
}

QString clippedButtonText(const QAbstractButton* button)
{
    const int needed = button->sizeHint().width();
    if (button->width() >= needed)
        return {};
    return QStringLiteral("%1 \"%2\" needs %3, has %4")
        .arg(button->objectName(), button->text())
        .arg(needed)
        .arg(button->width());
}

} // namespace plovis::test
