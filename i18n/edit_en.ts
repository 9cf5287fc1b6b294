<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="deck.time.accessible">
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message id="edit.apply">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="edit.aspect_mode">
        <source>Aspect</source>
        <translation>Aspect</translation>
    </message>
    <message id="edit.aspect_mode.fill">
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message id="edit.aspect_mode.fit">
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
    <message id="edit.aspect_mode.stretch">
        <source>Stretch</source>
        <translation>Stretch</translation>
    </message>
    <message id="edit.audio_channels.accessible">
        <source>EDIT audio channels</source>
        <translation>EDIT audio channels</translation>
    </message>
    <message id="edit.audio_channels.title">
        <source>AUDIO CH</source>
        <translation>AUDIO CH</translation>
    </message>
    <message id="edit.end_mode.accessible">
        <source>EDIT end mode settings</source>
        <translation>EDIT end mode settings</translation>
    </message>
    <message id="edit.file.current_accessible">
        <source>Current EDIT file: %1</source>
        <translation>Current EDIT file: %1</translation>
    </message>
    <message id="edit.file.none_accessible">
        <source>Current EDIT file: none</source>
        <translation>Current EDIT file: none</translation>
    </message>
    <message id="edit.goto_target">
        <source>GOTO Destination</source>
        <translation>GOTO Destination</translation>
    </message>
    <message id="edit.meter_accessible">
        <source>EDIT audio level meter</source>
        <translation>EDIT audio level meter</translation>
    </message>
    <message id="edit.monitor_accessible">
        <source>Independent EDIT monitor</source>
        <translation>Independent EDIT monitor</translation>
    </message>
    <message id="edit.nominal_strip.accessible">
        <source>EDIT nominal volume and PFL</source>
        <translation>EDIT nominal volume and PFL</translation>
    </message>
    <message id="edit.nominal_volume">
        <source>Nominal Volume</source>
        <translation>Nominal Volume</translation>
    </message>
    <message id="edit.points.accessible">
        <source>EDIT In, Out and thumbnail points</source>
        <translation>EDIT In, Out and thumbnail points</translation>
    </message>
    <message id="edit.points.title">
        <source>IN / OUT / THUMBNAIL</source>
        <translation>IN / OUT / THUMBNAIL</translation>
    </message>
    <message id="edit.repeat_count">
        <source>Count</source>
        <translation>Count</translation>
    </message>
    <message id="edit.repeat_end_mode">
        <source>After Repeat</source>
        <translation>After Repeat</translation>
    </message>
    <message id="edit.repeat_option">
        <source>Repeat Option</source>
        <translation>Repeat Option</translation>
    </message>
    <message id="edit.row.accessible">
        <source>EDIT MULTI row timing</source>
        <translation>EDIT MULTI row timing</translation>
    </message>
    <message id="edit.section">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="edit.seek_accessible">
        <source>EDIT position</source>
        <translation>EDIT position</translation>
    </message>
    <message id="edit.set_in">
        <source>Set In</source>
        <translation>Set In</translation>
    </message>
    <message id="edit.set_out">
        <source>Set Out</source>
        <translation>Set Out</translation>
    </message>
    <message id="edit.show_time.end">
        <source>Set End</source>
        <translation>Set End</translation>
    </message>
    <message id="edit.show_time.start">
        <source>Set Start</source>
        <translation>Set Start</translation>
    </message>
    <message id="edit.start_mode.accessible">
        <source>EDIT start mode settings</source>
        <translation>EDIT start mode settings</translation>
    </message>
    <message id="edit.start_mode.title">
        <source>START MODE</source>
        <translation>START MODE</translation>
    </message>
    <message id="edit.thumbnail.accessible">
        <source>Thumbnail position</source>
        <translation>Thumbnail position</translation>
    </message>
    <message id="edit.thumbnail.auto">
        <source>Auto Thumb</source>
        <translation>Auto Thumb</translation>
    </message>
    <message id="edit.thumbnail.auto.tooltip">
        <source>Choose the thumbnail frame automatically</source>
        <translation>Choose the thumbnail frame automatically</translation>
    </message>
    <message id="edit.thumbnail.auto_value">
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message id="edit.thumbnail.current">
        <source>Set Thumb</source>
        <translation>Set Thumb</translation>
    </message>
    <message id="edit.thumbnail.current.tooltip">
        <source>Use the current EDIT frame as the clip's thumbnail</source>
        <translation>Use the current EDIT frame as the clip's thumbnail</translation>
    </message>
    <message id="edit.thumbnail.time.tooltip">
        <source>Enter the thumbnail position as HH:MM:SS.cc, then press Enter; leave empty for automatic</source>
        <translation>Enter the thumbnail position as HH:MM:SS.cc, then press Enter; leave empty for automatic</translation>
    </message>
    <message id="edit.transport.accessible">
        <source>EDIT transport controls</source>
        <translation>EDIT transport controls</translation>
    </message>
</context>
</TS>
