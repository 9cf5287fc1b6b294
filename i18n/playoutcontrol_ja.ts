<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="program.error.gstreamer_playback">
        <source>GStreamer playback error.</source>
        <translation>GStreamerの再生エラーです。</translation>
    </message>
    <message id="program.warning.delete_cue_release_failed">
        <source>The clip cannot be deleted because its preparation could not be released.</source>
        <translation>準備を解除できなかったため、クリップを削除できません。</translation>
    </message>
    <message id="program.warning.delete_dsk">
        <source>A clip currently in DSK cannot be deleted.</source>
        <translation>DSK中のクリップは削除できません。</translation>
    </message>
    <message id="program.warning.delete_dsk_off_failed">
        <source>The clip cannot be deleted because DSK could not be turned off.</source>
        <translation>DSKをオフにできなかったため、クリップを削除できません。</translation>
    </message>
    <message id="program.warning.delete_on_air">
        <source>A clip currently ON AIR cannot be deleted.</source>
        <translation>ON AIR中のクリップは削除できません。</translation>
    </message>
    <message id="program.warning.dsk_cue_failed">
        <source>Could not prepare the DSK clip.</source>
        <translation>DSKのクリップを準備できませんでした。</translation>
    </message>
    <message id="program.warning.dsk_display_failed">
        <source>Could not display DSK.</source>
        <translation>DSKを表示できませんでした。</translation>
    </message>
    <message id="program.warning.dsk_end_next_failed">
        <source>Could not execute DSK End Mode "Next".</source>
        <translation>DSKの終了モード「次へ」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.dsk_end_pause_failed">
        <source>Could not execute DSK End Mode "Pause".</source>
        <translation>DSKの終了モード「一時停止」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.dsk_end_repeat_failed">
        <source>Could not execute DSK End Mode "Repeat".</source>
        <translation>DSKの終了モード「リピート」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.dsk_end_stop_failed">
        <source>Could not execute DSK End Mode "Stop".</source>
        <translation>DSKの終了モード「停止」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.dsk_off_failed">
        <source>Could not turn DSK off.</source>
        <translation>DSKをオフにできませんでした。</translation>
    </message>
    <message id="program.warning.dsk_playback_error">
        <source>A playback error occurred in DSK.</source>
        <translation>DSKで再生エラーが発生しました。</translation>
    </message>
    <message id="program.warning.end_next_failed">
        <source>Could not execute End Mode "Next".</source>
        <translation>終了モード「次へ」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.end_pause_failed">
        <source>Could not execute End Mode "Pause".</source>
        <translation>終了モード「一時停止」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.end_repeat_failed">
        <source>Could not execute End Mode "Repeat".</source>
        <translation>終了モード「リピート」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.end_stop_failed">
        <source>Could not execute End Mode "Stop".</source>
        <translation>終了モード「停止」を実行できませんでした。</translation>
    </message>
    <message id="program.warning.off_air_failed">
        <source>Failed to switch OFF AIR. The playback state was not changed.</source>
        <translation>OFF AIRに切り替えられませんでした。再生状態は変更されていません。</translation>
    </message>
    <message id="program.warning.pause_failed">
        <source>Pause failed.</source>
        <translation>一時停止に失敗しました。</translation>
    </message>
    <message id="program.warning.playback_failed">
        <source>Playback failed.</source>
        <translation>再生に失敗しました。</translation>
    </message>
    <message id="program.warning.playback_rate_failed">
        <source>Playback rate change failed.</source>
        <translation>再生速度を変更できませんでした。</translation>
    </message>
    <message id="program.warning.retrieve_end_item">
        <source>Could not retrieve the latest playlist clip information during end processing.</source>
        <translation>終了処理中に最新のプレイリストのクリップ情報を取得できませんでした。</translation>
    </message>
    <message id="program.warning.retrieve_on_air_item">
        <source>Could not retrieve the playlist clip to take ON AIR.</source>
        <translation>ON AIRにするプレイリストのクリップを取得できませんでした。</translation>
    </message>
    <message id="program.warning.retrieve_on_air_latest">
        <source>Could not retrieve the latest clip information when ON AIR started.</source>
        <translation>ON AIR開始時に最新のクリップ情報を取得できませんでした。</translation>
    </message>
    <message id="program.warning.seek_failed">
        <source>ON AIR seek failed.</source>
        <translation>ON AIRのシークに失敗しました。</translation>
    </message>
    <message id="program.warning.seek_in_failed">
        <source>Failed to seek to the In point before playback.</source>
        <translation>再生前にIn点へシークできませんでした。</translation>
    </message>
    <message id="program.warning.select_dsk_item">
        <source>Select a valid playlist clip to send to DSK.</source>
        <translation>DSKに送る有効なプレイリストのクリップを選択してください。</translation>
    </message>
    <message id="program.warning.select_on_air_item">
        <source>Select a clip to take ON AIR.</source>
        <translation>ON AIRにするクリップを選択してください。</translation>
    </message>
    <message id="program.warning.start_play_failed">
        <source>The clip was taken ON AIR, but Start Mode "Play" could not be started.</source>
        <translation>クリップはON AIRになりましたが、開始モード「再生」を開始できませんでした。</translation>
    </message>
    <message id="program.warning.take_cue_failed">
        <source>Could not take the selected clip ON AIR.</source>
        <translation>選択したクリップをON AIRにできませんでした。</translation>
    </message>
    <message id="program.warning.take_media_offline">
        <source>The clip&apos;s media is offline, so it cannot be taken ON AIR.
%1</source>
        <translation>クリップの素材がオフラインのため、ON AIRにできません。
%1</translation>
    </message>
    <message id="startup.playbin_creation_failed">
        <source>Could not create the GStreamer playbin.</source>
        <translation>GStreamerのplaybinを作成できませんでした。</translation>
    </message>
</context>
</TS>
