<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="sync.footer.role_primary">
        <source>PRI</source>
        <translation>主</translation>
    </message>
    <message id="sync.footer.role_secondary">
        <source>SEC</source>
        <translation>従</translation>
    </message>
    <message id="sync.footer.seek">
        <source>SEEK</source>
        <translation>シーク</translation>
    </message>
    <message id="sync.footer.takeover_ng">
        <source>Takeover NG</source>
        <translation>引き継ぎ NG</translation>
    </message>
    <message id="footer.tip.sync">
        <source>Redundancy (PRI / SEC)</source>
        <translation>冗長化 (PRI / SEC)</translation>
    </message>
    <message id="footer.tip.sync_description">
        <source>Lamps: green blinking slowly = in step; yellow blinking = catching up (not in step, SEEK, takeover not ready, or more than 2 frames apart); red = not connected or ON AIR differs. The ms value is how far the secondary is from the primary (+ = ahead). Messages are shown to the right.</source>
        <translation>ランプ: 緑のゆっくり点滅 = 同期中、黄の点滅 = 追いつき中 (未同期・SEEK・引き継ぎ不可・2フレーム超のずれ)、赤 = 未接続または ON AIR が不一致。ms の値はプライマリに対するセカンダリのずれです (+ = 先行)。メッセージは右側に表示されます。</translation>
    </message>
    <message id="sync.banner.primary_lost">
        <source>PRIMARY LOST - this secondary is ON AIR on its own. Operate Orvane here.</source>
        <translation>プライマリ喪失 - このセカンダリが単独で ON AIR 中です。このPCの Orvane を操作してください。</translation>
    </message>
    <message id="sync.banner.handover_row">
        <source>The primary asked to lead again: handing over at the start of the next row (or at OFF AIR).</source>
        <translation>プライマリが主導の再開を求めました: 次の行の開始時 (または OFF AIR 時) に引き継ぎます。</translation>
    </message>
    <message id="sync.banner.ready">
        <source>Primary is back and in step. It takes over when you go OFF AIR.</source>
        <translation>プライマリが復帰し同期しました。OFF AIR にするとプライマリが引き継ぎます。</translation>
    </message>
    <message id="sync.banner.leader_failed">
        <source>%1 ON AIR OUTPUT FAILED (%2) - this PC took over. Operate Orvane on this PC.</source>
        <translation>%1 の ON AIR 出力が停止 (%2) - このPCが引き継ぎました。このPCの Orvane を操作してください。</translation>
    </message>
    <message id="sync.banner.leader_unhealthy">
        <source>The %1's ON AIR output is not working. This PC plays on without following it.</source>
        <translation>%1 の ON AIR 出力が動作していません。このPCは追従せずに再生を続けます。</translation>
    </message>
    <message id="sync.banner.async">
        <source>ASYNC - the secondary is not in step with this ON AIR (%1). Redundancy is not guaranteed until it catches up.</source>
        <translation>ASYNC - セカンダリがこの ON AIR と同期していません (%1)。追いつくまで冗長化は保証されません。</translation>
    </message>
    <message id="sync.banner.recovering">
        <source>Following the secondary. The primary takes over when the secondary goes OFF AIR.</source>
        <translation>セカンダリに追従中です。セカンダリが OFF AIR になるとプライマリが引き継ぎます。</translation>
    </message>
    <message id="sync.banner.take_back_pending">
        <source>Returning to the primary as soon as it is in step with the secondary…</source>
        <translation>セカンダリと同期し次第、プライマリに戻します…</translation>
    </message>
    <message id="sync.banner.take_back_row">
        <source>MULTI is ON AIR: returning to the primary at the start of the next row (or at OFF AIR).</source>
        <translation>MULTI が ON AIR 中: 次の行の開始時 (または OFF AIR 時) にプライマリに戻します。</translation>
    </message>
    <message id="sync.banner.secondary_lost">
        <source>SECONDARY LOST - redundancy is not available.</source>
        <translation>セカンダリ喪失 - 冗長化を利用できません。</translation>
    </message>
    <message id="sync.banner.key_mismatch">
        <source>The other PC answers, but its passphrase differs. Set the same passphrase on both PCs and compare the key codes.</source>
        <translation>相手のPCは応答していますが、パスフレーズが違います。両方のPCに同じパスフレーズを設定し、キーコードを比べてください。</translation>
    </message>
    <message id="sync.banner.take_back">
        <source>Return to primary</source>
        <translation>プライマリに戻す</translation>
    </message>
    <message id="sync.takeback.title">
        <source>Redundancy</source>
        <translation>冗長化</translation>
    </message>
    <message id="sync.takeback.question">
        <source>The secondary is leading (failover operation). Return control to this primary now?</source>
        <translation>セカンダリが主導しています (フェイルオーバー運用)。今すぐこのプライマリに制御を戻しますか?</translation>
    </message>
    <message id="sync.takeback.detail">
        <source>Return to primary: the primary leads again as soon as it is in step with the secondary, even during ON AIR, and the switcher returns to the primary.
Keep secondary: the primary leads again when the secondary goes OFF AIR.</source>
        <translation>プライマリに戻す: ON AIR 中でも、セカンダリと同期し次第プライマリが再び主導し、スイッチャーもプライマリに戻ります。
セカンダリのまま: セカンダリが OFF AIR になるとプライマリが再び主導します。</translation>
    </message>
    <message id="sync.takeback.detail_demoted">
        <source>This PC's ON AIR output stopped earlier. Return only after restarting Orvane on this PC and checking its output.
Return to primary: the primary leads again as soon as it is in step with the secondary, even during ON AIR, and the switcher returns to the primary.
Keep secondary: the secondary keeps leading until you return to the primary.</source>
        <translation>このPCの ON AIR 出力は先ほど停止しました。このPCの Orvane を再起動し、出力を確認してから戻してください。
プライマリに戻す: ON AIR 中でも、セカンダリと同期し次第プライマリが再び主導し、スイッチャーもプライマリに戻ります。
セカンダリのまま: プライマリに戻すまでセカンダリが主導を続けます。</translation>
    </message>
    <message id="sync.takeback.no">
        <source>Keep secondary</source>
        <translation>セカンダリのまま</translation>
    </message>
</context>
</TS>
