/*
 * Drives the routing of GStreamer debug messages and GLib prints into the application log, and
 * reads the outcome back as JSON from the recent records. Most cases start the log, install the
 * routing, send probe messages and compare what was kept, at which level and under which source.
 * Log functions, print handlers, thresholds and environment variables are process-wide, so each
 * case starts from a reset environment, and cleanup shuts logging down to bring the earlier
 * handlers back. The case that needs a variable in place before gst_init starts this executable
 * again as a child.
 */
#include "app/applog.h"
#include "app/gstlogrouting.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

namespace {

// Marks the child process of debugFileKeepsGStreamerOutput; its value is the folder the child logs
// to.
constexpr char kDebugFileChildVariable[] = "ORVANE_GSTLOG_DEBUG_FILE_CHILD";

GstDebugCategory* probeCategory = nullptr; // "orvanetest"
GstDebugCategory* d3d11Category = nullptr; // name contains "d3d11"
GstDebugCategory* wasapiCategory = nullptr; // name begins with "wasapi"
GstDebugCategory* playbinCategory = nullptr; // name begins with "playbin"

// Filled by the three handlers below and emptied in init. While routing is active these lists must
// stay empty; text in them after shutdown proves that the earlier handler is back.
QStringList previousPrints;
QStringList previousErrorPrints;
QStringList previousQtMessages;

void previousPrintHandler(const gchar* text)
{
    previousPrints.append(QString::fromUtf8(text));
}

void previousPrintErrHandler(const gchar* text)
{
    previousErrorPrints.append(QString::fromUtf8(text));
}

void previousQtHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    previousQtMessages.append(text);
}

// The recent records whose field holds exactly this text.
QList<QJsonObject> recentWhere(const char* field, const QString& value)
{
    // Each recent record is one JSON object as text. A record lacking the field reads as an empty
    // string, so a search for an empty value would match it too.
    QList<QJsonObject> found;
    for (const QString& text : recentLogRecords()) {
        const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
        if (record.value(QLatin1String(field)).toString() == value)
            found.append(record);
    }
    return found;
}

QList<QJsonObject> recentWithSource(const QString& source)
{
    return recentWhere("source", source);
}

QList<QJsonObject> recentWithMessage(const QString& message)
{
    return recentWhere("message", message);
}

// Null and empty differ here: QByteArray() removes the variable, while QByteArray("") sets it to
// an empty value. The data rows rely on this to test both.
void setEnvironment(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Whether GStreamer's own default output is among its log functions (put back as found).
bool defaultOutputInstalled()
{
    // Removal returns how many entries it took out, which serves as the presence test. The
    // function then has to be added again, or the check itself would silence the default output
    // for later cases.
    const guint removed = gst_debug_remove_log_function(gst_debug_log_default);
    if (removed > 0)
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    return removed > 0;
}

// Same remove-and-restore test for the routing function, so it too can be called in the middle of
// a case without changing what follows.
bool routingInstalled()
{
    const guint removed = gst_debug_remove_log_function(gstreamerLogToLog);
    if (removed > 0)
        gst_debug_add_log_function(gstreamerLogToLog, nullptr, nullptr);
    return removed > 0;
}

// Goes through gst_debug_log instead of the GST_CAT macros so that a case can choose file and line
// freely. The text is passed as an argument of "%s", so percent signs in it are not read as a
// format.
void logProbe(GstDebugCategory* category, GstDebugLevel level, const char* file, int line, const char* text)
{
    gst_debug_log(category, level, file, "probeFunction", line, nullptr, "%s", text);
}

} // namespace

class tst_GstLogRouting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installWritesVersionOnce();
    void levelsByDebugMode_data();
    void levelsByDebugMode();
    void messageWithoutSourceFile();
    void repeatedWarningsAreKeptThrice_data();
    void repeatedWarningsAreKeptThrice();
    void debugModeThresholds_data();
    void debugModeThresholds();
    void d3d11InfoInDebugMode();
    void debugModeWithoutRouting();
    void glibPrintIsRouted();
    void defaultOutput_data();
    void defaultOutput();
    void shutdownRestoresOriginalHandlers();
    void debugFileKeepsGStreamerOutput();

private:
    void startLog();

    std::unique_ptr<QTemporaryDir> dir_;
};

