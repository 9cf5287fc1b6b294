<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="file_dialog.add_files.title">
        <source>Add Files to Playlist</source>
        <translation>Add Files to Playlist</translation>
    </message>
    <message id="file_dialog.add_library_files.title">
        <source>Add Files to Filler Content</source>
        <translation>Add Files to Filler Content</translation>
    </message>
    <message id="file_dialog.media.filter">
        <source>Media Files (*.mp4 *.m4v *.mov *.webm *.mkv *.avi *.mxf *.ts *.mts *.m2ts *.wav *.mp3 *.flac *.m4a *.aac *.ogg *.opus *.aif *.aiff *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.gif);;All Files (*.*)</source>
        <translation>Media Files (*.mp4 *.m4v *.mov *.webm *.mkv *.avi *.mxf *.ts *.mts *.m2ts *.wav *.mp3 *.flac *.m4a *.aac *.ogg *.opus *.aif *.aiff *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.gif);;All Files (*.*)</translation>
    </message>
    <message id="image.add.description">
        <source>Add the original PNG/JPEG file without conversion and set how long Orvane displays it. Transparent PNG data is preserved.</source>
        <translation>Add the original PNG/JPEG file without conversion and set how long Orvane displays it. Transparent PNG data is preserved.</translation>
    </message>
    <message id="image.add.display_duration">
        <source>Display duration</source>
        <translation>Display duration</translation>
    </message>
    <message id="image.add.remember_session">
        <source>Remember this display duration for this session</source>
        <translation>Remember this display duration for this session</translation>
    </message>
    <message id="image.add.settings">
        <source>Image Settings</source>
        <translation>Image Settings</translation>
    </message>
    <message id="image.add.title">
        <source>Add Image</source>
        <translation>Add Image</translation>
    </message>
</context>
</TS>
