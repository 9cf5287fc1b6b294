#pragma once

// The one settings window of the controller: a modal dialog with a grouped navigation list on
// the left and the pages on the right. Its own pages store every change at once (there is only
// Close); pages the main controller owns are lent for one opening with addHostedPage and taken
// back with releaseHostedPages before the dialog is destroyed. The main controller builds a new
// dialog for each opening, reads the page accessors after exec and applies them. GUI thread only.

#include "switcher/switchercontrolsettings.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class AddonManagementPage;
class AppearanceSettingsPage;
class AudioOutputSettingsPage;
class GpuSettingsCard;
class NetworkVideoSettingsPage;
class SettingsManagementPage;
class ShortcutSettingsPage;
class TimeLanguageSettingsPage;
class SettingsNavigationDelegate;
class TestPatternSettingsPage;
class SwitcherSettingsPage;
class SyncSettingsPage;

namespace plovis {
class MidiControlInput;
class MidiControlSettingsPage;
class StreamDeckController;
class StreamDeckSettingsPage;
class SwitcherController;
class UiLanguageManager;
}

class ControllerSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // No pointer is owned; any may be null. Without a switcher controller the switcher page shows
    // no live state and cannot open the check window.
    ControllerSettingsDialog(plovis::SwitcherController* switcher, plovis::UiLanguageManager* languages,
                             QWidget* parent);
    ControllerSettingsDialog(plovis::UiLanguageManager* languages, QWidget* parent);
    ~ControllerSettingsDialog() override;

    // Lends a page: wrapped in a scroll area and a titled frame, with its entry right after the
    // entry of afterPageId (appended when that id has none). A null page is ignored. The lender
    // keeps ownership and takes the page back with releaseHostedPages.
    void addHostedPage(const QString& pageId, const char* textId, QWidget* page, const QString& afterPageId);
    // Every lent page still alive is hidden and loses its parent; the hosted lists are emptied.
    void releaseHostedPages();

    // The row of the entry with this page id (exact), else -1.
    int navigationRow(const QString& pageId) const;
    // Makes that entry current; false, with nothing changed, for an id without an entry.
    bool selectPage(const QString& pageId);
    // The audio output entry made current and its device box focused (when the page exists).
    void showAudioOutputPage();
    QString currentPageId() const;

    // The video pages are disabled in an audio-only project (of the video output page only the
    // program output group); the note shows while one is current.
    void setProjectAudioOnly(bool audioOnly);
    // The ids of the video pages, in order.
    static const QStringList& audioOnlyDisabledPageIds();
    // The video output controls of the View menu join the video output page (the GPU card is
    // taken into their layout when they have one). Called once, right after construction.
    void setVideoOutputControls(QWidget* controls);
    GpuSettingsCard* gpuSettingsCard() const { return gpuCard_; }
    bool isAudioOnlyNoteShown() const;

    // The Stream Deck page shows this controller's status and state (null: none).
    void setStreamDeckController(plovis::StreamDeckController* controller);
    plovis::StreamDeckSettingsPage* streamDeckPage() const { return streamDeckPage_; }
    TestPatternSettingsPage* testPatternPage() const { return testPatternPage_; }
    // The MIDI page shows this input and learns from it (null: none); the page is made the first
    // time its entry is shown, and gets the input then or at once when it exists.
    void setMidiControlInput(plovis::MidiControlInput* input);
    plovis::MidiControlSettingsPage* midiPage() const { return midiPage_; }
    // The NDI page; null without the network video add-on.
    NetworkVideoSettingsPage* networkVideoPage() const { return networkVideoPage_; }
    // The "addons" page; its restart request becomes addonRestartRequested.
    AddonManagementPage* addonManagementPage() const { return addonPage_; }

    // Every own page refilled from the settings file with all signals blocked, then retranslated.
    void reloadFromSettings();
    // The shortcut editors from the stored bindings (also part of reloadFromSettings).
    void reloadShortcutTable();
    // Every transferable setting back to its default; settingsReplaced and a reload of every
    // page on success, "settings.manage.failed" on the Save / Reset page otherwise.
    void resetAllSettings();
    // The Save / Reset page's status line: the owner's export and import outcome.
    void setManageStatusText(const QString& text);
    ShortcutSettingsPage* shortcutPage() const { return shortcutPage_; }
    SettingsManagementPage* managementPage() const { return managementPage_; }
    void retranslateUi();

    // The playlist and ON AIR page states, read after exec (false when a control is missing).
    bool playlistEditOnSelection() const;
    bool playlistAutoSelectNext() const;
    bool playlistPreferAlbumArt() const;
    bool onAirAllowSameItemRetake() const;
    bool onAirToggleModeChecked() const;
    bool onAirShowPlaybackRateControls() const;
    bool onAirDisableFtbButton() const;

    // The audio output page: both stored device ids re-read (the owner calls it when the audio
    // outputs changed the stored ids themselves), and the ON AIR output's device and apply state
    // text id, fed while the dialog is open.
    void reloadAudioOutputSelection();
    void setActiveOutputDevices(const QString& programDeviceId, const QString& applyStatusTextId);
    AudioOutputSettingsPage* audioOutputPage() const { return audioPage_; }
    // The time card's synchronize button is off while a synchronisation runs; its status line
    // then says so, else shows statusText.
    void setTimeSyncInProgress(bool inProgress, const QString& statusText);
    AppearanceSettingsPage* appearancePage() const { return appearancePage_; }
    TimeLanguageSettingsPage* timeLanguagePage() const { return timePage_; }
    // Tests: the device list program of the audio output page (empty: the default one).
    static void setAudioDeviceListProgramForTests(const QString& program);

    // The size the dialog would like: its own hint grown by the largest page beyond the stack's.
    QSize contentsSizeHint() const;
    // The largest size a user left the dialog at in this process (invalid until then).
    static QSize rememberedDialogSize();
    static void forgetRememberedDialogSize();

    // The switcher page (SwitcherSettingsPage). FromUi: the dialog's record with the shown
    // controls filed under the shown model (nothing stored); the owner reads it once more after
    // exec. Show: the record put into the controls with their change signals held. The record
    // last shown or saved.
    plovis::SwitcherControlSettings switcherSettingsFromUi() const;
    plovis::SwitcherControlSettings switcherSettingsFromPage() const { return switcherSettingsFromUi(); }
    void showSwitcherSettings(const plovis::SwitcherControlSettings& settings);
    const plovis::SwitcherControlSettings& switcherControlSettings() const;
    // The model-dependent labels, help lines, tooltips and model item texts.
    void updateSwitcherTexts();
    void refreshSwitcherModelTexts() { updateSwitcherTexts(); }
    SwitcherSettingsPage* switcherPage() const { return switcherPage_.get(); }
    // The sync link's page ("sync"): the owner hands it the runtime's live status and follows
    // its settingsApplied.
    SyncSettingsPage* syncPage() const { return syncPage_; }

