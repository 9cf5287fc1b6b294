// The switcher check window offscreen on a real switcher controller (no switcher attached): one
// window per parent, the enabled states, starting and stopping, operator input reaching the
// report, the comment limit, closing while recording, and saving (cancelled, failed, written),
// plus the settings dialog's switcher page that opens it.

#include "switcher/widgets/switchercheckwindow.h"

#include "desktop/widgetsupport/modalscript.h"
#include "desktop/widgetsupport/urlrecorder.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "support/testmain.h"
#include "switcher/switchercheckrecorder.h"
#include "switcher/switchercontroller.h"
#include "switcher/switchercontrolsettings.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

using plovis::SwitcherController;
using plovis::SwitcherControlSettings;
using plovis::test::ModalScript;

namespace {

// Saves the settings a later SwitcherController works from, which is why makeController() calls it
// before constructing one. A failed QVERIFY here leaves only this helper, not the calling test.
// The host and password come back in saving(), which checks that neither reaches the report.
void storeSettings(bool enabled, SwitcherModel model, const QString& password = QString())
{
    SwitcherControlSettings settings;
    settings.enabled = enabled;
    settings.model = model;
    SwitcherConnectionSettings connection;
    connection.host = QStringLiteral("192.168.7.20");
    connection.password = password;
    settings.setConnection(connection);
    QVERIFY(SwitcherController::saveSettings(settings));
}

// Looks at direct children only and gives null when there is no window, so a test can also assert
// that nothing was opened.
QWidget* checkWindow(QWidget* parent)
{
    return parent->findChild<QWidget*>(QStringLiteral("switcherCheckWindow"), Qt::FindDirectChildrenOnly);
}

// Searches the whole tree below window and ends the process when the name or type does not match,
// so callers may use the result without a null check. QVERIFY is no option here because it returns
// without a value.
template<typename T>
T* part(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Row 0 is the "connection" result, row 1 "inputSend" and row 2 "inputReceive". Unlike part(), a
// row that does not exist gives null.
QComboBox* resultBox(QWidget* window, int row)
{
    return window->findChild<QComboBox*>(QStringLiteral("switcherCheckResult%1").arg(row));
}

// Parses the text the window shows instead of asking the recorder, so comparing the two proves
// that the display was refreshed. Empty or invalid text gives an empty object.
QJsonObject previewReport(QWidget* window)
{
    return QJsonDocument::fromJson(part<QPlainTextEdit>(window, "switcherCheckPreview")->toPlainText().toUtf8()).object();
}

// Answers the save dialog: notes the proposed name, then types path (an empty path cancels).
ModalScript::Action saveAs(const QString& path, QString* proposed)
{
    // The path is copied into the action, but proposed is only a pointer: the string behind it
    // must live until the dialog has been answered.
    return [path, proposed](QWidget* w) {
        // The cast is unchecked, so register this action for a QFileDialog only, as saving() does
        // through expectType.
        auto* dialog = static_cast<QFileDialog*>(w);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (proposed)
            *proposed = nameEdit->text();
        // Comes after the name was noted, so the cancelled case can check the proposal too.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        // selectFile() may leave just the file name in the edit; writing the full path afterwards
        // makes sure that exactly this path is accepted.
        nameEdit->setText(path);
        // QFileDialog::accept() is protected. Through the base class the call is allowed, and
        // being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    };
}

} // namespace

class TestSwitcherCheckWindow : public QObject
{
    Q_OBJECT

private:
    QTranslator english_;
    // Null until a test calls makeController(), and null again when a test destroys the controller
    // itself; cleanup() copes with both.
    std::unique_ptr<SwitcherController> controller_;
    std::unique_ptr<QWidget> parent_;

    // Can be called repeatedly in one test: with a window already open it returns that same
    // window, which oneWindowPerParent() relies on.
    QWidget* openWindow()
    {
        plovis::openSwitcherCheckWindow(controller_.get(), nullptr, parent_.get());
        QWidget* window = checkWindow(parent_.get());
        if (!window)
            qFatal("no check window");
        return window;
    }
    void makeController(bool enabled, SwitcherModel model, const QString& password = QString())
    {
        storeSettings(enabled, model, password);
        controller_ = std::make_unique<SwitcherController>(nullptr);
    }

private slots:
    void initTestCase()
    {
        // The tests compare visible texts with English literals, so the English catalogue has to
        // be loaded first. A failure here keeps the test functions from running.
        QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english_);
    }
    void init()
    {
        // A fresh parent per test, or per data row, means checkWindow() cannot find a window left
        // from an earlier one.
        parent_ = std::make_unique<QWidget>();
    }
    void cleanup()
    {
        // The order matters: the parent goes first and takes its windows along while the
        // controller they use still exists. Then the worker is told to stop, and the controller is
        // destroyed only once it has.
        parent_.reset();
        if (controller_)
            controller_->shutdown();
        // The null test lets controllerGoneClosesTheWindow() pass through here after it has
        // destroyed the controller itself.
        QTRY_VERIFY_WITH_TIMEOUT(!controller_ || controller_->isWorkerStopped(), 20000);
        controller_.reset();
    }

    void oneWindowPerParent()
    {
        makeController(true, SwitcherModel::V8Hd);
        // A null controller must open nothing. This has to be tried before the first real window
        // exists, since checkWindow() would find that one.
        plovis::openSwitcherCheckWindow(nullptr, nullptr, parent_.get());
        QVERIFY(!checkWindow(parent_.get()));
        QWidget* first = openWindow();
        QWidget* second = openWindow();
        QCOMPARE(second, first);
        QCOMPARE(parent_->findChildren<QWidget*>(QStringLiteral("switcherCheckWindow")).size(), 1);
        QVERIFY(first->isVisible());
        // The window is a child of parent_ for ownership, yet must be a top-level window: parent_
        // is never shown, and an embedded child would stay invisible with it.
        QVERIFY(first->isWindow());
        QCOMPARE(first->windowTitle(), QStringLiteral("Operation Check"));
        QVERIFY(first->font().pointSizeF() >= 12);
    }

    void controlsFollowTheSession()
    {
        // With switcher control disabled no session can start, so all the controls checked below
        // are off and the preview is empty.
        makeController(false, SwitcherModel::V8Hd);
        QWidget* window = openWindow();
        auto* start = part<QPushButton>(window, "switcherCheckStart");
        QVERIFY(!start->isEnabled());
        QVERIFY(!part<QPushButton>(window, "switcherCheckRetry")->isEnabled());
        QVERIFY(!part<QPushButton>(window, "switcherCheckStop")->isEnabled());
        QVERIFY(!part<QPushButton>(window, "switcherCheckSave")->isEnabled());
        QVERIFY(!part<QPushButton>(window, "switcherCheckReportFolder")->isEnabled());
        QVERIFY(!part<QLineEdit>(window, "switcherCheckFirmware")->isEnabled());
        QVERIFY(!resultBox(window, 0)->isEnabled());
        QVERIFY(part<QPlainTextEdit>(window, "switcherCheckPreview")->toPlainText().isEmpty());
        // The handler refuses too when the button is reached anyway.
        start->setEnabled(true);
        // click() does nothing on a disabled button, so the button had to be enabled by force for
        // the handler to run at all.
        start->click();
        QCOMPARE(part<QLabel>(window, "switcherCheckMessage")->text(),
                 QStringLiteral("Enable Roland switcher control in Settings first."));
        // An empty report shows that the refused click did not begin a session.
        QVERIFY(controller_->checkRecorder().toJson().isEmpty());
    }

    // The model travels as an int, so the enum needs no metatype registration; the test casts it
    // back. A model without input receive has row 2 fixed at "unavailable" with its box disabled.
    void startingClearsTheFields_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("receive");
        QTest::addColumn<bool>("receiveEnabled");
        QTest::newRow("model with input receive") << int(SwitcherModel::V8Hd) << "not-tested" << true;
        QTest::newRow("model without input receive") << int(SwitcherModel::V600Uhd) << "unavailable" << false;
    }
    void startingClearsTheFields()
    {
        QFETCH(int, model);
        QFETCH(QString, receive);
        QFETCH(bool, receiveEnabled);
        makeController(true, static_cast<SwitcherModel>(model));
        // A session of an earlier window leaves its values in the recorder.
        QVERIFY(controller_->startCheckRecording());
        // Known old values are planted so that the empty fields after the start prove clearing,
        // not merely that nothing was ever entered.
        controller_->checkRecorder().setOperatorInput(QStringLiteral("1.00"),
                                                      QJsonObject{{QStringLiteral("connection"), QStringLiteral("failed")}},
                                                      QStringLiteral("old"));
        controller_->stopCheckRecording();
        QWidget* window = openWindow();
        // A newly opened window takes over what the recorder holds, even from a session that has
        // already been stopped.
        QCOMPARE(part<QLineEdit>(window, "switcherCheckFirmware")->text(), QStringLiteral("1.00"));
        QCOMPARE(resultBox(window, 0)->currentData().toString(), QStringLiteral("failed"));

        part<QPushButton>(window, "switcherCheckStart")->click();
        QVERIFY(controller_->checkRecorder().isRecording());
        QVERIFY(part<QLineEdit>(window, "switcherCheckFirmware")->text().isEmpty());
        QVERIFY(part<QPlainTextEdit>(window, "switcherCheckComment")->toPlainText().isEmpty());
        QCOMPARE(resultBox(window, 0)->currentData().toString(), QStringLiteral("not-tested"));
        QCOMPARE(resultBox(window, 2)->currentData().toString(), receive);
        QCOMPARE(resultBox(window, 2)->isEnabled(), receiveEnabled);
        QVERIFY(!part<QPushButton>(window, "switcherCheckStart")->isEnabled());
        QVERIFY(part<QPushButton>(window, "switcherCheckStop")->isEnabled());
        // The reset must agree in three places: the boxes, the recorder's report and the preview.
        // Row 0 thus goes from "failed" to "not-tested" in all of them.
        const QJsonObject results = controller_->checkRecorder().toJson().value(QStringLiteral("operatorResults")).toObject();
        QCOMPARE(results.value(QStringLiteral("inputReceive")).toString(), receive);
        QCOMPARE(results.value(QStringLiteral("connection")).toString(), QStringLiteral("not-tested"));
        QCOMPARE(previewReport(window).value(QStringLiteral("operatorResults")).toObject(), results);
    }

