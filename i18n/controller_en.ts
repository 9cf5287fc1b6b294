<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="controller.feature_unavailable">
        <source>%1 is not available in this version.</source>
        <translation>%1 is not available in this version.</translation>
    </message>
    <message id="menu.edit">
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message id="menu.file">
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message id="menu.file.add">
        <source>Add File</source>
        <translation>Add File</translation>
    </message>
    <message id="menu.file.exit">
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message id="menu.file.export_playlist">
        <source>Export Playlist</source>
        <translation>Export Playlist</translation>
    </message>
    <message id="menu.file.export_settings">
        <source>Export Settings</source>
        <translation>Export Settings</translation>
    </message>
    <message id="menu.file.import_playlist">
        <source>Import Playlist</source>
        <translation>Import Playlist</translation>
    </message>
    <message id="menu.file.import_settings">
        <source>Import Settings</source>
        <translation>Import Settings</translation>
    </message>
    <message id="menu.file.new_project">
        <source>New Project…</source>
        <translation>New Project…</translation>
    </message>
    <message id="menu.file.open_project">
        <source>Open Project…</source>
        <translation>Open Project…</translation>
    </message>
    <message id="menu.file.project_folder">
        <source>Project Folder…</source>
        <translation>Project Folder…</translation>
    </message>
    <message id="menu.file.restore_previous_session">
        <source>Restore Previous Session</source>
        <translation>Restore Previous Session</translation>
    </message>
    <message id="menu.file.save_project">
        <source>Save Project</source>
        <translation>Save Project</translation>
    </message>
    <message id="menu.file.save_project_as">
        <source>Save Project As…</source>
        <translation>Save Project As…</translation>
    </message>
    <message id="menu.file.settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="menu.help">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="menu.help.manual">
        <source>User Manual (PDF)</source>
        <translation>User Manual (PDF)</translation>
    </message>
    <message id="playlist.conversion.playlist_action_unavailable">
        <source>%1 is unavailable while media analysis is in progress.</source>
        <translation>%1 is unavailable while media analysis is in progress.</translation>
    </message>
    <message id="playlist.add_media.some_failed">
        <source>Some files could not be added.</source>
        <translation>Some files could not be added.</translation>
    </message>
    <message id="playlist.import.failed">
        <source>Playlist import failed.</source>
        <translation>Playlist import failed.</translation>
    </message>
    <message id="playlist.import.playout_active">
        <source>Turn OFF AIR and turn DSK off before importing a playlist.</source>
        <translation>Turn OFF AIR and turn DSK off before importing a playlist.</translation>
    </message>
    <message id="playlist.import.succeeded">
        <source>Imported %1 playlist(s) and %2 clip(s).</source>
        <translation>Imported %1 playlist(s) and %2 clip(s).</translation>
    </message>
    <message id="playlist.restore_previous.failed">
        <source>Previous session restore failed.</source>
        <translation>Previous session restore failed.</translation>
    </message>
    <message id="playlist.restore_previous.playout_active">
        <source>Turn OFF AIR and turn DSK off before restoring the previous session.</source>
        <translation>Turn OFF AIR and turn DSK off before restoring the previous session.</translation>
    </message>
    <message id="playlist.restore_previous.succeeded">
        <source>Restored %1 playlist(s) and %2 clip(s) from the previous session.</source>
        <translation>Restored %1 playlist(s) and %2 clip(s) from the previous session.</translation>
    </message>
    <message id="project.audio_only_marker">
        <source>[Audio Only]</source>
        <translation>[Audio Only]</translation>
    </message>
    <message id="project.new_on_air">
        <source>A clip is ON AIR. Go OFF AIR, then create the new project.</source>
        <translation>A clip is ON AIR. Go OFF AIR, then create the new project.</translation>
    </message>
    <message id="project.new_save_question">
        <source>Save "%1" before creating a new project?</source>
        <translation>Save "%1" before creating a new project?</translation>
    </message>
    <message id="project.open_failed">
        <source>Could not open the project.</source>
        <translation>Could not open the project.</translation>
    </message>
    <message id="project.not_regular_file">
        <source>Could not open the project: it is not a regular file.</source>
        <translation>Could not open the project: it is not a regular file.</translation>
    </message>
    <message id="project.opened">
        <source>Opened the project "%1".</source>
        <translation>Opened the project "%1".</translation>
    </message>
    <message id="project.overwrite">
        <source>Replace the existing project "%1"?</source>
        <translation>Replace the existing project "%1"?</translation>
    </message>
    <message id="project.save_failed">
        <source>Could not save the project.</source>
        <translation>Could not save the project.</translation>
    </message>
    <message id="project.saved">
        <source>Saved the project "%1".</source>
        <translation>Saved the project "%1".</translation>
    </message>
    <message id="project.unsaved_question">
        <source>Save the changes to "%1"?</source>
        <translation>Save the changes to "%1"?</translation>
    </message>
    <message id="project.unsaved_title">
        <source>Unsaved Changes</source>
        <translation>Unsaved Changes</translation>
    </message>
    <message id="project.untitled">
        <source>Untitled</source>
        <translation>Untitled</translation>
    </message>
    <message id="quit.on_air.detail">
        <source>The video and audio output stops.</source>
        <translation>The video and audio output stops.</translation>
    </message>
    <message id="quit.on_air.question">
        <source>A clip is ON AIR. Quit Orvane anyway?</source>
        <translation>A clip is ON AIR. Quit Orvane anyway?</translation>
    </message>
    <message id="quit.on_air.title">
        <source>Quit Orvane</source>
        <translation>Quit Orvane</translation>
    </message>
    <message id="settings.manage.failed">
        <source>Could not save or restore settings. Check the file format and write permissions.</source>
        <translation>Could not save or restore settings. Check the file format and write permissions.</translation>
    </message>
    <message id="footer.tip.settings">
        <source>Opens the settings.</source>
        <translation>Opens the settings.</translation>
    </message>
    <message id="footer.tip.wordclock">
        <source>Word clock</source>
        <translation>Word clock</translation>
    </message>
    <message id="wordclock.values">
        <source>%1 ppm, error %2 ms</source>
        <translation>%1 ppm, error %2 ms</translation>
    </message>
    <message id="wordclock.near_limit">
        <source>Word clock: close to the limit (%1). Beyond 25 ms it pulls in again, and the sound may click once.</source>
        <translation>Word clock: close to the limit (%1). Beyond 25 ms it pulls in again, and the sound may click once.</translation>
    </message>
    <message id="wordclock.caution">
        <source>Word clock: the error is growing (%1). Still in sync.</source>
        <translation>Word clock: the error is growing (%1). Still in sync.</translation>
    </message>
    <message id="wordclock.synced">
        <source>Word clock synced (%1)</source>
        <translation>Word clock synced (%1)</translation>
    </message>
    <message id="wordclock.short.syncing">
        <source>Syncing</source>
        <translation>Syncing</translation>
    </message>
    <message id="wordclock.syncing">
        <source>Word clock syncing... up to 3 min (%1)</source>
        <translation>Word clock syncing... up to 3 min (%1)</translation>
    </message>
    <message id="wordclock.not_synced">
        <source>Word clock not synced: check the audio output device</source>
        <translation>Word clock not synced: check the audio output device</translation>
    </message>
    <message id="wordclock.tooltip">
        <source>The ON AIR audio output follows the word clock of the audio device. Right after Orvane starts or the device changes, it takes up to 3 minutes to settle; a clip played then may have noise in its sound. Wait until this shows green (synced) before the show.</source>
        <translation>The ON AIR audio output follows the word clock of the audio device. Right after Orvane starts or the device changes, it takes up to 3 minutes to settle; a clip played then may have noise in its sound. Wait until this shows green (synced) before the show.</translation>
    </message>
    <message id="resume.banner.message">
        <source>Resumed from sleep or hibernation. Restart Orvane to make video and audio playback stable again.</source>
        <translation>Resumed from sleep or hibernation. Restart Orvane to make video and audio playback stable again.</translation>
    </message>
    <message id="resume.banner.later_message">
        <source>Restart the application later.</source>
        <translation>Restart the application later.</translation>
    </message>
    <message id="resume.banner.gpu_message">
        <source>The GPU used for the ON AIR output was reset or removed. Restart Orvane to restore video output.</source>
        <translation>The GPU used for the ON AIR output was reset or removed. Restart Orvane to restore video output.</translation>
    </message>
    <message id="resume.banner.audio_message">
        <source>The audio output device changed. Audio continues on the new default device; restart Orvane to make playback stable again.</source>
        <translation>The audio output device changed. Audio continues on the new default device; restart Orvane to make playback stable again.</translation>
    </message>
    <message id="resume.banner.audio_lost_message">
        <source>The ON AIR audio output device was disconnected. Reconnect it or choose another device in Settings &gt; Audio OUTPUT, then restart Orvane to make playback stable again.</source>
        <translation>The ON AIR audio output device was disconnected. Reconnect it or choose another device in Settings &gt; Audio OUTPUT, then restart Orvane to make playback stable again.</translation>
    </message>
    <message id="resume.banner.restart">
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message id="resume.banner.later">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="resume.restart.title">
        <source>Restart Orvane</source>
        <translation>Restart Orvane</translation>
    </message>
    <message id="resume.restart.on_air">
        <source>ON AIR is playing. Restarting stops the output. Restart now?</source>
        <translation>ON AIR is playing. Restarting stops the output. Restart now?</translation>
    </message>
    <message id="resume.restart.failed">
        <source>Could not start Orvane again. Start it again from the applications menu or a terminal.</source>
        <translation>Could not start Orvane again. Start it again from the applications menu or a terminal.</translation>
    </message>
    <message id="numpad_entry.number">
        <source>Clip %1 (keypad Enter: standby)</source>
        <translation>Clip %1 (keypad Enter: standby)</translation>
    </message>
    <message id="numpad_entry.selected">
        <source>Clip %1 is on standby</source>
        <translation>Clip %1 is on standby</translation>
    </message>
    <message id="numpad_entry.not_found">
        <source>Clip %1 is not in this playlist</source>
        <translation>Clip %1 is not in this playlist</translation>
    </message>
</context>
</TS>