void tst_GstLogRouting::initTestCase()
{
    // No plug-ins are needed; skipping the registry scan keeps the test fast.
    if (!qEnvironmentVariableIsSet(kDebugFileChildVariable)) {
        // These have to be set before gst_init, which reads them. The child is left alone because
        // its parent already put both in its environment.
        qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", "");
        qputenv("GST_PLUGIN_PATH_1_0", "");
    }
    gst_init(nullptr, nullptr);
    // The names are picked to hit the rules that choose thresholds by name: "orvane-d3d11-test"
    // has its key part in the middle, the wasapi and playbin names start with theirs, and
    // "orvanetest" matches none.
    GST_DEBUG_CATEGORY_INIT(probeCategory, "orvanetest", 0, "log routing probe");
    GST_DEBUG_CATEGORY_INIT(d3d11Category, "orvane-d3d11-test", 0, "d3d11-like probe");
    GST_DEBUG_CATEGORY_INIT(wasapiCategory, "wasapitest", 0, "wasapi-like probe");
    GST_DEBUG_CATEGORY_INIT(playbinCategory, "playbintest", 0, "playbin-like probe");
}

void tst_GstLogRouting::init()
{
    // A new folder for each case and data row, so log files of one run are not seen by the next.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QCoreApplication::instance()->setProperty("plovis.settingsFile", dir_->filePath(QStringLiteral("user.ini")));
    // In the child GST_DEBUG_FILE is what the case is about, so it stays as the parent set it.
    // GST_DEBUG is cleared in both, by then already read by gst_init.
    if (!qEnvironmentVariableIsSet(kDebugFileChildVariable))
        setEnvironment("GST_DEBUG_FILE", QByteArray());
    setEnvironment("GST_DEBUG", QByteArray());
    previousPrints.clear();
    previousErrorPrints.clear();
    previousQtMessages.clear();
}

void tst_GstLogRouting::cleanup()
{
    // Logging stops before the folder goes, because the log writes into it. Cases that shut down
    // themselves rely on a second call being harmless.
    shutdownLogging();
    dir_.reset();
}

void tst_GstLogRouting::startLog()
{
    initLogging(dir_->filePath(QStringLiteral("logs")));
}

void tst_GstLogRouting::installWritesVersionOnce()
{
    startLog();
    installGStreamerLogRedirect();
    // The second install must do nothing visible: a repeated one would add a second version record
    // and break the size check below.
    installGStreamerLogRedirect();
    gchar* version = gst_version_string();
    const QString expected = QString::fromUtf8(version);
    // The version string is allocated for the caller, so it is copied into a QString first and
    // then freed.
    g_free(version);
    QVERIFY(expected.startsWith(QLatin1String("GStreamer ")));
    const QList<QJsonObject> records = recentWithMessage(expected);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QLatin1String("level")).toString(), QStringLiteral("INFO"));
    QCOMPARE(records.first().value(QLatin1String("source")).toString(), QStringLiteral("SYSTEM"));
    // GST_DEBUG was unset in init, so the install is free to choose the default threshold itself.
    QCOMPARE(gst_debug_get_default_threshold(), GST_LEVEL_WARNING);
}

void tst_GstLogRouting::levelsByDebugMode_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("debugMode");
    QTest::addColumn<QString>("written"); // the log level, empty when dropped
    QTest::newRow("ERROR, debug off") << int(GST_LEVEL_ERROR) << false << "ERROR";
    QTest::newRow("WARNING, debug off") << int(GST_LEVEL_WARNING) << false << "WARN";
    QTest::newRow("FIXME, debug off") << int(GST_LEVEL_FIXME) << false << "";
    QTest::newRow("INFO, debug off") << int(GST_LEVEL_INFO) << false << "";
    QTest::newRow("DEBUG, debug off") << int(GST_LEVEL_DEBUG) << false << "";
    QTest::newRow("ERROR, debug on") << int(GST_LEVEL_ERROR) << true << "ERROR";
    QTest::newRow("WARNING, debug on") << int(GST_LEVEL_WARNING) << true << "WARN";
    QTest::newRow("INFO, debug on") << int(GST_LEVEL_INFO) << true << "DEBUG";
    QTest::newRow("LOG, debug on") << int(GST_LEVEL_LOG) << true << "DEBUG";
    QTest::newRow("MEMDUMP, debug on") << int(GST_LEVEL_MEMDUMP) << true << "DEBUG";
}

