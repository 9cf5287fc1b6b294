<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.shortcuts.description">
        <source>Assign up to two keys per action. Clear both to disable. Save to apply. Shortcuts are suppressed during text/IME input. Ctrl+Alt+S and Ctrl/Shift+Up/Down are reserved.</source>
        <translation>Assign up to two keys per action. Clear both to disable. Save to apply. Shortcuts are suppressed during text/IME input. Ctrl+Alt+S and Ctrl/Shift+Up/Down are reserved.</translation>
    </message>
    <message id="settings.shortcuts.key1">
        <source>Key 1</source>
        <translation>Key 1</translation>
    </message>
    <message id="settings.shortcuts.key2">
        <source>Key 2</source>
        <translation>Key 2</translation>
    </message>
    <message id="settings.shortcuts.placeholder">
        <source>Press a key</source>
        <translation>Press a key</translation>
    </message>
    <message id="settings.shortcuts.defaults">
        <source>Restore Defaults</source>
        <translation>Restore Defaults</translation>
    </message>
    <message id="settings.shortcuts.pending">
        <source>Defaults loaded. Save to apply.</source>
        <translation>Defaults loaded. Save to apply.</translation>
    </message>
    <message id="settings.shortcuts.saved">
        <source>Shortcuts saved and applied.</source>
        <translation>Shortcuts saved and applied.</translation>
    </message>
    <message id="settings.category.save_reset">
        <source>Save / Reset</source>
        <translation>Save / Reset</translation>
    </message>
    <message id="settings.reset.title">
        <source>Save / Reset</source>
        <translation>Save / Reset</translation>
    </message>
    <message id="settings.reset.description">
        <source>Restore all Settings preferences to their initial values and save them.</source>
        <translation>Restore all Settings preferences to their initial values and save them.</translation>
    </message>
    <message id="settings.reset.button">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="settings.reset.succeeded">
        <source>Settings have been reset.</source>
        <translation>Settings have been reset.</translation>
    </message>
    <message id="settings.export.button">
        <source>Export Settings to File</source>
        <translation>Export Settings to File</translation>
    </message>
    <message id="settings.import.button">
        <source>Restore Settings from File</source>
        <translation>Restore Settings from File</translation>
    </message>
    <message id="settings.export.succeeded">
        <source>Settings exported.</source>
        <translation>Settings exported.</translation>
    </message>
    <message id="settings.import.succeeded">
        <source>Settings restored and saved.</source>
        <translation>Settings restored and saved.</translation>
    </message>
    <message id="settings.manage.filter">
        <source>Orvane Settings (*.json)</source>
        <translation>Orvane Settings (*.json)</translation>
    </message>
</context>
</TS>
