#include "controller/restartoffers.h"

#include "controller/controllerlog.h"

#include "hostservices/networktimeclock.h"

#include "app/widgets/dialogstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "playlist/playlistmodel.h"
#include "video/gpuenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

QStringList relaunchArguments(const QStringList& argumentsWithoutProgram, qint64 pid, const QString& projectPath)
{
    QStringList kept;
    for (qsizetype i = 0; i < argumentsWithoutProgram.size(); ++i) {
        const QString& argument = argumentsWithoutProgram.at(i);
        if (argument == QLatin1String("--wait-pid") || argument == QLatin1String("--open-project")) {
            ++i;  // its value goes with it
            continue;
        }
        if (argument.startsWith(QLatin1String("--addon-restart")) || argument.startsWith(QLatin1String("--open-project="))
            || argument.startsWith(QLatin1String("--wait-pid=")))
            continue;
        kept << argument;
    }
    kept << QStringLiteral("--wait-pid") << QString::number(pid);
    if (!projectPath.isEmpty())
        kept << QStringLiteral("--open-project") << projectPath;
    return kept;
}

RestartOffers::RestartOffers(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
    , gpuLossCheckTimer_(this)
{
    if (!services.gpuLoss)
        services.gpuLoss = reportGpuLoss;
}

RestartOffers::~RestartOffers() = default;

void RestartOffers::buildResumeBanner()
{
    auto* banner = new QWidget(services.controllerWindow);
    resumeBanner = banner;
    banner->setObjectName(QStringLiteral("resumeBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#resumeBanner { background: #3a2a08; border-bottom: 2px solid #f0a020; }"));
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(uiScaled(14), uiScaled(6), uiScaled(14), uiScaled(6));
    layout->setSpacing(uiScaled(10));

    auto* icon = new QLabel(QStringLiteral("\u26A0"), banner);
    icon->setStyleSheet(QStringLiteral("color: #f0a020; font-size: %1px; font-weight: 700; background: transparent;")
                            .arg(uiScaled(18)));
    resumeMessageLabel = new QLabel(banner);
    resumeMessageLabel->setTextFormat(Qt::PlainText);
    resumeMessageLabel->setStyleSheet(
        QStringLiteral("color: #ffd98a; font-size: %1px; font-weight: 600; background: transparent;").arg(uiScaled(14)));
    resumeRestartButton = new QPushButton(banner);
    resumeRestartButton->setObjectName(QStringLiteral("resumeRestartButton"));
    resumeRestartButton->setCursor(Qt::PointingHandCursor);
    resumeRestartButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #f0a020; color: #141a22; border: none; border-radius: 3px; "
                       "font-size: %1px; font-weight: 700; padding: %2px %3px; }QPushButton:hover { background: "
                       "#ffb840; }QPushButton:pressed { background: #c98410; }")
            .arg(uiScaled(13))
            .arg(uiScaled(4))
            .arg(uiScaled(18)));
    resumeLaterButton = new QPushButton(banner);
    resumeLaterButton->setObjectName(QStringLiteral("resumeLaterButton"));
    resumeLaterButton->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #ffd98a; border: 1px solid #8a6a2a; "
                       "border-radius: 3px; font-size: %1px; padding: %2px %3px; }QPushButton:hover { background: "
                       "#4a3810; }")
            .arg(uiScaled(13))
            .arg(uiScaled(3))
            .arg(uiScaled(14)));
    layout->addWidget(icon, 0);
    layout->addWidget(resumeMessageLabel, 1);
    layout->addWidget(resumeRestartButton, 0);
    layout->addWidget(resumeLaterButton, 0);

    connect(resumeRestartButton, &QPushButton::clicked, this, &RestartOffers::requestPowerRestart);
    connect(resumeLaterButton, &QPushButton::clicked, this, &RestartOffers::postponeRestart);
    // The layout's menu bar sits above its items, so index 0 is directly below the menu bar.
    if (services.rootLayout)
        services.rootLayout->insertWidget(0, banner);
    banner->hide();
    updateResumeBanner();

    resumeMonitor_ = new plovis::PowerResumeMonitor(
        services.controllerWindow, this,
        services.monitorSources.bootTimeMs ? services.monitorSources : plovis::PowerMonitorSources::system());
    connect(resumeMonitor_, &plovis::PowerResumeMonitor::resumed, this, &RestartOffers::offerRestartAfterResume);
    connect(resumeMonitor_, &plovis::PowerResumeMonitor::displayChanged, this,
            &RestartOffers::offerRestartAfterDisplayChange);
    connect(resumeMonitor_, &plovis::PowerResumeMonitor::resumed, this, &RestartOffers::offerRestartAfterGpuLoss);
    // During a sleep the boot-time clock runs on the RTC alone; a fresh exchange corrects its drift.
    if (services.networkClock)
        connect(resumeMonitor_, &plovis::PowerResumeMonitor::resumed, services.networkClock.data(),
                &plovis::NetworkTimeClock::synchronize);

    gpuLossCheckTimer_.setInterval(kGpuLossCheckIntervalMs);
    connect(&gpuLossCheckTimer_, &QTimer::timeout, this, &RestartOffers::offerRestartAfterGpuLoss);
    gpuLossCheckTimer_.start();
}

