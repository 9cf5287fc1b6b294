#pragma once

// The NDI trademark notice that every page offering NDI shows (network video and add-on settings,
// the multi-output window, the audio routing page): the About window's trademark sentence and a
// link to the vendor. GUI thread only.

#include <QString>

class QLabel;
class QWidget;

// The trademark sentence and the vendor's address as a link, in a rich-text label
// ("ndiTrademarkNotice") owned by parent.
QLabel* createNdiTrademarkNotice(QWidget* parent);
// The vendor's web address.
QString ndiVendorAddress();
