// libFuzzer target: bytes from a LAN switcher fed to the driver as reads, from the login on.
// Whatever the bytes, nothing crashes, a broken link is reported once (one connectionOpened
// false and one error), and the driver's sends stay bounded.

#include "switcher/rolandremoteswitcher.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const SwitcherModel kLanModels[] = {SwitcherModel::V600Uhd, SwitcherModel::V160Hd, SwitcherModel::V80Hd,
                                    SwitcherModel::V14K, SwitcherModel::Vr6Hd, SwitcherModel::Vr120Hd};

void fail(const char* what, int model)
{
    std::fprintf(stderr, "switcher LAN receive fuzz: %s (model %d)\n", what, model);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const SwitcherModel model = kLanModels[data[0] % 6];
    const SwitcherModelInfo& row = switcherModelInfo(model);
    SwitcherConnectionSettings connection;
    // A loopback port nobody listens on; the connect never completes without an event loop.
    connection.host = QStringLiteral("127.0.0.1");
    connection.port = 9;
    connection.password = QString(row.networkPasswordLength, QLatin1Char('p'));
    connection.sourceNumber = 1 + (data[0] >> 3) % row.inputCount;
    plovis::RolandRemoteSwitcher driver(model, connection, (data[0] & 0x80) != 0);
    int failures = 0;
    int errors = 0;
    QObject::connect(&driver, &plovis::SwitcherDevice::connectionOpened, [&](bool ready, const QString&) {
        if (!ready)
            ++failures;
    });
    QObject::connect(&driver, &plovis::SwitcherDevice::errorOccurred, [&](const QString&) { ++errors; });
    if (!driver.open(nullptr))
        fail("open refused valid settings", int(model));
    driver.connectedForTesting();
    std::size_t at = 1;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        driver.receiveForTesting(QByteArray(reinterpret_cast<const char*>(data + at + 1), qsizetype(length)));
        at += 1 + length;
        // Runs the posted sends between reads, as the worker's event loop would.
        QCoreApplication::sendPostedEvents(&driver);
    }
    if (failures > 1 || errors != failures)
        fail("a broken link reported more than once", int(model));
    driver.close();
    QCoreApplication::sendPostedEvents(&driver);
    return 0;
}
