// The composition root's EDIT wiring on a real session, player, model and EDIT panel: every
// clip-settings action reaches its session slot through the operations with exact argument
// types, and the panel's requests become those actions or direct slot calls.

#include "controller/editsessionwiring.h"
#include "edit/session/editsessioncontroller.h"
#include "edit/widgets/editpanel.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace plovis;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

// The tables below carry Action and Status as columns, and QTest::addColumn refuses a type that
// the meta-type system does not know.
Q_DECLARE_METATYPE(ControllerOperations::Action)
Q_DECLARE_METATYPE(ControllerOperations::Status)

namespace {

// Upper bound for each wait on loading or shutdown. The QTRY macros return as soon as their
// condition holds, so a passing run does not spend it.
constexpr int kWaitMs = 30000;

// A staged field as text, so that one table column can compare any of them.
QString field(const PlaylistItemSettings& s, const QString& name)
{
    if (name == QLatin1String("in"))
        return QString::number(s.inPointMs);
    // An unset out point reads "none", which keeps it apart from an out point staged at 0 ms.
    if (name == QLatin1String("out"))
        return s.outPointMs ? QString::number(*s.outPointMs) : QStringLiteral("none");
    if (name == QLatin1String("start"))
        return QString::number(int(s.startMode));
    if (name == QLatin1String("end"))
        return QString::number(int(s.endMode));
    // The bool prints as 1 or 0 ahead of the duration, so an enabled fade of 500 ms reads "1 500"
    // and a disabled one of 1000 ms "0 1000".
    if (name == QLatin1String("fadeIn"))
        return QStringLiteral("%1 %2").arg(s.fadeIn.enabled).arg(s.fadeIn.durationMs);
    if (name == QLatin1String("fadeOut"))
        return QStringLiteral("%1 %2").arg(s.fadeOut.enabled).arg(s.fadeOut.durationMs);
    if (name == QLatin1String("repeat"))
        return QStringLiteral("%1 %2").arg(s.repeatCount).arg(int(s.repeatEndMode));
    if (name == QLatin1String("rowStart"))
        return QString::number(s.rowStartMs);
    if (name == QLatin1String("showStart"))
        return s.showStartMs ? QString::number(*s.showStartMs) : QStringLiteral("none");
    if (name == QLatin1String("volume"))
        return QString::number(s.nominalVolumeTenthsDb);
    // No table expects "?", so a misspelt field name fails its row instead of passing unnoticed.
    return QStringLiteral("?");
}

} // namespace

// QTest runs init() and cleanup() around every data row, so each row starts with new objects and a
// newly loaded clip, and nothing staged by one row reaches the next. Only the folder and the
// generated clip are shared.
class EditSessionWiringTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clip_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<ControllerOperations> operations_;
    std::unique_ptr<PlaylistModel> model_;
    std::unique_ptr<QObject> root_;
    std::unique_ptr<EditSessionWiring> wiring_;
    // Never deleted here, and set anew by each init(), so it is for use only between init() and
    // cleanup().
    EditPanel* panel_ = nullptr;
    quint64 clipId_ = 0;

    // Needs wiring_, so call it only after init() has built that and before cleanup() resets it.
    EditSessionController* session() const { return wiring_->session(); }

