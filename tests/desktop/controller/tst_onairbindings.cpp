// The ON AIR actions of the composition root through ControllerOperations, as every control
// requests them: the DSK actions and the panels' DSK and ON AIR buttons, and the macro actions
// with their argument checks, thread rule and answers once the playout controller is gone.
#include "controller/macrobindings.h"
#include "controller/playlistremoval.h"
#include "playoutrig.h"

#include "edit/editunloader.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/widgets/auxmonitorview.h"
#include "playout/widgets/quadlegend.h"
#include "support/testmain.h"

#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <limits>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

// QTest data columns hold their cells by meta-type, and the tables below use both enums as column
// types for addColumn and QFETCH. The macro specialises a Qt template, so it has to stay at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Status)

namespace {

// The playout wiring with the macro bindings on it.
struct Rig : PlayoutRig
{
    // The services are built from the value controller() returns at that moment, so whatever
    // wire() sets up has to be in place first. Creating the bindings and binding their actions are
    // separate steps, and the macro cases need both before their first request.
    Rig()
    {
        wire(&selection);
        macros = std::make_unique<MacroBindings>(MacroBindings::Services{&operations, controller(), &model});
        macros->bindActions();
    }

    // Destroyed before the PlayoutRig base, so the operations, the model and the controller it was
    // given are still there when the bindings go.
    std::unique_ptr<MacroBindings> macros;
};

// A request from a thread of its own, as a device or network thread would make it.
Status executeOnOtherThread(ControllerOperations& operations, Action action, const QVariantList& arguments)
{
    // Starts as a value the thread cases do not expect: if the request never ran, the comparison
    // with WrongThread would fail instead of passing by chance.
    Status status = Status::Invoked;
    // The lambda writes to a local by reference, which holds only because wait() returns before
    // status is read and before the thread object is deleted. The calling thread runs no event
    // loop meanwhile, so a request that blocked until this thread handled it would hang the test.
    std::unique_ptr<QThread> thread(
        QThread::create([&] { status = operations.execute(action, arguments).status; }));
    thread->start();
    thread->wait();
    return status;
}

// A non-zero ID of the right type that is meant to match no clip of the rig. Requests with it pass
// the argument check and are refused further on, which separates Rejected from InvalidArguments.
constexpr qulonglong kUnknownClip = 999;

} // namespace

// Tests of the path from a request, be it a button signal, a macro action or a foreign thread, to
// the playout controller, the model and the panel. Each case and each data row builds its own Rig,
// so selection, faders and request IDs never carry over. Most cases select a clip first, make the
// request and then read either the returned status or the state it left; where the effect arrives
// later they wait with a timeout.
class TestOnAirBindings : public QObject
{
    Q_OBJECT

private slots:
    void dskActionsAreBoundToTheController_data();
    void dskActionsAreBoundToTheController();
    void panelDskButtonsRequestTheDskActions();
    void dskButtonPutsTheSelectedClipOnTheDsk();
    void playlistOnAirButtonRequestsTake();
    void removalReleasesWhatThePlayoutHolds_data();
    void removalReleasesWhatThePlayoutHolds();
    void fadeToBlackDarkensTheAuxTiles();
    void macroArguments_data();
    void macroArguments();
    void macroItemSettingsPatchesTheClip();
    void runtimeVolumesAndMuteGoThroughTheirActions();
    void otherThreadsAreRefused_data();
    void otherThreadsAreRefused();
    void everythingIsUnavailableOnceTheControllerIsGone();
    void controllerAnswersAreRelayed();
};

void TestOnAirBindings::dskActionsAreBoundToTheController_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("ToggleDsk") << Action::ToggleDsk;
    QTest::newRow("DskPlay") << Action::DskPlay;
    QTest::newRow("DskPause") << Action::DskPause;
}

void TestOnAirBindings::dskActionsAreBoundToTheController()
{
    QFETCH(Action, action);
    Rig rig;
    // A clip selected: the ON AIR panel's DSK guard lets ToggleDsk through.
    rig.selection.select(rig.ids[0]);
    // The valid request comes first, so the InvalidArguments that follows is due to the extra
    // value and not to an unbound action or a closed guard.
    QCOMPARE(rig.operations.execute(action, {}).status, Status::Invoked);
    QCOMPARE(rig.operations.execute(action, {QVariant(1)}).status, Status::InvalidArguments);
}

