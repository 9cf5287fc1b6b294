<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="clip_remove.cancel">
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="clip_remove.detail">
        <source>The media file itself is not deleted.</source>
        <translation>メディアファイル自体は削除されません。</translation>
    </message>
    <message id="clip_remove.question">
        <source>Remove "%1" from the playlist?</source>
        <translation>「%1」をプレイリストから削除しますか?</translation>
    </message>
    <message id="clip_remove.question_filler">
        <source>Remove "%1" from Filler Content?</source>
        <translation>「%1」をフィラーコンテンツから削除しますか?</translation>
    </message>
    <message id="clip_remove.remove">
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message id="clip_remove.title">
        <source>Remove clip</source>
        <translation>クリップの削除</translation>
    </message>
    <message id="edit.end_crossfade">
        <source>Crossfade</source>
        <translation>クロスフェード</translation>
    </message>
    <message id="edit.fade_in">
        <source>Fade In</source>
        <translation>フェードイン</translation>
    </message>
    <message id="edit.fade_out">
        <source>Fade Out</source>
        <translation>フェードアウト</translation>
    </message>
    <message id="media.audio">
        <source>AUDIO</source>
        <translation>オーディオ</translation>
    </message>
    <message id="media.generating">
        <source>Generating…</source>
        <translation>生成中…</translation>
    </message>
    <message id="media.image">
        <source>IMAGE</source>
        <translation>画像</translation>
    </message>
    <message id="media.unknown">
        <source>MEDIA</source>
        <translation>メディア</translation>
    </message>
    <message id="media.video">
        <source>VIDEO</source>
        <translation>ビデオ</translation>
    </message>
    <message id="multi_output.cell.empty">
        <source>— Empty —</source>
        <translation>— なし —</translation>
    </message>
    <message id="playlist.analysis.analyzing">
        <source>Analyzing media…</source>
        <translation>メディアを解析中…</translation>
    </message>
    <message id="playlist.analysis.waiting">
        <source>Waiting to analyze…</source>
        <translation>解析を待っています…</translation>
    </message>
    <message id="playlist.badge.same_standby">
        <source>STANDBY = ON AIR</source>
        <translation>スタンバイ = ON AIR</translation>
    </message>
    <message id="playlist.context.color">
        <source>Clip Color</source>
        <translation>クリップの色</translation>
    </message>
    <message id="playlist.context.color.blue">
        <source>Blue</source>
        <translation>青</translation>
    </message>
    <message id="playlist.context.color.default">
        <source>Default</source>
        <translation>標準</translation>
    </message>
    <message id="playlist.context.color.green">
        <source>Green</source>
        <translation>緑</translation>
    </message>
    <message id="playlist.context.color.red">
        <source>Red</source>
        <translation>赤</translation>
    </message>
    <message id="playlist.context.color.yellow">
        <source>Yellow</source>
        <translation>黄</translation>
    </message>
    <message id="playlist.context.copy_state">
        <source>Copy State</source>
        <translation>状態をコピー</translation>
    </message>
    <message id="playlist.context.duplicate">
        <source>Duplicate Clip</source>
        <translation>クリップを複製</translation>
    </message>
    <message id="playlist.context.map">
        <source>Map</source>
        <translation>マップ</translation>
    </message>
    <message id="playlist.context.paste_state">
        <source>Paste State</source>
        <translation>状態を貼り付け</translation>
    </message>
    <message id="playlist.context.remove">
        <source>Remove from Playlist</source>
        <translation>プレイリストから削除</translation>
    </message>
    <message id="playlist.context.rename">
        <source>Rename Clip</source>
        <translation>クリップ名を変更</translation>
    </message>
    <message id="playlist.context.separator_below">
        <source>Separator Below</source>
        <translation>下に区切り線</translation>
    </message>
    <message id="playlist.conversion.copy_item_action">
        <source>COPY</source>
        <translation>コピー</translation>
    </message>
    <message id="playlist.item.audio_label">
        <source>AUDIO</source>
        <translation>音声</translation>
    </message>
    <message id="playlist.item.duration_label">
        <source>DUR</source>
        <translation>長さ</translation>
    </message>
    <message id="playlist.item.end_crossfade">
        <source> + CF</source>
        <translation> + CF</translation>
    </message>
    <message id="playlist.item.end_label">
        <source>END</source>
        <translation>終了</translation>
    </message>
    <message id="playlist.item.fade_in">
        <source> + FI</source>
        <translation> + FI</translation>
    </message>
    <message id="playlist.item.fade_out">
        <source> + FO</source>
        <translation> + FO</translation>
    </message>
    <message id="playlist.item.in_label">
        <source>IN</source>
        <translation>IN</translation>
    </message>
    <message id="playlist.item.modes">
        <source>Start %1  End %2  Nominal Volume %3</source>
        <translation>開始 %1  終了 %2  基準音量 %3</translation>
    </message>
    <message id="playlist.item.out_label">
        <source>OUT</source>
        <translation>OUT</translation>
    </message>
    <message id="playlist.item.points">
        <source>In %1  Out %2</source>
        <translation>イン %1  アウト %2</translation>
    </message>
    <message id="playlist.item.repeat_finite">
        <source>(%1/%2)-%3</source>
        <translation>(%1/%2)-%3</translation>
    </message>
    <message id="playlist.item.repeat_infinite">
        <source>(%1/∞)</source>
        <translation>(%1/∞)</translation>
    </message>
    <message id="playlist.item.resolution_label">
        <source>RES</source>
        <translation>解像度</translation>
    </message>
    <message id="playlist.item.start_label">
        <source>START</source>
        <translation>開始</translation>
    </message>
    <message id="playlist.item.type_label">
        <source>TYPE</source>
        <translation>形式</translation>
    </message>
    <message id="playlist.item.volume_label">
        <source>VOL</source>
        <translation>音量</translation>
    </message>
    <message id="playlist.map.duration">
        <source>DUR</source>
        <translation>長さ</translation>
    </message>
    <message id="playlist.map.end_mode">
        <source>End Mode</source>
        <translation>エンドモード</translation>
    </message>
    <message id="playlist.map.endpoint">
        <source>Arrival: Playlist %1 / Clip %2 — %3</source>
        <translation>到達点: プレイリスト %1 / クリップ %2 — %3</translation>
    </message>
    <message id="playlist.map.endpoint.tooltip">
        <source>This is the predicted arrival point.</source>
        <translation>ここが予測される到達点です。</translation>
    </message>
    <message id="playlist.map.item_name">
        <source>Clip name</source>
        <translation>クリップ名</translation>
    </message>
    <message id="playlist.map.item_number">
        <source>Clip No.</source>
        <translation>クリップ番号</translation>
    </message>
    <message id="playlist.map.note.destination_pause">
        <source>The next clip's Start Mode is PAUSE. Mapping stops before that clip.</source>
        <translation>次のクリップのスタートモードが PAUSE です。そのクリップの手前でマップを終了します。</translation>
    </message>
    <message id="playlist.map.note.destination_unavailable">
        <source>The NEXT or GOTO destination is unavailable. Mapping stops here.</source>
        <translation>NEXT または GOTO の行き先を使用できません。ここでマップを終了します。</translation>
    </message>
    <message id="playlist.map.note.infinite_repeat">
        <source>An infinite repeat was found. Total is unlimited.</source>
        <translation>無限リピートがあります。合計は無制限です。</translation>
    </message>
    <message id="playlist.map.note.live_or_unknown">
        <source>A clip with unknown duration was found. Total is unlimited.</source>
        <translation>長さが不明なクリップがあります。合計は無制限です。</translation>
    </message>
    <message id="playlist.map.note.loop">
        <source>A playback loop was found. Total is unlimited.</source>
        <translation>再生がループしています。合計は無制限です。</translation>
    </message>
    <message id="playlist.map.note.start_pause">
        <source>The starting clip's Start Mode is PAUSE. Mapping stops at this clip.</source>
        <translation>開始クリップのスタートモードが PAUSE です。このクリップでマップを終了します。</translation>
    </message>
    <message id="playlist.map.playlist_number">
        <source>Playlist No.</source>
        <translation>プレイリスト番号</translation>
    </message>
    <message id="playlist.map.sequence">
        <source>Play Sequence No.</source>
        <translation>再生順</translation>
    </message>
    <message id="playlist.map.start_mode">
        <source>Start Mode</source>
        <translation>スタートモード</translation>
    </message>
    <message id="playlist.map.table.accessible">
        <source>Playlist playback map</source>
        <translation>プレイリスト再生マップ</translation>
    </message>
    <message id="playlist.map.title">
        <source>Map</source>
        <translation>マップ</translation>
    </message>
    <message id="playlist.map.total">
        <source>Total: %1</source>
        <translation>合計: %1</translation>
    </message>
    <message id="playlist.on_air">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="playlist.rename.label">
        <source>Display name:</source>
        <translation>表示名:</translation>
    </message>
    <message id="playlist.rename.title">
        <source>Rename Clip</source>
        <translation>クリップ名の変更</translation>
    </message>
    <message id="playlist.status.cue_failed">
        <source>Standby failed</source>
        <translation>スタンバイ失敗</translation>
    </message>
    <message id="playlist.status.cue_pending">
        <source>Standing by…</source>
        <translation>スタンバイ中…</translation>
    </message>
    <message id="playlist.status.cue_ready">
        <source>Standby ready</source>
        <translation>スタンバイ完了</translation>
    </message>
    <message id="playlist.status.on_air">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="common.apply">
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message id="menu.playlist">
        <source>Playlist</source>
        <translation>プレイリスト</translation>
    </message>
    <message id="playlist.actions.accessible">
        <source>Playlist actions</source>
        <translation>プレイリスト操作</translation>
    </message>
    <message id="playlist.add.accessible">
        <source>Add files to playlist</source>
        <translation>プレイリストにファイルを追加</translation>
    </message>
    <message id="playlist.add.tooltip">
        <source>Add video, audio, or image files to the playlist</source>
        <translation>動画・音声・画像ファイルをプレイリストに追加します</translation>
    </message>
    <message id="playlist.add_files">
        <source>ADD FILES</source>
        <translation>ファイル追加</translation>
    </message>
    <message id="playlist.add_tab.tooltip">
        <source>Add a new playlist</source>
        <translation>新しいプレイリストを追加</translation>
    </message>
    <message id="playlist.auto_next">
        <source>NEXT STANDBY</source>
        <translation>次をスタンバイ</translation>
    </message>
    <message id="playlist.auto_next.tooltip">
        <source>After ON AIR starts, select the next clip and prepare it as the standby (same as Settings &gt; Playlist).</source>
        <translation>ON AIR 開始後に次のクリップを選択してスタンバイにします（設定 &gt; プレイリストと同じ）。</translation>
    </message>
    <message id="playlist.bulk.accessible">
        <source>Playlist bulk operation</source>
        <translation>プレイリスト一括操作</translation>
    </message>
    <message id="playlist.bulk.apply.accessible">
        <source>Apply playlist bulk operation</source>
        <translation>プレイリスト一括操作を適用</translation>
    </message>
    <message id="playlist.bulk.apply.tooltip">
        <source>Apply the selected operation to the current playlist</source>
        <translation>選択した操作を現在のプレイリストに適用します</translation>
    </message>
    <message id="playlist.bulk.clear">
        <source>Clear Playlist</source>
        <translation>プレイリストを空にする</translation>
    </message>
    <message id="playlist.bulk.delete">
        <source>Delete Playlist</source>
        <translation>プレイリストを削除</translation>
    </message>
    <message id="playlist.bulk.play_once">
        <source>Play List Once</source>
        <translation>リストを1回再生</translation>
    </message>
    <message id="playlist.bulk.repeat_all">
        <source>Repeat All</source>
        <translation>全体をリピート</translation>
    </message>
    <message id="playlist.bulk.shuffle">
        <source>Shuffle</source>
        <translation>シャッフル</translation>
    </message>
    <message id="playlist.bulk.start_play_all">
        <source>Set All START to PLAY</source>
        <translation>すべての START を PLAY にする</translation>
    </message>
    <message id="playlist.bulk.title">
        <source>Playlist Bulk Operations</source>
        <translation>プレイリスト一括操作</translation>
    </message>
    <message id="playlist.bulk.tooltip">
        <source>Select an operation for every clip in the current playlist</source>
        <translation>現在のプレイリストの全クリップに対する操作を選びます</translation>
    </message>
    <message id="playlist.bulk.undo">
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message id="playlist.conversion.action_unavailable">
        <source>This clip is being analyzed and cannot be used for %1.</source>
        <translation>このクリップは解析中のため %1 に使用できません。</translation>
    </message>
    <message id="playlist.crossfade">
        <source>CROSSFADE</source>
        <translation>クロスフェード</translation>
    </message>
    <message id="playlist.crossfade.accessible">
        <source>Enable manual ON AIR crossfade</source>
        <translation>手動 ON AIR のクロスフェードを有効にする</translation>
    </message>
    <message id="playlist.crossfade.tooltip">
        <source>Crossfade video using the selected duration when taking the clip on air</source>
        <translation>クリップを ON AIR にするとき、選択した時間で映像をクロスフェードします</translation>
    </message>
    <message id="playlist.crossfade_duration.accessible">
        <source>Manual ON AIR crossfade duration</source>
        <translation>手動 ON AIR のクロスフェード時間</translation>
    </message>
    <message id="playlist.current_time">
        <source>CURRENT TIME</source>
        <translation>現在時刻</translation>
    </message>
    <message id="playlist.current_time.accessible">
        <source>Current time: %1</source>
        <translation>現在時刻: %1</translation>
    </message>
    <message id="playlist.current_time.local_tooltip">
        <source>Showing the local computer time because NTP is unavailable.</source>
        <translation>NTP を利用できないため、このコンピューターの時刻を表示しています。</translation>
    </message>
    <message id="playlist.current_time.ntp_tooltip">
        <source>Current time synchronized with pool.ntp.org.</source>
        <translation>pool.ntp.org と同期した現在時刻です。</translation>
    </message>
    <message id="playlist.current_time.zone_tooltip">
        <source>Time zone: %1</source>
        <translation>タイムゾーン: %1</translation>
    </message>
    <message id="playlist.default_name">
        <source>Playlist %1</source>
        <translation>プレイリスト %1</translation>
    </message>
    <message id="playlist.delete">
        <source>DEL</source>
        <translation>削除</translation>
    </message>
    <message id="playlist.delete.accessible">
        <source>Remove selected playlist clip</source>
        <translation>選択したプレイリストのクリップを削除</translation>
    </message>
    <message id="playlist.delete.tooltip">
        <source>Remove the selected clip from the playlist (the source file will not be deleted)</source>
        <translation>選択したクリップをプレイリストから削除します（元のファイルは削除されません）</translation>
    </message>
    <message id="playlist.edit.accessible">
        <source>Load selected playlist clip into EDIT</source>
        <translation>選択したプレイリストのクリップを EDIT に読み込む</translation>
    </message>
    <message id="playlist.edit.tooltip">
        <source>Load the selected clip into EDIT</source>
        <translation>選択したクリップを EDIT に読み込みます</translation>
    </message>
    <message id="playlist.error.cue">
        <source>PREPARATION ERROR</source>
        <translation>準備エラー</translation>
    </message>
    <message id="playlist.error.cue_offline">
        <source>MEDIA OFFLINE: %1</source>
        <translation>素材オフライン: %1</translation>
    </message>
    <message id="playlist.error.on_air">
        <source>ON AIR ERROR</source>
        <translation>ON AIR エラー</translation>
    </message>
    <message id="playlist.interlaced_warning">
        <source>%1 is interlaced (%2). It cannot be decoded on the GPU, so it loads the CPU more. For a show, use a progressive copy if you can.</source>
        <translation>%1 はインターレース（%2）です。GPU でデコードできないため CPU の負荷が増えます。本番ではできればプログレッシブに変換したコピーを使ってください。</translation>
    </message>
    <message id="playlist.item.audio_none">
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message id="playlist.item.color_suffix">
        <source> Color: %1.</source>
        <translation> 色: %1。</translation>
    </message>
    <message id="playlist.item.description">
        <source>Playlist clip. Select it, then click EDIT to load it. Selection alone does not take the clip on air.</source>
        <translation>プレイリストのクリップです。選択してから EDIT をクリックすると読み込みます。選択だけでは ON AIR になりません。</translation>
    </message>
    <message id="playlist.item.separator_below_suffix">
        <source> Separator below.</source>
        <translation> 下に区切り線あり。</translation>
    </message>
    <message id="playlist.item.state_suffix">
        <source> State: %1.</source>
        <translation> 状態: %1。</translation>
    </message>
    <message id="playlist.item_count">
        <source>%1 CLIPS</source>
        <translation>%1 クリップ</translation>
    </message>
    <message id="playlist.items.accessible">
        <source>Playlist clips</source>
        <translation>プレイリストのクリップ</translation>
    </message>
    <message id="playlist.list.description">
        <source>Click a clip to select it, then click EDIT to load it. Selection alone does not take the clip on air.</source>
        <translation>クリップをクリックして選択し、EDIT をクリックすると読み込みます。選択だけでは ON AIR になりません。</translation>
    </message>
    <message id="playlist.move_down.accessible">
        <source>Move selected playlist clip down</source>
        <translation>選択したプレイリストのクリップを下へ移動</translation>
    </message>
    <message id="playlist.move_down.tooltip">
        <source>Move the selected clip down one position</source>
        <translation>選択したクリップを1つ下へ移動します</translation>
    </message>
    <message id="playlist.move_up.accessible">
        <source>Move selected playlist clip up</source>
        <translation>選択したプレイリストのクリップを上へ移動</translation>
    </message>
    <message id="playlist.move_up.tooltip">
        <source>Move the selected clip up one position</source>
        <translation>選択したクリップを1つ上へ移動します</translation>
    </message>
    <message id="playlist.name.accessible">
        <source>Playlist name</source>
        <translation>プレイリスト名</translation>
    </message>
    <message id="playlist.name.label">
        <source>Playlist Name</source>
        <translation>プレイリスト名</translation>
    </message>
    <message id="playlist.name.placeholder">
        <source>Enter playlist name</source>
        <translation>プレイリスト名を入力</translation>
    </message>
    <message id="playlist.on_air.accessible">
        <source>Take selected playlist clip on air</source>
        <translation>選択したプレイリストのクリップを ON AIR にする</translation>
    </message>
    <message id="playlist.on_air.tooltip">
        <source>Take the selected clip ON AIR</source>
        <translation>選択したクリップを ON AIR にします</translation>
    </message>
    <message id="playlist.program.off_air">
        <source>Currently OFF AIR</source>
        <translation>現在 OFF AIR</translation>
    </message>
    <message id="playlist.program.on_air">
        <source>Currently ON AIR</source>
        <translation>現在 ON AIR</translation>
    </message>
    <message id="playlist.state.cue_failed">
        <source>Could not prepare the clip for ON AIR.</source>
        <translation>クリップを ON AIR 用に準備できませんでした。</translation>
    </message>
    <message id="playlist.state.cue_pending">
        <source>Preparing for ON AIR.</source>
        <translation>ON AIR の準備中です。</translation>
    </message>
    <message id="playlist.state.cue_ready">
        <source>Ready for ON AIR.</source>
        <translation>ON AIR の準備ができました。</translation>
    </message>
    <message id="playlist.state.on_air">
        <source>Playlist clip currently ON AIR</source>
        <translation>現在 ON AIR 中のプレイリストのクリップ</translation>
    </message>
    <message id="playlist.tabs.accessible">
        <source>Playlists</source>
        <translation>プレイリスト一覧</translation>
    </message>
    <message id="playlist.tiles.description">
        <source>Tile view. Click a tile to take it ON AIR. Ctrl+Click selects and prepares it without taking it ON AIR.</source>
        <translation>タイル表示です。タイルをクリックすると ON AIR になります。Ctrl+クリックで ON AIR にせず選択と準備だけを行います。</translation>
    </message>
    <message id="playlist.title">
        <source>PLAYLIST</source>
        <translation>プレイリスト</translation>
    </message>
    <message id="playlist.view.list">
        <source>List view</source>
        <translation>リスト表示</translation>
    </message>
    <message id="playlist.view.tiles">
        <source>Tile view</source>
        <translation>タイル表示</translation>
    </message>
    <message id="playlist.view.tiles.tooltip">
        <source>Tile view
