#pragma once

// The operator's window for the macros of the playlist document: the macro list, the clips of
// the playlists to build steps from, the step table, preflight and the run controls with the
// run state, the clock, the next schedule and the runner's log.
//
// The window edits a working copy of the document's macros and commits every change to the
// model at once; it reloads when another change of the document arrives. Its texts are English
// or Japanese literal pairs, following the language manager once one is set; a language change
// rebuilds the content and keeps the operator's place (macro, source playlist, search, row).
// Created hidden; closing only hides it. The owner shows it, deletes it after the runner has
// stopped, and answers saveRequested and addFilesRequested. The model and the runner are not
// owned and must outlive the window. GUI thread only.

#include <QWidget>

#include <memory>

class MacroRunner;
class PlaylistModel;

namespace plovis {
class NetworkTimeClock;
class UiLanguageManager;
} // namespace plovis

class MacroEditorWindow : public QWidget
{
    Q_OBJECT

public:
    MacroEditorWindow(PlaylistModel* model, MacroRunner* runner, QWidget* parent = nullptr);
    ~MacroEditorWindow() override;

    // Null: English from then on. Rebuilds the content in any case.
    void setLanguageManager(plovis::UiLanguageManager* manager);
    // Null (or a clock destroyed later): the system clock.
    void setNetworkClock(plovis::NetworkTimeClock* clock);
    // Brings the run views up to date; the window calls it itself on every runner signal and
    // every 250 ms while visible.
    void refreshRunView();

signals:
    void saveRequested();
    void addFilesRequested(int playlistNumber);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
