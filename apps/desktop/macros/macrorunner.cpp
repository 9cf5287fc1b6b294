#include "macros/macrorunner.h"

#include "operations/operationsourcescope.h"
#include "playlist/clipsettingspatch.h"
#include "playlist/playlistmodel.h"

#include <QDebug>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

const char* const kMacroSource = "Macro";

QString text(const char* literal)
{
    return QString::fromUtf8(literal);
}

bool isPlayoutRequest(MacroStepType type)
{
    return type == MacroStepType::Cue || type == MacroStepType::Take || type == MacroStepType::Transport;
}

bool targetsClip(MacroStepType type)
{
    return type == MacroStepType::Cue || type == MacroStepType::Take || type == MacroStepType::ItemSettings;
}

// Actions of other sources that take the ON AIR, the audio or the macro requests from the macro.
bool pausesMacro(Action action)
{
    switch (action) {
    case Action::TakeSelectedOnAir:
    case Action::OffAir:
    case Action::ProgramPlay:
    case Action::ProgramPause:
    case Action::ProgramTogglePlayback:
    case Action::ToggleFtb:
    case Action::ToggleDsk:
    case Action::ProgramSeek:
    case Action::ProgramPlaybackRate:
    case Action::MasterMute:
    case Action::SetItemVolume:
    case Action::SetMasterVolume:
    case Action::AdjustItemVolume:
    case Action::AdjustMasterVolume:
    case Action::ResetItemVolume:
    case Action::ResetMasterVolume:
    case Action::ItemFadeIn:
    case Action::ItemFadeOut:
    case Action::MasterFadeIn:
    case Action::MasterFadeOut:
    case Action::MacroCue:
    case Action::MacroTake:
    case Action::MacroRuntimeSetting:
    case Action::MacroTransport:
    case Action::OnAirFrameBack:
    case Action::OnAirFrameForward:
    case Action::OnAirStepFrames:
    case Action::ToggleItemMute:
        return true;
    default:
        return false;
    }
}

// The "gotoTargetItemId" of a patch: an unsigned decimal string, 0 when absent or not a number.
quint64 patchGotoTarget(const QJsonObject& patch)
{
    bool ok = false;
    const quint64 id = patch.value(QStringLiteral("gotoTargetItemId")).toString().toULongLong(&ok, 10);
    return ok ? id : 0;
}

} // namespace

MacroRunner::MacroRunner(PlaylistModel* model, ControllerOperations* operations, MacroClockHooks hooks,
                         QObject* parent)
    : QObject(parent)
    , model_(model)
    , operations_(operations)
    , currentDateTimeHook_(std::move(hooks.currentDateTime))
    , elapsedMsHook_(std::move(hooks.elapsedMs))
    , preflight_(model, [this] { return currentDateTime(); })
{
    monotonicTimer_.start();
    // A child, so tests and tools find it; being a member it leaves the children before ~QObject.
    pollTimer_.setParent(this);
    pollTimer_.setObjectName(QStringLiteral("macroPollTimer"));
    pollTimer_.setInterval(kPollIntervalMs);
    pollTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, &MacroRunner::poll);
    dueTimer_.setParent(this);
    dueTimer_.setObjectName(QStringLiteral("macroDueTimer"));
    dueTimer_.setSingleShot(true);
    dueTimer_.setTimerType(Qt::PreciseTimer);
    connect(&dueTimer_, &QTimer::timeout, this, &MacroRunner::poll);
    if (operations)
        connect(operations, &ControllerOperations::operationAboutToExecute, this,
                &MacroRunner::onOperationAboutToExecute, Qt::DirectConnection);
    if (model) {
        connect(model, &PlaylistModel::itemChanged, this, &MacroRunner::onReferencedItemChanged,
                Qt::DirectConnection);
        connect(model, &PlaylistModel::itemRemoved, this,
                [this](quint64 itemId, int) { onReferencedItemChanged(itemId); }, Qt::DirectConnection);
        connect(model, &PlaylistModel::itemReplaced, this, [this](quint64 itemId) {
            if (!ownChange_ && isReferencedItem(itemId))
                interrupt(text("Referenced media was replaced / 参照素材が置換されました"));
        }, Qt::DirectConnection);
        connect(model, &PlaylistModel::itemMediaAvailabilityChanged, this, [this](quint64 itemId, bool offline) {
            if (offline && isReferencedItem(itemId))
                interrupt(text("Referenced media is offline / 参照素材がオフラインです"));
        }, Qt::DirectConnection);
        connect(model, &PlaylistModel::modelReset, this, [this] {
            if (isActive())
                fail(text("Playlist document changed / プレイリスト文書が変更されました"));
        }, Qt::DirectConnection);
        connect(model, &QObject::destroyed, this, &MacroRunner::stop, Qt::DirectConnection);
    }
}

