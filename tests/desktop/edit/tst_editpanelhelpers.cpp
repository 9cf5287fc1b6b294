#include "edit/decktimemode.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestEditPanelHelpers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    }

    void deckTimeModes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("absent gives the default") << QVariant() << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3 clamps to 2") << QVariant(3) << 2;
        QTest::newRow("negative clamps to 0") << QVariant(-4) << 0;
        QTest::newRow("text reads as 0") << QVariant(QStringLiteral("remain")) << 0;
        QTest::newRow("beyond int") << QVariant(QStringLiteral("99999999999")) << 2;
    }

    void deckTimeModes()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        {
            QSettings store(settingsFilePath(), QSettings::IniFormat);
            store.remove("time/deckMode/edit");
            if (stored.isValid())
                store.setValue("time/deckMode/edit", stored);
        }
        QCOMPARE(loadDeckTimeMode("edit", 1), mode);
    }

    void deckTimeModeRoundTrip()
    {
        saveDeckTimeMode("onAir", 2);
        QCOMPARE(loadDeckTimeMode("onAir", 0), 2);
        QCOMPARE(QSettings(settingsFilePath(), QSettings::IniFormat).value("time/deckMode/onAir").toInt(), 2);
        QCOMPARE(loadDeckTimeMode("edit2", 0), 0);
    }

    void hardwarePanelPaintsPaletteColours()
    {
        HardwarePanelWidget panel(1);
        QCOMPARE(panel.variant(), 1);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Mid, QColor("#ff0000"));
        palette.setColor(QPalette::Base, QColor("#0000ff"));
        panel.setPalette(palette);
        panel.resize(100, 60);
        const QImage image = panel.grab().toImage();
        QCOMPARE(image.pixelColor(50, 30), QColor("#0000ff"));
        QCOMPARE(image.pixelColor(50, 0), QColor("#ff0000"));
        QVERIFY(image.pixelColor(0, 0).alpha() < 255 || image.pixelColor(0, 0) != QColor("#0000ff")); // rounded
    }

    void glowStaysOutsideTheRect()
    {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            paintPanelGlow(painter, QRectF(50, 50, 100, 100), QColor("#ed555c"));
        }
        QCOMPARE(image.pixelColor(100, 100), QColor(Qt::black));
        QCOMPARE(image.pixelColor(51, 100), QColor(Qt::black));
        QVERIFY(image.pixelColor(49, 100).red() > 0);
        QVERIFY(image.pixelColor(44, 100).red() > 0); // the widest stroke reaches 7.2 px out
        QCOMPARE(image.pixelColor(40, 100), QColor(Qt::black));
        QVERIFY(image.pixelColor(49, 100).red() > image.pixelColor(44, 100).red()); // denser at the edge
    }

    void tabFocusOnly()
    {
        QWidget root;
        auto* push = new QPushButton(&root);
        auto* tool = new QToolButton(&root);
        tool->setFocusPolicy(Qt::StrongFocus);
        auto* none = new QPushButton(&root);
        none->setFocusPolicy(Qt::NoFocus);
        auto* separate = new QWidget(&root, Qt::Window);
        auto* elsewhere = new QPushButton(separate);
        makeButtonsTabFocusOnly(&root);
        QCOMPARE(push->focusPolicy(), Qt::TabFocus);
        QCOMPARE(tool->focusPolicy(), Qt::TabFocus);
        QCOMPARE(none->focusPolicy(), Qt::NoFocus);
        QCOMPARE(elsewhere->focusPolicy(), Qt::StrongFocus);
    }

    void activePropertyChangesOnlyOnDifference()
    {
        QPushButton button;
        setActiveProperty(&button, false);
        QVERIFY(!button.property("active").isValid());
        setActiveProperty(&button, true);
        QCOMPARE(button.property("active"), QVariant(true));
        setActiveProperty(&button, false);
        QCOMPARE(button.property("active"), QVariant(false));
    }
};

PLOVIS_TEST_MAIN(TestEditPanelHelpers)
#include "tst_editpanelhelpers.moc"
