<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="multi_output.display">
        <source>Display</source>
        <translation>ディスプレイ</translation>
    </message>
    <message id="ndi_outputs.destination">
        <source>NDI destination</source>
        <translation>NDI出力先</translation>
    </message>
    <message id="multi_output.audio">
        <source>Audio</source>
        <translation>音声</translation>
    </message>
    <message id="multi_output.target.monitor">
        <source>Monitor (fullscreen)</source>
        <translation>モニター（全画面）</translation>
    </message>
    <message id="multi_output.target.ndi">
        <source>NDI</source>
        <translation>NDI</translation>
    </message>
    <message id="settings.video_output.scaling">
        <source>Fullscreen aspect ratio</source>
        <translation>全画面のアスペクト比</translation>
    </message>
    <message id="settings.video_output.scaling_stretch">
        <source>Stretch to the display</source>
        <translation>画面に合わせて引き伸ばす</translation>
    </message>
    <message id="settings.video_output.scaling_fit">
        <source>Keep 16:9 (black bars)</source>
        <translation>16:9を維持（黒帯）</translation>
    </message>
    <message id="settings.video_output.display_none">
        <source>None (Controller only)</source>
        <translation>なし（コントローラーのみ）</translation>
    </message>
    <message id="multi_output.audio_enabled">
        <source>Output the deck audio</source>
        <translation>デッキの音声を出力</translation>
    </message>
    <message id="multi_output.sync">
        <source>Sync with ON AIR</source>
        <translation>ON AIRと同期</translation>
    </message>
    <message id="multi_output.sync_tooltip">
        <source>On: TAKE, PLAY, PAUSE, seek and OFF AIR follow the ON AIR deck; the file of this deck assigned to the ON AIR clip plays (no file = black). Off: operate this deck with its own buttons.</source>
        <translation>オン: TAKE・PLAY・PAUSE・シーク・OFF AIRがON AIRデッキに連動し、ON AIRクリップに割り当てたこのデッキのファイルを再生します（ファイルなし = 黒）。オフ: このデッキを専用のボタンで操作します。</translation>
    </message>
    <message id="multi_output.column.on_air">
        <source>ON AIR clip</source>
        <translation>ON AIRクリップ</translation>
    </message>
    <message id="multi_output.column.this_output">
        <source>Output %1</source>
        <translation>出力%1</translation>
    </message>
    <message id="multi_output.black">
        <source>BLACK</source>
        <translation>黒</translation>
    </message>
    <message id="multi_output.mode_off">
        <source>Multi-output mode is off.</source>
        <translation>マルチ出力モードはオフです。</translation>
    </message>
    <message id="multi_output.state.idle">
        <source>Black</source>
        <translation>黒</translation>
    </message>
    <message id="multi_output.state.loading">
        <source>Loading</source>
        <translation>読み込み中</translation>
    </message>
    <message id="multi_output.state.paused">
        <source>Paused</source>
        <translation>一時停止中</translation>
    </message>
    <message id="multi_output.state.playing">
        <source>Playing</source>
        <translation>再生中</translation>
    </message>
    <message id="multi_output.state.ended">
        <source>Ended</source>
        <translation>終了</translation>
    </message>
    <message id="multi_output.state.error">
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message id="multi_output.screen_controller">
        <source> (in use by the Controller)</source>
        <translation>（コントローラーが使用中）</translation>
    </message>
    <message id="multi_output.screen_in_use_by">
        <source> (in use by %1)</source>
        <translation>（%1 が使用中）</translation>
    </message>
    <message id="multi_output.error.controller_screen">
        <source>Output %1 shows no picture on the Controller's screen. Choose another screen.</source>
        <translation>出力 %1 はコントローラーの画面には映像を表示しません。別の画面を選んでください。</translation>
    </message>
    <message id="multi_output.error.screen_in_use">
        <source>Output %1 shows no picture on the screen %2 uses. Choose another screen.</source>
        <translation>出力 %1 は %2 が使っている画面には映像を表示しません。別の画面を選んでください。</translation>
    </message>
</context>
</TS>
