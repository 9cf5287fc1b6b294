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
</context>
</TS>
