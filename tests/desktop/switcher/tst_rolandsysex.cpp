// The exclusive-message format, the DT1 check, the address catalogue and the program source
// decoder of the parameter-memory switchers.

#include "support/testmain.h"
#include "switcher/rolandsysex.h"
#include "switcher/rolandsysexcatalogue.h"
#include "switcher/switcherprogramsourcedecoder.h"

namespace {

// Spaced hex text instead of escaped string literals, because the messages contain 00 bytes and a
// plain const char* would end at the first one.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

// Qt Test pairs each slot named with a _data suffix with the slot of the same name, which then
// runs once per row, with a fresh decoder, buffer or output array each time. The checks go from
// building a message, through parsing it and cutting it out of a byte stream, to the addresses and
// the multi-step decoding of replies.
class TestRolandSysEx : public QObject {
    Q_OBJECT

private slots:
    // Expected layout: F0 41, device id, model id of 3 to 5 bytes, command (12 for DT1, 11 for
    // RQ1), body, checksum, F7. The checksum covers the body only and brings its sum to a multiple
    // of 128: 00 12 00 02 adds up to 20, and 128 - 20 = 108 = 6C.
    void buildsMessages_data()
    {
        // Model and command travel as int and are cast back in the test, which also lets a row
        // carry a number such as 99 that belongs to no model.
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("deviceId");
        QTest::addColumn<int>("command");
        // For DT1 the body is a three-byte address followed by the data; for RQ1 it is the address
        // followed by a three-byte size, here 00 00 01 for one byte.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("V-8HD input 3 on program") << int(SwitcherModel::V8Hd) << 0x10 << int(kRolandDt1)
                                                  << hex("00 12 00 02") << hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C F7");
        QTest::newRow("V-8HD program read") << int(SwitcherModel::V8Hd) << 0x10 << int(kRolandRq1) << hex("00 12 00 00 00 01")
                                            << hex("F0 41 10 00 00 00 68 11 00 12 00 00 00 01 6D F7");
        QTest::newRow("five-byte model id") << int(SwitcherModel::V02HdMk2) << 0x10 << int(kRolandDt1) << hex("00 25 00 01")
                                            << hex("F0 41 10 00 00 00 00 0A 12 00 25 00 01 5A F7");
        // Only the low byte of the device id goes out, so 0x1FF becomes FF. The checksum stays 6B
        // because the header is not part of the sum: 00 15 00 00 adds up to 21, and 128 - 21 =
        // 107.
        QTest::newRow("three-byte model id, low 8 bits of the id") << int(SwitcherModel::V80Hd) << 0x1FF << int(kRolandDt1)
                                                                   << hex("00 15 00 00") << hex("F0 41 FF 01 05 14 12 00 15 00 00 6B F7");
        // A body sum of 0 would make 128 - 0 = 0x80, which is no 7-bit data byte, so the result
        // has to wrap to 00.
        QTest::newRow("zero sum gives checksum 0") << int(SwitcherModel::V1Hd) << 3 << int(kRolandDt1) << hex("00 00 00 00")
                                                   << hex("F0 41 03 00 00 00 20 12 00 00 00 00 00 F7");
        // An unknown model does not give an empty message: the bytes equal those of the V-8HD row
        // above, so a caller gets no sign that the model was wrong.
        QTest::newRow("unknown model uses the first row") << 99 << 0x10 << int(kRolandDt1) << hex("00 12 00 02")
                                                          << hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C F7");
    }
    void buildsMessages()
    {
        QFETCH(int, model);
        QFETCH(int, deviceId);
        QFETCH(int, command);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        const QByteArray message = buildRolandSysEx(SwitcherModel(model), deviceId, quint8(command), body);
        // Compared as spaced hex so that a failing row prints readable bytes.
        QCOMPARE(message.toHex(' '), expected.toHex(' '));
    }

