<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.category.sync">
        <source>Redundancy</source>
        <translation>冗長化</translation>
    </message>
    <message id="settings.sync.title">
        <source>Redundancy (Primary / Secondary)</source>
        <translation>冗長化 (プライマリ / セカンダリ)</translation>
    </message>
    <message id="settings.sync.description">
        <source>Two PCs on the local network play the same thing. The secondary follows the primary exactly; if the primary is lost for 0.5 s, the secondary goes on by itself without a break and can be operated. When the primary comes back during ON AIR it takes over again the moment the secondary goes OFF AIR. Media and the project are copied by Orvane itself; nothing is copied while that PC is ON AIR. Set the same passphrase on both PCs.</source>
        <translation>ローカルネットワーク上の 2 台の PC が同じものを再生します。セカンダリはプライマリに正確に追従し、プライマリが 0.5 秒途絶えるとセカンダリが途切れずに単独で続行し、操作できるようになります。ON AIR 中にプライマリが復帰した場合は、セカンダリが OFF AIR になった時点でプライマリが再び引き継ぎます。メディアとプロジェクトは Orvane 自身がコピーします。その PC が ON AIR の間は何もコピーしません。両方の PC に同じパスフレーズを設定してください。</translation>
    </message>
    <message id="settings.sync.enabled">
        <source>Use primary / secondary redundancy</source>
        <translation>プライマリ / セカンダリの冗長化を使う</translation>
    </message>
    <message id="settings.sync.role">
        <source>This PC</source>
        <translation>この PC</translation>
    </message>
    <message id="settings.sync.role.primary">
        <source>Primary</source>
        <translation>プライマリ</translation>
    </message>
    <message id="settings.sync.role.secondary">
        <source>Secondary</source>
        <translation>セカンダリ</translation>
    </message>
    <message id="settings.sync.peer">
        <source>Other PC address</source>
        <translation>相手 PC のアドレス</translation>
    </message>
    <message id="settings.sync.port">
        <source>Port (UDP/TCP)</source>
        <translation>ポート (UDP/TCP)</translation>
    </message>
    <message id="settings.sync.port_hint">
        <source>Uses ports P, P+1 and P+2: TCP %1 and %2, UDP %1 and %3; the same on both PCs</source>
        <translation>ポート P、P+1、P+2 を使います: TCP %1 と %2、UDP %1 と %3。両方の PC で同じ番号にします</translation>
    </message>
    <message id="settings.sync.passphrase">
        <source>Passphrase</source>
        <translation>パスフレーズ</translation>
    </message>
    <message id="settings.sync.passphrase_placeholder">
        <source>8 characters or more, same on both PCs</source>
        <translation>8 文字以上、両方の PC で同じもの</translation>
    </message>
    <message id="settings.sync.set_passphrase">
        <source>Set</source>
        <translation>設定</translation>
    </message>
    <message id="settings.sync.root">
        <source>Sync media folder</source>
        <translation>同期メディアフォルダー</translation>
    </message>
    <message id="settings.files.browse">
        <source>Browse…</source>
        <translation>参照…</translation>
    </message>
    <message id="settings.sync.auto_switcher">
        <source>Switch the connected switcher automatically</source>
        <translation>接続したスイッチャーを自動で切り替える</translation>
    </message>
    <message id="settings.sync.switcher_inputs">
        <source>Switcher inputs</source>
        <translation>スイッチャー入力</translation>
    </message>
    <message id="settings.sync.primary_input_prefix">
        <source>Primary </source>
        <translation>プライマリ </translation>
    </message>
    <message id="settings.sync.secondary_input_prefix">
        <source>Secondary </source>
        <translation>セカンダリ </translation>
    </message>
    <message id="settings.sync.rate">
        <source>Transfer speed limit</source>
        <translation>転送速度の上限</translation>
    </message>
    <message id="settings.sync.during_on_air">
        <source>Also transfer during ON AIR (2 MB/s)</source>
        <translation>ON AIR 中も転送する (2 MB/s)</translation>
    </message>
    <message id="settings.sync.no_key">
        <source>No passphrase</source>
        <translation>パスフレーズなし</translation>
    </message>
    <message id="settings.sync.key_fingerprint">
        <source>Key %1</source>
        <translation>キー %1</translation>
    </message>
    <message id="settings.sync.passphrase_short">
        <source>Use at least 8 characters for the passphrase.</source>
        <translation>パスフレーズは 8 文字以上にしてください。</translation>
    </message>
    <message id="settings.sync.passphrase_saved">
        <source>Passphrase set. Compare the key code on both PCs.</source>
        <translation>パスフレーズを設定しました。両方の PC でキーのコードを見比べてください。</translation>
    </message>
    <message id="settings.sync.save_failed">
        <source>Could not save the settings.</source>
        <translation>設定を保存できませんでした。</translation>
    </message>
    <message id="settings.sync.absolute_path">
        <source>Enter a full folder path.</source>
        <translation>フォルダーのフルパスを入力してください。</translation>
    </message>
    <message id="settings.sync.incomplete">
        <source>Set the other PC's address and the passphrase first.</source>
        <translation>先に相手 PC のアドレスとパスフレーズを設定してください。</translation>
    </message>
    <message id="settings.sync.applied">
        <source>Applied. Redundancy is on.</source>
        <translation>適用しました。冗長化はオンです。</translation>
    </message>
    <message id="settings.sync.disabled">
        <source>Applied. Redundancy is off.</source>
        <translation>適用しました。冗長化はオフです。</translation>
    </message>
    <message id="sync.status.disabled">
        <source>SYNC off</source>
        <translation>SYNC オフ</translation>
    </message>
</context>
</TS>
