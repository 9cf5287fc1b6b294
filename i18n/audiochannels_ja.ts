<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="audio_channels.edit_section">
        <source>EDIT: channel volume of the clip in EDIT (saved with the clip)</source>
        <translation>EDIT: エディット中のクリップのチャンネル音量（クリップに保存）</translation>
    </message>
    <message id="audio_channels.no_media">
        <source>No media</source>
        <translation>メディアなし</translation>
    </message>
    <message id="audio_channels.off">
        <source>OFF</source>
        <translation>オフ</translation>
    </message>
    <message id="audio_channels.onair_section">
        <source>ON AIR master: channel volume for every clip</source>
        <translation>ON AIRマスター: すべてのクリップに共通のチャンネル音量</translation>
    </message>
    <message id="audio_channels.reset">
        <source>Reset to 0 dB</source>
        <translation>0 dBに戻す</translation>
    </message>
    <message id="audio_channels.source_channels">
        <source>Media channels: %1</source>
        <translation>メディアのチャンネル数: %1</translation>
    </message>
    <message id="audio_channels.tab.mixer">
        <source>16CH Mixer</source>
        <translation>16CHミキサー</translation>
    </message>
    <message id="audio_channels.tab.routing">
        <source>Output Routing</source>
        <translation>出力ルーティング</translation>
    </message>
    <message id="audio_channels.window_title">
        <source>Audio Channels</source>
        <translation>オーディオチャンネル</translation>
    </message>
    <message id="edit.pfl.failed">
        <source>PFL output is unavailable. Check the selected device, then turn PFL on again.</source>
        <translation>PFLを出力できません。選択したデバイスを確認してPFLを再度ONにしてください。</translation>
    </message>
    <message id="edit.pfl.helper_missing">
        <source>The PFL output component could not be found.</source>
        <translation>PFL出力コンポーネントが見つかりません。</translation>
    </message>
    <message id="edit.pfl.no_device">
        <source>Choose EDIT PFL Output Device in Settings.</source>
        <translation>設定でエディットPFL出力デバイスを選択してください。</translation>
    </message>
    <message id="edit.pfl.off">
        <source>PFL OFF — listen before nominal volume.</source>
        <translation>PFL OFF — 規定音量前の音声を試聴します。</translation>
    </message>
    <message id="edit.pfl.on">
        <source>PFL ON — listening before nominal volume.</source>
        <translation>PFL ON — 規定音量前の音声を試聴しています。</translation>
    </message>
    <message id="edit.pfl.opening">
        <source>Opening the PFL output device…</source>
        <translation>PFL出力デバイスを準備中…</translation>
    </message>
    <message id="network_video.output_disabled">
        <source>NDI output is disabled.</source>
        <translation>NDI出力は無効です。</translation>
    </message>
    <message id="project.audio_only_note">
        <source>This project is Audio Only. External video output is not available.</source>
        <translation>このプロジェクトはオーディオのみです。外部映像出力は使用できません。</translation>
    </message>
    <message id="routing.add">
        <source>Add Output</source>
        <translation>出力を追加</translation>
    </message>
    <message id="routing.align">
        <source>Align Delays</source>
        <translation>ディレイを揃える</translation>
    </message>
    <message id="routing.align_hint">
        <source>All outputs share one clock, so only the delays differ. Sets every output to the largest delay. To compensate a device or room, measure its latency and add it to that output's delay.</source>
        <translation>すべての出力は同じクロックを共有するため、違いはディレイだけです。すべての出力を最大のディレイに揃えます。デバイスや部屋を補正するには、そのレイテンシーを測定してその出力のディレイに加えてください。</translation>
    </message>
    <message id="routing.applied">
        <source>Applied.</source>
        <translation>適用しました。</translation>
    </message>
    <message id="routing.apply">
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message id="routing.channels">
        <source>Channels</source>
        <translation>チャンネル</translation>
    </message>
    <message id="routing.delay">
        <source>Delay</source>
        <translation>ディレイ</translation>
    </message>
    <message id="routing.device">
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message id="routing.device_ndi">
        <source>NDI (main NDI output)</source>
        <translation>NDI（メインNDI出力）</translation>
    </message>
    <message id="routing.enabled">
        <source>Use</source>
        <translation>使用</translation>
    </message>
    <message id="routing.extra_title">
        <source>Output %1</source>
        <translation>出力 %1</translation>
    </message>
    <message id="routing.main_hint">
        <source>Media channels mixed into the ON AIR stereo output (columns 1-16, rows L/R).</source>
        <translation>ON AIRステレオ出力にミックスするメディアのチャンネル（列1-16、行L/R）。</translation>
    </message>
    <message id="routing.main_short">
        <source>ON AIR output</source>
        <translation>ON AIR出力</translation>
    </message>
    <message id="routing.main_title">
        <source>ON AIR output (%1)</source>
        <translation>ON AIR出力（%1）</translation>
    </message>
    <message id="routing.matrix_hint">
        <source>Extra outputs: rows are sources (media channels 1-16, PGM stereo mix), columns are the output's channels.</source>
        <translation>追加出力: 行はソース（メディアのチャンネル1-16、PGMステレオミックス）、列は出力のチャンネルです。</translation>
    </message>
    <message id="routing.mode.custom">
        <source>Custom: choose where each of the 16 channels goes</source>
        <translation>カスタム: 16チャンネルそれぞれの出力先を選択</translation>
    </message>
    <message id="routing.mode.stereo">
        <source>2CH stereo (default): media channels 1/2 go to the ON AIR output L/R</source>
        <translation>2CHステレオ（既定）: メディアのチャンネル1/2をON AIR出力のL/Rへ</translation>
    </message>
    <message id="routing.pfl_pair">
        <source>EDIT preview (PFL) channels on the PFL device:</source>
        <translation>PFLデバイスで使うエディットプレビュー（PFL）のチャンネル:</translation>
    </message>
    <message id="routing.pfl_pair_tooltip">
        <source>The PFL device is chosen in Settings &gt; Audio OUTPUT. Pairs above 1/2 need a multichannel device; the pair is limited to the device's channels.</source>
        <translation>PFLデバイスは「設定 &gt; オーディオ出力」で選択します。1/2より上のペアにはマルチチャンネルデバイスが必要で、ペアはデバイスのチャンネル数までに制限されます。</translation>
    </message>
    <message id="routing.remove">
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message id="routing.restart_needed">
        <source>Saved. Changed devices, channel counts or added outputs take effect after Orvane restarts.</source>
        <translation>保存しました。変更したデバイス、チャンネル数、追加した出力はOrvaneの再起動後に有効になります。</translation>
    </message>
    <message id="routing.save_failed">
        <source>Could not save the routing. Nothing was applied; check that the settings file can be written.</source>
        <translation>ルーティングを保存できませんでした。何も適用していません。設定ファイルに書き込めるか確認してください。</translation>
    </message>
    <message id="routing.source.deck">
        <source>Media %1</source>
        <translation>メディア %1</translation>
    </message>
    <message id="routing.source.mix_l">
        <source>PGM L</source>
        <translation>PGM L</translation>
    </message>
    <message id="routing.source.mix_r">
        <source>PGM R</source>
        <translation>PGM R</translation>
    </message>
    <message id="routing.sync_line">
        <source>%1 (%2): delay %3 ms</source>
        <translation>%1（%2）: ディレイ %3 ms</translation>
    </message>
    <message id="routing.sync_spread">
        <source>Largest difference between outputs: %1 ms</source>
        <translation>出力間の最大の差: %1 ms</translation>
    </message>
    <message id="routing.sync_title">
        <source>Sync between outputs</source>
        <translation>出力間の同期</translation>
    </message>
    <message id="routing.system_default">
        <source>System Default</source>
        <translation>システムの既定</translation>
    </message>
</context>
</TS>
