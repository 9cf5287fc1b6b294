// The About window: which LICENSE document each language opens, the status line after a failed
// open, retranslation, and the documents that the build puts beside the program.

#include "app/widgets/aboutwindow.h"

#include "app/localizedtext.h"
#include "app/uilanguagemanager.h"
#include "desktop/widgetsupport/taggingtranslator.h"
#include "desktop/widgetsupport/urlrecorder.h"
#include "support/testmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

namespace {

// Built from the directory of the running test program on each call, so writing, cleaning up and
// the expected URLs agree on one path. It needs an existing application object.
QString licenseFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LICENSE"));
}

// The text written is arbitrary, because the tests that use it compare the opened URL and not the
// content. QVERIFY here returns from this helper alone: a failed open is recorded as a test
// failure, but the calling loop goes on. The file is closed when `file` goes out of scope, before
// the window looks for it.
void writeDocument(const QString& name)
{
    // mkpath() also succeeds when the folder is already there, so several documents can be written
    // in a row.
    QDir().mkpath(licenseFolder());
    QFile file(QDir(licenseFolder()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("document");
}

// The label belongs to the window, so the pointer must not be used after the window is gone.
QLabel* statusLabel(plovis::AboutWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("aboutStatus"));
}

} // namespace

class TestAboutWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void structure();
    void documentChoice_data();
    void documentChoice();
    void missingFolderThenWebsite();
    void failedWebsiteShowsAddress();
    void retranslation();
    void englishTexts();
    void shippedDocuments_data();
    void shippedDocuments();

private:
    // Receives the file URLs of the whole run, while webRecorder_ gets the https ones and is
    // installed by missingFolderThenWebsite() alone. Two recorders let a test show that a click on
    // a document opened nothing, whatever the website button did. init() clears just this one.
    plovis::test::UrlRecorder recorder_;
    plovis::test::UrlRecorder webRecorder_;
};

void TestAboutWindow::initTestCase()
{
    // Set before a window is built, because structure(), retranslation() and englishTexts() expect
    // this number in the version label.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.39.5"));
    // The test writes its own LICENSE folder beside the test program; none may be left over.
    QDir(licenseFolder()).removeRecursively();
    // From here QDesktopServices::openUrl() hands file URLs to the recorder's "handle" slot
    // instead of starting a viewer on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder_, "handle");
}

void TestAboutWindow::init()
{
    // documentChoice() expects exactly one opened URL per data row, so nothing may carry over from
    // the row before.
    recorder_.opened.clear();
}

// Runs after each test function and each data row, also after a failed one. The row "english falls
// back" depends on it: the row before wrote README.en.html, which must be gone for README.html to
// be chosen. failedWebsiteShowsAddress() likewise needs https to have no handler.
void TestAboutWindow::cleanup()
{
    QDir(licenseFolder()).removeRecursively();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestAboutWindow::cleanupTestCase()
{
    // recorder_ is a member of this object, so Qt must stop sending URLs to it before the object
    // is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestAboutWindow::structure()
{
    plovis::AboutWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("aboutWindow"));
    QCOMPARE(window.windowModality(), Qt::NonModal);
    QCOMPARE(window.minimumWidth(), 640);
    QCOMPARE(window.size(), QSize(760, 560));
    QVERIFY(!(window.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(window.windowTitle(), qtTrId("menu.help.about"));

    auto* version = window.findChild<QLabel*>(QStringLiteral("aboutVersion"));
    QVERIFY(version);
    // The expected text goes through the same lookup as the label, so the check holds in whichever
    // language is active; englishTexts() compares the literal wording.
    QCOMPARE(version->text(), LocalizedText("about.version").arg(QStringLiteral("1.39.5")).text());
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutProductName"))->text(), QStringLiteral("Orvane"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutIcon"))->size(), QSize(180, 180));
    // Compares just the start, so the label may carry more text after the NDI sentence.
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("aboutTrademarks"))->text().startsWith(ndiTrademarkText()));
    // The escape stands for the registered sign, which fromUtf8() reads as the two bytes C2 AE;
    // this needs a compiler that stores narrow strings as UTF-8.
    QCOMPARE(ndiTrademarkText(), QString::fromUtf8("NDI\u00AE is a registered trademark of Vizrt NDI AB."));

    for (const char* name : {"aboutWebsiteLink", "aboutLicenseLink", "aboutNoticesLink"}) {
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        // Passing the object name as the message tells which of the three buttons failed.
        QVERIFY2(button, name);
        QCOMPARE(button->property("aboutLink").toBool(), true);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->minimumHeight(), 36);
    }
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("aboutWebsiteLink"))->toolTip(), productWebsiteAddress());
    // The window is not shown in this test, so isVisible() would be false for any child.
    // isHidden() tells whether the label itself was hidden.
    QVERIFY(statusLabel(window)->isHidden());
    // The line displays paths and addresses, which must appear literally and not be read as
    // markup.
    QCOMPARE(statusLabel(window)->textFormat(), Qt::PlainText);
}

