<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="multi_output.menu.title">
        <source>OUT %1 · %2  %3</source>
        <translation>OUT %1 · %2  %3</translation>
    </message>
    <message id="multi_output.menu.output_off">
        <source>OUT %1 is off (turn it on in Multi-Output)</source>
        <translation>OUT %1 is off (turn it on in Multi-Output)</translation>
    </message>
    <message id="multi_output.menu.edit">
        <source>Open in EDIT	Double-click</source>
        <translation>Open in EDIT	Double-click</translation>
    </message>
    <message id="multi_output.menu.solo">
        <source>Play Only This Clip (SOLO)</source>
        <translation>Play Only This Clip (SOLO)</translation>
    </message>
    <message id="multi_output.menu.solo_stop">
        <source>Stop SOLO</source>
        <translation>Stop SOLO</translation>
    </message>
    <message id="multi_output.menu.replace">
        <source>Choose File...</source>
        <translation>Choose File...</translation>
    </message>
    <message id="multi_output.menu.same">
        <source>Same File as OUT 1</source>
        <translation>Same File as OUT 1</translation>
    </message>
    <message id="multi_output.menu.clear">
        <source>Make Empty (black)</source>
        <translation>Make Empty (black)</translation>
    </message>
    <message id="multi_output.menu.duplicate_row">
        <source>Duplicate Row	Ctrl+D</source>
        <translation>Duplicate Row	Ctrl+D</translation>
    </message>
    <message id="multi_output.menu.remove_row">
        <source>Remove Row	Delete</source>
        <translation>Remove Row	Delete</translation>
    </message>
    <message id="multi_output.menu.solo_out1">
        <source>ON AIR Only This Clip (OUT 2 / OUT 3 keep playing)</source>
        <translation>ON AIR Only This Clip (OUT 2 / OUT 3 keep playing)</translation>
    </message>
</context>
</TS>
