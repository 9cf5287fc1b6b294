// The controller's add-on restart command: handed over, refused, or ignored during shutdown.

#include "addons/widgets/addonrestartrequest.h"
#include "app/uilanguagemanager.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool installFakeManager(const QString& root)
{
    const QString target = addonManagerExecutablePath(root);
    return QFile::copy(QStringLiteral(ORVANE_ADDONS_TEST_HELPER), target)
           && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// init gives each test function, and each data row, a new install root and work folder, so a
// manager or manager-args.json from one run cannot be seen by the next.
class TestAddonRestartRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The refusal test compares whole English sentences, so the language is fixed here and the
        // manager is kept for the life of the test object.
        m_language = std::make_unique<plovis::UiLanguageManager>(QCoreApplication::instance());
        QVERIFY(m_language->setLanguage(plovis::UiLanguage::English));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // canonicalFilePath gives an empty string for a path that does not exist, so it is asked
        // about the temporary folder, and the install folder that is still to be made is appended.
        m_root = QFileInfo(m_dir->path()).canonicalFilePath() + QStringLiteral("/install");
        m_work = m_dir->path() + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(m_work) && QDir().mkpath(m_root));
        QFile controller(m_root + QStringLiteral("/orvane"));
        QVERIFY(controller.open(QIODevice::WriteOnly));
        qputenv("ORVANE_TEST_MANAGER_MODE", "ready");
    }

    void cleanup()
    {
        // Resetting m_dir only deletes what lies under it. The state folder is placed by
        // addonManagerStateDir, so it is removed by that path.
        QDir(addonManagerStateDir(m_root)).removeRecursively();
        qunsetenv("ORVANE_TEST_MANAGER_MODE");
        m_dir.reset();
    }

    void handedOverAcceptsTheDialogAndClosesTheWindow()
    {
        QVERIFY(installFakeManager(m_root));
        QWidget window;
        window.show();
        QDialog dialog(&window);
        dialog.show();
        // Neither confirmClose nor beginShutdown is set here, so the request closes the window
        // itself.
        QVERIFY(runAddonRestartRequest({&dialog, &window, {}, m_root, {"--open-project", "/p"}, m_work}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(window.isVisible()); // closed on the next turn, not inside the call
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }));
        QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/manager-args.json")));
    }

    void refusalIsShownOverTheDialog()
    {
        QWidget window;
        window.show();
        QDialog dialog(&window);
        dialog.show();
        QString title;
        QString text;
        QString objectName;
        Qt::TextFormat format = Qt::AutoText;
        QWidget* parent = nullptr;
        // The message box holds up runAddonRestartRequest until it is answered. This timer keeps
        // firing while the box is open, notes what it shows and accepts it; without that the call
        // would not return.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            objectName = box->objectName();
            format = box->textFormat();
            parent = box->parentWidget();
            box->accept();
        });
        poll.start(10);
        QVERIFY(!runAddonRestartRequest({&dialog, &window, {}, m_root, {}, m_work}));
        QCOMPARE(objectName, QStringLiteral("addonRestartErrorDialog"));
        QCOMPARE(title, QStringLiteral("Restart Orvane"));
        QCOMPARE(text, QStringLiteral("Could not complete the add-on restart: The add-on manager executable is missing."));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(parent, &dialog);
        QVERIFY(dialog.isVisible());
        QVERIFY(window.isVisible());
    }

    // The close questions come before the hand-over: declined (a clip ON AIR answered No), no
    // manager is started, so none is left waiting for a program that keeps running. Answered Yes,
    // the hand-over ends the program through the shutdown, without asking again.
    void closeQuestionsComeBeforeTheHandOver_data()
    {
        QTest::addColumn<bool>("closeAllowed");
        QTest::newRow("declined") << false;
        QTest::newRow("allowed") << true;
    }

    void closeQuestionsComeBeforeTheHandOver()
    {
        QFETCH(bool, closeAllowed);
        QVERIFY(installFakeManager(m_root));
        QWidget window;
        window.show();
        QDialog dialog(&window);
        dialog.show();
        bool managerStartedWhenAsked = false;
        int shutdowns = 0;
        AddonRestartRequest request{&dialog, &window, {}, m_root, {}, m_work};
        // The callback looks for the manager's file at the moment of the question, since a look
        // after the call could not tell which came first.
        request.confirmClose = [&] {
            managerStartedWhenAsked = QFileInfo::exists(m_work + QStringLiteral("/manager-args.json"));
            return closeAllowed;
        };
        request.beginShutdown = [&] { ++shutdowns; };
        QCOMPARE(runAddonRestartRequest(request), closeAllowed);
        QVERIFY(!managerStartedWhenAsked);
        QCOMPARE(QFileInfo::exists(m_work + QStringLiteral("/manager-args.json")), closeAllowed);
        // A QDialog that was never finished has the result Rejected, so the declined row shows
        // that the dialog was not accepted.
        QCOMPARE(dialog.result(), closeAllowed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QTRY_COMPARE(shutdowns, closeAllowed ? 1 : 0);
        QVERIFY(window.isVisible()); // the shutdown closes it when it has completed
    }

    void nothingHappensOnceTheShutdownStarted()
    {
        QVERIFY(installFakeManager(m_root));
        QWidget window;
        window.show();
        // The third field answers true here. No timer dismisses a message box in this test, so the
        // refusal has to be silent or the call would block.
        QVERIFY(!runAddonRestartRequest({nullptr, &window, [] { return true; }, m_root, {}, m_work}));
        QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/manager-args.json")));
        // One pass of the event loop lets a queued close take effect before the window is checked.
        QTest::qWait(0);
        QVERIFY(window.isVisible());
    }

private:
    std::unique_ptr<plovis::UiLanguageManager> m_language;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_work;
};

PLOVIS_TEST_MAIN(TestAddonRestartRequest)
#include "tst_addonrestartrequest.moc"
