<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.title">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="settings.categories.accessible">
        <source>Settings categories</source>
        <translation>設定のカテゴリ</translation>
    </message>
    <message id="settings.nav_group.basic">
        <source>PLAYOUT</source>
        <translation>送出</translation>
    </message>
    <message id="settings.nav_group.video">
        <source>VIDEO</source>
        <translation>映像</translation>
    </message>
    <message id="settings.nav_group.audio">
        <source>AUDIO</source>
        <translation>音声</translation>
    </message>
    <message id="settings.nav_group.control">
        <source>CONTROL &amp; INTEGRATION</source>
        <translation>コントロールと連携</translation>
    </message>
    <message id="settings.nav_group.system">
        <source>SYSTEM</source>
        <translation>システム</translation>
    </message>
    <message id="settings.navigation.playlist">
        <source>Playlist Settings</source>
        <translation>プレイリスト設定</translation>
    </message>
    <message id="settings.navigation.on_air">
        <source>ON AIR Settings</source>
        <translation>ON AIR 設定</translation>
    </message>
    <message id="settings.navigation.multi_output">
        <source>Multi-Output</source>
        <translation>マルチ出力</translation>
    </message>
    <message id="settings.navigation.keystone">
        <source>Keystone</source>
        <translation>キーストーン</translation>
    </message>
    <message id="settings.navigation.preview_output">
        <source>Preview Output</source>
        <translation>プレビュー出力</translation>
    </message>
    <message id="settings.navigation.audio_channels">
        <source>Audio Channels</source>
        <translation>オーディオチャンネル</translation>
    </message>
    <message id="settings.playlist.title">
        <source>Playlist</source>
        <translation>プレイリスト</translation>
    </message>
    <message id="settings.playlist.description">
        <source>Configure playlist selection, audio thumbnails, and what happens after ON AIR ends. Changes are saved automatically.</source>
        <translation>プレイリストの選択、音声サムネイル、ON AIR 終了後の動作を設定します。変更は自動的に保存されます。</translation>
    </message>
    <message id="settings.category.playlist">
        <source>Playlist</source>
        <translation>プレイリスト</translation>
    </message>
    <message id="settings.playlist.edit_mode.field">
        <source>Open clips in EDIT</source>
        <translation>EDIT でクリップを開く</translation>
    </message>
    <message id="settings.playlist.edit_mode.accessible">
        <source>Open clips in EDIT</source>
        <translation>EDIT でクリップを開くタイミング</translation>
    </message>
    <message id="settings.playlist.edit_mode.button">
        <source>When a clip is double-clicked</source>
        <translation>クリップをダブルクリックしたとき</translation>
    </message>
    <message id="settings.playlist.edit_mode.selection">
        <source>When a clip is selected</source>
        <translation>クリップを選択したとき</translation>
    </message>
    <message id="settings.playlist.auto_select_next">
        <source>Select the next clip after ON AIR ends</source>
        <translation>ON AIR 終了後に次のクリップを選択する</translation>
    </message>
    <message id="settings.playlist.auto_select_next.description">
        <source>When a clip's ON AIR ends, the clip below it becomes the selected clip.</source>
        <translation>クリップの ON AIR が終わると、その下のクリップが選択されます。</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.field">
        <source>Audio file thumbnails</source>
        <translation>音声ファイルのサムネイル</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.description">
        <source>What the playlist shows for a clip without pictures.</source>
        <translation>映像のないクリップにプレイリストが表示するもの。</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.waveform">
        <source>Waveform</source>
        <translation>波形</translation>
    </message>
    <message id="settings.playlist.audio_thumbnail.album_art">
        <source>Album art (waveform if unavailable)</source>
        <translation>アルバムアート (ない場合は波形)</translation>
    </message>
    <message id="settings.playlist.status_accessible">
        <source>Playlist settings status</source>
        <translation>プレイリスト設定の状態</translation>
    </message>
    <message id="settings.playlist.saved_automatically">
        <source>Playlist settings are saved automatically.</source>
        <translation>プレイリスト設定は自動的に保存されます。</translation>
    </message>
    <message id="settings.playlist.save_failed">
        <source>Playlist settings could not be saved.</source>
        <translation>プレイリスト設定を保存できませんでした。</translation>
    </message>
    <message id="settings.on_air.title">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="settings.on_air.description">
        <source>Configure ON AIR behavior and ON AIR controls. Changes are saved automatically.</source>
        <translation>ON AIR の動作と ON AIR の操作部を設定します。変更は自動的に保存されます。</translation>
    </message>
    <message id="settings.category.on_air">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="settings.on_air.allow_same_item_retake">
        <source>Allow the same clip to be taken ON AIR again while it is already ON AIR</source>
        <translation>ON AIR 中のクリップを再び ON AIR できるようにする</translation>
    </message>
    <message id="settings.on_air.allow_same_item_retake.description">
        <source>Taking the clip that is ON AIR starts it again from its IN point.</source>
        <translation>ON AIR 中のクリップを再度 ON AIR すると IN 点から再生し直します。</translation>
    </message>
    <message id="settings.on_air.toggle_mode">
        <source>Toggle ON AIR and OFF AIR with one button</source>
        <translation>1 つのボタンで ON AIR と OFF AIR を切り替える</translation>
    </message>
    <message id="settings.on_air.show_playback_rate_controls">
        <source>Show playback-rate buttons</source>
        <translation>再生速度ボタンを表示する</translation>
    </message>
    <message id="settings.on_air.show_playback_rate_controls.description">
        <source>Shows the playback-rate buttons on the ON AIR panel.</source>
        <translation>ON AIR パネルに再生速度ボタンを表示します。</translation>
    </message>
    <message id="settings.on_air.disable_ftb_button">
        <source>Disable the FTB button</source>
        <translation>FTB ボタンを無効にする</translation>
    </message>
    <message id="settings.on_air.disable_ftb_button.description">
        <source>Hides the fade-to-black button on the ON AIR panel.</source>
        <translation>ON AIR パネルのフェードトゥブラックボタンを隠します。</translation>
    </message>
    <message id="settings.on_air.status_accessible">
        <source>ON AIR settings status</source>
        <translation>ON AIR 設定の状態</translation>
    </message>
    <message id="settings.on_air.saved_automatically">
        <source>ON AIR settings are saved automatically.</source>
        <translation>ON AIR 設定は自動的に保存されます。</translation>
    </message>
    <message id="settings.on_air.save_failed">
        <source>ON AIR settings could not be saved.</source>
        <translation>ON AIR 設定を保存できませんでした。</translation>
    </message>
</context>
</TS>
