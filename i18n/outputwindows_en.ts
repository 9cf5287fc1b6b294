<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="display.builtin">
        <source>Built-in display</source>
        <translation>Built-in display</translation>
    </message>
    <message id="display.numbered">
        <source>Display %1</source>
        <translation>Display %1</translation>
    </message>
    <message id="display.main_marker">
        <source>[Main]</source>
        <translation>[Main]</translation>
    </message>
    <message id="menu.view">
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message id="menu.view.fullscreen">
        <source>Fullscreen</source>
        <translation>Fullscreen</translation>
    </message>
    <message id="menu.view.fullscreen.always_on_top">
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message id="menu.view.fullscreen.minimize">
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message id="menu.view.fullscreen.display_target_window">
        <source>Display Destination Window</source>
        <translation>Display Destination Window</translation>
    </message>
    <message id="menu.view.fullscreen.output_off">
        <source>Off (turn it on in Settings &gt; Multi-Output)</source>
        <translation>Off (turn it on in Settings &gt; Multi-Output)</translation>
    </message>
    <message id="menu.view.fullscreen.not_display">
        <source>Not shown on a display (NDI)</source>
        <translation>Not shown on a display (NDI)</translation>
    </message>
    <message id="menu.view.controller">
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message id="menu.view.controller.fullscreen">
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message id="settings.video_output.maximum_resolution">
        <source>Maximum output resolution</source>
        <translation>Maximum output resolution</translation>
    </message>
    <message id="settings.video_output.resolution_note">
        <source>Changes are saved immediately and apply after restarting Orvane. For 4K fullscreen, also set the output display to 3840 x 2160 in the desktop's display settings. The ON AIR monitor resolution stays unchanged.</source>
        <translation>Changes are saved immediately and apply after restarting Orvane. For 4K fullscreen, also set the output display to 3840 x 2160 in the desktop's display settings. The ON AIR monitor resolution stays unchanged.</translation>
    </message>
    <message id="settings.video_output.resolution_current">
        <source>Current output: %1</source>
        <translation>Current output: %1</translation>
    </message>
    <message id="settings.video_output.resolution_pending">
        <source>Current output: %1. Restart Orvane to apply the saved resolution.</source>
        <translation>Current output: %1. Restart Orvane to apply the saved resolution.</translation>
    </message>
    <message id="settings.video_output.resolution_save_failed">
        <source>Could not save the output resolution.</source>
        <translation>Could not save the output resolution.</translation>
    </message>
    <message id="settings.video_output.scaling_note">
        <source>Applies immediately to the fullscreen ON AIR output when the display is not 16:9. Keep 16:9 adds black bars at the top and bottom or left and right. The ON AIR monitor and the NDI output are not affected.</source>
        <translation>Applies immediately to the fullscreen ON AIR output when the display is not 16:9. Keep 16:9 adds black bars at the top and bottom or left and right. The ON AIR monitor and the NDI output are not affected.</translation>
    </message>
    <message id="settings.video_output.scaling_save_failed">
        <source>Could not save the fullscreen aspect ratio.</source>
        <translation>Could not save the fullscreen aspect ratio.</translation>
    </message>
    <message id="output.on_air.no_display_change">
        <source>The output cannot be moved to another display while ON AIR.</source>
        <translation>The output cannot be moved to another display while ON AIR.</translation>
    </message>
</context>
</TS>
