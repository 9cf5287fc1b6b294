// The playlist panel's window-wide keys on their own: which key presses and shortcut overrides
// it takes, the step each asks for, and where keys do not count (another window, a hidden or
// disabled panel, a multi-line text edit, held modifiers). Offscreen.
#include "playlistview/widgets/playlistpanelkeyfilter.h"

#include "support/testmain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <utility>

namespace {

struct Rig {
    Rig()
        : filter(&panel, [this](int step, Qt::FocusReason reason) { steps.append({step, reason}); })
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&panel);
        line = new QLineEdit(&window);
        text = new QTextEdit(&window);
        plain = new QPlainTextEdit(&window);
        layout->addWidget(line);
        layout->addWidget(text);
        layout->addWidget(plain);
        window.show();
    }
    QWidget window;
    QWidget panel;
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    QPlainTextEdit* plain = nullptr;
    QList<std::pair<int, Qt::FocusReason>> steps;
    PlaylistPanelKeyFilter filter;
};

} // namespace

class TestPlaylistPanelKeyFilter : public QObject
{
    Q_OBJECT

private slots:
    void keyPresses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("step");
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << "line" << true << 1;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << "line" << true << -1;
        QTest::newRow("keypad up") << int(Qt::Key_Up) << int(Qt::KeypadModifier) << "line" << true << -1;
        QTest::newRow("shift up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << "line" << false << 0;
        QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << "line" << false << 0;
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "line" << true << 2;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "line" << true << -2;
        QTest::newRow("ctrl tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "line" << false << 0;
        QTest::newRow("alt tab") << int(Qt::Key_Tab) << int(Qt::AltModifier) << "line" << false << 0;
        QTest::newRow("tab in text edit") << int(Qt::Key_Tab) << 0 << "text" << false << 0;
        QTest::newRow("tab in plain text edit") << int(Qt::Key_Tab) << 0 << "plain" << false << 0;
        QTest::newRow("down in text edit") << int(Qt::Key_Down) << 0 << "text" << true << 1;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "line" << false << 0;
        QTest::newRow("not a widget") << int(Qt::Key_Down) << 0 << "object" << false << 0;
    }

    void keyPresses()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, target);
        QFETCH(bool, taken);
        QFETCH(int, step);
        Rig rig;
        QObject plainObject;
        QObject* watched = target == QLatin1String("text")    ? static_cast<QObject*>(rig.text)
                           : target == QLatin1String("plain") ? static_cast<QObject*>(rig.plain)
                           : target == QLatin1String("object") ? &plainObject
                                                              : static_cast<QObject*>(rig.line);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        press.ignore();
        QCOMPARE(rig.filter.filterKeyPress(watched, &press), taken);
        QCOMPARE(press.isAccepted(), taken);
        QCOMPARE(rig.steps.size(), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(rig.steps.at(0).first, step);
            const Qt::FocusReason reason = key == Qt::Key_Tab || key == Qt::Key_Backtab ? Qt::TabFocusReason
                                                                                        : Qt::OtherFocusReason;
            QCOMPARE(rig.steps.at(0).second, reason);
        }
    }

    // The arrows claim their shortcut override and select nothing then; Tab is no override.
    void shortcutOverrideClaimsArrowsOnly()
    {
        Rig rig;
        QKeyEvent down(QEvent::ShortcutOverride, Qt::Key_Down, Qt::NoModifier);
        down.ignore();
        QVERIFY(rig.filter.filterShortcutOverride(rig.line, &down));
        QVERIFY(down.isAccepted());
        QKeyEvent tab(QEvent::ShortcutOverride, Qt::Key_Tab, Qt::NoModifier);
        QVERIFY(!rig.filter.filterShortcutOverride(rig.line, &tab));
        QVERIFY(rig.steps.isEmpty());
    }

    void keysCountOnlyInThePanelsShownWindow()
    {
        Rig rig;
        QWidget other;
        auto* elsewhere = new QLineEdit(&other);
        other.show();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!rig.filter.filterKeyPress(elsewhere, &down));

        rig.panel.hide();
        QVERIFY(!rig.filter.filterKeyPress(rig.line, &down));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QVERIFY(!rig.filter.filterKeyPress(rig.line, &tab));
        QVERIFY(rig.steps.isEmpty());
    }

    // A disabled panel gives up the arrows; Tab still moves two clips on.
    void disabledPanelKeepsTabOnly()
    {
        Rig rig;
        rig.panel.setEnabled(false);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!rig.filter.filterKeyPress(rig.line, &down));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QVERIFY(rig.filter.filterKeyPress(rig.line, &tab));
        QCOMPARE(rig.steps.size(), 1);
        QCOMPARE(rig.steps.at(0).first, 2);
    }
};

PLOVIS_TEST_MAIN(TestPlaylistPanelKeyFilter)

#include "tst_playlistpanelkeyfilter.moc"
