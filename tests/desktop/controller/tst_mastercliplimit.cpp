// The master clip limit: stored values to the ON AIR panel and the engine, the panel's LIM
// changes stored back with their record, and the limiting lamp's threshold.
#include "controller/mastercliplimit.h"
#include "playoutrig.h"

#include "app/settingsstore.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kEnabledKey = QStringLiteral("audio/masterClipLimit");
const QString kCeilingKey = QStringLiteral("audio/masterClipLimitCeilingDb");

// A panel and an engine stand-in that records what it was told and reads a set reduction.
struct Rig
{
    // The callbacks hold a pointer to this Rig, so the Rig has to outlive the MasterClipLimit that
    // was given them. The tests declare the Rig first, which destroys it last.
    MasterClipLimit::Engine engine()
    {
        MasterClipLimit::Engine calls;
        calls.setMasterLimiter = [this](bool enabled, double ceilingDb) {
            applied.append({enabled, ceilingDb});
        };
        // Reads the field at the moment of the call, so a test can change reductionDb while the
        // controller runs and the next poll sees the new value.
        calls.gainReductionDb = [this] { return reductionDb; };
        return calls;
    }

    QPushButton* limitButton() { return panel.findChild<QPushButton*>(QStringLiteral("programMasterLimitButton")); }
    bool lampLit() { return limitButton()->property("limiting").toBool(); }

    ControllerOperations operations;
    // Takes the address of operations, so operations must stay declared above it: it is then built
    // earlier and destroyed later than the panel.
    ProgramPanel panel{nullptr, &operations};
    QList<std::pair<bool, double>> applied;
    // An empty optional stands for an engine that gives no reading, which differs from 0.0, a
    // reading of no reduction.
    std::optional<double> reductionDb = 0.0;
};

} // namespace

class TestMasterClipLimit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row. The settings file outlives
    // a single test, so both keys are removed to let each one start from the defaults.
    void init()
    {
        const auto store = openSettingsFile();
        store->remove(kEnabledKey);
        store->remove(kCeilingKey);
    }

    void freshSettingsStartOnAtMinusOne();
    void storedValuesAreShownClampedAndKept_data();
    void storedValuesAreShownClampedAndKept();
    void panelChangeIsStoredAppliedAndRecorded();
    void aStoreThatCannotBeWrittenWarns_data();
    void aStoreThatCannotBeWrittenWarns();
    void lampFollowsTheReduction();
    void withoutPanelTheEngineStillGetsTheValues();
    void theRealControllersEngine();
};

void TestMasterClipLimit::freshSettingsStartOnAtMinusOne()
{
    Rig rig;
    // Capturing starts before the values are applied, so a record written by that call would be
    // seen.
    plovis::test::LogCapture log;
    MasterClipLimit limit(&rig.panel, rig.engine());
    limit.applyMasterClipLimit();
    QVERIFY(rig.limitButton()->isChecked());
    QCOMPARE(rig.panel.masterClipCeiling(), -1.0);
    // Comparing the whole list also shows that the engine was told exactly once.
    QCOMPARE(rig.applied, (QList<std::pair<bool, double>>{{true, -1.0}}));
    // Applying the stored values is not a change: no record.
    QVERIFY(!log.contains(QStringLiteral("AUDIO CLIP LIMIT")));
}

// The shown column is what the panel displays and applied is what reaches the engine callback. A
// stored -20 is displayed as -12, the low end of the panel's range, while the callback receives
// -20. Values that are no usable number give the default -1 in both places.
void TestMasterClipLimit::storedValuesAreShownClampedAndKept_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("shown");
    QTest::addColumn<double>("applied");
    QTest::newRow("-20") << QVariant(-20.0) << -12.0 << -20.0;
    QTest::newRow("+3") << QVariant(3.0) << 0.0 << 3.0;
    QTest::newRow("-6.5") << QVariant(-6.5) << -6.5 << -6.5;
    QTest::newRow("text") << QVariant(QStringLiteral("loud")) << -1.0 << -1.0;
    // Qt converts the text "nan" to a double without reporting an error, so this row needs more
    // than a check for a failed conversion.
    QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << -1.0 << -1.0;
}

