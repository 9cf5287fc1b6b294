<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.switcher.roland_v8hd.enable">
        <source>Enable Roland switcher control</source>
        <translation>Roland スイッチャー制御を有効にする</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.enable.description">
        <source>When on, Orvane connects to the selected switcher and follows the options below.</source>
        <translation>オンにすると、Orvane は選択したスイッチャーに接続し、下のオプションに従って連動します。</translation>
    </message>
    <message id="settings.switcher.roland.model">
        <source>Model</source>
        <translation>機種</translation>
    </message>
    <message id="settings.switcher.roland.transport">
        <source>Connection</source>
        <translation>接続方法</translation>
    </message>
    <message id="settings.switcher.roland.host">
        <source>Switcher IPv4 address</source>
        <translation>スイッチャーの IPv4 アドレス</translation>
    </message>
    <message id="settings.switcher.roland.port">
        <source>TCP port</source>
        <translation>TCP ポート</translation>
    </message>
    <message id="switcher.trial.password">
        <source>Network password (%1 characters)</source>
        <translation>ネットワークパスワード（%1 文字）</translation>
    </message>
    <message id="switcher.trial.serial_port">
        <source>COM port</source>
        <translation>COM ポート</translation>
    </message>
    <message id="switcher.trial.baud_rate">
        <source>Baud rate (8N1)</source>
        <translation>ボーレート（8N1）</translation>
    </message>
    <message id="switcher.trial.device_id">
        <source>MIDI SysEx device ID (hexadecimal)</source>
        <translation>MIDI SysEx デバイス ID（16 進数）</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.source">
        <source>Roland source number</source>
        <translation>Roland のソース番号</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.source.accessible">
        <source>Roland source number of Orvane's program output</source>
        <translation>Orvane の番組出力が入っている Roland のソース番号</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_program_when_on_air">
        <source>When Orvane goes ON AIR, put source %1 on Program Out</source>
        <translation>Orvane が ON AIR になったら、ソース %1 を Program Out に切り替える</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_program_when_on_air.description">
        <source>Every TAKE in Orvane also switches the switcher's program output to this source.</source>
        <translation>Orvane で TAKE するたびに、スイッチャーの番組出力もこのソースに切り替えます。</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_on_air_when_program_selected">
        <source>When source %1 is switched on the Roland, take Orvane ON AIR</source>
        <translation>Roland でソース %1 に切り替えたら、Orvane を ON AIR にする</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.take_on_air_when_program_selected.description">
        <source>When the switcher puts this source on its program output, Orvane takes the selected clip ON AIR.</source>
        <translation>スイッチャーがこのソースを番組出力に切り替えると、Orvane は選択中のクリップを ON AIR にします。</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.ftb_follows">
        <source>When the FTB key is pressed, also fade the switcher to black</source>
        <translation>FTB キーを押したら、スイッチャーもブラックにフェードする</translation>
    </message>
    <message id="settings.switcher.roland_v8hd.ftb_follows.description">
        <source>Orvane's FTB also fades the switcher's output to black and back.</source>
        <translation>Orvane の FTB に合わせて、スイッチャーの出力もブラックへフェードし、元に戻します。</translation>
    </message>
    <message id="settings.switcher.status_accessible">
        <source>Switcher Control settings status</source>
        <translation>スイッチャー制御設定の状態</translation>
    </message>
    <message id="settings.switcher.saved_automatically">
        <source>Switcher Control settings are saved automatically.</source>
        <translation>スイッチャー制御の設定は自動的に保存されます。</translation>
    </message>
    <message id="settings.switcher.save_failed">
        <source>Switcher Control settings could not be saved.</source>
        <translation>スイッチャー制御の設定を保存できませんでした。</translation>
    </message>
    <message id="switcher.trial.suffix">
        <source> — trial</source>
        <translation> — 試験対応</translation>
    </message>
    <message id="switcher.trial.unverified">
        <source>This model has not been tried on a real switcher yet. Run the Operation Check and keep its report.</source>
        <translation>この機種は実機での確認がまだです。動作チェックを行い、そのレポートを保存してください。</translation>
    </message>
    <message id="settings.switcher.roland.midi_help">
        <source>Connect the switcher by USB and turn its USB MIDI remote control on. Orvane finds the switcher's MIDI port by its name.</source>
        <translation>スイッチャーを USB で接続し、USB MIDI によるリモート制御をオンにしてください。Orvane はスイッチャーの MIDI ポートを名前で探します。</translation>
    </message>
    <message id="switcher.trial.v8_pgm_mode">
        <source>Set the V-8HD so that its program row selects Program Out; Orvane then follows every source change.</source>
        <translation>V-8HD は上段のボタンで Program Out を選ぶ設定にしてください。Orvane はその切り替えに追従します。</translation>
    </message>
    <message id="switcher.trial.pgm_mode">
        <source>Set the switcher to program/preset (PGM/PST) mode so that Orvane can select and read the program source.</source>
        <translation>スイッチャーを PGM/PST モードにしてください。Orvane が番組ソースを選択・取得できるようになります。</translation>
    </message>
    <message id="switcher.trial.serial_help">
        <source>Connect the RS-232 port directly or through a USB–RS-232 adapter and set the same baud rate on the switcher (8 data bits, no parity, 1 stop bit).</source>
        <translation>RS-232 端子を直接、または USB–RS-232 変換器経由で接続し、スイッチャー側も同じボーレート（データ 8 ビット、パリティなし、ストップ 1 ビット）にしてください。</translation>
    </message>
    <message id="settings.switcher.roland.lan_help">
        <source>Put the VR-50HD MK II on the same network and turn its LAN control on. Its usual TCP port is 8023.</source>
        <translation>VR-50HD MK II を同じネットワークに接続し、LAN 制御をオンにしてください。通常の TCP ポートは 8023 です。</translation>
    </message>
    <message id="switcher.trial.v600_help">
        <source>Turn LAN control on at the V-600UHD and set its network password. Orvane switches the program source through the cross point (XPT).</source>
        <translation>V-600UHD で LAN 制御をオンにし、ネットワークパスワードを設定してください。Orvane はクロスポイント（XPT）で番組ソースを切り替えます。</translation>
    </message>
    <message id="switcher.trial.vr120_help">
        <source>Turn LAN control on at the VR-120HD and enter its network password here.</source>
        <translation>VR-120HD で LAN 制御をオンにし、そのネットワークパスワードをここに入力してください。</translation>
    </message>
    <message id="switcher.trial.vr120_usb_help">
        <source>Over USB the VR-120HD takes remote control through its USB MIDI port; turn that setting on at the switcher.</source>
        <translation>USB 接続では、VR-120HD は USB MIDI ポートでリモート制御を受けます。スイッチャー側でその設定をオンにしてください。</translation>
    </message>
    <message id="switcher.trial.fade_firmware">
        <source>LAN FTB requires firmware %1 or later and Output Fade set to Black.</source>
        <translation>LAN での FTB にはファームウェア %1 以降と、Output Fade を Black に設定することが必要です。</translation>
    </message>
    <message id="switcher.trial.no_receive">
        <source>This model does not report its program source, so switching on the switcher cannot take Orvane ON AIR.</source>
        <translation>この機種は番組ソースを通知しないため、スイッチャーでの切り替えで Orvane を ON AIR にすることはできません。</translation>
    </message>
    <message id="switcher.trial.no_fade">
        <source>Fading the switcher to black is not available for this model on this connection.</source>
        <translation>この機種・この接続方法では、スイッチャーのブラックフェードは使えません。</translation>
    </message>
</context>
</TS>
