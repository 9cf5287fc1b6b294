#pragma once

// The layout of the frameless program window: a backdrop that always fills the window, and the
// content (which holds the native output widget) either stretched over the whole window or
// fitted at the output's aspect ratio, so the black backdrop shows as bars. The setting
// "video/programFullscreenScaling" ("stretch" or "fit") chooses; whoever changes it notifies
// every live layout through the process-wide listener list.
//
// GUI thread only. The layout owns its two items, not the widgets.

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QSize>

#include <functional>

class QSettings;
class QWidgetItem;

namespace plovis {

enum class ProgramFullscreenScaling : int { Stretch = 0, Fit = 1 };

// Fit when the value is exactly "fit", otherwise stretch (default "stretch").
ProgramFullscreenScaling readProgramFullscreenScaling(QSettings& settings);

// Listeners are called in id order with the new mode; ids start at 1.
int addProgramFullscreenScalingListener(std::function<void(ProgramFullscreenScaling)> listener);
void removeProgramFullscreenScalingListener(int id);
// Calls a copy of the listener list, so a listener may add or remove listeners.
void notifyProgramFullscreenScaling(ProgramFullscreenScaling mode);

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
    ProgramFullscreenScaling scaling_ = ProgramFullscreenScaling::Stretch;
    int listenerId_ = 0;
};

} // namespace plovis