void TestOnAirBindings::panelDskButtonsRequestTheDskActions()
{
    Rig rig;
    rig.selection.select(rig.ids[0]);
    // Created after the selection, so the record starts with what the buttons cause.
    QSignalSpy executed(&rig.operations, &ControllerOperations::operationExecuted);
    emit rig.panel.dskToggleRequested();
    emit rig.panel.dskPlayRequested();
    emit rig.panel.dskPauseRequested();
    const QList<Action> actions = Rig::executedActions(executed);
    // Counting each action, rather than comparing the whole list, tolerates other actions in the
    // record. The counts must precede the order check: for a missing ToggleDsk indexOf returns -1,
    // which would also be less than the index of DskPlay.
    QCOMPARE(actions.count(Action::ToggleDsk), 1);
    QCOMPARE(actions.count(Action::DskPlay), 1);
    QCOMPARE(actions.count(Action::DskPause), 1);
    QVERIFY(actions.indexOf(Action::ToggleDsk) < actions.indexOf(Action::DskPlay));
    // The third signal argument is the source of the request. A button press must report UI,
    // unlike the nested macro requests further down, which report Macro.
    QCOMPARE(executed.first().at(2).toString(), QStringLiteral("UI"));
}

// What the DSK handlers do is the playout controller's; this checks that the button's road ends
// there.
void TestOnAirBindings::dskButtonPutsTheSelectedClipOnTheDsk()
{
    Rig rig;
    rig.selection.select(rig.ids[1]);
    emit rig.panel.dskToggleRequested();
    // The cue reaches the engine some time after the signal, so first() may be called only once
    // the list is no longer empty.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->dskCues().isEmpty(), 5000);
    QCOMPARE(rig.engine->dskCues().first(), rig.model.item(rig.ids[1])->filePath);
}

void TestOnAirBindings::playlistOnAirButtonRequestsTake()
{
    Rig rig;
    // Declared after the rig and therefore destroyed before it, because the panel is given
    // pointers to the rig's model, info center and operations.
    PlaylistPanel playlistPanel(&rig.model, nullptr, true, &rig.info, true, &rig.operations);
    rig.wiring->connectPlaylistPanel(&playlistPanel);
    rig.selection.select(rig.ids[0]);
    rig.controller()->pollOnAir();
    QSignalSpy executed(&rig.operations, &ControllerOperations::operationExecuted);
    emit playlistPanel.onAirRequested();
    QVERIFY(Rig::executedActions(executed).contains(Action::TakeSelectedOnAir));
    // Read without waiting: the take has to update the model before the button's signal returns.
    // The same holds for going off air, after which the ID 0 stands for no clip ON AIR.
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    emit playlistPanel.offAirRequested();
    QVERIFY(Rig::executedActions(executed).contains(Action::OffAir));
    QCOMPARE(rig.model.onAirItemId(), 0u);
}

void TestOnAirBindings::removalReleasesWhatThePlayoutHolds_data()
{
    QTest::addColumn<bool>("onDsk");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("message");
    // The message stays empty here because the test reads that column only for a clip that is
    // kept.
    QTest::newRow("standby clip: the preparation is dropped") << false << true << QString();
    QTest::newRow("DSK clip: kept") << true << false << QStringLiteral("program.warning.delete_dsk"); // the text ID: no translator here
}

