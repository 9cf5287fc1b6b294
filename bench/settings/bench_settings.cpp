// The settings dialog's cold open: a fresh process builds the dialog, shows it and waits for its
// first paint; the time from before the build to that paint is the iteration's time (all its own
// pages: playlist, ON AIR, video output with the GPU card, audio output, shortcut keys with its
// 64 rows of two key editors, appearance, language and time, Save / Reset). Beside it,
// in the same run, the same road for a plain QDialog holding as many widgets of the same kinds
// without style sheet or navigation painter: the ratio is what the dialog's own work costs.
// Offscreen; each child runs in a fresh HOME, so no stored settings or caches carry over.

#include "settings/widgets/controllersettingsdialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A plain page frame with one card, as the peer's pages have it.
QVBoxLayout* addPlainPage(QStackedWidget* stack)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(new QLabel(QStringLiteral("Title")));
    layout->addWidget(new QLabel(QStringLiteral("Description")));
    auto* card = new QGroupBox(QStringLiteral("Card"));
    auto* cardLayout = new QVBoxLayout(card);
    layout->addWidget(card);
    layout->addStretch(1);
    area->setWidget(frame);
    stack->addWidget(area);
    return cardLayout;
}

void addLabels(QVBoxLayout* layout, int count)
{
    for (int i = 0; i < count; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Label %1").arg(i)));
}

// The video output, audio output, appearance and language and time pages, by kind.
void addSystemPeerPages(QStackedWidget* stack, QListWidget* list)
{
    for (const char* entry : {"Video Output", "Audio OUTPUT", "Appearance", "Language & Time"})
        list->addItem(QString::fromLatin1(entry));
    QVBoxLayout* gpu = addPlainPage(stack);
    gpu->addWidget(new QComboBox);
    gpu->addWidget(new QCheckBox(QStringLiteral("Software decoding")));
    gpu->addWidget(new QCheckBox(QStringLiteral("Priority")));
    addLabels(gpu, 5);
    QVBoxLayout* audio = addPlainPage(stack);
    for (int box = 0; box < 4; ++box)
        audio->addWidget(new QComboBox);
    audio->addWidget(new QCheckBox(QStringLiteral("Fallback")));
    audio->addWidget(new QCheckBox(QStringLiteral("Follow")));
    audio->addWidget(new QDoubleSpinBox);
    addLabels(audio, 10);
    QVBoxLayout* appearance = addPlainPage(stack);
    appearance->addWidget(new QComboBox);
    appearance->addWidget(new QPushButton(QStringLiteral("Apply")));
    appearance->addWidget(new QCheckBox(QStringLiteral("Fullscreen")));
    appearance->addWidget(new QSlider(Qt::Horizontal));
    appearance->addWidget(new QComboBox);
    addLabels(appearance, 10);
    QVBoxLayout* time = addPlainPage(stack);
    time->addWidget(new QComboBox);
    auto* zones = new QComboBox;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        zones->addItem(QString::fromLatin1(id), QString::fromLatin1(id));
    time->addWidget(zones);
    time->addWidget(new QPushButton(QStringLiteral("Synchronize")));
    time->addWidget(new QComboBox);
    time->addWidget(new QFontComboBox);
    time->addWidget(new QSpinBox);
    addLabels(time, 9);
}

// The shortcut keys page (a table of 64 rows with two key editors each) and the Save / Reset page.
void addShortcutAndResetPeerPages(QStackedWidget* stack, QListWidget* list)
{
    list->addItem(QStringLiteral("Shortcut Keys"));
    list->addItem(QStringLiteral("Save / Reset"));
    QVBoxLayout* shortcuts = addPlainPage(stack);
    auto* table = new QTableWidget(64, 3);
    table->verticalHeader()->hide();
    for (int row = 0; row < 64; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Action %1").arg(row)));
        for (int column = 1; column < 3; ++column) {
            auto* edit = new QKeySequenceEdit(QKeySequence(Qt::Key_F1 + row % 12));
            edit->setClearButtonEnabled(true);
            table->setCellWidget(row, column, edit);
        }
    }
    shortcuts->addWidget(table, 1);
    addLabels(shortcuts, 1);
    shortcuts->addWidget(new QPushButton(QStringLiteral("Restore Defaults")));
    shortcuts->addWidget(new QPushButton(QStringLiteral("Save and Apply")));
    QVBoxLayout* reset = addPlainPage(stack);
    for (const char* text : {"Reset", "Export Settings to File", "Restore Settings from File"})
        reset->addWidget(new QPushButton(QString::fromLatin1(text)));
    addLabels(reset, 1);
}

// The widgets of the dialog's pages and its frame, by kind, in a plain dialog.
QDialog* buildPlainPeer()
{
    auto* dialog = new QDialog;
    dialog->resize(780, 540);
    auto* root = new QHBoxLayout(dialog);
    auto* navigation = new QVBoxLayout;
    navigation->addWidget(new QLabel(QStringLiteral("Settings")));
    auto* list = new QListWidget;
    list->addItem(QStringLiteral("Playlist Settings"));
    list->addItem(QStringLiteral("ON AIR Settings"));
    navigation->addWidget(list);
    root->addLayout(navigation);
    auto* content = new QVBoxLayout;
    content->addWidget(new QLabel(QStringLiteral("note")));
    auto* stack = new QStackedWidget;
    for (int page = 0; page < 2; ++page) {
        QVBoxLayout* cardLayout = addPlainPage(stack);
        if (page == 0) {
            cardLayout->addWidget(new QLabel(QStringLiteral("Field")));
            auto* mode = new QComboBox;
            mode->addItems({QStringLiteral("When a clip is double-clicked"), QStringLiteral("When a clip is selected")});
            cardLayout->addWidget(mode);
            cardLayout->addWidget(new QCheckBox(QStringLiteral("Select the next clip after ON AIR ends")));
            cardLayout->addWidget(new QLabel(QStringLiteral("Field")));
            auto* thumbnails = new QComboBox;
            thumbnails->addItems({QStringLiteral("Waveform"), QStringLiteral("Album art")});
            cardLayout->addWidget(thumbnails);
        } else {
            for (int box = 0; box < 4; ++box)
                cardLayout->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(box)));
        }
        cardLayout->addWidget(new QLabel(QStringLiteral("Status")));
    }
    addSystemPeerPages(stack, list);
    addShortcutAndResetPeerPages(stack, list);
    content->addWidget(stack, 1);
    content->addWidget(new QPushButton(QStringLiteral("Close")));
    root->addLayout(content, 1);
    return dialog;
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
    bool painted = false;
};

// The child: one open, its time in nanoseconds on stdout.
int runChild(const char* kind)
{
    int argc = 1;
    char name[] = "bench_settings";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QDialog> dialog(std::strcmp(kind, "settings") == 0
                                        ? static_cast<QDialog*>(new ControllerSettingsDialog(nullptr, nullptr))
                                        : buildPlainPeer());
    FirstPaint paint;
    dialog->installEventFilter(&paint);
    dialog->show();
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    if (!paint.painted)
        return 1;
    std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
    return 0;
}

QString g_program;

void coldOpen(benchmark::State& state, const char* kind)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(g_program, {QStringLiteral("--child=%1").arg(QLatin1String(kind))});
        bool ok = false;
        const qint64 ns = child.waitForFinished(30000) && child.exitCode() == 0
                              ? child.readAllStandardOutput().trimmed().toLongLong(&ok)
                              : 0;
        if (!ok) {
            state.SkipWithError("the child did not paint");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

} // namespace

BENCHMARK_CAPTURE(coldOpen, settings_dialog, "settings")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(coldOpen, plain_qdialog_peer, "plain")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--child=", 8) == 0)
            return runChild(argv[i] + 8);
    }
    QCoreApplication app(argc, argv);
    g_program = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
