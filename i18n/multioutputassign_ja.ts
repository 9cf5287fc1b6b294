<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="multi_output.assign">
        <source>Assign File...</source>
        <translation>ファイルを割り当て...</translation>
    </message>
    <message id="multi_output.clear">
        <source>Clear Assignment</source>
        <translation>割り当てを解除</translation>
    </message>
    <message id="multi_output.context_menu">
        <source>Multi-Output</source>
        <translation>マルチ出力</translation>
    </message>
    <message id="multi_output.context_assign">
        <source>Output %1: Choose File…</source>
        <translation>出力%1: ファイルを選択…</translation>
    </message>
    <message id="multi_output.context_same">
        <source>Output %1: Same File as ON AIR</source>
        <translation>出力%1: ON AIRと同じファイル</translation>
    </message>
    <message id="multi_output.context_clear">
        <source>Output %1: Black (Clear)</source>
        <translation>出力%1: 黒（割り当て解除）</translation>
    </message>
    <message id="multi_output.bar_title">
        <source>Multi-output · clip %1</source>
        <translation>マルチ出力 · クリップ %1</translation>
    </message>
    <message id="multi_output.bar_no_row">
        <source>Select a clip to assign files to outputs 2 and 3.</source>
        <translation>クリップを選択すると、出力2と出力3にファイルを割り当てられます。</translation>
    </message>
    <message id="multi_output.bar_choose">
        <source>Choose file… (or drop a file here)</source>
        <translation>ファイルを選択…（またはここにファイルをドロップ）</translation>
    </message>
    <message id="multi_output.bar_same">
        <source>Same as ON AIR</source>
        <translation>ON AIRと同じ</translation>
    </message>
    <message id="multi_output.bar_black">
        <source>Black</source>
        <translation>黒</translation>
    </message>
</context>
</TS>
