// The footer's load and output indicators offscreen: texts, thresholds with hysteresis, health
// states, fixed widths and tooltips, with every re-polish and tooltip change counted by an event
// filter; the sampler thread's posted samples and its stop at destruction.

#include "hostservices/widgets/systemloadwidget.h"

#include "support/testmain.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>

using plovis::SystemLoadSample;

namespace {

// Counts the writes of the two colour properties (each one re-polishes) and tooltip changes.
class ChangeCounter : public QObject
{
public:
    int propertyChanges = 0;
    int tooltipChanges = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange) {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
            if (name == "loadWarning" || name == "healthState")
                ++propertyChanges;
        } else if (event->type() == QEvent::ToolTipChange) {
            ++tooltipChanges;
        }
        return false;
    }
};

SystemLoadSample cpuSample(double machine, double process = -1.0)
{
    SystemLoadSample sample;
    sample.cpuSystem = machine;
    sample.cpuProcess = process;
    return sample;
}

// A source for widgets whose sampler must never deliver during the test.
SystemLoadSample noSample()
{
    return SystemLoadSample{};
}

const SystemLoadNames kNames{QStringLiteral("CPU"), QStringLiteral("GPU"), QStringLiteral("RAM"),
                             QStringLiteral("VRAM"), QStringLiteral("DISK")};

QLabel* child(QWidget& widget, const char* name)
{
    return widget.findChild<QLabel*>(QLatin1String(name));
}

} // namespace

Q_DECLARE_METATYPE(QList<double>)
Q_DECLARE_METATYPE(QList<bool>)

class TestSystemLoadWidget : public QObject
{
    Q_OBJECT

    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void firstTexts()
    {
        SystemLoadWidget widget(nullptr, noSample);
        QCOMPARE(widget.objectName(), QStringLiteral("systemLoadWidget"));
        QCOMPARE(child(widget, "systemLoadCPU")->text(), QStringLiteral("CPU --/--%"));
        QCOMPARE(child(widget, "systemLoadGPU")->text(), QStringLiteral("GPU --/--%"));
        QCOMPARE(child(widget, "systemLoadRAM")->text(), QStringLiteral("RAM --/--%"));
        QCOMPARE(child(widget, "systemLoadVRAM")->text(), QStringLiteral("VRAM --/--%"));
        QCOMPARE(child(widget, "systemLoadDISK")->text(), QStringLiteral("DISK --%"));
        QCOMPARE(child(widget, "fullscreenOutputStatus")->text(), QStringLiteral("OUT -- fps"));
        QCOMPARE(child(widget, "avSyncStatus")->text(), QStringLiteral("A/V -- ms"));
        QCOMPARE(child(widget, "frameDropStatus")->text(), QStringLiteral("Drop --"));
        QVERIFY(child(widget, "previewOutputStatus")->text().isEmpty());
        QLabel* io = child(widget, "ioSyncStatus");
        QVERIFY(io->isHidden());
        QVERIFY(io->sizePolicy().retainSizeWhenHidden());
        QCOMPARE(child(widget, "avSyncStatus")->property("healthState").toByteArray(), QByteArray("idle"));
    }

