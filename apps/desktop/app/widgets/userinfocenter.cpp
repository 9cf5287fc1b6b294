/*
 * Decides which operator message is on show and for how long. post writes the log line, filters,
 * and then shows the message or puts it into queue_; display makes it current_, signals it and
 * starts displayTimer_, whose timeout runs advance to fetch the next one. The question runs
 * without the timer, so answerQuestion or dismissQuestion has to move on from it. current_ is
 * changed before messageChanged goes out, so receivers can read the getters while they handle it.
 */
#include "app/widgets/userinfocenter.h"

#include "app/runtimemessagetranslation.h"

#include <QTimer>
#include <QtDebug>

#include <algorithm>

int userInfoSeverityPriority(UserInfoSeverity severity)
{
    switch (severity) {
    case UserInfoSeverity::Success:
        return 1;
    case UserInfoSeverity::Warning:
        return 2;
    case UserInfoSeverity::Error:
        return 3;
    default:
        return 0;
    }
}

QString userInfoSeverityStyleKey(UserInfoSeverity severity)
{
    switch (severity) {
    case UserInfoSeverity::Success:
        return QStringLiteral("success");
    case UserInfoSeverity::Warning:
        return QStringLiteral("warning");
    case UserInfoSeverity::Error:
        return QStringLiteral("error");
    default:
        return QStringLiteral("none");
    }
}

QString userInfoSeverityText(UserInfoSeverity severity)
{
    switch (severity) {
    case UserInfoSeverity::Success:
        return qtTrId("info.severity.success");
    case UserInfoSeverity::Warning:
        return qtTrId("info.severity.warning");
    case UserInfoSeverity::Error:
        return qtTrId("info.severity.error");
    default:
        return QString();
    }
}

QString userInfoSourceText(const QString& source)
{
    if (source == QLatin1String("SYSTEM"))
        return qtTrId("info.source.system");
    if (source == QLatin1String("PLAYLIST"))
        return qtTrId("info.source.playlist");
    if (source == QLatin1String("PROGRAM"))
        return qtTrId("info.source.program");
    if (source == QLatin1String("EDIT"))
        return qtTrId("info.source.edit");
    return source;
}

UserInfoCenter::UserInfoCenter(QObject* parent)
    : QObject(parent)
    , displayTimer_(new QTimer(this))
{
    displayTimer_->setSingleShot(true);
    connect(displayTimer_, &QTimer::timeout, this, &UserInfoCenter::advance);
}

UserInfoCenter::~UserInfoCenter() = default;

QString UserInfoCenter::text() const
{
    return current_.text.text();
}

QString UserInfoCenter::detail() const
{
    return translateRuntimeMessage(current_.detail);
}

void UserInfoCenter::post(UserInfoSeverity severity, const QString& source, const LocalizedText& text,
                          const QString& detail, bool offersAudioSettings)
{
    const QString displayText = text.text();
    const QString record = QStringList{QStringLiteral("NOTICE"), source, displayText, detail}.join(QLatin1Char(' '));
    if (severity == UserInfoSeverity::Error)
        qCritical().noquote() << record;
    else if (severity == UserInfoSeverity::Warning)
        qWarning().noquote() << record;
    else
        qInfo().noquote() << record;

    UserInfoMessage message;
    message.severity = severity;
    // Trimmed before the duplicate check, so " EDIT " and "EDIT" count as the same source.
    message.source = source.trimmed();
    if (message.source.isEmpty())
        message.source = QStringLiteral("SYSTEM");
    message.text = text;
    message.detail = detail;
    message.offersAudioSettings = offersAudioSettings;

    if (displayText.trimmed().isEmpty() || isDuplicate(message))
        return;

    // A running timer means an ordinary message is on show. Only a strictly higher priority
    // replaces it, and the replaced message does not come back. Example: with a Success showing
    // and two more queued, an Error has 3 > 1, removes both queued ones (1 < 3) and is shown; a
    // second, different Error has 3 = 3 and waits.
    if (current_.severity != UserInfoSeverity::None && displayTimer_->isActive()) {
        const int priority = userInfoSeverityPriority(severity);
        if (priority > userInfoSeverityPriority(current_.severity)) {
            queue_.removeIf([priority](const UserInfoMessage& queued) {
                return userInfoSeverityPriority(queued.severity) < priority;
            });
            display(message);
        } else {
            enqueueByPriority(message);
        }
    } else if (current_.isQuestion) {
        // The timer is stopped during the question, so posts arrive here. They wait in order of
        // arrival, whatever their severity, and even an Error does not push the question aside.
        queue_.append(message);
        trimQueue();
    } else {
        display(message);
    }
}

void UserInfoCenter::enqueueByPriority(const UserInfoMessage& message)
{
    const int priority = userInfoSeverityPriority(message.severity);
    // Finds the first entry of lower priority, so equal ones keep their order of arrival. A
    // Warning put into Error, Warning, Success lands at index 2, before the Success; with no lower
    // entry it goes to the end.
    const auto lower = std::find_if(queue_.begin(), queue_.end(), [priority](const UserInfoMessage& queued) {
        return userInfoSeverityPriority(queued.severity) < priority;
    });
    queue_.insert(lower, message);
    trimQueue();
}

