<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="menu.on_air">
        <source>On Air</source>
        <translation>On Air</translation>
    </message>
    <message id="menu.on_air.ItemFadeIn">
        <source>CLIP Audio Fade In</source>
        <translation>CLIP Audio Fade In</translation>
    </message>
    <message id="menu.on_air.ItemFadeOut">
        <source>CLIP Audio Fade Out</source>
        <translation>CLIP Audio Fade Out</translation>
    </message>
    <message id="menu.on_air.macro_editor">
        <source>Macro Editor…</source>
        <translation>Macro Editor…</translation>
    </message>
    <message id="menu.on_air.MasterFadeIn">
        <source>Main Audio Fade In</source>
        <translation>Main Audio Fade In</translation>
    </message>
    <message id="menu.on_air.MasterFadeOut">
        <source>Main Audio Fade Out</source>
        <translation>Main Audio Fade Out</translation>
    </message>
    <message id="menu.on_air.OffAir">
        <source>Off Air</source>
        <translation>Off Air</translation>
    </message>
    <message id="menu.on_air.TakeOnAir">
        <source>On Air</source>
        <translation>On Air</translation>
    </message>
    <message id="menu.on_air.ToggleFtb">
        <source>FTB</source>
        <translation>FTB</translation>
    </message>
    <message id="menu.on_air.ToggleOnAirPlayback">
        <source>Play / Pause</source>
        <translation>Play / Pause</translation>
    </message>
    <message id="menu.tools.test_pattern">
        <source>Test Pattern</source>
        <translation>Test Pattern</translation>
    </message>
    <message id="test_patterns.empty">
        <source>No test patterns registered</source>
        <translation>No test patterns registered</translation>
    </message>
</context>
</TS>
