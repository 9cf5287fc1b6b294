<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="test_patterns.description">
        <source>File names appear in the Test Pattern menu in this order. Changes are saved immediately. Files are registered by path; keep them in place. Removing an entry does not delete its file or existing playlist clips.</source>
        <translation>ファイル名はこの順でテストパターンメニューに表示されます。変更はすぐに保存されます。ファイルはパスで登録されるため、移動しないでください。項目を削除しても、ファイルや既存のプレイリストのクリップは削除されません。</translation>
    </message>
    <message id="test_patterns.add">
        <source>Add Files...</source>
        <translation>ファイルを追加...</translation>
    </message>
    <message id="test_patterns.remove">
        <source>Remove from List</source>
        <translation>リストから削除</translation>
    </message>
    <message id="test_patterns.up">
        <source>Move Up</source>
        <translation>上へ移動</translation>
    </message>
    <message id="test_patterns.down">
        <source>Move Down</source>
        <translation>下へ移動</translation>
    </message>
    <message id="test_patterns.restore">
        <source>Restore Bundled Items</source>
        <translation>同梱の項目を戻す</translation>
    </message>
    <message id="test_patterns.filter">
        <source>Media (*.mp4 *.mov *.mkv *.webm *.avi *.mxf *.m4v *.mpg *.mpeg *.ts *.png *.jpg *.jpeg *.wav *.mp3 *.flac *.aac *.m4a *.ogg *.aif *.aiff)</source>
        <translation>メディア (*.mp4 *.mov *.mkv *.webm *.avi *.mxf *.m4v *.mpg *.mpeg *.ts *.png *.jpg *.jpeg *.wav *.mp3 *.flac *.aac *.m4a *.ogg *.aif *.aiff)</translation>
    </message>
    <message id="test_patterns.save_failed">
        <source>Could not save the test pattern list.</source>
        <translation>テストパターンの一覧を保存できませんでした。</translation>
    </message>
    <message id="test_patterns.rejected">
        <source>Could not register: %1</source>
        <translation>登録できませんでした: %1</translation>
    </message>
</context>
</TS>