// A row gives the language, the files put into the folder, the button to click and the file that
// must open. With English and all four files, "aboutLicenseLink" opens README.en.html; with just
// the two plain files it opens README.html. Japanese takes the plain file even when the English
// one lies beside it.
void TestAboutWindow::documentChoice_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");

    const QStringList both{QStringLiteral("README.html"), QStringLiteral("README.en.html"),
                           QStringLiteral("THIRD-PARTY-NOTICES.md"), QStringLiteral("THIRD-PARTY-NOTICES.en.md")};
    const QStringList plain{QStringLiteral("README.html"), QStringLiteral("THIRD-PARTY-NOTICES.md")};
    QTest::newRow("english prefers en readme") << false << both << "aboutLicenseLink" << "README.en.html";
    QTest::newRow("english prefers en notices") << false << both << "aboutNoticesLink" << "THIRD-PARTY-NOTICES.en.md";
    QTest::newRow("english falls back") << false << plain << "aboutLicenseLink" << "README.html";
    QTest::newRow("japanese ignores en") << true << both << "aboutLicenseLink" << "README.html";
    QTest::newRow("japanese notices") << true << both << "aboutNoticesLink" << "THIRD-PARTY-NOTICES.md";
}

void TestAboutWindow::documentChoice()
{
    QFETCH(bool, japanese);
    QFETCH(QStringList, present);
    QFETCH(QString, button);
    QFETCH(QString, expected);

    for (const QString& name : present)
        writeDocument(name);
    plovis::UiLanguageManager languages(QCoreApplication::instance());
    // The language is set before the window is built and before the click, so the document choice
    // sees it.
    QVERIFY(languages.setLanguage(japanese ? plovis::UiLanguage::Japanese : plovis::UiLanguage::English));
    // This text holds the code of the active language, so it proves that the translations really
    // changed, beyond the return value of setLanguage().
    QCOMPARE(qtTrId("runtime.language"), japanese ? QStringLiteral("ja") : QStringLiteral("en"));

    plovis::AboutWindow window;
    // Puts the window in the state after an earlier failure; the last check then shows that a
    // successful open hides the line again. show() clears the hidden flag of the label even though
    // the window itself is not on screen.
    statusLabel(window)->setText(QStringLiteral("old"));
    statusLabel(window)->show();
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(recorder_.opened.size(), 1);
    QCOMPARE(recorder_.opened.first(), QUrl::fromLocalFile(QDir(licenseFolder()).filePath(expected)));
    QVERIFY(statusLabel(window)->isHidden());
}

void TestAboutWindow::missingFolderThenWebsite()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &webRecorder_, "handle");
    plovis::AboutWindow window;
    // Needed for the isVisible() checks below, since a child counts as visible only when its
    // window is shown.
    window.show();

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("aboutLicenseLink")), Qt::LeftButton);
    // The missing file is noticed before the desktop is asked: no URL reached the handler, yet the
    // status line appears.
    QVERIFY(recorder_.opened.isEmpty());
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/LICENSE/README.html");
    QVERIFY(statusLabel(window)->isVisible());
    QCOMPARE(statusLabel(window)->text(), LocalizedText("about.open_failed").arg(path).text());

    // A folder where the document should be is no document either.
    QVERIFY(QDir().mkpath(QDir(licenseFolder()).filePath(QStringLiteral("THIRD-PARTY-NOTICES.md"))));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("aboutNoticesLink")), Qt::LeftButton);
    QVERIFY(recorder_.opened.isEmpty());
    // The second failure replaces the first message, so the line names the document clicked last.
    QCOMPARE(statusLabel(window)->text(),
             LocalizedText("about.open_failed").arg(licenseFolder() + QStringLiteral("/THIRD-PARTY-NOTICES.md")).text());

    // The https handler takes the URL, so this open succeeds and clears the message left by the
    // two failures.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("aboutWebsiteLink")), Qt::LeftButton);
    QCOMPARE(webRecorder_.opened, QList<QUrl>{QUrl(productWebsiteAddress())});
    QVERIFY(!statusLabel(window)->isVisible());
}

