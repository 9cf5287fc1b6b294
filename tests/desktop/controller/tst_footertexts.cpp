// The controller's footer as the composition root builds it (word clock, sync lamps, message
// area with the sync banner and messages, load indicators, gear), laid out at its smallest width,
// in English and Japanese: every text it shows is whole. The controller's window scaling shrinks
// the whole window's scale before it lets the footer go below that width.
#include "app/widgets/userinfocenter.h"
#include "controller/controllerlayout.h"
#include "controller/footerstatus.h"
#include "controller/systemloaddetail.h"
#include "sync/runtime/syncdisplay.h"
#include "sync/widgets/syncfooterpresenter.h"
#include "support/textfit.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

using namespace plovis::sync;

namespace {

// Texts of the visible plain-text labels and the buttons that do not fit their room.
QStringList cutTexts(QWidget* footer)
{
    // Three checks feed one list: label widths, button texts with their heights, and what the
    // footer paints. An empty list means that none of them found a cut text.
    QStringList cut;
    for (QLabel* label : footer->findChildren<QLabel*>()) {
        // Tool tips are windows of their own.
        if (label->window() != footer->window() || !label->isVisibleTo(footer) || label->text().isEmpty()
            || label->textFormat() == Qt::RichText)
            continue;
        // The text is measured as a single line, in the label's own font. A text 120 px wide is
        // reported in a room of 119 px and passes in one of 120 px.
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        const int room = label->contentsRect().width();
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\" needs %3, has %4").arg(label->objectName(), label->text()).arg(needed).arg(room);
    }
    for (QAbstractButton* button : footer->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(footer) && !button->text().isEmpty()) {
            const QString clipped = plovis::test::clippedButtonText(button);
            if (!clipped.isEmpty())
                cut << clipped;
            // Nor cut at the top or the bottom.
            if (button->height() < button->sizeHint().height())
                cut << QStringLiteral("%1 \"%2\" needs %3 high, has %4")
                           .arg(button->objectName(), button->text())
                           .arg(button->sizeHint().height())
                           .arg(button->height());
        }
    }
    // Rendering the footer into the helper's painter also reaches texts that a widget draws
    // itself, which the two loops above cannot read from a property.
    const QString elided = plovis::test::elidedPaintedTexts([footer](QPainter* painter) { footer->render(painter); },
                                                            footer->size());
    if (!elided.isEmpty())
        cut << elided;
    return cut;
}

// A secondary running on its own after it took over. Fields not set here keep the defaults of
// SyncDisplayState, as in the two states below.
SyncDisplayState tookOverSecondary()
{
    SyncDisplayState state;
    state.enabled = true;
    state.role = SyncRole::Secondary;
    state.mode = SyncCoordinator::Standalone;
    state.tookOver = true;
    state.readiness.known = true;
    state.readiness.reasons = 1;
    return state;
}

// A primary in recovery that may take back. The follower's figures are set together with the valid
// flag.
SyncDisplayState recoveringPrimary()
{
    SyncDisplayState state;
    state.enabled = true;
    state.role = SyncRole::Primary;
    state.mode = SyncCoordinator::Recovering;
    state.canTakeBack = true;
    state.followerStatus.valid = true;
    state.followerStatus.media = 3;
    state.followerStatus.xferPct = 45;
    state.readiness.known = true;
    state.readiness.reasons = 1;
    return state;
}

// The machine shown is the leading primary; the one out of step is its follower, which is why the
// data row below is tagged "secondary out of step". The offset is negative, and hasOffset is set
// along with it.
SyncDisplayState outOfStepLeader()
{
    SyncDisplayState state;
    state.enabled = true;
    state.role = SyncRole::Primary;
    state.mode = SyncCoordinator::Leading;
    state.followerOutOfStep = true;
    state.followerStatus.valid = true;
    state.followerStatus.onAir = false;
    state.followerStatus.hasOffset = true;
    state.followerStatus.offsetMs = -120;
    state.readiness.known = true;
    state.readiness.reasons = 1;
    return state;
}

} // namespace

// Lets the state be a column of test data, which QtTest stores by meta type. The macro specializes
// a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SyncDisplayState)

