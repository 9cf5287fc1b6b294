#pragma once

// The single request path of operator actions. Menus, panel buttons, faders, keyboard
// shortcuts, MIDI, Stream Deck, the switcher, macros and the sync link all name an Action and
// pass a QVariantList; the component owning the action has bound a handler (with its argument
// check) and optionally a guard. Every request is logged with an id, its source and its
// arguments, and answered with a Status.
//
// Threads: the object lives on the GUI thread. Binding, guards, the filter, the context provider
// and setEnabled must be called there; execute may be called from any thread, but a request
// from another thread is only logged and answered WrongThread.

#include "operations/operationsourcescope.h"
#include "playlist/playlistbulkoperation.h"
#include "playlist/playlisttypes.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

class QTimer;

class ControllerOperations : public QObject
{
    Q_OBJECT

public:
    // The numbers are logged and exchanged with the sync peer by name; keep the order.
    enum class Action : int {
        AddFilesDialog,
        AddFiles,
        Exit,
        TakeSelectedOnAir,
        OffAir,
        ProgramPlay,
        ProgramPause,
        ProgramTogglePlayback,
        ToggleFtb,
        ToggleDsk,
        DskPlay,
        DskPause,
        ProgramSeek,
        ProgramPlaybackRate,
        MasterMute,
        EditLoadSelected,
        EditPlay,
        EditPause,
        EditStop,
        EditSeek,
        EditStepFrames,
        EditJumpStart,
        EditJumpIn,
        EditJumpOut,
        EditJumpEnd,
        EditScanBackward,
        EditScanForward,
        EditScanStop,
        EditSetIn,
        EditSetOut,
        EditInTime,
        EditOutTime,
        EditStartMode,
        EditEndMode,
        EditGoto,
        EditRepeat,
        EditFadeIn,
        EditFadeOut,
        EditEndCrossfade,
        SetEditVolume,
        SetItemVolume,
        SetMasterVolume,
        AdjustEditVolume,
        AdjustItemVolume,
        AdjustMasterVolume,
        ResetEditVolume,
        ResetItemVolume,
        ResetMasterVolume,
        ItemFadeIn,
        ItemFadeOut,
        MasterFadeIn,
        MasterFadeOut,
        ActivatePlaylist,
        CreatePlaylist,
        SelectItem,
        SelectItemNumber,
        MoveItem,
        MoveItemToRow,
        TransferItem,
        RemoveItem,
        PlaylistBulk,
        CopySelectedState,
        PasteSelectedState,
        CopyItemState,
        PasteItemState,
        RenamePlaylist,
        SetItemDisplayName,
        SetItemColor,
        SetItemSeparatorBelow,
        SetItemStartMode,
        SetItemEndMode,
        SetItemFadeInEnabled,
        SetItemFadeOutEnabled,
        SetItemEndCrossfadeEnabled,
        EditToggleStartMode,
        EditToggleFadeOut,
        EditReset,
        MacroCue,
        MacroTake,
        CancelMacroRequests,
        MacroItemSettings,
        MacroRuntimeSetting,
        MacroTransport,
        NextOutputDisplay,
        TogglePfl,
        OpenNominalEq,
        OpenItemEq,
        OpenMasterEq,
        OpenSettings,
        RemoveSelectedItem,
        SelectRelativeItem,
        EditFrameBack,
        EditFrameForward,
        OnAirFrameBack,
        OnAirFrameForward,
        OnAirStepFrames,
        DuplicateItem,
        DuplicateSelectedItem,
        ToggleItemMute,
        Count
    };
    Q_ENUM(Action)

    enum class Status : int {
        Invoked = 0,          // the handler ran and succeeded
        Rejected = 1,         // a filter, guard or handler refused
        InvalidArguments = 2, // wrong arity, type or value
        Unavailable = 3,      // disabled, unbound, or the binder no longer exists
        WrongThread = 4,
    };
    Q_ENUM(Status)

    // The answer of a request, a handler, an argument check or a guard. Converts to and from its
    // Status, so callers that only want the status can take it directly.
    struct Result
    {
        Result() = default;
        Result(Status value)
            : status(value)
        {
        }
        // A refusal that says why, for the result's log line.
        Result(Status value, QString why)
            : status(value)
            , reason(std::move(why))
        {
        }
        operator Status() const { return status; }

        Status status = Status::Invoked;
        QString reason;
    };

    static constexpr int actionCount = static_cast<int>(Action::Count);

