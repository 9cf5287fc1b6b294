#pragma once

// A thin bar under the panel's clock: how far the current clock hour has run, with marks at
// 0, 15, 30, 45 and 60 minutes. Display only; the panel's clock update sets the time. GUI thread.

#include <QTime>
#include <QWidget>

class HourGaugeWidget : public QWidget
{
public:
    explicit HourGaugeWidget(QWidget* parent = nullptr);

    // Seconds into the hour of a valid time, 0 for an invalid one; repaints only on a change.
    void setTime(const QTime& time);
    // Seconds into the hour; -1 until the first setTime.
    int secondsIntoHour() const { return value; }
    // The filled width for a track of that width, rounded half away from zero.
    static int fillWidth(int seconds, int trackWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value = -1;
};
