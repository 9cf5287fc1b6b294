#pragma once

// The NDI preview sender: the picture the preview outputs show, as one sender without sound.
// The preview output switches it on, off and renames it (GUI thread); the compositor's draw
// thread hands pictures in through the readback (try-lock only); one detached sender thread per
// settings generation sends them and ends on its own once the generation moves on.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct PreviewNdiStatus
{
    QString publishedName;
    QString lastError;
    bool active = false;
    std::int64_t framesSent = 0;
};

// Created on first use and never destroyed (a detached sender may outlive every owner).
struct PreviewNdiState
{
    std::mutex mutex;
    std::condition_variable changed;  // every wait is a timed wait on it
    bool enabled = false;
    QString name;
    std::atomic<std::int64_t> settingsGeneration{1};
    std::atomic<std::int64_t> activeGeneration{0};  // 0: no sender up
    std::atomic<bool> stop{false};                  // set once shutdown begins, never cleared
    // The one picture waiting (BGRA, width × height × 4 bytes); generation 0 means none.
    QByteArray frame;
    std::int64_t timecode = 0;
    std::int32_t width = 0, height = 0;
    std::int64_t generation = 0;
    std::int64_t capturedAt = 0;  // steady clock, ns
    PreviewNdiStatus status;
};

PreviewNdiState& previewNdiState();

// GUI thread: whenever the preview's NDI setting or name changes; a new name while disabled
// changes nothing.
void setPreviewNdiOutput(bool enabled, const QString& name);
PreviewNdiStatus previewNdiStatus();
// Any thread; lock-free.
std::int64_t activePreviewNdiGeneration();
// The draw thread: never blocks (dropped while the lock is busy).
void publishPreviewNdiFrame(const QByteArray& frame, std::int32_t width, std::int32_t height,
                            std::int64_t generation, std::int64_t timecode);
void setPreviewNdiError(const QString& text);
// Shutdown: no preview sender runs or starts again in this process.
void stopPreviewNdi();

// The sender thread's body (started by setPreviewNdiOutput).
void runPreviewNdiSender(std::int64_t generation, const QString& name);
// Preview sender threads now running (tests).
int runningPreviewNdiSenderThreads();
