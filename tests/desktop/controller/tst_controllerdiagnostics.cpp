// The controller's records as the application log stores them (level "INFO", source "default"):
// ITEM before "ITEM added", the per-clip quiet period of changes, removals that drop a pending
// record, replacements, resets, STATE, MENU, the Debug Mode snapshot, SETTINGS on the diagnostics
// timer and at quit, and names that would break a line. Read back from the log's own JSON records.
#include "controller/controllerdiagnostics.h"

#include "app/applog.h"
#include "app/settingsstore.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/testmain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QTemporaryDir* g_media = nullptr;

// A clip request for an (empty) file of that name in the test's media folder.
PlaylistItemRequest request(const QString& fileName, const QString& name = {})
{
    const QString path = g_media->filePath(fileName);
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        qWarning("cannot create %s", qPrintable(path));
    PlaylistItemRequest r;
    r.filePath = path;
    r.displayName = name;
    r.mediaType = PlaylistMediaType::Video;
    return r;
}

} // namespace

class ControllerDiagnosticsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir logs;
    QTemporaryDir media;
    QString path(const QString& fileName) const { return media.filePath(fileName); }
    int markCounter = 0;
    QString mark;

    // Starts a section of the log; records() returns what follows it.
    void beginSection()
    {
        mark = QStringLiteral("TEST section %1").arg(++markCounter);
        qInfo("%s", qPrintable(mark));
    }

    // The messages after the section mark, of records with level INFO and source "default".
    QStringList records() const
    {
        QStringList found;
        bool after = false;
        for (const QString& text : recentLogRecords()) {
            const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString message = record.value(QLatin1String("message")).toString();
            if (message == mark) {
                after = true;
                continue;
            }
            if (after && record.value(QLatin1String("level")).toString() == QLatin1String("INFO")
                && record.value(QLatin1String("source")).toString() == QLatin1String("default"))
                found << message;
        }
        return found;
    }

    QStringList recordsStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : records()) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(logs.isValid());
        QVERIFY(media.isValid());
        g_media = &media;
        initLogging(logs.path());
    }

    void cleanupTestCase() { shutdownLogging(); }

    void clipEventsComeAfterTheirFullRecord()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        beginSection();
        const QList<quint64> ids = model.addItems({request(QStringLiteral("Opening.mp4"), QStringLiteral("Opening"))});
        QCOMPARE(ids.size(), 1);
        const QString id = QString::number(ids.first());
        QStringList lines = records();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("ITEM %1 \"%2\" \"Opening\" playlist= 1 inMs= 0 outMs= -1 "
                                             "startMode= 0 endMode= 1 repeat= 0 repeatEnd= 1 goto= 0 volumeTenthsDb= 0 "
                                             "fadeIn= false 1000 fadeOut= false 1000 crossfade= false 1000")
                                  .arg(id, path("Opening.mp4")));
        QCOMPARE(lines.at(1), QStringLiteral("ITEM added %1 \"%2\" playlist= 1").arg(id, path("Opening.mp4")));

        // An Out point and changed modes show in the record after the quiet period.
        PlaylistItemSettings settings = model.item(ids.first())->settings;
        settings.outPointMs = 4000;
        settings.endMode = PlaylistEndMode::Next;
        settings.fadeIn = {true, 250};
        beginSection();
        QVERIFY(model.setItemSettings(ids.first(), settings));
        QVERIFY(QTest::qWaitFor([&] { return !recordsStartingWith(QStringLiteral("ITEM ")).isEmpty(); }, 10000));
        QVERIFY2(records().first().contains(QStringLiteral(" outMs= 4000 startMode= 0 endMode= 3 ")),
                 qPrintable(records().join('\n')));
        QVERIFY(records().first().contains(QStringLiteral(" fadeIn= true 250 ")));

        beginSection();
        QVERIFY(model.replaceItem(ids.first(), {request(QStringLiteral("Other.mp4"))}).size() == 1);
        lines = records();
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
        QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("ITEM %1 \"%2\"").arg(id, path("Other.mp4"))));
        QCOMPARE(lines.last(), QStringLiteral("ITEM replaced %1").arg(id));
    }

    // Ten changes closer together than the quiet period give one record, a full period after the
    // last; a burst that a stalled event loop cut with a record of its own is tried again.
    void aBurstOfChangesGivesOneRecordAfterTheLast()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        const quint64 id = model.addItems({request(QStringLiteral("Burst.mp4"))}).first();
        bool tight = false;
        for (int attempt = 0; attempt < 5 && !tight; ++attempt) {
            // Nothing pending from before.
            QVERIFY(QTest::qWaitFor([&] { return !diagnostics.hasPendingItemRecord(id); }, 10000));
            beginSection();
            QElapsedTimer sinceLast;
            tight = true;
            for (int change = 1; change <= 10; ++change) {
                if (change > 1) {
                    QTest::qWait(20);
                    tight = tight && recordsStartingWith(QStringLiteral("ITEM ")).isEmpty();
                }
                PlaylistItemSettings settings = model.item(id)->settings;
                settings.nominalVolumeTenthsDb = -10 * change;
                sinceLast.start(); // before the change, so the quiet period measured is never short
                QVERIFY(model.setItemSettings(id, settings));
            }
            QVERIFY(QTest::qWaitFor([&] { return !recordsStartingWith(QStringLiteral("ITEM ")).isEmpty(); }, 10000));
            const qint64 quiet = sinceLast.elapsed();
            // Nothing left pending: no second record can follow.
            QVERIFY(QTest::qWaitFor([&] { return !diagnostics.hasPendingItemRecord(id); }, 10000));
            if (!tight)
                continue;
            const QStringList items = recordsStartingWith(QStringLiteral("ITEM "));
            QCOMPARE(items.size(), 1);
            QVERIFY2(items.first().contains(QStringLiteral(" volumeTenthsDb= -100 ")), qPrintable(items.first()));
            QVERIFY2(quiet >= ControllerDiagnostics::kItemRecordQuietMs, qPrintable(QString::number(quiet)));
        }
        QVERIFY2(tight, "every burst was cut by a record: the event loop stalled for a quiet period each time");
        QCOMPARE(diagnostics.itemTimerCount(), 1);
    }

    void removalWithinTheQuietPeriodDropsTheRecord()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        const QList<quint64> ids = model.addItems({request(QStringLiteral("A.mp4")), request(QStringLiteral("B.mp4"))});
        beginSection();
        PlaylistItemSettings settings = model.item(ids.at(1))->settings;
        settings.repeatCount = 3;
        QVERIFY(model.setItemSettings(ids.at(1), settings));
        QVERIFY(diagnostics.hasPendingItemRecord(ids.at(1)));
        QVERIFY(model.removeItem(ids.at(1)));
        QTest::qWait(ControllerDiagnostics::kItemRecordQuietMs * 3);
        QCOMPARE(records(), QStringList{QStringLiteral("ITEM removed %1 row= 1").arg(ids.at(1))});
        QCOMPARE(diagnostics.itemTimerCount(), 0);
    }

    void resetRecordsEveryClipInDocumentOrder()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        model.addItems({request(QStringLiteral("One.mp4")), request(QStringLiteral("Two.mp4"))});
        const PlaylistDocument document = model.toDocument();
        PlaylistModel other;
        beginSection();
        QVERIFY(model.importPlaylistDocument(document));
        const QStringList items = recordsStartingWith(QStringLiteral("ITEM "));
        QCOMPARE(items.size(), 2);
        QVERIFY(items.at(0).contains(QLatin1Char('"') + path("One.mp4") + QLatin1Char('"')));
        QVERIFY(items.at(1).contains(QLatin1Char('"') + path("Two.mp4") + QLatin1Char('"')));
    }

    // A project of numbered files: every clip has its records in the log, however fast they
    // come and however alike they are but for their numbers.
    void everyNumberedClipIsRecorded_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("40 clips") << 40;
        QTest::newRow("50 clips") << 50;
    }

    void everyNumberedClipIsRecorded()
    {
        QFETCH(int, count);
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        QList<PlaylistItemRequest> clips;
        for (int i = 1; i <= count; ++i)
            clips << request(QStringLiteral("Clip%1.mp4").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Clip %1").arg(i));
        beginSection();
        const QList<quint64> ids = model.addItems(clips);
        QCOMPARE(ids.size(), count);
        const QStringList added = recordsStartingWith(QStringLiteral("ITEM added "));
        QCOMPARE(added.size(), count);
        QCOMPARE(recordsStartingWith(QStringLiteral("ITEM ")).size() - added.size(), count);
        for (int i = 0; i < count; ++i)
            QVERIFY2(added.at(i).startsWith(QStringLiteral("ITEM added %1 ").arg(ids.at(i))), qPrintable(added.at(i)));

        // Opening the project again records every clip.
        const PlaylistDocument document = model.toDocument();
        beginSection();
        QVERIFY(model.importPlaylistDocument(document));
        QCOMPARE(recordsStartingWith(QStringLiteral("ITEM ")).size(), count);

        beginSection();
        for (const PlaylistItem& item : model.toDocument().items)
            QVERIFY(model.removeItem(item.id));
        QCOMPARE(recordsStartingWith(QStringLiteral("ITEM removed ")).size(), count);
    }

    void stateRecordsCarryTheCueState()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        const quint64 id = model.addItems({request(QStringLiteral("Take.mp4"))}).first();
        beginSection();
        model.setCueState(id, PlaylistCueState::Ready, QString());
        model.setOnAirItem(id);
        model.setEditItem(id);
        model.setDskItem(id);
        const QStringList states = recordsStartingWith(QStringLiteral("STATE "));
        QVERIFY2(states.contains(QStringLiteral("STATE CUE previous= 0 current= %1 cueState= 3").arg(id)), qPrintable(states.join('\n')));
        // The take of the cued clip: the cue is still ready when the ON AIR clip changes.
        QVERIFY2(states.contains(QStringLiteral("STATE ON_AIR previous= 0 current= %1 cueState= 3").arg(id)), qPrintable(states.join('\n')));
        QVERIFY2(states.filter(QStringLiteral("STATE EDIT previous= 0 current= %1 ").arg(id)).size() == 1, qPrintable(states.join('\n')));
        QVERIFY2(states.filter(QStringLiteral("STATE DSK previous= 0 current= %1 ").arg(id)).size() == 1, qPrintable(states.join('\n')));

        // The writer on its own, as the EDIT session will reach it.
        beginSection();
        diagnostics.logStateRecord("EDIT", 4, 0);
        QCOMPARE(records(), QStringList{QStringLiteral("STATE EDIT previous= 4 current= 0 cueState= %1").arg(int(model.cueState()))});
    }

    void menuRecordsAndTheDebugSnapshot()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        QMenuBar bar;
        QMenu* menu = bar.addMenu(QStringLiteral("Help"));
        QAction* plain = menu->addAction(QStringLiteral("About\tCtrl+F1"));
        plain->setObjectName(QStringLiteral("aboutAction"));
        QAction* unnamed = menu->addAction(QStringLiteral("Exit"));
        QAction* debug = menu->addAction(QStringLiteral("Debug Mode"));
        debug->setObjectName(QStringLiteral("debugModeAction"));
        debug->setCheckable(true);
        diagnostics.connectMenus(&bar);
        QAction* later = menu->addAction(QStringLiteral("Later"));
        const QList<quint64> ids = model.addItems({request(QStringLiteral("One.mp4")), request(QStringLiteral("Two.mp4"))});
        model.setDskItem(ids.at(1));

        beginSection();
        plain->trigger();
        unnamed->trigger();
        later->trigger();
        QCOMPARE(records(), (QStringList{QStringLiteral("MENU \"aboutAction\" \"About\" checked= false"),
                                         QStringLiteral("MENU \"\" \"Exit\" checked= false")}));

        beginSection();
        debug->trigger(); // on: the toggle writes the snapshot, the trigger after it the MENU record
        QStringList lines = records();
        QCOMPARE(lines.value(0), QStringLiteral("DEBUG snapshot onAir=0 cue=0 edit=0 dsk=%1").arg(ids.at(1)));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ITEM \\d+ "))).size(), 2);
        QCOMPARE(lines.value(1).section(QLatin1Char(' '), 1, 1), QString::number(ids.at(0)));
        QCOMPARE(lines.value(2).section(QLatin1Char(' '), 1, 1), QString::number(ids.at(1)));
        QCOMPARE(lines.value(3), QStringLiteral("OUTPUT device= \"\" status= \"\""));
        QCOMPARE(lines.value(4), QStringLiteral("MENU \"debugModeAction\" \"Debug Mode\" checked= true"));
        QCOMPARE(lines.size(), 5);

        beginSection();
        debug->trigger(); // off
        QCOMPARE(records(), QStringList{QStringLiteral("MENU \"debugModeAction\" \"Debug Mode\" checked= false")});
    }

    // The first tick writes the settings whatever they are, later ticks only a change; the quit
    // writes them once more although the ticks saw them already. A secret never shows.
    void settingsRecordsOnTheTimerAndAtQuit()
    {
        {
            const auto store = openSettingsFile();
            store->setValue(QStringLiteral("onAir/disableFtbButton"), false);
            store->setValue(QStringLiteral("switcher/roland/profiles"),
                            QVariantMap{{QStringLiteral("vr50hd"), QVariantMap{{QStringLiteral("host"), QStringLiteral("10.9.8.7")}}}});
            store->sync();
        }
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        QTimer timer;
        timer.setInterval(20);
        int ticks = 0;
        diagnostics.connectSettingsChecks(&timer);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        beginSection();
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 10000);
        QStringList settings = recordsStartingWith(QStringLiteral("SETTINGS "));
        QCOMPARE(settings.size(), 1);
        const QJsonObject first =
            QJsonDocument::fromJson(settings.first().mid(int(qstrlen("SETTINGS "))).toUtf8()).object();
        QVERIFY2(first.contains(QStringLiteral("onAir/disableFtbButton")), qPrintable(settings.first()));
        QCOMPARE(first.value(QStringLiteral("onAir/disableFtbButton")), QJsonValue(false));
        QCOMPARE(first.value(QStringLiteral("switcher/roland/profiles")), QJsonValue(QStringLiteral("<redacted>")));
        QVERIFY(!settings.first().contains(QStringLiteral("10.9.8.7")));

        {
            const auto store = openSettingsFile();
            store->setValue(QStringLiteral("onAir/disableFtbButton"), true);
            store->sync();
        }
        QTRY_COMPARE_WITH_TIMEOUT(recordsStartingWith(QStringLiteral("SETTINGS ")).size(), 2, 10000);
        ticks = 0;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 10000);
        settings = recordsStartingWith(QStringLiteral("SETTINGS "));
        QCOMPARE(settings.size(), 2);
        QVERIFY2(settings.last().contains(QStringLiteral("\"onAir/disableFtbButton\":true")), qPrintable(settings.last()));
        timer.stop();

        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        settings = recordsStartingWith(QStringLiteral("SETTINGS "));
        QCOMPARE(settings.size(), 3);
        QCOMPARE(settings.last(), settings.at(1));
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        QCOMPARE(recordsStartingWith(QStringLiteral("SETTINGS ")).size(), 3);
    }

    void aNameThatWouldBreakTheLineStaysOneRecord()
    {
        PlaylistModel model;
        ControllerDiagnostics diagnostics({&model, {}});
        diagnostics.connectModel();
        beginSection();
        const quint64 id = model.addItems({request(QStringLiteral("Quote\".mp4"),
                                                   QStringLiteral("Say \"hi\"\nnext line"))}).first();
        const QStringList items = recordsStartingWith(QStringLiteral("ITEM %1 ").arg(id));
        QCOMPARE(items.size(), 1);
        QVERIFY2(items.first().startsWith(QStringLiteral("ITEM %1 \"%2/Quote\\\".mp4\" \"Say \\\"hi\\\"\\nnext line\" playlist= 1 ").arg(id).arg(media.path())),
                 qPrintable(items.first()));
        QVERIFY(!items.first().contains(QLatin1Char('\n')));
    }
};

PLOVIS_TEST_MAIN(ControllerDiagnosticsTest)
#include "tst_controllerdiagnostics.moc"
