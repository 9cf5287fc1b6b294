// The extra outputs on three screens: the controller on the first, the program output on the
// second. A screen another output uses (the controller, OUT 1, the other extra output) is listed
// with its user but cannot be chosen, and a stored choice of it is withheld from the deck with
// its reason, so no extra output covers the program output for the audience.

#include "fakeauxoutputdeck.h"

#include "app/uilanguagemanager.h"
#include "multioutput/multioutputconfig.h"
#include "multioutput/widgets/multioutputdeckcontrols.h"
#include "support/offscreenscreens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace plovis {

struct MultiOutputWindowTestAccess
{
    static MultiOutputDeckControls& controls(MultiOutputWindow& w, int i) { return w.deckColumns->controls(i); }
};

} // namespace plovis

using plovis::MultiOutputWindow;
using Access = plovis::MultiOutputWindowTestAccess;

namespace {

const QString kController = QStringLiteral("ControllerScreen");
const QString kProgram = QStringLiteral("ProgramScreen");
const QString kThird = QStringLiteral("ThirdScreen");
const QString kNone = QString::fromLatin1(kNoOutputScreen);

// Where the composition root reports the controller and the shown program output.
struct Occupied
{
    QString controller = kController;
    QString program = kProgram;
};

std::unique_ptr<MultiOutputWindow> makeWindow(const std::shared_ptr<Occupied>& occupied)
{
    plovis::MultiOutputHooks hooks;
    hooks.controllerScreenName = [occupied] { return occupied->controller; };
    hooks.programOutputScreenName = [occupied] { return occupied->program; };
    return std::make_unique<MultiOutputWindow>(std::move(hooks));
}

void storeConfig(const QString& out2Screen, bool out2Enabled, const QString& out3Screen, bool out3Enabled)
{
    MultiOutputConfig config;
    config.enabled = true;
    config.multiDeckMode = true;
    config.aux[0].enabled = out2Enabled;
    config.aux[0].screen = out2Screen;
    config.aux[1].enabled = out3Enabled;
    config.aux[1].screen = out3Screen;
    saveMultiOutputConfig(config);
}

// "text|offered" of each screen item of a deck's screen chooser.
QStringList screenItems(MultiOutputWindow& window, int deck)
{
    QComboBox* combo = Access::controls(window, deck).screenCombo;
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    QStringList items;
    for (int row = 0; row < QGuiApplication::screens().size(); ++row)
        items << combo->itemText(row) + (model->item(row)->isEnabled() ? QStringLiteral("|offered") : QStringLiteral("|refused"));
    return items;
}

QString status(MultiOutputWindow& window, int deck)
{
    return Access::controls(window, deck).statusLabel->text();
}

} // namespace

class TestMultiOutputScreensInUse : public QObject
{
    Q_OBJECT

    std::unique_ptr<plovis::UiLanguageManager> language;

private slots:
    void initTestCase()
    {
        language = std::make_unique<plovis::UiLanguageManager>(qApp);
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCOMPARE(QGuiApplication::screens().size(), 3);
    }

    void cleanup()
    {
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        saveMultiOutputConfig(MultiOutputConfig{});
    }

    void screensOfOtherOutputsAreListedButNotOffered()
    {
        storeConfig(QString(), false, kThird, true);
        auto occupied = std::make_shared<Occupied>();
        auto window = makeWindow(occupied);
        const QStringList out2 = screenItems(*window, 0);
        QVERIFY2(out2.at(0).endsWith(QStringLiteral(" (in use by the Controller)|refused")), qPrintable(out2.join(u'\n')));
        QVERIFY2(out2.at(1).endsWith(QStringLiteral(" (in use by Output 1)|refused")), qPrintable(out2.join(u'\n')));
        QVERIFY2(out2.at(2).endsWith(QStringLiteral(" (in use by Output 3)|refused")), qPrintable(out2.join(u'\n')));
        // Nothing chosen yet and every screen taken: no display.
        QCOMPARE(Access::controls(*window, 0).screenCombo->currentData().toString(), kNone);
        // Output 3 keeps its own screen.
        QVERIFY2(screenItems(*window, 1).at(2).endsWith(QStringLiteral("|offered")), qPrintable(screenItems(*window, 1).join(u'\n')));

        // Output 3 leaves the third screen: it is offered to Output 2 at once.
        QComboBox* out3 = Access::controls(*window, 1).screenCombo;
        out3->setCurrentIndex(out3->findData(kNone));
        QCOMPARE(loadMultiOutputConfig().aux[1].screen, kNone);
        QVERIFY2(screenItems(*window, 0).at(2).endsWith(QStringLiteral("|offered")), qPrintable(screenItems(*window, 0).join(u'\n')));
    }