// The clip actions reach the playout before the model: what the engine holds is released first,
// or the clip stays with the playout's reason.
void TestOnAirBindings::removalReleasesWhatThePlayoutHolds()
{
    QFETCH(bool, onDsk);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    Rig rig;
    NoEditSessionUnloader edit;
    PlaylistRemoval removal(PlaylistRemoval::Services{&rig.operations, &rig.model, nullptr, &rig.info, rig.controller(), &edit, {}});
    removal.bindActions();
    QStringList messages;
    QObject::connect(&rig.info, &UserInfoCenter::messageChanged, &rig.info,
                     [&](UserInfoSeverity, const QString&, const QString& text, const QString&) { messages.append(text); });
    const quint64 clip = rig.ids[1];
    rig.selection.select(clip);
    // Both branches wait until the model reports the clip as held, on the DSK or in standby.
    // Removing it earlier would test a clip the playout has not taken yet and would prove nothing
    // about the release.
    if (onDsk) {
        emit rig.panel.dskToggleRequested();
        QTRY_COMPARE_WITH_TIMEOUT(rig.model.dskItemId(), clip, 5000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(rig.model.cueItemId(), clip, 5000);
    }
    const Status status = rig.operations.execute(Action::RemoveItem, {qulonglong(clip)}).status;
    QCOMPARE(rig.model.item(clip).has_value(), !removed);
    // A removed clip must come with Invoked and a kept one with any other status, so a request
    // cannot report success while leaving the clip in place.
    QCOMPARE(status == Status::Invoked, removed);
    if (removed)
        QCOMPARE(rig.model.cueItemId(), 0u);
    else
        QVERIFY2(messages.contains(message), qPrintable(messages.join(QLatin1Char('|'))));
}

void TestOnAirBindings::fadeToBlackDarkensTheAuxTiles()
{
    Rig rig;
    auto* tile = rig.panel.findChild<AuxMonitorView*>(QStringLiteral("onAirAuxMonitor2"));
    // The tile is looked up by object name; after a rename findChild returns null, and this stops
    // the case before the pointer is used.
    QVERIFY(tile);
    QCOMPARE(rig.operations.execute(Action::ToggleFtb, {}).status, Status::Invoked);
    // Waiting for full coverage makes the second toggle start from a finished fade. QCOMPARE
    // compares doubles with a relative tolerance, so the later 0.0 is met only when the coverage
    // is exactly zero.
    QTRY_COMPARE_WITH_TIMEOUT(tile->coverage(), 1.0, 10000);
    rig.operations.execute(Action::ToggleFtb, {});
    QTRY_COMPARE_WITH_TIMEOUT(tile->coverage(), 0.0, 10000);
}

void TestOnAirBindings::macroArguments_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<Status>("expected");
    // The two helpers look alike but yield different variant types, unsigned and signed 64-bit,
    // while a bare literal such as 1 makes an int variant. The rows below depend on this: equal
    // numbers in another type must be refused.
    const auto id = [](qulonglong value) { return QVariant::fromValue(value); };
    const auto ms = [](qlonglong value) { return QVariant::fromValue(value); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Well-formed requests the playout controller refuses (nothing is ON AIR, no such clip).
    QTest::newRow("cue unknown clip") << Action::MacroCue << QVariantList{id(1), id(kUnknownClip)} << Status::Rejected;
    // The five values are the request ID, the clip ID, two flags and the crossfade in ms.
    QTest::newRow("take unknown clip")
        << Action::MacroTake << QVariantList{id(1), id(kUnknownClip), false, true, ms(1000)} << Status::Rejected;
    QTest::newRow("transport off air") << Action::MacroTransport << QVariantList{id(1), QStringLiteral("play")}
                                       << Status::Rejected;
    QTest::newRow("rate off air") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("playbackRate"), 1.25}
                                  << Status::Rejected;
    // Cancelling succeeds even though this fresh rig has no macro request pending.
    QTest::newRow("cancel") << Action::CancelMacroRequests << QVariantList{} << Status::Invoked;

    // IDs: positive, unsigned 64-bit, nothing else.
    QTest::newRow("cue request 0") << Action::MacroCue << QVariantList{id(0), id(kUnknownClip)}
                                   << Status::InvalidArguments;
    QTest::newRow("cue clip 0") << Action::MacroCue << QVariantList{id(1), id(0)} << Status::InvalidArguments;
    QTest::newRow("cue int IDs") << Action::MacroCue << QVariantList{1, 2} << Status::InvalidArguments;
    QTest::newRow("cue signed IDs") << Action::MacroCue << QVariantList{ms(1), ms(2)} << Status::InvalidArguments;
    QTest::newRow("cue three values") << Action::MacroCue << QVariantList{id(1), id(2), id(3)}
                                      << Status::InvalidArguments;
    QTest::newRow("take request 0") << Action::MacroTake << QVariantList{id(0), id(2), false, false, ms(1000)}
                                    << Status::InvalidArguments;
    QTest::newRow("take clip 0") << Action::MacroTake << QVariantList{id(1), id(0), false, false, ms(1000)}
                                 << Status::InvalidArguments;
    QTest::newRow("transport request 0") << Action::MacroTransport << QVariantList{id(0), QStringLiteral("play")}
                                         << Status::InvalidArguments;
    QTest::newRow("transport int command") << Action::MacroTransport << QVariantList{id(1), 2}
                                           << Status::InvalidArguments;

    // The crossfade duration: signed 64-bit ms, never negative.
    QTest::newRow("take negative crossfade")
        << Action::MacroTake << QVariantList{id(1), id(2), false, true, ms(-1)} << Status::InvalidArguments;
    QTest::newRow("take int crossfade") << Action::MacroTake << QVariantList{id(1), id(2), false, true, 1000}
                                        << Status::InvalidArguments;
    // 9223372036854775807 ms passes the argument check, and the unknown clip then gives Rejected.
    // An upper limit in the argument check would turn this row into InvalidArguments.
    QTest::newRow("take largest crossfade")
        << Action::MacroTake
        << QVariantList{id(1), id(kUnknownClip), false, true, ms(std::numeric_limits<qlonglong>::max())}
        << Status::Rejected;
    QTest::newRow("take four values") << Action::MacroTake << QVariantList{id(1), id(2), false, true}
                                      << Status::InvalidArguments;
    QTest::newRow("cancel with a value") << Action::CancelMacroRequests << QVariantList{id(1)}
                                         << Status::InvalidArguments;

    // Runtime settings: finite doubles; names exactly as written; volumes whole tenths in range.
    QTest::newRow("rate NaN") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("playbackRate"), nan}
                              << Status::InvalidArguments;
    QTest::newRow("rate infinite") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("playbackRate"), inf}
                                   << Status::InvalidArguments;
    // The integer 1 is refused for its type although 1.0 would be a finite rate; nothing is
    // converted on the caller's behalf.
    QTest::newRow("rate as int") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("playbackRate"), 1}
                                 << Status::InvalidArguments;
    // A wrong name is still a well-formed string, so the answer is Rejected, not InvalidArguments.
    QTest::newRow("name in other case") << Action::MacroRuntimeSetting
                                        << QVariantList{QStringLiteral("PlaybackRate"), 1.0} << Status::Rejected;
    QTest::newRow("unknown name") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("speed"), 1.0}
                                  << Status::Rejected;
    QTest::newRow("mute half") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("mute"), 0.5}
                               << Status::Rejected;
    // Volumes are in tenths of a dB, so 60 means +6 dB. This row and the next show that both ends
    // of the range, -960 and 60, belong to it.
    QTest::newRow("master -960") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("masterVolume"), -960.0}
                                 << Status::Invoked;
    QTest::newRow("master 60") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("masterVolume"), 60.0}
                               << Status::Invoked;
    // 60.5 is neither whole nor in range. The row after it uses 61, which is whole, so there the
    // range alone decides.
    QTest::newRow("master 60.5") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("masterVolume"), 60.5}
                                 << Status::Rejected;
    QTest::newRow("master 61") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("masterVolume"), 61.0}
                               << Status::Rejected;
    QTest::newRow("item -961") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("itemVolume"), -961.0}
                               << Status::Rejected;
    // 1e300 is finite and so gets past the check for NaN and infinity. It does not fit an int, and
    // converting it before comparing it with the range would be undefined behaviour.
    QTest::newRow("item huge") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("itemVolume"), 1e300}
                               << Status::Rejected;
    QTest::newRow("item -30") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("itemVolume"), -30.0}
                              << Status::Invoked;
}

