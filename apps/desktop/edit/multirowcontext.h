#pragma once

// What the EDIT panel needs of the MULTI row its clip plays in, computed by the controller from
// the playlist and the clip row's output assignment. Absent when the EDIT clip is in no MULTI row.

#include <QtGlobal>

struct MultiRowContext
{
    // Longest length among the row's other clips (OUT 1, OUT 2, OUT 3 but the EDIT clip); 0: none.
    qint64 longestOtherMs = 0;
    // The EDIT clip is the row's OUT 1 clip.
    bool isOut1 = false;
    // The row's OUT 1 clip has the row length OUT 1.
    bool rowEndsWithOut1 = false;
    qint64 out1LengthMs = 0;

    friend bool operator==(const MultiRowContext&, const MultiRowContext&) = default;
};
