<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="sync.footer.role_primary">
        <source>PRI</source>
        <translation>PRI</translation>
    </message>
    <message id="sync.footer.role_secondary">
        <source>SEC</source>
        <translation>SEC</translation>
    </message>
    <message id="sync.footer.seek">
        <source>SEEK</source>
        <translation>SEEK</translation>
    </message>
    <message id="sync.footer.takeover_ng">
        <source>Takeover NG</source>
        <translation>Takeover NG</translation>
    </message>
    <message id="footer.tip.sync">
        <source>Redundancy (PRI / SEC)</source>
        <translation>Redundancy (PRI / SEC)</translation>
    </message>
    <message id="footer.tip.sync_description">
        <source>Lamps: green blinking slowly = in step; yellow blinking = catching up (not in step, SEEK, takeover not ready, or more than 2 frames apart); red = not connected or ON AIR differs. The ms value is how far the secondary is from the primary (+ = ahead). Messages are shown to the right.</source>
        <translation>Lamps: green blinking slowly = in step; yellow blinking = catching up (not in step, SEEK, takeover not ready, or more than 2 frames apart); red = not connected or ON AIR differs. The ms value is how far the secondary is from the primary (+ = ahead). Messages are shown to the right.</translation>
    </message>
    <message id="sync.banner.primary_lost">
        <source>PRIMARY LOST - this secondary is ON AIR on its own. Operate Orvane here.</source>
        <translation>PRIMARY LOST - this secondary is ON AIR on its own. Operate Orvane here.</translation>
    </message>
    <message id="sync.banner.handover_row">
        <source>The primary asked to lead again: handing over at the start of the next row (or at OFF AIR).</source>
        <translation>The primary asked to lead again: handing over at the start of the next row (or at OFF AIR).</translation>
    </message>
    <message id="sync.banner.ready">
        <source>Primary is back and in step. It takes over when you go OFF AIR.</source>
        <translation>Primary is back and in step. It takes over when you go OFF AIR.</translation>
    </message>
    <message id="sync.banner.leader_failed">
        <source>%1 ON AIR OUTPUT FAILED (%2) - this PC took over. Operate Orvane on this PC.</source>
        <translation>%1 ON AIR OUTPUT FAILED (%2) - this PC took over. Operate Orvane on this PC.</translation>
    </message>
    <message id="sync.banner.leader_unhealthy">
        <source>The %1's ON AIR output is not working. This PC plays on without following it.</source>
        <translation>The %1's ON AIR output is not working. This PC plays on without following it.</translation>
    </message>
    <message id="sync.banner.async">
        <source>ASYNC - the secondary is not in step with this ON AIR (%1). Redundancy is not guaranteed until it catches up.</source>
        <translation>ASYNC - the secondary is not in step with this ON AIR (%1). Redundancy is not guaranteed until it catches up.</translation>
    </message>
    <message id="sync.banner.recovering">
        <source>Following the secondary. The primary takes over when the secondary goes OFF AIR.</source>
        <translation>Following the secondary. The primary takes over when the secondary goes OFF AIR.</translation>
    </message>
    <message id="sync.banner.take_back_pending">
        <source>Returning to the primary as soon as it is in step with the secondary…</source>
        <translation>Returning to the primary as soon as it is in step with the secondary…</translation>
    </message>
    <message id="sync.banner.take_back_row">
        <source>MULTI is ON AIR: returning to the primary at the start of the next row (or at OFF AIR).</source>
        <translation>MULTI is ON AIR: returning to the primary at the start of the next row (or at OFF AIR).</translation>
    </message>
    <message id="sync.banner.secondary_lost">
        <source>SECONDARY LOST - redundancy is not available.</source>
        <translation>SECONDARY LOST - redundancy is not available.</translation>
    </message>
    <message id="sync.banner.key_mismatch">
        <source>The other PC answers, but its passphrase differs. Set the same passphrase on both PCs and compare the key codes.</source>
        <translation>The other PC answers, but its passphrase differs. Set the same passphrase on both PCs and compare the key codes.</translation>
    </message>
    <message id="sync.banner.take_back">
        <source>Return to primary</source>
        <translation>Return to primary</translation>
    </message>
    <message id="sync.takeback.title">
        <source>Redundancy</source>
        <translation>Redundancy</translation>
    </message>
    <message id="sync.takeback.question">
        <source>The secondary is leading (failover operation). Return control to this primary now?</source>
        <translation>The secondary is leading (failover operation). Return control to this primary now?</translation>
    </message>
    <message id="sync.takeback.detail">
        <source>Return to primary: the primary leads again as soon as it is in step with the secondary, even during ON AIR, and the switcher returns to the primary.
Keep secondary: the primary leads again when the secondary goes OFF AIR.</source>
        <translation>Return to primary: the primary leads again as soon as it is in step with the secondary, even during ON AIR, and the switcher returns to the primary.
Keep secondary: the primary leads again when the secondary goes OFF AIR.</translation>
    </message>
    <message id="sync.takeback.detail_demoted">
        <source>This PC's ON AIR output stopped earlier. Return only after restarting Orvane on this PC and checking its output.
Return to primary: the primary leads again as soon as it is in step with the secondary, even during ON AIR, and the switcher returns to the primary.
Keep secondary: the secondary keeps leading until you return to the primary.</source>
        <translation>This PC's ON AIR output stopped earlier. Return only after restarting Orvane on this PC and checking its output.
Return to primary: the primary leads again as soon as it is in step with the secondary, even during ON AIR, and the switcher returns to the primary.
Keep secondary: the secondary keeps leading until you return to the primary.</translation>
    </message>
    <message id="sync.takeback.no">
        <source>Keep secondary</source>
        <translation>Keep secondary</translation>
    </message>
</context>
</TS>
