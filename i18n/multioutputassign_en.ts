<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="multi_output.assign">
        <source>Assign File...</source>
        <translation>Assign File...</translation>
    </message>
    <message id="multi_output.clear">
        <source>Clear Assignment</source>
        <translation>Clear Assignment</translation>
    </message>
    <message id="multi_output.context_menu">
        <source>Multi-Output</source>
        <translation>Multi-Output</translation>
    </message>
    <message id="multi_output.context_assign">
        <source>Output %1: Choose File…</source>
        <translation>Output %1: Choose File…</translation>
    </message>
    <message id="multi_output.context_same">
        <source>Output %1: Same File as ON AIR</source>
        <translation>Output %1: Same File as ON AIR</translation>
    </message>
    <message id="multi_output.context_clear">
        <source>Output %1: Black (Clear)</source>
        <translation>Output %1: Black (Clear)</translation>
    </message>
    <message id="multi_output.bar_title">
        <source>Multi-output · clip %1</source>
        <translation>Multi-output · clip %1</translation>
    </message>
    <message id="multi_output.bar_no_row">
        <source>Select a clip to assign files to outputs 2 and 3.</source>
        <translation>Select a clip to assign files to outputs 2 and 3.</translation>
    </message>
    <message id="multi_output.bar_choose">
        <source>Choose file… (or drop a file here)</source>
        <translation>Choose file… (or drop a file here)</translation>
    </message>
    <message id="multi_output.bar_same">
        <source>Same as ON AIR</source>
        <translation>Same as ON AIR</translation>
    </message>
    <message id="multi_output.bar_black">
        <source>Black</source>
        <translation>Black</translation>
    </message>
</context>
</TS>
