#pragma once

// The strip of a clip row in the multi-row output mode: number badge, three 16:9 cells (the
// row's own clip, OUT2, OUT3) and the Start/End Mode chips. What OUT2 and OUT3 carry comes from
// the process-wide cell provider that the main controller installs; the list and tile rows read
// the multi-output label provider. Exactly one of each per process. GUI thread only.

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace plovis {

// What one extra output carries for one row; a default record means nothing is assigned.
struct MultiRowCell {
    QPixmap thumbnail;
    bool assigned = false;
    bool offline = false;
    bool loading = false;
    bool solo = false;
    bool edit = false;
    QString soloLabel;
};

} // namespace plovis

namespace playlist_view {

using MultiRowCellProvider = std::function<plovis::MultiRowCell(quint64 itemId, int output)>;
using MultiOutputLabelProvider = std::function<QStringList(quint64 itemId)>;

// Replace the installed provider; an empty function uninstalls it.
void setMultiRowCellProvider(MultiRowCellProvider provider);
void setMultiOutputLabelProvider(MultiOutputLabelProvider provider);
MultiRowCellProvider& multiRowCellProvider();
MultiOutputLabelProvider& multiOutputLabelProvider();
// The provider's answer; a default record without one.
plovis::MultiRowCell multiRowCellFor(quint64 itemId, int output);

struct MultiRowCellLayout {
    QRect numberRect;
    std::array<QRect, 3> cellRects;  // 0 main, 1 OUT2, 2 OUT3
    QRect startChipRect;
    QRect endChipRect;
};

MultiRowCellLayout multiRowCellLayout(const QRect& rowRect);
// The row height for a list of that width (grows with the 16:9 cells).
int multiRowItemHeight(int width);
// Paints one row; leaves the painter state as it found it.
void paintMultiRowItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

} // namespace playlist_view
