<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="audio.delay.nominal">
        <source>Nominal audio delay</source>
        <translation>Nominal audio delay</translation>
    </message>
    <message id="audio.delay.tooltip">
        <source>0 = OFF; 1-6 frames at 30 fps (33.33-200 ms). Changing the value clears buffered audio. Stop/seek discards the delayed tail.</source>
        <translation>0 = OFF; 1-6 frames at 30 fps (33.33-200 ms). Changing the value clears buffered audio. Stop/seek discards the delayed tail.</translation>
    </message>
    <message id="operator_timer.increase">
        <source>%1: increase</source>
        <translation>%1: increase</translation>
    </message>
    <message id="operator_timer.decrease">
        <source>%1: decrease</source>
        <translation>%1: decrease</translation>
    </message>
</context>
</TS>
