#include "playlistview/playlistformatting.h"

#include <QtGlobal>

#include <algorithm>

namespace playlist_view {

namespace {

QString repeatEndModeText(PlaylistRepeatEndMode mode)
{
    switch (mode) {
    case PlaylistRepeatEndMode::Stop:
        return qtTrId("common.stop");
    case PlaylistRepeatEndMode::Pause:
        return qtTrId("common.pause");
    case PlaylistRepeatEndMode::Next:
        return qtTrId("common.next");
    case PlaylistRepeatEndMode::Goto:
        return qtTrId("common.goto");
    }
    return QString();
}

} // namespace

QString formatTimecode(qint64 ms)
{
    const qint64 t = ms > 0 ? ms : 0;
    const qint64 hundredths = t / 10;
    const qint64 seconds = hundredths / 100;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    // Written digit by digit: a list rebuild formats several timecodes for each of its clips.
    QString text = hours < 100 ? QString() : QString::number(hours);
    text.reserve(text.size() + 11);
    const auto append2 = [&text](qint64 value) {
        text.append(QChar(u'0' + char16_t(value / 10)));
        text.append(QChar(u'0' + char16_t(value % 10)));
    };
    if (hours < 100)
        append2(hours);
    text.append(QLatin1Char(':'));
    append2(minutes - 60 * hours);
    text.append(QLatin1Char(':'));
    append2(seconds - 60 * minutes);
    text.append(QLatin1Char('.'));
    append2(hundredths - 100 * seconds);
    return text;
}

QString startModeName(int mode)
{
    switch (mode) {
    case 0:
        return qtTrId("common.pause");
    case 1:
        return qtTrId("common.play");
    default:
        return QString();
    }
}

QString startModeSummary(const PlaylistItemSettings& settings)
{
    QString text = startModeName(static_cast<int>(settings.startMode));
    if (settings.fadeIn.enabled)
        text += qtTrId("playlist.item.fade_in");
    return text;
}

QString volumeText(const PlaylistItemSettings& settings)
{
    if (settings.nominalVolumeTenthsDb == -960)
        return QString(QChar(0x2212)) + QChar(0x221E);
    // QString::number ignores the locale, so the decimal point is always ".".
    return QString::number(settings.nominalVolumeTenthsDb / 10.0, 'f', 1) + QStringLiteral(" dB");
}

QString itemPointsText(const PlaylistItemSettings& settings)
{
    return qtTrId("playlist.item.points")
        .arg(formatTimecode(settings.inPointMs), formatTimecode(settings.outPointMs.value_or(0)));
}

QString itemModesText(const PlaylistItemSettings& settings, int repeatPass)
{
    return qtTrId("playlist.item.modes")
        .arg(startModeSummary(settings), endModeSummary(settings, repeatPass), volumeText(settings));
}

QString endModeName(int mode)
{
    switch (mode) {
    case 0:
        return qtTrId("common.stop");
    case 1:
        return qtTrId("common.pause");
    case 2:
        return qtTrId("common.repeat");
    case 3:
        return qtTrId("common.next");
    case 4:
        return qtTrId("common.goto");
    default:
        return QString();
    }
}

QString endModeSummary(const PlaylistItemSettings& settings, int repeatPass)
{
    const PlaylistEndMode mode = settings.endMode;
    QString text = endModeName(static_cast<int>(mode));
    if (mode == PlaylistEndMode::Repeat) {
        const QString pass = QString::number(std::max(repeatPass, 0));
        if (settings.repeatCount != 0) {
            text += qtTrId("playlist.item.repeat_finite")
                        .arg(pass, QString::number(settings.repeatCount), repeatEndModeText(settings.repeatEndMode));
        } else {
            // A single-argument arg would warn on an ID without markers; the template has one marker.
            text += qtTrId("playlist.item.repeat_infinite").replace(QLatin1String("%1"), pass);
        }
    }
    if (settings.fadeOut.enabled)
        text += qtTrId("playlist.item.fade_out");
    const bool continues = mode == PlaylistEndMode::Repeat || mode == PlaylistEndMode::Next
        || mode == PlaylistEndMode::Goto;
    if (continues && settings.endCrossfade.enabled)
        text += qtTrId("playlist.item.end_crossfade");
    return text;
}

QString analysisStageText(int stage)
{
    return stage == 1 ? qtTrId("playlist.analysis.analyzing") : qtTrId("playlist.analysis.waiting");
}

QString analysisStateText(const ItemAnalysisState& state)
{
    return analysisStageText(state.stage);
}

QString mediaTypeDisplayText(int type)
{
    switch (type) {
    case 1:
        return qtTrId("media.video");
    case 2:
        return qtTrId("media.audio");
    case 3:
        return qtTrId("media.image");
    default:
        return qtTrId("media.unknown");
    }
}

QString itemColorDisplayText(int color)
{
    switch (color) {
    case 1:
        return qtTrId("playlist.context.color.red");
    case 2:
        return qtTrId("playlist.context.color.yellow");
    case 3:
        return qtTrId("playlist.context.color.blue");
    case 4:
        return qtTrId("playlist.context.color.green");
    default:
        return qtTrId("playlist.context.color.default");
    }
}

QColor itemColorTint(int color)
{
    switch (color) {
    case 1:
        return QColor(255, 120, 120, 71);
    case 2:
        return QColor(255, 235, 120, 77);
    case 3:
        return QColor(120, 180, 255, 71);
    case 4:
        return QColor(140, 230, 160, 71);
    default:
        return QColor();
    }
}

QString mapNoteText(int code)
{
    switch (code) {
    case MapNoteStartPause:
        return qtTrId("playlist.map.note.start_pause");
    case MapNoteDestinationPause:
        return qtTrId("playlist.map.note.destination_pause");
    case MapNoteLiveOrUnknown:
        return qtTrId("playlist.map.note.live_or_unknown");
    case MapNoteInfiniteRepeat:
        return qtTrId("playlist.map.note.infinite_repeat");
    case MapNoteLoop:
        return qtTrId("playlist.map.note.loop");
    case MapNoteDestinationUnavailable:
        return qtTrId("playlist.map.note.destination_unavailable");
    default:
        return QString();
    }
}

ItemStatusDisplay itemStatusDisplay(int status)
{
    switch (status) {
    case 1:
        return {qtTrId("playlist.status.cue_pending"), QColor(QStringLiteral("#65a7d8"))};
    case 2:
        return {qtTrId("playlist.status.cue_ready"), QColor(QStringLiteral("#f0b55b"))};
    case 3:
        return {qtTrId("playlist.status.cue_failed"), QColor(QStringLiteral("#ef7d6d"))};
    case 4:
        return {qtTrId("playlist.status.on_air"), QColor(QStringLiteral("#ff6b6b"))};
    default:
        return {};
    }
}

QColor outputAccentColor(int index)
{
    switch (index) {
    case 1:
        return QColor(QStringLiteral("#E8A93A"));
    case 2:
        return QColor(QStringLiteral("#9B7BFF"));
    default:
        return QColor(QStringLiteral("#2BD1BE"));
    }
}

QString itemActionDisplayText(PlaylistItemAction action)
{
    switch (action) {
    case PlaylistItemAction::OnAir:
        return qtTrId("playlist.on_air");
    case PlaylistItemAction::Edit:
        return qtTrId("info.source.edit");
    case PlaylistItemAction::Dsk:
        return QStringLiteral("DSK");
    case PlaylistItemAction::Copy:
        return qtTrId("playlist.conversion.copy_item_action");
    case PlaylistItemAction::CopyState:
        return qtTrId("playlist.context.copy_state");
    case PlaylistItemAction::PasteState:
        return qtTrId("playlist.context.paste_state");
    }
    return QString();
}

} // namespace playlist_view