    using Callable = std::function<Result(const QVariantList&)>;
    // (action, source) -> allow. Consulted for top-level requests only.
    using RequestFilter = std::function<bool(Action, const char*)>;
    using ContextProvider = std::function<QString()>;

    explicit ControllerOperations(QObject* parent = nullptr);
    // Reports every continuous action still waiting for its final log line.
    ~ControllerOperations() override;

    // The request path: logs, checks, runs the handler and answers with its status.
    Result execute(Action action, const QVariantList& arguments);

    // execute with the values wrapped as QVariants of their own types, in order.
    template <typename... Values>
    Result executeValue(Action action, Values&&... values)
    {
        return execute(action, QVariantList{QVariant::fromValue(std::decay_t<Values>(std::forward<Values>(values)))...});
    }

    // executeValue inside an OperationSourceScope for the source (a static text).
    template <typename... Values>
    Result executeFrom(const char* source, Action action, Values&&... values)
    {
        OperationSourceScope scope(source);
        return executeValue(action, std::forward<Values>(values)...);
    }

    // Registers the argument check and the handler of an action; the functor takes Args in order
    // and returns void (Invoked), bool (false: Rejected), a Status or a Result. Ignored unless called on this object's
    // thread with a live context of the same thread for a still unbound action; the first
    // binding stays. Once the context is destroyed the action answers Unavailable.
    template <typename... Args, typename Functor>
    void bind(Action action, QObject* context, Functor&& functor)
    {
        if (!canRegister(action, context, actionHandlers))
            return;
        QPointer<QObject> guarded(context);
        argumentChecks[index(action)] = [guarded](const QVariantList& arguments) {
            return checkBound<Args...>(guarded, arguments);
        };
        actionHandlers[index(action)] = [guarded, fn = std::decay_t<Functor>(std::forward<Functor>(functor))](
                                            const QVariantList& arguments) mutable {
            const Result checked = checkBound<Args...>(guarded, arguments);
            if (checked.status != Status::Invoked)
                return checked;
            return invokeWith<Args...>(fn, arguments, std::index_sequence_for<Args...>{});
        };
    }

    // bind with the object as context, calling the member function on it.
    template <class C, typename R, typename... Params>
    void bindMember(Action action, C* object, R (C::*member)(Params...))
    {
        bind<std::decay_t<Params>...>(action, object, [object, member](std::decay_t<Params>... values) {
            return (object->*member)(values...);
        });
    }

    template <class C, typename R, typename... Params>
    void bindMember(Action action, C* object, R (C::*member)(Params...) const)
    {
        bind<std::decay_t<Params>...>(action, object, [object, member](std::decay_t<Params>... values) {
            return (object->*member)(values...);
        });
    }

    // Registers the guard of an action: a functor over Args returning bool (true: allow), a Status
    // or a Result.
    // Same conditions as bind, for the guard's slot; the first guard stays.
    template <typename... Args, typename Functor>
    void setGuard(Action action, QObject* context, Functor&& guard)
    {
        if (!canRegister(action, context, actionGuards))
            return;
        QPointer<QObject> guarded(context);
        actionGuards[index(action)] = [guarded, fn = std::decay_t<Functor>(std::forward<Functor>(guard))](
                                          const QVariantList& arguments) mutable {
            const Result checked = checkBound<Args...>(guarded, arguments);
            if (checked.status != Status::Invoked)
                return checked;
            return toResult(callWith<Args...>(fn, arguments, std::index_sequence_for<Args...>{}));
        };
    }

    // Replaces the veto of top-level requests; an empty function removes it.
    void setRequestFilter(RequestFilter filter);
    // Replaces the supplier of the context text written into each request line.
    void setContextProvider(ContextProvider provider);
    void setRequestContextProvider(ContextProvider provider) { setContextProvider(std::move(provider)); }
    // false at shutdown: from then on every request is answered Unavailable.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    // The number of handlers running now; 0 outside any handler. Both names read the one count.
    int executionDepth() const { return nestingDepth_; }
    int nestingDepth() const { return nestingDepth_; }

    // Count and exact meta-type of every argument, then the value rules: qint64 >= 0, finite
    // double, start mode < 2, end mode <= 4, repeat end mode <= 3 (enumerations compared unsigned).
    template <typename... Args>
    static Result checkArguments(const QVariantList& arguments)
    {
        if (arguments.size() != static_cast<qsizetype>(sizeof...(Args)))
            return Result{Status::InvalidArguments};
        return fitsAll<Args...>(arguments, std::index_sequence_for<Args...>{})
            ? Result{Status::Invoked}
            : Result{Status::InvalidArguments};
    }

