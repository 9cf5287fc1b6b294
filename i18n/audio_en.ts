<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.output.applied">
        <source>ON AIR output device applied.</source>
        <translation>ON AIR output device applied.</translation>
    </message>
    <message id="settings.output.applying">
        <source>Applying ON AIR output device…</source>
        <translation>Applying ON AIR output device…</translation>
    </message>
    <message id="settings.output.failed">
        <source>Could not apply the ON AIR output device. Select an available device and try again.</source>
        <translation>Could not apply the ON AIR output device. Select an available device and try again.</translation>
    </message>
    <message id="settings.output.pending">
        <source>Waiting until ON AIR is stopped.</source>
        <translation>Waiting until ON AIR is stopped.</translation>
    </message>
</context>
</TS>
