#pragma once

// Brings a media file into a playbin off the GUI thread: the URI is set, the pipeline goes to
// PAUSED, the streams are counted, the In and Out points are checked against the duration and
// sought to. Each preparation runs on one of the long-lived preparation workers
// (PreparationWorkers), with a deadline and a cancel flag; the owner polls the result from the
// GUI thread.
//
// The owner hands the pipeline to the worker for the whole preparation and touches it again
// only after the worker has finished. A preparation that is no longer wanted is retired:
// cancelled, and waited for on a thread that may block (never the GUI thread).

#include <QDeadlineTimer>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class AsyncFilePreparation
{
public:
    enum Code : std::int32_t { Ready = 1, Offline = 2, Failed = 3 };

    struct Request
    {
        QString path;              // a local file path
        std::int64_t inMs = 0;     // at least 0
        std::int64_t outMs = -1;   // -1 = none
        double rate = 1.0;         // above 0
        bool handleStillImages = false;
    };

    struct Result
    {
        std::int32_t code = Failed;
        QString message;
        bool hasVideo = false, hasAudio = false, stillImage = false;
    };

    using Work = std::function<Result(GstElement* element, AsyncFilePreparation& preparation)>;

    // GUI thread. The worker runs prepareFile with a copy of the request.
    static std::shared_ptr<AsyncFilePreparation> start(GstElement* element, Request request, int timeoutMs);
    // The general form: any work on the element, with the deadline and the cancel flag.
    static std::shared_ptr<AsyncFilePreparation> launch(GstElement* element, Work work, int timeoutMs);
    // Sets cancelled; the returned function blocks until the worker has finished (empty for an
    // empty pointer).
    static std::function<void()> retire(std::shared_ptr<AsyncFilePreparation> preparation);

    // The work of start (also usable on its own, on a thread that may block).
    static Result prepareFile(GstElement* element, const Request& request, AsyncFilePreparation& preparation);

    bool playerUnresponsive() const;
    bool stopRequested() const { return cancelled_.load() || deadline_.hasExpired(); }

    bool finished() const { return finished_.load(); }
    bool cancelled() const { return cancelled_.load(); }
    // Read only after finished() is true.
    std::int32_t code() const { return code_; }
    QString message() const { return message_; }
    bool hasVideo() const { return hasVideo_; }
    bool hasAudio() const { return hasAudio_; }
    bool stillImage() const { return stillImage_; }
    bool timedOut() const { return timedOut_; }
    QDeadlineTimer deadline() const { return deadline_; }

    // Tests: the next launch fails as a thread creation would.
    static void setStartFaultForTesting(bool fail);

private:
    explicit AsyncFilePreparation(int timeoutMs);
    static void run(std::shared_ptr<AsyncFilePreparation> self, GstElement* element, Work work);
    void waitFinished();

    QDeadlineTimer deadline_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::int32_t code_ = Failed;
    QString message_;
    bool hasVideo_ = false, hasAudio_ = false, stillImage_ = false;
    bool timedOut_ = false;
    std::mutex mutex_;
    std::condition_variable finishedCondition_;
};
