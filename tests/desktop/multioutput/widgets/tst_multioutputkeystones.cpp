// Keystone targets of the multi-output window and the screen keystone table: where each keystone
// is kept, which outputs an applied keystone and a test pattern reach, the main screen's
// tracking (with the one-time move of the old program keystone) and the table's rows. The test
// runs on two offscreen screens.

#include "fakeauxoutputdeck.h"
#include "keystonehooklog.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "multioutput/widgets/multioutputkeystones.h"
#include "desktop/widgetsupport/modalscript.h"
#include "support/offscreenscreens.h"
#include "support/userfolders.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace plovis {

struct MultiOutputWindowTestAccess
{
    static void ensureKeystoneWindow(MultiOutputWindow& w)
    {
        if (!w.keystones->window())
            w.keystones->buildWindow();
    }
    static QWidget* keystoneWindow(MultiOutputWindow& w) { return w.keystones->window(); }
    static QGroupBox* screensGroup(MultiOutputWindow& w) { return w.keystones->screensGroup; }
    static QLabel* screensHintLabel(MultiOutputWindow& w) { return w.keystones->screensHintLabel; }
    static QGridLayout* screensGrid(MultiOutputWindow& w) { return w.keystones->screensGrid; }
    static MultiOutputConfig& config(MultiOutputWindow& w) { return w.config; }
    static QString mainScreenName(MultiOutputWindow& w) { return w.keystones->mainScreen; }
    static std::array<QString, 2>& ndiNames(MultiOutputWindow& w) { return w.ndiOutputNames; }
    static bool& ndiEnabled(MultiOutputWindow& w) { return w.ndiOutputsEnabled; }
    static KeystoneCorners keystoneForScreen(MultiOutputWindow& w, const QString& name) { return w.keystones->keystoneForScreen(name); }
    static void refreshMainScreen(MultiOutputWindow& w) { w.keystones->refreshMainScreen(); }
    static void applyProgramKeystones(MultiOutputWindow& w) { w.keystones->applyProgramKeystones(); }
    static void apply(MultiOutputWindow& w, const QString& target, int index, const KeystoneCorners& corners)
    {
        w.keystones->applyKeystoneToTarget(target, index, corners);
    }
    static void testPattern(MultiOutputWindow& w, const QString& target, int index, bool on)
    {
        w.keystones->setKeystoneTestPattern(target, index, on);
    }
    static QString screenUsers(MultiOutputWindow& w, const QString& name) { return w.keystones->screenUsers(name); }
    static void refreshScreenTable(MultiOutputWindow& w) { w.keystones->refreshScreenTable(); }
};

} // namespace plovis

using plovis::KeystoneCorners;
using Access = plovis::MultiOutputWindowTestAccess;

namespace {

const QString kLeft = QStringLiteral("KeystoneLeft");
const QString kRight = QStringLiteral("KeystoneRight");

KeystoneCorners shrunk()
{
    KeystoneCorners k;
    k.corners = {QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.9, 0.9), QPointF(0.1, 0.9)};
    return k;
}

KeystoneCorners tilted()
{
    KeystoneCorners k;
    k.corners = {QPointF(0, 0), QPointF(1, 0.1), QPointF(1, 0.9), QPointF(0, 1)};
    return k;
}


QString setKeystoneLine(const KeystoneCorners& k) { return QStringLiteral("setKeystone ") + formatKeystoneCorners(k); }

// True when the configuration written by one save reads back whole.
bool configStoreWorks()
{
    MultiOutputConfig probe;
    probe.screenKeystones.insert(QStringLiteral("probe"), shrunk());
    saveMultiOutputConfig(probe);
    const bool works = loadMultiOutputConfig() == probe;
    QFile::remove(settingsFilePath());
    return works;
}

// The widget in a cell of the table, or null.
QWidget* cell(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

QString cellText(QGridLayout* grid, int row, int column)
{
    QWidget* w = cell(grid, row, column);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    return {};
}

} // namespace

class TestMultiOutputKeystones : public QObject
{
    Q_OBJECT

    QTranslator english;
    std::shared_ptr<HookLog> log;
    std::unique_ptr<plovis::MultiOutputWindow> window;
    std::array<FakeAuxOutputDeck*, 2> decks{};

    // A window whose program output is on no screen yet, with stand-in decks and an empty log.
    void makeWindow()
    {
        log = std::make_shared<HookLog>();
        window = std::make_unique<plovis::MultiOutputWindow>(recordingHooks(log));
        decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        Access::ensureKeystoneWindow(*window);
        log->calls.clear();
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();
    }

