<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="about.license">
        <source>License</source>
        <translation>ライセンス</translation>
    </message>
    <message id="about.notices">
        <source>Notices</source>
        <translation>第三者ソフトウェアの表示</translation>
    </message>
    <message id="about.open_failed">
        <source>Could not open: %1</source>
        <translation>開けませんでした：%1</translation>
    </message>
    <message id="about.version">
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message id="about.website">
        <source>Website</source>
        <translation>Web サイト</translation>
    </message>
    <message id="addons.runtime.addon_error">
        <source>The add-on for %1 could not be loaded. Check the add-on version and installation.</source>
        <translation>%1 のアドオンを読み込めませんでした。アドオンのバージョンとインストールを確認してください。</translation>
    </message>
    <message id="addons.runtime.addon_missing">
        <source>The add-on for %1 is not installed.</source>
        <translation>%1 のアドオンがインストールされていません。</translation>
    </message>
    <message id="addons.runtime.browser_failed">
        <source>Could not open the browser. Open this URL manually:</source>
        <translation>ブラウザーを開けませんでした。次の URL を手動で開いてください：</translation>
    </message>
    <message id="addons.runtime.check_unavailable">
        <source>Runtime diagnostics for %1 are unavailable. Check that Orvane and the add-on are up to date and correctly installed.</source>
        <translation>%1 の実行環境を診断できません。Orvane とアドオンが最新で、正しくインストールされているか確認してください。</translation>
    </message>
    <message id="addons.runtime.checking">
        <source>Checking %1...</source>
        <translation>%1 を確認しています...</translation>
    </message>
    <message id="addons.runtime.download">
        <source>Open official download</source>
        <translation>公式ダウンロードを開く</translation>
    </message>
    <message id="addons.runtime.error">
        <source>Could not check %1. See the details or try again.</source>
        <translation>%1 を確認できませんでした。詳細を確認するか、もう一度お試しください。</translation>
    </message>
    <message id="addons.runtime.incompatible">
        <source>%1 could not be loaded. Check the supported version and its dependencies, then restart Orvane.</source>
        <translation>%1 を読み込めませんでした。対応バージョンと依存関係を確認してから Orvane を再起動してください。</translation>
    </message>
    <message id="addons.runtime.initialization_failed">
        <source>Unavailable: %1 could not be initialized. Complete the vendor software setup and check again.</source>
        <translation>使用できません：%1 を初期化できませんでした。メーカーのソフトウェアの設定を完了してから、もう一度確認してください。</translation>
    </message>
    <message id="addons.runtime.initialized">
        <source>Initialization check passed for %1. Actual input and output status is shown separately.</source>
        <translation>%1 の初期化の確認に成功しました。実際の入出力の状態は別に表示されます。</translation>
    </message>
    <message id="addons.runtime.missing">
        <source>The add-on is installed, but %1 was not found. Install it from the official download and restart Orvane.</source>
        <translation>アドオンはインストールされていますが、%1 が見つかりません。公式ダウンロードからインストールして Orvane を再起動してください。</translation>
    </message>
    <message id="addons.runtime.ndi_setup">
        <source>If NDI does not work, open NDI Tools and complete any first-run setup or registration it requests, then restart Orvane and check again. Initialization alone does not verify network discovery or media transfer.</source>
        <translation>NDI が動作しない場合は、NDI Tools を開いて初回の設定や登録を完了し、Orvane を再起動してもう一度確認してください。初期化の確認だけでは、ネットワーク上の検出や映像の送受信は確認できません。</translation>
    </message>
    <message id="addons.runtime.operation_error">
        <source>Current operation: Error — %1</source>
        <translation>現在の動作：エラー — %1</translation>
    </message>
    <message id="addons.runtime.operation_off">
        <source>Current operation: Off</source>
        <translation>現在の動作：オフ</translation>
    </message>
    <message id="addons.runtime.operation_partial">
        <source>Current operation: %1 of %2 outputs running; waiting for the rest</source>
        <translation>現在の動作：%2 個中 %1 個の出力が動作中、残りを待っています</translation>
    </message>
    <message id="addons.runtime.operation_running">
        <source>Current operation: Sending output</source>
        <translation>現在の動作：出力中</translation>
    </message>
    <message id="addons.runtime.operation_starting">
        <source>Current operation: Starting / waiting for output</source>
        <translation>現在の動作：開始中 / 出力待ち</translation>
    </message>
    <message id="addons.runtime.retry">
        <source>Check again</source>
        <translation>もう一度確認</translation>
    </message>
    <message id="addons.runtime.startup_description">
        <source>The following add-ons are missing required software or could not be checked. Follow the instructions below. You can close this notice and continue using Orvane. To check again later, open Settings → Add-ons.</source>
        <translation>次のアドオンは必要なソフトウェアが不足しているか、確認できませんでした。以下の案内に従ってください。このお知らせを閉じて Orvane をそのまま使用できます。後で確認し直すには、設定 → アドオンを開いてください。</translation>
    </message>
    <message id="addons.runtime.startup_title">
        <source>Some add-ons need attention</source>
        <translation>確認が必要なアドオンがあります</translation>
    </message>
    <message id="addons.runtime.timeout">
        <source>Checking %1 timed out. You can continue using Orvane and try again.</source>
        <translation>%1 の確認がタイムアウトしました。Orvane はそのまま使用でき、もう一度お試しいただけます。</translation>
    </message>
    <message id="application.description">
        <source>Media playout application</source>
        <translation>メディア送出アプリケーション</translation>
    </message>
    <message id="application.option.program_output_4k">
        <source>Switch ON AIR GPU output to 3840x2160.</source>
        <translation>ON AIR の GPU 出力を 3840x2160 に切り替えます。</translation>
    </message>
    <message id="edit.pfl.same_device_confirm">
        <source>PFL audio will be sent to the on-air output. Are you sure you want to play it?</source>
        <translation>PFL の音声が ON AIR の出力に送られます。再生してもよろしいですか？</translation>
    </message>
    <message id="info.accessible.summary">
        <source>User information: %1, %2, %3</source>
        <translation>ユーザー情報：%1、%2、%3</translation>
    </message>
    <message id="info.action.audio_settings">
        <source>Open audio device settings</source>
        <translation>オーディオデバイスの設定を開く</translation>
    </message>
    <message id="info.severity.error">
        <source>ERROR</source>
        <translation>エラー</translation>
    </message>
    <message id="info.severity.success">
        <source>SUCCESS</source>
        <translation>成功</translation>
    </message>
    <message id="info.severity.warning">
        <source>WARNING</source>
        <translation>警告</translation>
    </message>
    <message id="info.source.edit">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="info.source.playlist">
        <source>PLAYLIST</source>
        <translation>プレイリスト</translation>
    </message>
    <message id="info.source.program">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="info.source.system">
        <source>SYSTEM</source>
        <translation>システム</translation>
    </message>
    <message id="logs.all">
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message id="logs.debug">
        <source>Debug Mode</source>
        <translation>デバッグモード</translation>
    </message>
    <message id="logs.failed">
        <source>Log save/open failed: %1</source>
        <translation>ログの保存または表示に失敗しました：%1</translation>
    </message>
    <message id="logs.folder">
        <source>Open Log Folder</source>
        <translation>ログフォルダーを開く</translation>
    </message>
    <message id="logs.follow">
        <source>Live update</source>
        <translation>自動更新</translation>
    </message>
    <message id="logs.retention">
        <source>Latest 2,000 records shown. Automatic logs: %1 (10 MB × 10 files).</source>
        <translation>最新 2,000 件を表示しています。自動ログ：%1（10 MB × 10 ファイル）。</translation>
    </message>
    <message id="logs.save">
        <source>Save Displayed Log</source>
        <translation>表示中のログを保存</translation>
    </message>
    <message id="logs.saved">
        <source>Saved: %1</source>
        <translation>保存しました：%1</translation>
    </message>
    <message id="logs.search">
        <source>Search logs</source>
        <translation>ログを検索</translation>
    </message>
    <message id="logs.show">
        <source>Show Log</source>
        <translation>ログを表示</translation>
    </message>
    <message id="logs.warnings">
        <source>Warnings / Errors</source>
        <translation>警告 / エラー</translation>
    </message>
    <message id="menu.help.about">
        <source>About Orvane</source>
        <translation>Orvane について</translation>
    </message>
    <message id="midi.DecreaseItemVolume">
        <source>Decrease ON AIR clip volume by 1 dB</source>
        <translation>ON AIR クリップの音量を 1 dB 下げる</translation>
    </message>
    <message id="midi.DecreaseMasterVolume">
        <source>Decrease master volume by 1 dB</source>
        <translation>マスター音量を 1 dB 下げる</translation>
    </message>
    <message id="midi.IncreaseItemVolume">
        <source>Increase ON AIR clip volume by 1 dB</source>
        <translation>ON AIR クリップの音量を 1 dB 上げる</translation>
    </message>
    <message id="midi.IncreaseMasterVolume">
        <source>Increase master volume by 1 dB</source>
        <translation>マスター音量を 1 dB 上げる</translation>
    </message>
    <message id="midi.OpenSettings">
        <source>Open Settings</source>
        <translation>設定を開く</translation>
    </message>
    <message id="midi.RemoveSelectedItem">
        <source>Delete the selected clip</source>
        <translation>選択したクリップを削除</translation>
    </message>
    <message id="midi.SelectNextItem">
        <source>Select the clip below</source>
        <translation>下のクリップを選択</translation>
    </message>
    <message id="midi.SelectPreviousItem">
        <source>Select the clip above</source>
        <translation>上のクリップを選択</translation>
    </message>
    <message id="midi.SetEditVolume">
        <source>Nominal volume (EDIT)</source>
        <translation>ノミナル音量（EDIT）</translation>
    </message>
    <message id="midi.SetItemVolume">
        <source>ON AIR clip volume</source>
        <translation>ON AIR クリップの音量</translation>
    </message>
    <message id="midi.SetMasterVolume">
        <source>MASTER volume</source>
        <translation>MASTER 音量</translation>
    </message>
    <message id="midi.ToggleItemMute">
        <source>Mute the ON AIR clip (toggle)</source>
        <translation>ON AIR クリップをミュート（切り替え）</translation>
    </message>
    <message id="playlist.edit.shortcut_tooltip">
        <source>Load the selected clip into EDIT (%1)</source>
        <translation>選択したクリップを EDIT に読み込みます（%1）</translation>
    </message>
    <message id="playlist.on_air.shortcut_tooltip">
        <source>Take the selected clip ON AIR (%1)</source>
        <translation>選択したクリップを ON AIR します（%1）</translation>
    </message>
    <message id="program.pause.shortcut_tooltip">
        <source>Pause ON AIR (%1: Play/Pause)</source>
        <translation>ON AIR を一時停止（%1：再生/一時停止）</translation>
    </message>
    <message id="program.play.shortcut_tooltip">
        <source>Play ON AIR (%1: Play/Pause)</source>
        <translation>ON AIR を再生（%1：再生/一時停止）</translation>
    </message>
    <message id="project.audio_only">
        <source>Audio Only</source>
        <translation>音声のみ</translation>
    </message>
    <message id="project.audio_only_description">
        <source>Plays out audio only: nothing is sent to external video outputs (ON AIR fullscreen, outputs 2/3, NDI) and switchers are not controlled. Video files can still be added; their audio is played. This cannot be changed after the project is created.</source>
        <translation>音声のみを送出します。外部の映像出力（ON AIR 全画面、出力 2/3、NDI）には何も送られず、スイッチャーも制御しません。動画ファイルは追加でき、その音声が再生されます。プロジェクトの作成後は変更できません。</translation>
    </message>
    <message id="project.change_folder">
        <source>Change Folder…</source>
        <translation>フォルダーを変更…</translation>
    </message>
    <message id="project.choose_folder">
        <source>Choose the Project Folder</source>
        <translation>プロジェクトフォルダーを選択</translation>
    </message>
    <message id="project.exists">
        <source>A project named "%1" already exists.</source>
        <translation>「%1」という名前のプロジェクトはすでに存在します。</translation>
    </message>
    <message id="project.folder_failed">
        <source>Could not use the folder: %1</source>
        <translation>フォルダーを使用できませんでした：%1</translation>
    </message>
    <message id="project.folder_label">
        <source>Project folder: %1</source>
        <translation>プロジェクトフォルダー：%1</translation>
    </message>
    <message id="project.launcher_heading">
        <source>Open a project</source>
        <translation>プロジェクトを開く</translation>
    </message>
    <message id="project.launcher_heading_startup">
        <source>Choose a project to start with</source>
        <translation>開始するプロジェクトを選択してください</translation>
    </message>
    <message id="project.launcher_title">
        <source>Projects</source>
        <translation>プロジェクト</translation>
    </message>
    <message id="project.name_invalid">
        <source>The name is empty or contains characters that cannot be used in a file name ( &lt; &gt; : " / \ | ? * ).</source>
        <translation>名前が空か、ファイル名に使えない文字（ &lt; &gt; : " / \ | ? * ）が含まれています。</translation>
    </message>
    <message id="project.name_prompt">
        <source>Project name</source>
        <translation>プロジェクト名</translation>
    </message>
    <message id="project.new">
        <source>New Project…</source>
        <translation>新規プロジェクト…</translation>
    </message>
    <message id="project.none">
        <source>No projects in this folder yet.</source>
        <translation>このフォルダーにはまだプロジェクトがありません。</translation>
    </message>
    <message id="project.open">
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message id="project.start_empty">
        <source>Start Without a Project</source>
        <translation>プロジェクトなしで開始</translation>
    </message>
    <message id="range_markers.both">
        <source>In marker: %1 ms; Out marker: %2 ms; timeline before In and after Out is inactive</source>
        <translation>IN 点：%1 ms、OUT 点：%2 ms。IN 点より前と OUT 点より後のタイムラインは無効です</translation>
    </message>
    <message id="range_markers.in_only">
        <source>In marker: %1 ms; Out marker: not set; timeline before In is inactive</source>
        <translation>IN 点：%1 ms、OUT 点：未設定。IN 点より前のタイムラインは無効です</translation>
    </message>
    <message id="range_markers.none">
        <source>In and Out markers are not set</source>
        <translation>IN 点と OUT 点は設定されていません</translation>
    </message>
    <message id="runtime.language">
        <source>en</source>
        <translation>ja</translation>
    </message>
    <message id="settings.addons.restart_failed">
        <source>Could not complete the add-on restart: %1</source>
        <translation>アドオンの再起動を完了できませんでした：%1</translation>
    </message>
    <message id="settings.addons.restart_installed">
        <source>Add-on installed: %1, version %2.</source>
        <translation>アドオンをインストールしました：%1、バージョン %2。</translation>
    </message>
    <message id="settings.addons.restart_interrupted">
        <source>An earlier add-on restart did not finish: the add-on manager (process %1) that had taken it over ended before it started Orvane again. No add-on operation is waiting any more.</source>
        <translation>前回のアドオンの再起動は完了しませんでした：引き継いだアドオンマネージャー（プロセス %1）が Orvane を再び起動する前に終了しました。待機中のアドオン操作はもうありません。</translation>
    </message>
    <message id="settings.addons.restart_interrupted_pending">
        <source>An earlier add-on restart did not finish: the add-on manager (process %1) that had taken it over ended before it started Orvane again. Orvane hands its queued add-on operation over once more now.</source>
        <translation>前回のアドオンの再起動は完了しませんでした：引き継いだアドオンマネージャー（プロセス %1）が Orvane を再び起動する前に終了しました。Orvane は待機中のアドオン操作をもう一度引き渡します。</translation>
    </message>
    <message id="settings.addons.restart_removed">
        <source>Add-on removed: %1.</source>
        <translation>アドオンを削除しました：%1。</translation>
    </message>
    <message id="settings.addons.restart_title">
        <source>Restart Orvane</source>
        <translation>Orvane を再起動</translation>
    </message>
    <message id="settings.addons.startup_resuming">
        <source>Orvane will start automatically after the add-on operation finishes. Close this notice and wait.</source>
        <translation>アドオンの操作が終わると Orvane は自動的に起動します。このお知らせを閉じてお待ちください。</translation>
    </message>
    <message id="settings.addons.state_disk_full">
        <source>The disk that holds the add-on state folder is full, so the queued add-on operation cannot run: %1 has %2 free and needs at least %3 (%4). Orvane starts without it; the operation stays queued. Free space on that disk and restart Orvane to apply it.</source>
        <translation>アドオンの状態フォルダーがあるディスクがいっぱいのため、待機中のアドオン操作を実行できません：%1 の空きは %2 で、少なくとも %3 が必要です（%4）。Orvane はこの操作を行わずに起動します。操作は待機したままです。このディスクの空きを増やしてから Orvane を再起動すると適用されます。</translation>
    </message>
    <message id="settings.addons.state_disk_read_only">
        <source>The disk that holds the add-on state folder cannot be written, so the queued add-on operation cannot run: %1 (%2). Orvane starts without it; the operation stays queued. Make that disk writable and restart Orvane to apply it.</source>
        <translation>アドオンの状態フォルダーがあるディスクに書き込めないため、待機中のアドオン操作を実行できません：%1（%2）。Orvane はこの操作を行わずに起動します。操作は待機したままです。このディスクに書き込めるようにしてから Orvane を再起動すると適用されます。</translation>
    </message>
    <message id="settings.addons.title">
        <source>Add-ons</source>
        <translation>アドオン</translation>
    </message>
    <message id="settings.language.load_failed">
        <source>Could not load the language pack: %1</source>
        <translation>言語パックを読み込めませんでした：%1</translation>
    </message>
    <message id="settings.language.save_failed">
        <source>The language was changed for this session, but the preference could not be saved.</source>
        <translation>この起動中は言語を変更しましたが、設定を保存できませんでした。</translation>
    </message>
    <message id="settings.language.unknown">
        <source>Unknown display language.</source>
        <translation>不明な表示言語です。</translation>
    </message>
    <message id="settings.shortcuts.ActivatePlaylist">
        <source>Activate playlist %1</source>
        <translation>プレイリスト %1 をアクティブにする</translation>
    </message>
    <message id="settings.shortcuts.AddFile">
        <source>Add Files</source>
        <translation>ファイルを追加</translation>
    </message>
    <message id="settings.shortcuts.CopyItemState">
        <source>Copy Start / End Mode</source>
        <translation>開始 / 終了モードをコピー</translation>
    </message>
    <message id="settings.shortcuts.DuplicateSelectedItem">
        <source>Duplicate Selected Clip</source>
        <translation>選択したクリップを複製</translation>
    </message>
    <message id="settings.shortcuts.EditEndNext">
        <source>End Mode: Next</source>
        <translation>終了モード：次へ</translation>
    </message>
    <message id="settings.shortcuts.EditEndPause">
        <source>End Mode: Pause</source>
        <translation>終了モード：一時停止</translation>
    </message>
    <message id="settings.shortcuts.EditEndRepeat">
        <source>End Mode: Repeat</source>
        <translation>終了モード：リピート</translation>
    </message>
    <message id="settings.shortcuts.EditEndStop">
        <source>End Mode: Stop</source>
        <translation>終了モード：停止</translation>
    </message>
    <message id="settings.shortcuts.EditFrameBack">
        <source>EDIT Step Back One Frame</source>
        <translation>EDIT 1 フレーム戻る</translation>
    </message>
    <message id="settings.shortcuts.EditFrameForward">
        <source>EDIT Step Forward One Frame</source>
        <translation>EDIT 1 フレーム進む</translation>
    </message>
    <message id="settings.shortcuts.EditJumpEnd">
        <source>EDIT Go to End</source>
        <translation>EDIT 末尾へ移動</translation>
    </message>
    <message id="settings.shortcuts.EditJumpIn">
        <source>EDIT Go to In</source>
        <translation>EDIT IN 点へ移動</translation>
    </message>
    <message id="settings.shortcuts.EditJumpOut">
        <source>EDIT Go to Out</source>
        <translation>EDIT OUT 点へ移動</translation>
    </message>
    <message id="settings.shortcuts.EditJumpStart">
        <source>EDIT Go to Start</source>
        <translation>EDIT 先頭へ移動</translation>
    </message>
    <message id="settings.shortcuts.EditPause">
        <source>EDIT Stop (K)</source>
        <translation>EDIT 停止 (K)</translation>
    </message>
    <message id="settings.shortcuts.EditPlay">
        <source>EDIT Play (L)</source>
        <translation>EDIT 再生 (L)</translation>
    </message>
    <message id="settings.shortcuts.EditReset">
        <source>Reset Edit Area</source>
        <translation>EDIT エリアをリセット</translation>
    </message>
    <message id="settings.shortcuts.EditScanBackward">
        <source>EDIT Play Backward (J)</source>
        <translation>EDIT 逆再生 (J)</translation>
    </message>
    <message id="settings.shortcuts.EditSetIn">
        <source>Set IN Point</source>
        <translation>IN 点を設定</translation>
    </message>
    <message id="settings.shortcuts.EditSetOut">
        <source>Set OUT Point</source>
        <translation>OUT 点を設定</translation>
    </message>
    <message id="settings.shortcuts.EditStep5Back">
        <source>EDIT Step Back Five Frames</source>
        <translation>EDIT 5 フレーム戻る</translation>
    </message>
    <message id="settings.shortcuts.EditStep5Forward">
        <source>EDIT Step Forward Five Frames</source>
        <translation>EDIT 5 フレーム進む</translation>
    </message>
    <message id="settings.shortcuts.EditToggleFadeOut">
        <source>End Mode: Toggle Fade Out</source>
        <translation>終了モード：フェードアウトの切り替え</translation>
    </message>
    <message id="settings.shortcuts.EditToggleStartMode">
        <source>Toggle Start Mode: PAUSE / PLAY</source>
        <translation>開始モードの切り替え：PAUSE / PLAY</translation>
    </message>
    <message id="settings.shortcuts.Exit">
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message id="settings.shortcuts.ItemFadeIn">
        <source>CLIP Fade In</source>
        <translation>CLIP フェードイン</translation>
    </message>
    <message id="settings.shortcuts.ItemFadeOut">
        <source>CLIP Fade Out</source>
        <translation>CLIP フェードアウト</translation>
    </message>
    <message id="settings.shortcuts.LoadEdit">
        <source>Load selected clip in EDIT</source>
        <translation>選択したクリップを EDIT に読み込む</translation>
    </message>
    <message id="settings.shortcuts.MasterFadeIn">
        <source>MASTER Fade In</source>
        <translation>MASTER フェードイン</translation>
    </message>
    <message id="settings.shortcuts.MasterFadeOut">
        <source>MASTER Fade Out</source>
        <translation>MASTER フェードアウト</translation>
    </message>
    <message id="settings.shortcuts.NextOutputDisplay">
        <source>Cycle Fullscreen Output Display</source>
        <translation>全画面出力のディスプレイを切り替え</translation>
    </message>
    <message id="settings.shortcuts.OffAir">
        <source>OFF AIR</source>
        <translation>OFF AIR</translation>
    </message>
    <message id="settings.shortcuts.OnAirFrameBack">
        <source>ON AIR Step Back One Frame</source>
        <translation>ON AIR 1 フレーム戻る</translation>
    </message>
    <message id="settings.shortcuts.OnAirFrameForward">
        <source>ON AIR Step Forward One Frame</source>
        <translation>ON AIR 1 フレーム進む</translation>
    </message>
    <message id="settings.shortcuts.OpenItemEq">
        <source>ON AIR: Open Clip EQ</source>
        <translation>ON AIR：クリップ EQ を開く</translation>
    </message>
    <message id="settings.shortcuts.OpenMasterEq">
        <source>ON AIR: Open Master EQ</source>
        <translation>ON AIR：マスター EQ を開く</translation>
    </message>
    <message id="settings.shortcuts.OpenNominalEq">
        <source>EDIT: Open Nominal EQ</source>
        <translation>EDIT：ノミナル EQ を開く</translation>
    </message>
    <message id="settings.shortcuts.PasteItemState">
        <source>Paste Start / End Mode</source>
        <translation>開始 / 終了モードを貼り付け</translation>
    </message>
    <message id="settings.shortcuts.PlaylistClear">
        <source>Playlist: Clear Playlist</source>
        <translation>プレイリスト：プレイリストを空にする</translation>
    </message>
    <message id="settings.shortcuts.PlaylistDelete">
        <source>Playlist: Delete Playlist</source>
        <translation>プレイリスト：プレイリストを削除</translation>
    </message>
    <message id="settings.shortcuts.PlaylistPlayOnce">
        <source>Playlist: Play List Once</source>
        <translation>プレイリスト：1 回再生</translation>
    </message>
    <message id="settings.shortcuts.PlaylistRepeatAll">
        <source>Playlist: Repeat All</source>
        <translation>プレイリスト：全体をリピート</translation>
    </message>
    <message id="settings.shortcuts.PlaylistShuffle">
        <source>Playlist: Shuffle</source>
        <translation>プレイリスト：シャッフル</translation>
    </message>
    <message id="settings.shortcuts.PlaylistUndo">
        <source>Playlist: Undo Bulk Operation</source>
        <translation>プレイリスト：一括操作を元に戻す</translation>
    </message>
    <message id="settings.shortcuts.SelectItem">
        <source>Select clip %1</source>
        <translation>クリップ %1 を選択</translation>
    </message>
    <message id="settings.shortcuts.SelectNextItemTab">
        <source>Select Next Clip</source>
        <translation>次のクリップを選択</translation>
    </message>
    <message id="settings.shortcuts.SelectPreviousItemTab">
        <source>Select Previous Clip</source>
        <translation>前のクリップを選択</translation>
    </message>
    <message id="settings.shortcuts.TakeOnAir">
        <source>ON AIR selected clip</source>
        <translation>選択したクリップを ON AIR</translation>
    </message>
    <message id="settings.shortcuts.ToggleDsk">
        <source>Toggle DSK</source>
        <translation>DSK の切り替え</translation>
    </message>
    <message id="settings.shortcuts.ToggleFtb">
        <source>Toggle FTB</source>
        <translation>FTB の切り替え</translation>
    </message>
    <message id="settings.shortcuts.ToggleOnAirPlayback">
        <source>ON AIR Play / Pause</source>
        <translation>ON AIR 再生 / 一時停止</translation>
    </message>
    <message id="settings.shortcuts.TogglePfl">
        <source>EDIT: Toggle PFL</source>
        <translation>EDIT：PFL の切り替え</translation>
    </message>
    <message id="settings.shortcuts.conflict">
        <source>Duplicate, reserved or invalid key. Not saved: %1</source>
        <translation>重複、予約済み、または無効なキーです。保存していません：%1</translation>
    </message>
    <message id="shortcut.off_air.press_again">
        <source>Press again within 1 second to go OFF AIR.</source>
        <translation>OFF AIR にするには 1 秒以内にもう一度押してください。</translation>
    </message>
    <message id="startup.distribution_marker_unusable">
        <source>The distribution marker cannot be read and is left as it is: %1</source>
        <translation>配布マーカーを読み取れないため、変更せずにそのままにします: %1</translation>
    </message>
    <message id="startup.gstreamer_runtime_missing">
        <source>The GStreamer runtime could not be found.</source>
        <translation>GStreamer ランタイムが見つかりませんでした。</translation>
    </message>
    <message id="startup.settings_file_unusable">
        <source>The settings file cannot be used and is left as it is: %1
Orvane starts with the default settings and does not save settings changes.</source>
        <translation>設定ファイルを使用できないため、変更せずにそのままにします: %1
Orvane は既定の設定で起動し、設定の変更は保存されません。</translation>
    </message>
    <message id="window.controller.title">
        <source>Orvane Controller</source>
        <translation>Orvane コントローラー</translation>
    </message>
    <message id="window.player.title">
        <source>Orvane Player</source>
        <translation>Orvane プレーヤー</translation>
    </message>
</context>
</TS>
