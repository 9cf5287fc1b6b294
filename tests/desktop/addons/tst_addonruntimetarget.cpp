#include "addons/addonruntimetarget.h"
#include "support/testmain.h"

#include <QDir>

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

    void fieldsKeepTheirOrder()
    {
        const plovis::AddonRuntimeTarget target{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("/c")};
        QCOMPARE(target.id, QStringLiteral("a"));
        QCOMPARE(target.name, QStringLiteral("b"));
        QCOMPARE(target.addonFile, QStringLiteral("/c"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonRuntimeTarget)
#include "tst_addonruntimetarget.moc"
