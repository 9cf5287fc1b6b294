// The controller's macro side: the status bar follows the runner (hidden while idle, shown while
// active or failed, the name as plain text, the stop button by language), failures become
// "MACRO" warnings, restores are refused while a macro runs, and the playout's answers reach the
// runner through the bindings' relays.
#include "controller/macrobindings.h"
#include "controller/macrocontrol.h"
#include "macros/macrorunner.h"
#include "playoutrig.h"

#include "app/uilanguagemanager.h"
#include "support/testmain.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using State = MacroRunner::State;

struct Rig : PlayoutRig
{
    Rig()
    {
        wire(&selection);
        bindings = std::make_unique<MacroBindings>(MacroBindings::Services{&operations, controller(), &model});
        bindings->bindActions();
        // Both clocks stand still, so the clock guard never sees a machine too busy to poll.
        MacroClockHooks clocks{[this] { return wall; }, [] { return qint64(1'000'000); }};
        control = std::make_unique<MacroControl>(
            MacroControl::Services{&window, &model, &operations, &info, {}, bindings.get(), &language, clocks}, &root);
        control->buildMacroStatusBar(new QVBoxLayout(&window));
        window.show();
        bar = window.findChild<QWidget*>(QStringLiteral("macroStatusBar"));
        label = bar ? bar->findChild<QLabel*>() : nullptr;
        stop = window.findChild<QPushButton*>(QStringLiteral("macroStopButton"));
    }

    MacroStep step(MacroStepType type, quint64 itemId = 0) const
    {
        MacroStep s;
        s.type = type;
        s.itemId = itemId;
        s.documentId = model.documentId();
        return s;
    }
    MacroDefinition macro(const QList<MacroStep>& steps, const QString& name) const
    {
        MacroDefinition m;
        m.name = name;
        m.steps = steps;
        return m;
    }
    MacroRunner* runner() const { return control->runner(); }

    QDateTime wall = QDateTime::currentDateTime();
    QWidget window;
    plovis::UiLanguageManager language{qApp};
    std::unique_ptr<MacroBindings> bindings;
    std::unique_ptr<MacroControl> control;
    QWidget* bar = nullptr;
    QLabel* label = nullptr;
    QPushButton* stop = nullptr;
};

const QString kRefusal = QStringLiteral("Stop the macro before importing or restoring a playlist.");

} // namespace

class TestMacroControl : public QObject
{
    Q_OBJECT

private slots:
    void barFollowsTheRunner();
    void failureShowsAndWarns();
    void stopButtonByLanguage();
    void playoutAnswersReachTheRunner();
    void refusedRequestShowsItsReason();
};

void TestMacroControl::barFollowsTheRunner()
{
    Rig rig;
    QVERIFY(rig.bar && rig.label && rig.stop);
    QVERIFY(rig.bar->isHidden());
    QVERIFY(!rig.control->refuseWhileMacroRuns());
    QCOMPARE(rig.control->runner()->parent(), &rig.root);

    QVERIFY(rig.runner()->start(rig.macro({[&] {
        MacroStep delay = rig.step(MacroStepType::Delay);
        delay.durationMs = 60000;
        return delay;
    }()}, QStringLiteral("<b>Show</b> & <i>tell</i>"))));
    QVERIFY(rig.bar->isVisible());
    QVERIFY(rig.stop->isEnabled());
    QCOMPARE(rig.stop->text(), QStringLiteral("Stop Macro"));
    // The first poll dispatches the delay: Waiting, with the time left.
    QTRY_COMPARE_WITH_TIMEOUT(rig.runner()->state(), State::Waiting, 10000);
    QCOMPARE(rig.label->textFormat(), Qt::PlainText);
    QVERIFY2(rig.label->text().startsWith(QStringLiteral("<b>Show</b> & <i>tell</i> \u2014 ")
                                          + QString::fromUtf8("待機中 / Waiting (#1)  ")),
             qPrintable(rig.label->text()));
    QVERIFY(rig.label->text().endsWith(QStringLiteral(" s")));

    // A restore while it runs is refused with the warning.
    QVERIFY(rig.control->refuseWhileMacroRuns());
    QCOMPARE(rig.info.currentMessage().source, QStringLiteral("MACRO"));
    QCOMPARE(rig.info.currentMessage().text.literal(), kRefusal);

    QTest::mouseClick(rig.stop, Qt::LeftButton);
    QCOMPARE(rig.runner()->state(), State::Stopped);
    QVERIFY(rig.bar->isHidden());
    QVERIFY(!rig.control->refuseWhileMacroRuns());
}

