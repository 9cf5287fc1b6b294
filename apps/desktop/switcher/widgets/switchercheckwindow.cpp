/*
 * Shows a window in which an operator records a switcher check, notes what worked and saves the
 * report as JSON. The controller's recorder owns the report: edits in the form are pushed into it,
 * and a timer reads it back to update the preview and the buttons. loading_ keeps values set by
 * the program from being pushed as operator input, and saving_ locks the form while a background
 * job writes the file. Closing the window stops the recording and deletes the window.
 */
#include "switcher/widgets/switchercheckwindow.h"

#include "app/backgroundioqueue.h"
#include "app/uilanguagemanager.h"
#include "platform/files/filereplacement.h"
#include "switcher/switchercheckrecorder.h"
#include "switcher/switchercontroller.h"
#include "switcher/switchercontrolsettings.h"
#include "switcher/switchermodels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace plovis {

namespace {

// QPlainTextEdit has no length limit of its own, so limitComment() enforces this one; the firmware
// field uses its built-in maximum.
constexpr int kCommentLimit = 4096;
constexpr int kFirmwareLimit = 80;
constexpr int kButtonHeight = 32;

// One line of the result form: key is the member name in the report's operatorResults, textId the
// translated label.
struct OperationRow {
    const char* key;
    const char* textId;
};

// The position here is also the index into resultLabels_ and results_, whose size of 5 is written
// out separately, and kReceiveRow and kFadeRow point into it. Reordering or adding rows means
// changing those too.
constexpr std::array<OperationRow, 5> kOperations{{
    {"connection", QT_TRID_NOOP("switcher.check.connection")},
    {"inputSend", QT_TRID_NOOP("switcher.check.send")},
    {"inputReceive", QT_TRID_NOOP("switcher.check.receive")},
    {"fade", QT_TRID_NOOP("switcher.check.fade")},
    {"reconnect", QT_TRID_NOOP("switcher.check.reconnect")},
}};
constexpr int kReceiveRow = 2;
constexpr int kFadeRow = 3;

struct ResultItem {
    const char* value;
    const char* textId;
};

// The values go into the report untranslated, as each item's data. Index 0 is the fallback for a
// stored result that is missing or unknown, and the state a new recording starts from;
// kUnavailableIndex must follow the last entry if the order changes.
constexpr std::array<ResultItem, 4> kResults{{
    {"not-tested", QT_TRID_NOOP("switcher.check.not_tested")},
    {"worked", QT_TRID_NOOP("switcher.check.worked")},
    {"failed", QT_TRID_NOOP("switcher.check.failed")},
    {"unavailable", QT_TRID_NOOP("switcher.check.unavailable")},
}};
constexpr int kUnavailableIndex = 3;

// Sorted members, four spaces per level, a line feed at the end.
QByteArray indentedJson(const QJsonObject& report)
{
    // The preview and the saved file both come from here, so they share the same layout.
    QByteArray bytes = QJsonDocument(report).toJson(QJsonDocument::Indented);
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    return bytes;
}

class SwitcherCheckWindow final : public QWidget {
public:
    SwitcherCheckWindow(SwitcherController* controller, UiLanguageManager* languages, QWidget* parent);
    ~SwitcherCheckWindow() override = default;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the form needs to know about the model: the two flags decide whether the receive and
    // fade rows can be filled in, the transport is shown in the summary.
    struct Capabilities {
        SwitcherModel model = SwitcherModel::V8Hd;
        bool inputReceive = false;
        bool fade = false;
        QString transport;
    };
    Capabilities capabilities(const QJsonObject& report) const;
    void refresh();
    void saveReport();
    void finishSave(const QString& path, const QString& error);
    void pushOperatorInput();
    void retranslate();
    void applyCapabilities();
    void start();
    void showFolder();
    void limitComment();

