// The sync footer, banner and take-back question offscreen, over a coordinator put into its
// states through the messages a peer would send: what is shown and hidden, the button rule, the
// question answered both ways, "Keep secondary" holding back the automatic question until the
// program is re-activated or enters Recovering again, and the demoted primary asked only from
// the button.

#include "sync/widgets/syncfooterpresenter.h"

#include "../coordinatorrig.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTranslator>
#include <QtTest>

using namespace plovis::sync;
using plovis::sync::test::CoordinatorRig;

namespace {

QMessageBox* openQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == QLatin1String("syncTakeBackDialog") && box->isVisible())
            return box;
    }
    return nullptr;
}

// Answers every take-back question that opens, with the button of the given text, and keeps
// what it saw. An empty answer leaves the question open; a question still open after
// rescueAfterMs is answered "Keep secondary" (noted in rescued), so that a question that
// blocks the test's own steps cannot hang it.
struct QuestionAnswerer
{
    explicit QuestionAnswerer(QString buttonText, int rescueAfterMs = 20000)
        : answer(std::move(buttonText))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, rescueAfterMs] {
            if (QMessageBox* box = openQuestion(); box && answer.isEmpty()) {
                if (box != seen) {
                    seen = box;
                    informative << box->informativeText();
                    modal << box->isModal();
                    openedAt.start();
                }
                if (openedAt.isValid() && openedAt.elapsed() > rescueAfterMs) {
                    rescued = true;
                    box->buttons().last()->click();
                }
                return;
            }
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || box->objectName() != QLatin1String("syncTakeBackDialog") || !box->isVisible())
                    continue;
                informative << box->informativeText();
                modal << box->isModal();
                for (QAbstractButton* button : box->buttons()) {
                    buttons << button->text();
                    if (button == box->defaultButton())
                        defaultButton = button->text();
                }
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == answer) {
                        button->click();
                        return;
                    }
                }
            }
        });
        timer.start();
    }
    int count() const { return int(informative.size()); }

    QString answer;
    QTimer timer;
    QPointer<QMessageBox> seen;
    QElapsedTimer openedAt;
    bool rescued = false;
    QStringList informative;
    QList<bool> modal;
    QStringList buttons;
    QString defaultButton;
};

struct FooterRig
{
    FooterRig()
    {
        SyncFooterPresenter::Source source;
        source.state = [this] {
            SyncDisplayState state = syncDisplayState(coordinator.c(), enabled, coordinator.c().role());
            state.canTakeBack = enabled && coordinator.c().canTakeBack();
            state.peerSeen = peerSeen;
            state.linkConnected = coordinator.link.connected;
            return state;
        };
        source.requestTakeBack = [this] { coordinator.c().requestTakeBack(); };
        source.applicationState = [this] { return applicationState; };
        source.clock = [] { return qint64(0); };
        presenter = std::make_unique<SyncFooterPresenter>(std::move(source));
        QObject::connect(coordinator.coordinator.get(), &SyncCoordinator::modeChanged, presenter.get(),
                         &SyncFooterPresenter::modeChanged);
        QObject::connect(coordinator.coordinator.get(), &SyncCoordinator::statusChanged, presenter.get(),
                         &SyncFooterPresenter::applySyncBanner);
        footerLabel = presenter->createFooterLabel(&footer);
        banner = presenter->createSyncBanner(&footer);
        messageLabel = presenter->createFooterMessageLabel(&footer);
        bannerLabel = banner->findChild<QLabel*>(QStringLiteral("syncBannerLabel"));
        button = banner->findChild<QPushButton*>(QStringLiteral("syncTakeBackButton"));
        footer.show();
    }

    bool buttonShown() const { return button && !button->isHidden(); }
    bool bannerShown() const { return !banner->isHidden(); }

