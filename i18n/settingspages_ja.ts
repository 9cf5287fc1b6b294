<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.category.audio_output">
        <source>Audio OUTPUT</source>
        <translation>音声出力</translation>
    </message>
    <message id="settings.output.description">
        <source>Choose separate output devices for ON AIR and EDIT PFL.</source>
        <translation>ON AIR と EDIT PFL の出力デバイスを個別に選択します。</translation>
    </message>
    <message id="settings.output.program_device">
        <source>ON AIR Output Device</source>
        <translation>ON AIR 出力デバイス</translation>
    </message>
    <message id="settings.output.pfl_device">
        <source>EDIT PFL Output Device</source>
        <translation>EDIT PFL 出力デバイス</translation>
    </message>
    <message id="settings.output.fallback_default">
        <source>Use system default when the selected ON AIR audio device is not found (ON AIR only)</source>
        <translation>選択した ON AIR 音声デバイスが見つからないときはシステムの既定を使う（ON AIR のみ）</translation>
    </message>
    <message id="settings.output.follow_default">
        <source>Follow the system default device when it changes</source>
        <translation>システムの既定デバイスが変わったら追従する</translation>
    </message>
    <message id="settings.output.follow_default_description">
        <source>While ON AIR uses System Default, a new default device is taken over once ON AIR is stopped.</source>
        <translation>ON AIR がシステムの既定を使っている間、新しい既定デバイスは ON AIR の停止後に引き継がれます。</translation>
    </message>
    <message id="settings.output.same_device">
        <source>ON AIR OUTPUT DEVICE and PFL DEVICE are the same.</source>
        <translation>ON AIR 出力デバイスと PFL デバイスが同じです。</translation>
    </message>
    <message id="settings.output.save_failed">
        <source>Could not save the output device setting.</source>
        <translation>出力デバイスの設定を保存できませんでした。</translation>
    </message>
    <message id="settings.output.unavailable">
        <source>Unavailable — %1</source>
        <translation>利用できません — %1</translation>
    </message>
    <message id="settings.output.current_program">
        <source>Current ON AIR output: %1</source>
        <translation>現在の ON AIR 出力: %1</translation>
    </message>
    <message id="settings.meter.title">
        <source>Level Meters</source>
        <translation>レベルメーター</translation>
    </message>
    <message id="settings.meter.unit">
        <source>Display unit</source>
        <translation>表示単位</translation>
    </message>
    <message id="settings.meter.alignment">
        <source>Reference level</source>
        <translation>基準レベル</translation>
    </message>
    <message id="settings.meter.spl">
        <source>Sound pressure at the reference level</source>
        <translation>基準レベルでの音圧</translation>
    </message>
    <message id="settings.meter.alignment.smpte">
        <source>-20 dBFS = +4 dBu (SMPTE RP 155 / ARIB, Japan), loudness target -24 LKFS</source>
        <translation>-20 dBFS = +4 dBu（SMPTE RP 155 / ARIB、日本）、ラウドネス目標 -24 LKFS</translation>
    </message>
    <message id="settings.meter.alignment.ebu">
        <source>-18 dBFS = 0 dBu (EBU R68), loudness target -23 LUFS</source>
        <translation>-18 dBFS = 0 dBu（EBU R68）、ラウドネス目標 -23 LUFS</translation>
    </message>
    <message id="settings.meter.description">
        <source>Applies at once to every level meter of Orvane.</source>
        <translation>Orvane のすべてのレベルメーターにすぐ反映されます。</translation>
    </message>
    <message id="settings.meter.save_failed">
        <source>Could not save the level meter setting.</source>
        <translation>レベルメーターの設定を保存できませんでした。</translation>
    </message>
    <message id="settings.category.appearance">
        <source>Appearance</source>
        <translation>外観</translation>
    </message>
    <message id="settings.appearance.description">
        <source>Choose the Controller's visual style and UI text size.</source>
        <translation>コントローラーの外観と UI の文字サイズを選びます。</translation>
    </message>
    <message id="settings.appearance.skin">
        <source>Controller skin</source>
        <translation>コントローラーのスキン</translation>
    </message>
    <message id="settings.appearance.apply_accessible">
        <source>Apply the selected Controller skin</source>
        <translation>選択したコントローラーのスキンを適用</translation>
    </message>
    <message id="settings.appearance.status_accessible">
        <source>Skin status</source>
        <translation>スキンの状態</translation>
    </message>
    <message id="settings.appearance.current_skin">
        <source>Current skin: %1</source>
        <translation>現在のスキン: %1</translation>
    </message>
    <message id="settings.appearance.apply_failed">
        <source>Skin could not be applied: %1</source>
        <translation>スキンを適用できませんでした: %1</translation>
    </message>
    <message id="settings.appearance.save_failed">
        <source>Applied for this session, but the preference could not be saved: %1</source>
        <translation>このセッションには適用しましたが、設定を保存できませんでした: %1</translation>
    </message>
    <message id="settings.appearance.controller_fullscreen">
        <source>Show the Controller fullscreen (also at the next start; F11 switches it)</source>
        <translation>コントローラーを全画面で表示する（次回起動時も。F11 で切り替え）</translation>
    </message>
    <message id="settings.appearance.controller_fullscreen.description">
        <source>Shows the Controller window fullscreen now and at every start.</source>
        <translation>コントローラーのウィンドウを今すぐ、また起動のたびに全画面で表示します。</translation>
    </message>
    <message id="settings.appearance.fullscreen_save_failed">
        <source>Could not save the fullscreen setting.</source>
        <translation>全画面の設定を保存できませんでした。</translation>
    </message>
    <message id="settings.category.accessibility">
        <source>Accessibility</source>
        <translation>アクセシビリティ</translation>
    </message>
    <message id="settings.accessibility.description">
        <source>Make the text of the whole Controller larger.</source>
        <translation>コントローラー全体の文字を大きくします。</translation>
    </message>
    <message id="settings.accessibility.text_size">
        <source>UI text size</source>
        <translation>UI の文字サイズ</translation>
    </message>
    <message id="settings.accessibility.preview">
        <source>Playlist / Settings
