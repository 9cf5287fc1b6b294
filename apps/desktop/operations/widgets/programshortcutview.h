#pragma once

// What the keyboard shortcuts need of the ON AIR panel: the key text of the play/pause toggle for
// its PLAY and PAUSE tooltips, and whether a clip is loaded ON AIR (OFF AIR from the keyboard then
// needs a second press). The ON AIR panel implements it, so the shortcuts see no widget of the
// playout room. GUI thread only.

#include <QString>

class ProgramShortcutView
{
public:
    virtual ~ProgramShortcutView() = default;

    // Keeps the key text of the play/pause toggle and puts it into the PLAY and PAUSE tooltips.
    virtual void setTransportShortcutText(const QString& keys) = 0;
    // A clip is loaded ON AIR.
    virtual bool hasMedia() const = 0;

protected:
    ProgramShortcutView() = default;
    ProgramShortcutView(const ProgramShortcutView&) = default;
    ProgramShortcutView& operator=(const ProgramShortcutView&) = default;
};
