#include "hostservices/widgets/systemloadwidget.h"

#include "app/widgets/footertooltipfilter.h"
#include "app/widgets/richtooltip.h"
#include "app/widgets/uimetrics.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace {

constexpr int kSampleSleepSteps = 10;
constexpr unsigned long kSampleSleepStepMs = 100;

QString pct(double x)
{
    if (!std::isfinite(x) || x < 0.0)
        return QStringLiteral("--");
    return QString::number(std::clamp(x, 0.0, 100.0), 'f', 0);
}

QString loadSampleText(int index, const QString& name)
{
    return name + (index == 4 ? QStringLiteral(" 100%") : QStringLiteral(" 100/100%"));
}

QString rateText(const QLocale& locale, std::optional<double> fps)
{
    return fps ? locale.toString(*fps, 'f', 1) : QStringLiteral("--");
}

// Period: ten 100 ms sleeps, each preceded by a look at the stop request, then one sample.
void sampleSystemLoad(SystemLoadWidget* widget, SystemLoadLabels labels, SystemLoadNames names,
                      SystemLoadWidget::SampleSource source)
{
    std::optional<plovis::SystemLoadSampler> sampler;
    if (!source)
        sampler.emplace();
    QThread* thread = QThread::currentThread();
    while (!thread->isInterruptionRequested()) {
        for (int i = 0; i < kSampleSleepSteps; ++i) {
            if (thread->isInterruptionRequested())
                return;
            QThread::msleep(kSampleSleepStepMs);
        }
        if (thread->isInterruptionRequested())
            return;
        const plovis::SystemLoadSample sample = source ? source() : sampler->sample();
        // The widget is the context: a call still queued when it is destroyed is dropped.
        QMetaObject::invokeMethod(
            widget, [labels, names, sample] { updateLoadIndicators(labels, names, sample); }, Qt::QueuedConnection);
    }
}

} // namespace

void fitLabelWidth(QLabel* label, const QString& sampleText)
{
    const int width = QFontMetrics(label->font()).horizontalAdvance(sampleText) + uiScaled(4);
    if (label->minimumWidth() != width || label->maximumWidth() != width)
        label->setFixedWidth(width);
}

void setLoadWarning(QLabel* label, bool on)
{
    if (label->property("loadWarning").toBool() == on)
        return;
    label->setProperty("loadWarning", on);
    label->style()->unpolish(label);
    label->style()->polish(label);
    label->update();
}

void setHealthState(QLabel* label, const char* state)
{
    const QByteArray word(state);
    if (label->property("healthState").toByteArray() == word)
        return;
    label->setProperty("healthState", word);
    label->style()->unpolish(label);
    label->style()->polish(label);
    label->update();
}

void setToolTipIfChanged(QWidget* widget, const QString& text)
{
    if (widget->toolTip() != text)
        widget->setToolTip(text);
}

void updateLoadIndicators(const SystemLoadLabels& labels, const SystemLoadNames& names,
                          const plovis::SystemLoadSample& sample)
{
    for (int i = 0; i < 5; ++i) {
        QLabel* label = labels[i];
        if (!label)
            continue;
        const QString& name = names[i];
        const double machine = sample.value(i);
        const double process = sample.value(i + 5);
        // On at 90 %, held down to 85 %; an unknown value clears it.
        bool warning = false;
        if (std::isfinite(machine) && machine >= 0.0)
            warning = machine >= 90.0 || (label->property("loadWarning").toBool() && machine >= 85.0);
        setLoadWarning(label, warning);
        fitLabelWidth(label, loadSampleText(i, name));
        QString tooltip;
        if (i < 4) {
            label->setText(name + QLatin1Char(' ') + pct(machine) + QLatin1Char('/') + pct(process) + QLatin1Char('%'));
            const QString description = qtTrId("system_load.description") + QLatin1Char('\n')
                + qtTrId("system_load.pair_note").arg(QCoreApplication::applicationVersion());
            tooltip = richTooltipHtml(name, {qtTrId("footer.tip.pair").arg(pct(machine), pct(process))}, description);
        } else {
            label->setText(name + QLatin1Char(' ') + pct(machine) + QLatin1Char('%'));
            const QString rate = std::isfinite(process) && process >= 0.0 ? QString::number(process, 'f', 1)
                                                                          : QStringLiteral("--");
            QStringList lines{qtTrId("system_load.pc") + QStringLiteral(" %1%").arg(pct(machine)),
                              qtTrId("system_load.process_disk_tooltip") + QStringLiteral(": %1 MB/s").arg(rate)};
            if (!sample.diskDetail.isEmpty())
                lines << sample.diskDetail;
            tooltip = richTooltipHtml(name, lines, qtTrId("system_load.disk_tooltip"));
        }
        setToolTipIfChanged(label, tooltip);
    }
}

