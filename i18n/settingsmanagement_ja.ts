<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.shortcuts.description">
        <source>Assign up to two keys per action. Clear both to disable. Save to apply. Shortcuts are suppressed during text/IME input. Ctrl+Alt+S and Ctrl/Shift+Up/Down are reserved.</source>
        <translation>操作ごとに最大 2 つのキーを割り当てられます。両方を消去すると無効になります。保存すると適用されます。テキスト入力・IME 入力中はショートカットが働きません。Ctrl+Alt+S と Ctrl/Shift+Up/Down は予約済みです。</translation>
    </message>
    <message id="settings.shortcuts.key1">
        <source>Key 1</source>
        <translation>キー 1</translation>
    </message>
    <message id="settings.shortcuts.key2">
        <source>Key 2</source>
        <translation>キー 2</translation>
    </message>
    <message id="settings.shortcuts.placeholder">
        <source>Press a key</source>
        <translation>キーを押してください</translation>
    </message>
    <message id="settings.shortcuts.defaults">
        <source>Restore Defaults</source>
        <translation>初期設定に戻す</translation>
    </message>
    <message id="settings.shortcuts.pending">
        <source>Defaults loaded. Save to apply.</source>
        <translation>初期設定を読み込みました。保存すると適用されます。</translation>
    </message>
    <message id="settings.shortcuts.saved">
        <source>Shortcuts saved and applied.</source>
        <translation>ショートカットを保存して適用しました。</translation>
    </message>
    <message id="settings.category.save_reset">
        <source>Save / Reset</source>
        <translation>保存 / リセット</translation>
    </message>
    <message id="settings.reset.title">
        <source>Save / Reset</source>
        <translation>保存 / リセット</translation>
    </message>
    <message id="settings.reset.description">
        <source>Restore all Settings preferences to their initial values and save them.</source>
        <translation>すべての設定を初期値に戻して保存します。</translation>
    </message>
    <message id="settings.reset.button">
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message id="settings.reset.succeeded">
        <source>Settings have been reset.</source>
        <translation>設定をリセットしました。</translation>
    </message>
    <message id="settings.export.button">
        <source>Export Settings to File</source>
        <translation>設定をファイルに書き出す</translation>
    </message>
    <message id="settings.import.button">
        <source>Restore Settings from File</source>
        <translation>ファイルから設定を復元</translation>
    </message>
    <message id="settings.export.succeeded">
        <source>Settings exported.</source>
        <translation>設定を書き出しました。</translation>
    </message>
    <message id="settings.import.succeeded">
        <source>Settings restored and saved.</source>
        <translation>設定を復元して保存しました。</translation>
    </message>
    <message id="settings.manage.filter">
        <source>Orvane Settings (*.json)</source>
        <translation>Orvane 設定 (*.json)</translation>
    </message>
</context>
</TS>
