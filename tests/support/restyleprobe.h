#pragma once

// What a restyle did: the style changes each widget received (one per restyle that reached it,
// so a test sees how often and how widely the application was restyled), and what a user sees
// of some windows afterwards, to compare two ways of restyling.

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace plovis::test {

class StyleChangeCounter : public QObject
{
public:
    StyleChangeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~StyleChangeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count(const QObject* widget) const { return counts_.value(widget); }
    // How many widgets received a style change at all.
    qsizetype widgetCount() const { return counts_.size(); }
    void clear() { counts_.clear(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange && watched->isWidgetType())
            ++counts_[watched];
        return false;
    }

private:
    QHash<const QObject*, int> counts_;
};

// The pictures of the windows, and the font, palette, geometry and minimum size hint of every
// visible widget in them, once the layouts have settled.
struct WidgetLook
{
    QFont font;
    QPalette palette;
    QRect geometry;
    QSize minimumHint;
    bool operator==(const WidgetLook&) const = default;
};

struct TreeLook
{
    QList<QImage> pictures;
    QHash<const QWidget*, WidgetLook> widgets;

    // Widgets that a restyle itself creates (a combo box's popup frame) exist on one side only.
    bool operator==(const TreeLook& other) const
    {
        if (pictures != other.pictures)
            return false;
        for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
            if (other.widgets.contains(it.key()) && other.widgets.value(it.key()) != it.value())
                return false;
        }
        return true;
    }
};

inline TreeLook lookOf(const QList<QWidget*>& windows)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    TreeLook look;
    for (QWidget* window : windows) {
        look.pictures << window->grab().toImage();
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (const QWidget* w : std::as_const(widgets)) {
            // Hidden widgets keep whatever geometry they had last (the menu bar's extension).
            if (w->isVisible())
                look.widgets.insert(w, {w->font(), w->palette(), w->geometry(), w->minimumSizeHint()});
        }
    }
    return look;
}

} // namespace plovis::test
