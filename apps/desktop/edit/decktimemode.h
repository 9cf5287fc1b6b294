#pragma once

// The time display mode of a deck (0 remaining, 1 elapsed, 2 source timecode), stored per deck
// under "time/deckMode/" followed by the deck name ("edit", "onAir"). Each call opens the
// settings file itself. GUI thread.

// The stored mode clamped to 0..2 (a non-number reads as 0); defaultMode when the key is absent.
int loadDeckTimeMode(const char* deck, int defaultMode);
// Writes the mode as given; the write is not checked.
void saveDeckTimeMode(const char* deck, int mode);