    // The operator fills in results after trying the switcher, so input must still reach the
    // report when recording has ended.
    void operatorInputAfterStopReachesThePreview()
    {
        makeController(true, SwitcherModel::V8Hd);
        QWidget* window = openWindow();
        part<QPushButton>(window, "switcherCheckStart")->click();
        part<QPushButton>(window, "switcherCheckStop")->click();
        QVERIFY(!controller_->checkRecorder().isRecording());
        QVERIFY(part<QPushButton>(window, "switcherCheckSave")->isEnabled());
        QVERIFY(resultBox(window, 1)->isEnabled());
        resultBox(window, 1)->setCurrentIndex(1);
        // A chosen result is expected in the preview at once. Typed text must be in the recorder
        // at once, but the preview may follow later, so that check polls for up to 10 seconds.
        QCOMPARE(previewReport(window).value(QStringLiteral("operatorResults")).toObject().value(QStringLiteral("inputSend")),
                 QJsonValue(QStringLiteral("worked")));
        part<QLineEdit>(window, "switcherCheckFirmware")->setText(QStringLiteral("2.01"));
        QCOMPARE(controller_->checkRecorder().toJson().value(QStringLiteral("firmwareReportedByUser")).toString(),
                 QStringLiteral("2.01"));
        QTRY_COMPARE_WITH_TIMEOUT(previewReport(window).value(QStringLiteral("firmwareReportedByUser")).toString(),
                                  QStringLiteral("2.01"), 10000);
    }