    // On at 90 %, held while at least 85 %; every change re-polishes once, nothing else does.
    void cpuWarningHysteresis_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<bool>>("warnings");
        QTest::addColumn<int>("repolishes");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("91 then 89.9 stays on") << QList<double>{91, 89.9} << QList<bool>{true, true} << 1;
        QTest::newRow("91 then 84.9 goes off") << QList<double>{91, 84.9} << QList<bool>{true, false} << 2;
        QTest::newRow("91, 85 exactly stays on") << QList<double>{91, 85} << QList<bool>{true, true} << 1;
        QTest::newRow("a first 87 stays off") << QList<double>{87} << QList<bool>{false} << 0;
        QTest::newRow("90 exactly turns on") << QList<double>{90} << QList<bool>{true} << 1;
        QTest::newRow("unknown clears it") << QList<double>{95, -1} << QList<bool>{true, false} << 2;
        QTest::newRow("NaN clears it") << QList<double>{95, nan} << QList<bool>{true, false} << 2;
        QTest::newRow("same values again") << QList<double>{95, 95, 95} << QList<bool>{true, true, true} << 1;
    }

    void cpuWarningHysteresis()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<bool>, warnings);
        QFETCH(int, repolishes);
        SystemLoadWidget widget(nullptr, noSample);
        QLabel* cpu = widget.loadLabels()[0];
        ChangeCounter counter;
        cpu->installEventFilter(&counter);
        for (qsizetype i = 0; i < values.size(); ++i) {
            updateLoadIndicators(widget.loadLabels(), kNames, cpuSample(values.at(i), 3));
            QCOMPARE(cpu->property("loadWarning").toBool(), warnings.at(i));
        }
        QCOMPARE(counter.propertyChanges, repolishes);
    }

    void loadTexts_data()
    {
        QTest::addColumn<double>("machine");
        QTest::addColumn<double>("process");
        QTest::addColumn<QString>("text");
        QTest::newRow("clamped and unknown") << 104.0 << -1.0 << QStringLiteral("CPU 100/--%");
        QTest::newRow("rounded") << 37.4 << 4.5 << QStringLiteral("CPU 37/5%");
        QTest::newRow("negative process") << 0.0 << -0.5 << QStringLiteral("CPU 0/--%");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 2.0 << QStringLiteral("CPU --/2%");
    }

    void loadTexts()
    {
        QFETCH(double, machine);
        QFETCH(double, process);
        QFETCH(QString, text);
        SystemLoadWidget widget(nullptr, noSample);
        updateLoadIndicators(widget.loadLabels(), kNames, cpuSample(machine, process));
        QCOMPARE(widget.loadLabels()[0]->text(), text);
        QVERIFY(widget.loadLabels()[0]->toolTip().contains(QStringLiteral("PC ")));
    }

    // Widths are those of the widest text, whatever the value; tooltips change only with their text.
    void widthsFixedAndTooltipsOnlyOnChange()
    {
        SystemLoadWidget widget(nullptr, noSample);
        QLabel* cpu = widget.loadLabels()[0];
        const int width = cpu->width();
        QCOMPARE(cpu->minimumWidth(), cpu->maximumWidth());
        ChangeCounter counter;
        cpu->installEventFilter(&counter);
        updateLoadIndicators(widget.loadLabels(), kNames, cpuSample(5, 1));
        QCOMPARE(cpu->maximumWidth(), width);
        updateLoadIndicators(widget.loadLabels(), kNames, cpuSample(5, 1));
        updateLoadIndicators(widget.loadLabels(), kNames, cpuSample(5.2, 1.1)); // same rounded text
        QCOMPARE(counter.tooltipChanges, 1);
        updateLoadIndicators(widget.loadLabels(), kNames, cpuSample(100, 100));
        QCOMPARE(cpu->maximumWidth(), width);
        QCOMPARE(counter.tooltipChanges, 2);
        QCOMPARE(counter.propertyChanges, 1);
    }

    void diskTooltip()
    {
        SystemLoadWidget widget(nullptr, noSample);
        SystemLoadSample sample;
        sample.diskBusiest = 42;
        sample.processIoRate = 1.5;
        sample.diskDetail = QStringLiteral("nvme0n1: 42.0%  R 1.0 MB/s  W 0.5 MB/s\nsda: 3.0%  R 0.0 MB/s  W 0.0 MB/s");
        QLabel* disk = widget.loadLabels()[4];
        updateLoadIndicators(widget.loadLabels(), kNames, sample);
        QCOMPARE(disk->text(), QStringLiteral("DISK 42%"));
        QVERIFY(disk->toolTip().contains(QStringLiteral("PC 42%")));
        QVERIFY(disk->toolTip().contains(QStringLiteral("(files and devices).: 1.5 MB/s")));
        QVERIFY(disk->toolTip().contains(QStringLiteral("nvme0n1: 42.0%")));
        QVERIFY(disk->toolTip().contains(QStringLiteral("<br>sda: 3.0%")));
        sample.diskDetail.clear();
        updateLoadIndicators(widget.loadLabels(), kNames, sample);
        QVERIFY(!disk->toolTip().contains(QStringLiteral("nvme0n1")));
    }

    void avIndicator_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("health");
        QTest::newRow("-40 ok") << -40 << QStringLiteral("A/V -40 ms") << QByteArray("ok");
        QTest::newRow("+60 ok") << 60 << QStringLiteral("A/V +60 ms") << QByteArray("ok");
        QTest::newRow("-41 warn") << -41 << QStringLiteral("A/V -41 ms") << QByteArray("warn");
        QTest::newRow("+61 warn") << 61 << QStringLiteral("A/V +61 ms") << QByteArray("warn");
        QTest::newRow("5 with a plus") << 5 << QStringLiteral("A/V +5 ms") << QByteArray("ok");
        QTest::newRow("0 without") << 0 << QStringLiteral("A/V 0 ms") << QByteArray("ok");
    }

    void avIndicator()
    {
        QFETCH(int, offset);
        QFETCH(QString, text);
        QFETCH(QByteArray, health);
        SystemLoadWidget widget(nullptr, noSample);
        AvIndicatorState state;
        state.onAir = true;
        state.avOffsetMs = offset;
        state.avDetail = QStringLiteral("Audio pipeline <40> ms");
        widget.updateAvIndicator(state);
        QLabel* av = child(widget, "avSyncStatus");
        QCOMPARE(av->text(), text);
        QCOMPARE(av->property("healthState").toByteArray(), health);
        QVERIFY(av->toolTip().contains(QStringLiteral("Audio pipeline &lt;40&gt; ms")));
        ChangeCounter counter;
        av->installEventFilter(&counter);
        widget.updateAvIndicator(state);
        QCOMPARE(counter.propertyChanges, 0);
        QCOMPARE(counter.tooltipChanges, 0);
    }

    void ioAndDrop_data()
    {
        QTest::addColumn<bool>("onAir");
        QTest::addColumn<int>("io");          // -1: none
        QTest::addColumn<qint64>("dropped");
        QTest::addColumn<QByteArray>("ioHealth");
        QTest::addColumn<QString>("dropText");
        QTest::addColumn<QByteArray>("dropHealth");
        QTest::newRow("IO 5 ok, no drop") << true << 5 << qint64(0) << QByteArray("ok") << QStringLiteral("Drop 0") << QByteArray("ok");
        QTest::newRow("IO 6 warn, one drop") << true << 6 << qint64(1) << QByteArray("warn") << QStringLiteral("Drop 1") << QByteArray("bad");
        QTest::newRow("no IO, off air") << false << -1 << qint64(7) << QByteArray() << QStringLiteral("Drop --") << QByteArray("idle");
    }

    void ioAndDrop()
    {
        QFETCH(bool, onAir);
        QFETCH(int, io);
        QFETCH(qint64, dropped);
        QFETCH(QByteArray, ioHealth);
        QFETCH(QString, dropText);
        QFETCH(QByteArray, dropHealth);
        SystemLoadWidget widget(nullptr, noSample);
        AvIndicatorState state;
        state.onAir = onAir;
        if (io >= 0)
            state.ioSpreadMs = io;
        state.droppedFrames = dropped;
        widget.updateAvIndicator(state);
        QLabel* ioLabel = child(widget, "ioSyncStatus");
        QCOMPARE(!ioLabel->isHidden(), io >= 0);
        if (io >= 0) {
            QCOMPARE(ioLabel->text(), QStringLiteral("IO \u0394 %1 ms").arg(io));
            QCOMPARE(ioLabel->property("healthState").toByteArray(), ioHealth);
        }
        QLabel* drop = child(widget, "frameDropStatus");
        QCOMPARE(drop->text(), dropText);
        QCOMPARE(drop->property("healthState").toByteArray(), dropHealth);
    }

    // Rates on a stepped clock: two calls a second apart; a size change, a lost output or a
    // count that goes back gives "--" for that call.
    void outputAndPreviewRates()
    {
        SystemLoadWidget widget(nullptr, noSample);
        qint64 now = 1000000000;
        widget.setClockForTests([&now] { return now; });
        QLabel* out = child(widget, "fullscreenOutputStatus");
        QLabel* preview = child(widget, "previewOutputStatus");
        const QSize hd(1920, 1080);
        widget.updateFullscreenIndicator(100, hd);
        QCOMPARE(out->text(), QStringLiteral("OUT -- fps"));
        QVERIFY(out->toolTip().contains(QStringLiteral("Resolution: 1920\u00D71080")));
        now += 1000000000;
        widget.updateFullscreenIndicator(160, hd);
        QCOMPARE(out->text(), QStringLiteral("OUT 60.0 fps"));
        now += 1000000000;
        widget.updateFullscreenIndicator(219, QSize(1280, 720));
        QCOMPARE(out->text(), QStringLiteral("OUT -- fps"));
        now += 500000000;
        widget.updateFullscreenIndicator(200, QSize(1280, 720));
        QCOMPARE(out->text(), QStringLiteral("OUT -- fps"));
        now += 1000000000;
        widget.updateFullscreenIndicator(259, QSize(1280, 720));
        QCOMPARE(out->text(), QStringLiteral("OUT 59.0 fps"));
        widget.updateFullscreenIndicator(300, QSize());
        QCOMPARE(out->text(), QStringLiteral("OUT -- fps"));
        QVERIFY(out->toolTip().contains(QStringLiteral("Resolution: --")));
        const int width = out->maximumWidth();
        QCOMPARE(out->minimumWidth(), width);

        widget.updatePreviewIndicator(10, true);
        QCOMPARE(preview->text(), QStringLiteral("PV -- fps"));
        now += 1000000000;
        widget.updatePreviewIndicator(25, true);
        QCOMPARE(preview->text(), QStringLiteral("PV 15.0 fps"));
        now += 1000000000;
        widget.updatePreviewIndicator(40, false);
        QCOMPARE(preview->text(), QStringLiteral("PV -- fps"));
        now += 1000000000;
        widget.updatePreviewIndicator(55, true);
        QCOMPARE(preview->text(), QStringLiteral("PV -- fps"));
    }

    // The sampler thread's samples reach the labels on the GUI thread; after the destructor has
    // returned no sample is taken any more (it did not wait for the next period).
    void samplerThreadPostsAndStops()
    {
        std::atomic<int> taken{0};
        auto widget = std::make_unique<SystemLoadWidget>(nullptr, [&taken] {
            ++taken;
            return cpuSample(50, 2);
        });
        QLabel* cpu = widget->loadLabels()[0];
        QTRY_COMPARE_WITH_TIMEOUT(cpu->text(), QStringLiteral("CPU 50/2%"), 15000);
        widget.reset();
        const int atDestruction = taken.load();
        QTest::qWait(1300);
        QCOMPARE(taken.load(), atDestruction);
    }
};

PLOVIS_TEST_MAIN(TestSystemLoadWidget)
#include "tst_systemloadwidget.moc"
