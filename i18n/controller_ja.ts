<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="controller.feature_unavailable">
        <source>%1 is not available in this version.</source>
        <translation>%1 はこのバージョンでは使用できません。</translation>
    </message>
    <message id="menu.edit">
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message id="menu.file">
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message id="menu.file.add">
        <source>Add File</source>
        <translation>ファイルを追加</translation>
    </message>
    <message id="menu.file.exit">
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message id="menu.file.export_playlist">
        <source>Export Playlist</source>
        <translation>プレイリストを書き出し</translation>
    </message>
    <message id="menu.file.export_settings">
        <source>Export Settings</source>
        <translation>設定を書き出し</translation>
    </message>
    <message id="menu.file.import_playlist">
        <source>Import Playlist</source>
        <translation>プレイリストを読み込み</translation>
    </message>
    <message id="menu.file.import_settings">
        <source>Import Settings</source>
        <translation>設定を読み込み</translation>
    </message>
    <message id="menu.file.new_project">
        <source>New Project…</source>
        <translation>新規プロジェクト…</translation>
    </message>
    <message id="menu.file.open_project">
        <source>Open Project…</source>
        <translation>プロジェクトを開く…</translation>
    </message>
    <message id="menu.file.project_folder">
        <source>Project Folder…</source>
        <translation>プロジェクトフォルダー…</translation>
    </message>
    <message id="menu.file.restore_previous_session">
        <source>Restore Previous Session</source>
        <translation>前回のセッションを復元</translation>
    </message>
    <message id="menu.file.save_project">
        <source>Save Project</source>
        <translation>プロジェクトを保存</translation>
    </message>
    <message id="menu.file.save_project_as">
        <source>Save Project As…</source>
        <translation>名前を付けてプロジェクトを保存…</translation>
    </message>
    <message id="menu.file.settings">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="menu.help">
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message id="menu.help.manual">
        <source>User Manual (PDF)</source>
        <translation>ユーザーマニュアル (PDF)</translation>
    </message>
    <message id="playlist.conversion.playlist_action_unavailable">
        <source>%1 is unavailable while media analysis is in progress.</source>
        <translation>メディア解析中は %1 を使用できません。</translation>
    </message>
    <message id="playlist.add_media.some_failed">
        <source>Some files could not be added.</source>
        <translation>一部のファイルを追加できませんでした。</translation>
    </message>
    <message id="playlist.import.failed">
        <source>Playlist import failed.</source>
        <translation>プレイリストを読み込めませんでした。</translation>
    </message>
    <message id="playlist.import.playout_active">
        <source>Turn OFF AIR and turn DSK off before importing a playlist.</source>
        <translation>プレイリストを読み込む前に OFF AIR にし、DSK をオフにしてください。</translation>
    </message>
    <message id="playlist.import.succeeded">
        <source>Imported %1 playlist(s) and %2 clip(s).</source>
        <translation>%1 個のプレイリストと %2 個のクリップを読み込みました。</translation>
    </message>
    <message id="playlist.restore_previous.failed">
        <source>Previous session restore failed.</source>
        <translation>前回のセッションを復元できませんでした。</translation>
    </message>
    <message id="playlist.restore_previous.playout_active">
        <source>Turn OFF AIR and turn DSK off before restoring the previous session.</source>
        <translation>前回のセッションを復元する前に OFF AIR にし、DSK をオフにしてください。</translation>
    </message>
    <message id="playlist.restore_previous.succeeded">
        <source>Restored %1 playlist(s) and %2 clip(s) from the previous session.</source>
        <translation>前回のセッションから %1 個のプレイリストと %2 個のクリップを復元しました。</translation>
    </message>
    <message id="project.audio_only_marker">
        <source>[Audio Only]</source>
        <translation>[音声のみ]</translation>
    </message>
    <message id="project.new_on_air">
        <source>A clip is ON AIR. Go OFF AIR, then create the new project.</source>
        <translation>クリップが ON AIR 中です。OFF AIR にしてから新しいプロジェクトを作成してください。</translation>
    </message>
    <message id="project.new_save_question">
        <source>Save "%1" before creating a new project?</source>
        <translation>新しいプロジェクトを作成する前に「%1」を保存しますか?</translation>
    </message>
    <message id="project.open_failed">
        <source>Could not open the project.</source>
        <translation>プロジェクトを開けませんでした。</translation>
    </message>
    <message id="project.not_regular_file">
        <source>Could not open the project: it is not a regular file.</source>
        <translation>プロジェクトを開けませんでした: 通常のファイルではありません。</translation>
    </message>
    <message id="project.opened">
        <source>Opened the project "%1".</source>
        <translation>プロジェクト「%1」を開きました。</translation>
    </message>
    <message id="project.overwrite">
        <source>Replace the existing project "%1"?</source>
        <translation>既存のプロジェクト「%1」を置き換えますか?</translation>
    </message>
    <message id="project.save_failed">
        <source>Could not save the project.</source>
        <translation>プロジェクトを保存できませんでした。</translation>
    </message>
    <message id="project.saved">
        <source>Saved the project "%1".</source>
        <translation>プロジェクト「%1」を保存しました。</translation>
    </message>
    <message id="project.unsaved_question">
        <source>Save the changes to "%1"?</source>
        <translation>「%1」への変更を保存しますか?</translation>
    </message>
    <message id="project.unsaved_title">
        <source>Unsaved Changes</source>
        <translation>未保存の変更</translation>
    </message>
    <message id="project.untitled">
        <source>Untitled</source>
        <translation>無題</translation>
    </message>
    <message id="quit.on_air.detail">
        <source>The video and audio output stops.</source>
        <translation>映像と音声の出力が停止します。</translation>
    </message>
    <message id="quit.on_air.question">
        <source>A clip is ON AIR. Quit Orvane anyway?</source>
        <translation>クリップが ON AIR 中です。Orvane を終了しますか?</translation>
    </message>
    <message id="quit.on_air.title">
        <source>Quit Orvane</source>
        <translation>Orvane を終了</translation>
    </message>
    <message id="settings.manage.failed">
        <source>Could not save or restore settings. Check the file format and write permissions.</source>
        <translation>設定を保存または復元できませんでした。ファイル形式と書き込み権限を確認してください。</translation>
    </message>
    <message id="footer.tip.settings">
        <source>Opens the settings.</source>
        <translation>設定を開きます。</translation>
    </message>
    <message id="footer.tip.wordclock">
        <source>Word clock</source>
        <translation>ワードクロック</translation>
    </message>
    <message id="wordclock.values">
        <source>%1 ppm, error %2 ms</source>
        <translation>%1 ppm、誤差 %2 ms</translation>
    </message>
    <message id="wordclock.near_limit">
        <source>Word clock: close to the limit (%1). Beyond 25 ms it pulls in again, and the sound may click once.</source>
        <translation>ワードクロック: 限界に近づいています (%1)。25 ms を超えると再び引き込み、音が一度クリックすることがあります。</translation>
    </message>
    <message id="wordclock.caution">
        <source>Word clock: the error is growing (%1). Still in sync.</source>
        <translation>ワードクロック: 誤差が大きくなっています (%1)。同期は保たれています。</translation>
    </message>
    <message id="wordclock.synced">
        <source>Word clock synced (%1)</source>
        <translation>ワードクロック同期済み (%1)</translation>
    </message>
    <message id="wordclock.short.syncing">
        <source>Syncing</source>
        <translation>同期中</translation>
    </message>
    <message id="wordclock.syncing">
        <source>Word clock syncing... up to 3 min (%1)</source>
        <translation>ワードクロック同期中... 最大 3 分 (%1)</translation>
    </message>
    <message id="wordclock.not_synced">
        <source>Word clock not synced: check the audio output device</source>
        <translation>ワードクロック未同期: オーディオ出力デバイスを確認してください</translation>
    </message>
    <message id="wordclock.tooltip">
        <source>The ON AIR audio output follows the word clock of the audio device. Right after Orvane starts or the device changes, it takes up to 3 minutes to settle; a clip played then may have noise in its sound. Wait until this shows green (synced) before the show.</source>
        <translation>ON AIR のオーディオ出力はオーディオデバイスのワードクロックに追従します。Orvane の起動直後やデバイスの変更後は安定するまで最大 3 分かかり、その間に再生したクリップの音にノイズが入ることがあります。本番の前に、この表示が緑 (同期済み) になるまで待ってください。</translation>
    </message>
    <message id="resume.banner.message">
        <source>Resumed from sleep or hibernation. Restart Orvane to make video and audio playback stable again.</source>
        <translation>スリープまたは休止状態から復帰しました。映像と音声の再生を安定させるため、Orvane を再起動してください。</translation>
    </message>
    <message id="resume.banner.later_message">
        <source>Restart the application later.</source>
        <translation>後でアプリケーションを再起動してください。</translation>
    </message>
    <message id="resume.banner.gpu_message">
        <source>The GPU used for the ON AIR output was reset or removed. Restart Orvane to restore video output.</source>
        <translation>ON AIR 出力に使っている GPU がリセットされたか取り外されました。映像出力を戻すため、Orvane を再起動してください。</translation>
    </message>
    <message id="resume.banner.audio_message">
        <source>The audio output device changed. Audio continues on the new default device; restart Orvane to make playback stable again.</source>
        <translation>オーディオ出力デバイスが変わりました。音声は新しい既定のデバイスで続いています。再生を安定させるため、Orvane を再起動してください。</translation>
    </message>
    <message id="resume.banner.audio_lost_message">
        <source>The ON AIR audio output device was disconnected. Reconnect it or choose another device in Settings &gt; Audio OUTPUT, then restart Orvane to make playback stable again.</source>
        <translation>ON AIR のオーディオ出力デバイスが切断されました。接続し直すか、設定 &gt; 音声出力 で別のデバイスを選んでから、再生を安定させるため Orvane を再起動してください。</translation>
    </message>
    <message id="resume.banner.restart">
        <source>Restart</source>
        <translation>再起動</translation>
    </message>
    <message id="resume.banner.later">
        <source>Later</source>
        <translation>後で</translation>
    </message>
    <message id="resume.restart.title">
        <source>Restart Orvane</source>
        <translation>Orvane を再起動</translation>
    </message>
    <message id="resume.restart.on_air">
        <source>ON AIR is playing. Restarting stops the output. Restart now?</source>
        <translation>ON AIR 中です。再起動すると出力が止まります。今すぐ再起動しますか?</translation>
    </message>
    <message id="resume.restart.failed">
        <source>Could not start Orvane again. Start it again from the applications menu or a terminal.</source>
        <translation>Orvane をもう一度起動できませんでした。アプリケーションメニューまたは端末から起動し直してください。</translation>
    </message>
    <message id="numpad_entry.number">
        <source>Clip %1 (keypad Enter: standby)</source>
        <translation>クリップ %1 (テンキー Enter: スタンバイ)</translation>
    </message>
    <message id="numpad_entry.selected">
        <source>Clip %1 is on standby</source>
        <translation>クリップ %1 をスタンバイにしました</translation>
    </message>
    <message id="numpad_entry.not_found">
        <source>Clip %1 is not in this playlist</source>
        <translation>クリップ %1 はこのプレイリストにありません</translation>
    </message>
</context>
</TS>