    // Becomes null when the controller is destroyed, which can happen while the window is open, so
    // the methods test it before use.
    QPointer<SwitcherController> controller_;
    BackgroundIoQueue* saveQueue_ = nullptr;
    QTimer refreshTimer_;
    QLabel* summary_ = nullptr;
    QLabel* connection_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLabel* firmwareLabel_ = nullptr;
    QLabel* commentLabel_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QLabel* message_ = nullptr;
    QLineEdit* firmware_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    // Both arrays are indexed like kOperations.
    std::array<QLabel*, 5> resultLabels_{};
    std::array<QComboBox*, 5> results_{};
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* reconnectButton_ = nullptr;
    // Empty until a save has succeeded; the folder button is enabled from it.
    QString lastSavedPath_;
    // Set while code fills the fields. Their change signals still fire, but pushOperatorInput()
    // returns at once, so a half-filled form cannot overwrite the recorder.
    bool loading_ = false;
    // True from the moment a save is queued until finishSave(); it blocks a second save, a new
    // recording and edits.
    bool saving_ = false;
};

QPushButton* makeButton(QWidget* parent, const char* objectName)
{
    auto* button = new QPushButton(parent);
    if (objectName)
        button->setObjectName(QLatin1String(objectName));
    button->setMinimumHeight(kButtonHeight);
    return button;
}

SwitcherCheckWindow::SwitcherCheckWindow(SwitcherController* controller, UiLanguageManager* languages,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window)
    , controller_(controller)
    , saveQueue_(new BackgroundIoQueue(this))
{
    setObjectName(QStringLiteral("switcherCheckWindow"));
    QFont windowFont = font();
    // A font sized in pixels reports a point size of -1 and is left alone.
    if (windowFont.pointSizeF() > 0 && windowFont.pointSizeF() < 12)
        windowFont.setPointSizeF(12);
    setFont(windowFont);
    // Each opening after a close builds a new window, so the fields have to be refilled from the
    // recorder further down.
    setAttribute(Qt::WA_DeleteOnClose, true);

    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_);

    auto* connectionRow = new QHBoxLayout;
    connection_ = new QLabel(this);
    connection_->setWordWrap(true);
    connection_->setTextFormat(Qt::PlainText);
    reconnectButton_ = makeButton(this, "switcherCheckRetry");
    connectionRow->addWidget(connection_, 1);
    connectionRow->addWidget(reconnectButton_);
    layout->addLayout(connectionRow);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    instructions_ = new QLabel(content);
    instructions_->setWordWrap(true);
    instructions_->setTextFormat(Qt::PlainText);
    column->addWidget(instructions_);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    firmwareLabel_ = new QLabel(content);
    firmware_ = new QLineEdit(content);
    firmware_->setObjectName(QStringLiteral("switcherCheckFirmware"));
    firmware_->setMaxLength(kFirmwareLimit);
    firmwareLabel_->setBuddy(firmware_);
    form->addRow(firmwareLabel_, firmware_);
    for (size_t row = 0; row < kOperations.size(); ++row) {
        resultLabels_[row] = new QLabel(content);
        results_[row] = new QComboBox(content);
        // The item text stays empty here and is filled by retranslate(); the data holds the value
        // for the report.
        results_[row]->setObjectName(QStringLiteral("switcherCheckResult%1").arg(row));
        for (const ResultItem& item : kResults)
            results_[row]->addItem(QString(), QString::fromLatin1(item.value));
        resultLabels_[row]->setBuddy(results_[row]);
        form->addRow(resultLabels_[row], results_[row]);
    }
    column->addLayout(form);

    commentLabel_ = new QLabel(content);
    comment_ = new QPlainTextEdit(content);
    comment_->setObjectName(QStringLiteral("switcherCheckComment"));
    comment_->setMaximumHeight(100);
    // Tab moves on to the next field instead of inserting a tab character, so the form can be
    // walked by keyboard.
    comment_->setTabChangesFocus(true);
    commentLabel_->setBuddy(comment_);
    column->addWidget(commentLabel_);
    column->addWidget(comment_);

    previewLabel_ = new QLabel(content);
    preview_ = new QPlainTextEdit(content);
    preview_->setObjectName(QStringLiteral("switcherCheckPreview"));
    preview_->setReadOnly(true);
    preview_->setMinimumHeight(140);
    preview_->setTabChangesFocus(true);
    previewLabel_->setBuddy(preview_);
    column->addWidget(previewLabel_);
    column->addWidget(preview_, 1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("switcherCheckMessage"));
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(message_);