MacroRunner::~MacroRunner()
{
    stop();
}

QStringList MacroRunner::preflightMacro(const MacroDefinition& macro) const
{
    return preflight_.preflightMacro(macro);
}

bool MacroRunner::checkStepTarget(const MacroStep& step, QString* error, bool checkSettings) const
{
    return preflight_.checkStepTarget(step, error, checkSettings);
}

QDateTime MacroRunner::scheduledTakeTime(const MacroDefinition& macro, int index)
{
    return MacroPreflight::scheduledTakeTime(macro, index);
}

QDateTime MacroRunner::currentDateTime() const
{
    return currentDateTimeHook_ ? currentDateTimeHook_() : QDateTime::currentDateTime();
}

qint64 MacroRunner::elapsedMs() const
{
    return elapsedMsHook_ ? elapsedMsHook_() : monotonicTimer_.elapsed();
}

bool MacroRunner::isActive() const
{
    return state_ == State::Running || state_ == State::Waiting || state_ == State::Paused;
}

void MacroRunner::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

bool MacroRunner::start(const MacroDefinition& macro)
{
    if (isActive())
        return false;
    const QStringList issues = preflightMacro(macro);
    macro_ = macro;
    if (!issues.isEmpty()) {
        message_ = issues.join(QLatin1Char('\n'));
        setState(State::Error);
        emit progressChanged();
        return false;
    }
    currentIndex_ = 0;
    dispatched_ = false;
    manualWaitPending_ = false;
    message_.clear();
    logLines_.clear();
    snapshotReferencedItems();
    lastWallClock_ = currentDateTime();
    lastPollMs_ = elapsedMs();
    setState(State::Running);
    appendLog(text("開始 / Started"));
    pollTimer_.start();
    emit progressChanged();
    return true;
}