public slots:
    void savePlaylistSettings();
    void saveOnAirSettings();
    // The switcher page's connection line; the slot of the controller's connectionStateChanged.
    void updateSwitcherConnectionStatus(bool ready, const QString& detail);
    // Stores the page's record; on success announces it and renews the connection line.
    void saveSwitcherSettings();

signals:
    // The operator agreed on the add-on page to restart now; the owner hands the restart over.
    void addonRestartRequested();
    // The playlist page was saved; the album-art preference as stored, whichever control changed.
    void audioThumbnailPreferenceChanged(bool preferAudioAlbumArt);
    // A new device id was stored for the ON AIR output (empty: the default device) or for the
    // EDIT PFL output (empty: none, "@system-default": the default device).
    void programOutputDeviceChanged(const QString& id);
    // The time card was stored; true when the remaining timer's default changed.
    void timeSettingsChanged(bool remainingDefaultChanged);
    void timeSynchronizationRequested();
    void editPflOutputDeviceChanged(const QString& id);
    // The Stream Deck page saved its value.
    void streamDeckSettingsChanged();
    // The test pattern page stored a new list.
    void testPatternsChanged();
    // The switcher page stored this record.
    void switcherControlSettingsChanged(plovis::SwitcherControlSettings settings);
    // The MIDI page saved its value.
    void midiSettingsChanged();
    // The shortcut bindings were stored.
    void shortcutsChanged();
    // The transferable settings were reset to their defaults.
    void settingsReplaced();
    // The Save / Reset page's export and import buttons; the owner does the work.
    void exportSettingsRequested();
    void importSettingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct PageFrame
    {
        QWidget* page = nullptr;
        QLabel* title = nullptr;
        QLabel* description = nullptr;
        QVBoxLayout* layout = nullptr;
    };
    static PageFrame buildSettingsPage(QWidget* parent, const QString& title, const QString& description);
    QVBoxLayout* addSettingsCard(QVBoxLayout* pageLayout, const char* textId, QWidget** card);
    void buildPlaylistPage();
    void buildOnAirPage();
    void buildAudioOutputPage();
    void buildVideoOutputPage();
    void buildSystemPages();
    void restyleForTextSize();
    void fitNavigationWidth();
    void buildSwitcherPage();
    void retranslateSwitcherPage();
    void buildStreamDeckPage();
    void buildTestPatternPage();
    void buildShortcutAndManagementPages();
    void buildSyncPage();
    void openSwitcherCheck();
    void loadPlaylistAndOnAirControls();
    void connectPageControls();
    void addNavigationItem(const QString& pageId, QWidget* page, const char* textId);
    void wrapPagesInScrollAreas();
    void showCurrentNavigationPage();
    void applyAudioOnlyState();
    void fitToContents();
    void placeOverParent();
    void keepFrameOnScreen();

    QPointer<plovis::SwitcherController> switcher_;
    plovis::UiLanguageManager* languages_ = nullptr;
    QWidget* navigationPane_ = nullptr;
    QLabel* navigationTitle_ = nullptr;
    QListWidget* navigationList_ = nullptr;
    SettingsNavigationDelegate* navigationDelegate_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* audioOnlyNote_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    bool projectAudioOnly_ = false;
    QSize fittedSize_;
    QList<QPointer<QScrollArea>> hostedAreas_;
    QList<QPointer<QWidget>> hostedPages_;
    QList<QPointer<QLabel>> hostedTitles_;

    PageFrame playlistFrame_;
    PageFrame onAirFrame_;
    PageFrame audioFrame_;
    AudioOutputSettingsPage* audioPage_ = nullptr;
    PageFrame videoFrame_;
    GpuSettingsCard* gpuCard_ = nullptr;
    NetworkVideoSettingsPage* networkVideoPage_ = nullptr;
    PageFrame appearanceFrame_;
    AppearanceSettingsPage* appearancePage_ = nullptr;
    PageFrame timeFrame_;
    TimeLanguageSettingsPage* timePage_ = nullptr;
    QLabel* playlistEditModeLabel_ = nullptr;
    QComboBox* playlistEditMode_ = nullptr;
    QCheckBox* playlistAutoSelectNext_ = nullptr;
    QLabel* playlistAudioThumbnailLabel_ = nullptr;
    QComboBox* playlistAudioThumbnail_ = nullptr;
    QLabel* playlistStatus_ = nullptr;
    QCheckBox* allowRetake_ = nullptr;
    QCheckBox* toggleMode_ = nullptr;
    QCheckBox* showRateControls_ = nullptr;
    QCheckBox* disableFtb_ = nullptr;
    QLabel* onAirStatus_ = nullptr;
    plovis::StreamDeckSettingsPage* streamDeckPage_ = nullptr;
    TestPatternSettingsPage* testPatternPage_ = nullptr;
    QWidget* midiContainer_ = nullptr;
    plovis::MidiControlSettingsPage* midiPage_ = nullptr;
    QPointer<plovis::MidiControlInput> midiInput_;
    PageFrame shortcutFrame_;
    ShortcutSettingsPage* shortcutPage_ = nullptr;
    AddonManagementPage* addonPage_ = nullptr;
    PageFrame managementFrame_;
    SettingsManagementPage* managementPage_ = nullptr;
    PageFrame switcherFrame_;
    std::unique_ptr<SwitcherSettingsPage> switcherPage_;
    SyncSettingsPage* syncPage_ = nullptr;
};
