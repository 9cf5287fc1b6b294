<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="multi_output.window_title">
        <source>Multi-Output</source>
        <translation>マルチ出力</translation>
    </message>
    <message id="multi_output.mode">
        <source>Use multi-output (outputs 2 and 3; off: both are off)</source>
        <translation>マルチ出力を使う（出力 2 と 3。オフにすると両方ともオフ）</translation>
    </message>
    <message id="multi_output.main_title">
        <source>Output 1 = ON AIR (fullscreen output)</source>
        <translation>出力 1 = ON AIR（フルスクリーン出力）</translation>
    </message>
    <message id="multi_output.main_hint_window">
        <source>Output 1 is the ON AIR fullscreen output. Keystone: Settings &gt; Keystone.</source>
        <translation>出力 1 は ON AIR のフルスクリーン出力です。キーストーンは「設定 &gt; キーストーン」で調整します。</translation>
    </message>
    <message id="multi_output.main_screen">
        <source>Fullscreen output is on: %1</source>
        <translation>フルスクリーン出力の表示先：%1</translation>
    </message>
    <message id="multi_output.screens_title">
        <source>Keystone per screen</source>
        <translation>画面ごとのキーストーン</translation>
    </message>
    <message id="multi_output.screens_hint">
        <source>Each monitor keeps its own keystone, in single and multi-output mode; it is used by whichever output is on that screen. While you adjust it, a crosshatch is shown on that screen.</source>
        <translation>キーストーンはモニターごとに保持され、シングル出力でもマルチ出力でも、その画面に表示されている出力に使われます。調整中はその画面にクロスハッチが表示されます。</translation>
    </message>
    <message id="keystone.window_title">
        <source>Keystone</source>
        <translation>キーストーン</translation>
    </message>
</context>
</TS>
