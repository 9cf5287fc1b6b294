<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="audio.output.default_followed">
        <source>ON AIR audio moved to the new default device: %1</source>
        <translation>ON AIR 音声を新しい既定のデバイスに切り替えました: %1</translation>
    </message>
    <message id="audio.output.default_reopened">
        <source>ON AIR audio was opened again on the system default device: %1</source>
        <translation>ON AIR 音声をシステムの既定のデバイスで開き直しました: %1</translation>
    </message>
    <message id="audio.output.fallback_applied">
        <source>%1 audio output setting changed to system default because the device was unavailable.</source>
        <translation>デバイスを使用できないため、%1 の音声出力設定をシステムの既定に変更しました。</translation>
    </message>
    <message id="audio.output.selection_changed">
        <source>%1 audio output setting changed to %2.</source>
        <translation>%1 の音声出力設定を %2 に変更しました。</translation>
    </message>
    <message id="audio.output.unavailable">
        <source>ON AIR audio output is unavailable. Video playout can continue. Check the audio output settings and device connection.</source>
        <translation>ON AIR の音声出力を使用できません。映像の送出は続けられます。音声出力の設定とデバイスの接続を確認してください。</translation>
    </message>
    <message id="audio.outputs.check_failed">
        <source>Could not check the audio devices. Please check the audio device settings.</source>
        <translation>音声デバイスを確認できませんでした。音声デバイスの設定を確認してください。</translation>
    </message>
    <message id="edit.pfl.device_not_configured">
        <source>No PFL audio device is configured.</source>
        <translation>PFL の音声デバイスが設定されていません。</translation>
    </message>
    <message id="settings.output.default">
        <source>System Default</source>
        <translation>システムの既定</translation>
    </message>
    <message id="settings.output.none">
        <source>No Device</source>
        <translation>デバイスなし</translation>
    </message>
    <message id="startup.audio_outputs_missing">
        <source>ON AIR and PFL audio devices not found.</source>
        <translation>ON AIR と PFL の音声デバイスが見つかりません。</translation>
    </message>
    <message id="startup.pfl_output_missing">
        <source>PFL audio device not found.</source>
        <translation>PFL の音声デバイスが見つかりません。</translation>
    </message>
    <message id="startup.program_output_missing">
        <source>ON AIR audio device not found.</source>
        <translation>ON AIR の音声デバイスが見つかりません。</translation>
    </message>
</context>
</TS>
