#include "app/startup/startup.h"

#include "app/widgets/addonruntimestartupwarning.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/controllerwindowscaling.h"
#include "app/widgets/programwindows.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "app/widgets/userinfocenter.h"

#include "addons/addonpaths.h"
#include "addons/addonrestart.h"
#include "addons/addonruntimetarget.h"
#include "libs/addon-core/addonbackup.h"
#include "app/applog.h"
#include "app/displayactivityguard.h"
#include "app/gstlogrouting.h"
#include "app/gstreamerruntime.h"
#include "app/guistallwatchdog.h"
#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/startupoptions.h"
#include "app/uilanguagemanager.h"
#include "platform/files/regularfiles.h"
#include "platform/process/process.h"
#include "platform/windows/windowingplatform.h"
#include "video/gpuenvironment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gst/gst.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr int kPredecessorWaitMs = 60000;
constexpr int kStallThresholdMs = 8000;
constexpr char kApplicationVersion[] = "1.39.5";

// Ensures the log is shut down on every way out of runApplication once it was started.
class LogGuard
{
public:
    LogGuard() = default;
    ~LogGuard()
    {
        if (started_)
            shutdownLogging();
    }
    void start()
    {
        initLogging(QString());
        started_ = true;
    }
    LogGuard(const LogGuard&) = delete;
    LogGuard& operator=(const LogGuard&) = delete;

private:
    bool started_ = false;
};

// Qt 6.4 cannot ask the platform for a dark scheme: Fusion with a dark base palette gives the
// same starting point before the skin sets its own palette.
void requestDarkColourScheme(QApplication& app)
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2d, 0x31));
    dark.setColor(QPalette::WindowText, QColor(0xe3, 0xe2, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x28, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xe3, 0xe2, 0xe8));
    dark.setColor(QPalette::Button, QColor(0x33, 0x35, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe3, 0xe2, 0xe8));
    dark.setColor(QPalette::ToolTipBase, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::ToolTipText, QColor(0xe3, 0xe2, 0xe8));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xdb));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9e, 0xa3, 0xad));
    app.setPalette(dark);
}

void waitForPredecessor(const QStringList& arguments)
{
    const quint64 pid = waitPidFromArguments(arguments);
    if (pid != 0)
        plovis::platform::waitForProcessExit(qint64(qMin<quint64>(pid, quint64(INT64_MAX))), kPredecessorWaitMs);
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/plovis/assets/icons/orvane/windows/png/Orvane_%1x%1.png").arg(size));
    return icon;
}

// Returns why the registry file in the cache folder is not given to GStreamer ("<path>: <reason>"),
// empty when it is or when there is no cache folder.
QString prepareLocations()
{
    setSettingsFileProperty();
    QString registryProblem;
    const QString cacheLocation = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cacheLocation.isEmpty() && QDir().mkpath(cacheLocation)) {
        const QString registryPath = QDir(cacheLocation).filePath(QStringLiteral("gstreamer-registry.bin"));
        // GStreamer opens its registry with a blocking open, so a FIFO at the name would hold
        // start-up for ever; without the variable it keeps its own default registry.
        const QString reason = plovis::platform::unusableFileReason(registryPath, std::numeric_limits<qint64>::max());
        if (reason.isEmpty()) {
            qputenv("GST_REGISTRY_1_0", QFile::encodeName(registryPath));
            refreshGstRegistryOnGpuChange(registryPath);
        } else {
            registryProblem = registryPath + QStringLiteral(": ") + reason;
        }
    }
    freezeGpuPreferences();
    return registryProblem;
}

// The settings file or the distribution marker that start-up leaves alone (a FIFO, a device, a
// link to one, an oversized file), each as "<path>: <reason>", logged once the log runs.
struct UnusableStartupFiles
{
    QString settingsFile;
    QString distributionMarker;
};

UnusableStartupFiles logUnusableStartupFiles()
{
    UnusableStartupFiles files{settingsFileProblem(), distributionMarkerProblem()};
    if (!files.settingsFile.isEmpty())
        qWarning().noquote() << "Settings file is not read or written:" << files.settingsFile;
    if (!files.distributionMarker.isEmpty())
        qWarning().noquote() << "Distribution marker is not read:" << files.distributionMarker;
    return files;
}

// Tells the operator on the shown controller window; not modal, so start-up goes on.
void showUnusableStartupFiles(QWidget* controllerWindow, const UnusableStartupFiles& files)
{
    QStringList lines;
    if (!files.settingsFile.isEmpty())
        lines.append(qtTrId("startup.settings_file_unusable").arg(files.settingsFile));
    if (!files.distributionMarker.isEmpty())
        lines.append(qtTrId("startup.distribution_marker_unusable").arg(files.distributionMarker));
    if (lines.isEmpty())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, qtTrId("window.controller.title"),
                                lines.join(QStringLiteral("\n\n")), QMessageBox::Ok, controllerWindow);
    box->setObjectName(QStringLiteral("startupFileWarning"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose, true);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// The application font at the UI scale and the text size.
QFont scaledApplicationFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * uiScale() * textScaleFactor());
    else
        font.setPixelSize(uiScaledFontPixels(font.pixelSize()));
    return font;
}

