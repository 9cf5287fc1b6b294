#pragma once

// The group box of each extra deck in the multi-output window: its controls, how they are filled
// from the configuration (without running the apply path), their texts and the status line.
// Owned by the window, which it is given at construction and reads (configuration, decks, device
// monitor, assignments); the controls themselves belong to the window's Qt parent tree. GUI
// thread only.

#include "multioutput/widgets/multioutputdeckcontrols.h"

#include <QString>
#include <QtGlobal>

#include <array>

class QGroupBox;

namespace plovis {

class MultiOutputWindow;

class MultiOutputDeckColumns
{
public:
    explicit MultiOutputDeckColumns(MultiOutputWindow& window);
    MultiOutputDeckColumns(const MultiOutputDeckColumns&) = delete;
    MultiOutputDeckColumns& operator=(const MultiOutputDeckColumns&) = delete;

    // Builds and wires deck deckIndex's group box; null for an index other than 0 and 1.
    QGroupBox* buildColumn(int deckIndex);
    // Every built column from the configuration; never saves.
    void loadFromConfig();
    // The status line and transport buttons of every built column.
    void updateStatus();
    // Marks, in every built screen chooser, the screens another output uses and makes them
    // unchoosable; changes neither the current item nor the configuration.
    void refreshScreenMarks();
    QString deckStateText(int deckIndex) const;
    // Sets every text of deck deckIndex's group box from the current UI language; keeps the
    // target chooser's index without announcing a change. Ignores other indexes and a column
    // that is not built yet.
    void retranslate(int deckIndex);
    // deckIndex 0 or 1.
    MultiOutputDeckControls& controls(int deckIndex) { return columns[std::size_t(deckIndex)]; }
    const MultiOutputDeckControls& controls(int deckIndex) const { return columns[std::size_t(deckIndex)]; }
    // " (in use by …)" for a screen deck deckIndex may not use; empty when it may.
    QString screenUseMark(int deckIndex, const QString& screenName) const;
    // The status line's reason why the deck's stored screen is withheld; empty when it is not.
    QString screenRefusal(int deckIndex) const;

private:
    friend struct MultiOutputWindowTestAccess;

    void buildLayout(int deckIndex, MultiOutputDeckControls& controls);
    void wire(int deckIndex, MultiOutputDeckControls& controls);
    void fillScreenCombo(int deckIndex);
    void markScreens(int deckIndex);
    void fillAudioDeviceCombo(int deckIndex);
    // The clip of the rows table's current row; 0 when no row is current, the row lies outside
    // the rows last shown, or its clip ID is 0.
    quint64 currentRowItem(int deckIndex) const;
    // The clip of row; 0 under the same rules.
    quint64 rowItem(int row) const;
    void chooseFileForRow(int deckIndex);

    MultiOutputWindow& owner;
    std::array<MultiOutputDeckControls, 2> columns{};
};

} // namespace plovis
