#pragma once

// Whether an add-on's vendor runtime can be used here, and what to do when it cannot. The check
// never loads the add-on into the controller: it runs "orvane-addon-runtime-probe" as a child
// process with a 5000 ms limit and at most 16384 bytes of output, and turns its one JSON answer
// into a status word. Anything but a valid answer ends in a status other than "checking".
// GUI thread only; at most one probe run per widget.

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace plovis {

class AddonRuntimeStatusWidget : public QWidget
{
    Q_OBJECT

public:
    // An empty probeProgram means "orvane-addon-runtime-probe" beside the executable. The widget
    // is visible only when addonFile is an existing regular file; its first check then starts
    // on the next turn of the event loop.
    explicit AddonRuntimeStatusWidget(const QString& addonFile, QWidget* parent = nullptr,
                                      const QString& probeProgram = QString());
    // A running probe is killed and left to delete itself; the widget never waits for it.
    ~AddonRuntimeStatusWidget() override;

    // Starts one probe run; nothing while a run is in progress.
    void check();
    // Every text, visibility and enabled state from the current state, in the current language.
    void updateStatusView();

    // "checking", "ready", "missing", "incompatible", "initialization_failed", "addon_missing",
    // "addon_error", "check_unavailable", "error" or "timeout".
    QString currentState() const { return state_; }
    QString state() const { return state_; }
    QString detail() const { return detail_; }
    QString probeProgram() const { return probeProgram_; }
    bool isProbeRunning() const { return process_ != nullptr; }

    // Called on the GUI thread after every state change, including the start of each check.
    std::function<void()> onStateChanged;
    void setStateChangedCallback(std::function<void()> callback) { onStateChanged = std::move(callback); }

    static constexpr int kProbeTimeoutMs = 5000;
    static constexpr qsizetype kMaxProbeOutputBytes = 16384;
    static constexpr qsizetype kMaxDetailLength = 2048;

private:
    void setState(const QString& state, const QString& detail);
    void finishProbe();
    void readProbeOutput();
    void handleProbeFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void handleProbeTimeout();
    void openDownloadPage();

    QString addonFile_;
    QString probeProgram_;
    QString state_;
    QString detail_;
    QLabel* messageLabel_ = nullptr;
    QLabel* detailsLabel_ = nullptr;
    QLabel* setupHelpLabel_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* retryButton_ = nullptr;
    QPointer<QProcess> process_;
    QTimer timeoutTimer_;
    QByteArray output_;
};

} // namespace plovis

// The download page of the NDI 6 runtime (x64).
QString ndiRuntimeDownloadAddress();
