/*
 * Checks how the start-up choice of a 4K program output is made and kept, how the output settings
 * are read, and where a program window is placed. The choice passes from the command option or the
 * stored setting into a property of the application object. That object outlives the single test,
 * so init() has to clear the property and delete the settings file before each row.
 */
#include "app/settingsstore.h"
#include "app/widgets/programwindows.h"

#include "support/testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

class ProgramWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Setting an invalid QVariant removes the dynamic property, so the next call decides
        // afresh.
        qApp->setProperty("video.startupProgramOutput4k", QVariant());
        qApp->setProperty("plovis.settingsFile", settingsDir_.filePath(QStringLiteral("user.ini")));
        QFile::remove(settingsDir_.filePath(QStringLiteral("user.ini")));
    }

    void decisionTable_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("decision");
        QTest::newRow("neither") << false << QVariant() << false;
        QTest::newRow("option wins over setting false") << true << QVariant(false) << true;
        QTest::newRow("setting decides without option") << false << QVariant(true) << true;
        QTest::newRow("option and setting") << true << QVariant(true) << true;
        QTest::newRow("setting false") << false << QVariant(false) << false;
    }

    void decisionTable()
    {
        QFETCH(bool, option);
        QFETCH(QVariant, setting);
        QFETCH(bool, decision);
        // An invalid QVariant stands for a key that was never written. In the "neither" row the
        // settings file stays absent.
        if (setting.isValid())
            QVERIFY(writeSettingChecked(QStringLiteral("video/programOutput4k"), setting));
        QCOMPARE(startupProgramOutput4k(option), decision);
        QCOMPARE(qApp->property("video.startupProgramOutput4k").toBool(), decision);
    }

    void decisionHoldsForTheRun()
    {
        QCOMPARE(startupProgramOutput4k(false), false);
        QVERIFY(writeSettingChecked(QStringLiteral("video/programOutput4k"), true));
        // The first call settled on false. Neither the setting written since nor the option given
        // here changes it while the property stands.
        QCOMPARE(startupProgramOutput4k(true), false);
    }

    void outputSettingsReaders()
    {
        QSettings store(settingsDir_.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        QCOMPARE(readExternalOutputDisabled(store), false);
        store.setValue(QStringLiteral("video/externalOutputDisabled"), true);
        QCOMPARE(readExternalOutputDisabled(store), true);
        // Only the other key was written, so this reader must still give its default.
        QCOMPARE(readProgramOutput4k(store), false);
    }

    void singleScreenIsThePrimary()
    {
        QCOMPARE(programOutputScreen(), QGuiApplication::primaryScreen());
    }

    void placingWithoutScreenDoesNothing()
    {
        QWidget window;
        const QRect before = window.geometry();
        // A null screen makes the call leave the window alone, even though a usable rectangle is
        // given.
        placeWindowOnScreen(&window, nullptr, QRect(10, 10, 100, 100));
        QCOMPARE(window.geometry(), before);
        placeWindowOnScreen(&window, QGuiApplication::primaryScreen(), QRect(10, 20, 300, 200));
        QCOMPARE(window.geometry(), QRect(10, 20, 300, 200));
    }

private:
    QTemporaryDir settingsDir_;
};

PLOVIS_TEST_MAIN(ProgramWindowsTest)
#include "tst_programwindows.moc"