    // The read helper adds the RQ1 command and the one-byte size 00 00 01 itself, and the write
    // helper joins address and data. Both must give the same bytes as the matching rows of
    // buildsMessages.
    void readAndWriteHelpers()
    {
        QCOMPARE(buildRolandRead(SwitcherModel::V8Hd, 0x10, hex("00 12 00")).toHex(' '),
                 hex("F0 41 10 00 00 00 68 11 00 12 00 00 00 01 6D F7").toHex(' '));
        QCOMPARE(buildRolandWrite(SwitcherModel::V8Hd, 0x10, hex("00 12 00"), hex("02")).toHex(' '),
                 hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C F7").toHex(' '));
    }

    void parsesDt1_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("message");
        // Rows with accepted false leave address and data empty; the test does not compare those
        // against the output but checks that the output was left alone.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("data");
        const int v8 = int(SwitcherModel::V8Hd);
        QTest::newRow("example") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C F7") << true << hex("00 12 00") << hex("02");
        QTest::newRow("two data bytes") << v8 << hex("F0 41 10 00 00 00 68 12 71 03 06 01 00 05 F7") << true << hex("71 03 06")
                                        << hex("01 00");
        // The V-8HD header takes 8 bytes, F0 up to the command. The minimum after it is 3 address
        // bytes, 1 data byte, the checksum and F7, so 14 bytes in all. The zero sum also needs
        // checksum 00 here.
        QTest::newRow("shortest: header plus 6") << v8 << hex("F0 41 10 00 00 00 68 12 00 00 00 00 00 F7") << true
                                                 << hex("00 00 00") << hex("00");
        // The checksum is right for the address alone (0x12 = 18, 128 - 18 = 110 = 6E), so this
        // message can only be refused for its length.
        QTest::newRow("no data byte") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 6E F7") << false << QByteArray() << QByteArray();
        QTest::newRow("wrong checksum") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 02 6D F7") << false << QByteArray() << QByteArray();
        QTest::newRow("data byte 0x80") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 80 6C F7") << false << QByteArray() << QByteArray();
        // 12 + 6E makes 0x80, so the right checksum is 00. The byte 80 equals it modulo 128, so a
        // check that only tests whether the whole sum divides by 128 would let it through.
        QTest::newRow("checksum 0x80") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 6E 80 F7") << false << QByteArray() << QByteArray();
        QTest::newRow("missing F7") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C") << false << QByteArray() << QByteArray();
        QTest::newRow("other last byte") << v8 << hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C 00") << false << QByteArray() << QByteArray();
        // The checksum does not cover the header, so 6C still fits here and in the model id and
        // manufacturer rows below. Those messages must be refused by comparing the header bytes.
        QTest::newRow("other device id") << v8 << hex("F0 41 11 00 00 00 68 12 00 12 00 02 6C F7") << false << QByteArray() << QByteArray();
        QTest::newRow("other model id") << v8 << hex("F0 41 10 00 00 00 69 12 00 12 00 02 6C F7") << false << QByteArray() << QByteArray();
        // A well-formed request with a correct checksum: the command byte is what rules it out, so
        // a read request coming back is not taken for a reply.
        QTest::newRow("RQ1 command") << v8 << hex("F0 41 10 00 00 00 68 11 00 12 00 00 00 01 6D F7") << false << QByteArray()
                                     << QByteArray();
        QTest::newRow("other manufacturer") << v8 << hex("F0 43 10 00 00 00 68 12 00 12 00 02 6C F7") << false << QByteArray()
                                            << QByteArray();
        QTest::newRow("header only") << v8 << hex("F0 41 10 00 00 00 68 12") << false << QByteArray() << QByteArray();
        QTest::newRow("empty") << v8 << QByteArray() << false << QByteArray() << QByteArray();
        QTest::newRow("V-80HD three-byte id") << int(SwitcherModel::V80Hd) << hex("F0 41 10 01 05 14 12 00 15 00 05 66 F7") << true
                                              << hex("00 15 00") << hex("05");
    }
    void parsesDt1()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, message);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, data);
        // The marker text shows that a refused message leaves both output arguments as they were;
        // clearing them on failure would break the two comparisons below.
        QByteArray gotAddress("untouched");
        QByteArray gotData("untouched");
        QCOMPARE(parseRolandDt1(SwitcherModel(model), 0x10, message, gotAddress, gotData), accepted);
        QCOMPARE(gotAddress.toHex(' '), (accepted ? address : QByteArray("untouched")).toHex(' '));
        QCOMPARE(gotData.toHex(' '), (accepted ? data : QByteArray("untouched")).toHex(' '));
    }

    // A built message of every model with a model id parses back to its address and data.
    void builtMessagesParseBack()
    {
        for (const SwitcherModelInfo& row : switcherModelTable()) {
            // Models with an empty id have no exclusive-message header to build or match, so they
            // are left out of the round trip.
            if (row.sysExModelId[0] == '\0')
                continue;
            // 7F is the highest value a data byte may have, and the two data bytes check that the
            // parser returns everything between address and checksum. The sum is 283, 27 modulo
            // 128, so the checksum is 101 = 65.
            const QByteArray message = buildRolandWrite(row.model, 0x10, hex("12 34 56"), hex("7F 00"));
            QByteArray address;
            QByteArray data;
            QVERIFY2(parseRolandDt1(row.model, 0x10, message, address, data), row.id);
            QCOMPARE(address.toHex(), QByteArray("123456"));
            QCOMPARE(data.toHex(), QByteArray("7f00"));
        }
    }

    // Each chunk stands for one read from the port, and the expected list holds the complete
    // messages in the order they are delivered.
    void collectsMessagesFromTheStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("messages");
        const QByteArray dt1 = hex("F0 41 10 00 00 00 68 12 00 12 00 02 6C F7");
        QTest::newRow("whole") << QList<QByteArray>{dt1} << QList<QByteArray>{dt1};
        // The first five bytes must wait in the caller's buffer until the next call brings the
        // rest.
        QTest::newRow("split over reads") << QList<QByteArray>{dt1.left(5), dt1.mid(5)} << QList<QByteArray>{dt1};
        // MIDI allows real-time bytes from F8 up in the middle of an exclusive message, so they
        // are taken out without ending it.
        QTest::newRow("real-time bytes inside are skipped")
            << QList<QByteArray>{dt1.left(6) + hex("F8 FE FF") + dt1.mid(6)} << QList<QByteArray>{dt1};
        // Even an F7 is ignored while no message is open.
        QTest::newRow("bytes before F0 are dropped") << QList<QByteArray>{hex("00 12 F7") + dt1} << QList<QByteArray>{dt1};
        // The unfinished first seven bytes are thrown away, and collection starts again at the new
        // F0.
        QTest::newRow("F0 restarts") << QList<QByteArray>{dt1.left(7) + dt1} << QList<QByteArray>{dt1};
        // B0 drops the open message. What follows it, up to and including the F7, has no F0 in
        // front and is dropped too, so only the second chunk yields a message.
        QTest::newRow("another status byte discards")
            << QList<QByteArray>{dt1.left(7) + hex("B0 23 00") + dt1.mid(7), dt1} << QList<QByteArray>{dt1};
        QTest::newRow("two in one read") << QList<QByteArray>{dt1 + dt1} << QList<QByteArray>{dt1, dt1};
        // The limit counts F0 and F7: 1 + 1022 + 1 = 1024 bytes is the longest message delivered.
        QTest::newRow("1024 bytes are kept") << QList<QByteArray>{hex("F0") + QByteArray(1022, 0x01) + hex("F7")}
                                             << QList<QByteArray>{hex("F0") + QByteArray(1022, 0x01) + hex("F7")};
        QTest::newRow("1023 bytes are kept") << QList<QByteArray>{hex("F0") + QByteArray(1021, 0x01) + hex("F7")}
                                             << QList<QByteArray>{hex("F0") + QByteArray(1021, 0x01) + hex("F7")};
        // One byte over the limit, 1 + 1023 + 1 = 1025. The long message is lost, but the
        // collector has to recover at the next F0 within the same read.
        QTest::newRow("1025 bytes discard") << QList<QByteArray>{hex("F0") + QByteArray(1023, 0x01) + hex("F7") + dt1}
                                            << QList<QByteArray>{dt1};
        QTest::newRow("over 1024 bytes discard") << QList<QByteArray>{hex("F0") + QByteArray(1024, 0x01) + hex("F7") + dt1}
                                                 << QList<QByteArray>{dt1};
    }
    void collectsMessagesFromTheStream()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, messages);
        QByteArray buffer;
        QList<QByteArray> got;
        // The same buffer goes into each call, since it is the only place where a partial message
        // survives between reads.
        for (const QByteArray& chunk : chunks)
            collectSysExBytes(buffer, chunk, [&](const QByteArray& m) { got.append(m); });
        QCOMPARE(got, messages);
        // Both delivered and discarded messages must leave nothing behind, or old bytes would end
        // up in front of the next one.
        QVERIFY(buffer.isEmpty());
    }

    void catalogue()
    {
        using C = RolandSysExCatalogue;
        QCOMPARE(C::operationModeAddress(SwitcherModel::V8Hd), hex("02 01 05"));
        QCOMPARE(C::operationModeAddress(SwitcherModel::V1Hd), hex("70 01 15"));
        QCOMPARE(C::operationModeAddress(SwitcherModel::V1Sdi), hex("70 01 00"));
        // An empty address means that the model has no such setting, so callers have to test for
        // it before building a read.
        QVERIFY(C::operationModeAddress(SwitcherModel::Vr4Hd).isEmpty());
        QCOMPARE(C::outputFaderModeAddress(SwitcherModel::V1Sdi), hex("70 01 21"));
        QVERIFY(C::outputFaderModeAddress(SwitcherModel::V1Hd).isEmpty());
        // Each write is the three-byte address with its data appended. Inputs count from 1 here
        // while the device counts from 0: input 3 is sent as 02, and input 12 below as 0B.
        QCOMPARE(C::programInputWrites(SwitcherModel::V8Hd, 3), QList<QByteArray>{hex("00 12 00 02")});
        QCOMPARE(C::programInputWrites(SwitcherModel::V160Hd, 1), QList<QByteArray>{hex("00 21 00 00")});
        QCOMPARE(C::programInputWrites(SwitcherModel::Vr120Hd, 12), QList<QByteArray>{hex("00 1B 00 0B")});
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V8Hd, true), QList<QByteArray>{hex("02 01 07 00")});
        // Switching the fade off gives no write at all for this model, so an empty list is a valid
        // result.
        QVERIFY(C::fadeToBlackWrites(SwitcherModel::V8Hd, false).isEmpty());
        // The order in the list matters to this comparison: the write to 00 06 12 comes before the
        // one that turns the fade on. Turning it off needs only the second address.
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::Vr4Hd, true), (QList<QByteArray>{hex("00 06 12 00"), hex("00 07 05 01")}));
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::Vr4Hd, false), QList<QByteArray>{hex("00 07 05 00")});
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V02HdMk2, true), (QList<QByteArray>{hex("02 01 04 00"), hex("00 25 03 00")}));
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V02HdMk2, false), QList<QByteArray>{hex("00 25 03 40")});
        // The data is two bytes long here, 00 00 for faded and 01 00 for not faded, after the
        // address 71 03 06.
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V1Sdi, true), QList<QByteArray>{hex("71 03 06 00 00")});
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V1Sdi, false), QList<QByteArray>{hex("71 03 06 01 00")});
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V1Hd, true), QList<QByteArray>{hex("71 00 06 00 00")});
        QCOMPARE(C::fadeToBlackWrites(SwitcherModel::V1Hd, false), QList<QByteArray>{hex("71 00 06 01 00")});
        // Steps of 4 without the starting level, the last one cut to the target: 4, 8 and so on to
        // 60 are 15 values, then 63 makes 16. Downwards it runs 59, 55 and so on to 3, then 0.
        const QList<int> up = C::fadeLevelSteps(0, 63);
        QCOMPARE(up.size(), 16);
        QCOMPARE(up.first(), 4);
        QCOMPARE(up.at(14), 60);
        QCOMPARE(up.last(), 63);
        QCOMPARE(C::fadeLevelSteps(63, 0).first(), 59);
        QCOMPARE(C::fadeLevelSteps(63, 0).last(), 0);
        // With the start already at the target there is nothing to send, not even the target level
        // itself.
        QVERIFY(C::fadeLevelSteps(0, 0).isEmpty());
        // Two MIDI control changes on the first channel, controller 23 with 0 and then controller
        // 22 with the level, 63 = 3F.
        QCOMPARE(C::fadeLevelMessage(63), hex("B0 23 00 B0 22 3F"));
    }

    // Each row: a model, the replies fed in order, and after each the result, resolvedInput and
    // requestAddress.
    void decodesProgramSources_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<int>>("replies");
        // 0 means the reply was refused, 1 that it was taken and the address in requestAddress has
        // to be read next, 2 that the source is settled. A settled source can still have input -1,
        // when it is valid but not an input.
        QTest::addColumn<QList<int>>("results");
        // Inputs count from 0 here, unlike the argument of programInputWrites: reply 3 stays 3,
        // though selecting input 3 writes 02.
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QStringList>("addresses");
        const int v8 = int(SwitcherModel::V8Hd);
        const int v160 = int(SwitcherModel::V160Hd);
        const int v14k = int(SwitcherModel::V14K);
        QTest::newRow("V-8HD 3") << v8 << QList<int>{3} << QList<int>{2} << QList<int>{3} << QStringList{"001200"};
        QTest::newRow("V-8HD 7") << v8 << QList<int>{7} << QList<int>{2} << QList<int>{7} << QStringList{"001200"};
        QTest::newRow("V-8HD 8 is above the highest source") << v8 << QList<int>{8} << QList<int>{0} << QList<int>{-1}
                                                            << QStringList{"001200"};
        QTest::newRow("V-8HD negative") << v8 << QList<int>{-1} << QList<int>{0} << QList<int>{-1} << QStringList{"001200"};
        QTest::newRow("V-160HD 5") << v160 << QList<int>{5} << QList<int>{2} << QList<int>{5} << QStringList{"002100"};
        QTest::newRow("V-160HD 20 is no input") << v160 << QList<int>{20} << QList<int>{2} << QList<int>{-1} << QStringList{"002100"};
        // Source 40 is assignable, index 40 - 32 = 8, so address 00 00 08 is read next. Its reply
        // 3 gives the input and sends the decoder back to the program address, where a second 40
        // confirms that the source has not changed meanwhile.
        QTest::newRow("V-160HD 40 through its assignment")
            << v160 << QList<int>{40, 3, 40} << QList<int>{1, 1, 2} << QList<int>{-1, 3, 3}
            << QStringList{"000008", "002100", "002100"};
        // The assignment addresses are not one continuous run: index 8 is at 8, but index 10 (42 -
        // 32) is at 0x24 = 36.
        QTest::newRow("V-160HD index 10 reads at 36") << v160 << QList<int>{42} << QList<int>{1} << QList<int>{-1}
                                                      << QStringList{"000024"};
        QTest::newRow("V-160HD assignment 32 accepted, no input") << v160 << QList<int>{32, 32} << QList<int>{1, 1}
                                                                  << QList<int>{-1, -1} << QStringList{"000000", "002100"};
        // A refused assignment does not move the decoder on. It asks for the same address again,
        // and the next valid reply, 2, completes the lookup.
        QTest::newRow("V-160HD assignment 33 refused and kept waiting")
            << v160 << QList<int>{32, 33, 2} << QList<int>{1, 0, 1} << QList<int>{-1, -1, 2}
            << QStringList{"000000", "000000", "002100"};
        // The confirming read brings 6 instead of 40, so the input found for 40 is dropped and 6
        // is decoded from the start, as a direct input.
        QTest::newRow("V-160HD changed source starts over") << v160 << QList<int>{40, 3, 6} << QList<int>{1, 1, 2}
                                                            << QList<int>{-1, 3, 6} << QStringList{"000008", "002100", "002100"};
        // 52 is refused, but input 3 and the awaited confirmation stay, so the following 40 still
        // ends with 2.
        QTest::newRow("V-160HD step 2, out of range keeps the resolution")
            << v160 << QList<int>{40, 3, 52, 40} << QList<int>{1, 1, 0, 2} << QList<int>{-1, 3, 3, 3}
            << QStringList{"000008", "002100", "002100", "002100"};
        // Here the assignable sources start at 7: 9 - 7 = 2 is the index, and assignment 0 stands
        // for the input with that same number. For source 13 below, index 6, assignment 0 is
        // refused.
        QTest::newRow("V-1-4K 9, assignment 0 is its own input")
            << v14k << QList<int>{9, 0, 9} << QList<int>{1, 1, 2} << QList<int>{-1, 2, 2}
            << QStringList{"000002", "001200", "001200"};
        QTest::newRow("V-1-4K 9, assignment 1 is no input") << v14k << QList<int>{9, 1} << QList<int>{1, 1} << QList<int>{-1, -1}
                                                            << QStringList{"000002", "001200"};
        QTest::newRow("V-1-4K 13, assignment 0 refused") << v14k << QList<int>{13, 0} << QList<int>{1, 0} << QList<int>{-1, -1}
                                                         << QStringList{"000006", "000006"};
        QTest::newRow("V-1-4K assignment 5 refused") << v14k << QList<int>{9, 5} << QList<int>{1, 0} << QList<int>{-1, -1}
                                                     << QStringList{"000002", "000002"};
        QTest::newRow("VR-120HD assignment 33 refused") << int(SwitcherModel::Vr120Hd) << QList<int>{29, 33} << QList<int>{1, 0}
                                                        << QList<int>{-1, -1} << QStringList{"000000", "000000"};
        // Index 30 - 29 = 1. The program address appears in lower case because toHex gives
        // lower-case digits.
        QTest::newRow("VR-120HD assignment 11 is input 11") << int(SwitcherModel::Vr120Hd) << QList<int>{30, 11}
                                                            << QList<int>{1, 1} << QList<int>{-1, 11}
                                                            << QStringList{"000001", "001b00"};
        QTest::newRow("VR-6HD window edge") << int(SwitcherModel::Vr6Hd) << QList<int>{28, 22} << QList<int>{1, 1}
                                            << QList<int>{-1, -1} << QStringList{"000005", "000f00"};
        QTest::newRow("V-80HD 44 accepted") << int(SwitcherModel::V80Hd) << QList<int>{41, 44} << QList<int>{1, 1}
                                            << QList<int>{-1, -1} << QStringList{"000000", "001500"};
        // Without an address to read, the reply is taken directly as the input and requestAddress
        // stays empty.
        QTest::newRow("V-1HD+ has no program address") << int(SwitcherModel::V1HdPlus) << QList<int>{2} << QList<int>{2}
                                                       << QList<int>{2} << QStringList{""};
    }
    void decodesProgramSources()
    {
        QFETCH(int, model);
        QFETCH(QList<int>, replies);
        QFETCH(QList<int>, results);
        QFETCH(QList<int>, inputs);
        QFETCH(QStringList, addresses);
        SwitcherProgramSourceDecoder decoder{SwitcherModel(model)};
        // One decoder takes all replies of a row in order, so each expected value depends on the
        // replies before it.
        for (int i = 0; i < replies.size(); ++i) {
            QCOMPARE(decoder.decode(replies[i]), results[i]);
            QCOMPARE(decoder.resolvedInput, inputs[i]);
            QCOMPARE(QString::fromLatin1(decoder.requestAddress().toHex()), addresses[i]);
        }
    }

    void resetKeepsTheModel()
    {
        SwitcherProgramSourceDecoder decoder(SwitcherModel::V160Hd);
        // Leaves the decoder in the middle of a lookup, waiting for an assignment, so that reset
        // has state to clear.
        QCOMPARE(decoder.decode(40), 1);
        decoder.reset();
        QCOMPARE(decoder.model, qint32(SwitcherModel::V160Hd));
        QCOMPARE(decoder.step, 0);
        QCOMPARE(decoder.lastSource, -1);
        QCOMPARE(decoder.assignIndex, -1);
        QCOMPARE(decoder.resolvedInput, -1);
        // The request is back at the program address instead of 00 00 08, the assignment that
        // source 40 had asked for.
        QCOMPARE(decoder.requestAddress().toHex(), QByteArray("002100"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestRolandSysEx)
#include "tst_rolandsysex.moc"
