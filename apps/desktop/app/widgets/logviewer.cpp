#include "app/widgets/logviewer.h"

#include "app/applog.h"
#include "app/backgroundioqueue.h"
#include "app/localizedtext.h"
#include "app/uilanguagemanager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace plovis {

namespace {

constexpr int kRefreshIntervalMs = 500;
constexpr int kMaxShownLines = 2000;

// Widgets and the records of the last rebuild, shared by the viewer's connections. The widgets
// belong to the viewer window, which is the context of every connection that uses them.
struct LogViewerState
{
    QWidget* window = nullptr;
    QLineEdit* search = nullptr;
    QComboBox* levelFilter = nullptr;
    QCheckBox* liveUpdate = nullptr;
    QPlainTextEdit* text = nullptr;
    QLabel* retention = nullptr;
    QLabel* status = nullptr;
    QPushButton* save = nullptr;
    QPushButton* openFolder = nullptr;
    QPointer<QAction> showAction;
    QPointer<QAction> debugAction;
    BackgroundIoQueue* queue = nullptr;

    QStringList currentRecords;
    QStringList shownRecords;
    QString shownFilterKey;
};

QString displayLine(const QJsonObject& record)
{
    auto member = [&record](const char* key) { return record.value(QLatin1String(key)).toString(); };
    return QStringLiteral("%1 [%2] %3  %4").arg(member("time"), member("level"), member("source"), member("message"));
}

QString filteredText(const QStringList& records, bool warningsOnly, const QString& search)
{
    QStringList lines;
    for (const QString& recordText : records) {
        const QJsonDocument document = QJsonDocument::fromJson(recordText.toUtf8());
        const QJsonObject record = document.isObject() ? document.object() : QJsonObject();
        if (warningsOnly) {
            const QString level = record.value(QStringLiteral("level")).toString();
            if (level != QLatin1String("WARN") && level != QLatin1String("ERROR"))
                continue;
        }
        const QString line = displayLine(record);
        if (line.contains(search, Qt::CaseInsensitive))
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void refresh(LogViewerState& state)
{
    if (!state.window->isVisible())
        return;
    const QString writeError = lastLogWriteError();
    state.retention->setText(writeError.isEmpty()
                                 ? LocalizedText("logs.retention").arg(currentLogDirectory()).text()
                                 : LocalizedText("logs.failed").arg(writeError).text());
    if (state.liveUpdate->isChecked())
        state.currentRecords = recentLogRecords();
    const QString filterKey = QString::number(state.levelFilter->currentIndex()) + QLatin1Char(':') + state.search->text();
    if (state.currentRecords == state.shownRecords && filterKey == state.shownFilterKey)
        return;
    state.shownRecords = state.currentRecords;
    state.shownFilterKey = filterKey;

    const QString joined = filteredText(state.currentRecords, state.levelFilter->currentIndex() == 1, state.search->text());
    if (state.text->toPlainText() == joined)
        return;
    state.text->setPlainText(joined);
    state.text->verticalScrollBar()->setValue(state.text->verticalScrollBar()->maximum());
}

void retranslate(LogViewerState& state)
{
    if (state.showAction)
        state.showAction->setText(qtTrId("logs.show"));
    if (state.debugAction)
        state.debugAction->setText(qtTrId("logs.debug"));
    state.window->setWindowTitle(qtTrId("logs.show"));
    state.search->setPlaceholderText(qtTrId("logs.search"));
    state.search->setAccessibleName(qtTrId("logs.search"));
    state.levelFilter->setItemText(0, qtTrId("logs.all"));
    state.levelFilter->setItemText(1, qtTrId("logs.warnings"));
    state.liveUpdate->setText(qtTrId("logs.follow"));
    state.save->setText(qtTrId("logs.save"));
    state.openFolder->setText(qtTrId("logs.folder"));
}

// Writes the text through a save file, so an existing file is replaced only by a complete one.
void writeExport(const QString& path, const QString& text, QString& error)
{
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return;
    }
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        error = file.errorString();
}

void exportShownLog(LogViewerState& state)
{
    const QString text = state.text->toPlainText();
    const QString path = QFileDialog::getSaveFileName(state.window, qtTrId("logs.save"), QStringLiteral("orvane-log.txt"),
                                                      QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    state.save->setEnabled(false);

    auto sharedError = std::make_shared<QString>();
    QPointer<QLabel> status(state.status);
    QPointer<QPushButton> save(state.save);
    const bool queued = state.queue->enqueue(
        [path, text, sharedError] { writeExport(path, text, *sharedError); },
        [status, save, path, sharedError](const QString& received) {
            if (save)
                save->setEnabled(true);
            const QString error = received.isEmpty() ? *sharedError : received;
            if (!error.isEmpty())
                writeLogRecord(QStringLiteral("ERROR"), QStringLiteral("LOGGER"), QStringLiteral("Export failed: ") + error);
            if (status)
                status->setText(error.isEmpty() ? LocalizedText("logs.saved").arg(path).text()
                                                : LocalizedText("logs.failed").arg(error).text());
        });
    if (!queued)
        state.save->setEnabled(true);
}

void openLogFolder(LogViewerState& state)
{
    const QString folder = currentLogDirectory();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        state.status->setText(LocalizedText("logs.failed").arg(folder).text());
}

QLabel* addWrappedLabel(QLayout* layout, const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText); // paths and error texts from outside
    layout->addWidget(label);
    return label;
}

std::shared_ptr<LogViewerState> buildViewerWindow(QWidget* parent)
{
    auto state = std::make_shared<LogViewerState>();
    state->window = new QWidget(parent, Qt::Window);
    state->window->setObjectName(QStringLiteral("logViewer"));
    state->window->resize(1000, 550);
    state->window->hide();

    auto* layout = new QVBoxLayout(state->window);
    auto* filterRow = new QHBoxLayout;
    state->search = new QLineEdit;
    state->search->setObjectName(QStringLiteral("logSearch"));
    filterRow->addWidget(state->search, 1);
    state->levelFilter = new QComboBox;
    state->levelFilter->setObjectName(QStringLiteral("logLevelFilter"));
    state->levelFilter->addItem(QString());
    state->levelFilter->addItem(QString());
    filterRow->addWidget(state->levelFilter);
    state->liveUpdate = new QCheckBox;
    state->liveUpdate->setObjectName(QStringLiteral("logLiveUpdate"));
    state->liveUpdate->setChecked(true);
    filterRow->addWidget(state->liveUpdate);
    layout->addLayout(filterRow);

    state->text = new QPlainTextEdit;
    state->text->setObjectName(QStringLiteral("logText"));
    state->text->setReadOnly(true);
    state->text->setLineWrapMode(QPlainTextEdit::NoWrap);
    state->text->setMaximumBlockCount(kMaxShownLines);
    layout->addWidget(state->text);

    state->retention = addWrappedLabel(layout, "logRetention");
    state->retention->setTextInteractionFlags(Qt::TextSelectableByMouse);
    state->status = addWrappedLabel(layout, "logStatus");

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    state->save = new QPushButton;
    state->save->setObjectName(QStringLiteral("logSaveButton"));
    buttonRow->addWidget(state->save);
    state->openFolder = new QPushButton;
    state->openFolder->setObjectName(QStringLiteral("logOpenFolderButton"));
    buttonRow->addWidget(state->openFolder);
    layout->addLayout(buttonRow);
    return state;
}

} // namespace

void installLogViewer(QMenu* menu, QWidget* parent, UiLanguageManager* languages, BackgroundIoQueue* queue)
{
    if (!menu)
        return;
    auto* showAction = menu->addAction(QString());
    showAction->setObjectName(QStringLiteral("showLogAction"));
    auto* debugAction = menu->addAction(QString());
    debugAction->setObjectName(QStringLiteral("debugModeAction"));
    debugAction->setCheckable(true);
    debugAction->setChecked(isDebugMode());

    std::shared_ptr<LogViewerState> state = buildViewerWindow(parent);
    state->showAction = showAction;
    state->debugAction = debugAction;
    state->queue = queue ? queue : new BackgroundIoQueue(state->window);
    QWidget* window = state->window;

    auto* timer = new QTimer(window);
    timer->setInterval(kRefreshIntervalMs);
    auto refreshView = [state] { refresh(*state); };

    QObject::connect(showAction, &QAction::triggered, window, [state] {
        state->window->show();
        state->window->raise();
        state->window->activateWindow();
        refresh(*state);
    });
    QObject::connect(debugAction, &QAction::toggled, window, [](bool on) { setDebugMode(on); });
    QObject::connect(timer, &QTimer::timeout, window, refreshView);
    QObject::connect(state->search, &QLineEdit::textChanged, window, refreshView);
    QObject::connect(state->levelFilter, &QComboBox::currentIndexChanged, window, refreshView);
    QObject::connect(state->liveUpdate, &QCheckBox::toggled, window, refreshView);
    QObject::connect(state->save, &QPushButton::clicked, window, [state] { exportShownLog(*state); });
    QObject::connect(state->openFolder, &QPushButton::clicked, window, [state] { openLogFolder(*state); });
    if (languages)
        QObject::connect(languages, &UiLanguageManager::languageChanged, window, [state] { retranslate(*state); });

    timer->start();
    retranslate(*state);
}

} // namespace plovis
