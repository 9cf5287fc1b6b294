#include "multioutput/widgets/ndidestinationcombo.h"

#include <QWheelEvent>

namespace plovis {

NdiDestinationCombo::NdiDestinationCombo(int sourceIndex, QWidget* parent)
    : QComboBox(parent)
    , sourceIndex_(sourceIndex)
{
}

NdiDestinationCombo::~NdiDestinationCombo() = default;

void NdiDestinationCombo::refreshItems() {}

void NdiDestinationCombo::wheelEvent(QWheelEvent* event)
{
    QComboBox::wheelEvent(event);
}

} // namespace plovis
