<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="mal.title.tooltip">
        <source>Filler Content: emergency clips. Selecting a clip does not play it; TAKE replaces ON AIR with it.</source>
        <translation>Filler Content: emergency clips. Selecting a clip does not play it; TAKE replaces ON AIR with it.</translation>
    </message>
    <message id="mal.view.thumbnails">
        <source>Thumbnails</source>
        <translation>Thumbnails</translation>
    </message>
    <message id="mal.view.list">
        <source>List</source>
        <translation>List</translation>
    </message>
    <message id="mal.context.add">
        <source>Add files to Filler Content...</source>
        <translation>Add files to Filler Content...</translation>
    </message>
    <message id="mal.context.edit">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="mal.context.remove">
        <source>Remove from Filler Content</source>
        <translation>Remove from Filler Content</translation>
    </message>
    <message id="mal.context.add_row">
        <source>Add to Filler Content</source>
        <translation>Add to Filler Content</translation>
    </message>
    <message id="mal.empty">
        <source>Drop files or playlist clips here.
Double-click a clip to EDIT it.</source>
        <translation>Drop files or playlist clips here.
Double-click a clip to EDIT it.</translation>
    </message>
    <message id="mal.return.tooltip">
        <source>RETURN: put the interrupted playlist clip back ON AIR from where it was interrupted (OFF AIR if nothing was on air).</source>
        <translation>RETURN: put the interrupted playlist clip back ON AIR from where it was interrupted (OFF AIR if nothing was on air).</translation>
    </message>
    <message id="mal.take.tooltip">
        <source>TAKE: replace ON AIR with the selected Filler Content clip (uses the ON AIR crossfade setting). No keyboard shortcut.</source>
        <translation>TAKE: replace ON AIR with the selected Filler Content clip (uses the ON AIR crossfade setting). No keyboard shortcut.</translation>
    </message>
</context>
</TS>
