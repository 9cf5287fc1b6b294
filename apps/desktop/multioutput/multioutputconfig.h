#pragma once

// The configuration of the extra outputs OUT2 and OUT3, the per-screen keystones and the
// program NDI keystone, stored as compact JSON under "multiOutput/config"; and the reader of
// the old per-project assignment file (<project base>.multiout.json). GUI thread; each load or
// save opens its own settings object on the settings file.

#include "multioutput/keystonecorners.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <array>

struct AuxOutputConfig
{
    enum class Scaling { Fit, Stretch };

    bool enabled = false;
    int target = 0;          // always 0 after loading; written unchanged
    QString screen;          // screen of the output window; "*none*" = no window
    QString ndiName;         // kept as stored; the decks take their NDI names from the registry
    QString audioDeviceId;
    bool audioEnabled = false;
    plovis::KeystoneCorners keystone;     // the output's own keystone (its NDI picture)
    bool sync = true;                     // follows the ON AIR deck
    Scaling scaling = Scaling::Stretch;
    plovis::KeystoneCorners ndiKeystone;  // not stored

    friend bool operator==(const AuxOutputConfig&, const AuxOutputConfig&) = default;
};

inline constexpr auto kNoOutputScreen = "*none*";

struct MultiOutputConfig
{
    bool enabled = false;
    bool multiDeckMode = false;  // never true while enabled is false after loading
    plovis::KeystoneCorners mainKeystone;
    std::array<AuxOutputConfig, 2> aux{};  // 0 = OUT2, 1 = OUT3
    QMap<QString, plovis::KeystoneCorners> screenKeystones;  // never holds an identity keystone
    std::array<plovis::KeystoneCorners, 2> programOutputKeystones{};  // [1] = program NDI output

    friend bool operator==(const MultiOutputConfig&, const MultiOutputConfig&) = default;
};

MultiOutputConfig loadMultiOutputConfig();
void saveMultiOutputConfig(const MultiOutputConfig& config);

// The JSON value itself (what load and save read and write), for the settings import and tests.
MultiOutputConfig multiOutputConfigFromJson(const QByteArray& json);
QByteArray multiOutputConfigToJson(const MultiOutputConfig& config);

// Empty for an empty project path.
QString legacyMultiOutputFilePath(const QString& projectPath);
// Per extra output (0 = OUT2, 1 = OUT3): ON AIR clip ID -> media path.
std::array<QMap<quint64, QString>, 2> readLegacyMultiOutputDecks(const QString& projectPath);
