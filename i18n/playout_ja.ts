<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="audio_channels.button_tooltip">
        <source>Open the audio channel mixer</source>
        <translation>音声チャンネルミキサーを開く</translation>
    </message>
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
    <message id="deck.frame_back.tooltip">
        <source>Step back one frame</source>
        <translation>1フレーム戻る</translation>
    </message>
    <message id="deck.frame_forward.tooltip">
        <source>Step forward one frame</source>
        <translation>1フレーム進む</translation>
    </message>
    <message id="deck.time.mode.elapsed">
        <source>ELAPSED</source>
        <translation>経過</translation>
    </message>
    <message id="deck.time.mode.remaining">
        <source>REMAIN</source>
        <translation>残り</translation>
    </message>
    <message id="deck.time.mode.source_tc">
        <source>SRC TC</source>
        <translation>素材TC</translation>
    </message>
    <message id="deck.time.mode.tooltip">
        <source>Switch between remaining time, elapsed time and source timecode</source>
        <translation>残り時間・経過時間・ソースタイムコードを切り替え</translation>
    </message>
    <message id="edit.end_mode.title">
        <source>END MODE</source>
        <translation>終了モード</translation>
    </message>
    <message id="multi_output.monitor.no_clip">
        <source>NO CLIP (black)</source>
        <translation>クリップなし (黒)</translation>
    </message>
    <message id="preview.counter.remain">
        <source>REMAIN</source>
        <translation>残り</translation>
    </message>
    <message id="preview.counter.total">
        <source>TOTAL</source>
        <translation>合計</translation>
    </message>
    <message id="program.actions.accessible">
        <source>ON AIR actions</source>
        <translation>オンエア操作</translation>
    </message>
    <message id="program.audio.accessible">
        <source>ON AIR audio controls</source>
        <translation>オンエア音声コントロール</translation>
    </message>
    <message id="program.dsk.error_tooltip">
        <source>DSK error: %1</source>
        <translation>DSKエラー: %1</translation>
    </message>
    <message id="program.dsk.inactive_accessible">
        <source>DSK is inactive; select a playlist clip</source>
        <translation>DSKはオフです。プレイリストのクリップを選択してください</translation>
    </message>
    <message id="program.dsk.inactive_ready_accessible">
        <source>DSK is inactive; press to send the selected clip</source>
        <translation>DSKはオフです。押すと選択したクリップを送ります</translation>
    </message>
    <message id="program.dsk.off_tooltip">
        <source>Turn DSK off and return it to the In point</source>
        <translation>DSKをオフにしてIn点へ戻す</translation>
    </message>
    <message id="program.dsk.on_accessible">
        <source>DSK is active; press to turn off</source>
        <translation>DSKはオンです。押すとオフになります</translation>
    </message>
    <message id="program.dsk.pause.tooltip">
        <source>Pause the DSK clip</source>
        <translation>DSKクリップを一時停止</translation>
    </message>
    <message id="program.dsk.play.tooltip">
        <source>Play the DSK clip</source>
        <translation>DSKクリップを再生</translation>
    </message>
    <message id="program.dsk.preparing_accessible">
        <source>DSK is preparing; press to turn it on when ready</source>
        <translation>DSKを準備中です。押すと準備完了後にオンになります</translation>
    </message>
    <message id="program.dsk.preparing_tooltip">
        <source>Preparing DSK: %1 (click to queue ON)</source>
        <translation>DSKを準備中: %1 (クリックでONを予約)</translation>
    </message>
    <message id="program.dsk.queued_accessible">
        <source>DSK ON is queued; press to cancel</source>
        <translation>DSK ONを待機中です。押すと取り消します</translation>
    </message>
    <message id="program.dsk.queued_tooltip">
        <source>DSK ON queued: %1 (click to cancel)</source>
        <translation>DSK ON待機中: %1 (クリックで取り消し)</translation>
    </message>
    <message id="program.dsk.retry_accessible">
        <source>DSK error: %1; press to retry with the selected clip</source>
        <translation>DSKエラー: %1。押すと選択したクリップで再試行します</translation>
    </message>
    <message id="program.dsk.select_accessible">
        <source>DSK error: %1; select a valid playlist clip</source>
        <translation>DSKエラー: %1。有効なプレイリストのクリップを選択してください</translation>
    </message>
    <message id="program.dsk.select_tooltip">
        <source>Select a playlist clip to send to DSK</source>
        <translation>DSKへ送るプレイリストのクリップを選択してください</translation>
    </message>
    <message id="program.dsk.send_tooltip">
        <source>Send the selected playlist clip to DSK</source>
        <translation>選択したプレイリストのクリップをDSKへ送る</translation>
    </message>
    <message id="program.effects.accessible">
        <source>ON AIR effects</source>
        <translation>オンエアエフェクト</translation>
    </message>
    <message id="program.end_mode.accessible">
        <source>ON AIR end mode: %1</source>
        <translation>オンエア終了モード: %1</translation>
    </message>
    <message id="program.end_mode.panel_accessible">
        <source>ON AIR end mode</source>
        <translation>オンエア終了モード</translation>
    </message>
    <message id="program.error.accessible">
        <source>ON AIR error: %1</source>
        <translation>オンエアエラー: %1</translation>
    </message>
    <message id="program.error.file_label">
        <source>ERROR | %1</source>
        <translation>エラー | %1</translation>
    </message>
    <message id="program.error.label">
        <source>ON AIR ERROR</source>
        <translation>オンエアエラー</translation>
    </message>
    <message id="program.file.current_accessible">
        <source>Current on-air file: %1</source>
        <translation>オンエア中のファイル: %1</translation>
    </message>
    <message id="program.file.none">
        <source>No file selected</source>
        <translation>ファイルが選択されていません</translation>
    </message>
    <message id="program.file.none_accessible">
        <source>No ON AIR file</source>
        <translation>オンエア中のファイルはありません</translation>
    </message>
    <message id="program.ftb.accessible">
        <source>Toggle fade to black</source>
        <translation>フェード・トゥ・ブラックの切り替え</translation>
    </message>
    <message id="program.off_air">
        <source>OFF AIR</source>
        <translation>オフエア</translation>
    </message>
    <message id="program.off_air.accessible">
        <source>End ON AIR output</source>
        <translation>オンエア出力を終了</translation>
    </message>
    <message id="program.pause.accessible">
        <source>Pause on-air playback</source>
        <translation>オンエア再生を一時停止</translation>
    </message>
    <message id="program.play.accessible">
        <source>Resume on-air playback</source>
        <translation>オンエア再生を再開</translation>
    </message>
    <message id="program.play.tooltip">
        <source>Play the ON AIR clip</source>
        <translation>オンエア中のクリップを再生</translation>
    </message>
    <message id="program.playback_rate.button.accessible">
        <source>Set ON AIR playback speed to %1x</source>
        <translation>オンエア再生速度を%1倍にする</translation>
    </message>
    <message id="program.playback_rate.panel_accessible">
        <source>ON AIR playback speed</source>
        <translation>オンエア再生速度</translation>
    </message>
    <message id="program.playback_rate.title">
        <source>PLAYBACK SPEED</source>
        <translation>再生速度</translation>
    </message>
    <message id="program.remaining.accessible">
        <source>ON AIR remaining time: %1</source>
        <translation>オンエア残り時間: %1</translation>
    </message>
    <message id="program.remaining.panel_accessible">
        <source>ON AIR remaining time</source>
        <translation>オンエア残り時間</translation>
    </message>
    <message id="program.remaining.title">
        <source>REMAIN TIMER</source>
        <translation>残り時間</translation>
    </message>
    <message id="program.remaining.total_accessible">
        <source>ON AIR Total remaining time: %1</source>
        <translation>オンエア合計残り時間: %1</translation>
    </message>
    <message id="program.remaining.total_mode">
        <source>Total</source>
        <translation>合計</translation>
    </message>
    <message id="program.remaining.total_mode.accessible">
        <source>Show the Total remaining time</source>
        <translation>合計残り時間を表示</translation>
    </message>
    <message id="program.remaining.total_mode.tooltip">
        <source>Show the remaining time to the Map Total arrival point</source>
        <translation>マップの合計の到達点までの残り時間を表示</translation>
    </message>
    <message id="program.section">
        <source>ON AIR</source>
        <translation>オンエア</translation>
    </message>
    <message id="program.seek.accessible">
        <source>ON AIR position</source>
        <translation>オンエア再生位置</translation>
    </message>
    <message id="program.time.title.elapsed">
        <source>ELAPSED TIME</source>
        <translation>経過時間</translation>
    </message>
    <message id="program.time.title.source_tc">
        <source>SOURCE TIMECODE</source>
        <translation>ソースタイムコード</translation>
    </message>
    <message id="program.transport.accessible">
        <source>ON AIR transport</source>
        <translation>オンエアトランスポート</translation>
    </message>
    <message id="settings.background.black">
        <source>Black</source>
        <translation>黒</translation>
    </message>
    <message id="settings.background.blue">
        <source>Blue</source>
        <translation>青</translation>
    </message>
    <message id="settings.background.color">
        <source>Background color</source>
        <translation>背景色</translation>
    </message>
    <message id="settings.background.green">
        <source>Green</source>
        <translation>緑</translation>
    </message>
    <message id="settings.background.other">
        <source>Other color...</source>
        <translation>その他の色...</translation>
    </message>
    <message id="settings.background.picker">
        <source>Choose Color</source>
        <translation>色を選択</translation>
    </message>
    <message id="settings.background.white">
        <source>White</source>
        <translation>白</translation>
    </message>
    <message id="settings.category.player_background">
        <source>Player Background Color</source>
        <translation>プレーヤー背景色</translation>
    </message>
    <message id="video_output.multi_tooltip">
        <source>MULTI: each row plays on outputs 1 to 3 together.
