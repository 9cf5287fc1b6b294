#pragma once

// The "previewGuides/" settings: where the guides are shown, in which colours, which guides and
// which ON AIR counters. Read strictly (a damaged value reads as the key's default; mask bits
// outside the known ones are dropped) and written in one go. Any thread with a QCoreApplication.

#include "previewguides/previewcounterrow.h"

class QSettings;

struct PreviewGuideSettings
{
    bool edit = false;     // "previewGuides/edit": guides on the EDIT preview
    bool onAir = false;    // "previewGuides/onAir": guides on the ON AIR preview and OUT2/OUT3
    bool adaptive = true;  // "previewGuides/adaptive": colours contrast with the picture
    int guides = 81;       // "previewGuides/guides": guide mask (4:3 frame, safe areas, centre mark)
    int onAirCounters = 0; // "previewGuides/onAirCounters": counter mask

    friend bool operator==(const PreviewGuideSettings&, const PreviewGuideSettings&) = default;
};

PreviewGuideSettings readPreviewGuideSettings(const QSettings& store);
// Opens the settings file for the one read.
PreviewGuideSettings readPreviewGuideSettings();

// Writes "previewGuides/edit", "onAir", "guides", "onAirCounters" and "adaptive" in that order
// (masks without unknown bits), then syncs. True when the store is writable and reports no error.
bool writePreviewGuideSettings(QSettings& store, const PreviewGuideSettings& settings);
// Opens the settings file for the one write.
bool writePreviewGuideSettings(const PreviewGuideSettings& settings);
