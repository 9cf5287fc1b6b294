<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.output.applied">
        <source>ON AIR output device applied.</source>
        <translation>オンエア出力デバイスは適用済みです。</translation>
    </message>
    <message id="settings.output.applying">
        <source>Applying ON AIR output device…</source>
        <translation>オンエア出力デバイスを適用中…</translation>
    </message>
    <message id="settings.output.failed">
        <source>Could not apply the ON AIR output device. Select an available device and try again.</source>
        <translation>オンエア出力デバイスを適用できませんでした。使用できるデバイスを選択してください。</translation>
    </message>
    <message id="settings.output.pending">
        <source>Waiting until ON AIR is stopped.</source>
        <translation>オンエアの停止後に適用します。</translation>
    </message>
</context>
</TS>
