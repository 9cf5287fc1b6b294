// The media transfer's digest hashed on its own thread: the same SHA-256 as the bytes hashed at
// once, whatever the chunks, past the bound of waiting chunks too; a reset forgets what was
// added, chunks not yet hashed included; reading the digest leaves it running.

#include "sync/syncbackgrounddigest.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

using plovis::sync::SyncBackgroundDigest;

class TestSyncBackgroundDigest : public QObject
{
    Q_OBJECT

    static QByteArray randomBytes(qsizetype size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(seed);
        for (char& byte : bytes)
            byte = char(generator.bounded(256));
        return bytes;
    }

private slots:
    void matchesTheDigestAtOnce_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("chunkBytes");
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("one byte at a time") << 300 << 1;
        QTest::newRow("media chunks past the bound of waiting ones") << 24 << 262144;
        QTest::newRow("chunks larger than the bound") << 3 << 3 * 1048576;
    }
    void matchesTheDigestAtOnce()
    {
        QFETCH(int, chunks);
        QFETCH(int, chunkBytes);
        SyncBackgroundDigest digest;
        QCryptographicHash expected(QCryptographicHash::Sha256);
        for (int i = 0; i < chunks; ++i) {
            const QByteArray chunk = randomBytes(chunkBytes, quint32(i));
            digest.add(chunk);
            expected.addData(chunk);
        }
        QCOMPARE(digest.result(), expected.result());
        QCOMPARE(digest.hexDigest(), QString::fromLatin1(expected.result().toHex()));
    }

    void resetForgetsAndResultKeepsRunning()
    {
        SyncBackgroundDigest digest;
        for (int i = 0; i < 16; ++i)
            digest.add(randomBytes(262144, quint32(100 + i)));
        digest.reset();
        const QByteArray first = randomBytes(1000, 1);
        const QByteArray second = randomBytes(2000, 2);
        digest.add(first);
        QCOMPARE(digest.result(), QCryptographicHash::hash(first, QCryptographicHash::Sha256));
        digest.add(second);
        QCOMPARE(digest.result(), QCryptographicHash::hash(first + second, QCryptographicHash::Sha256));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncBackgroundDigest)
#include "tst_syncbackgrounddigest.moc"
