#pragma once

// The one place where the operator is told about results and problems: the message on screen,
// a queue of waiting messages ordered by severity, a display timer, and the PFL same-device
// question. Every posted message is written to the log here, so callers do not log it again.
// GUI thread only; other threads hand their messages to the GUI thread first.

#include "app/localizedtext.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class QTimer;

enum class UserInfoSeverity : int {
    None = 0,
    Success = 1,
    Warning = 2,
    Error = 3,
};
Q_DECLARE_METATYPE(UserInfoSeverity)

// Priority 0..3 (unknown values 0), style key "none"/"success"/"warning"/"error", and the
// translated label ("SUCCESS", "WARNING", "ERROR"; empty for none and unknown values).
int userInfoSeverityPriority(UserInfoSeverity severity);
QString userInfoSeverityStyleKey(UserInfoSeverity severity);
QString userInfoSeverityText(UserInfoSeverity severity);
// The four known sources translated ("PROGRAM" reads "ON AIR"); any other source as it is.
QString userInfoSourceText(const QString& source);

struct UserInfoMessage
{
    UserInfoSeverity severity = UserInfoSeverity::None;
    QString source;
    LocalizedText text;   // translated only when displayed
    QString detail;       // English runtime message, translated for display like a literal
    bool offersAudioSettings = false;
    bool isQuestion = false; // the PFL same-device question: no timeout, answered by links

    friend bool operator==(const UserInfoMessage& a, const UserInfoMessage& b)
    {
        return a.severity == b.severity && a.source == b.source && a.text == b.text && a.detail == b.detail
            && a.offersAudioSettings == b.offersAudioSettings && a.isQuestion == b.isQuestion;
    }
};

class UserInfoCenter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDisplayTimeMs = 5000;
    // Waiting messages beyond this drop the oldest of the lowest priority (logged).
    static constexpr int kMaxQueuedMessages = 256;

    explicit UserInfoCenter(QObject* parent = nullptr);
    ~UserInfoCenter() override;

    // Logs, then shows at once, queues by priority, or drops an empty or repeated message.
    void post(UserInfoSeverity severity, const QString& source, const LocalizedText& text, const QString& detail,
              bool offersAudioSettings);

    void systemError(const LocalizedText& text, const QString& detail = QString());
    void systemWarning(const LocalizedText& text, const QString& detail = QString());
    void showError(const QString& source, const LocalizedText& text, const QString& detail = QString());
    void showError(const QString& source, const QString& literal, const QString& detail = QString());
    void showWarning(const QString& source, const LocalizedText& text, const QString& detail = QString());
    void showWarning(const QString& source, const QString& literal, const QString& detail = QString());
    void showSuccess(const QString& source, const LocalizedText& text, const QString& detail = QString());
    void showSuccess(const QString& source, const QString& literal, const QString& detail = QString());

    // Shows a message at once for durationMs (at least 1 ms), without logging or duplicate
    // check; a message of another source comes back after it. Ignored while the question shows.
    void flash(UserInfoSeverity severity, const QString& source, const LocalizedText& text, int durationMs);
    // Ends the current message early when it is from that source and not the question.
    void clearSource(const QString& source);

    void askPflSameDevice();
    void answerQuestion(bool accepted);
    void requestAudioSettings();
    // Drops a pending question without an answer.
    void dismissQuestion();
    // Emits messageChanged again for the current message in the current language.
    void refresh();
    // Ends the current message: shows the first queued one or clears. Also the timer's timeout.
    void advance();

    UserInfoSeverity severity() const { return current_.severity; }
    QString source() const { return current_.source; }
    QString text() const;   // display text
    QString detail() const; // detail through translateRuntimeMessage
    bool offersAudioSettings() const { return current_.offersAudioSettings; }
    bool isQuestion() const { return current_.isQuestion; }
    const UserInfoMessage& currentMessage() const { return current_; }
    const QList<UserInfoMessage>& queuedMessages() const { return queue_; }

signals:
    void audioSettingsRequested();
    void pflSameDeviceDecision(bool accepted);
    void messageChanged(UserInfoSeverity severity, const QString& source, const QString& text, const QString& detail);

private:
    bool isDuplicate(const UserInfoMessage& message) const;
    void display(const UserInfoMessage& message);
    void enqueueByPriority(const UserInfoMessage& message);
    void trimQueue();
    void emitCurrent();

    UserInfoMessage current_;
    QList<UserInfoMessage> queue_;
    QTimer* displayTimer_ = nullptr;
};
