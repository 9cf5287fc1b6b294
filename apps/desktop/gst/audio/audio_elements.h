#pragma once

// One call that registers every audio element of the program (bridge, channel map, delay,
// limiter, loudness, drift follow). Safe to call repeatedly and from any thread; false before
// gst_init() or when any factory was refused.
bool registerAudioElements();
