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
</context>
</TS>