    void commentIsCut()
    {
        makeController(true, SwitcherModel::V8Hd);
        QWidget* window = openWindow();
        part<QPushButton>(window, "switcherCheckStart")->click();
        auto* comment = part<QPlainTextEdit>(window, "switcherCheckComment");
        // Inserts 5000 characters in one go, as a paste would: 904 are cut and 4096 stay, both in
        // the field and in the recorder.
        comment->insertPlainText(QString(5000, u'x'));
        QCOMPARE(comment->toPlainText().size(), 4096);
        QCOMPARE(controller_->checkRecorder().toJson().value(QStringLiteral("operatorComment")).toString().size(), 4096);
        // The insertion left the cursor behind the last character; after the cut it must not point
        // past the shortened text.
        QVERIFY(comment->textCursor().position() <= 4096);
    }

    void previewKeepsItsScrollPosition()
    {
        makeController(true, SwitcherModel::V8Hd);
        QWidget* window = openWindow();
        // A small window makes the report taller than the preview, so that there is something to
        // scroll.
        window->resize(600, 500);
        part<QPushButton>(window, "switcherCheckStart")->click();
        part<QPushButton>(window, "switcherCheckStop")->click();
        auto* preview = part<QPlainTextEdit>(window, "switcherCheckPreview");
        QScrollBar* bar = preview->verticalScrollBar();
        // The range must exceed 2 before the bar is moved: otherwise setValue(2) would be clamped,
        // or the bar would sit at its very end.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 2, 10000);
        bar->setValue(2);
        // Two refresh ticks with nothing changed.
        QSignalSpy changes(preview, &QPlainTextEdit::textChanged);
        QTest::qWait(1200);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(bar->value(), 2);
    }