void TestMacroControl::failureShowsAndWarns()
{
    Rig rig;
    // A take of a clip that is not there: refused at start, Error with the issue.
    QVERIFY(!rig.runner()->start(rig.macro({rig.step(MacroStepType::Take, 999)}, QStringLiteral("Broken"))));
    QCOMPARE(rig.runner()->state(), State::Error);
    QVERIFY(rig.bar->isVisible());
    QVERIFY(!rig.stop->isEnabled());
    QCOMPARE(rig.info.currentMessage().source, QStringLiteral("MACRO"));
    QCOMPARE(rig.info.currentMessage().text.literal(), rig.runner()->stateText());
    QVERIFY(rig.runner()->stateText().contains(QStringLiteral("Missing target clip")));
    rig.runner()->stop();
    QVERIFY(rig.bar->isHidden());
}

void TestMacroControl::stopButtonByLanguage()
{
    Rig rig;
    QString error;
    if (!rig.language.setLanguage(plovis::UiLanguage::Japanese, &error))
        QSKIP(qPrintable(QStringLiteral("Japanese is not available here: ") + error));
    const auto english = qScopeGuard([&] { rig.language.setLanguage(plovis::UiLanguage::English); });
    rig.control->updateMacroStatusBar();
    QCOMPARE(rig.stop->text(), QString::fromUtf8("マクロ停止"));
    MacroStep delay = rig.step(MacroStepType::Delay);
    delay.durationMs = 60000;
    QVERIFY(rig.runner()->start(rig.macro({delay}, QStringLiteral("Show"))));
    QVERIFY(rig.control->refuseWhileMacroRuns());
    QCOMPARE(rig.info.currentMessage().text.literal(), QString::fromUtf8("プレイリストの読込・復元前にマクロを停止してください。"));
    rig.language.setLanguage(plovis::UiLanguage::English);
    rig.control->updateMacroStatusBar();
    QCOMPARE(rig.stop->text(), QStringLiteral("Stop Macro"));
}

void TestMacroControl::playoutAnswersReachTheRunner()
{
    Rig rig;
    // A cue step on the fake engine: its answer comes back through the relays and the macro ends.
    QVERIFY(rig.runner()->start(rig.macro({rig.step(MacroStepType::Cue, rig.ids[0])}, QStringLiteral("Cue"))));
    QTRY_COMPARE_WITH_TIMEOUT(rig.runner()->state(), State::Completed, 10000);
    QVERIFY(rig.bar->isHidden());
    // A reservation failure reported by the playout fails an active macro.
    MacroStep delay = rig.step(MacroStepType::Delay);
    delay.durationMs = 60000;
    QVERIFY(rig.runner()->start(rig.macro({delay}, QStringLiteral("Wait"))));
    emit rig.controller()->macroReservationFailed(QStringLiteral("The macro standby clip became unavailable."));
    QCOMPARE(rig.runner()->state(), State::Error);
    QVERIFY(rig.runner()->stateText().endsWith(QStringLiteral("The macro standby clip became unavailable.")));
}

// A request the playout refuses fails the macro with the playout's reason after the refusal, in
// the status bar and the "MACRO" warning, not with the bare refusal.
void TestMacroControl::refusedRequestShowsItsReason()
{
    Rig rig;
    QCOMPARE(rig.model.onAirItemId(), quint64(0));
    MacroStep play = rig.step(MacroStepType::Transport);
    play.operation = QStringLiteral("play");
    QVERIFY(rig.runner()->start(rig.macro({play}, QStringLiteral("Play"))));
    QTRY_COMPARE_WITH_TIMEOUT(rig.runner()->state(), State::Error, 10000);
    const QString expected = QString::fromUtf8("再生操作が拒否されました / Playout request rejected: ")
        + QStringLiteral("Macro transport requires a supported file ON AIR.");
    QVERIFY2(rig.runner()->stateText().endsWith(expected), qPrintable(rig.runner()->stateText()));
    QVERIFY2(rig.label->text().contains(expected), qPrintable(rig.label->text()));
    QVERIFY(rig.bar->isVisible());
    QCOMPARE(rig.info.currentMessage().source, QStringLiteral("MACRO"));
    QCOMPARE(rig.info.currentMessage().text.literal(), rig.runner()->stateText());
}

PLOVIS_TEST_MAIN(TestMacroControl)
#include "tst_macrocontrol.moc"
