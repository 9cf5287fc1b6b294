<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="deck.time.accessible">
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message id="edit.apply">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="edit.aspect_mode">
        <source>Aspect</source>
        <translation>Aspect</translation>
    </message>
    <message id="edit.aspect_mode.fill">
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message id="edit.aspect_mode.fit">
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
    <message id="edit.aspect_mode.stretch">
        <source>Stretch</source>
        <translation>Stretch</translation>
    </message>
    <message id="edit.audio_channels.accessible">
        <source>EDIT audio channels</source>
        <translation>EDIT audio channels</translation>
    </message>
    <message id="edit.audio_channels.title">
        <source>AUDIO CH</source>
        <translation>AUDIO CH</translation>
    </message>
    <message id="edit.end_mode.accessible">
        <source>EDIT end mode settings</source>
        <translation>EDIT end mode settings</translation>
    </message>
    <message id="edit.file.current_accessible">
        <source>Current EDIT file: %1</source>
        <translation>Current EDIT file: %1</translation>
    </message>
    <message id="edit.file.none_accessible">
        <source>Current EDIT file: none</source>
        <translation>Current EDIT file: none</translation>
    </message>
    <message id="edit.goto_target">
        <source>GOTO Destination</source>
        <translation>GOTO Destination</translation>
    </message>
    <message id="edit.meter_accessible">
        <source>EDIT audio level meter</source>
        <translation>EDIT audio level meter</translation>
    </message>
    <message id="edit.monitor_accessible">
        <source>Independent EDIT monitor</source>
        <translation>Independent EDIT monitor</translation>
    </message>
    <message id="edit.nominal_strip.accessible">
        <source>EDIT nominal volume and PFL</source>
        <translation>EDIT nominal volume and PFL</translation>
    </message>
    <message id="edit.nominal_volume">
        <source>Nominal Volume</source>
        <translation>Nominal Volume</translation>
    </message>
    <message id="edit.points.accessible">
        <source>EDIT In, Out and thumbnail points</source>
        <translation>EDIT In, Out and thumbnail points</translation>
    </message>
    <message id="edit.points.title">
        <source>IN / OUT / THUMBNAIL</source>
        <translation>IN / OUT / THUMBNAIL</translation>
    </message>
    <message id="edit.repeat_count">
        <source>Count</source>
        <translation>Count</translation>
    </message>
    <message id="edit.repeat_end_mode">
        <source>After Repeat</source>
        <translation>After Repeat</translation>
    </message>
    <message id="edit.repeat_option">
        <source>Repeat Option</source>
        <translation>Repeat Option</translation>
    </message>
    <message id="edit.row.info">
        <source>Row %1 / this clip %2</source>
        <translation>Row %1 / this clip %2</translation>
    </message>
    <message id="edit.row.out1_ends">
        <source>(the row ends with OUT 1)</source>
        <translation>(the row ends with OUT 1)</translation>
    </message>
    <message id="edit.row.longest">
        <source>(longest: sets the row length)</source>
        <translation>(longest: sets the row length)</translation>
    </message>
    <message id="edit.row.repeat">
        <source>repeats until the row ends</source>
        <translation>repeats until the row ends</translation>
    </message>
    <message id="edit.row.span">
        <source>plays %1 - %2, black before and after</source>
        <translation>plays %1 - %2, black before and after</translation>
    </message>
    <message id="edit.row.cut">
        <source>plays %1 - %2, cut at the end of the row</source>
        <translation>plays %1 - %2, cut at the end of the row</translation>
    </message>
    <message id="edit.row.length">
        <source>Row length</source>
        <translation>Row length</translation>
    </message>
    <message id="edit.row.start">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="edit.row.length_longest_tooltip">
        <source>The row lasts as long as its longest clip.</source>
        <translation>The row lasts as long as its longest clip.</translation>
    </message>
    <message id="edit.row.length_out1_tooltip">
        <source>The row ends when its OUT 1 clip ends.</source>
        <translation>The row ends when its OUT 1 clip ends.</translation>
    </message>
    <message id="edit.row.once_tooltip">
        <source>Play this clip once within the row.</source>
        <translation>Play this clip once within the row.</translation>
    </message>
    <message id="edit.row.repeat_tooltip">
        <source>Repeat this clip until the row ends.</source>
        <translation>Repeat this clip until the row ends.</translation>
    </message>
    <message id="edit.row.start_tooltip">
        <source>Where in the row this clip starts (HH:MM:SS.cc).</source>
        <translation>Where in the row this clip starts (HH:MM:SS.cc).</translation>
    </message>
    <message id="edit.row.accessible">
        <source>EDIT MULTI row timing</source>
        <translation>EDIT MULTI row timing</translation>
    </message>
    <message id="edit.section">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="edit.seek_accessible">
        <source>EDIT position</source>
        <translation>EDIT position</translation>
    </message>
    <message id="edit.set_in">
        <source>Set In</source>
        <translation>Set In</translation>
    </message>
    <message id="edit.set_out">
        <source>Set Out</source>
        <translation>Set Out</translation>
    </message>
    <message id="edit.show_time.end">
        <source>Set End</source>
        <translation>Set End</translation>
    </message>
    <message id="edit.show_time.start">
        <source>Set Start</source>
        <translation>Set Start</translation>
    </message>
    <message id="edit.start_mode.accessible">
        <source>EDIT start mode settings</source>
        <translation>EDIT start mode settings</translation>
    </message>
    <message id="edit.start_mode.title">
        <source>START MODE</source>
        <translation>START MODE</translation>
    </message>
    <message id="edit.thumbnail.accessible">
        <source>Thumbnail position</source>
        <translation>Thumbnail position</translation>
    </message>
    <message id="edit.thumbnail.auto">
        <source>Auto Thumb</source>
        <translation>Auto Thumb</translation>
    </message>
    <message id="edit.thumbnail.auto.tooltip">
        <source>Choose the thumbnail frame automatically</source>
        <translation>Choose the thumbnail frame automatically</translation>
    </message>
    <message id="edit.thumbnail.auto_value">
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message id="edit.thumbnail.current">
        <source>Set Thumb</source>
        <translation>Set Thumb</translation>
    </message>
    <message id="edit.thumbnail.current.tooltip">
        <source>Use the current EDIT frame as the clip's thumbnail</source>
        <translation>Use the current EDIT frame as the clip's thumbnail</translation>
    </message>
    <message id="edit.thumbnail.time.tooltip">
        <source>Enter the thumbnail position as HH:MM:SS.cc, then press Enter; leave empty for automatic</source>
        <translation>Enter the thumbnail position as HH:MM:SS.cc, then press Enter; leave empty for automatic</translation>
    </message>
    <message id="edit.transport.accessible">
        <source>EDIT transport controls</source>
        <translation>EDIT transport controls</translation>
    </message>
    <message id="edit.error.player_create">
        <source>Could not create the EDIT player (ON AIR will continue)</source>
        <translation>Could not create the EDIT player (ON AIR will continue)</translation>
    </message>
    <message id="edit.error.unload">
        <source>Could not unload the clip from EDIT.</source>
        <translation>Could not unload the clip from EDIT.</translation>
    </message>
    <message id="edit.error.go_in">
        <source>Could not go to the EDIT In point.</source>
        <translation>Could not go to the EDIT In point.</translation>
    </message>
    <message id="edit.error.go_out">
        <source>Could not go to the EDIT Out point.</source>
        <translation>Could not go to the EDIT Out point.</translation>
    </message>
    <message id="edit.error.end_position">
        <source>Could not determine the EDIT end position.</source>
        <translation>Could not determine the EDIT end position.</translation>
    </message>
    <message id="edit.error.player_unavailable">
        <source>The EDIT player is unavailable (ON AIR will continue)</source>
        <translation>The EDIT player is unavailable (ON AIR will continue)</translation>
    </message>
    <message id="edit.error.file_missing">
        <source>The file to load into EDIT could not be found.</source>
        <translation>The file to load into EDIT could not be found.</translation>
    </message>
    <message id="edit.error.load">
        <source>Failed to load the file into EDIT.</source>
        <translation>Failed to load the file into EDIT.</translation>
    </message>
    <message id="edit.error.on_air_clip">
        <source>The clip on air cannot be edited in EDIT. Edit it after it goes off air.</source>
        <translation>The clip on air cannot be edited in EDIT. Edit it after it goes off air.</translation>
    </message>
    <message id="edit.error.media_not_loaded">
        <source>Load a clip into EDIT before changing its In/Out points.</source>
        <translation>Load a clip into EDIT before changing its In/Out points.</translation>
    </message>
    <message id="edit.error.apply_points_locked">
        <source>The In/Out points cannot be changed while the clip is on air. Apply again after it ends.</source>
        <translation>The In/Out points cannot be changed while the clip is on air. Apply again after it ends.</translation>
    </message>
    <message id="edit.error.apply_failed">
        <source>Could not apply the EDIT settings to the clip.</source>
        <translation>Could not apply the EDIT settings to the clip.</translation>
    </message>
    <message id="edit.error.auto_apply_points">
        <source>The clip went on air before its In/Out change was applied. The other EDIT settings were applied; the In/Out points were not changed.</source>
        <translation>The clip went on air before its In/Out change was applied. The other EDIT settings were applied; the In/Out points were not changed.</translation>
    </message>
    <message id="edit.error.points_settings_locked">
        <source>This clip's settings are locked. Its In/Out points cannot be changed.</source>
        <translation>This clip's settings are locked. Its In/Out points cannot be changed.</translation>
    </message>
    <message id="edit.show_time.error.start">
        <source>Set the ShowTime Start at or after IN and before End.</source>
        <translation>Set the ShowTime Start at or after IN and before End.</translation>
    </message>
    <message id="edit.show_time.error.end">
        <source>Set the ShowTime End after Start and at or before OUT.</source>
        <translation>Set the ShowTime End after Start and at or before OUT.</translation>
    </message>
    <message id="edit.error.points_locked">
        <source>The In/Out points of a clip currently on air cannot be changed.</source>
        <translation>The In/Out points of a clip currently on air cannot be changed.</translation>
    </message>
    <message id="edit.error.current_position">
        <source>Could not determine the current EDIT position.</source>
        <translation>Could not determine the current EDIT position.</translation>
    </message>
    <message id="edit.error.point_outside_media">
        <source>Set the In/Out point within the media duration.</source>
        <translation>Set the In/Out point within the media duration.</translation>
    </message>
    <message id="edit.error.in_order">
        <source>Set the In point before the Out point and the end of the media.</source>
        <translation>Set the In point before the Out point and the end of the media.</translation>
    </message>
    <message id="edit.error.out_order">
        <source>Set the Out point after the In point.</source>
        <translation>Set the Out point after the In point.</translation>
    </message>
    <message id="edit.error.save_points">
        <source>Could not save the In/Out point.</source>
        <translation>Could not save the In/Out point.</translation>
    </message>
    <message id="edit.error.save_start_mode">
        <source>Could not save the Start Mode.</source>
        <translation>Could not save the Start Mode.</translation>
    </message>
    <message id="edit.error.save_end_mode">
        <source>Could not save the End Mode.</source>
        <translation>Could not save the End Mode.</translation>
    </message>
    <message id="edit.error.save_goto_target">
        <source>Could not save the GOTO destination.</source>
        <translation>Could not save the GOTO destination.</translation>
    </message>
    <message id="edit.error.save_repeat_options">
        <source>Could not save the repeat options.</source>
        <translation>Could not save the repeat options.</translation>
    </message>
    <message id="edit.error.save_fade_in">
        <source>Could not save the fade-in settings.</source>
        <translation>Could not save the fade-in settings.</translation>
    </message>
    <message id="edit.error.save_fade_out">
        <source>Could not save the fade-out settings.</source>
        <translation>Could not save the fade-out settings.</translation>
    </message>
    <message id="edit.error.save_end_crossfade">
        <source>Could not save the end crossfade settings.</source>
        <translation>Could not save the end crossfade settings.</translation>
    </message>
    <message id="edit.error.save_nominal">
        <source>Could not save the nominal volume.</source>
        <translation>Could not save the nominal volume.</translation>
    </message>
    <message id="edit.time_format.invalid">
        <source>Enter a valid In/Out time.</source>
        <translation>Enter a valid In/Out time.</translation>
    </message>
    <message id="edit.time_format.tooltip">
        <source>Use HH:MM:SS.cc with minutes and seconds from 00 to 59.</source>
        <translation>Use HH:MM:SS.cc with minutes and seconds from 00 to 59.</translation>
    </message>
    <message id="edit.error.play">
        <source>EDIT Play failed.</source>
        <translation>EDIT Play failed.</translation>
    </message>
    <message id="edit.error.pause">
        <source>EDIT Pause failed.</source>
        <translation>EDIT Pause failed.</translation>
    </message>
    <message id="edit.error.stop">
        <source>Failed to stop EDIT.</source>
        <translation>Failed to stop EDIT.</translation>
    </message>
    <message id="edit.error.scan_position">
        <source>Could not determine the EDIT scan position.</source>
        <translation>Could not determine the EDIT scan position.</translation>
    </message>
    <message id="edit.error.prepare_rewind">
        <source>Failed to prepare EDIT for rewind.</source>
        <translation>Failed to prepare EDIT for rewind.</translation>
    </message>
    <message id="edit.error.scan">
        <source>EDIT scan failed.</source>
        <translation>EDIT scan failed.</translation>
    </message>
    <message id="edit.error.restore_playback">
        <source>Failed to restore normal EDIT playback.</source>
        <translation>Failed to restore normal EDIT playback.</translation>
    </message>
    <message id="edit.error.seek">
        <source>EDIT seek failed.</source>
        <translation>EDIT seek failed.</translation>
    </message>
    <message id="edit.error.playback_only_stopped">
        <source>Only EDIT playback was stopped</source>
        <translation>Only EDIT playback was stopped</translation>
    </message>
    <message id="edit.audio_level.accessible">
        <source>Post-nominal L %1 dB / R %2 dB%3</source>
        <translation>Post-nominal L %1 dB / R %2 dB%3</translation>
    </message>
    <message id="audio.clipping_suffix">
        <source> (clipping)</source>
        <translation> (clipping)</translation>
    </message>
    <message id="edit.goto_target.placeholder">
        <source>Select destination</source>
        <translation>Select destination</translation>
    </message>
    <message id="edit.goto_target.item">
        <source>P%1-%2  %3</source>
        <translation>P%1-%2  %3</translation>
    </message>
    <message id="edit.in_point.custom">
        <source>A custom In point is set</source>
        <translation>A custom In point is set</translation>
    </message>
    <message id="edit.in_point.default">
        <source>In point is at the default 0 seconds</source>
        <translation>In point is at the default 0 seconds</translation>
    </message>
    <message id="edit.out_point.custom">
        <source>A custom Out point is set</source>
        <translation>A custom Out point is set</translation>
    </message>
    <message id="edit.out_point.default">
        <source>Out point is at the default media duration</source>
        <translation>Out point is at the default media duration</translation>
    </message>
    <message id="edit.audio_channels.none">
        <source>No audio</source>
        <translation>No audio</translation>
    </message>
    <message id="edit.audio_channels.source">
        <source>Media audio: %1 ch</source>
        <translation>Media audio: %1 ch</translation>
    </message>
    <message id="edit.audio_channels.tooltip">
        <source>Choose which audio channels of the media play.</source>
        <translation>Choose which audio channels of the media play.</translation>
    </message>
    <message id="edit.apply.tooltip">
        <source>Save the EDIT settings to the clip and clear EDIT. Settings changed in EDIT are not saved until you click Apply.</source>
        <translation>Save the EDIT settings to the clip and clear EDIT. Settings changed in EDIT are not saved until you click Apply.</translation>
    </message>
    <message id="edit.input_signal.accessible">
        <source>EDIT pre-fader input signal indicator</source>
        <translation>EDIT pre-fader input signal indicator</translation>
    </message>
    <message id="edit.jump_start.accessible">
        <source>Go to the start of the EDIT clip</source>
        <translation>Go to the start of the EDIT clip</translation>
    </message>
    <message id="edit.jump_start.tooltip">
        <source>Go to start</source>
        <translation>Go to start</translation>
    </message>
    <message id="edit.jump_in.accessible">
        <source>Go to the EDIT In point</source>
        <translation>Go to the EDIT In point</translation>
    </message>
    <message id="edit.jump_in.tooltip">
        <source>Go to In point</source>
        <translation>Go to In point</translation>
    </message>
    <message id="edit.rewind.accessible">
        <source>Move EDIT timeline backward while held</source>
        <translation>Move EDIT timeline backward while held</translation>
    </message>
    <message id="edit.rewind.tooltip">
        <source>Hold to rewind</source>
        <translation>Hold to rewind</translation>
    </message>
    <message id="edit.pause.accessible">
        <source>Pause EDIT playback</source>
        <translation>Pause EDIT playback</translation>
    </message>
    <message id="edit.play.accessible">
        <source>Play EDIT</source>
        <translation>Play EDIT</translation>
    </message>
    <message id="edit.forward.accessible">
        <source>Scan EDIT player forward while held</source>
        <translation>Scan EDIT player forward while held</translation>
    </message>
    <message id="edit.forward.tooltip">
        <source>Hold to fast-forward</source>
        <translation>Hold to fast-forward</translation>
    </message>
    <message id="edit.jump_out.accessible">
        <source>Go to the EDIT Out point</source>
        <translation>Go to the EDIT Out point</translation>
    </message>
    <message id="edit.jump_out.tooltip">
        <source>Go to Out point</source>
        <translation>Go to Out point</translation>
    </message>
    <message id="edit.jump_end.accessible">
        <source>Go to the end of the EDIT clip</source>
        <translation>Go to the end of the EDIT clip</translation>
    </message>
    <message id="edit.jump_end.tooltip">
        <source>Go to end</source>
        <translation>Go to end</translation>
    </message>
    <message id="edit.set_in.accessible">
        <source>Set the In point</source>
        <translation>Set the In point</translation>
    </message>
    <message id="edit.set_in.tooltip">
        <source>Save the current EDIT position as the selected clip's In point</source>
        <translation>Save the current EDIT position as the selected clip's In point</translation>
    </message>
    <message id="edit.set_out.accessible">
        <source>Set the Out point</source>
        <translation>Set the Out point</translation>
    </message>
    <message id="edit.set_out.tooltip">
        <source>Save the current EDIT position as the selected clip's Out point</source>
        <translation>Save the current EDIT position as the selected clip's Out point</translation>
    </message>
    <message id="edit.in_time.accessible">
        <source>In point time</source>
        <translation>In point time</translation>
    </message>
    <message id="edit.in_time.tooltip">
        <source>Enter the In point as HH:MM:SS.cc, then press Enter</source>
        <translation>Enter the In point as HH:MM:SS.cc, then press Enter</translation>
    </message>
    <message id="edit.out_time.accessible">
        <source>Out point time</source>
        <translation>Out point time</translation>
    </message>
    <message id="edit.out_time.tooltip">
        <source>Enter the Out point as HH:MM:SS.cc, then press Enter</source>
        <translation>Enter the Out point as HH:MM:SS.cc, then press Enter</translation>
    </message>
    <message id="edit.show_time.start.accessible">
        <source>Set the ShowTime Start</source>
        <translation>Set the ShowTime Start</translation>
    </message>
    <message id="edit.show_time.end.accessible">
        <source>Set the ShowTime End</source>
        <translation>Set the ShowTime End</translation>
    </message>
    <message id="edit.show_time.start.tooltip">
        <source>ShowTime Start: the counters (remaining and elapsed time) count from here. Before it they count up from minus. Playback still starts at IN.</source>
        <translation>ShowTime Start: the counters (remaining and elapsed time) count from here. Before it they count up from minus. Playback still starts at IN.</translation>
    </message>
    <message id="edit.show_time.end.tooltip">
        <source>ShowTime End: the counters reach 0 here and keep counting in red until OUT. Playback still ends at OUT.</source>
        <translation>ShowTime End: the counters reach 0 here and keep counting in red until OUT. Playback still ends at OUT.</translation>
    </message>
    <message id="edit.show_time.start_time.accessible">
        <source>ShowTime Start time</source>
        <translation>ShowTime Start time</translation>
    </message>
    <message id="edit.show_time.end_time.accessible">
        <source>ShowTime End time</source>
        <translation>ShowTime End time</translation>
    </message>
    <message id="edit.show_time.time.tooltip">
        <source>ShowTime position (hh:mm:ss.cc). Leave empty to follow IN / OUT.</source>
        <translation>ShowTime position (hh:mm:ss.cc). Leave empty to follow IN / OUT.</translation>
    </message>
    <message id="edit.start_pause.accessible">
        <source>Start mode pause</source>
        <translation>Start mode pause</translation>
    </message>
    <message id="edit.start_pause.tooltip">
        <source>Pause at the In point when the clip goes ON AIR</source>
        <translation>Pause at the In point when the clip goes ON AIR</translation>
    </message>
    <message id="edit.start_play.accessible">
        <source>Start mode play</source>
        <translation>Start mode play</translation>
    </message>
    <message id="edit.start_play.tooltip">
        <source>Play from the In point when the clip goes ON AIR</source>
        <translation>Play from the In point when the clip goes ON AIR</translation>
    </message>
    <message id="edit.aspect_mode.tooltip">
        <source>How the picture fills the 16:9 ON AIR output. Fit keeps the aspect ratio with bars, Stretch fills the output and distorts the picture, Fill keeps the aspect ratio and crops the edges. Applies to video and still image files from the next standby.</source>
        <translation>How the picture fills the 16:9 ON AIR output. Fit keeps the aspect ratio with bars, Stretch fills the output and distorts the picture, Fill keeps the aspect ratio and crops the edges. Applies to video and still image files from the next standby.</translation>
    </message>
    <message id="edit.end_stop.accessible">
        <source>End mode stop</source>
        <translation>End mode stop</translation>
    </message>
    <message id="edit.end_stop.tooltip">
        <source>Switch OFF AIR at the Out point or end of media</source>
        <translation>Switch OFF AIR at the Out point or end of media</translation>
    </message>
    <message id="edit.end_pause.accessible">
        <source>End mode pause</source>
        <translation>End mode pause</translation>
    </message>
    <message id="edit.end_pause.tooltip">
        <source>Pause at the Out point or end of media</source>
        <translation>Pause at the Out point or end of media</translation>
    </message>
    <message id="edit.end_repeat.accessible">
        <source>End mode repeat</source>
        <translation>End mode repeat</translation>
    </message>
    <message id="edit.end_repeat.tooltip">
        <source>Return to the In point at the Out point or end of media, then repeat playback</source>
        <translation>Return to the In point at the Out point or end of media, then repeat playback</translation>
    </message>
    <message id="edit.end_next.accessible">
        <source>End mode next</source>
        <translation>End mode next</translation>
    </message>
    <message id="edit.end_next.tooltip">
        <source>At the Out point or end of media, take the next playlist clip on air; wrap to clip 1 and skip the current DSK clip</source>
        <translation>At the Out point or end of media, take the next playlist clip on air; wrap to clip 1 and skip the current DSK clip</translation>
    </message>
    <message id="edit.end_goto.accessible">
        <source>End mode GOTO</source>
        <translation>End mode GOTO</translation>
    </message>
    <message id="edit.end_goto.tooltip">
        <source>At the Out point or end of media, take the selected destination playlist clip on air</source>
        <translation>At the Out point or end of media, take the selected destination playlist clip on air</translation>
    </message>
    <message id="edit.fade_in.accessible">
        <source>Enable fade-in</source>
        <translation>Enable fade-in</translation>
    </message>
    <message id="edit.fade_in.tooltip">
        <source>Add a video and audio fade-in to the Start Mode action</source>
        <translation>Add a video and audio fade-in to the Start Mode action</translation>
    </message>
    <message id="edit.fade_in_duration.accessible">
        <source>Playlist clip fade in duration</source>
        <translation>Playlist clip fade in duration</translation>
    </message>
    <message id="edit.fade_out.accessible">
        <source>Enable fade-out</source>
        <translation>Enable fade-out</translation>
    </message>
    <message id="edit.fade_out.tooltip">
        <source>Fade out video and audio before the End Mode action</source>
        <translation>Fade out video and audio before the End Mode action</translation>
    </message>
    <message id="edit.fade_out_duration.accessible">
        <source>Playlist clip fade out duration</source>
        <translation>Playlist clip fade out duration</translation>
    </message>
    <message id="edit.end_crossfade.accessible">
        <source>Enable crossfade to the destination playlist clip</source>
        <translation>Enable crossfade to the destination playlist clip</translation>
    </message>
    <message id="edit.end_crossfade.tooltip">
        <source>Crossfade between ON AIR repeats, or when End Mode is Next or GOTO</source>
        <translation>Crossfade between ON AIR repeats, or when End Mode is Next or GOTO</translation>
    </message>
    <message id="edit.end_crossfade_duration.accessible">
        <source>Playlist clip end crossfade duration</source>
        <translation>Playlist clip end crossfade duration</translation>
    </message>
    <message id="edit.goto_target.accessible">
        <source>GOTO destination clip</source>
        <translation>GOTO destination clip</translation>
    </message>
    <message id="edit.goto_target.tooltip">
        <source>Select the playlist clip taken on air at the Out point or end of media</source>
        <translation>Select the playlist clip taken on air at the Out point or end of media</translation>
    </message>
    <message id="edit.repeat_count.accessible">
        <source>Repeat count</source>
        <translation>Repeat count</translation>
    </message>
    <message id="edit.repeat_count.tooltip">
        <source>Set the total play count including the first play; infinity repeats without end</source>
        <translation>Set the total play count including the first play; infinity repeats without end</translation>
    </message>
    <message id="edit.repeat_count.increase.accessible">
        <source>Increase repeat count</source>
        <translation>Increase repeat count</translation>
    </message>
    <message id="edit.repeat_count.decrease.accessible">
        <source>Decrease repeat count</source>
        <translation>Decrease repeat count</translation>
    </message>
    <message id="edit.repeat_end_mode.accessible">
        <source>Action after repeating</source>
        <translation>Action after repeating</translation>
    </message>
    <message id="edit.repeat_end_mode.tooltip">
        <source>Choose what happens after the selected play count</source>
        <translation>Choose what happens after the selected play count</translation>
    </message>
</context>
</TS>
