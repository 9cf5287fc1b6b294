#pragma once

// The add-on identities and the state folder live in the add-on core (libs/addon-core); this
// header keeps the program's older include working.

#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonstate.h"
