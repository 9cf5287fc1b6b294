#pragma once

// The logging category of the main controller's own records ("plovis.controller").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcController)
