<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="common.add">
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message id="common.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="common.close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="common.goto">
        <source>GOTO</source>
        <translation>GOTO</translation>
    </message>
    <message id="common.next">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="common.pause">
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message id="common.play">
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message id="common.repeat">
        <source>Repeat</source>
        <translation>Repeat</translation>
    </message>
    <message id="common.stop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="edit.duration.decrease.accessible">
        <source>%1: decrease by 0.1 seconds</source>
        <translation>%1: decrease by 0.1 seconds</translation>
    </message>
    <message id="edit.duration.increase.accessible">
        <source>%1: increase by 0.1 seconds</source>
        <translation>%1: increase by 0.1 seconds</translation>
    </message>
    <message id="common.on">
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message id="common.off">
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
</context>
</TS>
