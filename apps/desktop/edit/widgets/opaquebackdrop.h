#pragma once

// Makes a widget that repaints on every tick paint as an opaque one, so that Qt repaints it
// alone rather than every ancestor under it and the widget again. Before the widget paints, a
// cached picture of what is painted under it (each ancestor's own painting and the siblings
// stacked below it, then the background Qt would have drawn for it) is drawn, so its
// see-through parts look as before. The picture is taken again after the widget or an
// ancestor moves or resizes, after any of them paints the ground just around the widget
// that no widget beside it covers, and after the widget's style, palette, font, state or a
// property changes. An ancestor that repaints exactly the widget's rectangle and
// nothing around it, or only where widgets beside it lie, is not noticed. GUI thread.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRegion>

class QWidget;

class OpaqueBackdrop : public QObject
{
    Q_OBJECT

public:
    // Owned by widget; deleting it restores the see-through painting.
    explicit OpaqueBackdrop(QWidget* widget);
    ~OpaqueBackdrop() override;

    QWidget* widget() const { return widget_; }
    // The picture taken again at the next paint.
    void invalidate();
    // How often the picture has been taken; lets tests see needless retakes.
    long retakes() const { return retakes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchUnderneath();
    void unwatch();
    void renderBackdrop();
    void paintUnder();

    QPointer<QWidget> widget_;
    QList<QPointer<QWidget>> watched_;
    QPixmap backdrop_;
    // Window coordinates: where a paint of a watched widget means the ground may have changed.
    QRegion ground_;
    bool stale_ = true;
    long retakes_ = 0;
};
