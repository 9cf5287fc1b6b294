#pragma once

// One counter cell over a preview picture: built by the ON AIR panel, drawn by the guide overlay
// and the preview output. Plain value, any thread.

#include <QString>

struct PreviewCounterRow
{
    QString label;          // small caption at the left of the cell; may be empty
    QString value;          // counter text at the right
    bool endingSoon = false; // the value (and label) are drawn in red

    friend bool operator==(const PreviewCounterRow&, const PreviewCounterRow&) = default;
};

// Bits of the ON AIR counter mask, in the order the counters appear (and in menu order).
enum PreviewCounterType : int {
    PreviewCounterSourceTimecode = 1,
    PreviewCounterRemaining = 2,
    PreviewCounterTotal = 4,
    PreviewCounterPanelTimer = 8,
};
inline constexpr int kPreviewCounterAllMask = 15;
