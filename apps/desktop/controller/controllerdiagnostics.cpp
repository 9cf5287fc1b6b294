#include "controller/controllerdiagnostics.h"

#include "app/applog.h"
#include "app/settingsstore.h"
#include "playlist/playlistmodel.h"
#include "playout/programplayoutcontroller.h"
#include "settings/transfer/settingstransfer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QSettings>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// Items joined by single spaces as the debug stream writes them, without its trailing space.
template <typename Compose>
QString composed(Compose compose)
{
    QString text;
    {
        QDebug stream(&text);
        compose(stream);
    }
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void writeRecord(const QString& text)
{
    qInfo().noquote() << text;
}

} // namespace

QString itemRecordText(const PlaylistItem& item)
{
    const PlaylistItemSettings& s = item.settings;
    return composed([&](QDebug& d) {
        d << "ITEM" << item.id << item.filePath << item.displayName << "playlist=" << item.playlistNumber
          << "inMs=" << s.inPointMs << "outMs=" << (s.outPointMs ? *s.outPointMs : qint64(-1))
          << "startMode=" << int(s.startMode) << "endMode=" << int(s.endMode) << "repeat=" << s.repeatCount
          << "repeatEnd=" << int(s.repeatEndMode) << "goto=" << s.gotoTargetItemId
          << "volumeTenthsDb=" << s.nominalVolumeTenthsDb << "fadeIn=" << s.fadeIn.enabled << s.fadeIn.durationMs
          << "fadeOut=" << s.fadeOut.enabled << s.fadeOut.durationMs << "crossfade=" << s.endCrossfade.enabled
          << s.endCrossfade.durationMs;
    });
}

ControllerDiagnostics::ControllerDiagnostics(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

ControllerDiagnostics::~ControllerDiagnostics() = default;

void ControllerDiagnostics::connectModel()
{
    PlaylistModel* model = services.model;
    if (!model)
        return;
    // Each full record comes before its one-line event; a removal first drops a pending record.
    connect(model, &PlaylistModel::itemAdded, this, &ControllerDiagnostics::logItemRecord);
    connect(model, &PlaylistModel::itemReplaced, this, &ControllerDiagnostics::logItemRecord);
    connect(model, &PlaylistModel::itemSettingsChanged, this,
            [this](quint64 itemId, const PlaylistItemSettings&) { scheduleItemRecord(itemId); });
    connect(model, &PlaylistModel::itemRemoved, this, [this](quint64 itemId, int) { dropItemRecordTimer(itemId); });
    connect(model, &PlaylistModel::modelReset, this, &ControllerDiagnostics::logAllItemRecords);
    connect(model, &PlaylistModel::onAirStateChanged, this,
            [this](quint64 previous, quint64 current) { logStateRecord("ON_AIR", previous, current); });
    connect(model, &PlaylistModel::cueStateChanged, this,
            [this](quint64 previous, quint64 current) { logStateRecord("CUE", previous, current); });
    connect(model, &PlaylistModel::editStateChanged, this,
            [this](quint64 previous, quint64 current) { logStateRecord("EDIT", previous, current); });
    connect(model, &PlaylistModel::dskStateChanged, this,
            [this](quint64 previous, quint64 current) { logStateRecord("DSK", previous, current); });
    connect(model, &PlaylistModel::itemAdded, this, &ControllerDiagnostics::logItemAdded);
    connect(model, &PlaylistModel::itemRemoved, this, &ControllerDiagnostics::logItemRemoved);
    connect(model, &PlaylistModel::itemReplaced, this, &ControllerDiagnostics::logItemReplaced);
}

void ControllerDiagnostics::connectMenus(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    if (auto* debugMode = menuBar->findChild<QAction*>(QStringLiteral("debugModeAction")))
        connect(debugMode, &QAction::toggled, this, &ControllerDiagnostics::logDebugSnapshot);
    // Entries made after this (a rebuilt Test Pattern menu) are not logged.
    for (QAction* action : menuBar->findChildren<QAction*>()) {
        connect(action, &QAction::triggered, this,
                [this, entry = QPointer<QAction>(action)](bool checked) {
                    if (entry)
                        logMenuRecord(entry, checked);
                });
    }
}

void ControllerDiagnostics::logItemRecord(quint64 itemId) const
{
    if (!services.model)
        return;
    if (const std::optional<PlaylistItem> item = services.model->item(itemId))
        writeRecord(itemRecordText(*item));
}

void ControllerDiagnostics::scheduleItemRecord(quint64 itemId)
{
    QTimer*& timer = itemLogTimers[itemId];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // Never early: the record comes a full quiet period after the last change.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, itemId] { logItemRecord(itemId); });
    }
    timer->start(kItemRecordQuietMs);
}

