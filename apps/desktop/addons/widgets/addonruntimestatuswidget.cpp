#include "addons/widgets/addonruntimestatuswidget.h"

#include "app/localizedtext.h"
#include "app/widgets/settingsstylesheet.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString kRuntimeName = QStringLiteral("NDI Runtime 6 (x64)");

bool isRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The words a probe may answer; "checking" and "timeout" belong to the widget alone.
bool isProbeStatusWord(const QString& status)
{
    static const QStringList words{
        QStringLiteral("ready"),       QStringLiteral("missing"),           QStringLiteral("incompatible"),
        QStringLiteral("addon_missing"), QStringLiteral("addon_error"),     QStringLiteral("check_unavailable"),
        QStringLiteral("error"),       QStringLiteral("initialization_failed")};
    return words.contains(status);
}

// The message of a state; "ready" is worded as a passed initialisation check.
const char* messageIdFor(const QString& state)
{
    static const QList<std::pair<QString, const char*>> ids{
        {QStringLiteral("checking"), QT_TRID_NOOP("addons.runtime.checking")},
        {QStringLiteral("ready"), QT_TRID_NOOP("addons.runtime.initialized")},
        {QStringLiteral("missing"), QT_TRID_NOOP("addons.runtime.missing")},
        {QStringLiteral("incompatible"), QT_TRID_NOOP("addons.runtime.incompatible")},
        {QStringLiteral("initialization_failed"), QT_TRID_NOOP("addons.runtime.initialization_failed")},
        {QStringLiteral("addon_missing"), QT_TRID_NOOP("addons.runtime.addon_missing")},
        {QStringLiteral("addon_error"), QT_TRID_NOOP("addons.runtime.addon_error")},
        {QStringLiteral("check_unavailable"), QT_TRID_NOOP("addons.runtime.check_unavailable")},
        {QStringLiteral("timeout"), QT_TRID_NOOP("addons.runtime.timeout")},
    };
    for (const auto& [word, id] : ids) {
        if (word == state)
            return id;
    }
    return QT_TRID_NOOP("addons.runtime.error");
}

QLabel* addWrappedLabel(QLayout* layout, const char* objectName, const char* role)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setSettingsRole(label, role);
    layout->addWidget(label);
    return label;
}

} // namespace

namespace plovis {

AddonRuntimeStatusWidget::AddonRuntimeStatusWidget(const QString& addonFile, QWidget* parent,
                                                   const QString& probeProgram)
    : QWidget(parent)
    , addonFile_(addonFile)
    , probeProgram_(probeProgram.isEmpty()
                        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvane-addon-runtime-probe"))
                        : probeProgram)
    , state_(QStringLiteral("checking"))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    messageLabel_ = addWrappedLabel(layout, "addonRuntimeMessage", "status");
    setupHelpLabel_ = addWrappedLabel(layout, "addonRuntimeSetupHelp", "description");
    detailsLabel_ = addWrappedLabel(layout, "addonRuntimeDetails", "description");
    detailsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout;
    downloadButton_ = new QPushButton;
    downloadButton_->setObjectName(QStringLiteral("addonRuntimeDownload"));
    retryButton_ = new QPushButton;
    retryButton_->setObjectName(QStringLiteral("addonRuntimeRetry"));
    row->addWidget(downloadButton_);
    row->addWidget(retryButton_);
    row->addStretch();
    layout->addLayout(row);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    timeoutTimer_.setSingleShot(true);
    timeoutTimer_.setInterval(kProbeTimeoutMs);
    connect(&timeoutTimer_, &QTimer::timeout, this, &AddonRuntimeStatusWidget::handleProbeTimeout);
    connect(retryButton_, &QPushButton::clicked, this, &AddonRuntimeStatusWidget::check);
    connect(downloadButton_, &QPushButton::clicked, this, &AddonRuntimeStatusWidget::openDownloadPage);

    updateStatusView();
    if (isRegularFile(addonFile_))
        QTimer::singleShot(0, this, &AddonRuntimeStatusWidget::check);
    else
        hide();
}

AddonRuntimeStatusWidget::~AddonRuntimeStatusWidget()
{
    if (!process_)
        return;
    QProcess* process = process_;
    disconnect(process, nullptr, this, nullptr);
    process->setParent(QCoreApplication::instance());
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::started, process, &QProcess::kill);
    process->kill();
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
}

