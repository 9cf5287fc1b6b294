#pragma once

// The log category of the playout controller and its concern objects ("orvane.playout").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayout)