    CoordinatorRig coordinator;
    bool enabled = true;
    bool peerSeen = false;
    Qt::ApplicationState applicationState = Qt::ApplicationActive;
    QWidget footer;
    std::unique_ptr<SyncFooterPresenter> presenter;
    QLabel* footerLabel = nullptr;
    QWidget* banner = nullptr;
    QLabel* messageLabel = nullptr;
    QLabel* bannerLabel = nullptr;
    QPushButton* button = nullptr;
};

const QString kRecoveringText =
    QStringLiteral("Following the secondary. The primary takes over when the secondary goes OFF AIR.");
const QString kPendingText = QStringLiteral("Returning to the primary as soon as it is in step with the secondary…");

} // namespace

class TestSyncFooterPresenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void syncOffHidesEverything();
    void linkedFooterShowsLampsMessagesAndTooltip();
    void secondaryLostOnlyAfterThePeerWasSeen();
    void buttonRule_data();
    void buttonRule();
    void buttonAsksTheCoordinatorAtOnce();
    void questionAnswered_data();
    void questionAnswered();
    void keepSecondaryHoldsBackTheAutomaticQuestion();
    void inactiveProgramAsksWhenActiveAgain();
    void demotedPrimaryAskedOnlyFromTheButton();
    void staleQuestionClosesItself_data();
    void staleQuestionClosesItself();
    void openQuestionLeavesTheControllerKeys();

private:
    QTranslator english;
};

void TestSyncFooterPresenter::initTestCase()
{
    QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english);
}

void TestSyncFooterPresenter::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&english);
}

void TestSyncFooterPresenter::syncOffHidesEverything()
{
    FooterRig rig;
    rig.enabled = false;
    QVERIFY(rig.coordinator.enter(QStringLiteral("secondary-tookover")));
    rig.presenter->applySyncBanner();
    QVERIFY(rig.footerLabel->isHidden());
    QVERIFY(rig.messageLabel->isHidden());
    QVERIFY(!rig.bannerShown());
    QVERIFY(!rig.buttonShown());
    // Switched on: the lost primary shows.
    rig.enabled = true;
    rig.presenter->applySyncBanner();
    QVERIFY(!rig.footerLabel->isHidden());
    QVERIFY(rig.bannerShown());
    QCOMPARE(rig.bannerLabel->text(),
             QStringLiteral("PRIMARY LOST - this secondary is ON AIR on its own. Operate Orvane here."));
    QVERIFY(rig.banner->styleSheet().contains(QStringLiteral("background: #4a0e0e;")));
}

void TestSyncFooterPresenter::linkedFooterShowsLampsMessagesAndTooltip()
{
    FooterRig rig;
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-leading")));
    FollowerStatus status;
    status.valid = true;
    status.hasOffset = true;
    status.offsetMs = 34;
    status.media = 2;
    rig.coordinator.c().setFollowerStatus(status, false);
    QVERIFY(rig.footerLabel->text().startsWith(QStringLiteral("PRI <span style=\"color:#3ddc68\">")));
    QVERIFY(rig.footerLabel->text().endsWith(QStringLiteral("</span> +34ms")));
    QCOMPARE(rig.footerLabel->styleSheet(), QStringLiteral("#syncFooterLabel { color: #c8ccd2; }"));
    QCOMPARE(rig.messageLabel->text(), QStringLiteral("Media copying 2"));
    QVERIFY(!rig.messageLabel->isHidden());
    QVERIFY(rig.footerLabel->toolTip().contains(QStringLiteral("Redundancy (PRI / SEC)")));
    QVERIFY(rig.footerLabel->toolTip().contains(QStringLiteral("SYNC lead (Primary)")));
    // The width comes from the fixed sample, not from the text shown.
    const int width = rig.footerLabel->width();
    QCOMPARE(rig.footerLabel->minimumWidth(), rig.footerLabel->maximumWidth());
    status.hasOffset = false;
    status.media = 0;
    rig.coordinator.c().setFollowerStatus(status, false);
    QCOMPARE(rig.footerLabel->maximumWidth(), rig.footerLabel->minimumWidth());
    QCOMPARE(rig.footerLabel->width(), width);
    QVERIFY(rig.messageLabel->isHidden());
    QVERIFY(!rig.bannerShown());
}