void MacroRunner::poll()
{
    if (!isActive() || state_ == State::Paused || dispatching_)
        return;
    const QDateTime now = currentDateTime();
    const qint64 monotonic = elapsedMs();
    const qint64 gap = monotonic - lastPollMs_;
    bool suspect = false;
    if (lastWallClock_.isValid()) {
        const qint64 wallDelta = lastWallClock_.msecsTo(now);
        // Whatever held the poll up (a suspended machine, a stalled thread), the runner could not
        // keep its time: a negative gap is as suspect as a long one.
        suspect = gap < 0 || gap > kMaximumPollGapMs || std::llabs(wallDelta - gap) > kMaximumClockSkewMs
                  || now.timeZone() != lastWallClock_.timeZone();
    }
    lastWallClock_ = now;
    lastPollMs_ = monotonic;
    if (suspect) {
        interrupt(text("時計変更または長い中断を検出 / Clock change or long suspension detected"));
        return;
    }
    if (pendingRequestId_ != 0) {
        if (monotonic - requestStartedMs_ >= kRequestTimeoutMs)
            fail(text("準備・操作のタイムアウト / Operation timed out"));
        return;
    }
    const qsizetype stepCount = macro_.steps.size();
    while (currentIndex_ < stepCount && !macro_.steps.at(currentIndex_).enabled)
        ++currentIndex_;
    if (currentIndex_ >= stepCount) {
        pollTimer_.stop();
        dueTimer_.stop();
        setState(State::Completed);
        cancelRequests();
        appendLog(text("マクロ完了 / Macro completed"));
        emit progressChanged();
        return;
    }
    if (!dispatched_) {
        dispatchStep();
        armDueTimer();
        return;
    }
    const MacroStep& step = macro_.steps.at(currentIndex_);
    bool waitEnded = false;
    if (step.type == MacroStepType::Delay) {
        if (monotonic >= delayDeadlineMs_) {
            completeStep();
            waitEnded = true;
        }
    } else if (step.type == MacroStepType::WaitUntil) {
        // The start checks refuse a waitUntil without a time; should one get here, it has missed.
        if (!step.scheduledAt.isValid()) {
            fail(text("指定時刻に間に合いませんでした / Scheduled time missed"));
            return;
        }
        if (now >= step.scheduledAt) {
            if (step.scheduledAt.msecsTo(now) > kLateToleranceMs) {
                fail(text("指定時刻に間に合いませんでした / Scheduled time missed"));
                return;
            }
            completeStep();
            waitEnded = true;
        }
    }
    // The step after a wait is due now: a shot at once dispatches it, not the next poll.
    if (waitEnded && isActive() && state_ != State::Paused)
        dueTimer_.start(0);
    else
        armDueTimer();
    emit progressChanged();
}

void MacroRunner::armDueTimer()
{
    // Taken again on every poll, so the shot follows the clocks the poll reads.
    qint64 dueInMs = -1;
    if (isActive() && state_ != State::Paused && dispatched_ && currentIndex_ >= 0
        && currentIndex_ < macro_.steps.size()) {
        const MacroStep& step = macro_.steps.at(currentIndex_);
        if (step.type == MacroStepType::Delay)
            dueInMs = delayDeadlineMs_ - elapsedMs();
        else if (step.type == MacroStepType::WaitUntil && step.scheduledAt.isValid())
            dueInMs = currentDateTime().msecsTo(step.scheduledAt);
    }
    if (dueInMs < 0) {
        dueTimer_.stop();
        return;
    }
    // Never 0: a shot a little early for the wall clock must not spin.
    dueTimer_.start(int(std::clamp<qint64>(dueInMs, 1, std::numeric_limits<int>::max())));
}

