#pragma once

// The one object behind the extra outputs OUT2 and OUT3: owns both extra decks and the
// multi-output configuration, applies and saves every change, switches multi-deck mode,
// suspends the outputs, keeps the decks in step with ON AIR, assigns media to the extra
// outputs and keeps the keystone of every screen and NDI picture. It reaches the rest of the
// controller only through its hooks. GUI thread only.
//
// The class is one object with one state; its definitions are split by concern:
// multioutputwindow.cpp (construction, apply path, modes, texts, refresh),
// _deckcolumn.cpp (the group box of each deck), _keystones.cpp (keystone targets, the screen
// table and the keystone editor), _follow.cpp (deck follow) and _assignments.cpp (media
// assignment, the assign bar, solo). Each concern's own state lives in its _state.h.

#include "multioutput/deckfollowplan.h"
#include "multioutput/keystonecorners.h"
#include "multioutput/multioutputconfig.h"
#include "multioutput/multioutputhooks.h"
#include "multioutput/rowtimeline.h"
#include "multioutput/widgets/multioutputwindow_assignments_state.h"
#include "multioutput/widgets/multioutputwindow_deckcolumn_state.h"
#include "multioutput/widgets/multioutputwindow_follow_state.h"
#include "multioutput/widgets/multioutputwindow_keystones_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <array>

class AudioOutputDeviceMonitor;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;

namespace plovis {

class AuxOutputDeck;

class MultiOutputWindow : public QWidget
{
public:
    static constexpr int kDeckCount = 2;

    explicit MultiOutputWindow(MultiOutputHooks hooks, QWidget* parent = nullptr);
    ~MultiOutputWindow() override;

    // --- Window as a whole ---
    void retranslate();
    void reloadNdiAssignments();
    void setOutputScaling(int deckIndex, bool fit);
    void setOutputScreen(int deckIndex, const QString& screenName);
    void setSuspended(bool on);
    bool isSuspended() const { return suspended; }
    void setMultiDeckMode(bool on);
    // Enabled and multi-deck mode set, not suspended, and at least one deck enabled.
    bool isMultiDeckActive() const;
    // The screen keystone table, for the settings dialog's keystone page.
    QWidget* keystoneWindow();
    const MultiOutputConfig& configuration() const { return config; }
    // Deck 0 = OUT2, 1 = OUT3; null for any other index.
    AuxOutputDeck* outputDeck(int deckIndex) const;

    // --- Deck follow ---
    // The follow step, for the main controller (ON AIR changes and its own playout commands).
    void followOnAirEntry() { followOnAir(); }
    RowTimeline combinedTiming(quint64 itemId) const;
    // The next ON AIR change leaves OUT2 and OUT3 playing what they play.
    void armSoloOut1();

    // --- Media assignment ---
    void assignItemToOutputDeck(int deckIndex, quint64 mainItemId, const QString& path);
    void chooseFileForOutputDeck(int deckIndex, quint64 mainItemId);
    quint64 assignedItem(int deckIndex, quint64 mainItemId) const;
    qint64 assignedInPointMs(int deckIndex, quint64 mainItemId) const;
    QString assignedChannelTrims(int deckIndex, quint64 mainItemId) const;
    void refreshAssignments();
    QWidget* createAssignBar(QWidget* parent);
    void buildPlaylistMultiOutputMenu(QMenu* menu, quint64 itemId);
    QStringList outputLabelsForItem(quint64 itemId) const;
    QString outputTargetSummary(int deckIndex) const;
    void soloOutputDeck(int deckIndex, quint64 mainItemId);
    void clearSolo(int deckIndex);
    // Main clip of the deck's active solo; 0 for none.
    quint64 soloRowItemId(int deckIndex) const;
    void projectChanged();
    void retireLegacyMultiOutputFile(const QString& savedProjectPath);

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend struct MultiOutputWindowDeckColumn;
    friend struct MultiOutputWindowKeystones;
    friend struct MultiOutputWindowFollow;
    friend struct MultiOutputWindowAssignments;
    friend struct MultiOutputWindowTestAccess;
    friend struct MultiOutputWindowFakeDecks;  // tests: recording stand-ins for the decks

    // Window as a whole (multioutputwindow.cpp).
    void applyFromControls();
    void applyDeckConfigs();
    AuxOutputConfig effectiveDeckConfig(int deckIndex) const;
    void scheduleRefresh();
    bool anyDeckEnabled() const;
    void periodicRefresh();

    // Deck column (multioutputwindow_deckcolumn.cpp).
    QGroupBox* buildDeckColumn(int deckIndex);
    void loadControlsFromConfig();
    void updateDeckStatus();
    QString deckStateText(int deckIndex) const;

    // Keystones (multioutputwindow_keystones.cpp).
    void buildKeystoneWindow();
    KeystoneCorners keystoneForScreen(const QString& screenName) const;
    void refreshMainScreen();
    void applyProgramKeystones();
    void applyKeystoneToTarget(const QString& target, int index, const KeystoneCorners& corners);
    void setKeystoneTestPattern(const QString& target, int index, bool on);
    QString screenUsers(const QString& screenName) const;
    void refreshScreenTable();
    void editKeystoneTarget(const QString& target, int index);

    // Deck follow (multioutputwindow_follow.cpp).
    void followOnAir();
    AuxLoopRange deckLoopRange(const RowTimeline& timeline, int deckIndex, qint64 inPointMs);
    qint64 deckStartLeadMs(int deckIndex) const;
    void correctOutputDeckSync(int deckIndex, AuxOutputDeck* deck, qint64 targetMs);
    static void updateLearnedLead(qint64& lead, qint64 measuredMs, qint64 capMs);
    void seekWithLearnedLead(int deckIndex, AuxOutputDeck* deck, qint64 targetMs);
    void prepareNextRow(quint64 onAirItemId);

    // Media assignment (multioutputwindow_assignments.cpp).
    void rebuildAssignmentIndex();
    void refreshDeckTables(bool force);
    void refreshAssignBar();
    void loadAssignedClip(int deckIndex, quint64 mainItemId, bool play);
    void migrateLegacyMultiOutputCells(const QString& projectPath);
    void pruneOrphanAuxClips(const QList<quint64>& itemIds);

    // --- State of the window as a whole ---
    MultiOutputHooks hooks;
    MultiOutputConfig config;
    std::array<QString, kDeckCount> ndiOutputNames{};
    bool ndiOutputsEnabled = false;
    bool refreshPending = false;
    QTimer* followTimer = nullptr;
    QTimer* refreshTimer = nullptr;
    AudioOutputDeviceMonitor* deviceMonitor = nullptr;
    bool updatingControls = false;
    bool suspended = false;
    std::array<AuxOutputDeck*, kDeckCount> decks{};

    QCheckBox* modeCheck = nullptr;
    QLabel* mainTitleLabel = nullptr;
    QLabel* mainScreenLabel = nullptr;
    QString mainScreenName;  // screen of the program output; empty while unknown

    // The keystone window (a sibling top-level with the window's parent) and its table.
    QPointer<QWidget> keystoneWin;
    QGroupBox* screensGroup = nullptr;
    QLabel* screensHintLabel = nullptr;
    QGridLayout* screensGrid = nullptr;

    // --- State of each concern ---
    std::array<MultiOutputDeckControls, kDeckCount> deckControls{};
    MultiOutputKeystoneState keystones;
    MultiOutputFollowState follow;
    MultiOutputAssignmentState assignments;
};

} // namespace plovis