class TestFooterTexts : public QObject
{
    Q_OBJECT

private slots:
    // Two languages by three states give six rows, such as "ja primary recovering".
    void everyTextIsWholeAtTheSmallestWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<SyncDisplayState>("state");
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
            const QByteArray tag = language.toLatin1();
            QTest::newRow(tag + " secondary took over") << language << tookOverSecondary();
            QTest::newRow(tag + " primary recovering") << language << recoveringPrimary();
            QTest::newRow(tag + " secondary out of step") << language << outOfStepLeader();
        }
    }

    void everyTextIsWholeAtTheSmallestWidth()
    {
        QFETCH(QString, language);
        QFETCH(SyncDisplayState, state);
        QTranslator texts;
        QVERIFY(texts.load(QStringLiteral(":/i18n/plovis_%1.qm").arg(language)));
        // Installed before any widget is built, so the footer's texts are looked up in this
        // language from the start.
        QCoreApplication::installTranslator(&texts);
        // A failed QVERIFY returns from the function at once. The guard still removes the
        // translator then, so the next row does not inherit it.
        const auto restore = qScopeGuard([&texts] { QCoreApplication::removeTranslator(&texts); });

        // Declared before the window and so destroyed after it, because the footer is given its
        // address.
        UserInfoCenter center;
        QWidget window;
        auto* root = new QVBoxLayout(&window);
        // Without margins the footer can span the whole window, which the width comparison below
        // relies on.
        root->setContentsMargins(0, 0, 0, 0);
        QWidget* footer = addFooter(root, &window, &center);
        addFooterStatusItems(footer, {}, nullptr);
        SyncFooterPresenter::Source source;
        // The state is captured by value, so the presenter reads the same one at every call. The
        // clock stands still at 0 and a take-back request does nothing.
        source.state = [state] { return state; };
        source.requestTakeBack = [] {};
        source.clock = [] { return qint64(0); };
        SyncFooterPresenter presenter(std::move(source));
        addSyncFooterItems(footer, &presenter);
        addSystemLoadIndicators(footer, SystemLoadDetail({}));
        center.showWarning(QStringLiteral("SYNC"), LocalizedText("sync.banner.primary_lost"), QString());
        presenter.applySyncBanner();

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Delivers pending layout requests first, so that the minimum size read next counts the
        // items and messages just added.
        QCoreApplication::sendPostedEvents();
        window.resize(window.minimumSizeHint().width(), window.minimumSizeHint().height());
        // Cut texts are looked for only once the layout has given the footer the new width.
        QTRY_COMPARE(footer->width(), window.width());
        QCoreApplication::processEvents();
        const QStringList cut = cutTexts(footer);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("at %1 px: ").arg(footer->width()) + cut.join(u'\n')));
    }

    // The messages' row is there only while it shows a text; the status row always.
    void theMessageRowIsShownOnlyWithAMessage()
    {
        UserInfoCenter center;
        QWidget window;
        auto* root = new QVBoxLayout(&window);
        QWidget* footer = addFooter(root, &window, &center);
        addFooterStatusItems(footer, {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* row = footer->findChild<QWidget*>(QStringLiteral("footerMessageArea"));
        auto* status = footer->findChild<QWidget*>(QStringLiteral("footerStatusRow"));
        QVERIFY(row && status);
        // isHidden() tells that the row itself was hidden, not merely that a parent is not on
        // screen.
        QTRY_VERIFY(row->isHidden());
        // A hidden row must leave no gap: with a status row of 40 px the footer is 40 px high, and
        // a message row of 24 px makes it 64 px.
        QTRY_COMPARE(footer->height(), status->height());
        center.showWarning(QStringLiteral("SYNC"), LocalizedText("sync.banner.primary_lost"), QString());
        QTRY_VERIFY(row->isVisible());
        QTRY_COMPARE(footer->height(), row->height() + status->height());
        // Clears by the same source name the warning was posted under.
        center.clearSource(QStringLiteral("SYNC"));
        QTRY_VERIFY(row->isHidden());
    }
};

PLOVIS_TEST_MAIN(TestFooterTexts)
#include "tst_footertexts.moc"
