// The EDIT tick in the controller skin: the widgets it updates (meter, time display, seek bar,
// waveform) paint alone over a picture of the panel under them. What the ticks leave in the
// window's backing store must equal a full see-through paint of the same state, also after the
// ground under them changed between ticks (the monitor glow) and at UI scale 1.5; a tick
// paints none of the panel's other widgets and lays nothing out; the time display still takes
// the size a longer text or another font needs; and paints beside or away from them do not take
// their pictures again.
#include "edit/editdecktime.h"
#include "edit/widgets/editpanel.h"
#include "edit/widgets/edittransportmodule.h"
#include "edit/widgets/opaquebackdrop.h"

#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiometerwidget.h"
#include "support/testmain.h"
#include "editpaneltest.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

namespace {

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        return false;
    }
    QSet<QWidget*> painted;
    int layoutRequests = 0;
};


// A controller window hosting the panel as the program does, with a clip loaded and playing.
struct Host
{
    Host()
    {
        window.setObjectName(QStringLiteral("controllerWindow"));
        auto* layout = new QVBoxLayout(&window);
        panel = new EditPanel(nullptr, &window, nullptr);
        layout->addWidget(panel);
        panel->setFile(QStringLiteral("opening-title.mov"), QStringLiteral("/media/show/opening-title.mov"));
        panel->setDuration(10000);
        PlaylistItemSettings settings;
        settings.inPointMs = 1500;
        settings.outPointMs = 8000;
        panel->setSessionState(settings, true, true, {}, {});
        panel->setTransportEnabled(true);
        panel->setPlaying(true);
        for (AudioMeterWidget* meter : panel->findChildren<AudioMeterWidget*>())
            meter->setTimeSource([this] { return nowNs; });
    }

    void tick(bool lampBlinks = true)
    {
        nowNs += 33'000'000;
        ++ticks;
        const double peak = -40.0 + double(ticks % 36);
        panel->setPosition(1000 + ticks * 47);
        panel->setLevels(peak, peak - 1.0, ticks % 9 == 0, peak - 6.0, peak - 7.0);
        panel->setLoudness(peak - 6.0);
        panel->setInputSignal(!lampBlinks || ticks % 5 != 0, false);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // What the window shows: its backing store, as the ticks left it.
    QImage shown() const
    {
        return window.screen()->grabWindow(window.windowHandle()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    EditPanel* panel = nullptr;
    qint64 nowNs = 0;
    long ticks = 0;
};

// The pixels that differ and the rectangle around them.
QString difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QRect around;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                around |= QRect(x, y, 1, 1);
            }
        }
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 pixels differ in %2,%3 %4x%5")
        .arg(count)
        .arg(around.x())
        .arg(around.y())
        .arg(around.width())
        .arg(around.height());
}

} // namespace

