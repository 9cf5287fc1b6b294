<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="menu.on_air">
        <source>On Air</source>
        <translation>オンエア</translation>
    </message>
    <message id="menu.on_air.ItemFadeIn">
        <source>CLIP Audio Fade In</source>
        <translation>CLIP音声フェードイン</translation>
    </message>
    <message id="menu.on_air.ItemFadeOut">
        <source>CLIP Audio Fade Out</source>
        <translation>CLIP音声フェードアウト</translation>
    </message>
    <message id="menu.on_air.macro_editor">
        <source>Macro Editor…</source>
        <translation>マクロエディター…</translation>
    </message>
    <message id="menu.on_air.MasterFadeIn">
        <source>Main Audio Fade In</source>
        <translation>メイン音声フェードイン</translation>
    </message>
    <message id="menu.on_air.MasterFadeOut">
        <source>Main Audio Fade Out</source>
        <translation>メイン音声フェードアウト</translation>
    </message>
    <message id="menu.on_air.OffAir">
        <source>Off Air</source>
        <translation>オフエア</translation>
    </message>
    <message id="menu.on_air.TakeOnAir">
        <source>On Air</source>
        <translation>オンエア</translation>
    </message>
    <message id="menu.on_air.ToggleFtb">
        <source>FTB</source>
        <translation>FTB</translation>
    </message>
    <message id="menu.on_air.ToggleOnAirPlayback">
        <source>Play / Pause</source>
        <translation>再生 / 一時停止</translation>
    </message>
    <message id="menu.tools.test_pattern">
        <source>Test Pattern</source>
        <translation>テストパターン</translation>
    </message>
    <message id="test_patterns.empty">
        <source>No test patterns registered</source>
        <translation>テストパターンが登録されていません</translation>
    </message>
</context>
</TS>
