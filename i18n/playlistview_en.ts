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
    <message id="common.apply">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="menu.playlist">
        <source>Playlist</source>
        <translation>Playlist</translation>
    </message>
    <message id="playlist.actions.accessible">
        <source>Playlist actions</source>
        <translation>Playlist actions</translation>
    </message>
    <message id="playlist.add.accessible">
        <source>Add files to playlist</source>
        <translation>Add files to playlist</translation>
    </message>
    <message id="playlist.add.tooltip">
        <source>Add video, audio, or image files to the playlist</source>
        <translation>Add video, audio, or image files to the playlist</translation>
    </message>
    <message id="playlist.add_files">
        <source>ADD FILES</source>
        <translation>ADD FILES</translation>
    </message>
    <message id="playlist.add_tab.tooltip">
        <source>Add a new playlist</source>
        <translation>Add a new playlist</translation>
    </message>
    <message id="playlist.auto_next">
        <source>NEXT STANDBY</source>
        <translation>NEXT STANDBY</translation>
    </message>
    <message id="playlist.auto_next.tooltip">
        <source>After ON AIR starts, select the next clip and prepare it as the standby (same as Settings &gt; Playlist).</source>
        <translation>After ON AIR starts, select the next clip and prepare it as the standby (same as Settings &gt; Playlist).</translation>
    </message>
    <message id="playlist.bulk.accessible">
        <source>Playlist bulk operation</source>
        <translation>Playlist bulk operation</translation>
    </message>
    <message id="playlist.bulk.apply.accessible">
        <source>Apply playlist bulk operation</source>
        <translation>Apply playlist bulk operation</translation>
    </message>
    <message id="playlist.bulk.apply.tooltip">
        <source>Apply the selected operation to the current playlist</source>
        <translation>Apply the selected operation to the current playlist</translation>
    </message>
    <message id="playlist.bulk.clear">
        <source>Clear Playlist</source>
        <translation>Clear Playlist</translation>
    </message>
    <message id="playlist.bulk.delete">
        <source>Delete Playlist</source>
        <translation>Delete Playlist</translation>
    </message>
    <message id="playlist.bulk.play_once">
        <source>Play List Once</source>
        <translation>Play List Once</translation>
    </message>
    <message id="playlist.bulk.repeat_all">
        <source>Repeat All</source>
        <translation>Repeat All</translation>
    </message>
    <message id="playlist.bulk.shuffle">
        <source>Shuffle</source>
        <translation>Shuffle</translation>
    </message>
    <message id="playlist.bulk.start_play_all">
        <source>Set All START to PLAY</source>
        <translation>Set All START to PLAY</translation>
    </message>
    <message id="playlist.bulk.title">
        <source>Playlist Bulk Operations</source>
        <translation>Playlist Bulk Operations</translation>
    </message>
    <message id="playlist.bulk.tooltip">
        <source>Select an operation for every clip in the current playlist</source>
        <translation>Select an operation for every clip in the current playlist</translation>
    </message>
    <message id="playlist.bulk.undo">
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message id="playlist.conversion.action_unavailable">
        <source>This clip is being analyzed and cannot be used for %1.</source>
        <translation>This clip is being analyzed and cannot be used for %1.</translation>
    </message>
    <message id="playlist.crossfade">
        <source>CROSSFADE</source>
        <translation>CROSSFADE</translation>
    </message>
    <message id="playlist.crossfade.accessible">
        <source>Enable manual ON AIR crossfade</source>
        <translation>Enable manual ON AIR crossfade</translation>
    </message>
    <message id="playlist.crossfade.tooltip">
        <source>Crossfade video using the selected duration when taking the clip on air</source>
        <translation>Crossfade video using the selected duration when taking the clip on air</translation>
    </message>
    <message id="playlist.crossfade_duration.accessible">
        <source>Manual ON AIR crossfade duration</source>
        <translation>Manual ON AIR crossfade duration</translation>
    </message>
    <message id="playlist.current_time">
        <source>CURRENT TIME</source>
        <translation>CURRENT TIME</translation>
    </message>
    <message id="playlist.current_time.accessible">
        <source>Current time: %1</source>
        <translation>Current time: %1</translation>
    </message>
    <message id="playlist.current_time.local_tooltip">
        <source>Showing the local computer time because NTP is unavailable.</source>
        <translation>Showing the local computer time because NTP is unavailable.</translation>
    </message>
    <message id="playlist.current_time.ntp_tooltip">
        <source>Current time synchronized with pool.ntp.org.</source>
        <translation>Current time synchronized with pool.ntp.org.</translation>
    </message>
    <message id="playlist.current_time.zone_tooltip">
        <source>Time zone: %1</source>
        <translation>Time zone: %1</translation>
    </message>
    <message id="playlist.default_name">
        <source>Playlist %1</source>
        <translation>Playlist %1</translation>
    </message>
    <message id="playlist.delete">
        <source>DEL</source>
        <translation>DEL</translation>
    </message>
    <message id="playlist.delete.accessible">
        <source>Remove selected playlist clip</source>
        <translation>Remove selected playlist clip</translation>
    </message>
    <message id="playlist.delete.tooltip">
        <source>Remove the selected clip from the playlist (the source file will not be deleted)</source>
        <translation>Remove the selected clip from the playlist (the source file will not be deleted)</translation>
    </message>
    <message id="playlist.edit.accessible">
        <source>Load selected playlist clip into EDIT</source>
        <translation>Load selected playlist clip into EDIT</translation>
    </message>
    <message id="playlist.edit.tooltip">
        <source>Load the selected clip into EDIT</source>
        <translation>Load the selected clip into EDIT</translation>
    </message>
    <message id="playlist.error.cue">
        <source>PREPARATION ERROR</source>
        <translation>PREPARATION ERROR</translation>
    </message>
    <message id="playlist.error.cue_offline">
        <source>MEDIA OFFLINE: %1</source>
        <translation>MEDIA OFFLINE: %1</translation>
    </message>
    <message id="playlist.error.on_air">
        <source>ON AIR ERROR</source>
        <translation>ON AIR ERROR</translation>
    </message>
    <message id="playlist.interlaced_warning">
        <source>%1 is interlaced (%2). It cannot be decoded on the GPU, so it loads the CPU more. For a show, use a progressive copy if you can.</source>
        <translation>%1 is interlaced (%2). It cannot be decoded on the GPU, so it loads the CPU more. For a show, use a progressive copy if you can.</translation>
    </message>
    <message id="playlist.item.audio_none">
        <source>None</source>
        <translation>None</translation>
    </message>
    <message id="playlist.item.color_suffix">
        <source> Color: %1.</source>
        <translation> Color: %1.</translation>
    </message>
    <message id="playlist.item.description">
        <source>Playlist clip. Select it, then click EDIT to load it. Selection alone does not take the clip on air.</source>
        <translation>Playlist clip. Select it, then click EDIT to load it. Selection alone does not take the clip on air.</translation>
    </message>
    <message id="playlist.item.separator_below_suffix">
        <source> Separator below.</source>
        <translation> Separator below.</translation>
    </message>
    <message id="playlist.item.state_suffix">
        <source> State: %1.</source>
        <translation> State: %1.</translation>
    </message>
    <message id="playlist.item_count">
        <source>%1 CLIPS</source>
        <translation>%1 CLIPS</translation>
    </message>
    <message id="playlist.items.accessible">
        <source>Playlist clips</source>
        <translation>Playlist clips</translation>
    </message>
    <message id="playlist.list.description">
        <source>Click a clip to select it, then click EDIT to load it. Selection alone does not take the clip on air.</source>
        <translation>Click a clip to select it, then click EDIT to load it. Selection alone does not take the clip on air.</translation>
    </message>
    <message id="playlist.move_down.accessible">
        <source>Move selected playlist clip down</source>
        <translation>Move selected playlist clip down</translation>
    </message>
    <message id="playlist.move_down.tooltip">
        <source>Move the selected clip down one position</source>
        <translation>Move the selected clip down one position</translation>
    </message>
    <message id="playlist.move_up.accessible">
        <source>Move selected playlist clip up</source>
        <translation>Move selected playlist clip up</translation>
    </message>
    <message id="playlist.move_up.tooltip">
        <source>Move the selected clip up one position</source>
        <translation>Move the selected clip up one position</translation>
    </message>
    <message id="playlist.name.accessible">
        <source>Playlist name</source>
        <translation>Playlist name</translation>
    </message>
    <message id="playlist.name.label">
        <source>Playlist Name</source>
        <translation>Playlist Name</translation>
    </message>
    <message id="playlist.name.placeholder">
        <source>Enter playlist name</source>
        <translation>Enter playlist name</translation>
    </message>
    <message id="playlist.on_air.accessible">
        <source>Take selected playlist clip on air</source>
        <translation>Take selected playlist clip on air</translation>
    </message>
    <message id="playlist.on_air.tooltip">
        <source>Take the selected clip ON AIR</source>
        <translation>Take the selected clip ON AIR</translation>
    </message>
    <message id="playlist.program.off_air">
        <source>Currently OFF AIR</source>
        <translation>Currently OFF AIR</translation>
    </message>
    <message id="playlist.program.on_air">
        <source>Currently ON AIR</source>
        <translation>Currently ON AIR</translation>
    </message>
    <message id="playlist.state.cue_failed">
        <source>Could not prepare the clip for ON AIR.</source>
        <translation>Could not prepare the clip for ON AIR.</translation>
    </message>
    <message id="playlist.state.cue_pending">
        <source>Preparing for ON AIR.</source>
        <translation>Preparing for ON AIR.</translation>
    </message>
    <message id="playlist.state.cue_ready">
        <source>Ready for ON AIR.</source>
        <translation>Ready for ON AIR.</translation>
    </message>
    <message id="playlist.state.on_air">
        <source>Playlist clip currently ON AIR</source>
        <translation>Playlist clip currently ON AIR</translation>
    </message>
    <message id="playlist.tabs.accessible">
        <source>Playlists</source>
        <translation>Playlists</translation>
    </message>
    <message id="playlist.tiles.description">
        <source>Tile view. Click a tile to take it ON AIR. Ctrl+Click selects and prepares it without taking it ON AIR.</source>
        <translation>Tile view. Click a tile to take it ON AIR. Ctrl+Click selects and prepares it without taking it ON AIR.</translation>
    </message>
    <message id="playlist.title">
        <source>PLAYLIST</source>
        <translation>PLAYLIST</translation>
    </message>
    <message id="playlist.view.list">
        <source>List view</source>
        <translation>List view</translation>
    </message>
    <message id="playlist.view.tiles">
        <source>Tile view</source>
        <translation>Tile view</translation>
    </message>
    <message id="playlist.view.tiles.tooltip">
        <source>Tile view
