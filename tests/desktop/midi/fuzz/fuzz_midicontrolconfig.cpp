// libFuzzer target: bytes as a stored "midi/control" value, either as JSON stored as the
// settings store's map or as a stored text. Whatever the bytes, the value
// read always passes the check, and migrating twice gives what migrating once gave.

#include "midi/midicontrolconfig.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void fail(const char* what)
{
    std::fprintf(stderr, "midi settings fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The catalogue's default keys are platform key bindings, which need the application object.
    static const QGuiApplication* app = [] {
        qInstallMessageHandler(quiet);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_midicontrolconfig";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.ini"));
    QFile::remove(path);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QJsonObject once = normalizeMidiBindings(document.object());
        if (normalizeMidiBindings(once) != once)
            fail("migrating twice differs from once");
        QSettings writer(path, QSettings::IniFormat);
        writer.setValue(QLatin1String(kMidiSettingsKey), document.object().toVariantMap());
    } else {
        // Other bytes as a stored text; the store's own variant syntax is Qt's to parse.
        QSettings writer(path, QSettings::IniFormat);
        writer.setValue(QLatin1String(kMidiSettingsKey), QString::fromUtf8(bytes));
    }
    QSettings settings(path, QSettings::IniFormat);
    if (!normalizeMidiControlConfig(loadMidiControlSettings(settings)).isEmpty())
        fail("the value read fails the check");
    return 0;
}
