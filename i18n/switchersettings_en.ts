<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.switcher.roland_v8hd.enable">
        <source>Enable Roland switcher control</source>
        <translation>Enable Roland switcher control</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.enable.description">
        <source>When on, Orvane connects to the selected switcher and follows the options below.</source>
        <translation>When on, Orvane connects to the selected switcher and follows the options below.</translation>
    </message>
    <message id="settings.switcher.roland.model">
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message id="settings.switcher.roland.transport">
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message id="settings.switcher.roland.host">
        <source>Switcher IPv4 address</source>
        <translation>Switcher IPv4 address</translation>
    </message>
    <message id="settings.switcher.roland.port">
        <source>TCP port</source>
        <translation>TCP port</translation>
    </message>
    <message id="switcher.trial.password">
        <source>Network password (%1 characters)</source>
        <translation>Network password (%1 characters)</translation>
    </message>
    <message id="switcher.trial.serial_port">
        <source>COM port</source>
        <translation>COM port</translation>
    </message>
    <message id="switcher.trial.baud_rate">
        <source>Baud rate (8N1)</source>
        <translation>Baud rate (8N1)</translation>
    </message>
    <message id="switcher.trial.device_id">
        <source>MIDI SysEx device ID (hexadecimal)</source>
        <translation>MIDI SysEx device ID (hexadecimal)</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.source">
        <source>Roland source number</source>
        <translation>Roland source number</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.source.accessible">
        <source>Roland source number of Orvane's program output</source>
        <translation>Roland source number of Orvane's program output</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_program_when_on_air">
        <source>When Orvane goes ON AIR, put source %1 on Program Out</source>
        <translation>When Orvane goes ON AIR, put source %1 on Program Out</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_program_when_on_air.description">
        <source>Every TAKE in Orvane also switches the switcher's program output to this source.</source>
        <translation>Every TAKE in Orvane also switches the switcher's program output to this source.</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_on_air_when_program_selected">
        <source>When source %1 is switched on the Roland, take Orvane ON AIR</source>
        <translation>When source %1 is switched on the Roland, take Orvane ON AIR</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_on_air_when_program_selected.description">
        <source>When the switcher puts this source on its program output, Orvane takes the selected clip ON AIR.</source>
        <translation>When the switcher puts this source on its program output, Orvane takes the selected clip ON AIR.</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.ftb_follows">
        <source>When the FTB key is pressed, also fade the switcher to black</source>
        <translation>When the FTB key is pressed, also fade the switcher to black</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.ftb_follows.description">
        <source>Orvane's FTB also fades the switcher's output to black and back.</source>
        <translation>Orvane's FTB also fades the switcher's output to black and back.</translation>
    </message>
    <message id="settings.switcher.status_accessible">
        <source>Switcher Control settings status</source>
        <translation>Switcher Control settings status</translation>
    </message>
    <message id="settings.switcher.saved_automatically">
        <source>Switcher Control settings are saved automatically.</source>
        <translation>Switcher Control settings are saved automatically.</translation>
    </message>
    <message id="settings.switcher.save_failed">
        <source>Switcher Control settings could not be saved.</source>
        <translation>Switcher Control settings could not be saved.</translation>
    </message>
    <message id="switcher.trial.suffix">
        <source> — trial</source>
        <translation> — trial</translation>
    </message>
    <message id="switcher.trial.unverified">
        <source>This model has not been tried on a real switcher yet. Run the Operation Check and keep its report.</source>
        <translation>This model has not been tried on a real switcher yet. Run the Operation Check and keep its report.</translation>
    </message>
    <message id="settings.switcher.roland.midi_help">
        <source>Connect the switcher by USB and turn its USB MIDI remote control on. Orvane finds the switcher's MIDI port by its name.</source>
        <translation>Connect the switcher by USB and turn its USB MIDI remote control on. Orvane finds the switcher's MIDI port by its name.</translation>
    </message>
    <message id="switcher.trial.v8_pgm_mode">
        <source>Set the V-8HD so that its program row selects Program Out; Orvane then follows every source change.</source>
        <translation>Set the V-8HD so that its program row selects Program Out; Orvane then follows every source change.</translation>
    </message>
    <message id="switcher.trial.pgm_mode">
        <source>Set the switcher to program/preset (PGM/PST) mode so that Orvane can select and read the program source.</source>
        <translation>Set the switcher to program/preset (PGM/PST) mode so that Orvane can select and read the program source.</translation>
    </message>
    <message id="switcher.trial.serial_help">
        <source>Connect the RS-232 port directly or through a USB–RS-232 adapter and set the same baud rate on the switcher (8 data bits, no parity, 1 stop bit).</source>
        <translation>Connect the RS-232 port directly or through a USB–RS-232 adapter and set the same baud rate on the switcher (8 data bits, no parity, 1 stop bit).</translation>
    </message>
    <message id="settings.switcher.roland.lan_help">
        <source>Put the VR-50HD MK II on the same network and turn its LAN control on. Its usual TCP port is 8023.</source>
        <translation>Put the VR-50HD MK II on the same network and turn its LAN control on. Its usual TCP port is 8023.</translation>
    </message>
    <message id="switcher.trial.v600_help">
        <source>Turn LAN control on at the V-600UHD and set its network password. Orvane switches the program source through the cross point (XPT).</source>
        <translation>Turn LAN control on at the V-600UHD and set its network password. Orvane switches the program source through the cross point (XPT).</translation>
    </message>
    <message id="switcher.trial.vr120_help">
        <source>Turn LAN control on at the VR-120HD and enter its network password here.</source>
        <translation>Turn LAN control on at the VR-120HD and enter its network password here.</translation>
    </message>
    <message id="switcher.trial.vr120_usb_help">
        <source>Over USB the VR-120HD takes remote control through its USB MIDI port; turn that setting on at the switcher.</source>
        <translation>Over USB the VR-120HD takes remote control through its USB MIDI port; turn that setting on at the switcher.</translation>
    </message>
    <message id="switcher.trial.fade_firmware">
        <source>LAN FTB requires firmware %1 or later and Output Fade set to Black.</source>
        <translation>LAN FTB requires firmware %1 or later and Output Fade set to Black.</translation>
    </message>
    <message id="switcher.trial.no_receive">
        <source>This model does not report its program source, so switching on the switcher cannot take Orvane ON AIR.</source>
        <translation>This model does not report its program source, so switching on the switcher cannot take Orvane ON AIR.</translation>
    </message>
    <message id="switcher.trial.no_fade">
        <source>Fading the switcher to black is not available for this model on this connection.</source>
        <translation>Fading the switcher to black is not available for this model on this connection.</translation>
    </message>
</context>
</TS>
