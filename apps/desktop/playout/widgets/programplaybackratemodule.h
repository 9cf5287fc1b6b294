#pragma once

// The playback speed module of the ON AIR panel ("programPlaybackRateModule"): one exclusive
// button per speed from 0.5 to 3.0. It checks the speed the playout reports and asks for another
// only when the operator picks one that differs. Hidden in MULTI. GUI thread only.

#include "edit/widgets/hardwarepanelwidget.h"

#include <QList>

class QLabel;
class QPushButton;

class ProgramPlaybackRateModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit ProgramPlaybackRateModule(QWidget* parent);

    // Ignores rates that are not finite and above 0; answers whether it took the rate.
    bool setRate(double rate);
    double rate() const { return currentRate; }
    void setButtonsEnabled(bool enabled);
    const QList<QPushButton*>& buttons() const { return rateButtons; }
    void retranslateUi();

signals:
    void rateRequested(double rate);

private:
    QLabel* title = nullptr;
    QList<QPushButton*> rateButtons;
    double currentRate = 1.0;
};