    auto* saveRow = new QHBoxLayout;
    saveButton_ = makeButton(this, "switcherCheckSave");
    folderButton_ = makeButton(this, "switcherCheckReportFolder");
    saveRow->addWidget(saveButton_);
    saveRow->addWidget(folderButton_);
    layout->addLayout(saveRow);

    auto* recordRow = new QHBoxLayout;
    startButton_ = makeButton(this, "switcherCheckStart");
    stopButton_ = makeButton(this, "switcherCheckStop");
    closeButton_ = makeButton(this, nullptr);
    recordRow->addWidget(startButton_);
    recordRow->addWidget(stopButton_);
    recordRow->addWidget(closeButton_);
    layout->addLayout(recordRow);

    setTabOrder(preview_, saveButton_);
    setTabOrder(saveButton_, folderButton_);
    setTabOrder(folderButton_, startButton_);
    setTabOrder(startButton_, stopButton_);
    setTabOrder(stopButton_, closeButton_);

    connect(startButton_, &QPushButton::clicked, this, [this] { start(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->stopCheckRecording();
        refresh();
    });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveReport(); });
    connect(folderButton_, &QPushButton::clicked, this, [this] { showFolder(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    connect(reconnectButton_, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->reconnect();
    });
    for (QComboBox* box : results_) {
        // Connected before the stored values are loaded below, which is why that part needs
        // loading_. The refresh() call is not held back by the flag, so the widgets it touches
        // must exist by then.
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            pushOperatorInput();
            refresh();
        });
    }
    connect(firmware_, &QLineEdit::textChanged, this, [this] { pushOperatorInput(); });
    // The limit comes first, so that the recorder gets the shortened text.
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        limitComment();
        pushOperatorInput();
    });
    // Connection state and recorded events are polled twice a second; the one controller signal
    // used here is destroyed().
    refreshTimer_.setInterval(500);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
    refreshTimer_.start();
    if (languages) {
        connect(languages, &UiLanguageManager::languageChanged, this, [this] {
            retranslate();
            refresh();
        });
    }
    if (controller) {
        // The window has no use without its controller. closeEvent() then finds controller_ null
        // and skips stopping the recording.
        connect(controller, &QObject::destroyed, this, [this] { close(); });
        loading_ = true;
        // Takes over what the recorder already holds, so notes survive closing and reopening the
        // window.
        const QJsonObject report = controller->checkRecorder().toJson();
        firmware_->setText(report.value(QStringLiteral("firmwareReportedByUser")).toString());
        comment_->setPlainText(report.value(QStringLiteral("operatorComment")).toString());
        const QJsonObject stored = report.value(QStringLiteral("operatorResults")).toObject();
        for (size_t row = 0; row < kOperations.size(); ++row) {
            const int index = results_[row]->findData(stored.value(QLatin1String(kOperations[row].key)).toString(),
                                                      Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // findData gives -1 for a missing or unknown value, which then shows as "not-tested".
            results_[row]->setCurrentIndex(index < 0 ? 0 : index);
        }
        loading_ = false;
    }

    // Labels first, then the rows the model cannot do, then refresh(), which adds the live texts
    // and the final enabled states.
    retranslate();
    applyCapabilities();
    refresh();

    QSize wanted(820, 760);
    const QScreen* windowScreen = screen();
    const QSize available = windowScreen ? windowScreen->availableGeometry().size() : QSize(1000, 800);
    // Leaves a margin on small screens: 1000 x 800 available allows 960 x 740, so the window opens
    // at 820 x 740. The minimum size wins over that bound, so 400 x 400 available still gives 440
    // x 420.
    wanted = wanted.boundedTo(QSize(available.width() - 40, available.height() - 60));
    setMinimumSize(440, 420);
    resize(wanted.expandedTo(minimumSize()));
}