void tst_GstLogRouting::levelsByDebugMode()
{
    QFETCH(int, level);
    QFETCH(bool, debugMode);
    QFETCH(QString, written);
    startLog();
    installGStreamerLogRedirect();
    // Set before the category threshold below, because switching debug mode on assigns thresholds
    // of its own and would undo the MEMDUMP setting.
    setDebugMode(debugMode);
    // GStreamer itself lets everything through, as a GST_DEBUG asking for it would.
    gst_debug_category_set_threshold(probeCategory, GST_LEVEL_MEMDUMP);
    logProbe(probeCategory, GstDebugLevel(level), "probe.c", 42, "probe text 7");
    const QList<QJsonObject> records = recentWithSource(QStringLiteral("GST/orvanetest"));
    // An empty expectation means that no record at all may exist, so there is no level or text to
    // compare.
    if (written.isEmpty()) {
        QVERIFY(records.isEmpty());
        return;
    }
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QLatin1String("level")).toString(), written);
    QCOMPARE(records.first().value(QLatin1String("message")).toString(), QStringLiteral("probe text 7 (probe.c:42)"));
}

// A probe of thousands of files meets the same warning of GStreamer's at every file: three from one
// place are written, the others left out; other places, errors and debug mode are not limited.
void tst_GstLogRouting::repeatedWarningsAreKeptThrice_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("debugMode");
    QTest::addColumn<int>("written");
    // Ten equal messages are sent per row. Only the combination of WARNING and debug mode off is
    // cut to 3.
    QTest::newRow("warnings") << int(GST_LEVEL_WARNING) << false << 3;
    QTest::newRow("errors") << int(GST_LEVEL_ERROR) << false << 10;
    QTest::newRow("warnings in debug mode") << int(GST_LEVEL_WARNING) << true << 10;
}

void tst_GstLogRouting::repeatedWarningsAreKeptThrice()
{
    QFETCH(int, level);
    QFETCH(bool, debugMode);
    QFETCH(int, written);
    startLog();
    installGStreamerLogRedirect();
    setDebugMode(debugMode);
    // Lines of their own for each row: the places counted before do not carry over.
    static int rowLine = 3000;
    // The static counter grows by 10 per row: the first uses 3010, the next 3020. The gap leaves
    // room for line + 1, which stands for a different place in the same file.
    const int line = rowLine += 10;
    for (int i = 0; i < 10; ++i)
        logProbe(probeCategory, GstDebugLevel(level), "repeat.c", line, "pad not activated yet");
    // Sent after the first place has used up its share, so its single record shows that the limit
    // is kept per place and not per file or category.
    logProbe(probeCategory, GstDebugLevel(level), "repeat.c", line + 1, "another place");
    const QString text = QStringLiteral("pad not activated yet (repeat.c:%1)").arg(line);
    QCOMPARE(recentWithMessage(text).size(), written);
    QCOMPARE(recentWithMessage(QStringLiteral("another place (repeat.c:%1)").arg(line + 1)).size(), 1);
    setDebugMode(false);
}

void tst_GstLogRouting::messageWithoutSourceFile()
{
    startLog();
    installGStreamerLogRedirect();
    // An empty file name still gets its parentheses and line number, hence "no file (:12)".
    logProbe(probeCategory, GST_LEVEL_ERROR, "", 12, "no file");
    // The lowest level (NONE) counts as an error; no message and no file give empty texts.
    gstreamerLogToLog(probeCategory, GST_LEVEL_NONE, nullptr, nullptr, 5, nullptr, nullptr, nullptr);
    // Both records share the source, since it is built from the category, and they come back in
    // the order they were logged.
    const QList<QJsonObject> records = recentWithSource(QStringLiteral("GST/orvanetest"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).value(QLatin1String("message")).toString(), QStringLiteral("no file (:12)"));
    QCOMPARE(records.at(1).value(QLatin1String("message")).toString(), QStringLiteral(" (:5)"));
    QCOMPARE(records.at(1).value(QLatin1String("level")).toString(), QStringLiteral("ERROR"));
}

