<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="common.add">
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message id="common.cancel">
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="common.close">
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message id="common.goto">
        <source>GOTO</source>
        <translation>GOTO</translation>
    </message>
    <message id="common.next">
        <source>Next</source>
        <translation>次へ</translation>
    </message>
    <message id="common.pause">
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message id="common.play">
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message id="common.repeat">
        <source>Repeat</source>
        <translation>リピート</translation>
    </message>
    <message id="common.stop">
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message id="edit.duration.decrease.accessible">
        <source>%1: decrease by 0.1 seconds</source>
        <translation>%1: 0.1 秒短くする</translation>
    </message>
    <message id="edit.duration.increase.accessible">
        <source>%1: increase by 0.1 seconds</source>
        <translation>%1: 0.1 秒長くする</translation>
    </message>
    <message id="common.on">
        <source>ON</source>
        <translation>オン</translation>
    </message>
    <message id="common.off">
        <source>OFF</source>
        <translation>オフ</translation>
    </message>
</context>
</TS>