void applyLanguageScaleAndSkin(QApplication& app, plovis::UiLanguageManager& languageManager)
{
    QString error;
    if (!languageManager.loadSaved(&error))
        qWarning().noquote() << error;

    setTextSizeLevel(storedTextSizeLevel());
    QScreen* primary = QGuiApplication::primaryScreen();
    setUiScale(controllerScaleFromScreen(primary));
    const QFont scaledFont = scaledApplicationFont(app.font());
    QApplication::setFont(scaledFont);
    if (primary) {
        qInfo().nospace() << "CONTROLLER_SCALE logicalScreen=" << primary->size()
                          << " available=" << primary->availableGeometry().size()
                          << " devicePixelRatio=" << primary->devicePixelRatio() << " uiScale=" << uiScale();
    }

    error.clear();
    if (!applyControllerSkin(&app, defaultControllerSkinKey(), &error))
        qWarning().noquote() << error;
    QApplication::setFont(scaledFont, "QMenuBar");
    QApplication::setFont(scaledFont, "QMenu");
}

// Start-up step of the add-on restart hand-over. Returns the exit code when start-up ends here.
std::optional<int> handleAddonRestart(const QStringList& arguments)
{
    const QString applicationDirectory = QCoreApplication::applicationDirPath();
    const QString stateDirectory = addonManagerStateDir(applicationDirectory);
    // A run killed after its job was done leaves its backups; nothing else would remove them.
    removeUnreferencedAddonBackups(applicationDirectory);
    // A coordinator killed after it took over left its lock and no running program: said once,
    // and its jobs, when still queued, are handed over again below. The relaunched program's own
    // coordinator still holds the lock, so the relaunch does not look.
    if (!arguments.contains(QStringLiteral("--addon-restart-complete"))) {
        if (const std::optional<LocalizedText> interrupted = takeInterruptedAddonRestartNotice(applicationDirectory))
            showAddonStartupMessage(QMessageBox::Warning, interrupted->text());
    }
    const qsizetype pendingJobs = pendingAddonIds(applicationDirectory).size();
    const AddonRestartStep step = decideAddonRestartStep(
        arguments, pendingJobs, [&applicationDirectory] { return isAddonRestartActive(applicationDirectory); },
        pendingJobs > 0 && isAddonRecoveryPending(applicationDirectory));

    if (step == AddonRestartStep::WarnThenContinue || step == AddonRestartStep::WarnThenExit) {
        // The state folder is where a refused operation was set aside with its note.
        showAddonStartupMessage(QMessageBox::Warning,
                                qtTrId("settings.addons.restart_failed")
                                    .arg(addonRestartErrorDetail(arguments) + QLatin1Char('\n') + stateDirectory));
        if (step == AddonRestartStep::WarnThenExit)
            return 1;
        return std::nullopt;
    }
    if (step == AddonRestartStep::Continue)
        return std::nullopt;

    // Jobs that cannot run because the state folder's disk is full or read-only would only make
    // the coordinator fail: the show starts without them, and they stay queued.
    const auto startWithoutJobs = [&] {
        const std::optional<LocalizedText> notice =
            pendingJobs > 0 ? addonStateStorageNotice(applicationDirectory) : std::nullopt;
        if (notice)
            showAddonStartupMessage(QMessageBox::Warning, notice->text());
        return notice.has_value();
    };
    if (startWithoutJobs())
        return std::nullopt;
    QString error;
    if (restartWithAddonManager(applicationDirectory, arguments.mid(1), QDir::currentPath(), &error)) {
        showAddonStartupMessage(QMessageBox::Information, qtTrId("settings.addons.startup_resuming"));
        return 0;
    }
    // The disk may have filled while the coordinator started.
    if (startWithoutJobs())
        return std::nullopt;
    showAddonStartupMessage(QMessageBox::Warning,
                            qtTrId("settings.addons.restart_failed").arg(error + QLatin1Char('\n') + stateDirectory));
    return 1;
}

