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
        <translation>STANDBY = ON AIR</translation>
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
</context>
</TS>
