// Clip entry on the numeric keypad with synthetic key events sent the way the window system
// delivers them (a shortcut override, then the press): what is typed, what is left to the
// rest of the application, the two requests it makes and the notices it shows.
#include "controller/controllernumpadentry.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "support/testmain.h"

#include <QDialog>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A focusable widget that takes no text and notes every key press that reaches it.
class KeyRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    QList<int> received;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        received.append(event->key());
        event->accept();
    }
};

// Filters of the receiver run after the application's: a press seen here got past the entry.
class DeliveryProbe : public QObject
{
public:
    bool sawPress = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        sawPress = sawPress || event->type() == QEvent::KeyPress;
        return false;
    }
};

// An operator window with the entry over fake handlers of the two actions: a playlist of
// clipCount clips, the numbers requested and the TAKEs with the source they came from.
struct Rig
{
    explicit Rig(int clipCount = 20)
        : clips(clipCount)
    {
        using Action = ControllerOperations::Action;
        operations.bind<int>(Action::SelectItemNumber, &window, [this](int number) {
            selected.append({number, QString::fromLatin1(currentOperationSource)});
            return number >= 1 && number <= clips;
        });
        operations.bind<>(Action::TakeSelectedOnAir, &window,
                          [this] { takes.append(QString::fromLatin1(currentOperationSource)); });
        auto* layout = new QVBoxLayout(&window);
        list = new KeyRecorder(&window);
        list->setFocusPolicy(Qt::StrongFocus);
        lineEdit = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(lineEdit);
        window.show();
        QApplication::setActiveWindow(&window);
        list->setFocus();
    }

    // A shortcut override, then the press, as the window system sends them; true when the
    // press reached the receiver (the focus widget unless given).
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::KeypadModifier, bool autoRepeat = false,
               QWidget* target = nullptr)
    {
        QWidget* receiver = target ? target : QApplication::focusWidget();
        if (!receiver)
            receiver = list;
        DeliveryProbe probe;
        receiver->installEventFilter(&probe);
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, QString(), autoRepeat);
        override.ignore();
        QApplication::sendEvent(receiver, &override);
        QKeyEvent keyPress(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        keyPress.ignore();
        QApplication::sendEvent(receiver, &keyPress);
        receiver->removeEventFilter(&probe);
        return probe.sawPress;
    }

    void typeKeys(const QList<int>& keys)
    {
        for (int key : keys)
            press(key);
    }

    QTimer* noticeTimer() { return center.findChild<QTimer*>(); }
    QString noticeId() const
    {
        return center.source() == QLatin1String("NUMPAD") ? QString::fromLatin1(center.currentMessage().text.textId())
                                                            : QString();
    }
    QStringList noticeArguments() const { return center.currentMessage().text.arguments(); }

    int clips;
    ControllerOperations operations;
    QWidget window;
    KeyRecorder* list = nullptr;
    QLineEdit* lineEdit = nullptr;
    UserInfoCenter center;
    ControllerNumpadEntry entry{&operations, &window, &center};
    QList<std::pair<int, QString>> selected;
    QStringList takes;
};

} // namespace

class TestNumpadEntry : public QObject
{
    Q_OBJECT

private slots:
    void digitsAndEnterSelectTheClip_data();
    void digitsAndEnterSelectTheClip();
    void enterAloneTakesTheSelectedClip();
    void cancelKeysClearOnlyWhatWasTyped_data();
    void cancelKeysClearOnlyWhatWasTyped();
    void keysItDoesNotOwnPass_data();
    void keysItDoesNotOwnPass();
    void textInputModalsAndOtherWindowsKeepTheirKeys();
    void aHeldKeyAppendsOnce();
    void thePauseEndsTheEntry();
};

void TestNumpadEntry::digitsAndEnterSelectTheClip_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("clips");
    QTest::addColumn<QString>("shownBeforeEnter");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("noticeMs");
    using Keys = QList<int>;
    QTest::newRow("1 2 selects the twelfth")
        << Keys{Qt::Key_1, Qt::Key_2} << 20 << "12" << 12 << "numpad_entry.selected" << 1500;
    QTest::newRow("twelve of ten clips is not found")
        << Keys{Qt::Key_1, Qt::Key_2} << 10 << "12" << 12 << "numpad_entry.not_found" << 2500;
    QTest::newRow("a leading 0 is dropped") << Keys{Qt::Key_0, Qt::Key_7} << 20 << "7" << 7 << "numpad_entry.selected"
                                            << 1500;
    QTest::newRow("a fifth digit is dropped")
        << Keys{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5} << 9999 << "1234" << 1234
        << "numpad_entry.selected" << 1500;
    QTest::newRow("inner zeros count") << Keys{Qt::Key_1, Qt::Key_0, Qt::Key_0} << 200 << "100" << 100
                                       << "numpad_entry.selected" << 1500;
}

