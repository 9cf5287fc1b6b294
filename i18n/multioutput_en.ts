<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="multi_output.window_title">
        <source>Multi-Output</source>
        <translation>Multi-Output</translation>
    </message>
    <message id="multi_output.mode">
        <source>Use multi-output (outputs 2 and 3; off: both are off)</source>
        <translation>Use multi-output (outputs 2 and 3; off: both are off)</translation>
    </message>
    <message id="multi_output.main_title">
        <source>Output 1 = ON AIR (fullscreen output)</source>
        <translation>Output 1 = ON AIR (fullscreen output)</translation>
    </message>
    <message id="multi_output.main_hint_window">
        <source>Output 1 is the ON AIR fullscreen output. Keystone: Settings &gt; Keystone.</source>
        <translation>Output 1 is the ON AIR fullscreen output. Keystone: Settings &gt; Keystone.</translation>
    </message>
    <message id="multi_output.main_screen">
        <source>Fullscreen output is on: %1</source>
        <translation>Fullscreen output is on: %1</translation>
    </message>
    <message id="multi_output.screens_title">
        <source>Keystone per screen</source>
        <translation>Keystone per screen</translation>
    </message>
    <message id="multi_output.screens_hint">
        <source>Each monitor keeps its own keystone, in single and multi-output mode; it is used by whichever output is on that screen. While you adjust it, a crosshatch is shown on that screen.</source>
        <translation>Each monitor keeps its own keystone, in single and multi-output mode; it is used by whichever output is on that screen. While you adjust it, a crosshatch is shown on that screen.</translation>
    </message>
    <message id="keystone.window_title">
        <source>Keystone</source>
        <translation>Keystone</translation>
    </message>
</context>
</TS>