void TestMasterClipLimit::storedValuesAreShownClampedAndKept()
{
    QFETCH(QVariant, stored);
    QFETCH(double, shown);
    QFETCH(double, applied);
    {
        const auto store = openSettingsFile();
        // False is the opposite of the default, so an unchecked button proves that the stored
        // value was read.
        store->setValue(kEnabledKey, false);
        store->setValue(kCeilingKey, stored);
    }
    Rig rig;
    MasterClipLimit limit(&rig.panel, rig.engine());
    limit.applyMasterClipLimit();
    QVERIFY(!rig.limitButton()->isChecked());
    QCOMPARE(rig.panel.masterClipCeiling(), shown);
    // The engine clamps on its own; it gets the value as stored.
    QCOMPARE(rig.applied.size(), 1);
    QCOMPARE(rig.applied.first().first, false);
    QCOMPARE(rig.applied.first().second, applied);
    const auto store = openSettingsFile();
    // Showing a value must not write it back. If displaying -20 as -12 counted as a panel change,
    // the store would now hold -12.
    QCOMPARE(store->value(kCeilingKey), stored);
}

void TestMasterClipLimit::panelChangeIsStoredAppliedAndRecorded()
{
    Rig rig;
    MasterClipLimit limit(&rig.panel, rig.engine());
    limit.applyMasterClipLimit();
    // Capturing starts after the stored values are applied, so the count below covers just the
    // panel change.
    plovis::test::LogCapture log;
    // The signal is emitted without touching the button. The results are read straight afterwards
    // with no event loop turn between, so storing, applying and recording must all happen inside
    // the emit.
    emit rig.panel.masterClipLimitChanged(false, -0.5);
    {
        const auto store = openSettingsFile();
        QCOMPARE(store->value(kEnabledKey).toBool(), false);
        QCOMPARE(store->value(kCeilingKey).toDouble(), -0.5);
    }
    QCOMPARE(rig.applied.last(), (std::pair<bool, double>{false, -0.5}));
    QCOMPARE(log.matching(QStringLiteral("AUDIO CLIP LIMIT")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("AUDIO CLIP LIMIT off ceiling=-0.5 dBFS")));
    emit rig.panel.masterClipLimitChanged(true, -1.0);
    QVERIFY(log.contains(QStringLiteral("AUDIO CLIP LIMIT on ceiling=-1 dBFS")));

    // The next start shows what was stored.
    emit rig.panel.masterClipLimitChanged(false, -3.0);
    // A second panel and controller on the same store play the part of the next start. The value
    // -3 differs from the earlier -0.5 and -1, so only the last change can satisfy the checks.
    Rig next;
    MasterClipLimit again(&next.panel, next.engine());
    again.applyMasterClipLimit();
    QVERIFY(!next.limitButton()->isChecked());
    QCOMPARE(next.panel.masterClipCeiling(), -3.0);
    QCOMPARE(next.applied.first(), (std::pair<bool, double>{false, -3.0}));
}

void TestMasterClipLimit::aStoreThatCannotBeWrittenWarns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("warned");
    QTest::newRow("a regular file") << "file" << false;
    // Root may write anywhere: a FIFO and a folder that is a file fail for every user.
    QTest::newRow("the store is a FIFO") << "fifo" << true;
    QTest::newRow("its folder is a file") << "under-file" << true;
}

