<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="file_dialog.add_files.title">
        <source>Add Files to Playlist</source>
        <translation>プレイリストにファイルを追加</translation>
    </message>
    <message id="file_dialog.add_library_files.title">
        <source>Add Files to Filler Content</source>
        <translation>Filler Content にファイルを追加</translation>
    </message>
    <message id="file_dialog.media.filter">
        <source>Media Files (*.mp4 *.m4v *.mov *.webm *.mkv *.avi *.mxf *.ts *.mts *.m2ts *.wav *.mp3 *.flac *.m4a *.aac *.ogg *.opus *.aif *.aiff *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.gif);;All Files (*.*)</source>
        <translation>メディアファイル (*.mp4 *.m4v *.mov *.webm *.mkv *.avi *.mxf *.ts *.mts *.m2ts *.wav *.mp3 *.flac *.m4a *.aac *.ogg *.opus *.aif *.aiff *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.gif);;すべてのファイル (*.*)</translation>
    </message>
    <message id="image.add.description">
        <source>Add the original PNG/JPEG file without conversion and set how long Orvane displays it. Transparent PNG data is preserved.</source>
        <translation>元の PNG/JPEG ファイルを変換せずに追加し、Orvane が表示する時間を設定します。PNG の透過データは保持されます。</translation>
    </message>
    <message id="image.add.display_duration">
        <source>Display duration</source>
        <translation>表示時間</translation>
    </message>
    <message id="image.add.remember_session">
        <source>Remember this display duration for this session</source>
        <translation>このセッション中はこの表示時間を使う</translation>
    </message>
    <message id="image.add.settings">
        <source>Image Settings</source>
        <translation>画像の設定</translation>
    </message>
    <message id="image.add.title">
        <source>Add Image</source>
        <translation>画像の追加</translation>
    </message>
</context>
</TS>