    // Multi-deck mode with OUT2 on the left screen and OUT3 on the right one, both enabled.
    void placeDecks()
    {
        MultiOutputConfig& config = Access::config(*window);
        config.enabled = true;
        config.multiDeckMode = true;
        config.aux[0].enabled = true;
        config.aux[0].screen = kLeft;
        config.aux[1].enabled = true;
        config.aux[1].screen = kRight;
    }

    // The program output moves onto the named screen.
    void showProgramOn(const QString& name)
    {
        log->screenName = name;
        Access::refreshMainScreen(*window);
    }

    int rowCount() { return Access::screensGrid(*window)->count() / 4; }

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        QVERIFY2(QGuiApplication::screens().size() >= 2, "the test expects its two offscreen screens");
        QCOMPARE(QGuiApplication::screens().at(0)->name(), kLeft);
        QCOMPARE(QGuiApplication::screens().at(1)->name(), kRight);
    }

    void init()
    {
        QFile::remove(settingsFilePath());
        makeWindow();
    }

    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void keystoneWindowIsASiblingOfTheWindow()
    {
        QWidget parent;
        plovis::MultiOutputWindow child(plovis::MultiOutputHooks{}, &parent);
        Access::ensureKeystoneWindow(child);
        QWidget* keystoneWindow = Access::keystoneWindow(child);
        QVERIFY(keystoneWindow);
        QCOMPARE(keystoneWindow->objectName(), QStringLiteral("keystoneWindow"));
        QCOMPARE(keystoneWindow->parentWidget(), &parent);
        QVERIFY(keystoneWindow->isWindow());
        QVERIFY(keystoneWindow->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!keystoneWindow->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(keystoneWindow->testAttribute(Qt::WA_StyledBackground));
        QCOMPARE(Access::screensGroup(child)->objectName(), QStringLiteral("multiOutputScreens"));
        QCOMPARE(Access::screensGroup(child)->parentWidget(), keystoneWindow);
        QVERIFY(Access::screensHintLabel(child)->wordWrap());
        QCOMPARE(Access::screensGrid(child)->columnStretch(0), 1);
        QCOMPARE(keystoneWindow->size(), uiScaledSize(720, 320));
    }

    void keystoneWindowWithoutParentGoesWithTheWindow()
    {
        QPointer<QWidget> keystoneWindow = Access::keystoneWindow(*window);
        QVERIFY(keystoneWindow);
        window.reset();
        QVERIFY(keystoneWindow.isNull());
    }

    void hostDeletingTheKeystoneWindowLeavesNoDanglingTable()
    {
        delete Access::keystoneWindow(*window);
        QVERIFY(!Access::screensGrid(*window));
        Access::refreshScreenTable(*window);  // must not touch the deleted table
    }

    void keystoneForScreen()
    {
        Access::config(*window).screenKeystones.insert(kLeft, shrunk());
        QCOMPARE(Access::keystoneForScreen(*window, kLeft), shrunk());
        QVERIFY(isIdentityKeystone(Access::keystoneForScreen(*window, kRight)));
        QVERIFY(isIdentityKeystone(Access::keystoneForScreen(*window, QString())));
    }

    void screenKeystoneReachesEveryOutputOnThatScreen()
    {
        placeDecks();
        Access::config(*window).aux[1].screen = kLeft;
        Access::config(*window).aux[1].enabled = false;  // a disabled deck still gets it
        showProgramOn(kLeft);
        log->calls.clear();

        Access::apply(*window, kLeft, -1, tilted());

        QCOMPARE(Access::config(*window).screenKeystones.value(kLeft), tilted());
        QCOMPARE(log->calls, QStringList({QStringLiteral("programKeystone 1"), QStringLiteral("outputKeystone 1 0")}));
        QCOMPARE(log->programMatrix, keystoneHomography(tilted()));
        QCOMPARE(keystoneCalls(decks[0]), QStringList{setKeystoneLine(tilted())});
        QCOMPARE(keystoneCalls(decks[1]), QStringList{setKeystoneLine(tilted())});
    }

    void screenKeystoneSkipsOtherScreensAndOffMode()
    {
        placeDecks();
        showProgramOn(kRight);
        log->calls.clear();

        Access::apply(*window, kLeft, -1, shrunk());
        QVERIFY(log->calls.isEmpty());
        QCOMPARE(keystoneCalls(decks[0]), QStringList{setKeystoneLine(shrunk())});
        QVERIFY(keystoneCalls(decks[1]).isEmpty());

        // Without multi-deck mode the keystone is only stored; the decks' configuration picks it
        // up when the mode is switched on.
        decks[0]->calls.clear();
        Access::config(*window).multiDeckMode = false;
        Access::apply(*window, kLeft, -1, tilted());
        QCOMPARE(Access::config(*window).screenKeystones.value(kLeft), tilted());
        QVERIFY(keystoneCalls(decks[0]).isEmpty());
    }

    void identityRemovesTheScreenEntry()
    {
        Access::apply(*window, kLeft, -1, shrunk());
        QVERIFY(Access::config(*window).screenKeystones.contains(kLeft));
        Access::apply(*window, kLeft, -1, KeystoneCorners{});
        QVERIFY(!Access::config(*window).screenKeystones.contains(kLeft));
        QVERIFY(isIdentityKeystone(Access::keystoneForScreen(*window, kLeft)));
    }

    void applyingDoesNotSave()
    {
        const MultiOutputConfig before = loadMultiOutputConfig();
        Access::apply(*window, kLeft, -1, shrunk());
        Access::apply(*window, QString(), 101, shrunk());
        Access::apply(*window, QString(), 0, shrunk());
        QCOMPARE(loadMultiOutputConfig(), before);
    }

    void ndiTargets()
    {
        placeDecks();
        Access::apply(*window, QString(), 101, tilted());
        QCOMPARE(Access::config(*window).programOutputKeystones[1], tilted());
        QVERIFY(isIdentityKeystone(Access::config(*window).programOutputKeystones[0]));
        QCOMPARE(log->calls, QStringList{QStringLiteral("outputKeystone 1 1")});
        QCOMPARE(log->outputMatrix, keystoneHomography(tilted()));

        Access::apply(*window, QString(), 1, shrunk());
        QCOMPARE(Access::config(*window).aux[1].keystone, shrunk());
        QCOMPARE(keystoneCalls(decks[1]), QStringList{QStringLiteral("setNdiKeystone ") + formatKeystoneCorners(shrunk())});
        QVERIFY(keystoneCalls(decks[0]).isEmpty());

        // Not a target: nothing changes.
        const MultiOutputConfig before = Access::config(*window);
        log->calls.clear();
        Access::apply(*window, QString(), 7, shrunk());
        Access::apply(*window, QString(), -1, shrunk());
        QCOMPARE(Access::config(*window), before);
        QVERIFY(log->calls.isEmpty());
    }

    void testPattern_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("multiDeck");
        QTest::addColumn<QStringList>("hookCalls");
        QTest::addColumn<QStringList>("deck0");
        QTest::addColumn<QStringList>("deck1");
        const QString on0 = QStringLiteral("setKeystoneEditing 1 ndi=0");
        const QString on1 = QStringLiteral("setKeystoneEditing 1 ndi=1");
        // The program is on the left screen; OUT2 (enabled) on the left, OUT3 (disabled) on the left too.
        QTest::newRow("main screen, multi-deck") << kLeft << -1 << true
                                                 << QStringList{QStringLiteral("programPattern 1")} << QStringList{on0}
                                                 << QStringList{};
        QTest::newRow("main screen, mode off") << kLeft << -1 << false
                                               << QStringList{QStringLiteral("programPattern 1")} << QStringList{}
                                               << QStringList{};
        QTest::newRow("other screen") << kRight << -1 << true << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("program NDI") << QString() << 101 << true << QStringList{QStringLiteral("outputPattern 1 1")}
                                     << QStringList{} << QStringList{};
        QTest::newRow("OUT2 NDI") << QString() << 0 << false << QStringList{} << QStringList{on1} << QStringList{};
        QTest::newRow("OUT3 NDI") << QString() << 1 << true << QStringList{} << QStringList{} << QStringList{on1};
        QTest::newRow("no target") << QString() << 5 << true << QStringList{} << QStringList{} << QStringList{};
    }

    void testPattern()
    {
        QFETCH(QString, target);
        QFETCH(int, index);
        QFETCH(bool, multiDeck);
        QFETCH(QStringList, hookCalls);
        QFETCH(QStringList, deck0);
        QFETCH(QStringList, deck1);
        placeDecks();
        MultiOutputConfig& config = Access::config(*window);
        config.multiDeckMode = multiDeck;
        config.aux[1].screen = kLeft;
        config.aux[1].enabled = false;
        showProgramOn(kLeft);
        log->calls.clear();
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();

        Access::testPattern(*window, target, index, true);

        auto editing = [](FakeAuxOutputDeck* deck) {
            return deck->calls.filter(QStringLiteral("setKeystoneEditing"));
        };
        QCOMPARE(log->calls, hookCalls);
        QCOMPARE(editing(decks[0]), deck0);
        QCOMPARE(editing(decks[1]), deck1);

        log->calls.clear();
        Access::testPattern(*window, target, index, false);
        QCOMPARE(log->calls.size(), hookCalls.size());
        for (const QString& line : std::as_const(log->calls))
            QVERIFY2(line.endsWith(QLatin1String(" 0")), qPrintable(line));
    }

    void screenUsers()
    {
        QVERIFY(Access::screenUsers(*window, kLeft).isEmpty());
        placeDecks();
        Access::config(*window).aux[1].screen = kLeft;
        showProgramOn(kLeft);
        QCOMPARE(Access::screenUsers(*window, kLeft), QStringLiteral("Output 1, Output 2, Output 3"));
        QVERIFY(Access::screenUsers(*window, kRight).isEmpty());

        Access::config(*window).aux[0].enabled = false;
        QCOMPARE(Access::screenUsers(*window, kLeft), QStringLiteral("Output 1, Output 3"));
        Access::config(*window).multiDeckMode = false;
        QCOMPARE(Access::screenUsers(*window, kLeft), QStringLiteral("Output 1"));

        // No program screen: an empty name is nobody's screen.
        showProgramOn(QString());
        QVERIFY(Access::screenUsers(*window, QString()).isEmpty());
    }

    void mainScreenChangeAppliesThatScreensKeystone()
    {
        MultiOutputConfig& config = Access::config(*window);
        config.screenKeystones.insert(kRight, tilted());
        config.programOutputKeystones[1] = shrunk();

        showProgramOn(kRight);
        QCOMPARE(Access::mainScreenName(*window), kRight);
        QCOMPARE(log->calls, QStringList({QStringLiteral("programKeystone 1"), QStringLiteral("outputKeystone 1 1")}));
        QCOMPARE(log->programMatrix, keystoneHomography(tilted()));
        QCOMPARE(log->outputMatrix, keystoneHomography(shrunk()));

        // The same name again: nothing happens.
        log->calls.clear();
        Access::refreshMainScreen(*window);
        QVERIFY(log->calls.isEmpty());

        // Onto a screen without a keystone: the program output is uncorrected.
        showProgramOn(kLeft);
        QCOMPARE(log->calls.first(), QStringLiteral("programKeystone 0"));
        QCOMPARE(log->programMatrix, kIdentityKeystoneHomography);
    }

    void oldProgramKeystoneMovesToTheMainScreenOnce()
    {
        const bool storeWorks = configStoreWorks();
        MultiOutputConfig& config = Access::config(*window);
        config.mainKeystone = shrunk();

        showProgramOn(kLeft);
        QCOMPARE(config.screenKeystones.value(kLeft), shrunk());
        QVERIFY(isIdentityKeystone(config.mainKeystone));
        QCOMPARE(log->programMatrix, keystoneHomography(shrunk()));

        // The next screen gets nothing: the old keystone has moved already.
        showProgramOn(kRight);
        QVERIFY(!config.screenKeystones.contains(kRight));

        QVERIFY2(storeWorks, "the configuration store did not keep the configuration");
        const MultiOutputConfig saved = loadMultiOutputConfig();
        QCOMPARE(saved.screenKeystones.value(kLeft), shrunk());
        QVERIFY(isIdentityKeystone(saved.mainKeystone));
    }

    void oldProgramKeystoneStaysWhenTheScreenHasItsOwn()
    {
        MultiOutputConfig& config = Access::config(*window);
        config.mainKeystone = shrunk();
        config.screenKeystones.insert(kLeft, tilted());
        const MultiOutputConfig saved = loadMultiOutputConfig();
        showProgramOn(kLeft);
        QCOMPARE(config.screenKeystones.value(kLeft), tilted());
        QCOMPARE(config.mainKeystone, shrunk());
        QCOMPARE(loadMultiOutputConfig(), saved);  // nothing saved
    }

    void noProgramScreenAndNoHooks()
    {
        plovis::MultiOutputWindow bare(plovis::MultiOutputHooks{});
        Access::ensureKeystoneWindow(bare);
        Access::config(bare).mainKeystone = shrunk();
        Access::refreshMainScreen(bare);
        Access::applyProgramKeystones(bare);
        Access::apply(bare, QString(), 101, shrunk());
        Access::testPattern(bare, QString(), 101, true);
        Access::testPattern(bare, kLeft, -1, true);
        QVERIFY(Access::mainScreenName(bare).isEmpty());
        QCOMPARE(Access::config(bare).mainKeystone, shrunk());  // no screen to move it to
        Access::ndiEnabled(bare) = false;
        Access::ndiNames(bare) = {};
        Access::refreshScreenTable(bare);
        QCOMPARE(Access::screensGrid(bare)->count(), 4 * int(QGuiApplication::screens().size()));
    }

    void tableRows_data()
    {
        QTest::addColumn<bool>("registryEnabled");
        QTest::addColumn<QString>("out2Name");
        QTest::addColumn<QString>("out3Name");
        QTest::addColumn<QStringList>("buttonNames");
        const QStringList screens{QStringLiteral("multiOutputScreenKeystone0"), QStringLiteral("multiOutputScreenKeystone1")};
        QTest::newRow("registry on, both named")
            << true << QStringLiteral("Stage") << QStringLiteral("Lobby")
            << screens + QStringList{QStringLiteral("multiOutputProgramKeystoneNDI"), QStringLiteral("multiOutputAuxKeystone2"),
                                     QStringLiteral("multiOutputAuxKeystone3")};
        QTest::newRow("registry off") << false << QString() << QString() << screens;
        QTest::newRow("only OUT3 named") << true << QString() << QStringLiteral("Lobby")
                                         << screens + QStringList{QStringLiteral("multiOutputProgramKeystoneNDI"),
                                                                  QStringLiteral("multiOutputAuxKeystone3")};
    }

    void tableRows()
    {
        QFETCH(bool, registryEnabled);
        QFETCH(QString, out2Name);
        QFETCH(QString, out3Name);
        QFETCH(QStringList, buttonNames);
        Access::ndiEnabled(*window) = registryEnabled;
        Access::ndiNames(*window) = {out2Name, out3Name};
        Access::refreshScreenTable(*window);
        Access::refreshScreenTable(*window);  // a rebuild replaces the rows, it adds none

        QGridLayout* grid = Access::screensGrid(*window);
        QCOMPARE(rowCount(), int(buttonNames.size()));
        for (int row = 0; row < buttonNames.size(); ++row) {
            QWidget* button = cell(grid, row, 3);
            QVERIFY(button);
            QCOMPARE(button->objectName(), buttonNames[row]);
            QCOMPARE(cellText(grid, row, 3), QStringLiteral("Keystone..."));
            QCOMPARE(cell(grid, row, 0)->font().weight(), QFont::Bold);
        }
    }

    void tableTexts()
    {
        placeDecks();
        Access::config(*window).aux[1].screen = kLeft;
        Access::config(*window).aux[1].keystone = shrunk();
        Access::config(*window).screenKeystones.insert(kLeft, tilted());
        Access::ndiEnabled(*window) = true;
        Access::ndiNames(*window) = {QStringLiteral("Stage %1"), QStringLiteral("<b>Lobby</b>")};
        showProgramOn(kLeft);
        Access::refreshScreenTable(*window);
        QGridLayout* grid = Access::screensGrid(*window);
        QCOMPARE(rowCount(), 5);

        QScreen* left = QGuiApplication::screens().at(0);
        const QSize pixels = left->geometry().size() * left->devicePixelRatio();
        QCOMPARE(cellText(grid, 0, 0), QStringLiteral("1: %1 (%2x%3) [Main]").arg(kLeft).arg(pixels.width()).arg(pixels.height()));
        QCOMPARE(cellText(grid, 0, 1), QStringLiteral("Used by: Output 1, Output 2, Output 3"));
        QCOMPARE(cellText(grid, 0, 2), QStringLiteral("Corrected"));
        QCOMPARE(cell(grid, 0, 2)->styleSheet(), QStringLiteral("color: #2BD1BE;"));
        QVERIFY(cellText(grid, 1, 0).startsWith(QLatin1String("2: ") + kRight));
        QCOMPARE(cellText(grid, 1, 1), QStringLiteral("No output"));
        QCOMPARE(cellText(grid, 1, 2), QStringLiteral("No correction"));
        QVERIFY(cell(grid, 1, 2)->styleSheet().isEmpty());

        QCOMPARE(cellText(grid, 2, 0), QStringLiteral("NDI"));
        QCOMPARE(cellText(grid, 2, 1), QStringLiteral("Used by: Output 1 (NDI)"));
        QCOMPARE(cellText(grid, 2, 2), QStringLiteral("No correction"));
        QCOMPARE(cellText(grid, 3, 0), QStringLiteral("NDI Stage %1"));
        QCOMPARE(cellText(grid, 3, 1), QStringLiteral("Used by: Output 2"));
        QCOMPARE(cellText(grid, 3, 2), QStringLiteral("No correction"));
        QCOMPARE(cellText(grid, 4, 0), QStringLiteral("NDI <b>Lobby</b>"));
        QCOMPARE(qobject_cast<QLabel*>(cell(grid, 4, 0))->textFormat(), Qt::PlainText);
        QCOMPARE(cellText(grid, 4, 1), QStringLiteral("Used by: Output 3"));
        QCOMPARE(cellText(grid, 4, 2), QStringLiteral("Corrected"));

        // The identity keystone removes the screen's entry, and the row says so.
        Access::apply(*window, kLeft, -1, KeystoneCorners{});
        Access::refreshScreenTable(*window);
        QCOMPARE(cellText(grid, 0, 2), QStringLiteral("No correction"));
    }

    void rebuiltRowsAreDeletedLater()
    {
        Access::refreshScreenTable(*window);
        QPointer<QWidget> oldButton = cell(Access::screensGrid(*window), 0, 3);
        QVERIFY(oldButton);
        Access::refreshScreenTable(*window);
        QVERIFY(oldButton);  // still alive until the event loop runs
        QVERIFY(oldButton->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(oldButton.isNull());
    }

    void buttonsOpenTheEditorOnTheirTarget_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("screen") << QStringLiteral("multiOutputScreenKeystone1") << QStringLiteral("Keystone: ") + kRight;
        QTest::newRow("program NDI") << QStringLiteral("multiOutputProgramKeystoneNDI")
                                     << QStringLiteral("Keystone: output 1 to NDI");
        QTest::newRow("OUT3 NDI") << QStringLiteral("multiOutputAuxKeystone3") << QStringLiteral("Keystone: Output 3");
    }

    void buttonsOpenTheEditorOnTheirTarget()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        Access::ndiEnabled(*window) = true;
        Access::ndiNames(*window) = {QStringLiteral("Stage"), QStringLiteral("Lobby")};
        Access::refreshScreenTable(*window);
        auto* push = Access::screensGroup(*window)->findChild<QPushButton*>(button);
        QVERIFY(push);

        QString seenTitle;
        QWidget* seenParent = nullptr;
        plovis::test::ModalScript script;
        script.expectNamed(QStringLiteral("keystoneEditor"), [&](QWidget* dialog) {
            seenTitle = dialog->windowTitle();
            seenParent = dialog->parentWidget();
            static_cast<QDialog*>(dialog)->reject();
        });
        push->click();
        QVERIFY(script.done());
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenParent, Access::keystoneWindow(*window));
        // Closing rebuilt the table; the clicked button goes on the next turn.
        QCOMPARE(rowCount(), 5);
    }

    void closingTheEditorRefreshesTheTable()
    {
        Access::refreshScreenTable(*window);
        auto editLeft = [this](int button) {
            plovis::test::ModalScript script;
            script.expectNamed(QStringLiteral("keystoneEditor"), [button](QWidget* dialog) {
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("keystoneCorner0X"))->setValue(12);
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::StandardButton(button))->click();
            });
            qobject_cast<QPushButton*>(cell(Access::screensGrid(*window), 0, 3))->click();
            return script.done();
        };
        QVERIFY(editLeft(QDialogButtonBox::Ok));
        QCOMPARE(cellText(Access::screensGrid(*window), 0, 2), QStringLiteral("Corrected"));
        QVERIFY(Access::config(*window).screenKeystones.contains(kLeft));
        QVERIFY(editLeft(QDialogButtonBox::Cancel));
        QCOMPARE(cellText(Access::screensGrid(*window), 0, 2), QStringLiteral("Corrected"));
    }
};

// The window's table lists every screen, so the test brings two screens of its own.
PLOVIS_TEST_MAIN_WITH_SCREENS(TestMultiOutputKeystones, R"({"screens": [
            {"name": "KeystoneLeft", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "KeystoneRight", "x": 1920, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")

#include "tst_multioutputkeystones.moc"