    static QString actionName(Action action);
    static QString statusName(Status status);

signals:
    // After the request passed its checks, before the handler runs.
    void operationAboutToExecute(ControllerOperations::Action action, QVariantList arguments, QString source);
    // After the handler answered Invoked; topLevel: no other handler was running when it started.
    void operationExecuted(ControllerOperations::Action action, QVariantList arguments, QString source, bool topLevel);

private:
    using Slots = std::array<Callable, static_cast<size_t>(Action::Count)>;

    static size_t index(Action action) { return static_cast<size_t>(static_cast<unsigned>(action)); }
    static bool inRange(Action action)
    {
        return static_cast<unsigned>(action) < static_cast<unsigned>(Action::Count);
    }
    bool canRegister(Action action, QObject* context, const Slots& table) const;

    Result dispatch(Action action, const QVariantList& arguments);
    Result dispatchUnguarded(Action action, const QVariantList& arguments);
    Result check(Action action, const QVariantList& arguments);
    void logContinuousRest(QTimer* timer, const char* note) const;
    void scheduleContinuousLog(Action action, const QString& requestLine, const QString& resultLine);

    template <typename T>
    static bool valueFits(const QVariant& value)
    {
        if (value.metaType() != QMetaType::fromType<T>())
            return false;
        if constexpr (std::is_same_v<T, qint64>) {
            return value.value<qint64>() >= 0;
        } else if constexpr (std::is_same_v<T, double>) {
            return std::isfinite(value.value<double>());
        } else if constexpr (std::is_same_v<T, PlaylistStartMode>) {
            return static_cast<quint32>(value.value<PlaylistStartMode>()) < 2u;
        } else if constexpr (std::is_same_v<T, PlaylistEndMode>) {
            return static_cast<quint32>(value.value<PlaylistEndMode>()) <= 4u;
        } else if constexpr (std::is_same_v<T, PlaylistRepeatEndMode>) {
            return static_cast<quint32>(value.value<PlaylistRepeatEndMode>()) <= 3u;
        } else {
            return true;
        }
    }

    template <typename... Args, size_t... I>
    static bool fitsAll(const QVariantList& arguments, std::index_sequence<I...>)
    {
        return (valueFits<Args>(arguments.at(static_cast<qsizetype>(I))) && ...);
    }

    template <typename... Args>
    static Result checkBound(const QPointer<QObject>& context, const QVariantList& arguments)
    {
        if (context.isNull())
            return Result{Status::Unavailable};
        if (QThread::currentThread() != context->thread())
            return Result{Status::WrongThread};
        return checkArguments<Args...>(arguments);
    }

    template <typename... Args, typename Fn, size_t... I>
    static decltype(auto) callWith(Fn& fn, const QVariantList& arguments, std::index_sequence<I...>)
    {
        return fn(arguments.at(static_cast<qsizetype>(I)).template value<Args>()...);
    }

    template <typename... Args, typename Fn, size_t... I>
    static Result invokeWith(Fn& fn, const QVariantList& arguments, std::index_sequence<I...> indices)
    {
        using R = decltype(callWith<Args...>(fn, arguments, indices));
        if constexpr (std::is_void_v<R>) {
            callWith<Args...>(fn, arguments, indices);
            return Result{Status::Invoked};
        } else {
            return toResult(callWith<Args...>(fn, arguments, indices));
        }
    }

    template <typename R>
    static Result toResult(const R& value)
    {
        if constexpr (std::is_same_v<R, bool>)
            return Result{value ? Status::Invoked : Status::Rejected};
        else if constexpr (std::is_same_v<R, Status> || std::is_same_v<R, Result>)
            return Result(value);
        else
            static_assert(std::is_same_v<R, bool>, "a handler or guard returns void, bool, Status or Result");
    }

    ContextProvider contextProvider;
    Slots actionHandlers;
    Slots argumentChecks;
    Slots actionGuards;
    QHash<int, QTimer*> continuousLogTimers;
    RequestFilter requestFilter;
    int nestingDepth_ = 0; // handlers running now; read through nestingDepth()/executionDepth()
    bool enabled = true;
};

Q_DECLARE_METATYPE(ControllerOperations::Result)