// The path without a GStreamer runtime: a bare controller window with the message, no playout.
int runWithoutGStreamerRuntime(QApplication& app, const UnusableStartupFiles& unusableFiles)
{
    QWidget controllerWindow;
    controllerWindow.setObjectName(QStringLiteral("controllerWindow"));
    controllerWindow.setAttribute(Qt::WA_StyledBackground, true);
    controllerWindow.setMinimumWidth(uiScaled(760));
    controllerWindow.setWindowTitle(qtTrId("window.controller.title"));
    auto* center = new UserInfoCenter(&controllerWindow);
    auto* layout = new QVBoxLayout(&controllerWindow);
    const int margin = uiScaled(10);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(new UserInfoBar(center, &controllerWindow));
    center->showError(QStringLiteral("SYSTEM"), LocalizedText("startup.gstreamer_runtime_missing"),
                      QString());
    showControllerWindow(&controllerWindow);
    showUnusableStartupFiles(&controllerWindow, unusableFiles);
    const int exitCode = app.exec();
    stopGuiStallWatchdog();
    delete center;
    return exitCode;
}

struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption openProject{QStringLiteral("open-project"),
                                   QStringLiteral("Open this Orvane project instead of showing the project list."),
                                   QStringLiteral("path")};
    QCommandLineOption programOutput4k{QStringLiteral("program-output-4k"),
                                       qtTrId("application.option.program_output_4k")};
    QCommandLineOption waitPid{QStringLiteral("wait-pid"), QString(), QStringLiteral("pid")};
    QCommandLineOption restartComplete{QStringLiteral("addon-restart-complete"), QString()};
    QCommandLineOption restartError{QStringLiteral("addon-restart-error"), QString(), QStringLiteral("detail")};

    CommandLine()
    {
        parser.setApplicationDescription(qtTrId("application.description"));
        parser.addHelpOption();
        for (QCommandLineOption* hidden : {&waitPid, &restartComplete, &restartError})
            hidden->setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({openProject, programOutput4k, waitPid, restartComplete, restartError});
    }

    // Help ends with 0 and a bad command line with 1, as the parser's own process() would, but
    // through the normal teardown: process() calls exit(), which would run the static destructors
    // while the log writer and the watchdog still run.
    std::optional<int> parse(const QStringList& arguments)
    {
        if (!parser.parse(arguments)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         qPrintable(parser.errorText()));
            return 1;
        }
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        return std::nullopt;
    }
};

void toggleFullScreen(QWidget* window)
{
    if (window->isFullScreen())
        window->showMaximized();
    else
        window->showFullScreen();
}

int runFullStartup(QApplication& app, plovis::UiLanguageManager& languageManager, int& argc, char** argv,
                   const UnusableStartupFiles& unusableFiles, const StartupComposer& compose)
{
    gst_init(&argc, &argv);
    installGStreamerLogRedirect();

    CommandLine commandLine;
    if (const std::optional<int> parserExit = commandLine.parse(QCoreApplication::arguments())) {
        stopGuiStallWatchdog();
        return *parserExit;
    }
    app.setProperty("orvaneStartupProject", commandLine.parser.value(commandLine.openProject));
    const bool programOutput4k = startupProgramOutput4k(commandLine.parser.isSet(commandLine.programOutput4k));

    auto displayGuard = std::make_unique<DisplayActivityGuard>(&app);

    auto programWindow = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    programWindow->setObjectName(QStringLiteral("programVideoWindow"));
    programWindow->setWindowTitle(qtTrId("window.player.title"));
    programWindow->setCursor(Qt::BlankCursor);
    programWindow->setAttribute(Qt::WA_NativeWindow, true);
    programWindow->winId();
    bool outputDisabled = false;
    {
        const auto store = openSettingsFile();
        outputDisabled = readExternalOutputDisabled(*store);
    }
    QScreen* outputScreen = programOutputScreen();
    if (outputDisabled) {
        if (outputScreen)
            placeWindowOnScreen(programWindow.get(), outputScreen, outputScreen->geometry());
        programWindow->setProperty("orvaneShowWhenOutputEnabled", true);
    } else {
        showProgramWindow(programWindow.get(), outputScreen);
    }

    auto* controllerWindow = new QWidget;
    controllerWindow->setObjectName(QStringLiteral("controllerWindow"));
    controllerWindow->setWindowTitle(qtTrId("window.controller.title"));
    controllerWindow->setAttribute(Qt::WA_StyledBackground, true);
    controllerWindow->setAttribute(Qt::WA_DeleteOnClose, true);
    controllerWindow->setMinimumWidth(uiScaled(664));

    std::unique_ptr<StartupRoot> root =
        compose(StartupWindows{programWindow.get(), controllerWindow, programOutput4k, &languageManager});
    if (!root->isProgramBackendStarted())
        programWindow->hide();

    QObject::connect(controllerWindow, &QObject::destroyed, &app, &QCoreApplication::quit);
    QObject::connect(&languageManager, &plovis::UiLanguageManager::languageChanged, controllerWindow,
                     [window = programWindow.get()] { window->setWindowTitle(qtTrId("window.player.title")); });

    showControllerWindow(controllerWindow);
    {
        const auto store = openSettingsFile();
        if (store->value(QStringLiteral("appearance/controllerFullscreen"), false).toBool())
            controllerWindow->showFullScreen();
    }
    showUnusableStartupFiles(controllerWindow, unusableFiles);
    auto* fullScreenToggle = new QShortcut(QKeySequence(Qt::Key_F11), controllerWindow);
    fullScreenToggle->setContext(Qt::WindowShortcut);
    fullScreenToggle->setAutoRepeat(false);
    QObject::connect(fullScreenToggle, &QShortcut::activated, controllerWindow,
                     [controllerWindow] { toggleFullScreen(controllerWindow); });

    QTimer::singleShot(0, controllerWindow, [controllerWindow] {
        new plovis::ControllerWindowScaling(controllerWindow);
    });
    logStartupDiagnostics(QStringLiteral("controller-ready"));
    new plovis::AddonRuntimeStartupWarning(controllerWindow, knownAddons(), QString());

    const int exitCode = app.exec();

    stopGuiStallWatchdog();
    root.reset();
    programWindow.reset();
    displayGuard.reset();
    return exitCode;
}

