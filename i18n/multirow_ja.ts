<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="multi_output.menu.title">
        <source>OUT %1 · %2  %3</source>
        <translation>OUT %1 · %2  %3</translation>
    </message>
    <message id="multi_output.menu.output_off">
        <source>OUT %1 is off (turn it on in Multi-Output)</source>
        <translation>OUT %1 はオフです（マルチ出力でオンにしてください）</translation>
    </message>
    <message id="multi_output.menu.edit">
        <source>Open in EDIT	Double-click</source>
        <translation>EDITで開く	ダブルクリック</translation>
    </message>
    <message id="multi_output.menu.solo">
        <source>Play Only This Clip (SOLO)</source>
        <translation>このクリップだけを再生（SOLO）</translation>
    </message>
    <message id="multi_output.menu.solo_stop">
        <source>Stop SOLO</source>
        <translation>SOLO を停止</translation>
    </message>
    <message id="multi_output.menu.replace">
        <source>Choose File...</source>
        <translation>ファイルを選択...</translation>
    </message>
    <message id="multi_output.menu.same">
        <source>Same File as OUT 1</source>
        <translation>OUT 1 と同じファイル</translation>
    </message>
    <message id="multi_output.menu.clear">
        <source>Make Empty (black)</source>
        <translation>空にする（黒）</translation>
    </message>
    <message id="multi_output.menu.duplicate_row">
        <source>Duplicate Row	Ctrl+D</source>
        <translation>行を複製	Ctrl+D</translation>
    </message>
    <message id="multi_output.menu.remove_row">
        <source>Remove Row	Delete</source>
        <translation>行を削除	Delete</translation>
    </message>
    <message id="multi_output.menu.solo_out1">
        <source>ON AIR Only This Clip (OUT 2 / OUT 3 keep playing)</source>
        <translation>このクリップだけを ON AIR（OUT 2 / OUT 3 は再生を続行）</translation>
    </message>
</context>
</TS>
