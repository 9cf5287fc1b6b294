#include "app/widgets/wholetextlabel.h"

#include <QLabel>

namespace plovis {

void keepLabelTextWhole(QLabel* label)
{
    if (!label)
        return;
    // The font a style sheet gives (bold banner texts) is the label's only once it is polished.
    label->ensurePolished();
    const QMargins margins = label->contentsMargins();
    const int indent = label->indent() > 0 ? label->indent() : 0;
    const int width = label->text().isEmpty()
        ? 0
        : label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right() + indent
              + 2 * label->margin() + 1;
    if (label->minimumWidth() != width)
        label->setMinimumWidth(width);
}

} // namespace plovis
