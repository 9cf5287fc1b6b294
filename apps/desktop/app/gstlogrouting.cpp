#include "gstlogrouting.h"

#include "applog.h"
#include "applog_p.h"

namespace {

constexpr char kDebugModeThresholds[] = "*:2,*d3d11*:4,wasapi*:4,playbin*:4";
constexpr char kDefaultThresholds[] = "*:2";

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
    if (environmentIsEmpty("GST_DEBUG_FILE")) {
        gst_debug_remove_log_function(gst_debug_log_default);
        state.defaultOutputRemoved = true;
    }
    state.hooksInstalled = true;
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
    if (level > GST_LEVEL_WARNING && !isDebugMode())
        return;
    const gchar* formatted = message ? gst_debug_message_get(message) : nullptr;
    const QString text = QStringLiteral("%1 (%2:%3)")
                             .arg(QString::fromUtf8(formatted ? formatted : ""),
                                  QString::fromUtf8(file ? file : ""), QString::number(line));
    const gchar* name = category ? gst_debug_category_get_name(category) : nullptr;
    writeLogRecord(levelText(level), QStringLiteral("GST/%1").arg(QString::fromUtf8(name ? name : "")), text);
}

void setDebugMode(bool enabled)
{
    LoggerState& state = appLogger();
    state.debugMode.store(enabled);
    if (state.hooksInstalled) {
        QByteArray thresholds = enabled ? QByteArray(kDebugModeThresholds) : qgetenv("GST_DEBUG");
        if (thresholds.isEmpty())
            thresholds = kDefaultThresholds;
        gst_debug_set_threshold_from_string(thresholds.constData(), TRUE);
    }
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("SYSTEM"),
                   enabled ? QStringLiteral("Debug mode enabled") : QStringLiteral("Debug mode disabled"));
}

void removeGStreamerLogFunctions()
{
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
