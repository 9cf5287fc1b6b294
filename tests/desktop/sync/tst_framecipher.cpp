// The frame cipher and the key schedule: known-answer vectors for AES-256-GCM (96-bit nonce,
// with additional data), PBKDF2-HMAC-SHA256 (RFC 7914) and HMAC-SHA256 (RFC 4231); the frame
// layout, the refusals and the replay window; the random first counter; a failing random
// source; and the key type that wipes itself.

#include "scriptedrandom.h"
#include "sync/aesgcmcontext.h"
#include "sync/framecipher.h"
#include "sync/synckeys.h"
#include "support/testmain.h"

#include <QSet>
#include <QtEndian>
#include <QTest>

#include <vector>

using namespace plovis::sync;
using plovis::sync::test::ScriptedRandom;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

SyncSecret secret(const QByteArray& bytes)
{
    return SyncSecret(bytes.constData(), bytes.size());
}

QByteArray bytesOf(const SyncSecret& key)
{
    return key.view().toByteArray();
}

const unsigned char* u(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

SyncSecret testKey(char fill = 'k')
{
    return secret(QByteArray(32, fill));
}

quint64 counterOf(const QByteArray& frame)
{
    return qFromBigEndian<quint64>(frame.constData() + 9);
}

enum Alteration { None, Tag, TruncateTo32, TypeByte, ExpectOther, Magic, OwnFrame, Ciphertext };

} // namespace

