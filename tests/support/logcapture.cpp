/*
 * Collects Qt log messages through a static handler that reaches the current object by an atomic
 * pointer. Each object remembers the handler and the capture it displaced and puts both back when
 * destroyed, so captures must end in reverse order of creation.
 */
#include "logcapture.h"

#include <atomic>

namespace plovis::test {
namespace {
std::atomic<LogCapture*> currentCapture{nullptr};
}

LogCapture::LogCapture()
{
    outer_ = currentCapture.exchange(this);
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    currentCapture.store(outer_);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    LogCapture* capture = currentCapture.load();
    if (!capture)
        return;
    {
        QMutexLocker lock(&capture->mutex_);
        // The context may carry no category; it is then stored as an empty string.
        capture->messages_.append({type, QString::fromUtf8(context.category ? context.category : ""), text});
    }
    if (capture->previous_ && qEnvironmentVariableIsSet("PLOVIS_TEST_LOG_ECHO"))
        capture->previous_(type, context, text);
}

QList<LogCapture::Message> LogCapture::messages() const
{
    QMutexLocker lock(&mutex_);
    return messages_;
}

QList<LogCapture::Message> LogCapture::matching(const QString& fragment) const
{
    QList<Message> result;
    // Searches a copy taken under the lock, so logging threads are not held up meanwhile.
    for (const Message& message : messages()) {
        if (message.text.contains(fragment))
            result.append(message);
    }
    return result;
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex_);
    messages_.clear();
}

} // namespace plovis::test