void RestartOffers::updateResumeBanner()
{
    if (!resumeBanner)
        return;
    const char* message = "resume.banner.message";
    if (resumeRestartPostponed)
        message = "resume.banner.later_message";
    else if (resumeGpuLost)
        message = "resume.banner.gpu_message";
    else if (resumeAudioChanged)
        message = resumeAudioFollowed ? "resume.banner.audio_message" : "resume.banner.audio_lost_message";
    else if (resumeDisplayChanged)
        message = "resume.banner.display_message";
    resumeMessageLabel->setText(qtTrId(message));
    resumeRestartButton->setText(qtTrId("resume.banner.restart"));
    resumeLaterButton->setText(qtTrId("resume.banner.later"));
    resumeRestartButton->setVisible(!resumeRestartPostponed);
    resumeLaterButton->setVisible(!resumeRestartPostponed);
}

bool RestartOffers::offersIgnored() const
{
    return !resumeBanner || (services.shutdownStarted && services.shutdownStarted());
}

void RestartOffers::showBanner()
{
    updateResumeBanner();
    if (resumeBanner)
        resumeBanner->show();
}

void RestartOffers::offerRestartAfterGpuLoss()
{
    if (offersIgnored())
        return;
    const QString loss = services.gpuLoss();
    if (loss.isEmpty())
        return;
    qCWarning(lcController).noquote() << "GPU lost, restart offered:" << loss;
    resumeRestartPostponed = false;
    resumeGpuLost = true;
    showBanner();
}

void RestartOffers::offerRestartAfterResume()
{
    if (offersIgnored())
        return;
    resumeRestartPostponed = false;
    resumeDisplayChanged = false;
    showBanner();
}

void RestartOffers::offerRestartAfterDisplayChange()
{
    if (offersIgnored())
        return;
    // Another reason on show stays.
    if (!resumeBanner->isHidden() && !resumeDisplayChanged && !resumeRestartPostponed)
        return;
    resumeRestartPostponed = false;
    resumeDisplayChanged = true;
    showBanner();
    offerRestartAfterGpuLoss();
}

void RestartOffers::offerRestartAfterAudioChange(bool followed)
{
    if (offersIgnored())
        return;
    qCWarning(lcController) << "AUDIO_DEVICE restart offered, followed=" << followed;
    resumeRestartPostponed = false;
    resumeAudioChanged = true;
    resumeAudioFollowed = followed;
    showBanner();
}

void RestartOffers::postponeRestart()
{
    resumeRestartPostponed = true;
    qCInfo(lcController, "POWER restart postponed");
    updateResumeBanner();
}

void RestartOffers::requestPowerRestart()
{
    if ((services.shutdownStarted && services.shutdownStarted()) || !services.playlistModel)
        return;
    if (services.playlistModel->onAirItemId() != 0) {
        QMessageBox box(QMessageBox::Warning, qtTrId("resume.restart.title"), qtTrId("resume.restart.on_air"),
                        QMessageBox::Yes | QMessageBox::No, services.controllerWindow);
        box.setObjectName(QStringLiteral("restartOnAirQuestion"));
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        applyDialogStyleSheet(&box);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    if (services.confirmUnsavedProject && !services.confirmUnsavedProject())
        return;
    const QString project = services.projectPath ? services.projectPath() : QString();
    qCInfo(lcController).noquote() << "POWER restart requested, project:" << project;
    if (services.beginShutdownWithRelaunch)
        services.beginShutdownWithRelaunch();
}

bool RestartOffers::relaunchProgram(const QString& program, const QStringList& arguments)
{
    if (QProcess::startDetached(program, arguments, QDir::currentPath()))
        return true;
    // The log is finished by now: this reaches the default message output only.
    qWarning().noquote() << "POWER restart could not start" << program;
    QMessageBox box(QMessageBox::Warning, qtTrId("resume.restart.title"), qtTrId("resume.restart.failed"),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("restartFailedMessage"));
    box.setTextFormat(Qt::PlainText);
    applyDialogStyleSheet(&box);
    box.exec();
    return false;
}

bool RestartOffers::relaunchThisProgram(const QString& projectPath)
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    return relaunchProgram(QCoreApplication::applicationFilePath(),
                           relaunchArguments(arguments, QCoreApplication::applicationPid(), projectPath));
}
