<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="sync.demoted.primary">
        <source>The secondary took over because this PC's ON AIR output stopped. Restart Orvane on this PC, then take back as usual.</source>
        <translation>The secondary took over because this PC's ON AIR output stopped. Restart Orvane on this PC, then take back as usual.</translation>
    </message>
    <message id="sync.demoted.project_locked">
        <source>The other PC leads after the takeover. Projects cannot be opened or changed on this PC.</source>
        <translation>The other PC leads after the takeover. Projects cannot be opened or changed on this PC.</translation>
    </message>
    <message id="sync.demoted.secondary">
        <source>The primary took over because this PC's ON AIR output stopped. Restart Orvane on this PC so that it can back up the primary again.</source>
        <translation>The primary took over because this PC's ON AIR output stopped. Restart Orvane on this PC so that it can back up the primary again.</translation>
    </message>
    <message id="sync.health.frozen">
        <source>picture not moving</source>
        <translation>picture not moving</translation>
    </message>
    <message id="sync.health.jumping">
        <source>playback repeats a section</source>
        <translation>playback repeats a section</translation>
    </message>
    <message id="sync.health.not_followed">
        <source>The %1's ON AIR output is not working (%2). This PC cannot take over, so it plays on without following the %1.</source>
        <translation>The %1's ON AIR output is not working (%2). This PC cannot take over, so it plays on without following the %1.</translation>
    </message>
    <message id="sync.health.stalled">
        <source>output stopped</source>
        <translation>output stopped</translation>
    </message>
    <message id="sync.health.took_over">
        <source>The %1's ON AIR output is not working (%2). This PC took over and continues ON AIR. Operate Orvane on this PC.</source>
        <translation>The %1's ON AIR output is not working (%2). This PC took over and continues ON AIR. Operate Orvane on this PC.</translation>
    </message>
    <message id="sync.locked">
        <source>This PC follows the other PC. Operate the leading PC.</source>
        <translation>This PC follows the other PC. Operate the leading PC.</translation>
    </message>
    <message id="sync.readiness.audio">
        <source>backup PC audio output unavailable</source>
        <translation>backup PC audio output unavailable</translation>
    </message>
    <message id="sync.readiness.demoted">
        <source>backup PC output failed earlier - restart Orvane on it</source>
        <translation>backup PC output failed earlier - restart Orvane on it</translation>
    </message>
    <message id="sync.readiness.not_ready">
        <source>Takeover: NOT READY (%1)</source>
        <translation>Takeover: NOT READY (%1)</translation>
    </message>
    <message id="sync.readiness.ok">
        <source>Takeover: OK</source>
        <translation>Takeover: OK</translation>
    </message>
    <message id="sync.readiness.peer">
        <source>other PC not connected</source>
        <translation>other PC not connected</translation>
    </message>
    <message id="sync.readiness.render">
        <source>backup PC video output not running</source>
        <translation>backup PC video output not running</translation>
    </message>
    <message id="sync.readiness.standby">
        <source>standby clip not ready</source>
        <translation>standby clip not ready</translation>
    </message>
    <message id="sync.readiness.switcher">
        <source>switcher not connected</source>
        <translation>switcher not connected</translation>
    </message>
    <message id="sync.reason.media">
        <source>media still copying</source>
        <translation>media still copying</translation>
    </message>
    <message id="sync.reason.on_air">
        <source>different clip or position</source>
        <translation>different clip or position</translation>
    </message>
    <message id="sync.reason.project">
        <source>settings not applied</source>
        <translation>settings not applied</translation>
    </message>
    <message id="sync.status.standalone">
        <source>SYNC alone</source>
        <translation>SYNC alone</translation>
    </message>
    <message id="sync.status.key_mismatch">
        <source>Other PC answers, but the passphrase differs (compare the key codes)</source>
        <translation>Other PC answers, but the passphrase differs (compare the key codes)</translation>
    </message>
    <message id="sync.status.peer_unresolved">
        <source>Cannot find the other PC &quot;%1&quot; (check the name, or enter its IP address)</source>
        <translation>Cannot find the other PC &quot;%1&quot; (check the name, or enter its IP address)</translation>
    </message>
    <message id="sync.status.leading">
        <source>SYNC lead</source>
        <translation>SYNC lead</translation>
    </message>
    <message id="sync.status.following">
        <source>SYNC follow</source>
        <translation>SYNC follow</translation>
    </message>
    <message id="sync.status.recovering">
        <source>SYNC catching up</source>
        <translation>SYNC catching up</translation>
    </message>
    <message id="sync.status.handing_over">
        <source>SYNC handover</source>
        <translation>SYNC handover</translation>
    </message>
    <message id="sync.status.transfer">
        <source>%1 files to copy</source>
        <translation>%1 files to copy</translation>
    </message>
    <message id="sync.footer.async">
        <source>ASYNC</source>
        <translation>ASYNC</translation>
    </message>
    <message id="sync.footer.project_ok">
        <source>Settings synced</source>
        <translation>Settings synced</translation>
    </message>
    <message id="sync.footer.project_wait">
        <source>Settings syncing…</source>
        <translation>Settings syncing…</translation>
    </message>
    <message id="sync.footer.media_ok">
        <source>Media synced</source>
        <translation>Media synced</translation>
    </message>
    <message id="sync.footer.media_wait_plain">
        <source>Media copying %1</source>
        <translation>Media copying %1</translation>
    </message>
    <message id="sync.footer.media_wait">
        <source>Media copying %1 (%2%)</source>
        <translation>Media copying %1 (%2%)</translation>
    </message>
    <message id="sync.footer.standby_ok">
        <source>Standby synced</source>
        <translation>Standby synced</translation>
    </message>
    <message id="sync.footer.standby_wait">
        <source>Standby preparing…</source>
        <translation>Standby preparing…</translation>
    </message>
    <message id="sync.footer.waiting_peer">
        <source>Waiting for the other PC</source>
        <translation>Waiting for the other PC</translation>
    </message>
    <message id="sync.footer.key_mismatch">
        <source>Passphrase differs</source>
        <translation>Passphrase differs</translation>
    </message>
    <message id="sync.footer.peer_unresolved">
        <source>Other PC not found</source>
        <translation>Other PC not found</translation>
    </message>
</context>
</TS>
