#pragma once

// Whether a control shows its whole text, for the look tests of the panels: empty when it does,
// otherwise a line naming the control, the text and the room it needs and has.

#include <QSize>
#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QHeaderView;
class QPainter;

namespace plovis::test {

// The spin box's widest value with its unit (its maximum and suffix) against its line edit's
// room, less the cursor's.
QString clippedSpinBoxText(const QDoubleSpinBox* spin);
// The button's current text against the width its own size hint asks for.
QString clippedButtonText(const QAbstractButton* button);
// Every item of the combo box (as its closed box shows it) against the box's width.
QString clippedComboText(const QComboBox* combo);
// Every shown section title of the header against its section's width.
QString clippedHeaderText(const QHeaderView* header);
// Every text a paint draws elided ("..." at its end or middle), as the painter receives it after
// the painting's own elision, with its font: painted on a device of the size given that records
// text instead of pixels. For painted rows (delegates), whose texts no widget holds.
QString elidedPaintedTexts(const std::function<void(QPainter*)>& paint, QSize size);

} // namespace plovis::test