void TestAboutWindow::failedWebsiteShowsAddress()
{
    // The offscreen platform cannot open web addresses, which stands in for a refusing desktop.
    plovis::AboutWindow window;
    window.show();
    // No https handler is installed here, as cleanup() removed the one from the test before, so
    // the request goes on to the platform.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("aboutWebsiteLink")), Qt::LeftButton);
    QVERIFY(statusLabel(window)->isVisible());
    QCOMPARE(statusLabel(window)->text(), LocalizedText("about.open_failed").arg(productWebsiteAddress()).text());
}

void TestAboutWindow::retranslation()
{
    plovis::AboutWindow window;
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("aboutLicenseLink")), Qt::LeftButton);
    const QString status = statusLabel(window)->text();
    const QString copyright = window.findChild<QLabel*>(QStringLiteral("aboutCopyright"))->text();
    const QString trademarks = window.findChild<QLabel*>(QStringLiteral("aboutTrademarks"))->text();

    plovis::test::TaggingTranslator translator({QStringLiteral("runtime.language")});
    QCoreApplication::installTranslator(&translator);
    // The direct call sets the new texts at once, so the comparisons below need no event loop.
    plovis::retranslateAboutWindow(&window);
    QCOMPARE(window.windowTitle(), QStringLiteral("T[menu.help.about] %1 %2"));
    // The tagged text keeps both placeholders, which shows where arguments go: "T[about.version]
    // %1 %2" with the version filled in becomes "T[about.version] 1.39.5 %2". Texts without
    // arguments keep %1 and %2.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("T[about.version] 1.39.5 %2"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("aboutWebsiteLink"))->text(), QStringLiteral("T[about.website] %1 %2"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("aboutLicenseLink"))->text(), QStringLiteral("T[about.license] %1 %2"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("aboutNoticesLink"))->text(), QStringLiteral("T[about.notices] %1 %2"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutProductName"))->text(), QStringLiteral("Orvane"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutCopyright"))->text(), copyright);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutTrademarks"))->text(), trademarks);
    QCOMPARE(statusLabel(window)->text(), status);
    QVERIFY(statusLabel(window)->isVisible());
    QCoreApplication::removeTranslator(&translator);
}

void TestAboutWindow::englishTexts()
{
    plovis::UiLanguageManager languages(QCoreApplication::instance());
    // The literal texts below hold only in English, so the test does not rely on the language an
    // earlier one left behind.
    QVERIFY(languages.setLanguage(plovis::UiLanguage::English));
    plovis::AboutWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("About Orvane"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("Version 1.39.5"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("aboutLicenseLink"))->text(), QStringLiteral("License"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("aboutLicenseLink")), Qt::LeftButton);
    // With no document at all, the message names the plain README.html, the last choice, even
    // though English would prefer README.en.html.
    QCOMPARE(statusLabel(window)->text(),
             QStringLiteral("Could not open: ") + QCoreApplication::applicationDirPath() + QStringLiteral("/LICENSE/README.html"));
}

void TestAboutWindow::shippedDocuments_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("readme") << "README.html";
    QTest::newRow("readme en") << "README.en.html";
    QTest::newRow("notices") << "THIRD-PARTY-NOTICES.md";
    QTest::newRow("notices en") << "THIRD-PARTY-NOTICES.en.md";
}

void TestAboutWindow::shippedDocuments()
{
    QFETCH(QString, name);
    // Points to the output of the real build. The folder beside the test program will not do,
    // because cleanup() deletes it.
    const QString binDir = qEnvironmentVariable("ORVANE_BIN_DIR");
    // An unset variable gives an empty string, and QDir would then look in the current directory;
    // stopping here gives a clear failure instead.
    QVERIFY(!binDir.isEmpty());
    QFile file(QDir(binDir).filePath(QStringLiteral("LICENSE/") + name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // The searches below are case-sensitive and run over the raw HTML or Markdown source.
    const QString text = QString::fromUtf8(file.readAll());
    // Every document names the components the program ships with or loads.
    for (const char* component : {"Qt", "GStreamer", "GLib", "zlib", "OpenSSL", "elfutils", "hidapi", "ALSA",
                                  "PulseAudio", "DejaVu", "Noto", "FFmpeg"})
        QVERIFY2(text.contains(QLatin1String(component)), component);
    // True for both language versions of the notices; the two README files need not name the
    // licences. "LGPL-2.1" does not contain "GPL-2.0", so that one needs its own mention.
    if (name.startsWith(QLatin1String("THIRD-PARTY"))) {
        for (const char* licence : {"LGPL-3.0", "LGPL-2.1", "Zlib", "Apache-2.0", "OFL-1.1", "GPL-2.0"})
            QVERIFY2(text.contains(QLatin1String(licence)), licence);
    }
}

// The test class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be
// included below, after the class.
PLOVIS_TEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
