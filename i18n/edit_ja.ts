<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="deck.time.accessible">
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message id="edit.apply">
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message id="edit.aspect_mode">
        <source>Aspect</source>
        <translation>アスペクト</translation>
    </message>
    <message id="edit.aspect_mode.fill">
        <source>Fill</source>
        <translation>フィル</translation>
    </message>
    <message id="edit.aspect_mode.fit">
        <source>Fit</source>
        <translation>フィット</translation>
    </message>
    <message id="edit.aspect_mode.stretch">
        <source>Stretch</source>
        <translation>ストレッチ</translation>
    </message>
    <message id="edit.audio_channels.accessible">
        <source>EDIT audio channels</source>
        <translation>EDIT オーディオチャンネル</translation>
    </message>
    <message id="edit.audio_channels.title">
        <source>AUDIO CH</source>
        <translation>音声チャンネル</translation>
    </message>
    <message id="edit.end_mode.accessible">
        <source>EDIT end mode settings</source>
        <translation>EDIT 終了モード設定</translation>
    </message>
    <message id="edit.file.current_accessible">
        <source>Current EDIT file: %1</source>
        <translation>現在の EDIT ファイル: %1</translation>
    </message>
    <message id="edit.file.none_accessible">
        <source>Current EDIT file: none</source>
        <translation>現在の EDIT ファイル: なし</translation>
    </message>
    <message id="edit.goto_target">
        <source>GOTO Destination</source>
        <translation>GOTO 先</translation>
    </message>
    <message id="edit.meter_accessible">
        <source>EDIT audio level meter</source>
        <translation>EDIT オーディオレベルメーター</translation>
    </message>
    <message id="edit.monitor_accessible">
        <source>Independent EDIT monitor</source>
        <translation>独立 EDIT モニター</translation>
    </message>
    <message id="edit.nominal_strip.accessible">
        <source>EDIT nominal volume and PFL</source>
        <translation>EDIT 基準音量と PFL</translation>
    </message>
    <message id="edit.nominal_volume">
        <source>Nominal Volume</source>
        <translation>基準音量</translation>
    </message>
    <message id="edit.points.accessible">
        <source>EDIT In, Out and thumbnail points</source>
        <translation>EDIT のイン点、アウト点とサムネイル</translation>
    </message>
    <message id="edit.points.title">
        <source>IN / OUT / THUMBNAIL</source>
        <translation>IN / OUT / サムネイル</translation>
    </message>
    <message id="edit.repeat_count">
        <source>Count</source>
        <translation>回数</translation>
    </message>
    <message id="edit.repeat_end_mode">
        <source>After Repeat</source>
        <translation>リピート後</translation>
    </message>
    <message id="edit.repeat_option">
        <source>Repeat Option</source>
        <translation>リピート設定</translation>
    </message>
    <message id="edit.row.info">
        <source>Row %1 / this clip %2</source>
        <translation>行 %1 / このクリップ %2</translation>
    </message>
    <message id="edit.row.out1_ends">
        <source>(the row ends with OUT 1)</source>
        <translation>(行は OUT 1 で終わります)</translation>
    </message>
    <message id="edit.row.longest">
        <source>(longest: sets the row length)</source>
        <translation>(最長: 行の長さを決めます)</translation>
    </message>
    <message id="edit.row.repeat">
        <source>repeats until the row ends</source>
        <translation>行の終わりまでリピートします</translation>
    </message>
    <message id="edit.row.span">
        <source>plays %1 - %2, black before and after</source>
        <translation>%1 - %2 に再生、前後は黒</translation>
    </message>
    <message id="edit.row.cut">
        <source>plays %1 - %2, cut at the end of the row</source>
        <translation>%1 - %2 に再生、行の終わりでカット</translation>
    </message>
    <message id="edit.row.length">
        <source>Row length</source>
        <translation>行の長さ</translation>
    </message>
    <message id="edit.row.start">
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message id="edit.row.length_longest_tooltip">
        <source>The row lasts as long as its longest clip.</source>
        <translation>行は最も長いクリップの長さだけ続きます。</translation>
    </message>
    <message id="edit.row.length_out1_tooltip">
        <source>The row ends when its OUT 1 clip ends.</source>
        <translation>行は OUT 1 のクリップが終わると終わります。</translation>
    </message>
    <message id="edit.row.once_tooltip">
        <source>Play this clip once within the row.</source>
        <translation>このクリップを行の中で 1 回再生します。</translation>
    </message>
    <message id="edit.row.repeat_tooltip">
        <source>Repeat this clip until the row ends.</source>
        <translation>このクリップを行の終わりまでリピートします。</translation>
    </message>
    <message id="edit.row.start_tooltip">
        <source>Where in the row this clip starts (HH:MM:SS.cc).</source>
        <translation>行の中でこのクリップが始まる位置 (HH:MM:SS.cc)。</translation>
    </message>
    <message id="edit.row.accessible">
        <source>EDIT MULTI row timing</source>
        <translation>EDIT MULTI 行のタイミング</translation>
    </message>
    <message id="edit.section">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="edit.seek_accessible">
        <source>EDIT position</source>
        <translation>EDIT 再生位置</translation>
    </message>
    <message id="edit.set_in">
        <source>Set In</source>
        <translation>イン点</translation>
    </message>
    <message id="edit.set_out">
        <source>Set Out</source>
        <translation>アウト点</translation>
    </message>
    <message id="edit.show_time.end">
        <source>Set End</source>
        <translation>終了点</translation>
    </message>
    <message id="edit.show_time.start">
        <source>Set Start</source>
        <translation>開始点</translation>
    </message>
    <message id="edit.start_mode.accessible">
        <source>EDIT start mode settings</source>
        <translation>EDIT 開始モード設定</translation>
    </message>
    <message id="edit.start_mode.title">
        <source>START MODE</source>
        <translation>開始モード</translation>
    </message>
    <message id="edit.thumbnail.accessible">
        <source>Thumbnail position</source>
        <translation>サムネイル位置</translation>
    </message>
    <message id="edit.thumbnail.auto">
        <source>Auto Thumb</source>
        <translation>自動サムネイル</translation>
    </message>
    <message id="edit.thumbnail.auto.tooltip">
        <source>Choose the thumbnail frame automatically</source>
        <translation>サムネイルのフレームを自動で選びます</translation>
    </message>
    <message id="edit.thumbnail.auto_value">
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message id="edit.thumbnail.current">
        <source>Set Thumb</source>
        <translation>サムネ設定</translation>
    </message>
    <message id="edit.thumbnail.current.tooltip">
        <source>Use the current EDIT frame as the clip's thumbnail</source>
        <translation>現在の EDIT フレームをクリップのサムネイルにします</translation>
    </message>
    <message id="edit.thumbnail.time.tooltip">
        <source>Enter the thumbnail position as HH:MM:SS.cc, then press Enter; leave empty for automatic</source>
        <translation>サムネイル位置を HH:MM:SS.cc で入力して Enter を押します。空欄で自動になります</translation>
    </message>
    <message id="edit.transport.accessible">
        <source>EDIT transport controls</source>
        <translation>EDIT トランスポート操作</translation>
    </message>
    <message id="edit.error.player_create">
        <source>Could not create the EDIT player (ON AIR will continue)</source>
        <translation>EDIT プレーヤーを作成できませんでした (ON AIR は継続します)</translation>
    </message>
    <message id="edit.error.unload">
        <source>Could not unload the clip from EDIT.</source>
        <translation>EDIT からクリップをアンロードできませんでした。</translation>
    </message>
    <message id="edit.error.go_in">
        <source>Could not go to the EDIT In point.</source>
        <translation>EDIT の In 点へ移動できませんでした。</translation>
    </message>
    <message id="edit.error.go_out">
        <source>Could not go to the EDIT Out point.</source>
        <translation>EDIT の Out 点へ移動できませんでした。</translation>
    </message>
    <message id="edit.error.end_position">
        <source>Could not determine the EDIT end position.</source>
        <translation>EDIT の終了位置を特定できませんでした。</translation>
    </message>
    <message id="edit.error.player_unavailable">
        <source>The EDIT player is unavailable (ON AIR will continue)</source>
        <translation>EDIT プレーヤーを使用できません (ON AIR は継続します)</translation>
    </message>
    <message id="edit.error.file_missing">
        <source>The file to load into EDIT could not be found.</source>
        <translation>EDIT に読み込むファイルが見つかりませんでした。</translation>
    </message>
    <message id="edit.error.load">
        <source>Failed to load the file into EDIT.</source>
        <translation>ファイルを EDIT に読み込めませんでした。</translation>
    </message>
    <message id="edit.error.on_air_clip">
        <source>The clip on air cannot be edited in EDIT. Edit it after it goes off air.</source>
        <translation>オンエア中のクリップは EDIT で編集できません。オフエア後に編集してください。</translation>
    </message>
    <message id="edit.error.media_not_loaded">
        <source>Load a clip into EDIT before changing its In/Out points.</source>
        <translation>In/Out 点を変更する前に、クリップを EDIT に読み込んでください。</translation>
    </message>
    <message id="edit.error.apply_points_locked">
        <source>The In/Out points cannot be changed while the clip is on air. Apply again after it ends.</source>
        <translation>クリップのオンエア中は In/Out 点を変更できません。終了後にもう一度適用してください。</translation>
    </message>
    <message id="edit.error.apply_failed">
        <source>Could not apply the EDIT settings to the clip.</source>
        <translation>EDIT の設定をクリップに適用できませんでした。</translation>
    </message>
    <message id="edit.error.auto_apply_points">
        <source>The clip went on air before its In/Out change was applied. The other EDIT settings were applied; the In/Out points were not changed.</source>
        <translation>In/Out の変更が適用される前にクリップがオンエアされました。その他の EDIT 設定は適用しましたが、In/Out 点は変更していません。</translation>
    </message>
    <message id="edit.error.points_settings_locked">
        <source>This clip's settings are locked. Its In/Out points cannot be changed.</source>
        <translation>このクリップの設定はロックされています。In/Out 点は変更できません。</translation>
    </message>
    <message id="edit.show_time.error.start">
        <source>Set the ShowTime Start at or after IN and before End.</source>
        <translation>ShowTime 開始は IN 以降、ShowTime 終了より前に設定してください。</translation>
    </message>
    <message id="edit.show_time.error.end">
        <source>Set the ShowTime End after Start and at or before OUT.</source>
        <translation>ShowTime 終了は ShowTime 開始より後、OUT 以前に設定してください。</translation>
    </message>
    <message id="edit.error.points_locked">
        <source>The In/Out points of a clip currently on air cannot be changed.</source>
        <translation>オンエア中のクリップの In/Out 点は変更できません。</translation>
    </message>
    <message id="edit.error.current_position">
        <source>Could not determine the current EDIT position.</source>
        <translation>現在の EDIT 位置を特定できませんでした。</translation>
    </message>
    <message id="edit.error.point_outside_media">
        <source>Set the In/Out point within the media duration.</source>
        <translation>In/Out 点はメディアの長さの範囲内に設定してください。</translation>
    </message>
    <message id="edit.error.in_order">
        <source>Set the In point before the Out point and the end of the media.</source>
        <translation>In 点は Out 点とメディアの終わりより前に設定してください。</translation>
    </message>
    <message id="edit.error.out_order">
        <source>Set the Out point after the In point.</source>
        <translation>Out 点は In 点より後に設定してください。</translation>
    </message>
    <message id="edit.error.save_points">
        <source>Could not save the In/Out point.</source>
        <translation>In/Out 点を保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_start_mode">
        <source>Could not save the Start Mode.</source>
        <translation>開始モードを保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_end_mode">
        <source>Could not save the End Mode.</source>
        <translation>終了モードを保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_goto_target">
        <source>Could not save the GOTO destination.</source>
        <translation>GOTO 先を保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_repeat_options">
        <source>Could not save the repeat options.</source>
        <translation>リピート設定を保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_fade_in">
        <source>Could not save the fade-in settings.</source>
        <translation>フェードイン設定を保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_fade_out">
        <source>Could not save the fade-out settings.</source>
        <translation>フェードアウト設定を保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_end_crossfade">
        <source>Could not save the end crossfade settings.</source>
        <translation>終了クロスフェード設定を保存できませんでした。</translation>
    </message>
    <message id="edit.error.save_nominal">
        <source>Could not save the nominal volume.</source>
        <translation>ノミナル音量を保存できませんでした。</translation>
    </message>
    <message id="edit.time_format.invalid">
        <source>Enter a valid In/Out time.</source>
        <translation>有効な IN/OUT 時間を入力してください。</translation>
    </message>
    <message id="edit.time_format.tooltip">
        <source>Use HH:MM:SS.cc with minutes and seconds from 00 to 59.</source>
        <translation>HH:MM:SS.cc の形式で、分と秒は 00 から 59 で入力してください。</translation>
    </message>
    <message id="edit.error.play">
        <source>EDIT Play failed.</source>
        <translation>EDIT の再生に失敗しました。</translation>
    </message>
    <message id="edit.error.pause">
        <source>EDIT Pause failed.</source>
        <translation>EDIT の一時停止に失敗しました。</translation>
    </message>
    <message id="edit.error.stop">
        <source>Failed to stop EDIT.</source>
        <translation>EDIT を停止できませんでした。</translation>
    </message>
    <message id="edit.error.scan_position">
        <source>Could not determine the EDIT scan position.</source>
        <translation>EDIT のスキャン位置を特定できませんでした。</translation>
    </message>
    <message id="edit.error.prepare_rewind">
        <source>Failed to prepare EDIT for rewind.</source>
        <translation>EDIT の巻き戻しを準備できませんでした。</translation>
    </message>
    <message id="edit.error.scan">
        <source>EDIT scan failed.</source>
        <translation>EDIT のスキャンに失敗しました。</translation>
    </message>
    <message id="edit.error.restore_playback">
        <source>Failed to restore normal EDIT playback.</source>
        <translation>EDIT の通常再生に戻せませんでした。</translation>
    </message>
    <message id="edit.error.seek">
        <source>EDIT seek failed.</source>
        <translation>EDIT のシークに失敗しました。</translation>
    </message>
    <message id="edit.error.playback_only_stopped">
        <source>Only EDIT playback was stopped</source>
        <translation>EDIT の再生のみ停止しました</translation>
    </message>
    <message id="edit.audio_level.accessible">
        <source>Post-nominal L %1 dB / R %2 dB%3</source>
        <translation>ノミナル後 L %1 dB / R %2 dB%3</translation>
    </message>
    <message id="audio.clipping_suffix">
        <source> (clipping)</source>
        <translation> (クリップ)</translation>
    </message>
    <message id="edit.goto_target.placeholder">
        <source>Select destination</source>
        <translation>移動先を選択</translation>
    </message>
    <message id="edit.goto_target.item">
        <source>P%1-%2  %3</source>
        <translation>P%1-%2  %3</translation>
    </message>
    <message id="edit.in_point.custom">
        <source>A custom In point is set</source>
        <translation>カスタムの In 点が設定されています</translation>
    </message>
    <message id="edit.in_point.default">
        <source>In point is at the default 0 seconds</source>
        <translation>In 点は既定の 0 秒です</translation>
    </message>
    <message id="edit.out_point.custom">
        <source>A custom Out point is set</source>
        <translation>カスタムの Out 点が設定されています</translation>
    </message>
    <message id="edit.out_point.default">
        <source>Out point is at the default media duration</source>
        <translation>Out 点は既定のメディアの長さです</translation>
    </message>
    <message id="edit.audio_channels.none">
        <source>No audio</source>
        <translation>音声なし</translation>
    </message>
    <message id="edit.audio_channels.source">
        <source>Media audio: %1 ch</source>
        <translation>メディア音声: %1 ch</translation>
    </message>
    <message id="edit.audio_channels.tooltip">
        <source>Choose which audio channels of the media play.</source>
        <translation>再生するメディアの音声チャンネルを選びます。</translation>
    </message>
    <message id="edit.apply.tooltip">
        <source>Save the EDIT settings to the clip and clear EDIT. Settings changed in EDIT are not saved until you click Apply.</source>
        <translation>EDIT の設定をクリップに保存して EDIT をクリアします。EDIT で変更した設定は「適用」を押すまで保存されません。</translation>
    </message>
    <message id="edit.input_signal.accessible">
        <source>EDIT pre-fader input signal indicator</source>
        <translation>EDIT プリフェーダー入力信号インジケーター</translation>
    </message>
    <message id="edit.jump_start.accessible">
        <source>Go to the start of the EDIT clip</source>
        <translation>EDIT クリップの先頭へ移動</translation>
    </message>
    <message id="edit.jump_start.tooltip">
        <source>Go to start</source>
        <translation>先頭へ移動</translation>
    </message>
    <message id="edit.jump_in.accessible">
        <source>Go to the EDIT In point</source>
        <translation>EDIT の In 点へ移動</translation>
    </message>
    <message id="edit.jump_in.tooltip">
        <source>Go to In point</source>
        <translation>In 点へ移動</translation>
    </message>
    <message id="edit.rewind.accessible">
        <source>Move EDIT timeline backward while held</source>
        <translation>押している間 EDIT のタイムラインを戻す</translation>
    </message>
    <message id="edit.rewind.tooltip">
        <source>Hold to rewind</source>
        <translation>押し続けて巻き戻し</translation>
    </message>
    <message id="edit.pause.accessible">
        <source>Pause EDIT playback</source>
        <translation>EDIT の再生を一時停止</translation>
    </message>
    <message id="edit.play.accessible">
        <source>Play EDIT</source>
        <translation>EDIT を再生</translation>
    </message>
    <message id="edit.forward.accessible">
        <source>Scan EDIT player forward while held</source>
        <translation>押している間 EDIT プレーヤーを早送り</translation>
    </message>
    <message id="edit.forward.tooltip">
        <source>Hold to fast-forward</source>
        <translation>押し続けて早送り</translation>
    </message>
    <message id="edit.jump_out.accessible">
        <source>Go to the EDIT Out point</source>
        <translation>EDIT の Out 点へ移動</translation>
    </message>
    <message id="edit.jump_out.tooltip">
        <source>Go to Out point</source>
        <translation>Out 点へ移動</translation>
    </message>
    <message id="edit.jump_end.accessible">
        <source>Go to the end of the EDIT clip</source>
        <translation>EDIT クリップの終わりへ移動</translation>
    </message>
    <message id="edit.jump_end.tooltip">
        <source>Go to end</source>
        <translation>終わりへ移動</translation>
    </message>
    <message id="edit.set_in.accessible">
        <source>Set the In point</source>
        <translation>In 点を設定</translation>
    </message>
    <message id="edit.set_in.tooltip">
        <source>Save the current EDIT position as the selected clip's In point</source>
        <translation>現在の EDIT 位置を選択クリップの In 点として保存します</translation>
    </message>
    <message id="edit.set_out.accessible">
        <source>Set the Out point</source>
        <translation>Out 点を設定</translation>
    </message>
    <message id="edit.set_out.tooltip">
        <source>Save the current EDIT position as the selected clip's Out point</source>
        <translation>現在の EDIT 位置を選択クリップの Out 点として保存します</translation>
    </message>
    <message id="edit.in_time.accessible">
        <source>In point time</source>
        <translation>In 点の時刻</translation>
    </message>
    <message id="edit.in_time.tooltip">
        <source>Enter the In point as HH:MM:SS.cc, then press Enter</source>
        <translation>In 点を HH:MM:SS.cc で入力して Enter を押します</translation>
    </message>
    <message id="edit.out_time.accessible">
        <source>Out point time</source>
        <translation>Out 点の時刻</translation>
    </message>
    <message id="edit.out_time.tooltip">
        <source>Enter the Out point as HH:MM:SS.cc, then press Enter</source>
        <translation>Out 点を HH:MM:SS.cc で入力して Enter を押します</translation>
    </message>
    <message id="edit.show_time.start.accessible">
        <source>Set the ShowTime Start</source>
        <translation>ShowTime 開始を設定</translation>
    </message>
    <message id="edit.show_time.end.accessible">
        <source>Set the ShowTime End</source>
        <translation>ShowTime 終了を設定</translation>
    </message>
    <message id="edit.show_time.start.tooltip">
        <source>ShowTime Start: the counters (remaining and elapsed time) count from here. Before it they count up from minus. Playback still starts at IN.</source>
        <translation>ShowTime 開始: カウンター (残り時間と経過時間) はここから数えます。それより前はマイナスから数え上げます。再生は IN から始まります。</translation>
    </message>
    <message id="edit.show_time.end.tooltip">
        <source>ShowTime End: the counters reach 0 here and keep counting in red until OUT. Playback still ends at OUT.</source>
        <translation>ShowTime 終了: カウンターはここで 0 になり、OUT まで赤で数え続けます。再生は OUT で終わります。</translation>
    </message>
    <message id="edit.show_time.start_time.accessible">
        <source>ShowTime Start time</source>
        <translation>ShowTime 開始の時刻</translation>
    </message>
    <message id="edit.show_time.end_time.accessible">
        <source>ShowTime End time</source>
        <translation>ShowTime 終了の時刻</translation>
    </message>
    <message id="edit.show_time.time.tooltip">
        <source>ShowTime position (hh:mm:ss.cc). Leave empty to follow IN / OUT.</source>
        <translation>ShowTime の位置 (hh:mm:ss.cc)。空にすると IN / OUT に従います。</translation>
    </message>
    <message id="edit.start_pause.accessible">
        <source>Start mode pause</source>
        <translation>開始モード 一時停止</translation>
    </message>
    <message id="edit.start_pause.tooltip">
        <source>Pause at the In point when the clip goes ON AIR</source>
        <translation>クリップが ON AIR になったとき In 点で一時停止します</translation>
    </message>
    <message id="edit.start_play.accessible">
        <source>Start mode play</source>
        <translation>開始モード 再生</translation>
    </message>
    <message id="edit.start_play.tooltip">
        <source>Play from the In point when the clip goes ON AIR</source>
        <translation>クリップが ON AIR になったとき In 点から再生します</translation>
    </message>
    <message id="edit.aspect_mode.tooltip">
        <source>How the picture fills the 16:9 ON AIR output. Fit keeps the aspect ratio with bars, Stretch fills the output and distorts the picture, Fill keeps the aspect ratio and crops the edges. Applies to video and still image files from the next standby.</source>
        <translation>16:9 の ON AIR 出力に映像をどう収めるか。フィットは縦横比を保って余白を付け、ストレッチは出力いっぱいに引き伸ばし、フィルは縦横比を保って端を切り取ります。次のスタンバイから動画と静止画に適用されます。</translation>
    </message>
    <message id="edit.end_stop.accessible">
        <source>End mode stop</source>
        <translation>終了モード 停止</translation>
    </message>
    <message id="edit.end_stop.tooltip">
        <source>Switch OFF AIR at the Out point or end of media</source>
        <translation>Out 点またはメディアの終わりで OFF AIR にします</translation>
    </message>
    <message id="edit.end_pause.accessible">
        <source>End mode pause</source>
        <translation>終了モード 一時停止</translation>
    </message>
    <message id="edit.end_pause.tooltip">
        <source>Pause at the Out point or end of media</source>
        <translation>Out 点またはメディアの終わりで一時停止します</translation>
    </message>
    <message id="edit.end_repeat.accessible">
        <source>End mode repeat</source>
        <translation>終了モード リピート</translation>
    </message>
    <message id="edit.end_repeat.tooltip">
        <source>Return to the In point at the Out point or end of media, then repeat playback</source>
        <translation>Out 点またはメディアの終わりで In 点に戻り、再生を繰り返します</translation>
    </message>
    <message id="edit.end_next.accessible">
        <source>End mode next</source>
        <translation>終了モード 次へ</translation>
    </message>
    <message id="edit.end_next.tooltip">
        <source>At the Out point or end of media, take the next playlist clip on air; wrap to clip 1 and skip the current DSK clip</source>
        <translation>Out 点またはメディアの終わりで次のプレイリストクリップをオンエアします。最後の次はクリップ 1 に戻り、現在の DSK クリップは飛ばします</translation>
    </message>
    <message id="edit.end_goto.accessible">
        <source>End mode GOTO</source>
        <translation>終了モード GOTO</translation>
    </message>
    <message id="edit.end_goto.tooltip">
        <source>At the Out point or end of media, take the selected destination playlist clip on air</source>
        <translation>Out 点またはメディアの終わりで選択した移動先のプレイリストクリップをオンエアします</translation>
    </message>
    <message id="edit.fade_in.accessible">
        <source>Enable fade-in</source>
        <translation>フェードインを有効にする</translation>
    </message>
    <message id="edit.fade_in.tooltip">
        <source>Add a video and audio fade-in to the Start Mode action</source>
        <translation>開始モードの動作に映像と音声のフェードインを加えます</translation>
    </message>
    <message id="edit.fade_in_duration.accessible">
        <source>Playlist clip fade in duration</source>
        <translation>プレイリストクリップのフェードイン時間</translation>
    </message>
    <message id="edit.fade_out.accessible">
        <source>Enable fade-out</source>
        <translation>フェードアウトを有効にする</translation>
    </message>
    <message id="edit.fade_out.tooltip">
        <source>Fade out video and audio before the End Mode action</source>
        <translation>終了モードの動作の前に映像と音声をフェードアウトします</translation>
    </message>
    <message id="edit.fade_out_duration.accessible">
        <source>Playlist clip fade out duration</source>
        <translation>プレイリストクリップのフェードアウト時間</translation>
    </message>
    <message id="edit.end_crossfade.accessible">
        <source>Enable crossfade to the destination playlist clip</source>
        <translation>移動先のプレイリストクリップへのクロスフェードを有効にする</translation>
    </message>
    <message id="edit.end_crossfade.tooltip">
        <source>Crossfade between ON AIR repeats, or when End Mode is Next or GOTO</source>
        <translation>ON AIR のリピートの間、または終了モードが「次へ」か GOTO のときにクロスフェードします</translation>
    </message>
    <message id="edit.end_crossfade_duration.accessible">
        <source>Playlist clip end crossfade duration</source>
        <translation>プレイリストクリップの終了クロスフェード時間</translation>
    </message>
    <message id="edit.goto_target.accessible">
        <source>GOTO destination clip</source>
        <translation>GOTO 先のクリップ</translation>
    </message>
    <message id="edit.goto_target.tooltip">
        <source>Select the playlist clip taken on air at the Out point or end of media</source>
        <translation>Out 点またはメディアの終わりでオンエアするプレイリストクリップを選びます</translation>
    </message>
    <message id="edit.repeat_count.accessible">
        <source>Repeat count</source>
        <translation>リピート回数</translation>
    </message>
    <message id="edit.repeat_count.tooltip">
        <source>Set the total play count including the first play; infinity repeats without end</source>
        <translation>最初の再生を含む合計再生回数を設定します。∞ は終わりなく繰り返します</translation>
    </message>
    <message id="edit.repeat_count.increase.accessible">
        <source>Increase repeat count</source>
        <translation>リピート回数を増やす</translation>
    </message>
    <message id="edit.repeat_count.decrease.accessible">
        <source>Decrease repeat count</source>
        <translation>リピート回数を減らす</translation>
    </message>
    <message id="edit.repeat_end_mode.accessible">
        <source>Action after repeating</source>
        <translation>リピート後の動作</translation>
    </message>
    <message id="edit.repeat_end_mode.tooltip">
        <source>Choose what happens after the selected play count</source>
        <translation>指定した再生回数の後の動作を選びます</translation>
    </message>
</context>
</TS>
