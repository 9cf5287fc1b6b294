#include "../addonzipbuilder.h"
#include "addonjobfixture.h"
#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonerrornote.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace addonjobtest;

class TestAddonRequest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_install = std::make_unique<Installation>();
        QVERIFY(m_install->create());
        m_packagePath = m_install->base() + QStringLiteral("/chosen.orvaneaddon");
        QVERIFY(addontest::writeBytes(m_packagePath, addonPackage(QStringLiteral("1.2.3"))));
        QVERIFY(verifyAddonPackage(m_packagePath, &m_package));
        m_consent = buildAgreementAcceptance(m_package);
    }

    void installQueuesJobAndStartsManager()
    {
        QVERIFY(QDir().mkpath(m_install->stateDir()));
        QVERIFY(writeFile(m_install->notePath(), "old failure"));
        QString error;
        QVERIFY2(requestAddonInstall(m_install->root(), m_packagePath, kAddonId, QStringLiteral("1.2.3"),
                                     m_package.packageSha256, m_consent, &error),
                 qPrintable(error));
        const QJsonObject job = m_install->job();
        QCOMPARE(job.value(QStringLiteral("root")).toString(), m_install->root());
        QCOMPARE(job.value(QStringLiteral("id")).toString(), kAddonId);
        QCOMPARE(job.value(QStringLiteral("operation")).toString(), QStringLiteral("install"));
        QCOMPARE(job.value(QStringLiteral("package")).toString(), m_install->stagedPath());
        QCOMPARE(job.value(QStringLiteral("sha256")).toString(), m_package.packageSha256);
        QCOMPARE(job.value(QStringLiteral("consent")).toObject(), m_consent);
        QCOMPARE(job.size(), 6);
        QCOMPARE(readAll(m_install->stagedPath()), readAll(m_packagePath));
        QVERIFY(!QFile::exists(m_install->notePath()));
        const QString argsPath = m_install->managerArgumentsPath();
        QTRY_VERIFY(readAll(argsPath).count('\n') == 4);
        QCOMPARE(readAll(argsPath), QStringLiteral("--apply\n%1\n--parent-pid\n%2\n")
                                        .arg(m_install->jobPath())
                                        .arg(QCoreApplication::applicationPid())
                                        .toUtf8());
    }

    void catalogComparison_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("upperCaseDigest");
        QTest::addColumn<bool>("queued");
        QTest::newRow("all empty") << QString() << QString() << false << true;
        QTest::newRow("empty version skipped") << kAddonId << QString() << false << true;
        QTest::newRow("other id") << QStringLiteral("Orvane-network-video-addon") << QString() << false << false;
        QTest::newRow("other version") << QString() << QStringLiteral("1.2.4") << false << false;
        QTest::newRow("digest in upper case") << QString() << QString() << true << false;
    }

    void catalogComparison()
    {
        QFETCH(QString, id);
        QFETCH(QString, version);
        QFETCH(bool, upperCaseDigest);
        QFETCH(bool, queued);
        const QString digest = upperCaseDigest ? m_package.packageSha256.toUpper() : QString();
        QString error;
        QCOMPARE(requestAddonInstall(m_install->root(), m_packagePath, id, version, digest, m_consent, &error), queued);
        if (queued)
            QVERIFY(m_install->waitForManager());
        else {
            QCOMPARE(error, QStringLiteral("The package does not match the catalog."));
            QVERIFY(!QFile::exists(m_install->jobPath()));
            QVERIFY(!QFile::exists(m_install->stagedPath()));
        }
    }

    void refusalsLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no agreement") << "no agreement"
                                      << "Agreement to this package is required before installation.";
        QTest::newRow("unmanaged file") << "unmanaged file"
                                        << "An unmanaged file already exists: " + kExecutable;
        QTest::newRow("link in the add-on folder") << "link"
                                                   << "A destination uses a reparse point: %1/network-video-addons";
        QTest::newRow("manager missing") << "manager missing" << "The add-on manager executable is missing.";
        QTest::newRow("not a package") << "not a package" << "The ZIP is incomplete.";
    }

    void refusalsLeaveNothingBehind()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QJsonObject consent = m_consent;
        const QString root = m_install->root();
        if (setup == QLatin1StringView("no agreement"))
            consent = QJsonObject();
        else if (setup == QLatin1StringView("unmanaged file"))
            QVERIFY(writeFile(root + u'/' + kExecutable, "by hand"));
        else if (setup == QLatin1StringView("link"))
            QVERIFY(QFile::link(m_install->base(), root + QStringLiteral("/network-video-addons")));
        else if (setup == QLatin1StringView("manager missing"))
            QVERIFY(QFile::remove(addonManagerExecutablePath(root)));
        else if (setup == QLatin1StringView("not a package"))
            QVERIFY(writeFile(m_packagePath, "PK"));
        QVERIFY(QDir().mkpath(m_install->stateDir()));
        QVERIFY(writeFile(m_install->notePath(), "old failure"));
        QString error;
        QVERIFY(!requestAddonInstall(root, m_packagePath, QString(), QString(), QString(), consent, &error));
        QCOMPARE(error, message.contains(QLatin1StringView("%1")) ? message.arg(root) : message);
        QVERIFY(!QFile::exists(m_install->jobPath()));
        QVERIFY(!QFile::exists(m_install->stagedPath()));
        QCOMPARE(readAll(m_install->notePath()), QByteArray("old failure"));
    }

    void waitingJobIsLeftAlone()
    {
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QByteArray job = readAll(m_install->jobPath());
        const QByteArray staged = readAll(m_install->stagedPath());
        QVERIFY(writeFile(m_install->notePath(), "note"));
        QString error;
        QVERIFY(!requestAddonInstall(m_install->root(), m_packagePath, QString(), QString(), QString(), m_consent,
                                     &error));
        QCOMPARE(error, QStringLiteral("An operation is already waiting for this add-on."));
        error.clear();
        QVERIFY(!requestAddonUninstall(m_install->root(), kAddonId, &error));
        QCOMPARE(error, QStringLiteral("An operation is already waiting for this add-on."));
        QCOMPARE(readAll(m_install->jobPath()), job);
        QCOMPARE(readAll(m_install->stagedPath()), staged);
        QCOMPARE(readAll(m_install->notePath()), QByteArray("note"));
    }

    void installedVersionCurrentUnlessIncomplete()
    {
        QVERIFY(m_install->install(QStringLiteral("1.2.3")));
        QString error;
        QVERIFY(!requestAddonInstall(m_install->root(), m_packagePath, QString(), QString(), QString(), m_consent,
                                     &error));
        QCOMPARE(error, QStringLiteral("The installed version is already current or newer."));
        QVERIFY(QFile::remove(m_install->root() + u'/' + kDataFile));
        QVERIFY2(requestAddonInstall(m_install->root(), m_packagePath, QString(), QString(), QString(), m_consent,
                                     &error),
                 qPrintable(error));
        QVERIFY(m_install->waitForManager());
    }

    void changedInstalledFileRefusesInstall()
    {
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QVERIFY(writeFile(m_install->root() + u'/' + kDataFile, "changed"));
        QString error;
        QVERIFY(!requestAddonInstall(m_install->root(), m_packagePath, QString(), QString(), QString(), m_consent,
                                     &error));
        QCOMPARE(error, "An installed file was changed: " + kDataFile);
    }

    void uninstallOfManagedInstallation()
    {
        QVERIFY(m_install->install(QStringLiteral("1.2.3")));
        QString error;
        QVERIFY2(requestAddonUninstall(m_install->root(), kAddonId, &error), qPrintable(error));
        QVERIFY(m_install->waitForManager());
        QCOMPARE(m_install->job(), QJsonObject({{QStringLiteral("root"), m_install->root()},
                                                {QStringLiteral("id"), kAddonId},
                                                {QStringLiteral("operation"), QStringLiteral("uninstall")}}));
    }

    void manualUninstallListsFiles()
    {
        QVERIFY(writeFile(m_install->root() + u'/' + kExecutable, "by hand"));
        QString error;
        QVERIFY2(requestAddonUninstall(m_install->root(), kAddonId, &error), qPrintable(error));
        QVERIFY(m_install->waitForManager());
        const QJsonObject job = m_install->job();
        QCOMPARE(job.value(QStringLiteral("operation")).toString(), QStringLiteral("manual-uninstall"));
        QCOMPARE(job.value(QStringLiteral("manualFiles")).toArray(),
                 QJsonArray({QJsonObject{{QStringLiteral("path"), kExecutable},
                                         {QStringLiteral("sha256"), sha256Hex("by hand")}}}));
    }

    void uninstallRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown id") << "" << "other-addon" << "Invalid add-on target.";
        QTest::newRow("missing root") << "missing root" << kAddonId << "Invalid add-on target.";
        QTest::newRow("nothing installed") << "" << kAddonId << "No manual add-on files were selected.";
        QTest::newRow("invalid record") << "invalid record" << kAddonId << "The add-on management record is invalid.";
        QTest::newRow("folder in the file's place") << "folder" << kAddonId
                                                    << "An add-on path is not a file: " + kExecutable;
        QTest::newRow("manager missing") << "manager missing" << kAddonId
                                         << "The add-on manager executable is missing.";
    }

    void uninstallRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QString root = m_install->root();
        if (setup == QLatin1StringView("missing root"))
            root += QStringLiteral("-gone");
        else if (setup == QLatin1StringView("invalid record"))
            QVERIFY(writeFile(m_install->recordPath(), "{"));
        else if (setup == QLatin1StringView("folder"))
            QVERIFY(QDir().mkpath(root + u'/' + kExecutable));
        else if (setup == QLatin1StringView("manager missing")) {
            QVERIFY(writeFile(root + u'/' + kExecutable, "by hand"));
            QVERIFY(QFile::remove(addonManagerExecutablePath(root)));
        }
        QString error;
        QVERIFY(!requestAddonUninstall(root, id, &error));
        QCOMPARE(error, message);
        QVERIFY(!QFile::exists(m_install->jobPath()));
    }

private:
    std::unique_ptr<Installation> m_install;
    QString m_packagePath;
    AddonPackageInfo m_package;
    QJsonObject m_consent;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonRequest)
#include "tst_addonrequest.moc"
