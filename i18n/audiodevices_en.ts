<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="audio.output.default_followed">
        <source>ON AIR audio moved to the new default device: %1</source>
        <translation>ON AIR audio moved to the new default device: %1</translation>
    </message>
    <message id="audio.output.default_reopened">
        <source>ON AIR audio was opened again on the system default device: %1</source>
        <translation>ON AIR audio was opened again on the system default device: %1</translation>
    </message>
    <message id="audio.output.fallback_applied">
        <source>%1 audio output setting changed to system default because the device was unavailable.</source>
        <translation>%1 audio output setting changed to system default because the device was unavailable.</translation>
    </message>
    <message id="audio.output.selection_changed">
        <source>%1 audio output setting changed to %2.</source>
        <translation>%1 audio output setting changed to %2.</translation>
    </message>
    <message id="audio.output.unavailable">
        <source>ON AIR audio output is unavailable. Video playout can continue. Check the audio output settings and device connection.</source>
        <translation>ON AIR audio output is unavailable. Video playout can continue. Check the audio output settings and device connection.</translation>
    </message>
    <message id="audio.outputs.check_failed">
        <source>Could not check the audio devices. Please check the audio device settings.</source>
        <translation>Could not check the audio devices. Please check the audio device settings.</translation>
    </message>
    <message id="edit.pfl.device_not_configured">
        <source>No PFL audio device is configured.</source>
        <translation>No PFL audio device is configured.</translation>
    </message>
    <message id="settings.output.default">
        <source>System Default</source>
        <translation>System Default</translation>
    </message>
    <message id="settings.output.none">
        <source>No Device</source>
        <translation>No Device</translation>
    </message>
    <message id="startup.audio_outputs_missing">
        <source>ON AIR and PFL audio devices not found.</source>
        <translation>ON AIR and PFL audio devices not found.</translation>
    </message>
    <message id="startup.pfl_output_missing">
        <source>PFL audio device not found.</source>
        <translation>PFL audio device not found.</translation>
    </message>
    <message id="startup.program_output_missing">
        <source>ON AIR audio device not found.</source>
        <translation>ON AIR audio device not found.</translation>
    </message>
</context>
</TS>
