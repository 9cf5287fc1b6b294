// The frames-delay control: its parts and sizes, the step buttons, typed values, focus and its
// translated texts.

#include "edit/widgets/audiodelaycontrol.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Searches the whole tree below root, not just direct children, and gives null when no object has
// both this name and type T. Asking for a step button as a QPushButton instead of a QToolButton
// therefore finds nothing, even with the right name.
template<typename T>
T* part(QWidget* root, const char* name)
{
    return root->findChild<T*>(QLatin1String(name));
}

// The English tooltip, compared word for word. Its numbers follow from 30 fps: one frame is 1000 /
// 30 = 33.33 ms and six are 200 ms, which matches the 0 to 6 range that parts() checks on the box.
const QString kTip = QStringLiteral("0 = OFF; 1-6 frames at 30 fps (33.33-200 ms). Changing the value clears buffered "
                                    "audio. Stop/seek discards the delayed tail.");

// A window with a line edit before the control, so focus has somewhere else to be.
struct Window
{
    // Parent of all the widgets below, so the raw pointers stay valid exactly as long as this
    // struct and nothing is deleted by hand.
    QWidget window;
    QLineEdit* before = nullptr;
    plovis::AudioDelayControl* control = nullptr;
    QSpinBox* spin = nullptr;

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        // Created before the control, because Qt's default tab order follows creation order. The
        // Tab test starts here and expects the spin box next.
        before = new QLineEdit(&window);
        layout->addWidget(before);
        // The name goes to the spin box itself and is the prefix for the other parts, as in
        // "testDelaySpinIncreaseButton", so the tests can find them by name.
        control = createAudioDelayControl(&window, QStringLiteral("testDelaySpin"), "audio.delay.nominal");
        layout->addWidget(control);
        spin = control->spinBox();
    }

    // Needed by tests that depend on real keyboard focus, since hasFocus() and
    // QApplication::focusWidget() only work in an active window. Returns false on a timeout, so
    // callers wrap it in QVERIFY.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class TestEditAudioDelayControl : public QObject
{
    Q_OBJECT

private:
    // Declared before the language manager, so the folder is removed only after the manager has
    // been destroyed.
    QTemporaryDir folder;
    // One manager serves every test in the class, so a test that changes the language has to set
    // it back to English.
    std::unique_ptr<plovis::UiLanguageManager> language;

private slots:
    void initTestCase()
    {
        // The property is set before the manager is built, so whatever reads it from then on gets
        // a path in the temporary folder and not the user's own settings.
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
        language = std::make_unique<plovis::UiLanguageManager>(qApp);
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        // Delivers language change events that are still queued, so that they do not arrive in the
        // middle of the first test.
        QCoreApplication::sendPostedEvents();
    }

    // Runs after each data row, also a failed one, so the 1.5 scale from parts() cannot reach the
    // tests that follow.
    void cleanup() { setUiScale(1.0); }

    void parts_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("control");
        QTest::addColumn<QSize>("value");
        QTest::addColumn<QSize>("title");
        QTest::addColumn<QSize>("spin");
        QTest::addColumn<QSize>("step");
        // The sizes add up: box 41 + gap 1 + step button 18 = 60 for the value part, and value 60
        // + gap 4 + title 34 = 98 overall. Two step buttons of 12 fill the height of 24.
        QTest::newRow("scale 1") << 1.0 << QSize(98, 24) << QSize(60, 24) << QSize(34, 24) << QSize(41, 24)
                                 << QSize(18, 12);
        // 41 x 1.5 = 61.5 and the spacing 1 x 1.5 round away from zero.
        QTest::newRow("scale 1.5") << 1.5 << QSize(148, 36) << QSize(91, 36) << QSize(51, 36) << QSize(62, 36)
                                   << QSize(27, 18);
    }

    void parts()
    {
        QFETCH(double, scale);
        QFETCH(QSize, control);
        QFETCH(QSize, value);
        QFETCH(QSize, title);
        QFETCH(QSize, spin);
        QFETCH(QSize, step);
        // Has to come before the control is built, because the sizes are read right after
        // construction with no relayout in between.
        setUiScale(scale);
        QWidget parent;
        // The control becomes a child of parent, which deletes it at the end of the row.
        plovis::AudioDelayControl* delay = createAudioDelayControl(&parent, QStringLiteral("editNominalDelaySpin"),
                                                                   "audio.delay.nominal");
        QCOMPARE(delay->parentWidget(), &parent);
        QCOMPARE(delay->objectName(), QStringLiteral("editNominalDelaySpinControl"));
        QCOMPARE(delay->size(), control);
        // Equal minimum and maximum sizes mean the size is fixed, so a surrounding layout can
        // neither stretch nor squeeze the control.
        QCOMPARE(delay->minimumSize(), delay->maximumSize());
        auto* valueControl = part<QWidget>(delay, "editNominalDelaySpinValueControl");
        QVERIFY(valueControl);
        QCOMPARE(valueControl->size(), value);

        auto* titleButton = part<QPushButton>(delay, "editNominalDelaySpinTitle");
        QVERIFY(titleButton);
        QCOMPARE(titleButton->text(), QStringLiteral("DLY"));
        QCOMPARE(titleButton->size(), title);
        QCOMPARE(titleButton->property("programFadeButton"), QVariant(true));
        QCOMPARE(titleButton->focusPolicy(), Qt::NoFocus);
        // The title is a button in looks only: with this attribute Qt hands mouse events to the
        // widget beneath it.
        QVERIFY(titleButton->testAttribute(Qt::WA_TransparentForMouseEvents));

        QSpinBox* box = delay->spinBox();
        QCOMPARE(box, part<QSpinBox>(delay, "editNominalDelaySpin"));
        QCOMPARE(box->parentWidget(), valueControl);
        QCOMPARE(box->size(), spin);
        QCOMPARE(box->property("audioDelayControl"), QVariant(true));
        QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(box->minimum(), 0);
        QCOMPARE(box->maximum(), 6);
        QVERIFY(!box->wrapping());
        // With tracking off, typed digits do not change the value until they are committed.
        // keyboard() checks that behaviour; this only checks the switch.
        QVERIFY(!box->keyboardTracking());
        QCOMPARE(box->suffix(), QStringLiteral(" F"));
        QCOMPARE(box->text(), QStringLiteral("0 F"));
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        // Setting focus on the control as a whole lands in the box.
        QCOMPARE(delay->focusProxy(), box);

        for (const char* name : {"editNominalDelaySpinIncreaseButton", "editNominalDelaySpinDecreaseButton"}) {
            auto* button = part<QToolButton>(delay, name);
            // Prints the name on failure, because the loop would otherwise not tell which of the
            // two buttons was absent.
            QVERIFY2(button, name);
            QCOMPARE(button->parentWidget(), valueControl);
            QCOMPARE(button->size(), step);
            QCOMPARE(button->property("fadeDurationStepButton"), QVariant(true));
            // A held button repeats first after 400 ms and then every 80 ms. holdingAStepButton()
            // relies on these times.
            QVERIFY(button->autoRepeat());
            QCOMPARE(button->autoRepeatDelay(), 400);
            QCOMPARE(button->autoRepeatInterval(), 80);
            QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
        }
        QCOMPARE(part<QToolButton>(delay, "editNominalDelaySpinIncreaseButton")->arrowType(), Qt::UpArrow);
        QCOMPARE(part<QToolButton>(delay, "editNominalDelaySpinDecreaseButton")->arrowType(), Qt::DownArrow);
        // Increase sits above decrease, both right of the box.
        delay->layout()->activate();
        // Nothing here is ever shown, so the layouts have not run by themselves. The outer one
        // goes first because it gives the value part the rectangle that the inner one divides up.
        valueControl->layout()->activate();
        // QRect::bottom() is the last row inside the rectangle, so "less than" is enough for no
        // overlap: at scale 1 the upper button ends at row 11 and the lower one starts at row 12.
        QVERIFY(part<QToolButton>(delay, "editNominalDelaySpinIncreaseButton")->geometry().bottom()
                < part<QToolButton>(delay, "editNominalDelaySpinDecreaseButton")->geometry().top());
        QVERIFY(part<QToolButton>(delay, "editNominalDelaySpinIncreaseButton")->x() >= box->geometry().right());
    }

    // The emitted column counts changes of value, not clicks: a click against either end of the
    // range leaves the value alone and must stay silent.
    void stepButtons_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("emitted");
        QTest::newRow("up from 0") << 0 << true << 1 << 1 << 1;
        // The first click goes from 5 to 6 and emits once; the other two find the box at its
        // maximum. With wrapping on, they would go on to 0 and 1.
        QTest::newRow("up to 6, no wrap") << 5 << true << 3 << 6 << 1;
        QTest::newRow("up at 6") << 6 << true << 1 << 6 << 0;
        QTest::newRow("down twice") << 3 << false << 2 << 1 << 2;
        QTest::newRow("down at 0, no wrap") << 0 << false << 2 << 0 << 0;
    }

    void stepButtons()
    {
        QFETCH(int, start);
        QFETCH(bool, increase);
        QFETCH(int, clicks);
        QFETCH(int, value);
        QFETCH(int, emitted);
        Window w;
        // Set before the spy exists, so the starting value is not counted as a change.
        w.spin->setValue(start);
        QSignalSpy changes(w.spin, &QSpinBox::valueChanged);
        auto* button = part<QToolButton>(w.control, increase ? "testDelaySpinIncreaseButton" : "testDelaySpinDecreaseButton");
        // Press and release follow at once, well within the 400 ms repeat delay, so one click is
        // one step.
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.spin->value(), value);
        QCOMPARE(changes.size(), emitted);
    }

    // Held down, the step button keeps stepping up to the top and stops there.
    void holdingAStepButton()
    {
        Window w;
        QVERIFY(w.showActive());
        QSignalSpy changes(w.spin, &QSpinBox::valueChanged);
        auto* increase = part<QToolButton>(w.control, "testDelaySpinIncreaseButton");
        // Only a press: the button stays down and its repeat timer runs while the checks below
        // process events.
        QTest::mousePress(increase, Qt::LeftButton);
        // Six steps take less than a second at 400 ms and then 80 ms each, so the 20 s limit only
        // matters on a very slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(w.spin->value(), 6, 20000);
        // Keep holding for a few more repeats: nothing wraps round to 0.
        QTest::qWait(5 * 80);
        QCOMPARE(w.spin->value(), 6);
        QTest::mouseRelease(increase, Qt::LeftButton);
        QCOMPARE(w.spin->value(), 6);
        // Six signals for six steps: neither the repeats at the top nor the release adds one. The
        // loop then checks that the values came as 1, 2, 3 up to 6, with none skipped.
        QCOMPARE(changes.size(), 6);
        for (int i = 0; i < changes.size(); ++i)
            QCOMPARE(changes.at(i).at(0).toInt(), i + 1);
    }

    void keyboard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("commitKey"); // 0: the focus moves away instead
        QTest::addColumn<int>("valueAfter");
        QTest::addColumn<int>("signalsAfter");
        QTest::newRow("digit, then Enter") << QStringLiteral("4") << int(Qt::Key_Return) << 4 << 1;
        QTest::newRow("digit, then keypad Enter") << QStringLiteral("2") << int(Qt::Key_Enter) << 2 << 1;
        QTest::newRow("digit, then focus loss") << QStringLiteral("5") << 0 << 5 << 1;
        // No value from 0 to 6 starts with 9, so the box rejects the key, and Enter then commits
        // the unchanged 0 without a signal.
        QTest::newRow("a digit above 6 is refused") << QStringLiteral("9") << int(Qt::Key_Return) << 0 << 0;
    }

    void keyboard()
    {
        QFETCH(QString, typed);
        QFETCH(int, commitKey);
        QFETCH(int, valueAfter);
        QFETCH(int, signalsAfter);
        Window w;
        QVERIFY(w.showActive());
        w.spin->setFocus();
        QTRY_VERIFY(w.spin->hasFocus());
        QSignalSpy changes(w.spin, &QSpinBox::valueChanged);
        // The typed digit replaces the selected 0; without this it would be added next to it.
        w.spin->selectAll();
        QTest::keyClicks(w.spin, typed);
        // Before the commit both the signal count and the value must still be at rest, which is
        // the effect of keyboard tracking being off.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(w.spin->value(), 0);
        if (commitKey)
            QTest::keyClick(w.spin, Qt::Key(commitKey));
        else
            w.before->setFocus();
        // Waits, since the commit by focus loss may need a turn of the event loop.
        QTRY_COMPARE(changes.size(), signalsAfter);
        QCOMPARE(w.spin->value(), valueAfter);
    }

    // Unlike typed digits, arrow keys change the value immediately although tracking is off. The
    // keys go up to 1, down to 0 and down again at the bottom, so three presses make two signals.
    void arrowKeysStepAtOnce()
    {
        Window w;
        QSignalSpy changes(w.spin, &QSpinBox::valueChanged);
        QTest::keyClick(w.spin, Qt::Key_Up);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(w.spin->value(), 1);
        QTest::keyClick(w.spin, Qt::Key_Down);
        QTest::keyClick(w.spin, Qt::Key_Down);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(w.spin->value(), 0);
    }

    void titleTakesNoFocusAndTabReachesTheBoxAndSteps()
    {
        Window w;
        QVERIFY(w.showActive());
        w.before->setFocus();
        QTRY_VERIFY(w.before->hasFocus());
        auto* title = part<QPushButton>(w.control, "testDelaySpinTitle");
        // Clicks twice, once on the window at the title's position and once on the title itself;
        // neither may take the focus from the line edit or change the value.
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, title->mapTo(&w.window, title->rect().center()));
        QTest::mouseClick(title, Qt::LeftButton);
        QVERIFY(w.before->hasFocus());
        QCOMPARE(w.spin->value(), 0);

        // The title is left out on purpose, since it takes no focus. Each Tab goes to whatever has
        // the focus by then, so one wrong stop fails the rest of the chain.
        const QList<QWidget*> chain{w.spin, part<QToolButton>(w.control, "testDelaySpinIncreaseButton"),
                                    part<QToolButton>(w.control, "testDelaySpinDecreaseButton")};
        for (QWidget* next : chain) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
    }

    void buttonsFollowTheBoxEnabledState()
    {
        Window w;
        const QList<QWidget*> buttons{part<QPushButton>(w.control, "testDelaySpinTitle"),
                                      part<QToolButton>(w.control, "testDelaySpinIncreaseButton"),
                                      part<QToolButton>(w.control, "testDelaySpinDecreaseButton")};
        for (QWidget* button : buttons)
            QVERIFY(button->isEnabled());
        // Only the box is disabled. The buttons are not its children, so Qt does not pass the
        // state on and the control has to do it.
        w.spin->setEnabled(false);
        for (QWidget* button : buttons)
            QVERIFY(!button->isEnabled());
        w.spin->setEnabled(true);
        for (QWidget* button : buttons)
            QVERIFY(button->isEnabled());
        // Built with its box already disabled: the buttons start disabled too.
        QWidget parent;
        parent.setEnabled(false);
        plovis::AudioDelayControl* control = createAudioDelayControl(&parent, QStringLiteral("other"), "audio.delay.item");
        QVERIFY(!part<QToolButton>(control, "otherIncreaseButton")->isEnabled());
    }

    void texts_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QString>("textId");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("increase");
        QTest::addColumn<QString>("decrease");
        QTest::newRow("nominal") << false << "audio.delay.nominal" << "Nominal audio delay"
                                 << "Nominal audio delay: increase" << "Nominal audio delay: decrease";
        QTest::newRow("master") << false << "audio.delay.master" << "Master audio delay"
                                << "Master audio delay: increase" << "Master audio delay: decrease";
        QTest::newRow("nominal, Japanese") << true << "audio.delay.nominal" << "ノミナル音声遅延"
                                           << "ノミナル音声遅延: 増やす" << "ノミナル音声遅延: 減らす";
    }

    void texts()
    {
        QFETCH(bool, japanese);
        QFETCH(QString, textId);
        QFETCH(QString, label);
        QFETCH(QString, increase);
        QFETCH(QString, decrease);
        QWidget parent;
        // Built in English; after a language change the owner configures it again, twice here.
        plovis::AudioDelayControl* control = createAudioDelayControl(&parent, QStringLiteral("d"), "audio.delay.item");
        // Starts with a third text id, so the names checked below can only come from the later
        // configure calls.
        QCOMPARE(control->spinBox()->accessibleName(), QStringLiteral("On-air clip audio delay"));
        QVERIFY(language->setLanguage(japanese ? plovis::UiLanguage::Japanese : plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
        // Keeps the UTF-8 bytes alive for both calls; constData() of a temporary would be gone
        // after one statement.
        const QByteArray id = textId.toUtf8();
        // The second call has to leave the same result as the first, with texts replaced and not
        // appended to.
        configureAudioDelayControl(control->spinBox(), id.constData());
        configureAudioDelayControl(control->spinBox(), id.constData());
        const QString tip = qtTrId("audio.delay.tooltip");
        if (!japanese)
            QCOMPARE(tip, kTip);
        // qtTrId() returns the id itself when it has no translation, so this catches a missing
        // text in either language.
        QVERIFY(!tip.isEmpty() && tip != QLatin1String("audio.delay.tooltip"));
        QSpinBox* spin = control->spinBox();
        QCOMPARE(spin->accessibleName(), label);
        QCOMPARE(spin->toolTip(), label + QLatin1Char('\n') + tip);
        QCOMPARE(part<QPushButton>(control, "dTitle")->toolTip(), label + QLatin1Char('\n') + tip);
        QCOMPARE(part<QPushButton>(control, "dTitle")->text(), QStringLiteral("DLY"));
        QCOMPARE(part<QToolButton>(control, "dIncreaseButton")->accessibleName(), increase);
        QCOMPARE(part<QToolButton>(control, "dIncreaseButton")->toolTip(), increase + QLatin1Char('\n') + tip);
        QCOMPARE(part<QToolButton>(control, "dDecreaseButton")->accessibleName(), decrease);
        QCOMPARE(part<QToolButton>(control, "dDecreaseButton")->toolTip(), decrease + QLatin1Char('\n') + tip);
        // The manager is shared, and the lone box test that follows compares with English texts.
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCoreApplication::sendPostedEvents();
    }

    // A box outside a control only gets its own name and tooltip; null changes nothing.
    void configureALoneSpinBox()
    {
        QSpinBox spin;
        spin.setObjectName(QStringLiteral("lone"));
        configureAudioDelayControl(&spin, "audio.delay.master");
        QCOMPARE(spin.accessibleName(), QStringLiteral("Master audio delay"));
        QCOMPARE(spin.toolTip(), QStringLiteral("Master audio delay\n") + kTip);
        // Passes simply by returning; there is no result to compare.
        configureAudioDelayControl(nullptr, "audio.delay.master");
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, below this line.
PLOVIS_TEST_MAIN(TestEditAudioDelayControl)
#include "tst_editaudiodelaycontrol.moc"
