<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.category.audio_output">
        <source>Audio OUTPUT</source>
        <translation>Audio OUTPUT</translation>
    </message>
    <message id="settings.output.description">
        <source>Choose separate output devices for ON AIR and EDIT PFL.</source>
        <translation>Choose separate output devices for ON AIR and EDIT PFL.</translation>
    </message>
    <message id="settings.output.program_device">
        <source>ON AIR Output Device</source>
        <translation>ON AIR Output Device</translation>
    </message>
    <message id="settings.output.pfl_device">
        <source>EDIT PFL Output Device</source>
        <translation>EDIT PFL Output Device</translation>
    </message>
    <message id="settings.output.fallback_default">
        <source>Use system default when the selected ON AIR audio device is not found (ON AIR only)</source>
        <translation>Use system default when the selected ON AIR audio device is not found (ON AIR only)</translation>
    </message>
    <message id="settings.output.follow_default">
        <source>Follow the system default device when it changes</source>
        <translation>Follow the system default device when it changes</translation>
    </message>
    <message id="settings.output.follow_default_description">
        <source>While ON AIR uses System Default, a new default device is taken over once ON AIR is stopped.</source>
        <translation>While ON AIR uses System Default, a new default device is taken over once ON AIR is stopped.</translation>
    </message>
    <message id="settings.output.same_device">
        <source>ON AIR OUTPUT DEVICE and PFL DEVICE are the same.</source>
        <translation>ON AIR OUTPUT DEVICE and PFL DEVICE are the same.</translation>
    </message>
    <message id="settings.output.save_failed">
        <source>Could not save the output device setting.</source>
        <translation>Could not save the output device setting.</translation>
    </message>
    <message id="settings.output.unavailable">
        <source>Unavailable — %1</source>
        <translation>Unavailable — %1</translation>
    </message>
    <message id="settings.output.current_program">
        <source>Current ON AIR output: %1</source>
        <translation>Current ON AIR output: %1</translation>
    </message>
    <message id="settings.meter.title">
        <source>Level Meters</source>
        <translation>Level Meters</translation>
    </message>
    <message id="settings.meter.unit">
        <source>Display unit</source>
        <translation>Display unit</translation>
    </message>
    <message id="settings.meter.alignment">
        <source>Reference level</source>
        <translation>Reference level</translation>
    </message>
    <message id="settings.meter.spl">
        <source>Sound pressure at the reference level</source>
        <translation>Sound pressure at the reference level</translation>
    </message>
    <message id="settings.meter.alignment.smpte">
        <source>-20 dBFS = +4 dBu (SMPTE RP 155 / ARIB, Japan), loudness target -24 LKFS</source>
        <translation>-20 dBFS = +4 dBu (SMPTE RP 155 / ARIB, Japan), loudness target -24 LKFS</translation>
    </message>
    <message id="settings.meter.alignment.ebu">
        <source>-18 dBFS = 0 dBu (EBU R68), loudness target -23 LUFS</source>
        <translation>-18 dBFS = 0 dBu (EBU R68), loudness target -23 LUFS</translation>
    </message>
    <message id="settings.meter.description">
        <source>Applies at once to every level meter of Orvane.</source>
        <translation>Applies at once to every level meter of Orvane.</translation>
    </message>
    <message id="settings.meter.save_failed">
        <source>Could not save the level meter setting.</source>
        <translation>Could not save the level meter setting.</translation>
    </message>
    <message id="settings.category.appearance">
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message id="settings.appearance.description">
        <source>Choose the Controller's visual style and UI text size.</source>
        <translation>Choose the Controller's visual style and UI text size.</translation>
    </message>
    <message id="settings.appearance.skin">
        <source>Controller skin</source>
        <translation>Controller skin</translation>
    </message>
    <message id="settings.appearance.apply_accessible">
        <source>Apply the selected Controller skin</source>
        <translation>Apply the selected Controller skin</translation>
    </message>
    <message id="settings.appearance.status_accessible">
        <source>Skin status</source>
        <translation>Skin status</translation>
    </message>
    <message id="settings.appearance.current_skin">
        <source>Current skin: %1</source>
        <translation>Current skin: %1</translation>
    </message>
    <message id="settings.appearance.apply_failed">
        <source>Skin could not be applied: %1</source>
        <translation>Skin could not be applied: %1</translation>
    </message>
    <message id="settings.appearance.save_failed">
        <source>Applied for this session, but the preference could not be saved: %1</source>
        <translation>Applied for this session, but the preference could not be saved: %1</translation>
    </message>
    <message id="settings.appearance.controller_fullscreen">
        <source>Show the Controller fullscreen (also at the next start; F11 switches it)</source>
        <translation>Show the Controller fullscreen (also at the next start; F11 switches it)</translation>
    </message>
    <message id="settings.appearance.controller_fullscreen.description">
        <source>Shows the Controller window fullscreen now and at every start.</source>
        <translation>Shows the Controller window fullscreen now and at every start.</translation>
    </message>
    <message id="settings.appearance.fullscreen_save_failed">
        <source>Could not save the fullscreen setting.</source>
        <translation>Could not save the fullscreen setting.</translation>
    </message>
    <message id="settings.category.accessibility">
        <source>Accessibility</source>
        <translation>Accessibility</translation>
    </message>
    <message id="settings.accessibility.description">
        <source>Make the text of the whole Controller larger.</source>
        <translation>Make the text of the whole Controller larger.</translation>
    </message>
    <message id="settings.accessibility.text_size">
        <source>UI text size</source>
        <translation>UI text size</translation>
    </message>
    <message id="settings.accessibility.preview">
        <source>Playlist / Settings
