#pragma once

#include <QLayoutItem>
#include <QRect>
#include <QSize>
#include <QSizePolicy>

class QLabel;

namespace programpanel_detail {

// Places a time label that changes at every ON AIR poll in a layout at a fixed size: a label of
// fixed size does not invalidate the layouts around it when its text changes, so a new time
// repaints the label alone. The item takes the label's size policy and limits as they were when
// it was made; its size hints are those of the widest time the label shows.
class FixedTimeLabelItem : public QLayoutItem
{
public:
    explicit FixedTimeLabelItem(QLabel* label);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    QRect geometry() const override;
    bool isEmpty() const override;

private:
    QLabel* label_;
    QSizePolicy policy_;
    QSize minimum_;
    QSize maximum_;
    QRect geometry_;
};

} // namespace programpanel_detail