void TestSyncFooterPresenter::secondaryLostOnlyAfterThePeerWasSeen()
{
    FooterRig rig;
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-standalone")));
    rig.coordinator.link.connected = false;
    rig.presenter->applySyncBanner();
    QVERIFY(!rig.bannerShown());
    rig.peerSeen = true;
    rig.presenter->applySyncBanner();
    QVERIFY(rig.bannerShown());
    QCOMPARE(rig.bannerLabel->text(), QStringLiteral("SECONDARY LOST - redundancy is not available."));
    QVERIFY(rig.banner->toolTip().contains(QStringLiteral("SECONDARY LOST")));
}

void TestSyncFooterPresenter::buttonRule_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<bool>("ownOutputStalled");
    QTest::addColumn<bool>("button");
    QTest::newRow("recovering") << "primary-recovering" << true << false << true;
    QTest::newRow("recovering, link down") << "primary-recovering" << false << false << false;
    QTest::newRow("recovering, own output stalled") << "primary-recovering" << true << true << false;
    QTest::newRow("demoted") << "primary-recovering-demoted" << true << false << true;
    QTest::newRow("leading") << "primary-leading" << true << false << false;
    QTest::newRow("secondary leading") << "secondary-leading" << true << false << false;
}

void TestSyncFooterPresenter::buttonRule()
{
    QFETCH(QString, setup);
    QFETCH(bool, linkUp);
    QFETCH(bool, ownOutputStalled);
    QFETCH(bool, button);
    FooterRig rig;
    rig.applicationState = Qt::ApplicationInactive;  // no automatic question here
    QVERIFY(rig.coordinator.enter(setup));
    rig.coordinator.link.connected = linkUp;
    rig.coordinator.host.state.stall = ownOutputStalled;
    rig.presenter->applySyncBanner();
    QCOMPARE(rig.buttonShown(), button);
    QCOMPARE(rig.button->text(), QStringLiteral("Return to primary"));
}

void TestSyncFooterPresenter::buttonAsksTheCoordinatorAtOnce()
{
    FooterRig rig;
    rig.applicationState = Qt::ApplicationInactive;
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering")));
    rig.presenter->applySyncBanner();
    QCOMPARE(rig.bannerLabel->text(), kRecoveringText);
    QVERIFY(rig.buttonShown());
    QuestionAnswerer answerer(QStringLiteral("Keep secondary"));
    rig.button->click();
    QCOMPARE(answerer.count(), 0);
    QVERIFY(rig.coordinator.c().isTakeBackRequested());
    QCOMPARE(rig.bannerLabel->text(), kPendingText);
    QVERIFY(!rig.buttonShown());
}

void TestSyncFooterPresenter::questionAnswered_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("requested");
    QTest::newRow("return to primary") << "Return to primary" << "SYNC take-back offer: return to primary" << true;
    QTest::newRow("keep secondary") << "Keep secondary" << "SYNC take-back offer: keep secondary" << false;
}

void TestSyncFooterPresenter::questionAnswered()
{
    QFETCH(QString, answer);
    QFETCH(QString, logLine);
    QFETCH(bool, requested);
    FooterRig rig;
    plovis::test::LogCapture log;
    QuestionAnswerer answerer(answer);
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering")));
    // Asked from a zero-delay call once the mode is Recovering.
    QTRY_COMPARE(answerer.count(), 1);
    QTRY_VERIFY(log.contains(logLine));
    QVERIFY(!rig.presenter->isTakeBackDialogOpen());
    QCOMPARE(answerer.modal, QList<bool>{false});
    QCOMPARE(answerer.buttons, (QStringList{"Return to primary", "Keep secondary"}));
    QCOMPARE(answerer.defaultButton, QStringLiteral("Keep secondary"));
    QVERIFY(answerer.informative.first().startsWith(QStringLiteral("Return to primary: the primary leads again")));
    QCOMPARE(rig.coordinator.c().isTakeBackRequested(), requested);
    QCOMPARE(rig.bannerLabel->text(), requested ? kPendingText : kRecoveringText);
    QCOMPARE(rig.buttonShown(), !requested);
}

