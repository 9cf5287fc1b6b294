#pragma once

// Private helpers of the deck group boxes of the multi-output window (friend of the window).
// GUI thread only.

#include <QtGlobal>

namespace plovis {

class MultiOutputWindow;
struct MultiOutputDeckControls;

struct MultiOutputWindowDeckColumn
{
    // Sets every text of deck deckIndex's group box from the current UI language; keeps the
    // target chooser's index without announcing a change. Ignores other indexes and a column
    // that is not built yet.
    static void retranslate(MultiOutputWindow& window, int deckIndex);

    static void buildLayout(MultiOutputWindow& window, int deckIndex, MultiOutputDeckControls& controls);
    static void wire(MultiOutputWindow& window, int deckIndex, MultiOutputDeckControls& controls);
    static void fillScreenCombo(MultiOutputWindow& window, int deckIndex);
    static void fillAudioDeviceCombo(MultiOutputWindow& window, int deckIndex);
    // The clip of the rows table's current row; 0 when no row is current, the row lies outside
    // the rows last shown, or its clip ID is 0.
    static quint64 currentRowItem(const MultiOutputWindow& window, int deckIndex);
    // The clip of row; 0 under the same rules.
    static quint64 rowItem(const MultiOutputWindow& window, int row);
    static void chooseFileForRow(MultiOutputWindow& window, int deckIndex);
};

} // namespace plovis
