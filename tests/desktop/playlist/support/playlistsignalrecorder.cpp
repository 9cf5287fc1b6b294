/*
 * Turns the signals of a PlaylistModel into lines of text, kept in the order they arrive. The
 * constructor connects one lambda per signal through watch(), which also notes the signal's method
 * index; the lambdas format their arguments with the helpers at the top and pass them to record().
 * coversEverySignal() compares the noted indexes with the model's meta-object, so a signal without
 * a watch() call is detected. Clip settings are printed as differences from the defaults.
 */
#include "support/playlistsignalrecorder.h"

#include <QMetaMethod>

namespace plovis::test {

namespace {

// A qint64 argument would be ambiguous between this overload and the int one, so millisecond
// values go through QString::number() instead.
QString number(quint64 value) { return QString::number(value); }
QString number(int value) { return QString::number(value); }
QString boolean(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// An unset value prints as "none", which keeps it apart from a set value of 0.
QString optionalMs(const PlaylistOptionalMs& value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

// The duration is printed for a disabled fade too, so "off/500" and "off/0" remain
// distinguishable.
QString fade(const PlaylistFadeSettings& value)
{
    return QStringLiteral("%1/%2").arg(value.enabled ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(value.durationMs);
}

} // namespace

// The order of the add() calls fixes the order of the output, so equal settings give equal text.
// With only repeatCount 3 and a trim of -15 on the second channel the result is
// "{repeatCount=3,trim2=-15}". A new settings field needs its own add() call, or changes to it
// stay invisible.
QString describeItemSettings(const PlaylistItemSettings& s)
{
    const PlaylistItemSettings d;
    QStringList parts;
    // The name is copied into the new string before the call returns, so a pointer into a
    // temporary is enough.
    const auto add = [&parts](bool differs, const char* name, const QString& value) {
        if (differs)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    };
    add(s.inPointMs != d.inPointMs, "inPointMs", QString::number(s.inPointMs));
    add(s.outPointMs != d.outPointMs, "outPointMs", optionalMs(s.outPointMs));
    add(s.startMode != d.startMode, "startMode", startModeName(s.startMode));
    add(s.endMode != d.endMode, "endMode", endModeName(s.endMode));
    add(s.fadeIn != d.fadeIn, "fadeIn", fade(s.fadeIn));
    add(s.fadeOut != d.fadeOut, "fadeOut", fade(s.fadeOut));
    add(s.endCrossfade != d.endCrossfade, "endCrossfade", fade(s.endCrossfade));
    add(s.gotoTargetItemId != d.gotoTargetItemId, "gotoTargetItemId", number(s.gotoTargetItemId));
    add(s.repeatCount != d.repeatCount, "repeatCount", number(s.repeatCount));
    add(s.repeatEndMode != d.repeatEndMode, "repeatEndMode",
        QString::number(static_cast<qint32>(s.repeatEndMode)));
    add(s.nominalVolumeTenthsDb != d.nominalVolumeTenthsDb, "nominalVolumeTenthsDb",
        number(s.nominalVolumeTenthsDb));
    add(s.nominalAudioDelayFrames != d.nominalAudioDelayFrames, "nominalAudioDelayFrames",
        number(s.nominalAudioDelayFrames));
    for (int channel = 0; channel < kPlaylistChannelCount; ++channel) {
        // Channels are numbered from 1 in the text and from 0 in the array. The byte array behind
        // constData() lives until the end of the full expression, which covers the add() call.
        add(s.channelTrimTenthsDb[channel] != 0,
            QStringLiteral("trim%1").arg(channel + 1).toLatin1().constData(),
            number(s.channelTrimTenthsDb[channel]));
    }
    add(s.audioChannelMask != d.audioChannelMask, "audioChannelMask", number(s.audioChannelMask));
    add(s.aspectMode != d.aspectMode, "aspectMode",
        QString::number(static_cast<qint32>(s.aspectMode)));
    add(s.thumbnailPositionMs != d.thumbnailPositionMs, "thumbnailPositionMs",
        optionalMs(s.thumbnailPositionMs));
    add(s.showStartMs != d.showStartMs, "showStartMs", optionalMs(s.showStartMs));
    add(s.showEndMs != d.showEndMs, "showEndMs", optionalMs(s.showEndMs));
    add(s.rowTiming != d.rowTiming, "rowTiming", QString::number(static_cast<qint32>(s.rowTiming)));
    add(s.rowStartMs != d.rowStartMs, "rowStartMs", QString::number(s.rowStartMs));
    add(s.rowLength != d.rowLength, "rowLength", QString::number(static_cast<qint32>(s.rowLength)));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

template <typename Signal, typename Slot>
void PlaylistSignalRecorder::watch(Signal signal, Slot slot)
{
    // With the recorder as context object, the connection ends when either side is destroyed. On
    // one thread the slot runs inside the emit, so the line exists before the model's operation
    // returns.
    connect(model, signal, this, slot);
    watchedSignals.insert(QMetaMethod::fromSignal(signal).methodIndex());
}

// Only signals emitted after construction are recorded, so tests finish their set-up first and
// then create the recorder.
PlaylistSignalRecorder::PlaylistSignalRecorder(PlaylistModel* model)
    : QObject(nullptr)
    , model(model)
{
    using M = PlaylistModel;
    watch(&M::mediaAvailabilityCheckRequested, [this] { record("mediaAvailabilityCheckRequested"); });
    watch(&M::itemAdded, [this](quint64 id) { record("itemAdded", {number(id)}); });
    watch(&M::itemRemoved, [this](quint64 id, int previousRow) {
        record("itemRemoved", {number(id), number(previousRow)});
    });
    watch(&M::itemMoved, [this](quint64 id, int previousRow, int currentRow) {
        record("itemMoved", {number(id), number(previousRow), number(currentRow)});
    });
    watch(&M::itemMovedToPlaylist, [this](quint64 id, int previousPlaylist, int previousRow,
                                          int currentPlaylist, int currentRow) {
        record("itemMovedToPlaylist", {number(id), number(previousPlaylist), number(previousRow),
                                       number(currentPlaylist), number(currentRow)});
    });
    watch(&M::itemCopiedToPlaylist,
          [this](quint64 source, quint64 copied, int playlist, int currentRow) {
              record("itemCopiedToPlaylist",
                     {number(source), number(copied), number(playlist), number(currentRow)});
          });
    watch(&M::itemChanged, [this](quint64 id) { record("itemChanged", {number(id)}); });
    watch(&M::itemMediaAvailabilityChanged, [this](quint64 id, bool offline) {
        record("itemMediaAvailabilityChanged", {number(id), boolean(offline)});
    });
    watch(&M::itemSettingsChanged, [this](quint64 id, const PlaylistItemSettings& settings) {
        record("itemSettingsChanged", {number(id), describeItemSettings(settings)});
    });
    watch(&M::itemSettingsLockChanged, [this](quint64 id, bool locked) {
        record("itemSettingsLockChanged", {number(id), boolean(locked)});
    });
    watch(&M::itemConversionStateChanged,
          [this](quint64 id) { record("itemConversionStateChanged", {number(id)}); });
    watch(&M::itemReplaced, [this](quint64 id) { record("itemReplaced", {number(id)}); });
    watch(&M::countChanged, [this](int count) { record("countChanged", {number(count)}); });
    // Four signals share this shape of previous and current clip ID. The returned lambda keeps
    // only the name pointer, so callers must pass a string literal or something that lives as
    // long. An ID of 0 stands for no clip.
    const auto referenceChange = [this](const char* name) {
        return [this, name](quint64 previous, quint64 current) {
            record(name, {number(previous), number(current)});
        };
    };
    watch(&M::onAirStateChanged, referenceChange("onAirStateChanged"));
    watch(&M::cueStateChanged, referenceChange("cueStateChanged"));
    watch(&M::dskStateChanged, referenceChange("dskStateChanged"));
    watch(&M::editStateChanged, referenceChange("editStateChanged"));
    watch(&M::playlistAdded, [this](int playlist) { record("playlistAdded", {number(playlist)}); });
    watch(&M::playlistOrderChanged, [this] { record("playlistOrderChanged"); });
    watch(&M::playlistRemoved, [this](int playlist) { record("playlistRemoved", {number(playlist)}); });
    watch(&M::playlistNameChanged, [this](int playlist, const QString& name) {
        // The quotes make an empty name visible and set off a name that contains a comma.
        record("playlistNameChanged", {number(playlist), QLatin1Char('"') + name + QLatin1Char('"')});
    });
    watch(&M::activePlaylistChanged, [this](int previous, int current) {
        record("activePlaylistChanged", {number(previous), number(current)});
    });
    watch(&M::modelReset, [this] { record("modelReset"); });
    watch(&M::macrosChanged, [this] { record("macrosChanged"); });
    watch(&M::bulkUndoAvailableChanged,
          [this](bool available) { record("bulkUndoAvailableChanged", {boolean(available)}); });
}

QStringList PlaylistSignalRecorder::takeLines()
{
    QStringList lines;
    // The swap leaves the member empty and hands over the old lines without copying them.
    lines.swap(recorded);
    return lines;
}

bool PlaylistSignalRecorder::coversEverySignal() const
{
    const QMetaObject& meta = PlaylistModel::staticMetaObject;
    // Starting at methodOffset() leaves out signals inherited from QObject, such as destroyed().
    // Both i and the stored indexes are absolute, so they compare directly.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal && !watchedSignals.contains(i))
            return false;
    }
    return true;
}

void PlaylistSignalRecorder::record(const char* name, const QStringList& arguments)
{
    // Both placeholders are filled in one arg() call, so a playlist name containing "%1" is not
    // expanded. Without arguments the line ends in "()", as in "modelReset()".
    recorded << QStringLiteral("%1(%2)").arg(QLatin1String(name), arguments.join(QLatin1Char(',')));
}

} // namespace plovis::test