Adjust the slider to find a comfortable text size.</source>
        <translation>Playlist / Settings
Adjust the slider to find a comfortable text size.</translation>
    </message>
    <message id="settings.accessibility.small">
        <source>Small (current size)</source>
        <translation>Small (current size)</translation>
    </message>
    <message id="settings.accessibility.medium">
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message id="settings.accessibility.large">
        <source>Large</source>
        <translation>Large</translation>
    </message>
    <message id="settings.accessibility.save_failed">
        <source>Could not save the text size. Please try again.</source>
        <translation>Could not save the text size. Please try again.</translation>
    </message>
    <message id="settings.accessibility.controller_scale">
        <source>Controller size on large monitors</source>
        <translation>Controller size on large monitors</translation>
    </message>
    <message id="settings.accessibility.controller_scale_windows">
        <source>Follow the display scale of the desktop (show more on a larger monitor)</source>
        <translation>Follow the display scale of the desktop (show more on a larger monitor)</translation>
    </message>
    <message id="settings.accessibility.controller_scale_resolution">
        <source>Enlarge with the resolution (same layout as 1920x1080)</source>
        <translation>Enlarge with the resolution (same layout as 1920x1080)</translation>
    </message>
    <message id="settings.accessibility.controller_scale_note">
        <source>Applied when Orvane is restarted. To make everything larger, change the display scale in the desktop's display settings.</source>
        <translation>Applied when Orvane is restarted. To make everything larger, change the display scale in the desktop's display settings.</translation>
    </message>
    <message id="settings.accessibility.scale_save_failed">
        <source>Could not save the Controller size setting.</source>
        <translation>Could not save the Controller size setting.</translation>
    </message>
    <message id="settings.category.time_language">
        <source>Language &amp; Time</source>
        <translation>Language &amp; Time</translation>
    </message>
    <message id="settings.time_language.description">
        <source>Choose the display language and how the Controller shows the time.</source>
        <translation>Choose the display language and how the Controller shows the time.</translation>
    </message>
    <message id="settings.category.language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="settings.language.description">
        <source>The language of menus, dialogs and messages. It changes at once.</source>
        <translation>The language of menus, dialogs and messages. It changes at once.</translation>
    </message>
    <message id="settings.language.field">
        <source>Display language</source>
        <translation>Display language</translation>
    </message>
    <message id="settings.language.combo_accessible">
        <source>Display language</source>
        <translation>Display language</translation>
    </message>
    <message id="settings.language.changed">
        <source>Language changed to %1.</source>
        <translation>Language changed to %1.</translation>
    </message>
    <message id="settings.language.change_failed">
        <source>The language could not be changed: %1</source>
        <translation>The language could not be changed: %1</translation>
    </message>
    <message id="settings.time.title">
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message id="settings.time.zone">
        <source>Time zone</source>
        <translation>Time zone</translation>
    </message>
    <message id="settings.time.system">
        <source>System time zone</source>
        <translation>System time zone</translation>
    </message>
    <message id="settings.time.sync">
        <source>Synchronize time</source>
        <translation>Synchronize time</translation>
    </message>
    <message id="settings.time.syncing">
        <source>Synchronizing time...</source>
        <translation>Synchronizing time...</translation>
    </message>
    <message id="settings.time.remaining">
        <source>Default remaining timer</source>
        <translation>Default remaining timer</translation>
    </message>
    <message id="settings.time.item">
        <source>Single clip</source>
        <translation>Single clip</translation>
    </message>
    <message id="settings.time.total">
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message id="settings.time.font">
        <source>Current time font</source>
        <translation>Current time font</translation>
    </message>
    <message id="settings.time.size">
        <source>Current time font size</source>
        <translation>Current time font size</translation>
    </message>
    <message id="settings.time.save_failed">
        <source>Could not save time settings.</source>
        <translation>Could not save time settings.</translation>
    </message>
    <message id="settings.category.video_output">
        <source>Video Output</source>
        <translation>Video Output</translation>
    </message>
    <message id="settings.video_output.description">
        <source>Control the ON AIR and Controller windows and fullscreen output resolution. Always on Top requires separate displays for ON AIR and Controller.</source>
        <translation>Control the ON AIR and Controller windows and fullscreen output resolution. Always on Top requires separate displays for ON AIR and Controller.</translation>
    </message>
    <message id="settings.gpu.device">
        <source>Rendering GPU</source>
        <translation>Rendering GPU</translation>
    </message>
    <message id="settings.gpu.auto">
        <source>Automatic (ON AIR display GPU)</source>
        <translation>Automatic (ON AIR display GPU)</translation>
    </message>
    <message id="settings.gpu.missing_choice">
        <source>Saved GPU is unavailable (automatic fallback)</source>
        <translation>Saved GPU is unavailable (automatic fallback)</translation>
    </message>
    <message id="settings.gpu.software">
        <source>Use software video decoding</source>
        <translation>Use software video decoding</translation>
    </message>
    <message id="settings.gpu.not_started">
        <source>GPU output has not started.</source>
        <translation>GPU output has not started.</translation>
    </message>
    <message id="settings.gpu.current">
        <source>Current GPU: %1
