#pragma once

// The video output of an extra output deck: the output pipeline (appsrc from the deck's link,
// "plovisoverlay" keystone passes, the screen sink on the full-screen output window and/or the
// NDI sender), the output window, the keystone uniforms, scaling, the black frame and the
// output bus. Owned by the deck's private side, which it is given at construction and reads
// (configuration, picture state, link); GUI thread only, except the bus sync handler and the
// detached threads that start and stop the pipeline.

#include "multioutput/keystonecorners.h"
#include "multioutput/widgets/auxkeystoneshader.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <gst/gst.h>

#include <atomic>
#include <memory>

class QTimer;
class QWidget;

namespace plovis {

class AuxOutputDeckPrivate;

class AuxVideoOutput
{
public:
    explicit AuxVideoOutput(AuxOutputDeckPrivate& deck);
    AuxVideoOutput(const AuxVideoOutput&) = delete;
    AuxVideoOutput& operator=(const AuxVideoOutput&) = delete;

    // Builds and starts the output pipeline and then the sound output; false (with the deck's
    // error text set) when it cannot.
    bool open();
    // Stops the sound output and the output pipeline (on a detached thread).
    void close();
    // The full-screen window on the configured screen (created once), or hidden when the screen
    // is not there.
    void ensureOutputWindow();
    void updateKeystoneUniforms();
    void applyScaling();
    // Pushes the last picture again, or black before the first.
    void refreshOutputFrame();
    // Keeps a still picture flowing (15 ms timer).
    void keepOutputAlive();
    void pollOutputBus();
    QString targetsDescription() const;

    GstElement* videoOutput = nullptr;
    std::shared_ptr<AuxKeystoneShader> keystoneShader;
    std::shared_ptr<AuxKeystoneShader> ndiKeystoneShader;
    QPointer<QWidget> outputWindow;
    // The window's native handle for the screen sink, read on the bus sync handler's thread.
    std::shared_ptr<std::atomic<quintptr>> windowHandle = std::make_shared<std::atomic<quintptr>>(0);
    // Output pipelines still stopping; a new one waits for 0.
    std::shared_ptr<std::atomic<int>> videoTeardowns = std::make_shared<std::atomic<int>>(0);
    QTimer* keepAliveTimer = nullptr;

private:
    QString buildVideoOutputDescription();
    void setKeystoneUniforms(AuxKeystoneShader* shader, const KeystoneCorners& corners, bool screenShader);

    AuxOutputDeckPrivate& d;
};

} // namespace plovis
