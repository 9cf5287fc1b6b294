/*
 * Builds one fixed document whose parts refer to each other by number and ID. The references have
 * to agree: the goto target, the row clip and the macro steps name clip IDs that are also in the
 * items list. A changed ID, row or playlist number must be changed in the places that name it too.
 */
#include "support/documenttestdata.h"

#include <QJsonObject>

namespace {

// The plain lower-case form, used as it is in the macro steps; the document itself carries the
// same UUID in braces and upper case.
const QString kDocumentId = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");

// Fills in the same values for whatever type is passed, so a step also carries fields its type may
// have no use for. Item 3 is the first clip of documentWithEveryField.
MacroStep fullStep(MacroStepType type, const QDateTime& scheduledAt)
{
    MacroStep step;
    step.enabled = false;
    step.type = type;
    step.itemId = 3;
    step.documentId = kDocumentId;
    step.label = QStringLiteral("Opening ✓");
    step.scheduledAt = scheduledAt;
    step.durationMs = 604800000;
    step.requireReady = true;
    step.crossfade = true;
    step.crossfadeDurationMs = 60000;
    step.settingsPatch = QJsonObject{{"nominalVolumeTenthsDb", -30}};
    step.operation = QStringLiteral("play");
    step.value = 0.75;
    return step;
}

} // namespace

namespace plovis::test {

PlaylistItem documentClip(quint64 id, int playlistNumber, int row)
{
    PlaylistItem item;
    item.id = id;
    item.playlistNumber = playlistNumber;
    item.row = row;
    item.filePath = QStringLiteral("/media/%1.mp4").arg(id);
    return item;
}

PlaylistDocument documentWithEveryField()
{
    PlaylistDocument document;
    document.documentId = QStringLiteral("{%1}").arg(kDocumentId.toUpper());
    document.activePlaylistNumber = 7;
    document.manualCrossfadeDurationMs = 2500;
    // Above the highest clip ID used below, 41, since the counter must exceed the IDs in use.
    document.nextItemId = 900;

    PlaylistInfo regular;
    regular.number = 7;
    regular.name = QStringLiteral("Main \"show\"");
    regular.manualCrossfadeEnabled = true;
    PlaylistInfo library;
    library.number = 2;
    library.name = QStringLiteral("Library");
    library.library = true;
    PlaylistInfo aux;
    aux.number = 3;
    aux.name = QStringLiteral("OUT 2");
    aux.auxOutput = 2;
    document.playlists = {regular, library, aux};

    PlaylistItem a = documentClip(3, 7, 1);
    a.filePath = QStringLiteral("C:/media/ä clip.mov");
    a.displayName = QStringLiteral("Opening");
    a.mediaType = PlaylistMediaType::Video;
    a.color = PlaylistItemColor::Green;
    a.separatorBelow = true;
    a.peerNamed = true;
    // A reference into a, so the settings have to be complete before a is copied into
    // document.items.
    PlaylistItemSettings& s = a.settings;
    s.inPointMs = 1500;
    // 2^53 - 1, the limit up to which a double, and so a JSON number read into one, holds every
    // whole number exactly.
    s.outPointMs = 9007199254740991;
    s.startMode = PlaylistStartMode::Play;
    s.endMode = PlaylistEndMode::Goto;
    s.fadeIn = {true, 100};
    s.fadeOut = {true, 60000};
    s.endCrossfade = {true, 2000};
    s.gotoTargetItemId = 12;
    s.repeatCount = 9999;
    s.repeatEndMode = PlaylistRepeatEndMode::Goto;
    s.nominalVolumeTenthsDb = -960;
    s.nominalAudioDelayFrames = 6;
    // Even channels get 120 minus their index and odd ones -600: channels 0, 1 and 2 become 120,
    // -600 and 118, so swapped neighbours differ.
    for (int channel = 0; channel < kPlaylistChannelCount; ++channel)
        s.channelTrimTenthsDb[channel] = channel % 2 ? -600 : 120 - channel;
    s.audioChannelMask = 65535;
    s.aspectMode = PlaylistAspectMode::Stretch;
    s.thumbnailPositionMs = 0;
    s.showStartMs = 2000;
    s.showEndMs = 9007199254740991;
    s.rowTiming = PlaylistRowTiming::Repeat;
    s.rowStartMs = 9007199254740991;
    s.rowLength = PlaylistRowLength::Out1;

    PlaylistItem b = documentClip(12, 7, 2);
    b.mediaType = PlaylistMediaType::Audio;
    b.color = PlaylistItemColor::Yellow;
    b.settings.repeatEndMode = PlaylistRepeatEndMode::Stop;
    b.settings.aspectMode = PlaylistAspectMode::Fill;
    PlaylistItem c = documentClip(40, 3, 1);
    c.mediaType = PlaylistMediaType::StillImage;
    c.rowItem = 3;
    c.displayName = QString();
    PlaylistItem d = documentClip(41, 2, 1);
    d.color = PlaylistItemColor::Blue;
    d.settings.repeatEndMode = PlaylistRepeatEndMode::Next;
    document.items = {a, b, d, c};  // grouped in the order of the playlists

    MacroDefinition macro;
    macro.name = QStringLiteral("Show");
    // An offset ahead of UTC, UTC itself and an offset behind it that is not a whole hour: -(3 *
    // 3600 + 30 * 60) is -12600 seconds, or -03:30.
    macro.steps = {
        fullStep(MacroStepType::Take, QDateTime(QDate(2026, 12, 21), QTime(18, 30, 0, 250),
                                                Qt::OffsetFromUTC, 9 * 3600)),
        fullStep(MacroStepType::Transport, QDateTime(QDate(2026, 12, 21), QTime(9, 30, 0, 1),
                                                     Qt::UTC)),
        fullStep(MacroStepType::Note, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::OffsetFromUTC,
                                                -(3 * 3600 + 30 * 60))),
    };
    MacroDefinition empty;
    empty.name = QString();
    document.macros = {macro, empty};
    return document;
}

} // namespace plovis::test