void TestSyncFooterPresenter::keepSecondaryHoldsBackTheAutomaticQuestion()
{
    FooterRig rig;
    QuestionAnswerer answerer(QStringLiteral("Keep secondary"));
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering")));
    QTRY_COMPARE(answerer.count(), 1);
    QTRY_VERIFY(!rig.presenter->isTakeBackDialogOpen());
    // Not asked again automatically...
    rig.presenter->offerTakeBack(false);
    QCOMPARE(answerer.count(), 1);
    // ...but a forced offer (the button of a demoted machine) still asks.
    rig.presenter->offerTakeBack(true);
    QTRY_COMPARE(answerer.count(), 2);
    QTRY_VERIFY(!rig.presenter->isTakeBackDialogOpen());
    // Leaving the program and coming back asks again.
    rig.presenter->applicationStateChanged(Qt::ApplicationInactive);
    rig.presenter->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(answerer.count(), 3);
    QTRY_VERIFY(!rig.presenter->isTakeBackDialogOpen());
    // Active again without having been inactive: nothing.
    rig.presenter->applicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    QCOMPARE(answerer.count(), 3);
    // Entering Recovering again asks again.
    rig.presenter->modeChanged(SyncCoordinator::Recovering);
    QTRY_COMPARE(answerer.count(), 4);
    QTRY_VERIFY(!rig.presenter->isTakeBackDialogOpen());
    QVERIFY(!rig.coordinator.c().isTakeBackRequested());
}

void TestSyncFooterPresenter::inactiveProgramAsksWhenActiveAgain()
{
    FooterRig rig;
    rig.applicationState = Qt::ApplicationInactive;
    QuestionAnswerer answerer(QStringLiteral("Return to primary"));
    // Not active since the start: no state change was heard before Recovering.
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering")));
    QCoreApplication::processEvents();
    QCOMPARE(answerer.count(), 0);
    rig.applicationState = Qt::ApplicationActive;
    rig.presenter->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(answerer.count(), 1);
    QTRY_VERIFY(rig.coordinator.c().isTakeBackRequested());
}

void TestSyncFooterPresenter::demotedPrimaryAskedOnlyFromTheButton()
{
    FooterRig rig;
    plovis::test::LogCapture log;
    QuestionAnswerer answerer(QStringLiteral("Return to primary"));
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering-demoted")));
    QCoreApplication::processEvents();
    QCOMPARE(answerer.count(), 0);
    rig.presenter->applicationStateChanged(Qt::ApplicationInactive);
    rig.presenter->applicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    QCOMPARE(answerer.count(), 0);
    QVERIFY(rig.bannerShown());
    QCOMPARE(rig.bannerLabel->text(),
             QStringLiteral("The secondary took over because this PC's ON AIR output stopped. Restart Orvane on this PC, "
                            "then take back as usual."));
    QVERIFY(rig.banner->styleSheet().contains(QStringLiteral("background: #4a0e0e;")));
    QVERIFY(rig.buttonShown());
    rig.button->click();
    QTRY_COMPARE(answerer.count(), 1);
    QVERIFY(answerer.informative.first().startsWith(
        QStringLiteral("This PC's ON AIR output stopped earlier. Return only after restarting Orvane")));
    QTRY_VERIFY(log.contains(QStringLiteral("SYNC take-back offer: return to primary")));
    QVERIFY(rig.coordinator.c().isTakeBackRequested());
    QVERIFY(!rig.buttonShown());
}

