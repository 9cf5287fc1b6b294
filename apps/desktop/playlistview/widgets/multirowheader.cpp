#include "playlistview/widgets/multirowheader.h"

#include "app/widgets/uimetrics.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/widgets/multirowcell.h"

#include <QFontMetrics>
#include <QListView>
#include <QPainter>

using namespace playlist_view;

MultiRowHeader::MultiRowHeader(QWidget* parent, QListView* list)
    : QWidget(parent)
    , list(list)
{
}

MultiRowHeader::~MultiRowHeader() = default;

void MultiRowHeader::paintEvent(QPaintEvent*)
{
    if (!list)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QWidget* viewport = list->viewport();
    const int spacing = list->spacing();
    const QPoint origin = parentWidget() ? viewport->mapTo(parentWidget(), QPoint(0, 0)) : viewport->mapToGlobal(QPoint(0, 0));
    const QRect row(origin.x() - x() + spacing, 0, viewport->width() - 2 * spacing, height());
    const MultiRowCellLayout layout = multiRowCellLayout(row);

    for (int i = 0; i < 3; ++i) {
        const QRect c(layout.cellRects[i].left(), 0, layout.cellRects[i].width(), height());
        const QColor accent = outputAccentColor(i);
        QColor fill = accent;
        fill.setAlpha(40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(c, uiScaled(4), uiScaled(4), Qt::AbsoluteSize);
        painter.fillRect(QRect(c.left(), c.top(), c.width(), uiScaled(3)), accent);

        QFont titleFont = font();
        titleFont.setWeight(QFont::Bold);
        titleFont.setPixelSize(uiScaledFontPixels(13));
        painter.setFont(titleFont);
        painter.setPen(accent);
        const QRect d = c.adjusted(uiScaled(8), uiScaled(3), -uiScaled(8), 0);
        painter.drawText(d, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OUT %1").arg(i + 1));

        const QString caption = captionProvider ? captionProvider(i) : QString();
        if (caption.isEmpty())
            continue;
        QFont captionFont = font();
        captionFont.setPixelSize(uiScaledFontPixels(10));
        painter.setFont(captionFont);
        painter.setPen(QColor(QStringLiteral("#9AA7B4")));
        const QString elided = QFontMetrics(captionFont).elidedText(caption, Qt::ElideRight, d.width() / 2);
        painter.drawText(d, Qt::AlignRight | Qt::AlignVCenter, elided);
    }
}