    void closingWhileRecordingStopsAndKeepsTheSession()
    {
        makeController(true, SwitcherModel::V8Hd);
        // The guarded pointer turns null when the window is deleted, which is how the test sees
        // that closing destroys it and does not just hide it.
        QPointer<QWidget> window = openWindow();
        part<QPushButton>(window, "switcherCheckStart")->click();
        part<QLineEdit>(window, "switcherCheckFirmware")->setText(QStringLiteral("3.10"));
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        QVERIFY(!controller_->checkRecorder().isRecording());
        const QJsonObject report = controller_->checkRecorder().toJson();
        // The stop on closing must be recorded like any other: as the last event of the session.
        const QJsonObject last = report.value(QStringLiteral("events")).toArray().last().toObject();
        QCOMPARE(last.value(QStringLiteral("kind")).toString(), QStringLiteral("SESSION"));
        QCOMPARE(last.value(QStringLiteral("detail")).toString(), QStringLiteral("Recording stopped."));

        QWidget* again = openWindow();
        // The firmware text outlives the first window because the recorder belongs to the
        // controller; the second window reads it from there and can still save.
        QCOMPARE(part<QLineEdit>(again, "switcherCheckFirmware")->text(), QStringLiteral("3.10"));
        QVERIFY(part<QPushButton>(again, "switcherCheckSave")->isEnabled());
    }

    void controllerGoneClosesTheWindow()
    {
        makeController(true, SwitcherModel::V8Hd);
        QPointer<QWidget> window = openWindow();
        // Same order as in cleanup(): the worker stops before the controller is destroyed. The
        // parent stays alive, so the window has to go because of the controller alone.
        controller_->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(controller_->isWorkerStopped(), 20000);
        controller_.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
    }

