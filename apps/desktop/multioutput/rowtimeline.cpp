#include "multioutput/rowtimeline.h"
