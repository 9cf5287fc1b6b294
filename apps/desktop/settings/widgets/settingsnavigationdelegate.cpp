#include "settings/widgets/settingsnavigationdelegate.h"

#include "app/widgets/uimetrics.h"

#include <QPainter>

const char* navigationGroupTextId(const QString& pageId)
{
    static const struct
    {
        const char* pageId;
        const char* textId;
    } groups[] = {
        {"playlist", QT_TRID_NOOP("settings.nav_group.basic")},
        {"video_output", QT_TRID_NOOP("settings.nav_group.video")},
        {"audio_output", QT_TRID_NOOP("settings.nav_group.audio")},
        {"shortcuts", QT_TRID_NOOP("settings.nav_group.control")},
        {"appearance", QT_TRID_NOOP("settings.nav_group.system")},
    };
    for (const auto& group : groups) {
        if (pageId == QLatin1String(group.pageId))
            return group.textId;
    }
    return nullptr;
}

namespace {

const char* headerOf(const QModelIndex& index)
{
    return navigationGroupTextId(index.data(Qt::UserRole).toString());
}

int headerFontPixels()
{
    return uiScaledFontPixels(10);
}

} // namespace

int SettingsNavigationDelegate::headerHeight(int row)
{
    return headerFontPixels() + uiScaled(row == 0 ? 8 : 16);
}

QFont SettingsNavigationDelegate::headerFont(const QFont& entryFont)
{
    QFont font = entryFont;
    font.setWeight(QFont::Bold);
    font.setPixelSize(headerFontPixels());
    return font;
}

int SettingsNavigationDelegate::headerInset()
{
    return uiScaled(8);
}

QSize SettingsNavigationDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (headerOf(index))
        size.rheight() += headerHeight(index.row());
    return size;
}

void SettingsNavigationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const char* header = headerOf(index);
    if (!header) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem entry(option);
    const QRect rect = option.rect;
    const int fontPixels = headerFontPixels();
    const int gap = uiScaled(index.row() == 0 ? 8 : 16);

    painter->save();
    QColor text = option.palette.color(QPalette::Text);
    if (index.row() != 0) {
        QColor line = text;
        line.setAlpha(42);
        painter->setPen(line);
        const int y = rect.top() + uiScaled(5);
        painter->drawLine(rect.left() + headerInset(), y, rect.right() - headerInset(), y);
    }
    text.setAlpha(120);
    painter->setFont(headerFont(option.font));
    painter->setPen(text);
    const QRect headerRect(rect.left() + headerInset(), rect.top() + gap - uiScaled(6), rect.width() - 2 * headerInset(),
                           fontPixels + uiScaled(4));
    painter->drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, qtTrId(header));
    painter->restore();

    entry.rect.setTop(rect.top() + fontPixels + gap);
    QStyledItemDelegate::paint(painter, entry, index);
}