Adjust the slider to find a comfortable text size.</source>
        <translation>プレイリスト / 設定
スライダーで見やすい文字サイズに調整してください。</translation>
    </message>
    <message id="settings.accessibility.small">
        <source>Small (current size)</source>
        <translation>小（現在のサイズ）</translation>
    </message>
    <message id="settings.accessibility.medium">
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message id="settings.accessibility.large">
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message id="settings.accessibility.save_failed">
        <source>Could not save the text size. Please try again.</source>
        <translation>文字サイズを保存できませんでした。もう一度お試しください。</translation>
    </message>
    <message id="settings.accessibility.controller_scale">
        <source>Controller size on large monitors</source>
        <translation>大きなモニターでのコントローラーのサイズ</translation>
    </message>
    <message id="settings.accessibility.controller_scale_windows">
        <source>Follow the display scale of the desktop (show more on a larger monitor)</source>
        <translation>デスクトップの表示スケールに従う（大きなモニターではより多く表示）</translation>
    </message>
    <message id="settings.accessibility.controller_scale_resolution">
        <source>Enlarge with the resolution (same layout as 1920x1080)</source>
        <translation>解像度に合わせて拡大する（1920x1080 と同じレイアウト）</translation>
    </message>
    <message id="settings.accessibility.controller_scale_note">
        <source>Applied when Orvane is restarted. To make everything larger, change the display scale in the desktop's display settings.</source>
        <translation>Orvane の再起動後に反映されます。すべてを大きくするには、デスクトップのディスプレイ設定で表示スケールを変更してください。</translation>
    </message>
    <message id="settings.accessibility.scale_save_failed">
        <source>Could not save the Controller size setting.</source>
        <translation>コントローラーのサイズ設定を保存できませんでした。</translation>
    </message>
    <message id="settings.category.time_language">
        <source>Language &amp; Time</source>
        <translation>言語と時刻</translation>
    </message>
    <message id="settings.time_language.description">
        <source>Choose the display language and how the Controller shows the time.</source>
        <translation>表示言語とコントローラーの時刻表示を選びます。</translation>
    </message>
    <message id="settings.category.language">
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message id="settings.language.description">
        <source>The language of menus, dialogs and messages. It changes at once.</source>
        <translation>メニュー、ダイアログ、メッセージの言語です。すぐに切り替わります。</translation>
    </message>
    <message id="settings.language.field">
        <source>Display language</source>
        <translation>表示言語</translation>
    </message>
    <message id="settings.language.combo_accessible">
        <source>Display language</source>
        <translation>表示言語</translation>
    </message>
    <message id="settings.language.changed">
        <source>Language changed to %1.</source>
        <translation>言語を %1 に変更しました。</translation>
    </message>
    <message id="settings.language.change_failed">
        <source>The language could not be changed: %1</source>
        <translation>言語を変更できませんでした: %1</translation>
    </message>
    <message id="settings.time.title">
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message id="settings.time.zone">
        <source>Time zone</source>
        <translation>タイムゾーン</translation>
    </message>
    <message id="settings.time.system">
        <source>System time zone</source>
        <translation>システムのタイムゾーン</translation>
    </message>
    <message id="settings.time.sync">
        <source>Synchronize time</source>
        <translation>時刻を同期</translation>
    </message>
    <message id="settings.time.syncing">
        <source>Synchronizing time...</source>
        <translation>時刻を同期しています...</translation>
    </message>
    <message id="settings.time.remaining">
        <source>Default remaining timer</source>
        <translation>残り時間の既定</translation>
    </message>
    <message id="settings.time.item">
        <source>Single clip</source>
        <translation>単一クリップ</translation>
    </message>
    <message id="settings.time.total">
        <source>Total</source>
        <translation>合計</translation>
    </message>
    <message id="settings.time.font">
        <source>Current time font</source>
        <translation>現在時刻のフォント</translation>
    </message>
    <message id="settings.time.size">
        <source>Current time font size</source>
        <translation>現在時刻のフォントサイズ</translation>
    </message>
    <message id="settings.time.save_failed">
        <source>Could not save time settings.</source>
        <translation>時刻の設定を保存できませんでした。</translation>
    </message>
    <message id="settings.category.video_output">
        <source>Video Output</source>
        <translation>映像出力</translation>
    </message>
    <message id="settings.video_output.description">
        <source>Control the ON AIR and Controller windows and fullscreen output resolution. Always on Top requires separate displays for ON AIR and Controller.</source>
        <translation>ON AIR とコントローラーのウィンドウ、全画面出力の解像度を設定します。常に手前に表示するには ON AIR とコントローラーを別のディスプレイにしてください。</translation>
    </message>
    <message id="settings.gpu.device">
        <source>Rendering GPU</source>
        <translation>描画 GPU</translation>
    </message>
    <message id="settings.gpu.auto">
        <source>Automatic (ON AIR display GPU)</source>
        <translation>自動（ON AIR ディスプレイの GPU）</translation>
    </message>
    <message id="settings.gpu.missing_choice">
        <source>Saved GPU is unavailable (automatic fallback)</source>
        <translation>保存した GPU は利用できません（自動に切り替え）</translation>
    </message>
    <message id="settings.gpu.software">
        <source>Use software video decoding</source>
        <translation>ソフトウェアで映像をデコードする</translation>
    </message>
    <message id="settings.gpu.not_started">
        <source>GPU output has not started.</source>
        <translation>GPU 出力はまだ開始していません。</translation>
    </message>
    <message id="settings.gpu.current">
        <source>Current GPU: %1
