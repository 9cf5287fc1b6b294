// Loading the network video add-on: which function tables are taken, what a refusal and a
// context failure tell, and that a release drops the context but keeps the add-on mapped.

#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/networkvideoruntime.h"
#include "networkvideo/programndistate.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTest>

namespace {

// Ends in a space because the loader's own detail follows it, which is why refusals are compared
// by their beginning.
const QString kRefusal = QStringLiteral(
    "NDI add-on ABI 2 is required. Update Orvane and orvane-network-video-addon together. ");

// Repeats the pattern createContext writes in the fake add-on; the two must change together or the
// 1024-byte row fails.
QByteArray alphabet(int length)
{
    QByteArray text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = char('a' + i % 26);
    return text;
}

} // namespace

// The fixture opens the same library file that the loader is given, so the form it sets and the
// context count it reads belong to the very copy under test. The slots run in declaration order.
class TestNetworkVideoAddonBinding : public QObject
{
    Q_OBJECT

    QLibrary fake_{QStringLiteral(ORVANE_FAKE_NETWORK_VIDEO_ADDON)};
    void (*setForm_)(int) = nullptr;
    int (*contextCount_)() = nullptr;

private slots:
    void initTestCase()
    {
        // resolve() loads the library if needed, and fake_ then keeps it loaded, so both function
        // pointers stay valid for all the tests.
        setForm_ = reinterpret_cast<void (*)(int)>(fake_.resolve("fake_addon_set_form"));
        contextCount_ = reinterpret_cast<int (*)()>(fake_.resolve("fake_addon_context_count"));
        QVERIFY2(setForm_ && contextCount_, qPrintable(fake_.errorString()));
    }

    void tables_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("tableTaken");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("error");  // without the loader's detail for refusals
        // The first number is a Form value of the fake add-on. A table can be taken and still not
        // be usable, namely when the context creation fails.
        QTest::newRow("valid") << 0 << true << true << QString();
        QTest::newRow("size 103") << 1 << false << false << kRefusal;
        // Together with the 103 row this shows that the size is a lower bound, not an exact match:
        // a table that claims to be larger is accepted.
        QTest::newRow("size 120") << 2 << true << true << QString();
        QTest::newRow("id one letter off") << 3 << false << false << kRefusal;
        QTest::newRow("null capture slot") << 4 << false << false << kRefusal;
        QTest::newRow("version 1") << 8 << false << false << kRefusal;
        QTest::newRow("no table") << 6 << false << false << kRefusal;
        QTest::newRow("1024-byte context error") << 5 << true << false << QString::fromLatin1(alphabet(1024));
        // The fake returns null and writes no text here, so the error is empty and only usable()
        // reveals the failure.
        QTest::newRow("empty context error") << 7 << true << false << QString();
    }
    void tables()
    {
        QFETCH(int, form);
        QFETCH(bool, tableTaken);
        QFETCH(bool, usable);
        QFETCH(QString, error);
        // Must come before the load, which fetches the table and creates the context according to
        // this form.
        setForm_(form);
        const int contextsBefore = contextCount_();
        NetworkVideoAddon addon = loadNetworkVideoAddonFrom(QStringLiteral(ORVANE_FAKE_NETWORK_VIDEO_ADDON));
        QCOMPARE(addon.api != nullptr, tableTaken);
        QCOMPARE(addon.usable(), usable);
        // This looks at the row's expected text, not the loader's. Context errors go to the exact
        // comparison, so a lost or extra character at the end of the 1024 would show.
        if (error == kRefusal)
            QVERIFY2(addon.error.startsWith(kRefusal), qPrintable(addon.error));
        else
            QCOMPARE(addon.error, error);
        // Counted relative to the start, so a row does not depend on what earlier ones left. A
        // refused or failed load must add nothing.
        QCOMPARE(contextCount_(), contextsBefore + (usable ? 1 : 0));
        // Also called after refused loads: a release without a context must not lower the count.
        releaseNetworkVideoAddon(addon);
        QCOMPARE(contextCount_(), contextsBefore);
        QVERIFY(!addon.library && !addon.api && !addon.context);
        // Still mapped: the next load reuses it.
        QVERIFY(fake_.isLoaded());
        setForm_(0);
    }

    void missingFileRefused()
    {
        NetworkVideoAddon addon = loadNetworkVideoAddonFrom(QStringLiteral(ORVANE_FAKE_NETWORK_VIDEO_ADDON ".missing"));
        QVERIFY(!addon.usable());
        QVERIFY2(addon.error.startsWith(kRefusal), qPrintable(addon.error));
        QVERIFY2(!addon.error.contains(QStringLiteral("other users")), qPrintable(addon.error));
    }

    void installedOncePerProcess()
    {
        // This binary's folder is its own; the add-on appearing there later changes nothing.
        const QString path = networkVideoAddonPath();
        QCOMPARE(path, QCoreApplication::applicationDirPath()
                           + QStringLiteral("/network-video-addons/orvane-network-video-addon.so"));
        // The result is ignored because normally there is nothing to delete; a copy left by an
        // interrupted run would make the first check below true.
        QFile::remove(path);
        // This first question settles the answer for the process. It has to come before the copy,
        // or the second check would prove nothing.
        QVERIFY(!isNetworkVideoAddonInstalled());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_FAKE_NETWORK_VIDEO_ADDON), path));
        QVERIFY(!isNetworkVideoAddonInstalled());
        // Leaves the folder without the add-on for the next run.
        QVERIFY(QFile::remove(path));
    }

    void runtimeWithoutTheAddon()
    {
        // Nothing starts; the status says why and settings are not applied.
        plovis::NetworkVideoRuntime runtime;
        QVERIFY(runtime.networkVideoWorkerFinished());
        QCOMPARE(programNdiStatus().lastError, QStringLiteral("The NDI add-on is not installed."));
        // Read after the runtime is constructed, so the comparison below covers only what
        // applyNetworkVideoSettings does.
        const std::int64_t generation = programNdiState().settingsGeneration.load();
        NetworkVideoSettings settings;
        // Makes the settings differ from the default ones, so that finding defaults in applied
        // shows they were not stored.
        settings.enabled = true;
        applyNetworkVideoSettings(settings);
        QCOMPARE(programNdiState().settingsGeneration.load(), generation);
        QCOMPARE(programNdiState().applied, NetworkVideoSettings{});
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNetworkVideoAddonBinding)
#include "tst_networkvideoaddonbinding.moc"