void MacroRunner::dispatchStep()
{
    const MacroStep step = macro_.steps.at(currentIndex_);
    QString error;
    if (!checkStepTarget(step, &error, true)) {
        fail(error);
        return;
    }
    if (step.type == MacroStepType::Take) {
        const QDateTime deadline = scheduledTakeTime(macro_, currentIndex_);
        if (deadline.isValid()) {
            const QDateTime now = currentDateTime();
            if (now < deadline || deadline.msecsTo(now) > kLateToleranceMs) {
                fail(text("時刻送出の期限外です / Outside scheduled TAKE time"));
                return;
            }
        }
    }
    dispatched_ = true;
    appendLog(text("実行 / Dispatch%1")
                  .arg(step.scheduledAt.isValid()
                           ? QStringLiteral(" scheduled=") + step.scheduledAt.toString(Qt::ISODateWithMs)
                           : QString()));
    switch (step.type) {
    case MacroStepType::Delay:
        delayDeadlineMs_ = elapsedMs() + step.durationMs;
        setState(State::Waiting);
        return;
    case MacroStepType::WaitUntil:
        setState(State::Waiting);
        return;
    case MacroStepType::ManualWait:
        manualWaitPending_ = true;
        interrupt(text("再開ボタンで次へ / Press Resume to continue"));
        return;
    case MacroStepType::Note:
        completeStep();
        return;
    default:
        break;
    }
    if (!operations_) {
        fail(text("操作入口がありません / Operations unavailable"));
        return;
    }
    const bool wasDispatching = dispatching_;
    const bool wasOwnChange = ownChange_;
    dispatching_ = true;
    ownChange_ = true;
    if (isPlayoutRequest(step.type)) {
        pendingRequestId_ = ++requestCounter_;
        requestStartedMs_ = elapsedMs();
        appendLog(text("再生要求 / Playout request"));
        setState(State::Waiting);
        requestRefusal_.clear();
        Status status = Status::Rejected;
        if (step.type == MacroStepType::Cue)
            status = executeMacroAction(Action::MacroCue, {QVariant::fromValue<quint64>(pendingRequestId_),
                                                           QVariant::fromValue<quint64>(step.itemId)});
        else if (step.type == MacroStepType::Take)
            status = executeMacroAction(Action::MacroTake,
                                        {QVariant::fromValue<quint64>(pendingRequestId_),
                                         QVariant::fromValue<quint64>(step.itemId),
                                         QVariant::fromValue(step.requireReady), QVariant::fromValue(step.crossfade),
                                         QVariant::fromValue<qint64>(step.crossfadeDurationMs)});
        else
            status = executeMacroAction(Action::MacroTransport, {QVariant::fromValue<quint64>(pendingRequestId_),
                                                                 QVariant::fromValue(step.operation)});
        // A request answered inside the call has already advanced or failed the runner.
        if (status != Status::Invoked && isActive() && state_ != State::Paused) {
            const QString rejected = text("再生操作が拒否されました / Playout request rejected");
            fail(requestRefusal_.isEmpty() ? rejected : rejected + QStringLiteral(": ") + requestRefusal_);
        }
    } else {
        Status status = Status::Rejected;
        if (step.type == MacroStepType::ItemSettings)
            status = executeMacroAction(Action::MacroItemSettings, {QVariant::fromValue<quint64>(step.itemId),
                                                                    QVariant::fromValue(step.settingsPatch)});
        else
            status = executeMacroAction(Action::MacroRuntimeSetting,
                                        {QVariant::fromValue(step.operation), QVariant::fromValue(step.value)});
        if (isActive() && state_ != State::Paused) {
            if (status != Status::Invoked) {
                fail(text("設定・操作が拒否されました / Setting or operation rejected"));
            } else {
                // The macro's own change becomes the reference for later outside changes.
                if (step.type == MacroStepType::ItemSettings)
                    snapshotReferencedItems();
                completeStep();
            }
        }
    }
    dispatching_ = wasDispatching;
    ownChange_ = wasOwnChange;
}

ControllerOperations::Status MacroRunner::executeMacroAction(Action action, const QVariantList& arguments)
{
    OperationSourceScope source(kMacroSource);
    return operations_->execute(action, arguments).status;
}

void MacroRunner::completeStep()
{
    appendLog(text("ステップ完了 / Step completed"));
    pendingRequestId_ = 0;
    dispatched_ = false;
    ++currentIndex_;
    message_.clear();
    setState(State::Running);
    emit progressChanged();
}

void MacroRunner::cancelRequests()
{
    pendingRequestId_ = 0;
    // A late answer to a cancelled request can never match a later one.
    ++requestCounter_;
    if (operations_)
        executeMacroAction(Action::CancelMacroRequests, {});
}

void MacroRunner::finishRequest(quint64 requestId, bool success, QString detail)
{
    if (!isActive() || state_ == State::Paused || pendingRequestId_ == 0 || requestId != pendingRequestId_)
        return;
    if (success)
        completeStep();
    else
        fail(detail);
}

