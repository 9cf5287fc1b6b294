#pragma once

// The state of the multi-output assignments: the assignment index, solo markers and assign bar.

#include "multioutput/multioutputhooks.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace plovis {

struct MultiOutputAssignBarRow
{
    QFrame* slot = nullptr;
    QLabel* outLabel = nullptr;
    QPushButton* fileButton = nullptr;
    QPushButton* sameButton = nullptr;
    QPushButton* blackButton = nullptr;
    QLabel* stateLabel = nullptr;
};

struct MultiOutputAssignmentState
{
    static constexpr quint64 kNoBarItem = ~quint64(0);  // forces the bar's next rewrite

    std::array<QHash<quint64, quint64>, 2> assignedItems{};  // main clip -> assigned clip
    std::array<QHash<quint64, QString>, 2> assignedPaths{};  // main clip -> its file path
    QList<MultiOutputHooks::Row> cachedRows;
    std::array<quint64, 2> soloItemId{};
    QString projectPath;
    // The old per-project file whose every entry now lives in the document; only that file is
    // retired on the next save.
    QString legacyFileTakenOver;
    QPointer<QFrame> assignBar;
    QLabel* barTitle = nullptr;
    quint64 barItemId = kNoBarItem;
    std::array<MultiOutputAssignBarRow, 2> barRows{};
};

} // namespace plovis
