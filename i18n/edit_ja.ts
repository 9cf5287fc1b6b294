<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="deck.time.accessible">
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message id="edit.apply">
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message id="edit.aspect_mode">
        <source>Aspect</source>
        <translation>アスペクト</translation>
    </message>
    <message id="edit.aspect_mode.fill">
        <source>Fill</source>
        <translation>フィル</translation>
    </message>
    <message id="edit.aspect_mode.fit">
        <source>Fit</source>
        <translation>フィット</translation>
    </message>
    <message id="edit.aspect_mode.stretch">
        <source>Stretch</source>
        <translation>ストレッチ</translation>
    </message>
    <message id="edit.audio_channels.accessible">
        <source>EDIT audio channels</source>
        <translation>EDIT オーディオチャンネル</translation>
    </message>
    <message id="edit.audio_channels.title">
        <source>AUDIO CH</source>
        <translation>AUDIO CH</translation>
    </message>
    <message id="edit.end_mode.accessible">
        <source>EDIT end mode settings</source>
        <translation>EDIT 終了モード設定</translation>
    </message>
    <message id="edit.file.current_accessible">
        <source>Current EDIT file: %1</source>
        <translation>現在の EDIT ファイル: %1</translation>
    </message>
    <message id="edit.file.none_accessible">
        <source>Current EDIT file: none</source>
        <translation>現在の EDIT ファイル: なし</translation>
    </message>
    <message id="edit.goto_target">
        <source>GOTO Destination</source>
        <translation>GOTO 先</translation>
    </message>
    <message id="edit.meter_accessible">
        <source>EDIT audio level meter</source>
        <translation>EDIT オーディオレベルメーター</translation>
    </message>
    <message id="edit.monitor_accessible">
        <source>Independent EDIT monitor</source>
        <translation>独立 EDIT モニター</translation>
    </message>
    <message id="edit.nominal_strip.accessible">
        <source>EDIT nominal volume and PFL</source>
        <translation>EDIT 基準音量と PFL</translation>
    </message>
    <message id="edit.nominal_volume">
        <source>Nominal Volume</source>
        <translation>基準音量</translation>
    </message>
    <message id="edit.points.accessible">
        <source>EDIT In, Out and thumbnail points</source>
        <translation>EDIT のイン点、アウト点とサムネイル</translation>
    </message>
    <message id="edit.points.title">
        <source>IN / OUT / THUMBNAIL</source>
        <translation>IN / OUT / THUMBNAIL</translation>
    </message>
    <message id="edit.repeat_count">
        <source>Count</source>
        <translation>回数</translation>
    </message>
    <message id="edit.repeat_end_mode">
        <source>After Repeat</source>
        <translation>リピート後</translation>
    </message>
    <message id="edit.repeat_option">
        <source>Repeat Option</source>
        <translation>リピート設定</translation>
    </message>
    <message id="edit.row.accessible">
        <source>EDIT MULTI row timing</source>
        <translation>EDIT MULTI 行のタイミング</translation>
    </message>
    <message id="edit.section">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="edit.seek_accessible">
        <source>EDIT position</source>
        <translation>EDIT 再生位置</translation>
    </message>
    <message id="edit.set_in">
        <source>Set In</source>
        <translation>イン点</translation>
    </message>
    <message id="edit.set_out">
        <source>Set Out</source>
        <translation>アウト点</translation>
    </message>
    <message id="edit.show_time.end">
        <source>Set End</source>
        <translation>終了点</translation>
    </message>
    <message id="edit.show_time.start">
        <source>Set Start</source>
        <translation>開始点</translation>
    </message>
    <message id="edit.start_mode.accessible">
        <source>EDIT start mode settings</source>
        <translation>EDIT 開始モード設定</translation>
    </message>
    <message id="edit.start_mode.title">
        <source>START MODE</source>
        <translation>START MODE</translation>
    </message>
    <message id="edit.thumbnail.accessible">
        <source>Thumbnail position</source>
        <translation>サムネイル位置</translation>
    </message>
    <message id="edit.thumbnail.auto">
        <source>Auto Thumb</source>
        <translation>自動サムネイル</translation>
    </message>
    <message id="edit.thumbnail.auto.tooltip">
        <source>Choose the thumbnail frame automatically</source>
        <translation>サムネイルのフレームを自動で選びます</translation>
    </message>
    <message id="edit.thumbnail.auto_value">
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message id="edit.thumbnail.current">
        <source>Set Thumb</source>
        <translation>サムネイル設定</translation>
    </message>
    <message id="edit.thumbnail.current.tooltip">
        <source>Use the current EDIT frame as the clip's thumbnail</source>
        <translation>現在の EDIT フレームをクリップのサムネイルにします</translation>
    </message>
    <message id="edit.thumbnail.time.tooltip">
        <source>Enter the thumbnail position as HH:MM:SS.cc, then press Enter; leave empty for automatic</source>
        <translation>サムネイル位置を HH:MM:SS.cc で入力して Enter を押します。空欄で自動になります</translation>
    </message>
    <message id="edit.transport.accessible">
        <source>EDIT transport controls</source>
        <translation>EDIT トランスポート操作</translation>
    </message>
</context>
</TS>
