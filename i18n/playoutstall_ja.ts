<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="program.error.output_stalled">
        <source>ON AIR output stopped. Take the next clip; if it does not recover, restart Orvane.</source>
        <translation>ON AIR出力が停止しました。次のクリップをTAKEしてください。回復しない場合は Orvane を再起動してください。</translation>
    </message>
</context>
</TS>
