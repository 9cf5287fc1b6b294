<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="multi_output.error.screen">
        <source>The selected monitor is not connected.</source>
        <translation>The selected monitor is not connected.</translation>
    </message>
    <message id="multi_output.target.monitor_named">
        <source>Monitor %1</source>
        <translation>Monitor %1</translation>
    </message>
    <message id="multi_output.target.ndi_named">
        <source>NDI %1</source>
        <translation>NDI %1</translation>
    </message>
</context>
</TS>
