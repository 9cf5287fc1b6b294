#pragma once

// Holds one content widget at no less than the height its layout needs. Given less (a window
// too small for the panel even at its smallest scale), the content keeps its rows apart and
// its bottom is cut off, rather than being squeezed so that its rows are drawn over each other.
// The frame asks for what the content asks for, with the content's size policy.

#include <QWidget>

class MinimumClipFrame : public QWidget
{
public:
    // The content becomes the frame's child.
    explicit MinimumClipFrame(QWidget* content, QWidget* parent = nullptr);
    ~MinimumClipFrame() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    QWidget* content_;
};
