#pragma once

// The EDIT deck of the controller window: the monitor in which the EDIT player previews the
// loaded clip, its transport, the deck time, and the clip's settings until Apply. The panel
// only displays: the EDIT session pushes every state into its setters, which write the controls
// with their signals blocked, and operator input becomes one of the request signals below. It
// is composed of child modules (transport, points, start and end modes, audio channels, MULTI
// row, nominal volume strip); it keeps their pointers and the state the displays derive from.
//
// Created once by the main controller as a child of the controller window. GUI thread only.

#include "app/localizedtext.h"
#include "edit/editdecktime.h"
#include "edit/multirowcontext.h"
#include "playlist/playlisttypes.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class AudioFaderWidget;
class AudioMeterWidget;
class AudioWaveformWidget;
class ControllerOperations;
class EditAudioChannelModule;
class EditEndModeModule;
class EditNominalStrip;
class EditPanelMessages;
class EditPointsModule;
class EditRowTimingModule;
class EditStartModeModule;
class EditTransportModule;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RangeMarkerSlider;
class UserInfoCenter;

class EditPanel : public QWidget
{
    Q_OBJECT

public:
    // operations may be null: the panel then makes its own. messages is kept for the panel's
    // user messages and may be null.
    EditPanel(UserInfoCenter* messages, QWidget* parent, ControllerOperations* operations);
    ~EditPanel() override;

    // The native window the EDIT player renders into.
    QWidget* videoSurface() const { return videoSurface_; }
    ControllerOperations* operations() const { return operations_; }

    // The loaded clip's effective settings (none when no clip is loaded) and whether its points
    // and other settings may be edited. The lists feed the GOTO and repeat controls.
    void setSessionState(const std::optional<PlaylistItemSettings>& settings, bool pointsEditable,
                         bool settingsEditable, const QList<PlaylistItem>& gotoCandidates,
                         const QSet<quint64>& offlineIds);
    // fileName without folder; filePath absolute. Starts the source timecode lookup.
    void setFile(const QString& fileName, const QString& filePath);
    void clearFile();
    // Media duration in ms, -1 while unknown; position in ms.
    void setDuration(qint64 durationMs);
    void setPosition(qint64 positionMs);
    // The thumbnail frame (none: automatic) and whether the thumbnail controls are usable.
    void setThumbnailState(std::optional<qint64> positionMs, bool enabled);

    // Post-nominal meter readings in dB (NaN and infinities read as silence), the momentary
    // loudness, and the pre-fader input lamp.
    void setLevels(double peakLeftDb, double peakRightDb, bool clipping, double rmsLeftDb, double rmsRightDb);
    void setLoudness(double value);
    void setInputSignal(bool active, bool clipped);
    void resetMeters();
    // The PFL button; tooltip is the PFL output's state text, as given or (a text ID) looked up
    // again on a language change.
    void setPflState(bool on, bool available, const QString& tooltip);
    void setPflState(bool on, bool available, const LocalizedText& tooltip);
    bool isPflAvailable() const;

    // Session status texts: errors reach the operator with the source "EDIT", others are not
    // shown. The detail goes with the next message only.
    void showStatus(const QString& text, bool isError);
    void postPanelMessage(const LocalizedText& text, bool show);
    void setMessageDetail(const QString& detail);

    void setApplyState(bool enabled, bool pending);
    void setTransportEnabled(bool enabled);
    void setPlaying(bool playing);
    // A clip starts loading: no duration, position 0, quiet meters.
    void resetTransport();
    void rebuildGotoTargets(quint64 targetId);
    void updateGotoTargetItem(int comboIndex, const PlaylistItem& clip);
    void setItemOffline(quint64 clipId, bool offline);
    void rebuildRepeatEndModes(int repeatEndMode);
    void setAudioChannels(int sourceChannels, int channelMask, bool editable);
    bool isSeekBarDown() const;
    // Tenths of a dB.
    int nominalFaderValue() const;
    void updateFileLabel();
    void updatePointButtons();

    // The MULTI row of the EDIT clip (none: in no MULTI row, the module hidden).
    void setMultiRowContext(const std::optional<MultiRowContext>& context);
    void updateRowTiming();

    // The clip's ShowTime range while it has ShowTime points and a known duration.
    std::optional<std::pair<qint64, qint64>> showTimeRange() const;

