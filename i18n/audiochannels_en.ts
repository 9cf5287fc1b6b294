<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="audio_channels.edit_section">
        <source>EDIT: channel volume of the clip in EDIT (saved with the clip)</source>
        <translation>EDIT: channel volume of the clip in EDIT (saved with the clip)</translation>
    </message>
    <message id="audio_channels.no_media">
        <source>No media</source>
        <translation>No media</translation>
    </message>
    <message id="audio_channels.off">
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message id="audio_channels.onair_section">
        <source>ON AIR master: channel volume for every clip</source>
        <translation>ON AIR master: channel volume for every clip</translation>
    </message>
    <message id="audio_channels.reset">
        <source>Reset to 0 dB</source>
        <translation>Reset to 0 dB</translation>
    </message>
    <message id="audio_channels.source_channels">
        <source>Media channels: %1</source>
        <translation>Media channels: %1</translation>
    </message>
    <message id="audio_channels.tab.mixer">
        <source>16CH Mixer</source>
        <translation>16CH Mixer</translation>
    </message>
    <message id="audio_channels.tab.routing">
        <source>Output Routing</source>
        <translation>Output Routing</translation>
    </message>
    <message id="audio_channels.window_title">
        <source>Audio Channels</source>
        <translation>Audio Channels</translation>
    </message>
    <message id="edit.pfl.failed">
        <source>PFL output is unavailable. Check the selected device, then turn PFL on again.</source>
        <translation>PFL output is unavailable. Check the selected device, then turn PFL on again.</translation>
    </message>
    <message id="edit.pfl.helper_missing">
        <source>The PFL output component could not be found.</source>
        <translation>The PFL output component could not be found.</translation>
    </message>
    <message id="edit.pfl.no_device">
        <source>Choose EDIT PFL Output Device in Settings.</source>
        <translation>Choose EDIT PFL Output Device in Settings.</translation>
    </message>
    <message id="edit.pfl.off">
        <source>PFL OFF — listen before nominal volume.</source>
        <translation>PFL OFF — listen before nominal volume.</translation>
    </message>
    <message id="edit.pfl.on">
        <source>PFL ON — listening before nominal volume.</source>
        <translation>PFL ON — listening before nominal volume.</translation>
    </message>
    <message id="edit.pfl.opening">
        <source>Opening the PFL output device…</source>
        <translation>Opening the PFL output device…</translation>
    </message>
    <message id="network_video.output_disabled">
        <source>NDI output is disabled.</source>
        <translation>NDI output is disabled.</translation>
    </message>
    <message id="project.audio_only_note">
        <source>This project is Audio Only. External video output is not available.</source>
        <translation>This project is Audio Only. External video output is not available.</translation>
    </message>
    <message id="routing.add">
        <source>Add Output</source>
        <translation>Add Output</translation>
    </message>
    <message id="routing.align">
        <source>Align Delays</source>
        <translation>Align Delays</translation>
    </message>
    <message id="routing.align_hint">
        <source>All outputs share one clock, so only the delays differ. Sets every output to the largest delay. To compensate a device or room, measure its latency and add it to that output's delay.</source>
        <translation>All outputs share one clock, so only the delays differ. Sets every output to the largest delay. To compensate a device or room, measure its latency and add it to that output's delay.</translation>
    </message>
    <message id="routing.applied">
        <source>Applied.</source>
        <translation>Applied.</translation>
    </message>
    <message id="routing.apply">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="routing.channels">
        <source>Channels</source>
        <translation>Channels</translation>
    </message>
    <message id="routing.delay">
        <source>Delay</source>
        <translation>Delay</translation>
    </message>
    <message id="routing.device">
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message id="routing.device_ndi">
        <source>NDI (main NDI output)</source>
        <translation>NDI (main NDI output)</translation>
    </message>
    <message id="routing.enabled">
        <source>Use</source>
        <translation>Use</translation>
    </message>
    <message id="routing.extra_title">
        <source>Output %1</source>
        <translation>Output %1</translation>
    </message>
    <message id="routing.main_hint">
        <source>Media channels mixed into the ON AIR stereo output (columns 1-16, rows L/R).</source>
        <translation>Media channels mixed into the ON AIR stereo output (columns 1-16, rows L/R).</translation>
    </message>
    <message id="routing.main_short">
        <source>ON AIR output</source>
        <translation>ON AIR output</translation>
    </message>
    <message id="routing.main_title">
        <source>ON AIR output (%1)</source>
        <translation>ON AIR output (%1)</translation>
    </message>
    <message id="routing.matrix_hint">
        <source>Extra outputs: rows are sources (media channels 1-16, PGM stereo mix), columns are the output's channels.</source>
        <translation>Extra outputs: rows are sources (media channels 1-16, PGM stereo mix), columns are the output's channels.</translation>
    </message>
    <message id="routing.mode.custom">
        <source>Custom: choose where each of the 16 channels goes</source>
        <translation>Custom: choose where each of the 16 channels goes</translation>
    </message>
    <message id="routing.mode.stereo">
        <source>2CH stereo (default): media channels 1/2 go to the ON AIR output L/R</source>
        <translation>2CH stereo (default): media channels 1/2 go to the ON AIR output L/R</translation>
    </message>
    <message id="routing.pfl_pair">
        <source>EDIT preview (PFL) channels on the PFL device:</source>
        <translation>EDIT preview (PFL) channels on the PFL device:</translation>
    </message>
    <message id="routing.pfl_pair_tooltip">
        <source>The PFL device is chosen in Settings &gt; Audio OUTPUT. Pairs above 1/2 need a multichannel device; the pair is limited to the device's channels.</source>
        <translation>The PFL device is chosen in Settings &gt; Audio OUTPUT. Pairs above 1/2 need a multichannel device; the pair is limited to the device's channels.</translation>
    </message>
    <message id="routing.remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="routing.restart_needed">
        <source>Saved. Changed devices, channel counts or added outputs take effect after Orvane restarts.</source>
        <translation>Saved. Changed devices, channel counts or added outputs take effect after Orvane restarts.</translation>
    </message>
    <message id="routing.save_failed">
        <source>Could not save the routing. Nothing was applied; check that the settings file can be written.</source>
        <translation>Could not save the routing. Nothing was applied; check that the settings file can be written.</translation>
    </message>
    <message id="routing.source.deck">
        <source>Media %1</source>
        <translation>Media %1</translation>
    </message>
    <message id="routing.source.mix_l">
        <source>PGM L</source>
        <translation>PGM L</translation>
    </message>
    <message id="routing.source.mix_r">
        <source>PGM R</source>
        <translation>PGM R</translation>
    </message>
    <message id="routing.sync_line">
        <source>%1 (%2): delay %3 ms</source>
        <translation>%1 (%2): delay %3 ms</translation>
    </message>
    <message id="routing.sync_spread">
        <source>Largest difference between outputs: %1 ms</source>
        <translation>Largest difference between outputs: %1 ms</translation>
    </message>
    <message id="routing.sync_title">
        <source>Sync between outputs</source>
        <translation>Sync between outputs</translation>
    </message>
    <message id="routing.system_default">
        <source>System Default</source>
        <translation>System Default</translation>
    </message>
</context>
</TS>
