#pragma once

// One look at the ON AIR file's size on disk, taken on a short-lived thread of its own: on a
// busy share a single look can take seconds, and a TAKE must neither freeze the controller nor
// start its clip late for it. The owner asks on the GUI thread and reads the answer there once
// it has come; a look that never answers (a hung share) leaves the answer unknown. At most eight
// looks run at once; beyond them the answer is unknown at once.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class OnAirFileSize
{
public:
    // Looks at the file's size; an earlier answer, or one still on its way, is dropped.
    void request(const QString& path);
    void reset();
    bool isRequested() const { return answer != nullptr; }
    // The size once the look has answered; -1 when the file could not be looked at.
    std::optional<qint64> bytes() const;

    // Tests: how a size is looked up (by default the file system, on the look's own thread).
    using SizeOf = std::function<qint64(const QString& path)>;
    static void setSizeOfForTesting(SizeOf sizeOf);
    // Tests: blocks until every look started so far has answered.
    static void waitForLooksForTesting();

private:
    struct Answer
    {
        qint64 bytes = -1;  // written by the look before it sets done (release)
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Answer> answer;
};
