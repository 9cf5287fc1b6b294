<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="multi_output.display">
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message id="ndi_outputs.destination">
        <source>NDI destination</source>
        <translation>NDI destination</translation>
    </message>
    <message id="multi_output.audio">
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message id="multi_output.target.monitor">
        <source>Monitor (fullscreen)</source>
        <translation>Monitor (fullscreen)</translation>
    </message>
    <message id="multi_output.target.ndi">
        <source>NDI</source>
        <translation>NDI</translation>
    </message>
    <message id="settings.video_output.scaling">
        <source>Fullscreen aspect ratio</source>
        <translation>Fullscreen aspect ratio</translation>
    </message>
    <message id="settings.video_output.scaling_stretch">
        <source>Stretch to the display</source>
        <translation>Stretch to the display</translation>
    </message>
    <message id="settings.video_output.scaling_fit">
        <source>Keep 16:9 (black bars)</source>
        <translation>Keep 16:9 (black bars)</translation>
    </message>
    <message id="settings.video_output.display_none">
        <source>None (Controller only)</source>
        <translation>None (Controller only)</translation>
    </message>
    <message id="multi_output.audio_enabled">
        <source>Output the deck audio</source>
        <translation>Output the deck audio</translation>
    </message>
    <message id="multi_output.sync">
        <source>Sync with ON AIR</source>
        <translation>Sync with ON AIR</translation>
    </message>
    <message id="multi_output.sync_tooltip">
        <source>On: TAKE, PLAY, PAUSE, seek and OFF AIR follow the ON AIR deck; the file of this deck assigned to the ON AIR clip plays (no file = black). Off: operate this deck with its own buttons.</source>
        <translation>On: TAKE, PLAY, PAUSE, seek and OFF AIR follow the ON AIR deck; the file of this deck assigned to the ON AIR clip plays (no file = black). Off: operate this deck with its own buttons.</translation>
    </message>
    <message id="multi_output.column.on_air">
        <source>ON AIR clip</source>
        <translation>ON AIR clip</translation>
    </message>
    <message id="multi_output.column.this_output">
        <source>Output %1</source>
        <translation>Output %1</translation>
    </message>
    <message id="multi_output.black">
        <source>BLACK</source>
        <translation>BLACK</translation>
    </message>
    <message id="multi_output.mode_off">
        <source>Multi-output mode is off.</source>
        <translation>Multi-output mode is off.</translation>
    </message>
    <message id="multi_output.state.idle">
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message id="multi_output.state.loading">
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message id="multi_output.state.paused">
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message id="multi_output.state.playing">
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message id="multi_output.state.ended">
        <source>Ended</source>
        <translation>Ended</translation>
    </message>
    <message id="multi_output.state.error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="multi_output.screen_controller">
        <source> (in use by the Controller)</source>
        <translation> (in use by the Controller)</translation>
    </message>
    <message id="multi_output.screen_in_use_by">
        <source> (in use by %1)</source>
        <translation> (in use by %1)</translation>
    </message>
    <message id="multi_output.error.controller_screen">
        <source>Output %1 shows no picture on the Controller's screen. Choose another screen.</source>
        <translation>Output %1 shows no picture on the Controller's screen. Choose another screen.</translation>
    </message>
    <message id="multi_output.error.screen_in_use">
        <source>Output %1 shows no picture on the screen %2 uses. Choose another screen.</source>
        <translation>Output %1 shows no picture on the screen %2 uses. Choose another screen.</translation>
    </message>
</context>
</TS>
