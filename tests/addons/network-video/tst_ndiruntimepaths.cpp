// Where the add-on looks for the network video runtime: the vendor's Linux runtime first (its
// folder variable, then the standard library folders, under its Linux file name), and the stand-in
// the program ships below the application folder last, wherever the program is installed.

#include "addons/network-video/ndiruntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <string>
#include <vector>

namespace {

QStringList candidates()
{
    QStringList paths;
    for (const std::string& path : plovis::networkvideo::runtimeCandidatePaths())
        paths << QString::fromStdString(path);
    return paths;
}

// This test program plays the add-on: the application folder is the one above its own folder.
QString shippedStandin()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
        + QStringLiteral("/ndi-runtime/orvane-ndi-standin.so");
}

} // namespace

class TestNdiRuntimePaths : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("NDI_RUNTIME_DIR_V6");
        qunsetenv("ProgramFiles");
    }

    void searchOrder_data()
    {
        QTest::addColumn<QByteArray>("registered");
        QTest::addColumn<QByteArray>("programFiles");
        QTest::addColumn<QStringList>("leading");
        QTest::addColumn<bool>("standardPlaces");

        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QStringList() << true;
        QTest::newRow("registered folder") << QByteArray("/opt/ndi/lib//") << QByteArray()
                                           << QStringList{"/opt/ndi/lib/libndi.so.6", "/opt/ndi/lib/orvane-ndi-standin.so"}
                                           << true;
        QTest::newRow("relative registered folder") << QByteArray("lib") << QByteArray() << QStringList() << true;
        QTest::newRow("installation root")
            << QByteArray() << QByteArray("/srv/apps")
            << QStringList{"/srv/apps/NDI/NDI 6 Runtime/v6/libndi.so.6", "/srv/apps/NDI/NDI 6 Runtime/v6/orvane-ndi-standin.so"}
            << false;
        QTest::newRow("relative installation root") << QByteArray() << QByteArray("apps") << QStringList() << false;
    }

    void searchOrder()
    {
        QFETCH(QByteArray, registered);
        QFETCH(QByteArray, programFiles);
        QFETCH(QStringList, leading);
        QFETCH(bool, standardPlaces);
        if (!registered.isEmpty())
            qputenv("NDI_RUNTIME_DIR_V6", registered);
        if (!programFiles.isEmpty())
            qputenv("ProgramFiles", programFiles);

        const QStringList paths = candidates();
        QCOMPARE(paths.mid(0, leading.size()), leading);
        const QStringList rest = paths.mid(leading.size());
        if (!standardPlaces) {
            QCOMPARE(rest, QStringList());
            return;
        }
        QVERIFY2(!rest.isEmpty(), qPrintable(paths.join(u'\n')));
        // The vendor's runtime in the library folders, the shipped stand-in last.
        QCOMPARE(rest.last(), shippedStandin());
        const QStringList vendor = rest.mid(0, rest.size() - 1);
        QVERIFY(vendor.contains(QStringLiteral("/usr/local/lib/libndi.so.6")));
        QVERIFY(vendor.contains(QStringLiteral("/usr/lib/libndi.so.6")));
        for (const QString& path : vendor)
            QVERIFY2(path.endsWith(QStringLiteral("/libndi.so.6")), qPrintable(path));
    }
};

QTEST_GUILESS_MAIN(TestNdiRuntimePaths)
#include "tst_ndiruntimepaths.moc"