void AddonRuntimeStatusWidget::check()
{
    if (process_)
        return;
    if (!isRegularFile(addonFile_)) {
        setState(QStringLiteral("addon_missing"), QString());
        hide();
        return;
    }
    show();
    if (!isRegularFile(probeProgram_)) {
        setState(QStringLiteral("check_unavailable"), QString());
        return;
    }

    process_ = new QProcess(this);
    // The time limit is this process's to enforce: a probe stuck in the runtime would outlive a
    // controller that crashed. Set between fork and exec (async-signal-safe calls only).
    const pid_t parent = getpid();
    process_->setChildProcessModifier([parent] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
    });
    process_->setProgram(probeProgram_);
    process_->setArguments({QStringLiteral("--kind"), QStringLiteral("network-video"), QStringLiteral("--addon-file"),
                            addonFile_});
    // The probe promises silence on stderr; never let a chatty one fill memory.
    process_->setStandardErrorFile(QProcess::nullDevice());
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // finished follows
        setState(QStringLiteral("check_unavailable"), QString());
        finishProbe();
    });
    connect(process_, &QProcess::readyReadStandardOutput, this, &AddonRuntimeStatusWidget::readProbeOutput);
    connect(process_, &QProcess::finished, this, &AddonRuntimeStatusWidget::handleProbeFinished);

    output_.clear();
    setState(QStringLiteral("checking"), QString());
    timeoutTimer_.start();
    process_->start(QIODevice::ReadWrite);
}

void AddonRuntimeStatusWidget::readProbeOutput()
{
    if (!process_)
        return;
    const QByteArray chunk = process_->readAllStandardOutput();
    if (state_ != QLatin1String("checking"))
        return; // already decided; drain only
    output_ += chunk;
    if (output_.size() > kMaxProbeOutputBytes) {
        output_.clear();
        setState(QStringLiteral("error"), QString());
        process_->kill();
    }
}

void AddonRuntimeStatusWidget::handleProbeTimeout()
{
    if (!process_)
        return;
    setState(QStringLiteral("timeout"), QString());
    process_->kill();
}

void AddonRuntimeStatusWidget::handleProbeFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (state_ == QLatin1String("checking") && process_) {
        output_ += process_->readAllStandardOutput();
        const QJsonDocument document = QJsonDocument::fromJson(output_);
        const QJsonObject answer = document.isObject() ? document.object() : QJsonObject();
        const QString status = answer.value(QStringLiteral("status")).toString();
        const bool accepted = exitStatus == QProcess::NormalExit && exitCode == 0
                              && output_.size() <= kMaxProbeOutputBytes && isProbeStatusWord(status);
        if (accepted)
            setState(status, answer.value(QStringLiteral("detail")).toString().left(kMaxDetailLength));
        else
            setState(QStringLiteral("error"), QString());
    }
    finishProbe();
}

void AddonRuntimeStatusWidget::finishProbe()
{
    timeoutTimer_.stop();
    if (process_) {
        process_->deleteLater();
        process_ = nullptr;
    }
    output_.clear();
    updateStatusView();
}

void AddonRuntimeStatusWidget::setState(const QString& state, const QString& detail)
{
    state_ = state;
    detail_ = detail;
    updateStatusView();
    if (onStateChanged)
        onStateChanged();
}

void AddonRuntimeStatusWidget::updateStatusView()
{
    messageLabel_->setText(substitutePlaceMarkers(qtTrId(messageIdFor(state_)), {kRuntimeName}));
    detailsLabel_->setText(detail_);
    detailsLabel_->setVisible(!detail_.isEmpty());
    setupHelpLabel_->setText(qtTrId("addons.runtime.ndi_setup"));
    setupHelpLabel_->setVisible(state_ != QLatin1String("checking") && state_ != QLatin1String("addon_missing"));
    downloadButton_->setText(qtTrId("addons.runtime.download"));
    downloadButton_->setAccessibleDescription(kRuntimeName);
    downloadButton_->setToolTip(ndiRuntimeDownloadAddress());
    downloadButton_->setVisible(state_ == QLatin1String("missing") || state_ == QLatin1String("incompatible"));
    retryButton_->setText(qtTrId("addons.runtime.retry"));
    retryButton_->setEnabled(!process_);
    setProperty("runtimeState", state_);
}

void AddonRuntimeStatusWidget::openDownloadPage()
{
    const QString address = ndiRuntimeDownloadAddress();
    if (QDesktopServices::openUrl(QUrl(address)))
        return;
    detail_ = qtTrId("addons.runtime.browser_failed") + QLatin1Char('\n') + address;
    updateStatusView();
}

} // namespace plovis

QString ndiRuntimeDownloadAddress()
{
    return QStringLiteral("https://ndi.video/tools/download/");
}
