/*
 * Exercises the message centre together with the bar that displays it, plus the tooltip, dialog
 * style and footer tooltip helpers. Messages enter through post(), the show functions, flash() or
 * askPflSameDevice(); the centre keeps one current and queues the rest, and the tests follow it
 * through text(), queuedMessages(), messageChanged and the log. Clicks travel the other way: a
 * test emits linkActivated on a label of the bar and looks for the decision signal of the centre.
 * advance() stands in for the display timer in most places, so few tests wait for real time.
 * Mostly no translation is active, so expected labels are text IDs.
 */
#include "app/widgets/userinfocenter.h"

#include "app/widgets/dialogstylesheet.h"
#include "app/widgets/footertooltipfilter.h"
#include "app/widgets/richtooltip.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// Turns the letter before the colon into a severity. A character outside Latin-1 becomes 0 in
// toLatin1() and ends in the default branch, like an unknown letter.
UserInfoSeverity severityFromCode(QChar code)
{
    switch (code.toLatin1()) {
    case 'E':
        return UserInfoSeverity::Error;
    case 'W':
        return UserInfoSeverity::Warning;
    case 'S':
        return UserInfoSeverity::Success;
    default:
        return UserInfoSeverity::None;
    }
}

// Posts "E:a W:b S:c ..." as literal messages from "PLAYLIST".
void postAll(UserInfoCenter& centre, const QString& script)
{
    // Skipping empty parts guarantees that at(0) has a character to read, even with doubled spaces
    // in the script. The whole token becomes the text, prefix included, so "E:1" is posted as an
    // error reading "E:1" and two equal tokens are equal messages.
    for (const QString& token : script.split(' ', Qt::SkipEmptyParts))
        centre.post(severityFromCode(token.at(0)), "PLAYLIST", LocalizedText::fromLiteral(token), QString(), false);
}

// The texts shown from now on, advancing through the queue until the centre is idle.
QStringList drain(UserInfoCenter& centre)
{
    QStringList shown;
    // The cap of 1000 turns a centre that never becomes idle into a failed comparison instead of a
    // hanging test. The text has to be read before advance(), which replaces it with the next
    // message.
    for (int guard = 0; guard < 1000 && centre.severity() != UserInfoSeverity::None; ++guard) {
        shown << centre.text();
        centre.advance();
    }
    return shown;
}

// Finds the timer by type among the children of the centre, so it relies on the centre owning that
// timer in the object tree. The result is null if there is none.
QTimer* displayTimer(UserInfoCenter& centre)
{
    return centre.findChild<QTimer*>();
}

// Looks a label up by object name. A renamed or missing label gives null, and most callers
// dereference the result directly, so the object names in the bar are part of what these tests
// depend on.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

} // namespace