// A recording does not go on without its window; the report itself stays with the recorder.
void SwitcherCheckWindow::closeEvent(QCloseEvent* event)
{
    if (controller_)
        controller_->stopCheckRecording();
    QWidget::closeEvent(event);
}

SwitcherCheckWindow::Capabilities SwitcherCheckWindow::capabilities(const QJsonObject& report) const
{
    Capabilities result;
    // A report describes the switcher it was recorded with, so it takes precedence over the
    // settings, which may have changed since. The settings are used while the report is empty.
    if (!report.isEmpty()) {
        result.model = switcherModelFromId(report.value(QStringLiteral("model")).toString());
        result.fade = report.value(QStringLiteral("capabilities")).toObject().value(QStringLiteral("fade")).toBool();
        result.transport = report.value(QStringLiteral("transport")).toString();
    } else if (controller_) {
        const SwitcherControlSettings settings = controller_->settings();
        result.model = settings.model;
        const SwitcherTransport transport =
            effectiveSwitcherTransport(settings.model, switcherConnectionForModel(settings));
        result.fade = switcherModelSupportsFade(settings.model, static_cast<int>(transport));
        result.transport = switcherTransportName(static_cast<int>(transport));
    }
    // Looked up from the model in both cases, whereas fade comes from the report or depends on the
    // transport as well.
    result.inputReceive = switcherModelInfo(result.model).inputReceive;
    return result;
}

// Disables the receive and fade rows where the model lacks them and sets them to "unavailable". A
// row that is available keeps its choice; start() has reset it beforehand.
void SwitcherCheckWindow::applyCapabilities()
{
    if (!controller_)
        return;
    const Capabilities caps = capabilities(controller_->checkRecorder().toJson());
    loading_ = true;
    const std::pair<int, bool> rows[] = {{kReceiveRow, caps.inputReceive}, {kFadeRow, caps.fade}};
    for (const auto& [row, available] : rows) {
        results_[row]->setEnabled(available);
        if (!available)
            results_[row]->setCurrentIndex(kUnavailableIndex);
    }
    // Cleared without regard to its earlier value, so this method must not be called from inside
    // another loading_ section.
    loading_ = false;
}

// Brings the display in line with recorder, controller and settings. It runs from the timer, after
// edits and after each change of state, and writes nothing to the recorder.
void SwitcherCheckWindow::refresh()
{
    if (!controller_)
        return;
    SwitcherCheckRecorder& recorder = controller_->checkRecorder();
    const QJsonObject report = recorder.toJson();
    const SwitcherControlSettings settings = controller_->settings();
    // Taken from the report when there is one, so the summary names the recorded model even after
    // another has been configured.
    const Capabilities caps = capabilities(report);
    const bool recording = recorder.isRecording();

    summary_->setText(QString::fromLatin1(switcherModelInfo(caps.model).name) + QStringLiteral(" / ")
                      + caps.transport + QLatin1Char('\n')
                      + qtTrId(recording ? "switcher.check.recording" : "switcher.check.stopped"));
    connection_->setText(qtTrId(controller_->isReady() ? "settings.switcher.connection.ready"
                                                       : "settings.switcher.connection.no_connection")
                         + QStringLiteral(" / ") + controller_->statusDetail());

    // Without a report there is nothing to annotate or save, and while saving the fields stay
    // locked.
    const bool editable = !report.isEmpty() && !saving_;
    startButton_->setEnabled(!recording && !saving_ && settings.enabled);
    reconnectButton_->setEnabled(settings.enabled);
    stopButton_->setEnabled(recording);
    saveButton_->setEnabled(editable);
    folderButton_->setEnabled(!lastSavedPath_.isEmpty());
    firmware_->setEnabled(editable);
    comment_->setEnabled(editable);
    for (size_t row = 0; row < results_.size(); ++row) {
        // Starts from the common state and narrows it for two rows. Without this, unlocking the
        // form after a save would also open rows the model does not support.
        bool enabled = editable;
        if (row == kReceiveRow)
            enabled = enabled && caps.inputReceive;
        else if (row == kFadeRow)
            enabled = enabled && caps.fade;
        results_[row]->setEnabled(enabled);
    }

    const QString text = report.isEmpty() ? QString() : QString::fromUtf8(indentedJson(report));
    // Rewritten only on change, so that the operator's scroll position and selection survive.
    if (preview_->toPlainText() != text)
        preview_->setPlainText(text);
}

