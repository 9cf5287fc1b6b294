<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="audio.delay.nominal">
        <source>Nominal audio delay</source>
        <translation>ノミナル音声遅延</translation>
    </message>
    <message id="audio.delay.tooltip">
        <source>0 = OFF; 1-6 frames at 30 fps (33.33-200 ms). Changing the value clears buffered audio. Stop/seek discards the delayed tail.</source>
        <translation>0 = オフ、1〜6 フレーム（30 fps で 33.33〜200 ms）。値を変えると蓄積中の音声は破棄されます。停止やシークで遅延中の末尾は破棄されます。</translation>
    </message>
    <message id="operator_timer.increase">
        <source>%1: increase</source>
        <translation>%1: 増やす</translation>
    </message>
    <message id="operator_timer.decrease">
        <source>%1: decrease</source>
        <translation>%1: 減らす</translation>
    </message>
</context>
</TS>
