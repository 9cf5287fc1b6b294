<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="display.recommend.detail">
        <source>Text and buttons are smaller than designed. Before operating, set the desktop's display settings so the screen is large enough: 1920 x 1080 or higher at 100 % scale, or a higher resolution with a larger scale (for example 2560 x 1440 at 125 % or 3840 x 2160 at 150 %), then restart Orvane.</source>
        <translation>文字やボタンが設計より小さく表示されています。操作の前にデスクトップのディスプレイ設定で十分な広さにしてください: 拡大率 100 % で 1920 x 1080 以上、またはより高い解像度でより大きい拡大率 (例: 2560 x 1440 で 125 %、3840 x 2160 で 150 %)。その後 Orvane を再起動してください。</translation>
    </message>
    <message id="display.recommend.text">
        <source>The operation display is %1 x %2 at %3 % scale. At this setting the Controller does not fit and has been shrunk.</source>
        <translation>操作用ディスプレイは %1 x %2、拡大率 %3 % です。この設定ではコントローラーが収まらないため縮小表示しています。</translation>
    </message>
    <message id="display.recommend.title">
        <source>Display settings</source>
        <translation>ディスプレイ設定</translation>
    </message>
    <message id="footer.tip.av">
        <source>A/V - audio/video offset</source>
        <translation>A/V - 音声と映像のずれ</translation>
    </message>
    <message id="footer.tip.drop">
        <source>Drop - dropped frames</source>
        <translation>Drop - ドロップしたフレーム</translation>
    </message>
    <message id="footer.tip.io">
        <source>IO Δ - audio timing between outputs</source>
        <translation>IO Δ - 出力間の音声タイミング差</translation>
    </message>
    <message id="footer.tip.out">
        <source>OUT - fullscreen output</source>
        <translation>OUT - フルスクリーン出力</translation>
    </message>
    <message id="footer.tip.pair">
        <source>PC %1% / Orvane %2%</source>
        <translation>PC %1% / Orvane %2%</translation>
    </message>
    <message id="footer.tip.preview">
        <source>PV - ON AIR preview</source>
        <translation>PV - ON AIR プレビュー</translation>
    </message>
    <message id="footer.tip.resolution">
        <source>Resolution: %1</source>
        <translation>解像度: %1</translation>
    </message>
    <message id="resume.banner.display_message">
        <source>The display configuration changed (a display was connected or disconnected, or a resolution changed). Restart Orvane to make video and audio playback stable again.</source>
        <translation>ディスプレイ構成が変わりました (ディスプレイの接続・切断、または解像度の変更)。映像と音声の再生を安定させるため Orvane を再起動してください。</translation>
    </message>
    <message id="system_load.av">
        <source>A/V %1 ms</source>
        <translation>A/V %1 ms</translation>
    </message>
    <message id="system_load.av_detail">
        <source>Audio pipeline %1 ms + delays %2 ms, video path about %3 ms</source>
        <translation>音声パイプライン %1 ms + 遅延 %2 ms、映像経路 約 %3 ms</translation>
    </message>
    <message id="system_load.av_tooltip">
        <source>Estimated audio/video offset of the ON AIR output (positive = sound later than picture). Green within EBU R37 (-40 to +60 ms). Display and speaker processing are not included.</source>
        <translation>ON AIR 出力の音声と映像のずれの推定値 (正 = 音が映像より遅い)。EBU R37 の範囲 (-40 〜 +60 ms) 内で緑。ディスプレイとスピーカーの処理は含みません。</translation>
    </message>
    <message id="system_load.description">
        <source>Updated about once per second. PC: system-wide. Orvane: main process only, excluding helper processes. CPU: percentage of total CPU capacity. GPU: busiest engine for each scope. RAM: physical memory usage / total RAM. VRAM: local dedicated memory usage / total dedicated capacity across GPUs. PC warnings turn red at 90% and clear below 85%. --%: unavailable.</source>
        <translation>約 1 秒ごとに更新。PC: システム全体。Orvane: メインプロセスのみ (補助プロセスを除く)。CPU: CPU 総能力に対する割合。GPU: それぞれで最も忙しいエンジン。RAM: 物理メモリ使用量 / 搭載 RAM。VRAM: 専用メモリ使用量 / 全 GPU の専用メモリ容量。PC の警告は 90% で赤になり、85% 未満で解除されます。--%: 取得できません。</translation>
    </message>
    <message id="system_load.disk_tooltip">
        <source>DISK: active time of the busiest physical disk (as in Task Manager). Near 100% the disk cannot keep up and playback may stutter.</source>
        <translation>DISK: 最も忙しい物理ディスクのアクティブ時間 (タスク マネージャーと同じ)。100% 近くではディスクが追いつかず、再生が途切れることがあります。</translation>
    </message>
    <message id="system_load.drop">
        <source>Drop %1</source>
        <translation>ドロップ %1</translation>
    </message>
    <message id="system_load.drop_tooltip">
        <source>Frames dropped since the current clip went ON AIR: frames missing in the decoded video plus fullscreen frames shown too long. Red when any frame was dropped.</source>
        <translation>現在のクリップが ON AIR になってからドロップしたフレーム数: デコード映像で欠けたフレームと、長く表示されすぎたフルスクリーンフレームの合計。1 フレームでもドロップすると赤になります。</translation>
    </message>
    <message id="system_load.fullscreen">
        <source>OUT %1 fps</source>
        <translation>OUT %1 fps</translation>
    </message>
    <message id="system_load.fullscreen_description">
        <source>Updated about once per second. FPS: frames submitted to fullscreen output, including repeated frames. Resolution: output video dimensions in pixels. --: unavailable or waiting for measurement.</source>
        <translation>約 1 秒ごとに更新。FPS: フルスクリーン出力へ送ったフレーム数 (繰り返しフレームを含む)。解像度: 出力映像のピクセル寸法。--: 取得できないか測定待ち。</translation>
    </message>
    <message id="system_load.io">
        <source>IO Δ %1 ms</source>
        <translation>IO Δ %1 ms</translation>
    </message>
    <message id="system_load.io_tooltip">
        <source>Largest audio timing difference between the ON AIR output and the extra outputs (Audio Channels &gt; Output Routing).</source>
        <translation>ON AIR 出力と追加出力の間の最大の音声タイミング差 (オーディオチャンネル &gt; 出力ルーティング)。</translation>
    </message>
    <message id="system_load.pair_note">
        <source>Each value: whole PC / Orvane %1 main process. DISK shows the whole PC; Orvane's read and write rate is in its tooltip.</source>
        <translation>各値: PC 全体 / Orvane %1 メインプロセス。DISK は PC 全体を表示し、Orvane の読み書き速度はツールチップにあります。</translation>
    </message>
    <message id="system_load.pc">
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message id="system_load.preview">
        <source>PV %1 fps</source>
        <translation>PV %1 fps</translation>
    </message>
    <message id="system_load.preview_description">
        <source>Frames per second the ON AIR preview monitor is showing (15 in the single view, 10 in the 4-split view; lower under load). --: not ON AIR.</source>
        <translation>ON AIR プレビューモニターの毎秒表示フレーム数 (単画面で 15、4 分割で 10。負荷が高いと下がります)。--: ON AIR ではありません。</translation>
    </message>
    <message id="system_load.process_disk_tooltip">
        <source>DISK: Orvane's own read + write rate (files and devices).</source>
        <translation>DISK: Orvane 自身の読み込み + 書き込み速度 (ファイルとデバイス)。</translation>
    </message>
</context>
</TS>