// Tests that need a centre build their own on the stack, so no current or queued message carries
// over to the next one. The UI scale and the text size are process-wide and need cleanup().
class TestUserInfoCenter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function and every data row, also after a failed one.
    // Without it the scale of 1.5 set by richTooltip or dialogStyleSheet would carry over into
    // later tests.
    void cleanup()
    {
        ::setUiScale(1.0);
        ::setTextSizeLevel(0);
    }

    void queueOrder_data()
    {
        QTest::addColumn<QString>("posts");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("successes in posting order") << "S:1 S:2 S:3" << QStringList{"S:1", "S:2", "S:3"};
        QTest::newRow("warning waits behind error") << "E:1 W:1" << QStringList{"E:1", "W:1"};
        // The success on screen is given up for good: it does not return to the queue when the
        // warning takes its place.
        QTest::newRow("higher replaces at once") << "S:1 W:1" << QStringList{"W:1"};
        // E:1 is current while the other four arrive. E:2 is queued ahead of the warnings and W:2
        // behind W:1 but ahead of S:1, so the queue ends as E:2, W:1, W:2, S:1.
        QTest::newRow("ordered by priority, fifo within")
            << "E:1 W:1 S:1 W:2 E:2" << QStringList{"E:1", "E:2", "W:1", "W:2", "S:1"};
        // Here the error outranks the current W:1, so it takes over at once and W:2 and S:1 leave
        // the queue too. In the row above nothing is dropped, because an error was already showing
        // when the others came.
        QTest::newRow("error drops queued lower ones") << "W:1 W:2 S:1 E:1" << QStringList{"E:1"};
        // The second E:1 equals the message on screen and the second W:1 equals one in the queue;
        // both places are searched for duplicates.
        QTest::newRow("duplicate dropped") << "E:1 E:1 W:1 W:1" << QStringList{"E:1", "W:1"};
        QTest::newRow("repeat after it ended shows again") << "S:1" << QStringList{"S:1"};
    }
    void queueOrder()
    {
        QFETCH(QString, posts);
        QFETCH(QStringList, shown);
        UserInfoCenter centre;
        postAll(centre, posts);
        QCOMPARE(drain(centre), shown);
        QCOMPARE(centre.queuedMessages().size(), 0);
        // After drain() the centre is idle, so the first token, such as "S:1", has to show again
        // although it was shown before. The duplicate check must not remember messages that have
        // ended.
        postAll(centre, posts.section(' ', 0, 0));
        QCOMPARE(centre.text(), posts.section(' ', 0, 0));
    }

    void identicalErrorsLogTwiceShowOnce()
    {
        // Logging comes before the duplicate check: both posts reach the log, but only the first
        // changes the display. The second is not queued either, so the same failure would not
        // appear again after five seconds.
        UserInfoCenter centre;
        QSignalSpy changes(&centre, &UserInfoCenter::messageChanged);
        plovis::test::LogCapture log;
        centre.showError("PLAYLIST", QStringLiteral("Playback failed."), "detail line");
        centre.showError("PLAYLIST", QStringLiteral("Playback failed."), "detail line");
        // The log line joins source, text and detail with single spaces after "NOTICE". Severity
        // appears only as the Qt message type: error maps to critical, warning to warning and
        // success to info.
        const auto records = log.matching("NOTICE PLAYLIST Playback failed. detail line");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.first().type, QtCriticalMsg);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(centre.queuedMessages().size(), 0);
        centre.showWarning("EDIT", QStringLiteral("w"));
        centre.showSuccess("EDIT", QStringLiteral("s"));
        QCOMPARE(log.matching("NOTICE EDIT w").first().type, QtWarningMsg);
        QCOMPARE(log.matching("NOTICE EDIT s").first().type, QtInfoMsg);
    }

    void eachMessageIsShownForTheDisplayTime()
    {
        UserInfoCenter centre;
        QTimer* timer = displayTimer(centre);
        QVERIFY(timer);
        QVERIFY(timer->isSingleShot());
        centre.showSuccess("PLAYLIST", QStringLiteral("first"));
        centre.showSuccess("PLAYLIST", QStringLiteral("second"));
        // Both messages have the same severity, so the second waits for the first. advance()
        // replaces five seconds of waiting, and the timer must be running again with the full
        // interval for the second message.
        for (const char* expected : {"first", "second"}) {
            QCOMPARE(centre.text(), QString::fromLatin1(expected));
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), UserInfoCenter::kDisplayTimeMs);
            // Pins the number itself. The comparison above would follow the constant to any new
            // value, this one fails when the constant changes.
            QCOMPARE(UserInfoCenter::kDisplayTimeMs, 5000);
            centre.advance();
        }
        QCOMPARE(centre.severity(), UserInfoSeverity::None);
    }

    void sourceOfSpacesBecomesSystem()
    {
        // The centre replaces a blank source for display only; the log keeps what was given. That
        // is why the expected log line has five spaces: one separator, the three of the source and
        // another separator. The space at the end separates the empty detail.
        UserInfoCenter centre;
        plovis::test::LogCapture log;
        centre.showWarning("   ", QStringLiteral("No device."));
        QCOMPARE(centre.source(), QStringLiteral("SYSTEM"));
        QVERIFY(log.contains("NOTICE     No device. "));
        // The bar is created after the message was posted, so it has to take the current message
        // from the centre on construction and cannot rely on messageChanged alone.
        UserInfoBar bar(&centre);
        QCOMPARE(child<QLabel>(&bar, "userInfoSourceLabel")->text(), QStringLiteral("info.source.system"));
    }

    void emptyTextIsLoggedButNotShown()
    {
        // Text made of spaces and line feeds counts as empty. The call still leaves a trace in the
        // log, but the centre stays idle and emits nothing.
        UserInfoCenter centre;
        QSignalSpy changes(&centre, &UserInfoCenter::messageChanged);
        plovis::test::LogCapture log;
        centre.showError("EDIT", QStringLiteral("  \n "));
        QVERIFY(log.contains("NOTICE EDIT"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(centre.severity(), UserInfoSeverity::None);
    }

    void errorWaitsBehindTheQuestionAndYesShowsIt()
    {
        // A question holds the display until it is answered. Its severity is only Warning, yet the
        // Error posted meanwhile must wait, so the usual rule that a higher severity replaces a
        // lower one is suspended here.
        UserInfoCenter centre;
        UserInfoBar bar(&centre);
        QSignalSpy decisions(&centre, &UserInfoCenter::pflSameDeviceDecision);
        centre.askPflSameDevice();
        QVERIFY(centre.isQuestion());
        QCOMPARE(centre.severity(), UserInfoSeverity::Warning);
        QCOMPARE(centre.source(), QStringLiteral("EDIT"));
        // No timer runs for a question; otherwise it would disappear after the display time
        // without an answer.
        QVERIFY(!displayTimer(centre)->isActive());
        centre.showError("PROGRAM", QStringLiteral("Playback failed."));
        // A flash normally takes over at once but must not displace the question. After the answer
        // the queued error comes up, not the "12".
        centre.flash(UserInfoSeverity::Success, "NUMPAD", LocalizedText::fromLiteral("12"), 1000);
        QVERIFY(centre.isQuestion());
        auto* message = child<QLabel>(&bar, "userInfoMessageLabel");
        QVERIFY(message->text().contains("href=\"pfl-yes\""));
        // Emitting the signal of the label stands in for a click on the link. The href is the
        // contract between the label text and the handler in the bar.
        emit message->linkActivated("pfl-yes");
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first().first().toBool(), true);
        QCOMPARE(centre.text(), QStringLiteral("Playback failed."));
        QCOMPARE(centre.severity(), UserInfoSeverity::Error);
        emit message->linkActivated("pfl-no"); // no question any more: nothing
        QCOMPARE(decisions.size(), 1);
    }

    void audioSettingsOnTheQuestionAnswersNoFirst()
    {
        UserInfoCenter centre;
        UserInfoBar bar(&centre);
        QStringList order;
        // Both lambdas append to one list, which shows the order across two signals; two separate
        // spies would only show the counts. arg() writes false as 0, hence "decision 0".
        connect(&centre, &UserInfoCenter::pflSameDeviceDecision, this,
                [&order](bool accepted) { order << QStringLiteral("decision %1").arg(accepted); });
        connect(&centre, &UserInfoCenter::audioSettingsRequested, this, [&order] { order << "settings"; });
        centre.askPflSameDevice();
        emit child<QLabel>(&bar, "userInfoMessageLabel")->linkActivated("audio-settings");
        QCOMPARE(order, (QStringList{"decision 0", "settings"}));
        // Without an offering message the link does nothing.
        centre.showError("EDIT", QStringLiteral("plain"));
        emit child<QLabel>(&bar, "userInfoMessageLabel")->linkActivated("audio-settings");
        // An address the bar does not know is ignored like a link that the current message does
        // not offer, so the list keeps its two entries.
        emit child<QLabel>(&bar, "userInfoMessageLabel")->linkActivated("https://example.invalid");
        QCOMPARE(order.size(), 2);
    }

    void dismissQuestionDropsItSilently()
    {
        // Dropping a question differs from answering no: no decision is emitted, and the queue
        // moves on to the waiting success. On an ordinary message the call must change nothing, or
        // it would remove an unrelated notice.
        UserInfoCenter centre;
        QSignalSpy decisions(&centre, &UserInfoCenter::pflSameDeviceDecision);
        centre.askPflSameDevice();
        centre.showSuccess("EDIT", QStringLiteral("queued"));
        centre.dismissQuestion();
        QCOMPARE(decisions.size(), 0);
        QCOMPARE(centre.text(), QStringLiteral("queued"));
        centre.dismissQuestion(); // not a question: nothing
        QCOMPARE(centre.text(), QStringLiteral("queued"));
    }

    void flashPutsTheOtherSourceBack()
    {
        // A flash overrides a higher severity for a while: this success covers a warning, which a
        // posted success could not do. The covered message waits in the queue and returns when the
        // flash ends, by clearSource() or by its timer.
        UserInfoCenter centre;
        centre.showWarning("PLAYLIST", QStringLiteral("list"));
        // One minute is long enough that the timer cannot end the flash in the middle of the test.
        centre.flash(UserInfoSeverity::Success, "NUMPAD", LocalizedText::fromLiteral("1"), 60000);
        QCOMPARE(centre.text(), QStringLiteral("1"));
        QCOMPARE(displayTimer(centre)->interval(), 60000);
        centre.flash(UserInfoSeverity::Success, "NUMPAD", LocalizedText::fromLiteral("12"), 60000);
        QCOMPARE(centre.text(), QStringLiteral("12"));
        // The second flash from the same source replaced the first instead of queuing it. The one
        // queued entry is therefore "list", and an old "1" cannot return later.
        QCOMPARE(centre.queuedMessages().size(), 1);
        centre.clearSource("PLAYLIST"); // not the current source: nothing
        QCOMPARE(centre.text(), QStringLiteral("12"));
        centre.clearSource("NUMPAD");
        QCOMPARE(centre.text(), QStringLiteral("list"));
        QCOMPARE(centre.source(), QStringLiteral("PLAYLIST"));

        // A short flash returns by its own timer.
        centre.flash(UserInfoSeverity::Warning, "NUMPAD", LocalizedText::fromLiteral("3"), 0);
        // A duration of 0 is raised to 1 ms. The flash ends only when the event loop delivers the
        // timeout, so the next check has to poll.
        QCOMPARE(displayTimer(centre)->interval(), 1);
        QTRY_COMPARE(centre.text(), QStringLiteral("list"));
    }

    void refreshEmitsTheCurrentMessageAgain()
    {
        UserInfoCenter centre;
        centre.showError("SYNC", LocalizedText("sync.peer_lost").arg(QStringLiteral("timeout")), "Sync peer lost (x).");
        // Created after showError(), so the count covers refresh() alone.
        QSignalSpy changes(&centre, &UserInfoCenter::messageChanged);
        const QTimer* timer = displayTimer(centre);
        const int remaining = timer->remainingTime();
        centre.refresh();
        // The signal carries severity, source, text and detail in this order; the indexes 0 to 3
        // below depend on it.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).value<UserInfoSeverity>(), UserInfoSeverity::Error);
        QCOMPARE(changes.first().at(1).toString(), QStringLiteral("SYNC"));
        QCOMPARE(changes.first().at(2).toString(), centre.text());
        QCOMPARE(changes.first().at(3).toString(), QStringLiteral("Sync peer lost (x)."));
        QVERIFY(timer->isActive());
        // refresh() must not restart the timer, or repeated refreshes would keep a message on
        // screen forever. Equality is allowed because both readings can fall into the same
        // millisecond.
        QVERIFY(timer->remainingTime() <= remaining);
    }

    void queueIsBoundedDroppingTheOldestOfTheLowest()
    {
        UserInfoCenter centre;
        centre.showError("SYSTEM", QStringLiteral("current"));
        for (int i = 0; i < 10; ++i)
            centre.showWarning("PLAYLIST", QStringLiteral("warning %1").arg(i));
        // Capturing starts after the warnings, so the count of drops below belongs to the 300
        // successes.
        plovis::test::LogCapture log;
        for (int i = 0; i < 300; ++i)
            centre.showSuccess("PLAYLIST", QStringLiteral("success %1").arg(i));
        const auto& queue = centre.queuedMessages();
        // The error on screen does not count towards the limit. Of 10 warnings and 300 successes
        // 54 are dropped, which leaves 256: the 10 warnings and the successes 54 to 299. Warnings
        // survive although they are older, because dropping starts with the lowest severity.
        QCOMPARE(queue.size(), UserInfoCenter::kMaxQueuedMessages);
        QCOMPARE(queue.at(0).text.literal(), QStringLiteral("warning 0"));
        QCOMPARE(queue.at(9).text.literal(), QStringLiteral("warning 9"));
        QCOMPARE(queue.at(10).text.literal(), QStringLiteral("success 54"));
        QCOMPARE(queue.last().text.literal(), QStringLiteral("success 299"));
        QCOMPARE(log.matching("NOTICE queue full, dropped").size(), 54);
        QVERIFY(log.contains("NOTICE queue full, dropped PLAYLIST success 0"));
    }

    void outsideTextIsNeverInterpreted_data()
    {
        // The two flags decide where the audio settings link goes. Only the standard layout with
        // an offer puts it into the message label, which then needs rich text; the compact layout
        // uses a separate action label and keeps the message plain.
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("offersAudio");
        QTest::newRow("standard") << false << false;
        QTest::newRow("standard with link") << false << true;
        QTest::newRow("compact") << true << false;
        QTest::newRow("compact with link") << true << true;
    }
    void outsideTextIsNeverInterpreted()
    {
        QFETCH(bool, compact);
        QFETCH(bool, offersAudio);
        UserInfoCenter centre;
        UserInfoBar bar(&centre);
        bar.setCompact(compact);
        // The file name contains markup and a link with the same href that the bar uses itself. If
        // it were not escaped, outside text could add a working link to the message.
        const QString fileName = QStringLiteral("<b>clip</b> & <a href=\"audio-settings\">x</a>.mp4");
        const QString detail = QStringLiteral("<img src=\"x\"> failed\nsecond & line");
        centre.post(UserInfoSeverity::Error, QStringLiteral("<i>DEV</i>"), LocalizedText::fromLiteral(fileName),
                    detail, offersAudio);
        auto* message = child<QLabel>(&bar, "userInfoMessageLabel");
        auto* source = child<QLabel>(&bar, "userInfoSourceLabel");
        QCOMPARE(source->textFormat(), Qt::PlainText);
        QCOMPARE(source->text(), QStringLiteral("<i>DEV</i>"));
        // The format of the label has to match the layout: plain text may carry the raw name,
        // while rich text needs it escaped.
        if (message->textFormat() == Qt::PlainText) {
            QVERIFY(!(offersAudio && !compact));
            QCOMPARE(message->text(), fileName);
        } else {
            QVERIFY(offersAudio && !compact);
            QCOMPARE(message->textFormat(), Qt::RichText);
            QVERIFY(message->text().startsWith(fileName.toHtmlEscaped()));
            // Only the link of the bar itself matches. In the escaped file name the quotes have
            // become &quot;, so its href is not counted.
            QCOMPARE(message->text().count("href=\"audio-settings\""), 1);
        }
        const QString tooltip = bar.toolTip();
        QVERIFY(!tooltip.contains("<img"));
        // The tooltip is HTML, so markup in the detail is escaped and its line feed becomes a line
        // break tag. The accessible description below is plain text and keeps the detail as given.
        QVERIFY(tooltip.contains("&lt;img src=&quot;x&quot;&gt; failed<br>second &amp; line"));
        QVERIFY(!tooltip.contains("<b>clip"));
        QCOMPARE(bar.accessibleDescription(), detail);
        auto* action = child<QLabel>(&bar, "userInfoActionLabel");
        // isVisibleTo() tells whether the label would be visible if the bar were shown, so the
        // test needs no window on screen.
        QCOMPARE(action->isVisibleTo(&bar), compact && offersAudio);
    }

    void compactShowsOneLineAndTheFullTextInTheTooltip()
    {
        UserInfoCenter centre;
        UserInfoBar bar(&centre);
        centre.showWarning("PLAYLIST", QStringLiteral("first line\nsecond line"), "the detail");
        auto* message = child<QLabel>(&bar, "userInfoMessageLabel");
        QCOMPARE(message->text(), QStringLiteral("first line\nsecond line"));
        QCOMPARE(bar.toolTip(), QStringLiteral("<p>the detail</p>"));
        bar.setCompact(true);
        // Compact mode turns the line feed into a space for display only. The message itself is
        // untouched, which is why the tooltip has both lines and the standard layout gets them
        // back later.
        QCOMPARE(message->text(), QStringLiteral("first line second line"));
        // In the compact layout the tooltip adds severity and source, joined by two spaces, and
        // the full text. In the standard layout it held only the detail.
        QCOMPARE(bar.toolTip(), richTooltipHtml("info.severity.warning  info.source.playlist",
                                                {"first line\nsecond line"}, "the detail"));
        QCOMPARE(bar.height(), uiScaled(22));
        QVERIFY(!message->wordWrap());
        QVERIFY(plovis::FooterTooltipFilter::instance());
        QCOMPARE(bar.accessibleName(),
                 QStringLiteral("info.accessible.summary")); // no translation installed: the ID itself
        bar.setCompact(false);
        QCOMPARE(bar.minimumHeight(), uiScaled(34));
        QVERIFY(message->wordWrap());
        QCOMPARE(message->text(), QStringLiteral("first line\nsecond line"));
    }

    void questionLinksInBothLayouts()
    {
        UserInfoCenter centre;
        UserInfoBar bar(&centre);
        centre.askPflSameDevice();
        auto* message = child<QLabel>(&bar, "userInfoMessageLabel");
        // The links carry the text colour of the label inline, since rich text would otherwise
        // draw them in the link colour of the palette. The same string is expected in both labels,
        // so both must use the same colour.
        const QString colour = message->palette().color(QPalette::WindowText).name();
        const QString yes = QStringLiteral("<a href=\"pfl-yes\" style=\"color: %1; text-decoration: underline;\">Yes</a>").arg(colour);
        QVERIFY(message->text().contains(QStringLiteral(" &nbsp; ") + yes));
        QVERIFY(message->text().endsWith(
            QStringLiteral(" &nbsp; <a href=\"audio-settings\" style=\"color: %1; text-decoration: underline;\">"
                           "info.action.audio_settings</a>").arg(colour)));
        bar.setCompact(true);
        auto* action = child<QLabel>(&bar, "userInfoActionLabel");
        QVERIFY(action->isVisibleTo(&bar));
        // In compact mode the links move to the action label and are separated by " / " instead of
        // non-breaking spaces. The message label must then be free of links.
        QVERIFY(action->text().startsWith(yes + " / "));
        QVERIFY(!message->text().contains("href"));
        QSignalSpy decisions(&centre, &UserInfoCenter::pflSameDeviceDecision);
        emit action->linkActivated("pfl-no");
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.first().first().toBool(), false);
        // The answer ends the question, and with nothing left to click the action label has to
        // disappear.
        QVERIFY(!action->isVisibleTo(&bar));
    }

    void severityPropertyAndLabels_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("success") << 1 << "success" << "info.severity.success";
        QTest::newRow("warning") << 2 << "warning" << "info.severity.warning";
        QTest::newRow("error") << 3 << "error" << "info.severity.error";
        // 9 lies outside the named severities. The helpers must fall back to "none" and an empty
        // label for such a cast value.
        QTest::newRow("unknown") << 9 << "none" << "";
    }
    void severityPropertyAndLabels()
    {
        QFETCH(int, severity);
        QFETCH(QString, key);
        QFETCH(QString, label);
        const auto value = static_cast<UserInfoSeverity>(severity);
        QCOMPARE(userInfoSeverityStyleKey(value), key);
        QCOMPARE(userInfoSeverityText(value), label);
        UserInfoCenter centre;
        UserInfoBar bar(&centre);
        QCOMPARE(bar.property("severity").toString(), QStringLiteral("none"));
        // Calls the bar directly, past the centre, so that the value 9 reaches it unchanged.
        bar.showMessage(value, "EDIT", "text", QString());
        QCOMPARE(bar.property("severity").toString(), key);
        QCOMPARE(child<QLabel>(&bar, "userInfoSeverityLabel")->text(), label);
    }

    void barWithoutCentreAndAfterTheCentre()
    {
        // A bar may be built without a centre. Links and layout changes must then do nothing
        // harmful, and the message label stays hidden.
        UserInfoBar lonely(nullptr);
        QVERIFY(!child<QLabel>(&lonely, "userInfoMessageLabel")->isVisibleTo(&lonely));
        emit child<QLabel>(&lonely, "userInfoMessageLabel")->linkActivated("pfl-yes");
        lonely.setCompact(true);

        auto centre = std::make_unique<UserInfoCenter>();
        UserInfoBar bar(centre.get());
        centre->showError("EDIT", QStringLiteral("shown"));
        QCOMPARE(child<QLabel>(&bar, "userInfoMessageLabel")->text(), QStringLiteral("shown"));
        // Destroys the centre while the bar lives on, the reverse of what leaving the scope would
        // do. The bar must notice that its centre is gone before it handles a link or lays itself
        // out again.
        centre.reset();
        emit child<QLabel>(&bar, "userInfoMessageLabel")->linkActivated("audio-settings");
        bar.setCompact(true);
        bar.setCompact(false);
        QCOMPARE(bar.objectName(), QStringLiteral("userInfoBar"));
        QVERIFY(bar.testAttribute(Qt::WA_StyledBackground));
    }

    void sourceLabels_data()
    {
        // Four exact names have a text ID; anything else is returned unchanged. The match is
        // case-sensitive, so "edit" stays "edit" while "EDIT" becomes "info.source.edit".
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("label");
        QTest::newRow("system") << "SYSTEM" << "info.source.system";
        QTest::newRow("playlist") << "PLAYLIST" << "info.source.playlist";
        QTest::newRow("program") << "PROGRAM" << "info.source.program";
        QTest::newRow("edit") << "EDIT" << "info.source.edit";
        QTest::newRow("other as given") << "MACRO" << "MACRO";
        QTest::newRow("case kept") << "edit" << "edit";
    }
    void sourceLabels()
    {
        QFETCH(QString, source);
        QFETCH(QString, label);
        QCOMPARE(userInfoSourceText(source), label);
    }

    void richTooltip_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        const QString head = "<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>";
        const QString tail = "</td></tr></table>";
        // The empty line in the list produces no block at all. The line "%1" must come out as
        // typed, so outside text may not pass through a later arg(); the expected string calls
        // arg() on the head alone for the same reason.
        QTest::newRow("ampersand, line feed, empty line")
            << 1.0 << "A & B" << QStringList{"one\ntwo", "", "%1"} << "dim"
            << head.arg(400) + "<div style=\"font-weight:700; color:#E3E2E8;\">A &amp; B</div>"
                   + "<div style=\"color:#E3E2E8; margin-top:2px;\">one<br>two</div>"
                   + "<div style=\"color:#E3E2E8; margin-top:2px;\">%1</div>"
                   + "<div style=\"color:#9EA3AD; margin-top:6px;\">dim</div>" + tail;
        // An empty title still gives its block, whereas an empty description gives none. The width
        // follows the UI scale: 400 × 1.5 = 600.
        QTest::newRow("empty title, no description at 1.5")
            << 1.5 << "" << QStringList{} << ""
            << head.arg(600) + "<div style=\"font-weight:700; color:#E3E2E8;\"></div>" + tail;
    }
    void richTooltip()
    {
        QFETCH(double, scale);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        ::setUiScale(scale);
        QCOMPARE(richTooltipHtml(title, lines, description), expected);
    }

    void dialogStyleSheet()
    {
        // A null dialog has to be accepted.
        applyDialogStyleSheet(nullptr);
        ::setUiScale(1.5);
        // The scale is set first because the sheet holds finished pixel values. At 1.5 a size of
        // 16 becomes 24px, 22 becomes 33px and 380 becomes 570px.
        QMessageBox box;
        applyDialogStyleSheet(&box);
        const QString sheet = box.styleSheet();
        QVERIFY(sheet.startsWith("QLabel, QCheckBox, QLineEdit, QListWidget { font-size: 24px; }"));
        QVERIFY(sheet.contains("QLabel[largeDialogHeading=\"true\"] { font-size: 33px; font-weight: bold; }"));
        QVERIFY(sheet.contains("QLabel[largeDialogNote=\"true\"] { font-size: 21px; }"));
        QVERIFY(sheet.contains("QLabel#qt_msgbox_label { min-width: 570px; }"));
        QVERIFY(sheet.contains("QLineEdit { min-height: 48px; }"));
        QVERIFY(sheet.endsWith(
            "QPushButton { font-size: 24px; min-width: 180px; min-height: 66px; padding: 0px 27px 2px 27px; }"));
    }

    void footerTooltipFilter()
    {
        // One filter serves all widgets: the second installation must reuse the first instance. It
        // belongs to the application, so it does not go away with the widget that caused its
        // creation.
        QWidget first;
        QWidget second;
        installFooterTooltipFilter(&first);
        plovis::FooterTooltipFilter* filter = plovis::FooterTooltipFilter::instance();
        QVERIFY(filter);
        QCOMPARE(filter->parent(), QCoreApplication::instance());
        installFooterTooltipFilter(&second);
        QCOMPARE(plovis::FooterTooltipFilter::instance(), filter);

        first.setToolTip("footer tip");
        // Away from the cursor, so no real Enter event shows the tip again once it is hidden.
        QCursor::setPos(QPoint(0, 0));
        first.setGeometry(400, 300, 120, 40);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QEvent tooltip(QEvent::ToolTip);
        // Calls the filter directly instead of sending the event, because its return value
        // matters: true keeps the event from the widget.
        QVERIFY(filter->eventFilter(&first, &tooltip)); // consumed: Qt's delayed tip never shows
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("footer tip"));
        QEvent leave(QEvent::Leave);
        // A leave event hides the tip but is passed on, so the widget can still update its own
        // hover state.
        QVERIFY(!filter->eventFilter(&first, &leave));
        QTRY_VERIFY(!QToolTip::isVisible());

        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QVERIFY(!filter->eventFilter(&second, &enter)); // empty tooltip: nothing shown
        QVERIFY(!QToolTip::isVisible());
        QObject notAWidget;
        // The filter also has to let go of objects that are no widgets, even for a tooltip event,
        // rather than treat them as widgets.
        QVERIFY(!filter->eventFilter(&notAWidget, &tooltip));
    }
};

PLOVIS_TEST_MAIN(TestUserInfoCenter)
#include "tst_userinfocenter.moc"