class TestEditPanelTick : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(useEnglishTexts(english, folder));
    }
    void cleanup() { setUiScale(1.0); }

    void ticksLookAsSeeThroughPaint_data()
    {
        QTest::addColumn<double>("scale");
        // What changes under the ticking widgets between ticks.
        QTest::addColumn<QString>("between");
        QTest::newRow("scale 1") << 1.0 << QString();
        QTest::newRow("scale 1, glow off and on") << 1.0 << QStringLiteral("glow");
        QTest::newRow("scale 1, module colour") << 1.0 << QStringLiteral("module");
        QTest::newRow("scale 1, the ticking widgets' own background") << 1.0 << QStringLiteral("own");
        QTest::newRow("scale 1.5") << 1.5 << QString();
    }
    void ticksLookAsSeeThroughPaint()
    {
        QFETCH(double, scale);
        QFETCH(QString, between);
        setUiScale(scale);
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        Host host;
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QCOMPARE(host.panel->findChildren<OpaqueBackdrop*>().size(), 4);
        for (int i = 0; i < 40; ++i) {
            host.tick();
            if (between == QLatin1String("glow") && i == 20)
                host.panel->clearFile();
            if (between == QLatin1String("glow") && i == 30)
                host.panel->setFile(QStringLiteral("b.mov"), QStringLiteral("/media/show/b.mov"));
            if (between == QLatin1String("module") && i == 20) {
                // The module under the time display repaints in another colour.
                QWidget* module = child(host.panel, "editTimeDisplay")->parentWidget();
                QPalette palette = module->palette();
                palette.setColor(QPalette::Base, QColor(0x30, 0x40, 0x50));
                module->setPalette(palette);
            }
            if (between == QLatin1String("own") && i == 20) {
                // The ticking widgets' own backgrounds, which their pictures hold, change.
                child(host.panel, "editTimeDisplay")
                    ->setStyleSheet(QStringLiteral("background-color: #203040; border-radius: 6px;"));
                child(host.panel, "editAudioMeter")->setStyleSheet(QStringLiteral("background-color: #402030;"));
            }
        }
        const QImage ticked = host.shown();
        QVERIFY(!ticked.isNull());

        qDeleteAll(host.panel->findChildren<OpaqueBackdrop*>());
        host.window.repaint();
        const QImage reference = host.shown();
        const QString differing = difference(ticked, reference);
        if (!differing.isEmpty()) {
            const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
            QDir().mkpath(artifacts);
            ticked.save(artifacts + QStringLiteral("/editpaneltick-ticked.png"));
            reference.save(artifacts + QStringLiteral("/editpaneltick-seethrough.png"));
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing));
    }

    // Nor does it lay anything out: a new time of the same size leaves the layouts as they are
    // (laid out again at every tick, the panel cost more than its paints).
    void tickPaintsOnlyWhatItUpdates_data()
    {
        // The program applies its skin after the panels are built; that polish takes the
        // opaque painting away, which each paint must put back.
        QTest::addColumn<bool>("skinAfterPanel");
        QTest::newRow("skin before the panel") << false;
        QTest::newRow("skin after the panel") << true;
    }
    void tickPaintsOnlyWhatItUpdates()
    {
        QFETCH(bool, skinAfterPanel);
        QString error;
        if (skinAfterPanel)
            qApp->setStyleSheet(QString());
        else
            QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        Host host;
        if (skinAfterPanel)
            QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        for (int i = 0; i < 5; ++i)
            host.tick(false);
        PaintCounter counter;
        QList<QWidget*> widgets = host.window.findChildren<QWidget*>();
        widgets.append(&host.window);
        for (QWidget* widget : widgets)
            widget->installEventFilter(&counter);
        // The input lamp stays lit: a lamp that changes repaints the strip under it.
        for (int i = 0; i < 10; ++i)
            host.tick(false);
        const QSet<QString> ticking{QStringLiteral("editAudioMeter"), QStringLiteral("editTimeDisplay"),
                                    QStringLiteral("editSeekBar"), QStringLiteral("editAudioWaveform")};
        QVERIFY(!counter.painted.isEmpty());
        for (QWidget* widget : std::as_const(counter.painted))
            QVERIFY2(ticking.contains(widget->objectName()),
                     qPrintable(QStringLiteral("%1 (%2) painted").arg(widget->objectName(),
                                                                    widget->metaObject()->className())));
        QCOMPARE(counter.layoutRequests, 0);
    }

    // Held at its size between ticks, the time display still takes the size a free label gets
    // for a longer or shorter text or a larger font.
    void timeDisplayFitsItsText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("a longer text") << QStringLiteral("00:00:01:00") << QStringLiteral("-00:00:01:00") << QString();
        QTest::newRow("a shorter text") << QStringLiteral("-00:00:01:00") << QStringLiteral("00:00:02:00") << QString();
        QTest::newRow("a larger font") << QStringLiteral("00:00:01:00") << QStringLiteral("00:00:02:00")
                                       << QStringLiteral("font-size: 22pt;");
        QTest::newRow("other digits") << QStringLiteral("00:00:01:00") << QStringLiteral("11:11:11:11") << QString();
        QTest::newRow("other digits in a larger font")
            << QStringLiteral("00:00:01:00") << QStringLiteral("11:11:11:11") << QStringLiteral("font-size: 22pt;");
        QTest::newRow("a frame count") << QStringLiteral("00:00:01:00") << QStringLiteral("1500") << QString();
    }
    void timeDisplayFitsItsText()
    {
        QFETCH(QString, first);
        QFETCH(QString, later);
        QFETCH(QString, sheet);
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        Host host;
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        auto* transport = host.panel->findChild<EditTransportModule*>();
        QVERIFY(transport);
        QLabel* display = transport->timeDisplay();
        const auto free = [display] { return display->sizeHint().expandedTo(QSize(uiScaled(200), 0)); };
        // Two texts of the first size: the display is held after the first.
        for (int i = 0; i < 2; ++i) {
            transport->showTime({first, false});
            QTRY_COMPARE(display->size(), free());
        }
        if (!sheet.isEmpty())
            display->setStyleSheet(sheet);
        for (int i = 0; i < 2; ++i) {
            transport->showTime({later, false});
            QTRY_COMPARE(display->size(), free());
        }
        QCOMPARE(display->text(), later);
    }

    // What repaints elsewhere in the window, beside a ticking widget or inside one leaves the
    // ground under the ticking widgets as it was: their pictures are not taken again.
    void paintsElsewhereTakeNoPicture_data()
    {
        QTest::addColumn<QString>("painting");
        QTest::newRow("a panel elsewhere in the window") << QStringLiteral("elsewhere");
        QTest::newRow("the window away from the panel") << QStringLiteral("window");
        QTest::newRow("the file label above the waveform") << QStringLiteral("editFileLabel");
        QTest::newRow("the time mode button beside the time display") << QStringLiteral("editTimeModeButton");
        QTest::newRow("the fader beside the meter") << QStringLiteral("editNominalVolumeFader");
        QTest::newRow("a widget inside the meter") << QStringLiteral("inside");
    }
    void paintsElsewhereTakeNoPicture()
    {
        QFETCH(QString, painting);
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        Host host;
        // Stands for the ON AIR panel, whose meters and times repaint on every poll.
        auto* elsewhere = new QWidget(&host.window);
        elsewhere->setMinimumHeight(40);
        host.window.layout()->addWidget(elsewhere);
        QWidget* target = elsewhere;
        if (painting == QLatin1String("window"))
            target = &host.window;
        else if (painting == QLatin1String("inside"))
            target = new QWidget(child(host.panel, "editAudioMeter"));
        else if (painting != QLatin1String("elsewhere"))
            target = child(host.panel, qPrintable(painting));
        if (painting == QLatin1String("inside"))
            target->setGeometry(2, 2, 8, 8);
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        for (int i = 0; i < 5; ++i)
            host.tick(false);
        const QList<OpaqueBackdrop*> backdrops = host.panel->findChildren<OpaqueBackdrop*>();
        const auto retakes = [&backdrops] {
            long sum = 0;
            for (const OpaqueBackdrop* backdrop : backdrops)
                sum += backdrop->retakes();
            return sum;
        };
        const long before = retakes();
        QVERIFY(before > 0);
        const QRect away = elsewhere->geometry();
        for (int i = 0; i < 10; ++i) {
            if (target == &host.window)
                target->update(away);
            else
                target->update();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(retakes(), before);
    }

    // Paints beside the ticking widget (an ancestor paints under a see-through neighbour that
    // touches it, or under another ticking widget) or inside it leave the ground under it as it
    // was; the parent repainting all of itself does not.
    void paintsBesideTakeNoPicture_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("ticks");
        QTest::newRow("a neighbour touching its edge") << QRect(80, 20, 40, 40) << false << false;
        QTest::newRow("a ticking neighbour touching its edge") << QRect(80, 20, 40, 40) << false << true;
        QTest::newRow("a neighbour touching its corner") << QRect(80, 60, 40, 30) << false << false;
        QTest::newRow("a widget elsewhere in the window") << QRect(150, 70, 40, 20) << false << false;
        QTest::newRow("a widget inside it") << QRect(5, 5, 10, 10) << true << false;
    }
    void paintsBesideTakeNoPicture()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, inside);
        QFETCH(bool, ticks);
        QWidget window;
        window.resize(200, 100);
        auto* ticking = new QWidget(&window);
        ticking->setGeometry(20, 20, 60, 40);
        auto* backdrop = new OpaqueBackdrop(ticking);
        auto* painting = new QWidget(inside ? ticking : &window);
        painting->setGeometry(geometry);
        if (ticks)
            new OpaqueBackdrop(painting);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ticking->repaint();
        const long taken = backdrop->retakes();
        QVERIFY(taken > 0);
        for (int i = 0; i < 10; ++i) {
            painting->repaint();
            ticking->repaint();
        }
        QCOMPARE(backdrop->retakes(), taken);

        window.repaint();
        ticking->repaint();
        QCOMPARE(backdrop->retakes(), taken + 1);
    }

    // A sibling stacked below is no ancestor of the ticking widget (mapping one onto the other
    // walked off the top of the window), and a widget under it may be lent to another window (as
    // the settings dialog borrows pages) and paint there.
    void siblingsBelowAndWidgetsLentElsewhere()
    {
        QWidget window;
        window.resize(200, 100);
        auto* below = new QWidget(&window);
        below->setGeometry(0, 0, 200, 100);
        auto* lent = new QWidget(below);
        lent->setGeometry(10, 10, 50, 50);
        auto* ticking = new QWidget(&window);
        ticking->setGeometry(20, 20, 60, 40);
        new OpaqueBackdrop(ticking);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ticking->repaint();  // takes the picture and watches what lies under it, `lent` among them

        QWidget dialog;
        dialog.resize(100, 100);
        lent->setParent(&dialog);
        lent->show();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        lent->repaint();
        ticking->repaint();
        lent->setParent(below);  // given back
        lent->show();
        lent->repaint();
        ticking->repaint();
    }
};

PLOVIS_TEST_MAIN(TestEditPanelTick)
#include "tst_editpaneltick.moc"
