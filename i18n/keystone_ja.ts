<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="multi_output.keystone_screen_title">
        <source>Keystone: %1</source>
        <translation>キーストーン: %1</translation>
    </message>
    <message id="multi_output.keystone_program_title">
        <source>Keystone: output 1 to %1</source>
        <translation>キーストーン: 出力 1 → %1</translation>
    </message>
    <message id="multi_output.keystone_title">
        <source>Keystone: Output %1</source>
        <translation>キーストーン: 出力 %1</translation>
    </message>
    <message id="multi_output.keystone_hint">
        <source>Drag the corners (or type the positions in % of the output). The output updates live. Reset returns to the full picture.</source>
        <translation>四隅をドラッグして調整します（位置は出力に対する % で入力することもできます）。出力にはすぐに反映されます。リセットで元の全画面に戻ります。</translation>
    </message>
    <message id="multi_output.corner.top_left">
        <source>Top left</source>
        <translation>左上</translation>
    </message>
    <message id="multi_output.corner.top_right">
        <source>Top right</source>
        <translation>右上</translation>
    </message>
    <message id="multi_output.corner.bottom_right">
        <source>Bottom right</source>
        <translation>右下</translation>
    </message>
    <message id="multi_output.corner.bottom_left">
        <source>Bottom left</source>
        <translation>左下</translation>
    </message>
    <message id="multi_output.keystone_size">
        <source>Size (aspect locked)</source>
        <translation>サイズ（縦横比固定）</translation>
    </message>
    <message id="multi_output.keystone_size_tooltip">
        <source>Scales the corrected picture about its centre without changing its aspect ratio. 100% = the current shape.</source>
        <translation>補正後の映像を、縦横比を保ったまま中心を基準に拡大・縮小します。100% = 現在の形です。</translation>
    </message>
    <message id="multi_output.screen_unused">
        <source>No output</source>
        <translation>出力なし</translation>
    </message>
    <message id="multi_output.screen_used_by">
        <source>Used by: %1</source>
        <translation>使用中: %1</translation>
    </message>
    <message id="multi_output.keystone_off">
        <source>No correction</source>
        <translation>補正なし</translation>
    </message>
    <message id="multi_output.keystone_on">
        <source>Corrected</source>
        <translation>補正あり</translation>
    </message>
    <message id="multi_output.keystone">
        <source>Keystone...</source>
        <translation>キーストーン...</translation>
    </message>
    <message id="multi_output.program_output">
        <source>Output 1 (%1)</source>
        <translation>出力 1（%1）</translation>
    </message>
</context>
</TS>