void TestOnAirBindings::macroArguments()
{
    QFETCH(Action, action);
    QFETCH(QVariantList, arguments);
    QFETCH(Status, expected);
    Rig rig;
    QCOMPARE(rig.operations.execute(action, arguments).status, expected);
}

void TestOnAirBindings::macroItemSettingsPatchesTheClip()
{
    Rig rig;
    const QVariant clip = QVariant::fromValue(qulonglong(rig.ids[1]));
    QCOMPARE(rig.operations.execute(Action::MacroItemSettings, {clip, QJsonObject{{"inPointMs", 500}}}).status,
             Status::Invoked);
    QCOMPARE(rig.model.item(rig.ids[1])->settings.inPointMs, 500);
    // A refused key changes nothing.
    QCOMPARE(rig.operations.execute(Action::MacroItemSettings, {clip, QJsonObject{{"inPointMs", -1}}}).status,
             Status::Rejected);
    // Still the 500 from the accepted patch, so the refused -1 was neither stored nor clamped to
    // 0.
    QCOMPARE(rig.model.item(rig.ids[1])->settings.inPointMs, 500);
    // Even an empty patch needs an existing clip. The ID 0 below fails earlier, as an invalid
    // argument, and so does JSON passed as text instead of a QJsonObject.
    QCOMPARE(rig.operations
                 .execute(Action::MacroItemSettings, {QVariant::fromValue(kUnknownClip), QJsonObject{}})
                 .status,
             Status::Rejected);
    QCOMPARE(rig.operations.execute(Action::MacroItemSettings, {QVariant::fromValue(qulonglong(0)), QJsonObject{}})
                 .status,
             Status::InvalidArguments);
    QCOMPARE(rig.operations.execute(Action::MacroItemSettings, {clip, QStringLiteral("{}")}).status,
             Status::InvalidArguments);
}

