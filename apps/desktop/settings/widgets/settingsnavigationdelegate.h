#pragma once

// The settings navigation's item painter: an entry that opens a group draws the group's header
// (and, below row 0, a separator line) above itself. GUI thread.

#include <QStyledItemDelegate>

class QFont;
class QString;

// The header text id drawn above the entry of this page id ("playlist", "video_output",
// "audio_output", "shortcuts", "appearance"), else null. Exact, case-sensitive.
const char* navigationGroupTextId(const QString& pageId);

class SettingsNavigationDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The extra height above an entry with a header: the header font plus the gap (less on row 0).
    static int headerHeight(int row);
    // The header's font drawn over an entry font, and its inset from each side of the entry, so
    // the navigation can be made wide enough for the header texts.
    static QFont headerFont(const QFont& entryFont);
    static int headerInset();
};
