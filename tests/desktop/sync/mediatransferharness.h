#pragma once

// Two machines on loopback for the media transfer tests: a primary and a secondary link, each
// side either a real SyncMediaTransfer or a script that sees the raw media messages and sends
// its own. Files live in one temporary folder: the primary's own media under "src", each
// machine's sync folder under "<role>-sync".

#include "linkpair.h"
#include "syncports.h"
#include "sync/syncmediatransfer.h"
#include "sync/syncpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace plovis::sync::test {

inline constexpr int kMediaWaitMs = 20000;

inline bool writeRandomFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<quint32> block(1 << 18);
    for (qint64 left = size; left > 0;) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        const qint64 count = qMin<qint64>(left, qint64(block.size() * sizeof(quint32)));
        if (file.write(reinterpret_cast<const char*>(block.data()), count) != count)
            return false;
        left -= count;
    }
    return true;
}

inline QByteArray fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

struct RawMessage
{
    QJsonObject message;
    QByteArray payload;
    QString type() const { return message.value("type").toString(); }
};

// One machine: its sync folder, project, ON AIR state and what its transfer signalled.
struct MediaSide
{
    QString root;
    QStringList project;
    // Files the other machine's project brought into this one's: in the project, never served.
    QStringList fromPeer;
    bool onAir = false;
    QString onAirFile;
    std::unique_ptr<SyncMediaTransfer> transfer;
    QStringList ready;
    QStringList errors;  // "<local path>|<detail>"
    // The script's view when this side has no transfer.
    QList<RawMessage> raw;
    QPointer<SecureChannel> scripted;

    QString lastError() const { return errors.isEmpty() ? QString() : errors.last().section(u'|', 1); }
    int count(const QString& type) const
    {
        int n = 0;
        for (const RawMessage& m : raw)
            n += m.type() == type;
        return n;
    }
};

struct MediaHarness
{
    QTemporaryDir temp;
    LinkPair links;
    MediaSide primary, secondary;

    MediaHarness()
    {
        primary.root = temp.filePath("primary-sync");
        secondary.root = temp.filePath("secondary-sync");
    }
    ~MediaHarness()
    {
        primary.transfer.reset();
        secondary.transfer.reset();
    }

    static SyncTransferLimits fastLimits()
    {
        SyncTransferLimits limits;
        limits.bytesPerSecond = qint64(500) << 20;
        return limits;
    }

    // A real transfer on the side; before start.
    SyncMediaTransfer& real(MediaSide& side, SyncLink& link, SyncRole role,
                            platform::VolumeCalls volume = platform::systemVolumeCalls())
    {
        SyncMediaTransfer::Hooks hooks;
        hooks.syncRoot = [&side] { return side.root; };
        hooks.projectFiles = [&side] { return side.project + side.fromPeer; };
        hooks.servableFiles = [&side] { return side.project; };
        hooks.isOnAir = [&side] { return side.onAir; };
        hooks.isFileOnAir = [&side](const QString& path) { return !side.onAirFile.isEmpty() && path == side.onAirFile; };
        side.transfer = std::make_unique<SyncMediaTransfer>(link, hooks, nullptr, std::move(volume));
        side.transfer->setRole(role);
        side.transfer->setLimits(fastLimits());
        QObject::connect(side.transfer.get(), &SyncMediaTransfer::fileReady,
                         [&side](const QString& path) { side.ready << path; });
        QObject::connect(side.transfer.get(), &SyncMediaTransfer::transferError,
                         [&side](const QString& path, const QString& detail) { side.errors << path + u'|' + detail; });
        return *side.transfer;
    }
    SyncMediaTransfer& realPrimary() { return real(primary, links.primary.link, SyncRole::Primary); }
    SyncMediaTransfer& realSecondary(platform::VolumeCalls volume = platform::systemVolumeCalls())
    {
        return real(secondary, links.secondary.link, SyncRole::Secondary, std::move(volume));
    }

    // A script on the side: it records every media message and sends through send().
    void script(MediaSide& side, SyncLink& link)
    {
        QObject::connect(&link, &SyncLink::mediaChannelChanged, [&side, &link] {
            SecureChannel* channel = link.mediaChannel();
            if (!channel || !channel->isEstablished() || channel == side.scripted.data())
                return;
            side.scripted = channel;
            QObject::connect(channel, &SecureChannel::message, [&side](const QJsonObject& m, const QByteArray& p) {
                side.raw.append({m, p});
            });
        });
    }
    void scriptPrimary() { script(primary, links.primary.link); }
    void scriptSecondary() { script(secondary, links.secondary.link); }
    static bool send(MediaSide& side, const QJsonObject& message, const QByteArray& payload = {})
    {
        return side.scripted && side.scripted->send(message, payload);
    }

    bool start()
    {
        const quint16 base = freeSyncBasePort();
        return base && links.start(base, base) && links.waitFullyUp(8000);
    }

    // The primary's own file and the place of its copy on the secondary.
    QString source(const QString& name) const { return temp.filePath("src/" + name); }
    QString copyOf(const QString& primaryPath) const
    {
        return secondary.root + "/primary/ROOT" + QDir::cleanPath(primaryPath);
    }
    static QString syncPathOf(const QString& primaryPath) { return "primary|" + QDir::cleanPath(primaryPath); }

    // The primary's file, in its project and (as a copy) in the secondary's.
    bool share(const QString& name, qint64 size)
    {
        if (!writeRandomFile(source(name), size))
            return false;
        primary.project << source(name);
        secondary.project << copyOf(source(name));
        return true;
    }

    static QTimer* retryTimer(SyncMediaTransfer& transfer)
    {
        return transfer.findChild<QTimer*>("sync media retry");
    }
    QStringList incomingFiles() const { return QDir(secondary.root + "/.incoming").entryList(QDir::Files | QDir::Hidden); }
};

} // namespace plovis::sync::test