Click a tile: ON AIR
Ctrl+Click: Select and prepare only</source>
        <translation>Tile view
Click a tile: ON AIR
Ctrl+Click: Select and prepare only</translation>
    </message>
    <message id="playlist.on_air.no_move">
        <source>Clips cannot be moved while ON AIR. Go OFF AIR first.</source>
        <translation>Clips cannot be moved while ON AIR. Go OFF AIR first.</translation>
    </message>
    <message id="playlist.on_air.no_remove">
        <source>Clips cannot be removed while ON AIR. Go OFF AIR first.</source>
        <translation>Clips cannot be removed while ON AIR. Go OFF AIR first.</translation>
    </message>
    <message id="multi_output.tip.start">
        <source>START MODE: %1
%2
Click to switch (PLAY / PAUSE)</source>
        <translation>START MODE: %1
%2
Click to switch (PLAY / PAUSE)</translation>
    </message>
    <message id="multi_output.tip.start_play">
        <source>The row starts playing at ON AIR.</source>
        <translation>The row starts playing at ON AIR.</translation>
    </message>
    <message id="multi_output.tip.start_pause">
        <source>The row waits paused at ON AIR.</source>
        <translation>The row waits paused at ON AIR.</translation>
    </message>
    <message id="multi_output.tip.end">
        <source>END MODE: %1
