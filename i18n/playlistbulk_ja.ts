<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="playlist.on_air.no_bulk">
        <source>Playlist-wide playback settings cannot be changed while ON AIR. Go OFF AIR first.</source>
        <translation>ON AIR 中はプレイリスト全体の再生設定を変更できません。先に OFF AIR にしてください。</translation>
    </message>
    <message id="playlist.bulk.pending_imports">
        <source>Wait for media analysis to finish before applying a playlist bulk operation.</source>
        <translation>プレイリストの一括操作は、メディアの解析が終わってから行ってください。</translation>
    </message>
    <message id="playlist.bulk.failed">
        <source>Could not apply the playlist bulk operation.</source>
        <translation>プレイリストの一括操作を適用できませんでした。</translation>
    </message>
    <message id="playlist.bulk.undo.playout_active">
        <source>Turn OFF AIR and turn DSK off before undoing a playlist bulk operation.</source>
        <translation>一括操作を元に戻す前に OFF AIR にし、DSK をオフにしてください。</translation>
    </message>
    <message id="playlist.bulk.undo.failed">
        <source>Could not undo the playlist bulk operation.</source>
        <translation>プレイリストの一括操作を元に戻せませんでした。</translation>
    </message>
    <message id="playlist.bulk.undo.kept_later_changes">
        <source>Undo completed. Later edits and deletions were kept.</source>
        <translation>元に戻しました。その後の編集と削除はそのまま残しています。</translation>
    </message>
    <message id="playlist.export.succeeded">
        <source>Exported %1 playlist(s) and %2 clip(s).</source>
        <translation>%1 件のプレイリストと %2 件のクリップを書き出しました。</translation>
    </message>
    <message id="playlist.export.failed">
        <source>Playlist export failed.</source>
        <translation>プレイリストを書き出せませんでした。</translation>
    </message>
    <message id="file_dialog.export_playlist.title">
        <source>Export Playlist</source>
        <translation>プレイリストの書き出し</translation>
    </message>
    <message id="file_dialog.import_playlist.title">
        <source>Import Playlist</source>
        <translation>プレイリストの読み込み</translation>
    </message>
    <message id="file_dialog.playlist.filter">
        <source>Orvane Playlist (*.json);;All Files (*.*)</source>
        <translation>Orvane プレイリスト (*.json);;すべてのファイル (*.*)</translation>
    </message>
</context>
</TS>
