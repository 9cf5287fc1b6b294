#include "support/recordingplayoutview.h"
