<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="midi.title">
        <source>MIDI Control</source>
        <translation>MIDI コントロール</translation>
    </message>
    <message id="midi.description">
        <source>Select an input, select an action, then click MIDI Learn and operate your controller. Save to apply. MIDI actions are suspended while Settings or another modal dialog is open. Volume uses absolute or relative CC; Pickup waits for the hardware to reach the on-screen value. CC 0 is silence and CC 127 is +6 dB by default, following the on-screen fader scale.</source>
        <translation>入力と動作を選び、「MIDI ラーン」をクリックしてコントローラーを操作します。保存すると適用されます。設定画面や他のモーダルダイアログが開いている間は MIDI の動作を止めます。音量は絶対値または相対値の CC を使います。ピックアップはハードウェアが画面上の値に達するまで待ちます。既定では画面のフェーダー目盛りに合わせ、CC 0 が無音、CC 127 が +6 dB です。</translation>
    </message>
    <message id="midi.enable">
        <source>Enable MIDI control</source>
        <translation>MIDI コントロールを使う</translation>
    </message>
    <message id="midi.device">
        <source>MIDI input</source>
        <translation>MIDI 入力</translation>
    </message>
    <message id="midi.refresh">
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message id="midi.learn">
        <source>MIDI Learn</source>
        <translation>MIDI ラーン</translation>
    </message>
    <message id="midi.remove">
        <source>Clear assignment</source>
        <translation>割り当てを解除</translation>
    </message>
    <message id="midi.unassigned">
        <source>Unassigned</source>
        <translation>未割り当て</translation>
    </message>
    <message id="midi.type">
        <source>MIDI message type</source>
        <translation>MIDI メッセージの種類</translation>
    </message>
    <message id="midi.channel">
        <source>MIDI channel</source>
        <translation>MIDI チャンネル</translation>
    </message>
    <message id="midi.number">
        <source>Note / CC number</source>
        <translation>ノート / CC 番号</translation>
    </message>
    <message id="settings.shortcuts.action">
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message id="settings.category.shortcuts">
        <source>Shortcut Keys</source>
        <translation>ショートカットキー</translation>
    </message>
    <message id="midi.assignment">
        <source>MIDI assignment</source>
        <translation>MIDI 割り当て</translation>
    </message>
    <message id="midi.mode.absolute">
        <source>Absolute (0–127)</source>
        <translation>絶対値 (0–127)</translation>
    </message>
    <message id="midi.mode.twos-complement">
        <source>Relative: Twos Complement (1 / 127)</source>
        <translation>相対値: 2 の補数 (1 / 127)</translation>
    </message>
    <message id="midi.mode.binary-offset">
        <source>Relative: Binary Offset (65 / 63)</source>
        <translation>相対値: バイナリオフセット (65 / 63)</translation>
    </message>
    <message id="midi.mode.signed-bit">
        <source>Relative: Signed Bit (1 / 65)</source>
        <translation>相対値: 符号ビット (1 / 65)</translation>
    </message>
    <message id="midi.mode.signed-bit-2">
        <source>Relative: Signed Bit 2 (65 / 1)</source>
        <translation>相対値: 符号ビット 2 (65 / 1)</translation>
    </message>
    <message id="midi.cc_mode">
        <source>CC mode</source>
        <translation>CC モード</translation>
    </message>
    <message id="midi.pickup">
        <source>Pickup</source>
        <translation>ピックアップ</translation>
    </message>
    <message id="midi.pickup.help">
        <source>When enabled, volume waits until the physical control reaches the on-screen fader position. Leave off for immediate control.</source>
        <translation>オンにすると、実機の操作子が画面上のフェーダー位置に達するまで音量は変わりません。すぐに操作したいときはオフにします。</translation>
    </message>
    <message id="midi.reverse">
        <source>Reverse</source>
        <translation>反転</translation>
    </message>
    <message id="midi.range">
        <source>Volume range</source>
        <translation>音量範囲</translation>
    </message>
    <message id="midi.minimum">
        <source>Minimum volume</source>
        <translation>最小音量</translation>
    </message>
    <message id="midi.maximum">
        <source>Maximum volume</source>
        <translation>最大音量</translation>
    </message>
    <message id="midi.waiting">
        <source>Waiting for MIDI input.</source>
        <translation>MIDI 入力を待っています。</translation>
    </message>
    <message id="midi.received">
        <source>Received: %1 / Ch %2 / #%3 / Value %4</source>
        <translation>受信: %1 / Ch %2 / #%3 / 値 %4</translation>
    </message>
    <message id="midi.learning">
        <source>Operate the button, knob or fader to assign.</source>
        <translation>割り当てるボタン、ノブまたはフェーダーを操作してください。</translation>
    </message>
    <message id="midi.learning_note">
        <source>Press the button to detect a Note input. For a CC button, select CC before MIDI Learn.</source>
        <translation>ボタンを押すとノート入力を検出します。CC のボタンは「MIDI ラーン」の前に CC を選んでください。</translation>
    </message>
    <message id="midi.learned">
        <source>Input detected. Save to apply.</source>
        <translation>入力を検出しました。保存すると適用されます。</translation>
    </message>
    <message id="midi.reassigned">
        <source>MIDI input reassigned from %1 to %2. Save to apply.</source>
        <translation>MIDI 入力を %1 から %2 に割り当て直しました。保存すると適用されます。</translation>
    </message>
    <message id="midi.pending">
        <source>Assignment changed. Save to apply.</source>
        <translation>割り当てを変更しました。保存すると適用されます。</translation>
    </message>
    <message id="midi.duplicate">
        <source>The same MIDI input is assigned to multiple actions. Not saved: %1</source>
        <translation>同じ MIDI 入力が複数の動作に割り当てられています。保存していません: %1</translation>
    </message>
    <message id="midi.conflict">
        <source>Duplicate or invalid assignment. Not saved: %1</source>
        <translation>重複または無効な割り当てです。保存していません: %1</translation>
    </message>
    <message id="midi.select_device">
        <source>Select a MIDI input</source>
        <translation>MIDI 入力を選んでください</translation>
    </message>
    <message id="midi.saved">
        <source>MIDI settings saved. Control resumes when Settings closes.</source>
        <translation>MIDI 設定を保存しました。設定画面を閉じると操作を再開します。</translation>
    </message>
    <message id="midi.saved_device">
        <source>Saved input (unavailable): %1</source>
        <translation>保存済みの入力 (接続なし): %1</translation>
    </message>
    <message id="midi.disabled">
        <source>MIDI control is disabled.</source>
        <translation>MIDI コントロールはオフです。</translation>
    </message>
    <message id="midi.open_failed">
        <source>Could not open MIDI input: %1</source>
        <translation>MIDI 入力を開けませんでした: %1</translation>
    </message>
    <message id="midi.searching">
        <source>Searching for MIDI input devices...</source>
        <translation>MIDI 入力デバイスを探しています...</translation>
    </message>
    <message id="midi.connected">
        <source>MIDI input connected.</source>
        <translation>MIDI 入力に接続しました。</translation>
    </message>
    <message id="midi.disconnected">
        <source>MIDI input disconnected. Waiting for reconnection.</source>
        <translation>MIDI 入力が切断されました。再接続を待っています。</translation>
    </message>
    <message id="midi.overflow">
        <source>MIDI input overflow. The pending input was discarded.</source>
        <translation>MIDI 入力があふれました。保留中の入力を破棄しました。</translation>
    </message>
</context>
</TS>
