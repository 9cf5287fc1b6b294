<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="about.license">
        <source>License</source>
        <translation>License</translation>
    </message>
    <message id="about.notices">
        <source>Notices</source>
        <translation>Notices</translation>
    </message>
    <message id="about.open_failed">
        <source>Could not open: %1</source>
        <translation>Could not open: %1</translation>
    </message>
    <message id="about.version">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="about.website">
        <source>Website</source>
        <translation>Website</translation>
    </message>
    <message id="addons.runtime.addon_error">
        <source>The add-on for %1 could not be loaded. Check the add-on version and installation.</source>
        <translation>The add-on for %1 could not be loaded. Check the add-on version and installation.</translation>
    </message>
    <message id="addons.runtime.addon_missing">
        <source>The add-on for %1 is not installed.</source>
        <translation>The add-on for %1 is not installed.</translation>
    </message>
    <message id="addons.runtime.browser_failed">
        <source>Could not open the browser. Open this URL manually:</source>
        <translation>Could not open the browser. Open this URL manually:</translation>
    </message>
    <message id="addons.runtime.check_unavailable">
        <source>Runtime diagnostics for %1 are unavailable. Check that Orvane and the add-on are up to date and correctly installed.</source>
        <translation>Runtime diagnostics for %1 are unavailable. Check that Orvane and the add-on are up to date and correctly installed.</translation>
    </message>
    <message id="addons.runtime.checking">
        <source>Checking %1...</source>
        <translation>Checking %1...</translation>
    </message>
    <message id="addons.runtime.download">
        <source>Open official download</source>
        <translation>Open official download</translation>
    </message>
    <message id="addons.runtime.error">
        <source>Could not check %1. See the details or try again.</source>
        <translation>Could not check %1. See the details or try again.</translation>
    </message>
    <message id="addons.runtime.incompatible">
        <source>%1 could not be loaded. Check the supported version and its dependencies, then restart Orvane.</source>
        <translation>%1 could not be loaded. Check the supported version and its dependencies, then restart Orvane.</translation>
    </message>
    <message id="addons.runtime.initialization_failed">
        <source>Unavailable: %1 could not be initialized. Complete the vendor software setup and check again.</source>
        <translation>Unavailable: %1 could not be initialized. Complete the vendor software setup and check again.</translation>
    </message>
    <message id="addons.runtime.initialized">
        <source>Initialization check passed for %1. Actual input and output status is shown separately.</source>
        <translation>Initialization check passed for %1. Actual input and output status is shown separately.</translation>
    </message>
    <message id="addons.runtime.missing">
        <source>The add-on is installed, but %1 was not found. Install it from the official download and restart Orvane.</source>
        <translation>The add-on is installed, but %1 was not found. Install it from the official download and restart Orvane.</translation>
    </message>
    <message id="addons.runtime.ndi_setup">
        <source>If NDI does not work, open NDI Tools and complete any first-run setup or registration it requests, then restart Orvane and check again. Initialization alone does not verify network discovery or media transfer.</source>
        <translation>If NDI does not work, open NDI Tools and complete any first-run setup or registration it requests, then restart Orvane and check again. Initialization alone does not verify network discovery or media transfer.</translation>
    </message>
    <message id="addons.runtime.operation_error">
        <source>Current operation: Error — %1</source>
        <translation>Current operation: Error — %1</translation>
    </message>
    <message id="addons.runtime.operation_off">
        <source>Current operation: Off</source>
        <translation>Current operation: Off</translation>
    </message>
    <message id="addons.runtime.operation_partial">
        <source>Current operation: %1 of %2 outputs running; waiting for the rest</source>
        <translation>Current operation: %1 of %2 outputs running; waiting for the rest</translation>
    </message>
    <message id="addons.runtime.operation_running">
        <source>Current operation: Sending output</source>
        <translation>Current operation: Sending output</translation>
    </message>
    <message id="addons.runtime.operation_starting">
        <source>Current operation: Starting / waiting for output</source>
        <translation>Current operation: Starting / waiting for output</translation>
    </message>
    <message id="addons.runtime.retry">
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
    <message id="addons.runtime.startup_description">
        <source>The following add-ons are missing required software or could not be checked. Follow the instructions below. You can close this notice and continue using Orvane. To check again later, open Settings → Add-ons.</source>
        <translation>The following add-ons are missing required software or could not be checked. Follow the instructions below. You can close this notice and continue using Orvane. To check again later, open Settings → Add-ons.</translation>
    </message>
    <message id="addons.runtime.startup_title">
        <source>Some add-ons need attention</source>
        <translation>Some add-ons need attention</translation>
    </message>
    <message id="addons.runtime.timeout">
        <source>Checking %1 timed out. You can continue using Orvane and try again.</source>
        <translation>Checking %1 timed out. You can continue using Orvane and try again.</translation>
    </message>
    <message id="application.description">
        <source>Media playout application</source>
        <translation>Media playout application</translation>
    </message>
    <message id="application.option.program_output_4k">
        <source>Switch ON AIR GPU output to 3840x2160.</source>
        <translation>Switch ON AIR GPU output to 3840x2160.</translation>
    </message>
    <message id="edit.pfl.same_device_confirm">
        <source>PFL audio will be sent to the on-air output. Are you sure you want to play it?</source>
        <translation>PFL audio will be sent to the on-air output. Are you sure you want to play it?</translation>
    </message>
    <message id="info.accessible.summary">
        <source>User information: %1, %2, %3</source>
        <translation>User information: %1, %2, %3</translation>
    </message>
    <message id="info.action.audio_settings">
        <source>Open audio device settings</source>
        <translation>Open audio device settings</translation>
    </message>
    <message id="info.severity.error">
        <source>ERROR</source>
        <translation>ERROR</translation>
    </message>
    <message id="info.severity.success">
        <source>SUCCESS</source>
        <translation>SUCCESS</translation>
    </message>
    <message id="info.severity.warning">
        <source>WARNING</source>
        <translation>WARNING</translation>
    </message>
    <message id="info.source.edit">
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message id="info.source.playlist">
        <source>PLAYLIST</source>
        <translation>PLAYLIST</translation>
    </message>
    <message id="info.source.program">
        <source>ON AIR</source>
        <translation>ON AIR</translation>
    </message>
    <message id="info.source.system">
        <source>SYSTEM</source>
        <translation>SYSTEM</translation>
    </message>
    <message id="logs.all">
        <source>All</source>
        <translation>All</translation>
    </message>
    <message id="logs.debug">
        <source>Debug Mode</source>
        <translation>Debug Mode</translation>
    </message>
    <message id="logs.failed">
        <source>Log save/open failed: %1</source>
        <translation>Log save/open failed: %1</translation>
    </message>
    <message id="logs.folder">
        <source>Open Log Folder</source>
        <translation>Open Log Folder</translation>
    </message>
    <message id="logs.follow">
        <source>Live update</source>
        <translation>Live update</translation>
    </message>
    <message id="logs.retention">
        <source>Latest 2,000 records shown. Automatic logs: %1 (10 MB × 10 files).</source>
        <translation>Latest 2,000 records shown. Automatic logs: %1 (10 MB × 10 files).</translation>
    </message>
    <message id="logs.save">
        <source>Save Displayed Log</source>
        <translation>Save Displayed Log</translation>
    </message>
    <message id="logs.saved">
        <source>Saved: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message id="logs.search">
        <source>Search logs</source>
        <translation>Search logs</translation>
    </message>
    <message id="logs.show">
        <source>Show Log</source>
        <translation>Show Log</translation>
    </message>
    <message id="logs.warnings">
        <source>Warnings / Errors</source>
        <translation>Warnings / Errors</translation>
    </message>
    <message id="menu.help.about">
        <source>About Orvane</source>
        <translation>About Orvane</translation>
    </message>
    <message id="midi.DecreaseItemVolume">
        <source>Decrease ON AIR clip volume by 1 dB</source>
        <translation>Decrease ON AIR clip volume by 1 dB</translation>
    </message>
    <message id="midi.DecreaseMasterVolume">
        <source>Decrease master volume by 1 dB</source>
        <translation>Decrease master volume by 1 dB</translation>
    </message>
    <message id="midi.IncreaseItemVolume">
        <source>Increase ON AIR clip volume by 1 dB</source>
        <translation>Increase ON AIR clip volume by 1 dB</translation>
    </message>
    <message id="midi.IncreaseMasterVolume">
        <source>Increase master volume by 1 dB</source>
        <translation>Increase master volume by 1 dB</translation>
    </message>
    <message id="midi.OpenSettings">
        <source>Open Settings</source>
        <translation>Open Settings</translation>
    </message>
    <message id="midi.RemoveSelectedItem">
        <source>Delete the selected clip</source>
        <translation>Delete the selected clip</translation>
    </message>
    <message id="midi.SelectNextItem">
        <source>Select the clip below</source>
        <translation>Select the clip below</translation>
    </message>
    <message id="midi.SelectPreviousItem">
        <source>Select the clip above</source>
        <translation>Select the clip above</translation>
    </message>
    <message id="midi.SetEditVolume">
        <source>Nominal volume (EDIT)</source>
        <translation>Nominal volume (EDIT)</translation>
    </message>
    <message id="midi.SetItemVolume">
        <source>ON AIR clip volume</source>
        <translation>ON AIR clip volume</translation>
    </message>
    <message id="midi.SetMasterVolume">
        <source>MASTER volume</source>
        <translation>MASTER volume</translation>
    </message>
    <message id="midi.ToggleItemMute">
        <source>Mute the ON AIR clip (toggle)</source>
        <translation>Mute the ON AIR clip (toggle)</translation>
    </message>
    <message id="playlist.edit.shortcut_tooltip">
        <source>Load the selected clip into EDIT (%1)</source>
        <translation>Load the selected clip into EDIT (%1)</translation>
    </message>
    <message id="playlist.on_air.shortcut_tooltip">
        <source>Take the selected clip ON AIR (%1)</source>
        <translation>Take the selected clip ON AIR (%1)</translation>
    </message>
    <message id="program.pause.shortcut_tooltip">
        <source>Pause ON AIR (%1: Play/Pause)</source>
        <translation>Pause ON AIR (%1: Play/Pause)</translation>
    </message>
    <message id="program.play.shortcut_tooltip">
        <source>Play ON AIR (%1: Play/Pause)</source>
        <translation>Play ON AIR (%1: Play/Pause)</translation>
    </message>
    <message id="project.audio_only">
        <source>Audio Only</source>
        <translation>Audio Only</translation>
    </message>
    <message id="project.audio_only_description">
        <source>Plays out audio only: nothing is sent to external video outputs (ON AIR fullscreen, outputs 2/3, NDI) and switchers are not controlled. Video files can still be added; their audio is played. This cannot be changed after the project is created.</source>
        <translation>Plays out audio only: nothing is sent to external video outputs (ON AIR fullscreen, outputs 2/3, NDI) and switchers are not controlled. Video files can still be added; their audio is played. This cannot be changed after the project is created.</translation>
    </message>
    <message id="project.change_folder">
        <source>Change Folder…</source>
        <translation>Change Folder…</translation>
    </message>
    <message id="project.choose_folder">
        <source>Choose the Project Folder</source>
        <translation>Choose the Project Folder</translation>
    </message>
    <message id="project.exists">
        <source>A project named "%1" already exists.</source>
        <translation>A project named "%1" already exists.</translation>
    </message>
    <message id="project.folder_failed">
        <source>Could not use the folder: %1</source>
        <translation>Could not use the folder: %1</translation>
    </message>
    <message id="project.folder_label">
        <source>Project folder: %1</source>
        <translation>Project folder: %1</translation>
    </message>
    <message id="project.launcher_heading">
        <source>Open a project</source>
        <translation>Open a project</translation>
    </message>
    <message id="project.launcher_heading_startup">
        <source>Choose a project to start with</source>
        <translation>Choose a project to start with</translation>
    </message>
    <message id="project.launcher_title">
        <source>Projects</source>
        <translation>Projects</translation>
    </message>
    <message id="project.name_invalid">
        <source>The name is empty or contains characters that cannot be used in a file name ( &lt; &gt; : " / \ | ? * ).</source>
        <translation>The name is empty or contains characters that cannot be used in a file name ( &lt; &gt; : " / \ | ? * ).</translation>
    </message>
    <message id="project.name_prompt">
        <source>Project name</source>
        <translation>Project name</translation>
    </message>
    <message id="project.new">
        <source>New Project…</source>
        <translation>New Project…</translation>
    </message>
    <message id="project.none">
        <source>No projects in this folder yet.</source>
        <translation>No projects in this folder yet.</translation>
    </message>
    <message id="project.open">
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message id="project.start_empty">
        <source>Start Without a Project</source>
        <translation>Start Without a Project</translation>
    </message>
    <message id="range_markers.both">
        <source>In marker: %1 ms; Out marker: %2 ms; timeline before In and after Out is inactive</source>
        <translation>In marker: %1 ms; Out marker: %2 ms; timeline before In and after Out is inactive</translation>
    </message>
    <message id="range_markers.in_only">
        <source>In marker: %1 ms; Out marker: not set; timeline before In is inactive</source>
        <translation>In marker: %1 ms; Out marker: not set; timeline before In is inactive</translation>
    </message>
    <message id="range_markers.none">
        <source>In and Out markers are not set</source>
        <translation>In and Out markers are not set</translation>
    </message>
    <message id="runtime.language">
        <source>en</source>
        <translation>en</translation>
    </message>
    <message id="settings.addons.restart_failed">
        <source>Could not complete the add-on restart: %1</source>
        <translation>Could not complete the add-on restart: %1</translation>
    </message>
    <message id="settings.addons.restart_installed">
        <source>Add-on installed: %1, version %2.</source>
        <translation>Add-on installed: %1, version %2.</translation>
    </message>
    <message id="settings.addons.restart_interrupted">
        <source>An earlier add-on restart did not finish: the add-on manager (process %1) that had taken it over ended before it started Orvane again. No add-on operation is waiting any more.</source>
        <translation>An earlier add-on restart did not finish: the add-on manager (process %1) that had taken it over ended before it started Orvane again. No add-on operation is waiting any more.</translation>
    </message>
    <message id="settings.addons.restart_interrupted_pending">
        <source>An earlier add-on restart did not finish: the add-on manager (process %1) that had taken it over ended before it started Orvane again. Orvane hands its queued add-on operation over once more now.</source>
        <translation>An earlier add-on restart did not finish: the add-on manager (process %1) that had taken it over ended before it started Orvane again. Orvane hands its queued add-on operation over once more now.</translation>
    </message>
    <message id="settings.addons.restart_removed">
        <source>Add-on removed: %1.</source>
        <translation>Add-on removed: %1.</translation>
    </message>
    <message id="settings.addons.restart_title">
        <source>Restart Orvane</source>
        <translation>Restart Orvane</translation>
    </message>
    <message id="settings.addons.startup_resuming">
        <source>Orvane will start automatically after the add-on operation finishes. Close this notice and wait.</source>
        <translation>Orvane will start automatically after the add-on operation finishes. Close this notice and wait.</translation>
    </message>
    <message id="settings.addons.state_disk_full">
        <source>The disk that holds the add-on state folder is full, so the queued add-on operation cannot run: %1 has %2 free and needs at least %3 (%4). Orvane starts without it; the operation stays queued. Free space on that disk and restart Orvane to apply it.</source>
        <translation>The disk that holds the add-on state folder is full, so the queued add-on operation cannot run: %1 has %2 free and needs at least %3 (%4). Orvane starts without it; the operation stays queued. Free space on that disk and restart Orvane to apply it.</translation>
    </message>
    <message id="settings.addons.state_disk_read_only">
        <source>The disk that holds the add-on state folder cannot be written, so the queued add-on operation cannot run: %1 (%2). Orvane starts without it; the operation stays queued. Make that disk writable and restart Orvane to apply it.</source>
        <translation>The disk that holds the add-on state folder cannot be written, so the queued add-on operation cannot run: %1 (%2). Orvane starts without it; the operation stays queued. Make that disk writable and restart Orvane to apply it.</translation>
    </message>
    <message id="settings.addons.title">
        <source>Add-ons</source>
        <translation>Add-ons</translation>
    </message>
    <message id="settings.language.load_failed">
        <source>Could not load the language pack: %1</source>
        <translation>Could not load the language pack: %1</translation>
    </message>
    <message id="settings.language.save_failed">
        <source>The language was changed for this session, but the preference could not be saved.</source>
        <translation>The language was changed for this session, but the preference could not be saved.</translation>
    </message>
    <message id="settings.language.unknown">
        <source>Unknown display language.</source>
        <translation>Unknown display language.</translation>
    </message>
    <message id="settings.shortcuts.ActivatePlaylist">
        <source>Activate playlist %1</source>
        <translation>Activate playlist %1</translation>
    </message>
    <message id="settings.shortcuts.AddFile">
        <source>Add Files</source>
        <translation>Add Files</translation>
    </message>
    <message id="settings.shortcuts.CopyItemState">
        <source>Copy Start / End Mode</source>
        <translation>Copy Start / End Mode</translation>
    </message>
    <message id="settings.shortcuts.DuplicateSelectedItem">
        <source>Duplicate Selected Clip</source>
        <translation>Duplicate Selected Clip</translation>
    </message>
    <message id="settings.shortcuts.EditEndNext">
        <source>End Mode: Next</source>
        <translation>End Mode: Next</translation>
    </message>
    <message id="settings.shortcuts.EditEndPause">
        <source>End Mode: Pause</source>
        <translation>End Mode: Pause</translation>
    </message>
    <message id="settings.shortcuts.EditEndRepeat">
        <source>End Mode: Repeat</source>
        <translation>End Mode: Repeat</translation>
    </message>
    <message id="settings.shortcuts.EditEndStop">
        <source>End Mode: Stop</source>
        <translation>End Mode: Stop</translation>
    </message>
    <message id="settings.shortcuts.EditFrameBack">
        <source>EDIT Step Back One Frame</source>
        <translation>EDIT Step Back One Frame</translation>
    </message>
    <message id="settings.shortcuts.EditFrameForward">
        <source>EDIT Step Forward One Frame</source>
        <translation>EDIT Step Forward One Frame</translation>
    </message>
    <message id="settings.shortcuts.EditJumpEnd">
        <source>EDIT Go to End</source>
        <translation>EDIT Go to End</translation>
    </message>
    <message id="settings.shortcuts.EditJumpIn">
        <source>EDIT Go to In</source>
        <translation>EDIT Go to In</translation>
    </message>
    <message id="settings.shortcuts.EditJumpOut">
        <source>EDIT Go to Out</source>
        <translation>EDIT Go to Out</translation>
    </message>
    <message id="settings.shortcuts.EditJumpStart">
        <source>EDIT Go to Start</source>
        <translation>EDIT Go to Start</translation>
    </message>
    <message id="settings.shortcuts.EditPause">
        <source>EDIT Stop (K)</source>
        <translation>EDIT Stop (K)</translation>
    </message>
    <message id="settings.shortcuts.EditPlay">
        <source>EDIT Play (L)</source>
        <translation>EDIT Play (L)</translation>
    </message>
    <message id="settings.shortcuts.EditReset">
        <source>Reset Edit Area</source>
        <translation>Reset Edit Area</translation>
    </message>
    <message id="settings.shortcuts.EditScanBackward">
        <source>EDIT Play Backward (J)</source>
        <translation>EDIT Play Backward (J)</translation>
    </message>
    <message id="settings.shortcuts.EditSetIn">
        <source>Set IN Point</source>
        <translation>Set IN Point</translation>
    </message>
    <message id="settings.shortcuts.EditSetOut">
        <source>Set OUT Point</source>
        <translation>Set OUT Point</translation>
    </message>
    <message id="settings.shortcuts.EditStep5Back">
        <source>EDIT Step Back Five Frames</source>
        <translation>EDIT Step Back Five Frames</translation>
    </message>
    <message id="settings.shortcuts.EditStep5Forward">
        <source>EDIT Step Forward Five Frames</source>
        <translation>EDIT Step Forward Five Frames</translation>
    </message>
    <message id="settings.shortcuts.EditToggleFadeOut">
        <source>End Mode: Toggle Fade Out</source>
        <translation>End Mode: Toggle Fade Out</translation>
    </message>
    <message id="settings.shortcuts.EditToggleStartMode">
        <source>Toggle Start Mode: PAUSE / PLAY</source>
        <translation>Toggle Start Mode: PAUSE / PLAY</translation>
    </message>
    <message id="settings.shortcuts.Exit">
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message id="settings.shortcuts.ItemFadeIn">
        <source>CLIP Fade In</source>
        <translation>CLIP Fade In</translation>
    </message>
    <message id="settings.shortcuts.ItemFadeOut">
        <source>CLIP Fade Out</source>
        <translation>CLIP Fade Out</translation>
    </message>
    <message id="settings.shortcuts.LoadEdit">
        <source>Load selected clip in EDIT</source>
        <translation>Load selected clip in EDIT</translation>
    </message>
    <message id="settings.shortcuts.MasterFadeIn">
        <source>MASTER Fade In</source>
        <translation>MASTER Fade In</translation>
    </message>
    <message id="settings.shortcuts.MasterFadeOut">
        <source>MASTER Fade Out</source>
        <translation>MASTER Fade Out</translation>
    </message>
    <message id="settings.shortcuts.NextOutputDisplay">
        <source>Cycle Fullscreen Output Display</source>
        <translation>Cycle Fullscreen Output Display</translation>
    </message>
    <message id="settings.shortcuts.OffAir">
        <source>OFF AIR</source>
        <translation>OFF AIR</translation>
    </message>
    <message id="settings.shortcuts.OnAirFrameBack">
        <source>ON AIR Step Back One Frame</source>
        <translation>ON AIR Step Back One Frame</translation>
    </message>
    <message id="settings.shortcuts.OnAirFrameForward">
        <source>ON AIR Step Forward One Frame</source>
        <translation>ON AIR Step Forward One Frame</translation>
    </message>
    <message id="settings.shortcuts.OpenItemEq">
        <source>ON AIR: Open Clip EQ</source>
        <translation>ON AIR: Open Clip EQ</translation>
    </message>
    <message id="settings.shortcuts.OpenMasterEq">
        <source>ON AIR: Open Master EQ</source>
        <translation>ON AIR: Open Master EQ</translation>
    </message>
    <message id="settings.shortcuts.OpenNominalEq">
        <source>EDIT: Open Nominal EQ</source>
        <translation>EDIT: Open Nominal EQ</translation>
    </message>
    <message id="settings.shortcuts.PasteItemState">
        <source>Paste Start / End Mode</source>
        <translation>Paste Start / End Mode</translation>
    </message>
    <message id="settings.shortcuts.PlaylistClear">
        <source>Playlist: Clear Playlist</source>
        <translation>Playlist: Clear Playlist</translation>
    </message>
    <message id="settings.shortcuts.PlaylistDelete">
        <source>Playlist: Delete Playlist</source>
        <translation>Playlist: Delete Playlist</translation>
    </message>
    <message id="settings.shortcuts.PlaylistPlayOnce">
        <source>Playlist: Play List Once</source>
        <translation>Playlist: Play List Once</translation>
    </message>
    <message id="settings.shortcuts.PlaylistRepeatAll">
        <source>Playlist: Repeat All</source>
        <translation>Playlist: Repeat All</translation>
    </message>
    <message id="settings.shortcuts.PlaylistShuffle">
        <source>Playlist: Shuffle</source>
        <translation>Playlist: Shuffle</translation>
    </message>
    <message id="settings.shortcuts.PlaylistUndo">
        <source>Playlist: Undo Bulk Operation</source>
        <translation>Playlist: Undo Bulk Operation</translation>
    </message>
    <message id="settings.shortcuts.SelectItem">
        <source>Select clip %1</source>
        <translation>Select clip %1</translation>
    </message>
    <message id="settings.shortcuts.SelectNextItemTab">
        <source>Select Next Clip</source>
        <translation>Select Next Clip</translation>
    </message>
    <message id="settings.shortcuts.SelectPreviousItemTab">
        <source>Select Previous Clip</source>
        <translation>Select Previous Clip</translation>
    </message>
    <message id="settings.shortcuts.TakeOnAir">
        <source>ON AIR selected clip</source>
        <translation>ON AIR selected clip</translation>
    </message>
    <message id="settings.shortcuts.ToggleDsk">
        <source>Toggle DSK</source>
        <translation>Toggle DSK</translation>
    </message>
    <message id="settings.shortcuts.ToggleFtb">
        <source>Toggle FTB</source>
        <translation>Toggle FTB</translation>
    </message>
    <message id="settings.shortcuts.ToggleOnAirPlayback">
        <source>ON AIR Play / Pause</source>
        <translation>ON AIR Play / Pause</translation>
    </message>
    <message id="settings.shortcuts.TogglePfl">
        <source>EDIT: Toggle PFL</source>
        <translation>EDIT: Toggle PFL</translation>
    </message>
    <message id="settings.shortcuts.conflict">
        <source>Duplicate, reserved or invalid key. Not saved: %1</source>
        <translation>Duplicate, reserved or invalid key. Not saved: %1</translation>
    </message>
    <message id="shortcut.off_air.press_again">
        <source>Press again within 1 second to go OFF AIR.</source>
        <translation>Press again within 1 second to go OFF AIR.</translation>
    </message>
    <message id="startup.distribution_marker_unusable">
        <source>The distribution marker cannot be read and is left as it is: %1</source>
        <translation>The distribution marker cannot be read and is left as it is: %1</translation>
    </message>
    <message id="startup.gstreamer_runtime_missing">
        <source>The GStreamer runtime could not be found.</source>
        <translation>The GStreamer runtime could not be found.</translation>
    </message>
    <message id="startup.settings_file_unusable">
        <source>The settings file cannot be used and is left as it is: %1
Orvane starts with the default settings and does not save settings changes.</source>
        <translation>The settings file cannot be used and is left as it is: %1
Orvane starts with the default settings and does not save settings changes.</translation>
    </message>
    <message id="window.controller.title">
        <source>Orvane Controller</source>
        <translation>Orvane Controller</translation>
    </message>
    <message id="window.player.title">
        <source>Orvane Player</source>
        <translation>Orvane Player</translation>
    </message>
</context>
</TS>
