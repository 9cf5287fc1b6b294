// The add-on start-up message and the runtime notice, with a scripted stand-in probe that
// answers "missing" or "ready", or never answers.

#include "app/widgets/addonruntimestartupwarning.h"

#include "addons/widgets/addonruntimestatuswidget.h"
#include "app/localizedtext.h"
#include "app/widgets/settingsstylesheet.h"
#include "support/logcapture.h"
#include "desktop/widgetsupport/taggingtranslator.h"
#include "support/testmain.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// Upper limit in milliseconds for waits that depend on a probe process. The QTRY macros go on as
// soon as their condition holds, so a high value costs time only when a test fails.
constexpr int kSettleMs = 10000;
const QByteArray kMissing = R"(output
{"detail":"libndi.so.6 not found","status":"missing"})";
const QByteArray kReady = R"(output
{"detail":"","status":"ready"})";

using Warning = plovis::AddonRuntimeStartupWarning;

// Goes through the pairs of group box and status widget. With no targets the loop does not run and
// the answer is false.
bool anyChecking(const Warning& dialog)
{
    for (const auto& [group, status] : dialog.targetsChecked()) {
        if (status->currentState() == QLatin1String("checking"))
            return true;
    }
    return false;
}

} // namespace

// The notices are created with new and held in a QPointer because they can delete themselves: the
// pointer turns null at that moment, which the tests wait for. Where a notice stays open, the test
// deletes it.
class TestAddonStartupNotices : public QObject
{
    Q_OBJECT

private slots:
    void startupMessage_data();
    void startupMessage();
    void allAddonsMissing();
    void readyRuntimeStaysUnseen();
    void missingRuntimeShownAfterCheck();
    void waitsForEveryCheck();
    void probeNotAnswering();
    void probeProgramMissing();
    void retryThatSucceedsDeletesTheNotice();
    void closeDeletes();
    void retranslatesOnLanguageChange();
    void settingsRoles_data();
    void settingsRoles();

private:
    // The counter gives each add-on its own file name, addon-1.so, addon-2.so and so on, also
    // across tests, since all share one temporary folder. The script is on disk once `file` is
    // destroyed at the return, before a probe can read it.
    QString writeAddon(const QByteArray& script)
    {
        const QString path = temp_.filePath(QStringLiteral("addon-%1.so").arg(++files_));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(script);
        return path;
    }
    // Fills the id, the display name, which becomes the group title, and the path of a freshly
    // written add-on file.
    plovis::AddonRuntimeTarget target(const QString& name, const QByteArray& script)
    {
        return {QStringLiteral("orvane-network-video-addon"), name, writeAddon(script)};
    }

    QTemporaryDir temp_;
    int files_ = 0;
    const QString probe_ = QStringLiteral(ORVANE_FAKE_RUNTIME_PROBE);
    // Parent of the notices. It would delete a notice that is still alive, but only at the end of
    // the run.
    QWidget window_;
};

void TestAddonStartupNotices::startupMessage_data()
{
    // The icon travels as an int, a type QtTest can store without a metatype declaration for the
    // enum; the test casts it back.
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("resuming") << int(QMessageBox::Information) << qtTrId("settings.addons.startup_resuming");
    // The argument contains tags on purpose: the box must show "<b>bad</b>" as typed, which goes
    // with the PlainText check in the test.
    QTest::newRow("failed") << int(QMessageBox::Warning)
                            << LocalizedText("settings.addons.restart_failed").arg(QStringLiteral("<b>bad</b>")).text();
}

