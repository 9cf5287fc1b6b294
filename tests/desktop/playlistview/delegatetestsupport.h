#pragma once

// Paints single clip rows with the real delegate on a list widget that is never shown, for the
// pixel tests and the gallery. Offscreen, Fusion style, DejaVu fonts, explicit UI scale.

#include "app/widgets/uimetrics.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlistitemdelegate.h"
#include "playlistview/widgets/rowpainting.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QTranslator>

namespace plovis::test {

// Exposes the view's own style option, as the view would hand it to the delegate.
class DelegateTestList : public QListWidget
{
public:
    using QListWidget::initViewItemOption;
};

struct ClipLook {
    int flags = 0;          // ItemStateFlag bits
    double level = 0;       // ON AIR level
    bool selected = false;
    int status = 0;
    int color = 0;
    bool offline = false;
    bool loading = false;
    bool overlay = false;   // analysis pending
    int permille = -1;
    bool separator = false;
    bool thumbnail = true;
    QString audio = QStringLiteral("2 ch");
    quint64 id = 42;
    int row = 7;
};

// A dark palette like the controller skin's, fixed here so the pictures do not follow skin edits.
inline QPalette stableDarkPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x14, 0x17));
    palette.setColor(QPalette::Base, QColor(0x16, 0x19, 0x1d));
    palette.setColor(QPalette::AlternateBase, QColor(0x1c, 0x20, 0x25));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe9, 0xec));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe9, 0xec));
    palette.setColor(QPalette::Button, QColor(0x24, 0x28, 0x2d));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe9, 0xec));
    palette.setColor(QPalette::Highlight, QColor(0x1d, 0x83, 0x78));
    palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return palette;
}

// The stable look of every pixel test: Fusion with a fixed dark palette, English texts,
// DejaVu Sans 9 pt at 96 dpi, the LOADING segment frozen half-way.
inline void useStablePaintingSetup()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(stableDarkPalette());
    static QTranslator english;
    if (english.isEmpty() && english.load(QStringLiteral(":/i18n/plovis_en.qm")))
        QCoreApplication::installTranslator(&english);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    playlist_view::setLoadingOverlayClock([] { return qint64(600); });
}

inline QPixmap testThumbnail()
{
    QImage image(240, 136, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 136);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return QPixmap::fromImage(image);
}

inline QListWidgetItem* addClip(QListWidget& list, const ClipLook& look)
{
    using namespace playlist_view;
    auto* item = new QListWidgetItem(&list);
    item->setData(ItemIdRole, QVariant::fromValue<qulonglong>(look.id));
    item->setData(ItemStatusRole, look.status);
    if (look.thumbnail)
        item->setData(ThumbnailRole, testThumbnail());
    item->setData(ItemStateFlagsRole, look.flags);
    item->setData(ProgressRole, look.level);
    item->setData(RowNumberRole, look.row);
    item->setData(DisplayNameRole, QStringLiteral("Evening news opener.mp4"));
    item->setData(InPointTextRole, QStringLiteral("00:00:01.00"));
    item->setData(OutPointTextRole, QStringLiteral("00:01:30.00"));
    item->setData(TypeTextRole, QStringLiteral("MP4 H.264"));
    item->setData(VolumeTextRole, QStringLiteral("0.0 dB"));
    item->setData(StartModeTextRole, QStringLiteral("PLAY + FI"));
    item->setData(EndModeTextRole, QStringLiteral("NEXT"));
    item->setData(AnalyzingRole, look.overlay);
    item->setData(ItemColorRole, look.color);
    item->setData(SeparatorBelowRole, look.separator);
    item->setData(OfflineRole, look.offline);
    item->setData(AnalysisOverlayRole, look.overlay);
    item->setData(AnalysisPermilleRole, look.permille);
    item->setData(AnalysisTextRole, look.overlay ? QStringLiteral("Analyzing media…") : QString());
    item->setData(ResolutionTextRole, QStringLiteral("1920x1080 50i"));
    item->setData(DurationTextRole, QStringLiteral("00:01:29.00"));
    item->setData(AudioTextRole, look.audio);
    item->setData(StartModeRole, 1);
    item->setData(EndModeRole, 3);
    item->setData(ThumbnailLoadingRole, look.loading);
    return item;
}

// A list widget with the delegate, in list, tile or multi-row mode, at the current UI scale.
struct DelegateTestView {
    explicit DelegateTestView(bool tiles = false, bool multiRow = false)
    {
        list.setItemDelegate(playlist_view::createPlaylistItemDelegate(&list));
        list.setViewMode(tiles ? QListView::IconMode : QListView::ListMode);
        list.setSpacing(tiles ? uiScaled(4) : uiScaled(3));
        list.setProperty("multiRowMode", multiRow);
        list.resize(uiScaled(900), uiScaled(600));
    }

    // The item painted alone into an image with `margin` pixels around its rectangle.
    QImage paint(QListWidgetItem* item, const QSize& size, bool selected, int margin) const
    {
        QStyleOptionViewItem option;
        list.initViewItemOption(&option);
        option.rect = QRect(QPoint(margin, margin), size);
        option.state |= QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x20, 0x20, 0x20));
        QPainter painter(&image);
        painter.setFont(option.font);
        list.itemDelegate()->paint(&painter, option, list.indexFromItem(item));
        painter.end();
        return image;
    }

    QSize sizeOf(QListWidgetItem* item) const
    {
        QStyleOptionViewItem option;
        list.initViewItemOption(&option);
        return list.itemDelegate()->sizeHint(option, list.indexFromItem(item));
    }

    DelegateTestList list;
};

} // namespace plovis::test