void MacroRunner::interrupt(QString reason)
{
    if (!isActive() || state_ == State::Paused)
        return;
    resumeState_ = state_;
    pausedRemainingMs_ = remainingWaitMs();
    const bool wasPending = pendingRequestId_ != 0;
    message_ = reason;
    setState(State::Paused);
    pollTimer_.stop();
    dueTimer_.stop();
    cancelRequests();
    bool keepsDispatch = false;
    if (!wasPending && currentIndex_ >= 0 && currentIndex_ < macro_.steps.size()) {
        const MacroStepType type = macro_.steps.at(currentIndex_).type;
        keepsDispatch = type == MacroStepType::WaitUntil || type == MacroStepType::Delay
                        || type == MacroStepType::ManualWait;
    }
    if (!keepsDispatch)
        dispatched_ = false;
    appendLog(reason);
    emit progressChanged();
}

void MacroRunner::pause()
{
    interrupt(text("操作による一時停止 / Paused by operator"));
}

void MacroRunner::resume()
{
    if (state_ != State::Paused)
        return;
    const QDateTime now = currentDateTime();
    for (qsizetype i = std::max(0, currentIndex_); i < macro_.steps.size(); ++i) {
        const MacroStep& step = macro_.steps.at(i);
        if (step.enabled && step.type == MacroStepType::WaitUntil
            && (!step.scheduledAt.isValid() || step.scheduledAt < now)) {
            fail(text("予約時刻を過ぎました。日時を設定し直してください / Reschedule expired cue"));
            return;
        }
    }
    if (currentIndex_ >= 0 && currentIndex_ < macro_.steps.size()) {
        QString error;
        if (!checkStepTarget(macro_.steps.at(currentIndex_), &error, true)) {
            fail(error);
            return;
        }
    }
    snapshotReferencedItems();
    message_.clear();
    lastWallClock_ = currentDateTime();
    lastPollMs_ = elapsedMs();
    delayDeadlineMs_ = lastPollMs_ + pausedRemainingMs_;
    setState(resumeState_ == State::Waiting ? State::Waiting : State::Running);
    if (manualWaitPending_) {
        manualWaitPending_ = false;
        completeStep();
    }
    appendLog(text("再開 / Resumed"));
    pollTimer_.start();
    emit progressChanged();
}

void MacroRunner::stop()
{
    pollTimer_.stop();
    dueTimer_.stop();
    const bool wasActive = isActive();
    setState(State::Stopped);
    cancelRequests();
    dispatched_ = false;
    manualWaitPending_ = false;
    message_.clear();
    if (wasActive)
        appendLog(text("停止 / Stopped"));
    emit progressChanged();
}

void MacroRunner::fail(QString reason)
{
    pollTimer_.stop();
    dueTimer_.stop();
    message_ = reason;
    setState(State::Error);
    cancelRequests();
    appendLog(text("失敗 / Failed: ") + reason);
    emit progressChanged();
}

void MacroRunner::noteRequestRefusal(quint64 requestId, QString reason)
{
    if (dispatching_ && requestId != 0 && requestId == pendingRequestId_)
        requestRefusal_ = reason;
}

void MacroRunner::selectionChanged()
{
    if (dispatching_ || !isActive())
        return;
    if (pendingRequestId_ != 0 && currentIndex_ >= 0 && currentIndex_ < macro_.steps.size()
        && macro_.steps.at(currentIndex_).type == MacroStepType::Take)
        return;
    interrupt(text("選択に伴うスタンバイを優先して一時停止 / Paused to prepare the selected clip"));
}

void MacroRunner::appendLog(const QString& logText)
{
    const bool inRange = currentIndex_ >= 0 && currentIndex_ < macro_.steps.size();
    const MacroStep step = inRange ? macro_.steps.at(currentIndex_) : MacroStep();
    const QString line = QStringLiteral("%1 [%2] #%3 item=%4 request=%5 %6")
                             .arg(currentDateTime().toString(Qt::ISODateWithMs), macro_.name)
                             .arg(currentIndex_ + 1)
                             .arg(step.itemId)
                             .arg(pendingRequestId_)
                             .arg(logText);
    qInfo().noquote() << "MACRO" << macro_.id << step.id << line;
    logLines_.append(line);
    if (logLines_.size() > kMaximumLogLines)
        logLines_.removeFirst();
    emit logAdded(line);
}