void TestNumpadEntry::digitsAndEnterSelectTheClip()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, clips);
    QFETCH(QString, shownBeforeEnter);
    QFETCH(int, requested);
    QFETCH(QString, notice);
    QFETCH(int, noticeMs);
    Rig rig(clips);
    for (int key : keys)
        QVERIFY(!rig.press(key));
    QCOMPARE(rig.entry.digits(), shownBeforeEnter);
    // The last key, also a dropped one, shows the number again and restarts the pause.
    QCOMPARE(rig.noticeId(), QStringLiteral("numpad_entry.number"));
    QCOMPARE(rig.noticeArguments(), QStringList{shownBeforeEnter});
    QCOMPARE(rig.center.severity(), UserInfoSeverity::Success);
    QVERIFY(rig.entry.isTimerRunning());

    QVERIFY(!rig.press(Qt::Key_Enter));
    QCOMPARE(rig.selected, (QList<std::pair<int, QString>>{{requested, QStringLiteral("Shortcut")}}));
    QVERIFY(rig.takes.isEmpty());
    QCOMPARE(rig.noticeId(), notice);
    QCOMPARE(rig.noticeArguments(), QStringList{QString::number(requested)});
    QCOMPARE(rig.noticeTimer()->interval(), noticeMs);
    QVERIFY(rig.entry.digits().isEmpty());
    QVERIFY(!rig.entry.isTimerRunning());
    // The thread's own source is back.
    QCOMPARE(QString::fromLatin1(currentOperationSource), QStringLiteral("UI"));
    QVERIFY(rig.list->received.isEmpty());
}

void TestNumpadEntry::enterAloneTakesTheSelectedClip()
{
    Rig rig;
    // A leading 0 shows nothing but starts the pause; Enter then still takes.
    QVERIFY(!rig.press(Qt::Key_0));
    QVERIFY(rig.noticeId().isEmpty());
    QVERIFY(rig.entry.isTimerRunning());
    QVERIFY(!rig.press(Qt::Key_Enter));
    QCOMPARE(rig.takes, QStringList{QStringLiteral("Shortcut")});
    QVERIFY(rig.selected.isEmpty());
    QVERIFY(rig.noticeId().isEmpty());
}

void TestNumpadEntry::cancelKeysClearOnlyWhatWasTyped_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("period") << int(Qt::Key_Period);
    QTest::newRow("comma") << int(Qt::Key_Comma);
    QTest::newRow("Delete") << int(Qt::Key_Delete);
}

void TestNumpadEntry::cancelKeysClearOnlyWhatWasTyped()
{
    QFETCH(int, key);
    Rig rig;
    rig.typeKeys({Qt::Key_4, Qt::Key_2});
    QCOMPARE(rig.noticeId(), QStringLiteral("numpad_entry.number"));
    QVERIFY(!rig.press(key));
    QVERIFY(rig.entry.digits().isEmpty());
    QVERIFY(!rig.entry.isTimerRunning());
    QVERIFY(rig.noticeId().isEmpty());
    // With nothing typed the same key belongs to the rest of the application.
    QVERIFY(rig.press(key));
    QCOMPARE(rig.list->received, QList<int>{key});
    QVERIFY(rig.selected.isEmpty() && rig.takes.isEmpty());
}

void TestNumpadEntry::keysItDoesNotOwnPass_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("main keyboard digit") << int(Qt::Key_1) << int(Qt::NoModifier);
    QTest::newRow("keypad digit with Shift") << int(Qt::Key_1) << int(Qt::KeypadModifier | Qt::ShiftModifier);
    QTest::newRow("keypad digit with Ctrl") << int(Qt::Key_1) << int(Qt::KeypadModifier | Qt::ControlModifier);
    QTest::newRow("keypad digit with Alt") << int(Qt::Key_1) << int(Qt::KeypadModifier | Qt::AltModifier);
    QTest::newRow("keypad Enter with Meta") << int(Qt::Key_Enter) << int(Qt::KeypadModifier | Qt::MetaModifier);
    QTest::newRow("main Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier);
    QTest::newRow("keypad arrow") << int(Qt::Key_Up) << int(Qt::KeypadModifier);
}

