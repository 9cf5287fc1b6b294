<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="multi_output.keystone_screen_title">
        <source>Keystone: %1</source>
        <translation>Keystone: %1</translation>
    </message>
    <message id="multi_output.keystone_program_title">
        <source>Keystone: output 1 to %1</source>
        <translation>Keystone: output 1 to %1</translation>
    </message>
    <message id="multi_output.keystone_title">
        <source>Keystone: Output %1</source>
        <translation>Keystone: Output %1</translation>
    </message>
    <message id="multi_output.keystone_hint">
        <source>Drag the corners (or type the positions in % of the output). The output updates live. Reset returns to the full picture.</source>
        <translation>Drag the corners (or type the positions in % of the output). The output updates live. Reset returns to the full picture.</translation>
    </message>
    <message id="multi_output.corner.top_left">
        <source>Top left</source>
        <translation>Top left</translation>
    </message>
    <message id="multi_output.corner.top_right">
        <source>Top right</source>
        <translation>Top right</translation>
    </message>
    <message id="multi_output.corner.bottom_right">
        <source>Bottom right</source>
        <translation>Bottom right</translation>
    </message>
    <message id="multi_output.corner.bottom_left">
        <source>Bottom left</source>
        <translation>Bottom left</translation>
    </message>
    <message id="multi_output.keystone_size">
        <source>Size (aspect locked)</source>
        <translation>Size (aspect locked)</translation>
    </message>
    <message id="multi_output.keystone_size_tooltip">
        <source>Scales the corrected picture about its centre without changing its aspect ratio. 100% = the current shape.</source>
        <translation>Scales the corrected picture about its centre without changing its aspect ratio. 100% = the current shape.</translation>
    </message>
    <message id="multi_output.screen_unused">
        <source>No output</source>
        <translation>No output</translation>
    </message>
    <message id="multi_output.screen_used_by">
        <source>Used by: %1</source>
        <translation>Used by: %1</translation>
    </message>
    <message id="multi_output.keystone_off">
        <source>No correction</source>
        <translation>No correction</translation>
    </message>
    <message id="multi_output.keystone_on">
        <source>Corrected</source>
        <translation>Corrected</translation>
    </message>
    <message id="multi_output.keystone">
        <source>Keystone...</source>
        <translation>Keystone...</translation>
    </message>
    <message id="multi_output.program_output">
        <source>Output 1 (%1)</source>
        <translation>Output 1 (%1)</translation>
    </message>
</context>
</TS>