void tst_GstLogRouting::debugModeThresholds_data()
{
    // Each row gives the GST_DEBUG value and the thresholds expected once debug mode is switched
    // off again, first for the probe category and then for the three matched by name.
    QTest::addColumn<QByteArray>("gstDebug"); // null: unset
    QTest::addColumn<int>("probeAfterDisable");
    QTest::addColumn<int>("othersAfterDisable");
    QTest::newRow("GST_DEBUG unset") << QByteArray() << int(GST_LEVEL_WARNING) << int(GST_LEVEL_WARNING);
    QTest::newRow("GST_DEBUG empty") << QByteArray("") << int(GST_LEVEL_WARNING) << int(GST_LEVEL_WARNING);
    // The user's own list comes back as GStreamer reads it at start: unnamed categories off.
    QTest::newRow("GST_DEBUG set") << QByteArray("orvanetest:5") << int(GST_LEVEL_DEBUG) << int(GST_LEVEL_NONE);
}

void tst_GstLogRouting::debugModeThresholds()
{
    QFETCH(QByteArray, gstDebug);
    QFETCH(int, probeAfterDisable);
    QFETCH(int, othersAfterDisable);
    setEnvironment("GST_DEBUG", gstDebug);
    // LOG serves as a marker that differs from WARNING: the comparison after the install shows
    // whether the default was replaced or left alone.
    gst_debug_set_default_threshold(GST_LEVEL_LOG);
    startLog();
    installGStreamerLogRedirect();
    // GStreamer's own thresholds stay when GST_DEBUG asked for them.
    QCOMPARE(int(gst_debug_get_default_threshold()), gstDebug.isEmpty() ? int(GST_LEVEL_WARNING) : int(GST_LEVEL_LOG));

    setDebugMode(true);
    QVERIFY(isDebugMode());
    // Debug mode gives the plain category WARNING and the three matched by name INFO. This holds
    // in the row with GST_DEBUG set too, where the user's DEBUG for the probe is lowered for the
    // time being.
    QCOMPARE(gst_debug_category_get_threshold(probeCategory), GST_LEVEL_WARNING);
    QCOMPARE(gst_debug_category_get_threshold(d3d11Category), GST_LEVEL_INFO);
    QCOMPARE(gst_debug_category_get_threshold(wasapiCategory), GST_LEVEL_INFO);
    QCOMPARE(gst_debug_category_get_threshold(playbinCategory), GST_LEVEL_INFO);
    QCOMPARE(recentWithMessage(QStringLiteral("Debug mode enabled")).size(), 1);

    setDebugMode(false);
    QVERIFY(!isDebugMode());
    // Switching off has to undo the INFO thresholds, not just the mode flag, or the d3d11, wasapi
    // and playbin categories would go on producing messages.
    QCOMPARE(int(gst_debug_category_get_threshold(probeCategory)), probeAfterDisable);
    QCOMPARE(int(gst_debug_category_get_threshold(d3d11Category)), othersAfterDisable);
    QCOMPARE(int(gst_debug_category_get_threshold(wasapiCategory)), othersAfterDisable);
    QCOMPARE(int(gst_debug_category_get_threshold(playbinCategory)), othersAfterDisable);
    const QList<QJsonObject> disabled = recentWithMessage(QStringLiteral("Debug mode disabled"));
    QCOMPARE(disabled.size(), 1);
    QCOMPARE(disabled.first().value(QLatin1String("source")).toString(), QStringLiteral("SYSTEM"));
    QCOMPARE(disabled.first().value(QLatin1String("level")).toString(), QStringLiteral("INFO"));
}

void tst_GstLogRouting::d3d11InfoInDebugMode()
{
    startLog();
    installGStreamerLogRedirect();
    setDebugMode(true);
    // Holds the line number of the macro call directly below, which the expected text contains.
    // Nothing may be put between the two.
    const int line = __LINE__ + 1;
    GST_CAT_INFO(d3d11Category, "frame %d presented", 1);
    setDebugMode(false);
    // Sent with debug mode off again, so it must leave no record; the size of 1 below covers this.
    GST_CAT_INFO(d3d11Category, "frame %d presented", 2);
    const QList<QJsonObject> records = recentWithSource(QStringLiteral("GST/orvane-d3d11-test"));
    QCOMPARE(records.size(), 1);
    // GStreamer's INFO is written as DEBUG, as in levelsByDebugMode, although the message here
    // comes from a real macro call.
    QCOMPARE(records.first().value(QLatin1String("level")).toString(), QStringLiteral("DEBUG"));
    QCOMPARE(records.first().value(QLatin1String("message")).toString(),
             QStringLiteral("frame 1 presented (%1:%2)").arg(QLatin1String(__FILE__)).arg(line));
}

