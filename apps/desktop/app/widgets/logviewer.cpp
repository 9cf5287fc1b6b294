/*
 * Builds the log window and keeps its text current. A timer and the filter controls all lead to
 * refresh, which fetches records, has filteredText turn them into one string and touches the view
 * only if that string changed. The connections share one LogViewerState through a shared pointer,
 * so it lives until the window and its connections are gone. Export copies the shown text on the
 * GUI thread and hands only the file write to the queue, whose completion reports back through
 * guarded pointers.
 */
#include "app/widgets/logviewer.h"

#include "app/applog.h"
#include "app/backgroundioqueue.h"
#include "app/localizedtext.h"
#include "app/uilanguagemanager.h"
#include "platform/files/filereplacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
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
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace plovis {

namespace {

constexpr int kRefreshIntervalMs = 500;
// Used as the view's block limit: text beyond it drops lines from the top, so the newest ones
// stay.
constexpr int kMaxShownLines = 2000;
// A line of the view shows at most this much of a record, then "…" (the log files keep it whole;
// the search looks at the whole line): 2,000 records of several kilobytes each would take the
// view far longer than a frame to rebuild.
constexpr qsizetype kMaxShownLineLength = 1024;

// A drop-down list closes on Escape while Qt is still asking it whether the key is a shortcut;
// Qt then asks the closed list again, and the viewer's Escape closed the whole window. A key
// reaching the closed list was the list's.
class ClosedListKeyKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    // Accepting the override tells Qt that the key is spoken for, so no shortcut fires. Visibility
    // makes the difference: while the list is open the event passes through and the list handles
    // Escape itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::ShortcutOverride || !list || list->isVisible())
            return false;
        event->accept();
        return true;
    }
};

// Widgets and the records of the last rebuild, shared by the viewer's connections. The widgets
// belong to the viewer window, which is the context of every connection that uses them.
struct LogViewerState
{
    QWidget* window = nullptr;
    QLineEdit* search = nullptr;
    QComboBox* levelFilter = nullptr;
    QCheckBox* liveUpdate = nullptr;
    QCheckBox* gstreamerWarnings = nullptr;
    QPlainTextEdit* text = nullptr;
    QLabel* retention = nullptr;
    QLabel* status = nullptr;
    QPushButton* save = nullptr;
    QPushButton* openFolder = nullptr;
    QPointer<QAction> showAction;
    QPointer<QAction> debugAction;
    BackgroundIoQueue* queue = nullptr;

    // currentRecords is the latest fetch and stays frozen while live update is off. shownRecords
    // and shownFilterKey describe the input of the last rebuild, and refresh compares the two
    // sides to skip needless work.
    QStringList currentRecords;
    QStringList shownRecords;
    QString shownFilterKey;
    QString shownText; // what the rebuild last put into the view (the view is read-only)

    // Each record text of the last rebuild with its level and display line, so that a rebuild
    // parses only records that are new since then.
    struct ParsedRecord
    {
        QString level;
        QString line;
        bool fromGStreamer = false;
    };
    // Keyed by the raw record text, so identical records share one entry.
    QHash<QString, ParsedRecord> parsed;
};

// Besides LF and CR these are vertical tab, form feed, next line, line separator and paragraph
// separator, the Unicode characters that can end a line.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n': case u'\r': case 0x0B: case 0x0C: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// A line break inside a record would split it into several lines of the view (whose line limit
// then counts fragments, not records); each break (CR LF as one) is shown as a return sign.
QString oneLine(const QString& text)
{
    // Records without a break, the usual case, return the shared string and cost no copy.
    if (std::none_of(text.cbegin(), text.cend(), isLineBreak))
        return text;
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            line.append(c);
            continue;
        }
        line.append(QChar(0x21B5));
        // Skips the LF of a CR LF pair: "a", CR, LF, "b" gives one sign between the letters, while
        // LF followed by CR gives two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return line;
}

// The four values go into a single arg call, which fills all places in one pass; chained calls
// would treat a "%1" inside a message as another place to fill. A member that is absent or not a
// string becomes an empty text.
QString displayLine(const QJsonObject& record)
{
    auto member = [&record](const char* key) { return oneLine(record.value(QLatin1String(key)).toString()); };
    return QStringLiteral("%1 [%2] %3  %4").arg(member("time"), member("level"), member("source"), member("message"));
}