// The question open on a recovering primary, then something makes it meaningless: it closes by
// itself as "Keep secondary" and asks nothing of the coordinator (or leaves what was asked).
void TestSyncFooterPresenter::staleQuestionClosesItself_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("requested");
    QTest::newRow("secondary lost") << "lost" << false;
    QTest::newRow("link down, no signal") << "link down" << false;
    QTest::newRow("own output stalled, no signal") << "stalled" << false;
    QTest::newRow("secondary handed over") << "handover" << false;
    QTest::newRow("take-back asked from the button") << "asked" << true;
}

void TestSyncFooterPresenter::staleQuestionClosesItself()
{
    QFETCH(QString, change);
    QFETCH(bool, requested);
    FooterRig rig;
    plovis::test::LogCapture log;
    QuestionAnswerer watcher{QString()};
    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering")));
    QTRY_VERIFY(rig.presenter->isTakeBackDialogOpen());
    QVERIFY(openQuestion());

    if (change == QLatin1String("lost")) {
        rig.coordinator.link.connected = false;
        rig.coordinator.c().handlePeerLost(QStringLiteral("no heartbeat for 500 ms"));
    } else if (change == QLatin1String("link down")) {
        rig.coordinator.link.connected = false;
    } else if (change == QLatin1String("stalled")) {
        rig.coordinator.host.state.stall = true;
    } else if (change == QLatin1String("handover")) {
        rig.coordinator.deliver(CoordinatorRig::message("handover"));
    } else {
        rig.coordinator.c().requestTakeBack();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.presenter->isTakeBackDialogOpen(), 10000);
    QTRY_VERIFY(!openQuestion());
    QVERIFY(!watcher.rescued);
    QVERIFY(log.contains(QStringLiteral("SYNC take-back question closed: it no longer applies")));
    QVERIFY(log.contains(QStringLiteral("SYNC take-back offer: keep secondary")));
    QVERIFY(!log.contains(QStringLiteral("SYNC take-back offer: return to primary")));
    QCOMPARE(rig.coordinator.c().isTakeBackRequested(), requested);
    if (change == QLatin1String("lost")) {
        rig.peerSeen = true;
        rig.presenter->applySyncBanner();
        QCOMPARE(rig.bannerLabel->text(), QStringLiteral("SECONDARY LOST - redundancy is not available."));
    }
}

// While the question is open the controller window keeps the keyboard: the question neither
// blocks nor takes it, the window's shortcut (OFF AIR on Esc in the program) fires, and the
// question stays open until answered with the pointer.
void TestSyncFooterPresenter::openQuestionLeavesTheControllerKeys()
{
    FooterRig rig;
    QuestionAnswerer watcher{QString()};
    int offAir = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &rig.footer);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&offAir] { ++offAir; });
    rig.footer.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.footer));

    QVERIFY(rig.coordinator.enter(QStringLiteral("primary-recovering")));
    QTRY_VERIFY(rig.presenter->isTakeBackDialogOpen());
    QMessageBox* box = openQuestion();
    QVERIFY(box);
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(box->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The two flags keep the keyboard with the controller window on a real desktop; the
    // offscreen platform activates every window it shows, so here the operator's click on the
    // controller window (which a modal question would refuse) gives it back.
    rig.footer.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &rig.footer);

    QTest::keyClick(&rig.footer, Qt::Key_Escape);
    QTest::keyClick(&rig.footer, Qt::Key_Escape);
    QCOMPARE(offAir, 2);
    QVERIFY(rig.presenter->isTakeBackDialogOpen());
    QVERIFY(!watcher.rescued);

    box->buttons().first()->click();  // "Return to primary"
    QTRY_VERIFY(!rig.presenter->isTakeBackDialogOpen());
    QVERIFY(rig.coordinator.c().isTakeBackRequested());
}

PLOVIS_TEST_MAIN(TestSyncFooterPresenter)
#include "tst_syncfooterpresenter.moc"