void TestOnAirBindings::runtimeVolumesAndMuteGoThroughTheirActions()
{
    Rig rig;
    QSignalSpy executed(&rig.operations, &ControllerOperations::operationExecuted);
    QSignalSpy muted(&rig.panel, &ProgramPanel::masterMuteChanged);
    // Called on the bindings directly, not through execute(), so the spy records just the nested
    // requests these calls make.
    QVERIFY(rig.macros->applyMacroRuntimeSetting(QStringLiteral("mute"), 1.0));
    QCOMPARE(muted.count(), 1);
    QCOMPARE(muted.first().at(0).toBool(), true);
    QVERIFY(rig.macros->applyMacroRuntimeSetting(QStringLiteral("masterVolume"), -120.0));
    QCOMPARE(rig.panel.masterFaderValue(), -120);
    QVERIFY(rig.macros->applyMacroRuntimeSetting(QStringLiteral("itemVolume"), -60.0));
    QCOMPARE(rig.panel.itemFaderValue(), -60);
    // Every ordered comparison with NaN is false, so a check written as below the minimum or above
    // the maximum would let it through. It has to be refused by itself and leave the fader at -60.
    QVERIFY(!rig.macros->applyMacroRuntimeSetting(QStringLiteral("itemVolume"), std::nan("")));
    QCOMPARE(rig.panel.itemFaderValue(), -60);
    // Each nested request carries the macro source.
    const QList<Action> actions = Rig::executedActions(executed);
    // The whole list is compared: three accepted settings give three requests in call order, and
    // the refused NaN adds none.
    QCOMPARE(actions, (QList<Action>{Action::MasterMute, Action::SetMasterVolume, Action::SetItemVolume}));
    for (const QList<QVariant>& call : executed)
        QCOMPARE(call.at(2).toString(), QStringLiteral("Macro"));
}