// Text that is not a JSON object is treated as an empty one. Its level is then empty, so it
// appears among all records as little more than "[]" and is left out of the warnings view.
LogViewerState::ParsedRecord parseRecord(const QString& recordText)
{
    const QJsonDocument document = QJsonDocument::fromJson(recordText.toUtf8());
    const QJsonObject record = document.isObject() ? document.object() : QJsonObject();
    const QString source = record.value(QStringLiteral("source")).toString();
    return {record.value(QStringLiteral("level")).toString(), displayLine(record),
            source.startsWith(QLatin1String("GST/")) || source == QLatin1String("GLib")};
}

// The warnings view shows the program's own unless GStreamer's are asked for: a show's warnings
// are mostly the media framework's (a failed type find for every WAV added).
QString filteredText(LogViewerState& state, bool warningsOnly, bool withGStreamer, const QString& search)
{
    // The new table takes over earlier results for records still present and then replaces the old
    // one, so entries of records that have left the log go with it and the cache stays as small as
    // the record list.
    QHash<QString, LogViewerState::ParsedRecord> parsed;
    parsed.reserve(state.currentRecords.size());
    QString joined;
    for (const QString& recordText : std::as_const(state.currentRecords)) {
        auto known = parsed.constFind(recordText);
        if (known == parsed.cend()) {
            const auto earlier = state.parsed.constFind(recordText);
            known = parsed.insert(recordText, earlier != state.parsed.cend() ? *earlier : parseRecord(recordText));
        }
        // The level is compared exactly, including case; the source and search tests come after
        // it. Records rejected here are still in the new table, so changing the filter needs no
        // new parsing.
        if (warningsOnly && known->level != QLatin1String("WARN") && known->level != QLatin1String("ERROR"))
            continue;
        if (warningsOnly && !withGStreamer && known->fromGStreamer)
            continue;
        // An empty search text is contained in every line and so filters nothing. The match runs
        // on the display line, not on the raw JSON, so member names do not count as hits.
        if (!known->line.contains(search, Qt::CaseInsensitive))
            continue;
        if (!joined.isEmpty())
            joined += QLatin1Char('\n');
        // A line of 1,024 characters is shown whole; one of 1,500 keeps its first 1,024 and gets
        // the ellipsis as character 1,025.
        if (known->line.size() > kMaxShownLineLength) {
            joined += QStringView(known->line).left(kMaxShownLineLength);
            joined += QChar(0x2026);
        } else {
            joined += known->line;
        }
    }
    state.parsed = std::move(parsed);
    return joined;
}

void refresh(LogViewerState& state)
{
    // The timer runs on while the window is hidden, so this keeps the hidden viewer from fetching
    // and parsing every half second. It also means that the window has to be shown before a
    // refresh can fill it.
    if (!state.window->isVisible())
        return;
    const QString writeError = lastLogWriteError();
    state.retention->setText(writeError.isEmpty()
                                 ? LocalizedText("logs.retention").arg(currentLogDirectory()).text()
                                 : LocalizedText("logs.failed").arg(writeError).text());
    // With live update off the last fetched records stay, but the filters below still apply to
    // them.
    if (state.liveUpdate->isChecked())
        state.currentRecords = recentLogRecords();
    const bool warningsOnly = state.levelFilter->currentIndex() == 1;
    const bool withGStreamer = state.gstreamerWarnings->isChecked();
    state.gstreamerWarnings->setVisible(warningsOnly);
    // Joins all filter inputs into one string to compare. Index 1 with the search "udp" gives
    // "1gudp" with GStreamer's warnings and "1:udp" without them, so a change of the box alone
    // counts as a change.
    const QString filterKey = QString::number(state.levelFilter->currentIndex()) + QLatin1Char(withGStreamer ? 'g' : ':')
        + state.search->text();
    if (state.currentRecords == state.shownRecords && filterKey == state.shownFilterKey)
        return;
    state.shownRecords = state.currentRecords;
    state.shownFilterKey = filterKey;

    const QString joined = filteredText(state, warningsOnly, withGStreamer, state.search->text());
    // New records that the filter rejects lead to the same text; returning here keeps the
    // operator's selection and scroll position.
    if (state.shownText == joined)
        return;
    state.shownText = joined;
    state.text->setPlainText(joined);

    // Replacing the text resets the scroll position, so the view is moved to the newest line after
    // each real change.
    state.text->verticalScrollBar()->setValue(state.text->verticalScrollBar()->maximum());
}

// Sets the fixed texts, both at installation and on a language change. The two actions belong to
// the menu and may be gone before the window, hence their guards. The retention text is left to
// refresh, which composes it anew on each pass.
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
    // Runs as a queue job, so it works on its arguments alone and touches no widget.
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return;
    }
    // A failed write returns -1 and a partial one a smaller count; both differ from the size.
    // Cancelling discards the temporary file and leaves an existing target as it was.
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return;
    }
    plovis::platform::commitSaveFile(file, &error);
}

