<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.preview_output.description">
        <source>Shows the ON AIR picture with the preview counters full screen on PC screens and/or sends it as its own NDI source, at the same frame rate and resolution as OUT 1. The counters are the ones ticked in View &gt; Preview Guides. No audio is sent.</source>
        <translation>Shows the ON AIR picture with the preview counters full screen on PC screens and/or sends it as its own NDI source, at the same frame rate and resolution as OUT 1. The counters are the ones ticked in View &gt; Preview Guides. No audio is sent.</translation>
    </message>
    <message id="settings.preview_output.screens">
        <source>Screens</source>
        <translation>Screens</translation>
    </message>
    <message id="settings.preview_output.screen_in_use">
        <source> (in use by the Controller or OUT 1)</source>
        <translation> (in use by the Controller or OUT 1)</translation>
    </message>
    <message id="settings.preview_output.guides">
        <source>Show guides</source>
        <translation>Show guides</translation>
    </message>
    <message id="settings.preview_output.screen_note">
        <source>A ticked screen shows the preview full screen. Screens used by the Controller or OUT 1 cannot be chosen; if one of them moves there later, the preview leaves that screen.</source>
        <translation>A ticked screen shows the preview full screen. Screens used by the Controller or OUT 1 cannot be chosen; if one of them moves there later, the preview leaves that screen.</translation>
    </message>
    <message id="settings.preview_output.ndi">
        <source>NDI</source>
        <translation>NDI</translation>
    </message>
    <message id="settings.preview_output.ndi_no_addon">
        <source>The NDI add-on is not installed.</source>
        <translation>The NDI add-on is not installed.</translation>
    </message>
    <message id="settings.preview_output.ndi_off">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="settings.preview_output.ndi_error">
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message id="settings.preview_output.ndi_running">
        <source>Sending as &quot;%1&quot; (%2 frames)</source>
        <translation>Sending as &quot;%1&quot; (%2 frames)</translation>
    </message>
    <message id="settings.preview_output.ndi_starting">
        <source>Starting…</source>
        <translation>Starting…</translation>
    </message>
    <message id="ndi_outputs.managed_note">
        <source>NDI destinations are added, renamed and removed in Settings &gt; NDI.</source>
        <translation>NDI destinations are added, renamed and removed in Settings &gt; NDI.</translation>
    </message>
</context>
</TS>