Video decoding: %2</source>
        <translation>現在の GPU: %1
映像デコード: %2</translation>
    </message>
    <message id="settings.gpu.mode_software">
        <source>Software (GPU rendering remains enabled)</source>
        <translation>ソフトウェア（GPU 描画は有効のまま）</translation>
    </message>
    <message id="settings.gpu.mode_hardware">
        <source>Hardware decoding on the selected GPU; software fallback for unsupported codecs</source>
        <translation>選択した GPU でハードウェアデコード。未対応のコーデックはソフトウェア</translation>
    </message>
    <message id="settings.gpu.fallback">
        <source>The saved GPU was unavailable at startup. The ON AIR display GPU is in use.</source>
        <translation>起動時に保存した GPU が利用できませんでした。ON AIR ディスプレイの GPU を使用しています。</translation>
    </message>
    <message id="settings.gpu.restart_note">
        <source>Changes are saved immediately and take effect after restarting Orvane. Playback is not interrupted. Automatic follows the ON AIR display at startup.</source>
        <translation>変更はすぐに保存され、Orvane の再起動後に反映されます。再生は中断されません。自動は起動時の ON AIR ディスプレイに従います。</translation>
    </message>
    <message id="settings.gpu.restart_pending">
        <source>Saved. Restart Orvane to apply the GPU and decoding settings. Current playback keeps its existing settings.</source>
        <translation>保存しました。GPU とデコードの設定を反映するには Orvane を再起動してください。現在の再生は既存の設定のままです。</translation>
    </message>
    <message id="settings.gpu.save_failed">
        <source>Could not save the GPU settings.</source>
        <translation>GPU の設定を保存できませんでした。</translation>
    </message>
    <message id="settings.gpu.prioritize">
        <source>Give playout priority over other applications (CPU, GPU, memory)</source>
        <translation>再生を他のアプリケーションより優先する（CPU、GPU、メモリ）</translation>
    </message>
    <message id="settings.gpu.prioritize_note">
        <source>Recommended on a dedicated playout PC. Orvane runs at high CPU and GPU priority, is not slowed down in the background and keeps its memory from being paged out. Applies at once. Now: %1</source>
        <translation>再生専用 PC での使用をお勧めします。Orvane は高い CPU と GPU の優先度で動作し、バックグラウンドでも遅くならず、メモリがページアウトされません。すぐに反映されます。現在: %1</translation>
    </message>
    <message id="settings.gpu.step.cpu_high">
        <source>CPU high</source>
        <translation>CPU 高</translation>
    </message>
    <message id="settings.gpu.step.cpu_normal">
        <source>CPU normal</source>
        <translation>CPU 標準</translation>
    </message>
    <message id="settings.gpu.step.power_throttling_off">
        <source>power throttling off</source>
        <translation>省電力による速度制限なし</translation>
    </message>
    <message id="settings.gpu.step.gpu_high">
        <source>GPU high</source>
        <translation>GPU 高</translation>
    </message>
    <message id="settings.gpu.step.gpu_normal">
        <source>GPU normal</source>
        <translation>GPU 標準</translation>
    </message>
    <message id="settings.gpu.step.memory_kept">
        <source>memory %1 MB kept</source>
        <translation>メモリ %1 MB を常駐</translation>
    </message>
    <message id="settings.gpu.step.memory_resident">
        <source>memory kept resident</source>
        <translation>メモリの常駐</translation>
    </message>
    <message id="settings.gpu.step.memory_normal">
        <source>memory normal</source>
        <translation>メモリ 標準</translation>
    </message>
    <message id="settings.gpu.step.failed">
        <source>%1 (failed)</source>
        <translation>%1（失敗）</translation>
    </message>
    <message id="settings.gpu.step.not_available">
        <source>%1 (not available on this system)</source>
        <translation>%1（このシステムにはありません）</translation>
    </message>
    <message id="settings.gpu.step.separator">
        <source>, </source>
        <translation>、</translation>
    </message>
    <message id="settings.gpu.priority_save_failed">
        <source>Could not save the playout priority setting.</source>
        <translation>再生の優先度の設定を保存できませんでした。</translation>
    </message>
    <message id="clock.sync.succeeded">
        <source>App clock synchronized.</source>
        <translation>アプリの時計を同期しました。</translation>
    </message>
    <message id="clock.sync.failed_keep_time">
        <source>Clock sync failed. Keeping the last synchronized time.</source>
        <translation>時計の同期に失敗しました。最後に同期した時刻を使い続けます。</translation>
    </message>
    <message id="clock.sync.failed_local_time">
        <source>Clock sync failed. Using the local computer time.</source>
        <translation>時計の同期に失敗しました。このコンピューターの時刻を使います。</translation>
    </message>
</context>
</TS>
