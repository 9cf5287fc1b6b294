#include "platform/secrets/usersecrets.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace plovis::platform;

class TestUserSecrets : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;

    QString keyPath() const { return folder.filePath(QString::fromLatin1(kUserSecretKeyFileName)); }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        QFile::remove(keyPath());
        setUserSecretKeyFolder(folder.path());
    }

    void cleanupTestCase() { setUserSecretKeyFolder({}); }

    void roundTripCreatesPrivateKeyFile_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("pa55word");
        QTest::newRow("binary") << QByteArray("\x00\xff\x10 ;", 5);
    }
    void roundTripCreatesPrivateKeyFile()
    {
        QFETCH(QByteArray, plain);
        QString error;
        const QString sealed = sealUserSecret(plain, &error);
        QVERIFY2(isSealedUserSecret(sealed), qPrintable(error));
        if (!plain.isEmpty())
            QVERIFY(!sealed.contains(QString::fromLatin1(plain)));
        QByteArray back;
        QVERIFY2(unsealUserSecret(sealed, &back, &error), qPrintable(error));
        QCOMPARE(back, plain);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(keyPath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(qint64(info.st_size), qint64(32));
        // Two seals of the same text differ (fresh nonce) and the key is reused.
        QVERIFY(sealUserSecret(plain, &error) != sealed);
        QVERIFY(unsealUserSecret(sealed, &back, &error));
    }

    // Programs that seal at once on a new machine (two instances, or threads of one) all seal
    // with the one key that stays: none finds a key file that holds no key yet.
    void concurrentFirstSealsShareOneKey()
    {
        constexpr int kThreads = 8;
        constexpr int kRounds = 100;
        for (int round = 0; round < kRounds; ++round) {
            QTemporaryDir roundFolder;
            QVERIFY(roundFolder.isValid());
            setUserSecretKeyFolder(roundFolder.path());
            std::barrier start(kThreads);
            std::vector<QString> sealed(kThreads);
            std::vector<QString> errors(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    sealed[i] = sealUserSecret(QByteArray::number(i), &errors[i]);
                });
            for (std::thread& thread : threads)
                thread.join();
            for (int i = 0; i < kThreads; ++i) {
                QVERIFY2(isSealedUserSecret(sealed[i]),
                         qPrintable(QStringLiteral("round %1, seal %2: %3").arg(round).arg(i).arg(errors[i])));
                QByteArray back;
                QString error;
                QVERIFY2(unsealUserSecret(sealed[i], &back, &error), qPrintable(error));
                QCOMPARE(back, QByteArray::number(i));
            }
            QCOMPARE(QDir(roundFolder.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QString::fromLatin1(kUserSecretKeyFileName)});
        }
        setUserSecretKeyFolder(folder.path());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("tampered") << "tamper";
        QTest::newRow("not sealed") << "plain";
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("key missing") << "removeKey";
        QTest::newRow("other key") << "otherKey";
        QTest::newRow("key wrong size") << "shortKey";
        QTest::newRow("key is a folder") << "folderKey";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QString error;
        QString sealed = sealUserSecret("secret", &error);
        QVERIFY(!sealed.isEmpty());
        if (change == "tamper") {
            QByteArray raw = QByteArray::fromBase64(sealed.mid(8).toLatin1());
            raw[14] = char(raw[14] ^ 1);
            sealed = QString::fromLatin1(kSealedSecretPrefix) + QString::fromLatin1(raw.toBase64());
        } else if (change == "plain") {
            sealed = QStringLiteral("secret");
        } else if (change == "truncate") {
            sealed = sealed.left(16);
        } else if (change == "removeKey") {
            QVERIFY(QFile::remove(keyPath()));
        } else if (change == "otherKey") {
            QVERIFY(QFile::remove(keyPath()));
            QVERIFY(!sealUserSecret("x", &error).isEmpty());
        } else if (change == "shortKey") {
            QFile file(keyPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("short");
        } else if (change == "folderKey") {
            QVERIFY(QFile::remove(keyPath()));
            QVERIFY(QDir(folder.path()).mkdir(QString::fromLatin1(kUserSecretKeyFileName)));
        }
        QByteArray back = "untouched";
        error.clear();
        QVERIFY(!unsealUserSecret(sealed, &back, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(back, QByteArray("untouched"));
        if (change == "folderKey")
            QVERIFY(QDir(folder.path()).rmdir(QString::fromLatin1(kUserSecretKeyFileName)));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestUserSecrets)
#include "tst_usersecrets.moc"
