<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="menu.view.guides">
        <source>Preview Guides</source>
        <translation>プレビューガイド</translation>
    </message>
    <message id="menu.view.guides.edit">
        <source>Show on EDIT Preview</source>
        <translation>EDITプレビューに表示</translation>
    </message>
    <message id="menu.view.guides.on_air">
        <source>Show on ON AIR Preview (OUT 1-3 in MULTI)</source>
        <translation>ON AIRプレビューに表示（MULTIではOUT 1〜3）</translation>
    </message>
    <message id="menu.view.guides.adaptive">
        <source>Invert Lines Against the Picture</source>
        <translation>映像に合わせて線を反転</translation>
    </message>
    <message id="menu.view.guides.ratio_4_3">
        <source>4:3 Frame</source>
        <translation>4:3 フレーム</translation>
    </message>
    <message id="menu.view.guides.ratio_1_1">
        <source>1:1 Frame</source>
        <translation>1:1 フレーム</translation>
    </message>
    <message id="menu.view.guides.ratio_9_16">
        <source>9:16 Frame (Vertical)</source>
        <translation>9:16 フレーム（縦）</translation>
    </message>
    <message id="menu.view.guides.ratio_2_39">
        <source>2.39:1 Frame (Cinema)</source>
        <translation>2.39:1 フレーム（シネマ）</translation>
    </message>
    <message id="menu.view.guides.safe_areas">
        <source>Action / Title Safe (93% / 90%)</source>
        <translation>アクション／タイトルセーフ（93% / 90%）</translation>
    </message>
    <message id="menu.view.guides.thirds">
        <source>Rule of Thirds</source>
        <translation>三分割線</translation>
    </message>
    <message id="menu.view.guides.center">
        <source>Center Mark</source>
        <translation>センターマーク</translation>
    </message>
    <message id="menu.view.guides.counter_tc">
        <source>ON AIR Preview: Timecode</source>
        <translation>ON AIRプレビュー：タイムコード</translation>
    </message>
    <message id="menu.view.guides.counter_remain">
        <source>ON AIR Preview: Remaining Time</source>
        <translation>ON AIRプレビュー：残り時間</translation>
    </message>
    <message id="menu.view.guides.counter_total">
        <source>ON AIR Preview: Total Remaining</source>
        <translation>ON AIRプレビュー：合計残り時間</translation>
    </message>
    <message id="menu.view.guides.counter_timer">
        <source>ON AIR Preview: Same as REMAIN TIMER</source>
        <translation>ON AIRプレビュー：REMAIN TIMERと同じ</translation>
    </message>
</context>
</TS>
