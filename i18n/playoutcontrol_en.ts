<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="program.error.gstreamer_playback">
        <source>GStreamer playback error.</source>
        <translation>GStreamer playback error.</translation>
    </message>
    <message id="program.warning.delete_cue_release_failed">
        <source>The clip cannot be deleted because its preparation could not be released.</source>
        <translation>The clip cannot be deleted because its preparation could not be released.</translation>
    </message>
    <message id="program.warning.delete_dsk">
        <source>A clip currently in DSK cannot be deleted.</source>
        <translation>A clip currently in DSK cannot be deleted.</translation>
    </message>
    <message id="program.warning.delete_dsk_off_failed">
        <source>The clip cannot be deleted because DSK could not be turned off.</source>
        <translation>The clip cannot be deleted because DSK could not be turned off.</translation>
    </message>
    <message id="program.warning.delete_on_air">
        <source>A clip currently ON AIR cannot be deleted.</source>
        <translation>A clip currently ON AIR cannot be deleted.</translation>
    </message>
    <message id="program.warning.dsk_cue_failed">
        <source>Could not prepare the DSK clip.</source>
        <translation>Could not prepare the DSK clip.</translation>
    </message>
    <message id="program.warning.dsk_display_failed">
        <source>Could not display DSK.</source>
        <translation>Could not display DSK.</translation>
    </message>
    <message id="program.warning.dsk_end_next_failed">
        <source>Could not execute DSK End Mode "Next".</source>
        <translation>Could not execute DSK End Mode "Next".</translation>
    </message>
    <message id="program.warning.dsk_end_pause_failed">
        <source>Could not execute DSK End Mode "Pause".</source>
        <translation>Could not execute DSK End Mode "Pause".</translation>
    </message>
    <message id="program.warning.dsk_end_repeat_failed">
        <source>Could not execute DSK End Mode "Repeat".</source>
        <translation>Could not execute DSK End Mode "Repeat".</translation>
    </message>
    <message id="program.warning.dsk_end_stop_failed">
        <source>Could not execute DSK End Mode "Stop".</source>
        <translation>Could not execute DSK End Mode "Stop".</translation>
    </message>
    <message id="program.warning.dsk_off_failed">
        <source>Could not turn DSK off.</source>
        <translation>Could not turn DSK off.</translation>
    </message>
    <message id="program.warning.dsk_playback_error">
        <source>A playback error occurred in DSK.</source>
        <translation>A playback error occurred in DSK.</translation>
    </message>
    <message id="program.warning.end_next_failed">
        <source>Could not execute End Mode "Next".</source>
        <translation>Could not execute End Mode "Next".</translation>
    </message>
    <message id="program.warning.end_pause_failed">
        <source>Could not execute End Mode "Pause".</source>
        <translation>Could not execute End Mode "Pause".</translation>
    </message>
    <message id="program.warning.end_repeat_failed">
        <source>Could not execute End Mode "Repeat".</source>
        <translation>Could not execute End Mode "Repeat".</translation>
    </message>
    <message id="program.warning.end_stop_failed">
        <source>Could not execute End Mode "Stop".</source>
        <translation>Could not execute End Mode "Stop".</translation>
    </message>
    <message id="program.warning.off_air_failed">
        <source>Failed to switch OFF AIR. The playback state was not changed.</source>
        <translation>Failed to switch OFF AIR. The playback state was not changed.</translation>
    </message>
    <message id="program.warning.pause_failed">
        <source>Pause failed.</source>
        <translation>Pause failed.</translation>
    </message>
    <message id="program.warning.playback_failed">
        <source>Playback failed.</source>
        <translation>Playback failed.</translation>
    </message>
    <message id="program.warning.playback_rate_failed">
        <source>Playback rate change failed.</source>
        <translation>Playback rate change failed.</translation>
    </message>
    <message id="program.warning.retrieve_end_item">
        <source>Could not retrieve the latest playlist clip information during end processing.</source>
        <translation>Could not retrieve the latest playlist clip information during end processing.</translation>
    </message>
    <message id="program.warning.retrieve_on_air_item">
        <source>Could not retrieve the playlist clip to take ON AIR.</source>
        <translation>Could not retrieve the playlist clip to take ON AIR.</translation>
    </message>
    <message id="program.warning.retrieve_on_air_latest">
        <source>Could not retrieve the latest clip information when ON AIR started.</source>
        <translation>Could not retrieve the latest clip information when ON AIR started.</translation>
    </message>
    <message id="program.warning.seek_failed">
        <source>ON AIR seek failed.</source>
        <translation>ON AIR seek failed.</translation>
    </message>
    <message id="program.warning.seek_in_failed">
        <source>Failed to seek to the In point before playback.</source>
        <translation>Failed to seek to the In point before playback.</translation>
    </message>
    <message id="program.warning.select_dsk_item">
        <source>Select a valid playlist clip to send to DSK.</source>
        <translation>Select a valid playlist clip to send to DSK.</translation>
    </message>
    <message id="program.warning.select_on_air_item">
        <source>Select a clip to take ON AIR.</source>
        <translation>Select a clip to take ON AIR.</translation>
    </message>
    <message id="program.warning.start_play_failed">
        <source>The clip was taken ON AIR, but Start Mode "Play" could not be started.</source>
        <translation>The clip was taken ON AIR, but Start Mode "Play" could not be started.</translation>
    </message>
    <message id="program.warning.take_cue_failed">
        <source>Could not take the selected clip ON AIR.</source>
        <translation>Could not take the selected clip ON AIR.</translation>
    </message>
    <message id="program.warning.take_media_offline">
        <source>The clip&apos;s media is offline, so it cannot be taken ON AIR.
%1</source>
        <translation>The clip&apos;s media is offline, so it cannot be taken ON AIR.
%1</translation>
    </message>
    <message id="startup.playbin_creation_failed">
        <source>Could not create the GStreamer playbin.</source>
        <translation>Could not create the GStreamer playbin.</translation>
    </message>
</context>
</TS>
