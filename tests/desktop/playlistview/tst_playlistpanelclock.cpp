// The playlist panel's clock on its own: the row and the hour gauge it adds to the panel's layout,
// its tick timer, and a tick that shows the time in the stored zone and writes a text only when
// it changed. Offscreen, against an isolated settings file; no network clock.
#include "playlistview/widgets/playlistpanelclock.h"

#include "app/widgets/uimetrics.h"
#include "playlistview/widgets/hourgaugewidget.h"
#include "settings/clockfont.h"
#include "support/scopedtimezone.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <ctime>

class TestPlaylistPanelClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(settingsDir.isValid());
        qApp->setProperty("plovis.settingsFile", settingsDir.filePath(QStringLiteral("user.ini")));
    }

    void init() { QFile::remove(settingsDir.filePath(QStringLiteral("user.ini"))); }

    // The row and then the gauge, as children of the panel, in the panel's layout.
    void buildsTheRowAndTheGaugeIntoTheLayout()
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        QCOMPARE(layout->count(), 2);
        QCOMPARE(layout->itemAt(0)->widget()->objectName(), QStringLiteral("playlistClockRow"));
        QCOMPARE(layout->itemAt(1)->widget()->objectName(), QStringLiteral("playlistHourGauge"));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(layout->itemAt(i)->widget()->parentWidget(), &panel);
        QVERIFY(panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime")));
        QVERIFY(panel.findChild<QLabel*>(QStringLiteral("playlistClockTitle")));
        QVERIFY(!clock.tickTimer());
    }

    void ticksEvery250MsOnThePanelsTimer()
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        clock.startTicking();
        QVERIFY(clock.tickTimer());
        QCOMPARE(clock.tickTimer()->parent(), &panel);
        QCOMPARE(clock.tickTimer()->interval(), 250);
        QVERIFY(clock.tickTimer()->isActive());
        auto* time = panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime"));
        QVERIFY(time->text().isEmpty());
        QTRY_VERIFY(!time->text().isEmpty());
    }

    // The time in the stored zone, the local tooltip without a network clock, the gauge set.
    void tickShowsTheStoredZone()
    {
        {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/timeZone"), QByteArrayLiteral("America/New_York"));
        }
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        const QTimeZone zone("America/New_York");
        const QString before = QDateTime::currentDateTimeUtc().toTimeZone(zone).toString(QStringLiteral("HH:mm:ss"));
        clock.update();
        auto* time = panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime"));
        const QString shown = time->text();
        const QString after = QDateTime::currentDateTimeUtc().toTimeZone(zone).toString(QStringLiteral("HH:mm:ss"));
        QVERIFY2(shown == before || shown == after, qPrintable(shown));
        auto* row = panel.findChild<QWidget*>(QStringLiteral("playlistClockRow"));
        // New York is not this machine's zone, so the tooltip names it.
        QString tip = qtTrId("playlist.current_time.local_tooltip");
        if (zone != QTimeZone::systemTimeZone())
            tip += QLatin1Char('\n') + qtTrId("playlist.current_time.zone_tooltip").arg(QStringLiteral("America/New_York"));
        QCOMPARE(row->toolTip(), tip);
        QCOMPARE(time->toolTip(), row->toolTip());
        QCOMPARE(row->accessibleName(), qtTrId("playlist.current_time.accessible").arg(shown));
        auto* gauge = panel.findChild<HourGaugeWidget*>(QStringLiteral("playlistHourGauge"));
        QVERIFY(gauge->secondsIntoHour() >= 0);
    }

    void retranslateSetsTheTitle()
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        auto* title = panel.findChild<QLabel*>(QStringLiteral("playlistClockTitle"));
        QVERIFY(title->text().isEmpty());
        clock.retranslate();
        QCOMPARE(title->text(), qtTrId("playlist.current_time"));
        QVERIFY(!panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime"))->text().isEmpty());
    }

    // A taller clock font grows the row; the row never drops under its 22 px.
    void applySettingsFitsTheRowToTheFont()
    {
        {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/fontSize"), 30);
        }
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        auto* row = panel.findChild<QWidget*>(QStringLiteral("playlistClockRow"));
        const int before = row->height();
        clock.applySettings();
        auto* time = panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime"));
        QCOMPARE(row->minimumHeight(), std::max(22, QFontMetrics(time->font()).height() + 2));
        QVERIFY(row->minimumHeight() >= before);
    }

    // The machine's own zone needs no name in the tooltip.
    void theMachinesZoneIsNotNamed()
    {
        {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/timeZone"), QTimeZone::systemTimeZone().id());
        }
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        clock.update();
        QCOMPARE(panel.findChild<QWidget*>(QStringLiteral("playlistClockRow"))->toolTip(),
                 qtTrId("playlist.current_time.local_tooltip"));
    }

    // With the machine's zone chosen and a TZ that Qt cannot read, the clock shows UTC, as the C
    // library keeps local time then, instead of an empty time.
    void anUnreadableMachineZoneShowsUtc()
    {
        {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/timeZone"), QString());
        }
        const plovis::test::ScopedTimeZoneVariable zoneVariable{QByteArrayLiteral("Nowhere/Zone")};
        QVERIFY(!QTimeZone::systemTimeZone().isValid());

        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        const QString before = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss"));
        clock.update();
        const QString shown = panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime"))->text();
        const QString after = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss"));
        QVERIFY2(shown == before || shown == after, qPrintable(shown));
    }

    // The skin's sheet names a family and size for the time; the stored size still wins when
    // the sheet is applied again, as at start-up or on Reset and Restore.
    void theStoredFontOutranksTheSkin()
    {
        {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/fontSize"), 30);
        }
        const QString previous = qApp->styleSheet();
        const auto restore = qScopeGuard([&] { qApp->setStyleSheet(previous); });
        const QString skin = QStringLiteral("QLabel#playlistCurrentTime { font-family: \"DejaVu Sans Mono\"; font-size: 14px; }");
        qApp->setStyleSheet(skin);
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        PlaylistPanelClock clock(&panel, layout, nullptr);
        clock.applySettings();
        qApp->setStyleSheet(QString());
        qApp->setStyleSheet(skin);
        auto* time = panel.findChild<QLabel*>(QStringLiteral("playlistCurrentTime"));
        time->ensurePolished();
        QVERIFY2(time->font().pointSizeF() > 50.0, qPrintable(time->font().toString()));
        QCOMPARE(time->font().pointSizeF(), clockFontFromSettings().pointSizeF() * uiScale() * 2.0);
    }

private:
    QTemporaryDir settingsDir;
};

PLOVIS_TEST_MAIN(TestPlaylistPanelClock)

#include "tst_playlistpanelclock.moc"
