<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="playlist.on_air.no_bulk">
        <source>Playlist-wide playback settings cannot be changed while ON AIR. Go OFF AIR first.</source>
        <translation>Playlist-wide playback settings cannot be changed while ON AIR. Go OFF AIR first.</translation>
    </message>
    <message id="playlist.bulk.pending_imports">
        <source>Wait for media analysis to finish before applying a playlist bulk operation.</source>
        <translation>Wait for media analysis to finish before applying a playlist bulk operation.</translation>
    </message>
    <message id="playlist.bulk.failed">
        <source>Could not apply the playlist bulk operation.</source>
        <translation>Could not apply the playlist bulk operation.</translation>
    </message>
    <message id="playlist.bulk.undo.playout_active">
        <source>Turn OFF AIR and turn DSK off before undoing a playlist bulk operation.</source>
        <translation>Turn OFF AIR and turn DSK off before undoing a playlist bulk operation.</translation>
    </message>
    <message id="playlist.bulk.undo.failed">
        <source>Could not undo the playlist bulk operation.</source>
        <translation>Could not undo the playlist bulk operation.</translation>
    </message>
    <message id="playlist.bulk.undo.kept_later_changes">
        <source>Undo completed. Later edits and deletions were kept.</source>
        <translation>Undo completed. Later edits and deletions were kept.</translation>
    </message>
    <message id="playlist.export.succeeded">
        <source>Exported %1 playlist(s) and %2 clip(s).</source>
        <translation>Exported %1 playlist(s) and %2 clip(s).</translation>
    </message>
    <message id="playlist.export.failed">
        <source>Playlist export failed.</source>
        <translation>Playlist export failed.</translation>
    </message>
    <message id="file_dialog.export_playlist.title">
        <source>Export Playlist</source>
        <translation>Export Playlist</translation>
    </message>
    <message id="file_dialog.import_playlist.title">
        <source>Import Playlist</source>
        <translation>Import Playlist</translation>
    </message>
    <message id="file_dialog.playlist.filter">
        <source>Orvane Playlist (*.json);;All Files (*.*)</source>
        <translation>Orvane Playlist (*.json);;All Files (*.*)</translation>
    </message>
</context>
</TS>
