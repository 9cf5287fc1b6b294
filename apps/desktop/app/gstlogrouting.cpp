/*
 * Feeds GLib print output and GStreamer debug messages into writeLogRecord, and thins out repeated
 * warnings before they get there. Installing saves the earlier GLib handlers and the choice made
 * about GStreamer's default output in LoggerState; the two teardown functions read them back from
 * there. The log callback may run on any thread, so the table that counts warnings per place has
 * its own mutex. The debug switch changes both the flag that the callback tests and GStreamer's
 * own thresholds.
 */
#include "gstlogrouting.h"

#include "applog.h"
#include "applog_p.h"

#include <QHash>

#include <chrono>
#include <cstdint>
#include <mutex>

namespace {

// The same GStreamer warning from the same place (a demuxer's, a source's) comes with every file
// a probe opens: a few of each place are kept in every window of ten minutes, the rest counted
// and the count written when the window ends. Debug mode keeps everything.
constexpr int kWarningsKeptPerPlace = 3;
constexpr std::int64_t kWarningWindowMs = 600000;
constexpr qsizetype kMaxWarningPlaces = 1024;

// One place's count for its current window; written stops at the limit, and leftOut grows from
// then on.
struct WarningPlace
{
    std::int64_t windowStartMs = 0;
    int written = 0;
    int leftOut = 0;
};

std::mutex warningPlacesLock;
QHash<QString, WarningPlace> warningPlaces;  // guarded by warningPlacesLock

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether this warning is written; *leftOutBefore: how many of the place's were left out in the
// window that just ended (0 none), to be told first.
bool keepWarning(const QString& place, int* leftOutBefore)
{
    // Warnings 1 to 3 from a place return true and 4 to 10 raise leftOut to 7. The first one
    // 600000 ms or more after the window began returns true and hands back 7, so the count appears
    // only with that next warning.
    const std::int64_t now = steadyMs();
    std::lock_guard lock(warningPlacesLock);
    // Bounds the memory used; a place already in the table never triggers the clearing, which
    // restarts the count of every place.
    if (warningPlaces.size() >= kMaxWarningPlaces && !warningPlaces.contains(place))
        warningPlaces.clear();
    WarningPlace& entry = warningPlaces[place];
    *leftOutBefore = 0;
    // A new entry has a window start of 0, which says nothing about the steady clock, so written
    // == 0 opens its window now.
    if (entry.written == 0 || now - entry.windowStartMs >= kWarningWindowMs) {
        *leftOutBefore = entry.leftOut;
        entry = WarningPlace{now, 0, 0};
    }
    if (entry.written < kWarningsKeptPerPlace) {
        ++entry.written;
        return true;
    }
    ++entry.leftOut;
    return false;
}

// Comma-separated pattern:level pairs, where 2 is WARNING and 4 is INFO.
constexpr char kDebugModeThresholds[] = "*:2,*d3d11*:4,wasapi*:4,playbin*:4";
constexpr char kDefaultThresholds[] = "*:2";

// True for an unset variable as well as an empty one.
bool environmentIsEmpty(const char* name)
{
    return qEnvironmentVariableIsEmpty(name);
}

QString levelText(GstDebugLevel level)
{
    if (level <= GST_LEVEL_ERROR)
        return QStringLiteral("ERROR");
    if (level == GST_LEVEL_WARNING)
        return QStringLiteral("WARN");
    return QStringLiteral("DEBUG");
}

} // namespace

void installGStreamerLogRedirect()
{
    LoggerState& state = appLogger();
    if (state.hooksInstalled)
        return;
    state.previousGlibPrintHandler = g_set_print_handler(glibPrintToLog);
    state.previousGlibPrintErrHandler = g_set_printerr_handler(glibPrintErrToLog);
    gst_debug_add_log_function(gstreamerLogToLog, nullptr, nullptr);
    // With GST_DEBUG_FILE set, the default log function stays, because it is what writes that
    // file.
    if (environmentIsEmpty("GST_DEBUG_FILE")) {
        gst_debug_remove_log_function(gst_debug_log_default);
        state.defaultOutputRemoved = true;
    }
    state.hooksInstalled = true;
    // Thresholds the user gave in GST_DEBUG are left as they are.
    if (environmentIsEmpty("GST_DEBUG"))
        gst_debug_set_default_threshold(GST_LEVEL_WARNING);

    gchar* version = gst_version_string();
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("SYSTEM"), QString::fromUtf8(version ? version : ""));
    g_free(version);
}

void glibPrintToLog(const gchar* text)
{
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("GLib"), QString::fromUtf8(text ? text : ""));
}

void glibPrintErrToLog(const gchar* text)
{
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("GLib"), QString::fromUtf8(text ? text : ""));
}

void gstreamerLogToLog(GstDebugCategory* category, GstDebugLevel level, const gchar* file,
                       const gchar* /*function*/, gint line, GObject* /*object*/, GstDebugMessage* message,
                       gpointer /*userData*/)
{
    // Returns before any string is built, which keeps dropped messages cheap.
    if (level > GST_LEVEL_WARNING && !isDebugMode())
        return;
    const QString where = QStringLiteral("(%1:%2)").arg(QString::fromUtf8(file ? file : ""), QString::number(line));
    const gchar* name = category ? gst_debug_category_get_name(category) : nullptr;
    const QString source = QStringLiteral("GST/%1").arg(QString::fromUtf8(name ? name : ""));
    if (level == GST_LEVEL_WARNING && !isDebugMode()) {
        int leftOut = 0;
        // The key joins category, file and line, so two categories logging from one line are
        // counted apart.
        const bool kept = keepWarning(source + QLatin1Char(' ') + where, &leftOut);
        if (leftOut > 0)
            writeLogRecord(QStringLiteral("WARN"), source,
                           QStringLiteral("%1 more warnings %2 were left out of the log").arg(leftOut).arg(where));
        if (!kept)
            return;
    }
    const gchar* formatted = message ? gst_debug_message_get(message) : nullptr;
    writeLogRecord(levelText(level), source, QString::fromUtf8(formatted ? formatted : "") + QLatin1Char(' ') + where);
}

void setDebugMode(bool enabled)
{
    LoggerState& state = appLogger();
    state.debugMode.store(enabled);
    if (state.hooksInstalled) {
        // Switching off goes back to the user's GST_DEBUG, or to "*:2" without one.
        QByteArray thresholds = enabled ? QByteArray(kDebugModeThresholds) : qgetenv("GST_DEBUG");
        if (thresholds.isEmpty())
            thresholds = kDefaultThresholds;
        // TRUE clears earlier thresholds first; otherwise playbin at 4 would outlast debug mode.
        gst_debug_set_threshold_from_string(thresholds.constData(), TRUE);
    }
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("SYSTEM"),
                   enabled ? QStringLiteral("Debug mode enabled") : QStringLiteral("Debug mode disabled"));
}

void removeGStreamerLogFunctions()
{
    // hooksInstalled stays set here, because restoreGLibPrintHandlers runs later and tests it.
    LoggerState& state = appLogger();
    if (state.hooksInstalled)
        gst_debug_remove_log_function(gstreamerLogToLog);
    if (state.defaultOutputRemoved)
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
}

void restoreGLibPrintHandlers()
{
    LoggerState& state = appLogger();
    if (!state.hooksInstalled)
        return;
    g_set_print_handler(state.previousGlibPrintHandler);
    g_set_printerr_handler(state.previousGlibPrintErrHandler);
}
