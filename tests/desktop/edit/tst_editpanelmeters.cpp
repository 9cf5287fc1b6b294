// The EDIT panel's meter, input lamp, PFL button and messages, with a real user information
// centre; and the rule that showing any state never emits a request.
#include "edit/widgets/editpanel.h"

#include "app/widgets/userinfocenter.h"
#include "audio/widgets/audiometerwidget.h"
#include "support/testmain.h"
#include "editpaneltest.h"

#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Level values no meter can draw; the rows below use them to pin down how they are replaced.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The last message the centre received: shown, or queued behind the one shown.
const UserInfoMessage* lastMessage(const UserInfoCenter& center)
{
    // The queue is looked at first, because a message waiting there is newer than the one on show.
    if (!center.queuedMessages().isEmpty())
        return &center.queuedMessages().last();
    // With nothing queued and severity None the centre has received nothing. Null says so, which
    // lets a test tell a dropped message from one with empty text.
    return center.severity() == UserInfoSeverity::None ? nullptr : &center.currentMessage();
}

} // namespace

// Each test builds its own panel, and its own centre where it needs one, so no message or meter
// value carries over between rows. Most checks read accessible descriptions and message fields
// rather than pixels, and these are compared with English literals, which is why the English texts
// are set up first.
class TestEditPanelMeters : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(useEnglishTexts(english, folder));
    }

    // The rows cover three outcomes: a text known to the panel's table becomes a message with a
    // text id, another error passes as literal text with an empty id, and a status that is not an
    // error is dropped.
    void statusTextsReachTheCentre_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("shown"); // empty: nothing reaches the centre
        QTest::addColumn<QByteArray>("textId");
        // The prefix is taken off before the lookup: what remains after "EDIT ERROR | " is the
        // entry's own text.
        QTest::newRow("table entry with a prefix") << "EDIT ERROR | Only EDIT playback was stopped" << true
                                                   << "Only EDIT playback was stopped"
                                                   << QByteArray("edit.error.playback_only_stopped");
        // Here the shown words differ from the status ("item" becomes "clip"), which proves that
        // the message is built from the text id and not from the string passed in.
        QTest::newRow("table entry reworded") << "Could not unload the item from EDIT." << true
                                              << "Could not unload the clip from EDIT."
                                              << QByteArray("edit.error.unload");
        // The longest prefix has to win. Taking off only "EDIT " would leave "ERROR | Disk full".
        QTest::newRow("error prefix stripped") << "EDIT ERROR | Disk full" << true << "Disk full" << QByteArray();
        QTest::newRow("bar prefix stripped") << "EDIT | Disk full" << true << "Disk full" << QByteArray();
        QTest::newRow("word prefix stripped") << "EDIT Disk full" << true << "Disk full" << QByteArray();
        // Prefixes are matched with their case, so this text goes through whole.
        QTest::newRow("lower-case prefix kept") << "edit error | Disk full" << true << "edit error | Disk full"
                                                << QByteArray();
        // Other tests send "EDIT seek failed." as a table text; in lower case it matches neither
        // the table nor a prefix, hence the empty id.
        QTest::newRow("table is case-sensitive") << "edit seek failed." << true << "edit seek failed."
                                                 << QByteArray();
        QTest::newRow("no prefix") << "Disk full" << true << "Disk full" << QByteArray();
        // The text after the prefix must arrive character for character: the tag is not
        // interpreted and %1 is not taken as a place for an argument.
        QTest::newRow("markup and markers stay text") << "EDIT | <b>%1</b>" << true << "<b>%1</b>" << QByteArray();
        QTest::newRow("not an error") << "EDIT unloaded." << false << QString() << QByteArray();
        // The error flag decides before the table does: even a known text stays out of the centre
        // when it is not an error.
        QTest::newRow("known text, not an error") << "EDIT seek failed." << false << QString() << QByteArray();
    }
    void statusTextsReachTheCentre()
    {
        QFETCH(QString, status);
        QFETCH(bool, isError);
        QFETCH(QString, shown);
        QFETCH(QByteArray, textId);
        // Declared before the panel, so it is destroyed after it; the panel was given its address.
        UserInfoCenter center;
        EditPanel panel(&center, nullptr, nullptr);
        panel.showStatus(status, isError);
        const UserInfoMessage* message = lastMessage(center);
        // A row with an empty expected text ends here, having shown that neither the display nor
        // the queue got anything.
        if (shown.isEmpty()) {
            QVERIFY(!message);
            return;
        }
        QVERIFY(message);
        QCOMPARE(message->severity, UserInfoSeverity::Error);
        QCOMPARE(message->source, QStringLiteral("EDIT"));
        QCOMPARE(message->text.textId(), textId);
        QCOMPARE(message->text.text(), shown);
        // As the only message it must also be the one on display, not just the last one received.
        QCOMPARE(center.text(), shown);
    }

    // A detail is set once and used up by the next message, whichever of the three ways that
    // message takes through the panel.
    void aDetailGoesWithTheNextMessageOnly_data()
    {
        QTest::addColumn<int>("route"); // 0 table text, 1 literal text, 2 posted text id
        QTest::newRow("table text") << 0;
        QTest::newRow("literal text") << 1;
        QTest::newRow("posted id") << 2;
    }
    void aDetailGoesWithTheNextMessageOnly()
    {
        QFETCH(int, route);
        UserInfoCenter center;
        EditPanel panel(&center, nullptr, nullptr);
        // Sends one of two different messages by the route of this row: n = 0 is the one that
        // should carry the detail, n = 1 the one that should not.
        const auto send = [&](int n) {
            if (route == 0)
                panel.showStatus(n == 0 ? QStringLiteral("EDIT seek failed.") : QStringLiteral("EDIT scan failed."),
                                 true);
            else if (route == 1)
                panel.showStatus(QStringLiteral("EDIT | failure %1").arg(n), true);
            else
                panel.postPanelMessage(n == 0 ? LocalizedText("edit.error.load") : LocalizedText("edit.error.play"),
                                       true);
        };
        panel.setMessageDetail(QStringLiteral("/media/clip one.mov"));
        send(0);
        QCOMPARE(lastMessage(center)->detail, QStringLiteral("/media/clip one.mov"));
        send(1);
        // The first message is still on show, so the second has to be in the queue. Without this
        // check the next line might be reading the first message.
        QCOMPARE(center.queuedMessages().size(), 1);
        QCOMPARE(lastMessage(center)->detail, QString());
    }

    // A detail belongs to the next call even if that call sends nothing. Otherwise the path of one
    // clip could turn up under a later, unrelated error.
    void droppedMessagesStillClearTheDetail()
    {
        UserInfoCenter center;
        EditPanel panel(&center, nullptr, nullptr);
        panel.setMessageDetail(QStringLiteral("first"));
        // Not an error, so no message is sent, but "first" is used up.
        panel.showStatus(QStringLiteral("EDIT unloaded."), false);
        panel.setMessageDetail(QStringLiteral("second"));
        // The same rule for the other entry point: "second" goes with a message that is dropped.
        panel.postPanelMessage(LocalizedText("edit.error.load"), false);
        QVERIFY(!lastMessage(center));
        panel.showStatus(QStringLiteral("EDIT seek failed."), true);
        // Empty, so neither "first" nor "second" has survived to the first real error.
        QCOMPARE(lastMessage(center)->detail, QString());

        // A panel without a centre has to accept the same calls; getting through them without a
        // crash is the check.
        EditPanel silent(nullptr, nullptr, nullptr);
        silent.setMessageDetail(QStringLiteral("detail"));
        silent.showStatus(QStringLiteral("EDIT seek failed."), true);
        silent.postPanelMessage(LocalizedText("edit.error.load"), true);
    }

    void levelsDescribeTheMeter_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<bool>("clipping");
        QTest::addColumn<QString>("description");
        // One decimal, rounded to the nearest: -3.04 gives -3.0 and -12.96 gives -13.0. Clipping
        // only adds the suffix.
        QTest::newRow("rounded, clipping") << -3.04 << -12.96 << true
                                           << "Post-nominal L -3.0 dB / R -13.0 dB (clipping)";
        // -0.05 is shown as -0.1, so a level just under nominal does not read as zero.
        QTest::newRow("not clipping") << -20.0 << -0.05 << false << "Post-nominal L -20.0 dB / R -0.1 dB";
        // Silence is written as -60.0 dB; a value that is not a number must not reach the text.
        QTest::newRow("NaN is silence") << kNaN << kNaN << false << "Post-nominal L -60.0 dB / R -60.0 dB";
        // Positive infinity also counts as silence, not as full level, and only on its own side:
        // right keeps its -6.0.
        QTest::newRow("+Inf is silence") << kInf << -6.0 << false << "Post-nominal L -60.0 dB / R -6.0 dB";
        QTest::newRow("-Inf is silence") << -6.0 << -kInf << false << "Post-nominal L -6.0 dB / R -60.0 dB";
    }
    void levelsDescribeTheMeter()
    {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(bool, clipping);
        QFETCH(QString, description);
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* meter = child<AudioMeterWidget>(&panel, "editAudioMeter");
        // The last two arguments repeat the first pair, so the non-finite values go through all
        // four level inputs.
        panel.setLevels(left, right, clipping, left, right);
        QCOMPARE(meter->accessibleDescription(), description);
        // A loudness that is not a number has to be accepted as well. The reset then brings back
        // the silent text and, in the clipping row, also takes the suffix away.
        panel.setLoudness(kNaN);
        panel.resetMeters();
        QCOMPARE(meter->accessibleDescription(), QStringLiteral("Post-nominal L -60.0 dB / R -60.0 dB"));
    }

    void theInputLampShowsSignalAndClipping_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<QString>("description");
        QTest::newRow("none") << false << false << "No pre-fader input";
        QTest::newRow("signal") << true << false << "Pre-fader input detected";
        QTest::newRow("clipping") << true << true << "Pre-fader input clipping";
        // A clip mark can outlast the signal. Clipping is therefore described first, even when no
        // signal is active.
        QTest::newRow("clip mark held") << false << true << "Pre-fader input clipping";
    }
    void theInputLampShowsSignalAndClipping()
    {
        QFETCH(bool, active);
        QFETCH(bool, clipped);
        QFETCH(QString, description);
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* lamp = child<QLabel>(&panel, "editInputSignal");
        // The lamp has its "no input" description from the start, before any setter has run.
        QCOMPARE(lamp->accessibleDescription(), QStringLiteral("No pre-fader input"));
        panel.setInputSignal(active, clipped);
        // The two flags reach the lamp's dynamic properties unchanged and separately; only the
        // description merges them into one state.
        QCOMPARE(lamp->property("signalActive").toBool(), active);
        QCOMPARE(lamp->property("signalClipped").toBool(), clipped);
        QCOMPARE(lamp->accessibleDescription(), description);
        // The reset covers the lamp as well as the meter and clears a held clip mark too.
        panel.resetMeters();
        QCOMPARE(lamp->property("signalActive").toBool(), false);
        QCOMPARE(lamp->property("signalClipped").toBool(), false);
        QCOMPARE(lamp->accessibleDescription(), QStringLiteral("No pre-fader input"));
    }

    void thePflButtonShowsTheState_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("name");
        QTest::newRow("on") << true << true << "PFL ON";
        QTest::newRow("off") << false << true << "PFL OFF";
        QTest::newRow("unavailable") << false << false << "PFL OFF";
    }
    void thePflButtonShowsTheState()
    {
        QFETCH(bool, on);
        QFETCH(bool, available);
        QFETCH(QString, name);
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* button = child<QPushButton>(&panel, "editPflButton");
        // Both spies exist before the state is set, so a signal sent from inside the setter would
        // be counted.
        QSignalSpy toggled(button, &QPushButton::toggled);
        QSignalSpy requested(&panel, &EditPanel::pflRequested);
        // Holds markup and a %1 so that any formatting or escaping on the way would show as a
        // difference.
        const QString tooltip = QStringLiteral("<b>PFL</b> %1 state");
        panel.setPflState(on, available, tooltip);
        QCOMPARE(button->isChecked(), on);
        QCOMPARE(button->isEnabled(), available);
        QCOMPARE(panel.isPflAvailable(), available);
        QCOMPARE(button->toolTip(), tooltip);
        // The name carries the on/off state in words, while the description repeats the tooltip,
        // so a screen reader gets both.
        QCOMPARE(button->accessibleName(), name);
        QCOMPARE(button->accessibleDescription(), tooltip);
        QCOMPARE(button->property("pflActive").toBool(), on);
        // A button emits toggled when its checked state changes, also from code. Zero here means
        // that the setter changes it silently, so showing a state cannot be mistaken for a click.
        QCOMPARE(toggled.count(), 0);
        QCOMPARE(requested.count(), 0);
    }

    // Every setter the session calls, with every request signal of the panel recorded: the
    // panel only displays, so none may fire.
    void showingStateEmitsNoRequest()
    {
        UserInfoCenter center;
        EditPanel panel(&center, nullptr, nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // QSignalSpy can be neither copied nor moved, so the vector holds pointers. The spies are
        // created once the panel is on screen and record from here on.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject* meta = &EditPanel::staticMetaObject;
        // Starting at methodOffset leaves out the signals inherited from QWidget and QObject,
        // which may fire when a widget merely changes. A signal added to the panel later is picked
        // up without a change here.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(&panel, method));
        }
        // With no spies the loop at the end would pass without checking anything, so a minimum
        // number is required first.
        QVERIFY(spies.size() > 30);

        // Many fields get a value of their own, so that the setters have something to change in
        // the controls; a control that keeps its value would emit nothing anyway.
        PlaylistItemSettings settings;
        settings.inPointMs = 1000;
        settings.outPointMs = 8000;
        settings.startMode = PlaylistStartMode(1);
        settings.endMode = PlaylistEndMode(2);
        settings.repeatCount = 3;
        settings.repeatEndMode = PlaylistRepeatEndMode(3);
        settings.nominalVolumeTenthsDb = -35;
        settings.nominalAudioDelayFrames = 2;
        settings.fadeIn.enabled = true;
        PlaylistItem candidate;
        candidate.id = 7;
        candidate.playlistNumber = 2;
        candidate.row = 7;
        candidate.displayName = QStringLiteral("Intro");
        // The round ends with everything cleared, so the second one also covers going from an
        // empty panel back to a filled one. Only setters are called, never a click or key.
        for (int round = 0; round < 2; ++round) {
            panel.resetMeters();
            panel.setFile(QStringLiteral("clip.mov"), QStringLiteral("/nonexistent/clip.mov"));
            panel.setDuration(10000);
            panel.setSessionState(settings, true, true, {candidate}, {7});
            panel.setPosition(2500);
            panel.setThumbnailState(4000, true);
            panel.setLevels(-3, -4, true, -10, -11);
            panel.setLoudness(-23);
            panel.setInputSignal(true, true);
            panel.setPflState(true, true, QStringLiteral("on"));
            panel.setMessageDetail(QStringLiteral("detail"));
            panel.showStatus(QStringLiteral("EDIT seek failed."), true);
            panel.setPflState(false, false, QStringLiteral("off"));
            // The way back to "no clip" must be as silent as the way in, although it empties and
            // disables controls.
            panel.setSessionState(std::nullopt, false, false, {}, {});
            panel.clearFile();
            panel.setDuration(-1);
        }
        // Checked once after both rounds; on failure the signature of the signal that fired is
        // printed.
        for (const auto& spy : spies)
            QVERIFY2(spy->isEmpty(), spy->signal().constData());
    }
};

PLOVIS_TEST_MAIN(TestEditPanelMeters)
#include "tst_editpanelmeters.moc"
