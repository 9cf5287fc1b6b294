// The scroll hint replaces the vertical scroll bar and shows where more content lies.

#include "media/widgets/scrollhintoverlay.h"

#include "app/widgets/uimetrics.h"
#include "fakemediathumbnailer.h"
#include "support/testmain.h"

#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestScrollHint : public QObject
{
    Q_OBJECT

private slots:
    void overlayCoversTheViewport()
    {
        QListWidget list;
        // A hundred rows are far taller than the 150 pixel list, so there is content to scroll to.
        for (int i = 0; i < 100; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        list.resize(200, 150);
        installScrollHint(&list);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        auto* overlay = list.findChild<plovis::ScrollHintOverlay*>();
        QVERIFY(overlay);
        // The overlay lies over the rows, so clicks must pass through it to the list.
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(overlay->geometry(), list.viewport()->geometry());
        list.resize(260, 180);
        // Retries for a while, since the overlay may follow the viewport a few events later.
        QTRY_COMPARE(overlay->geometry(), list.viewport()->geometry());

        // At the top only the bottom hint shows: its pill colour sits near the lower edge.
        const auto pillAt = [&](bool top) {
            const QImage image = overlay->grab().toImage();
            // Samples the middle of the pill's height. With a scale of 1 that is 3 + 7 = 10 pixels
            // from the top or bottom edge.
            const int y = top ? uiScaled(3) + uiScaled(14) / 2 : image.height() - uiScaled(3) - uiScaled(14) / 2;
            const QColor c = image.pixelColor(image.width() / 2 - uiScaled(12), y);
            return c.green() > 150 && c.blue() > 130;
        };
        QVERIFY(pillAt(false));
        QVERIFY(!pillAt(true));
        // At the end of the list the hints swap: more content lies above, none below.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QVERIFY(pillAt(true));
        QVERIFY(!pillAt(false));
    }

    // The area destroys its viewport before the overlay; the overlay's filter still sees those
    // events and must not call the half-destroyed area (the sanitizer build of this test).
    void destroyingTheShownAreaCallsNothingOfIt()
    {
        // Held by pointer so that the test picks the moment of destruction.
        auto list = std::make_unique<QListWidget>();
        for (int i = 0; i < 30; ++i)
            list->addItem(QStringLiteral("row %1").arg(i));
        installScrollHint(list.get());
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // A QPointer turns null when its object is destroyed, so it can be checked after the list
        // is gone.
        QPointer<plovis::ScrollHintOverlay> overlay = list->findChild<plovis::ScrollHintOverlay*>();
        QVERIFY(overlay);
        // The list is still shown here, so hide and destroy events run through the overlay's
        // filter during destruction.
        list.reset();
        QVERIFY(!overlay);
    }

    // Checks the double that the thumbnail tests rely on: a request is recorded without a signal,
    // and answer() then emits thumbnailReady once with the result as second argument.
    void doubleAnswersOnlyWhenTold()
    {
        plovis::test::FakeMediaThumbnailer thumbnailer;
        QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
        thumbnailer.request(5, QStringLiteral("/m/a.mp4"), 1, 1000, false, 200);
        QCOMPARE(ready.size(), 0);
        QCOMPARE(thumbnailer.requests.size(), 1);
        QCOMPARE(thumbnailer.requests.at(0).positionMs, std::optional<qint64>(200));
        thumbnailer.answer(5, plovis::test::FakeMediaThumbnailer::videoResult(Qt::red));
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.at(0).at(1).value<MediaThumbnailResult>().image.size(), QSize(240, 136));
        // The real class, with nothing requested, has to report that it is idle.
        MediaThumbnailer plain;
        QVERIFY(plain.isIdle());
    }
};

PLOVIS_TEST_MAIN(TestScrollHint)
#include "tst_scrollhint.moc"