SystemLoadWidget::SystemLoadWidget(QWidget* parent, SampleSource source)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("systemLoadWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(uiScaled(8), 0, uiScaled(12), 0);
    layout->setSpacing(uiScaled(10));

    const SystemLoadNames names{QStringLiteral("CPU"), QStringLiteral("GPU"), QStringLiteral("RAM"),
                                QStringLiteral("VRAM"), QStringLiteral("DISK")};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("systemLoad") + names[i]);
        label->setTextFormat(Qt::PlainText);
        fitLabelWidth(label, loadSampleText(i, names[i]));
        installFooterTooltipFilter(label);
        layout->addWidget(label);
        loadLabels_[i] = label;
    }
    layout->addSpacing(uiScaled(6));
    layout->addWidget(new QLabel(QStringLiteral("|"), this));
    layout->addSpacing(uiScaled(6));
    const auto makeLabel = [this](const char* objectName) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(objectName));
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    outLabel = makeLabel("fullscreenOutputStatus");
    previewLabel = makeLabel("previewOutputStatus");
    avLabel = makeLabel("avSyncStatus");
    dropLabel = makeLabel("frameDropStatus");
    ioLabel = makeLabel("ioSyncStatus");
    layout->addWidget(outLabel);
    layout->addSpacing(uiScaled(8));
    layout->addWidget(previewLabel);
    for (QLabel* label : {avLabel, dropLabel, ioLabel}) {
        layout->addSpacing(uiScaled(8));
        layout->addWidget(label);
    }
    // Hiding IO must not shift the footer.
    QSizePolicy keep = ioLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ioLabel->setSizePolicy(keep);
    for (QLabel* label : {outLabel, previewLabel, avLabel, ioLabel, dropLabel})
        installFooterTooltipFilter(label);

    updateAvIndicator(AvIndicatorState{});
    updateFullscreenIndicator(0, QSize());
    updateLoadIndicators(loadLabels_, names, plovis::SystemLoadSample{});

    samplerThread = QThread::create(sampleSystemLoad, this, loadLabels_, names, std::move(source));
    samplerThread->setObjectName(QStringLiteral("systemLoadSampler"));
    samplerThread->start(QThread::InheritPriority);
}

SystemLoadWidget::~SystemLoadWidget()
{
    samplerThread->requestInterruption();
    samplerThread->wait(QDeadlineTimer::Forever);
    delete samplerThread;
}