class TestFrameCipher : public QObject
{
    Q_OBJECT

private slots:
    void aesGcmKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QByteArray>("aad");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::addColumn<QByteArray>("tag");
        // McGrew and Viega's GCM test cases 13, 14 and 16 (AES-256).
        QTest::newRow("case 13, empty") << QByteArray(32, 0) << QByteArray(12, 0) << QByteArray() << QByteArray()
                                        << QByteArray() << hex("530f8afbc74536b9a963b4f1c4cb738b");
        QTest::newRow("case 14, one block") << QByteArray(32, 0) << QByteArray(12, 0) << QByteArray() << QByteArray(16, 0)
                                            << hex("cea7403d4d606b6e074ec5d3baf39d18")
                                            << hex("d0d1c8a799996bf0265b98b5d48ab919");
        QTest::newRow("case 16, with additional data")
            << hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308") << hex("cafebabefacedbaddecaf888")
            << hex("feedfacedeadbeeffeedfacedeadbeefabaddad2")
            << hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525"
                   "b16aedf5aa0de657ba637b39")
            << hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838"
                   "c5f61e6393ba7a0abcc9f662")
            << hex("76fc6ece0f4e1768cddf8853bb2d551b");
        // NIST CAVP gcmEncryptExtIV256, 96-bit IV, 128-bit AAD and plaintext.
        QTest::newRow("CAVP with additional data")
            << hex("83688deb4af8007f9b713b47cfa6c73e35ea7a3aa4ecdb414dded03bf7a0fd3a") << hex("0b459724904e010a46901cf3")
            << hex("794a14ccd178c8ebfd1379dc704c5e208f9d8424") << hex("33d893a2114ce06fc15d55e454cf90c3")
            << hex("cc66bee423e3fcd4c0865715e9586696") << hex("0fb291bd3dba94a1dfd8b286cfb97ac5");
    }
    void aesGcmKnownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, nonce);
        QFETCH(QByteArray, aad);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        QFETCH(QByteArray, tag);
        AesGcmContext seal(AesGcmContext::Direction::Seal);
        AesGcmContext open(AesGcmContext::Direction::Open);
        QVERIFY(seal.setKey(u(key), key.size()));
        QVERIFY(open.setKey(u(key), key.size()));
        // Twice under one key schedule: the context is keyed once and re-used per nonce.
        for (int round = 0; round < 2; ++round) {
            QByteArray out(plain.size() + 1, '\0');
            QByteArray madeTag(16, '\0');
            QVERIFY(seal.seal(u(nonce), u(aad), int(aad.size()), u(plain), int(plain.size()),
                              reinterpret_cast<unsigned char*>(out.data()),
                              reinterpret_cast<unsigned char*>(madeTag.data())));
            out.chop(1);
            QCOMPARE(out.toHex(), cipher.toHex());
            QCOMPARE(madeTag.toHex(), tag.toHex());
            QByteArray back(plain.size() + 1, '\0');
            QVERIFY(open.open(u(nonce), u(aad), int(aad.size()), u(cipher), int(cipher.size()),
                              reinterpret_cast<unsigned char*>(back.data()), u(tag)));
            back.chop(1);
            QCOMPARE(back, plain);
        }
        QByteArray badTag = tag;
        badTag[15] = char(badTag[15] ^ 1);
        QByteArray back(plain.size() + 1, '\0');
        QVERIFY(!open.open(u(nonce), u(aad), int(aad.size()), u(cipher), int(cipher.size()),
                           reinterpret_cast<unsigned char*>(back.data()), u(badTag)));
        const QByteArray otherAad = aad + QByteArray(1, 'x');
        QVERIFY(!open.open(u(nonce), u(otherAad), int(otherAad.size()), u(cipher), int(cipher.size()),
                           reinterpret_cast<unsigned char*>(back.data()), u(tag)));
    }

    void aesGcmRefusesOtherKeySizes()
    {
        AesGcmContext context(AesGcmContext::Direction::Seal);
        const QByteArray key(16, 'k');
        QVERIFY(!context.setKey(u(key), key.size()));
        QVERIFY(!context.hasKey());
    }

    void pbkdf2KnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");
        // RFC 7914, section 11.
        QTest::newRow("passwd/salt/1") << QByteArray("passwd") << QByteArray("salt") << 1
                                       << hex("55 ac 04 6e 56 e3 08 9f ec 16 91 c2 25 44 b6 05"
                                              "f9 41 85 21 6d de 04 65 e6 8b 9d 57 c2 0d ac bc"
                                              "49 ca 9c cc f1 79 b6 45 99 16 64 b3 9d 77 ef 31"
                                              "7c 71 b8 45 b1 e3 0b d5 09 11 20 41 d3 a1 97 83");
        QTest::newRow("Password/NaCl/80000") << QByteArray("Password") << QByteArray("NaCl") << 80000
                                             << hex("4d dc d8 f6 0b 98 be 21 83 0c ee 5e f2 27 01 f9"
                                                    "64 1a 44 18 d0 4c 04 14 ae ff 08 87 6b 34 ab 56"
                                                    "a1 d4 25 a1 22 58 33 54 9a db 84 1b 51 c9 b3 17"
                                                    "6a 27 2b de bb a1 d0 78 47 8f 62 b3 97 f3 3c 8d");
    }
    void pbkdf2KnownAnswers()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        QCOMPARE(bytesOf(pbkdf2HmacSha256(password, salt, iterations, int(expected.size()))).toHex(), expected.toHex());
    }

    void hmacKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        // RFC 4231, section 4 (test case 5's output is truncated to 128 bits there).
        QTest::newRow("case 1") << QByteArray(20, 0x0b) << QByteArray("Hi There")
                                << hex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                                << hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("case 3") << QByteArray(20, char(0xaa)) << QByteArray(50, char(0xdd))
                                << hex("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
        QTest::newRow("case 4") << hex("0102030405060708090a0b0c0d0e0f10111213141516171819") << QByteArray(50, char(0xcd))
                                << hex("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
        QTest::newRow("case 5") << QByteArray(20, 0x0c) << QByteArray("Test With Truncation")
                                << hex("a3b6167473100ee06e0c796c2955552b");
        QTest::newRow("case 6") << QByteArray(131, char(0xaa))
                                << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                << hex("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
        QTest::newRow("case 7") << QByteArray(131, char(0xaa))
                                << QByteArray("This is a test using a larger than block-size key and a larger than "
                                              "block-size data. The key needs to be hashed before being used by the "
                                              "HMAC algorithm.")
                                << hex("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
    }
    void hmacKnownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QCOMPARE(bytesOf(hmacSha256(key, data)).left(expected.size()).toHex(), expected.toHex());
    }

    // The long-term key of the pass phrase with the built-in salt and 200000 rounds, and the
    // session, heartbeat and fingerprint values that follow from it, computed elsewhere (Python's
    // hashlib.pbkdf2_hmac and hmac, and openssl kdf): a changed salt, label or round count, or a
    // pass phrase not taken as UTF-8, breaks the link with every machine that has the old one.
    void keyScheduleKnownAnswers_data()
    {
        QTest::addColumn<QString>("passPhrase");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << QStringLiteral("correct horse")
                               << hex("d4e73887e96949fe08b32b5fd900aa77424fdaffae849e3c96bc6ec19bca77cc");
        QTest::newRow("blanks") << QStringLiteral("studio pair 7")
                                << hex("379553f392dfb692c7412373c72ad33bda4c75ff5227ec71bf2bbc660d60db17");
        QTest::newRow("utf-8") << QString::fromUtf8("p\xc3\xa4ssw\xc3\xb6rd")
                               << hex("5f6249a0d19fa0641eb7e1df41c6a5af7bafee508490929543f7e620e34be0a8");
    }
    void keyScheduleKnownAnswers()
    {
        QFETCH(QString, passPhrase);
        QFETCH(QByteArray, expected);
        const SyncSecret longTerm = deriveSyncKey(passPhrase);
        QCOMPARE(bytesOf(longTerm).toHex(), expected.toHex());
        if (passPhrase != QLatin1String("correct horse"))
            return;
        const SyncSecret session = deriveSessionKey(longTerm, QByteArray(32, 'a'), QByteArray(32, 'b'));
        QCOMPARE(bytesOf(session).toHex(), QByteArray("88f6e966a96b03d99e1655b9c9acb07c344d053692fdb984f85429f0e5715215"));
        QCOMPARE(bytesOf(deriveUdpKey(session)).toHex(),
                 QByteArray("dd2902ba515c37c39e8effa2e52e8ed0d1380213a5aa6c85b2e325f273576e5b"));
        QCOMPARE(syncKeyFingerprint(longTerm), QStringLiteral("37FA393F"));
    }

    void keySchedule()
    {
        const SyncSecret longTerm = deriveSyncKey(QStringLiteral("correct horse"));
        QCOMPARE(longTerm.size(), 32);
        QVERIFY(longTerm == deriveSyncKey(QStringLiteral("correct horse")));
        QVERIFY(!(longTerm == deriveSyncKey(QStringLiteral("correct horsf"))));
        QVERIFY(deriveSyncKey(QString()).isEmpty());
        // The pass phrase is UTF-8: a non-ASCII phrase derives as its UTF-8 bytes.
        QVERIFY(deriveSyncKey(QStringLiteral("pässwörd")) == deriveSyncKey(QString::fromUtf8("pässwörd")));

        const QByteArray a(32, 'a');
        const QByteArray b(32, 'b');
        const SyncSecret session = deriveSessionKey(longTerm, a, b);
        QCOMPARE(session.size(), 32);
        QVERIFY(session == deriveSessionKey(longTerm, a, b));
        QVERIFY(!(session == deriveSessionKey(longTerm, b, a)));
        QVERIFY(deriveSessionKey(longTerm, QByteArray(31, 'a'), b).isEmpty());
        QVERIFY(deriveSessionKey(longTerm, a, QByteArray(33, 'b')).isEmpty());
        QVERIFY(deriveSessionKey(SyncSecret(), a, b).isEmpty());
        const SyncSecret udp = deriveUdpKey(session);
        QCOMPARE(udp.size(), 32);
        QVERIFY(!(udp == session));
        QVERIFY(deriveUdpKey(SyncSecret()).isEmpty());
    }

    void fingerprint()
    {
        QCOMPARE(syncKeyFingerprint(SyncSecret()), QString());
        const QString print = syncKeyFingerprint(testKey());
        QCOMPARE(print.size(), 8);
        for (const QChar c : print)
            QVERIFY((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        // SHA-256 of 32 zero bytes begins 66687aad.
        QCOMPARE(syncKeyFingerprint(secret(QByteArray(32, 0))), QStringLiteral("66687AAD"));
    }

    void secretCopiesAreDeepAndCleared()
    {
        SyncSecret key = testKey('x');
        SyncSecret copy = key;
        QVERIFY(copy.data() != key.data());
        QVERIFY(copy == key);
        copy.data()[0] = 'y';
        QCOMPARE(char(key.data()[0]), 'x');
        SyncSecret moved = std::move(key);
        QVERIFY(key.isEmpty());
        QCOMPARE(moved.size(), 32);
        moved = SyncSecret();
        QVERIFY(moved.isEmpty());
        QVERIFY(moved.data() == nullptr);
    }

    void emptyPlaintextSealsTo33Bytes()
    {
        ScriptedRandom sendRandom, receiveRandom;
        sendRandom.scriptKey(1, 0);
        receiveRandom.scriptKey(2, 0);
        FrameCipher sender(sendRandom), receiver(receiveRandom);
        QVERIFY(sender.setKey(testKey()) && receiver.setKey(testKey()));
        const QByteArray frame = sender.seal(FrameCipher::kControlFrame, QByteArray());
        QCOMPARE(frame.size(), 33);
        QCOMPARE(frame.left(5), QByteArray("ORS1C"));
        const auto plain = receiver.open(FrameCipher::kControlFrame, frame);
        QVERIFY(plain);
        QVERIFY(plain->isEmpty());
    }

    void frameCases_data()
    {
        QTest::addColumn<QList<int>>("counters");
        QTest::addColumn<QList<int>>("alterations");
        QTest::addColumn<QList<bool>>("accepted");
        QTest::newRow("counter 1 first") << QList<int>{1} << QList<int>{None} << QList<bool>{true};
        QTest::newRow("opened twice") << QList<int>{5, 5} << QList<int>{None, None} << QList<bool>{true, false};
        QTest::newRow("new sender, any first counter") << QList<int>{150} << QList<int>{None} << QList<bool>{true};
        QTest::newRow("replay window from 100")
            << QList<int>{100, 36, 37, 37, 100, 170, 106, 107, 169, 170} << QList<int>(10, None)
            << QList<bool>{true, false, true, false, false, true, false, true, true, false};
        QTest::newRow("tag failure leaves the window") << QList<int>{100, 170, 37, 170} << QList<int>{None, Tag, None, None}
                                                       << QList<bool>{true, false, true, true};
        QTest::newRow("refused, then the real frame") << QList<int>{3, 3} << QList<int>{Tag, None}
                                                      << QList<bool>{false, true};
        QTest::newRow("32 bytes refused") << QList<int>{3} << QList<int>{TruncateTo32} << QList<bool>{false};
        QTest::newRow("type byte changed") << QList<int>{3} << QList<int>{TypeByte} << QList<bool>{false};
        QTest::newRow("another type expected") << QList<int>{3} << QList<int>{ExpectOther} << QList<bool>{false};
        QTest::newRow("magic changed") << QList<int>{3} << QList<int>{Magic} << QList<bool>{false};
        QTest::newRow("own sender id") << QList<int>{3} << QList<int>{OwnFrame} << QList<bool>{false};
        QTest::newRow("ciphertext bit") << QList<int>{3} << QList<int>{Ciphertext} << QList<bool>{false};
    }
    void frameCases()
    {
        QFETCH(QList<int>, counters);
        QFETCH(QList<int>, alterations);
        QFETCH(QList<bool>, accepted);
        ScriptedRandom sendRandom, receiveRandom;
        sendRandom.scriptKey(0x0A0B0C0D, 0);
        receiveRandom.scriptKey(0x01020304, 0);
        FrameCipher sender(sendRandom), receiver(receiveRandom);
        QVERIFY(sender.setKey(testKey()) && receiver.setKey(testKey()));
        std::vector<QByteArray> frames;
        for (int i = 1; i <= 170; ++i) {
            frames.push_back(sender.seal(FrameCipher::kMediaFrame, QByteArray("frame ") + QByteArray::number(i)));
            QCOMPARE(counterOf(frames.back()), quint64(i));
            QCOMPARE(sender.sealedFrameCount(), quint64(i));
        }
        for (int step = 0; step < counters.size(); ++step) {
            QByteArray frame = frames.at(size_t(counters.at(step) - 1));
            char expectedType = FrameCipher::kMediaFrame;
            switch (alterations.at(step)) {
            case Tag: frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x80); break;
            case TruncateTo32: frame.truncate(32); break;
            case TypeByte: frame[4] = FrameCipher::kControlFrame; break;
            case ExpectOther: expectedType = FrameCipher::kHeartbeatFrame; break;
            case Magic: frame[3] = '2'; break;
            case OwnFrame: frame = receiver.seal(FrameCipher::kMediaFrame, "mine"); break;
            case Ciphertext: frame[17] = char(frame.at(17) ^ 1); break;
            default: break;
            }
            const auto plain = receiver.open(expectedType, frame);
            QVERIFY2(plain.has_value() == accepted.at(step), qPrintable(QStringLiteral("step %1").arg(step)));
            if (plain)
                QCOMPARE(*plain, QByteArray("frame ") + QByteArray::number(counters.at(step)));
        }
    }

    void everyHeaderBitIsAuthenticated()
    {
        FrameCipher sender, receiver;
        QVERIFY(sender.setKey(testKey()) && receiver.setKey(testKey()));
        const QByteArray frame = sender.seal(FrameCipher::kHandshakeFrame, "hello");
        for (int bit = 0; bit < FrameCipher::kHeaderBytes * 8; ++bit) {
            QByteArray flipped = frame;
            flipped[bit / 8] = char(flipped.at(bit / 8) ^ (1 << (bit % 8)));
            QVERIFY2(!receiver.open(FrameCipher::kHandshakeFrame, flipped), qPrintable(QString::number(bit)));
        }
        QVERIFY(receiver.open(FrameCipher::kHandshakeFrame, frame));
    }

    void firstCounterIsRandom63Bit()
    {
        // Ciphers re-keyed with one key (every handshake does so) must not repeat nonces.
        QSet<quint64> firsts;
        FrameCipher receiver;
        QVERIFY(receiver.setKey(testKey()));
        for (int i = 0; i < 16; ++i) {
            FrameCipher cipher;
            QVERIFY(cipher.setKey(testKey()));
            const QByteArray frame = cipher.seal(FrameCipher::kHandshakeFrame, "hello");
            QCOMPARE(cipher.sealedFrameCount(), quint64(1));
            QVERIFY(counterOf(frame) >= 1 && counterOf(frame) <= (quint64(1) << 63));
            firsts.insert(counterOf(frame));
            QVERIFY(receiver.open(FrameCipher::kHandshakeFrame, frame));
        }
        QCOMPARE(firsts.size(), 16);
        ScriptedRandom highest;
        highest.scriptKey(9, ~quint64(0));
        FrameCipher cipher(highest);
        QVERIFY(cipher.setKey(testKey()));
        QCOMPARE(counterOf(cipher.seal(FrameCipher::kHandshakeFrame, "x")), quint64(1) << 63);
    }

    void sendersAreBounded()
    {
        ScriptedRandom receiveRandom;
        receiveRandom.scriptKey(0xFFFFFFFF, 0);
        FrameCipher receiver(receiveRandom);
        QVERIFY(receiver.setKey(testKey()));
        const auto frameFrom = [](quint32 senderId, quint64 firstCounter) {
            ScriptedRandom random;
            random.scriptKey(senderId, firstCounter);
            FrameCipher sender(random);
            return sender.setKey(testKey()) ? sender.seal(FrameCipher::kHeartbeatFrame, "beat") : QByteArray();
        };
        const quint32 limit = quint32(FrameCipher::kMaxSenders);
        for (quint32 id = 1; id <= limit; ++id)
            QVERIFY(receiver.open(FrameCipher::kHeartbeatFrame, frameFrom(id, 0)));
        QVERIFY(!receiver.open(FrameCipher::kHeartbeatFrame, frameFrom(limit + 1, 0)));
        // Known senders go on; a new key forgets them all.
        QVERIFY(receiver.open(FrameCipher::kHeartbeatFrame, frameFrom(1, 10)));
        receiveRandom.scriptKey(0xFFFFFFFF, 0);
        QVERIFY(receiver.setKey(testKey()));
        QVERIFY(receiver.open(FrameCipher::kHeartbeatFrame, frameFrom(limit + 1, 0)));
    }

    void failingRandomSourceLeavesTheCipherKeyless()
    {
        ScriptedRandom failing;
        failing.failing = true;
        FrameCipher cipher(failing);
        QVERIFY(!cipher.setKey(testKey()));
        QVERIFY(!cipher.hasKey());
        QVERIFY(cipher.seal(FrameCipher::kControlFrame, "x").isEmpty());
        QVERIFY(randomBytes(16, failing).isEmpty());
        const int calls = failing.calls;
        QVERIFY(randomBytes(0, failing).isEmpty());
        QVERIFY(randomBytes(-3, failing).isEmpty());
        QCOMPARE(failing.calls, calls);
        QCOMPARE(randomBytes(16).size(), 16);
    }

    void keyRules()
    {
        FrameCipher cipher, other;
        QVERIFY(!cipher.hasKey());
        QVERIFY(cipher.seal(FrameCipher::kControlFrame, "x").isEmpty());
        QVERIFY(!cipher.setKey(secret(QByteArray(31, 'k'))));
        QVERIFY(!cipher.setKey(SyncSecret()));
        QVERIFY(cipher.setKey(testKey('a')) && other.setKey(testKey('b')));
        const QByteArray frame = cipher.seal(FrameCipher::kControlFrame, "x");
        QVERIFY(!other.open(FrameCipher::kControlFrame, frame));
        QVERIFY(other.setKey(testKey('a')));
        QVERIFY(other.open(FrameCipher::kControlFrame, frame));
        other.clearKey();
        QVERIFY(!other.hasKey());
        QVERIFY(!other.open(FrameCipher::kControlFrame, frame));
        // A new key forgets the windows: the same frame opens again under it.
        QVERIFY(other.setKey(testKey('a')));
        QVERIFY(other.open(FrameCipher::kControlFrame, frame));
        // The largest frame fits a record of the link exactly; one byte more is not sealed.
        QCOMPARE(cipher.seal(FrameCipher::kControlFrame, QByteArray(FrameCipher::kMaxPlaintextBytes, 'x')).size(),
                 FrameCipher::kMaxFrameBytes);
        QVERIFY(cipher.seal(FrameCipher::kControlFrame, QByteArray(FrameCipher::kMaxPlaintextBytes + 1, 'x')).isEmpty());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestFrameCipher)
#include "tst_framecipher.moc"
