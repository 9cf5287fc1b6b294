<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.group.ndi">
        <source>NDI</source>
        <translation>NDI</translation>
    </message>
    <message id="network_video.description">
        <source>Select the ON AIR outputs to send over NDI. Each is sent as a separate source.</source>
        <translation>Select the ON AIR outputs to send over NDI. Each is sent as a separate source.</translation>
    </message>
    <message id="network_video.enable_output">
        <source>Enable NDI output</source>
        <translation>Enable NDI output</translation>
    </message>
    <message id="ndi_outputs.enable_note">
        <source>When off, nothing is sent or prepared for NDI (ON AIR, Preview Output, Output 2, Output 3). The destinations and assignments are kept. Audio routed to NDI in Audio Channels changes from the next start of Orvane.</source>
        <translation>When off, nothing is sent or prepared for NDI (ON AIR, Preview Output, Output 2, Output 3). The destinations and assignments are kept. Audio routed to NDI in Audio Channels changes from the next start of Orvane.</translation>
    </message>
    <message id="ndi_outputs.list_group">
        <source>NDI destinations</source>
        <translation>NDI destinations</translation>
    </message>
    <message id="ndi_outputs.list_note">
        <source>Each destination is one NDI source on the network, under this name. Double-click a name to rename it.</source>
        <translation>Each destination is one NDI source on the network, under this name. Double-click a name to rename it.</translation>
    </message>
    <message id="ndi_outputs.add">
        <source>Add…</source>
        <translation>Add…</translation>
    </message>
    <message id="ndi_outputs.rename">
        <source>Rename…</source>
        <translation>Rename…</translation>
    </message>
    <message id="ndi_outputs.remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="ndi_outputs.remove_in_use">
        <source>This destination is used by %1. To remove it, set %1 to None first.</source>
        <translation>This destination is used by %1. To remove it, set %1 to None first.</translation>
    </message>
    <message id="ndi_outputs.name_prompt">
        <source>NDI source name:</source>
        <translation>NDI source name:</translation>
    </message>
    <message id="ndi_outputs.name_invalid">
        <source>Enter a name (up to 200 characters) that no other destination uses.</source>
        <translation>Enter a name (up to 200 characters) that no other destination uses.</translation>
    </message>
    <message id="ndi_outputs.assign_group">
        <source>Outputs</source>
        <translation>Outputs</translation>
    </message>
    <message id="ndi_outputs.assign_note">
        <source>Choose the destination each output sends to. A destination serves one output: choosing it for another output takes it from the first. The same choice is in Settings &gt; Multi-Output and Settings &gt; Preview Output. OUT 2 / OUT 3 send NDI together with their display.</source>
        <translation>Choose the destination each output sends to. A destination serves one output: choosing it for another output takes it from the first. The same choice is in Settings &gt; Multi-Output and Settings &gt; Preview Output. OUT 2 / OUT 3 send NDI together with their display.</translation>
    </message>
    <message id="ndi_outputs.on_air_group">
        <source>ON AIR (OUT 1) details</source>
        <translation>ON AIR (OUT 1) details</translation>
    </message>
    <message id="network_video.outputs">
        <source>Output video</source>
        <translation>Output video</translation>
    </message>
    <message id="output.on_air_composite">
        <source>ON AIR — Composite (with background)</source>
        <translation>ON AIR — Composite (with background)</translation>
    </message>
    <message id="output.on_air_fill">
        <source>ON AIR — Fill</source>
        <translation>ON AIR — Fill</translation>
    </message>
    <message id="output.on_air_key">
        <source>ON AIR — Key</source>
        <translation>ON AIR — Key</translation>
    </message>
    <message id="output.on_air_alpha">
        <source>ON AIR — Alpha</source>
        <translation>ON AIR — Alpha</translation>
    </message>
    <message id="network_video.details">
        <source>Advanced settings</source>
        <translation>Advanced settings</translation>
    </message>
    <message id="network_video.fill_format">
        <source>Fill format</source>
        <translation>Fill format</translation>
    </message>
    <message id="network_video.alpha_help">
        <source>FTB fades Fill/Key and Alpha outputs to transparency. Only Composite includes the player background. Audio is included in every output except Key; select one audio source at the receiver.</source>
        <translation>FTB fades Fill/Key and Alpha outputs to transparency. Only Composite includes the player background. Audio is included in every output except Key; select one audio source at the receiver.</translation>
    </message>
    <message id="network_video.output_running">
        <source>NDI output is running.</source>
        <translation>NDI output is running.</translation>
    </message>
    <message id="network_video.output_starting">
        <source>Starting NDI output...</source>
        <translation>Starting NDI output...</translation>
    </message>
    <message id="network_video.output_error">
        <source>Error:</source>
        <translation>Error:</translation>
    </message>
    <message id="network_video.no_outputs">
        <source>No output video is selected.</source>
        <translation>No output video is selected.</translation>
    </message>
    <message id="ndi_outputs.on_air_off">
        <source>ON AIR has no NDI destination.</source>
        <translation>ON AIR has no NDI destination.</translation>
    </message>
    <message id="ndi_outputs.unassigned">
        <source>Not sending</source>
        <translation>Not sending</translation>
    </message>
    <message id="ndi_outputs.aux_state">
        <source>Sends while multi-output and this output are on.</source>
        <translation>Sends while multi-output and this output are on.</translation>
    </message>
    <message id="ndi_outputs.save_failed">
        <source>Could not save the NDI settings.</source>
        <translation>Could not save the NDI settings.</translation>
    </message>
</context>
</TS>