void tst_GstLogRouting::debugModeWithoutRouting()
{
    startLog();
    // The routing is not installed in this case. TRACE is a marker that debug mode must leave
    // untouched then, whereas with routing the probe would move to WARNING.
    gst_debug_category_set_threshold(probeCategory, GST_LEVEL_TRACE);
    setDebugMode(true);
    QVERIFY(isDebugMode());
    QCOMPARE(gst_debug_category_get_threshold(probeCategory), GST_LEVEL_TRACE);
    QCOMPARE(recentWithMessage(QStringLiteral("Debug mode enabled")).size(), 1);
    // The mode still works for the log itself: a DEBUG record written directly gets through
    // without any GStreamer routing.
    writeLogRecord(QStringLiteral("DEBUG"), QStringLiteral("TEST"), QStringLiteral("debug through"));
    QCOMPARE(recentWithMessage(QStringLiteral("debug through")).size(), 1);
}

void tst_GstLogRouting::glibPrintIsRouted()
{
    // Installed before the routing, so that they are the handlers it replaces and later has to
    // bring back.
    g_set_print_handler(previousPrintHandler);
    g_set_printerr_handler(previousPrintErrHandler);
    startLog();
    installGStreamerLogRedirect();
    g_print("hello %d\n", 5);
    g_printerr("trouble: %s", "none");
    // g_print arrives as INFO and g_printerr as WARN. The text is kept as printed, including the
    // newline at the end of "hello 5".
    const QList<QJsonObject> records = recentWithSource(QStringLiteral("GLib"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).value(QLatin1String("level")).toString(), QStringLiteral("INFO"));
    QCOMPARE(records.at(0).value(QLatin1String("message")).toString(), QStringLiteral("hello 5\n"));
    QCOMPARE(records.at(1).value(QLatin1String("level")).toString(), QStringLiteral("WARN"));
    QCOMPARE(records.at(1).value(QLatin1String("message")).toString(), QStringLiteral("trouble: none"));
    QVERIFY(previousPrints.isEmpty());
    QVERIFY(previousErrorPrints.isEmpty());

    // From here on the prints must reach the earlier handlers again and no longer the log.
    shutdownLogging();
    g_print("after %s", "shutdown");
    g_printerr("late");
    QCOMPARE(previousPrints, QStringList{QStringLiteral("after shutdown")});
    QCOMPARE(previousErrorPrints, QStringList{QStringLiteral("late")});
    // A null handler selects GLib's default, so the two test handlers do not stay active for later
    // cases.
    g_set_print_handler(nullptr);
    g_set_printerr_handler(nullptr);
}

void tst_GstLogRouting::defaultOutput_data()
{
    QTest::addColumn<QByteArray>("debugFile"); // null: unset
    QTest::addColumn<bool>("defaultKept");
    // An empty GST_DEBUG_FILE counts as unset: only a real value keeps GStreamer's own output next
    // to the routing.
    QTest::newRow("GST_DEBUG_FILE unset") << QByteArray() << false;
    QTest::newRow("GST_DEBUG_FILE empty") << QByteArray("") << false;
    QTest::newRow("GST_DEBUG_FILE set") << QByteArray("/dev/null") << true;
}

void tst_GstLogRouting::defaultOutput()
{
    QFETCH(QByteArray, debugFile);
    QFETCH(bool, defaultKept);
    // Checks the starting state, which depends on earlier cases having restored the default output
    // at shutdown.
    QVERIFY(defaultOutputInstalled());
    startLog();
    // gst_init ran long before, so this value does not redirect GStreamer's output; it is there
    // for the install call below to look at.
    setEnvironment("GST_DEBUG_FILE", debugFile);
    installGStreamerLogRedirect();
    QCOMPARE(defaultOutputInstalled(), defaultKept);
    QVERIFY(routingInstalled());
    logProbe(probeCategory, GST_LEVEL_ERROR, "out.c", 1, "error reaches the log");
    logProbe(probeCategory, GST_LEVEL_WARNING, "out.c", 2, "warning reaches the log");
    // Both messages reach the log in every row, whether or not the default output was kept beside
    // it.
    QCOMPARE(recentWithSource(QStringLiteral("GST/orvanetest")).size(), 2);
    // Shutdown must bring the default output back even in the rows where the install removed it,
    // and take the routing out.
    shutdownLogging();
    QVERIFY(defaultOutputInstalled());
    QVERIFY(!routingInstalled());
}

