<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="streamdeck.action.none">
        <source>Nothing</source>
        <translation>なし</translation>
    </message>
    <message id="streamdeck.action.page_next">
        <source>Next page</source>
        <translation>次のページ</translation>
    </message>
    <message id="streamdeck.action.page_previous">
        <source>Previous page</source>
        <translation>前のページ</translation>
    </message>
</context>
</TS>
