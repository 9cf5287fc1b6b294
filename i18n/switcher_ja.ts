<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.category.roland">
        <source>Roland Integration</source>
        <translation>Roland 連携</translation>
    </message>
    <message id="settings.switcher.roland.description">
        <source>Connect Orvane to a Roland switcher. Select your model and configure its connection. Only one switcher integration can be enabled at a time.</source>
        <translation>Orvane を Roland スイッチャーに接続します。機種を選び、接続を設定してください。同時に有効にできるスイッチャー連携は 1 つだけです。</translation>
    </message>
    <message id="settings.group.roland">
        <source>Roland switcher</source>
        <translation>Roland スイッチャー</translation>
    </message>
    <message id="settings.switcher.connection.disabled">
        <source>Disabled</source>
        <translation>無効</translation>
    </message>
    <message id="settings.switcher.connection.ready">
        <source>Ready</source>
        <translation>接続済み</translation>
    </message>
    <message id="settings.switcher.connection.released">
        <source>Controlled by the secondary PC</source>
        <translation>セカンダリ PC が制御中</translation>
    </message>
    <message id="settings.switcher.connection.no_connection">
        <source>No Connection</source>
        <translation>未接続</translation>
    </message>
    <message id="switcher.check.title">
        <source>Operation Check</source>
        <translation>動作確認</translation>
    </message>
    <message id="switcher.check.connection">
        <source>Connection</source>
        <translation>接続</translation>
    </message>
    <message id="switcher.check.send">
        <source>ON AIR → switcher input</source>
        <translation>ON AIR → スイッチャー入力</translation>
    </message>
    <message id="switcher.check.receive">
        <source>Switcher input → ON AIR</source>
        <translation>スイッチャー入力 → ON AIR</translation>
    </message>
    <message id="switcher.check.fade">
        <source>FTB ON and OFF</source>
        <translation>FTB の ON と OFF</translation>
    </message>
    <message id="switcher.check.reconnect">
        <source>Disconnect and reconnect</source>
        <translation>切断と再接続</translation>
    </message>
    <message id="switcher.check.not_tested">
        <source>Not tested</source>
        <translation>未確認</translation>
    </message>
    <message id="switcher.check.worked">
        <source>Worked</source>
        <translation>動作した</translation>
    </message>
    <message id="switcher.check.failed">
        <source>Did not work</source>
        <translation>動作しなかった</translation>
    </message>
    <message id="switcher.check.unavailable">
        <source>Outside this trial</source>
        <translation>今回の試用の対象外</translation>
    </message>
    <message id="switcher.check.retry">
        <source>Reconnect</source>
        <translation>再接続</translation>
    </message>
    <message id="switcher.check.instructions">
        <source>Enable the links you want to test in Roland Integration before starting. Start Recording reconnects to capture the handshake; it does not select an input or change FTB.
1. Confirm the connection.
2. Take a clip ON AIR in the normal controller and check the switcher input.
3. Switch from another input to the configured input on the switcher and check ON AIR.
4. Turn FTB on and off in the normal controller and check the output.
5. Disconnect and reconnect, then check recovery and that old operations are not replayed.
Record what you observed for each item. Protocol responses are recorded separately. Stop recording, review the report, then select Save report to save it as a JSON file. Network passwords, IP addresses and media paths are excluded from the report.</source>
        <translation>開始する前に、確認したい連携を Roland 連携で有効にしてください。記録の開始ではハンドシェイクを記録するために再接続します。入力の選択や FTB の変更は行いません。
1. 接続を確認します。
2. 通常のコントローラーでクリップを ON AIR にし、スイッチャーの入力を確認します。
3. スイッチャーで別の入力から設定した入力に切り替え、ON AIR を確認します。
4. 通常のコントローラーで FTB を ON と OFF にし、出力を確認します。
5. 切断して再接続し、復旧することと古い操作が再送されないことを確認します。
各項目で確認した結果を記録してください。プロトコルの応答は別に記録されます。記録を停止してレポートを確認し、「レポートを保存」で JSON ファイルとして保存してください。ネットワークのパスワード、IP アドレス、メディアのパスはレポートに含まれません。</translation>
    </message>
    <message id="switcher.check.firmware">
        <source>Switcher firmware (as displayed on the device)</source>
        <translation>スイッチャーのファームウェア (本体の表示どおり)</translation>
    </message>
    <message id="switcher.check.comment">
        <source>Observed behavior / steps / frequency</source>
        <translation>確認した動作 / 手順 / 頻度</translation>
    </message>
    <message id="switcher.check.preview">
        <source>Report contents (protocol events and operator results)</source>
        <translation>レポートの内容 (プロトコルのイベントと確認結果)</translation>
    </message>
    <message id="switcher.check.save">
        <source>Save report</source>
        <translation>レポートを保存</translation>
    </message>
    <message id="switcher.check.folder">
        <source>Show attachment folder</source>
        <translation>添付ファイルのフォルダーを表示</translation>
    </message>
    <message id="switcher.check.start">
        <source>Start recording (reconnect)</source>
        <translation>記録を開始 (再接続)</translation>
    </message>
    <message id="switcher.check.stop">
        <source>Stop recording</source>
        <translation>記録を停止</translation>
    </message>
    <message id="switcher.check.close">
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message id="switcher.check.recording">
        <source>Recording switcher events</source>
        <translation>スイッチャーのイベントを記録中</translation>
    </message>
    <message id="switcher.check.stopped">
        <source>Recording stopped / ready to start</source>
        <translation>記録停止中 / 開始できます</translation>
    </message>
    <message id="switcher.check.enable_first">
        <source>Enable Roland switcher control in Settings first.</source>
        <translation>先に設定で Roland スイッチャー制御を有効にしてください。</translation>
    </message>
    <message id="switcher.check.saved">
        <source>Saved: %1
Attach this JSON file when reporting the results to the author.</source>
        <translation>保存しました: %1
結果を作者に報告するときは、この JSON ファイルを添付してください。</translation>
    </message>
    <message id="switcher.check.save_failed">
        <source>Could not save the report: %1</source>
        <translation>レポートを保存できませんでした: %1</translation>
    </message>
    <message id="switcher.check.folder_failed">
        <source>Could not open the folder. The report is saved at: %1</source>
        <translation>フォルダーを開けませんでした。レポートの保存先: %1</translation>
    </message>
</context>
</TS>
