#include "addons/addonruntimetarget.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

class TestAddonRuntimeTarget : public QObject {
    Q_OBJECT

private slots:
    void catalogueHoldsTheNetworkVideoAddon()
    {
        const QList<plovis::AddonRuntimeTarget> targets = knownAddons();
        QCOMPARE(targets.size(), 1);
        QCOMPARE(targets.at(0).id, QStringLiteral("orvane-network-video-addon"));
        QCOMPARE(targets.at(0).name, QStringLiteral("NDI"));
        QCOMPARE(targets.at(0).addonFile,
                 QCoreApplication::applicationDirPath()
                     + QStringLiteral("/network-video-addons/orvane-network-video-addon.so"));
        QVERIFY(QDir::isAbsolutePath(targets.at(0).addonFile));
    }

    // Every entry names an add-on whose library is named after its id and lies under the
    // application directory: the restart hand-over finds add-ons by id, the status widget probes
    // the file, so the two must belong together.
    void everyEntryTiesItsIdToItsLibrary()
    {
        const QList<plovis::AddonRuntimeTarget> targets = knownAddons();
        QVERIFY(!targets.isEmpty());
        QSet<QString> ids;
        for (const plovis::AddonRuntimeTarget& target : targets) {
            QVERIFY(!target.id.isEmpty() && !target.name.isEmpty());
            QVERIFY2(!ids.contains(target.id), qPrintable(target.id));
            ids.insert(target.id);
            const QFileInfo file(target.addonFile);
            QCOMPARE(file.completeBaseName(), target.id);
            QVERIFY(target.addonFile.startsWith(QCoreApplication::applicationDirPath() + QLatin1Char('/')));
            QVERIFY(target.name != target.id);
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonRuntimeTarget)
#include "tst_addonruntimetarget.moc"
