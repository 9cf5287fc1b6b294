#pragma once

// The one object behind the extra outputs OUT2 and OUT3: owns both extra decks and the
// multi-output configuration, applies and saves every change, switches multi-deck mode,
// suspends the outputs, keeps the decks in step with ON AIR, assigns media to the extra
// outputs and keeps the keystone of every screen and NDI picture. It reaches the rest of the
// controller only through its hooks. GUI thread only.
//
// The window composes and holds its concerns, each a class of its own given the window at
// construction: MultiOutputDeckColumns (the group box of each deck), MultiOutputKeystones
// (keystone targets, the program screen and the keystone window), MultiOutputFollow (deck
// follow) and MultiOutputAssignments (media assignment, the assign bar, solo). The window keeps
// the state they share: hooks, configuration, decks, NDI names, suspension.

#include "multioutput/multioutputconfig.h"
#include "multioutput/multioutputhooks.h"
#include "multioutput/rowtimeline.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <memory>

class AudioOutputDeviceMonitor;
class QCheckBox;
class QLabel;
class QMenu;
class QTimer;

namespace plovis {

class AuxOutputDeck;
class MultiOutputAssignments;
class MultiOutputDeckColumns;
class MultiOutputFollow;
class MultiOutputKeystones;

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
    // Stops both extra outputs for good (the program is ending): the decks are stopped and given
    // the off configuration, which closes their outputs and hides their windows, and nothing
    // starts them again. Safe to repeat.
    void shutdown();
    bool isShutDown() const { return shutDown; }
    // True when screenName is the screen the controller window is on (never for an empty name).
    bool isControllerScreen(const QString& screenName) const;
    // Who else uses screenName, so that deck deckIndex may not: kScreenFree, kScreenOfController,
    // or the number of the output (1 for the program output, 2 or 3 for the other deck). Of two
    // decks stored on one screen the lower one keeps it.
    static constexpr int kScreenFree = 0;
    static constexpr int kScreenOfController = -1;
    int screenUser(int deckIndex, const QString& screenName) const;
    // Why deck deckIndex shows its picture nowhere: its screen is another's and it has no NDI
    // output either (the column's refusal text); empty while it has a place to show it.
    QString outputWithoutPlace(int deckIndex) const;
    // Enabled and multi-deck mode set, not suspended, and at least one deck enabled.
    bool isMultiDeckActive() const;
    // The screen keystone table, for the settings dialog's keystone page.
    QWidget* keystoneWindow();
    const MultiOutputConfig& configuration() const { return config; }
    // Deck 0 = OUT2, 1 = OUT3; null for any other index.
    AuxOutputDeck* outputDeck(int deckIndex) const;

    // --- Deck follow ---
    // The follow step, for the main controller (ON AIR changes and its own playout commands).
    void followOnAirEntry();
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
    friend class MultiOutputDeckColumns;
    friend class MultiOutputKeystones;
    friend class MultiOutputFollow;
    friend class MultiOutputAssignments;
    friend struct MultiOutputWindowTestAccess;
    friend struct MultiOutputWindowFakeDecks;  // tests: recording stand-ins for the decks

    void applyFromControls();
    void applyDeckConfigs();
    AuxOutputConfig effectiveDeckConfig(int deckIndex) const;
    void scheduleRefresh();
    bool anyDeckEnabled() const;
    void periodicRefresh();
    // Reads the controller's and the program output's screens; true when either changed.
    bool refreshOccupiedScreens();
    // Deck deckIndex is enabled on screenName and nothing it must leave the screen to uses it.
    bool deckHoldsScreen(int deckIndex, const QString& screenName) const;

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
    bool shutDown = false;
    QString controllerScreen;
    QString programOutputScreen;  // empty while the program output is hidden
    std::array<AuxOutputDeck*, kDeckCount> decks{};

    QCheckBox* modeCheck = nullptr;
    QLabel* mainTitleLabel = nullptr;
    QLabel* mainScreenLabel = nullptr;

    // --- The concerns (created in the constructor's initialiser list, before any use) ---
    std::unique_ptr<MultiOutputDeckColumns> deckColumns;
    std::unique_ptr<MultiOutputKeystones> keystones;
    std::unique_ptr<MultiOutputFollow> follow;
    std::unique_ptr<MultiOutputAssignments> assignments;
};

} // namespace plovis
