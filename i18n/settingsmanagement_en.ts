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
    <message id="settings.import.refused_unknown">
        <source>Settings were not restored: "%1" is not a setting that can be restored from a file.</source>
        <translation>Settings were not restored: "%1" is not a setting that can be restored from a file.</translation>
    </message>
    <message id="settings.import.refused_type">
        <source>Settings were not restored: the value of "%1" has the wrong type.</source>
        <translation>Settings were not restored: the value of "%1" has the wrong type.</translation>
    </message>
    <message id="settings.import.refused_range">
        <source>Settings were not restored: "%1" must be a whole number from %2 to %3, not %4.</source>
        <translation>Settings were not restored: "%1" must be a whole number from %2 to %3, not %4.</translation>
    </message>
    <message id="settings.import.refused_length">
        <source>Settings were not restored: the text of "%1" is longer than %2 characters.</source>
        <translation>Settings were not restored: the text of "%1" is longer than %2 characters.</translation>
    </message>
    <message id="settings.import.refused_name">
        <source>Settings were not restored: "%1" must be a name of at most 200 characters without a null character.</source>
        <translation>Settings were not restored: "%1" must be a name of at most 200 characters without a null character.</translation>
    </message>
    <message id="settings.import.refused_choice">
        <source>Settings were not restored: "%1" must be one of %2, not "%3".</source>
        <translation>Settings were not restored: "%1" must be one of %2, not "%3".</translation>
    </message>
    <message id="settings.import.refused_model">
        <source>Settings were not restored: "%1" names no known switcher model ("%2").</source>
        <translation>Settings were not restored: "%1" names no known switcher model ("%2").</translation>
    </message>
    <message id="settings.import.refused_address">
        <source>Settings were not restored: "%1" must be empty or an IPv4 address such as 192.168.0.10, not "%2".</source>
        <translation>Settings were not restored: "%1" must be empty or an IPv4 address such as 192.168.0.10, not "%2".</translation>
    </message>
    <message id="settings.import.refused_colour">
        <source>Settings were not restored: "%1" must be a colour written as #RRGGBB, not "%2".</source>
        <translation>Settings were not restored: "%1" must be a colour written as #RRGGBB, not "%2".</translation>
    </message>
    <message id="settings.import.refused_time_zone">
        <source>Settings were not restored: "%1" must be empty or a known time zone such as Asia/Tokyo, not "%2".</source>
        <translation>Settings were not restored: "%1" must be empty or a known time zone such as Asia/Tokyo, not "%2".</translation>
    </message>
    <message id="settings.import.refused_entries">
        <source>Settings were not restored: "%1" must be a list of at most 512 different absolute paths or built-in pattern names.</source>
        <translation>Settings were not restored: "%1" must be a list of at most 512 different absolute paths or built-in pattern names.</translation>
    </message>
    <message id="settings.import.refused_rules">
        <source>Settings were not restored: "%1" breaks the rules of that setting (%2).</source>
        <translation>Settings were not restored: "%1" breaks the rules of that setting (%2).</translation>
    </message>
</context>
</TS>