qint64 SystemLoadWidget::nowNs() const
{
    if (nowNs_)
        return nowNs_();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemLoadWidget::updateFullscreenIndicator(quint64 frameCount, QSize size)
{
    std::optional<double> fps;
    const qint64 now = nowNs();
    if (size.isEmpty()) {
        outFpsTimer.startNs = -1;
    } else {
        if (outFpsTimer.isValid() && outLastSize == size && frameCount >= outLastFrameCount) {
            const qint64 elapsedNs = now - outFpsTimer.startNs;
            if (elapsedNs > 0)
                fps = double(frameCount - outLastFrameCount) * 1e9 / double(elapsedNs);
        }
        outFpsTimer.startNs = now;
    }
    outLastFrameCount = frameCount;
    outLastSize = size;
    const QString format = qtTrId("system_load.fullscreen");
    outLabel->setText(format.arg(rateText(locale(), fps)));
    fitLabelWidth(outLabel, format.arg(locale().toString(9999.9, 'f', 1)));
    const QString resolution = size.isEmpty()
        ? QStringLiteral("--")
        : QStringLiteral("%1\u00D7%2").arg(size.width()).arg(size.height());
    setToolTipIfChanged(outLabel, richTooltipHtml(qtTrId("footer.tip.out"),
                                                  {outLabel->text(), qtTrId("footer.tip.resolution").arg(resolution)},
                                                  qtTrId("system_load.fullscreen_description")));
}

void SystemLoadWidget::updatePreviewIndicator(quint64 frameCount, bool onAir)
{
    std::optional<double> fps;
    const qint64 now = nowNs();
    const qint64 elapsedNs = previewFpsTimer.isValid() ? now - previewFpsTimer.startNs : 0;
    if (onAir && previewFpsTimer.isValid() && frameCount >= previewLastFrameCount && elapsedNs > 0)
        fps = double(frameCount - previewLastFrameCount) * 1e9 / double(elapsedNs);
    previewFpsTimer.startNs = onAir ? now : -1;
    previewLastFrameCount = frameCount;
    const QString format = qtTrId("system_load.preview");
    previewLabel->setText(format.arg(rateText(locale(), fps)));
    fitLabelWidth(previewLabel, format.arg(locale().toString(9999.9, 'f', 1)));
    setToolTipIfChanged(previewLabel, richTooltipHtml(qtTrId("footer.tip.preview"), {previewLabel->text()},
                                                      qtTrId("system_load.preview_description")));
}

void SystemLoadWidget::updateAvIndicator(const AvIndicatorState& state)
{
    const QString avFormat = qtTrId("system_load.av");
    if (state.avOffsetMs) {
        const int g = *state.avOffsetMs;
        avLabel->setText(avFormat.arg(g > 0 ? QStringLiteral("+%1").arg(g) : QString::number(g)));
        setHealthState(avLabel, g >= -40 && g <= 60 ? "ok" : "warn");
    } else {
        avLabel->setText(avFormat.arg(QStringLiteral("--")));
        setHealthState(avLabel, "idle");
    }
    fitLabelWidth(avLabel, avFormat.arg(QStringLiteral("+9999")));
    setToolTipIfChanged(avLabel, richTooltipHtml(qtTrId("footer.tip.av"), {avLabel->text(), state.avDetail},
                                                 qtTrId("system_load.av_tooltip")));

    const QString ioFormat = qtTrId("system_load.io");
    ioLabel->setVisible(state.ioSpreadMs.has_value());
    fitLabelWidth(ioLabel, ioFormat.arg(9999));
    if (state.ioSpreadMs) {
        const int s = *state.ioSpreadMs;
        ioLabel->setText(ioFormat.arg(s));
        setHealthState(ioLabel, s <= 5 ? "ok" : "warn");
        setToolTipIfChanged(ioLabel, richTooltipHtml(qtTrId("footer.tip.io"), {ioLabel->text()},
                                                     qtTrId("system_load.io_tooltip")));
    }

    const QString dropFormat = qtTrId("system_load.drop");
    dropLabel->setText(dropFormat.arg(state.onAir ? QString::number(state.droppedFrames) : QStringLiteral("--")));
    fitLabelWidth(dropLabel, dropFormat.arg(QStringLiteral("99999")));
    setHealthState(dropLabel, !state.onAir ? "idle" : state.droppedFrames != 0 ? "bad" : "ok");
    setToolTipIfChanged(dropLabel, richTooltipHtml(qtTrId("footer.tip.drop"), {dropLabel->text()},
                                                   qtTrId("system_load.drop_tooltip")));
}
