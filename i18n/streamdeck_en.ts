<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="streamdeck.action.none">
        <source>Nothing</source>
        <translation>Nothing</translation>
    </message>
    <message id="streamdeck.action.page_next">
        <source>Next page</source>
        <translation>Next page</translation>
    </message>
    <message id="streamdeck.action.page_previous">
        <source>Previous page</source>
        <translation>Previous page</translation>
    </message>
</context>
</TS>