void exportShownLog(LogViewerState& state)
{
    // The text is taken before the file dialog opens, because the refresh timer keeps running
    // during the dialog and could replace what the operator chose to save.
    const QString text = state.text->toPlainText();
    const QString path = QFileDialog::getSaveFileName(state.window, qtTrId("logs.save"), QStringLiteral("orvane-log.txt"),
                                                      QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    // Blocks a second export until the completion, or a refused job below, enables the button
    // again.
    state.save->setEnabled(false);

    // Shared by both lambdas: the job fills it and the completion reads it afterwards. The labels
    // travel as guarded pointers because the window may be destroyed while the write is still
    // under way.
    auto sharedError = std::make_shared<QString>();
    QPointer<QLabel> status(state.status);
    QPointer<QPushButton> save(state.save);
    const bool queued = state.queue->enqueue(
        [path, text, sharedError] { writeExport(path, text, *sharedError); },
        [status, save, path, sharedError](const QString& received) {
            if (save)
                save->setEnabled(true);
            // An error passed in by the queue takes precedence over the one the write recorded;
            // with both empty the export counts as done.
            const QString error = received.isEmpty() ? *sharedError : received;
            if (!error.isEmpty())
                writeLogRecord(QStringLiteral("ERROR"), QStringLiteral("LOGGER"), QStringLiteral("Export failed: ") + error);
            if (status)
                status->setText(error.isEmpty() ? LocalizedText("logs.saved").arg(path).text()
                                                : LocalizedText("logs.failed").arg(error).text());
        });
    // A job the queue did not take leaves the button to be enabled here.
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
    // Two empty entries fix the positions: 0 is all records, 1 is warnings. refresh tests the
    // index and retranslate fills in the texts by index, so the order must stay the same in all
    // three places.
    state->levelFilter->addItem(QString());
    state->levelFilter->addItem(QString());
    filterRow->addWidget(state->levelFilter);
    // A product name, the same in every language.
    state->gstreamerWarnings = new QCheckBox(QStringLiteral("GStreamer"));
    state->gstreamerWarnings->setObjectName(QStringLiteral("logGStreamerWarnings"));
    state->gstreamerWarnings->hide();
    filterRow->addWidget(state->gstreamerWarnings);
    state->liveUpdate = new QCheckBox;
    state->liveUpdate->setObjectName(QStringLiteral("logLiveUpdate"));
    state->liveUpdate->setChecked(true);
    filterRow->addWidget(state->liveUpdate);
    layout->addLayout(filterRow);

    state->text = new QPlainTextEdit;
    state->text->setObjectName(QStringLiteral("logText"));
    state->text->setReadOnly(true);
    // Without wrapping, each record takes exactly one row of the view.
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
    // Set before the toggled connection exists, so showing the current mode does not call
    // setDebugMode.
    debugAction->setChecked(isDebugMode());

    std::shared_ptr<LogViewerState> state = buildViewerWindow(parent);
    state->showAction = showAction;
    state->debugAction = debugAction;
    state->queue = queue ? queue : new BackgroundIoQueue(state->window);
    QWidget* window = state->window;

    auto* timer = new QTimer(window);
    timer->setInterval(kRefreshIntervalMs);
    auto refreshView = [state] { refresh(*state); };

    // The window is the context object, so its destruction ends the connection and releases this
    // copy of the state. The refresh comes after show because a hidden window is skipped, and it
    // spares the operator the wait for the next timer tick.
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
    QObject::connect(state->gstreamerWarnings, &QCheckBox::toggled, window, refreshView);
    // Esc closes the viewer as it closes a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, window, [window] { window->close(); });
    // The drop-down view sits in a popup window of its own, and that window is the one to watch.
    // The filter object belongs to the viewer window.
    state->levelFilter->view()->window()->installEventFilter(new ClosedListKeyKeeper(window));
    QObject::connect(state->save, &QPushButton::clicked, window, [state] { exportShownLog(*state); });
    QObject::connect(state->openFolder, &QPushButton::clicked, window, [state] { openLogFolder(*state); });
    if (languages)
        QObject::connect(languages, &UiLanguageManager::languageChanged, window, [state] { retranslate(*state); });

    timer->start();
    // The widgets were built without texts; this first call supplies them even when there is no
    // language manager.
    retranslate(*state);
}

} // namespace plovis
