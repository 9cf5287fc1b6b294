#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace plovis::test {

// Captures Qt log messages while it lives (any thread) and restores the previous handler.
// Not nestable across threads' lifetimes: create it on the test thread, destroy it there.
class LogCapture
{
public:
    struct Message
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Message> messages() const;
    // Messages whose text contains the fragment.
    QList<Message> matching(const QString& fragment) const;
    bool contains(const QString& fragment) const { return !matching(fragment).isEmpty(); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    mutable QMutex mutex_;
    QList<Message> messages_;
    QtMessageHandler previous_ = nullptr;
    LogCapture* outer_ = nullptr;
};

} // namespace plovis::test
