#pragma once

// The named NDI destinations, the destination of each of the four NDI pictures (0 ON AIR,
// 1 preview output, 2 OUT2, 3 OUT3) and the master switch, stored as compact JSON under
// "ndiOutputs/config". No live instance: load, change, save; every save mirrors the ON AIR
// and preview state into the network video and preview output keys and notifies. GUI thread.

#include "multioutput/ndioutputsnotifier.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QSettings;

struct NdiOutputEntry
{
    QString id;    // "o1", "o2", ...; unique, compared exactly
    QString name;  // trimmed, never empty, unique ignoring letter case

    friend bool operator==(const NdiOutputEntry&, const NdiOutputEntry&) = default;
};

struct NdiOutputRegistry
{
    static constexpr int kSourceCount = 4;

    QList<NdiOutputEntry> entries;
    std::array<QString, kSourceCount> assigned{};  // entry id per picture; empty = not sent
    bool enabled = true;

    QString addOutput(const QString& name);
    void removeOutput(const QString& id);
    void assign(int source, const QString& id);
    QString assignedName(int source) const;
    // assignedName while enabled, else empty: the name the picture is actually sent under.
    QString effectiveAssignedName(int source) const;
    std::optional<NdiOutputEntry> findById(const QString& id) const;
    QString idForName(const QString& name) const;
    QString nextId() const;

    friend bool operator==(const NdiOutputRegistry&, const NdiOutputRegistry&) = default;
};

NdiOutputRegistry loadNdiOutputs();
// True when the store took it; only then are the listeners told.
bool saveNdiOutputs(const NdiOutputRegistry& registry);
// Writes and syncs; true when the store reports no error afterwards.
bool writeNdiOutputs(QSettings& settings, const NdiOutputRegistry& registry);
NdiOutputRegistry migrateNdiOutputs(QSettings& settings);
void applyLegacyNetworkVideoKeysToNdiRegistry();

// The JSON value itself (what load and write read and store), for the settings import and tests.
// Entries without id or name, repeated ids and repeated names are dropped; "enabled" defaults to
// true.
NdiOutputRegistry ndiOutputsFromJson(const QByteArray& json);
QByteArray ndiOutputsToJson(const NdiOutputRegistry& registry);
// Entries looked at by findById and idForName since the start, for tests and diagnostics.
qint64 ndiOutputEntriesScanned();

QString uniqueNdiOutputName(const NdiOutputRegistry& registry, const QString& wanted);
QString ndiSourceTitle(int source);
