// The extra outputs on a machine with one screen, which the controller window is on: the screen
// is listed but cannot be chosen, ticking "Use" opens no full-screen window over the controller,
// and a stored choice of that screen is refused with its reason until the controller moves away.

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

const QString kScreen = QStringLiteral("OnlyScreen");

// The screen the controller is on, as the composition root reports it.
struct ControllerScreen
{
    QString name = kScreen;
};

std::unique_ptr<MultiOutputWindow> makeWindow(const std::shared_ptr<ControllerScreen>& controller)
{
    plovis::MultiOutputHooks hooks;
    hooks.controllerScreenName = [controller] { return controller->name; };
    return std::make_unique<MultiOutputWindow>(std::move(hooks));
}

void storeConfig(const QString& screen, bool deckEnabled)
{
    MultiOutputConfig config;
    config.enabled = true;
    config.multiDeckMode = true;
    config.aux[0].enabled = deckEnabled;
    config.aux[0].screen = screen;
    saveMultiOutputConfig(config);
}

bool itemEnabled(QComboBox* combo, int row)
{
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    return model && model->item(row)->isEnabled();
}

QWidget* visibleOutputWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName().startsWith(QLatin1String("auxOutputWindow")) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class TestMultiOutputControllerScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<plovis::UiLanguageManager> language;

private slots:
    void initTestCase()
    {
        language = std::make_unique<plovis::UiLanguageManager>(qApp);
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QCOMPARE(QGuiApplication::primaryScreen()->name(), kScreen);
    }

    void cleanup()
    {
        saveMultiOutputConfig(MultiOutputConfig{});
        QVERIFY(!multiOutputConfigToJson(MultiOutputConfig{}).isEmpty());
    }

    void controllersScreenIsListedButNotOffered()
    {
        storeConfig(QString(), false);
        auto controller = std::make_shared<ControllerScreen>();
        auto window = makeWindow(controller);
        QComboBox* combo = Access::controls(*window, 0).screenCombo;
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemData(0).toString(), kScreen);
        QVERIFY(combo->itemText(0).endsWith(QStringLiteral(" (in use by the Controller)")));
        QVERIFY(!itemEnabled(combo, 0));
        QVERIFY(itemEnabled(combo, 1));
        // Nothing chosen yet: the only screen the output may use is none.
        QCOMPARE(combo->currentData().toString(), QString::fromLatin1(kNoOutputScreen));
    }

    // The real decks: ticking "Use" must not put a full-screen window over the controller.
    void tickingUseOpensNoWindowOverTheController()
    {
        storeConfig(QString(), false);
        auto controller = std::make_shared<ControllerScreen>();
        auto window = makeWindow(controller);
        window->show();
        Access::controls(*window, 0).enabledCheck->setChecked(true);
        QVERIFY(loadMultiOutputConfig().aux[0].enabled);
        QCOMPARE(loadMultiOutputConfig().aux[0].screen, QString::fromLatin1(kNoOutputScreen));
        QCoreApplication::processEvents();
        QWidget* output = visibleOutputWindow();
        QVERIFY2(!output, output ? qPrintable(output->objectName()) : "");
        window.reset();
    }

    // A stored choice of the controller's screen stays stored, gives the deck no window there and
    // says why; once the controller is elsewhere the deck gets the screen back.
    void storedControllersScreenIsRefusedWithItsReason()
    {
        storeConfig(kScreen, true);
        auto controller = std::make_shared<ControllerScreen>();
        auto window = makeWindow(controller);
        const std::array<FakeAuxOutputDeck*, 2> decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        QCOMPARE(decks[0]->lastConfig.screen, QString::fromLatin1(kNoOutputScreen));
        QVERIFY(decks[0]->lastConfig.enabled);
        QCOMPARE(Access::controls(*window, 0).screenCombo->currentData().toString(), kScreen);
        const QString reason = QStringLiteral("Output 2 shows no picture on the Controller's screen. Choose another screen.");
        QVERIFY2(Access::controls(*window, 0).statusLabel->text().contains(reason),
                 qPrintable(Access::controls(*window, 0).statusLabel->text()));
        QVERIFY(!Access::controls(*window, 1).statusLabel->text().contains(reason));

        // Applying keeps the operator's choice stored; it is only withheld from the deck.
        Access::controls(*window, 0).syncCheck->toggle();
        QCOMPARE(loadMultiOutputConfig().aux[0].screen, kScreen);
        QCOMPARE(decks[0]->lastConfig.screen, QString::fromLatin1(kNoOutputScreen));

        controller->name = QStringLiteral("SomewhereElse");
        QTRY_COMPARE(decks[0]->lastConfig.screen, kScreen);
        QVERIFY(itemEnabled(Access::controls(*window, 0).screenCombo, 0));
        QVERIFY(!Access::controls(*window, 0).statusLabel->text().contains(reason));
    }
};

PLOVIS_TEST_MAIN_WITH_SCREENS(TestMultiOutputControllerScreen, R"({"screens": [
            {"name": "OnlyScreen", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")

#include "tst_multioutputcontrollerscreen.moc"