void MacroRunner::snapshotReferencedItems()
{
    snapshot_.clear();
    if (!model_)
        return;
    const auto add = [this](quint64 itemId) {
        if (const std::optional<PlaylistItem> item = model_->item(itemId))
            snapshot_.insert(itemId, *item);
    };
    for (const MacroStep& step : std::as_const(macro_.steps)) {
        if (!step.enabled || !targetsClip(step.type))
            continue;
        add(step.itemId);
        if (const std::optional<PlaylistItem> item = model_->item(step.itemId))
            add(item->settings.gotoTargetItemId);
        add(patchGotoTarget(step.settingsPatch));
    }
}

bool MacroRunner::isReferencedItem(quint64 itemId) const
{
    return isActive() && snapshot_.contains(itemId);
}

void MacroRunner::onReferencedItemChanged(quint64 itemId)
{
    if (ownChange_ || !isReferencedItem(itemId) || !model_)
        return;
    const std::optional<PlaylistItem> item = model_->item(itemId);
    const PlaylistItem& before = snapshot_[itemId];
    if (!item || item->filePath != before.filePath || item->sourceType != before.sourceType
        || item->mediaType != before.mediaType || !(item->settings == before.settings))
        interrupt(text("参照クリップが変更されました。再開前に確認してください / Referenced clip changed"));
}

void MacroRunner::onOperationAboutToExecute(Action action, const QVariantList&, const QString& source)
{
    if (!isActive() || state_ == State::Paused || source == QLatin1String(kMacroSource) || !pausesMacro(action))
        return;
    interrupt(text("手動操作を優先して一時停止 / Paused for manual operation"));
}

qint64 MacroRunner::remainingWaitMs() const
{
    if (!isActive() || currentIndex_ < 0 || currentIndex_ >= macro_.steps.size())
        return 0;
    const MacroStep& step = macro_.steps.at(currentIndex_);
    if (step.type == MacroStepType::Delay) {
        if (!dispatched_)
            return 0;
        if (state_ == State::Paused)
            return pausedRemainingMs_;
        return std::max<qint64>(0, delayDeadlineMs_ - elapsedMs());
    }
    if (step.type == MacroStepType::WaitUntil)
        return std::max<qint64>(0, currentDateTime().msecsTo(step.scheduledAt));
    return 0;
}

QString MacroRunner::stateText() const
{
    QString label;
    switch (state_) {
    case State::Stopped: label = text("停止 / Stopped"); break;
    case State::Running: label = text("実行中 / Running"); break;
    case State::Waiting: label = text("待機中 / Waiting"); break;
    case State::Paused: label = text("一時停止 / Paused"); break;
    case State::Completed: label = text("完了 / Completed"); break;
    case State::Error: label = text("エラー / Error"); break;
    }
    if (message_.isEmpty())
        return label;
    return label + QStringLiteral(" \u2014 ") + message_;
}

bool MacroRunner::applyItemSettingsNow(quint64 itemId, const QJsonObject& settingsPatch, QString* error)
{
    if (isActive() || !model_ || !operations_) {
        if (error)
            *error = text("マクロを停止してから適用してください / Stop macro before editing");
        return false;
    }
    MacroStep step;
    step.enabled = true;
    step.type = MacroStepType::ItemSettings;
    step.itemId = itemId;
    step.documentId = model_->documentId();
    step.settingsPatch = settingsPatch;
    if (!checkStepTarget(step, error, true))
        return false;
    OperationSourceScope source("MacroEditor");
    const Status status = operations_
                              ->execute(Action::MacroItemSettings,
                                        {QVariant::fromValue<quint64>(itemId), QVariant::fromValue(settingsPatch)})
                              .status;
    if (status == Status::Invoked)
        return true;
    if (error)
        *error = text("クリップ設定が拒否されました / Clip settings rejected");
    return false;
}
