/*
 * Sends key events to a real, active window and records which volume requests come out of them.
 * Each run builds a window with a list and three editors, binds both volume operations to a
 * recorder and attaches the input handler under test. A test then presses keys and inspects the
 * recorded requests, in some cases also the list's current row, which shows whether the key still
 * reached the list. The window must be active and the list focused before any key is sent, and
 * teardown runs from the handler back to the window.
 */
#include "operations/widgets/controllervolumeinput.h"

#include "operations/controlleroperations.h"

#include "support/testmain.h"

#include <QDialog>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Operation = ControllerOperations::Action;

namespace {

// One recorded call. It is filled by position in the bound lambda, so the field order matters
// there.
struct Request
{
    Operation action;
    int step;
    QString source;
};

} // namespace

class TestVolumeKeys : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        list = new QListWidget(window.get());
        list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The middle of three rows: an arrow key that leaks through to the list moves it to row 0
        // or 2, so either direction is visible.
        list->setCurrentRow(1);
        lineEdit = new QLineEdit(window.get());
        spinBox = new QSpinBox(window.get());
        keyEdit = new QKeySequenceEdit(window.get());
        layout->addWidget(list);
        layout->addWidget(lineEdit);
        layout->addWidget(spinBox);
        layout->addWidget(keyEdit);

        operations = std::make_unique<ControllerOperations>(nullptr);
        requests.clear();
        for (Operation action : {Operation::AdjustItemVolume, Operation::AdjustMasterVolume}) {
            operations->bind<int>(action, window.get(), [this, action](int step) {
                // The source is read while the operation is running and copied into a QString, so
                // the later check sees the value as it was during the call.
                requests.append({action, step, QString::fromUtf8(currentOperationSource)});
            });
        }
        input = std::make_unique<ControllerVolumeInput>(operations.get(), window.get(), nullptr);

        window->show();
        window->activateWindow();
        // QApplication::focusWidget() stays null until the window is active, so the focus check
        // below would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
    }

    void cleanup()
    {
        // The handler goes first because it was built on the other two. Deleting the window also
        // deletes the list and the editors, leaving their raw pointers dangling until the next
        // init.
        input.reset();
        operations.reset();
        window.reset();
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("action"); // -1: untouched
        QTest::addColumn<int>("step");

        const int item = static_cast<int>(Operation::AdjustItemVolume);
        const int master = static_cast<int>(Operation::AdjustMasterVolume);
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // Ctrl selects the item volume and Shift the master volume; Up gives +10 and Down -10.
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << "list" << item << 10;
        QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << "list" << item << -10;
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << "list" << master << 10;
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << "list" << master << -10;
        // The modifiers must match exactly: both together, Alt, or an added keypad flag request
        // nothing.
        QTest::newRow("Ctrl+Shift+Up") << int(Qt::Key_Up) << (ctrl | shift) << "list" << -1 << 0;
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << "list" << -1 << 0;
        QTest::newRow("keypad Ctrl+Up") << int(Qt::Key_Up) << (ctrl | int(Qt::KeypadModifier)) << "list" << -1 << 0;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << "list" << -1 << 0;
        // Widgets that use arrow keys or record key combinations keep them, even though the same
        // keys work from the list.
        QTest::newRow("Ctrl+Up in line edit") << int(Qt::Key_Up) << ctrl << "lineEdit" << -1 << 0;
        QTest::newRow("Shift+Down in spin box") << int(Qt::Key_Down) << shift << "spinBox" << -1 << 0;
        QTest::newRow("Ctrl+Up in key editor") << int(Qt::Key_Up) << ctrl << "keyEdit" << -1 << 0;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(int, action);
        QFETCH(int, step);

        QWidget* target = focus == "lineEdit" ? static_cast<QWidget*>(lineEdit)
            : focus == "spinBox"              ? static_cast<QWidget*>(spinBox)
            : focus == "keyEdit"              ? static_cast<QWidget*>(keyEdit)
                                              : static_cast<QWidget*>(list);
        target->setFocus();
        // A composite editor may pass focus on to an inner child, so either is accepted, and the
        // key goes to whichever widget really holds the focus.
        QTRY_VERIFY(QApplication::focusWidget() == target || target->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (action < 0) {
            QCOMPARE(requests.size(), 0);
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(static_cast<int>(requests.first().action), action);
        QCOMPARE(requests.first().step, step);
        QCOMPARE(requests.first().source, QStringLiteral("Shortcut"));
        // Consumed: the list keeps its current row.
        QCOMPARE(list->currentRow(), 1);
    }

    void plainArrowKeepsItsMeaning()
    {
        // Without a modifier the list handles the key itself and moves from row 1 to row 0.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(requests.size(), 0);
        QCOMPARE(list->currentRow(), 0);
    }

    void heldKeyRequestsPerRepeat()
    {
        // Three presses without a release in between stand for a held key. Each one makes a
        // request and the release adds none, so the count is exactly 3.
        for (int i = 0; i < 3; ++i)
            QTest::keyPress(list, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyRelease(list, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(requests.size(), 3);
        for (const Request& request : std::as_const(requests))
            QCOMPARE(request.action, Operation::AdjustMasterVolume);
    }

    void modalDialogBlocks()
    {
        // A child of the window but also a local, so it is destroyed at the end of the test,
        // before cleanup deletes the window.
        QDialog dialog(window.get());
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(requests.size(), 0);
    }

    void otherWindowUntouched()
    {
        // Has no parent, so it is a separate top-level window. The same Ctrl+Up that works in the
        // main window must request nothing here.
        QWidget tool(nullptr, Qt::Tool);
        auto* toolList = new QListWidget(&tool);
        toolList->addItems({QStringLiteral("x"), QStringLiteral("y")});
        toolList->setCurrentRow(1);
        tool.show();
        tool.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &tool);
        toolList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), toolList);
        QTest::keyClick(toolList, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(requests.size(), 0);
    }

    void goneOperationsPassEverything()
    {
        // Destroys the operations while the handler is still alive. The key press must then pass
        // without a request, and the later reset in cleanup acts on an empty pointer.
        operations.reset();
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(requests.size(), 0);
    }

private:
    // Owns the list and the three editors through Qt parenting; the raw pointers below must not be
    // deleted separately.
    std::unique_ptr<QWidget> window;
    QListWidget* list = nullptr;
    QLineEdit* lineEdit = nullptr;
    QSpinBox* spinBox = nullptr;
    QKeySequenceEdit* keyEdit = nullptr;
    std::unique_ptr<ControllerOperations> operations;
    // Declared after window and operations, so implicit member destruction also removes it before
    // them.
    std::unique_ptr<ControllerVolumeInput> input;
    QList<Request> requests;
};

PLOVIS_TEST_MAIN(TestVolumeKeys)
#include "tst_volumekeys.moc"