void UserInfoCenter::trimQueue()
{
    while (queue_.size() > kMaxQueuedMessages) {
        // The whole queue is searched because entries added during the question or by flash are
        // not sorted in. The new message can itself be the one dropped: with 256 Warnings waiting,
        // a Success makes 257 and has the lowest priority, so it goes.
        int lowest = userInfoSeverityPriority(queue_.constFirst().severity);
        for (const UserInfoMessage& queued : std::as_const(queue_))
            lowest = std::min(lowest, userInfoSeverityPriority(queued.severity));
        const auto oldest = std::find_if(queue_.begin(), queue_.end(), [lowest](const UserInfoMessage& queued) {
            return userInfoSeverityPriority(queued.severity) == lowest;
        });
        qWarning().noquote() << "NOTICE queue full, dropped" << oldest->source << oldest->text.text();
        queue_.erase(oldest);
    }
}

bool UserInfoCenter::isDuplicate(const UserInfoMessage& message) const
{
    if (current_.severity != UserInfoSeverity::None && current_ == message)
        return true;
    return std::any_of(queue_.cbegin(), queue_.cend(),
                       [&message](const UserInfoMessage& queued) { return queued == message; });
}

void UserInfoCenter::emitCurrent()
{
    emit messageChanged(current_.severity, current_.source, current_.text.text(),
                        translateRuntimeMessage(current_.detail));
}

void UserInfoCenter::display(const UserInfoMessage& message)
{
    current_ = message;
    emitCurrent();
    // Starting a running timer restarts it, so a message gets its full 5000 ms whatever was left
    // from the one before.
    if (current_.isQuestion)
        displayTimer_->stop();
    else
        displayTimer_->start(kDisplayTimeMs);
}

void UserInfoCenter::advance()
{
    if (!queue_.isEmpty()) {
        display(queue_.takeFirst());
        return;
    }
    current_ = UserInfoMessage{};
    emit messageChanged(UserInfoSeverity::None, QString(), QString(), QString());
}

void UserInfoCenter::systemError(const LocalizedText& text, const QString& detail)
{
    post(UserInfoSeverity::Error, QStringLiteral("SYSTEM"), text, detail, true);
}

void UserInfoCenter::systemWarning(const LocalizedText& text, const QString& detail)
{
    post(UserInfoSeverity::Warning, QStringLiteral("SYSTEM"), text, detail, true);
}

void UserInfoCenter::showError(const QString& source, const LocalizedText& text, const QString& detail)
{
    post(UserInfoSeverity::Error, source, text, detail, false);
}

void UserInfoCenter::showError(const QString& source, const QString& literal, const QString& detail)
{
    showError(source, LocalizedText::fromLiteral(literal), detail);
}

void UserInfoCenter::showWarning(const QString& source, const LocalizedText& text, const QString& detail)
{
    post(UserInfoSeverity::Warning, source, text, detail, false);
}

void UserInfoCenter::showWarning(const QString& source, const QString& literal, const QString& detail)
{
    showWarning(source, LocalizedText::fromLiteral(literal), detail);
}

void UserInfoCenter::showSuccess(const QString& source, const LocalizedText& text, const QString& detail)
{
    post(UserInfoSeverity::Success, source, text, detail, false);
}

void UserInfoCenter::showSuccess(const QString& source, const QString& literal, const QString& detail)
{
    showSuccess(source, LocalizedText::fromLiteral(literal), detail);
}

void UserInfoCenter::flash(UserInfoSeverity severity, const QString& source, const LocalizedText& text,
                           int durationMs)
{
    if (current_.isQuestion)
        return;
    // A message of another source goes to the front of the queue, so the timer's advance brings it
    // back first, again with the full display time. One of the same source is simply replaced, so
    // repeated flashes do not pile up.
    if (current_.severity != UserInfoSeverity::None && current_.source != source) {
        UserInfoMessage previous = current_;
        previous.isQuestion = false;
        queue_.prepend(previous);
        trimQueue();
    }
    UserInfoMessage message;
    message.severity = severity;
    message.source = source;
    message.text = text;
    current_ = message;
    emitCurrent();
    displayTimer_->start(std::max(durationMs, 1));
}

void UserInfoCenter::clearSource(const QString& source)
{
    // Ends just the message on show; queued ones of the same source stay and come up in turn.
    if (current_.source == source && !current_.isQuestion) {
        displayTimer_->stop();
        advance();
    }
}

void UserInfoCenter::askPflSameDevice()
{
    UserInfoMessage question;
    question.severity = UserInfoSeverity::Warning;
    question.source = QStringLiteral("EDIT");
    question.text = LocalizedText("edit.pfl.same_device_confirm");
    question.offersAudioSettings = true;
    question.isQuestion = true;
    // Goes straight to display, so it takes the place of the current message at once, without a
    // log line or duplicate check; the waiting queue is kept.
    display(question);
}

void UserInfoCenter::answerQuestion(bool accepted)
{
    if (!current_.isQuestion)
        return;
    // Moving on comes before the signal: a receiver that puts up a new question in response would
    // otherwise lose it to this advance.
    advance();
    emit pflSameDeviceDecision(accepted);
}

void UserInfoCenter::dismissQuestion()
{
    if (current_.isQuestion)
        advance();
}

void UserInfoCenter::requestAudioSettings()
{
    if (!current_.offersAudioSettings)
        return;
    // Opening the settings counts as No. The offer has to be tested before this, since
    // answerQuestion already puts the next message into current_. Receivers get the decision
    // first, then the request.
    if (current_.isQuestion)
        answerQuestion(false);
    emit audioSettingsRequested();
}

void UserInfoCenter::refresh()
{
    // The timer is left alone, so a redraw does not lengthen the display.
    emitCurrent();
}
