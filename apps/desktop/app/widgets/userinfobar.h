#pragma once

// The widget that shows the current message of a UserInfoCenter: severity, source, message
// text and, for some messages, links (the PFL question's Yes / No and the audio device
// settings). Standard layout in a panel, compact one-line layout in the footer. Outside text
// (file and device names, error details) is always shown as plain text. GUI thread only.

#include "app/widgets/userinfocenter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

class UserInfoBar : public QWidget
{
    Q_OBJECT

public:
    // Without a centre the bar stays blank and reacts to no link; it survives the centre.
    explicit UserInfoBar(UserInfoCenter* centre, QWidget* parent = nullptr);
    ~UserInfoBar() override;

    void showMessage(UserInfoSeverity severity, const QString& source, const QString& text, const QString& detail);
    // true: the one-line footer layout with the footer tooltip filter; false: the panel layout.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

private:
    void handleLink(const QString& link);
    void redrawCurrent();

    QLabel* severityLabel_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* actionLabel_ = nullptr;
    QPointer<UserInfoCenter> centre_;
    QString styleKey_;
    bool compact_ = false;
    QHBoxLayout* layout_ = nullptr;
};