// Help and a bad command line are answered before any window system is opened, so they work
// without a display (the widget application aborts when it finds none). Texts come in the saved
// language, as in the full start-up. Empty when start-up goes on.
std::optional<int> answerCommandLineWithoutDisplay(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    {
        CommandLine probe;
        if (probe.parser.parse(arguments) && !probe.parser.isSet(QStringLiteral("help"))
            && !probe.parser.isSet(QStringLiteral("help-all")))
            return std::nullopt;
    }
    // No log runs yet: the language manager's information records would end up among the help.
    static QtMessageHandler previousHandler = nullptr;
    previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && previousHandler)
            previousHandler(type, context, text);
    });
    struct HandlerRestore
    {
        ~HandlerRestore() { qInstallMessageHandler(previousHandler); }
    } restoreHandler;
    QCoreApplication core(argc, argv);
    configureApplicationIdentity();
    setSettingsFileProperty();
    plovis::UiLanguageManager languageManager(&core, nullptr);
    languageManager.loadSaved();
    CommandLine commandLine;
    return commandLine.parse(QCoreApplication::arguments());
}

} // namespace

// Outside any namespace, as the resource initialiser requires.
static void initialiseStartupResources()
{
    Q_INIT_RESOURCE(assets);
}

int runApplication(int& argc, char** argv, const StartupComposer& compose)
try {
    if (const std::optional<int> answered = answerCommandLineWithoutDisplay(argc, argv))
        return *answered;
    const QByteArray platformGivenWay = plovis::platform::chooseWindowingPlatform();
    QApplication app(argc, argv);
    initialiseStartupResources();
    requestDarkColourScheme(app);
    const QStringList arguments = QCoreApplication::arguments();
    waitForPredecessor(arguments);

    const QIcon icon = applicationIcon();
    QApplication::setWindowIcon(icon);
    configureApplicationIdentity();
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kApplicationVersion));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvane"));

    const QString registryProblem = prepareLocations();

    LogGuard logGuard;
    logGuard.start();
    if (!registryProblem.isEmpty())
        qWarning().noquote() << "GStreamer registry file is not used:" << registryProblem;
    if (!platformGivenWay.isEmpty()) {
        const QString givenWay = QString::fromLocal8Bit(platformGivenWay);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            qInfo().noquote() << "WINDOWING xcb through XWayland in place of" << givenWay
                              << "(the outputs draw into X11 windows)";
        else
            qWarning().noquote() << "WINDOWING the X11 display could not be opened: running on"
                                 << QGuiApplication::platformName() << "the outputs show no picture";
    }
    const UnusableStartupFiles unusableFiles = logUnusableStartupFiles();
    startGuiStallWatchdog(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                              .filePath(QStringLiteral("logs")),
                          kStallThresholdMs);
    reportGpuEnvironment();

    // No parent: destroyed in the common tail after every window is gone.
    auto languageManager = std::make_unique<plovis::UiLanguageManager>(&app, nullptr);
    applyLanguageScaleAndSkin(app, *languageManager);

    if (const std::optional<int> addonExit = handleAddonRestart(arguments)) {
        stopGuiStallWatchdog();
        return *addonExit;
    }

    int exitCode = 0;
    if (!configureGStreamerRuntime())
        exitCode = runWithoutGStreamerRuntime(app, unusableFiles);
    else
        exitCode = runFullStartup(app, *languageManager, argc, argv, unusableFiles, compose);

    languageManager.reset();
    return exitCode;
} catch (...) {
    // Without a handler the runtime may end the process without unwinding, and the log guard
    // would never run. This one makes the stack unwind (log shut down, application object
    // destroyed) before the exception goes on.
    throw;
}
