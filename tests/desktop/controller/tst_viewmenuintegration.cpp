// The View menu in the composition root: NextOutputDisplay refused while a clip is ON AIR with
// the operator's warning, the extra-output hooks before the multi-output window exists, and the
// audio-only state suppressing the outputs.

#include "controller/viewmenuintegration.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "outputwindows/widgets/viewmenucontroller.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"

#include "support/testmain.h"

#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

// Builds a ViewMenuIntegration on a bare QObject root with plain widgets, then drives it through
// its operations object, its controller and its own methods. The single test is one sequence on
// shared state: the clip put on air halfway stays on air for the later steps. Refusals are read
// from the returned status and from the info centre, menus by looking inside them.
class TestViewMenuIntegration : public QObject
{
    Q_OBJECT

    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        // Qt keeps only a pointer to an installed translator, so it is a member that lives as long
        // as the test object. The text comparisons below need the English strings.
        QCoreApplication::installTranslator(&english);
    }

    void wiring()
    {
        // Declared first and so destroyed last: the stack widgets and the view are gone before
        // root deletes the children it owns.
        QObject root;
        QWidget controllerWindow;
        auto* menuBar = new QMenuBar(&controllerWindow);
        QWidget programWindow(nullptr, Qt::FramelessWindowHint);
        auto* operations = new ControllerOperations(&root);
        auto* model = new PlaylistModel(&root);
        auto* info = new UserInfoCenter(&root);
        bool asked = false;
        ViewMenuIntegration view({menuBar, &programWindow, &controllerWindow, operations, model, info,
                                  [&]() -> plovis::MultiOutputWindow* {
                                      // Records the request and answers null, which stands for a
                                      // multi-output window that was never made.
                                      asked = true;
                                      return nullptr;
                                  }},
                                 &root);
        plovis::ViewMenuController* controller = view.controller();
        QVERIFY(controller);
        QCOMPARE(controller->parent(), &root);

        // Not ON AIR: refused for the lone screen, without a message.
        QCOMPARE(operations->execute(Action::NextOutputDisplay, {}).status, Status::Rejected);
        QVERIFY(info->text().isEmpty());
        // ON AIR: refused with the warning.
        QTemporaryDir media;
        QFile file(media.filePath(QStringLiteral("clip.mp4")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        PlaylistItemRequest request;
        request.filePath = file.fileName();
        const QList<quint64> added = model->addItems({request});
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(added.size(), 1);
        model->setOnAirItem(added.first());
        QCOMPARE(model->onAirItemId(), added.first());
        QCOMPARE(operations->execute(Action::NextOutputDisplay, {}).status, Status::Rejected);
        // The status is Rejected in both cases, so only the info centre tells this refusal from
        // the silent one above.
        QCOMPARE(info->source(), QStringLiteral("PLAYLIST"));
        QCOMPARE(info->text(), QStringLiteral("The output cannot be moved to another display while ON AIR."));
        QCOMPARE(info->severity(), UserInfoSeverity::Warning);

        // Without the multi-output window: no multi-output mode, the extra output counts as off.
        controller->rebuildFullscreenMenu();
        QVERIFY(asked);
        QVERIFY(!controller->fullscreenMenu()->findChild<QMenu*>(QStringLiteral("fullscreenOutput2Menu")));
        QMenu extra;
        controller->fillExtraOutputMenu(&extra, 0);
        QCOMPARE(extra.actions().size(), 1);
        QCOMPARE(extra.actions().first()->text(), QStringLiteral("Off (turn it on in Settings > Multi-Output)"));

        view.setProjectAudioOnly(true);
        QVERIFY(controller->outputsAreSuppressed());
        // The menu's own action is its entry in the parent menu; disabling it closes off
        // everything beneath.
        QVERIFY(!controller->fullscreenMenu()->menuAction()->isEnabled());
        view.setProjectAudioOnly(false);
        QVERIFY(controller->fullscreenMenu()->menuAction()->isEnabled());
        QWidget page;
        QWidget* controls = view.createVideoOutputControls(&page);
        // The page is the parent, so it deletes the controls.
        QVERIFY(controls && controls->parent() == &page);
    }
};

PLOVIS_TEST_MAIN(TestViewMenuIntegration)

#include "tst_viewmenuintegration.moc"