// Sends the whole form, not just the changed field, to the recorder; it is called on each edit,
// after start() and before a save.
void SwitcherCheckWindow::pushOperatorInput()
{
    if (loading_ || !controller_)
        return;
    SwitcherCheckRecorder& recorder = controller_->checkRecorder();
    // Until a recording has a start time there is no report that the input could belong to.
    if (recorder.toJson().value(QStringLiteral("startedAt")).toString().isEmpty())
        return;
    QJsonObject results;
    // Uses the item data, so the report does not depend on the interface language.
    for (size_t row = 0; row < kOperations.size(); ++row)
        results.insert(QLatin1String(kOperations[row].key), results_[row]->currentData().toString());
    recorder.setOperatorInput(firmware_->text(), results, comment_->toPlainText());
}

// Cuts a comment that has grown too long, by typing or pasting, and puts the cursor back. With
// 4100 characters and the cursor at 4098, the text is cut to 4096 and the cursor goes to 4096.
void SwitcherCheckWindow::limitComment()
{
    const QString text = comment_->toPlainText();
    if (text.size() <= kCommentLimit)
        return;
    // Must be read before setPlainText, which moves the cursor to the start; a position past the
    // new end would be invalid.
    const int position = std::min(comment_->textCursor().position(), kCommentLimit);
    {
        // Keeps the replacement from raising textChanged again and re-entering the handler that
        // called this method.
        const QSignalBlocker blocker(comment_);
        comment_->setPlainText(text.left(kCommentLimit));
    }
    QTextCursor cursor = comment_->textCursor();
    cursor.setPosition(position);
    comment_->setTextCursor(cursor);
}

// Begins a new recording with an empty form. If the controller is gone or refuses, the fields stay
// as they are and a message asks to enable the switcher control first.
void SwitcherCheckWindow::start()
{
    if (controller_ && controller_->startCheckRecording()) {
        // Clearing field by field would otherwise push mixtures of old and new values into the
        // report just started.
        loading_ = true;
        firmware_->clear();
        comment_->clear();
        for (QComboBox* box : results_)
            box->setCurrentIndex(0);
        loading_ = false;
        // Comes after the reset to index 0, which would undo the "unavailable" entries, and before
        // the push, so that the recorder receives them.
        applyCapabilities();
        pushOperatorInput();
        message_->clear();
        refresh();
        return;
    }
    message_->setText(qtTrId("switcher.check.enable_first"));
}

// Takes a snapshot of the report, asks for a path and hands the writing to the background queue;
// finishSave() reports the outcome.
void SwitcherCheckWindow::saveReport()
{
    if (!controller_ || saving_)
        return;
    pushOperatorInput();
    // Read before the dialog opens: the file holds the report as it stood when saving was
    // requested, without events recorded while a path was being chosen.
    const QJsonObject report = controller_->checkRecorder().toJson();
    if (report.isEmpty())
        return;
    const QString defaultName = QStringLiteral("orvane-switcher-%1-%2.json")
                                    .arg(report.value(QStringLiteral("model")).toString(),
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = QFileDialog::getSaveFileName(this, qtTrId("switcher.check.save"), defaultName,
                                                      QStringLiteral("JSON (*.json)"));
    // The dialog runs its own event loop, so the controller may have gone in the meantime and is
    // tested again.
    if (path.isEmpty() || !controller_)
        return;
    const QByteArray bytes = indentedJson(report);
    // Set before the job is queued, and shown at once by refresh(), so that no second save can
    // start meanwhile.
    saving_ = true;
    refresh();

    // Shared by the job, which writes it, and the completion, which reads it afterwards; neither
    // depends on this method's stack.
    auto jobError = std::make_shared<QString>();
    QPointer<SwitcherCheckWindow> self(this);
    const bool queued = saveQueue_->enqueue(
        [path, bytes, jobError] {
            // The job works on copies of path and bytes and does not touch the window. QSaveFile
            // writes to a temporary file, so an existing report at that path stays intact unless
            // the commit succeeds.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                *jobError = file.errorString();
                return;
            }
            // A short write counts as a failure too; the error text is taken before the write is
            // cancelled.
            if (file.write(bytes) != bytes.size()) {
                *jobError = file.errorString();
                file.cancelWriting();
                return;
            }
            plovis::platform::commitSaveFile(file, jobError.get());
        },
        [self, path, jobError](const QString& queueError) {
            // The window may have been closed while the job ran. An error from the queue comes
            // before the job's own, which can be empty if the job did not run.
            if (self)
                self->finishSave(path, queueError.isEmpty() ? *jobError : queueError);
        });
    // Unlocks the form and shows the reason when the job was not accepted.
    if (!queued)
        finishSave(path, QStringLiteral("The save queue refused the report."));
}

