#pragma once

// The stored preview output choices: the ticked screens (by QScreen::name, in stored order, each
// with its guides flag) and the NDI preview. "previewOutput/ndiEnabled" and
// "previewOutput/ndiName" belong to the NDI output registry, which mirrors them there; save
// leaves them alone. GUI thread.

#include <QList>
#include <QString>

class QSettings;

struct PreviewOutputScreen
{
    QString screen;
    bool guides = false;

    friend bool operator==(const PreviewOutputScreen&, const PreviewOutputScreen&) = default;
};

struct PreviewOutputSettings
{
    QList<PreviewOutputScreen> screens;
    bool ndiEnabled = false;
    QString ndiName;  // empty: the default name
    bool ndiGuides = false;

    // Entries without a screen name are skipped; duplicates and absent screens are kept.
    static PreviewOutputSettings load(QSettings& settings);
    static PreviewOutputSettings load();
    // Writes the screens and the NDI guides flag, then syncs (the outcome is not checked).
    void save(QSettings& settings) const;
    void save() const;

    friend bool operator==(const PreviewOutputSettings&, const PreviewOutputSettings&) = default;
};

// The NDI preview's source name when the stored one is blank.
inline constexpr char kDefaultPreviewNdiName[] = "Orvane-NDI-PREVIEW";
