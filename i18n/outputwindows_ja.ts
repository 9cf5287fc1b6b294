<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="display.builtin">
        <source>Built-in display</source>
        <translation>内蔵ディスプレイ</translation>
    </message>
    <message id="display.numbered">
        <source>Display %1</source>
        <translation>ディスプレイ %1</translation>
    </message>
    <message id="display.main_marker">
        <source>[Main]</source>
        <translation>[メイン]</translation>
    </message>
    <message id="menu.view">
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message id="menu.view.fullscreen">
        <source>Fullscreen</source>
        <translation>フルスクリーン</translation>
    </message>
    <message id="menu.view.fullscreen.always_on_top">
        <source>Always on Top</source>
        <translation>常に手前に表示</translation>
    </message>
    <message id="menu.view.fullscreen.minimize">
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message id="menu.view.fullscreen.display_target_window">
        <source>Display Destination Window</source>
        <translation>表示先ウィンドウ</translation>
    </message>
    <message id="menu.view.fullscreen.output_off">
        <source>Off (turn it on in Settings &gt; Multi-Output)</source>
        <translation>オフ（設定 &gt; マルチ出力 でオンにします）</translation>
    </message>
    <message id="menu.view.fullscreen.not_display">
        <source>Not shown on a display (NDI)</source>
        <translation>ディスプレイには表示しません（NDI）</translation>
    </message>
    <message id="menu.view.controller">
        <source>Controller</source>
        <translation>コントローラー</translation>
    </message>
    <message id="menu.view.controller.fullscreen">
        <source>Full Screen</source>
        <translation>全画面表示</translation>
    </message>
    <message id="settings.video_output.maximum_resolution">
        <source>Maximum output resolution</source>
        <translation>最大出力解像度</translation>
    </message>
    <message id="settings.video_output.resolution_note">
        <source>Changes are saved immediately and apply after restarting Orvane. For 4K fullscreen, also set the output display to 3840 x 2160 in the desktop's display settings. The ON AIR monitor resolution stays unchanged.</source>
        <translation>変更はすぐに保存され、Orvane の再起動後に適用されます。4K でフルスクリーン表示するには、デスクトップのディスプレイ設定で出力ディスプレイも 3840 x 2160 に設定してください。ON AIR モニターの解像度は変わりません。</translation>
    </message>
    <message id="settings.video_output.resolution_current">
        <source>Current output: %1</source>
        <translation>現在の出力: %1</translation>
    </message>
    <message id="settings.video_output.resolution_pending">
        <source>Current output: %1. Restart Orvane to apply the saved resolution.</source>
        <translation>現在の出力: %1。保存した解像度を適用するには Orvane を再起動してください。</translation>
    </message>
    <message id="settings.video_output.resolution_save_failed">
        <source>Could not save the output resolution.</source>
        <translation>出力解像度を保存できませんでした。</translation>
    </message>
    <message id="settings.video_output.scaling_note">
        <source>Applies immediately to the fullscreen ON AIR output when the display is not 16:9. Keep 16:9 adds black bars at the top and bottom or left and right. The ON AIR monitor and the NDI output are not affected.</source>
        <translation>ディスプレイが 16:9 でないとき、フルスクリーンの ON AIR 出力にすぐ適用されます。16:9 を保つと上下または左右に黒帯が入ります。ON AIR モニターと NDI 出力には影響しません。</translation>
    </message>
    <message id="settings.video_output.scaling_save_failed">
        <source>Could not save the fullscreen aspect ratio.</source>
        <translation>フルスクリーンの縦横比を保存できませんでした。</translation>
    </message>
    <message id="output.on_air.no_display_change">
        <source>The output cannot be moved to another display while ON AIR.</source>
        <translation>ON AIR 中は出力を別のディスプレイへ移動できません。</translation>
    </message>
</context>
</TS>
