<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="audio_channels.button_tooltip">
        <source>Open the audio channel mixer</source>
        <translation>Open the audio channel mixer</translation>
    </message>
    <message id="audio_fader.item_description">
        <source>Current clip volume: %1 dB. This value is not carried over to the next clip. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</source>
        <translation>Current clip volume: %1 dB. This value is not carried over to the next clip. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</translation>
    </message>
    <message id="audio_fader.item_name">
        <source>Current clip volume fader</source>
        <translation>Current clip volume fader</translation>
    </message>
    <message id="audio_fader.item_tooltip">
        <source>Current clip volume: %1 dB
Not carried over to the next clip
Double-click to reset to 0 dB</source>
        <translation>Current clip volume: %1 dB
Not carried over to the next clip
Double-click to reset to 0 dB</translation>
    </message>
    <message id="audio_fader.master_description">
        <source>ON AIR master volume: %1 dB. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</source>
        <translation>ON AIR master volume: %1 dB. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</translation>
    </message>
    <message id="audio_fader.master_name">
        <source>ON AIR master volume fader</source>
        <translation>ON AIR master volume fader</translation>
    </message>
    <message id="audio_fader.master_tooltip">
        <source>ON AIR master volume: %1 dB
Double-click to reset to 0 dB</source>
        <translation>ON AIR master volume: %1 dB
Double-click to reset to 0 dB</translation>
    </message>
    <message id="audio_fader.nominal_description">
        <source>Selected clip's nominal volume: %1 dB. This becomes the CLIP reference level when ON AIR starts. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</source>
        <translation>Selected clip's nominal volume: %1 dB. This becomes the CLIP reference level when ON AIR starts. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</translation>
    </message>
    <message id="audio_fader.nominal_name">
        <source>Selected clip nominal volume fader</source>
        <translation>Selected clip nominal volume fader</translation>
    </message>
    <message id="audio_fader.nominal_tooltip">
        <source>Selected clip's nominal volume: %1 dB
CLIP reference level at ON AIR start
Double-click to reset to 0 dB</source>
        <translation>Selected clip's nominal volume: %1 dB
