<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="ndi_outputs.none">
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message id="ndi_outputs.used_by">
        <source>%1 (used by %2)</source>
        <translation>%1（%2 で使用中）</translation>
    </message>
    <message id="ndi_outputs.source.on_air">
        <source>ON AIR (OUT 1)</source>
        <translation>ON AIR（OUT 1）</translation>
    </message>
    <message id="ndi_outputs.source.preview">
        <source>Preview Output</source>
        <translation>プレビュー出力</translation>
    </message>
    <message id="multi_output.output_title">
        <source>Output %1</source>
        <translation>出力 %1</translation>
    </message>
</context>
</TS>
