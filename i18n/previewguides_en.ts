<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="menu.view.guides">
        <source>Preview Guides</source>
        <translation>Preview Guides</translation>
    </message>
    <message id="menu.view.guides.edit">
        <source>Show on EDIT Preview</source>
        <translation>Show on EDIT Preview</translation>
    </message>
    <message id="menu.view.guides.on_air">
        <source>Show on ON AIR Preview (OUT 1-3 in MULTI)</source>
        <translation>Show on ON AIR Preview (OUT 1-3 in MULTI)</translation>
    </message>
    <message id="menu.view.guides.adaptive">
        <source>Invert Lines Against the Picture</source>
        <translation>Invert Lines Against the Picture</translation>
    </message>
    <message id="menu.view.guides.ratio_4_3">
        <source>4:3 Frame</source>
        <translation>4:3 Frame</translation>
    </message>
    <message id="menu.view.guides.ratio_1_1">
        <source>1:1 Frame</source>
        <translation>1:1 Frame</translation>
    </message>
    <message id="menu.view.guides.ratio_9_16">
        <source>9:16 Frame (Vertical)</source>
        <translation>9:16 Frame (Vertical)</translation>
    </message>
    <message id="menu.view.guides.ratio_2_39">
        <source>2.39:1 Frame (Cinema)</source>
        <translation>2.39:1 Frame (Cinema)</translation>
    </message>
    <message id="menu.view.guides.safe_areas">
        <source>Action / Title Safe (93% / 90%)</source>
        <translation>Action / Title Safe (93% / 90%)</translation>
    </message>
    <message id="menu.view.guides.thirds">
        <source>Rule of Thirds</source>
        <translation>Rule of Thirds</translation>
    </message>
    <message id="menu.view.guides.center">
        <source>Center Mark</source>
        <translation>Center Mark</translation>
    </message>
    <message id="menu.view.guides.counter_tc">
        <source>ON AIR Preview: Timecode</source>
        <translation>ON AIR Preview: Timecode</translation>
    </message>
    <message id="menu.view.guides.counter_remain">
        <source>ON AIR Preview: Remaining Time</source>
        <translation>ON AIR Preview: Remaining Time</translation>
    </message>
    <message id="menu.view.guides.counter_total">
        <source>ON AIR Preview: Total Remaining</source>
        <translation>ON AIR Preview: Total Remaining</translation>
    </message>
    <message id="menu.view.guides.counter_timer">
        <source>ON AIR Preview: Same as REMAIN TIMER</source>
        <translation>ON AIR Preview: Same as REMAIN TIMER</translation>
    </message>
</context>
</TS>