void TestMasterClipLimit::aStoreThatCannotBeWrittenWarns()
{
    QFETCH(QString, kind);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("user.ini"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("under-file")) {
        // The resulting path has the form blocker/user.ini. Since blocker is a regular file,
        // nothing can be created below it.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        path = blocker.fileName() + QStringLiteral("/user.ini");
    }
    const QVariant previous = qApp->property("plovis.settingsFile");
    qApp->setProperty("plovis.settingsFile", path);
    // A failing QCOMPARE returns from the function early, so a guard puts the property back for
    // the tests that follow. It is declared before the rig and the controller and therefore runs
    // after both are destroyed.
    const auto restore = qScopeGuard([&] { qApp->setProperty("plovis.settingsFile", previous); });
    Rig rig;
    MasterClipLimit limit(&rig.panel, rig.engine());
    plovis::test::LogCapture log;
    // Nothing was applied beforehand, so the engine call checked below can only come from this
    // one.
    limit.storeMasterClipLimit(false, -2.0);
    const QList<plovis::test::LogCapture::Message> warnings = log.matching(QStringLiteral("AUDIO CLIP LIMIT not saved"));
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(warnings.first().type, QtWarningMsg);
    // The engine and the record follow the panel either way.
    QCOMPARE(rig.applied.last(), (std::pair<bool, double>{false, -2.0}));
    QVERIFY(log.contains(QStringLiteral("AUDIO CLIP LIMIT off ceiling=-2 dBFS")));
}

void TestMasterClipLimit::lampFollowsTheReduction()
{
    Rig rig;
    MasterClipLimit limit(&rig.panel, rig.engine());
    limit.applyMasterClipLimit();
    QVERIFY(limit.lampTimer()->isActive());
    QCOMPARE(limit.lampTimer()->interval(), 100);
    QCOMPARE(limit.lampTimer()->parent(), &rig.panel);
    // Exactly 0.1 dB leaves the lamp off.
    rig.reductionDb = 0.1;
    // Three times the 100 ms interval gives the timer a chance to light the lamp wrongly. A QTRY
    // macro would pass at its first look, because the lamp is off already.
    QTest::qWait(300);
    QVERIFY(!rig.lampLit());
    rig.reductionDb = 0.11;
    // This returns as soon as the lamp lights; the 5000 ms only bound a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(rig.lampLit(), 5000);
    // The engine gone: the lamp keeps its state.
    rig.reductionDb.reset();
    QTest::qWait(300);
    QVERIFY(rig.lampLit());
    // The lamp goes out at the same 0.1 dB that failed to light it, so one threshold holds in both
    // directions.
    rig.reductionDb = 0.1;
    QTRY_VERIFY_WITH_TIMEOUT(!rig.lampLit(), 5000);
}

void TestMasterClipLimit::withoutPanelTheEngineStillGetsTheValues()
{
    Rig rig;
    MasterClipLimit limit(nullptr, rig.engine());
    limit.applyMasterClipLimit();
    QCOMPARE(rig.applied, (QList<std::pair<bool, double>>{{true, -1.0}}));
    QVERIFY(limit.lampTimer());
    // With no panel to own it, the timer belongs to the controller itself.
    QCOMPARE(limit.lampTimer()->parent(), &limit);
}

// Through the playout controller's ON AIR engine (the fake), as the composition root wires it.
void TestMasterClipLimit::theRealControllersEngine()
{
    {
        const auto store = openSettingsFile();
        // Only the ceiling is stored, so the enabled state checked below comes from the default.
        store->setValue(kCeilingKey, -20.0);
    }
    PlayoutRig playout;
    playout.wire(&playout.selection);
    const auto& engine = playout.engine;
    ProgramPanel& panel = playout.panel;
    MasterClipLimit limit(&panel, MasterClipLimit::engineOf(playout.controller()));
    limit.applyMasterClipLimit();
    QCOMPARE(engine->audio().limiterEnabled, true);
    // The callback is handed -20 as stored; the clamping to -12 happens behind it, on the way to
    // the fake engine.
    QCOMPARE(engine->audio().limiterCeilingDb, -12.0);
    emit panel.masterClipLimitChanged(false, -2.0);
    QCOMPARE(engine->audio().limiterEnabled, false);
    QCOMPARE(engine->audio().limiterCeilingDb, -2.0);
    // The controller gone: changes are still stored, the engine calls do nothing.
    delete playout.controller();
    emit panel.masterClipLimitChanged(true, -4.0);
    const auto store = openSettingsFile();
    QCOMPARE(store->value(kCeilingKey).toDouble(), -4.0);
}

PLOVIS_TEST_MAIN(TestMasterClipLimit)
#include "tst_mastercliplimit.moc"