    void saving_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("failed") << "failed";
        QTest::newRow("written") << "written";
    }
    void saving()
    {
        QFETCH(QString, outcome);
        // The password is stored so that its absence from the file can be checked; the model
        // decides the "v600uhd" part of the proposed name.
        makeController(true, SwitcherModel::V600Uhd, QStringLiteral("pw42"));
        QWidget* window = openWindow();
        part<QPushButton>(window, "switcherCheckStart")->click();
        part<QPushButton>(window, "switcherCheckStop")->click();
        QTemporaryDir dir;
        // "failed" points into a folder that is never created, so the file cannot be opened for
        // writing. "cancelled" gives an empty path, which saveAs() turns into a rejected dialog.
        const QString path = outcome == QLatin1String("failed") ? dir.filePath(QStringLiteral("missing/report.json"))
                             : outcome == QLatin1String("written") ? dir.filePath(QStringLiteral("report.json"))
                                                                   : QString();
        QString proposed;
        ModalScript script;
        // The answer is set up before the click, because the click is what brings up the dialog.
        script.expectType<QFileDialog>(saveAs(path, &proposed));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        part<QPushButton>(window, "switcherCheckSave")->click();
        QTRY_VERIFY_WITH_TIMEOUT(script.done(), 20000);
        auto* message = part<QLabel>(window, "switcherCheckMessage");
        auto* folder = part<QPushButton>(window, "switcherCheckReportFolder");

        // The proposed name carries the local time (the test runs in a zone far from UTC).
        const QRegularExpressionMatch name =
            QRegularExpression(QStringLiteral("^orvane-switcher-v600uhd-(\\d{8}-\\d{6})\\.json$")).match(proposed);
        QVERIFY2(name.hasMatch(), qPrintable(proposed));
        const QDateTime stamp = QDateTime::fromString(name.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        // The name holds whole seconds, hence the slack. A save at 12:00:05.9 is stamped 12:00:05,
        // while the lower limit is two seconds before the click, about 12:00:03.9. A UTC stamp
        // would be off by hours and fail.
        QVERIFY(stamp >= before.addSecs(-1) && stamp <= QDateTime::currentDateTime().addSecs(1));

        // Cancelling is not an error: no message appears, and there is no folder to open.
        if (outcome == QLatin1String("cancelled")) {
            QVERIFY(message->text().isEmpty());
            QVERIFY(!folder->isEnabled());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!message->text().isEmpty(), 20000);
        if (outcome == QLatin1String("failed")) {
            // Only the fixed beginning is compared; the reason after it is left open. Save stays
            // enabled so that the operator can try another place.
            QVERIFY2(message->text().startsWith(QStringLiteral("Could not save the report: ")), qPrintable(message->text()));
            QVERIFY(!folder->isEnabled());
            QVERIFY(part<QPushButton>(window, "switcherCheckSave")->isEnabled());
            return;
        }
        QCOMPARE(message->text(), QStringLiteral("Saved: %1\nAttach this JSON file when reporting the results to the author.").arg(path));
        QVERIFY(folder->isEnabled());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("pw42"));
        QVERIFY(!bytes.contains("192.168.7.20"));
        QVERIFY(bytes.endsWith("}\n"));
        QVERIFY(bytes.contains("\n    \"applicationVersion\""));
        const QJsonObject report = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(report.value(QStringLiteral("format")).toString(), QStringLiteral("plovis-switcher-check"));
        // Parsing the file and writing it again must give identical bytes, so the report is
        // exactly Qt's indented form with nothing lost or added.
        QCOMPARE(QJsonDocument(report).toJson(QJsonDocument::Indented), bytes);
        // Times inside the report are UTC, unlike the local time in the file name.
        QVERIFY(report.value(QStringLiteral("startedAt")).toString().endsWith(u'Z'));

        plovis::test::UrlRecorder recorder;
        // Sends file URLs to the recorder, so the click opens no file manager. The handler is
        // removed again before the local recorder goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "handle");
        folder->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The button opens the folder that holds the report, not the report itself.
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(dir.path()).absolutePath())});
    }

    void settingsPageOpensTheWindow()
    {
        makeController(true, SwitcherModel::V8Hd);
        auto* dialog = new ControllerSettingsDialog(controller_.get(), nullptr, parent_.get());
        // Guards against the dialog deleting itself once accepted: the delete further down then
        // acts on null, which is harmless.
        QPointer<ControllerSettingsDialog> guarded(dialog);
        auto* label = part<QLabel>(dialog, "rolandConnectionLabel");
        QCOMPARE(label->text(), QStringLiteral("No Connection"));
        // The label shows its own fixed wording, not the status text passed in.
        dialog->updateSwitcherConnectionStatus(true, QStringLiteral("V-8HD USB MIDI status received"));
        QCOMPARE(label->text(), QStringLiteral("Ready"));
        QVERIFY(label->toolTip().isEmpty());
        dialog->updateSwitcherConnectionStatus(false, QStringLiteral("Released: <b>secondary</b>"));
        QCOMPARE(label->text(), QStringLiteral("Controlled by the secondary PC"));
        // Qt renders a tool tip as rich text when it looks like markup. The status text must
        // therefore appear either as plain text or with its tags escaped.
        QVERIFY(!Qt::mightBeRichText(label->toolTip()) || label->toolTip().contains(QStringLiteral("&lt;b&gt;")));

        QSignalSpy accepted(dialog, &QDialog::accepted);
        auto* check = part<QPushButton>(dialog, "rolandCheckButton");
        QVERIFY(check->isEnabled());
        check->click();
        // The check button closes the settings dialog by accepting it. The window hangs on the
        // dialog's parent, so it survives the deletion below and a second dialog finds it again.
        QCOMPARE(accepted.size(), 1);
        QWidget* window = checkWindow(parent_.get());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        delete guarded.data();

        ControllerSettingsDialog again(controller_.get(), nullptr, parent_.get());
        part<QPushButton>(&again, "rolandCheckButton")->click();
        QCOMPARE(checkWindow(parent_.get()), window);

        ControllerSettingsDialog without(nullptr, nullptr, parent_.get());
        QVERIFY(!part<QPushButton>(&without, "rolandCheckButton")->isEnabled());
        QCOMPARE(part<QLabel>(&without, "rolandConnectionLabel")->text(), QStringLiteral("No Connection"));
    }

    void disabledControlShowsDisabled()
    {
        makeController(false, SwitcherModel::V8Hd);
        ControllerSettingsDialog dialog(controller_.get(), nullptr, parent_.get());
        // Reports a connection on purpose: the disabled setting must win over it in the label.
        dialog.updateSwitcherConnectionStatus(true, QStringLiteral("Ready"));
        QCOMPARE(part<QLabel>(&dialog, "rolandConnectionLabel")->text(), QStringLiteral("Disabled"));
        QVERIFY(!part<QLabel>(&dialog, "rolandConnectionLabel")->isEnabled());
    }
};

PLOVIS_TEST_MAIN(TestSwitcherCheckWindow)
#include "tst_switchercheckwindow.moc"
