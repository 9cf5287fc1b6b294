/*
 * Checks that setApplicationStyleSheet gives the application a new sheet with the same look as
 * Qt's own setStyleSheet, but with one style change for a widget. The tests install sheets before
 * and after a Tree is shown; a StyleChangeCounter or the looks taken by lookOf then tell what that
 * did to the widgets. The function returns true when it took the sheet and false when that sheet
 * was already set. The sheet belongs to qApp and outlives a test, so init clears it before each
 * one.
 */
#include "app/widgets/applicationstylesheet.h"

#include "support/restyleprobe.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace plovis;

namespace {

// The leaf rule is the more specific one, so the leaf has 14 px here and 11 in the other sheet,
// while other labels have 12 and 10. The tests tell by these font sizes which sheet is in force.
const QString kSheetA = QStringLiteral(
    "QWidget#chainRoot { background: #121417; padding: 4px; }"
    "QLabel { font-size: 12px; color: #E3E2E8; padding: 2px; }"
    "QWidget#chainRoot QLabel#leaf { font-size: 14px; border: 1px solid #3E434C; min-height: 20px; }"
    "QPushButton { min-height: 30px; padding: 0px 8px 2px 8px; }"
    "QPushButton[active=\"true\"] { background: #137333; }");
// The same rules at another scale, as the window scaling installs them.
const QString kSheetB = QStringLiteral(
    "QWidget#chainRoot { background: #121417; padding: 3px; }"
    "QLabel { font-size: 10px; color: #E3E2E8; padding: 2px; }"
    "QWidget#chainRoot QLabel#leaf { font-size: 11px; border: 1px solid #3E434C; min-height: 16px; }"
    "QPushButton { min-height: 24px; padding: 0px 6px 2px 6px; }"
    "QPushButton[active=\"true\"] { background: #137333; }");

// A window whose label sits eight widgets deep, a button with a styled property, a child dialog
// shown beside it and a window that is not shown.
struct Tree
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> neverShown = std::make_unique<QWidget>();
    // The raw pointers lead into the tree below window, which owns these widgets as their Qt
    // ancestor; they are valid only as long as window lives.
    QLabel* leaf = nullptr;
    QPushButton* button = nullptr;
    QDialog* dialog = nullptr;
    QLabel* dialogLabel = nullptr;

    Tree()
    {
        window->setObjectName("chainRoot");
        window->setAttribute(Qt::WA_StyledBackground, true);
        auto* outer = new QVBoxLayout(window.get());
        QWidget* parent = window.get();
        // The first inner widget goes into outer, each later one into the layout of the one before
        // it. After the loop parent is the eighth, so the leaf has nine ancestors: eight inner
        // widgets and window.
        for (int depth = 0; depth < 8; ++depth) {
            auto* inner = new QWidget(parent);
            auto* layout = new QVBoxLayout(inner);
            layout->setContentsMargins(1, 1, 1, 1);
            if (parent == window.get())
                outer->addWidget(inner);
            else
                parent->layout()->addWidget(inner);
            parent = inner;
        }
        leaf = new QLabel("leaf", parent);
        leaf->setObjectName("leaf");
        parent->layout()->addWidget(leaf);
        button = new QPushButton("TAKE", window.get());
        button->setProperty("active", true);
        outer->addWidget(button);
        dialog = new QDialog(window.get());
        dialogLabel = new QLabel("dialog", dialog);
        new QLabel("unseen", neverShown.get());
        window->resize(320, 400);
    }

    bool show()
    {
        window->show();
        dialog->show();
        return QTest::qWaitForWindowExposed(window.get()) && QTest::qWaitForWindowExposed(dialog);
    }

    // findChildren searches the whole depth but leaves out window itself, hence the extra append.
    // The dialog and its label are in the list, because the dialog is a child object of window.
    QList<QWidget*> shownWidgets() const
    {
        QList<QWidget*> all = window->findChildren<QWidget*>();
        all << window.get();
        return all;
    }
};