void TestAddonStartupNotices::startupMessage()
{
    QFETCH(int, icon);
    QFETCH(QString, text);

    bool seen = false;
    bool returnedEarly = false;
    bool done = false;
    // showAddonStartupMessage() does not return until its box is closed, so the checks have to run
    // from a timer inside the event loop of the box. The timer must be started before the call.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Skips ticks before the box is up, and later ticks while it is closing, so the checks run
        // once.
        if (!box || seen)
            return;
        seen = true;
        // `done` turns true after the call has returned. Finding it still false while the box is
        // open proves that the function blocks.
        returnedEarly = done;
        QCOMPARE(box->objectName(), QStringLiteral("addonStartupDialog"));
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->windowTitle(), qtTrId("settings.addons.title"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->parentWidget(), nullptr);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        QVERIFY(box->isModal());
        // The click is put off until this handler has returned, so the box is not closed in the
        // middle of it. Closing it lets the blocked call below return.
        QTimer::singleShot(0, box->button(QMessageBox::Ok), &QPushButton::click);
    });
    poll.start();
    // Must exist before the call, as the style sheet warning is logged while the box is being set
    // up.
    plovis::test::LogCapture log;
    showAddonStartupMessage(QMessageBox::Icon(icon), text);
    done = true;
    QVERIFY(seen);
    QVERIFY(!returnedEarly);
    // No settings style sheet is compiled into the tests: the box falls back to the default look.
    QVERIFY(log.contains(QStringLiteral("Cannot load settings stylesheet:")));
}

void TestAddonStartupNotices::allAddonsMissing()
{
    // One path names no file and the other is a folder, so neither counts as an add-on and no
    // target is checked.
    QPointer<Warning> dialog = new Warning(&window_,
                                           {{QStringLiteral("a"), QStringLiteral("NDI"), temp_.filePath(QStringLiteral("none.so"))},
                                            {QStringLiteral("b"), QStringLiteral("Other"), temp_.path()}},
                                           probe_);
    // The notice is still alive right after its constructor; it goes away later, through the event
    // loop that QTRY_VERIFY runs.
    QVERIFY(dialog->targetsChecked().isEmpty());
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
}

void TestAddonStartupNotices::readyRuntimeStaysUnseen()
{
    QPointer<Warning> dialog = new Warning(&window_, {target(QStringLiteral("NDI"), kReady)}, probe_);
    QCOMPARE(dialog->targetsChecked().size(), 1);
    bool everShown = false;
    // Assigning the callback replaces the one in place, so the lambda calls
    // updateAddonRuntimeWarning() itself to keep the notice reacting. It notes the visibility
    // first, at each state change, because the update may delete the notice.
    dialog->targetsChecked().first().second->onStateChanged = [&, d = dialog.data()] {
        everShown = everShown || d->isVisible();
        plovis::updateAddonRuntimeWarning(d);
    };
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kSettleMs);
    QVERIFY(!everShown);
}

