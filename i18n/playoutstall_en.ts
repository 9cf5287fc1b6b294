<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="program.error.output_stalled">
        <source>ON AIR output stopped. Take the next clip; if it does not recover, restart Orvane.</source>
        <translation>ON AIR output stopped. Take the next clip; if it does not recover, restart Orvane.</translation>
    </message>
</context>
</TS>