private slots:
    void initTestCase()
    {
        test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        qApp->setProperty("plovis.settingsFile", folder_.filePath(QStringLiteral("user.ini")));
        clip_ = folder_.filePath(QStringLiteral("clip.mkv"));
        test::MediaSpec media;
        // Three seconds leave room for the in and out points the tables stage inside the clip:
        // 1000, 2000 and 2500 ms.
        media.durationMs = 3000;
        QString error;
        QVERIFY2(test::generateMediaFile(clip_, media, &error), qPrintable(error));
    }

    void init()
    {
        // Built first because the panel and the wiring both take its raw pointer.
        operations_ = std::make_unique<ControllerOperations>(nullptr);
        window_ = std::make_unique<QWidget>();
        panel_ = new EditPanel(nullptr, window_.get(), operations_.get());
        model_ = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 1000);
        root_ = std::make_unique<QObject>();
        wiring_ = std::make_unique<EditSessionWiring>(
            EditSessionWiring::Services{operations_.get(), panel_, {}, model_.get(), root_.get()});
        // Has to run before a test executes an action or emits a panel signal, since it makes the
        // connections under test.
        wiring_->connectEditControls();
        PlaylistItemRequest request;
        request.filePath = clip_;
        request.mediaType = PlaylistMediaType::Video;
        // value(0) gives 0 when the model added nothing, where indexing an empty list would be out
        // of range.
        clipId_ = model_->addItems({request}).value(0);
        session()->loadItem(clipId_, clip_);
        // Loading finishes later, from the event loop. The tests dereference currentSettings() at
        // once, so init() waits here until the clip is loaded and the player ready.
        QTRY_VERIFY_WITH_TIMEOUT(!session()->isLoading() && session()->player().isReady(), kWaitMs);
    }

    void cleanup()
    {
        if (wiring_) {
            // shutdown() only begins the teardown; the wait below keeps the event loop running
            // until isShutDown() reports its end.
            wiring_->shutdown();
            QTRY_VERIFY_WITH_TIMEOUT(wiring_->isShutDown(), kWaitMs);
        }
        root_.reset();
        // The wiring goes before the window, the model and the operations, because it was given
        // raw pointers into all three.
        wiring_.reset();
        window_.reset();
        model_.reset();
        operations_.reset();
    }

    void actionsReachTheSessionWithExactTypes_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("staged");
        const QVariant play = QVariant::fromValue(PlaylistStartMode::Play);
        QTest::newRow("in time") << Action::EditInTime << QVariantList{qlonglong(1000)} << Status::Invoked << "in"
                                 << "1000";
        // The number is acceptable but the variant holds an int, not a qlonglong. It is refused
        // rather than converted, and the in point stays at 0.
        QTest::newRow("in time as int") << Action::EditInTime << QVariantList{1000} << Status::InvalidArguments
                                        << "in" << "0";
        // Here the type is right and the value is not: a negative time is refused as well.
        QTest::newRow("in time negative") << Action::EditInTime << QVariantList{qlonglong(-5)}
                                          << Status::InvalidArguments << "in" << "0";
        QTest::newRow("out time") << Action::EditOutTime << QVariantList{qlonglong(2000)} << Status::Invoked << "out"
                                  << "2000";
        // The clip has just been loaded and stands at its start, so 0 is staged. That equals the
        // untouched value, which leaves the status as the telling check.
        QTest::newRow("set in at the start") << Action::EditSetIn << QVariantList{} << Status::Invoked << "in" << "0";
        QTest::newRow("start mode") << Action::EditStartMode << QVariantList{play} << Status::Invoked << "start"
                                    << "1";
        // The same number as Play in the row above, but as a plain int it is refused: the argument
        // must hold the enum type.
        QTest::newRow("start mode as int") << Action::EditStartMode << QVariantList{1} << Status::InvalidArguments
                                           << "start" << "0";
        // The cast gives the right type with a value outside the enum, so this row reaches the
        // range check behind the type check. The end mode keeps its initial 1.
        QTest::newRow("end mode out of range")
            << Action::EditEndMode << QVariantList{QVariant::fromValue(PlaylistEndMode(7))}
            << Status::InvalidArguments << "end" << "1";
        QTest::newRow("end mode next") << Action::EditEndMode << QVariantList{QVariant::fromValue(PlaylistEndMode::Next)}
                                       << Status::Invoked << "end" << "3";
        QTest::newRow("fade in") << Action::EditFadeIn << QVariantList{true, qlonglong(500)} << Status::Invoked
                                 << "fadeIn" << "1 500";
        QTest::newRow("fade in with a double") << Action::EditFadeIn << QVariantList{true, 500.0}
                                               << Status::InvalidArguments << "fadeIn" << "0 1000";
        QTest::newRow("toggle start mode") << Action::EditToggleStartMode << QVariantList{} << Status::Invoked
                                           << "start" << "1";
        // Only the enabled flag turns; the duration keeps its initial 1000 ms.
        QTest::newRow("toggle fade out") << Action::EditToggleFadeOut << QVariantList{} << Status::Invoked << "fadeOut"
                                         << "1 1000";
        // Invoked says that the call went through, not that it changed the count: without a repeat
        // end mode the 3 is not staged and the count reads 0.
        QTest::newRow("repeat without repeat end")
            << Action::EditRepeat << QVariantList{3, QVariant::fromValue(PlaylistRepeatEndMode::Next)}
            << Status::Invoked << "repeat" << "0 1";
    }

    void actionsReachTheSessionWithExactTypes()
    {
        QFETCH(Action, action);
        QFETCH(QVariantList, arguments);
        QFETCH(Status, status);
        QFETCH(QString, name);
        QFETCH(QString, staged);
        // A copy taken before the action runs. A reference into the model would follow a change
        // and make the last comparison pass regardless.
        const PlaylistItemSettings stored = model_->item(clipId_)->settings;
        QCOMPARE(operations_->execute(action, arguments).status, status);
        QCOMPARE(field(*session()->currentSettings(), name), staged);
        QVERIFY(model_->item(clipId_)->settings == stored);  // staged only
    }

    // With no clip in EDIT a toggle has nothing to turn: refused, and the log says why.
    void togglesWithNothingInEditAreRefusedWithTheReason()
    {
        // A second, local set of objects that never calls loadItem(), because init() has already
        // put a clip into the fixture's own session.
        ControllerOperations operations(nullptr);
        QWidget window;
        auto* panel = new EditPanel(nullptr, &window, &operations);
        PlaylistModel model(nullptr, [](const QString&) { return true; }, 1000);
        QObject root;
        EditSessionWiring wiring(EditSessionWiring::Services{&operations, panel, {}, &model, &root});
        wiring.connectEditControls();
        test::LogCapture log;
        for (const Action action : {Action::EditToggleStartMode, Action::EditToggleFadeOut}) {
            // Without this the second action could pass on the lines logged by the first.
            log.clear();
            QCOMPARE(operations.execute(action, {}).status, Status::Rejected);
            QVERIFY2(log.contains(QStringLiteral("status=Rejected")), qPrintable(QString::number(int(action))));
            QVERIFY(log.contains(QStringLiteral(" reason=no clip in EDIT")));
        }
        // The wiring lives on the stack, so its shutdown has to be complete before the function
        // returns and destroys it.
        wiring.shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(wiring.isShutDown(), kWaitMs);
    }

    // The panel's requests: actions (logged with the source "UI") or direct slots and adapters.
    void panelRequestsReachTheSession_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("staged");
        QTest::addColumn<QString>("logged");
        QTest::newRow("set out time") << "out" << "out" << "2500" << "action=EditOutTime";
        // The fade is far longer than the 3000 ms clip and is still staged as requested, not
        // shortened.
        QTest::newRow("fade in") << "fadeIn" << "fadeIn" << "1 32300" << "action=EditFadeIn";
        // The volume is in tenths of a dB, so -65 is -6.5 dB. The empty last column means that the
        // log is not examined.
        QTest::newRow("nominal volume") << "volume" << "volume" << "-65" << "";
        // The test emits -40, and the staged row start is clamped to 0.
        QTest::newRow("row start below zero") << "rowStart" << "rowStart" << "0" << "";
        QTest::newRow("ShowTime start typed") << "showStart" << "showStart" << "1200" << "";
    }

    void panelRequestsReachTheSession()
    {
        QFETCH(QString, request);
        QFETCH(QString, name);
        QFETCH(QString, staged);
        QFETCH(QString, logged);
        // Must exist before the signal is emitted, or the request's log line is missed.
        test::LogCapture log;
        if (request == QLatin1String("out"))
            emit panel_->outPointTimeRequested(2500);
        else if (request == QLatin1String("fadeIn"))
            emit panel_->fadeInRequested(true, 32300);
        else if (request == QLatin1String("volume"))
            emit panel_->nominalVolumeRequested(-65);
        else if (request == QLatin1String("rowStart"))
            emit panel_->rowStartRequested(-40);
        else
            emit panel_->showPointTimeRequested(true, 1200);
        // Read straight after the emit with no wait: the request has to be handled synchronously.
        QCOMPARE(field(*session()->currentSettings(), name), staged);
        if (!logged.isEmpty()) {
            // Action and source must stand in the same message; two lines that each hold one half
            // do not count.
            bool found = false;
            for (const test::LogCapture::Message& message : log.matching(QStringLiteral("OP request id=")))
                found = found || (message.text.contains(logged) && message.text.contains(QStringLiteral("source=UI")));
            QVERIFY(found);
        }
    }
};

PLOVIS_TEST_MAIN(EditSessionWiringTest)
#include "tst_editsessionwiring.moc"