    // A stored choice of the program output's screen stays stored but gives the deck no window
    // there, with the reason; once the program output is hidden the deck gets the screen back.
    void storedProgramScreenIsWithheldWithItsReason()
    {
        storeConfig(kProgram, true, QString(), false);
        auto occupied = std::make_shared<Occupied>();
        auto window = makeWindow(occupied);
        const std::array<FakeAuxOutputDeck*, 2> decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        QCOMPARE(decks[0]->lastConfig.screen, kNone);
        QVERIFY(decks[0]->lastConfig.enabled);
        QCOMPARE(Access::controls(*window, 0).screenCombo->currentData().toString(), kProgram);
        const QString reason = QStringLiteral("Output 2 shows no picture on the screen Output 1 uses. Choose another screen.");
        QVERIFY2(status(*window, 0).contains(reason), qPrintable(status(*window, 0)));
        // The ON AIR panel and the rows' header say that OUT 2 shows its picture nowhere.
        QCOMPARE(window->outputWithoutPlace(0), reason);
        QVERIFY2(window->outputTargetSummary(0).endsWith(QStringLiteral(" (in use by Output 1)")),
                 qPrintable(window->outputTargetSummary(0)));
        QVERIFY(window->outputWithoutPlace(1).isEmpty());

        Access::controls(*window, 0).syncCheck->toggle();
        QCOMPARE(loadMultiOutputConfig().aux[0].screen, kProgram);
        QCOMPARE(decks[0]->lastConfig.screen, kNone);

        occupied->program.clear();
        QTRY_COMPARE(decks[0]->lastConfig.screen, kProgram);
        QVERIFY(!status(*window, 0).contains(reason));
        QVERIFY(window->outputWithoutPlace(0).isEmpty());
        QVERIFY(!window->outputTargetSummary(0).contains(QStringLiteral("in use")));
    }

    // Two decks stored on one screen: the first keeps it, the second is withheld and says why.
    void ofTwoDecksOnOneScreenTheFirstKeepsIt()
    {
        storeConfig(kThird, true, kThird, true);
        auto occupied = std::make_shared<Occupied>();
        auto window = makeWindow(occupied);
        const std::array<FakeAuxOutputDeck*, 2> decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        QCOMPARE(decks[0]->lastConfig.screen, kThird);
        QCOMPARE(decks[1]->lastConfig.screen, kNone);
        QVERIFY2(screenItems(*window, 0).at(2).endsWith(QStringLiteral("|offered")), qPrintable(screenItems(*window, 0).join(u'\n')));
        QVERIFY2(screenItems(*window, 1).at(2).endsWith(QStringLiteral(" (in use by Output 2)|refused")),
                 qPrintable(screenItems(*window, 1).join(u'\n')));
        QVERIFY2(status(*window, 1).contains(QStringLiteral("Output 3 shows no picture on the screen Output 2 uses.")),
                 qPrintable(status(*window, 1)));
        QVERIFY(!status(*window, 0).contains(QStringLiteral("shows no picture")));
    }

    // The choosers follow a language switch, marks and the fixed items included.
    void theChoosersFollowTheLanguage()
    {
        storeConfig(QString(), false, QString(), false);
        auto occupied = std::make_shared<Occupied>();
        auto window = makeWindow(occupied);
        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        window->retranslate();
        QComboBox* screens = Access::controls(*window, 0).screenCombo;
        QCOMPARE(screens->itemText(screens->findData(kNone)), QStringLiteral("なし（コントローラーのみ）"));
        QVERIFY2(screenItems(*window, 0).at(1).endsWith(QStringLiteral("（出力 1 が使用中）|refused")),
                 qPrintable(screenItems(*window, 0).join(u'\n')));
        QCOMPARE(Access::controls(*window, 0).audioDeviceCombo->itemText(0), QStringLiteral("システムの既定"));
    }
};

PLOVIS_TEST_MAIN_WITH_SCREENS(TestMultiOutputScreensInUse, R"({"screens": [
            {"name": "ControllerScreen", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "ProgramScreen", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "ThirdScreen", "x": 3840, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")

#include "tst_multioutputscreensinuse.moc"