    void retranslateUi();
    void retranslateTimeControls();
    void updateTimeDisplay();
    // Keep: a refresh from the session, which leaves the operator's typing alone
    // (EditPanel::writePointField); Rewrite: every field shows the state.
    enum class TypedText { Rewrite, Keep };
    void refreshPointTexts(TypedText typed = TypedText::Rewrite);
    void refreshShowTimeFields(TypedText typed = TypedText::Rewrite);

signals:
    void applyRequested();
    void thumbnailCurrentRequested();
    void thumbnailPositionRequested(qlonglong positionMs);
    void thumbnailAutoRequested();
    void showPointCurrentRequested(bool start);
    void showPointTimeRequested(bool start, qlonglong positionMs);
    void showPointResetRequested(bool start);
    void audioChannelEnabledRequested(int channel, bool enabled);
    void playRequested();
    void pflRequested(bool enabled);
    void pauseRequested();
    void stopRequested();
    void jumpToStartRequested();
    void jumpToInRequested();
    void jumpToOutRequested();
    void jumpToEndRequested();
    void scanBackwardRequested();
    void scanForwardRequested();
    void scanStopRequested();
    void setInRequested();
    void setOutRequested();
    void inPointTimeRequested(qlonglong positionMs);
    void outPointTimeRequested(qlonglong positionMs);
    void startModeRequested(PlaylistStartMode mode);
    void endModeRequested(PlaylistEndMode mode);
    void gotoTargetRequested(qulonglong itemId);
    void repeatOptionsRequested(int count, PlaylistRepeatEndMode endMode);
    void fadeInRequested(bool enabled, qlonglong durationMs);
    void fadeOutRequested(bool enabled, qlonglong durationMs);
    void endCrossfadeRequested(bool enabled, qlonglong durationMs);
    void nominalVolumeRequested(int volumeTenthsDb);
    void nominalDelayRequested(int frames);
    void aspectModeRequested(PlaylistAspectMode mode);
    void rowTimingRequested(PlaylistRowTiming timing);
    void rowStartRequested(qlonglong startMs);
    void rowLengthRequested(PlaylistRowLength length);
    void seekRequested(qlonglong positionMs);
    void frameStepRequested(int frameCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The monitor's glow while a file is shown.
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildMonitorColumn();
    QVBoxLayout* buildControlsColumn();
    void connectTimeEntries();
    void chainFocusOrder();
    void commitPointText(QLineEdit* field, bool isIn);
    void commitShowTimeText(bool start);
    // "Enter a valid In/Out time." with the format as its detail, for In, Out and ShowTime.
    void postInvalidTimeMessage();
    void commitThumbnailText();
    void commitRowStartText();
    void writeField(QLineEdit* field, const QString& text, bool displayed);
    void writePointField(QLineEdit* field, const QString& text, TypedText typed);
    EditDeckTimeState deckTimeState() const;

    std::unique_ptr<EditPanelMessages> messages_;
    ControllerOperations* operations_ = nullptr;

    // State the displays derive from.
    std::optional<PlaylistItemSettings> settings_;
    bool pointsEditable_ = false;
    bool settingsEditable_ = false;
    QString fileName_;
    QString filePath_;
    qint64 durationMs_ = -1;
    qint64 positionMs_ = 0;
    plovis::SourceTimecodeInfo sourceTimecode_;
    std::optional<qint64> thumbnailPositionMs_;
    std::optional<MultiRowContext> multiRowContext_;

    AudioMeterWidget* meter_ = nullptr;
    AudioFaderWidget* fader_ = nullptr;
    QWidget* monitor_ = nullptr;
    QWidget* videoSurface_ = nullptr;
    RangeMarkerSlider* seekBar_ = nullptr;
    AudioWaveformWidget* waveform_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLabel* sectionTitle_ = nullptr;
    EditTransportModule* transport_ = nullptr;
    EditPointsModule* points_ = nullptr;
    EditStartModeModule* startMode_ = nullptr;
    EditEndModeModule* endMode_ = nullptr;
    EditAudioChannelModule* audioChannels_ = nullptr;
    EditRowTimingModule* rowTiming_ = nullptr;
    EditNominalStrip* nominalStrip_ = nullptr;
    QPushButton* applyButton_ = nullptr;
};
