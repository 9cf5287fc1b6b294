<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.category.sync">
        <source>Redundancy</source>
        <translation>Redundancy</translation>
    </message>
    <message id="settings.sync.title">
        <source>Redundancy (Primary / Secondary)</source>
        <translation>Redundancy (Primary / Secondary)</translation>
    </message>
    <message id="settings.sync.description">
        <source>Two PCs on the local network play the same thing. The secondary follows the primary exactly; if the primary is lost for 0.5 s, the secondary goes on by itself without a break and can be operated. When the primary comes back during ON AIR it takes over again the moment the secondary goes OFF AIR. Media and the project are copied by Orvane itself; nothing is copied while that PC is ON AIR. Set the same passphrase on both PCs.</source>
        <translation>Two PCs on the local network play the same thing. The secondary follows the primary exactly; if the primary is lost for 0.5 s, the secondary goes on by itself without a break and can be operated. When the primary comes back during ON AIR it takes over again the moment the secondary goes OFF AIR. Media and the project are copied by Orvane itself; nothing is copied while that PC is ON AIR. Set the same passphrase on both PCs.</translation>
    </message>
    <message id="settings.sync.enabled">
        <source>Use primary / secondary redundancy</source>
        <translation>Use primary / secondary redundancy</translation>
    </message>
    <message id="settings.sync.role">
        <source>This PC</source>
        <translation>This PC</translation>
    </message>
    <message id="settings.sync.role.primary">
        <source>Primary</source>
        <translation>Primary</translation>
    </message>
    <message id="settings.sync.role.secondary">
        <source>Secondary</source>
        <translation>Secondary</translation>
    </message>
    <message id="settings.sync.peer">
        <source>Other PC address</source>
        <translation>Other PC address</translation>
    </message>
    <message id="settings.sync.port">
        <source>Port (UDP/TCP)</source>
        <translation>Port (UDP/TCP)</translation>
    </message>
    <message id="settings.sync.port_hint">
        <source>Uses ports P, P+1 and P+2: TCP %1 and %2, UDP %1 and %3; the same on both PCs</source>
        <translation>Uses ports P, P+1 and P+2: TCP %1 and %2, UDP %1 and %3; the same on both PCs</translation>
    </message>
    <message id="settings.sync.passphrase">
        <source>Passphrase</source>
        <translation>Passphrase</translation>
    </message>
    <message id="settings.sync.passphrase_placeholder">
        <source>8 characters or more, same on both PCs</source>
        <translation>8 characters or more, same on both PCs</translation>
    </message>
    <message id="settings.sync.set_passphrase">
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message id="settings.sync.root">
        <source>Sync media folder</source>
        <translation>Sync media folder</translation>
    </message>
    <message id="settings.files.browse">
        <source>Browse…</source>
        <translation>Browse…</translation>
    </message>
    <message id="settings.sync.auto_switcher">
        <source>Switch the connected switcher automatically</source>
        <translation>Switch the connected switcher automatically</translation>
    </message>
    <message id="settings.sync.switcher_inputs">
        <source>Switcher inputs</source>
        <translation>Switcher inputs</translation>
    </message>
    <message id="settings.sync.primary_input_prefix">
        <source>Primary </source>
        <translation>Primary </translation>
    </message>
    <message id="settings.sync.secondary_input_prefix">
        <source>Secondary </source>
        <translation>Secondary </translation>
    </message>
    <message id="settings.sync.rate">
        <source>Transfer speed limit</source>
        <translation>Transfer speed limit</translation>
    </message>
    <message id="settings.sync.during_on_air">
        <source>Also transfer during ON AIR (2 MB/s)</source>
        <translation>Also transfer during ON AIR (2 MB/s)</translation>
    </message>
    <message id="settings.sync.no_key">
        <source>No passphrase</source>
        <translation>No passphrase</translation>
    </message>
    <message id="settings.sync.key_fingerprint">
        <source>Key %1</source>
        <translation>Key %1</translation>
    </message>
    <message id="settings.sync.passphrase_short">
        <source>Use at least 8 characters for the passphrase.</source>
        <translation>Use at least 8 characters for the passphrase.</translation>
    </message>
    <message id="settings.sync.passphrase_saved">
        <source>Passphrase set. Compare the key code on both PCs.</source>
        <translation>Passphrase set. Compare the key code on both PCs.</translation>
    </message>
    <message id="settings.sync.save_failed">
        <source>Could not save the settings.</source>
        <translation>Could not save the settings.</translation>
    </message>
    <message id="settings.sync.absolute_path">
        <source>Enter a full folder path.</source>
        <translation>Enter a full folder path.</translation>
    </message>
    <message id="settings.sync.incomplete">
        <source>Set the other PC's address and the passphrase first.</source>
        <translation>Set the other PC's address and the passphrase first.</translation>
    </message>
    <message id="settings.sync.applied">
        <source>Applied. Redundancy is on.</source>
        <translation>Applied. Redundancy is on.</translation>
    </message>
    <message id="settings.sync.disabled">
        <source>Applied. Redundancy is off.</source>
        <translation>Applied. Redundancy is off.</translation>
    </message>
    <message id="sync.status.disabled">
        <source>SYNC off</source>
        <translation>SYNC off</translation>
    </message>
</context>
</TS>