void ControllerDiagnostics::dropItemRecordTimer(quint64 itemId)
{
    if (QTimer* timer = itemLogTimers.take(itemId))
        delete timer;
}

bool ControllerDiagnostics::hasPendingItemRecord(quint64 itemId) const
{
    const QTimer* timer = itemLogTimers.value(itemId);
    return timer && timer->isActive();
}

void ControllerDiagnostics::logAllItemRecords() const
{
    if (!services.model)
        return;
    const PlaylistDocument document = services.model->toDocument();
    for (const PlaylistItem& item : document.items)
        writeRecord(itemRecordText(item));
}

void ControllerDiagnostics::logItemAdded(quint64 itemId) const
{
    const std::optional<PlaylistItem> item = services.model ? services.model->item(itemId) : std::nullopt;
    if (item)
        writeRecord(composed([&](QDebug& d) {
            d << "ITEM added" << itemId << item->filePath << "playlist=" << item->playlistNumber;
        }));
}

void ControllerDiagnostics::logItemRemoved(quint64 itemId, int previousRow) const
{
    writeRecord(composed([&](QDebug& d) { d << "ITEM removed" << itemId << "row=" << previousRow; }));
}

void ControllerDiagnostics::logItemReplaced(quint64 itemId) const
{
    writeRecord(composed([&](QDebug& d) { d << "ITEM replaced" << itemId; }));
}

void ControllerDiagnostics::logStateRecord(const char* tag, quint64 previousItemId, quint64 currentItemId) const
{
    const int cueState = services.model ? int(services.model->cueState()) : 0;
    writeRecord(composed([&](QDebug& d) {
        d << "STATE" << tag << "previous=" << previousItemId << "current=" << currentItemId << "cueState=" << cueState;
    }));
}

void ControllerDiagnostics::logMenuRecord(const QAction* action, bool checked) const
{
    writeRecord(composed([&](QDebug& d) {
        d << "MENU" << action->objectName() << action->text().section(QLatin1Char('\t'), 0, 0) << "checked=" << checked;
    }));
}

void ControllerDiagnostics::logDebugSnapshot(bool checked) const
{
    if (!checked || !services.model)
        return;
    const PlaylistModel* model = services.model;
    writeRecord(QStringLiteral("DEBUG snapshot onAir=%1 cue=%2 edit=%3 dsk=%4")
                    .arg(model->onAirItemId())
                    .arg(model->cueItemId())
                    .arg(model->editItemId())
                    .arg(model->dskItemId()));
    logAllItemRecords();
    ProgramPlayoutController* playout = services.playout ? services.playout() : nullptr;
    const QString device = playout ? playout->programAudioDevice() : QString();
    const QString status = playout ? playout->programAudioOutputStatusText() : QString();
    writeRecord(composed([&](QDebug& d) { d << "OUTPUT device=" << device << "status=" << status; }));
}

void ControllerDiagnostics::logSettingsIfChanged(QJsonObject& remembered) const
{
    const std::unique_ptr<QSettings> store = openSettingsFile();
    if (!store)
        return;
    const QJsonObject snapshot = settingsSnapshot(*store);
    if (snapshot == remembered)
        return;
    remembered = snapshot;
    QJsonObject shown = snapshot;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (isSecretSettingsKey(it.key()))
            it.value() = QStringLiteral("<redacted>");
    }
    writeRecord(QStringLiteral("SETTINGS ") + QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)));
}

void ControllerDiagnostics::connectSettingsChecks(QTimer* diagnosticsTimer)
{
    if (diagnosticsTimer)
        connect(diagnosticsTimer, &QTimer::timeout, this, [this] { logSettingsIfChanged(tickSettings); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { logSettingsAtQuit(); });
}
