// The add-on agreement dialog with a licence of one line of letters at the package's document
// bound (1 MiB), as the add-on page runs it (showAgreementDialog): built, shown modally, drawn
// once (grab) and cancelled, with the program's English texts and settings look.
// Counters: the resident memory the open dialog adds (RssOpenMiB) and what stays once it is
// gone (RssAfterCloseMiB), against the process before the dialog. Beside it, in the same run,
// a bare QPlainTextEdit given the same letters in ordinary lines of 80 characters, shown and
// rendered the same way: the ratio is what the dialog adds to the text's own layout. Aim: under
// one second for the dialog, whatever the document's longest line. Offscreen.

#include "addons/widgets/addonagreementdialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include <unistd.h>

namespace {

constexpr qsizetype kDocumentBytes = 1024 * 1024;

QByteArray oneLineOfLetters()
{
    QByteArray letters(kDocumentBytes, 'x');
    for (qsizetype i = 0; i < letters.size(); i += 7)
        letters[i] = char('a' + i % 26);
    return letters;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return double(fields.value(1).toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_AgreementDialogOneLineLicenceAtTheBound(benchmark::State& state)
{
    AddonPackageInfo info;
    info.manifest = QJsonObject{{QStringLiteral("id"), QStringLiteral("orvane-network-video-addon")},
                                {QStringLiteral("version"), QStringLiteral("1.2.3")}};
    info.agreements = {AddonPackageFile{QStringLiteral("licenses/LICENSE.txt"), oneLineOfLetters(), QString()}};
    const double before = residentMiB();
    double open = 0;
    for (auto _ : state) {
        // The operator's Cancel, once the dialog has been drawn.
        QTimer::singleShot(0, [&open] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            benchmark::DoNotOptimize(dialog->grab());
            open = residentMiB();
            static_cast<QDialog*>(dialog)->reject();
        });
        benchmark::DoNotOptimize(showAgreementDialog(nullptr, info));
    }
    state.counters["RssOpenMiB"] = open - before;
    state.counters["RssAfterCloseMiB"] = residentMiB() - before;
}
BENCHMARK(BM_AgreementDialogOneLineLicenceAtTheBound)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainTextEditOrdinaryLinesPeer(benchmark::State& state)
{
    QByteArray lines;
    const QByteArray letters = oneLineOfLetters();
    for (qsizetype i = 0; i < letters.size(); i += 80)
        lines += letters.mid(i, 80) + '\n';
    const QString text = QString::fromLatin1(lines);
    const double before = residentMiB();
    double open = 0;
    for (auto _ : state) {
        auto view = std::make_unique<QPlainTextEdit>();
        view->setReadOnly(true);
        view->setPlainText(text);
        view->resize(760, 460);
        view->show();
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        open = residentMiB();
        state.ResumeTiming();
        view.reset();
        QCoreApplication::processEvents();
    }
    state.counters["RssOpenMiB"] = open - before;
    state.counters["RssAfterCloseMiB"] = residentMiB() - before;
}
BENCHMARK(BM_PlainTextEditOrdinaryLinesPeer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The English texts and the settings look, as the program has them.
    QTranslator english;
    if (english.load(QStringLiteral(":/i18n/plovis_en.qm")))
        QCoreApplication::installTranslator(&english);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
