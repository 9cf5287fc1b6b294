<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.category.roland">
        <source>Roland Integration</source>
        <translation>Roland Integration</translation>
    </message>
    <message id="settings.switcher.roland.description">
        <source>Connect Orvane to a Roland switcher. Select your model and configure its connection. Only one switcher integration can be enabled at a time.</source>
        <translation>Connect Orvane to a Roland switcher. Select your model and configure its connection. Only one switcher integration can be enabled at a time.</translation>
    </message>
    <message id="settings.group.roland">
        <source>Roland switcher</source>
        <translation>Roland switcher</translation>
    </message>
    <message id="settings.switcher.connection.disabled">
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
    <message id="settings.switcher.connection.ready">
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message id="settings.switcher.connection.released">
        <source>Controlled by the secondary PC</source>
        <translation>Controlled by the secondary PC</translation>
    </message>
    <message id="settings.switcher.connection.no_connection">
        <source>No Connection</source>
        <translation>No Connection</translation>
    </message>
    <message id="switcher.check.title">
        <source>Operation Check</source>
        <translation>Operation Check</translation>
    </message>
    <message id="switcher.check.connection">
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message id="switcher.check.send">
        <source>ON AIR → switcher input</source>
        <translation>ON AIR → switcher input</translation>
    </message>
    <message id="switcher.check.receive">
        <source>Switcher input → ON AIR</source>
        <translation>Switcher input → ON AIR</translation>
    </message>
    <message id="switcher.check.fade">
        <source>FTB ON and OFF</source>
        <translation>FTB ON and OFF</translation>
    </message>
    <message id="switcher.check.reconnect">
        <source>Disconnect and reconnect</source>
        <translation>Disconnect and reconnect</translation>
    </message>
    <message id="switcher.check.not_tested">
        <source>Not tested</source>
        <translation>Not tested</translation>
    </message>
    <message id="switcher.check.worked">
        <source>Worked</source>
        <translation>Worked</translation>
    </message>
    <message id="switcher.check.failed">
        <source>Did not work</source>
        <translation>Did not work</translation>
    </message>
    <message id="switcher.check.unavailable">
        <source>Outside this trial</source>
        <translation>Outside this trial</translation>
    </message>
    <message id="switcher.check.retry">
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message id="switcher.check.instructions">
        <source>Enable the links you want to test in Roland Integration before starting. Start Recording reconnects to capture the handshake; it does not select an input or change FTB.
1. Confirm the connection.
2. Take a clip ON AIR in the normal controller and check the switcher input.
3. Switch from another input to the configured input on the switcher and check ON AIR.
4. Turn FTB on and off in the normal controller and check the output.
5. Disconnect and reconnect, then check recovery and that old operations are not replayed.
Record what you observed for each item. Protocol responses are recorded separately. Stop recording, review the report, then select Save report to save it as a JSON file. Network passwords, IP addresses and media paths are excluded from the report.</source>
        <translation>Enable the links you want to test in Roland Integration before starting. Start Recording reconnects to capture the handshake; it does not select an input or change FTB.
1. Confirm the connection.
2. Take a clip ON AIR in the normal controller and check the switcher input.
3. Switch from another input to the configured input on the switcher and check ON AIR.
4. Turn FTB on and off in the normal controller and check the output.
5. Disconnect and reconnect, then check recovery and that old operations are not replayed.
Record what you observed for each item. Protocol responses are recorded separately. Stop recording, review the report, then select Save report to save it as a JSON file. Network passwords, IP addresses and media paths are excluded from the report.</translation>
    </message>
    <message id="switcher.check.firmware">
        <source>Switcher firmware (as displayed on the device)</source>
        <translation>Switcher firmware (as displayed on the device)</translation>
    </message>
    <message id="switcher.check.comment">
        <source>Observed behavior / steps / frequency</source>
        <translation>Observed behavior / steps / frequency</translation>
    </message>
    <message id="switcher.check.preview">
        <source>Report contents (protocol events and operator results)</source>
        <translation>Report contents (protocol events and operator results)</translation>
    </message>
    <message id="switcher.check.save">
        <source>Save report</source>
        <translation>Save report</translation>
    </message>
    <message id="switcher.check.folder">
        <source>Show attachment folder</source>
        <translation>Show attachment folder</translation>
    </message>
    <message id="switcher.check.start">
        <source>Start recording (reconnect)</source>
        <translation>Start recording (reconnect)</translation>
    </message>
    <message id="switcher.check.stop">
        <source>Stop recording</source>
        <translation>Stop recording</translation>
    </message>
    <message id="switcher.check.close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="switcher.check.recording">
        <source>Recording switcher events</source>
        <translation>Recording switcher events</translation>
    </message>
    <message id="switcher.check.stopped">
        <source>Recording stopped / ready to start</source>
        <translation>Recording stopped / ready to start</translation>
    </message>
    <message id="switcher.check.enable_first">
        <source>Enable Roland switcher control in Settings first.</source>
        <translation>Enable Roland switcher control in Settings first.</translation>
    </message>
    <message id="switcher.check.saved">
        <source>Saved: %1
Attach this JSON file when reporting the results to the author.</source>
        <translation>Saved: %1
Attach this JSON file when reporting the results to the author.</translation>
    </message>
    <message id="switcher.check.save_failed">
        <source>Could not save the report: %1</source>
        <translation>Could not save the report: %1</translation>
    </message>
    <message id="switcher.check.folder_failed">
        <source>Could not open the folder. The report is saved at: %1</source>
        <translation>Could not open the folder. The report is saved at: %1</translation>
    </message>
</context>
</TS>