Right-click: Multi-Output settings.</source>
        <translation>MULTI: 各行を出力1〜3で同時に再生します。
右クリック: マルチ出力設定</translation>
    </message>
    <message id="video_output.single_tooltip">
        <source>SINGLE: ON AIR on output 1 only.
Right-click: Multi-Output settings.</source>
        <translation>SINGLE: オンエアを出力1のみに出します。
右クリック: マルチ出力設定</translation>
    </message>
    <message id="audio.delay.item">
        <source>On-air clip audio delay</source>
        <translation>オンエアクリップの音声遅延</translation>
    </message>
    <message id="audio.delay.master">
        <source>Master audio delay</source>
        <translation>マスター音声遅延</translation>
    </message>
    <message id="program.input_signal.accessible">
        <source>Current clip pre-fader input signal indicator</source>
        <translation>現在のクリップのプリフェーダー入力信号表示</translation>
    </message>
    <message id="program.item">
        <source>CLIP</source>
        <translation>クリップ</translation>
    </message>
    <message id="program.item_meter.accessible">
        <source>Current clip post-fader audio level meter</source>
        <translation>現在のクリップのポストフェーダー音声レベルメーター</translation>
    </message>
    <message id="program.item_mute.accessible">
        <source>CLIP mute</source>
        <translation>CLIPミュート</translation>
    </message>
    <message id="program.item_mute.tooltip">
        <source>Mutes the ON AIR clip (the CLIP fader stays where it is). The master is not affected.</source>
        <translation>オンエア中のクリップをミュートします（CLIPフェーダーの位置は変わりません）。マスターには影響しません。</translation>
    </message>
    <message id="program.master">
        <source>MASTER</source>
        <translation>マスター</translation>
    </message>
    <message id="program.master_meter.accessible">
        <source>ON AIR audio level meter</source>
        <translation>オンエア音声レベルメーター</translation>
    </message>
    <message id="program.mute">
        <source>MUTE</source>
        <translation>ミュート</translation>
    </message>
    <message id="program.mute.accessible">
        <source>ON AIR master mute</source>
        <translation>オンエアマスターミュート</translation>
    </message>
    <message id="program.mute.tooltip">
        <source>Mute ON AIR</source>
        <translation>オンエアをミュート</translation>
    </message>
    <message id="program.limit.ceiling">
        <source>Ceiling %1 dBFS</source>
        <translation>上限 %1 dBFS</translation>
    </message>
    <message id="program.limit.tooltip_on">
        <source>Master clip limiter on (ceiling %1 dBFS). Right-click to choose the ceiling.</source>
        <translation>マスタークリップリミッター オン（上限 %1 dBFS）。右クリックで上限を選びます。</translation>
    </message>
    <message id="program.limit.tooltip_off">
        <source>Master clip limiter off (ceiling %1 dBFS). Right-click to choose the ceiling.</source>
        <translation>マスタークリップリミッター オフ（上限 %1 dBFS）。右クリックで上限を選びます。</translation>
    </message>
    <message id="audio.input.clipping">
        <source>Pre-fader input clipping</source>
        <translation>プリフェーダー入力がクリップしています</translation>
    </message>
    <message id="audio.input.detected">
        <source>Pre-fader input detected</source>
        <translation>プリフェーダー入力があります</translation>
    </message>
    <message id="audio.input.none">
        <source>No pre-fader input</source>
        <translation>プリフェーダー入力なし</translation>
    </message>
    <message id="program.manual_fade_duration.accessible">
        <source>%1 %2 duration</source>
        <translation>%1 %2 の時間</translation>
    </message>
    <message id="multi_output.timer.off">
        <source>Output off (turn it on in Multi-Output)</source>
        <translation>出力オフ（マルチ出力でオンにしてください）</translation>
    </message>
    <message id="multi_output.timer.black">
        <source>No clip (black)</source>
        <translation>クリップなし（黒）</translation>
    </message>
</context>
</TS>