// Ends the locked state for success and failure alike. After a failure lastSavedPath_ keeps the
// previous good path, so the folder button still leads to that report.
void SwitcherCheckWindow::finishSave(const QString& path, const QString& error)
{
    saving_ = false;
    if (error.isEmpty()) {
        lastSavedPath_ = path;
        message_->setText(qtTrId("switcher.check.saved").arg(path));
    } else {
        message_->setText(qtTrId("switcher.check.save_failed").arg(error));
    }
    refresh();
}

void SwitcherCheckWindow::showFolder()
{
    if (lastSavedPath_.isEmpty())
        return;
    // Opens the containing folder, not the report; if the desktop cannot, the message gives the
    // path so it can be found by hand.
    const QString folder = QFileInfo(lastSavedPath_).absoluteDir().absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        message_->setText(qtTrId("switcher.check.folder_failed").arg(lastSavedPath_));
}

// Sets the fixed texts. Summary and connection lines are composed in refresh(), which therefore
// has to follow a language change.
void SwitcherCheckWindow::retranslate()
{
    setWindowTitle(qtTrId("switcher.check.title"));
    instructions_->setText(qtTrId("switcher.check.instructions"));
    firmwareLabel_->setText(qtTrId("switcher.check.firmware"));
    for (size_t row = 0; row < kOperations.size(); ++row) {
        resultLabels_[row]->setText(qtTrId(kOperations[row].textId));
        results_[row]->setAccessibleName(resultLabels_[row]->text());
        // Changing the item text leaves index and data alone, so the operator's choices are kept
        // and nothing is pushed to the recorder.
        for (size_t item = 0; item < kResults.size(); ++item)
            results_[row]->setItemText(static_cast<int>(item), qtTrId(kResults[item].textId));
    }
    commentLabel_->setText(qtTrId("switcher.check.comment"));
    comment_->setAccessibleName(commentLabel_->text());
    previewLabel_->setText(qtTrId("switcher.check.preview"));
    preview_->setAccessibleName(previewLabel_->text());
    saveButton_->setText(qtTrId("switcher.check.save"));
    folderButton_->setText(qtTrId("switcher.check.folder"));
    startButton_->setText(qtTrId("switcher.check.start"));
    stopButton_->setText(qtTrId("switcher.check.stop"));
    closeButton_->setText(qtTrId("switcher.check.close"));
    reconnectButton_->setText(qtTrId("switcher.check.retry"));
}

} // namespace

// Shows the check window, reusing one that is already open under the same parent. A reused window
// keeps the controller it was built with; without a parent there is no search and a new window is
// made.
void openSwitcherCheckWindow(SwitcherController* controller, UiLanguageManager* languages, QWidget* parent)
{
    if (!controller)
        return;
    QWidget* window = nullptr;
    // Finds the window by the object name set in its constructor, so the two strings must stay the
    // same.
    if (parent)
        window = parent->findChild<QWidget*>(QStringLiteral("switcherCheckWindow"), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new SwitcherCheckWindow(controller, languages, parent);
    // Needed for a reused window too, which may be hidden behind others.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace plovis
