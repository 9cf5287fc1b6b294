#include "video/widgets/gpuoutputwidgets.h"

#include "video/widgets/programfullscreenlayout.h"

#include <QPalette>
#include <QStackedLayout>
#include <QWidget>

namespace plovis {

namespace {

void fillBlack(QWidget* widget)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

template<typename Widget = QWidget>
Widget* passiveChild(QWidget* parent, const QString& objectName)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(objectName);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

QStackedLayout* stackOn(QWidget* widget)
{
    auto* stack = new QStackedLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setStackingMode(QStackedLayout::StackAll);
    return stack;
}

} // namespace

QWidget* makeGpuOutputWidget(QWidget* parent, QStackedLayout* stack, const QString& objectName)
{
    auto* widget = passiveChild<GpuOutputSurface>(parent, objectName);
    stack->addWidget(widget);
    widget->winId();  // the compositor renders into the native window
    return widget;
}

bool buildOutputWidgets(QWidget* programWindow, QWidget* monitorHost, const QSize& outputSize, GpuOutputWidgets* out)
{
    if (!programWindow || !monitorHost || programWindow->layout() || monitorHost->layout() || !out)
        return false;
    QWidget* backdrop = passiveChild(programWindow, QStringLiteral("program-fullscreen-backdrop"));
    fillBlack(backdrop);
    QWidget* content = passiveChild(programWindow, QStringLiteral("program-fullscreen-content"));
    new ProgramFullscreenLayout(programWindow, outputSize, backdrop, content);
    out->programStack = stackOn(content);
    out->monitorStack = stackOn(monitorHost);
    out->programGpuWidget = makeGpuOutputWidget(content, out->programStack, QStringLiteral("program-gpu-output"));
    out->monitorGpuWidget = makeGpuOutputWidget(monitorHost, out->monitorStack, QStringLiteral("monitor-gpu-output"));
    return true;
}

} // namespace plovis
