#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace plovis::test {

// Letters standing for n (a, b, ..., z, ba, ...). The log folds records that differ only in
// their numbers beyond a few a second; records told apart by these are never folded.
inline QString lettersFor(int n)
{
    QString text;
    do {
        text.prepend(QChar(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    return text;
}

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