void TestOnAirBindings::otherThreadsAreRefused_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QVariantList>("arguments");
    const auto id = [](qulonglong value) { return QVariant::fromValue(value); };
    // The arguments in these rows have the right types and count, so a WrongThread answer cannot
    // be mistaken for an argument error.
    QTest::newRow("MacroCue") << Action::MacroCue << QVariantList{id(1), id(2)};
    QTest::newRow("MacroTake") << Action::MacroTake << QVariantList{id(1), id(2), false, false, QVariant::fromValue(1000ll)};
    QTest::newRow("MacroTransport") << Action::MacroTransport << QVariantList{id(1), QStringLiteral("play")};
    QTest::newRow("MacroRuntimeSetting") << Action::MacroRuntimeSetting << QVariantList{QStringLiteral("mute"), 1.0};
    QTest::newRow("CancelMacroRequests") << Action::CancelMacroRequests << QVariantList{};
    QTest::newRow("ToggleDsk") << Action::ToggleDsk << QVariantList{};
    QTest::newRow("DskPlay") << Action::DskPlay << QVariantList{};
}

void TestOnAirBindings::otherThreadsAreRefused()
{
    QFETCH(Action, action);
    QFETCH(QVariantList, arguments);
    Rig rig;
    QSignalSpy muted(&rig.panel, &ProgramPanel::masterMuteChanged);
    QCOMPARE(executeOnOtherThread(rig.operations, action, arguments), Status::WrongThread);
    // This tells most for the mute row, where a handler that ran despite the refusal would have
    // raised the signal.
    QCOMPARE(muted.count(), 0);
}

void TestOnAirBindings::everythingIsUnavailableOnceTheControllerIsGone()
{
    Rig rig;
    rig.selection.select(rig.ids[0]);
    // Deletes the controller while the bindings are still alive. The check that follows requires
    // controller() to read as null afterwards, which a plain stored pointer would not do.
    delete rig.controller();
    QVERIFY(!rig.controller());
    const auto id = [](qulonglong value) { return QVariant::fromValue(value); };
    // Well-formed requests again, with a clip selected above for ToggleDsk, so that the missing
    // controller is what decides. Of the runtime settings playbackRate needs the controller, while
    // masterVolume, tried after the loop, does not.
    const QList<std::pair<Action, QVariantList>> requests{
        {Action::ToggleDsk, {}},
        {Action::DskPlay, {}},
        {Action::DskPause, {}},
        {Action::MacroCue, {id(1), id(2)}},
        {Action::MacroTake, {id(1), id(2), false, false, QVariant::fromValue(1000ll)}},
        {Action::MacroTransport, {id(1), QStringLiteral("play")}},
        {Action::MacroRuntimeSetting, {QStringLiteral("playbackRate"), 1.0}},
        {Action::CancelMacroRequests, {}},
    };
    for (const auto& [action, arguments] : requests)
        QCOMPARE(rig.operations.execute(action, arguments).status, Status::Unavailable);
    // The settings that do not need the controller still apply.
    QCOMPARE(rig.operations.execute(Action::MacroRuntimeSetting, {QStringLiteral("masterVolume"), -10.0}).status,
             Status::Invoked);
}

void TestOnAirBindings::controllerAnswersAreRelayed()
{
    Rig rig;
    QSignalSpy finished(rig.macros.get(), &MacroBindings::requestFinished);
    QSignalSpy intervention(rig.macros.get(), &MacroBindings::intervention);
    QSignalSpy failed(rig.macros.get(), &MacroBindings::reservationFailed);
    ProgramPlayoutController* playout = rig.controller();
    // Emitted on the controller's behalf, so the case checks the relay alone: the ID, the result
    // and the text must arrive unchanged and in this order, and once.
    emit playout->macroRequestFinished(7, false, QStringLiteral("refused"));
    emit playout->macroReservationFailed(QStringLiteral("gone"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toULongLong(), 7u);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(finished.first().at(2).toString(), QStringLiteral("refused"));
    QCOMPARE(failed.count(), 1);
    // An operator's selection change reaches the runner as an intervention.
    rig.selection.select(rig.ids[1]);
    // The intervention may arrive after select() returns, hence the wait. The text is compared
    // literally, so rewording it in the application breaks this case.
    QTRY_VERIFY(!intervention.isEmpty());
    QCOMPARE(intervention.last().at(0).toString(), QStringLiteral("Playlist selection changed the standby clip."));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after the definition and under a name that matches the file.
PLOVIS_TEST_MAIN(TestOnAirBindings)
#include "tst_onairbindings.moc"
