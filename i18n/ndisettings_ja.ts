<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.group.ndi">
        <source>NDI</source>
        <translation>NDI</translation>
    </message>
    <message id="network_video.description">
        <source>Select the ON AIR outputs to send over NDI. Each is sent as a separate source.</source>
        <translation>NDI で送信する ON AIR 出力を選択します。それぞれ別のソースとして送信されます。</translation>
    </message>
    <message id="network_video.enable_output">
        <source>Enable NDI output</source>
        <translation>NDI 出力を有効にする</translation>
    </message>
    <message id="ndi_outputs.enable_note">
        <source>When off, nothing is sent or prepared for NDI (ON AIR, Preview Output, Output 2, Output 3). The destinations and assignments are kept. Audio routed to NDI in Audio Channels changes from the next start of Orvane.</source>
        <translation>オフの間は NDI の送信も準備も行いません（ON AIR、プレビュー出力、出力 2、出力 3）。送信先と割り当ては保持されます。オーディオチャンネルで NDI に送る音声の変更は、次回 Orvane を起動したときから反映されます。</translation>
    </message>
    <message id="ndi_outputs.list_group">
        <source>NDI destinations</source>
        <translation>NDI 送信先</translation>
    </message>
    <message id="ndi_outputs.list_note">
        <source>Each destination is one NDI source on the network, under this name. Double-click a name to rename it.</source>
        <translation>送信先はそれぞれ、この名前でネットワーク上の 1 つの NDI ソースになります。名前をダブルクリックすると名前を変更できます。</translation>
    </message>
    <message id="ndi_outputs.add">
        <source>Add…</source>
        <translation>追加…</translation>
    </message>
    <message id="ndi_outputs.rename">
        <source>Rename…</source>
        <translation>名前を変更…</translation>
    </message>
    <message id="ndi_outputs.remove">
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message id="ndi_outputs.remove_in_use">
        <source>This destination is used by %1. To remove it, set %1 to None first.</source>
        <translation>この送信先は %1 で使用中です。削除するには、先に %1 を「なし」にしてください。</translation>
    </message>
    <message id="ndi_outputs.name_prompt">
        <source>NDI source name:</source>
        <translation>NDI ソース名:</translation>
    </message>
    <message id="ndi_outputs.name_invalid">
        <source>Enter a name (up to 200 characters) that no other destination uses.</source>
        <translation>他の送信先が使っていない名前（200 文字以内）を入力してください。</translation>
    </message>
    <message id="ndi_outputs.assign_group">
        <source>Outputs</source>
        <translation>出力</translation>
    </message>
    <message id="ndi_outputs.assign_note">
        <source>Choose the destination each output sends to. A destination serves one output: choosing it for another output takes it from the first. The same choice is in Settings &gt; Multi-Output and Settings &gt; Preview Output. OUT 2 / OUT 3 send NDI together with their display.</source>
        <translation>各出力の送信先を選択します。1 つの送信先は 1 つの出力だけが使えます。別の出力で選ぶと、元の出力からは外れます。同じ選択は 設定 &gt; マルチ出力 と 設定 &gt; プレビュー出力 にもあります。OUT 2 / OUT 3 は表示と一緒に NDI を送信します。</translation>
    </message>
    <message id="ndi_outputs.on_air_group">
        <source>ON AIR (OUT 1) details</source>
        <translation>ON AIR（OUT 1）の詳細</translation>
    </message>
    <message id="network_video.outputs">
        <source>Output video</source>
        <translation>出力映像</translation>
    </message>
    <message id="output.on_air_composite">
        <source>ON AIR — Composite (with background)</source>
        <translation>ON AIR — コンポジット（背景あり）</translation>
    </message>
    <message id="output.on_air_fill">
        <source>ON AIR — Fill</source>
        <translation>ON AIR — フィル</translation>
    </message>
    <message id="output.on_air_key">
        <source>ON AIR — Key</source>
        <translation>ON AIR — キー</translation>
    </message>
    <message id="output.on_air_alpha">
        <source>ON AIR — Alpha</source>
        <translation>ON AIR — アルファ</translation>
    </message>
    <message id="network_video.details">
        <source>Advanced settings</source>
        <translation>詳細設定</translation>
    </message>
    <message id="network_video.fill_format">
        <source>Fill format</source>
        <translation>フィル形式</translation>
    </message>
    <message id="network_video.alpha_help">
        <source>FTB fades Fill/Key and Alpha outputs to transparency. Only Composite includes the player background. Audio is included in every output except Key; select one audio source at the receiver.</source>
        <translation>FTB では フィル/キー と アルファ の出力は透明へフェードします。プレーヤーの背景を含むのはコンポジットだけです。音声はキー以外のすべての出力に含まれます。受信側で音声ソースを 1 つ選んでください。</translation>
    </message>
    <message id="network_video.output_running">
        <source>NDI output is running.</source>
        <translation>NDI 出力中です。</translation>
    </message>
    <message id="network_video.output_starting">
        <source>Starting NDI output...</source>
        <translation>NDI 出力を開始しています...</translation>
    </message>
    <message id="network_video.output_error">
        <source>Error:</source>
        <translation>エラー:</translation>
    </message>
    <message id="network_video.no_outputs">
        <source>No output video is selected.</source>
        <translation>出力映像が選択されていません。</translation>
    </message>
    <message id="ndi_outputs.on_air_off">
        <source>ON AIR has no NDI destination.</source>
        <translation>ON AIR に NDI 送信先がありません。</translation>
    </message>
    <message id="ndi_outputs.unassigned">
        <source>Not sending</source>
        <translation>送信なし</translation>
    </message>
    <message id="ndi_outputs.aux_state">
        <source>Sends while multi-output and this output are on.</source>
        <translation>マルチ出力とこの出力がオンの間、送信します。</translation>
    </message>
    <message id="ndi_outputs.save_failed">
        <source>Could not save the NDI settings.</source>
        <translation>NDI の設定を保存できませんでした。</translation>
    </message>
</context>
</TS>
