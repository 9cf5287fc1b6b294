// The program window's layout: fit and stretch for several window shapes, the 1 px floor,
// the setting's text, two live layouts following one change, and the output widgets.

#include "support/testmain.h"

#include "video/widgets/gpuoutputwidgets.h"
#include "video/widgets/programfullscreenlayout.h"

#include "app/settingsstore.h"
#include "settings/videooutputsettings.h"

#include <QSettings>
#include <QStackedLayout>
#include <QtTest>
#include <QWidget>

using plovis::ProgramFullscreenLayout;
using plovis::ProgramFullscreenScaling;

class ProgramFullscreenLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void contentRect_data()
    {
        QTest::addColumn<QSize>("output");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("content");
        const int fit = int(ProgramFullscreenScaling::Fit), stretch = int(ProgramFullscreenScaling::Stretch);
        QTest::newRow("square window, fit") << QSize(1920, 1080) << QRect(0, 0, 1000, 1000) << fit
                                            << QRect(0, 218, 1000, 563);
        QTest::newRow("square window, stretch") << QSize(1920, 1080) << QRect(0, 0, 1000, 1000) << stretch
                                                << QRect(0, 0, 1000, 1000);
        QTest::newRow("wide window, fit") << QSize(1920, 1080) << QRect(0, 0, 2560, 1080) << fit
                                          << QRect(320, 0, 1920, 1080);
        QTest::newRow("same aspect, fit") << QSize(1920, 1080) << QRect(10, 20, 1280, 720) << fit
                                          << QRect(10, 20, 1280, 720);
        QTest::newRow("1 px floor") << QSize(1920, 100) << QRect(0, 0, 1, 1000) << fit << QRect(0, 499, 1, 1);
        QTest::newRow("empty window") << QSize(1920, 1080) << QRect(0, 0, 0, 0) << fit << QRect(0, 0, 0, 0);
        QTest::newRow("empty output") << QSize(0, 0) << QRect(0, 0, 400, 300) << fit << QRect(0, 0, 400, 300);
    }

    void contentRect()
    {
        QFETCH(QSize, output);
        QFETCH(QRect, window);
        QFETCH(int, mode);
        QFETCH(QRect, content);
        QCOMPARE(plovis::programContentRect(window, output, ProgramFullscreenScaling(mode)), content);
    }

    void settingText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("mode");
        QTest::newRow("fit") << QVariant(QStringLiteral("fit")) << int(ProgramFullscreenScaling::Fit);
        QTest::newRow("Fit (case)") << QVariant(QStringLiteral("Fit")) << int(ProgramFullscreenScaling::Stretch);
        QTest::newRow("other text") << QVariant(QStringLiteral("zoom")) << int(ProgramFullscreenScaling::Stretch);
        QTest::newRow("absent") << QVariant() << int(ProgramFullscreenScaling::Stretch);
    }

    void settingText()
    {
        QFETCH(QVariant, value);
        QFETCH(int, mode);
        auto settings = openSettingsFile();
        if (value.isValid())
            settings->setValue(QStringLiteral("video/programFullscreenScaling"), value);
        else
            settings->remove(QStringLiteral("video/programFullscreenScaling"));
        QCOMPARE(int(plovis::readProgramFullscreenScaling(*settings)), mode);
        settings->remove(QStringLiteral("video/programFullscreenScaling"));
    }

    void twoLiveLayoutsFollowOneChange()
    {
        QWidget first, second;
        first.resize(1000, 1000);
        second.resize(2560, 1080);
        auto* contentA = new QWidget(&first);
        auto* contentB = new QWidget(&second);
        auto* layoutA = new ProgramFullscreenLayout(&first, QSize(1920, 1080), new QWidget(&first), contentA);
        new ProgramFullscreenLayout(&second, QSize(1920, 1080), new QWidget(&second), contentB);
        layoutA->setGeometry(first.rect());
        QCOMPARE(contentA->geometry(), QRect(0, 0, 1000, 1000));
        plovis::programFullscreenScalingListeners().notify(ProgramFullscreenScaling::Fit);
        QCOMPARE(contentA->geometry(), QRect(0, 218, 1000, 563));
        QCOMPARE(contentB->geometry(), QRect(320, 0, 1920, 1080));
        {
            QWidget gone;
            new ProgramFullscreenLayout(&gone, QSize(), nullptr, nullptr);
        }  // its listener is removed with it: the next notification must not reach it
        plovis::programFullscreenScalingListeners().notify(ProgramFullscreenScaling::Stretch);
        QCOMPARE(contentA->geometry(), QRect(0, 0, 1000, 1000));
        QCOMPARE(contentB->geometry(), QRect(0, 0, 2560, 1080));
    }

    void theLayoutHoldsExactlyItsTwoItems()
    {
        QWidget window;
        auto* layout = new ProgramFullscreenLayout(&window, QSize(-1, 5), new QWidget(&window), new QWidget(&window));
        QCOMPARE(layout->outputSize(), QSize(1920, 1080));
        layout->addItem(new QWidgetItem(new QWidget(&window)));
        QCOMPARE(layout->count(), 2);
        QCOMPARE(layout->itemAt(2), nullptr);
        QCOMPARE(layout->sizeHint(), QSize(1920, 1080));
        QCOMPARE(layout->minimumSize(), QSize(1, 1));
    }

    void outputWidgetsAreNativePassiveChildren()
    {
        QWidget program, monitor;
        plovis::GpuOutputWidgets widgets;
        QVERIFY(plovis::buildOutputWidgets(&program, &monitor, QSize(1920, 1080), &widgets));
        QVERIFY(widgets.programGpuWidget && widgets.monitorGpuWidget);
        QCOMPARE(widgets.programGpuWidget->objectName(), QStringLiteral("program-gpu-output"));
        QCOMPARE(widgets.monitorGpuWidget->objectName(), QStringLiteral("monitor-gpu-output"));
        QVERIFY(widgets.programGpuWidget->testAttribute(Qt::WA_NativeWindow));
        QVERIFY(widgets.programGpuWidget->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(widgets.programGpuWidget->focusPolicy(), Qt::NoFocus);
        QVERIFY(widgets.programGpuWidget->internalWinId() != 0);  // made while the window is hidden
        QVERIFY(program.findChild<QWidget*>(QStringLiteral("program-fullscreen-backdrop")));
        QCOMPARE(widgets.programGpuWidget->parentWidget()->objectName(), QStringLiteral("program-fullscreen-content"));
        QCOMPARE(widgets.monitorStack->stackingMode(), QStackedLayout::StackAll);
        plovis::GpuOutputWidgets again;
        QVERIFY(!plovis::buildOutputWidgets(&program, &monitor, QSize(1920, 1080), &again));  // already laid out
        QVERIFY(!plovis::buildOutputWidgets(nullptr, &monitor, QSize(1920, 1080), &again));
    }
};

PLOVIS_TEST_MAIN(ProgramFullscreenLayoutTest)
#include "tst_programfullscreenlayout.moc"
