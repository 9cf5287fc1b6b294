<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="sync.demoted.primary">
        <source>The secondary took over because this PC's ON AIR output stopped. Restart Orvane on this PC, then take back as usual.</source>
        <translation>このPCのON AIR出力が停止したため、セカンダリが引き継ぎました。このPCでOrvaneを再起動し、通常どおりテイクバックしてください。</translation>
    </message>
    <message id="sync.demoted.project_locked">
        <source>The other PC leads after the takeover. Projects cannot be opened or changed on this PC.</source>
        <translation>引き継ぎ後はもう一方のPCがリードしています。このPCではプロジェクトを開いたり変更したりできません。</translation>
    </message>
    <message id="sync.demoted.secondary">
        <source>The primary took over because this PC's ON AIR output stopped. Restart Orvane on this PC so that it can back up the primary again.</source>
        <translation>このPCのON AIR出力が停止したため、プライマリが引き継ぎました。再びプライマリをバックアップできるよう、このPCでOrvaneを再起動してください。</translation>
    </message>
    <message id="sync.health.frozen">
        <source>picture not moving</source>
        <translation>映像が止まっている</translation>
    </message>
    <message id="sync.health.jumping">
        <source>playback repeats a section</source>
        <translation>再生が同じ区間を繰り返している</translation>
    </message>
    <message id="sync.health.not_followed">
        <source>The %1's ON AIR output is not working (%2). This PC cannot take over, so it plays on without following the %1.</source>
        <translation>%1のON AIR出力が動作していません（%2）。このPCは引き継げないため、%1に追従せずに再生を続けます。</translation>
    </message>
    <message id="sync.health.stalled">
        <source>output stopped</source>
        <translation>出力が停止</translation>
    </message>
    <message id="sync.health.took_over">
        <source>The %1's ON AIR output is not working (%2). This PC took over and continues ON AIR. Operate Orvane on this PC.</source>
        <translation>%1のON AIR出力が動作していません（%2）。このPCが引き継いでON AIRを続けています。このPCのOrvaneを操作してください。</translation>
    </message>
    <message id="sync.locked">
        <source>This PC follows the other PC. Operate the leading PC.</source>
        <translation>このPCはもう一方のPCに追従しています。リードしているPCで操作してください。</translation>
    </message>
    <message id="sync.readiness.audio">
        <source>backup PC audio output unavailable</source>
        <translation>バックアップPCの音声出力が使用できない</translation>
    </message>
    <message id="sync.readiness.demoted">
        <source>backup PC output failed earlier - restart Orvane on it</source>
        <translation>バックアップPCの出力が以前に停止しました - そのPCでOrvaneを再起動してください</translation>
    </message>
    <message id="sync.readiness.not_ready">
        <source>Takeover: NOT READY (%1)</source>
        <translation>引き継ぎ: 準備未完了（%1）</translation>
    </message>
    <message id="sync.readiness.ok">
        <source>Takeover: OK</source>
        <translation>引き継ぎ: OK</translation>
    </message>
    <message id="sync.readiness.peer">
        <source>other PC not connected</source>
        <translation>もう一方のPCが未接続</translation>
    </message>
    <message id="sync.readiness.render">
        <source>backup PC video output not running</source>
        <translation>バックアップPCの映像出力が動作していない</translation>
    </message>
    <message id="sync.readiness.standby">
        <source>standby clip not ready</source>
        <translation>スタンバイのクリップが未準備</translation>
    </message>
    <message id="sync.readiness.switcher">
        <source>switcher not connected</source>
        <translation>スイッチャーが未接続</translation>
    </message>
    <message id="sync.reason.media">
        <source>media still copying</source>
        <translation>メディアをコピー中</translation>
    </message>
    <message id="sync.reason.on_air">
        <source>different clip or position</source>
        <translation>クリップまたは位置が異なる</translation>
    </message>
    <message id="sync.reason.project">
        <source>settings not applied</source>
        <translation>設定が未適用</translation>
    </message>
    <message id="sync.status.standalone">
        <source>SYNC alone</source>
        <translation>SYNC 単独</translation>
    </message>
    <message id="sync.status.key_mismatch">
        <source>Other PC answers, but the passphrase differs (compare the key codes)</source>
        <translation>相手のPCは応答していますが、パスフレーズが違います（キーコードを比べてください）</translation>
    </message>
    <message id="sync.status.peer_unresolved">
        <source>Cannot find the other PC &quot;%1&quot; (check the name, or enter its IP address)</source>
        <translation>相手PC「%1」が見つかりません（名前を確かめるか、IP アドレスを入力してください）</translation>
    </message>
    <message id="sync.status.leading">
        <source>SYNC lead</source>
        <translation>SYNC 主導</translation>
    </message>
    <message id="sync.status.following">
        <source>SYNC follow</source>
        <translation>SYNC 追従</translation>
    </message>
    <message id="sync.status.recovering">
        <source>SYNC catching up</source>
        <translation>SYNC 追いつき中</translation>
    </message>
    <message id="sync.status.handing_over">
        <source>SYNC handover</source>
        <translation>SYNC 引き継ぎ中</translation>
    </message>
    <message id="sync.status.transfer">
        <source>%1 files to copy</source>
        <translation>コピー待ち %1 ファイル</translation>
    </message>
    <message id="sync.footer.async">
        <source>ASYNC</source>
        <translation>非同期</translation>
    </message>
    <message id="sync.footer.project_ok">
        <source>Settings synced</source>
        <translation>設定 同期済み</translation>
    </message>
    <message id="sync.footer.project_wait">
        <source>Settings syncing…</source>
        <translation>設定 同期中…</translation>
    </message>
    <message id="sync.footer.media_ok">
        <source>Media synced</source>
        <translation>メディア 同期済み</translation>
    </message>
    <message id="sync.footer.media_wait_plain">
        <source>Media copying %1</source>
        <translation>メディア コピー中 %1</translation>
    </message>
    <message id="sync.footer.media_wait">
        <source>Media copying %1 (%2%)</source>
        <translation>メディア コピー中 %1 (%2%)</translation>
    </message>
    <message id="sync.footer.standby_ok">
        <source>Standby synced</source>
        <translation>スタンバイ 同期済み</translation>
    </message>
    <message id="sync.footer.standby_wait">
        <source>Standby preparing…</source>
        <translation>スタンバイ 準備中…</translation>
    </message>
    <message id="sync.footer.waiting_peer">
        <source>Waiting for the other PC</source>
        <translation>相手PCを待っています</translation>
    </message>
    <message id="sync.footer.key_mismatch">
        <source>Passphrase differs</source>
        <translation>パスフレーズが違います</translation>
    </message>
    <message id="sync.footer.peer_unresolved">
        <source>Other PC not found</source>
        <translation>相手PCが見つかりません</translation>
    </message>
</context>
</TS>