void TestNumpadEntry::keysItDoesNotOwnPass()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Rig rig;
    QVERIFY(rig.press(key, Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(rig.list->received, QList<int>{key});
    QVERIFY(rig.entry.digits().isEmpty());
    QVERIFY(rig.selected.isEmpty() && rig.takes.isEmpty());
}

void TestNumpadEntry::textInputModalsAndOtherWindowsKeepTheirKeys()
{
    Rig rig;
    // A line edit gets its keypad digit.
    rig.lineEdit->setFocus();
    QVERIFY(rig.press(Qt::Key_1, Qt::KeypadModifier, false, rig.lineEdit));
    QVERIFY(rig.entry.digits().isEmpty());
    QVERIFY(rig.noticeId().isEmpty());
    // A key-sequence editor, and any widget inside one, too.
    auto* sequence = new QKeySequenceEdit(&rig.window);
    sequence->show();
    sequence->setFocus();
    QVERIFY(rig.press(Qt::Key_2, Qt::KeypadModifier, false, QApplication::focusWidget()));
    QVERIFY(rig.entry.digits().isEmpty());
    // A widget that says through the input method query that it takes text.
    auto* text = new QPlainTextEdit(&rig.window);
    text->show();
    text->setFocus();
    QVERIFY(rig.press(Qt::Key_3, Qt::KeypadModifier, false, QApplication::focusWidget()));
    QVERIFY(rig.entry.digits().isEmpty());

    // A modal dialog open over the window.
    rig.list->setFocus();
    {
        QDialog dialog(&rig.window);
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        QVERIFY(rig.press(Qt::Key_4, Qt::KeypadModifier, false, rig.list));
        QVERIFY(rig.entry.digits().isEmpty());
    }
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // A key sent to another top-level window (an output window).
    KeyRecorder other;
    other.show();
    QVERIFY(rig.press(Qt::Key_5, Qt::KeypadModifier, false, &other));
    QCOMPARE(other.received, QList<int>{Qt::Key_5});
    QVERIFY(rig.entry.digits().isEmpty());

    // Back on the list the entry works.
    rig.list->setFocus();
    QVERIFY(!rig.press(Qt::Key_6, Qt::KeypadModifier, false, rig.list));
    QCOMPARE(rig.entry.digits(), QStringLiteral("6"));
}

void TestNumpadEntry::aHeldKeyAppendsOnce()
{
    Rig rig;
    QVERIFY(!rig.press(Qt::Key_8));
    for (int repeat = 0; repeat < 5; ++repeat)
        QVERIFY(!rig.press(Qt::Key_8, Qt::KeypadModifier, true));
    QCOMPARE(rig.entry.digits(), QStringLiteral("8"));
    // A held Enter is consumed without a second request.
    QVERIFY(!rig.press(Qt::Key_Enter));
    QVERIFY(!rig.press(Qt::Key_Enter, Qt::KeypadModifier, true));
    QCOMPARE(rig.selected.size(), 1);
    QVERIFY(rig.takes.isEmpty());
    QVERIFY(rig.list->received.isEmpty());
}

void TestNumpadEntry::thePauseEndsTheEntry()
{
    Rig rig;
    QVERIFY(!rig.press(Qt::Key_7));
    QCOMPARE(rig.noticeId(), QStringLiteral("numpad_entry.number"));
    // 3 s after the last digit the entry forgets it and ends its notice.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.entry.isTimerRunning(), 20000);
    QVERIFY(rig.entry.digits().isEmpty());
    QVERIFY(rig.noticeId().isEmpty());
    QVERIFY(!rig.press(Qt::Key_Enter));
    QCOMPARE(rig.takes, QStringList{QStringLiteral("Shortcut")});
    QVERIFY(rig.selected.isEmpty());
}

PLOVIS_TEST_MAIN(TestNumpadEntry)
#include "tst_numpadentry.moc"
