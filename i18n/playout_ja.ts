<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="audio_fader.item_description">
        <source>Current clip volume: %1 dB. This value is not carried over to the next clip. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</source>
        <translation>現在のクリップの音量: %1 dB。この値は次のクリップへ引き継がれません。上下キーで1 dB、Page Up/Downで5 dB変更し、ダブルクリックで0 dBへ戻します。</translation>
    </message>
    <message id="audio_fader.item_name">
        <source>Current clip volume fader</source>
        <translation>現在のクリップの音量フェーダー</translation>
    </message>
    <message id="audio_fader.item_tooltip">
        <source>Current clip volume: %1 dB
Not carried over to the next clip
Double-click to reset to 0 dB</source>
        <translation>現在のクリップの音量: %1 dB
次のクリップへは引き継ぎません
ダブルクリックで0 dBへ戻す</translation>
    </message>
    <message id="audio_fader.master_description">
        <source>ON AIR master volume: %1 dB. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</source>
        <translation>オンエア Outマスター音量: %1 dB。上下キーで1 dB、Page Up/Downで5 dB変更し、ダブルクリックで0 dBへ戻します。</translation>
    </message>
    <message id="audio_fader.master_name">
        <source>ON AIR master volume fader</source>
        <translation>オンエアマスター音量フェーダー</translation>
    </message>
    <message id="audio_fader.master_tooltip">
        <source>ON AIR master volume: %1 dB
Double-click to reset to 0 dB</source>
        <translation>オンエア Outマスター音量: %1 dB
ダブルクリックで0 dBへ戻す</translation>
    </message>
    <message id="audio_fader.nominal_description">
        <source>Selected clip's nominal volume: %1 dB. This becomes the CLIP reference level when ON AIR starts. Up/Down changes it by 1 dB, Page Up/Down by 5 dB, and double-click resets it to 0 dB.</source>
        <translation>選択したクリップの規定音量: %1 dB。オンエア開始時のCLIP基準レベルになります。上下キーで1 dB、Page Up/Downで5 dB変更し、ダブルクリックで0 dBへ戻します。</translation>
    </message>
    <message id="audio_fader.nominal_name">
        <source>Selected clip nominal volume fader</source>
        <translation>選択したクリップの規定音量フェーダー</translation>
    </message>
    <message id="audio_fader.nominal_tooltip">
        <source>Selected clip's nominal volume: %1 dB
CLIP reference level at ON AIR start
Double-click to reset to 0 dB</source>
        <translation>選択したクリップの規定音量: %1 dB
オンエア開始時のCLIP基準レベル
ダブルクリックで0 dBへ戻す</translation>
    </message>
    <message id="audio_meter.stereo_accessible">
        <source>Stereo audio level meter</source>
        <translation>ステレオ音声レベルメーター</translation>
    </message>
</context>
</TS>