Click a tile: ON AIR
Ctrl+Click: Select and prepare only</source>
        <translation>タイル表示
タイルをクリック: ON AIR
Ctrl+クリック: 選択と準備のみ</translation>
    </message>
    <message id="playlist.on_air.no_move">
        <source>Clips cannot be moved while ON AIR. Go OFF AIR first.</source>
        <translation>ON AIR 中はクリップを移動できません。先に OFF AIR にしてください。</translation>
    </message>
    <message id="playlist.on_air.no_remove">
        <source>Clips cannot be removed while ON AIR. Go OFF AIR first.</source>
        <translation>ON AIR 中はクリップを削除できません。先に OFF AIR にしてください。</translation>
    </message>
    <message id="multi_output.tip.start">
        <source>START MODE: %1
%2
Click to switch (PLAY / PAUSE)</source>
        <translation>開始モード: %1
%2
クリックで切り替え (PLAY / PAUSE)</translation>
    </message>
    <message id="multi_output.tip.start_play">
        <source>The row starts playing at ON AIR.</source>
        <translation>ON AIR で行の再生を始めます。</translation>
    </message>
    <message id="multi_output.tip.start_pause">
        <source>The row waits paused at ON AIR.</source>
        <translation>ON AIR で行は一時停止して待ちます。</translation>
    </message>
    <message id="multi_output.tip.end">
        <source>END MODE: %1
