<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="test_patterns.description">
        <source>File names appear in the Test Pattern menu in this order. Changes are saved immediately. Files are registered by path; keep them in place. Removing an entry does not delete its file or existing playlist clips.</source>
        <translation>File names appear in the Test Pattern menu in this order. Changes are saved immediately. Files are registered by path; keep them in place. Removing an entry does not delete its file or existing playlist clips.</translation>
    </message>
    <message id="test_patterns.add">
        <source>Add Files...</source>
        <translation>Add Files...</translation>
    </message>
    <message id="test_patterns.remove">
        <source>Remove from List</source>
        <translation>Remove from List</translation>
    </message>
    <message id="test_patterns.up">
        <source>Move Up</source>
        <translation>Move Up</translation>
    </message>
    <message id="test_patterns.down">
        <source>Move Down</source>
        <translation>Move Down</translation>
    </message>
    <message id="test_patterns.restore">
        <source>Restore Bundled Items</source>
        <translation>Restore Bundled Items</translation>
    </message>
    <message id="test_patterns.filter">
        <source>Media (*.mp4 *.mov *.mkv *.webm *.avi *.mxf *.m4v *.mpg *.mpeg *.ts *.png *.jpg *.jpeg *.wav *.mp3 *.flac *.aac *.m4a *.ogg *.aif *.aiff)</source>
        <translation>Media (*.mp4 *.mov *.mkv *.webm *.avi *.mxf *.m4v *.mpg *.mpeg *.ts *.png *.jpg *.jpeg *.wav *.mp3 *.flac *.aac *.m4a *.ogg *.aif *.aiff)</translation>
    </message>
    <message id="test_patterns.save_failed">
        <source>Could not save the test pattern list.</source>
        <translation>Could not save the test pattern list.</translation>
    </message>
    <message id="test_patterns.rejected">
        <source>Could not register: %1</source>
        <translation>Could not register: %1</translation>
    </message>
</context>
</TS>
