// The stacking walk that keeps a guide overlay directly above its owner window and the owner's
// other overlays, below every other window.

#include "platform/windows/overlaywindows.h"

#include "support/testmain.h"

#include <QTest>

using plovis::platform::stackAboveOwnerTarget;

namespace {

// The tests never create a window: plain numbers act as window ids, so the walk is checked as a
// function of the list alone.
constexpr quintptr kOwner = 10;
constexpr quintptr kOverlay = 11;
constexpr quintptr kSibling = 12;     // another overlay of the owner
constexpr quintptr kSibling2 = 13;
constexpr quintptr kDialog = 20;      // any other window, e.g. a dialog over the controller
constexpr quintptr kStranger = 30;

// The overlay being placed counts as a companion too, so the walk can pass over it on its way up
// from the owner.
bool companion(quintptr id)
{
    return id == kSibling || id == kSibling2 || id == kOverlay;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<quintptr>)

class TestOverlayStacking : public QObject
{
    Q_OBJECT

private slots:
    void walk_data()
    {
        QTest::addColumn<QList<quintptr>>("bottomToTop");
        QTest::addColumn<std::optional<quintptr>>("target");
        using L = QList<quintptr>;
        // An empty target stands for both "nothing to move" and "cannot be placed", as in the rows
        // where the owner is missing from the list.
        const std::optional<quintptr> none;
        QTest::newRow("already directly above") << L{kStranger, kOwner, kOverlay} << none;
        QTest::newRow("above the owner's other overlays") << L{kOwner, kSibling, kOverlay, kDialog} << none;
        QTest::newRow("below the owner: above it") << L{kOverlay, kOwner, kDialog} << std::optional<quintptr>(kOwner);
        // The dialog is no companion, so the walk ends at once on the owner (10). Placing the
        // overlay right above 10 puts it under the dialog (20).
        QTest::newRow("a dialog between stays above") << L{kOwner, kDialog, kOverlay}
                                                       << std::optional<quintptr>(kOwner);
        // From 10 the walk passes the companions 12 and 13 and stops at 20, so the target is 13,
        // not the owner.
        QTest::newRow("above the last sibling overlay")
            << L{kOwner, kSibling, kSibling2, kDialog, kOverlay} << std::optional<quintptr>(kSibling2);
        QTest::newRow("owner on top, overlay under it") << L{kOverlay, kStranger, kOwner}
                                                        << std::optional<quintptr>(kOwner);
        QTest::newRow("siblings up to the top") << L{kOverlay, kOwner, kSibling} << std::optional<quintptr>(kSibling);
        QTest::newRow("owner not listed") << L{kStranger, kOverlay} << none;
        QTest::newRow("empty order") << L{} << none;
        // An overlay missing from the order still gets a target as long as the owner is listed.
        QTest::newRow("overlay not listed yet") << L{kOwner, kDialog} << std::optional<quintptr>(kOwner);
    }
    void walk()
    {
        QFETCH(QList<quintptr>, bottomToTop);
        QFETCH(std::optional<quintptr>, target);
        QCOMPARE(stackAboveOwnerTarget(bottomToTop, kOwner, kOverlay, companion), target);
    }

    void withoutCompanionTestEveryOtherWindowStops()
    {
        // With an empty predicate the sibling (12) is treated like a stranger. The walk stops
        // below it and the target is the owner, although the same order with the predicate needs
        // no move.
        QCOMPARE(stackAboveOwnerTarget({kOwner, kSibling, kOverlay}, kOwner, kOverlay, {}),
                 std::optional<quintptr>(kOwner));
    }

    void offX11NothingIsReported()
    {
        // The offscreen platform has no stacking order and no compositing manager.
        QVERIFY(plovis::platform::windowStackingOrder().isEmpty());
        QVERIFY(!plovis::platform::compositingManagerRunning());
        QVERIFY(!plovis::platform::restackWindowAbove(nullptr, 1));
    }
};

PLOVIS_TEST_GUI_MAIN(TestOverlayStacking)

#include "tst_overlaystacking.moc"