%2
Click to change (STOP / PAUSE / REPEAT / NEXT)</source>
        <translation>END MODE: %1
%2
Click to change (STOP / PAUSE / REPEAT / NEXT)</translation>
    </message>
    <message id="multi_output.tip.end_stop">
        <source>Stops at the end of the row (black).</source>
        <translation>Stops at the end of the row (black).</translation>
    </message>
    <message id="multi_output.tip.end_repeat">
        <source>Plays the row again from the start.</source>
        <translation>Plays the row again from the start.</translation>
    </message>
    <message id="multi_output.tip.end_next">
        <source>Goes on with the next row.</source>
        <translation>Goes on with the next row.</translation>
    </message>
    <message id="multi_output.tip.end_goto">
        <source>Jumps to the GOTO destination (set in EDIT).</source>
        <translation>Jumps to the GOTO destination (set in EDIT).</translation>
    </message>
    <message id="multi_output.tip.end_pause">
        <source>Pauses at the end of the row.</source>
        <translation>Pauses at the end of the row.</translation>
    </message>
    <message id="multi_output.tip.cell">
        <source>Double-click: EDIT
Right-click: details, SOLO, replace</source>
        <translation>Double-click: EDIT
Right-click: details, SOLO, replace</translation>
    </message>
    <message id="multi_output.tip.empty_cell">
        <source>OUT %1: empty (black)
Double-click or right-click to choose a file</source>
        <translation>OUT %1: empty (black)
Double-click or right-click to choose a file</translation>
    </message>
</context>
</TS>