Video decoding: %2</source>
        <translation>Current GPU: %1
Video decoding: %2</translation>
    </message>
    <message id="settings.gpu.mode_software">
        <source>Software (GPU rendering remains enabled)</source>
        <translation>Software (GPU rendering remains enabled)</translation>
    </message>
    <message id="settings.gpu.mode_hardware">
        <source>Hardware decoding on the selected GPU; software fallback for unsupported codecs</source>
        <translation>Hardware decoding on the selected GPU; software fallback for unsupported codecs</translation>
    </message>
    <message id="settings.gpu.fallback">
        <source>The saved GPU was unavailable at startup. The ON AIR display GPU is in use.</source>
        <translation>The saved GPU was unavailable at startup. The ON AIR display GPU is in use.</translation>
    </message>
    <message id="settings.gpu.restart_note">
        <source>Changes are saved immediately and take effect after restarting Orvane. Playback is not interrupted. Automatic follows the ON AIR display at startup.</source>
        <translation>Changes are saved immediately and take effect after restarting Orvane. Playback is not interrupted. Automatic follows the ON AIR display at startup.</translation>
    </message>
    <message id="settings.gpu.restart_pending">
        <source>Saved. Restart Orvane to apply the GPU and decoding settings. Current playback keeps its existing settings.</source>
        <translation>Saved. Restart Orvane to apply the GPU and decoding settings. Current playback keeps its existing settings.</translation>
    </message>
    <message id="settings.gpu.save_failed">
        <source>Could not save the GPU settings.</source>
        <translation>Could not save the GPU settings.</translation>
    </message>
    <message id="settings.gpu.prioritize">
        <source>Give playout priority over other applications (CPU, GPU, memory)</source>
        <translation>Give playout priority over other applications (CPU, GPU, memory)</translation>
    </message>
    <message id="settings.gpu.prioritize_note">
        <source>Recommended on a dedicated playout PC. Orvane runs at high CPU and GPU priority, is not slowed down in the background and keeps its memory from being paged out. Applies at once. Now: %1</source>
        <translation>Recommended on a dedicated playout PC. Orvane runs at high CPU and GPU priority, is not slowed down in the background and keeps its memory from being paged out. Applies at once. Now: %1</translation>
    </message>
    <message id="settings.gpu.step.cpu_high">
        <source>CPU high</source>
        <translation>CPU high</translation>
    </message>
    <message id="settings.gpu.step.cpu_normal">
        <source>CPU normal</source>
        <translation>CPU normal</translation>
    </message>
    <message id="settings.gpu.step.power_throttling_off">
        <source>power throttling off</source>
        <translation>power throttling off</translation>
    </message>
    <message id="settings.gpu.step.gpu_high">
        <source>GPU high</source>
        <translation>GPU high</translation>
    </message>
    <message id="settings.gpu.step.gpu_normal">
        <source>GPU normal</source>
        <translation>GPU normal</translation>
    </message>
    <message id="settings.gpu.step.memory_kept">
        <source>memory %1 MB kept</source>
        <translation>memory %1 MB kept</translation>
    </message>
    <message id="settings.gpu.step.memory_resident">
        <source>memory kept resident</source>
        <translation>memory kept resident</translation>
    </message>
    <message id="settings.gpu.step.memory_normal">
        <source>memory normal</source>
        <translation>memory normal</translation>
    </message>
    <message id="settings.gpu.step.failed">
        <source>%1 (failed)</source>
        <translation>%1 (failed)</translation>
    </message>
    <message id="settings.gpu.step.not_available">
        <source>%1 (not available on this system)</source>
        <translation>%1 (not available on this system)</translation>
    </message>
    <message id="settings.gpu.step.separator">
        <source>, </source>
        <translation>, </translation>
    </message>
    <message id="settings.gpu.priority_save_failed">
        <source>Could not save the playout priority setting.</source>
        <translation>Could not save the playout priority setting.</translation>
    </message>
    <message id="clock.sync.succeeded">
        <source>App clock synchronized.</source>
        <translation>App clock synchronized.</translation>
    </message>
    <message id="clock.sync.failed_keep_time">
        <source>Clock sync failed. Keeping the last synchronized time.</source>
        <translation>Clock sync failed. Keeping the last synchronized time.</translation>
    </message>
    <message id="clock.sync.failed_local_time">
        <source>Clock sync failed. Using the local computer time.</source>
        <translation>Clock sync failed. Using the local computer time.</translation>
    </message>
</context>
</TS>
