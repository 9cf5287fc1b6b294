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
    <message id="settings.import.refused_unknown">
        <source>Settings were not restored: "%1" is not a setting that can be restored from a file.</source>
        <translation>設定を復元しませんでした: 「%1」はファイルから復元できる設定ではありません。</translation>
    </message>
    <message id="settings.import.refused_type">
        <source>Settings were not restored: the value of "%1" has the wrong type.</source>
        <translation>設定を復元しませんでした: 「%1」の値の型が正しくありません。</translation>
    </message>
    <message id="settings.import.refused_range">
        <source>Settings were not restored: "%1" must be a whole number from %2 to %3, not %4.</source>
        <translation>設定を復元しませんでした: 「%1」は %2 から %3 までの整数でなければなりません (値: %4)。</translation>
    </message>
    <message id="settings.import.refused_length">
        <source>Settings were not restored: the text of "%1" is longer than %2 characters.</source>
        <translation>設定を復元しませんでした: 「%1」のテキストが %2 文字を超えています。</translation>
    </message>
    <message id="settings.import.refused_name">
        <source>Settings were not restored: "%1" must be a name of at most 200 characters without a null character.</source>
        <translation>設定を復元しませんでした: 「%1」は 200 文字以内で NULL 文字を含まない名前でなければなりません。</translation>
    </message>
    <message id="settings.import.refused_choice">
        <source>Settings were not restored: "%1" must be one of %2, not "%3".</source>
        <translation>設定を復元しませんでした: 「%1」は %2 のいずれかでなければなりません (値: 「%3」)。</translation>
    </message>
    <message id="settings.import.refused_model">
        <source>Settings were not restored: "%1" names no known switcher model ("%2").</source>
        <translation>設定を復元しませんでした: 「%1」は既知のスイッチャーモデルではありません (値: 「%2」)。</translation>
    </message>
    <message id="settings.import.refused_address">
        <source>Settings were not restored: "%1" must be empty or an IPv4 address such as 192.168.0.10, not "%2".</source>
        <translation>設定を復元しませんでした: 「%1」は空欄または 192.168.0.10 のような IPv4 アドレスでなければなりません (値: 「%2」)。</translation>
    </message>
    <message id="settings.import.refused_colour">
        <source>Settings were not restored: "%1" must be a colour written as #RRGGBB, not "%2".</source>
        <translation>設定を復元しませんでした: 「%1」は #RRGGBB 形式の色でなければなりません (値: 「%2」)。</translation>
    </message>
    <message id="settings.import.refused_time_zone">
        <source>Settings were not restored: "%1" must be empty or a known time zone such as Asia/Tokyo, not "%2".</source>
        <translation>設定を復元しませんでした: 「%1」は空欄または Asia/Tokyo のような既知のタイムゾーンでなければなりません (値: 「%2」)。</translation>
    </message>
    <message id="settings.import.refused_entries">
        <source>Settings were not restored: "%1" must be a list of at most 512 different absolute paths or built-in pattern names.</source>
        <translation>設定を復元しませんでした: 「%1」は最大 512 個の重複しない絶対パスまたは内蔵パターン名のリストでなければなりません。</translation>
    </message>
    <message id="settings.import.refused_rules">
        <source>Settings were not restored: "%1" breaks the rules of that setting (%2).</source>
        <translation>設定を復元しませんでした: 「%1」はこの設定の規則に反しています (%2)。</translation>
    </message>
</context>
</TS>
