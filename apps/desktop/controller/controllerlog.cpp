/*
 * Defines the category that the header declares, once per program.
 */
#include "controller/controllerlog.h"

Q_LOGGING_CATEGORY(lcController, "plovis.controller")
