#pragma once

// Media assignment of the multi-output window: which file each extra output plays for a main
// clip (aux clips in the model's aux-output playlists, bound to their main clip), assigning,
// clearing and solo play, the assign bar, the playlist menu, the labels for the playlist views,
// the hidden deck tables and the old per-project file. Owned by the window, which it is given
// at construction and reads (hooks, configuration, decks, deck columns, follow); GUI thread only.

#include "multioutput/multioutputhooks.h"
#include "multioutput/widgets/multioutputassignmentstate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QFrame;
class QMenu;
class QVBoxLayout;
class QWidget;

namespace plovis {

class MultiOutputWindow;

class MultiOutputAssignments
{
public:
    explicit MultiOutputAssignments(MultiOutputWindow& window);
    MultiOutputAssignments(const MultiOutputAssignments&) = delete;
    MultiOutputAssignments& operator=(const MultiOutputAssignments&) = delete;

    // --- Index ---
    // Reads every assignment from the model; orphan aux clips are removed one turn later.
    void rebuildIndex();
    void refresh();

    // --- Assign, clear, replace ---
    // An empty path clears the assignment.
    void assign(int deckIndex, quint64 mainItemId, const QString& path);
    void chooseFile(int deckIndex, quint64 mainItemId);

    // --- Lookups (0 or empty for an index other than 0 and 1) ---
    quint64 assignedItem(int deckIndex, quint64 mainItemId) const;
    QString assignedPath(int deckIndex, quint64 mainItemId) const;
    qint64 assignedInPointMs(int deckIndex, quint64 mainItemId) const;
    QString assignedChannelTrims(int deckIndex, quint64 mainItemId) const;

    // --- Playing an assignment ---
    void loadAssignedClip(int deckIndex, quint64 mainItemId, bool play);
    void solo(int deckIndex, quint64 mainItemId);
    void clearSolo(int deckIndex);
    // Main clip of the deck's active solo; 0 for none.
    quint64 soloRowItemId(int deckIndex) const;
    // Drops the solo marker only (the follow step takes the deck over).
    void forgetSolo(int deckIndex) { state.soloItemId[std::size_t(deckIndex)] = 0; }
    void forgetAllSolos() { state.soloItemId.fill(0); }

    // --- Texts for the playlist views ---
    QStringList outputLabelsForItem(quint64 itemId) const;
    QString outputTargetSummary(int deckIndex) const;
    void buildPlaylistMenu(QMenu* menu, quint64 itemId);

    // --- Assign bar ---
    QWidget* createAssignBar(QWidget* parent);
    void refreshAssignBar();
    // The bar's texts are rewritten at its next refresh.
    void forceBarRewrite() { state.barItemId = MultiOutputAssignmentState::kNoBarItem; }
    // Refreshes the bar when the selected clip is not the one it shows.
    void followSelection();

    // --- Deck tables ---
    void refreshDeckTables(bool force);
    // The rows the deck tables last showed.
    const QList<MultiOutputHooks::Row>& cachedRows() const { return state.cachedRows; }

    // --- Project and the old per-project file ---
    void projectChanged();
    void retireLegacyMultiOutputFile(const QString& savedProjectPath);

private:
    friend struct MultiOutputWindowTestAccess;

    void pruneOrphanAuxClips(const QList<quint64>& itemIds);
    void migrateLegacyMultiOutputCells(const QString& projectPath);
    bool removeAuxClip(quint64 itemId);
    quint64 addAuxClip(int output, quint64 mainItemId, const QString& path);
    quint64 selectedItem() const;
    void loadOrStop(int deckIndex, quint64 mainItemId, const QString& path, bool play);
    void addBarRow(QFrame* bar, QVBoxLayout* barLayout, int deckIndex);

    MultiOutputWindow& owner;
    MultiOutputAssignmentState state;
};

} // namespace plovis
