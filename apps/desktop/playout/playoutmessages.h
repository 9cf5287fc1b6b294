#pragma once

// PlayoutMessages: how the playout controller tells the operator about a problem, as plain
// calls of the message centre the composition root hands in (UserInfoCenter of the controller
// window), so the rules of playout do not depend on the centre's room. Empty when there is no
// centre: the messages are then dropped. The centre must outlive the controller. GUI thread only.

#include "app/localizedtext.h"

#include <QString>

#include <cstddef>
#include <functional>

struct PlayoutMessages
{
    using TextMessage = std::function<void(const QString& source, const LocalizedText& text, const QString& detail)>;
    using LiteralMessage = std::function<void(const QString& source, const QString& literal, const QString& detail)>;

    PlayoutMessages() = default;
    PlayoutMessages(std::nullptr_t) {}
    // Over a message centre with showWarning and showError for translated and literal texts.
    template <class Center>
    PlayoutMessages(Center* center)
    {
        if (!center)
            return;
        showWarning = [center](const QString& source, const LocalizedText& text, const QString& detail) {
            center->showWarning(source, text, detail);
        };
        showLiteralWarning = [center](const QString& source, const QString& literal, const QString& detail) {
            center->showWarning(source, literal, detail);
        };
        showError = [center](const QString& source, const LocalizedText& text, const QString& detail) {
            center->showError(source, text, detail);
        };
    }

    explicit operator bool() const { return bool(showWarning); }

    TextMessage showWarning;
    LiteralMessage showLiteralWarning;
    TextMessage showError;
};
