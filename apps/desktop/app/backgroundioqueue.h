#pragma once

// Runs file jobs off the GUI thread, strictly one after another in queue order, and hands each
// job's outcome back on the GUI thread. Each job's work runs on its own short-lived detached
// thread; a 20 ms pump timer on the GUI thread starts jobs and delivers completions. The job
// after runs only once the previous completion has returned. No lock, no cancellation: a caller
// that supersedes a job shares a flag of its own with its functions.
//
// Every public function is called on the GUI thread (the queue's thread).

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class BackgroundIoQueue : public QObject
{
    Q_OBJECT

public:
    // The work runs on a worker thread and must touch only copies and objects made for the job;
    // it reports failure by throwing (or through a shared error text of its own). The completion
    // runs on the GUI thread with the error text, empty on success; it may be empty. It may destroy
    // the queue; later jobs then never run.
    struct Job
    {
        std::function<void()> work;
        std::function<void(const QString&)> completion;
    };

    // Shared between the worker thread and the pump: the worker writes error, then sets finished.
    struct Result
    {
        std::atomic<bool> finished{false};
        QString error;
    };

    explicit BackgroundIoQueue(QObject* parent = nullptr);
    // Drops pending jobs and an undelivered completion without calling them; a running work
    // function finishes on its own thread, which keeps what it uses alive.
    ~BackgroundIoQueue() override;

    // Queues a job. False (neither function is called, both are destroyed) after stopAccepting,
    // and for a job without a work function.
    bool enqueue(std::function<void()> work, std::function<void(const QString&)> completion);

    // Refuses every later job; queued and running jobs still run and deliver. Cannot be undone.
    void stopAccepting();

    // Nothing pending, nothing running, nothing waiting to be delivered.
    bool isIdle() const;

private:
    void pump();
    void startFront();

    QTimer m_pumpTimer;
    std::deque<Job> m_pending;
    std::shared_ptr<Result> m_currentResult;
    std::function<void(const QString&)> m_currentCompletion;
    bool m_shuttingDown = false;
};
