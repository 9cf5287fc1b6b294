<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.preview_output.description">
        <source>Shows the ON AIR picture with the preview counters full screen on PC screens and/or sends it as its own NDI source, at the same frame rate and resolution as OUT 1. The counters are the ones ticked in View &gt; Preview Guides. No audio is sent.</source>
        <translation>ON AIR の映像をプレビューカウンター付きで PC の画面にフルスクリーン表示し、または独自の NDI ソースとして送信します。フレームレートと解像度は OUT 1 と同じです。カウンターは 表示 &gt; プレビューガイド でチェックしたものです。音声は送信されません。</translation>
    </message>
    <message id="settings.preview_output.screens">
        <source>Screens</source>
        <translation>画面</translation>
    </message>
    <message id="settings.preview_output.screen_in_use">
        <source> (in use by the Controller or OUT 1)</source>
        <translation>（コントローラーまたは OUT 1 が使用中）</translation>
    </message>
    <message id="settings.preview_output.guides">
        <source>Show guides</source>
        <translation>ガイドを表示</translation>
    </message>
    <message id="settings.preview_output.screen_note">
        <source>A ticked screen shows the preview full screen. Screens used by the Controller or OUT 1 cannot be chosen; if one of them moves there later, the preview leaves that screen.</source>
        <translation>チェックした画面にプレビューをフルスクリーン表示します。コントローラーまたは OUT 1 が使用中の画面は選べません。後からそれらがその画面に移動した場合、プレビューはその画面から外れます。</translation>
    </message>
    <message id="settings.preview_output.ndi">
        <source>NDI</source>
        <translation>NDI</translation>
    </message>
    <message id="settings.preview_output.ndi_no_addon">
        <source>The NDI add-on is not installed.</source>
        <translation>NDI アドオンがインストールされていません。</translation>
    </message>
    <message id="settings.preview_output.ndi_off">
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message id="settings.preview_output.ndi_error">
        <source>Error: %1</source>
        <translation>エラー: %1</translation>
    </message>
    <message id="settings.preview_output.ndi_running">
        <source>Sending as &quot;%1&quot; (%2 frames)</source>
        <translation>「%1」として送信中（%2 フレーム）</translation>
    </message>
    <message id="settings.preview_output.ndi_starting">
        <source>Starting…</source>
        <translation>開始しています…</translation>
    </message>
    <message id="ndi_outputs.managed_note">
        <source>NDI destinations are added, renamed and removed in Settings &gt; NDI.</source>
        <translation>NDI の出力先の追加、名前の変更、削除は 設定 &gt; NDI で行います。</translation>
    </message>
</context>
</TS>