CLIP reference level at ON AIR start
Double-click to reset to 0 dB</translation>
    </message>
    <message id="audio_meter.stereo_accessible">
        <source>Stereo audio level meter</source>
        <translation>Stereo audio level meter</translation>
    </message>
    <message id="deck.frame_back.tooltip">
        <source>Step back one frame</source>
        <translation>Step back one frame</translation>
    </message>
    <message id="deck.frame_forward.tooltip">
        <source>Step forward one frame</source>
        <translation>Step forward one frame</translation>
    </message>
    <message id="deck.time.mode.elapsed">
        <source>ELAPSED</source>
        <translation>ELAPSED</translation>
    </message>
    <message id="deck.time.mode.remaining">
        <source>REMAIN</source>
        <translation>REMAIN</translation>
    </message>
    <message id="deck.time.mode.source_tc">
        <source>SRC TC</source>
        <translation>SRC TC</translation>
    </message>
    <message id="deck.time.mode.tooltip">
        <source>Switch between remaining time, elapsed time and source timecode</source>
        <translation>Switch between remaining time, elapsed time and source timecode</translation>
    </message>
    <message id="edit.end_mode.title">
        <source>END MODE</source>
        <translation>END MODE</translation>
    </message>
    <message id="multi_output.monitor.no_clip">
        <source>NO CLIP (black)</source>
        <translation>NO CLIP (black)</translation>
    </message>
    <message id="preview.counter.remain">
        <source>REMAIN</source>
        <translation>REMAIN</translation>
    </message>
    <message id="preview.counter.total">
        <source>TOTAL</source>
        <translation>TOTAL</translation>
    </message>
    <message id="program.actions.accessible">
        <source>ON AIR actions</source>
        <translation>ON AIR actions</translation>
    </message>
    <message id="program.audio.accessible">
        <source>ON AIR audio controls</source>
        <translation>ON AIR audio controls</translation>
    </message>
    <message id="program.dsk.error_tooltip">
        <source>DSK error: %1</source>
        <translation>DSK error: %1</translation>
    </message>
    <message id="program.dsk.inactive_accessible">
        <source>DSK is inactive; select a playlist clip</source>
        <translation>DSK is inactive; select a playlist clip</translation>
    </message>
    <message id="program.dsk.inactive_ready_accessible">
        <source>DSK is inactive; press to send the selected clip</source>
        <translation>DSK is inactive; press to send the selected clip</translation>
    </message>
    <message id="program.dsk.off_tooltip">
        <source>Turn DSK off and return it to the In point</source>
        <translation>Turn DSK off and return it to the In point</translation>
    </message>
    <message id="program.dsk.on_accessible">
        <source>DSK is active; press to turn off</source>
        <translation>DSK is active; press to turn off</translation>
    </message>
    <message id="program.dsk.pause.tooltip">
        <source>Pause the DSK clip</source>
        <translation>Pause the DSK clip</translation>
    </message>
    <message id="program.dsk.play.tooltip">
        <source>Play the DSK clip</source>
        <translation>Play the DSK clip</translation>
    </message>
    <message id="program.dsk.preparing_accessible">
        <source>DSK is preparing; press to turn it on when ready</source>
        <translation>DSK is preparing; press to turn it on when ready</translation>
    </message>
    <message id="program.dsk.preparing_tooltip">
        <source>Preparing DSK: %1 (click to queue ON)</source>
        <translation>Preparing DSK: %1 (click to queue ON)</translation>
    </message>
    <message id="program.dsk.queued_accessible">
        <source>DSK ON is queued; press to cancel</source>
        <translation>DSK ON is queued; press to cancel</translation>
    </message>
    <message id="program.dsk.queued_tooltip">
        <source>DSK ON queued: %1 (click to cancel)</source>
        <translation>DSK ON queued: %1 (click to cancel)</translation>
    </message>
    <message id="program.dsk.retry_accessible">
        <source>DSK error: %1; press to retry with the selected clip</source>
        <translation>DSK error: %1; press to retry with the selected clip</translation>
    </message>
    <message id="program.dsk.select_accessible">
        <source>DSK error: %1; select a valid playlist clip</source>
        <translation>DSK error: %1; select a valid playlist clip</translation>
    </message>
    <message id="program.dsk.select_tooltip">
        <source>Select a playlist clip to send to DSK</source>
        <translation>Select a playlist clip to send to DSK</translation>
    </message>
    <message id="program.dsk.send_tooltip">
        <source>Send the selected playlist clip to DSK</source>
        <translation>Send the selected playlist clip to DSK</translation>
    </message>
    <message id="program.effects.accessible">
        <source>ON AIR effects</source>
        <translation>ON AIR effects</translation>
    </message>
    <message id="program.end_mode.accessible">
        <source>ON AIR end mode: %1</source>
        <translation>ON AIR end mode: %1</translation>
    </message>
    <message id="program.end_mode.panel_accessible">
        <source>ON AIR end mode</source>
        <translation>ON AIR end mode</translation>
    </message>
    <message id="program.error.accessible">
        <source>ON AIR error: %1</source>
        <translation>ON AIR error: %1</translation>
    </message>
    <message id="program.error.file_label">
        <source>ERROR | %1</source>
        <translation>ERROR | %1</translation>
    </message>
    <message id="program.error.label">
        <source>ON AIR ERROR</source>
        <translation>ON AIR ERROR</translation>
    </message>
    <message id="program.file.current_accessible">
        <source>Current on-air file: %1</source>
        <translation>Current on-air file: %1</translation>
    </message>
    <message id="program.file.none">
        <source>No file selected</source>
        <translation>No file selected</translation>
    </message>
    <message id="program.file.none_accessible">
        <source>No ON AIR file</source>
        <translation>No ON AIR file</translation>
    </message>
    <message id="program.ftb.accessible">
        <source>Toggle fade to black</source>
        <translation>Toggle fade to black</translation>
    </message>
    <message id="program.off_air">
        <source>OFF AIR</source>
        <translation>OFF AIR</translation>
    </message>
    <message id="program.off_air.accessible">
        <source>End ON AIR output</source>
        <translation>End ON AIR output</translation>
    </message>
    <message id="program.pause.accessible">
        <source>Pause on-air playback</source>
        <translation>Pause on-air playback</translation>
    </message>
    <message id="program.play.accessible">
        <source>Resume on-air playback</source>
        <translation>Resume on-air playback</translation>
    </message>
    <message id="program.play.tooltip">
        <source>Play the ON AIR clip</source>
        <translation>Play the ON AIR clip</translation>
    </message>
    <message id="program.playback_rate.button.accessible">
        <source>Set ON AIR playback speed to %1x</source>
        <translation>Set ON AIR playback speed to %1x</translation>
    </message>
    <message id="program.playback_rate.panel_accessible">
        <source>ON AIR playback speed</source>
        <translation>ON AIR playback speed</translation>
    </message>
    <message id="program.playback_rate.title">
        <source>PLAYBACK SPEED</source>
        <translation>PLAYBACK SPEED</translation>
    </message>
    <message id="program.remaining.accessible">
        <source>ON AIR remaining time: %1</source>
        <translation>ON AIR remaining time: %1</translation>
    </message>
    <message id="program.remaining.panel_accessible">
        <source>ON AIR remaining time</source>
        <translation>ON AIR remaining time</translation>
    </message>
    <message id="program.remaining.title">
        <source>REMAIN TIMER</source>
        <translation>REMAIN TIMER</translation>
    </message>
    <message id="program.remaining.total_accessible">
        <source>ON AIR Total remaining time: %1</source>
        <translation>ON AIR Total remaining time: %1</translation>
    </message>
    <message id="program.remaining.total_mode">
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message id="program.remaining.total_mode.accessible">
        <source>Show the Total remaining time</source>
        <translation>Show the Total remaining time</translation>
    </message>
    <message id="program.remaining.total_mode.tooltip">
        <source>Show the remaining time to the Map Total arrival point</source>
        <translation>Show the remaining time to the Map Total arrival point</translation>
    </message>
    <message id="program.section">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="program.seek.accessible">
        <source>ON AIR position</source>
        <translation>ON AIR position</translation>
    </message>
    <message id="program.time.title.elapsed">
        <source>ELAPSED TIME</source>
        <translation>ELAPSED TIME</translation>
    </message>
    <message id="program.time.title.source_tc">
        <source>SOURCE TIMECODE</source>
        <translation>SOURCE TIMECODE</translation>
    </message>
    <message id="program.transport.accessible">
        <source>ON AIR transport</source>
        <translation>ON AIR transport</translation>
    </message>
    <message id="settings.background.black">
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message id="settings.background.blue">
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message id="settings.background.color">
        <source>Background color</source>
        <translation>Background color</translation>
    </message>
    <message id="settings.background.green">
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message id="settings.background.other">
        <source>Other color...</source>
        <translation>Other color...</translation>
    </message>
    <message id="settings.background.picker">
        <source>Choose Color</source>
        <translation>Choose Color</translation>
    </message>
    <message id="settings.background.white">
        <source>White</source>
        <translation>White</translation>
    </message>
    <message id="settings.category.player_background">
        <source>Player Background Color</source>
        <translation>Player Background Color</translation>
    </message>
    <message id="video_output.multi_tooltip">
        <source>MULTI: each row plays on outputs 1 to 3 together.
