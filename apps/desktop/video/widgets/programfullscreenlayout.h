#pragma once

// The layout of the frameless program window: a backdrop that always fills the window, and the
// content (which holds the native output widget) either stretched over the whole window or
// fitted at the output's aspect ratio, so the black backdrop shows as bars. The setting
// "video/programFullscreenScaling" ("stretch" or "fit") chooses; its writer notifies every live
// layout through programFullscreenScalingListeners. The setting belongs to the settings room
// (settings/videooutputsettings.h), which only the implementation reads; the mode type is the
// video room's (video/programfullscreenscaling.h).
//
// GUI thread only. The layout owns its two items, not the widgets.

#include "video/programfullscreenscaling.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QSize>

class QWidgetItem;

namespace plovis {

// The content's rectangle inside rect for the output size and mode.
QRect programContentRect(const QRect& rect, const QSize& outputSize, ProgramFullscreenScaling mode);

class ProgramFullscreenLayout : public QLayout
{
public:
    // Installed on parent; an invalid or empty output size counts as 1920x1080.
    ProgramFullscreenLayout(QWidget* parent, const QSize& outputSize, QWidget* backdrop, QWidget* content);
    ~ProgramFullscreenLayout() override;

    void addItem(QLayoutItem* item) override;  // deletes it: the layout holds exactly two items
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

    void setScaling(ProgramFullscreenScaling mode);
    ProgramFullscreenScaling scaling() const { return scaling_; }
    QSize outputSize() const { return outputSize_; }

private:
    QSize outputSize_;
    QPointer<QWidget> backdrop_;
    QPointer<QWidget> content_;
    QList<QWidgetItem*> items_;
    ProgramFullscreenScaling scaling_{};  // Stretch until the constructor reads the setting
    int listenerId_ = 0;
};

} // namespace plovis