void TestAddonStartupNotices::missingRuntimeShownAfterCheck()
{
    // The sleep step holds back the answer, which leaves time to look at the notice while its
    // check is still running.
    const plovis::AddonRuntimeTarget missing = target(QStringLiteral("NDI"), "sleep 300\n" + kMissing);
    QPointer<Warning> dialog = new Warning(&window_,
                                           {{QStringLiteral("x"), QStringLiteral("Gone"), temp_.filePath(QStringLiteral("gone.so"))},
                                            missing},
                                           probe_);
    QCOMPARE(dialog->objectName(), QStringLiteral("addonRuntimeStartupWarning"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog->isModal());
    // Two add-ons went in, but gone.so does not exist, so just the NDI one is checked.
    QCOMPARE(dialog->targetsChecked().size(), 1);
    QCOMPARE(dialog->targetsChecked().first().first->title(), QStringLiteral("NDI"));

    QTRY_VERIFY(dialog->targetsChecked().first().second->isProbeRunning());
    // Lets the event loop run for a while, so that a notice shown too early would be caught by the
    // next line.
    QTest::qWait(50);
    QVERIFY(!dialog->isVisible()); // not while checking

    // The null test must come first: a notice that deleted itself would otherwise be used through
    // a null pointer.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isNull() && dialog->isVisible(), kSettleMs);
    QCOMPARE(dialog->targetsChecked().first().second->currentState(), QStringLiteral("missing"));
    QVERIFY(dialog->targetsChecked().first().first->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->parentWidget(), &window_);
    // WA_DeleteOnClose acts on closing only, and QPointer owns nothing, so an open notice is
    // deleted by hand.
    delete dialog;
}

void TestAddonStartupNotices::waitsForEveryCheck()
{
    // The slow check answers only once the quick one has been seen, however loaded the machine.
    const QString answer = temp_.filePath(QStringLiteral("slow-may-answer"));
    // The "until" step makes the slow probe wait for the named file to exist. The order of the two
    // answers is thus fixed by the test and not by timing.
    QPointer<Warning> dialog = new Warning(&window_,
                                           {target(QStringLiteral("Slow"), "until " + answer.toUtf8() + "\n" + kReady),
                                            target(QStringLiteral("Quick"), kMissing)},
                                           probe_);
    // A copy of the list, whose pointers belong to the notice and end with it.
    const auto pairs = dialog->targetsChecked();
    QCOMPARE(pairs.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(pairs.at(1).second->currentState(), QStringLiteral("missing"), kSettleMs);
    // One answer is in and the other is pending: "missing" alone must not bring up the notice yet.
    QCOMPARE(pairs.at(0).second->currentState(), QStringLiteral("checking"));
    QTest::qWait(100);
    QVERIFY(!dialog->isVisible());
    QFile gate(answer);
    // Creating the file is the whole signal; it stays empty.
    QVERIFY(gate.open(QIODevice::WriteOnly));
    gate.close();

    QTRY_VERIFY_WITH_TIMEOUT(!anyChecking(*dialog), kSettleMs);
    QTRY_VERIFY(dialog->isVisible());
    // isHidden() looks at the group box itself, so it tells a group hidden on purpose from one
    // whose window is not shown.
    QVERIFY(pairs.at(0).first->isHidden()); // ready: nothing to do
    QVERIFY(!pairs.at(1).first->isHidden());
    delete dialog;
}

void TestAddonStartupNotices::probeNotAnswering()
{
    // The sleep is far longer than the test waits, so the "ready" behind it is not reached and
    // "timeout" must come from the status widget's own limit. That limit has to run out within
    // kSettleMs, 10000 ms, or the wait below fails.
    QPointer<Warning> dialog = new Warning(&window_, {target(QStringLiteral("NDI"), "sleep 60000\n" + kReady)}, probe_);
    plovis::AddonRuntimeStatusWidget* status = dialog->targetsChecked().first().second;
    QTRY_VERIFY(status->isProbeRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isNull() && dialog->isVisible(), kSettleMs);
    QCOMPARE(status->currentState(), QStringLiteral("timeout"));
    QVERIFY(dialog->targetsChecked().first().first->isVisible());
    delete dialog;
}

void TestAddonStartupNotices::probeProgramMissing()
{
    // The add-on would answer "ready", but nothing was written at the probe path, so the probe
    // cannot start. The notice must then appear, since a check that could not be made does not
    // count as ready.
    QPointer<Warning> dialog = new Warning(&window_, {target(QStringLiteral("NDI"), kReady)},
                                           temp_.filePath(QStringLiteral("no-probe")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isNull() && dialog->isVisible(), kSettleMs);
    QCOMPARE(dialog->targetsChecked().first().second->currentState(), QStringLiteral("check_unavailable"));
    delete dialog;
}

void TestAddonStartupNotices::retryThatSucceedsDeletesTheNotice()
{
    // Kept in a variable because the path is needed again to rewrite the same file.
    const plovis::AddonRuntimeTarget addon = target(QStringLiteral("NDI"), kMissing);
    QPointer<Warning> dialog = new Warning(&window_, {addon}, probe_);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isNull() && dialog->isVisible(), kSettleMs);

    // The operator installs the runtime and checks again.
    QFile file(addon.addonFile);
    // Truncate drops the old script, so the next probe run finds just the "ready" answer at the
    // same path.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kReady);
    // Writes the buffered script to disk before the click; the probe is another process and would
    // not see it otherwise.
    file.close();
    QPushButton* retry = dialog->findChild<QPushButton*>(QStringLiteral("addonRuntimeRetry"));
    QTest::mouseClick(retry, Qt::LeftButton);
    // With the one target ready there is nothing left to tell, so the notice deletes itself
    // instead of staying open empty.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kSettleMs);
}

void TestAddonStartupNotices::closeDeletes()
{
    QPointer<Warning> dialog = new Warning(&window_, {target(QStringLiteral("NDI"), kMissing)}, probe_);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isNull() && dialog->isVisible(), kSettleMs);
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("addonRuntimeClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), qtTrId("common.close"));
    QTest::mouseClick(close, Qt::LeftButton);
    // Deletion on close happens through the event loop, hence the wait. No delete is needed here,
    // as the pointer is already null.
    QTRY_VERIFY(dialog.isNull());
}

void TestAddonStartupNotices::retranslatesOnLanguageChange()
{
    QPointer<Warning> dialog = new Warning(&window_, {target(QStringLiteral("NDI"), kMissing)}, probe_);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isNull() && dialog->isVisible(), kSettleMs);
    // Without a name, findChild() returns the first label it meets. The role check on the next
    // line confirms that this is the description and not a label of the status widget.
    auto* description = dialog->findChild<QLabel*>();
    QCOMPARE(description->property("settingsRole").toString(), QStringLiteral("description"));
    QCOMPARE(description->textFormat(), Qt::PlainText);
    QCOMPARE(description->text(), qtTrId("addons.runtime.startup_description"));

    plovis::test::TaggingTranslator translator;
    // No retranslate function is called here, unlike for the About window: Qt sends a language
    // change event to the widgets, and the notice must react by itself. The event arrives later,
    // so the title is polled; the other texts are then compared directly.
    QCoreApplication::installTranslator(&translator);
    QTRY_COMPARE(dialog->windowTitle(), QStringLiteral("T[addons.runtime.startup_title] %1 %2"));
    QCOMPARE(description->text(), QStringLiteral("T[addons.runtime.startup_description] %1 %2"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("addonRuntimeClose"))->text(), QStringLiteral("T[common.close] %1 %2"));
    // The runtime name fills %1 and the unused %2 stays, so the argument must be put in again
    // after the language change.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("addonRuntimeMessage"))->text(),
             QStringLiteral("T[addons.runtime.missing] NDI Runtime 6 (x64) %2"));
    QCoreApplication::removeTranslator(&translator);
    // Removing the translator sends the event once more, and the real title must return.
    QTRY_COMPARE(dialog->windowTitle(), qtTrId("addons.runtime.startup_title"));
    delete dialog;
}

