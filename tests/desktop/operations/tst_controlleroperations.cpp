#include "operations/controlleroperations.h"

#include "playlist/playlisttypes.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using plovis::test::LogCapture;


namespace {

class Owner : public QObject
{
public:
    bool accept = true;
    int calls = 0;
    bool take()
    {
        ++calls;
        return accept;
    }
    void rename(int number, const QString& name)
    {
        renamed = QString::number(number) + QLatin1Char(':') + name;
    }
    QString renamed;
};

QList<LogCapture::Message> linesOfType(const LogCapture& log, const QString& fragment, QtMsgType type)
{
    QList<LogCapture::Message> result;
    for (const LogCapture::Message& message : log.matching(fragment)) {
        if (message.type == type)
            result.append(message);
    }
    return result;
}

quint64 requestIdOf(const QString& line)
{
    static const QRegularExpression id(QStringLiteral("id=(\\d+)"));
    return id.match(line).captured(1).toULongLong();
}

} // namespace

class TestControllerOperations : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        operations = std::make_unique<ControllerOperations>();
        owner = std::make_unique<QObject>();
        handlerCalls = 0;
    }

    void cleanup()
    {
        operations.reset();
        owner.reset();
    }

    void argumentCheck_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<Status>("expected");

        const auto v = [](auto value) { return QVariant::fromValue(value); };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        QTest::newRow("no arguments") << Action::TakeSelectedOnAir << QVariantList{} << Status::Invoked;
        QTest::newRow("no arguments, one given") << Action::TakeSelectedOnAir << QVariantList{v(1)} << Status::InvalidArguments;
        QTest::newRow("clip id") << Action::SelectItem << QVariantList{v(quint64(5))} << Status::Invoked;
        QTest::newRow("int for clip id") << Action::SelectItem << QVariantList{v(5)} << Status::InvalidArguments;
        QTest::newRow("qint64 for clip id") << Action::SelectItem << QVariantList{v(qint64(5))} << Status::InvalidArguments;
        QTest::newRow("too few") << Action::SelectItem << QVariantList{} << Status::InvalidArguments;
        QTest::newRow("too many") << Action::SelectItem << QVariantList{v(quint64(5)), v(quint64(6))} << Status::InvalidArguments;
        QTest::newRow("ms zero") << Action::EditInTime << QVariantList{v(qint64(0))} << Status::Invoked;
        QTest::newRow("ms negative") << Action::EditInTime << QVariantList{v(qint64(-1))} << Status::InvalidArguments;
        QTest::newRow("int for ms") << Action::EditInTime << QVariantList{v(1000)} << Status::InvalidArguments;
        QTest::newRow("finite rate") << Action::ProgramPlaybackRate << QVariantList{v(1.5)} << Status::Invoked;
        QTest::newRow("NaN rate") << Action::ProgramPlaybackRate << QVariantList{v(nan)} << Status::InvalidArguments;
        QTest::newRow("infinite rate") << Action::ProgramPlaybackRate << QVariantList{v(-inf)} << Status::InvalidArguments;
        QTest::newRow("float for double") << Action::ProgramPlaybackRate << QVariantList{v(1.5f)} << Status::InvalidArguments;
        QTest::newRow("start mode play") << Action::EditStartMode << QVariantList{v(PlaylistStartMode::Play)} << Status::Invoked;
        QTest::newRow("start mode 2") << Action::EditStartMode << QVariantList{v(static_cast<PlaylistStartMode>(2))} << Status::InvalidArguments;
        QTest::newRow("start mode -1") << Action::EditStartMode << QVariantList{v(static_cast<PlaylistStartMode>(-1))} << Status::InvalidArguments;
        QTest::newRow("int for start mode") << Action::EditStartMode << QVariantList{v(1)} << Status::InvalidArguments;
        QTest::newRow("end mode goto") << Action::EditEndMode << QVariantList{v(PlaylistEndMode::Goto)} << Status::Invoked;
        QTest::newRow("end mode 5") << Action::EditEndMode << QVariantList{v(static_cast<PlaylistEndMode>(5))} << Status::InvalidArguments;
        QTest::newRow("repeat goto") << Action::EditRepeat << QVariantList{v(3), v(PlaylistRepeatEndMode::Goto)} << Status::Invoked;
        QTest::newRow("repeat end 4") << Action::EditRepeat << QVariantList{v(3), v(static_cast<PlaylistRepeatEndMode>(4))} << Status::InvalidArguments;
        QTest::newRow("repeat end -1") << Action::EditRepeat << QVariantList{v(3), v(static_cast<PlaylistRepeatEndMode>(-1))} << Status::InvalidArguments;
        QTest::newRow("fade in") << Action::EditFadeIn << QVariantList{v(true), v(qint64(500))} << Status::Invoked;
        QTest::newRow("fade in negative") << Action::EditFadeIn << QVariantList{v(true), v(qint64(-500))} << Status::InvalidArguments;
        QTest::newRow("fade in swapped") << Action::EditFadeIn << QVariantList{v(qint64(500)), v(true)} << Status::InvalidArguments;
        QTest::newRow("file paths") << Action::AddFiles << QVariantList{v(QStringList{QStringLiteral("a.mp4")})} << Status::Invoked;
        QTest::newRow("string for paths") << Action::AddFiles << QVariantList{v(QStringLiteral("a.mp4"))} << Status::InvalidArguments;
        QTest::newRow("bulk any value") << Action::PlaylistBulk << QVariantList{v(static_cast<PlaylistBulkOperation>(99))} << Status::Invoked;
        QTest::newRow("int for bulk") << Action::PlaylistBulk << QVariantList{v(3)} << Status::InvalidArguments;
        QTest::newRow("colour any value") << Action::SetItemColor << QVariantList{v(quint64(1)), v(static_cast<PlaylistItemColor>(-7))} << Status::Invoked;
        QTest::newRow("json object") << Action::MacroItemSettings << QVariantList{v(quint64(1)), v(QJsonObject{})} << Status::Invoked;
        QTest::newRow("runtime setting NaN") << Action::MacroRuntimeSetting << QVariantList{v(QStringLiteral("rate")), v(nan)} << Status::InvalidArguments;
        QTest::newRow("macro take") << Action::MacroTake << QVariantList{v(quint64(1)), v(quint64(2)), v(true), v(false), v(qint64(0))} << Status::Invoked;
        QTest::newRow("macro take negative") << Action::MacroTake << QVariantList{v(quint64(1)), v(quint64(2)), v(true), v(false), v(qint64(-1))} << Status::InvalidArguments;
    }

    void argumentCheck()
    {
        QFETCH(Action, action);
        QFETCH(QVariantList, arguments);
        QFETCH(Status, expected);

        const auto count = [this](auto...) { ++handlerCalls; };
        QObject* context = owner.get();
        operations->bind(Action::TakeSelectedOnAir, context, count);
        operations->bind<quint64>(Action::SelectItem, context, count);
        operations->bind<qint64>(Action::EditInTime, context, count);
        operations->bind<double>(Action::ProgramPlaybackRate, context, count);
        operations->bind<PlaylistStartMode>(Action::EditStartMode, context, count);
        operations->bind<PlaylistEndMode>(Action::EditEndMode, context, count);
        operations->bind<int, PlaylistRepeatEndMode>(Action::EditRepeat, context, count);
        operations->bind<bool, qint64>(Action::EditFadeIn, context, count);
        operations->bind<QStringList>(Action::AddFiles, context, count);
        operations->bind<PlaylistBulkOperation>(Action::PlaylistBulk, context, count);
        operations->bind<quint64, PlaylistItemColor>(Action::SetItemColor, context, count);
        operations->bind<quint64, QJsonObject>(Action::MacroItemSettings, context, count);
        operations->bind<QString, double>(Action::MacroRuntimeSetting, context, count);
        operations->bind<quint64, quint64, bool, bool, qint64>(Action::MacroTake, context, count);

        QSignalSpy about(operations.get(), &ControllerOperations::operationAboutToExecute);
        QSignalSpy executed(operations.get(), &ControllerOperations::operationExecuted);
        LogCapture log;

        QCOMPARE(operations->execute(action, arguments).status, expected);
        const bool invoked = expected == Status::Invoked;
        QCOMPARE(handlerCalls, invoked ? 1 : 0);
        QCOMPARE(about.count(), invoked ? 1 : 0);
        QCOMPARE(executed.count(), invoked ? 1 : 0);
        const QString status = ControllerOperations::statusName(expected);
        QCOMPARE(linesOfType(log, QStringLiteral("OP result"), invoked ? QtInfoMsg : QtWarningMsg).size(), 1);
        QVERIFY(log.contains(QStringLiteral(" status=") + status + QStringLiteral(" elapsedMs=")));
    }

    void handlerConvertsArguments()
    {
        quint64 seenId = 0;
        PlaylistEndMode seenMode = PlaylistEndMode::Stop;
        operations->bind<quint64, PlaylistEndMode>(Action::SetItemEndMode, owner.get(),
                                                   [&](quint64 id, PlaylistEndMode mode) {
                                                       seenId = id;
                                                       seenMode = mode;
                                                   });
        QCOMPARE(operations->executeValue(Action::SetItemEndMode, quint64(42), PlaylistEndMode::Next).status,
                 Status::Invoked);
        QCOMPARE(seenId, quint64(42));
        QCOMPARE(seenMode, PlaylistEndMode::Next);
    }

    void handlerResultMapsToStatus()
    {
        Owner target;
        operations->bindMember(Action::TakeSelectedOnAir, &target, &Owner::take);
        QCOMPARE(operations->execute(Action::TakeSelectedOnAir, {}).status, Status::Invoked);
        target.accept = false;
        QSignalSpy executed(operations.get(), &ControllerOperations::operationExecuted);
        QCOMPARE(operations->execute(Action::TakeSelectedOnAir, {}).status, Status::Rejected);
        QCOMPARE(target.calls, 2);
        QCOMPARE(executed.count(), 0);

        operations->bindMember(Action::RenamePlaylist, &target, &Owner::rename);
        QCOMPARE(operations->executeValue(Action::RenamePlaylist, 3, QStringLiteral("Music")).status, Status::Invoked);
        QCOMPARE(target.renamed, QStringLiteral("3:Music"));
        QCOMPARE(operations->executeValue(Action::RenamePlaylist, 3).status, Status::InvalidArguments);

        // Handlers and guards may answer with a status of their own.
        operations->bind(Action::EditReset, owner.get(), [] { return Status::Rejected; });
        operations->bind(Action::EditStop, owner.get(), [] { return ControllerOperations::Result{}; });
        operations->setGuard(Action::EditStop, owner.get(), [] { return Status::Unavailable; });
        const Status reset = operations->execute(Action::EditReset, {});
        QCOMPARE(reset, Status::Rejected);
        QVERIFY(operations->execute(Action::EditStop, {}) == Status::Unavailable);
    }

    void unboundAndDisabledAreUnavailable()
    {
        operations->bind(Action::OffAir, owner.get(), [this] { ++handlerCalls; });
        QSignalSpy about(operations.get(), &ControllerOperations::operationAboutToExecute);
        LogCapture log;

        QCOMPARE(operations->execute(Action::ToggleDsk, {}).status, Status::Unavailable);
        QCOMPARE(linesOfType(log, QStringLiteral("OP request"), QtInfoMsg).size(), 1);
        QVERIFY(log.matching(QStringLiteral("action=ToggleDsk")).size() == 1);
        QCOMPARE(linesOfType(log, QStringLiteral("status=Unavailable"), QtWarningMsg).size(), 1);
        QCOMPARE(operations->execute(static_cast<Action>(-1), {}).status, Status::Unavailable);
        QVERIFY(log.contains(QStringLiteral("action=Unknown")));
        QCOMPARE(operations->execute(Action::Count, {}).status, Status::Unavailable);

        operations->setEnabled(false);
        QCOMPARE(operations->execute(Action::OffAir, {}).status, Status::Unavailable);
        QCOMPARE(handlerCalls, 0);
        QCOMPARE(about.count(), 0);
    }

    void destroyedBinderIsUnavailable()
    {
        auto context = std::make_unique<QObject>();
        operations->bind(Action::OffAir, context.get(), [this] { ++handlerCalls; });
        context.reset();
        QCOMPARE(operations->execute(Action::OffAir, {}).status, Status::Unavailable);
        QCOMPARE(handlerCalls, 0);
    }

    void firstBindingAndGuardStay()
    {
        int second = 0;
        operations->bind(Action::OffAir, owner.get(), [this] { ++handlerCalls; });
        operations->bind(Action::OffAir, owner.get(), [&second] { ++second; });
        operations->setGuard(Action::OffAir, owner.get(), [] { return true; });
        operations->setGuard(Action::OffAir, owner.get(), [] { return false; });
        operations->bind(Action::EditPlay, nullptr, [&second] { ++second; });
        QCOMPARE(operations->execute(Action::OffAir, {}).status, Status::Invoked);
        QCOMPARE(operations->execute(Action::EditPlay, {}).status, Status::Unavailable);
        QCOMPARE(handlerCalls, 1);
        QCOMPARE(second, 0);
    }

    void guardRefusesBeforeListeners()
    {
        bool allow = false;
        operations->bind(Action::OffAir, owner.get(), [this] { ++handlerCalls; });
        operations->setGuard(Action::OffAir, owner.get(), [&allow] { return allow; });
        QSignalSpy about(operations.get(), &ControllerOperations::operationAboutToExecute);
        QSignalSpy executed(operations.get(), &ControllerOperations::operationExecuted);

        QCOMPARE(operations->execute(Action::OffAir, {}).status, Status::Rejected);
        QCOMPARE(about.count(), 0);

        // A listener of the announcement changes the state the guard reads.
        allow = true;
        connect(operations.get(), &ControllerOperations::operationAboutToExecute, this, [&allow] { allow = false; });
        QCOMPARE(operations->execute(Action::OffAir, {}).status, Status::Rejected);
        QCOMPARE(about.count(), 1);
        QCOMPARE(executed.count(), 0);
        QCOMPARE(handlerCalls, 0);
    }

    void guardChecksItsOwnArguments()
    {
        operations->bind<int>(Action::SelectRelativeItem, owner.get(), [this](int) { ++handlerCalls; });
        operations->setGuard<int>(Action::SelectRelativeItem, owner.get(), [](int step) { return step != 0; });
        QCOMPARE(operations->executeValue(Action::SelectRelativeItem, 1).status, Status::Invoked);
        QCOMPARE(operations->executeValue(Action::SelectRelativeItem, 0).status, Status::Rejected);
        QCOMPARE(handlerCalls, 1);
    }

    void nestedRequests()
    {
        QList<QByteArray> filtered;
        int depthInside = -1;
        operations->setRequestFilter([&filtered](Action action, const char* source) {
            filtered.append(ControllerOperations::actionName(action).toLatin1() + '/' + source);
            return true;
        });
        operations->bind<int>(Action::EditStepFrames, owner.get(), [&](int) { depthInside = operations->executionDepth(); });
        operations->bind(Action::EditFrameBack, owner.get(), [this] {
            return operations->executeValue(Action::EditStepFrames, -1).status == Status::Invoked;
        });
        QSignalSpy executed(operations.get(), &ControllerOperations::operationExecuted);
        LogCapture log;

        {
            OperationSourceScope scope("Shortcut");
            QCOMPARE(operations->execute(Action::EditFrameBack, {}).status, Status::Invoked);
        }
        QCOMPARE(operations->executionDepth(), 0);
        QCOMPARE(depthInside, 2);
        // Asked by both checks of the outer request, never for the inner one.
        QCOMPARE(filtered, QList<QByteArray>(2, QByteArrayLiteral("EditFrameBack/Shortcut")));

        QCOMPARE(executed.count(), 2);
        QCOMPARE(executed.at(0).at(0).value<Action>(), Action::EditStepFrames);
        QCOMPARE(executed.at(0).at(3).toBool(), false);
        QCOMPARE(executed.at(1).at(0).value<Action>(), Action::EditFrameBack);
        QCOMPARE(executed.at(1).at(2).toString(), QStringLiteral("Shortcut"));
        QCOMPARE(executed.at(1).at(3).toBool(), true);

        QStringList lines;
        for (const LogCapture::Message& message : log.matching(QStringLiteral("OP ")))
            lines.append(message.text);
        QCOMPARE(lines.size(), 4);
        const quint64 outer = requestIdOf(lines.at(0));
        QVERIFY(lines.at(0).startsWith(QStringLiteral("OP request")) && lines.at(0).contains(QStringLiteral("action=EditFrameBack")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("OP request")) && lines.at(1).contains(QStringLiteral("action=EditStepFrames")));
        QCOMPARE(requestIdOf(lines.at(1)), outer + 1);
        QVERIFY(lines.at(2).startsWith(QStringLiteral("OP result")));
        QCOMPARE(requestIdOf(lines.at(2)), outer + 1);
        QCOMPARE(requestIdOf(lines.at(3)), outer);
    }

    void filterRefusesTopLevel()
    {
        operations->bind(Action::TakeSelectedOnAir, owner.get(), [this] { ++handlerCalls; });
        operations->setRequestFilter([](Action, const char* source) { return qstrcmp(source, "Sync") == 0; });
        QCOMPARE(operations->execute(Action::TakeSelectedOnAir, {}).status, Status::Rejected);
        QCOMPARE(operations->executeFrom("Sync", Action::TakeSelectedOnAir).status, Status::Invoked);
        operations->setRequestFilter({});
        QCOMPARE(operations->execute(Action::TakeSelectedOnAir, {}).status, Status::Invoked);
        QCOMPARE(handlerCalls, 2);
    }

    void throwingHandlerIsRejected()
    {
        operations->bind(Action::EditReset, owner.get(), []() -> bool { throw std::runtime_error("boom"); });
        QSignalSpy executed(operations.get(), &ControllerOperations::operationExecuted);
        LogCapture log;
        QCOMPARE(operations->execute(Action::EditReset, {}).status, Status::Rejected);
        QCOMPARE(operations->executionDepth(), 0);
        QCOMPARE(executed.count(), 0);
        QCOMPARE(linesOfType(log, QStringLiteral("boom"), QtCriticalMsg).size(), 1);
    }

    void wrongThread()
    {
        operations->bind(Action::OffAir, owner.get(), [this] { ++handlerCalls; });
        operations->setContextProvider([] { return QStringLiteral("playlist=1"); });
        LogCapture log;
        Status fromOtherThread = Status::Invoked;
        std::thread worker([&] { fromOtherThread = operations->execute(Action::OffAir, {}).status; });
        worker.join();
        QCOMPARE(fromOtherThread, Status::WrongThread);
        QCOMPARE(handlerCalls, 0);
        QVERIFY(log.contains(QStringLiteral("context=\"\"")));
        QVERIFY(log.contains(QStringLiteral("status=WrongThread")));
        QCOMPARE(operations->execute(Action::OffAir, {}).status, Status::Invoked);
        QVERIFY(log.contains(QStringLiteral("context=\"playlist=1\"")));
    }

    void enumArgumentsAreLoggedByName_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("logged");
        QTest::newRow("end mode") << QVariant::fromValue(PlaylistEndMode::Stop) << "QVariant(PlaylistEndMode, stop)";
        QTest::newRow("start mode") << QVariant::fromValue(PlaylistStartMode::Play) << "QVariant(PlaylistStartMode, play)";
        QTest::newRow("repeat end") << QVariant::fromValue(PlaylistRepeatEndMode::Goto)
                                    << "QVariant(PlaylistRepeatEndMode, goto)";
        QTest::newRow("unknown repeat end") << QVariant::fromValue(PlaylistRepeatEndMode(9))
                                            << "QVariant(PlaylistRepeatEndMode, 9)";
        QTest::newRow("aspect") << QVariant::fromValue(PlaylistAspectMode::Fill) << "QVariant(PlaylistAspectMode, fill)";
        QTest::newRow("unknown end mode") << QVariant::fromValue(PlaylistEndMode(-3)) << "QVariant(PlaylistEndMode, -3)";
    }

    void enumArgumentsAreLoggedByName()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, logged);
        LogCapture log;
        operations->execute(Action::SetItemEndMode, {argument});
        const QList<LogCapture::Message> requests = log.matching(QStringLiteral("OP request"));
        QCOMPARE(requests.size(), 1);
        QVERIFY2(requests.first().text.contains(QStringLiteral("args=QList(") + logged + QLatin1Char(')')),
                 qPrintable(requests.first().text));
    }

    void requestLineFormat()
    {
        operations->bind<quint64>(Action::SelectItem, owner.get(), [](quint64) {});
        operations->setContextProvider([] { return QStringLiteral("playlist=2 selected=5"); });
        LogCapture log;
        operations->executeValue(Action::SelectItem, quint64(5));
        const QList<LogCapture::Message> requests = log.matching(QStringLiteral("OP request"));
        QCOMPARE(requests.size(), 1);
        static const QRegularExpression format(QStringLiteral(
            "^OP request id=\\d+ action=SelectItem requestedAt=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\" "
            "source=UI args=QList\\(QVariant\\(qulonglong, 5\\)\\) context=\"playlist=2 selected=5\"$"));
        QVERIFY2(format.match(requests.first().text).hasMatch(), qPrintable(requests.first().text));
        const QList<LogCapture::Message> results = log.matching(QStringLiteral("OP result"));
        QCOMPARE(results.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^OP result id=\\d+ status=Invoked elapsedMs=\\d+$"))
                    .match(results.first().text).hasMatch());
    }

    void requestIdsIncreaseByOne()
    {
        LogCapture log;
        operations->execute(Action::ToggleDsk, {});
        std::thread worker([&] { operations->execute(Action::ToggleDsk, {}); });
        worker.join();
        operations->execute(Action::ToggleDsk, {});
        const QList<LogCapture::Message> requests = log.matching(QStringLiteral("OP request"));
        QCOMPARE(requests.size(), 3);
        const quint64 first = requestIdOf(requests.at(0).text);
        QVERIFY(first >= 1);
        QCOMPARE(requestIdOf(requests.at(1).text), first + 1);
        QCOMPARE(requestIdOf(requests.at(2).text), first + 2);
    }

    void sourceScopes()
    {
        QCOMPARE(QByteArray(currentOperationSource), QByteArray("UI"));
        {
            OperationSourceScope outer("MIDI");
            {
                OperationSourceScope inner("Macro");
                QCOMPARE(QByteArray(currentOperationSource), QByteArray("Macro"));
            }
            QCOMPARE(QByteArray(currentOperationSource), QByteArray("MIDI"));
            try {
                OperationSourceScope throwing("Sync");
                throw std::runtime_error("leave");
            } catch (const std::runtime_error&) {
            }
            QCOMPARE(QByteArray(currentOperationSource), QByteArray("MIDI"));
            QByteArray otherThread;
            std::thread worker([&otherThread] { otherThread = currentOperationSource; });
            worker.join();
            QCOMPARE(otherThread, QByteArray("UI"));
        }
        QCOMPARE(QByteArray(currentOperationSource), QByteArray("UI"));

        operations->bind(Action::OffAir, owner.get(), [] {});
        QSignalSpy about(operations.get(), &ControllerOperations::operationAboutToExecute);
        LogCapture log;
        operations->executeFrom("STREAMDECK", Action::OffAir);
        QCOMPARE(about.first().at(2).toString(), QStringLiteral("STREAMDECK"));
        QVERIFY(log.contains(QStringLiteral("source=STREAMDECK args=")));
        QCOMPARE(QByteArray(currentOperationSource), QByteArray("UI"));
    }

    void continuousRequestsLogAtRest()
    {
        operations->bind<int>(Action::SetMasterVolume, owner.get(), [](int) {});
        LogCapture log;
        for (int step = 0; step < 20; ++step) {
            QCOMPARE(operations->executeValue(Action::SetMasterVolume, -step * 10).status, Status::Invoked);
            QTest::qWait(10);
        }
        QCOMPARE(linesOfType(log, QStringLiteral("OP "), QtDebugMsg).size(), 40);
        QCOMPARE(linesOfType(log, QStringLiteral("OP "), QtInfoMsg).size(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(linesOfType(log, QStringLiteral("OP "), QtInfoMsg).size(), 2, 2000);
        const QList<LogCapture::Message> rest = linesOfType(log, QStringLiteral("OP "), QtInfoMsg);
        QVERIFY(rest.at(0).text.startsWith(QStringLiteral("OP request")));
        QVERIFY(rest.at(0).text.contains(QStringLiteral("QVariant(int, -190)")));
        QVERIFY(rest.at(0).text.endsWith(QStringLiteral(" (last value in continuous operation)")));
        QVERIFY(rest.at(1).text.startsWith(QStringLiteral("OP result")));
        QCOMPARE(requestIdOf(rest.at(1).text), requestIdOf(rest.at(0).text));
        QTest::qWait(300);
        QCOMPARE(linesOfType(log, QStringLiteral("OP "), QtInfoMsg).size(), 2);
    }

    void refusedContinuousRequestLogsAtOnce()
    {
        operations->bind<int>(Action::SetItemVolume, owner.get(), [](int) {});
        operations->setGuard<int>(Action::SetItemVolume, owner.get(), [](int) { return false; });
        LogCapture log;
        QCOMPARE(operations->executeValue(Action::SetItemVolume, 10).status, Status::Rejected);
        QCOMPARE(linesOfType(log, QStringLiteral("OP request"), QtDebugMsg).size(), 1);
        QCOMPARE(linesOfType(log, QStringLiteral("OP request"), QtInfoMsg).size(), 1);
        QCOMPARE(linesOfType(log, QStringLiteral("OP result"), QtWarningMsg).size(), 1);
    }

    void shutdownReportsPendingContinuousValue()
    {
        operations->bind<qint64>(Action::ProgramSeek, owner.get(), [](qint64) {});
        LogCapture log;
        operations->executeValue(Action::ProgramSeek, qint64(1234));
        QTest::qWait(100);
        operations.reset();
        const QList<LogCapture::Message> rest = linesOfType(log, QStringLiteral("OP "), QtInfoMsg);
        QCOMPARE(rest.size(), 2);
        QVERIFY(rest.at(0).text.contains(QStringLiteral("action=ProgramSeek")));
        QVERIFY(rest.at(0).text.endsWith(QStringLiteral(" (last continuous value at shutdown)")));
        QVERIFY(rest.at(1).text.startsWith(QStringLiteral("OP result")));
    }

    // The owner of the request path goes away while a request runs (a panel's private instance
    // dies with its panel): the request still ends and is logged, without touching the object.
    void destroyedDuringRequest_data()
    {
        QTest::addColumn<QString>("destroyer");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("handlerRuns");
        QTest::newRow("handler") << "handler" << int(Action::OffAir) << int(Status::Invoked) << true;
        QTest::newRow("continuous handler") << "handler" << int(Action::SetMasterVolume) << int(Status::Invoked) << true;
        QTest::newRow("listener") << "listener" << int(Action::OffAir) << int(Status::Unavailable) << false;
        QTest::newRow("guard") << "guard" << int(Action::OffAir) << int(Status::Unavailable) << false;
        QTest::newRow("filter") << "filter" << int(Action::OffAir) << int(Status::Unavailable) << false;
    }

    void destroyedDuringRequest()
    {
        QFETCH(QString, destroyer);
        QFETCH(int, action);
        QFETCH(int, expected);
        QFETCH(bool, handlerRuns);
        const auto destroy = [this] { operations.reset(); };
        const auto requested = static_cast<Action>(action);
        if (requested == Action::SetMasterVolume) {
            operations->bind<int>(requested, owner.get(), [&](int) { ++handlerCalls; destroy(); });
        } else {
            operations->bind(requested, owner.get(), [&] {
                ++handlerCalls;
                if (destroyer == QLatin1String("handler"))
                    destroy();
            });
        }
        if (destroyer == QLatin1String("guard"))
            operations->setGuard(requested, owner.get(), [&] { destroy(); return true; });
        if (destroyer == QLatin1String("filter"))
            operations->setRequestFilter([&](Action, const char*) { destroy(); return true; });
        if (destroyer == QLatin1String("listener"))
            connect(operations.get(), &ControllerOperations::operationAboutToExecute, owner.get(), destroy);
        bool executedAfterDestruction = false;
        connect(operations.get(), &ControllerOperations::operationExecuted, owner.get(),
                [&] { executedAfterDestruction = !operations; });

        LogCapture log;
        ControllerOperations* raw = operations.get();
        const Status status = requested == Action::SetMasterVolume
            ? raw->executeValue(requested, 10).status
            : raw->execute(requested, {}).status;
        QVERIFY(!operations);
        QCOMPARE(int(status), expected);
        QCOMPARE(handlerCalls, handlerRuns ? 1 : 0);
        QVERIFY(!executedAfterDestruction);
        // A continuous request also logs its result at debug level first.
        QCOMPARE(log.matching(QStringLiteral("OP result")).size(), requested == Action::SetMasterVolume ? 2 : 1);
        if (requested == Action::SetMasterVolume) {
            const QList<LogCapture::Message> rest = linesOfType(log, QStringLiteral("OP "), QtInfoMsg);
            QCOMPARE(rest.size(), 2);
            QVERIFY(rest.at(0).text.endsWith(QStringLiteral(" (last continuous value at shutdown)")));
        }
    }

private:
    std::unique_ptr<ControllerOperations> operations;
    std::unique_ptr<QObject> owner;
    int handlerCalls = 0;
};

PLOVIS_TEST_GUILESS_MAIN(TestControllerOperations)
#include "tst_controlleroperations.moc"
