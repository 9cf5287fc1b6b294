#pragma once

// The EDIT panel's way to the operator: the session's English status texts become text ids
// (or lose their "EDIT ..." prefix) and reach the user information centre with the source
// "EDIT", carrying the detail set just before. GUI thread.

#include "app/localizedtext.h"

#include <QString>

class UserInfoCenter;

class EditPanelMessages
{
public:
    // center may be null: every message is then dropped.
    explicit EditPanelMessages(UserInfoCenter* center);

    // The text id of a session status text, exact and case-sensitive; null when unknown.
    static const char* statusTextId(const QString& sessionText);
    // The text without the first matching "EDIT ERROR | ", "EDIT | " or "EDIT " prefix.
    static QString stripStatusPrefix(const QString& text);

    // Non-errors are not shown; errors go out translated when known, else as literal text.
    void showStatus(const QString& text, bool isError);
    void post(const LocalizedText& text, bool show);
    void setDetail(const QString& detail) { pendingDetail_ = detail; }
    const QString& pendingDetail() const { return pendingDetail_; }

private:
    UserInfoCenter* center_ = nullptr;
    QString pendingDetail_;
};