void tst_GstLogRouting::shutdownRestoresOriginalHandlers()
{
    // The Qt handler goes in before startLog so that logging replaces it; the one found here is
    // kept to be put back at the end.
    const QtMessageHandler before = qInstallMessageHandler(previousQtHandler);
    g_set_print_handler(previousPrintHandler);
    g_set_printerr_handler(previousPrintErrHandler);
    startLog();
    installGStreamerLogRedirect();
    qWarning("routed into the log");
    QVERIFY(previousQtMessages.isEmpty());
    shutdownLogging();
    // The second shutdown must not disturb what the first one restored; the checks that follow
    // would see a lost or doubled handler.
    shutdownLogging();

    qWarning("back to the previous handler");
    QCOMPARE(previousQtMessages, QStringList{QStringLiteral("back to the previous handler")});
    // Each setter returns the handler it replaces, so these three calls both verify what was
    // restored and undo the test's own installation.
    QVERIFY(g_set_print_handler(nullptr) == &previousPrintHandler);
    QVERIFY(g_set_printerr_handler(nullptr) == &previousPrintErrHandler);
    QVERIFY(qInstallMessageHandler(before) == &previousQtHandler);
    QVERIFY(!routingInstalled());
    QVERIFY(defaultOutputInstalled());

    // A later run installs the routing again.
    startLog();
    installGStreamerLogRedirect();
    QVERIFY(routingInstalled());
    g_print("second run");
    QCOMPARE(recentWithMessage(QStringLiteral("second run")).size(), 1);
    shutdownLogging();
    QVERIFY(!routingInstalled());
}

void tst_GstLogRouting::debugFileKeepsGStreamerOutput()
{
    // The case runs in two processes. The parent starts this executable with only this function
    // selected, and the variable makes the child take this branch instead of starting yet another
    // child.
    if (qEnvironmentVariableIsSet(kDebugFileChildVariable)) {
        // Child: GST_DEBUG_FILE was set before gst_init.
        initLogging(qEnvironmentVariable(kDebugFileChildVariable));
        installGStreamerLogRedirect();
        logProbe(probeCategory, GST_LEVEL_WARNING, "child.c", 3, "FILE_PROBE both ways");
        return;
    }
    const QString debugFile = dir_->filePath(QStringLiteral("gst-debug.txt"));
    const QString childLogs = dir_->filePath(QStringLiteral("child-logs"));
    // A separate process is needed because GStreamer opens its debug file while initialising,
    // which has already happened in this one.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kDebugFileChildVariable), childLogs);
    environment.insert(QStringLiteral("GST_DEBUG_FILE"), debugFile);
    // Level 2 is WARNING, just enough for the child's probe message to be passed on by GStreamer.
    environment.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("orvanetest:2"));
    // Inserting an empty value sets the variable to nothing instead of removing it, which skips
    // the plug-in scan as initTestCase does in the parent.
    environment.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), QString());
    environment.insert(QStringLiteral("GST_PLUGIN_PATH_1_0"), QString());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("debugFileKeepsGStreamerOutput")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The exit code of a Qt Test program counts its failed tests, so 0 also means that the checks
    // in the child's init passed.
    QCOMPARE(child.exitCode(), 0);

    QFile file(debugFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("FILE_PROBE both ways"));
    // Exactly one log file is expected; its name is generated, so it is found by pattern.
    const QStringList parts = QDir(childLogs).entryList({QStringLiteral("orvane-*.jsonl")}, QDir::Files);
    QCOMPARE(parts.size(), 1);
    QFile log(QDir(childLogs).filePath(parts.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray content = log.readAll();
    // The same message must be in GStreamer's own file and in the log. The raw bytes are searched
    // here, so the exact JSON spelling without spaces matters.
    QVERIFY(content.contains("\"message\":\"FILE_PROBE both ways (child.c:3)\""));
    QVERIFY(content.contains("\"source\":\"GST/orvanetest\""));
}

PLOVIS_TEST_GUILESS_MAIN(tst_GstLogRouting)

#include "tst_gstlogrouting.moc"
