<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="streamdeck.title">
        <source>Stream Deck</source>
        <translation>Stream Deck</translation>
    </message>
    <message id="streamdeck.description">
        <source>Operate Orvane from an Elgato Stream Deck connected by USB. Orvane controls the device directly, so the Elgato Stream Deck software is not needed. Quit it while Orvane uses the device.</source>
        <translation>USB で接続した Elgato Stream Deck から Orvane を操作します。Orvane がデバイスを直接制御するため、Elgato Stream Deck ソフトウェアは不要です。Orvane がデバイスを使う間は終了してください。</translation>
    </message>
    <message id="streamdeck.group.device">
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message id="streamdeck.enable">
        <source>Use Stream Deck</source>
        <translation>Stream Deck を使用する</translation>
    </message>
    <message id="streamdeck.brightness">
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message id="streamdeck.elgato_running">
        <source>The Elgato Stream Deck software (StreamDeck.exe) is running. Quit it, including from the notification area, so that it does not change the keys while Orvane controls the device.</source>
        <translation>Elgato Stream Deck ソフトウェア (StreamDeck.exe) が実行中です。Orvane がデバイスを制御している間にキーを書き換えないよう、通知領域からも終了してください。</translation>
    </message>
    <message id="streamdeck.group.layout">
        <source>Key layout</source>
        <translation>キー配置</translation>
    </message>
    <message id="streamdeck.model">
        <source>Model</source>
        <translation>モデル</translation>
    </message>
    <message id="streamdeck.page">
        <source>Page</source>
        <translation>ページ</translation>
    </message>
    <message id="streamdeck.add_page">
        <source>Add page</source>
        <translation>ページを追加</translation>
    </message>
    <message id="streamdeck.remove_page">
        <source>Remove page</source>
        <translation>ページを削除</translation>
    </message>
    <message id="streamdeck.key_action">
        <source>Key %1 action</source>
        <translation>キー %1 の動作</translation>
    </message>
    <message id="streamdeck.dials">
        <source>Dials</source>
        <translation>ダイヤル</translation>
    </message>
    <message id="streamdeck.dial_number">
        <source>Dial %1</source>
        <translation>ダイヤル %1</translation>
    </message>
    <message id="streamdeck.pending">
        <source>Changes are not saved yet.</source>
        <translation>変更はまだ保存されていません。</translation>
    </message>
    <message id="streamdeck.saved">
        <source>Saved.</source>
        <translation>保存しました。</translation>
    </message>
    <message id="streamdeck.reset_layout">
        <source>Reset this model to defaults</source>
        <translation>このモデルを既定に戻す</translation>
    </message>
    <message id="settings.shortcuts.save">
        <source>Save and Apply</source>
        <translation>保存して適用</translation>
    </message>
    <message id="streamdeck.model_connected">
        <source>%1 (connected)</source>
        <translation>%1 (接続中)</translation>
    </message>
    <message id="streamdeck.page_number">
        <source>Page %1</source>
        <translation>ページ %1</translation>
    </message>
    <message id="streamdeck.key_number">
        <source>Key %1</source>
        <translation>キー %1</translation>
    </message>
    <message id="streamdeck.status.unavailable">
        <source>Stream Deck control is not available.</source>
        <translation>Stream Deck 制御は利用できません。</translation>
    </message>
    <message id="streamdeck.status.connected">
        <source>Connected: %1</source>
        <translation>接続中: %1</translation>
    </message>
    <message id="streamdeck.status.none">
        <source>No Stream Deck detected.</source>
        <translation>Stream Deck が見つかりません。</translation>
    </message>
    <message id="streamdeck.status.disabled">
        <source>Stream Deck control is off. Turn on “Use Stream Deck” and save.</source>
        <translation>Stream Deck 制御はオフです。「Stream Deck を使用する」をオンにして保存してください。</translation>
    </message>
    <message id="streamdeck.status.open_failed">
        <source>Could not open %1</source>
        <translation>%1 を開けませんでした</translation>
    </message>
    <message id="streamdeck.help.neo">
        <source>Click a key to choose its action. The two touch keys under the screen switch pages, and the screen shows the ON AIR clip and its remaining time.</source>
        <translation>キーをクリックして動作を選びます。画面下の 2 つのタッチキーでページを切り替え、画面には ON AIR のクリップと残り時間が表示されます。</translation>
    </message>
    <message id="streamdeck.help.plus">
        <source>Click a key to choose its action. Turn a dial to change its volume (1 dB per step, 3 dB below -20 dB) and push it to return to 0 dB. Swipe the touch strip left or right to switch pages.</source>
        <translation>キーをクリックして動作を選びます。ダイヤルを回すと音量が変わり (1 段 1 dB、-20 dB 未満は 3 dB)、押すと 0 dB に戻ります。タッチストリップを左右にスワイプするとページが切り替わります。</translation>
    </message>
    <message id="streamdeck.help.keys">
        <source>Click a key to choose its action. The keys look the same as on the device, so they also work as a preview when no device is connected.</source>
        <translation>キーをクリックして動作を選びます。キーはデバイスと同じ表示なので、デバイスが接続されていないときもプレビューとして使えます。</translation>
    </message>
</context>
</TS>
