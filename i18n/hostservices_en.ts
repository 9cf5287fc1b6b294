<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="display.recommend.detail">
        <source>Text and buttons are smaller than designed. Before operating, set the desktop's display settings so the screen is large enough: 1920 x 1080 or higher at 100 % scale, or a higher resolution with a larger scale (for example 2560 x 1440 at 125 % or 3840 x 2160 at 150 %), then restart Orvane.</source>
        <translation>Text and buttons are smaller than designed. Before operating, set the desktop's display settings so the screen is large enough: 1920 x 1080 or higher at 100 % scale, or a higher resolution with a larger scale (for example 2560 x 1440 at 125 % or 3840 x 2160 at 150 %), then restart Orvane.</translation>
    </message>
    <message id="display.recommend.text">
        <source>The operation display is %1 x %2 at %3 % scale. At this setting the Controller does not fit and has been shrunk.</source>
        <translation>The operation display is %1 x %2 at %3 % scale. At this setting the Controller does not fit and has been shrunk.</translation>
    </message>
    <message id="display.recommend.title">
        <source>Display settings</source>
        <translation>Display settings</translation>
    </message>
    <message id="footer.tip.av">
        <source>A/V - audio/video offset</source>
        <translation>A/V - audio/video offset</translation>
    </message>
    <message id="footer.tip.drop">
        <source>Drop - dropped frames</source>
        <translation>Drop - dropped frames</translation>
    </message>
    <message id="footer.tip.io">
        <source>IO Δ - audio timing between outputs</source>
        <translation>IO Δ - audio timing between outputs</translation>
    </message>
    <message id="footer.tip.out">
        <source>OUT - fullscreen output</source>
        <translation>OUT - fullscreen output</translation>
    </message>
    <message id="footer.tip.pair">
        <source>PC %1% / Orvane %2%</source>
        <translation>PC %1% / Orvane %2%</translation>
    </message>
    <message id="footer.tip.preview">
        <source>PV - ON AIR preview</source>
        <translation>PV - ON AIR preview</translation>
    </message>
    <message id="footer.tip.resolution">
        <source>Resolution: %1</source>
        <translation>Resolution: %1</translation>
    </message>
    <message id="resume.banner.display_message">
        <source>The display configuration changed (a display was connected or disconnected, or a resolution changed). Restart Orvane to make video and audio playback stable again.</source>
        <translation>The display configuration changed (a display was connected or disconnected, or a resolution changed). Restart Orvane to make video and audio playback stable again.</translation>
    </message>
    <message id="system_load.av">
        <source>A/V %1 ms</source>
        <translation>A/V %1 ms</translation>
    </message>
    <message id="system_load.av_detail">
        <source>Audio pipeline %1 ms + delays %2 ms, video path about %3 ms</source>
        <translation>Audio pipeline %1 ms + delays %2 ms, video path about %3 ms</translation>
    </message>
    <message id="system_load.av_tooltip">
        <source>Estimated audio/video offset of the ON AIR output (positive = sound later than picture). Green within EBU R37 (-40 to +60 ms). Display and speaker processing are not included.</source>
        <translation>Estimated audio/video offset of the ON AIR output (positive = sound later than picture). Green within EBU R37 (-40 to +60 ms). Display and speaker processing are not included.</translation>
    </message>
    <message id="system_load.description">
        <source>Updated about once per second. PC: system-wide. Orvane: main process only, excluding helper processes. CPU: percentage of total CPU capacity. GPU: busiest engine for each scope. RAM: physical memory usage / total RAM. VRAM: local dedicated memory usage / total dedicated capacity across GPUs. PC warnings turn red at 90% and clear below 85%. --%: unavailable.</source>
        <translation>Updated about once per second. PC: system-wide. Orvane: main process only, excluding helper processes. CPU: percentage of total CPU capacity. GPU: busiest engine for each scope. RAM: physical memory usage / total RAM. VRAM: local dedicated memory usage / total dedicated capacity across GPUs. PC warnings turn red at 90% and clear below 85%. --%: unavailable.</translation>
    </message>
    <message id="system_load.disk_tooltip">
        <source>DISK: active time of the busiest physical disk (as in Task Manager). Near 100% the disk cannot keep up and playback may stutter.</source>
        <translation>DISK: active time of the busiest physical disk (as in Task Manager). Near 100% the disk cannot keep up and playback may stutter.</translation>
    </message>
    <message id="system_load.drop">
        <source>Drop %1</source>
        <translation>Drop %1</translation>
    </message>
    <message id="system_load.drop_tooltip">
        <source>Frames dropped since the current clip went ON AIR: frames missing in the decoded video plus fullscreen frames shown too long. Red when any frame was dropped.</source>
        <translation>Frames dropped since the current clip went ON AIR: frames missing in the decoded video plus fullscreen frames shown too long. Red when any frame was dropped.</translation>
    </message>
    <message id="system_load.fullscreen">
        <source>OUT %1 fps</source>
        <translation>OUT %1 fps</translation>
    </message>
    <message id="system_load.fullscreen_description">
        <source>Updated about once per second. FPS: frames submitted to fullscreen output, including repeated frames. Resolution: output video dimensions in pixels. --: unavailable or waiting for measurement.</source>
        <translation>Updated about once per second. FPS: frames submitted to fullscreen output, including repeated frames. Resolution: output video dimensions in pixels. --: unavailable or waiting for measurement.</translation>
    </message>
    <message id="system_load.io">
        <source>IO Δ %1 ms</source>
        <translation>IO Δ %1 ms</translation>
    </message>
    <message id="system_load.io_tooltip">
        <source>Largest audio timing difference between the ON AIR output and the extra outputs (Audio Channels &gt; Output Routing).</source>
        <translation>Largest audio timing difference between the ON AIR output and the extra outputs (Audio Channels &gt; Output Routing).</translation>
    </message>
    <message id="system_load.pair_note">
        <source>Each value: whole PC / Orvane %1 main process. DISK shows the whole PC; Orvane's read and write rate is in its tooltip.</source>
        <translation>Each value: whole PC / Orvane %1 main process. DISK shows the whole PC; Orvane's read and write rate is in its tooltip.</translation>
    </message>
    <message id="system_load.pc">
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message id="system_load.preview">
        <source>PV %1 fps</source>
        <translation>PV %1 fps</translation>
    </message>
    <message id="system_load.preview_description">
        <source>Frames per second the ON AIR preview monitor is showing (15 in the single view, 10 in the 4-split view; lower under load). --: not ON AIR.</source>
        <translation>Frames per second the ON AIR preview monitor is showing (15 in the single view, 10 in the 4-split view; lower under load). --: not ON AIR.</translation>
    </message>
    <message id="system_load.process_disk_tooltip">
        <source>DISK: Orvane's own read + write rate (files and devices).</source>
        <translation>DISK: Orvane's own read + write rate (files and devices).</translation>
    </message>
</context>
</TS>
