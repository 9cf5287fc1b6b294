/*
 * Builds a row of speed buttons and keeps one confirmed speed, currentRate, which setRate() alone
 * changes. A click emits rateRequested() and leaves currentRate as it was; the owner is expected
 * to answer with setRate(), giving either the new speed or the old one to put the checked button
 * back.
 */
#include "playout/widgets/programplaybackratemodule.h"

#include "app/widgets/uimetrics.h"
#include "playout/widgets/programpanel_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace programpanel_detail;

namespace {

// Rates are compared as doubles, so nearly equal values count as the same; the closest two speeds
// are 0.25 apart, far more than this, so a rate matches one button at most.
constexpr double kRateTolerance = 0.0001;

struct RateButton
{
    double rate;
    const char* objectName;
};

const RateButton kRateButtons[] = {
    {0.5, "programPlaybackRate050Button"},  {0.75, "programPlaybackRate075Button"},
    {1.0, "programPlaybackRate100Button"},  {1.25, "programPlaybackRate125Button"},
    {1.5, "programPlaybackRate150Button"},  {2.0, "programPlaybackRate200Button"},
    {3.0, "programPlaybackRate300Button"},
};

} // namespace

ProgramPlaybackRateModule::ProgramPlaybackRateModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    const ModuleFrame frame = buildModuleFrame(this, QStringLiteral("programPlaybackRateModule"), QString());
    title = frame.title;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s(8));
    row->setAlignment(Qt::AlignHCenter);
    for (const RateButton& entry : kRateButtons) {
        // Up to six significant digits without trailing zeros: 0.5 reads "0.5" and 1.0 reads "1".
        auto* button = new QPushButton(QString::number(entry.rate, 'g', 6), this);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        button->setProperty("playbackRateButton", true);
        button->setProperty("modeButton", true);
        button->setProperty("playbackRate", entry.rate);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(uiScaledSize(38, 20));
        row->addWidget(button, 1);
        const double rate = entry.rate;
        // clicked() is not emitted by setChecked(), so setRate() can check a button without asking
        // for that speed again.
        connect(button, &QPushButton::clicked, this, [this, rate] {
            if (std::abs(currentRate - rate) >= kRateTolerance)
                emit rateRequested(rate);
        });
        rateButtons.append(button);
    }
    frame.layout->addLayout(row);
}

bool ProgramPlaybackRateModule::setRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return false;
    currentRate = rate;
    // Checking one button unchecks the former one through autoExclusive, so the loop need not
    // clear the others.
    for (QPushButton* button : rateButtons) {
        if (std::abs(button->property("playbackRate").toDouble() - rate) < kRateTolerance)
            button->setChecked(true);
    }
    return true;
}

void ProgramPlaybackRateModule::setButtonsEnabled(bool enabled)
{
    for (QPushButton* button : rateButtons)
        button->setEnabled(enabled);
}

void ProgramPlaybackRateModule::retranslateUi()
{
    setAccessibleName(qtTrId("program.playback_rate.panel_accessible"));
    title->setText(qtTrId("program.playback_rate.title"));
    for (QPushButton* button : rateButtons) {
        const QString name = tr1("program.playback_rate.button.accessible", button->text());
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
}