%2
Click to change (STOP / PAUSE / REPEAT / NEXT)</source>
        <translation>終了モード: %1
%2
クリックで変更 (STOP / PAUSE / REPEAT / NEXT)</translation>
    </message>
    <message id="multi_output.tip.end_stop">
        <source>Stops at the end of the row (black).</source>
        <translation>行の終わりで停止します (黒)。</translation>
    </message>
    <message id="multi_output.tip.end_repeat">
        <source>Plays the row again from the start.</source>
        <translation>行を最初からもう一度再生します。</translation>
    </message>
    <message id="multi_output.tip.end_next">
        <source>Goes on with the next row.</source>
        <translation>次の行へ進みます。</translation>
    </message>
    <message id="multi_output.tip.end_goto">
        <source>Jumps to the GOTO destination (set in EDIT).</source>
        <translation>GOTO 先へ移動します (EDIT で設定)。</translation>
    </message>
    <message id="multi_output.tip.end_pause">
        <source>Pauses at the end of the row.</source>
        <translation>行の終わりで一時停止します。</translation>
    </message>
    <message id="multi_output.tip.cell">
        <source>Double-click: EDIT
Right-click: details, SOLO, replace</source>
        <translation>ダブルクリック: EDIT
右クリック: 詳細、SOLO、差し替え</translation>
    </message>
    <message id="multi_output.tip.empty_cell">
        <source>OUT %1: empty (black)
Double-click or right-click to choose a file</source>
        <translation>OUT %1: 空 (黒)
ダブルクリックまたは右クリックでファイルを選択</translation>
    </message>
</context>
</TS>
