<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="settings.categories.accessible">
        <source>Settings categories</source>
        <translation>Settings categories</translation>
    </message>
    <message id="settings.nav_group.basic">
        <source>PLAYOUT</source>
        <translation>PLAYOUT</translation>
    </message>
    <message id="settings.nav_group.video">
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message id="settings.nav_group.audio">
        <source>AUDIO</source>
        <translation>AUDIO</translation>
    </message>
    <message id="settings.nav_group.control">
        <source>CONTROL &amp; INTEGRATION</source>
        <translation>CONTROL &amp; INTEGRATION</translation>
    </message>
    <message id="settings.nav_group.system">
        <source>SYSTEM</source>
        <translation>SYSTEM</translation>
    </message>
    <message id="settings.navigation.playlist">
        <source>Playlist Settings</source>
        <translation>Playlist Settings</translation>
    </message>
    <message id="settings.navigation.on_air">
        <source>ON AIR Settings</source>
        <translation>ON AIR Settings</translation>
    </message>
    <message id="settings.navigation.multi_output">
        <source>Multi-Output</source>
        <translation>Multi-Output</translation>
    </message>
    <message id="settings.navigation.keystone">
        <source>Keystone</source>
        <translation>Keystone</translation>
    </message>
    <message id="settings.navigation.preview_output">
        <source>Preview Output</source>
        <translation>Preview Output</translation>
    </message>
    <message id="settings.navigation.audio_channels">
        <source>Audio Channels</source>
        <translation>Audio Channels</translation>
    </message>
    <message id="settings.playlist.title">
        <source>Playlist</source>
        <translation>Playlist</translation>
    </message>
    <message id="settings.playlist.description">
        <source>Configure playlist selection, audio thumbnails, and what happens after ON AIR ends. Changes are saved automatically.</source>
        <translation>Configure playlist selection, audio thumbnails, and what happens after ON AIR ends. Changes are saved automatically.</translation>
    </message>
    <message id="settings.category.playlist">
        <source>Playlist</source>
        <translation>Playlist</translation>
    </message>
    <message id="settings.playlist.edit_mode.field">
        <source>Open clips in EDIT</source>
        <translation>Open clips in EDIT</translation>
    </message>
    <message id="settings.playlist.edit_mode.accessible">
        <source>Open clips in EDIT</source>
        <translation>Open clips in EDIT</translation>
    </message>
    <message id="settings.playlist.edit_mode.button">
        <source>When a clip is double-clicked</source>
        <translation>When a clip is double-clicked</translation>
    </message>
    <message id="settings.playlist.edit_mode.selection">
        <source>When a clip is selected</source>
        <translation>When a clip is selected</translation>
    </message>
    <message id="settings.playlist.auto_select_next">
        <source>Select the next clip after ON AIR ends</source>
        <translation>Select the next clip after ON AIR ends</translation>
    </message>
    <message id="settings.playlist.auto_select_next.description">
        <source>When a clip's ON AIR ends, the clip below it becomes the selected clip.</source>
        <translation>When a clip's ON AIR ends, the clip below it becomes the selected clip.</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.field">
        <source>Audio file thumbnails</source>
        <translation>Audio file thumbnails</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.description">
        <source>What the playlist shows for a clip without pictures.</source>
        <translation>What the playlist shows for a clip without pictures.</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.waveform">
        <source>Waveform</source>
        <translation>Waveform</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.album_art">
        <source>Album art (waveform if unavailable)</source>
        <translation>Album art (waveform if unavailable)</translation>
    </message>
    <message id="settings.playlist.status_accessible">
        <source>Playlist settings status</source>
        <translation>Playlist settings status</translation>
    </message>
    <message id="settings.playlist.saved_automatically">
        <source>Playlist settings are saved automatically.</source>
        <translation>Playlist settings are saved automatically.</translation>
    </message>
    <message id="settings.playlist.save_failed">
        <source>Playlist settings could not be saved.</source>
        <translation>Playlist settings could not be saved.</translation>
    </message>
    <message id="settings.on_air.title">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="settings.on_air.description">
        <source>Configure ON AIR behavior and ON AIR controls. Changes are saved automatically.</source>
        <translation>Configure ON AIR behavior and ON AIR controls. Changes are saved automatically.</translation>
    </message>
    <message id="settings.category.on_air">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="settings.on_air.allow_same_item_retake">
        <source>Allow the same clip to be taken ON AIR again while it is already ON AIR</source>
        <translation>Allow the same clip to be taken ON AIR again while it is already ON AIR</translation>
    </message>
    <message id="settings.on_air.allow_same_item_retake.description">
        <source>Taking the clip that is ON AIR starts it again from its IN point.</source>
        <translation>Taking the clip that is ON AIR starts it again from its IN point.</translation>
    </message>
    <message id="settings.on_air.toggle_mode">
        <source>Toggle ON AIR and OFF AIR with one button</source>
        <translation>Toggle ON AIR and OFF AIR with one button</translation>
    </message>
    <message id="settings.on_air.show_playback_rate_controls">
        <source>Show playback-rate buttons</source>
        <translation>Show playback-rate buttons</translation>
    </message>
    <message id="settings.on_air.show_playback_rate_controls.description">
        <source>Shows the playback-rate buttons on the ON AIR panel.</source>
        <translation>Shows the playback-rate buttons on the ON AIR panel.</translation>
    </message>
    <message id="settings.on_air.disable_ftb_button">
        <source>Disable the FTB button</source>
        <translation>Disable the FTB button</translation>
    </message>
    <message id="settings.on_air.disable_ftb_button.description">
        <source>Hides the fade-to-black button on the ON AIR panel.</source>
        <translation>Hides the fade-to-black button on the ON AIR panel.</translation>
    </message>
    <message id="settings.on_air.status_accessible">
        <source>ON AIR settings status</source>
        <translation>ON AIR settings status</translation>
    </message>
    <message id="settings.on_air.saved_automatically">
        <source>ON AIR settings are saved automatically.</source>
        <translation>ON AIR settings are saved automatically.</translation>
    </message>
    <message id="settings.on_air.save_failed">
        <source>ON AIR settings could not be saved.</source>
        <translation>ON AIR settings could not be saved.</translation>
    </message>
</context>
</TS>