void TestAddonStartupNotices::settingsRoles_data()
{
    QTest::addColumn<QString>("role");
    // Tells whether the role must also switch on WA_StyledBackground, which lets a plain widget
    // paint the background from a style sheet. Pages and cards are surfaces and need it; a
    // description is text and does not.
    QTest::addColumn<bool>("styledBackground");
    QTest::newRow("page") << "page" << true;
    QTest::newRow("card") << "card" << true;
    QTest::newRow("description") << "description" << false;
}

void TestAddonStartupNotices::settingsRoles()
{
    QFETCH(QString, role);
    QFETCH(bool, styledBackground);
    QWidget widget;
    widget.setStyleSheet(QStringLiteral("QWidget[settingsRole=\"%1\"] { color: #BBBBBB; }").arg(role));
    // Applies the style sheet while the widget has no role yet, so the role is set on a widget
    // that is already styled.
    widget.ensurePolished();
    // The temporary Latin-1 bytes live until the end of this statement, so the pointer is good for
    // the call only.
    setSettingsRole(&widget, role.toLatin1().constData());
    QCOMPARE(widget.property("settingsRole").toString(), role);
    QCOMPARE(widget.testAttribute(Qt::WA_StyledBackground), styledBackground);
    setSettingsRole(nullptr, "card"); // ignored
}

PLOVIS_TEST_MAIN(TestAddonStartupNotices)
#include "tst_addonstartupnotices.moc"
