<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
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
</context>
</TS>
