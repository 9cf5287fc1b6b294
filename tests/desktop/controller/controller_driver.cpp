// The controller's real start-up with a scripted operator, chosen by ORVANE_CONTROLLER_SCENARIO.
// Every scenario first waits until the controller window shows the project given with
// "--open-project" in its title, then:
//   inspect      prints "WINDOW ..." lines, writes a screenshot of the whole screen to
//                ORVANE_SCREENSHOT (when set), then presses the window's close button
//   help-manual  Help > User Manual (PDF) with the desktop's opener of file URLs replaced by one
//                that prints "MANUAL opened=<path>" (a refusal instead prints "MANUAL refused=<text>"
//                and closes its box); then presses the window's close button
//   menu-exit    chooses File > Exit
//   ctrl-q       presses Ctrl+Q in the controller window
//   sync-pair    one of two controllers linked by sync (ORVANE_SYNC_ROLE primary or secondary,
//                the pass phrase ORVANE_SYNC_PASSPHRASE stored at start, marker files in
//                ORVANE_SYNC_SHARED, the secondary's sync folder ORVANE_SYNC_ROOT): the primary
//                takes the first clip with Return once the secondary has the project and media;
//                the secondary reports the same clip ON AIR, presses Return on another clip and
//                quits with Ctrl+Q; then the primary quits. ORVANE_SYNC_STAGE=kill: the primary
//                writes its process id to primary.pid and waits to be killed after the TAKE, the
//                secondary (ORVANE_SYNC_MEDIA_COUNT files to receive, default 2) reports it still
//                ON AIR 3 s after "primary-killed" and quits once the
//                primary started again (ORVANE_SYNC_STAGE=again) reports itself back; that
//                primary, with the take-back question open, presses Esc Esc in the controller
//                window, then clicks "Return to primary" (XTest) and leads again; with
//                ORVANE_SYNC_TAKEBACK=stale the secondary quits while the primary is asked, and
//                the primary, alone, checks the question closed itself and goes OFF AIR with
//                Esc Esc. ORVANE_SYNC_STAGE=files: the primary reports, before its TAKE, whether
//                the file ORVANE_SYNC_PROBE came from the secondary ("SYNCPAIR primary probe").
//                ORVANE_SYNC_STAGE=split: the secondary writes secondary.pid and is stopped by
//                the test; the primary's operator goes OFF AIR once it is lost; both report
//                who leads and what is ON AIR after the link returns ("SYNCPAIR split").
//                ORVANE_SYNC_STAGE=picture: the primary takes after 1.5 s (the row
//                ORVANE_SYNC_TAKE_ROW, 0 unless given), and the secondary
//                prints the offset its footer shows for 12 s from its TAKE ("SYNCPICTURE");
//                both wait there woken by every event, as the program's own loop waits.
//                ORVANE_SYNC_STAGE=moved: the secondary comes back from another port
//                (ORVANE_SYNC_MOVED=again) and reports whether it stayed linked.
//                ORVANE_SYNC_STAGE=files-reopened: the same, and then again once the secondary
//                quit after the first report (its stage files-first; it prints the previous
//                session's file, "SYNCPAIR secondary session=") and came back with that project
//                (stage files-again, "secondary-reopened"): "SYNCPAIR primary probe after-reopen".
//                ORVANE_SYNC_STAGE=own-edit on the secondary: it opened a project of its own,
//                with sync off; a real double click loads its first clip into EDIT, then the
//                operator ticks "Use redundancy" and applies it on File > Settings > Redundancy;
//                it reports what the link says of that clip, whether the leader's file came and,
//                after the primary's TAKE, the file ON AIR.
//                Prints "SYNCPAIR ..." lines, and "SYNCFOOTER ..." lines with pictures of
//                the footer and the banner in ORVANE_SCREENSHOT_DIR (when set)
//   sync-hostile the sync pair again (ORVANE_SYNC_ROLE, ORVANE_SYNC_PASSPHRASE, ORVANE_SYNC_SHARED)
//                while the test floods and squats its ports: each run writes <role>.pid, marks
//                <role>-linked, logs the test's phases ("SYNCHOSTILE flood begins" ... "ends",
//                the same for "squat"), in the squat phase marks <role>-lost once the link is
//                lost and <role>-relinked once linked again, and quits after both marked
//                <role>-done. Prints "SYNCHOSTILE ..." lines
//   close-button presses the window's close button (the window system's close request)
//   multirow     the operator opens the multi-output page of File > Settings, ticks multi-output
//                and OUT 2 (on no display), and the playlist turns into rows with OUT columns; then
//                SINGLE and MULTI on the ON AIR panel, TAKE of the second row (its OUT 2 file
//                plays on the extra deck); prints "MULTIROW ..." lines and writes the window and
//                the list to ORVANE_SCREENSHOT_DIR (when set), then closes
//   signal       prints "READY" and waits for the caller's SIGTERM or SIGINT
//   settings-ftb File > Settings > ON AIR with real pointer input (XTest); with
//                ORVANE_SETTINGS_TICK=1 ticks "Disable the FTB button"; a second File > Settings
//                while open; Close; then the ON AIR panel's mixer and video output requests open
//                their lent pages. Prints "SETTINGS ..." lines and writes the dialog and the
//                controller window to ORVANE_SCREENSHOT_DIR, then closes
//   settings-audio  File > Settings > Audio OUTPUT with real pointer input: meter unit VU, ON AIR
//                device ORVANE_AUDIO_SINK; TAKE of the first clip ("AUDIOSET on-air"); once
//                ORVANE_DRIVER_RELEASE exists, Language & Time > Japanese. With
//                ORVANE_SETTINGS_AGAIN=1 only the stored choices are reported. Prints "AUDIOSET ..."
//                lines and writes pictures to ORVANE_SCREENSHOT_DIR, then closes
//   settings-keystone  Settings > Keystone with real pointer input: the program screen's editor,
//                its top-left corner dragged, OK; again with Cancel; once more without a drag.
//                Prints "KEYSTONE ..." lines (the program window from the X server against the
//                keystone kernel's test pattern) and writes the pictures to ORVANE_SCREENSHOT_DIR
//   settings-signal  opens the settings dialog on its keystone page and prints "READY" from
//                inside it, waiting for the caller's signal
//   addons       the add-on round trip with real pointer input (XTest), run from a copy of this
//                driver installed as "orvane" beside the real manager. First run: File > Settings >
//                Add-ons, the shipped package's Install, the agreement ticked and accepted, Yes on
//                the restart question: the program ends and the manager relaunches it with
//                "--addon-restart-complete". That run reports the add-on and the NDI page, then
//                Uninstall, Yes, and Ctrl+Q. With ORVANE_ADDONS_STAGE=removed only the page and the
//                missing NDI page are reported before Ctrl+Q. With ORVANE_ADDONS_STAGE=onair the
//                still image goes ON AIR first, and after Yes on the restart question the ON AIR
//                quit question is answered No ("ADDONS onair ..."), then Ctrl+Q and Yes. With
//                ORVANE_ADDONS_STAGE=refused the page is reported and the run ends with Ctrl+Q. With
//                ORVANE_ADDONS_STAGE=licence the still image goes ON AIR, Install opens the
//                agreement dialog ("ADDONS licence ..."), Cancel, then Ctrl+Q.
//                Start-up's add-on notices are answered OK ("ADDONS startup-notice ..."). Every
//                "ADDONS ..." line also goes to
//                ORVANE_ADDONS_REPORT; pictures to ORVANE_SCREENSHOT_DIR
//   cue-restore  the operator selects the first clip (cued on the standby deck), then chooses
//                File > Restore Previous Session with the start-up project as the previous
//                session; prints "RESTORE ..." lines with the footer's message, then closes
//   take-escape  as take, then Esc twice within a second with the focus where TAKE left it;
//                prints "ESC ..." lines (the focus, the press-again notice), then closes
//   keyflood     the test's panel server floods "streamDeck/control" with every key action:
//                prints "KEYFLOOD pid=..." and "READY"; once the file flood-done exists in HOME,
//                the players settle and are brought to a known state through the operations
//                (OFF AIR, DSK and FTB off, the first playlist's first video clip cued, loaded
//                into EDIT and played there, taken ON AIR, OFF AIR again); prints "KEYFLOOD ..."
//                lines, then "KEYFLOOD done" and waits for the caller's SIGTERM
//   streamdeck-settings  File > Settings > Stream Deck with real pointer input: OffAir on key 2,
//                Save ("DECKSET saved=..."); after the test's "deck-go" marker a TAKE, then the
//                test's press of key 2 must end ON AIR ("DECKSET offair=1").
//   testpattern-settings  File > Settings > Test Pattern with real pointer input (XTest): Add
//                Files… answered with the file ORVANE_PATTERN_FILE typed into the file dialog; prints
//                "TPSET ..." lines (the page's list and status, the Test Pattern menu right after
//                the save), writes the page and then the screen with the Test Pattern menu opened
//                to ORVANE_SCREENSHOT_DIR, then quits with Ctrl+Q, answering the questions
//   streamdeck   the test's panel server drives "streamDeck/control": prints "DECK pid=..." and,
//                once the file deck-go exists in HOME, selects the first clip and prints "DECK
//                selected" after its standby; the caller's TAKE key brings "DECK onair=1", its
//                dial turn "DECK master=<before> -> <after>"; then "READY", waiting for SIGTERM
//   midi         the test's simulated MIDI port drives "midi/control": once the file midi-go
//                exists in HOME, selects the first clip and prints "MIDIC selected"; the
//                caller's note brings "MIDIC onair=1" and "MIDIC watching master=<level>"; its
//                controller sweep "MIDIC moves=<every master level>" once the master is at
//                +2.0 dB; saves midi_master_fader.png and closes (answering the ON AIR question)
//   midi-settings  File > Settings > MIDI Control with real pointer input (XTest): the test's
//                port "Pad", Enable MIDI control, the TakeOnAir row and MIDI Learn; "MIDISET
//                learning" asks the test for its panel's OpenSettings key (refused while the
//                dialog is open) and a note, which is learnt ("MIDISET learnt=<cell>")
//                while nothing is ON AIR ("MIDISET onair-in-dialog=0"); Save ("MIDISET saved=...")
//                and Close ("MIDISET closed"); the test's same note then takes the selected clip
//                ON AIR ("MIDISET onair=1"). Pictures to ORVANE_SCREENSHOT_DIR, then Ctrl+Q
//   sync-settings  File > Settings > Redundancy with real pointer input (XTest): the page and its
//                live status line; "Use primary / secondary redundancy" ticked, the peer and a
//                pass phrase typed, Set (the key code shows, the field is cleared), Apply. Prints
//                "SYNCSET ..." lines and writes the dialog to ORVANE_SCREENSHOT_DIR, then closes
//   take-signal  as take, then renames the playlist (an unsaved change) and prints "READY" with
//                the clip still ON AIR, waiting for the caller's signal
//   take-dsk-signal  as take, then the second row (a logo) on the DSK; writes the program picture
//                the engine captures to ndi_engine_program.png in ORVANE_SCREENSHOT_DIR, prints
//                "NDIDSK ..." lines and "READY"; once the file ndi-offair exists in HOME, OFF AIR
//                with the DSK left on ("NDIDSK offair=..."), then waits for the caller's signal
//   out2-ndi-signal  with multi-output on from the settings file: TAKE of the first row, whose OUT 2
//                file plays on the extra deck; then On Air > Play / Pause; prints "OUT2NDI ..."
//                lines and "READY" with the deck paused, waiting for the caller's signal
//   huge-picture  a 20000x20000 PNG written to HOME is dropped on the playlist list from outside;
//                prints "HUGE rows=<before> -> <after> footer=<text>" once the import report
//                shows, writes huge_picture_refused.png to ORVANE_SCREENSHOT_DIR, then Ctrl+Q
//   disguised-picture  the file ORVANE_DISGUISED_FILE (a 20000x20000 PNG behind an ID3 tag) is
//                dropped on the playlist list from outside ("DISGUISED import reported=..."), then
//                the project's first clip (that file as a still) is selected and taken with
//                Return ("DISGUISED take cue=<state> onair=<clip> footer=<text> peakMiB=<the
//                process's peak resident memory>"); writes disguised_picture_import.png and
//                disguised_picture_take.png to ORVANE_SCREENSHOT_DIR, then Ctrl+Q
//   large-video  the file ORVANE_LARGE_VIDEO (a video of large pictures within the limit) is
//                dropped on the playlist list from outside ("LARGEVIDEO import done=<analysis ended>
//                rows=... peakMiB=..."), then the project's first clip (that file) is selected,
//                cued and taken with Return and plays for 6 s ("LARGEVIDEO take cue=<state>
//                onair=<0|1> footer=<text> peakMiB=<the process's peak resident memory>"); writes
//                large_video_take.png to ORVANE_SCREENSHOT_DIR, then Ctrl+Q
//   never-idle   a worker that never becomes idle and a 1500 ms deadline, then the close button
//   playlist     the operator on the playlist panel: a clip dragged within the list and onto
//                the second tab (with real pointer input through XTest on X, else with drop
//                events sent by hand; "PLAYLIST drag road=..." says which), the playlist renamed,
//                tile view; prints "PLAYLIST ..." lines and writes window and screen pictures to
//                ORVANE_SCREENSHOT_DIR (when set), then closes
//   guides       the first clip ON AIR, then View > Preview Guides > Show on ON AIR Preview with
//                real pointer input (XTest): the overlay over the ON AIR monitor and the screen
//                pictured (guides_<ORVANE_GUIDES_MODE>.png), then a dialog over the controller
//                window, which must stay above the overlay (guides_dialog_<mode>.png), then the
//                remaining-time counter ticked (guides_counters_<mode>.png); prints "GUIDES ..."
//                lines, then closes
//   viewmenu     View > Fullscreen with real pointer input (XTest): the menus pictured
//                (viewmenu_<ORVANE_VIEWMENU_LANGUAGE>.png), File > Settings > Video Output and
//                Keep 16:9 chosen there, the page and the program window pictured, Display Destination Window > None and then the screen; prints
//                "VIEWMENU ..." lines, then closes. The first clip is taken ON AIR first (as
//                take), and Alt+W (next output display) is refused while it is
//   take         the operator selects the first clip, waits for its standby and presses Return
//                (TAKE); prints "TAKE ..." lines, writes the program window's picture to
//                ORVANE_SCREENSHOT_DIR (when set), then closes, answering the questions
//   endmodes     on a project of three clips (End Modes Next, Repeat x2, Stop) and a logo: TAKE of
//                the first clip; with ORVANE_E2E_CHAIN=1 it waits for each clip ON AIR in turn
//                and for OFF AIR; then DSK on and off with the logo selected, FTB on and off.
//                Prints "E2E ..." lines and writes program and controller pictures to
//                ORVANE_SCREENSHOT_DIR (when set), then closes, answering the questions
//   audioserver  TAKE as in take, prints "AUDIOSERVER on-air"; the caller then kills the sound
//                server: once the footer shows the ON AIR audio message it prints "AUDIOSERVER
//                unavailable ..." and writes the controller window to ORVANE_SCREENSHOT_DIR; it
//                closes when the file ORVANE_DRIVER_RELEASE exists (at most 120 s later)
//   multirow-assign  as multirow up to the OUT columns; then, in the OUT 2 column of the
//                multi-output window, the second row (OUT 2: the logo) gets the picture ORVANE_ASSIGN_FILE through
//                "Assign File...": the still-image question is cancelled once (the old assignment
//                stays), then answered with its 5 s; TAKE of that row plays the picture on OUT 2.
//                Prints "ASSIGN ..." lines and writes the OUT 2 picture and the controller window
//                to ORVANE_SCREENSHOT_DIR, then closes, answering the questions
//   edit-pfl     with real X input (XTest) on a project whose first clip is a 1 kHz tone: the
//                clip loaded into EDIT with a double click, PFL and PLAY clicked ("EDITPFL
//                pfl=..."); once ORVANE_DRIVER_RELEASE.1 exists: PAUSE, the seek bar dragged to
//                2 s and frame steps onto it, Set IN, the fade-in ticked and 0.5 typed, Apply,
//                File > Save Project; loaded again, to 4 s the same way, Set OUT, Edit > End
//                Mode: Stop, start mode PLAY, TAKE, and OFF AIR awaited. Prints "EDITPFL ..."
//                lines and writes pictures to ORVANE_SCREENSHOT_DIR, then Ctrl+Q
//   edit-pfl-devices  on a project of a 1 kHz and a 440 Hz clip: the 440 Hz clip ON AIR, the 1 kHz
//                clip loaded into EDIT and PFL clicked. ORVANE_PFL_CASE=same: the message bar's
//                question is awaited, =unknown: its "device not found" error; else PLAY, then
//                the failure text once the caller removed the PFL sink; then
//                ORVANE_DRIVER_RELEASE.2. Prints "EDITPFLDEV ..." lines
//   edit-multirow  on a project whose first row holds a clip on OUT 1 and one on OUT 2, with MULTI
//                on in the settings: the OUT 2 cell and then the OUT 1 cell double-clicked with
//                real pointer input (XTest); prints "EDITROW ..." lines with the EDIT panel's MULTI
//                ROW information and writes the screen to ORVANE_SCREENSHOT_DIR, then closes
//   edit-session a real click (XTest) selects the first clip and, once it is cued and analysed,
//                a real double click loads it into EDIT; the X keys L, K, Right and Home play,
//                pause, step a frame and jump to the start; TAKE (Return in
//                the list) empties EDIT and puts the clip ON AIR; prints "EDITSESSION ..." lines,
//                writes the screen to ORVANE_SCREENSHOT_DIR, then Ctrl+Q answering the question
//   edit-jumps   as edit-session up to the loaded clip (a clip whose bar moves 2 of 640 pixels a
//                frame), then the In time 00:00:07.20 typed into its field with Return, Shift+I
//                (Go to In) and End (Go to End); prints "EDITJUMPS ..." lines with the frame the
//                EDIT monitor shows, read from the bar, and writes the screen after each jump
//   removal      the operator removes the third clip through its context menu with real pointer
//                input (XTest; Remove in "clipRemoveConfirmDialog"); Shuffle, then Undo from the
//                playlist menu; File > Export Playlist to the typed name ORVANE_EXPORT_PATH and
//                File > Import Playlist of it; TAKE of the first clip, then Clear Playlist. Prints
//                "REMOVAL ..." lines, writes the list to ORVANE_SCREENSHOT_DIR after each bulk
//                step (when set), then closes, answering the questions
//   thumbnails   waits until no row of the playlist waits for its thumbnail (at most 60 s),
//                prints "THUMBS row name|loading|error|offline" lines, writes the list and then
//                the tile view to ORVANE_SCREENSHOT_DIR, then closes
//   edit         prints "EDIT ..." lines: the left edges of the EDIT, playlist and ON AIR panels,
//                the UI scale and the EDIT panel's sizes; writes the screen to ORVANE_EDIT_PICTURE
//                in ORVANE_SCREENSHOT_DIR; clicks the time mode button ORVANE_EDIT_MODE_CLICKS
//                times with real pointer input (then a real Tab from start PLAY, printing where
//                the focus and the clip selection went, and the ON AIR master DLY increase
//                button), then closes, answering the questions
//   addfiles     the operator chooses File > Add File with real pointer input (XTest), goes to
//                the folder ORVANE_ADD_FOLDER in the file dialog and types the names in
//                ORVANE_ADD_NAMES (separated by "|"); answers the still-image question with 5 s
//                and remember; waits for the clips and the footer's failure warning, prints
//                "ADD ..." lines, writes the controller window to ORVANE_SCREENSHOT_DIR, takes the
//                first name ON AIR and prints "ADD on-air"; quits with Ctrl+Q when the file
//                ORVANE_DRIVER_RELEASE exists (at most 120 s later), answering the questions
//   audio-offer  TAKE as in take, prints "AUDIOOFFER on-air"; the caller then removes the ON AIR
//                sink: once the restart banner shows it prints "AUDIOOFFER banner ..." and writes
//                the controller window to ORVANE_SCREENSHOT_DIR; it closes when the file
//                ORVANE_DRIVER_RELEASE exists (at most 120 s later), answering the questions
//   host-services  TAKE as in take; once the footer shows a CPU and RAM sample and the OUT rate,
//                prints "HOSTSVC footer ..." with the indicators' texts and writes the window and
//                the footer to ORVANE_SCREENSHOT_DIR; then plays logind on the system bus the test
//                gave it (DBUS_SYSTEM_BUS_ADDRESS: a private daemon): owns its name and sends a
//                sleep and a wake-up; prints "HOSTSVC banner ..." once the resume banner shows,
//                writes the window, and closes, answering the questions
//   numpad-restart  on the 20-clip project with real X keys (XTest): Num Lock on, keypad 1, 2,
//                Enter puts clip 12 on standby, keypad Enter takes it ON AIR; then a lost GPU
//                (the device-removed report) brings up the restart banner, which goes to
//                ORVANE_SCREENSHOT_DIR; Restart, Yes: the program starts again. Prints "NUMPAD ..."
//                and "BANNER ..." lines. The new instance (it has "--wait-pid") writes its title,
//                arguments and process ID to ORVANE_RELAUNCH_REPORT and closes once the file
//                ORVANE_DRIVER_RELEASE exists (at most 120 s later)
//   testpattern  the operator chooses Test Pattern > bars_and_tone.mp4 (a clip is added), selects
//                it, chooses On Air > On Air and On Air > Play / Pause, prints "PATTERN on-air"
//                and writes the program window to ORVANE_SCREENSHOT_DIR; once the file
//                ORVANE_DRIVER_RELEASE exists (at most 120 s later) On Air > FTB, the black
//                picture, Help > Debug Mode; prints "PATTERN ..." lines and quits with Ctrl+Q,
//                answering the questions
//   mixer        prints "MIXER text=" and the channel mixer button's text, then closes
//   fillercontent  on a project of a 440 Hz clip and a 1 kHz clip: prints where the Filler Content
//                panel stands, drags the 1 kHz clip onto it with real pointer input (XTest), takes
//                the 440 Hz clip ON AIR and prints "MAL stage=regular"; once the file
//                ORVANE_DRIVER_RELEASE.1 exists it presses the library's TAKE on its clip ("MAL
//                stage=filler"), once .2 exists RETURN ("MAL stage=return"); then EDIT from the
//                library's context menu (a real right click), pictures of both view modes to
//                ORVANE_SCREENSHOT_DIR, and Ctrl+Q once .3 exists, answering the questions
//   macro        on a project whose first macro is cue, waitUntil, take with ready required: the
//                waitUntil moved to 3 s from now, the macro started through the runner (the macro
//                editor's road); prints "MACRO ..." lines (the bar at start-up, its running text,
//                the TAKE's lateness against the waitUntil and the longest gap between the polls
//                of a timer beside the runner's while the macro ran), writes the controller window to
//                ORVANE_SCREENSHOT_DIR while the bar shows, then closes, answering the questions.
//                With ORVANE_MACRO_END=button a click on "macroStopButton" stops the macro first;
//                with ORVANE_MACRO_END=ctrl-q Ctrl+Q ends the program during the wait
//   macro-editor on the macro project with a spare macro put first: the operator chooses On Air >
//                Macro Editor… and the macro in its list with real pointer input (XTest), then
//                Preflight, Run (the waitUntil moved to 6 s from now), Pause, Resume; the clip goes
//                ON AIR at its time; a second Run is stopped with Stop. Prints "MACROEDITOR ..."
//                lines (messages, schedule, State column, status line, the controller's macro
//                bar), writes the editor to ORVANE_SCREENSHOT_DIR with the suffix
//                ORVANE_PICTURE_SUFFIX, then File > Exit with the editor open, answering the
//                questions
//   switcher-remote  a text-command switcher peer of the test: waits for the flag file
//                "switcher-ready" in HOME, TAKEs the first clip, waits for "switcher-took", presses
//                FTB on the ON AIR panel, waits for "switcher-faded" and then "switcher-done" (the
//                test breaks and restores the link meanwhile), prints "REMOTE ..." for each, and
//                ends with Ctrl+Q
//   switcher-midi  a USB MIDI switcher on the simulated ports the test serves: waits for
//                "switcher-ready", opens File > Settings > Roland Integration > Operation Check,
//                starts a recording, TAKEs the first clip (waits for "switcher-took"), presses FTB
//                (waits for "switcher-faded"), stops and saves the report as "switcher-report.json"
//                in HOME; prints "MIDI ..." for each step and ends with Ctrl+Q
//   switcher-settings  File > Settings > Roland Integration with real pointer and key input
//                (XTest): model V-160HD, host ORVANE_SWITCHER_HOST, port ORVANE_SWITCHER_PORT, the
//                password ORVANE_SWITCHER_PASSWORD typed into its masked field, "put source 1 on
//                Program Out" and the enable box ticked; waits for "Ready", pictures the page,
//                Close; TAKEs the first clip and waits for "switcher-took" in HOME. With
//                ORVANE_SETTINGS_AGAIN=1 it only opens the page and waits for "Ready". Prints
//                "ROLAND ..." lines and ends with Ctrl+Q
//   macro-compose  on the demo project: the operator composes a timed ON AIR in the macro
//                editor (New, a clip, Add timed operation, a 1.5 s crossfade), saves it and the
//                project, then File > Exit; prints "COMPOSE ..." and the details pictures
//   macro-compose-run  on the project macro-compose saved: the editor runs its last macro and
//                waits for the TAKE; prints "COMPOSERUN ...", then File > Exit
//   shortcut-keys  real pointer and key input (XTest), by ORVANE_SHORTCUT_STAGE: "set": File >
//                Settings > Shortcut Keys, F9 typed into Key 2 of "ON AIR selected clip", Save and
//                Apply, Close; the first clip selected and F9 pressed in the controller window.
//                "restart": F9 on the first clip again, OFF AIR, Settings > Save / Reset > Reset,
//                then F9 once more. "japanese": the shortcut page pictured. Prints "SHORTCUT ..."
//                lines, writes pictures to ORVANE_SCREENSHOT_DIR, then closes, answering the questions
//   macro-settings  on the demo project: a new macro with a clip-settings step on clip 2 (Fade In
//                ON at 2.5 s, END MODE STOP) composed in the editor, Apply to clip now, then the
//                clip put back and the macro run; prints "SETTINGS ..." and the form's picture,
//                then File > Exit
#include "app/startup/startup.h"
#include "controller/maincontrollerroot.h"
#include "app/widgets/programwindows.h"
#include "settings/widgets/settingsmanagementpage.h"
#include "settings/widgets/shortcutsettingspage.h"
#include "settings/widgets/timelanguagesettingspage.h"
#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "controller/macrocontrol.h"
#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "controller/orderlyshutdown.h"
#include "macros/macrorunner.h"
#include "macros/widgets/zoneddatetimeedit.h"
#include "playlist/playlistmodel.h"
#include "controller/projectsession.h"
#include "playlist/playlistbulkoperation.h"
#include "media/widgets/librarylist.h"
#include "media/playlistitemmime.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanel.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "multioutput/keystonecorners.h"
#include "multioutput/multioutputconfig.h"
#include "multioutput/widgets/keystonecanvas.h"
#include "video/outputkernels.h"
#include "playlistview/widgets/playlistviewcallbacks.h"
#include "playout/widgets/programpanel.h"
#include "app/settingsstore.h"
#include "controller/shutdowndeadline.h"
#include "addons/widgets/addonmanagementpage.h"
#include "networkvideo/networkvideoaddon.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "settings/widgets/networkvideosettingspage.h"
#include "streamdeck/widgets/streamdecksettingspage.h"
#include "midi/widgets/midicontrolsettingspage.h"
#include "sync/widgets/syncsettingspage.h"
#include "operations/catalog/controlleractioncatalog.h"
#include "platform/process/process.h"
#include "playlistview/widgets/multirowcell.h"
#include "support/picturefiles.h"
#include "support/xtestinput.h"
#include "sync/synckeystore.h"
#include "platform/windows/overlaywindows.h"
#include "previewguides/widgets/previewguideoverlay.h"
#include "video/gpuenvironment.h"
#include "video/programgpuoutput.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QAction>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QMenu>
#include <QLineEdit>
#include <QSignalSpy>
#include <QListWidget>
#include <QMenuBar>
#include <QDesktopServices>
#include <QMessageBox>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QSpinBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QMimeData>
#include <QUrl>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QScrollArea>
#include <QToolButton>
#include <QScreen>
#include <QSettings>
#include <QStyleOption>
#include <QSlider>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QKeySequenceEdit>
#include <QWidget>

#include <memory>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>

namespace {

QWidget* topLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

void printLine(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// A file dialog that did not take its Return within a few seconds is cancelled (and said so),
// so a scenario never waits on it for ever.
void closeIfStillOpen(QDialog* dialog, const QString& tag)
{
    QPointer<QDialog> guarded(dialog);
    QTimer::singleShot(5000, qApp, [guarded, tag] {
        if (guarded && guarded->isVisible()) {
            auto* fileDialog = qobject_cast<QFileDialog*>(guarded.data());
            auto* nameEdit = guarded->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            printLine(QStringLiteral("%1 file dialog still open in %2 with \"%3\"%4; cancelled")
                          .arg(tag, fileDialog ? fileDialog->directory().path() : QString(),
                               nameEdit ? nameEdit->text() : QString(),
                               box ? QStringLiteral(" under \"%1\"").arg(box->text()) : QString()));
            if (box)
                box->reject();
            guarded->reject();
        }
    });
}

QAction* exitEntry(QWidget* window)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        // In any language the program speaks.
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        if (text == QLatin1String("Exit") || text == qtTrId("menu.file.exit"))
            return action;
    }
    return nullptr;
}

// Stands in for the desktop's handler of file URLs: says which file the program asked to open.
class FileUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QString opened;

public slots:
    void open(const QUrl& url)
    {
        opened = url.toLocalFile();
        printLine(QStringLiteral("MANUAL opened=") + opened);
    }
};

void actOnHelpManual(QWidget* window)
{
    auto* recorder = new FileUrlRecorder;
    recorder->setParent(qApp);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), recorder, "open");
    QAction* entry = window->findChild<QAction*>(QStringLiteral("manualAction"));
    printLine(QStringLiteral("MANUAL entry=%1").arg(entry ? entry->text() : QStringLiteral("missing")));
    if (!entry)
        return;
    QString refused;
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, qApp, [answer, &refused] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refused = box->text();
            printLine(QStringLiteral("MANUAL refused=") + refused);
            answer->stop();
            box->accept();
        }
    });
    answer->start(50);
    QTimer::singleShot(0, entry, [entry] { entry->trigger(); });
    (void)QTest::qWaitFor([&] { return !recorder->opened.isEmpty() || !refused.isEmpty(); }, 30000);
    answer->stop();
    answer->deleteLater();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void inspect(QWidget* window)
{
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    printLine(QStringLiteral("WINDOW mapped=%1 exposed=%2 menuBar=%3 width=%4 height=%5 minimumWidth=%6")
                  .arg(window->isVisible())
                  .arg(window->windowHandle() && window->windowHandle()->isExposed())
                  .arg(bar && bar->isVisible())
                  .arg(window->width())
                  .arg(window->height())
                  .arg(window->minimumWidth()));
    printLine(QStringLiteral("TITLE ") + window->windowTitle());
    if (auto* area = window->findChild<QWidget*>(QStringLiteral("footerMessageArea"))) {
        for (QLabel* label : area->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                printLine(QStringLiteral("FOOTER ") + label->text());
        }
    }
    const QString screenshot = qEnvironmentVariable("ORVANE_SCREENSHOT");
    if (!screenshot.isEmpty() && window->screen()) {
        // The whole screen as the display server shows it, not the widget's own rendering.
        const bool saved = window->screen()->grabWindow(0).save(screenshot);
        // And the window alone at full size, for a closer look.
        window->grab().save(QString(screenshot).replace(QLatin1String(".png"), QLatin1String("_window.png")));
        printLine(QStringLiteral("SCREENSHOT saved=%1").arg(saved));
    }
}

QString listOrder(QListWidget* list)
{
    QStringList ids;
    for (int row = 0; row < list->count(); ++row)
        ids << QString::number(list->item(row)->data(playlist_view::ItemIdRole).toULongLong());
    return ids.join(QLatin1Char(','));
}

// A drag of the clip as the list starts it, dropped at pos on the target: the events a drop
// brings, sent to the widget in order. The road when the X server takes no real input.
void dropClip(QWidget* target, quint64 clip, const QPoint& pos)
{
    QMimeData* data = createPlaylistItemMimeData(clip);
    QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(pos, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    delete data;
}

void saveWindow(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const bool saved = window->grab().save(dir + QLatin1Char('/') + name);
    printLine(QStringLiteral("PICTURE %1 saved=%2").arg(name).arg(saved));
}

// saveWindow with the file written on a thread of its own, so that only the grab holds the GUI
// thread: a scenario that measures the GUI thread's pace then measures the program's. The
// "PICTURE" line comes from that thread; wait for the result before the scenario ends.
std::future<void> saveWindowAside(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return {};
    const QImage image = window->grab().toImage();
    return std::async(std::launch::async, [image, path = dir + QLatin1Char('/') + name, name] {
        const bool saved = image.save(path);
        printLine(QStringLiteral("PICTURE %1 saved=%2").arg(name).arg(saved));
    });
}

// The screen as the X server shows it: with a drag running, its pixmap window and the marker.
void saveScreen(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window->screen())
        return;
    const bool saved = window->screen()->grabWindow(0).save(dir + QLatin1Char('/') + name);
    printLine(QStringLiteral("PICTURE %1 saved=%2").arg(name).arg(saved));
}

QString dropActionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::IgnoreAction:
        return QStringLiteral("ignore");
    default:
        return QString::number(int(action));
    }
}

// The two drags of the playlist scenario, on one of two roads: real pointer input through the X
// server (the list starts its own QDrag and the drop comes through the X drag-and-drop
// machinery), or, without XTest, the drop events sent by hand.
class PlaylistDrags
{
public:
    PlaylistDrags(QListWidget* list, QTabBar* tabs)
        : list(list)
        , tabs(tabs)
    {
        auto* source = dynamic_cast<PlaylistListWidget*>(list);
        if (input.available() && source) {
            printLine(QStringLiteral("PLAYLIST drag road=xtest"));
            // The list's own drag, run as it runs it, with what QDrag::exec returned and where
            // the drop went.
            source->setDragExecutor([this](QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction) {
                const Qt::DropAction done = drag->exec(actions, defaultAction);
                printLine(QStringLiteral("PLAYLIST drag exec=%1 target=%2").arg(dropActionName(done), targetName(drag->target())));
            });
            return;
        }
        printLine(QStringLiteral("PLAYLIST drag road=synthetic reason=%1")
                      .arg(source ? input.unavailableReason() : QStringLiteral("the list starts no drag of its own")));
        // A drop sent by hand has no drag behind it; the list would count it as foreign.
        setDropEventSourceLookup([list](const QDropEvent*) { return static_cast<QObject*>(list); });
    }

    ~PlaylistDrags()
    {
        if (auto* source = dynamic_cast<PlaylistListWidget*>(list))
            source->setDragExecutor({});
    }
    PlaylistDrags(const PlaylistDrags&) = delete;
    PlaylistDrags& operator=(const PlaylistDrags&) = delete;

    bool real() const { return input.available() && dynamic_cast<PlaylistListWidget*>(list); }

    // The clip of row `row` dropped at a viewport position of the list.
    bool withinList(int row, const QPoint& pos, const std::function<void()>& atTarget)
    {
        if (!real()) {
            dropClip(list->viewport(), clipAt(row), pos);
            return true;
        }
        return input.drag(list->viewport()->mapToGlobal(visualCentre(row)), list->viewport()->mapToGlobal(pos), 20,
                          atTarget);
    }

    // The clip of row `row` dropped on the tab at index.
    bool ontoTab(int row, int index)
    {
        const QPoint pos = tabs->tabRect(index).center();
        if (!real()) {
            dropClip(tabs, clipAt(row), pos);
            return true;
        }
        return input.drag(list->viewport()->mapToGlobal(visualCentre(row)), tabs->mapToGlobal(pos), 20);
    }

    // A click on the button, by the pointer where it can.
    void press(QAbstractButton* button)
    {
        if (!real() || !input.click(button->mapToGlobal(button->rect().center())))
            button->click();
    }

private:
    quint64 clipAt(int row) const { return list->item(row)->data(playlist_view::ItemIdRole).toULongLong(); }
    QPoint visualCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }

    QString targetName(const QObject* target) const
    {
        if (!target)
            return QStringLiteral("none");
        if (target == list->viewport())
            return list->objectName();
        return target->objectName().isEmpty() ? QString::fromLatin1(target->metaObject()->className()) : target->objectName();
    }

    QListWidget* list;
    QTabBar* tabs;
    plovis::test::XTestInput input;
};

// The pauses that stand for no state the driver could wait for; every other wait here is for the
// state it stands for.

// What the last step changed, painted before a picture of it: the X server and the compositor do
// not say when the screen shows it.
// Media analysis runs below normal priority, so a machine busy at normal priority holds it back:
// the bound of a wait for it is a hang bound only.
constexpr int kAnalysisWaitMs = 90000;

void settleBeforePicture(int ms = 300)
{
    QTest::qWait(ms);
}

// A window in which something must not happen (a refused input, a clip that must stay ON AIR):
// the scenario reads afterwards that it did not.
void holdWithoutEvent(int ms)
{
    QTest::qWait(ms);
}

// The window raised and active before real input goes to it: the X server gives the input to
// the window on top.
bool bringToFront(QWidget* window)
{
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 2000);
}

// A popup (a menu, a combo box's list) the X server has mapped and painted: real pointer input
// reaches its entries only then.
bool waitForPopup(QWidget* popup)
{
    return popup && QTest::qWaitForWindowExposed(popup->window(), 5000);
}

// The program picture the engine composes, sampled at the middle and at the left bar: lit once a
// clip's frames reach the output. False when the time is up.
bool waitForProgramPicture(int timeoutMs = 10000)
{
    return QTest::qWaitFor([] {
        const auto capture = ProgramGpuOutput::captureRunningMonitorFrame();
        const QImage frame = capture ? capture() : QImage();
        if (frame.isNull())
            return false;
        const int middle = qGray(frame.pixel(frame.width() / 2, frame.height() / 2));
        const int bar = qGray(frame.pixel(frame.width() / 14, frame.height() * 3 / 10));
        return middle + bar > 64;
    }, timeoutMs);
}

// Waits (at most 20 s) until no row of the list waits for its thumbnail any more: each has its
// picture, its failure text, or needs none (offline, analysing).
bool waitForThumbnails(QListWidget* list)
{
    return QTest::qWaitFor([list] {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(playlist_view::ThumbnailLoadingRole).toBool())
                return false;
        }
        return true;
    }, 20000);
}

void actOnPlaylist(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("playlistTabs"));
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("playlistNameEdit"));
    auto* tiles = window->findChild<QToolButton*>(QStringLiteral("playlistTileViewButton"));
    if (!list || !tabs || !name || !tiles || list->count() < 4) {
        printLine(QStringLiteral("PLAYLIST missing"));
        return;
    }
    PlaylistDrags drags(list, tabs);
    if (drags.real()) {
        // Real input goes to whichever window is on top at the pointer.
        bringToFront(window);
    }
    printLine(QStringLiteral("PLAYLIST count=%1 order=%2").arg(list->count()).arg(listOrder(list)));
    saveWindow(window, QStringLiteral("playlist_list.png"));

    // The first clip to below the middle of the fourth: it lands after it.
    const QRect fourth = list->visualItemRect(list->item(3));
    const bool dragged = drags.withinList(0, QPoint(fourth.center().x(), fourth.bottom() - 2),
                                          [window] { saveScreen(window, QStringLiteral("playlist_dragging.png")); });
    printLine(QStringLiteral("PLAYLIST drag finished=%1").arg(dragged));
    printLine(QStringLiteral("PLAYLIST after-drag order=%1").arg(listOrder(list)));
    saveWindow(window, QStringLiteral("playlist_after_drag.png"));

    // A second playlist through the "+" tab, then back to the first one.
    tabs->setCurrentIndex(tabs->count() - 1);
    tabs->setCurrentIndex(0);
    printLine(QStringLiteral("PLAYLIST tabs=%1 active-count=%2").arg(tabs->count()).arg(list->count()));
    const bool dropped = drags.ontoTab(0, 1);
    printLine(QStringLiteral("PLAYLIST tab-drag finished=%1").arg(dropped));
    printLine(QStringLiteral("PLAYLIST after-tab-drop count=%1 tab2=%2 order=%3")
                  .arg(list->count())
                  .arg(tabs->tabData(1).toInt())
                  .arg(listOrder(list)));

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Evening show"));
    printLine(QStringLiteral("PLAYLIST name=%1 tooltip=%2").arg(name->text(), tabs->tabToolTip(tabs->currentIndex())));
    waitForThumbnails(list);
    saveWindow(window, QStringLiteral("playlist_after.png"));

    drags.press(tiles);
    QTest::qWaitFor([list] { return list->viewMode() == QListView::IconMode; }, 5000);
    settleBeforePicture();
    printLine(QStringLiteral("PLAYLIST tiles=%1").arg(list->viewMode() == QListView::IconMode));
    saveWindow(window, QStringLiteral("playlist_tiles.png"));
}

// Waits (with the event loop running) until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Waits as the program's own event loop does, woken at once by every event (a message from the
// peer, a timer); QTest::qWaitFor and qWait sleep 10 ms between their rounds of events, so a
// message waited up to that long. For the stages that time the program's own reactions.
bool waitAwake(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    bool met = condition();
    if (met || deadline.hasExpired())
        return met;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if ((met = condition()) || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return met;
}

// Waits until the standby deck holds the list's current clip ready: a TAKE before that is
// refused. Says so in a "STANDBY not-ready" line when the time is up.
bool waitForStandbyReady(QListWidget* list, int timeoutMs = 30000)
{
    MacroControl* control = MacroControl::currentForTests();
    PlaylistModel* model = control ? control->model() : nullptr;
    const quint64 id = list && list->currentItem() ? list->currentItem()->data(playlist_view::ItemIdRole).toULongLong() : 0;
    const bool ready = model && id != 0 && waitUntil([&] {
        return model->cueItemId() == id && model->cueState() == PlaylistCueState::Ready;
    }, timeoutMs);
    if (!ready)
        printLine(QStringLiteral("STANDBY not-ready item=%1 cue=%2 state=%3")
                      .arg(id)
                      .arg(model ? model->cueItemId() : 0)
                      .arg(model ? int(model->cueState()) : -1));
    return ready;
}

QCheckBox* checkBoxNamed(QWidget* parent, const QString& text)
{
    for (QCheckBox* box : parent->findChildren<QCheckBox*>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

// Waits until the list's current clip is ON AIR.
bool waitForOnAir(QListWidget* list, int timeoutMs = 15000)
{
    MacroControl* control = MacroControl::currentForTests();
    PlaylistModel* model = control ? control->model() : nullptr;
    const quint64 id = list && list->currentItem() ? list->currentItem()->data(playlist_view::ItemIdRole).toULongLong() : 0;
    return model && id != 0 && waitUntil([&] { return model->onAirItemId() == id; }, timeoutMs);
}

// A real double click on a list row, once a click has selected it and its cue and analysis are
// done: those run on the GUI thread that also sends the synthetic clicks, and would otherwise hold
// the second click back past the double-click interval (only a selection is then seen).
void doubleClickSelectedRow(plovis::test::XTestInput& input, QListWidget* list, int row)
{
    const QPoint centre = list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
    input.click(centre);
    waitUntil([&] { return list->currentRow() == row; }, 10000);
    waitForStandbyReady(list);
    waitUntil([&] { return !list->item(row)->data(playlist_view::AnalyzingRole).toBool(); }, kAnalysisWaitMs);
    input.doubleClick(centre);
}

// Return (TAKE) on the selected row, once the standby deck holds it ready, until onAir holds: a
// TAKE before that is refused.
// A TAKE that went through but shows late (a loaded machine) is waited for, never pressed again:
// a second Return would take the next row.
bool takeUntil(QWidget* window, QListWidget* list, const std::function<bool()>& onAir)
{
    MacroControl* control = MacroControl::currentForTests();
    PlaylistModel* model = control ? control->model() : nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        waitForStandbyReady(list, 10000);
        const quint64 before = model ? model->onAirItemId() : 0;
        QApplication::setActiveWindow(window);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        if (waitUntil(onAir, 5000))
            return true;
        if (model && model->onAirItemId() != before) {
            printLine(QStringLiteral("TAKE shown late"));
            return waitUntil(onAir, 30000);
        }
    }
    return false;
}

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget* target)
        : QObject(target)
        , target_(target)
    {
        target->installEventFilter(this);
    }
    int presses() const { return presses_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_ && event->type() == QEvent::MouseButtonPress)
            ++presses_;
        return false;
    }

private:
    QWidget* target_;
    int presses_ = 0;
};

// A click of the real pointer on widget where it stands once its layout has settled: on a loaded
// machine a layout still pending when the aim is taken moves the widget before the click lands
// (the ON AIR panel's rows change with the clip). Aims again only when the press did not reach
// the widget, so a slow click is never doubled. True once the widget had the press.
// area: the part of the widget to click, in its own coordinates (the whole widget without one).
bool clickWhereItStands(plovis::test::XTestInput& pointer, QWidget* widget, const std::function<QRect()>& area = {})
{
    PressCounter counter(widget);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QRect last;
        for (int settle = 0; settle < 25; ++settle) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect local = area ? area() : widget->rect();
            const QRect now(widget->mapToGlobal(local.topLeft()), local.size());
            if (now == last)
                break;
            last = now;
            QTest::qWait(200);
        }
        pointer.click(last.center());
        if (waitUntil([&counter] { return counter.presses() > 0; }, 3000))
            return true;
    }
    return false;
}

// PLAY on the ON AIR panel with the real pointer until the panel shows the clip playing: a click
// while the TAKE still holds the button disabled is lost, and the clip would stay paused.
bool clickPlayUntilPlaying(plovis::test::XTestInput& pointer, QWidget* window, QPushButton* play)
{
    auto* panel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    if (!panel)
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (panel->isPlayActive())
            return true;
        waitUntil([play] { return play->isEnabled(); }, 10000);
        clickWhereItStands(pointer, play);
        if (waitUntil([panel] { return panel->isPlayActive(); }, 5000))
            return true;
    }
    return false;
}

// The settings dialog runs its own event loop, opened one turn after the request: the operator's
// part runs inside it from the modal script, then Close. True once the dialog has come and gone.
bool inSettings(const std::function<void()>& request, const QString& page,
                const std::function<void(ControllerSettingsDialog*)>& act, bool close = true)
{
    bool ran = false;
    plovis::test::ModalScript script;
    script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* modal) {
        auto* dialog = qobject_cast<ControllerSettingsDialog*>(modal);
        if (dialog && !page.isEmpty())
            dialog->selectPage(page);
        if (dialog)
            QTest::qWaitForWindowExposed(dialog, 5000);
        if (dialog)
            act(dialog);
        ran = true;
        if (!close)
            return;
        if (auto* button = modal->findChild<QPushButton*>(QStringLiteral("closeSettingsButton")))
            button->click();
    });
    request();
    const bool closed = waitUntil(
        [&] { return ran && !QApplication::activeModalWidget(); }, close ? 120000 : 5000);
    return ran && (closed || !close);
}

// A right click with real pointer input on a multi-row cell; the menu (its own event loop) is
// read and closed from a timer: one "MULTIROW cellmenu <entry>" line per disabled entry.
void printCellMenu(QListWidget* list, QListWidgetItem* row, int column)
{
    plovis::test::XTestInput pointer;
    if (!pointer.available()) {
        printLine(QStringLiteral("MULTIROW cellmenu missing %1").arg(pointer.unavailableReason()));
        return;
    }
    list->scrollToItem(row);
    waitUntil([&] { return list->viewport()->rect().contains(list->visualItemRect(row).center()); }, 5000);
    const QRect cell = playlist_view::multiRowCellLayout(list->visualItemRect(row)).cellRects[size_t(column)];
    auto* reader = new QTimer(qApp);
    auto read = std::make_shared<bool>(false);
    QObject::connect(reader, &QTimer::timeout, qApp, [reader, read] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->objectName() != QLatin1String("playlistMultiRowCellMenu"))
            return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->isEnabled())
                printLine(QStringLiteral("MULTIROW cellmenu %1").arg(action->text()));
        }
        *read = true;
        reader->deleteLater();
        menu->close();
    });
    reader->start(50);
    pointer.click(list->viewport()->mapToGlobal(cell.center()), Qt::RightButton);
    waitUntil([&] { return *read; }, 5000);
    printLine(QStringLiteral("MULTIROW cellmenu read=%1").arg(*read));
}

// The multi-output window's mode check box and Output 2's "Use" box and screen chooser (null
// when missing).
struct Out2Controls
{
    QCheckBox* mode = nullptr;
    QCheckBox* use = nullptr;
    QComboBox* screen = nullptr;
};

Out2Controls out2Controls(QWidget* output)
{
    Out2Controls controls;
    controls.mode = output->findChild<QCheckBox*>(QStringLiteral("multiOutputMode"));
    QWidget* column = output->findChild<QWidget*>(QStringLiteral("multiOutputColumn2"));
    controls.use = column ? checkBoxNamed(column, QStringLiteral("Use")) : nullptr;
    for (QComboBox* combo : column ? column->findChildren<QComboBox*>() : QList<QComboBox*>()) {
        if (combo->findData(QStringLiteral("*none*")) >= 0)
            controls.screen = combo;
    }
    return controls;
}

void actOnMultiRow(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* playlist = window->findChild<PlaylistPanel*>();
    auto* single = window->findChild<QPushButton*>(QStringLiteral("programVideoOutputButton"));
    auto* multi = window->findChild<QPushButton*>(QStringLiteral("programMultiOutputButton"));
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    if (!list || !playlist || !single || !multi || !settings) {
        printLine(QStringLiteral("MULTIROW missing"));
        return;
    }
    waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("multiOutputWindow")) != nullptr; }, 5000);
    QWidget* output = window->findChild<QWidget*>(QStringLiteral("multiOutputWindow"));
    printLine(QStringLiteral("MULTIROW window=%1 rows=%2 multi-shown=%3")
                  .arg(output != nullptr)
                  .arg(playlist->isMultiRowMode())
                  .arg(multi->isVisible()));
    if (!output)
        return;
    const bool done = inSettings([settings] { settings->trigger(); }, QStringLiteral("multi_output"),
                                 [&](ControllerSettingsDialog* dialog) {
    printLine(QStringLiteral("MULTIROW settings shows=%1 title=%2 page=%3")
                  .arg(output->isVisible()).arg(output->windowTitle(), dialog->currentPageId()));

    const Out2Controls controls = out2Controls(output);
    QCheckBox* mode = controls.mode;
    QCheckBox* use = controls.use;
    QComboBox* screen = controls.screen;
    if (!mode || !use) {
        printLine(QStringLiteral("MULTIROW controls missing"));
        return;
    }
    QTest::mouseClick(mode, Qt::LeftButton, Qt::NoModifier, QPoint(8, mode->height() / 2));
    // OUT 2 on no display: its full-screen window would cover the controller on this one screen.
    if (screen) {
        const int none = screen->findData(QStringLiteral("*none*"));
        if (none >= 0)
            screen->setCurrentIndex(none);
    }
    QTest::mouseClick(use, Qt::LeftButton, Qt::NoModifier, QPoint(8, use->height() / 2));
    waitUntil([&] { return mode->isChecked() && use->isChecked() && playlist->isMultiRowMode() && multi->isVisible(); }, 5000);
    printLine(QStringLiteral("MULTIROW out2-display=%1").arg(screen ? screen->currentText() : QString()));
    printLine(QStringLiteral("MULTIROW mode=%1 out2=%2 rows=%3 multi-shown=%4 multi-checked=%5")
                  .arg(mode->isChecked())
                  .arg(use->isChecked())
                  .arg(playlist->isMultiRowMode())
                  .arg(multi->isVisible())
                  .arg(multi->isChecked()));
    saveWindow(dialog, QStringLiteral("multirow_window.png"));
                                 });
    printLine(QStringLiteral("MULTIROW settings closed=%1 window-back=%2").arg(done).arg(output->isWindow() && output->isHidden()));
    waitForThumbnails(list);
    saveWindow(window, QStringLiteral("multirow_list.png"));

    QTest::mouseClick(single, Qt::LeftButton);
    waitUntil([&] { return !playlist->isMultiRowMode(); }, 5000);
    printLine(QStringLiteral("MULTIROW single rows=%1").arg(playlist->isMultiRowMode()));
    saveWindow(window, QStringLiteral("multirow_single.png"));
    QTest::mouseClick(multi, Qt::LeftButton);
    waitUntil([&] { return playlist->isMultiRowMode(); }, 5000);
    printLine(QStringLiteral("MULTIROW multi rows=%1").arg(playlist->isMultiRowMode()));

    if (list->count() >= 2)
        printCellMenu(list, list->item(1), 1);

    // The second row (OUT 2 holds the logo) ON AIR: the extra deck follows it.
    auto* file = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    if (list->count() >= 2 && file) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
        auto* multiOutput = static_cast<plovis::MultiOutputWindow*>(output);
        plovis::AuxOutputDeck* deck = multiOutput->outputDeck(0);
        // The still plays and ends at once; the deck's states are latched as they come.
        auto played = std::make_shared<QString>();
        QObject::connect(deck, &plovis::AuxOutputDeck::stateChanged, deck, [deck, played] {
            printLine(QStringLiteral("MULTIROW deck state=%1 source=%2 error=%3")
                          .arg(int(deck->state()))
                          .arg(QFileInfo(deck->sourcePath()).fileName(), deck->errorText()));
            if (deck->state() == plovis::AuxOutputDeck::State::Playing && played->isEmpty())
                *played = QFileInfo(deck->sourcePath()).fileName();
        });
        const bool onAir = takeUntil(window, list, [&] { return file->text().startsWith(QLatin1String("Clip2.")); });
        printLine(QStringLiteral("MULTIROW take onair=%1").arg(onAir));
        waitUntil([&] { return !played->isEmpty(); }, 10000);
        printLine(QStringLiteral("MULTIROW take out2-played=%1").arg(*played));
        QImage frame;
        waitUntil([&] { return !(frame = deck->grabOutputDeckFrame()).isNull(); }, 5000);
        printLine(QStringLiteral("MULTIROW take out2-frame=%1x%2").arg(frame.width()).arg(frame.height()));
        saveWindow(window, QStringLiteral("multirow_onair.png"));
    }
}

void actOnMultiAssign(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("multiOutputWindow")) != nullptr; }, 5000);
    auto* output = window->findChild<plovis::MultiOutputWindow*>(QStringLiteral("multiOutputWindow"));
    const QString picture = qEnvironmentVariable("ORVANE_ASSIGN_FILE");
    if (!list || !settings || !output || picture.isEmpty()) {
        printLine(QStringLiteral("ASSIGN missing"));
        return;
    }
    inSettings([settings] { settings->trigger(); }, QStringLiteral("multi_output"), [&](ControllerSettingsDialog*) {
    auto* mode = output->findChild<QCheckBox*>(QStringLiteral("multiOutputMode"));
    QWidget* column = output->findChild<QWidget*>(QStringLiteral("multiOutputColumn2"));
    QCheckBox* use = column ? checkBoxNamed(column, QStringLiteral("Use")) : nullptr;
    auto* rows = output->findChild<QTableWidget*>(QStringLiteral("multiOutputRows2"));
    QPushButton* assign = nullptr;
    for (QPushButton* button : column ? column->findChildren<QPushButton*>() : QList<QPushButton*>()) {
        if (button->text() == QLatin1String("Assign File..."))
            assign = button;
    }
    if (!mode || !use || !rows || !assign) {
        printLine(QStringLiteral("ASSIGN controls missing"));
        return;
    }
    for (QComboBox* combo : column->findChildren<QComboBox*>()) {
        if (const int none = combo->findData(QStringLiteral("*none*")); none >= 0)
            combo->setCurrentIndex(none);
    }
    QTest::mouseClick(mode, Qt::LeftButton, Qt::NoModifier, QPoint(8, mode->height() / 2));
    QTest::mouseClick(use, Qt::LeftButton, Qt::NoModifier, QPoint(8, use->height() / 2));
    waitUntil([&] { return mode->isChecked() && use->isChecked() && rows->rowCount() > 1; }, 5000);
    const quint64 mainItem = list->count() > 1 ? list->item(1)->data(playlist_view::ItemIdRole).toULongLong() : 0;
    const auto assigned = [&] {
        const quint64 aux = output->assignedItem(0, mainItem);
        return QStringLiteral("%1").arg(aux);
    };
    printLine(QStringLiteral("ASSIGN multi=%1 rows=%2 main=%3 before=%4").arg(mode->isChecked()).arg(rows->rowCount()).arg(mainItem).arg(assigned()));
    const QString before = assigned();

    // Cancelled at the still-image question: the row keeps what it had. The dialogs run nested
    // event loops inside the click, so the script answers them from its timer.
    const auto answerFileDialog = [picture](QWidget* modal) {
        auto* nameEdit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameEdit) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        nameEdit->setFocus();
        nameEdit->setText(picture);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        closeIfStillOpen(static_cast<QDialog*>(modal), QStringLiteral("ASSIGN"));
    };
    auto asked = std::make_shared<int>(0);
    plovis::test::ModalScript script;
    script.expectType<QFileDialog>(answerFileDialog);
    script.expectNamed(QStringLiteral("imageAddDialog"), [asked](QWidget* modal) {
        ++*asked;
        static_cast<QDialog*>(modal)->reject();
    });
    rows->setCurrentCell(1, 0);
    QTest::mouseClick(assign, Qt::LeftButton);
    waitUntil([&] {
        const QWidget* modal = QApplication::activeModalWidget();
        return script.done() && !(modal && modal->inherits("QFileDialog"));
    }, 20000);
    printLine(QStringLiteral("ASSIGN typed=%1 asked=%2").arg(script.done()).arg(*asked));
    printLine(QStringLiteral("ASSIGN cancel kept=%1").arg(assigned() == before));

    // Answered with the default 5 s.
    plovis::test::ModalScript second;
    second.expectType<QFileDialog>(answerFileDialog);
    second.expectNamed(QStringLiteral("imageAddDialog"), [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    rows->setCurrentCell(1, 0);
    QTest::mouseClick(assign, Qt::LeftButton);
    waitUntil([&] { return second.done(); }, 20000);
    const bool changed = waitUntil([&] { return assigned() != before && assigned() != QLatin1String("0"); }, 10000);
    // The row's OUT 2 cell names the assigned file once the table is rebuilt.
    waitUntil([&] { return rows->item(1, 2) && rows->item(1, 2)->text() == QFileInfo(picture).fileName(); }, 10000);
    printLine(QStringLiteral("ASSIGN added=%1 cell=%2").arg(changed).arg(rows->item(1, 2) ? rows->item(1, 2)->text() : QString()));
    });

    // TAKE of that row: the picture plays on OUT 2. The still lasts 5 s and the deck lets it go
    // at its end, so its picture is taken as soon as the deck has one: a loaded machine may
    // come back to this loop only after the end.
    plovis::AuxOutputDeck* deck = output->outputDeck(0);
    auto played = std::make_shared<QString>();
    auto shown = std::make_shared<QImage>();
    const auto grabPlayed = [deck, played, shown] {
        if (!played->isEmpty() && shown->isNull())
            *shown = deck->grabOutputDeckFrame();
    };
    QObject::connect(deck, &plovis::AuxOutputDeck::stateChanged, deck, [deck, played, grabPlayed] {
        if (deck->state() == plovis::AuxOutputDeck::State::Playing && played->isEmpty())
            *played = QFileInfo(deck->sourcePath()).fileName();
        grabPlayed();
    });
    auto* file = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    const bool onAir = takeUntil(window, list, [&] {
        grabPlayed();
        return file && !file->text().isEmpty() && file->text() != QLatin1String("-");
    });
    waitUntil([&] {
        grabPlayed();
        return !played->isEmpty() && !shown->isNull();
    }, 10000);
    const QImage frame = *shown;
    MacroControl* control = MacroControl::currentForTests();
    const quint64 onAirItem = control && control->model() ? control->model()->onAirItemId() : 0;
    const quint64 mainItem = list->count() > 1 ? list->item(1)->data(playlist_view::ItemIdRole).toULongLong() : 0;
    printLine(QStringLiteral("ASSIGN take onair=%1 row=%2 out2-played=%3 out2-frame=%4x%5")
                  .arg(onAir).arg(onAirItem == mainItem).arg(*played).arg(frame.width()).arg(frame.height()));
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        frame.save(dir + QStringLiteral("/multiassign_out2.png"));
        saveWindow(window, QStringLiteral("multiassign_controller.png"));
    }
}

// A click through the X server at the widget's point (its centre when none is given).
bool clickAt(plovis::test::XTestInput& pointer, QWidget* widget, QPoint local = QPoint(-1, -1))
{
    if (local.x() < 0)
        local = widget->rect().center();
    return pointer.click(widget->mapToGlobal(local));
}

QString onAirPageState(ControllerSettingsDialog* dialog)
{
    auto* ftb = dialog->findChild<QCheckBox*>(QStringLiteral("disableFtbButtonCheckBox"));
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("onAirStatusLabel"));
    return QStringLiteral("page=%1 ftb-ticked=%2 ftb-text=%3 status=%4 error=%5")
        .arg(dialog->currentPageId())
        .arg(ftb && ftb->isChecked())
        .arg(ftb ? ftb->text() : QString(), status ? status->text() : QString())
        .arg(status && status->property("error").toBool());
}

// File > Settings > ON AIR with real pointer input; with ORVANE_SETTINGS_TICK=1 "Disable the FTB
// button" is ticked there. Close, then the ON AIR panel and the settings file are reported; the
// mixer and video output requests open their lent pages.
void actOnSettingsFtb(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    auto* panel = window->findChild<ProgramPanel*>();
    if (!pointer.available() || !bar || !fileMenu || !settings || !panel) {
        printLine(QStringLiteral("SETTINGS missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const bool tick = qEnvironmentVariable("ORVANE_SETTINGS_TICK") == QLatin1String("1");
    printLine(QStringLiteral("SETTINGS before ftb-panel=%1").arg(panel->isFtbPanelVisible()));
    QApplication::setActiveWindow(window);
    const auto chooseSettings = [&] {
        clickAt(pointer, bar, bar->actionGeometry(fileMenu->menuAction()).center());
        if (!waitUntil([&] { return fileMenu->isVisible(); }, 5000)) {
            printLine(QStringLiteral("SETTINGS file menu did not open"));
            return;
        }
        waitForPopup(fileMenu);
        clickAt(pointer, fileMenu, fileMenu->actionGeometry(settings).center());
    };
    const bool shown = inSettings(chooseSettings, QString(), [&](ControllerSettingsDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
        const int row = dialog->navigationRow(QStringLiteral("on_air"));
        printLine(QStringLiteral("SETTINGS open page=%1 modal=%2").arg(dialog->currentPageId()).arg(dialog->isModal()));
        if (!list || row < 0)
            return;
        clickAt(pointer, list->viewport(), list->visualItemRect(list->item(row)).center());
        waitUntil([&] { return dialog->currentPageId() == QLatin1String("on_air"); }, 5000);
        auto* ftb = dialog->findChild<QCheckBox*>(QStringLiteral("disableFtbButtonCheckBox"));
        if (tick && ftb && !ftb->isChecked()) {
            clickAt(pointer, ftb, QPoint(8, ftb->height() / 2));
            waitUntil([&] { return ftb->isChecked(); }, 5000);
        }
        settleBeforePicture();
        printLine(QStringLiteral("SETTINGS %1").arg(onAirPageState(dialog)));
        saveWindow(dialog, tick ? QStringLiteral("settings_onair_ticked.png") : QStringLiteral("settings_onair_again.png"));
        // A second request while the dialog is open opens nothing.
        settings->trigger();
        // The request is handled in a later turn of the loop; a second dialog would show by then.
        holdWithoutEvent(300);
        printLine(QStringLiteral("SETTINGS second-open dialogs=%1").arg(window->findChildren<ControllerSettingsDialog*>().size()));
        if (auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeSettingsButton"))) {
            clickAt(pointer, close);
            waitUntil([&] { return !dialog->isVisible(); }, 5000);
        }
    }, false);
    waitUntil([&] { return !QApplication::activeModalWidget(); }, 10000);
    if (tick)
        waitUntil([&] { return !panel->isFtbPanelVisible(); }, 5000);
    settleBeforePicture();
    bool stored = false;
    {
        QSettings file(settingsFilePath(), QSettings::IniFormat);
        stored = file.value(QStringLiteral("onAir/disableFtbButton")).toString() == QLatin1String("true");
    }
    printLine(QStringLiteral("SETTINGS closed shown=%1 ftb-panel=%2 stored=%3 dialogs=%4")
                  .arg(shown)
                  .arg(panel->isFtbPanelVisible())
                  .arg(stored)
                  .arg(window->findChildren<ControllerSettingsDialog*>().size()));
    saveWindow(window, tick ? QStringLiteral("settings_ftb_controller.png") : QStringLiteral("settings_ftb_restarted.png"));

    // The ON AIR panel's mixer request: Audio Channels on its mixer tab.
    inSettings([panel] { emit panel->channelMixerRequested(); }, QString(), [&](ControllerSettingsDialog* dialog) {
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("audioChannelTabs"));
        printLine(QStringLiteral("SETTINGS mixer page=%1 tab=%2 routing-tab=%3")
                      .arg(dialog->currentPageId())
                      .arg(tabs ? tabs->currentIndex() : -1)
                      .arg(tabs && tabs->count() > 1));
    });
    // The video output request: the lent multi-output window.
    QWidget* output = window->findChild<QWidget*>(QStringLiteral("multiOutputWindow"));
    inSettings([panel] { emit panel->videoOutputRequested(); }, QString(), [&](ControllerSettingsDialog* dialog) {
        printLine(QStringLiteral("SETTINGS video page=%1 lent=%2 keystone-entry=%3")
                      .arg(dialog->currentPageId())
                      .arg(output && dialog->isAncestorOf(output) && output->isVisible())
                      .arg(dialog->navigationRow(QStringLiteral("keystone")) == dialog->navigationRow(QStringLiteral("multi_output")) + 1));
        saveWindow(dialog, QStringLiteral("settings_multioutput.png"));
    });
    auto* channels = window->findChild<QWidget*>(QStringLiteral("audioChannelWindow"));
    printLine(QStringLiteral("SETTINGS back multi-output=%1 channels=%2")
                  .arg(output && output->isWindow() && output->isHidden() && output->parentWidget() == window)
                  .arg(channels && channels->isWindow() && channels->isHidden()));
    // Given back, the window still works on its own.
    if (output) {
        output->show();
        waitUntil([&] { return output->isVisible(); }, 3000);
        printLine(QStringLiteral("SETTINGS multi-output alone shown=%1 top-level=%2").arg(output->isVisible()).arg(output->isWindow()));
        output->hide();
    }
}

bool waitForRelease(const QString& suffix);

// Chooses the item of a combo box with real pointer input: its popup opened by a click, the row
// clicked in the popup. True once the box shows that item.
bool chooseComboItem(plovis::test::XTestInput& pointer, QComboBox* box, int index)
{
    if (!box || index < 0 || index >= box->count())
        return false;
    clickAt(pointer, box);
    QAbstractItemView* view = box->view();
    if (!waitUntil([&] { return view->isVisible(); }, 5000))
        return false;
    waitForPopup(view);
    const QModelIndex item = view->model()->index(index, box->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    waitUntil([&] { return view->viewport()->rect().contains(view->visualRect(item).center()); }, 5000);
    clickAt(pointer, view->viewport(), view->visualRect(item).center());
    return waitUntil([&] { return box->currentIndex() == index && !view->isVisible(); }, 5000);
}

// The unit the ON AIR panel's meters speak (their tooltip), joined.
QString onAirMeterUnits(QWidget* window)
{
    QStringList units;
    if (auto* panel = window->findChild<ProgramPanel*>()) {
        for (QWidget* meter : panel->findChildren<QWidget*>()) {
            if (meter->inherits("AudioMeterWidget"))
                units << meter->toolTip();
        }
    }
    units.removeDuplicates();
    return units.join(QLatin1Char('|'));
}

// File > Settings with real pointer input, the dialog's part inside its event loop, then Close.
bool settingsFromMenu(QWidget* window, plovis::test::XTestInput& pointer,
                      const std::function<void(ControllerSettingsDialog*)>& act)
{
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    if (!bar || !fileMenu || !settings)
        return false;
    QApplication::setActiveWindow(window);
    const auto choose = [&] {
        clickAt(pointer, bar, bar->actionGeometry(fileMenu->menuAction()).center());
        if (!waitUntil([&] { return fileMenu->isVisible(); }, 5000))
            return;
        waitForPopup(fileMenu);
        clickAt(pointer, fileMenu, fileMenu->actionGeometry(settings).center());
    };
    const bool shown = inSettings(choose, QString(), [&](ControllerSettingsDialog* dialog) {
        // An add-on hand-over accepts the dialog, and its window goes with it: Close only while
        // the dialog is still there.
        const QPointer<ControllerSettingsDialog> guard(dialog);
        act(dialog);
        if (!guard || !guard->isVisible())
            return;
        if (auto* close = guard->findChild<QPushButton*>(QStringLiteral("closeSettingsButton"))) {
            clickAt(pointer, close);
            waitUntil([&] { return !guard || !guard->isVisible(); }, 5000);
        }
    }, false);
    waitUntil([&] { return !QApplication::activeModalWidget(); }, 10000);
    return shown;
}

// The navigation entry of pageId clicked with real pointer input.
bool showPage(plovis::test::XTestInput& pointer, ControllerSettingsDialog* dialog, const QString& pageId)
{
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
    const int row = dialog->navigationRow(pageId);
    if (!list || row < 0)
        return false;
    list->scrollToItem(list->item(row));
    clickAt(pointer, list->viewport(), list->visualItemRect(list->item(row)).center());
    return waitUntil([&] { return dialog->currentPageId() == pageId; }, 5000);
}

// File > Settings > Redundancy with real pointer input: the page as it opens, then the link's
// fields filled in, Set and Apply as an operator does them.
void actOnSyncSettings(QWidget* window)
{
    plovis::test::XTestInput pointer;
    if (!pointer.available()) {
        printLine(QStringLiteral("SYNCSET missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const bool shown = settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        const bool page = showPage(pointer, dialog, QStringLiteral("sync"));
        SyncSettingsPage* sync = dialog->syncPage();
        const auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
        const auto text = [sync](const char* name) {
            const auto* label = sync ? sync->findChild<QLabel*>(QLatin1String(name)) : nullptr;
            return label ? label->text() : QStringLiteral("missing");
        };
        printLine(QStringLiteral("SYNCSET page=%1 visible=%2 entry=%3 live=%4 key=%5")
                      .arg(page)
                      .arg(sync && sync->isVisible())
                      .arg(list && list->currentItem() ? list->currentItem()->text() : QString(),
                           text("syncLiveStatus"), text("syncKeyFingerprint")));
        saveWindow(dialog, QStringLiteral("sync_settings_opened.png"));
        if (!sync)
            return;
        auto* enabled = sync->findChild<QCheckBox*>(QStringLiteral("syncEnabled"));
        auto* peer = sync->findChild<QLineEdit*>(QStringLiteral("syncPeerHost"));
        auto* phrase = sync->findChild<QLineEdit*>(QStringLiteral("syncPassphrase"));
        auto* set = sync->findChild<QPushButton*>(QStringLiteral("syncSetPassphrase"));
        auto* apply = sync->findChild<QPushButton*>(QStringLiteral("syncApply"));
        if (!enabled || !peer || !phrase || !set || !apply)
            return;
        clickAt(pointer, enabled, QPoint(8, enabled->height() / 2));
        waitUntil([&] { return enabled->isChecked() && peer->isEnabled(); }, 5000);
        clickAt(pointer, peer);
        QTest::keyClicks(peer, QStringLiteral("127.0.0.1"));
        clickAt(pointer, phrase);
        QTest::keyClicks(phrase, QStringLiteral("studio pair one"));
        clickAt(pointer, set);
        const bool keyShown = waitUntil([&] { return !sync->isStoringKey() && text("syncKeyFingerprint").startsWith(QLatin1String("Key ")); }, 20000);
        printLine(QStringLiteral("SYNCSET set key=%1 shown=%2 field-empty=%3").arg(text("syncKeyFingerprint")).arg(keyShown).arg(phrase->text().isEmpty()));
        QSignalSpy applied(sync, &SyncSettingsPage::settingsApplied);
        clickAt(pointer, apply);
        waitUntil([&] { return applied.size() > 0; }, 5000);
        QString status;
        for (const QLabel* label : sync->findChildren<QLabel*>()) {
            if (label->property("settingsRole").toByteArray() == "status")
                status = label->text();
        }
        printLine(QStringLiteral("SYNCSET applied=%1 status=%2").arg(applied.size()).arg(status));
        // Apply made the runtime start the link; the live line is the runtime's own status.
        // The link starts on its own threads: a loaded machine takes its time.
        waitUntil([&] { return text("syncLiveStatus").startsWith(QLatin1String("SYNC alone")); }, 20000);
        printLine(QStringLiteral("SYNCSET live-after=%1").arg(text("syncLiveStatus")));
        saveWindow(dialog, QStringLiteral("sync_settings_applied.png"));
    });
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    printLine(QStringLiteral("SYNCSET closed shown=%1 stored enabled=%2 peer=%3 key=%4")
                  .arg(shown)
                  .arg(file.value(QStringLiteral("sync/enabled")).toString(), file.value(QStringLiteral("sync/peerHost")).toString())
                  .arg(file.contains(QStringLiteral("sync/key"))));
}

// File > Settings > Audio OUTPUT with real pointer input: the meter unit VU (the ON AIR meters
// relabel while the dialog is open), the ON AIR device ORVANE_AUDIO_SINK; then TAKE of the first
// clip ("AUDIOSET on-air", the caller listens) and, once ORVANE_DRIVER_RELEASE exists, Language &
// Time > 日本語. With ORVANE_SETTINGS_AGAIN=1 it only reports what the start-up brought back.
void actOnSettingsAudio(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!pointer.available() || !fileMenu) {
        printLine(QStringLiteral("AUDIOSET missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const QString sink = qEnvironmentVariable("ORVANE_AUDIO_SINK");
    if (qEnvironmentVariable("ORVANE_SETTINGS_AGAIN") == QLatin1String("1")) {
        settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
            showPage(pointer, dialog, QStringLiteral("audio_output"));
            auto* device = dialog->findChild<QComboBox*>(QStringLiteral("programOutputDeviceComboBox"));
            waitUntil([&] { return device && device->findData(sink) >= 0; }, 20000);
            auto* unit = dialog->findChild<QComboBox*>(QStringLiteral("levelMeterUnitComboBox"));
            printLine(QStringLiteral("AUDIOSET again unit=%1 device=%2 meters=%3 title=%4 menu=%5")
                          .arg(unit ? unit->currentText() : QString(), device ? device->currentData().toString() : QString(),
                               onAirMeterUnits(window), dialog->windowTitle(), fileMenu->title()));
            saveWindow(dialog, QStringLiteral("settings_audio_again.png"));
        });
        return;
    }

    const QString before = onAirMeterUnits(window);
    settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        const bool page = showPage(pointer, dialog, QStringLiteral("audio_output"));
        auto* unit = dialog->findChild<QComboBox*>(QStringLiteral("levelMeterUnitComboBox"));
        const bool vu = chooseComboItem(pointer, unit, unit ? unit->findData(6) : -1);
        // The ON AIR meters take the new unit in their tooltips.
        waitUntil([&] { return onAirMeterUnits(window) != before; }, 5000);
        settleBeforePicture();
        printLine(QStringLiteral("AUDIOSET page=%1 unit=%2 meters-before=%3 meters=%4")
                      .arg(page).arg(vu ? unit->currentText() : QStringLiteral("not chosen"), before, onAirMeterUnits(window)));
        saveScreen(window, QStringLiteral("settings_audio_vu_screen.png"));
        saveWindow(window, QStringLiteral("settings_audio_vu_controller.png"));
        auto* device = dialog->findChild<QComboBox*>(QStringLiteral("programOutputDeviceComboBox"));
        const bool listed = waitUntil([&] { return device && device->findData(sink) >= 0; }, 20000);
        const bool chosen = listed && chooseComboItem(pointer, device, device->findData(sink));
        auto* state = dialog->findChild<QLabel*>(QStringLiteral("programOutputDeviceState"));
        settleBeforePicture();
        printLine(QStringLiteral("AUDIOSET device listed=%1 chosen=%2 text=%3 state=%4")
                      .arg(listed).arg(chosen).arg(device ? device->currentText() : QString(),
                                                   state ? state->text().replace(QLatin1Char('\n'), QLatin1Char('|')) : QString()));
        saveWindow(dialog, QStringLiteral("settings_audio_page.png"));
    });
    {
        QSettings file(settingsFilePath(), QSettings::IniFormat);
        printLine(QStringLiteral("AUDIOSET stored unit=%1 device=%2")
                      .arg(file.value(QStringLiteral("audio/meterUnit")).toString(),
                           file.value(QStringLiteral("audio/programOutputDeviceId")).toString()));
    }

    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    if (list && list->count() > 0) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
        waitForStandbyReady(list);
        QApplication::setActiveWindow(window);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        waitForOnAir(list);
        printLine(QStringLiteral("AUDIOSET on-air"));
    }
    waitForRelease(QString());

    settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        showPage(pointer, dialog, QStringLiteral("time_language"));
        auto* language = dialog->findChild<QComboBox*>(QStringLiteral("languageComboBox"));
        const QString menuBefore = fileMenu->title();
        const bool chosen = chooseComboItem(pointer, language, language ? language->findData(1) : -1);
        waitUntil([&] { return dialog->windowTitle() != QLatin1String("Settings"); }, 5000);
        waitUntil([&] { return fileMenu->title() != menuBefore; }, 5000);
        settleBeforePicture();
        auto* status = dialog->timeLanguagePage()->findChild<QLabel*>(QStringLiteral("languageStatusLabel"));
        printLine(QStringLiteral("AUDIOSET language chosen=%1 title=%2 menu=%3 status=%4")
                      .arg(chosen).arg(dialog->windowTitle(), fileMenu->title(), status ? status->text() : QString()));
        saveScreen(window, QStringLiteral("settings_japanese_screen.png"));
        saveWindow(dialog, QStringLiteral("settings_japanese_dialog.png"));
    });
}

struct PictureComparison
{
    int worst = -1;        // largest channel difference; -1 when the sizes differ
    qint64 compared = 0;   // pixels compared
    qint64 lit = 0;        // of them, lit in the second picture (grey above 32)
    qint64 differing = 0;  // of them, more than 16 apart in some channel
};

// Two pictures of the program window's size, over the rows [fromRow, toRow), skipping the pixels
// that the program's other visible windows on its screen (but those in ignore) cover.
PictureComparison compareUncovered(QWidget* program, const QImage& first, const QImage& second, int fromRow,
                                   int toRow, const QList<QWidget*>& ignore)
{
    PictureComparison result;
    if (first.size() != second.size())
        return result;
    QList<QRect> covered;
    const QPoint origin = program->mapToGlobal(QPoint(0, 0));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != program && !ignore.contains(top) && top->isVisible() && top->screen() == program->screen())
            covered.append(top->frameGeometry().translated(-origin).adjusted(-4, -4, 4, 4));
    }
    result.worst = 0;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, first.height()); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (std::any_of(covered.cbegin(), covered.cend(), [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            ++result.compared;
            result.lit += qGray(b[x]) > 32;
            const int difference = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                             std::abs(qBlue(a[x]) - qBlue(b[x]))});
            result.worst = std::max(result.worst, difference);
            result.differing += difference > 16;
        }
    }
    return result;
}

// The keystone kernel's picture of the test pattern under the corners, at the program window's
// size, against the program window as the X server shows it: the largest channel difference
// over the pixels no other window of the program covers, and how many pixels were compared.
QPair<int, qint64> compareKeystonePicture(QWidget* program, const plovis::KeystoneCorners& corners, const QString& name)
{
    const QImage shown = program->windowHandle()->screen()->grabWindow(program->winId()).toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QImage expected(shown.size(), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    QImage source(shown.size(), QImage::Format_ARGB32);
    source.fill(Qt::black);
    auto sourceTexture = plovis::platform::GpuTexture::wrap(nullptr, source.bits(), source.width(), source.height(),
                                                            int(source.bytesPerLine()), plovis::platform::GpuFormat::Bgra8);
    auto outTexture = plovis::platform::GpuTexture::wrap(nullptr, expected.bits(), expected.width(), expected.height(),
                                                         int(expected.bytesPerLine()), plovis::platform::GpuFormat::Bgra8);
    if (!sourceTexture || !outTexture)
        return {-1, 0};
    KeystonePass pass;
    pass.homography = keystoneHomography(corners);
    pass.pattern = true;
    keystoneRows(*sourceTexture, *outTexture, pass, 0, expected.height());
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty() && !name.isEmpty()) {
        shown.save(dir + QStringLiteral("/%1_program.png").arg(name));
        expected.save(dir + QStringLiteral("/%1_reference.png").arg(name));
    }
    // The controller's own windows lie over the program window on the one screen.
    const PictureComparison comparison = compareUncovered(program, shown, expected, 0, shown.height(), {});
    return {comparison.worst, comparison.compared};
}

// The program screen's keystone on the lent keystone page with real pointer input: the editor's
// top-left corner dragged (the output updates live, with the test pattern), OK; a second drag,
// Cancel; a third opening shows the first keystone on the output again.
void actOnSettingsKeystone(QWidget* window)
{
    plovis::test::XTestInput pointer;
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("multiOutputWindow")) != nullptr; }, 5000);
    auto* multi = static_cast<plovis::MultiOutputWindow*>(window->findChild<QWidget*>(QStringLiteral("multiOutputWindow")));
    if (!pointer.available() || !settings || !program || !program->isVisible() || !multi) {
        printLine(QStringLiteral("KEYSTONE missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const QString screen = program->screen()->name();
    printLine(QStringLiteral("KEYSTONE program=%1x%2").arg(program->width()).arg(program->height()));
    // The controller window with its EDIT column spans the screen: moved right, it leaves the
    // program window's left part uncovered (the drags below republish the whole picture).
    window->move(program->width() / 2, window->y());
    waitUntil([&] { return window->x() == program->width() / 2; }, 5000);
    inSettings([settings] { settings->trigger(); }, QStringLiteral("keystone"), [&](ControllerSettingsDialog* dialog) {
        // A rebuilt table leaves its old rows hidden until they are deleted: the shown button.
        const auto shownButton = [dialog] {
            for (QPushButton* button : dialog->findChildren<QPushButton*>(QStringLiteral("multiOutputScreenKeystone0"))) {
                if (button->isVisible())
                    return button;
            }
            return static_cast<QPushButton*>(nullptr);
        };
        QPushButton* edit = shownButton();
        printLine(QStringLiteral("KEYSTONE page=%1 edit=%2").arg(dialog->currentPageId()).arg(edit != nullptr));
        if (!edit)
            return;
        const struct
        {
            const char* name;
            QPointF target;  // where the top-left corner goes (normalised); negative: no drag
            QDialogButtonBox::StandardButton press;
        } passes[] = {{"first", {0.12, 0.10}, QDialogButtonBox::Ok},
                      {"second", {0.25, 0.22}, QDialogButtonBox::Cancel},
                      {"again", {-1, -1}, QDialogButtonBox::Cancel}};
        for (const auto& pass : passes) {
            plovis::test::ModalScript editorScript;
            editorScript.expectNamed(QStringLiteral("keystoneEditor"), [&](QWidget* editor) {
                auto* canvas = editor->findChild<plovis::KeystoneCanvas*>(QStringLiteral("keystoneCanvas"));
                auto* buttons = editor->findChild<QDialogButtonBox*>();
                if (!canvas || !buttons)
                    return;
                QTest::qWaitForWindowExposed(editor, 5000);
                if (pass.target.x() >= 0) {
                    const QPoint from = canvas->mapToGlobal(canvas->toWidget(canvas->corners.corners[0]).toPoint());
                    const QPoint to = canvas->mapToGlobal(canvas->toWidget(pass.target).toPoint());
                    pointer.drag(from, to, 20);
                }
                // The presenter shows the next frame with the new keystone: the window on the X
                // server matches the kernel's picture of it.
                const plovis::KeystoneCorners corners = canvas->corners;
                waitUntil([&] {
                    const auto [worst, compared] = compareKeystonePicture(program, corners, QString());
                    return worst >= 0 && worst <= 1 && compared > 200000;
                }, 5000);
                const auto [worst, compared] =
                    compareKeystonePicture(program, corners, QStringLiteral("keystone_%1").arg(QLatin1String(pass.name)));
                printLine(QStringLiteral("KEYSTONE %1 corners=%2 worst=%3 compared-enough=%4 compared=%5")
                              .arg(QLatin1String(pass.name), formatKeystoneCorners(corners))
                              .arg(worst)
                              .arg(compared > 200000)
                              .arg(compared));
                saveScreen(editor, QStringLiteral("keystone_%1_screen.png").arg(QLatin1String(pass.name)));
                clickAt(pointer, buttons->button(pass.press));
            });
            printLine(QStringLiteral("KEYSTONE %1 open visible=%2 at=%3,%4")
                          .arg(QLatin1String(pass.name))
                          .arg(edit->isVisible())
                          .arg(edit->mapToGlobal(edit->rect().center()).x())
                          .arg(edit->mapToGlobal(edit->rect().center()).y()));
            clickAt(pointer, edit);
            const bool edited = waitUntil(
                [&] { return editorScript.done() && !dialog->findChild<QDialog*>(QStringLiteral("keystoneEditor")); }, 30000);
            if (!edited) {
                QWidget* modal = QApplication::activeModalWidget();
                printLine(QStringLiteral("KEYSTONE %1 editor not done, modal=%2").arg(QLatin1String(pass.name), modal ? modal->objectName() : QString()));
            }
            // The table is rebuilt after each edit: a shown button again.
            waitUntil([&] { return shownButton() != nullptr; }, 5000);
            printLine(QStringLiteral("KEYSTONE %1 stored=%2").arg(QLatin1String(pass.name),
                                                                  formatKeystoneCorners(loadMultiOutputConfig().screenKeystones.value(screen, plovis::KeystoneCorners{}))));
            // The table is rebuilt after each edit.
            edit = shownButton();
            if (!edit)
                return;
        }
        saveWindow(dialog, QStringLiteral("settings_keystone.png"));
    });
}

// The NDI page's state in one line: the master switch, the destinations listed, ON AIR's choice,
// its source row and the ON AIR status line.
QString ndiPageState(ControllerSettingsDialog* dialog)
{
    NetworkVideoSettingsPage* page = dialog->networkVideoPage();
    if (!page)
        return QStringLiteral("no-page");
    auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("networkVideoOutputEnabled"));
    auto* list = page->findChild<QListWidget*>(QStringLiteral("ndiOutputList"));
    auto* onAir = page->findChild<QComboBox*>(QStringLiteral("ndiDestination0"));
    auto* row = page->findChild<QLabel*>(QStringLiteral("ndiSourceState0"));
    auto* status = page->findChild<QLabel*>(QStringLiteral("networkVideoStatus"));
    QStringList names;
    for (int i = 0; list && i < list->count(); ++i)
        names << list->item(i)->text();
    return QStringLiteral("enabled=%1 list=%2 onair=%3 row=%4 status=%5")
        .arg(enabled && enabled->isChecked())
        .arg(names.join(QLatin1Char('|')), onAir ? onAir->currentText() : QString(), row ? row->text() : QString(),
             status ? status->text().replace(QLatin1Char('\n'), QLatin1Char('|')) : QString());
}

void actOnTake(QWidget* window);

// File > Settings > NDI with real pointer input, with a clip ON AIR: the master switch on, Add…
// named "Studio A" (typed into the prompt, OK clicked), ON AIR's destination set to it; then the
// page is reported once its ON AIR row says the output runs. The dialog stays open until the
// test's receiver is done (HOME/ndi-done). With ORVANE_NDI_AGAIN=1 the page is only reported.
void actOnSettingsNdi(QWidget* window)
{
    plovis::test::XTestInput pointer;
    if (!pointer.available()) {
        printLine(QStringLiteral("NDISET missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const bool again = qEnvironmentVariable("ORVANE_NDI_AGAIN") == QLatin1String("1");
    actOnTake(window);
    const QString done = QDir::home().filePath(QStringLiteral("ndi-done"));
    settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        printLine(QStringLiteral("NDISET page=%1").arg(showPage(pointer, dialog, QStringLiteral("network_video"))));
        NetworkVideoSettingsPage* page = dialog->networkVideoPage();
        if (!page)
            return;
        auto* row = page->findChild<QLabel*>(QStringLiteral("ndiSourceState0"));
        const auto running = [&] { return row->text() == qtTrId("network_video.output_running"); };
        if (!again) {
            printLine(QStringLiteral("NDISET before %1").arg(ndiPageState(dialog)));
            auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("networkVideoOutputEnabled"));
            // On its box: the rest of a full-width check box's row is no part of the button.
            QStyleOptionButton option;
            option.initFrom(enabled);
            clickAt(pointer, enabled, enabled->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, enabled).center());
            waitUntil([&] { return enabled->isChecked(); }, 5000);
            plovis::test::ModalScript prompt;
            prompt.expectNamed(QStringLiteral("ndiOutputNamePrompt"), [&](QWidget* modal) {
                auto* edit = modal->findChild<QLineEdit*>();
                auto* buttons = modal->findChild<QDialogButtonBox*>();
                if (!edit || !buttons)
                    return;
                QTest::qWaitForWindowExposed(modal, 5000);
                printLine(QStringLiteral("NDISET proposed=%1").arg(edit->text()));
                edit->selectAll();
                QTest::keyClicks(edit, QStringLiteral("Studio A"));
                clickAt(pointer, buttons->button(QDialogButtonBox::Ok));
            });
            clickAt(pointer, page->findChild<QPushButton*>(QStringLiteral("ndiOutputAdd")));
            waitUntil([&] { return prompt.done() && QApplication::activeModalWidget() == dialog; }, 20000);
            auto* onAir = page->findChild<QComboBox*>(QStringLiteral("ndiDestination0"));
            const int index = onAir->findText(QStringLiteral("Studio A"));
            printLine(QStringLiteral("NDISET chosen=%1").arg(chooseComboItem(pointer, onAir, index)));
        }
        printLine(QStringLiteral("NDISET running=%1").arg(waitUntil(running, 30000)));
        printLine(QStringLiteral("NDISET state %1").arg(ndiPageState(dialog)));
        saveWindow(dialog, again ? QStringLiteral("settings_ndi_again.png") : QStringLiteral("settings_ndi.png"));
        printLine(QStringLiteral("NDISET receive"));
        printLine(QStringLiteral("NDISET released=%1").arg(waitUntil([&] { return QFileInfo::exists(done); }, 60000)));
        QFile::remove(done);
    });
    printLine(QStringLiteral("NDISET closed"));
}

// The settings dialog open when the system asks the program to close: "READY" from inside it.
void actOnSettingsSignal(QWidget* window)
{
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    QWidget* output = window->findChild<QWidget*>(QStringLiteral("multiOutputWindow"));
    if (!settings)
        return;
    inSettings([settings] { settings->trigger(); }, QStringLiteral("keystone"), [](ControllerSettingsDialog* dialog) {
        printLine(QStringLiteral("SETTINGS open page=%1").arg(dialog->currentPageId()));
        printLine(QStringLiteral("READY"));
    }, false);
    waitUntil([&] { return !QApplication::activeModalWidget(); }, 60000);
    printLine(QStringLiteral("SETTINGS after-signal multi-output=%1")
                  .arg(output && output->isWindow() && output->isHidden() ? QStringLiteral("back") : QStringLiteral("gone")));
}

// Every row's thumbnail state once none is still loading; the list, then the tiles.
void actOnThumbnails(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* tiles = window->findChild<QToolButton*>(QStringLiteral("playlistTileViewButton"));
    if (!list || !tiles) {
        printLine(QStringLiteral("THUMBS missing"));
        return;
    }
    const auto loading = [list] {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(playlist_view::ThumbnailLoadingRole).toBool()
                || list->item(row)->data(playlist_view::AnalyzingRole).toBool())
                return true;
        }
        return false;
    };
    const bool settled = waitUntil([&] { return !loading(); }, 60000);
    settleBeforePicture();
    printLine(QStringLiteral("THUMBS settled=%1 rows=%2").arg(settled).arg(list->count()));
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        printLine(QStringLiteral("THUMBS row %1|%2|%3|%4")
                      .arg(item->data(playlist_view::DisplayNameRole).toString())
                      .arg(item->data(playlist_view::ThumbnailLoadingRole).toBool())
                      .arg(item->data(playlist_view::ThumbnailErrorRole).toString())
                      .arg(item->data(playlist_view::OfflineRole).toBool()));
    }
    saveWindow(window, QStringLiteral("thumbnails_list.png"));
    QTest::mouseClick(tiles, Qt::LeftButton);
    waitUntil([&] { return list->viewMode() == QListView::IconMode; }, 5000);
    settleBeforePicture();
    printLine(QStringLiteral("THUMBS tiles=%1").arg(list->viewMode() == QListView::IconMode));
    saveWindow(window, QStringLiteral("thumbnails_tiles.png"));
}

// Answers every question box of the close (ON AIR, unsaved project) with its accepting or
// discarding button.
void answerCloseQuestions(const QString& tag, bool discardChanges = false)
{
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, qApp, [tag, discardChanges] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Discarding keeps a project file that several runs share as it was.
        QList<QAbstractButton*> buttons = box->buttons();
        if (discardChanges) {
            std::stable_partition(buttons.begin(), buttons.end(), [box](QAbstractButton* button) {
                return box->buttonRole(button) == QMessageBox::DestructiveRole;
            });
        }
        for (QAbstractButton* button : std::as_const(buttons)) {
            const QMessageBox::ButtonRole role = box->buttonRole(button);
            if (role == QMessageBox::DestructiveRole || role == QMessageBox::YesRole
                || role == QMessageBox::AcceptRole) {
                printLine(QStringLiteral("%1 answered %2").arg(tag, button->text()));
                button->click();
                return;
            }
        }
    });
    answer->start(200);
}

// The text the footer shows now, or empty.
QString footerText(QWidget* window)
{
    QStringList texts;
    if (auto* area = window->findChild<QWidget*>(QStringLiteral("footerMessageArea"))) {
        for (QLabel* label : area->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        }
    }
    return texts.join(QLatin1Char(' '));
}

// A clip cued on the standby deck, then File > Restore Previous Session over it: the project
// opened at start-up serves as the previous session.
void actOnCueRestore(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* restore = window->findChild<QAction*>(QStringLiteral("restorePreviousSessionAction"));
    if (!list || list->count() < 1 || !restore) {
        printLine(QStringLiteral("RESTORE missing"));
        return;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    waitForStandbyReady(list);
    const QString previous = previousSessionFilePath();
    QDir().mkpath(QFileInfo(previous).absolutePath());
    QFile::remove(previous);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--open-project"));
    const bool copied = at >= 0 && at + 1 < arguments.size() && QFile::copy(arguments.at(at + 1), previous);
    printLine(QStringLiteral("RESTORE cued=%1 previous=%2").arg(list->currentRow()).arg(copied));
    restore->trigger();
    waitUntil([window] { return footerText(window).contains(QLatin1String("previous session")); }, 10000);
    printLine(QStringLiteral("RESTORE footer=%1 count=%2").arg(footerText(window)).arg(list->count()));
}

// The seven bars across the top of the clips' SMPTE pattern, each as three digits of red, green
// and blue above half: "111,110,011,010,101,100,001" from 75 % grey to blue. Each bar is read
// as the mean of a 5 x 5 block at a third of the height, so a coding error of one pixel does not
// change it; empty for an empty picture.
QString smpteBarCodes(const QImage& frame)
{
    if (frame.width() < 70 || frame.height() < 30)
        return {};
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    QStringList codes;
    for (int bar = 0; bar < 7; ++bar) {
        const int cx = image.width() * (2 * bar + 1) / 14;
        const int cy = image.height() / 3;
        int red = 0, green = 0, blue = 0;
        for (int y = cy - 2; y <= cy + 2; ++y) {
            for (int x = cx - 2; x <= cx + 2; ++x) {
                const QRgb pixel = image.pixel(x, y);
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
            }
        }
        codes.append(QStringLiteral("%1%2%3").arg(red / 25 > 127).arg(green / 25 > 127).arg(blue / 25 > 127));
    }
    return codes.join(QLatin1Char(','));
}

void actOnTake(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    if (!list || list->count() < 1 || !program) {
        printLine(QStringLiteral("TAKE missing"));
        return;
    }
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    printLine(QStringLiteral("TAKE selected=%1")
                  .arg(list->currentItem() ? list->currentItem()->data(playlist_view::ItemIdRole).toULongLong() : 0));
    waitForStandbyReady(list);
    if (!qEnvironmentVariable("ORVANE_SCREENSHOT_DIR").isEmpty())
        saveWindow(window, QStringLiteral("take_standby_controller.png"));  // cued, nothing ON AIR yet
    QApplication::setActiveWindow(window);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    // The clip's bars on the program output (the clip lasts a second, then the next one follows).
    QString bars;
    QImage composed;
    const bool shown = waitUntil([&] {
        if (const auto capture = ProgramGpuOutput::captureRunningMonitorFrame()) {
            composed = capture();
            bars = smpteBarCodes(composed);
        }
        return bars == QLatin1String("111,110,011,010,101,100,001");
    }, 15000);
    printLine(QStringLiteral("TAKE program shown=%1 bars=%2 size=%3x%4")
                  .arg(shown).arg(bars).arg(composed.width()).arg(composed.height()));
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        composed.save(dir + QStringLiteral("/take_program_output.png"));
    if (!dir.isEmpty() && program->windowHandle()) {
        const QImage picture = program->windowHandle()->screen()->grabWindow(program->winId()).toImage();
        const bool saved = picture.save(dir + QStringLiteral("/take_program.png"));
        printLine(QStringLiteral("TAKE picture saved=%1 size=%2x%3").arg(saved).arg(picture.width()).arg(picture.height()));
        saveWindow(window, QStringLiteral("take_controller.png"));
    }
}

// The preview output on the second of two screens: the program window goes onto the first
// screen beside a smaller controller window, the second screen is ticked on the settings page with
// real pointer input, and the preview window that appears there is compared with the program
// window as the X server shows both: the largest channel difference above the counter band over
// the pixels no other window covers.
void actOnPreviewOutput(QWidget* window)
{
    plovis::test::XTestInput pointer;
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!pointer.available() || !settings || !program || screens.size() < 2) {
        printLine(QStringLiteral("PREVIEW missing screens=%1 %2").arg(screens.size()).arg(pointer.unavailableReason()));
        return;
    }
    QScreen* first = QGuiApplication::primaryScreen();
    QScreen* second = screens.at(0) == first ? screens.at(1) : screens.at(0);
    window->showNormal();
    placeWindowOnScreen(window, first, QRect(first->geometry().topLeft() + QPoint(0, 0), QSize(1100, 800)));
    placeWindowOnScreen(program, first, first->geometry());
    QTest::qWait(1500);  // the preview output's poll sees the layout settle
    printLine(QStringLiteral("PREVIEW screens=%1,%2 program=%3").arg(first->name(), second->name(), program->screen()->name()));
    const int index = int(screens.indexOf(second));
    bool ticked = false;
    inSettings([settings] { settings->trigger(); }, QStringLiteral("preview_output"), [&](ControllerSettingsDialog* dialog) {
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("previewOutputScreen%1").arg(index));
        printLine(QStringLiteral("PREVIEW page=%1 box=%2 enabled=%3 text=%4")
                      .arg(dialog->currentPageId())
                      .arg(box != nullptr)
                      .arg(box && box->isEnabled())
                      .arg(box ? box->text() : QString()));
        if (!box || !box->isEnabled())
            return;
        if (auto* scroll = qobject_cast<QScrollArea*>(box->parentWidget() ? box->parentWidget()->parentWidget() : nullptr))
            scroll->ensureWidgetVisible(box);
        clickAt(pointer, box, QPoint(8, box->height() / 2));
        ticked = waitUntil([&] { return box->isChecked(); }, 10000);
        const bool appeared = waitUntil([] {
            QWidget* preview = topLevel(QStringLiteral("previewOutputWindow"));
            return preview && preview->isVisible();
        }, 10000);
        printLine(QStringLiteral("PREVIEW ticked=%1 appeared-with-dialog=%2").arg(ticked).arg(appeared));
        saveScreen(dialog, QStringLiteral("preview_output_page.png"));
    });
    QWidget* preview = topLevel(QStringLiteral("previewOutputWindow"));
    const bool shown = preview && waitUntil([&] { return preview->isVisible(); }, 10000);
    printLine(QStringLiteral("PREVIEW window=%1 screen=%2 geometry=%3x%4")
                  .arg(shown)
                  .arg(shown ? preview->screen()->name() : QString())
                  .arg(shown ? preview->width() : 0)
                  .arg(shown ? preview->height() : 0));
    if (!shown)
        return;
    actOnTake(window);
    const auto grab = [](QWidget* widget) {
        return widget->windowHandle()->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // The preview window shows the program's picture once its presenter has drawn a frame of it.
    waitUntil([&] {
        const QImage programNow = grab(program);
        const QImage previewNow = grab(preview);
        const PictureComparison now =
            compareUncovered(program, programNow, previewNow, 0, previewNow.height() * 7 / 10, {preview});
        return now.worst >= 0 && now.worst <= 1 && now.lit > now.compared / 2;
    }, 10000);
    const QImage shownProgram = grab(program);
    const QImage shownPreview = grab(preview);
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        shownProgram.save(dir + QStringLiteral("/preview_output_program.png"));
        shownPreview.save(dir + QStringLiteral("/preview_output_preview.png"));
    }
    const int band = shownPreview.height() * 7 / 10;
    const PictureComparison comparison = compareUncovered(program, shownProgram, shownPreview, 0, band, {preview});
    // The counter cells of the overlay lie in the band below.
    const PictureComparison counters =
        compareUncovered(program, shownProgram, shownPreview, band, shownPreview.height(), {preview});
    printLine(QStringLiteral("PREVIEW band differing=%1 compared=%2").arg(counters.differing).arg(counters.compared));
    printLine(QStringLiteral("PREVIEW compare worst=%1 compared=%2 lit=%3 sizes=%4x%5/%6x%7")
                  .arg(comparison.worst)
                  .arg(comparison.compared)
                  .arg(comparison.lit)
                  .arg(shownProgram.width())
                  .arg(shownProgram.height())
                  .arg(shownPreview.width())
                  .arg(shownPreview.height()));
    saveScreen(preview, QStringLiteral("preview_output_screen.png"));
}

// TAKE of the first clip, the second row's logo on the DSK; then, once the monitor shows the logo
// for a while, the engine's own capture of the program picture goes to the screenshot folder.
void actOnTakeAndDsk(QWidget* window)
{
    actOnTake(window);
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* dsk = window->findChild<QPushButton*>(QStringLiteral("dskOnButton"));
    auto* dskPlay = window->findChild<QPushButton*>(QStringLiteral("dskPlayButton"));
    if (!list || list->count() < 2 || !dsk || !dskPlay) {
        printLine(QStringLiteral("NDIDSK missing"));
        return;
    }
    QApplication::setActiveWindow(window);
    list->setFocus();
    for (int press = 0; press < 4 && list->currentRow() != 1; ++press)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::qWait(1000);  // the DSK deck prepares the logo
    dsk->click();
    printLine(QStringLiteral("NDIDSK on=%1").arg(waitUntil([&] { return !dskPlay->isHidden(); }, 10000)));
    QTest::qWait(2000);  // past the DSK's mix
    QImage picture;
    waitUntil([&] {
        if (const auto capture = ProgramGpuOutput::captureRunningMonitorFrame())
            picture = capture();
        return !picture.isNull();
    }, 10000);
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    const bool saved = !picture.isNull() && picture.save(dir + QStringLiteral("/ndi_engine_program.png"));
    printLine(QStringLiteral("NDIDSK captured=%1 size=%2x%3").arg(saved).arg(picture.width()).arg(picture.height()));
}

// TAKE of the first row with multi-output on, then the ON AIR clip paused: the OUT 2 deck plays
// its file and pauses with it.
void actOnOut2Paused(QWidget* window)
{
    waitUntil([&] { return window->findChild<plovis::MultiOutputWindow*>(QStringLiteral("multiOutputWindow")); }, 5000);
    auto* output = window->findChild<plovis::MultiOutputWindow*>(QStringLiteral("multiOutputWindow"));
    auto* play = window->findChild<QAction*>(QStringLiteral("onAirMenuToggleOnAirPlayback"));
    plovis::AuxOutputDeck* deck = output ? output->outputDeck(0) : nullptr;
    if (!deck || !play) {
        printLine(QStringLiteral("OUT2NDI missing"));
        return;
    }
    actOnTake(window);
    using State = plovis::AuxOutputDeck::State;
    const bool playing = waitUntil([&] { return deck->state() == State::Playing; }, 15000);
    printLine(QStringLiteral("OUT2NDI playing=%1 source=%2").arg(playing).arg(QFileInfo(deck->sourcePath()).fileName()));
    play->trigger();
    const bool paused = waitUntil([&] { return deck->state() == State::Paused; }, 10000);
    printLine(QStringLiteral("OUT2NDI paused=%1").arg(paused));
}

// Once the caller's marker is there: OFF AIR (the press again that OFF AIR may ask for
// included), the DSK staying on.
void actOffAirUnderDsk(QWidget* window)
{
    auto* panel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    auto* offAir = window->findChild<QAction*>(QStringLiteral("onAirMenuOffAir"));
    auto* dskPlay = window->findChild<QPushButton*>(QStringLiteral("dskPlayButton"));
    if (!panel || !offAir || !dskPlay) {
        printLine(QStringLiteral("NDIDSK offair missing"));
        return;
    }
    const QString go = QDir::home().filePath(QStringLiteral("ndi-offair"));
    if (!waitUntil([&] { return QFileInfo::exists(go); }, 120000))
        return;
    offAir->trigger();
    if (!waitUntil([&] { return !panel->hasMedia(); }, 500))
        offAir->trigger();
    const bool ended = waitUntil([&] { return !panel->hasMedia(); }, 10000);
    QTest::qWait(1000);  // past the cut's last frames
    printLine(QStringLiteral("NDIDSK offair=%1 dsk=%2").arg(ended).arg(!dskPlay->isHidden()));
}

// The first label of the window whose text holds part, or null.
QLabel* labelShowing(QWidget* window, const QString& part)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(part))
            return label;
    }
    return nullptr;
}

// The Stream Deck side is driven by the test's simulated panels; this only selects the clip and
// reports what the panels did to the program.
// Once the file <marker> exists in HOME, selects the first clip and prints "<tag> selected"
// after its standby; the ON AIR panel, or null after "<tag> no go" / "<tag> missing".
ProgramPanel* selectFirstClipOnGo(QWidget* window, const QString& tag, const QString& marker)
{
    const QString go = QDir::home().filePath(marker);
    if (!waitUntil([&] { return QFileInfo::exists(go); }, 90000)) {
        printLine(tag + QStringLiteral(" no go"));
        return nullptr;
    }
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    if (!list || list->count() < 1 || !onAir) {
        printLine(tag + QStringLiteral(" missing"));
        return nullptr;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    waitForStandbyReady(list);
    printLine(tag + QStringLiteral(" selected"));
    return onAir;
}

void actOnStreamDeck(QWidget* window)
{
    printLine(QStringLiteral("DECK pid=%1").arg(QCoreApplication::applicationPid()));
    ProgramPanel* onAir = selectFirstClipOnGo(window, QStringLiteral("DECK"), QStringLiteral("deck-go"));
    if (!onAir)
        return;
    printLine(QStringLiteral("DECK onair=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 60000)));
    const int before = onAir->masterFaderValue();
    waitUntil([&] { return onAir->masterFaderValue() != before; }, 60000);
    printLine(QStringLiteral("DECK master=%1 -> %2").arg(before).arg(onAir->masterFaderValue()));
    printLine(QStringLiteral("READY"));
}

// After the test's key flood: every player settles, then comes back to a known state that an
// operator can work from, through the same operations the keys ran.
void actOnKeyFlood(QWidget* window)
{
    printLine(QStringLiteral("KEYFLOOD pid=%1").arg(QCoreApplication::applicationPid()));
    printLine(QStringLiteral("READY"));
    const QString done = QDir::home().filePath(QStringLiteral("flood-done"));
    if (!waitUntil([&] { return QFileInfo::exists(done); }, 60 * 60 * 1000))
        return;
    MacroControl* control = MacroControl::currentForTests();
    PlaylistModel* model = control ? control->model() : nullptr;
    ControllerOperations* operations = control ? control->operations() : nullptr;
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    auto* editPanel = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    auto* editFile = editPanel ? editPanel->findChild<QLabel*>(QStringLiteral("editFileLabel")) : nullptr;
    if (!model || !operations || !onAir || !editFile) {
        printLine(QStringLiteral("KEYFLOOD missing"));
        return;
    }
    using Action = ControllerOperations::Action;
    const auto run = [&](Action action, const QVariantList& arguments = {}) {
        OperationSourceScope source("TEST");
        return operations->execute(action, arguments) == ControllerOperations::Status::Invoked;
    };
    const auto cueSettled = [&] {
        return model->cueState() != PlaylistCueState::Requested && model->cueState() != PlaylistCueState::Preparing;
    };
    printLine(QStringLiteral("KEYFLOOD settled cue=%1").arg(waitUntil(cueSettled, 60000)));
    run(Action::OffAir);
    const bool offAir = waitUntil([&] { return model->onAirItemId() == 0 && !onAir->hasMedia(); }, 30000);
    if (model->dskItemId() != 0)
        run(Action::ToggleDsk);
    const bool dskOff = waitUntil([&] { return model->dskItemId() == 0; }, 30000);
    if (onAir->isFtbActive())
        run(Action::ToggleFtb);
    const bool ftbOff = waitUntil([&] { return !onAir->isFtbActive(); }, 30000);
    printLine(QStringLiteral("KEYFLOOD cleared offair=%1 dsk=%2 ftb=%3").arg(offAir).arg(dskOff).arg(ftbOff));

    run(Action::ActivatePlaylist, {0});
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    waitUntil([&] { return list && list->count() > 0; }, 10000);
    if (!list || list->count() == 0) {
        printLine(QStringLiteral("KEYFLOOD empty playlist"));
        return;
    }
    // The flood may have shuffled the list: the first video clip, which EDIT takes as well.
    int row = 0;
    while (row + 1 < list->count()) {
        const std::optional<PlaylistItem> clip = model->item(list->item(row)->data(playlist_view::ItemIdRole).toULongLong());
        if (clip && clip->filePath.endsWith(QLatin1String(".mp4")))
            break;
        ++row;
    }
    list->setCurrentRow(row);
    const quint64 first = list->item(row)->data(playlist_view::ItemIdRole).toULongLong();
    const bool cued = waitForStandbyReady(list, 60000);
    // EDIT first: it refuses the clip that is ON AIR.
    const std::optional<PlaylistItem> clip = model->item(first);
    const QString name = clip ? QFileInfo(clip->filePath).completeBaseName() : QString();
    run(Action::EditLoadSelected);
    const bool inEdit = waitUntil([&] {
        return model->editItemId() == first && !name.isEmpty() && editFile->text().startsWith(name);
    }, 30000);
    const bool editPlays = inEdit && waitUntil([&] { return run(Action::EditPlay); }, 30000);
    run(Action::EditPause);
    QApplication::setActiveWindow(window);
    const bool taken = cued && run(Action::TakeSelectedOnAir)
        && waitUntil([&] { return model->onAirItemId() == first && onAir->hasMedia(); }, 30000);
    run(Action::OffAir);
    const bool offAgain = waitUntil([&] { return model->onAirItemId() == 0 && !onAir->hasMedia(); }, 30000);
    printLine(QStringLiteral("KEYFLOOD known cued=%1 taken=%2 edit=%3 editPlay=%4 offair=%5")
                  .arg(cued).arg(taken).arg(inEdit).arg(editPlays).arg(offAgain));
    if (!inEdit || !editPlays)
        printLine(QStringLiteral("KEYFLOOD edit clip=%1 name=%2 editItem=%3 label=%4 footer=%5")
                      .arg(first).arg(name).arg(model->editItemId()).arg(editFile->text(), footerText(window)));
    printLine(QStringLiteral("KEYFLOOD done"));
}

// The test's simulated MIDI port drives "midi/control": the note takes the selected clip ON AIR,
// then a controller sweep moves the master fader once it has caught the fader's level.
void actOnMidi(QWidget* window)
{
    auto* fader = window->findChild<QSlider*>(QStringLiteral("programMasterFader"));
    ProgramPanel* onAir = fader ? selectFirstClipOnGo(window, QStringLiteral("MIDIC"), QStringLiteral("midi-go")) : nullptr;
    if (!onAir)
        return;
    printLine(QStringLiteral("MIDIC onair=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 60000)));
    // Every level the fader takes, not only the last: a jump before the pickup must show.
    QStringList moves;
    QObject::connect(fader, &QSlider::valueChanged, fader, [&] { moves << QString::number(onAir->masterFaderValue()); });
    printLine(QStringLiteral("MIDIC watching master=%1").arg(onAir->masterFaderValue()));
    waitUntil([&] { return onAir->masterFaderValue() == 20; }, 60000);
    printLine(QStringLiteral("MIDIC moves=%1").arg(moves.join(QLatin1Char(','))));
    settleBeforePicture();
    saveWindow(window, QStringLiteral("midi_master_fader.png"));
    QApplication::setActiveWindow(window);
    answerCloseQuestions(QStringLiteral("MIDIC"));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// File > Settings with real pointer input, then the page's navigation entry clicked; act runs
// once the page shows, then Close. False when the menus are not there.
bool inSettingsPageByPointer(plovis::test::XTestInput& pointer, QWidget* window, const QString& pageId,
                             const std::function<void(ControllerSettingsDialog*)>& act)
{
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    if (!bar || !fileMenu || !settings)
        return false;
    QApplication::setActiveWindow(window);
    const auto chooseSettings = [&] {
        clickAt(pointer, bar, bar->actionGeometry(fileMenu->menuAction()).center());
        if (!waitUntil([&] { return fileMenu->isVisible(); }, 5000))
            return;
        waitForPopup(fileMenu);
        clickAt(pointer, fileMenu, fileMenu->actionGeometry(settings).center());
    };
    inSettings(chooseSettings, QString(), [&](ControllerSettingsDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
        const int row = dialog->navigationRow(pageId);
        if (!list || row < 0)
            return;
        clickAt(pointer, list->viewport(), list->visualItemRect(list->item(row)).center());
        waitUntil([&] { return dialog->currentPageId() == pageId; }, 5000);
        act(dialog);
    });
    return true;
}

// File > Settings > Stream Deck with real pointer input: key 2 of page 1 gets "OffAir" and the
// page is saved, the page pictured; then, once the test has seen the tile, a clip goes ON AIR
// and the test presses the panel's key 2.
void actOnStreamDeckSettings(QWidget* window)
{
    printLine(QStringLiteral("DECKSET pid=%1").arg(QCoreApplication::applicationPid()));
    plovis::test::XTestInput pointer;
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    if (!pointer.available() || !onAir) {
        printLine(QStringLiteral("DECKSET missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const bool opened = inSettingsPageByPointer(pointer, window, QStringLiteral("stream_deck"), [&](ControllerSettingsDialog* dialog) {
        auto* page = dialog->streamDeckPage();
        auto* model = page->findChild<QComboBox*>(QStringLiteral("streamDeckModel"));
        auto* key2 = page->findChild<QToolButton*>(QStringLiteral("streamDeckKey2"));
        auto* action = page->findChild<QComboBox*>(QStringLiteral("streamDeckKeyAction"));
        auto* save = page->findChild<QPushButton*>(QStringLiteral("streamDeckSaveButton"));
        auto* status = page->findChild<QLabel*>(QStringLiteral("streamDeckSaveStatus"));
        if (!model || !key2 || !action || !save || !status)
            return;
        printLine(QStringLiteral("DECKSET model=%1").arg(model->currentData().toString()));
        clickAt(pointer, key2);
        waitUntil([&] { return key2->isChecked(); }, 5000);
        // The picker's popup list is long; the entry is chosen by its data, as a wheel or type-ahead would.
        action->setCurrentIndex(action->findData(QStringLiteral("OffAir")));
        settleBeforePicture();
        saveWindow(dialog, QStringLiteral("streamdeck_settings_en.png"));
        clickAt(pointer, save);
        waitUntil([&] { return !status->text().isEmpty() && status->text() != qtTrId("streamdeck.pending"); }, 5000);
        printLine(QStringLiteral("DECKSET saved=%1").arg(status->text()));
    });
    if (!opened)
        printLine(QStringLiteral("DECKSET missing menus"));
    printLine(QStringLiteral("DECKSET closed"));
    const QString go = QDir::home().filePath(QStringLiteral("deck-go"));
    if (!waitUntil([&] { return QFileInfo::exists(go); }, 90000)) {
        printLine(QStringLiteral("DECKSET no go"));
        return;
    }
    actOnTake(window);
    printLine(QStringLiteral("DECKSET onair=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 60000)));
    printLine(QStringLiteral("DECKSET offair=%1").arg(waitUntil([&] { return !onAir->hasMedia(); }, 60000)));
    printLine(QStringLiteral("READY"));
}

// The entries of a menu as shown, joined by "|".
QString menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* entry : menu->actions())
        texts << entry->text().section(QLatin1Char('\t'), 0, 0);
    return texts.join(QLatin1Char('|'));
}

// File > Settings > Test Pattern > Add Files… with real pointer input; the file dialog gets the
// file's whole path typed into its name box. The Test Pattern menu is read while the dialog is
// still open, then opened and pictured once it has closed.
void actOnTestPatternSettings(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    auto* patterns = window->findChild<QMenu*>(QStringLiteral("testPatternMenu"));
    const QString file = qEnvironmentVariable("ORVANE_PATTERN_FILE");
    if (!pointer.available() || !bar || !patterns || file.isEmpty()) {
        printLine(QStringLiteral("TPSET missing %1").arg(pointer.unavailableReason()));
        return;
    }
    printLine(QStringLiteral("TPSET menu before=%1").arg(menuTexts(patterns)));
    inSettingsPageByPointer(pointer, window, QStringLiteral("test_pattern"), [&](ControllerSettingsDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("testPatternList"));
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("test_patterns.add"));
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("testPatternStatusLabel"));
        if (!list || !add || !status)
            return;
        printLine(QStringLiteral("TPSET page=%1 rows=%2").arg(dialog->currentPageId()).arg(list->count()));
        const int before = list->count();
        // The file dialog runs its own loop inside the click: the script answers it from there.
        plovis::test::ModalScript script;
        script.expectType<QFileDialog>([file](QWidget* modal) {
            auto* question = static_cast<QFileDialog*>(modal);
            auto* nameEdit = question->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            printLine(QStringLiteral("TPSET dialog=%1 title=%2").arg(nameEdit != nullptr).arg(question->windowTitle()));
            if (!nameEdit) {
                question->reject();
                return;
            }
            // The operator's way: the file's folder, then its name. A whole path typed while the
            // dialog still loads its first folder can meet that folder's late auto-selection, and
            // the dialog then answers "File not found" in a box of its own.
            question->setDirectory(QFileInfo(file).absolutePath());
            nameEdit->setFocus();
            nameEdit->setText(QFileInfo(file).fileName());
            QTest::qWait(300);
            for (QAbstractItemView* view : question->findChildren<QAbstractItemView*>())
                if (view->selectionModel())
                    view->selectionModel()->clearSelection();
            // Armed before Return: a box the dialog opens inside the key press is answered too.
            closeIfStillOpen(question, QStringLiteral("TPSET"));
            QTest::keyClick(nameEdit, Qt::Key_Return);
        });
        clickAt(pointer, add);
        const bool listed = waitUntil([&] { return list->count() == before + 1; }, 15000);
        printLine(QStringLiteral("TPSET listed=%1 last=%2 current=%3 status=%4")
                      .arg(listed)
                      .arg(list->count() ? list->item(list->count() - 1)->text() : QString())
                      .arg(list->currentRow() == list->count() - 1)
                      .arg(status->text()));
        printLine(QStringLiteral("TPSET menu after=%1").arg(menuTexts(patterns)));
        settleBeforePicture();
        saveWindow(dialog, QStringLiteral("testpattern_settings_page.png"));
    });
    printLine(QStringLiteral("TPSET closed"));
    bringToFront(window);
    QApplication::setActiveWindow(window);
    clickAt(pointer, bar, bar->actionGeometry(patterns->menuAction()).center());
    const bool open = waitUntil([&] { return patterns->isVisible(); }, 5000) && waitForPopup(patterns);
    settleBeforePicture();
    printLine(QStringLiteral("TPSET menu open=%1").arg(open));
    saveScreen(window, QStringLiteral("testpattern_menu_screen.png"));
    patterns->close();
    waitUntil([&] { return !patterns->isVisible(); }, 5000);
    answerCloseQuestions(QStringLiteral("TPSET"));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// The "addons" scenario: the add-on page's install, the restart hand-over and the uninstall,
// across the runs the manager starts. Each line also goes to the report file, since a run the
// manager started has no pipe to the test.
void addonsLine(const QString& line)
{
    printLine(line);
    QFile report(qEnvironmentVariable("ORVANE_ADDONS_REPORT"));
    if (!report.fileName().isEmpty() && report.open(QIODevice::WriteOnly | QIODevice::Append))
        report.write((line + QLatin1Char('\n')).toUtf8());
}

QString addonsPageState(AddonManagementPage* page)
{
    const auto text = [page](const char* name) {
        auto* label = page->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text().replace(QLatin1Char('\n'), QLatin1Char('|')) : QStringLiteral("<none>");
    };
    const auto state = [page](const char* name) {
        auto* button = page->findChild<QPushButton*>(QLatin1String(name));
        return button ? button->text() + (button->isEnabled() ? QStringLiteral("/on") : QStringLiteral("/off"))
                      : QStringLiteral("<none>");
    };
    return QStringLiteral("status=%1 install=%2 uninstall=%3 catalog=%4 operation=%5")
        .arg(text("addonStatus0"), state("addonInstall0"), state("addonUninstall0"), text("addonCatalogStatus"),
             text("addonOperationStatus"));
}

// Clicks a message box's button with the pointer once the box has painted.
void clickBoxButton(plovis::test::XTestInput& pointer, QWidget* modal, QMessageBox::StandardButton which)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    QAbstractButton* button = box ? box->button(which) : nullptr;
    if (!button)
        return;
    QTest::qWaitForWindowExposed(box, 5000);
    clickAt(pointer, button);
    closeIfStillOpen(box, QStringLiteral("ADDONS"));
}

void actOnAddons(QWidget* window)
{
    plovis::test::XTestInput pointer;
    if (!pointer.available()) {
        addonsLine(QStringLiteral("ADDONS missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool relaunched = arguments.contains(QStringLiteral("--addon-restart-complete"));
    const QString requestedStage = qEnvironmentVariable("ORVANE_ADDONS_STAGE");
    const QString stage = requestedStage == QLatin1String("refused") || requestedStage == QLatin1String("licence")
                              ? requestedStage
                          : relaunched ? QStringLiteral("installed")
                          : requestedStage == QLatin1String("removed") || requestedStage == QLatin1String("onair")
                              ? requestedStage
                              : QStringLiteral("install");
    addonsLine(QStringLiteral("ADDONS stage=%1 pid=%2 addon=%3 args=%4")
                   .arg(stage)
                   .arg(QCoreApplication::applicationPid())
                   .arg(isNetworkVideoAddonInstalled())
                   .arg(arguments.filter(QStringLiteral("--addon-restart")).join(QLatin1Char('|'))));
    // The ON AIR stage: the still image (the last clip, which holds at its end) goes ON AIR first.
    auto* onAirPanel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    if (stage == QLatin1String("onair") || stage == QLatin1String("licence")) {
        auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
        if (list && list->count() > 0) {
            QListWidgetItem* still = list->item(list->count() - 1);
            clickAt(pointer, list->viewport(), list->visualItemRect(still).center());
            waitForStandbyReady(list);
            QApplication::setActiveWindow(window);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        }
        addonsLine(QStringLiteral("ADDONS onair=%1")
                       .arg(waitUntil([&] { return onAirPanel && onAirPanel->hasMedia(); }, 30000)));
    }
    const auto onPage = [&](ControllerSettingsDialog* dialog) {
        addonsLine(QStringLiteral("ADDONS ndi-entry=%1 ndi-page=%2")
                       .arg(dialog->navigationRow(QStringLiteral("network_video")) >= 0)
                       .arg(dialog->networkVideoPage() != nullptr));
        if (dialog->networkVideoPage() && showPage(pointer, dialog, QStringLiteral("network_video"))) {
            settleBeforePicture();
            saveWindow(dialog, QStringLiteral("addons_ndi_page.png"));
        }
        AddonManagementPage* page = dialog->addonManagementPage();
        const bool shown = showPage(pointer, dialog, QStringLiteral("addons"));
        auto* catalog = page->findChild<QLabel*>(QStringLiteral("addonCatalogStatus"));
        waitUntil([&] { return catalog->text() != qtTrId("settings.addons.checking") && !catalog->text().isEmpty(); },
                  10000);
        settleBeforePicture();
        addonsLine(QStringLiteral("ADDONS page=%1 %2").arg(shown).arg(addonsPageState(page)));
        saveWindow(dialog, QStringLiteral("addons_page_%1.png").arg(stage));
        auto* operation = page->findChild<QLabel*>(QStringLiteral("addonOperationStatus"));
        // The row's buttons into view, as the operator scrolls to them.
        const auto reach = [&](const char* name) {
            auto* target = page->findChild<QPushButton*>(QLatin1String(name));
            if (auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("addonManagementScroll")))
                area->ensureWidgetVisible(target);
            return target;
        };
        // The package's agreement is one long line: Install, the dialog read (how long the click
        // took to show it, the GUI thread's longest gap meanwhile, the lines the editor holds),
        // then Cancel, with the still image ON AIR throughout.
        if (stage == QLatin1String("licence")) {
            plovis::test::ModalScript script;
            QString seen;
            script.expectNamed(QStringLiteral("addonAgreementDialog"), [&](QWidget* modal) {
                QTest::qWaitForWindowExposed(modal, 5000);
                auto* tabs = modal->findChild<QTabWidget*>(QStringLiteral("addonAgreementDocuments"));
                auto* view = tabs ? qobject_cast<QPlainTextEdit*>(tabs->widget(0)) : nullptr;
                int longest = 0;
                for (QTextBlock block = view ? view->document()->begin() : QTextBlock(); block.isValid();
                     block = block.next())
                    longest = std::max(longest, block.length() - 1);
                seen = QStringLiteral("lines=%1 longest-line=%2")
                           .arg(view ? view->document()->blockCount() : 0)
                           .arg(longest);
                settleBeforePicture();
                saveWindow(modal, QStringLiteral("addons_licence_dialog.png"));
                auto* buttons = modal->findChild<QDialogButtonBox*>();
                if (buttons)
                    clickAt(pointer, buttons->button(QDialogButtonBox::Cancel));
            });
            QElapsedTimer sinceClick;
            qint64 shownAfter = -1;
            qint64 longestGap = 0;
            QElapsedTimer tick;
            QTimer beat;
            QObject::connect(&beat, &QTimer::timeout, [&] {
                longestGap = std::max(longestGap, tick.restart());
                if (shownAfter < 0 && qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    shownAfter = sinceClick.elapsed();
            });
            tick.start();
            beat.start(10);
            sinceClick.start();
            clickAt(pointer, reach("addonInstall0"));
            waitUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 60000);
            beat.stop();
            addonsLine(QStringLiteral("ADDONS licence dialog-ms=%1 longest-gui-gap-ms=%2 %3 still-onair=%4")
                           .arg(shownAfter)
                           .arg(longestGap)
                           .arg(seen)
                           .arg(onAirPanel && onAirPanel->hasMedia()));
            return;
        }
        if (stage == QLatin1String("install") || stage == QLatin1String("onair")) {
            plovis::test::ModalScript script;
            script.expectNamed(QStringLiteral("addonAgreementDialog"), [&](QWidget* modal) {
                auto* check = modal->findChild<QCheckBox*>(QStringLiteral("addonAgreementCheck"));
                auto* accept = modal->findChild<QPushButton*>(QStringLiteral("addonAgreementAccept"));
                auto* tabs = modal->findChild<QTabWidget*>(QStringLiteral("addonAgreementDocuments"));
                QTest::qWaitForWindowExposed(modal, 5000);
                settleBeforePicture();
                QStringList titles;
                for (int i = 0; tabs && i < tabs->count(); ++i)
                    titles << tabs->tabText(i);
                addonsLine(QStringLiteral("ADDONS agreement title=%1 tabs=%2 accept-before=%3")
                               .arg(modal->windowTitle(), titles.join(QLatin1Char('|')))
                               .arg(accept && accept->isEnabled()));
                saveWindow(modal, QStringLiteral("addons_agreement_dialog.png"));
                if (!check || !accept)
                    return;
                QStyleOptionButton option;
                option.initFrom(check);
                clickAt(pointer, check, check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).center());
                waitUntil([&] { return accept->isEnabled(); }, 5000);
                addonsLine(QStringLiteral("ADDONS agreement ticked=%1").arg(check->isChecked()));
                clickAt(pointer, accept);
            });
            script.expectNamed(QStringLiteral("addonRestartDialog"), [&](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                addonsLine(QStringLiteral("ADDONS restart title=%1 text=%2 operation=%3")
                               .arg(box->windowTitle(), box->text().replace(QLatin1Char('\n'), QLatin1Char('|')),
                                    operation->text()));
                QTest::qWaitForWindowExposed(modal, 5000);
                settleBeforePicture();
                saveWindow(modal, QStringLiteral("addons_restart_question.png"));
                clickBoxButton(pointer, modal, QMessageBox::Yes);
            });
            // With a clip ON AIR the quit question comes before anything is handed over: No.
            if (stage == QLatin1String("onair")) {
                const auto isQuitQuestion = [](QWidget* modal) {
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    return box && box->text() == qtTrId("quit.on_air.question");
                };
                script.expect(isQuitQuestion, [&](QWidget* modal) {
                    auto* box = static_cast<QMessageBox*>(modal);
                    addonsLine(QStringLiteral("ADDONS onair-question text=%1").arg(box->text()));
                    QTest::qWaitForWindowExposed(modal, 5000);
                    settleBeforePicture();
                    saveWindow(modal, QStringLiteral("addons_onair_question.png"));
                    clickBoxButton(pointer, modal, QMessageBox::No);
                });
            }
            // Handed over: the dialog is accepted and the controller window, its owner, closes.
            const QPointer<ControllerSettingsDialog> guard(dialog);
            clickAt(pointer, reach("addonInstall0"));
            if (stage == QLatin1String("onair")) {
                waitUntil([&] {
                    return script.done() && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                }, 60000);
                settleBeforePicture();
                addonsLine(QStringLiteral("ADDONS onair handed-over=%1 dialog=%2 still-onair=%3")
                               .arg(!guard || !guard->isVisible())
                               .arg(guard && guard->isVisible())
                               .arg(onAirPanel && onAirPanel->hasMedia()));
                if (guard)
                    saveWindow(guard, QStringLiteral("addons_onair_kept.png"));
                return;
            }
            const bool handedOver = waitUntil([&] { return script.done() && (!guard || !guard->isVisible()); }, 60000);
            addonsLine(QStringLiteral("ADDONS handed-over=%1").arg(handedOver));
            return;
        }
        if (stage == QLatin1String("installed")) {
            plovis::test::ModalScript script;
            script.expectType<QMessageBox>([&](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                addonsLine(QStringLiteral("ADDONS uninstall question=%1").arg(box->text()));
                clickBoxButton(pointer, modal, QMessageBox::Yes);
            });
            clickAt(pointer, reach("addonUninstall0"));
            waitUntil([&] { return script.done() && operation->text() == qtTrId("settings.addons.pending"); }, 30000);
            settleBeforePicture();
            addonsLine(QStringLiteral("ADDONS uninstalled %1").arg(addonsPageState(page)));
            saveWindow(dialog, QStringLiteral("addons_page_uninstall_queued.png"));
        }
    };
    settingsFromMenu(window, pointer, onPage);
    // After a hand-over the window goes away on its own.
    if (stage == QLatin1String("install"))
        return;
    addonsLine(QStringLiteral("ADDONS quit"));
    answerCloseQuestions(QStringLiteral("ADDONS"));
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// The MIDI page learns a note from the test's port while the dialog holds the input in settings
// mode; after Save and Close that note takes the selected clip ON AIR.
void actOnMidiSettings(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    auto* clips = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    if (!pointer.available() || !onAir || !clips || clips->count() < 1) {
        printLine(QStringLiteral("MIDISET missing %1").arg(pointer.unavailableReason()));
        return;
    }
    QApplication::setActiveWindow(window);
    clickAt(pointer, clips->viewport(), clips->visualItemRect(clips->item(0)).center());
    waitForStandbyReady(clips);
    const QString pad = QString::fromUtf8(QJsonDocument(QJsonArray{QStringLiteral("Pad"), 0}).toJson(QJsonDocument::Compact));
    settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        if (!showPage(pointer, dialog, QStringLiteral("midi")) || !dialog->midiPage())
            return;
        plovis::MidiControlSettingsPage* page = dialog->midiPage();
        auto* device = page->findChild<QComboBox*>(QStringLiteral("midiInputDevice"));
        auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("midiEnabled"));
        auto* table = page->findChild<QTableWidget*>(QStringLiteral("midiBindingsTable"));
        auto* learn = page->findChild<QPushButton*>(QStringLiteral("midiLearnButton"));
        auto* save = page->findChild<QPushButton*>(QStringLiteral("midiSaveButton"));
        auto* status = page->findChild<QLabel*>(QStringLiteral("midiSettingsStatus"));
        const int row = int(midiBindableActionIds().indexOf(QStringLiteral("TakeOnAir")));
        if (!device || !enabled || !table || !learn || !save || !status || row < 0)
            return;
        waitUntil([&] { return device->findData(pad) >= 0; }, 10000);
        const bool chosen = chooseComboItem(pointer, device, device->findData(pad));
        printLine(QStringLiteral("MIDISET port chosen=%1 text=%2").arg(chosen).arg(device->currentText()));
        // On the box itself: the check box spans the page, its text does not.
        clickAt(pointer, enabled, QPoint(enabled->height() / 2, enabled->height() / 2));
        printLine(QStringLiteral("MIDISET enabled=%1").arg(waitUntil([&] { return enabled->isChecked(); }, 5000)));
        table->scrollToItem(table->item(row, 0));
        waitUntil([&] { return table->viewport()->rect().contains(table->visualItemRect(table->item(row, 0)).center()); }, 5000);
        clickAt(pointer, table->viewport(), table->visualItemRect(table->item(row, 0)).center());
        waitUntil([&] { return table->currentRow() == row && learn->isEnabled(); }, 5000);
        // The input opens the chosen port in settings mode, before anything is saved.
        const bool connected = waitUntil([&] {
            const QList<QLabel*> labels = page->findChildren<QLabel*>();
            return std::any_of(labels.begin(), labels.end(),
                               [](QLabel* label) { return label->text() == qtTrId("midi.connected"); });
        }, 20000);
        clickAt(pointer, learn);
        waitUntil([&] { return learn->isChecked(); }, 5000);
        settleBeforePicture();
        saveWindow(dialog, QStringLiteral("midi_settings_learning.png"));
        printLine(QStringLiteral("MIDISET learning connected=%1 prompt=%2").arg(connected).arg(status->text()));
        const bool learnt = waitUntil([&] { return status->text() == qtTrId("midi.learned"); }, 60000);
        printLine(QStringLiteral("MIDISET learnt=%1 cell=%2").arg(learnt).arg(table->item(row, 2)->text()));
        holdWithoutEvent(1000); // long enough for a TAKE to show, had the note run one
        printLine(QStringLiteral("MIDISET onair-in-dialog=%1").arg(onAir->hasMedia()));
        clickAt(pointer, save);
        waitUntil([&] { return status->text() == qtTrId("midi.saved"); }, 5000);
        printLine(QStringLiteral("MIDISET saved=%1").arg(status->text()));
        settleBeforePicture();
        saveWindow(dialog, QStringLiteral("midi_settings_saved.png"));
    });
    printLine(QStringLiteral("MIDISET closed"));
    printLine(QStringLiteral("MIDISET onair=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 60000)));
    settleBeforePicture();
    saveWindow(window, QStringLiteral("midi_settings_onair.png"));
    QApplication::setActiveWindow(window);
    answerCloseQuestions(QStringLiteral("MIDISET"));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// The first clip selected (its standby prepared), then F9 through the X server into the
// controller window; true once the ON AIR panel has media (within waitMs).
bool pressF9OnFirstClip(QWidget* window, plovis::test::XTestInput& input, int waitMs)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    if (!list || list->count() < 1 || !onAir)
        return false;
    clickAt(input, list->viewport(), list->visualItemRect(list->item(0)).center());
    waitForStandbyReady(list);
    input.focusWindow(window->winId());
    window->activateWindow();
    waitUntil([&] { return QApplication::activeWindow() == window; }, 10000);
    list->setFocus();
    constexpr unsigned long kF9 = 0xffc6;
    input.tapKey(kF9);
    return waitUntil([&] { return onAir->hasMedia(); }, waitMs);
}

void saveProgramWindow(const QString& name)
{
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty() || !program || !program->windowHandle())
        return;
    waitForProgramPicture();
    settleBeforePicture();
    program->windowHandle()->screen()->grabWindow(program->winId()).save(dir + QLatin1Char('/') + name);
}

// The shortcut keys page and the Save / Reset page with real input; see the scenario list.
void actOnShortcutKeys(QWidget* window)
{
    plovis::test::XTestInput input;
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    if (!input.available() || !onAir) {
        printLine(QStringLiteral("SHORTCUT missing %1").arg(input.unavailableReason()));
        return;
    }
    const QString stage = qEnvironmentVariable("ORVANE_SHORTCUT_STAGE");
    if (stage == QLatin1String("set")) {
        settingsFromMenu(window, input, [&](ControllerSettingsDialog* dialog) {
            if (!showPage(input, dialog, QStringLiteral("shortcuts")))
                return;
            auto* key2 = dialog->findChild<QKeySequenceEdit*>(QStringLiteral("shortcut_TakeOnAir_2"));
            auto* save = dialog->findChild<QPushButton*>(QStringLiteral("saveShortcutsButton"));
            // The language page's status line has the same name: the page's own one.
            auto* status = dialog->shortcutPage()->findChild<QLabel*>(QStringLiteral("languageStatusLabel"));
            if (!key2 || !save || !status)
                return;
            if (auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("shortcutBindingsTable")))
                table->scrollToItem(table->item(2, 0));
            clickAt(input, key2);
            input.focusWindow(dialog->winId());
            waitUntil([&] { return key2->hasFocus(); }, 5000);
            input.tapKey(0xffc6); // F9
            waitUntil([&] { return !key2->keySequence().isEmpty(); }, 5000);
            printLine(QStringLiteral("SHORTCUT typed key2=%1").arg(key2->keySequence().toString(QKeySequence::PortableText)));
            settleBeforePicture();
            saveWindow(dialog, QStringLiteral("shortcut_page_f9.png"));
            clickAt(input, save);
            waitUntil([&] { return !status->text().isEmpty(); }, 5000);
            printLine(QStringLiteral("SHORTCUT saved status=%1").arg(status->text()));
        });
        const bool taken = pressF9OnFirstClip(window, input, 20000);
        printLine(QStringLiteral("SHORTCUT f9 onair=%1").arg(taken));
        saveProgramWindow(QStringLiteral("shortcut_f9_program.png"));
        saveWindow(window, QStringLiteral("shortcut_f9_controller.png"));
    } else if (stage == QLatin1String("restart")) {
        printLine(QStringLiteral("SHORTCUT f9 onair=%1").arg(pressF9OnFirstClip(window, input, 20000)));
        saveProgramWindow(QStringLiteral("shortcut_f9_restarted_program.png"));
        if (auto* offAir = window->findChild<QPushButton*>(QStringLiteral("offAirButton")))
            clickAt(input, offAir);
        printLine(QStringLiteral("SHORTCUT off-air=%1").arg(waitUntil([&] { return !onAir->hasMedia(); }, 20000)));
        settingsFromMenu(window, input, [&](ControllerSettingsDialog* dialog) {
            if (!showPage(input, dialog, QStringLiteral("save_reset")))
                return;
            auto* reset = dialog->findChild<QPushButton*>(QStringLiteral("resetSettingsButton"));
            auto* key2 = dialog->findChild<QKeySequenceEdit*>(QStringLiteral("shortcut_TakeOnAir_2"));
            if (!reset || !key2)
                return;
            clickAt(input, reset);
            waitUntil([&] { return key2->keySequence() != QKeySequence(Qt::Key_F9); }, 5000);
            waitUntil([&] { return !dialog->managementPage()->statusText().isEmpty(); }, 5000);
            settleBeforePicture();
            printLine(QStringLiteral("SHORTCUT reset key2=%1 status=%2")
                          .arg(key2->keySequence().toString(QKeySequence::PortableText),
                               dialog->managementPage()->statusText()));
            saveWindow(dialog, QStringLiteral("shortcut_reset_page.png"));
        });
        // Waiting as long as the F9 above took at the most: nothing goes ON AIR now.
        printLine(QStringLiteral("SHORTCUT after-reset onair=%1").arg(pressF9OnFirstClip(window, input, 5000)));
        // The clip was ready all the same: the default key still takes it.
        input.tapKey(0xff0d); // Return
        printLine(QStringLiteral("SHORTCUT after-reset return onair=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 20000)));
    } else if (stage == QLatin1String("japanese")) {
        settingsFromMenu(window, input, [&](ControllerSettingsDialog* dialog) {
            if (!showPage(input, dialog, QStringLiteral("shortcuts")))
                return;
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("shortcutBindingsTable"));
            settleBeforePicture();
            printLine(QStringLiteral("SHORTCUT japanese title=%1 key1=%2 take=%3")
                          .arg(dialog->windowTitle(), table ? table->horizontalHeaderItem(1)->text() : QString(),
                               table ? table->item(2, 0)->text() : QString()));
            saveWindow(dialog, QStringLiteral("shortcut_page_ja.png"));
        });
    }
}

void actOnAudioServer(QWidget* window)
{
    actOnTake(window);
    printLine(QStringLiteral("AUDIOSERVER on-air"));
    const QString message = QStringLiteral("ON AIR audio output is unavailable");
    const bool shown = waitUntil([&] { return labelShowing(window, message) != nullptr; }, 60000);
    printLine(QStringLiteral("AUDIOSERVER unavailable shown=%1").arg(shown));
    if (shown)
        saveWindow(window, QStringLiteral("audioserver_unavailable_controller.png"));
    const QString release = qEnvironmentVariable("ORVANE_DRIVER_RELEASE");
    waitUntil([&] { return !release.isEmpty() && QFileInfo::exists(release); }, 120000);
    printLine(QStringLiteral("AUDIOSERVER released"));
}

void savePictures(QWidget* window, QWidget* program, const QString& stem);

void actOnAudioOffer(QWidget* window)
{
    actOnTake(window);
    printLine(QStringLiteral("AUDIOOFFER on-air"));
    auto* banner = window->findChild<QWidget*>(QStringLiteral("resumeBanner"));
    const bool shown = banner && waitUntil([&] { return banner->isVisible(); }, 60000);
    QLabel* reason = shown ? labelShowing(banner, QStringLiteral("audio output device")) : nullptr;
    settleBeforePicture();
    printLine(QStringLiteral("AUDIOOFFER banner shown=%1 below-menu=%2 text=%3")
                  .arg(shown)
                  .arg(banner && banner->y() <= window->findChild<QMenuBar*>()->geometry().bottom() + 2)
                  .arg(reason ? reason->text() : QString()));
    if (shown)
        saveWindow(window, QStringLiteral("audio_offer_controller.png"));
    const QString release = qEnvironmentVariable("ORVANE_DRIVER_RELEASE");
    waitUntil([&] { return !release.isEmpty() && QFileInfo::exists(release); }, 120000);
}

// The rows of the playlist list as "name|duration|analysing" lines.
QStringList playlistRows(QListWidget* list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        rows << QStringLiteral("%1|%2|%3")
                    .arg(item->data(playlist_view::DisplayNameRole).toString(),
                         item->data(playlist_view::DurationTextRole).toString())
                    .arg(item->data(playlist_view::AnalyzingRole).toBool());
    }
    return rows;
}

// The File menu's "Add File" entry through the pointer, as the operator would choose it.
bool chooseAddFile(QWidget* window, plovis::test::XTestInput& pointer)
{
    auto* bar = window->findChild<QMenuBar*>();
    QAction* fileMenu = bar && !bar->actions().isEmpty() ? bar->actions().first() : nullptr;
    if (!fileMenu || !fileMenu->menu())
        return false;
    if (!pointer.click(bar->mapToGlobal(bar->actionGeometry(fileMenu).center())))
        return false;
    QMenu* menu = fileMenu->menu();
    if (!waitUntil([menu] { return menu->isVisible(); }, 5000))
        return false;
    for (QAction* entry : menu->actions()) {
        if (entry->text().section(QLatin1Char('\t'), 0, 0).startsWith(QLatin1String("Add File")))
            return pointer.click(menu->mapToGlobal(menu->actionGeometry(entry).center()));
    }
    return false;
}

void actOnAddFiles(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    const int before = list ? list->count() : 0;
    const QString folder = qEnvironmentVariable("ORVANE_ADD_FOLDER");
    const QStringList names = qEnvironmentVariable("ORVANE_ADD_NAMES").split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!pointer.available() || !list || names.isEmpty()) {
        printLine(QStringLiteral("ADD missing %1").arg(pointer.unavailableReason()));
        return;
    }
    // The dialogs run nested event loops inside the pointer's click: they are answered from
    // the script's timer, step by step as each one comes up.
    plovis::test::ModalScript script;
    script.expectType<QFileDialog>([folder, names](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        printLine(QStringLiteral("ADD dialog=%1 title=%2").arg(nameEdit != nullptr).arg(dialog->windowTitle()));
        if (!nameEdit) {
            dialog->reject();
            return;
        }
        // The folder first (Return goes there), then the names, quoted as the dialog lists them.
        // The text is set whole: typed key by key, the name box's completer may take the Return.
        nameEdit->setFocus();
        nameEdit->setText(folder);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        if (!waitUntil([&] { return QDir(dialog->directory()) == QDir(folder); }, 5000))
            dialog->setDirectory(folder);
        QStringList quoted;
        for (const QString& name : names)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        nameEdit->setText(quoted.join(QLatin1Char(' ')));
        QTest::qWait(300);
        // The dialog prefers the rows its views have selected over the typed names, and it
        // selects only what its model has listed so far (a FIFO never): the typed names decide.
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        QTest::keyClick(nameEdit, Qt::Key_Return);
        closeIfStillOpen(dialog, QStringLiteral("ADD"));
    });
    script.expectNamed(QStringLiteral("imageAddDialog"), [](QWidget* still) {
        auto* duration = still->findChild<QDoubleSpinBox*>(QStringLiteral("imageDisplayDuration"));
        auto* remember = still->findChild<QCheckBox*>(QStringLiteral("imageRememberForSession"));
        printLine(QStringLiteral("ADD still asked title=%1 duration=%2").arg(still->windowTitle(), duration->text()));
        QTest::mouseClick(remember, Qt::LeftButton);
        if (!qEnvironmentVariable("ORVANE_SCREENSHOT_DIR").isEmpty())
            saveWindow(still, QStringLiteral("addfiles_still_question.png"));
        QTest::keyClick(still, Qt::Key_Return);
    });
    QApplication::setActiveWindow(window);
    printLine(QStringLiteral("ADD menu=%1").arg(chooseAddFile(window, pointer)));
    waitUntil([&] { return script.done(); }, 30000);
    printLine(QStringLiteral("ADD dialogs answered=%1").arg(script.done()));

    const QString warning = QStringLiteral("Some files could not be added.");
    const bool warned = waitUntil([&] { return footerText(window).contains(warning); }, 60000);
    const bool settled = waitUntil([&] {
        const QStringList rows = playlistRows(list);
        return std::none_of(rows.cbegin(), rows.cend(), [](const QString& row) { return row.endsWith(QLatin1String("|1")); });
    }, 60000);
    printLine(QStringLiteral("ADD warned=%1 settled=%2 added=%3").arg(warned).arg(settled).arg(list->count() - before));
    printLine(QStringLiteral("ADD footer=%1").arg(footerText(window).simplified()));
    // The detail lines sit under the headline (the bar's tooltip and accessible description).
    for (UserInfoBar* bar : window->findChildren<UserInfoBar*>()) {
        if (bar->isVisible() && !bar->accessibleDescription().isEmpty())
            printLine(QStringLiteral("ADD detail=%1").arg(bar->accessibleDescription().replace(QLatin1Char('\n'), QLatin1Char('|'))));
    }
    for (const QString& row : playlistRows(list))
        printLine(QStringLiteral("ADD row %1").arg(row));
    if (!qEnvironmentVariable("ORVANE_SCREENSHOT_DIR").isEmpty())
        saveWindow(window, QStringLiteral("addfiles_added_controller.png"));

    // TAKE of the first file added.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(playlist_view::DisplayNameRole).toString() != names.first())
            continue;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
        waitForStandbyReady(list);
        QApplication::setActiveWindow(window);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        // An added clip starts paused: PLAY on the ON AIR panel.
        waitForOnAir(list);
        auto* onAirPanel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
        if (auto* play = window->findChild<QPushButton*>(QStringLiteral("programPlayButton"))) {
            waitUntil([&] { return play->isEnabled(); }, 5000);
            QTest::mouseClick(play, Qt::LeftButton);
        }
        waitUntil([&] { return onAirPanel && onAirPanel->isPlayActive(); }, 5000);
        waitForProgramPicture();
        settleBeforePicture();
        if (QWidget* program = topLevel(QStringLiteral("programVideoWindow")))
            savePictures(window, program, QStringLiteral("addfiles"));
        printLine(QStringLiteral("ADD on-air"));
        break;
    }
    const QString release = qEnvironmentVariable("ORVANE_DRIVER_RELEASE");
    waitUntil([&] { return !release.isEmpty() && QFileInfo::exists(release); }, 120000);
}

void selectRow(QListWidget* list, int row);

// Waits (at most 120 s) for the caller's release file with the suffix.
bool waitForRelease(const QString& suffix)
{
    const QString release = qEnvironmentVariable("ORVANE_DRIVER_RELEASE");
    return waitUntil([&] { return !release.isEmpty() && QFileInfo::exists(release + suffix); }, 120000);
}

void actOnFillerContent(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* playlist = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("mediaLibraryPanel"));
    QWidget* onAirPanel = window->findChild<QWidget*>(QStringLiteral("programControlPanel"));
    auto* library = panel ? panel->findChild<QListWidget*>(QStringLiteral("mediaLibraryList")) : nullptr;
    auto* take = panel ? panel->findChild<QPushButton*>(QStringLiteral("mediaLibraryTakeButton")) : nullptr;
    auto* file = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    auto* play = window->findChild<QPushButton*>(QStringLiteral("programPlayButton"));
    if (!pointer.available() || !playlist || playlist->count() < 2 || !library || !take || !file || !play) {
        printLine(QStringLiteral("MAL missing %1").arg(pointer.unavailableReason()));
        return;
    }
    printLine(QStringLiteral("MAL panel visible=%1 in-on-air=%2 title=%3")
                  .arg(panel->isVisible())
                  .arg(onAirPanel && onAirPanel->isAncestorOf(panel))
                  .arg(panel->findChild<QLabel*>(QStringLiteral("mediaLibraryTitle"))->text()));

    // The 1 kHz clip (second row) dragged onto the library: a real QDrag::exec through X.
    const QPoint from = playlist->viewport()->mapToGlobal(playlist->visualItemRect(playlist->item(1)).center());
    const QPoint to = library->viewport()->mapToGlobal(library->viewport()->rect().center());
    const bool dragged = pointer.drag(from, to, 20, [window] { saveScreen(window, QStringLiteral("mal_drag_screen.png")); });
    const bool copied = waitUntil([library] { return library->count() == 1; }, 10000);
    printLine(QStringLiteral("MAL drag=%1 copied=%2 playlist=%3").arg(dragged).arg(copied).arg(playlist->count()));
    if (!copied)
        return;

    // The 440 Hz clip ON AIR, playing.
    selectRow(playlist, 0);
    const bool regular = takeUntil(window, playlist, [file] { return file->text().startsWith(QLatin1String("Tone440")); });
    const bool regularPlaying = regular && clickPlayUntilPlaying(pointer, window, play);
    printLine(QStringLiteral("MAL stage=regular onair=%1 file=%2 playing=%3")
                  .arg(regular)
                  .arg(file->text())
                  .arg(regularPlaying));
    if (!waitForRelease(QStringLiteral(".1")))
        return;

    // The library clip selected and TAKE pressed on the library.
    QListWidgetItem* row = library->item(0);
    clickWhereItStands(pointer, library->viewport(), [library, row] { return library->visualItemRect(row); });
    printLine(QStringLiteral("MAL take text=%1 enabled=%2").arg(take->text()).arg(take->isEnabled()));
    clickWhereItStands(pointer, take);
    const bool filler = waitUntil([file] { return file->text().startsWith(QLatin1String("Tone1k")); }, 15000);
    const bool fillerPlaying = filler && clickPlayUntilPlaying(pointer, window, play);
    const bool marked = waitUntil([library] { return library->item(0)->data(plovis::LibraryOnAirRole).toBool(); }, 5000);
    printLine(QStringLiteral("MAL stage=filler onair=%1 marked=%2 button=%3 playing=%4")
                  .arg(filler)
                  .arg(marked)
                  .arg(take->text())
                  .arg(fillerPlaying));
    saveWindow(window, QStringLiteral("mal_filler_tiles_controller.png"));
    if (!waitForRelease(QStringLiteral(".2")))
        return;

    // RETURN: nothing selected in the library, or the ON AIR clip selected, reads RETURN.
    clickWhereItStands(pointer, take);
    const bool back = waitUntil([file] { return file->text().startsWith(QLatin1String("Tone440")); }, 15000);
    const bool backPlaying = back && clickPlayUntilPlaying(pointer, window, play);
    printLine(QStringLiteral("MAL stage=return onair=%1 marked=%2 playing=%3")
                  .arg(back)
                  .arg(library->item(0)->data(plovis::LibraryOnAirRole).toBool())
                  .arg(backPlaying));
    if (!waitForRelease(QStringLiteral(".3")))
        return;

    // EDIT from the library's context menu: a real right click, the entry chosen by key.
    auto chosen = std::make_shared<QString>();
    auto* chooser = new QTimer(window);
    QObject::connect(chooser, &QTimer::timeout, window, [chooser, chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser->stop();
        auto* edit = menu->findChild<QAction*>(QStringLiteral("mediaLibraryEditAction"));
        *chosen = edit && edit->isEnabled() ? edit->text() : QStringLiteral("disabled");
        // Return on the active entry, as the operator's key would: the menu's exec answers it.
        if (edit && edit->isEnabled()) {
            menu->setActiveAction(edit);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    chooser->start(50);
    pointer.click(library->viewport()->mapToGlobal(library->visualItemRect(library->item(0)).center()), Qt::RightButton);
    waitUntil([chosen] { return !chosen->isEmpty(); }, 5000);
    chooser->stop();
    printLine(QStringLiteral("MAL edit entry=%1").arg(*chosen));
    // The library clip is loaded into EDIT.
    auto* editFile = window->findChild<QLabel*>(QStringLiteral("editFileLabel"));
    const bool inEdit = editFile && waitUntil([&] { return editFile->text().startsWith(QLatin1String("Tone1k")); }, 30000);
    printLine(QStringLiteral("MAL edit loaded=%1 file=%2").arg(inEdit).arg(editFile ? editFile->text() : QString()));

    // Both view modes, pictured.
    saveWindow(panel, QStringLiteral("mal_tiles_panel.png"));
    if (auto* listMode = panel->findChild<QToolButton*>(QStringLiteral("mediaLibraryList"))) {
        pointer.click(listMode->mapToGlobal(listMode->rect().center()));
        waitUntil([&] { return library->viewMode() == QListView::ListMode; }, 5000);
        settleBeforePicture();
        printLine(QStringLiteral("MAL list-mode=%1").arg(library->viewMode() == QListView::ListMode));
        saveWindow(panel, QStringLiteral("mal_list_panel.png"));
        saveWindow(window, QStringLiteral("mal_list_controller.png"));
    }
}

// The program window as the display server shows it, and the controller window.
void savePictures(QWidget* window, QWidget* program, const QString& stem)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty() || !program->windowHandle())
        return;
    const QImage picture = program->windowHandle()->screen()->grabWindow(program->winId()).toImage();
    const bool saved = picture.save(dir + QStringLiteral("/%1_program.png").arg(stem));
    printLine(QStringLiteral("E2E picture %1 saved=%2").arg(stem).arg(saved));
    saveWindow(window, stem + QStringLiteral("_controller.png"));
}

void selectRow(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void actOnEndModes(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* panel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    auto* file = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    auto* dsk = window->findChild<QPushButton*>(QStringLiteral("dskOnButton"));
    // Shown only while the DSK is on (the DSK button itself toggles its check mark when clicked).
    auto* dskPlay = window->findChild<QPushButton*>(QStringLiteral("dskPlayButton"));
    auto* ftb = window->findChild<QPushButton*>(QStringLiteral("ftbButton"));
    if (!list || list->count() < 4 || !panel || !program || !file || !dsk || !dskPlay || !ftb) {
        printLine(QStringLiteral("E2E missing"));
        return;
    }
    const bool chain = qEnvironmentVariableIntValue("ORVANE_E2E_CHAIN") == 1;
    selectRow(list, 0);
    waitForStandbyReady(list);
    if (!qEnvironmentVariable("ORVANE_SCREENSHOT_DIR").isEmpty())
        saveWindow(window, QStringLiteral("take_standby_controller.png"));  // cued, nothing ON AIR yet
    QApplication::setActiveWindow(window);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    // The label shows the ON AIR file's name.
    const auto onAir = [file](const QString& name) { return file->text().startsWith(name + QLatin1Char('.')); };
    const bool first = waitUntil([&] { return onAir(QStringLiteral("Clip1")); }, 10000);
    printLine(QStringLiteral("E2E take onair=%1 media=%2").arg(first ? QStringLiteral("Clip1") : file->text()).arg(panel->hasMedia()));
    waitForProgramPicture();
    settleBeforePicture();
    savePictures(window, program, QStringLiteral("endmodes_Clip1"));

    if (chain) {
        // Clip1 ends into Clip2 (Next), which plays twice and goes on to Clip3, which stops.
        for (const QString name : {QStringLiteral("Clip2"), QStringLiteral("Clip3")}) {
            const bool reached = waitUntil([&] { return onAir(name); }, 20000);
            printLine(QStringLiteral("E2E onair=%1 reached=%2").arg(name).arg(reached));
            waitForProgramPicture();
            settleBeforePicture();
            savePictures(window, program, QStringLiteral("endmodes_") + name);
        }
        const bool offAir = waitUntil([&] { return !panel->hasMedia(); }, 20000);
        printLine(QStringLiteral("E2E offair=%1").arg(offAir));
        savePictures(window, program, QStringLiteral("endmodes_offair"));
    }

    // The logo on the DSK: selected with the arrow key, DSK on, then off.
    QApplication::setActiveWindow(window);
    list->setFocus();
    for (int press = 0; press < 6 && list->currentRow() != 3; ++press)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::qWait(1000);  // the DSK deck prepares the logo
    printLine(QStringLiteral("E2E dsk selected=%1").arg(list->currentRow() == 3));
    // The panel keeps its DSK row hidden; the button's signal is the same road a visible one takes.
    printLine(QStringLiteral("E2E dsk enabled=%1 visible=%2").arg(dsk->isEnabled()).arg(dsk->isVisibleTo(panel)));
    dsk->click();
    // DSK PLAY shows with the DSK on (inside the row the panel keeps hidden).
    const bool shown = waitUntil([&] { return !dskPlay->isHidden(); }, 10000);
    printLine(QStringLiteral("E2E dsk on=%1").arg(shown));
    settleBeforePicture(500);  // and the DSK's mix
    savePictures(window, program, QStringLiteral("endmodes_dsk"));
    dsk->click();
    const bool off = waitUntil([&] { return dskPlay->isHidden(); }, 10000);
    printLine(QStringLiteral("E2E dsk off=%1").arg(off));

    // Fade to black and back (each fade takes a second).
    ftb->click();
    const bool black = waitUntil([&] { return panel->isFtbActive(); }, 5000);
    settleBeforePicture(1200);  // and the one-second fade to black
    printLine(QStringLiteral("E2E ftb active=%1").arg(black && panel->isFtbActive()));
    savePictures(window, program, QStringLiteral("endmodes_ftb"));
    ftb->click();
    waitUntil([&] { return !panel->isFtbActive(); }, 5000);
    printLine(QStringLiteral("E2E ftb active=%1").arg(panel->isFtbActive()));
}

// Real keypad keys through the X server, the GPU restart offer and Restart with Yes.
void actOnNumpadRestart(QWidget* window)
{
    plovis::test::XTestInput keys;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* onAirFile = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    if (!keys.available() || !list || list->count() < 12 || !onAirFile) {
        printLine(QStringLiteral("NUMPAD missing %1").arg(keys.unavailableReason()));
        window->windowHandle()->close();
        return;
    }
    // The X focus follows the pointer without a window manager: the pointer rests on the list.
    QApplication::setActiveWindow(window);
    keys.click(list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center()));
    list->setFocus();
    waitUntil([&] { return list->currentRow() == 0; }, 5000);
    printLine(QStringLiteral("NUMPAD numlock=%1").arg(keys.setNumLock(true)));
    const bool typed = keys.tapKey(plovis::test::XTestInput::kKeypad0 + 1)
        && keys.tapKey(plovis::test::XTestInput::kKeypad0 + 2) && keys.tapKey(plovis::test::XTestInput::kKeypadEnter);
    const QString standby = QStringLiteral("Clip 12 is on standby");
    const bool shown = waitUntil([&] { return footerText(window).contains(standby); }, 10000);
    printLine(QStringLiteral("NUMPAD typed=%1 footer=%2 row=%3").arg(typed).arg(shown ? standby : footerText(window)).arg(list->currentRow()));
    if (!qEnvironmentVariable("ORVANE_SCREENSHOT_DIR").isEmpty())
        saveWindow(window, QStringLiteral("numpad_standby_controller.png"));
    waitForStandbyReady(list);
    keys.tapKey(plovis::test::XTestInput::kKeypadEnter);
    const bool onAir = waitUntil([&] { return onAirFile->text().startsWith(QLatin1String("Clip12.")); }, 15000);
    printLine(QStringLiteral("NUMPAD onair=%1 file=%2").arg(onAir).arg(onAirFile->text()));

    // The device-removed report of the program output, as a driver reset would give it.
    reportGpuDeviceRemoved(0x887A0005u);
    auto* banner = window->findChild<QWidget*>(QStringLiteral("resumeBanner"));
    const bool offered = banner && waitUntil([&] { return banner->isVisible(); }, 30000);
    QLabel* reason = offered ? labelShowing(banner, QStringLiteral("GPU")) : nullptr;
    printLine(QStringLiteral("BANNER shown=%1 below-menu=%2 text=%3")
                  .arg(offered)
                  .arg(banner && banner->y() <= window->findChild<QMenuBar*>()->geometry().bottom() + 2)
                  .arg(reason ? reason->text() : QString()));
    if (!qEnvironmentVariable("ORVANE_SCREENSHOT_DIR").isEmpty())
        saveWindow(window, QStringLiteral("restart_banner_controller.png"));
    auto* restart = banner ? banner->findChild<QPushButton*>(QStringLiteral("resumeRestartButton")) : nullptr;
    if (!restart || !restart->isVisible()) {
        window->windowHandle()->close();
        return;
    }
    // Restart while ON AIR asks first: Yes.
    answerCloseQuestions(QStringLiteral("BANNER"));
    printLine(QStringLiteral("BANNER restart pid=%1").arg(QCoreApplication::applicationPid()));
    QTimer::singleShot(0, restart, [restart] { restart->click(); });
}

// The instance the restart started: what it was given and shows, then a close on release.
void reportRelaunch(QWidget* window)
{
    QFile report(qEnvironmentVariable("ORVANE_RELAUNCH_REPORT"));
    if (report.open(QIODevice::WriteOnly)) {
        report.write(QStringLiteral("TITLE %1\nARGS %2\nPID %3\n")
                         .arg(window->windowTitle(), QCoreApplication::arguments().mid(1).join(QLatin1Char('|')))
                         .arg(QCoreApplication::applicationPid())
                         .toUtf8());
        report.close();
    }
    const QString release = qEnvironmentVariable("ORVANE_DRIVER_RELEASE");
    waitUntil([&] { return !release.isEmpty() && QFileInfo::exists(release); }, 120000);
    window->windowHandle()->close();
}

// The entry of a menu of the bar whose text before the tab is text, or null.
QAction* menuEntry(QWidget* window, const QString& menuName, const QString& text)
{
    auto* menu = window->findChild<QMenu*>(menuName);
    if (!menu)
        return nullptr;
    for (QAction* entry : menu->actions()) {
        if (entry->text().section(QLatin1Char('\t'), 0, 0) == text)
            return entry;
    }
    return nullptr;
}

// One item of an open menu chosen with real pointer input: submenus open on the click.
bool clickMenuItem(plovis::test::XTestInput& pointer, QMenu* menu, QAction* action)
{
    if (!menu || !action || !waitUntil([&] { return menu->isVisible(); }, 10000))
        return false;
    waitForPopup(menu);
    return pointer.click(menu->mapToGlobal(menu->actionGeometry(action).center()));
}

// View > Fullscreen with real pointer input: the menus pictured, Keep 16:9 chosen (the program
// window lays its picture out again at once), then Display Destination Window > None and back
// to the screen. Prints "VIEWMENU ..." lines.
void actOnViewMenu(QWidget* window)
{
    auto* bar = window->findChild<QMenuBar*>();
    auto* view = window->findChild<QMenu*>(QStringLiteral("viewMenu"));
    auto* fullscreen = window->findChild<QMenu*>(QStringLiteral("programWindowMenu"));
    auto* scaling = window->findChild<QMenu*>(QStringLiteral("programScalingMenu"));
    auto* targets = window->findChild<QMenu*>(QStringLiteral("displayTargetMenu"));
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    QWidget* content = program ? program->findChild<QWidget*>(QStringLiteral("program-fullscreen-content")) : nullptr;
    plovis::test::XTestInput pointer;
    if (!bar || !view || !fullscreen || !scaling || !targets || !content || !pointer.available()) {
        printLine(QStringLiteral("VIEWMENU missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const QString language = qEnvironmentVariable("ORVANE_VIEWMENU_LANGUAGE", QStringLiteral("en"));
    // A clip ON AIR: its picture shows between the bars, and the next-display key is refused.
    actOnTake(window);
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_W, Qt::AltModifier);
    const QString refusal = qtTrId("output.on_air.no_display_change");
    const bool refused = waitUntil([&] { return labelShowing(window, refusal) != nullptr; }, 10000);
    printLine(QStringLiteral("VIEWMENU onair next-display refused=%1").arg(refused));
    bringToFront(window);
    pointer.click(bar->mapToGlobal(bar->actionGeometry(view->menuAction()).center()));
    clickMenuItem(pointer, view, fullscreen->menuAction());
    const bool open = waitUntil([&] { return fullscreen->isVisible(); }, 10000) && waitForPopup(fullscreen);
    settleBeforePicture();
    QStringList texts;
    for (QAction* action : fullscreen->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    printLine(QStringLiteral("VIEWMENU open=%1 view=%2 items=%3").arg(open).arg(view->title(), texts.join(QLatin1Char('|'))));
    saveScreen(window, QStringLiteral("viewmenu_%1.png").arg(language));

    // Close the menus, then File > Settings > Video Output and Keep 16:9 in its aspect ratio box.
    for (int open = 0; open < 4 && QApplication::activePopupWidget(); ++open) {
        QWidget* popup = QApplication::activePopupWidget();
        popup->close();
        waitUntil([&] { return QApplication::activePopupWidget() != popup; }, 2000);
    }
    const QRect before = content->geometry();
    QAction* settingsEntry = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    bool chosen = false;
    const bool dialogRan = settingsEntry && inSettings([settingsEntry] { settingsEntry->trigger(); },
        QStringLiteral("video_output"), [&](ControllerSettingsDialog* dialog) {
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("videoOutputFullscreenScalingComboBox"));
            if (!combo)
                return;
            for (QWidget* up = combo->parentWidget(); up; up = up->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(up))
                    scroll->ensureWidgetVisible(combo);
            }
            settleBeforePicture();
            saveWindow(dialog, QStringLiteral("viewmenu_settings_%1.png").arg(language));
            pointer.click(combo->mapToGlobal(combo->rect().center()));
            QAbstractItemView* list = combo->view();
            if (!waitUntil([&] { return list->isVisible(); }, 10000))
                return;
            waitForPopup(list);
            pointer.click(list->viewport()->mapToGlobal(list->visualRect(combo->model()->index(1, 0)).center()));
            chosen = waitUntil([&] { return combo->currentIndex() == 1 && content->geometry() != before; }, 10000);
        });
    printLine(QStringLiteral("VIEWMENU settings ran=%1 chosen=%2").arg(dialogRan).arg(chosen));
    const bool relaid = waitUntil([&] { return content->geometry() != before; }, 10000);
    const QRect after = content->geometry();
    printLine(QStringLiteral("VIEWMENU fit relaid=%1 window=%2x%3 content=%4,%5 %6x%7")
                  .arg(relaid)
                  .arg(program->width())
                  .arg(program->height())
                  .arg(after.x())
                  .arg(after.y())
                  .arg(after.width())
                  .arg(after.height()));
    // The program screen on top for its picture, as the audience sees it.
    program->raise();
    QTest::qWait(1000);  // the presenter shows a frame at the new size
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    const QString picture = QStringLiteral("viewmenu_fit_program_%1.png").arg(language);
    if (!dir.isEmpty() && program->screen()) {
        const bool saved = program->screen()->grabWindow(program->winId()).save(dir + QLatin1Char('/') + picture);
        printLine(QStringLiteral("PICTURE %1 saved=%2").arg(picture).arg(saved));
    }

    // None hides the window, the screen shows it again.
    bringToFront(window);
    pointer.click(bar->mapToGlobal(bar->actionGeometry(view->menuAction()).center()));
    clickMenuItem(pointer, view, fullscreen->menuAction());
    clickMenuItem(pointer, fullscreen, targets->menuAction());
    waitUntil([&] { return targets->isVisible(); }, 10000);
    clickMenuItem(pointer, targets, targets->findChild<QAction*>(QStringLiteral("displayTargetNoneAction")));
    const bool hidden = waitUntil([&] { return !program->isVisible(); }, 10000);
    pointer.click(bar->mapToGlobal(bar->actionGeometry(view->menuAction()).center()));
    clickMenuItem(pointer, view, fullscreen->menuAction());
    clickMenuItem(pointer, fullscreen, targets->menuAction());
    waitUntil([&] { return targets->isVisible() && targets->actions().size() > 1; }, 10000);
    clickMenuItem(pointer, targets, targets->actions().value(1));
    const bool shown = waitUntil([&] { return program->isVisible(); }, 10000);
    printLine(QStringLiteral("VIEWMENU none hidden=%1 screen shown=%2").arg(hidden).arg(shown));
    window->raise();
    QApplication::setActiveWindow(window);
}

void actOnTestPattern(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* panel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    auto* file = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    QWidget* program = topLevel(QStringLiteral("programVideoWindow"));
    QAction* pattern = menuEntry(window, QStringLiteral("testPatternMenu"), QStringLiteral("bars_and_tone.mp4"));
    auto* take = window->findChild<QAction*>(QStringLiteral("onAirMenuTakeOnAir"));
    auto* play = window->findChild<QAction*>(QStringLiteral("onAirMenuToggleOnAirPlayback"));
    auto* ftb = window->findChild<QAction*>(QStringLiteral("onAirMenuToggleFtb"));
    auto* debug = window->findChild<QAction*>(QStringLiteral("debugModeAction"));
    if (!list || !panel || !file || !program || !pattern || !take || !play || !ftb || !debug) {
        printLine(QStringLiteral("PATTERN missing"));
        return;
    }
    printLine(QStringLiteral("PATTERN entry tip=%1").arg(pattern->toolTip()));
    const int before = list->count();
    pattern->trigger();
    const bool added = waitUntil([&] {
        return list->count() == before + 1 && !list->item(before)->data(playlist_view::AnalyzingRole).toBool();
    }, 30000);
    printLine(QStringLiteral("PATTERN added=%1 rows=%2").arg(added).arg(list->count()));
    if (!added)
        return;
    selectRow(list, before);
    waitForStandbyReady(list);
    take->trigger();
    const bool onAir = waitUntil([&] { return file->text().startsWith(QLatin1String("bars_and_tone")); }, 15000);
    QTest::qWait(500);
    play->trigger(); // an added clip starts paused
    printLine(QStringLiteral("PATTERN take onair=%1 file=%2").arg(onAir).arg(file->text()));
    // The caller listens to the tone meanwhile (the clip plays for 10 s).
    printLine(QStringLiteral("PATTERN on-air"));
    waitForProgramPicture();
    // The program screen on top for its picture, as the audience sees it.
    program->raise();
    settleBeforePicture(500);
    savePictures(window, program, QStringLiteral("testpattern_bars"));
    window->raise();
    QApplication::setActiveWindow(window);
    const QString release = qEnvironmentVariable("ORVANE_DRIVER_RELEASE");
    waitUntil([&] { return !release.isEmpty() && QFileInfo::exists(release); }, 120000);

    ftb->trigger();
    const bool black = waitUntil([&] { return panel->isFtbActive(); }, 5000);
    settleBeforePicture(1500);  // and the one-second fade to black
    printLine(QStringLiteral("PATTERN ftb active=%1").arg(black && panel->isFtbActive()));
    program->raise();
    settleBeforePicture(500);
    savePictures(window, program, QStringLiteral("testpattern_ftb"));
    window->raise();
    QApplication::setActiveWindow(window);
    debug->trigger();
    waitUntil([&] { return debug->isChecked(); }, 5000);
    printLine(QStringLiteral("PATTERN debug checked=%1").arg(debug->isChecked()));

    // A double click loads the first clip into EDIT (its STATE EDIT record is the caller's).
    auto* editFile = window->findChild<QLabel*>(QStringLiteral("editFileLabel"));
    const QString noFile = editFile ? editFile->text() : QString();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    const bool inEdit = editFile && waitUntil([&] { return editFile->text() != noFile; }, 30000);
    printLine(QStringLiteral("PATTERN edit loaded=%1").arg(inEdit));
}

// The panel's Playlist menu entry of a bulk operation, triggered as the menu does.
bool triggerBulkEntry(QWidget* window, PlaylistBulkOperation operation)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("playlistMenu"));
    if (!menu)
        return false;
    for (QAction* entry : menu->actions()) {
        if (entry->data().isValid() && entry->data().toInt() == int(operation)) {
            entry->trigger();
            return true;
        }
    }
    return false;
}

// Answers the playlist file dialog that the entry opens one turn later with the typed path.
bool answerPlaylistDialog(QWidget* window, const char* entryName, const QString& path)
{
    auto* entry = window->findChild<QAction*>(QString::fromLatin1(entryName));
    if (!entry)
        return false;
    plovis::test::ModalScript script;
    script.expectType<QFileDialog>([path](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameEdit) {
            dialog->reject();
            return;
        }
        nameEdit->setFocus();
        nameEdit->setText(path);
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        QTest::keyClick(nameEdit, Qt::Key_Return);
        closeIfStillOpen(dialog, QStringLiteral("REMOVAL"));
    });
    entry->trigger();
    return waitUntil([&] { return script.done(); }, 30000);
}

void actOnRemoval(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    if (!pointer.available() || !list || list->count() < 3) {
        printLine(QStringLiteral("REMOVAL missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const int before = list->count();
    const quint64 third = list->item(2)->data(playlist_view::ItemIdRole).toULongLong();
    // Clip 3 goes into EDIT first (a double click): removing it must unload EDIT before it goes.
    auto* editPanel = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    auto* editFile = editPanel ? editPanel->findChild<QLabel*>(QStringLiteral("editFileLabel")) : nullptr;
    const QString noFile = editFile ? editFile->text() : QString();
    QApplication::setActiveWindow(window);
    pointer.doubleClick(list->viewport()->mapToGlobal(list->visualItemRect(list->item(2)).center()));
    const bool inEdit = editFile && waitUntil([&] { return editFile->text().startsWith(QLatin1String("Clip03")); }, 30000);
    printLine(QStringLiteral("REMOVAL edit loaded=%1 file=%2").arg(inEdit).arg(editFile ? editFile->text() : QString()));
    // The menu and the question run nested loops under the right click: both are answered from
    // timers as they come up.
    auto* chooseRemove = new QTimer(qApp);
    QObject::connect(chooseRemove, &QTimer::timeout, qApp, [chooseRemove, &pointer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* remove = menu ? menu->findChild<QAction*>(QStringLiteral("playlistItemRemoveAction")) : nullptr;
        if (!remove || !menu->actions().contains(remove))
            return;
        chooseRemove->stop();
        chooseRemove->deleteLater();
        pointer.click(menu->mapToGlobal(menu->actionGeometry(remove).center()));
    });
    chooseRemove->start(100);
    plovis::test::ModalScript script;
    script.expectNamed(QStringLiteral("clipRemoveConfirmDialog"), [](QWidget* box) {
        auto* button = box->findChild<QAbstractButton*>(QStringLiteral("clipRemoveConfirmButton"));
        printLine(QStringLiteral("REMOVAL asked=%1").arg(static_cast<QMessageBox*>(box)->text()));
        if (button)
            button->click();
        else
            static_cast<QDialog*>(box)->reject();
    });
    QApplication::setActiveWindow(window);
    const QRect row = list->visualItemRect(list->item(2));
    pointer.click(list->viewport()->mapToGlobal(row.center()), Qt::RightButton);
    waitUntil([&] { return script.done(); }, 20000);
    const bool gone = waitUntil([&] { return list->count() == before - 1; }, 10000);
    bool stillListed = false;
    for (int i = 0; i < list->count(); ++i)
        stillListed = stillListed || list->item(i)->data(playlist_view::ItemIdRole).toULongLong() == third;
    printLine(QStringLiteral("REMOVAL removed=%1 count=%2 listed=%3").arg(gone).arg(list->count()).arg(stillListed));
    const bool editEmptied = editFile && waitUntil([&] { return editFile->text() == noFile; }, 10000);
    printLine(QStringLiteral("REMOVAL edit emptied=%1").arg(editEmptied));

    const QString order = listOrder(list);
    list->scrollToTop(); // the same rows in every picture
    settleBeforePicture(100);
    saveWindow(list, QStringLiteral("removal_before_shuffle.png"));
    triggerBulkEntry(window, PlaylistBulkOperation::Shuffle);
    waitUntil([&] { return listOrder(list) != order; }, 5000);
    list->scrollToTop();
    settleBeforePicture(100);
    saveWindow(list, QStringLiteral("removal_shuffled.png"));
    printLine(QStringLiteral("REMOVAL shuffled changed=%1").arg(listOrder(list) != order));
    triggerBulkEntry(window, PlaylistBulkOperation::Undo);
    waitUntil([&] { return listOrder(list) == order; }, 5000);
    list->scrollToTop();
    settleBeforePicture(100);
    saveWindow(list, QStringLiteral("removal_undone.png"));
    printLine(QStringLiteral("REMOVAL undo restored=%1").arg(listOrder(list) == order));

    const QString path = qEnvironmentVariable("ORVANE_EXPORT_PATH");
    printLine(QStringLiteral("REMOVAL export dialog=%1").arg(answerPlaylistDialog(window, "exportPlaylistAction", path)));
    waitUntil([&] { return footerText(window).contains(QLatin1String("Exported")); }, 10000);
    printLine(QStringLiteral("REMOVAL footer=%1").arg(footerText(window).simplified()));
    printLine(QStringLiteral("REMOVAL import dialog=%1")
                  .arg(answerPlaylistDialog(window, "importPlaylistAction", path + QStringLiteral(".json"))));
    waitUntil([&] { return footerText(window).contains(QLatin1String("Imported")); }, 10000);
    printLine(QStringLiteral("REMOVAL footer=%1 count=%2").arg(footerText(window).simplified()).arg(list->count()));

    // TAKE of the first clip, then Clear Playlist: refused, nothing goes.
    actOnTake(window);
    const int onAirCount = list->count();
    triggerBulkEntry(window, PlaylistBulkOperation::ClearPlaylist);
    waitUntil([&] { return footerText(window).contains(QLatin1String("cannot be removed")); }, 5000);
    printLine(QStringLiteral("REMOVAL clear footer=%1 kept=%2").arg(footerText(window).simplified()).arg(list->count() == onAirCount));
}

// Waits until the macro's clip goes ON AIR (or the runner stops), then until the runner ends.
// Returns how late the clip went ON AIR after `scheduled` in ms; -1 when it did not.
qint64 waitForMacroTake(PlaylistModel* model, MacroRunner* runner, quint64 clip, const QDateTime& scheduled)
{
    qint64 lateMs = -1;
    // Until 20 s after the time at the latest.
    const int timeoutMs = int(std::clamp<qint64>(QDateTime::currentDateTime().msecsTo(scheduled), 0, 600000)) + 20000;
    waitUntil([&] {
        if (model->onAirItemId() == clip && lateMs < 0)
            lateMs = scheduled.msecsTo(QDateTime::currentDateTime());
        return lateMs >= 0 || !runner->isActive();
    }, timeoutMs);
    waitUntil([&] { return !runner->isActive(); }, 5000);
    return lateMs;
}

void actOnMacro(QWidget* window)
{
    auto* bar = window->findChild<QWidget*>(QStringLiteral("macroStatusBar"));
    auto* stopButton = window->findChild<QPushButton*>(QStringLiteral("macroStopButton"));
    auto* label = bar ? bar->findChild<QLabel*>() : nullptr;
    printLine(QStringLiteral("MACRO startup bar=%1 visible=%2").arg(bar != nullptr).arg(bar && bar->isVisible()));
    MacroControl* control = MacroControl::currentForTests();
    if (!control || !stopButton || !label || control->model()->macros().isEmpty()) {
        printLine(QStringLiteral("MACRO missing"));
        return;
    }
    MacroDefinition macro = control->model()->macros().first();
    QDateTime scheduled = QDateTime::currentDateTime().addSecs(3);
    for (MacroStep& step : macro.steps) {
        if (step.type == MacroStepType::WaitUntil)
            step.scheduledAt = scheduled;
    }
    MacroRunner* runner = control->runner();
    const quint64 clip = macro.steps.first().itemId;
    // The clip's media analysis after the open comes first: the start checks refuse it meanwhile.
    PlaylistModel* model = control->model();
    waitUntil([&] { return !model->isItemAnalyzing(clip) && !model->isItemOffline(clip); }, kAnalysisWaitMs);
    // Far enough ahead that a loaded machine still finds the macro waiting when it looks.
    scheduled = QDateTime::currentDateTime().addSecs(6);
    for (MacroStep& step : macro.steps) {
        if (step.type == MacroStepType::WaitUntil)
            step.scheduledAt = scheduled;
    }
    // A timer beside the runner's poll, on the same thread at the same pace: its longest gap is
    // how late a poll came while the macro ran.
    QElapsedTimer sincePoll;
    qint64 longestGapMs = 0;
    QTimer pollWitness;
    pollWitness.setTimerType(Qt::PreciseTimer);
    pollWitness.setInterval(MacroRunner::kPollIntervalMs);
    QObject::connect(&pollWitness, &QTimer::timeout, [&] {
        if (!runner->isActive())
            return;
        if (sincePoll.isValid())
            longestGapMs = std::max(longestGapMs, sincePoll.elapsed());
        sincePoll.start();
    });
    pollWitness.start();
    const bool started = runner->start(macro);
    waitUntil([&] { return runner->state() == MacroRunner::State::Waiting && runner->currentStepIndex() == 1; }, 30000);
    waitUntil([&] { return bar->isVisible(); }, 30000);
    printLine(QStringLiteral("MACRO started=%1 visible=%2 stop-enabled=%3 text=%4")
                  .arg(started)
                  .arg(bar->isVisible())
                  .arg(stopButton->isEnabled())
                  .arg(label->text()));
    settleBeforePicture();
    const QString end = qEnvironmentVariable("ORVANE_MACRO_END");
    if (end == QLatin1String("button")) {
        saveWindow(window, QStringLiteral("macro_running_controller.png"));
        QTest::mouseClick(stopButton, Qt::LeftButton);
        waitUntil([&] { return !runner->isActive() && !bar->isVisible(); }, 5000);
        printLine(QStringLiteral("MACRO after-stop state=%1 visible=%2 onair=%3")
                      .arg(int(runner->state()))
                      .arg(bar->isVisible())
                      .arg(control->model()->onAirItemId() == clip));
        saveWindow(window, QStringLiteral("macro_stopped_controller.png"));
        return;
    }
    if (end == QLatin1String("ctrl-q"))
        return;
    std::future<void> waitingPicture = saveWindowAside(window, QStringLiteral("macro_waiting_controller.png"));
    const qint64 lateMs = waitForMacroTake(control->model(), runner, clip, scheduled);
    if (waitingPicture.valid())
        waitingPicture.wait();
    const bool onAir = lateMs >= 0;
    printLine(QStringLiteral("MACRO take onair=%1 late-ms=%2 state=%3 visible=%4 longest-poll-gap-ms=%5 text=%6")
                  .arg(onAir)
                  .arg(lateMs)
                  .arg(int(runner->state()))
                  .arg(bar->isVisible())
                  .arg(longestGapMs)
                  .arg(label->text()));
    saveWindow(window, QStringLiteral("macro_completed_controller.png"));
}

// Clicks a button of the macro editor through the X server and waits until `done` holds.
bool clickEditorButton(plovis::test::XTestInput& pointer, QWidget* editor, const char* name,
                       const std::function<bool()>& done)
{
    auto* button = editor->findChild<QPushButton*>(QLatin1String(name));
    if (!button || !button->isEnabled()) {
        printLine(QStringLiteral("MACROEDITOR button %1 unavailable").arg(QLatin1String(name)));
        return false;
    }
    clickAt(pointer, button);
    return waitUntil(done, 5000);
}

// On Air > Macro Editor… with real pointer input; prints "<tag> open=…"; null when it did not
// open.
QWidget* openMacroEditor(plovis::test::XTestInput& pointer, QWidget* window, const QString& tag)
{
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    auto* onAirMenu = window->findChild<QMenu*>(QStringLiteral("onAirMenu"));
    QAction* entry = window->findChild<QAction*>(QStringLiteral("macroEditorAction"));
    if (!bar || !onAirMenu || !entry) {
        printLine(tag + QStringLiteral(" menu missing"));
        return nullptr;
    }
    QApplication::setActiveWindow(window);
    clickAt(pointer, bar, bar->actionGeometry(onAirMenu->menuAction()).center());
    if (!waitUntil([&] { return onAirMenu->isVisible(); }, 5000)) {
        printLine(tag + QStringLiteral(" on air menu did not open"));
        return nullptr;
    }
    waitForPopup(onAirMenu);
    clickAt(pointer, onAirMenu, onAirMenu->actionGeometry(entry).center());
    QWidget* editor = nullptr;
    waitUntil([&] {
        editor = window->findChild<QWidget*>(QStringLiteral("macroEditorWindow"));
        return editor && editor->isVisible();
    }, 5000);
    printLine(QStringLiteral("%1 open=%2 entry=%3 last=%4")
                  .arg(tag)
                  .arg(editor != nullptr)
                  .arg(entry->text())
                  .arg(onAirMenu->actions().last() == entry));
    if (!editor || !QTest::qWaitForWindowExposed(editor))
        return nullptr;
    return editor;
}

// Opens a combo box with a click and picks an entry with the keys (the popup's place settles
// only after its opening animation): `downs` times Down, then Return. A box just built (the step
// details are built again for every selected step) is clicked once it stands still on the
// screen; a click or a key that a loaded machine loses is given again, as an operator would, and
// reported with a "PICK again" line.
// The bounds are hang bounds: each wait ends as soon as the popup, the row or the choice is there.
bool pickWithKeys(plovis::test::XTestInput& pointer, QComboBox* combo, int downs, const std::function<bool()>& done)
{
    QPoint last(-1, -1);
    waitUntil([&] {
        const QPoint at = combo->mapToGlobal(combo->rect().center());
        const bool still = at == last && combo->isVisible() && !combo->visibleRegion().isEmpty();
        last = at;
        return still;
    }, 10000);
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        if (attempt > 0)
            printLine(QStringLiteral("PICK again: click"));
        clickAt(pointer, combo);
        open = waitUntil([&] { return combo->view()->isVisible(); }, 10000);
    }
    if (open) {
        waitForPopup(combo->view());
        for (int i = 0; i < downs; ++i) {
            const int from = combo->view()->currentIndex().row();
            for (int attempt = 0; attempt < 3; ++attempt) {
                if (attempt > 0)
                    printLine(QStringLiteral("PICK again: Down"));
                pointer.tapKey(0xff54); // XK_Down
                if (waitUntil([&] { return combo->view()->currentIndex().row() != from; }, 5000))
                    break;
            }
        }
        pointer.tapKey(0xff0d); // XK_Return
    }
    return waitUntil([&] { return done() && !combo->view()->isVisible(); }, 20000);
}

void actOnMacroEditor(QWidget* window)
{
    plovis::test::XTestInput pointer;
    auto* statusBar = window->findChild<QWidget*>(QStringLiteral("macroStatusBar"));
    MacroControl* control = MacroControl::currentForTests();
    if (!pointer.available() || !statusBar || !control
        || control->model()->macros().isEmpty()) {
        printLine(QStringLiteral("MACROEDITOR missing %1").arg(pointer.unavailableReason()));
        return;
    }
    PlaylistModel* model = control->model();
    MacroRunner* runner = control->runner();
    MacroDefinition macro = model->macros().first();
    const quint64 clip = macro.steps.first().itemId;
    if (clip == 0) {
        printLine(QStringLiteral("MACROEDITOR the project's first macro has no clip"));
        return;
    }
    waitUntil([&] { return !model->isItemAnalyzing(clip) && !model->isItemOffline(clip); }, kAnalysisWaitMs);
    // The time the operator would type into the step's details.
    const auto retime = [&](int leadSeconds) {
        const QDateTime at = QDateTime::currentDateTime().addSecs(leadSeconds);
        for (MacroStep& step : macro.steps) {
            if (step.type == MacroStepType::WaitUntil)
                step.scheduledAt = at;
        }
        MacroDefinition spare;
        spare.name = QStringLiteral("Spare");
        MacroStep wait;
        wait.type = MacroStepType::WaitUntil;
        wait.scheduledAt = at.addSecs(60);
        spare.steps = {wait};
        model->setMacros({spare, macro});
        return at;
    };
    // Far enough ahead that a loaded machine still finds the macro waiting after its preflight.
    QDateTime scheduled = retime(10);

    QWidget* editor = openMacroEditor(pointer, window, QStringLiteral("MACROEDITOR"));
    if (!editor)
        return;
    auto* combo = editor->findChild<QComboBox*>(QStringLiteral("macroDefinitionCombo"));
    auto* table = editor->findChild<QTableView*>(QStringLiteral("macroStepTable"));
    const auto label = [&](const char* name) {
        auto* widget = editor->findChild<QLabel*>(QLatin1String(name));
        return widget ? widget->text() : QStringLiteral("missing");
    };
    const auto stateColumn = [&](int row) { return table->model()->index(row, 5).data().toString(); };

    // The operator opens the macro list and picks the second entry with the keys (the popup's
    // place settles only after its opening animation).
    pickWithKeys(pointer, combo, 1, [&] { return combo->currentIndex() == 1; });
    printLine(QStringLiteral("MACROEDITOR chosen=%1 steps=%2").arg(combo->currentText()).arg(table->model()->rowCount()));

    clickEditorButton(pointer, editor, "macroPreflightButton", [&] { return !label("macroEditorMessage").isEmpty(); });
    printLine(QStringLiteral("MACROEDITOR preflight message=%1 schedule=%2")
                  .arg(label("macroEditorMessage"), label("macroNextSchedule")));
    const QString suffix = qEnvironmentVariable("ORVANE_PICTURE_SUFFIX");
    saveWindow(editor, QStringLiteral("macro_editor_preflight%1.png").arg(suffix));

    clickEditorButton(pointer, editor, "macroRunButton", [&] {
        return runner->state() == MacroRunner::State::Waiting && runner->currentStepIndex() == 1;
    });
    printLine(QStringLiteral("MACROEDITOR running column=%1|%2 status=%3 bar=%4")
                  .arg(stateColumn(0), stateColumn(1), label("macroExecutionStatus"))
                  .arg(statusBar->isVisible()));
    settleBeforePicture();
    saveWindow(editor, QStringLiteral("macro_editor_running%1.png").arg(suffix));
    clickEditorButton(pointer, editor, "macroPauseButton", [&] { return runner->state() == MacroRunner::State::Paused; });
    settleBeforePicture();
    printLine(QStringLiteral("MACROEDITOR paused state=%1 column=%2")
                  .arg(int(runner->state()))
                  .arg(stateColumn(1)));
    clickEditorButton(pointer, editor, "macroResumeButton", [&] { return runner->state() == MacroRunner::State::Waiting; });
    printLine(QStringLiteral("MACROEDITOR resumed state=%1").arg(int(runner->state())));

    const qint64 lateMs = waitForMacroTake(model, runner, clip, scheduled);
    const bool onAir = lateMs >= 0;
    printLine(QStringLiteral("MACROEDITOR take onair=%1 late-ms=%2 state=%3 column=%4|%5|%6 status=%7")
                  .arg(onAir)
                  .arg(lateMs)
                  .arg(int(runner->state()))
                  .arg(stateColumn(0), stateColumn(1), stateColumn(2), label("macroExecutionStatus")));
    saveWindow(editor, QStringLiteral("macro_editor_completed%1.png").arg(suffix));

    // The spare macro, stopped during its wait.
    combo->setCurrentIndex(0);
    clickEditorButton(pointer, editor, "macroRunButton", [&] { return runner->state() == MacroRunner::State::Waiting; });
    clickEditorButton(pointer, editor, "macroStopButton", [&] { return runner->state() == MacroRunner::State::Stopped; });
    waitUntil([&] { return !statusBar->isVisible(); }, 5000);
    printLine(QStringLiteral("MACROEDITOR stopped state=%1 bar=%2 run-enabled=%3")
                  .arg(int(runner->state()))
                  .arg(statusBar->isVisible())
                  .arg(editor->findChild<QPushButton*>(QStringLiteral("macroRunButton"))->isEnabled()));
}

// The macro editor's step table row `row` clicked through the X server; true once the details
// panel shows that step's type.
bool clickStepRow(plovis::test::XTestInput& pointer, QWidget* editor, int row, MacroStepType type)
{
    auto* table = editor->findChild<QTableView*>(QStringLiteral("macroStepTable"));
    auto* details = editor->findChild<QScrollArea*>(QStringLiteral("macroStepDetails"));
    if (!table || !details || row >= table->model()->rowCount())
        return false;
    clickAt(pointer, table->viewport(), table->visualRect(table->model()->index(row, 2)).center());
    return waitUntil([&] {
        auto* typeCombo = details->widget() ? details->widget()->findChild<QComboBox*>(QStringLiteral("macroStepTypeCombo")) : nullptr;
        return typeCombo && typeCombo->currentData().toInt() == int(type);
    }, 5000);
}

// A timed ON AIR composed in the macro editor: New, the first clip of the source list, Add
// timed operation ORVANE_COMPOSE_LEAD_S seconds ahead (10 when unset), the TAKE set to a 1.5 s
// crossfade, Save, then File > Save Project. Buttons, rows and the transition choice take real
// pointer and key input; the date-time and the duration are set on their controls. Prints
// "COMPOSE ..." lines and writes the details of the waitUntil and the TAKE step to
// ORVANE_SCREENSHOT_DIR.
void composeTimedMacro(QWidget* window)
{
    plovis::test::XTestInput pointer;
    MacroControl* control = MacroControl::currentForTests();
    QAction* saveProject = window->findChild<QAction*>(QStringLiteral("saveProjectAction"));
    if (!pointer.available() || !control || !saveProject) {
        printLine(QStringLiteral("COMPOSE missing %1").arg(pointer.unavailableReason()));
        return;
    }
    PlaylistModel* model = control->model();
    QWidget* editor = openMacroEditor(pointer, window, QStringLiteral("COMPOSE"));
    if (!editor)
        return;
    auto* combo = editor->findChild<QComboBox*>(QStringLiteral("macroDefinitionCombo"));
    auto* sources = editor->findChild<QListWidget*>(QStringLiteral("macroSourceItems"));
    auto* at = editor->findChild<QDateTimeEdit*>(QStringLiteral("macroTimeCueDateTime"));
    auto* details = editor->findChild<QScrollArea*>(QStringLiteral("macroStepDetails"));
    if (!combo || !sources || !at || !details || sources->count() == 0) {
        printLine(QStringLiteral("COMPOSE editor controls missing"));
        return;
    }
    const int before = model->macros().size();
    clickEditorButton(pointer, editor, "macroNewButton", [&] { return model->macros().size() == before + 1; });
    clickAt(pointer, sources->viewport(), sources->visualItemRect(sources->item(0)).center());
    waitUntil([&] { return sources->currentRow() == 0; }, 5000);
    const quint64 clip = sources->item(0)->data(Qt::UserRole).toULongLong();
    waitUntil([&] { return !model->isItemAnalyzing(clip) && !model->isItemOffline(clip); }, kAnalysisWaitMs);

    bool leadOk = false;
    int lead = qEnvironmentVariableIntValue("ORVANE_COMPOSE_LEAD_S", &leadOk);
    if (!leadOk || lead <= 0)
        lead = 10;
    const QDateTime scheduled = QDateTime::currentDateTime().addSecs(lead);
    // The field shows the controller clock's zone: the same instant in that zone.
    if (auto* zoned = qobject_cast<ZonedDateTimeEdit*>(at))
        zoned->setZonedDateTime(scheduled.toTimeZone(zoned->zone()));
    else
        at->setDateTime(scheduled);
    clickEditorButton(pointer, editor, "macroAddTimeCueButton",
                      [&] { return !model->macros().isEmpty() && model->macros().last().steps.size() == 3; });

    const QString suffix = qEnvironmentVariable("ORVANE_PICTURE_SUFFIX");
    if (clickStepRow(pointer, editor, 1, MacroStepType::WaitUntil)) {
        settleBeforePicture(200);
        saveWindow(details, QStringLiteral("macro_details_waituntil%1.png").arg(suffix));
    }
    bool crossfade = false;
    if (clickStepRow(pointer, editor, 2, MacroStepType::Take)) {
        QComboBox* transition = nullptr;
        for (QComboBox* box : details->widget()->findChildren<QComboBox*>()) {
            if (box->objectName().isEmpty() && box->findData(true) >= 0)
                transition = box;
        }
        auto* duration = details->widget()->findChild<QDoubleSpinBox*>();
        if (transition && duration) {
            crossfade = pickWithKeys(pointer, transition, 1, [&] { return transition->currentData().toBool(); });
            duration->setValue(1.5);
        }
        settleBeforePicture(200);
        saveWindow(details, QStringLiteral("macro_details_take%1.png").arg(suffix));
    }
    clickEditorButton(pointer, editor, "macroSaveButton", [] { return true; });
    saveProject->trigger();
    const MacroDefinition composed = model->macros().value(model->macros().size() - 1);
    QStringList types;
    for (const MacroStep& step : composed.steps)
        types << macroStepTypeName(step.type);
    const MacroStep take = composed.steps.value(2);
    const auto* message = editor->findChild<QLabel*>(QStringLiteral("macroEditorMessage"));
    printLine(QStringLiteral("COMPOSE macro=%1 steps=%2 clip=%3 crossfade=%4|%5 duration=%6 ready=%7 scheduled=%8 message=%9")
                  .arg(composed.name, types.join(QLatin1Char(',')))
                  .arg(take.itemId == clip && clip != 0)
                  .arg(crossfade)
                  .arg(take.crossfade)
                  .arg(take.crossfadeDurationMs)
                  .arg(take.requireReady)
                  .arg(composed.steps.value(1).scheduledAt.toMSecsSinceEpoch() == scheduled.toMSecsSinceEpoch())
                  .arg(message && message->isVisible() ? message->text() : QString()));
}

// The program started again on the project the compose run saved: On Air > Macro Editor…, the
// last macro of the list chosen with the keys, Run; waits for its TAKE. Prints "COMPOSERUN ..."
// lines: the TAKE's lateness against the waitUntil and the TAKE step's transition.
void runComposedMacro(QWidget* window)
{
    plovis::test::XTestInput pointer;
    MacroControl* control = MacroControl::currentForTests();
    if (!pointer.available() || !control || control->model()->macros().isEmpty()) {
        printLine(QStringLiteral("COMPOSERUN missing %1").arg(pointer.unavailableReason()));
        return;
    }
    PlaylistModel* model = control->model();
    MacroRunner* runner = control->runner();
    const MacroDefinition macro = model->macros().last();
    const MacroStep take = macro.steps.value(2);
    const QDateTime scheduled = macro.steps.value(1).scheduledAt;
    printLine(QStringLiteral("COMPOSERUN stored macro=%1 steps=%2 crossfade=%3 duration=%4 ahead-ms=%5")
                  .arg(macro.name)
                  .arg(macro.steps.size())
                  .arg(take.crossfade)
                  .arg(take.crossfadeDurationMs)
                  .arg(QDateTime::currentDateTime().msecsTo(scheduled)));
    waitUntil([&] { return !model->isItemAnalyzing(take.itemId) && !model->isItemOffline(take.itemId); }, kAnalysisWaitMs);
    QWidget* editor = openMacroEditor(pointer, window, QStringLiteral("COMPOSERUN"));
    if (!editor)
        return;
    auto* combo = editor->findChild<QComboBox*>(QStringLiteral("macroDefinitionCombo"));
    const int last = combo->count() - 1;
    if (combo->currentIndex() != last)
        pickWithKeys(pointer, combo, last - combo->currentIndex(), [&] { return combo->currentIndex() == last; });
    clickEditorButton(pointer, editor, "macroRunButton", [&] { return runner->state() == MacroRunner::State::Waiting; });
    const qint64 lateMs = waitForMacroTake(model, runner, take.itemId, scheduled);
    printLine(QStringLiteral("COMPOSERUN chosen=%1 take onair=%2 late-ms=%3 state=%4")
                  .arg(combo->currentText())
                  .arg(lateMs >= 0)
                  .arg(lateMs)
                  .arg(int(runner->state())));
}

// A clip-settings step composed on the second source clip with real pointer input on the check
// boxes and buttons (the values are set on their controls), applied at once, then run as a macro
// after the clip was put back. Prints "SETTINGS ..." lines; the form's picture goes to
// ORVANE_SCREENSHOT_DIR.
void composeSettingsMacro(QWidget* window)
{
    plovis::test::XTestInput pointer;
    MacroControl* control = MacroControl::currentForTests();
    if (!pointer.available() || !control) {
        printLine(QStringLiteral("SETTINGS missing %1").arg(pointer.unavailableReason()));
        return;
    }
    PlaylistModel* model = control->model();
    MacroRunner* runner = control->runner();
    QWidget* editor = openMacroEditor(pointer, window, QStringLiteral("SETTINGS"));
    if (!editor)
        return;
    auto* sources = editor->findChild<QListWidget*>(QStringLiteral("macroSourceItems"));
    auto* addType = editor->findChild<QComboBox*>(QStringLiteral("macroAddStepTypeCombo"));
    auto* details = editor->findChild<QScrollArea*>(QStringLiteral("macroStepDetails"));
    if (!sources || !addType || !details || sources->count() < 2) {
        printLine(QStringLiteral("SETTINGS editor controls missing"));
        return;
    }
    const int before = model->macros().size();
    clickEditorButton(pointer, editor, "macroNewButton", [&] { return model->macros().size() == before + 1; });
    clickAt(pointer, sources->viewport(), sources->visualItemRect(sources->item(1)).center());
    waitUntil([&] { return sources->currentRow() == 1; }, 5000);
    const quint64 clip = sources->item(1)->data(Qt::UserRole).toULongLong();
    waitUntil([&] { return !model->isItemAnalyzing(clip) && !model->isItemOffline(clip); }, kAnalysisWaitMs);
    const PlaylistItemSettings original = model->item(clip) ? model->item(clip)->settings : PlaylistItemSettings{};
    addType->setCurrentIndex(addType->findData(int(MacroStepType::ItemSettings)));
    const int steps = model->macros().value(before).steps.size();
    clickEditorButton(pointer, editor, "macroAddStepButton",
                      [&] { return model->macros().value(before).steps.size() == steps + 1; });
    if (!clickStepRow(pointer, editor, steps, MacroStepType::ItemSettings)) {
        printLine(QStringLiteral("SETTINGS step row missing"));
        return;
    }
    QWidget* form = details->widget();
    const auto enable = [&](const char* keyPath) {
        auto* box = form->findChild<QCheckBox*>(QStringLiteral("macroPatchEnable_") + QLatin1String(keyPath));
        if (box) {
            details->ensureWidgetVisible(box);
            clickAt(pointer, box);
            waitUntil([&] { return box->isChecked(); }, 5000);
        }
        return form->findChild<QWidget*>(QStringLiteral("macroPatchValue_") + QLatin1String(keyPath));
    };
    if (auto* fade = qobject_cast<QComboBox*>(enable("fadeIn.enabled")))
        fade->setCurrentIndex(1);
    if (auto* duration = qobject_cast<QDoubleSpinBox*>(enable("fadeIn.durationMs")))
        duration->setValue(2.5);
    if (auto* endMode = qobject_cast<QComboBox*>(enable("endMode")))
        endMode->setCurrentIndex(endMode->findData(QStringLiteral("stop")));
    const auto patchText = [&] {
        const MacroStep step = model->macros().value(before).steps.value(steps);
        return QString::fromUtf8(QJsonDocument(step.settingsPatch).toJson(QJsonDocument::Compact));
    };
    settleBeforePicture(200);
    saveWindow(details, QStringLiteral("macro_details_settings.png"));
    printLine(QStringLiteral("SETTINGS patch=%1").arg(patchText()));

    const auto settingsText = [&] {
        const PlaylistItemSettings s = model->item(clip) ? model->item(clip)->settings : PlaylistItemSettings{};
        return QStringLiteral("fade=%1|%2 end=%3").arg(s.fadeIn.enabled).arg(s.fadeIn.durationMs).arg(int(s.endMode));
    };
    const auto stored = [&] {
        const std::optional<PlaylistItem> item = model->item(clip);
        return item && item->settings.endMode == PlaylistEndMode::Stop && item->settings.fadeIn.enabled;
    };
    // The button sits below the rows: scrolled into view before the click.
    if (auto* apply = form->findChild<QPushButton*>(QStringLiteral("macroApplyItemSettingsButton")))
        details->ensureWidgetVisible(apply);
    clickEditorButton(pointer, editor, "macroApplyItemSettingsButton", stored);
    const auto* message = editor->findChild<QLabel*>(QStringLiteral("macroEditorMessage"));
    printLine(QStringLiteral("SETTINGS applied %1 message=%2").arg(settingsText(), message ? message->text() : QString()));

    // Put back, then the macro applies the same patch as its own change.
    model->setItemSettings(clip, original);
    printLine(QStringLiteral("SETTINGS restored %1").arg(settingsText()));
    clickEditorButton(pointer, editor, "macroRunButton", [&] {
        return runner->state() == MacroRunner::State::Completed || runner->state() == MacroRunner::State::Paused ||
               runner->state() == MacroRunner::State::Error;
    });
    waitUntil([&] { return !runner->isActive(); }, 10000);
    printLine(QStringLiteral("SETTINGS ran state=%1 %2").arg(int(runner->state())).arg(settingsText()));
}

// Scenarios that act, then close the window answering its questions under their tag.
// The EDIT panel beside the playlist and the ON AIR panel: geometry and a screen picture, the
// time mode button clicked with real pointer input, a real Tab key from start PLAY, and the ON
// AIR strip's master DLY step button.
void actOnEdit(QWidget* window)
{
    auto* edit = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    auto* playlist = window->findChild<PlaylistPanel*>();
    auto* onAir = window->findChild<ProgramPanel*>();
    if (!edit || !playlist || !onAir) {
        printLine(QStringLiteral("EDIT panels missing edit=%1 playlist=%2 onAir=%3").arg(bool(edit)).arg(bool(playlist)).arg(bool(onAir)));
        return;
    }
    const auto left = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); };
    printLine(QStringLiteral("EDIT row edit=%1 playlist=%2 onAir=%3 visible=%4")
                  .arg(left(edit)).arg(left(playlist)).arg(left(onAir))
                  .arg(edit->isVisible() && playlist->isVisible() && onAir->isVisible()));
    QWidget* monitor = edit->findChild<QWidget*>(QStringLiteral("editMonitor"));
    printLine(QStringLiteral("EDIT scale=%1 width=%2 monitor=%3x%4 native=%5")
                  .arg(uiScale()).arg(edit->width()).arg(monitor->width()).arg(monitor->height())
                  .arg(monitor->internalWinId() != 0));
    printLine(QStringLiteral("EDIT heights edit=%1 playlist=%2 onAir=%3 window=%4/%5 screen=%6")
                  .arg(edit->minimumSizeHint().height()).arg(playlist->minimumSizeHint().height())
                  .arg(onAir->minimumSizeHint().height()).arg(window->minimumSizeHint().height()).arg(window->height())
                  .arg(window->screen()->availableGeometry().height()));
    saveScreen(window, qEnvironmentVariable("ORVANE_EDIT_PICTURE", QStringLiteral("edit_panels.png")));

    auto* mode = edit->findChild<QPushButton*>(QStringLiteral("editTimeModeButton"));
    printLine(QStringLiteral("EDIT mode=%1").arg(mode->text()));
    const int clicks = qEnvironmentVariableIntValue("ORVANE_EDIT_MODE_CLICKS");
    if (clicks <= 0)
        return;
    plovis::test::XTestInput input;
    if (!input.available()) {
        printLine(QStringLiteral("EDIT no real input: ") + input.unavailableReason());
        return;
    }
    for (int i = 0; i < clicks; ++i) {
        const QString before = mode->text();
        input.click(mode->mapToGlobal(mode->rect().center()));
        waitUntil([&] { return mode->text() != before; }, 10000);
        printLine(QStringLiteral("EDIT mode=%1").arg(mode->text()));
    }

    // No clip in EDIT: start PLAY stands enabled here as for an editable clip.
    QWidget* first = edit->findChild<QWidget*>(QStringLiteral("editStartModePlayButton"));
    first->setEnabled(true);
    // Keys go to the window that has the X input focus; without a window manager nothing hands
    // it over on a click.
    auto* title = edit->findChild<QWidget*>(QStringLiteral("editSectionTitle"));
    input.click(title->mapToGlobal(title->rect().center()));
    input.focusWindow(window->winId());
    window->activateWindow();
    const bool active = waitUntil([&] { return QApplication::activeWindow() == window; }, 10000);
    first->setFocus(Qt::TabFocusReason);
    const bool focused = waitUntil([&] { return QApplication::focusWidget() == first; }, 5000);
    printLine(QStringLiteral("EDIT active=%1 focused=%2").arg(active).arg(focused));
    if (!focused)
        return;
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("none");
        // A spin box's focus is its line edit.
        return focus->objectName().isEmpty() && focus->parentWidget() ? focus->parentWidget()->objectName()
                                                                      : focus->objectName();
    };
    // In the controller window Tab is the Select Next Clip key: it moves the clip list's
    // selection one clip on instead of walking the tab order.
    auto* list = playlist->findChild<QListWidget*>(QStringLiteral("playlistList"));
    const int rowBefore = list ? list->currentRow() : -1;
    const QString from = focusName();
    QWidget* before = QApplication::focusWidget();
    const bool sent = input.tapKey(0xff09); // XK_Tab
    waitUntil([&] { return QApplication::focusWidget() != before || (list && list->currentRow() != rowBefore); }, 10000);
    printLine(QStringLiteral("EDIT tab sent=%1 from=%2 to=%3 row=%4->%5")
                  .arg(sent).arg(from, focusName()).arg(rowBefore).arg(list ? list->currentRow() : -1));

    auto* dly = onAir->findChild<QSpinBox*>(QStringLiteral("programMasterDelaySpin"));
    auto* up = onAir->findChild<QToolButton*>(QStringLiteral("programMasterDelaySpinIncreaseButton"));
    if (dly && up) {
        int changes = 0;
        QObject::connect(onAir, &ProgramPanel::masterDelayChanged, window, [&changes] { ++changes; });
        const int before = dly->value();
        input.click(up->mapToGlobal(up->rect().center()));
        waitUntil([&] { return dly->value() != before; }, 10000);
        printLine(QStringLiteral("EDIT onair-dly before=%1 after=%2 requests=%3").arg(before).arg(dly->value()).arg(changes));
    }
}

// The EDIT panel with no clip loaded, in the UI language of the run: every control named and
// described, no text id shown raw, the clip controls disabled, no file.
void actOnEditTexts(QWidget* window)
{
    auto* edit = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    if (!edit) {
        printLine(QStringLiteral("EDITTEXT panel missing"));
        return;
    }
    static const char* const named[] = {
        "editMonitor", "editAudioMeter", "editSeekBar", "editTransportModule", "editJumpToStartButton",
        "editRewindButton", "editPlayButton", "editJumpToEndButton", "editSetInButton", "editInPointTimeEdit",
        "editShowStartButton", "editShowEndTimeEdit", "editStartModePlayButton", "editAspectModeComboBox",
        "editFadeInCheckBox", "editEndModeGotoButton", "editEndCrossfadeCheckBox", "editGotoTargetComboBox",
        "editRepeatCountSpinBox", "editRepeatEndModeComboBox", "editNominalVolumeStrip", "editInputSignal",
        "editApplyButton", "editFileLabel", "editPflButton"};
    QStringList unnamed;
    for (const char* name : named) {
        auto* widget = edit->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget || widget->accessibleName().isEmpty())
            unnamed << QString::fromLatin1(name);
    }
    static const QRegularExpression rawId(QStringLiteral("^[a-z_]+(\\.[a-z0-9_]+)+$"));
    QStringList raw;
    for (QWidget* widget : edit->findChildren<QWidget*>()) {
        QStringList texts{widget->accessibleName(), widget->accessibleDescription(), widget->toolTip()};
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        for (const QString& text : texts) {
            if (rawId.match(text).hasMatch())
                raw << widget->objectName() + QLatin1Char('=') + text;
        }
    }
    QStringList enabled;
    for (const char* name : {"editStartModePauseButton", "editEndModeStopButton", "editFadeInCheckBox",
                             "editGotoTargetComboBox", "editRepeatCountSpinBox", "editNominalVolumeFader",
                             "editSetInButton", "editInPointTimeEdit", "editApplyButton", "editPlayButton",
                             "editAudioChannel1"}) {
        auto* widget = edit->findChild<QWidget*>(QString::fromLatin1(name));
        if (widget && widget->isEnabled())
            enabled << QString::fromLatin1(name);
    }
    auto* file = edit->findChild<QLabel*>(QStringLiteral("editFileLabel"));
    printLine(QStringLiteral("EDITTEXT unnamed=%1 raw=%2 enabled=%3")
                  .arg(unnamed.join(QLatin1Char(',')), raw.join(QLatin1Char(',')), enabled.join(QLatin1Char(','))));
    printLine(QStringLiteral("EDITTEXT file=%1 apply=%2")
                  .arg(file ? file->text() : QString(),
                       edit->findChild<QPushButton*>(QStringLiteral("editApplyButton"))->text()));
    saveScreen(window, qEnvironmentVariable("ORVANE_EDIT_PICTURE", QStringLiteral("edit_texts.png")));
}

// The EDIT session with real X input: a click selects the first clip and a double click loads it
// into EDIT, then the keys L, K, Right and Home play, pause, step and jump; TAKE of the clip empties EDIT and puts
// it ON AIR. Prints "EDITSESSION ..." lines and writes the screen to ORVANE_SCREENSHOT_DIR.
qint64 settledPosition(RangeMarkerSlider* bar);

void actOnEditSession(QWidget* window)
{
    auto* edit = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* fileLabel = edit ? edit->findChild<QLabel*>(QStringLiteral("editFileLabel")) : nullptr;
    auto* seekBar = edit ? edit->findChild<RangeMarkerSlider*>(QStringLiteral("editSeekBar")) : nullptr;
    auto* play = edit ? edit->findChild<QPushButton*>(QStringLiteral("editPlayButton")) : nullptr;
    QWidget* monitor = edit ? edit->findChild<QWidget*>(QStringLiteral("editMonitor")) : nullptr;
    if (!list || list->count() < 1 || !fileLabel || !seekBar || !play || !monitor) {
        printLine(QStringLiteral("EDITSESSION missing"));
        return;
    }
    plovis::test::XTestInput input;
    if (!input.available()) {
        printLine(QStringLiteral("EDITSESSION no real input: ") + input.unavailableReason());
        return;
    }
    // Without a clip the label shows the "no file" text.
    const QString noFile = fileLabel->text();
    doubleClickSelectedRow(input, list, 0);
    const bool loaded = waitUntil([&] { return play->isEnabled() && fileLabel->text() != noFile; }, 30000);
    printLine(QStringLiteral("EDITSESSION loaded=%1 file=%2 duration=%3")
                  .arg(loaded)
                  .arg(fileLabel->text())
                  .arg(seekBar->maximum()));
    if (!loaded)
        return;
    // The first frame reaches the monitor: its centre is no longer the empty monitor's black.
    const QPoint centre = monitor->mapToGlobal(monitor->rect().center());
    QColor colour;
    waitUntil([&] {
        colour = window->screen()->grabWindow(0).toImage().pixelColor(centre);
        return colour.red() + colour.green() + colour.blue() > 150;
    }, 10000);
    printLine(QStringLiteral("EDITSESSION monitor centre=%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    saveScreen(window, QStringLiteral("edit_session_loaded.png"));

    // Keys go to the window that has the X input focus; without a window manager nothing hands
    // it over on a click.
    input.focusWindow(window->winId());
    window->activateWindow();
    waitUntil([&] { return QApplication::activeWindow() == window; }, 10000);
    list->setFocus();
    const auto position = [&] { return seekBar->positionMs(); };
    input.tapKey(0x006c);  // XK_l
    const bool playing = waitUntil([&] { return play->property("active").toBool() && position() > 300; }, 20000);
    printLine(QStringLiteral("EDITSESSION key=L playing=%1 position=%2").arg(playing).arg(position()));
    input.tapKey(0x006b);  // XK_k
    const bool paused = waitUntil([&] { return !play->property("active").toBool(); }, 20000);
    const qint64 pausedAt = settledPosition(seekBar);
    printLine(QStringLiteral("EDITSESSION key=K paused=%1").arg(paused));
    input.tapKey(0xff53);  // XK_Right
    const bool stepped = waitUntil([&] { return position() > pausedAt; }, 20000);
    printLine(QStringLiteral("EDITSESSION key=Right stepped=%1 frames=%2 from=%3 to=%4")
                  .arg(stepped)
                  .arg(qRound(double(position() - pausedAt) / 40.0))
                  .arg(pausedAt)
                  .arg(position()));
    input.tapKey(0xff50);  // XK_Home
    const bool atStart = waitUntil([&] { return position() == 0; }, 20000);
    printLine(QStringLiteral("EDITSESSION key=Home start=%1").arg(atStart));

    // TAKE of the clip in EDIT: EDIT empties, the clip goes ON AIR.
    waitForStandbyReady(list);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    const bool emptied = waitUntil([&] { return fileLabel->text() == noFile && !play->isEnabled(); }, 20000);
    printLine(QStringLiteral("EDITSESSION take edit-emptied=%1").arg(emptied));
    waitForOnAir(list);
    settleBeforePicture();
    saveScreen(window, QStringLiteral("edit_session_after_take.png"));
}

// The frame of the moving-bar clip the EDIT monitor shows: its bar's left edge, across the
// monitor's middle row, moves 2 of the picture's 640 pixels a frame; -1 without a bar.
int shownBarFrame(QWidget* window, QWidget* monitor)
{
    const QImage screen = window->screen()->grabWindow(0).toImage();
    const QRect area(monitor->mapToGlobal(QPoint(0, 0)), monitor->size());
    const int y = area.center().y();
    for (int x = area.left(); x <= area.right(); ++x) {
        if (qGray(screen.pixel(x, y)) > 128)
            return int(std::lround(double(x - area.left()) * 640.0 / double(area.width()) / 2.0));
    }
    return -1;
}

void actOnEditJumps(QWidget* window)
{
    auto* edit = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* fileLabel = edit ? edit->findChild<QLabel*>(QStringLiteral("editFileLabel")) : nullptr;
    auto* play = edit ? edit->findChild<QPushButton*>(QStringLiteral("editPlayButton")) : nullptr;
    auto* inField = edit ? edit->findChild<QLineEdit*>(QStringLiteral("editInPointTimeEdit")) : nullptr;
    QWidget* monitor = edit ? edit->findChild<QWidget*>(QStringLiteral("editMonitor")) : nullptr;
    if (!list || list->count() < 1 || !fileLabel || !play || !inField || !monitor) {
        printLine(QStringLiteral("EDITJUMPS missing"));
        return;
    }
    plovis::test::XTestInput input;
    if (!input.available()) {
        printLine(QStringLiteral("EDITJUMPS no real input: ") + input.unavailableReason());
        return;
    }
    const QString noFile = fileLabel->text();
    doubleClickSelectedRow(input, list, 0);
    const bool loaded = waitUntil([&] { return play->isEnabled() && fileLabel->text() != noFile; }, 30000);
    printLine(QStringLiteral("EDITJUMPS loaded=%1 file=%2").arg(loaded).arg(fileLabel->text()));
    if (!loaded)
        return;
    waitUntil([&] { return shownBarFrame(window, monitor) == 0; }, 10000);
    input.focusWindow(window->winId());
    window->activateWindow();
    waitUntil([&] { return QApplication::activeWindow() == window; }, 10000);
    // The In time typed with Return: the field gives the keys back, so Shift+I is Go to In.
    inField->setFocus();
    inField->selectAll();
    QTest::keyClicks(inField, QStringLiteral("00:00:07.20"));
    QTest::keyClick(inField, Qt::Key_Return);
    waitUntil([&] { return !inField->hasFocus(); }, 5000);
    printLine(QStringLiteral("EDITJUMPS in-field=%1 keeps-focus=%2").arg(inField->text()).arg(inField->hasFocus()));
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } jumps[] = {{"in", Qt::Key_I, Qt::ShiftModifier, 180}, {"end", Qt::Key_End, Qt::NoModifier, 249}};
    for (const auto& jump : jumps) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, jump.key, jump.modifiers);
        int shown = -1;
        waitUntil([&] { return (shown = shownBarFrame(window, monitor)) == jump.expected; }, 10000);
        printLine(QStringLiteral("EDITJUMPS %1 shown=%2 expected=%3").arg(QLatin1String(jump.name)).arg(shown).arg(jump.expected));
        saveScreen(window, QStringLiteral("edit_jumps_%1.png").arg(QLatin1String(jump.name)));
    }
}

// The screen pixel at a global position, as the X server shows it.
QRgb screenPixel(QWidget* window, const QPoint& global)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = window->screen();
    const QImage grabbed = screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return grabbed.isNull() ? 0 : grabbed.pixel(0, 0);
}

// The overlay over the ON AIR monitor: the one shown over its centre.
plovis::PreviewGuideOverlay* onAirGuideOverlay(QWidget* window, QWidget* monitor)
{
    const QPoint centre = monitor->mapToGlobal(monitor->rect().center());
    for (auto* overlay : window->findChildren<plovis::PreviewGuideOverlay*>()) {
        if (overlay->isVisible() && overlay->geometry().contains(centre))
            return overlay;
    }
    return nullptr;
}

// View > Preview Guides > Show on ON AIR Preview with real pointer input while a clip is ON AIR:
// the overlay follows the ON AIR monitor (the centre mark over its middle), then a dialog over
// the controller window stays above it. Prints "GUIDES ..." lines.
void actOnGuides(QWidget* window)
{
    auto* bar = window->findChild<QMenuBar*>();
    auto* view = window->findChild<QMenu*>(QStringLiteral("viewMenu"));
    auto* guides = window->findChild<QMenu*>(QStringLiteral("previewGuidesMenu"));
    QWidget* monitor = window->findChild<QWidget*>(QStringLiteral("onAirMonitor"));
    QAction* onAir = guides ? guides->findChild<QAction*>(QStringLiteral("previewGuidesOnAirAction")) : nullptr;
    plovis::test::XTestInput pointer;
    if (!bar || !view || !guides || !monitor || !onAir || !pointer.available()) {
        printLine(QStringLiteral("GUIDES missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const QString mode = qEnvironmentVariable("ORVANE_GUIDES_MODE", QStringLiteral("plain"));
    if (mode == QLatin1String("picom")) {
        const bool composited = waitUntil([] { return plovis::platform::compositingManagerRunning(); }, 20000);
        printLine(QStringLiteral("GUIDES compositing manager=%1").arg(composited));
    }
    actOnTake(window);
    bringToFront(window);
    pointer.click(bar->mapToGlobal(bar->actionGeometry(view->menuAction()).center()));
    clickMenuItem(pointer, view, guides->menuAction());
    clickMenuItem(pointer, guides, onAir);
    plovis::PreviewGuideOverlay* overlay = nullptr;
    const bool shown = waitUntil([&] { return (overlay = onAirGuideOverlay(window, monitor)) != nullptr; }, 10000);
    const bool captured = overlay && waitUntil([&] { return !overlay->captureImage().isNull(); }, 10000);
    QTest::qWait(600);  // two follow ticks: placed and stacked
    const QRect monitorRect(monitor->mapToGlobal(QPoint(0, 0)), monitor->size());
    printLine(QStringLiteral("GUIDES shown=%1 checked=%2 mask=%3 source=%4 captured=%5 compositing=%6 fits=%7")
                  .arg(shown)
                  .arg(onAir->isChecked())
                  .arg(overlay ? overlay->guideMask() : -1)
                  .arg(overlay && overlay->hasCaptureSource())
                  .arg(captured)
                  .arg(overlay && overlay->isCompositing())
                  .arg(overlay && overlay->geometry() == monitorRect.adjusted(1, 1, -1, -1)));
    if (!overlay) {
        for (auto* candidate : window->findChildren<plovis::PreviewGuideOverlay*>()) {
            const QRect g = candidate->geometry();
            printLine(QStringLiteral("GUIDES overlay visible=%1 wanted=%2 geometry=%3,%4 %5x%6 monitor=%7,%8 %9x%10")
                          .arg(candidate->isVisible())
                          .arg(candidate->isWantedOnScreen())
                          .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                          .arg(monitorRect.x()).arg(monitorRect.y()).arg(monitorRect.width()).arg(monitorRect.height()));
        }
        return;
    }
    // The centre mark's horizontal arm, and a pixel of the picture well away from every guide.
    const QPoint centre = overlay->mapToGlobal(overlay->videoRect().center());
    const QPoint arm = centre + QPoint(int(0.02 * std::min(monitor->width(), monitor->height())), 0);
    const QPoint plain = centre + QPoint(monitor->width() / 6, monitor->height() / 5);
    // The X server shows the lines once the overlay has painted: poll, never hope.
    (void)waitUntil([&] { return screenPixel(window, arm) != screenPixel(window, plain); }, 10000);
    printLine(QStringLiteral("GUIDES mark=%1 picture=%2")
                  .arg(QColor(screenPixel(window, arm)).name(), QColor(screenPixel(window, plain)).name()));
    saveScreen(window, QStringLiteral("guides_%1.png").arg(mode));

    // A dialog of the controller window over the monitor's middle.
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("guidesCoverDialog"));
    dialog->setWindowTitle(QStringLiteral("Cover"));
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, QColor(200, 40, 160));
    dialog->setPalette(palette);
    dialog->resize(monitor->width() / 2, monitor->height() / 2);
    const QPoint wanted = centre - QPoint(dialog->width() / 2, dialog->height() / 2);
    dialog->move(wanted);
    dialog->show();
    dialog->move(wanted);
    const QRgb dialogColour = QColor(200, 40, 160).rgb();
    const bool dialogShown = waitUntil([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }, 10000);
    // Read where the dialog is now, not where it was first mapped: the window manager may place
    // it before the move reaches it, and the geometry follows only with its configure event.
    const auto coveredPoint = [&] {
        return dialog->mapToGlobal(dialog->rect().center())
            + QPoint(int(0.02 * std::min(monitor->width(), monitor->height())), 0);
    };
    QPoint covered = coveredPoint();
    (void)waitUntil([&] {
        covered = coveredPoint();
        return screenPixel(window, covered) == dialogColour;
    }, 10000);  // placed and painted
    holdWithoutEvent(1000);  // four follow ticks: the overlay had every chance to climb above it
    covered = coveredPoint();
    const QList<quintptr> order = plovis::platform::windowStackingOrder();
    const qsizetype overlayIndex = order.indexOf(quintptr(overlay->winId()));
    const qsizetype dialogIndex = order.indexOf(quintptr(dialog->winId()));
    const qsizetype ownerIndex = order.indexOf(quintptr(window->winId()));
    printLine(QStringLiteral("GUIDES dialog shown=%1 above=%2 overlayAboveOwner=%3 covered=%4 dialogColour=%5")
                  .arg(dialogShown)
                  .arg(dialogIndex > overlayIndex && overlayIndex >= 0)
                  .arg(overlayIndex > ownerIndex && ownerIndex >= 0)
                  .arg(QColor(screenPixel(window, covered)).name(), QColor(dialogColour).name()));
    saveScreen(window, QStringLiteral("guides_dialog_%1.png").arg(mode));
    dialog->close();
    delete dialog;

    // The remaining time as a counter cell: the ON AIR panel's rows reach the overlay.
    QAction* remaining = guides->findChild<QAction*>(QStringLiteral("previewCounterAction2"));
    bringToFront(window);
    pointer.click(bar->mapToGlobal(bar->actionGeometry(view->menuAction()).center()));
    clickMenuItem(pointer, view, guides->menuAction());
    clickMenuItem(pointer, guides, remaining);
    const bool counted = waitUntil([&] { return !overlay->counters().isEmpty(); }, 10000);
    const QList<PreviewCounterRow> rows = overlay->counters();
    printLine(QStringLiteral("GUIDES counters shown=%1 checked=%2 rows=%3 first=%4")
                  .arg(counted)
                  .arg(remaining && remaining->isChecked())
                  .arg(rows.size())
                  .arg(rows.isEmpty() ? QString() : rows.first().label));
    for (int open = 0; open < 4 && QApplication::activePopupWidget(); ++open)
        QApplication::activePopupWidget()->close();
    settleBeforePicture(400);
    saveScreen(window, QStringLiteral("guides_counters_%1.png").arg(mode));
}

// The EDIT seek bar's position once it has stood still for 300 ms (at most 10 s).
qint64 settledPosition(RangeMarkerSlider* bar)
{
    qint64 last = -1;
    waitUntil([&] {
        const qint64 now = bar->positionMs();
        holdWithoutEvent(300);  // standing still is the absence of a move
        last = bar->positionMs();
        return now == last;
    }, 10000);
    return last;
}

// With real pointer input: the EDIT seek bar's handle dragged to the point of ms (the player
// seeks to a key frame there), then the frame step buttons until the player stands on the frame
// of ms. True once it does.
bool seekWithBarAndSteps(plovis::test::XTestInput& input, QWidget* edit, RangeMarkerSlider* bar, qint64 ms)
{
    auto* back = edit->findChild<QPushButton*>(QStringLiteral("editFrameBackButton"));
    auto* forward = edit->findChild<QPushButton*>(QStringLiteral("editFrameForwardButton"));
    if (!back || !forward)
        return false;
    const int y = bar->height() / 2;
    const QPoint from = bar->mapToGlobal(QPoint(bar->xForSliderValue(bar->value()), y));
    const QPoint to = bar->mapToGlobal(QPoint(bar->xForSliderValue(bar->sliderValueForMs(ms)), y));
    input.drag(from, to, 10);
    waitUntil([&] { return !bar->isSliderDown(); }, 10000);
    for (int step = 0; step < 100; ++step) {
        const qint64 at = settledPosition(bar);
        if (at < 0)
            return false;
        if (std::abs(at - ms) <= 20)  // half a frame at 25 fps
            return true;
        clickAt(input, at < ms ? forward : back);
    }
    return false;
}

// Replaces the number of a spin box with typed keys (X keysyms of digits and the point), then
// Return: its text is cleared from the end, the suffix stays.
bool typeIntoSpinBox(plovis::test::XTestInput& input, QAbstractSpinBox* box, const QString& number)
{
    clickAt(input, box, QPoint(box->width() / 4, box->height() / 2));
    if (!waitUntil([&] { return box->hasFocus(); }, 5000))
        return false;
    input.tapKey(0xff57);  // XK_End: the cursor stops before the suffix
    for (int i = 0; i < 8; ++i)
        input.tapKey(0xff08);  // XK_BackSpace
    for (const QChar c : number)
        input.tapKey(c == QLatin1Char('.') ? 0x2e : c.unicode());  // XK_period, XK_0..XK_9
    return input.tapKey(0xff0d);  // XK_Return
}

// The text the message bar shows now.
QString messageBarText(QWidget* window)
{
    auto* message = window->findChild<QLabel*>(QStringLiteral("userInfoMessageLabel"));
    return message ? message->text() : QString();
}

struct EditRoad
{
    QWidget* edit = nullptr;
    QListWidget* list = nullptr;
    QLabel* fileLabel = nullptr;
    RangeMarkerSlider* seekBar = nullptr;
    QPushButton* play = nullptr;
    QPushButton* pause = nullptr;
    QAbstractButton* pfl = nullptr;
    QString noFile;

    bool find(QWidget* window)
    {
        edit = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
        list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
        if (!edit || !list)
            return false;
        fileLabel = edit->findChild<QLabel*>(QStringLiteral("editFileLabel"));
        seekBar = edit->findChild<RangeMarkerSlider*>(QStringLiteral("editSeekBar"));
        play = edit->findChild<QPushButton*>(QStringLiteral("editPlayButton"));
        pause = edit->findChild<QPushButton*>(QStringLiteral("editPauseButton"));
        pfl = edit->findChild<QAbstractButton*>(QStringLiteral("editPflButton"));
        noFile = fileLabel ? fileLabel->text() : QString();
        return fileLabel && seekBar && play && pause && pfl;
    }
    bool loaded() const { return play->isEnabled() && fileLabel->text() != noFile; }
    // A real double click on the row loads its clip into EDIT.
    bool load(plovis::test::XTestInput& input, int row)
    {
        doubleClickSelectedRow(input, list, row);
        return waitUntil([&] { return loaded(); }, 30000);
    }
    bool listening() const { return pfl->isChecked(); }
};

// The EDIT road with PFL (see the scenario list): a 1 kHz clip heard through PFL, In and a typed
// fade-in applied and saved, then an Out point and End Mode Stop staged and taken ON AIR.
void actOnEditPfl(QWidget* window)
{
    EditRoad road;
    plovis::test::XTestInput input;
    auto* panel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    auto* onAirFile = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    if (!road.find(window) || road.list->count() < 1 || !panel || !onAirFile || !input.available()) {
        printLine(QStringLiteral("EDITPFL missing %1").arg(input.unavailableReason()));
        return;
    }
    const bool loaded = road.load(input, 0);
    printLine(QStringLiteral("EDITPFL loaded=%1 file=%2").arg(loaded).arg(road.fileLabel->text()));
    if (!loaded)
        return;
    clickAt(input, road.pfl);
    const bool listening = waitUntil([&] { return road.listening(); }, 20000);
    clickAt(input, road.play);
    const bool playing = waitUntil([&] { return road.play->property("active").toBool() && road.seekBar->positionMs() > 300; }, 20000);
    printLine(QStringLiteral("EDITPFL pfl=%1 playing=%2 message=%3").arg(listening).arg(playing).arg(messageBarText(window)));
    saveScreen(window, QStringLiteral("edit_pfl_playing.png"));
    waitForRelease(QStringLiteral(".1"));  // the caller has listened to both sinks

    clickAt(input, road.pause);
    waitUntil([&] { return !road.play->property("active").toBool(); }, 10000);
    settledPosition(road.seekBar);
    const bool sought = seekWithBarAndSteps(input, road.edit, road.seekBar, 2000);
    auto* setIn = road.edit->findChild<QPushButton*>(QStringLiteral("editSetInButton"));
    clickAt(input, setIn);
    const bool inSet = waitUntil([&] { return road.seekBar->inMarkerMs().value_or(0) > 0; }, 10000);
    auto* fadeIn = road.edit->findChild<QCheckBox*>(QStringLiteral("editFadeInCheckBox"));
    auto* fadeInTime = road.edit->findChild<QDoubleSpinBox*>(QStringLiteral("editFadeInDurationSpinBox"));
    clickAt(input, fadeIn, QPoint(8, fadeIn->height() / 2));
    waitUntil([&] { return fadeIn->isChecked() && fadeInTime->isEnabled(); }, 10000);
    typeIntoSpinBox(input, fadeInTime, QStringLiteral("0.5"));
    const bool typed = waitUntil([&] { return qFuzzyCompare(fadeInTime->value(), 0.5); }, 10000);
    printLine(QStringLiteral("EDITPFL in sought=%1 set=%2 at=%3 fade=%4 typed=%5")
                  .arg(sought).arg(inSet).arg(road.seekBar->inMarkerMs().value_or(-1)).arg(fadeIn->isChecked()).arg(typed));
    saveScreen(window, QStringLiteral("edit_pfl_staged.png"));
    auto* apply = road.edit->findChild<QPushButton*>(QStringLiteral("editApplyButton"));
    clickAt(input, apply);
    const bool applied = waitUntil([&] { return !road.loaded(); }, 20000);

    // File > Save Project with real pointer input.
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
    auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QAction* save = window->findChild<QAction*>(QStringLiteral("saveProjectAction"));
    bool saved = false;
    if (bar && fileMenu && save) {
        QApplication::setActiveWindow(window);
        clickAt(input, bar, bar->actionGeometry(fileMenu->menuAction()).center());
        clickMenuItem(input, fileMenu, save);
        saved = waitUntil([&] { return !window->isWindowModified() && !window->windowTitle().contains(QLatin1Char('*')); }, 10000);
    }
    printLine(QStringLiteral("EDITPFL applied=%1 saved=%2 title=%3").arg(applied).arg(saved).arg(window->windowTitle()));

    // An Out point at 4 s and End Mode Stop from the Edit menu, staged; TAKE applies them.
    const bool again = road.load(input, 0);
    const bool outSought = again && seekWithBarAndSteps(input, road.edit, road.seekBar, 4000);
    auto* setOut = road.edit->findChild<QPushButton*>(QStringLiteral("editSetOutButton"));
    clickAt(input, setOut);
    const bool outSet = waitUntil([&] { return road.seekBar->outMarkerMs().has_value(); }, 10000);
    auto* editMenu = window->findChild<QMenu*>(QStringLiteral("editMenu"));
    QAction* stop = window->findChild<QAction*>(QStringLiteral("editMenuEditEndStop"));
    bool stopChecked = false;
    if (bar && editMenu && stop) {
        clickAt(input, bar, bar->actionGeometry(editMenu->menuAction()).center());
        clickMenuItem(input, editMenu, stop);
        waitUntil([&] { return !editMenu->isVisible(); }, 5000);
        clickAt(input, bar, bar->actionGeometry(editMenu->menuAction()).center());
        stopChecked = waitUntil([&] { return editMenu->isVisible(); }, 5000) && stop->isChecked();
        saveScreen(window, QStringLiteral("edit_pfl_end_mode_menu.png"));
        input.tapKey(0xff1b);  // XK_Escape
        waitUntil([&] { return !editMenu->isVisible(); }, 5000);
    }
    // The clip starts paused at TAKE unless its start mode is PLAY.
    auto* startPlay = road.edit->findChild<QPushButton*>(QStringLiteral("editStartModePlayButton"));
    clickAt(input, startPlay);
    const bool startsPlaying = waitUntil([&] { return startPlay->isChecked(); }, 10000);
    printLine(QStringLiteral("EDITPFL out again=%1 sought=%2 set=%3 at=%4 stop-checked=%5 start-play=%6")
                  .arg(again).arg(outSought).arg(outSet).arg(road.seekBar->outMarkerMs().value_or(-1)).arg(stopChecked)
                  .arg(startsPlaying));
    selectRow(road.list, 0);
    const bool onAir = takeUntil(window, road.list, [&] { return panel->hasMedia(); });
    QElapsedTimer onAirFor;
    onAirFor.start();
    const bool editEmptied = waitUntil([&] { return !road.loaded(); }, 10000);
    settleBeforePicture();
    saveWindow(window, QStringLiteral("edit_pfl_on_air.png"));
    const bool offAir = onAir && waitUntil([&] { return !panel->hasMedia(); }, 20000);
    printLine(QStringLiteral("EDITPFL take onair=%1 edit-emptied=%2 offair=%3 after=%4")
                  .arg(onAir).arg(editEmptied).arg(offAir).arg(onAirFor.elapsed()));
}

// PFL beside a clip ON AIR (see the scenario list): ORVANE_PFL_CASE "removed" listens until the
// caller removes the PFL sink, "same" asks the same-device question, "unknown" is refused.
void actOnEditPflDevices(QWidget* window)
{
    EditRoad road;
    plovis::test::XTestInput input;
    auto* onAirFile = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    if (!road.find(window) || road.list->count() < 2 || !onAirFile || !input.available()) {
        printLine(QStringLiteral("EDITPFLDEV missing %1").arg(input.unavailableReason()));
        return;
    }
    selectRow(road.list, 1);
    const bool onAir = takeUntil(window, road.list, [&] { return onAirFile->text().startsWith(QLatin1String("Tone440.")); });
    const bool loaded = road.load(input, 0);
    printLine(QStringLiteral("EDITPFLDEV onair=%1 loaded=%2").arg(onAir).arg(loaded));
    if (!onAir || !loaded)
        return;
    clickAt(input, road.pfl);
    const QString pflCase = qEnvironmentVariable("ORVANE_PFL_CASE");
    if (pflCase == QLatin1String("same") || pflCase == QLatin1String("unknown")) {
        const bool same = pflCase == QLatin1String("same");
        const QString awaited = same ? QStringLiteral("Are you sure") : QStringLiteral("PFL audio device not found");
        // Start-up has already warned of a device that is not listed: the refusal is an error.
        auto* severity = window->findChild<QLabel*>(QStringLiteral("userInfoSeverityLabel"));
        const auto shownSeverity = [&] { return severity ? severity->text() : QString(); };
        const bool told = waitUntil(
            [&] {
                return messageBarText(window).contains(awaited)
                    && (same || shownSeverity() == QLatin1String("ERROR"));
            },
            20000);
        settleBeforePicture();
        printLine(QStringLiteral("EDITPFLDEV %1=%2 pfl=%3 severity=%4 text=%5")
                      .arg(same ? QStringLiteral("question") : QStringLiteral("refused"))
                      .arg(told).arg(road.listening()).arg(shownSeverity(), messageBarText(window)));
        saveScreen(window, same ? QStringLiteral("edit_pfl_same_device.png") : QStringLiteral("edit_pfl_unknown_device.png"));
        waitForRelease(QStringLiteral(".2"));  // the caller has listened to the ON AIR sink
        return;
    }
    const bool listening = waitUntil([&] { return road.listening(); }, 20000);
    clickAt(input, road.play);
    const bool playing = waitUntil([&] { return road.play->property("active").toBool(); }, 20000);
    printLine(QStringLiteral("EDITPFLDEV listening=%1 playing=%2").arg(listening).arg(playing));
    const bool failed = waitUntil([&] { return messageBarText(window).contains(QLatin1String("PFL output is unavailable")); }, 60000);
    settleBeforePicture();
    printLine(QStringLiteral("EDITPFLDEV failed=%1 pfl=%2 onair=%3 text=%4")
                  .arg(failed).arg(road.listening()).arg(onAirFile->text(), messageBarText(window)));
    saveScreen(window, QStringLiteral("edit_pfl_failed.png"));
    waitForRelease(QStringLiteral(".2"));  // the caller has listened to the ON AIR sink
}

// The EDIT panel's MULTI ROW module for the clip of each cell of the first row, loaded with a real
// double click on the cell (OUT 2, then OUT 1): prints "EDITROW ..." lines and the screen.
void actOnEditMultiRow(QWidget* window)
{
    EditRoad road;
    plovis::test::XTestInput input;
    auto* playlist = window->findChild<PlaylistPanel*>();
    auto* multi = window->findChild<QPushButton*>(QStringLiteral("programMultiOutputButton"));
    if (!road.find(window) || road.list->count() < 1 || !playlist || !multi || !input.available()) {
        printLine(QStringLiteral("EDITROW missing %1").arg(input.unavailableReason()));
        return;
    }
    const bool rows = waitUntil([&] { return playlist->isMultiRowMode(); }, 20000);
    printLine(QStringLiteral("EDITROW rows=%1 multi-checked=%2").arg(rows).arg(multi->isChecked()));
    auto* module = road.edit->findChild<QWidget*>(QStringLiteral("editRowTimingModule"));
    auto* info = road.edit->findChild<QLabel*>(QStringLiteral("editRowInfoLabel"));
    auto* longest = road.edit->findChild<QPushButton*>(QStringLiteral("editRowLengthLongestButton"));
    if (!rows || !module || !info || !longest)
        return;
    // The clips' lengths are known once no row is analysed any more.
    waitUntil([&] {
        for (int row = 0; row < road.list->count(); ++row) {
            if (road.list->item(row)->data(playlist_view::AnalyzingRole).toBool())
                return false;
        }
        return true;
    }, kAnalysisWaitMs);
    // The row's timing knows every clip's length: the EDIT panel's row information is computed
    // from it when a cell loads (the extra outputs' clips are probed apart from the list's rows).
    auto* output = window->findChild<plovis::MultiOutputWindow*>(QStringLiteral("multiOutputWindow"));
    const quint64 rowId = road.list->item(0)->data(playlist_view::ItemIdRole).toULongLong();
    const bool timed = output && waitUntil([&] {
        const plovis::RowTimeline timeline = output->combinedTiming(rowId);
        return timeline.hasExtraClips
            && std::all_of(timeline.columns.begin(), timeline.columns.end(),
                           [](const plovis::RowColumnTiming& column) { return !column.present || column.lengthMs >= 0; });
    }, kAnalysisWaitMs);
    printLine(QStringLiteral("EDITROW timed=%1").arg(timed));
    for (const int column : {1, 0}) {
        const QString before = road.fileLabel->text();
        const QRect cell = playlist_view::multiRowCellLayout(road.list->visualItemRect(road.list->item(0))).cellRects[size_t(column)];
        input.doubleClick(road.list->viewport()->mapToGlobal(cell.center()));
        // The row's information is complete once the clip's length is known ("--" before).
        const bool loaded = waitUntil(
            [&] {
                // The longest clip's length selector shows once the row has been laid out again.
                return road.loaded() && road.fileLabel->text() != before && module->isVisible()
                    && !info->text().contains(QLatin1String("--")) && (column != 0 || longest->isVisible());
            },
            30000);
        settleBeforePicture();
        printLine(QStringLiteral("EDITROW cell=%1 loaded=%2 file=%3 selector=%4 info=%5")
                      .arg(column)
                      .arg(loaded)
                      .arg(road.fileLabel->text())
                      .arg(longest->isVisible())
                      .arg(info->text().replace(QLatin1Char('\n'), QLatin1Char('|'))));
        saveScreen(window, QStringLiteral("edit_multirow_out%1.png").arg(column + 1));
    }
    auto* endMode = road.edit->findChild<QWidget*>(QStringLiteral("editEndModeModule"));
    printLine(QStringLiteral("EDITROW heights panel=%1/%2 end-mode=%3/%4")
                  .arg(road.edit->height()).arg(road.edit->minimumSizeHint().height())
                  .arg(endMode ? endMode->height() : -1).arg(endMode ? endMode->minimumSizeHint().height() : -1));
}

// The footer's load and output indicators with a clip ON AIR, then a wake-up told by a stand-in
// for logind on the test's private system bus, which must bring up the resume banner.
void actOnHostServices(QWidget* window)
{
    actOnTake(window);
    // The clip starts paused: PLAY, so the output runs.
    if (auto* play = window->findChild<QPushButton*>(QStringLiteral("programPlayButton")))
        QTest::mouseClick(play, Qt::LeftButton);
    const auto text = [window](const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    const bool sampled = waitUntil([&] {
        return !text("systemLoadCPU").contains(QLatin1String("--/")) && !text("systemLoadRAM").contains(QLatin1String("--/"))
            && !text("fullscreenOutputStatus").contains(QLatin1String("--"))
            && !text("frameDropStatus").contains(QLatin1String("--"));
    }, 20000);
    // A running output shows a rate within a few seconds; a paused one stays at 0.0.
    waitUntil([&] { return !text("fullscreenOutputStatus").contains(QLatin1String(" 0.0 ")); }, 8000);
    settleBeforePicture();
    printLine(QStringLiteral("HOSTSVC footer sampled=%1 cpu=%2 gpu=%3 ram=%4 vram=%5 disk=%6 out=%7 pv=%8 av=%9 drop=%10")
                  .arg(sampled)
                  .arg(text("systemLoadCPU"), text("systemLoadGPU"), text("systemLoadRAM"), text("systemLoadVRAM"),
                       text("systemLoadDISK"), text("fullscreenOutputStatus"), text("previewOutputStatus"),
                       text("avSyncStatus"), text("frameDropStatus")));
    saveWindow(window, QStringLiteral("hostservices_controller.png"));
    if (QWidget* footer = window->findChild<QWidget*>(QStringLiteral("controllerWoodTrim")))
        saveWindow(footer, QStringLiteral("hostservices_footer.png"));

    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("host-services-logind"));
    const bool owned = logind.isConnected() && logind.registerService(QStringLiteral("org.freedesktop.login1"));
    for (const bool start : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << start;
        logind.send(signal);
    }
    auto* banner = window->findChild<QWidget*>(QStringLiteral("resumeBanner"));
    const bool shown = banner && waitUntil([&] { return banner->isVisible(); }, 20000);
    QLabel* reason = shown ? labelShowing(banner, QStringLiteral("sleep")) : nullptr;
    settleBeforePicture();
    printLine(QStringLiteral("HOSTSVC banner owned=%1 shown=%2 text=%3").arg(owned).arg(shown).arg(reason ? reason->text() : QString()));
    if (shown)
        saveWindow(window, QStringLiteral("hostservices_resume.png"));
}

// One screen, which the controller is on: File > Settings > Multi-Output with real pointer
// input, multi-output on and "Use" ticked for Output 2. The screen is listed but cannot be
// chosen, so no full-screen output window comes up over the controller and the dialog.
void actOnOut2OneScreen(QWidget* window)
{
    plovis::test::XTestInput pointer;
    waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("multiOutputWindow")) != nullptr; }, 5000);
    auto* output = window->findChild<plovis::MultiOutputWindow*>(QStringLiteral("multiOutputWindow"));
    if (!pointer.available() || !output) {
        printLine(QStringLiteral("ONESCREEN missing %1").arg(pointer.unavailableReason()));
        return;
    }
    printLine(QStringLiteral("ONESCREEN screens=%1 controller=%2")
                  .arg(QGuiApplication::screens().size())
                  .arg(window->screen() ? window->screen()->name() : QString()));
    settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        if (!showPage(pointer, dialog, QStringLiteral("multi_output"))) {
            printLine(QStringLiteral("ONESCREEN page missing"));
            return;
        }
        const Out2Controls controls = out2Controls(output);
        QCheckBox* mode = controls.mode;
        QCheckBox* use = controls.use;
        QComboBox* screen = controls.screen;
        auto* status = output->findChild<QLabel*>(QStringLiteral("multiOutputStatus2"));
        if (!mode || !use || !screen || !status) {
            printLine(QStringLiteral("ONESCREEN controls missing"));
            return;
        }
        clickAt(pointer, mode, QPoint(8, mode->height() / 2));
        waitUntil([&] { return mode->isChecked(); }, 5000);
        clickAt(pointer, use, QPoint(8, use->height() / 2));
        waitUntil([&] { return use->isChecked(); }, 5000);
        auto* items = qobject_cast<QStandardItemModel*>(screen->model());
        // The chooser marks the controller's own screen as in use once OUT 2 is on.
        waitUntil([&] { return items && items->item(0) && !items->item(0)->isEnabled(); }, 5000);
        for (int i = 0; i < screen->count(); ++i) {
            printLine(QStringLiteral("ONESCREEN item %1 enabled=%2 text=%3")
                          .arg(i)
                          .arg(items && items->item(i)->isEnabled())
                          .arg(screen->itemText(i)));
        }
        QWidget* fullScreen = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName().startsWith(QLatin1String("auxOutputWindow")) && widget->isVisible())
                fullScreen = widget;
        }
        printLine(QStringLiteral("ONESCREEN mode=%1 use=%2 display=%3 output-window=%4 dialog-active=%5")
                      .arg(mode->isChecked())
                      .arg(use->isChecked())
                      .arg(screen->currentText())
                      .arg(fullScreen ? fullScreen->objectName() : QStringLiteral("none"))
                      .arg(QApplication::activeModalWidget() == dialog));
        printLine(QStringLiteral("ONESCREEN status=%1").arg(status->text()));
        saveScreen(dialog, QStringLiteral("out2_one_screen.png"));
    });
}

// Two controllers linked by sync (ORVANE_SYNC_ROLE "primary" or "secondary"); the two runs hand
// over through marker files in ORVANE_SYNC_SHARED.
QString syncPairMarker(const char* name)
{
    return QDir(qEnvironmentVariable("ORVANE_SYNC_SHARED")).filePath(QString::fromLatin1(name));
}

void markSyncPair(const char* name)
{
    QFile marker(syncPairMarker(name));
    marker.open(QIODevice::WriteOnly);
}

bool syncPairMarked(const char* name, int timeoutMs)
{
    return waitUntil([name] { return QFile::exists(syncPairMarker(name)); }, timeoutMs);
}

// The media files the secondary holds in its sync folder (partial files not counted).
int syncedMediaFiles()
{
    int count = 0;
    QDirIterator it(qEnvironmentVariable("ORVANE_SYNC_ROOT"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        count += !path.contains(QLatin1String("/.incoming/")) && !path.endsWith(QLatin1String(".part"));
    }
    return count;
}

// ORVANE_SYNC_STAGE=files: the primary's project names, as its copy of a file of the secondary,
// a file of the secondary outside every media folder (ORVANE_SYNC_PROBE, the copy's place here).
// Past two retries of the media transfer after the secondary holds the project, whether the
// copy came and its size.
void reportPeerFileRequest(const QString& when = QString())
{
    const QFileInfo copy(qEnvironmentVariable("ORVANE_SYNC_PROBE"));
    const bool came = waitUntil([&] { return QFileInfo(copy.filePath()).isFile(); }, 12000);
    printLine(QStringLiteral("SYNCPAIR primary probe%1 copy=%2 bytes=%3")
                  .arg(when.isEmpty() ? QString() : QLatin1Char(' ') + when)
                  .arg(came)
                  .arg(came ? QFileInfo(copy.filePath()).size() : -1));
}

// Selects the row with a real click and presses Return through the X server (the X focus follows
// the pointer without a window manager); Qt's own events when XTest is missing.
void returnOnRow(QWidget* window, QListWidget* list, int row, int cueWaitMs)
{
    plovis::test::XTestInput keys;
    QApplication::setActiveWindow(window);
    const QRect rect = list->visualItemRect(list->item(row));
    if (keys.available()) {
        keys.click(list->viewport()->mapToGlobal(rect.center()));
        list->setFocus();
        waitForStandbyReady(list, cueWaitMs);
        printLine(QStringLiteral("SYNCPAIR return road=xtest sent=%1").arg(keys.tapKey(0xff0d)));
    } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        list->setFocus();
        waitForStandbyReady(list, cueWaitMs);
        QTest::keyClick(list, Qt::Key_Return);
        printLine(QStringLiteral("SYNCPAIR return road=qtest %1").arg(keys.unavailableReason()));
    }
}

// ---- The sync footer, banner and take-back question as the operator sees them ----

// One "SYNCFOOTER" line (the lamps as text with their colours, the messages, the banner and its
// button, the status of the tooltip) and pictures of the screen and of the footer.
void reportSyncFooter(QWidget* window, const QString& who, const QString& picture)
{
    auto* lamps = window->findChild<QLabel*>(QStringLiteral("syncFooterLabel"));
    auto* messages = window->findChild<QLabel*>(QStringLiteral("syncFooterMessageLabel"));
    auto* banner = window->findChild<QWidget*>(QStringLiteral("syncBanner"));
    auto* bannerLabel = window->findChild<QLabel*>(QStringLiteral("syncBannerLabel"));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("syncTakeBackButton"));
    if (!lamps || !messages || !banner || !bannerLabel || !button) {
        printLine(QStringLiteral("SYNCFOOTER %1 missing").arg(who));
        return;
    }
    QStringList colours;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("color:(#[0-9a-f]{6})")).globalMatch(lamps->text());
    while (it.hasNext())
        colours << it.next().captured(1);
    const QString status = QTextDocumentFragment::fromHtml(lamps->toolTip()).toPlainText().simplified();
    printLine(QStringLiteral("SYNCFOOTER %1 lamps=%2 colours=%3 messages=%4 banner=%5 text=%6 button=%7 tip=%8")
                  .arg(who, QTextDocumentFragment::fromHtml(lamps->text()).toPlainText(), colours.join(QLatin1Char(',')),
                       messages->isVisible() ? messages->text() : QStringLiteral("-"),
                       banner->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                       banner->isVisible() ? bannerLabel->text() : QStringLiteral("-"))
                  .arg(button->isVisible())
                  .arg(status));
    QTest::qWait(300);  // the X server's picture shows what the widgets now hold
    saveScreen(window, picture + QStringLiteral(".png"));
    if (QWidget* footer = window->findChild<QWidget*>(QStringLiteral("controllerWoodTrim")))
        saveWindow(footer, picture + QStringLiteral("_footer.png"));
}

bool syncBannerSays(QWidget* window, const QString& fragment, int timeoutMs)
{
    return waitUntil([&] {
        auto* banner = window->findChild<QWidget*>(QStringLiteral("syncBanner"));
        auto* label = window->findChild<QLabel*>(QStringLiteral("syncBannerLabel"));
        return banner && label && banner->isVisible() && label->text().contains(fragment);
    }, timeoutMs);
}

// In step: a loaded machine can show the follower out of step for a while after "Standby synced".
bool syncBannerHidden(QWidget* window, int timeoutMs)
{
    return waitUntil([&] {
        auto* banner = window->findChild<QWidget*>(QStringLiteral("syncBanner"));
        return banner && !banner->isVisible();
    }, timeoutMs);
}

bool syncStatusSays(QWidget* window, const QString& fragment, int timeoutMs)
{
    return waitUntil([&] {
        auto* lamps = window->findChild<QLabel*>(QStringLiteral("syncFooterLabel"));
        return lamps && QTextDocumentFragment::fromHtml(lamps->toolTip()).toPlainText().contains(fragment);
    }, timeoutMs);
}

// ORVANE_SYNC_TAKEBACK=stale: the primary back after the kill leaves the take-back question open
// and the secondary quits while it is asked; the question must then close by itself.
bool staleTakeBack()
{
    return qEnvironmentVariable("ORVANE_SYNC_TAKEBACK") == QLatin1String("stale");
}

// Esc twice through the X server into the controller window: OFF AIR with its confirmation.
bool pressEscEscInController(plovis::test::XTestInput& keys, QWidget* window)
{
    return window && keys.focusWindow(window->winId()) && keys.tapKey(0xff1b) && keys.tapKey(0xff1b);
}

// The primary started again after the kill: whenever the take-back question comes up (a timer:
// the question does not hold the scenario), the screen is pictured and the secondary is given
// time to picture its banner. With the question open, Esc Esc goes to the controller window
// through the X server (the question takes neither the keyboard nor the window). Then the
// operator clicks "Return to primary" with the pointer, or, for a stale question, leaves it.
void answerTakeBackQuestion()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        auto* box = qobject_cast<QMessageBox*>(topLevel(QStringLiteral("syncTakeBackDialog")));
        if (!box || !box->isVisible())
            return;
        poll->stop();
        QTest::qWait(500);
        printLine(QStringLiteral("SYNCPAIR takeback question=%1 modal=%2 app-modal=%3")
                      .arg(box->text())
                      .arg(box->isModal())
                      .arg(QApplication::activeModalWidget() != nullptr));
        markSyncPair("primary-asked");
        QWidget* window = topLevel(QStringLiteral("controllerWindow"));
        if (window)
            reportSyncFooter(window, QStringLiteral("primary-asked"), QStringLiteral("sync_kill_primary_question"));
        printLine(QStringLiteral("SYNCPAIR takeback secondary-pictured=%1").arg(syncPairMarked("secondary-pictured", 30000)));
        const QPointer<QMessageBox> guard(box);
        plovis::test::XTestInput keys;
        if (!keys.available()) {
            printLine(QStringLiteral("SYNCPAIR takeback road=none %1").arg(keys.unavailableReason()));
            return;
        }
        const bool sent = pressEscEscInController(keys, window);
        QTest::qWait(300);
        printLine(QStringLiteral("SYNCPAIR takeback keys-sent=%1 still-open=%2").arg(sent).arg(guard && box->isVisible()));
        markSyncPair("primary-keys-sent");
        if (staleTakeBack() || !guard)
            return;
        QAbstractButton* returnButton = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String("Return to primary"))
                returnButton = button;
        }
        // The answer deletes the question (and its buttons) once the click is handled.
        const QString clickedText = returnButton ? returnButton->text() : QString();
        const bool clicked = returnButton && keys.click(returnButton->mapToGlobal(returnButton->rect().center()));
        printLine(QStringLiteral("SYNCPAIR takeback road=xtest click=%1").arg(clicked ? clickedText : QString()));
        printLine(QStringLiteral("SYNCPAIR takeback closed=%1").arg(waitUntil([&] { return !guard || !box->isVisible(); }, 5000)));
    });
    poll->start(100);
}

// The stale question: the secondary quits while it is asked. The moment the banner says the
// secondary is lost, the question must be gone; then Esc Esc takes the primary OFF AIR.
void actOnStaleTakeBack(QWidget* window, ProgramPanel* onAir)
{
    const bool lost = syncBannerSays(window, QStringLiteral("SECONDARY LOST"), 30000);
    QWidget* box = topLevel(QStringLiteral("syncTakeBackDialog"));
    printLine(QStringLiteral("SYNCPAIR stale lost=%1 question-open=%2").arg(lost).arg(box && box->isVisible()));
    reportSyncFooter(window, QStringLiteral("primary-alone-after-question"), QStringLiteral("sync_stale_primary_alone"));
    plovis::test::XTestInput keys;
    const bool onAirBefore = onAir->hasMedia();
    const bool sent = keys.available() && pressEscEscInController(keys, window);
    printLine(QStringLiteral("SYNCPAIR stale onair-before=%1 keys-sent=%2 offair=%3")
                  .arg(onAirBefore)
                  .arg(sent)
                  .arg(waitUntil([&] { return !onAir->hasMedia(); }, 10000)));
}

// ORVANE_SYNC_STAGE=split, the primary: the test stops the secondary (SIGSTOP) while the clip
// plays; once this PC says the secondary is lost, its operator goes OFF AIR with Esc Esc. The
// test lets the secondary run again after 3 s; this PC reports how long the relink took, whether
// it leads, whether anything aired here by itself in the 5 s after it, and that its Return still
// takes a clip.
void actOnSplitPrimary(QWidget* window, QListWidget* list, ProgramPanel* onAir)
{
    syncPairMarked("secondary-stopped", 120000);
    const bool lost = syncBannerSays(window, QStringLiteral("SECONDARY LOST"), 30000);
    plovis::test::XTestInput keys;
    const bool sent = keys.available() && pressEscEscInController(keys, window);
    const bool offAir = waitUntil([&] { return !onAir->hasMedia(); }, 10000);
    printLine(QStringLiteral("SYNCPAIR split primary lost=%1 keys-sent=%2 offair=%3").arg(lost).arg(sent).arg(offAir));
    markSyncPair("primary-offair");
    syncPairMarked("secondary-continued", 60000);
    QElapsedTimer sinceContinued;
    sinceContinued.start();
    const bool leads = syncStatusSays(window, QStringLiteral("SYNC lead (Primary)"), 30000);
    const qint64 relinkMs = sinceContinued.elapsed();
    bool aired = false;
    waitUntil([&] {
        aired |= onAir->hasMedia();
        return false;
    }, 5000);
    printLine(QStringLiteral("SYNCPAIR split primary leads=%1 relink-ms=%2 aired-by-itself=%3 lead-kept=%4")
                  .arg(leads)
                  .arg(relinkMs)
                  .arg(aired)
                  .arg(syncStatusSays(window, QStringLiteral("SYNC lead (Primary)"), 1000)));
    reportSyncFooter(window, QStringLiteral("primary-after-split"), QStringLiteral("sync_split_primary_after"));
    returnOnRow(window, list, list->count() > 1 ? 1 : 0, 30000);
    printLine(QStringLiteral("SYNCPAIR split primary keys onair=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 15000)));
    markSyncPair("primary-split-done");
    syncPairMarked("secondary-done", 60000);
}

// ORVANE_SYNC_STAGE=picture, the secondary: for spanMs from its mirrored TAKE, every change of
// the offset its footer shows (its picture against the leader's, + = ahead), read every 10 ms:
// "SYNCPICTURE t=<ms since the TAKE> offset=<ms>".
void reportFollowerOffsets(QWidget* window, int spanMs)
{
    auto* lamps = window->findChild<QLabel*>(QStringLiteral("syncFooterLabel"));
    QElapsedTimer since;
    since.start();
    QString last;
    const QRegularExpression offset(QStringLiteral("([+\u2212\\-\u00b1])(\\d+)ms"));
    while (lamps && since.elapsed() < spanMs) {
        const QString text = QTextDocumentFragment::fromHtml(lamps->text()).toPlainText();
        const QRegularExpressionMatch match = offset.match(text);
        const QString value = match.hasMatch()
            ? (match.captured(1) == QLatin1String("+") || match.captured(1) == QStringLiteral("\u00b1") ? QString() : QStringLiteral("-"))
                + match.captured(2)
            : QStringLiteral("none");
        if (value != last) {
            printLine(QStringLiteral("SYNCPICTURE t=%1 offset=%2").arg(since.elapsed()).arg(value));
            last = value;
        }
        waitAwake([] { return false; }, 10);
    }
}

// ORVANE_SYNC_STAGE=split, the secondary: gives its process id, is stopped and run again by the
// test, and reports whether it follows the primary again and took its OFF AIR, then whether the
// primary's next TAKE reached it.
void actOnSplitSecondary(QWidget* window, ProgramPanel* onAir)
{
    QFile pid(syncPairMarker("secondary.pid"));
    if (pid.open(QIODevice::WriteOnly))
        pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    pid.close();
    markSyncPair("secondary-onair");
    syncPairMarked("secondary-continued", 120000);
    const bool follows = syncStatusSays(window, QStringLiteral("SYNC follow (Secondary)"), 30000);
    const bool offAir = waitUntil([&] { return !onAir->hasMedia(); }, 15000);
    printLine(QStringLiteral("SYNCPAIR split secondary follows=%1 offair=%2").arg(follows).arg(offAir));
    reportSyncFooter(window, QStringLiteral("secondary-after-split"), QStringLiteral("sync_split_secondary_after"));
    syncPairMarked("primary-split-done", 90000);
    printLine(QStringLiteral("SYNCPAIR split secondary onair-again=%1").arg(waitUntil([&] { return onAir->hasMedia(); }, 15000)));
    markSyncPair("secondary-done");
}

// ORVANE_SYNC_STAGE=moved: the primary stays linked to whichever secondary comes until
// "secondary-done"; a secondary reports itself following, and the one started with
// ORVANE_SYNC_MOVED=again (behind the test's proxy and relay) whether it stayed following for
// 10 s. Each quits after.
void actOnSyncMoved(QWidget* window, bool primary)
{
    if (primary) {
        printLine(QStringLiteral("SYNCPAIR role=primary start"));
        printLine(QStringLiteral("SYNCPAIR moved primary leads=%1")
                      .arg(syncStatusSays(window, QStringLiteral("SYNC lead (Primary)"), 120000)));
        printLine(QStringLiteral("SYNCPAIR moved primary peer-done=%1").arg(syncPairMarked("secondary-done", 240000)));
        return;
    }
    const bool again = qEnvironmentVariable("ORVANE_SYNC_MOVED") == QLatin1String("again");
    const bool follows = syncStatusSays(window, QStringLiteral("SYNC follow (Secondary)"), 120000);
    printLine(QStringLiteral("SYNCPAIR moved secondary again=%1 follows=%2").arg(again).arg(follows));
    if (!again) {
        markSyncPair("secondary-first-done");
        return;
    }
    bool kept = follows;
    waitUntil([&] {
        kept = kept && syncStatusSays(window, QStringLiteral("SYNC follow (Secondary)"), 0);
        return false;
    }, 10000);
    printLine(QStringLiteral("SYNCPAIR moved secondary kept=%1").arg(kept));
    markSyncPair("secondary-done");
}

// Both runs: the primary (the demo project) waits until the secondary holds its project and
// media, takes the first clip with Return and reports it ON AIR; the secondary then reports the
// same clip ON AIR, presses Return on another clip (refused) and quits; the primary quits after.
// ORVANE_SYNC_STAGE=own-edit on the secondary: the follower's own clip in EDIT when the link is
// turned on, under the ID of a leader's clip with another file.
void actOnOwnEditSecondary(QWidget* window, QListWidget* list, ProgramPanel* onAir,
                           const std::function<QString()>& onAirText, const std::function<void()>& quit)
{
    plovis::test::XTestInput input;
    auto* edit = window->findChild<QWidget*>(QStringLiteral("editControlPanel"));
    auto* fileLabel = edit ? edit->findChild<QLabel*>(QStringLiteral("editFileLabel")) : nullptr;
    if (!input.available() || !fileLabel || list->count() < 1) {
        printLine(QStringLiteral("SYNCPAIR secondary own-edit missing"));
        markSyncPair("secondary-ready");
        markSyncPair("secondary-done");
        quit();
        return;
    }
    const QString noFile = fileLabel->text();
    doubleClickSelectedRow(input, list, 0);
    const bool loaded = waitUntil([&] { return fileLabel->text() != noFile; }, 30000);
    printLine(QStringLiteral("SYNCPAIR secondary edit loaded=%1 file=%2").arg(loaded).arg(fileLabel->text()));
    bool applied = false;
    settingsFromMenu(window, input, [&](ControllerSettingsDialog* dialog) {
        showPage(input, dialog, QStringLiteral("sync"));
        SyncSettingsPage* sync = dialog->syncPage();
        auto* enabled = sync ? sync->findChild<QCheckBox*>(QStringLiteral("syncEnabled")) : nullptr;
        auto* apply = sync ? sync->findChild<QPushButton*>(QStringLiteral("syncApply")) : nullptr;
        if (!enabled || !apply)
            return;
        clickAt(input, enabled, QPoint(8, enabled->height() / 2));
        waitUntil([&] { return enabled->isChecked(); }, 5000);
        QSignalSpy done(sync, &SyncSettingsPage::settingsApplied);
        clickAt(input, apply);
        applied = waitUntil([&] { return done.size() > 0; }, 5000);
    });
    printLine(QStringLiteral("SYNCPAIR secondary sync applied=%1").arg(applied));
    const bool held = syncStatusSays(window, QStringLiteral("keeps Own.mp4, not the leader's Long.mp4"), 60000);
    const bool fetched = waitUntil([] { return syncedMediaFiles() >= 1; }, 60000);
    auto* lamps = window->findChild<QLabel*>(QStringLiteral("syncFooterLabel"));
    const QString status = lamps ? QTextDocumentFragment::fromHtml(lamps->toolTip()).toPlainText().simplified() : QString();
    printLine(QStringLiteral("SYNCPAIR secondary own-edit held=%1 fetched=%2 status=%3").arg(held).arg(fetched).arg(status));
    markSyncPair("secondary-ready");
    syncPairMarked("primary-took", 120000);
    const bool following = waitUntil([&] { return onAir->hasMedia(); }, 20000);
    QTest::qWait(1000);
    printLine(QStringLiteral("SYNCPAIR secondary own-edit onair=%1 file=%2 edit=%3")
                  .arg(following)
                  .arg(onAirText(), fileLabel->text()));
    markSyncPair("secondary-done");
    quit();
}

void actOnSyncPair(QWidget* window)
{
    const bool primary = qEnvironmentVariable("ORVANE_SYNC_ROLE") == QLatin1String("primary");
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    auto* onAir = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
    auto* onAirFile = window->findChild<QLabel*>(QStringLiteral("onAirFileLabel"));
    const auto quit = [window] {
        // Discarding: the follower holds the leader's project without a file of its own.
        answerCloseQuestions(QStringLiteral("SYNCPAIR"), true);
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    };
    if (!list || !onAir || !onAirFile) {
        printLine(QStringLiteral("SYNCPAIR missing"));
        quit();
        return;
    }
    const auto onAirText = [&] { return onAirFile->text().simplified().replace(QLatin1Char(' '), QLatin1Char('_')); };
    const QString stage = qEnvironmentVariable("ORVANE_SYNC_STAGE");
    if (stage == QLatin1String("moved")) {
        actOnSyncMoved(window, primary);
        quit();
        return;
    }
    if (stage == QLatin1String("again")) {
        // The primary started again after it was killed: it follows the secondary, which leads.
        printLine(QStringLiteral("SYNCPAIR primary-again start rows=%1").arg(list->count()));
        const bool following = waitUntil([&] { return onAir->hasMedia(); }, 20000);
        printLine(QStringLiteral("SYNCPAIR primary-again onair=%1 file=%2").arg(following).arg(onAirText()));
        // The take-back question comes up on entering Recovering while the program is active, or
        // once it becomes active; answerTakeBackQuestion answers it.
        printLine(QStringLiteral("SYNCPAIR primary-again app-state=%1").arg(int(QGuiApplication::applicationState())));
        if (!syncPairMarked("primary-asked", 15000)) {
            QApplication::setActiveWindow(window);
            window->activateWindow();
            printLine(QStringLiteral("SYNCPAIR primary-again activated asked=%1").arg(syncPairMarked("primary-asked", 30000)));
        }
        if (staleTakeBack()) {
            actOnStaleTakeBack(window, onAir);
            quit();
            return;
        }
        printLine(QStringLiteral("SYNCPAIR primary-again leads=%1")
                      .arg(syncStatusSays(window, QStringLiteral("SYNC lead (Primary)"), 90000)));
        QTest::qWait(1500);
        reportSyncFooter(window, QStringLiteral("primary-leading-again"), QStringLiteral("sync_kill_primary_leads_again"));
        markSyncPair("primary-back");
        printLine(QStringLiteral("SYNCPAIR primary-again peer-done=%1").arg(syncPairMarked("secondary-done", 120000)));
        quit();
        return;
    }
    const bool killed = stage == QLatin1String("kill");
    if (primary && killed) {
        QFile pid(syncPairMarker("primary.pid"));
        if (pid.open(QIODevice::WriteOnly))
            pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    }
    if (primary) {
        printLine(QStringLiteral("SYNCPAIR role=primary start rows=%1").arg(list->count()));
        printLine(QStringLiteral("SYNCPAIR primary peer-ready=%1").arg(syncPairMarked("secondary-ready", 120000)));
        if (stage == QLatin1String("files") || stage == QLatin1String("files-reopened"))
            reportPeerFileRequest();
        if (stage == QLatin1String("files-reopened")) {
            markSyncPair("primary-probed");
            printLine(QStringLiteral("SYNCPAIR primary secondary-reopened=%1")
                          .arg(syncPairMarked("secondary-reopened", 180000)));
            reportPeerFileRequest(QStringLiteral("after-reopen"));
        }
        if (stage == QLatin1String("picture"))
            waitAwake([] { return false; }, 1500);  // the follower has the leader's standby cued, as an operator's pause gives it
        // ORVANE_SYNC_TAKE_ROW=1 (picture): the second clip, taken as soon as it is cued here, before
        // the follower has followed the new standby.
        const int takeRow = stage == QLatin1String("picture")
            ? std::clamp(qEnvironmentVariableIntValue("ORVANE_SYNC_TAKE_ROW"), 0, std::max(0, int(list->count()) - 1))
            : 0;
        returnOnRow(window, list, takeRow, 30000);
        const bool taken = waitUntil([&] { return onAir->hasMedia(); }, 15000);
        printLine(QStringLiteral("SYNCPAIR primary onair=%1 file=%2").arg(taken).arg(onAirText()));
        markSyncPair("primary-took");
        if (stage == QLatin1String("picture"))
            waitAwake([] { return QFile::exists(syncPairMarker("secondary-pictured")); }, 60000);
        if (stage == QLatin1String("split")) {
            actOnSplitPrimary(window, list, onAir);
            quit();
            return;
        }
        if (killed) {
            syncPairMarked("never", 120000);  // the test kills this run
            return;
        }
        syncStatusSays(window, QStringLiteral("Standby synced"), 15000);
        syncBannerHidden(window, 20000);
        reportSyncFooter(window, QStringLiteral("primary-leading"), QStringLiteral("sync_pair_primary_leading"));
        printLine(QStringLiteral("SYNCPAIR primary peer-done=%1").arg(syncPairMarked("secondary-done", 120000)));
        // The secondary has quit: the primary that saw it says so.
        syncBannerSays(window, QStringLiteral("SECONDARY LOST"), 20000);
        reportSyncFooter(window, QStringLiteral("primary-alone"), QStringLiteral("sync_pair_primary_secondary_lost"));
        quit();
        return;
    }
    printLine(QStringLiteral("SYNCPAIR role=secondary start rows=%1").arg(list->count()));
    if (stage == QLatin1String("own-edit")) {
        actOnOwnEditSecondary(window, list, onAir, onAirText, quit);
        return;
    }
    const int expected = qEnvironmentVariableIsSet("ORVANE_SYNC_MEDIA_COUNT")
        ? qEnvironmentVariableIntValue("ORVANE_SYNC_MEDIA_COUNT")
        : 2;
    const bool media = waitUntil([expected] { return syncedMediaFiles() >= expected; }, 60000);
    // The availability check sees the copies: no row offline any more.
    waitUntil([&] {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(playlist_view::OfflineRole).toBool())
                return false;
        }
        return true;
    }, 20000);
    printLine(QStringLiteral("SYNCPAIR secondary media=%1 files=%2").arg(media).arg(syncedMediaFiles()));
    markSyncPair("secondary-ready");
    if (stage == QLatin1String("files-first")) {
        // Quit once the primary asked; the shutdown keeps the project as the previous session.
        printLine(QStringLiteral("SYNCPAIR secondary primary-probed=%1").arg(syncPairMarked("primary-probed", 120000)));
        printLine(QStringLiteral("SYNCPAIR secondary session=") + previousSessionFilePath());
        quit();
        return;
    }
    if (stage == QLatin1String("files-again")) {
        printLine(QStringLiteral("SYNCPAIR secondary linked=%1")
                      .arg(syncStatusSays(window, QStringLiteral("SYNC follow (Secondary)"), 60000)));
        markSyncPair("secondary-reopened");
    }
    if (stage == QLatin1String("picture"))
        waitAwake([] { return QFile::exists(syncPairMarker("primary-took")); }, 120000);
    else
        syncPairMarked("primary-took", 120000);
    const bool following = waitUntil([&] { return onAir->hasMedia(); }, 20000);
    waitUntil([&] { return !onAirFile->text().isEmpty() && onAirFile->text() != QLatin1String("-"); }, 5000);
    printLine(QStringLiteral("SYNCPAIR secondary onair=%1 file=%2").arg(following).arg(onAirText()));
    if (stage == QLatin1String("picture")) {
        reportFollowerOffsets(window, 12000);
        markSyncPair("secondary-pictured");
    }
    if (stage == QLatin1String("split")) {
        actOnSplitSecondary(window, onAir);
        quit();
        return;
    }
    if (killed) {
        // The test kills the primary: this PC plays on, and the primary comes back following.
        printLine(QStringLiteral("SYNCPAIR secondary before-kill playing=%1").arg(onAir->isPlayActive()));
        markSyncPair("secondary-onair");
        syncPairMarked("primary-killed", 60000);
        holdWithoutEvent(3000);  // the clip stays ON AIR without its leader
        printLine(QStringLiteral("SYNCPAIR secondary after-kill onair=%1 playing=%2 file=%3")
                      .arg(onAir->hasMedia())
                      .arg(onAir->isPlayActive())
                      .arg(onAirText()));
        syncBannerSays(window, QStringLiteral("PRIMARY LOST"), 10000);
        reportSyncFooter(window, QStringLiteral("secondary-alone"), QStringLiteral("sync_kill_secondary_primary_lost"));
        markSyncPair("secondary-kept");
        // The primary back, following this PC and asking whether to lead again.
        printLine(QStringLiteral("SYNCPAIR secondary primary-asked=%1").arg(syncPairMarked("primary-asked", 120000)));
        syncBannerSays(window, QStringLiteral("Primary is back"), 10000);
        reportSyncFooter(window, QStringLiteral("secondary-primary-back"), QStringLiteral("sync_kill_secondary_primary_back"));
        markSyncPair("secondary-pictured");
        if (staleTakeBack()) {
            // Gone while the primary is asked; its question must not outlive this PC.
            syncPairMarked("primary-keys-sent", 30000);
            printLine(QStringLiteral("SYNCPAIR secondary quits while the primary is asked"));
            markSyncPair("secondary-done");
            quit();
            return;
        }
        printLine(QStringLiteral("SYNCPAIR secondary primary-back=%1").arg(syncPairMarked("primary-back", 120000)));
        syncStatusSays(window, QStringLiteral("SYNC follow (Secondary)"), 20000);
        QTest::qWait(1000);
        reportSyncFooter(window, QStringLiteral("secondary-following-again"), QStringLiteral("sync_kill_secondary_following_again"));
        markSyncPair("secondary-done");
        quit();
        return;
    }
    syncStatusSays(window, QStringLiteral("Standby synced"), 15000);
    syncBannerHidden(window, 20000);
    reportSyncFooter(window, QStringLiteral("secondary-following"), QStringLiteral("sync_pair_secondary_following"));
    returnOnRow(window, list, list->count() > 1 ? 1 : 0, 1000);
    holdWithoutEvent(1500);  // the follower's Return is refused: nothing goes ON AIR
    printLine(QStringLiteral("SYNCPAIR secondary after-return file=%1").arg(onAirText()));
    markSyncPair("secondary-done");
    quit();
}

// The sync pair under attack at its ports: each run reports itself linked, writes its process
// id, puts the test's phases into its own log ("SYNCHOSTILE flood begins" ... "ends", the same
// for "squat") and, in the squat phase, reports once it is linked again after the loss the
// test causes; then both quit.
void actOnSyncHostile(QWidget* window)
{
    const bool primary = qEnvironmentVariable("ORVANE_SYNC_ROLE") == QLatin1String("primary");
    const QString role = primary ? QStringLiteral("primary") : QStringLiteral("secondary");
    const QString linkedText = primary ? QStringLiteral("SYNC lead (Primary)") : QStringLiteral("SYNC follow (Secondary)");
    const auto marker = [&role](const char* what) { return (role + QLatin1Char('-') + QLatin1String(what)).toLatin1(); };
    // The close question at the end, and the take-back question of a primary that finds the
    // secondary leading after the cut: "Return to primary".
    answerCloseQuestions(QStringLiteral("SYNCHOSTILE"), true);
    QFile pid(syncPairMarker(QStringLiteral("%1.pid").arg(role).toLatin1().constData()));
    if (pid.open(QIODevice::WriteOnly))
        pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    pid.close();
    printLine(QStringLiteral("SYNCHOSTILE %1 linked=%2").arg(role).arg(syncStatusSays(window, linkedText, 90000)));
    markSyncPair(marker("linked").constData());
    for (const char* phase : {"flood", "squat"}) {
        const QByteArray begins = QByteArray(phase) + "-begins";
        const QByteArray ends = QByteArray(phase) + "-ends";
        syncPairMarked(begins.constData(), 120000);
        qInfo().noquote() << "SYNCHOSTILE" << phase << "begins";
        if (qstrcmp(phase, "squat") == 0) {
            // The test cuts the link; the run reports when it is linked again (in any linked
            // mode: the secondary may lead for a while after the cut).
            const bool lost = waitUntil([&] { return !syncStatusSays(window, linkedText, 0); }, 30000);
            markSyncPair(marker("lost").constData());
            const bool relinked = lost && waitUntil([&] {
                return syncStatusSays(window, QStringLiteral("SYNC lead ("), 0)
                    || syncStatusSays(window, QStringLiteral("SYNC follow ("), 0)
                    || syncStatusSays(window, QStringLiteral("SYNC catching up ("), 0)
                    || syncStatusSays(window, QStringLiteral("SYNC handover ("), 0);
            }, 30000);
            printLine(QStringLiteral("SYNCHOSTILE %1 lost=%2 relinked=%3").arg(role).arg(lost).arg(relinked));
            markSyncPair(marker("relinked").constData());
        }
        syncPairMarked(ends.constData(), 120000);
        qInfo().noquote() << "SYNCHOSTILE" << phase << "ends";
    }
    printLine(QStringLiteral("SYNCHOSTILE %1 linked-after=%2").arg(role).arg(syncStatusSays(window, linkedText, 30000)));
    markSyncPair(marker("done").constData());
    syncPairMarked(primary ? "secondary-done" : "primary-done", 60000);
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

struct ClosingScenario
{
    const char* name;
    void (*act)(QWidget*);
    const char* tag;
};
const ClosingScenario kClosingScenarios[] = {
    {"multirow", actOnMultiRow, "MULTIROW"}, {"take", actOnTake, "TAKE"},
    {"audioserver", actOnAudioServer, "AUDIOSERVER"}, {"audio-offer", actOnAudioOffer, "AUDIOOFFER"}, {"endmodes", actOnEndModes, "E2E"},
    {"multirow-assign", actOnMultiAssign, "ASSIGN"}, {"thumbnails", actOnThumbnails, "THUMBS"},
    {"edit", actOnEdit, "EDIT"}, {"edit-texts", actOnEditTexts, "EDITTEXT"}, {"edit-multirow", actOnEditMultiRow, "EDITROW"},
    {"removal", actOnRemoval, "REMOVAL"}, {"viewmenu", actOnViewMenu, "VIEWMENU"},
    {"guides", actOnGuides, "GUIDES"},
    {"host-services", actOnHostServices, "HOSTSVC"},
    {"out2-one-screen", actOnOut2OneScreen, "ONESCREEN"},
};

// Types the text with the keys that carry its characters (digits, lower-case letters and "."
// have their Latin-1 code as keysym).
bool typeKeys(plovis::test::XTestInput& keys, const QString& text)
{
    for (const QChar c : text) {
        if (!keys.tapKey(c.unicode()))
            return false;
    }
    return true;
}

// The Roland Integration page filled in by the operator (see the scenario list).
void actOnSwitcherSettings(QWidget* window)
{
    plovis::test::XTestInput pointer;
    if (!pointer.available()) {
        printLine(QStringLiteral("ROLAND missing %1").arg(pointer.unavailableReason()));
        return;
    }
    const bool again = qEnvironmentVariable("ORVANE_SETTINGS_AGAIN") == QLatin1String("1");
    const QString host = qEnvironmentVariable("ORVANE_SWITCHER_HOST");
    const QString port = qEnvironmentVariable("ORVANE_SWITCHER_PORT");
    const QString password = qEnvironmentVariable("ORVANE_SWITCHER_PASSWORD");
    constexpr unsigned long kEnd = 0xff57;
    constexpr unsigned long kBackSpace = 0xff08;
    const bool shown = settingsFromMenu(window, pointer, [&](ControllerSettingsDialog* dialog) {
        if (!showPage(pointer, dialog, QStringLiteral("switcher"))) {
            printLine(QStringLiteral("ROLAND page missing"));
            return;
        }
        auto* enable = dialog->findChild<QCheckBox*>(QStringLiteral("rolandV8HdEnabledCheckBox"));
        auto* model = dialog->findChild<QComboBox*>(QStringLiteral("rolandModelComboBox"));
        auto* hostEdit = dialog->findChild<QLineEdit*>(QStringLiteral("rolandHostEdit"));
        auto* portBox = dialog->findChild<QSpinBox*>(QStringLiteral("rolandPortSpinBox"));
        auto* passwordEdit = dialog->findChild<QLineEdit*>(QStringLiteral("rolandPasswordEdit"));
        auto* takeProgram = dialog->findChild<QCheckBox*>(QStringLiteral("rolandTakeProgramWhenOnAirCheckBox"));
        auto* connection = dialog->findChild<QLabel*>(QStringLiteral("rolandConnectionLabel"));
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("switcherStatusLabel"));
        if (!enable || !model || !hostEdit || !portBox || !passwordEdit || !takeProgram || !connection || !status) {
            printLine(QStringLiteral("ROLAND controls missing"));
            return;
        }
        auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("switcherSettingsScroll"));
        const auto reveal = [&](QWidget* widget) {
            if (area)
                area->ensureWidgetVisible(widget);
            return widget;
        };
        if (!again) {
            reveal(model);
            const bool chosen = chooseComboItem(pointer, model, model->findData(3));
            // Each click in the next field ends the previous one's editing, which stores it.
            clickAt(pointer, reveal(hostEdit));
            const bool typedHost = typeKeys(pointer, host);
            clickAt(pointer, reveal(portBox), QPoint(uiScaled(12), portBox->height() / 2));
            pointer.tapKey(kEnd);
            for (int i = 0; i < 6; ++i)
                pointer.tapKey(kBackSpace);
            const bool typedPort = typeKeys(pointer, port);
            clickAt(pointer, reveal(passwordEdit));
            const bool typedPassword = typeKeys(pointer, password);
            clickAt(pointer, reveal(takeProgram), QPoint(uiScaled(8), takeProgram->height() / 2));
            clickAt(pointer, reveal(enable), QPoint(uiScaled(8), enable->height() / 2));
            waitUntil([&] { return enable->isChecked(); }, 5000);
            printLine(QStringLiteral("ROLAND typed model=%1 host=%2 port=%3 password=%4 masked=%5")
                          .arg(chosen)
                          .arg(typedHost && hostEdit->text() == host)
                          .arg(typedPort && portBox->value() == port.toInt())
                          .arg(typedPassword && passwordEdit->text() == password)
                          .arg(passwordEdit->echoMode() == QLineEdit::Password));
        }
        const bool ready = waitUntil([&] { return connection->property("ready").toBool(); }, 30000);
        reveal(connection);
        settleBeforePicture(200);
        printLine(QStringLiteral("ROLAND ready=%1 text=%2 model=%3 host=%4 port=%5 password-length=%6 enabled=%7 "
                                 "take-program=%8 status=%9")
                      .arg(ready)
                      .arg(connection->text(), model->currentText(), hostEdit->text())
                      .arg(portBox->value())
                      .arg(passwordEdit->text().size())
                      .arg(enable->isChecked())
                      .arg(takeProgram->isChecked())
                      .arg(status->text()));
        saveWindow(dialog, again ? QStringLiteral("switcher_settings_restarted.png") : QStringLiteral("switcher_settings_ready.png"));
    });
    printLine(QStringLiteral("ROLAND closed shown=%1").arg(shown));
    if (!again) {
        actOnTake(window);
        const QString took = QDir::home().filePath(QStringLiteral("switcher-took"));
        printLine(QStringLiteral("ROLAND took=%1").arg(waitUntil([&] { return QFileInfo::exists(took); }, 30000)));
    }
    answerCloseQuestions(QStringLiteral("ROLAND"));
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// The Operation Check around a TAKE and an FTB on a USB MIDI switcher (see the scenario list).
void actOnSwitcherMidi(QWidget* window)
{
    const QDir home = QDir::home();
    const auto waitFlag = [&](const QString& name) {
        return waitUntil([&] { return QFileInfo::exists(home.filePath(name)); }, 120000);
    };
    printLine(QStringLiteral("MIDI ready=%1").arg(waitFlag(QStringLiteral("switcher-ready"))));
    QAction* settings = window->findChild<QAction*>(QStringLiteral("settingsAction"));
    bool pressed = false;
    if (settings) {
        inSettings([settings] { settings->trigger(); }, QStringLiteral("switcher"), [&](ControllerSettingsDialog* dialog) {
            saveWindow(dialog, QStringLiteral("switcher_settings_page.png"));
            printLine(QStringLiteral("MIDI page=%1 connection=%2")
                          .arg(dialog->currentPageId(),
                               dialog->findChild<QLabel*>(QStringLiteral("rolandConnectionLabel"))->text()));
            if (auto* check = dialog->findChild<QPushButton*>(QStringLiteral("rolandCheckButton"))) {
                check->click();
                pressed = true;
            }
        }, false);
    }
    QWidget* check = nullptr;
    waitUntil([&] {
        check = window->findChild<QWidget*>(QStringLiteral("switcherCheckWindow"));
        return check && check->isVisible() && !QApplication::activeModalWidget();
    }, 20000);
    auto* start = check ? check->findChild<QPushButton*>(QStringLiteral("switcherCheckStart")) : nullptr;
    auto* preview = check ? check->findChild<QPlainTextEdit*>(QStringLiteral("switcherCheckPreview")) : nullptr;
    if (!start || !preview) {
        printLine(QStringLiteral("MIDI check missing pressed=%1").arg(pressed));
        answerCloseQuestions(QStringLiteral("MIDI"));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        return;
    }
    start->click();
    // Start reconnects: the new connection's handshake ends with its baseline.
    const bool handshake = waitUntil([&] { return preview->toPlainText().contains(QStringLiteral("BASELINE")); }, 30000);
    printLine(QStringLiteral("MIDI check=1 handshake=%1").arg(handshake));
    saveWindow(check, QStringLiteral("switcher_check_recording.png"));

    QApplication::setActiveWindow(window);
    actOnTake(window);
    printLine(QStringLiteral("MIDI took=%1").arg(waitFlag(QStringLiteral("switcher-took"))));
    auto* ftb = window->findChild<QPushButton*>(QStringLiteral("ftbButton"));
    if (ftb)
        ftb->click();
    printLine(QStringLiteral("MIDI ftb=%1 faded=%2").arg(ftb != nullptr).arg(waitFlag(QStringLiteral("switcher-faded"))));

    const QString path = home.filePath(QStringLiteral("switcher-report.json"));
    auto* stop = check->findChild<QPushButton*>(QStringLiteral("switcherCheckStop"));
    auto* save = check->findChild<QPushButton*>(QStringLiteral("switcherCheckSave"));
    auto* message = check->findChild<QLabel*>(QStringLiteral("switcherCheckMessage"));
    if (stop)
        stop->click();
    plovis::test::ModalScript script;
    script.expectType<QFileDialog>([path](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        printLine(QStringLiteral("MIDI proposed=%1").arg(nameEdit ? nameEdit->text() : QString()));
        dialog->selectFile(path);
        if (nameEdit)
            nameEdit->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    if (save)
        QTimer::singleShot(0, save, [save] { save->click(); });
    const bool saved = message && waitUntil([&] { return message->text().startsWith(QStringLiteral("Saved: ")); }, 30000);
    printLine(QStringLiteral("MIDI saved=%1").arg(saved));
    saveWindow(check, QStringLiteral("switcher_check_saved.png"));
    check->close();
    answerCloseQuestions(QStringLiteral("MIDI"));
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// Drops the file on the list's middle as a file manager would.
void dropFileFromOutside(QListWidget* list, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = list->viewport();
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A picture beyond the size limit dropped from outside: the import refuses it from its header
// (nothing decodes 400 Mpx) and the footer reports the failed file; no row is added.
void actOnHugePicture(QWidget* window)
{
    auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    const QString path = QDir::home().filePath(QStringLiteral("huge.png"));
    QFile file(path);
    if (!list || !file.open(QIODevice::WriteOnly) || file.write(plovis::test::decodablePng(20000, 20000)) <= 0) {
        printLine(QStringLiteral("HUGE missing"));
        return;
    }
    file.close();
    const int before = list->count();
    const QString footerBefore = footerText(window);
    // A still asks for its display time first; the default is taken.
    plovis::test::ModalScript script;
    script.expectNamed(QStringLiteral("imageAddDialog"), [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    printLine(QStringLiteral("HUGE dropping rows=%1").arg(before));
    dropFileFromOutside(list, path);
    const bool reported = waitUntil(
        [&] { return !footerText(window).isEmpty() && footerText(window) != footerBefore && list->count() == before; }, 60000);
    settleBeforePicture();
    printLine(QStringLiteral("HUGE reported=%1 rows=%2 -> %3 footer=%4")
                  .arg(reported)
                  .arg(before)
                  .arg(list->count())
                  .arg(footerText(window)));
    saveWindow(window, QStringLiteral("huge_picture_refused.png"));
    answerCloseQuestions(QStringLiteral("HUGE"));
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// The process's peak resident memory (VmHWM) in MiB, -1 when unreadable.
qint64 peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

// The playlist list, the model and the file the variable names, for the scenarios that drop a
// file from outside; empty (and "<tag> missing" printed) when one of them is missing.
struct DropTarget
{
    QListWidget* list = nullptr;
    PlaylistModel* model = nullptr;
    QString path;
};

std::optional<DropTarget> dropTarget(QWidget* window, const char* variable, const QString& tag)
{
    DropTarget target;
    target.list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
    MacroControl* control = MacroControl::currentForTests();
    target.model = control ? control->model() : nullptr;
    target.path = qEnvironmentVariable(variable);
    if (!target.list || target.list->count() < 1 || !target.model || !QFileInfo::exists(target.path)) {
        printLine(tag + QStringLiteral(" missing"));
        return std::nullopt;
    }
    return target;
}

// Selects the first clip with a click, waits until its cue has ended (failed, or ready), then
// presses Return (TAKE) in the list; the clip's ID, and in *cueState its cue state then.
quint64 cueAndTakeFirstClip(QWidget* window, QListWidget* list, PlaylistModel* model, int* cueState = nullptr)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    const quint64 id = list->currentItem() ? list->currentItem()->data(playlist_view::ItemIdRole).toULongLong() : 0;
    waitUntil([&] {
        return model->cueItemId() == id
            && (model->cueState() == PlaylistCueState::Failed || model->cueState() == PlaylistCueState::Ready);
    }, 30000);
    if (cueState)
        *cueState = int(model->cueState());
    QApplication::setActiveWindow(window);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    return id;
}

// A picture beyond the size limit that a sniffer takes for audio (an ID3 tag in front): the
// import and the deck refuse it by what reaches the decoder, with the plain picture's text, and
// the program's memory never holds the decoded picture.
void actOnDisguisedPicture(QWidget* window)
{
    const std::optional<DropTarget> target = dropTarget(window, "ORVANE_DISGUISED_FILE", QStringLiteral("DISGUISED"));
    if (!target)
        return;
    QListWidget* list = target->list;
    PlaylistModel* model = target->model;
    const QString& path = target->path;
    const int before = list->count();
    const QString footerBefore = footerText(window);
    dropFileFromOutside(list, path);
    const bool reported = waitUntil(
        [&] { return !footerText(window).isEmpty() && footerText(window) != footerBefore && list->count() == before; }, 60000);
    settleBeforePicture();
    printLine(QStringLiteral("DISGUISED import reported=%1 rows=%2 -> %3 footer=%4 peakMiB=%5")
                  .arg(reported)
                  .arg(before)
                  .arg(list->count())
                  .arg(footerText(window))
                  .arg(peakResidentMiB()));
    saveWindow(window, QStringLiteral("disguised_picture_import.png"));

    const QString footerAtTake = footerText(window);
    // The cue ends (failed, or ready were the picture allowed) before TAKE is pressed.
    const quint64 id = cueAndTakeFirstClip(window, list, model);
    // A refused preparation may be tried once more (in software) before it settles as failed:
    // the state is read once no preparation is under way.
    const auto preparing = [&] {
        return model->cueState() == PlaylistCueState::Requested || model->cueState() == PlaylistCueState::Preparing;
    };
    waitUntil([&] { return (footerText(window) != footerAtTake && !preparing()) || model->onAirItemId() == id; }, 15000);
    settleBeforePicture();
    printLine(QStringLiteral("DISGUISED take cue=%1 onair=%2 footer=%3 peakMiB=%4")
                  .arg(int(model->cueState()))
                  .arg(model->onAirItemId())
                  .arg(footerText(window))
                  .arg(peakResidentMiB()));
    saveWindow(window, QStringLiteral("disguised_picture_take.png"));
    answerCloseQuestions(QStringLiteral("DISGUISED"));
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

// A video within the picture limit whose decoded pictures are large (8192x8192): the import's
// probe, the cue and six seconds ON AIR stay within a few of the largest allowed pictures.
void actOnLargeVideo(QWidget* window)
{
    const std::optional<DropTarget> target = dropTarget(window, "ORVANE_LARGE_VIDEO", QStringLiteral("LARGEVIDEO"));
    if (!target)
        return;
    QListWidget* list = target->list;
    PlaylistModel* model = target->model;
    const QString& path = target->path;
    const int before = list->count();
    dropFileFromOutside(list, path);
    const auto lastId = [&] {
        QListWidgetItem* item = list->item(list->count() - 1);
        return item ? item->data(playlist_view::ItemIdRole).toULongLong() : 0;
    };
    // The analysis ends with the clip completed, or removed again when the video is refused.
    quint64 dropped = 0;
    waitUntil([&] { return list->count() == before + 1 && (dropped = lastId()) != 0; }, 10000);
    const bool imported = dropped != 0 && waitUntil([&] { return !model->isItemAnalyzing(dropped); }, 60000);
    printLine(QStringLiteral("LARGEVIDEO import done=%1 rows=%2 -> %3 peakMiB=%4")
                  .arg(imported)
                  .arg(before)
                  .arg(list->count())
                  .arg(peakResidentMiB()));

    int cue = -1;
    const quint64 id = cueAndTakeFirstClip(window, list, model, &cue);
    const bool onAir = waitUntil([&] { return model->onAirItemId() == id; }, 15000);
    // Six seconds of playing, the time the decoder's pictures took to pass 6 GB.
    QTest::qWait(6000);
    printLine(QStringLiteral("LARGEVIDEO take cue=%1 onair=%2 footer=%3 peakMiB=%4")
                  .arg(cue)
                  .arg(onAir)
                  .arg(footerText(window))
                  .arg(peakResidentMiB()));
    saveWindow(window, QStringLiteral("large_video_take.png"));
    answerCloseQuestions(QStringLiteral("LARGEVIDEO"));
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
}

void act(const QString& scenario, QWidget* window)
{
    for (const ClosingScenario& closing : kClosingScenarios) {
        if (scenario == QLatin1String(closing.name)) {
            closing.act(window);
            answerCloseQuestions(QString::fromLatin1(closing.tag), true);
            window->windowHandle()->close();
            return;
        }
    }
    if (scenario == QLatin1String("sync-pair")) {
        actOnSyncPair(window);
        return;
    }
    if (scenario == QLatin1String("sync-hostile")) {
        actOnSyncHostile(window);
        return;
    }
    if (scenario == QLatin1String("numpad-restart")) {
        if (QCoreApplication::arguments().contains(QStringLiteral("--wait-pid")))
            reportRelaunch(window);
        else
            actOnNumpadRestart(window);
    } else if (scenario == QLatin1String("inspect")) {
        inspect(window);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("help-manual")) {
        actOnHelpManual(window);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("menu-exit")) {
        if (QAction* exit = exitEntry(window))
            exit->trigger();
    } else if (scenario == QLatin1String("ctrl-q")) {
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("edit-session")) {
        actOnEditSession(window);
        answerCloseQuestions(QStringLiteral("EDITSESSION"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("edit-jumps")) {
        actOnEditJumps(window);
        answerCloseQuestions(QStringLiteral("EDITJUMPS"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("edit-pfl") || scenario == QLatin1String("edit-pfl-devices")) {
        if (scenario == QLatin1String("edit-pfl"))
            actOnEditPfl(window);
        else
            actOnEditPflDevices(window);
        answerCloseQuestions(QStringLiteral("EDITPFL"), true);
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("playlist")) {
        actOnPlaylist(window);
        // The edits left the project changed: the close asks whether to save; it is discarded.
        auto* answer = new QTimer(qApp);
        QObject::connect(answer, &QTimer::timeout, qApp, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
                    printLine(QStringLiteral("PLAYLIST discarded changes"));
                    button->click();
                    return;
                }
            }
        });
        answer->start(200);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("addfiles")) {
        actOnAddFiles(window);
        answerCloseQuestions(QStringLiteral("ADD"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("testpattern")) {
        actOnTestPattern(window);
        answerCloseQuestions(QStringLiteral("PATTERN"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("macro")) {
        actOnMacro(window);
        answerCloseQuestions(QStringLiteral("MACRO"));
        QApplication::setActiveWindow(window);
        if (qEnvironmentVariable("ORVANE_MACRO_END") == QLatin1String("ctrl-q"))
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        else
            window->windowHandle()->close();
    } else if (scenario == QLatin1String("macro-editor")) {
        actOnMacroEditor(window);
        answerCloseQuestions(QStringLiteral("MACROEDITOR"), true);
        QApplication::setActiveWindow(window);
        if (QAction* exit = exitEntry(window))
            exit->trigger();
    } else if (scenario == QLatin1String("macro-compose") || scenario == QLatin1String("macro-compose-run")) {
        const bool compose = scenario == QLatin1String("macro-compose");
        if (compose)
            composeTimedMacro(window);
        else
            runComposedMacro(window);
        answerCloseQuestions(compose ? QStringLiteral("COMPOSE") : QStringLiteral("COMPOSERUN"), true);
        QApplication::setActiveWindow(window);
        if (QAction* exit = exitEntry(window))
            exit->trigger();
    } else if (scenario == QLatin1String("macro-settings")) {
        composeSettingsMacro(window);
        answerCloseQuestions(QStringLiteral("SETTINGS"), true);
        QApplication::setActiveWindow(window);
        if (QAction* exit = exitEntry(window))
            exit->trigger();
    } else if (scenario == QLatin1String("mixer")) {
        auto* mixer = window->findChild<QPushButton*>(QStringLiteral("programChannelMixerButton"));
        printLine(QStringLiteral("MIXER text=%1").arg(mixer ? mixer->text() : QStringLiteral("missing")));
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("fillercontent")) {
        actOnFillerContent(window);
        answerCloseQuestions(QStringLiteral("MAL"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("settings-ftb")) {
        actOnSettingsFtb(window);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("sync-settings")) {
        actOnSyncSettings(window);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("settings-audio")) {
        actOnSettingsAudio(window);
        answerCloseQuestions(QStringLiteral("AUDIOSET"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("settings-keystone")) {
        actOnSettingsKeystone(window);
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("settings-ndi")) {
        actOnSettingsNdi(window);
        answerCloseQuestions(QStringLiteral("NDISET"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("addons")) {
        actOnAddons(window);
    } else if (scenario == QLatin1String("settings-signal")) {
        actOnSettingsSignal(window);
    } else if (scenario == QLatin1String("signal")) {
        printLine(QStringLiteral("READY"));
    } else if (scenario == QLatin1String("cue-restore")) {
        actOnCueRestore(window);
        answerCloseQuestions(QStringLiteral("RESTORE"));
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("take-escape")) {
        actOnTake(window);
        QWidget* focus = QApplication::focusWidget();
        printLine(QStringLiteral("ESC focus=%1").arg(focus ? focus->objectName() : QStringLiteral("none")));
        QTest::keyClick(focus ? focus : window, Qt::Key_Escape);
        auto* notice = window->findChild<QLabel*>(QStringLiteral("orvaneCenterNotice"));
        waitUntil([&] { return notice && notice->isVisible(); }, 900);
        printLine(QStringLiteral("ESC notice=%1").arg(notice && notice->isVisible() ? notice->text() : QString()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        auto* onAirPanel = window->findChild<ProgramPanel*>(QStringLiteral("programControlPanel"));
        waitUntil([&] { return onAirPanel && !onAirPanel->hasMedia(); }, 5000);
        answerCloseQuestions(QStringLiteral("ESC"));
        window->windowHandle()->close();
    } else if (scenario == QLatin1String("switcher")) {
        // TAKE, then wait for the test's peer to have run its switcher-side TAKE, then Ctrl+Q.
        actOnTake(window);
        const QString done = QDir::home().filePath(QStringLiteral("switcher-done"));
        printLine(QStringLiteral("SWITCHER done=%1").arg(waitUntil([&] { return QFileInfo::exists(done); }, 60000)));
        answerCloseQuestions(QStringLiteral("SWITCHER"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("huge-picture")) {
        actOnHugePicture(window);
    } else if (scenario == QLatin1String("disguised-picture")) {
        actOnDisguisedPicture(window);
    } else if (scenario == QLatin1String("large-video")) {
        actOnLargeVideo(window);
    } else if (scenario == QLatin1String("streamdeck")) {
        actOnStreamDeck(window);
    } else if (scenario == QLatin1String("keyflood")) {
        actOnKeyFlood(window);
    } else if (scenario == QLatin1String("midi")) {
        actOnMidi(window);
    } else if (scenario == QLatin1String("shortcut-keys")) {
        actOnShortcutKeys(window);
        answerCloseQuestions(QStringLiteral("SHORTCUT"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("streamdeck-settings")) {
        actOnStreamDeckSettings(window);
    } else if (scenario == QLatin1String("testpattern-settings")) {
        actOnTestPatternSettings(window);
    } else if (scenario == QLatin1String("midi-settings")) {
        actOnMidiSettings(window);
    } else if (scenario == QLatin1String("switcher-midi")) {
        actOnSwitcherMidi(window);
    } else if (scenario == QLatin1String("switcher-settings")) {
        actOnSwitcherSettings(window);
    } else if (scenario == QLatin1String("switcher-remote")) {
        const QDir home = QDir::home();
        const auto waitFlag = [&](const QString& name) {
            return waitUntil([&] { return QFileInfo::exists(home.filePath(name)); }, 120000);
        };
        printLine(QStringLiteral("REMOTE ready=%1").arg(waitFlag(QStringLiteral("switcher-ready"))));
        actOnTake(window);
        printLine(QStringLiteral("REMOTE took=%1").arg(waitFlag(QStringLiteral("switcher-took"))));
        auto* ftb = window->findChild<QPushButton*>(QStringLiteral("ftbButton"));
        if (ftb)
            ftb->click();
        printLine(QStringLiteral("REMOTE ftb=%1 faded=%2").arg(ftb != nullptr).arg(waitFlag(QStringLiteral("switcher-faded"))));
        printLine(QStringLiteral("REMOTE done=%1").arg(waitFlag(QStringLiteral("switcher-done"))));
        answerCloseQuestions(QStringLiteral("REMOTE"));
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (scenario == QLatin1String("preview-output")) {
        actOnPreviewOutput(window);
        // The receiver of the test process looks for the NDI preview meanwhile.
        printLine(QStringLiteral("READY"));
    } else if (scenario == QLatin1String("out2-ndi-signal")) {
        actOnOut2Paused(window);
        printLine(QStringLiteral("READY"));
    } else if (scenario == QLatin1String("take-dsk-signal")) {
        actOnTakeAndDsk(window);
        printLine(QStringLiteral("READY"));
        actOffAirUnderDsk(window);
    } else if (scenario == QLatin1String("take-signal")) {
        actOnTake(window);
        // An unsaved change beside the clip ON AIR: both questions would be due on a close.
        if (auto* name = window->findChild<QLineEdit*>(QStringLiteral("playlistNameEdit"))) {
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Evening show"));
            QTest::keyClick(name, Qt::Key_Return);
        }
        waitUntil([&] { return window->windowTitle().endsWith(QLatin1String(" *")); }, 5000);
        printLine(QStringLiteral("TAKE unsaved title=%1").arg(window->windowTitle()));
        printLine(QStringLiteral("READY"));
    } else {
        window->windowHandle()->close();
    }
}

void scriptOperator()
{
    const QString scenario = qEnvironmentVariable("ORVANE_CONTROLLER_SCENARIO");
    // The pass phrase goes into this run's key store before the sync runtime first reads it
    // (its zero-delay apply is queued later, while the controller is built).
    if (scenario == QLatin1String("sync-pair") || scenario == QLatin1String("sync-hostile")) {
        QTimer::singleShot(0, qApp, [] {
            const bool stored = plovis::sync::storeSyncPassphrase(qEnvironmentVariable("ORVANE_SYNC_PASSPHRASE"));
            printLine(QStringLiteral("SYNCPAIR key stored=%1").arg(stored));
        });
        if (qEnvironmentVariable("ORVANE_SYNC_STAGE") == QLatin1String("again"))
            answerTakeBackQuestion();
    }
    if (scenario == QLatin1String("never-idle")) {
        setShutdownIdleCheckForTests([] { return false; });
        setShutdownDeadlineOverrideMs(1500);
    }
    // The add-on restart notices of start-up come before the controller window: the operator
    // reads each (the line and a picture) and closes it.
    if (scenario == QLatin1String("addons")) {
        auto* startupNotices = new QTimer(qApp);
        QObject::connect(startupNotices, &QTimer::timeout, qApp, [count = 0]() mutable {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("addonStartupDialog") || !box->isVisible())
                return;
            addonsLine(QStringLiteral("ADDONS startup-notice text=%1").arg(box->text().replace(QLatin1Char('\n'), QLatin1Char('|'))));
            saveWindow(box, QStringLiteral("addons_startup_notice_%1.png").arg(++count));
            box->button(QMessageBox::Ok)->click();
        });
        startupNotices->start(100);
    }
    // The build tree holds the network video add-on, its stand-in runtime and the runtime probe,
    // so start-up finds the runtime ready. Should a notice about it come up all the same, the
    // operator closes it and the run says so.
    auto* notices = new QTimer(qApp);
    QObject::connect(notices, &QTimer::timeout, qApp, [notices, ticks = 0]() mutable {
        QWidget* notice = topLevel(QStringLiteral("addonRuntimeStartupWarning"));
        if (notice && notice->isVisible()) {
            printLine(QStringLiteral("ADDON RUNTIME NOTICE closed"));
            notice->close();
            notices->stop();
        } else if (++ticks > 300) {
            notices->stop();
        }
    });
    notices->start(50);
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, scenario] {
        QWidget* window = topLevel(QStringLiteral("controllerWindow"));
        if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        // The sync follower forgets the project file it takes from the leader: it starts once
        // the leader's clips are there.
        auto* list = window->findChild<QListWidget*>(QStringLiteral("playlistList"));
        const bool takenProject = (scenario == QLatin1String("sync-pair") || scenario == QLatin1String("sync-hostile"))
            && list && list->count() > 0;
        if (!window->windowTitle().contains(QLatin1String("Demo")) && !takenProject)
            return;
        poll->stop();
        // One more turn, so the window has painted what it shows.
        QTimer::singleShot(200, window, [scenario, window] { act(scenario, window); });
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scriptOperator)

int main(int argc, char** argv)
{
    plovis::platform::terminateProcessNow(runApplication(argc, argv, MainControllerRoot::compose));
}

#include "controller_driver.moc"
