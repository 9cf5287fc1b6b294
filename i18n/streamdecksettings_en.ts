<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="streamdeck.title">
        <source>Stream Deck</source>
        <translation>Stream Deck</translation>
    </message>
    <message id="streamdeck.description">
        <source>Operate Orvane from an Elgato Stream Deck connected by USB. Orvane controls the device directly, so the Elgato Stream Deck software is not needed. Quit it while Orvane uses the device.</source>
        <translation>Operate Orvane from an Elgato Stream Deck connected by USB. Orvane controls the device directly, so the Elgato Stream Deck software is not needed. Quit it while Orvane uses the device.</translation>
    </message>
    <message id="streamdeck.group.device">
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message id="streamdeck.enable">
        <source>Use Stream Deck</source>
        <translation>Use Stream Deck</translation>
    </message>
    <message id="streamdeck.brightness">
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message id="streamdeck.elgato_running">
        <source>The Elgato Stream Deck software (StreamDeck.exe) is running. Quit it, including from the notification area, so that it does not change the keys while Orvane controls the device.</source>
        <translation>The Elgato Stream Deck software (StreamDeck.exe) is running. Quit it, including from the notification area, so that it does not change the keys while Orvane controls the device.</translation>
    </message>
    <message id="streamdeck.group.layout">
        <source>Key layout</source>
        <translation>Key layout</translation>
    </message>
    <message id="streamdeck.model">
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message id="streamdeck.page">
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message id="streamdeck.add_page">
        <source>Add page</source>
        <translation>Add page</translation>
    </message>
    <message id="streamdeck.remove_page">
        <source>Remove page</source>
        <translation>Remove page</translation>
    </message>
    <message id="streamdeck.key_action">
        <source>Key %1 action</source>
        <translation>Key %1 action</translation>
    </message>
    <message id="streamdeck.dials">
        <source>Dials</source>
        <translation>Dials</translation>
    </message>
    <message id="streamdeck.dial_number">
        <source>Dial %1</source>
        <translation>Dial %1</translation>
    </message>
    <message id="streamdeck.pending">
        <source>Changes are not saved yet.</source>
        <translation>Changes are not saved yet.</translation>
    </message>
    <message id="streamdeck.saved">
        <source>Saved.</source>
        <translation>Saved.</translation>
    </message>
    <message id="streamdeck.reset_layout">
        <source>Reset this model to defaults</source>
        <translation>Reset this model to defaults</translation>
    </message>
    <message id="settings.shortcuts.save">
        <source>Save and Apply</source>
        <translation>Save and Apply</translation>
    </message>
    <message id="streamdeck.model_connected">
        <source>%1 (connected)</source>
        <translation>%1 (connected)</translation>
    </message>
    <message id="streamdeck.page_number">
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message id="streamdeck.key_number">
        <source>Key %1</source>
        <translation>Key %1</translation>
    </message>
    <message id="streamdeck.status.unavailable">
        <source>Stream Deck control is not available.</source>
        <translation>Stream Deck control is not available.</translation>
    </message>
    <message id="streamdeck.status.connected">
        <source>Connected: %1</source>
        <translation>Connected: %1</translation>
    </message>
    <message id="streamdeck.status.none">
        <source>No Stream Deck detected.</source>
        <translation>No Stream Deck detected.</translation>
    </message>
    <message id="streamdeck.status.disabled">
        <source>Stream Deck control is off. Turn on “Use Stream Deck” and save.</source>
        <translation>Stream Deck control is off. Turn on “Use Stream Deck” and save.</translation>
    </message>
    <message id="streamdeck.status.open_failed">
        <source>Could not open %1</source>
        <translation>Could not open %1</translation>
    </message>
    <message id="streamdeck.help.neo">
        <source>Click a key to choose its action. The two touch keys under the screen switch pages, and the screen shows the ON AIR clip and its remaining time.</source>
        <translation>Click a key to choose its action. The two touch keys under the screen switch pages, and the screen shows the ON AIR clip and its remaining time.</translation>
    </message>
    <message id="streamdeck.help.plus">
        <source>Click a key to choose its action. Turn a dial to change its volume (1 dB per step, 3 dB below -20 dB) and push it to return to 0 dB. Swipe the touch strip left or right to switch pages.</source>
        <translation>Click a key to choose its action. Turn a dial to change its volume (1 dB per step, 3 dB below -20 dB) and push it to return to 0 dB. Swipe the touch strip left or right to switch pages.</translation>
    </message>
    <message id="streamdeck.help.keys">
        <source>Click a key to choose its action. The keys look the same as on the device, so they also work as a preview when no device is connected.</source>
        <translation>Click a key to choose its action. The keys look the same as on the device, so they also work as a preview when no device is connected.</translation>
    </message>
</context>
</TS>