plovis::test::TreeLook lookOf(const Tree& tree)
{
    return plovis::test::lookOf({tree.window.get(), tree.dialog});
}

} // namespace

class TestApplicationStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
    void init() { qApp->setStyleSheet(QString()); }

    void anUnchangedSheetRestylesNothing()
    {
        QVERIFY(setApplicationStyleSheet(kSheetA));
        Tree tree;
        QVERIFY(tree.show());
        // Made after the windows are exposed, so the polishing that comes with the first show is
        // not counted.
        plovis::test::StyleChangeCounter counter;
        QVERIFY(!setApplicationStyleSheet(kSheetA));
        QCOMPARE(qApp->styleSheet(), kSheetA);
        QCOMPARE(counter.widgetCount(), 0);
    }

    // Qt's own restyle polished the leaf once for each of its nine styled ancestors.
    void aNewSheetRestylesEveryWidgetOnce()
    {
        QVERIFY(setApplicationStyleSheet(kSheetA));
        Tree tree;
        QVERIFY(tree.show());
        plovis::test::StyleChangeCounter counter;
        QVERIFY(setApplicationStyleSheet(kSheetB));
        QCOMPARE(qApp->styleSheet(), kSheetB);
        QList<QWidget*> all = tree.shownWidgets();
        // The widgets of the window that was not shown are held to the same count of one.
        all << tree.neverShown.get() << tree.neverShown->findChildren<QWidget*>();
        for (QWidget* w : std::as_const(all))
            QVERIFY2(counter.count(w) == 1, qPrintable(QStringLiteral("%1 %2 times").arg(w->metaObject()->className()).arg(counter.count(w))));
        QVERIFY(all.contains(tree.dialogLabel));
        QCOMPARE(tree.leaf->font().pixelSize(), 11);
    }

    // The same pixels, fonts, palettes and sizes as after Qt's own restyle, both ways.
    void aRestyledTreeLooksAsQtRestyledIt()
    {
        qApp->setStyleSheet(kSheetA);
        Tree tree;
        QVERIFY(tree.show());
        const plovis::test::TreeLook atA = lookOf(tree);
        qApp->setStyleSheet(kSheetB);
        const plovis::test::TreeLook atB = lookOf(tree);
        // If both sheets gave the same pictures, the comparisons below would pass without showing
        // anything.
        QVERIFY(atB.pictures != atA.pictures);
        qApp->setStyleSheet(kSheetA);
        QVERIFY(lookOf(tree) == atA);

        QVERIFY(setApplicationStyleSheet(kSheetB));
        QVERIFY(lookOf(tree) == atB);
        QVERIFY(setApplicationStyleSheet(kSheetA));
        QVERIFY(lookOf(tree) == atA);
    }

    // A dialog first shown after the restyle is polished with the new sheet.
    void aWindowShownLaterTakesTheNewSheet()
    {
        QVERIFY(setApplicationStyleSheet(kSheetA));
        Tree tree;
        QVERIFY(tree.show());
        QVERIFY(setApplicationStyleSheet(kSheetB));
        // The label is made only after sheet B is in force, so it must have 10 px and not the 12
        // of sheet A.
        auto* late = new QLabel("late", tree.neverShown.get());
        tree.neverShown->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.neverShown.get()));
        QCOMPARE(late->font().pixelSize(), 10);
    }

    // Clearing the sheet and setting the first one go Qt's own way.
    void theFirstAndAnEmptySheet()
    {
        Tree tree;
        QVERIFY(tree.show());
        QVERIFY(setApplicationStyleSheet(kSheetA));
        QCOMPARE(tree.leaf->font().pixelSize(), 14);
        QVERIFY(setApplicationStyleSheet(QString()));
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(!setApplicationStyleSheet(QString()));
        QVERIFY(tree.leaf->font().pixelSize() != 14);
    }
};

PLOVIS_TEST_MAIN(TestApplicationStyleSheet)
#include "tst_applicationstylesheet.moc"
