<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="clip_remove.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="clip_remove.detail">
        <source>The media file itself is not deleted.</source>
        <translation>The media file itself is not deleted.</translation>
    </message>
    <message id="clip_remove.question">
        <source>Remove "%1" from the playlist?</source>
        <translation>Remove "%1" from the playlist?</translation>
    </message>
    <message id="clip_remove.question_filler">
        <source>Remove "%1" from Filler Content?</source>
        <translation>Remove "%1" from Filler Content?</translation>
    </message>
    <message id="clip_remove.remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="clip_remove.title">
        <source>Remove clip</source>
        <translation>Remove clip</translation>
    </message>
    <message id="edit.end_crossfade">
        <source>Crossfade</source>
        <translation>Crossfade</translation>
    </message>
    <message id="edit.fade_in">
        <source>Fade In</source>
        <translation>Fade In</translation>
    </message>
    <message id="edit.fade_out">
        <source>Fade Out</source>
        <translation>Fade Out</translation>
    </message>
    <message id="media.audio">
        <source>AUDIO</source>
        <translation>AUDIO</translation>
    </message>
    <message id="media.generating">
        <source>Generating…</source>
        <translation>Generating…</translation>
    </message>
    <message id="media.image">
        <source>IMAGE</source>
        <translation>IMAGE</translation>
    </message>
    <message id="media.unknown">
        <source>MEDIA</source>
        <translation>MEDIA</translation>
    </message>
    <message id="media.video">
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message id="multi_output.cell.empty">
        <source>— Empty —</source>
        <translation>— Empty —</translation>
    </message>
    <message id="playlist.analysis.analyzing">
        <source>Analyzing media…</source>
        <translation>Analyzing media…</translation>
    </message>
    <message id="playlist.analysis.waiting">
        <source>Waiting to analyze…</source>
        <translation>Waiting to analyze…</translation>
    </message>
    <message id="playlist.badge.same_standby">
        <source>STANDBY = ON AIR</source>
        <translation>STANDBY = ON AIR</translation>
    </message>
    <message id="playlist.context.color">
        <source>Clip Color</source>
        <translation>Clip Color</translation>
    </message>
    <message id="playlist.context.color.blue">
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message id="playlist.context.color.default">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="playlist.context.color.green">
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message id="playlist.context.color.red">
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message id="playlist.context.color.yellow">
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message id="playlist.context.copy_state">
        <source>Copy State</source>
        <translation>Copy State</translation>
    </message>
    <message id="playlist.context.duplicate">
        <source>Duplicate Clip</source>
        <translation>Duplicate Clip</translation>
    </message>
    <message id="playlist.context.map">
        <source>Map</source>
        <translation>Map</translation>
    </message>
    <message id="playlist.context.paste_state">
        <source>Paste State</source>
        <translation>Paste State</translation>
    </message>
    <message id="playlist.context.remove">
        <source>Remove from Playlist</source>
        <translation>Remove from Playlist</translation>
    </message>
    <message id="playlist.context.rename">
        <source>Rename Clip</source>
        <translation>Rename Clip</translation>
    </message>
    <message id="playlist.context.separator_below">
        <source>Separator Below</source>
        <translation>Separator Below</translation>
    </message>
    <message id="playlist.conversion.copy_item_action">
        <source>COPY</source>
        <translation>COPY</translation>
    </message>
    <message id="playlist.item.audio_label">
        <source>AUDIO</source>
        <translation>AUDIO</translation>
    </message>
    <message id="playlist.item.duration_label">
        <source>DUR</source>
        <translation>DUR</translation>
    </message>
    <message id="playlist.item.end_crossfade">
        <source> + CF</source>
        <translation> + CF</translation>
    </message>
    <message id="playlist.item.end_label">
        <source>END</source>
        <translation>END</translation>
    </message>
    <message id="playlist.item.fade_in">
        <source> + FI</source>
        <translation> + FI</translation>
    </message>
    <message id="playlist.item.fade_out">
        <source> + FO</source>
        <translation> + FO</translation>
    </message>
    <message id="playlist.item.in_label">
        <source>IN</source>
        <translation>IN</translation>
    </message>
    <message id="playlist.item.modes">
        <source>Start %1  End %2  Nominal Volume %3</source>
        <translation>Start %1  End %2  Nominal Volume %3</translation>
    </message>
    <message id="playlist.item.out_label">
        <source>OUT</source>
        <translation>OUT</translation>
    </message>
    <message id="playlist.item.points">
        <source>In %1  Out %2</source>
        <translation>In %1  Out %2</translation>
    </message>
    <message id="playlist.item.repeat_finite">
        <source>(%1/%2)-%3</source>
        <translation>(%1/%2)-%3</translation>
    </message>
    <message id="playlist.item.repeat_infinite">
        <source>(%1/∞)</source>
        <translation>(%1/∞)</translation>
    </message>
    <message id="playlist.item.resolution_label">
        <source>RES</source>
        <translation>RES</translation>
    </message>
    <message id="playlist.item.start_label">
        <source>START</source>
        <translation>START</translation>
    </message>
    <message id="playlist.item.type_label">
        <source>TYPE</source>
        <translation>TYPE</translation>
    </message>
    <message id="playlist.item.volume_label">
        <source>VOL</source>
        <translation>VOL</translation>
    </message>
    <message id="playlist.map.duration">
        <source>DUR</source>
        <translation>DUR</translation>
    </message>
    <message id="playlist.map.end_mode">
        <source>End Mode</source>
        <translation>End Mode</translation>
    </message>
    <message id="playlist.map.endpoint">
        <source>Arrival: Playlist %1 / Clip %2 — %3</source>
        <translation>Arrival: Playlist %1 / Clip %2 — %3</translation>
    </message>
    <message id="playlist.map.endpoint.tooltip">
        <source>This is the predicted arrival point.</source>
        <translation>This is the predicted arrival point.</translation>
    </message>
    <message id="playlist.map.item_name">
        <source>Clip name</source>
        <translation>Clip name</translation>
    </message>
    <message id="playlist.map.item_number">
        <source>Clip No.</source>
        <translation>Clip No.</translation>
    </message>
    <message id="playlist.map.note.destination_pause">
        <source>The next clip's Start Mode is PAUSE. Mapping stops before that clip.</source>
        <translation>The next clip's Start Mode is PAUSE. Mapping stops before that clip.</translation>
    </message>
    <message id="playlist.map.note.destination_unavailable">
        <source>The NEXT or GOTO destination is unavailable. Mapping stops here.</source>
        <translation>The NEXT or GOTO destination is unavailable. Mapping stops here.</translation>
    </message>
    <message id="playlist.map.note.infinite_repeat">
        <source>An infinite repeat was found. Total is unlimited.</source>
        <translation>An infinite repeat was found. Total is unlimited.</translation>
    </message>
    <message id="playlist.map.note.live_or_unknown">
        <source>A clip with unknown duration was found. Total is unlimited.</source>
        <translation>A clip with unknown duration was found. Total is unlimited.</translation>
    </message>
    <message id="playlist.map.note.loop">
        <source>A playback loop was found. Total is unlimited.</source>
        <translation>A playback loop was found. Total is unlimited.</translation>
    </message>
    <message id="playlist.map.note.start_pause">
        <source>The starting clip's Start Mode is PAUSE. Mapping stops at this clip.</source>
        <translation>The starting clip's Start Mode is PAUSE. Mapping stops at this clip.</translation>
    </message>
    <message id="playlist.map.playlist_number">
        <source>Playlist No.</source>
        <translation>Playlist No.</translation>
    </message>
    <message id="playlist.map.sequence">
        <source>Play Sequence No.</source>
        <translation>Play Sequence No.</translation>
    </message>
    <message id="playlist.map.start_mode">
        <source>Start Mode</source>
        <translation>Start Mode</translation>
    </message>
    <message id="playlist.map.table.accessible">
        <source>Playlist playback map</source>
        <translation>Playlist playback map</translation>
    </message>
    <message id="playlist.map.title">
        <source>Map</source>
        <translation>Map</translation>
    </message>
    <message id="playlist.map.total">
        <source>Total: %1</source>
        <translation>Total: %1</translation>
    </message>
    <message id="playlist.on_air">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="playlist.rename.label">
        <source>Display name:</source>
        <translation>Display name:</translation>
    </message>
    <message id="playlist.rename.title">
        <source>Rename Clip</source>
        <translation>Rename Clip</translation>
    </message>
    <message id="playlist.status.cue_failed">
        <source>Standby failed</source>
        <translation>Standby failed</translation>
    </message>
    <message id="playlist.status.cue_pending">
        <source>Standing by…</source>
        <translation>Standing by…</translation>
    </message>
    <message id="playlist.status.cue_ready">
        <source>Standby ready</source>
        <translation>Standby ready</translation>
    </message>
    <message id="playlist.status.on_air">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
</context>
</TS>
