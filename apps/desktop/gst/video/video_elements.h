#pragma once

// One call that registers every video element of the program (overlay, upload, surface sink).
// Safe to call repeatedly and from any thread; false before gst_init() or when any factory was
// refused.
bool registerVideoElements();
