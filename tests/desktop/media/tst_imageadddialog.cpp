/*
 * Checks which paths count as PNG or JPEG images, and what the dialog for adding an image returns,
 * shows and does when the language changes. Widgets are looked up by object name and compared with
 * their English texts, so both are fixed by these tests. exec() blocks, so the click that ends it
 * is put on a zero timer beforehand. The English translator is installed once for the whole run;
 * the Japanese one is installed in the last test, which takes it out again.
 */
#include "media/stillimagefile.h"
#include "media/widgets/imageadddialog.h"

#include "support/testmain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

class TestImageAddDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A translation that is not in the resources stops the run here, before it could show up
        // as many wrong texts.
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void imageFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("image");
        QTest::newRow("upper case png") << "a.PNG" << true;
        QTest::newRow("mixed case jpeg") << "b.Jpeg" << true;
        QTest::newRow("jpg") << "/some/folder/c.jpg" << true;
        QTest::newRow("gif") << "d.gif" << false;
        QTest::newRow("bmp") << "d.bmp" << false;
        // The last suffix decides, so this is a txt file.
        QTest::newRow("png.txt") << "e.png.txt" << false;
        QTest::newRow("no dot") << "png" << false;
        // The dot belongs to the folder; the file name "movie" has no suffix.
        QTest::newRow("dot folder") << "/x.png/movie" << false;
    }

    void imageFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, image);
        QCOMPARE(isImageFile(path), image);
    }

    void acceptedDurations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<qint64>("expectedMs");
        // A negative value means the spin box is left alone, so 5000 ms is what the dialog offers
        // by itself.
        QTest::newRow("default") << -1.0 << false << qint64(5000);
        QTest::newRow("shortest") << 0.1 << true << qint64(100);
        QTest::newRow("longest") << 600.0 << false << qint64(600000);
        // The spin box pulls a value into its range: 0.0 becomes 0.1 s and so 100 ms, and 9999.0
        // below becomes 600 s.
        QTest::newRow("below the range") << 0.0 << false << qint64(100);
        QTest::newRow("above the range") << 9999.0 << false << qint64(600000);
    }

    void acceptedDurations()
    {
        QFETCH(double, seconds);
        QFETCH(bool, remember);
        QFETCH(qint64, expectedMs);
        ImageAddDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("imageAddDialog"));
        QVERIFY(dialog.isModal());
        auto* spin = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("imageDisplayDuration"));
        auto* check = dialog.findChild<QCheckBox*>(QStringLiteral("imageRememberForSession"));
        QVERIFY(spin && check);
        QCOMPARE(spin->suffix(), QStringLiteral(" s"));
        if (seconds >= 0)
            spin->setValue(seconds);
        check->setChecked(remember);
        // Runs once exec() has started its event loop. The dialog as context object drops the call
        // if the dialog is gone by then.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The dialog's own result() hides the int one of QDialog, so the accept code is taken from
        // exec() and the chosen values from here.
        QCOMPARE(dialog.result().displayDurationMs, expectedMs);
        QCOMPARE(dialog.result().rememberForSession, remember);
    }

    void cancelRejects()
    {
        ImageAddDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] {
            QPushButton* cancel = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
            // Read while the dialog is running, just before the click closes it.
            QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
            cancel->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    void textsAndOrder()
    {
        ImageAddDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Image"));
        auto* spin = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("imageDisplayDuration"));
        auto* check = dialog.findChild<QCheckBox*>(QStringLiteral("imageRememberForSession"));
        auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("imageSettingsGroup"));
        auto* description = dialog.findChild<QLabel*>(QStringLiteral("imageAddDescription"));
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QPushButton* cancel = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        QCOMPARE(group->title(), QStringLiteral("Image Settings"));
        QCOMPARE(check->text(), QStringLiteral("Remember this display duration for this session"));
        QCOMPARE(ok->text(), QStringLiteral("Add"));
        QVERIFY(ok->isDefault());
        QCOMPARE(spin->accessibleName(), QStringLiteral("Display duration"));
        // The explanation on the label is also given to screen readers on the field it explains,
        // and the two texts must stay the same.
        QCOMPARE(spin->accessibleDescription(), description->text());
        QVERIFY(description->text().startsWith(QStringLiteral("Add the original PNG/JPEG file")));
        // The tab order, skipping the spin box's own line edit.
        const auto nextStop = [](QWidget* from) {
            // The focus chain is a ring of all the window's widgets, also those that take no
            // focus. Children of the start widget and widgets outside the tab order are passed
            // over, which leaves what the Tab key would reach.
            QWidget* next = from->nextInFocusChain();
            while (next && (from->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            return next;
        };
        QCOMPARE(nextStop(spin), check);
        QCOMPARE(nextStop(check), ok);
        QCOMPARE(nextStop(ok), cancel);
    }

    // A language change while the dialog is open reaches every text, the spin box's too.
    void retranslatesWhileOpen()
    {
        ImageAddDialog dialog;
        // Shown rather than executed, so the test goes on and can switch the language meanwhile.
        dialog.show();
        auto* spin = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("imageDisplayDuration"));
        const QString englishName = spin->accessibleName();
        QCoreApplication::installTranslator(&japanese);
        QTRY_COMPARE(dialog.windowTitle(), QString::fromUtf8("画像の追加"));
        // Compared without waiting: once the title has changed, this name must have changed in the
        // same pass. The button text below has a wait of its own.
        QCOMPARE(spin->accessibleName(), QString::fromUtf8("表示時間"));
        QVERIFY(spin->accessibleName() != englishName);
        QTRY_COMPARE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(), QString::fromUtf8("追加"));
        // The translator installed last is asked first, so Japanese would otherwise keep covering
        // English.
        QCoreApplication::removeTranslator(&japanese);
        QTRY_COMPARE(dialog.windowTitle(), QStringLiteral("Add Image"));
    }

private:
    // Installing does not hand over ownership, so both live as long as the test object.
    QTranslator english;
    QTranslator japanese;
};

PLOVIS_TEST_MAIN(TestImageAddDialog)
#include "tst_imageadddialog.moc"
