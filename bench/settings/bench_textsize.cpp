// The text size commit over the running controller (the composition root built on its two
// windows, the skin applied): AppearanceSettingsPage::applyTextSizeLevel between Small and Medium,
// the application font and style sheet rescaled and every widget repainted, up to the end of
// the event-loop turn that paints it. Beside it, in the same run and on the same widgets, the
// plain peer: QApplication::setFont and setStyleSheet with the same two fonts and sheets and the
// same painting turn. The ratio is what the commit's own work costs.
// Two more rows: the window scaling's restyle of the application between the skin at two scales
// (0.95 and 0.90, as a fit of the controller to a 1920 x 1080 screen applies them) through the
// program's setApplicationStyleSheet, beside Qt's own QApplication::setStyleSheet of the same
// two sheets, each up to the end of the painting turn.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench/bench_textsize

#include "controller/maincontroller.h"
#include "settings/widgets/appearancesettingspage.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/applicationstylesheet.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "desktop/widgetsupport/modalscript.h"
#include "support/userfolders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace {

struct RunningController
{
    RunningController()
        : languages(qApp)
    {
        applyControllerSkin(qApp, defaultControllerSkinKey());
        program = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window = std::make_unique<QWidget>();
        window->resize(1600, 900);
        // Started without a project, as an operator would: the launcher is closed with "Start
        // Without a Project" before anything is measured.
        plovis::test::ModalScript script;
        script.expectNamed(QStringLiteral("projectLauncherDialog"), [](QWidget* dialog) {
            if (auto* empty = dialog->findChild<QPushButton*>(QStringLiteral("projectEmptyButton")))
                empty->click();
        });
        main = std::make_unique<MainController>(program.get(), window.get(), false, &languages);
        window->show();
        QElapsedTimer waited;
        waited.start();
        while ((!script.done() || QApplication::activeModalWidget()) && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~RunningController()
    {
        main.reset();
        window.reset();
        program.reset();
    }

    plovis::UiLanguageManager languages;
    std::unique_ptr<QWidget> program;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<MainController> main;
};

void TextSizeCommit(benchmark::State& state)
{
    AppearanceSettingsPage page;
    int level = 0;
    for (auto _ : state) {
        level = 1 - level;
        page.applyTextSizeLevel(level);
        QApplication::processEvents();
    }
    page.applyTextSizeLevel(0);
    QApplication::processEvents();
}

void PlainSetFontAndStyleSheet(benchmark::State& state)
{
    // The same two fonts and sheets the commit sets, made once up front.
    const QFont base = QApplication::font();
    QFont fonts[2] = {base, base};
    fonts[1].setPointSizeF(base.pointSizeF() * 1.2);
    QString sheets[2];
    const QString unscaled = qApp->property("controllerUnscaledStyleSheet").toString();
    for (int level = 0; level < 2; ++level) {
        setTextSizeLevel(level);
        sheets[level] = scaleStyleSheetFonts(unscaled);
    }
    setTextSizeLevel(0);
    int level = 0;
    for (auto _ : state) {
        level = 1 - level;
        QApplication::setFont(fonts[level]);
        qApp->setStyleSheet(sheets[level]);
        QApplication::processEvents();
    }
    QApplication::setFont(base);
    qApp->setStyleSheet(sheets[0]);
    QApplication::processEvents();
}

// The skin's sheet at the two scales of a controller fit.
struct ScaledSheets
{
    QString sheets[2];
    ScaledSheets()
    {
        const QString unscaled = qApp->property("controllerUnscaledStyleSheet").toString();
        const double scales[2] = {0.95, 0.90};
        for (int i = 0; i < 2; ++i) {
            setUiScale(scales[i]);
            sheets[i] = scaleStyleSheetFonts(unscaled);
        }
        setUiScale(1.0);
    }
};

template <typename Restyle>
void restyleBetweenScales(benchmark::State& state, Restyle restyle)
{
    const QString design = qApp->styleSheet();
    const ScaledSheets scaled;
    int index = 0;
    for (auto _ : state) {
        index = 1 - index;
        restyle(scaled.sheets[index]);
        QApplication::processEvents();
    }
    qApp->setStyleSheet(design);
    QApplication::processEvents();
}

void BM_ControllerScaleRestyle(benchmark::State& state)
{
    restyleBetweenScales(state, [](const QString& sheet) { plovis::setApplicationStyleSheet(sheet); });
}

void BM_QtScaleRestylePeer(benchmark::State& state)
{
    restyleBetweenScales(state, [](const QString& sheet) { qApp->setStyleSheet(sheet); });
}

} // namespace

BENCHMARK(BM_ControllerScaleRestyle)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QtScaleRestylePeer)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TextSizeCommit)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PlainSetFontAndStyleSheet)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    plovis::test::isolateUserFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const RunningController controller;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
