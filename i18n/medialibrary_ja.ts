<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="mal.title.tooltip">
        <source>Filler Content: emergency clips. Selecting a clip does not play it; TAKE replaces ON AIR with it.</source>
        <translation>Filler Content: 緊急用クリップ。クリップを選択しても再生されません。TAKE で ON AIR を置き換えます。</translation>
    </message>
    <message id="mal.view.thumbnails">
        <source>Thumbnails</source>
        <translation>サムネイル</translation>
    </message>
    <message id="mal.view.list">
        <source>List</source>
        <translation>リスト</translation>
    </message>
    <message id="mal.context.add">
        <source>Add files to Filler Content...</source>
        <translation>Filler Content にファイルを追加...</translation>
    </message>
    <message id="mal.context.edit">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="mal.context.remove">
        <source>Remove from Filler Content</source>
        <translation>Filler Content から削除</translation>
    </message>
    <message id="mal.context.add_row">
        <source>Add to Filler Content</source>
        <translation>Filler Content に追加</translation>
    </message>
    <message id="mal.empty">
        <source>Drop files or playlist clips here.
Double-click a clip to EDIT it.</source>
        <translation>ファイルまたはプレイリストのクリップをここにドロップしてください。
クリップをダブルクリックすると EDIT で開きます。</translation>
    </message>
    <message id="mal.return.tooltip">
        <source>RETURN: put the interrupted playlist clip back ON AIR from where it was interrupted (OFF AIR if nothing was on air).</source>
        <translation>RETURN: 中断されたプレイリストのクリップを中断位置から ON AIR に戻します（何も放送していなかった場合は OFF AIR）。</translation>
    </message>
    <message id="mal.take.tooltip">
        <source>TAKE: replace ON AIR with the selected Filler Content clip (uses the ON AIR crossfade setting). No keyboard shortcut.</source>
        <translation>TAKE: 選択した Filler Content のクリップで ON AIR を置き換えます（ON AIR のクロスフェード設定を使用）。キーボードショートカットはありません。</translation>
    </message>
</context>
</TS>