Right-click: Multi-Output settings.</source>
        <translation>MULTI: each row plays on outputs 1 to 3 together.
Right-click: Multi-Output settings.</translation>
    </message>
    <message id="video_output.single_tooltip">
        <source>SINGLE: ON AIR on output 1 only.
Right-click: Multi-Output settings.</source>
        <translation>SINGLE: ON AIR on output 1 only.
Right-click: Multi-Output settings.</translation>
    </message>
    <message id="audio.delay.item">
        <source>On-air clip audio delay</source>
        <translation>On-air clip audio delay</translation>
    </message>
    <message id="audio.delay.master">
        <source>Master audio delay</source>
        <translation>Master audio delay</translation>
    </message>
    <message id="program.input_signal.accessible">
        <source>Current clip pre-fader input signal indicator</source>
        <translation>Current clip pre-fader input signal indicator</translation>
    </message>
    <message id="program.item">
        <source>CLIP</source>
        <translation>CLIP</translation>
    </message>
    <message id="program.item_meter.accessible">
        <source>Current clip post-fader audio level meter</source>
        <translation>Current clip post-fader audio level meter</translation>
    </message>
    <message id="program.item_mute.accessible">
        <source>CLIP mute</source>
        <translation>CLIP mute</translation>
    </message>
    <message id="program.item_mute.tooltip">
        <source>Mutes the ON AIR clip (the CLIP fader stays where it is). The master is not affected.</source>
        <translation>Mutes the ON AIR clip (the CLIP fader stays where it is). The master is not affected.</translation>
    </message>
    <message id="program.master">
        <source>MASTER</source>
        <translation>MASTER</translation>
    </message>
    <message id="program.master_meter.accessible">
        <source>ON AIR audio level meter</source>
        <translation>ON AIR audio level meter</translation>
    </message>
    <message id="program.mute">
        <source>MUTE</source>
        <translation>MUTE</translation>
    </message>
    <message id="program.mute.accessible">
        <source>ON AIR master mute</source>
        <translation>ON AIR master mute</translation>
    </message>
    <message id="program.mute.tooltip">
        <source>Mute ON AIR</source>
        <translation>Mute ON AIR</translation>
    </message>
    <message id="program.limit.ceiling">
        <source>Ceiling %1 dBFS</source>
        <translation>Ceiling %1 dBFS</translation>
    </message>
    <message id="program.limit.tooltip_on">
        <source>Master clip limiter on (ceiling %1 dBFS). Right-click to choose the ceiling.</source>
        <translation>Master clip limiter on (ceiling %1 dBFS). Right-click to choose the ceiling.</translation>
    </message>
    <message id="program.limit.tooltip_off">
        <source>Master clip limiter off (ceiling %1 dBFS). Right-click to choose the ceiling.</source>
        <translation>Master clip limiter off (ceiling %1 dBFS). Right-click to choose the ceiling.</translation>
    </message>
    <message id="audio.input.clipping">
        <source>Pre-fader input clipping</source>
        <translation>Pre-fader input clipping</translation>
    </message>
    <message id="audio.input.detected">
        <source>Pre-fader input detected</source>
        <translation>Pre-fader input detected</translation>
    </message>
    <message id="audio.input.none">
        <source>No pre-fader input</source>
        <translation>No pre-fader input</translation>
    </message>
    <message id="program.manual_fade_duration.accessible">
        <source>%1 %2 duration</source>
        <translation>%1 %2 duration</translation>
    </message>
    <message id="multi_output.timer.off">
        <source>Output off (turn it on in Multi-Output)</source>
        <translation>Output off (turn it on in Multi-Output)</translation>
    </message>
    <message id="multi_output.timer.black">
        <source>No clip (black)</source>
        <translation>No clip (black)</translation>
    </message>
</context>
</TS>
