#pragma once

// The routing texts that the channel map element takes as properties and the stored routing
// keeps: "matrix" ("in:out:gain" entries, 1-based, joined by ";") and "input-gains" (linear
// gains joined by ","). Parsing is locale-independent and never fails: malformed entries are
// skipped. Safe on any thread; none of these keep state.

#include "gst/audio/kernels/audiochannelmatrix.h"

#include <QString>

#include <string_view>

// All cells 0, then every well-formed "in:out[:gain]" entry whose channels lie in 1..16 sets
// its cell (a later entry wins). A missing gain is 1.0; a gain that does not convert, or is
// not finite, is 0.0.
AudioChannelMatrix parseChannelMatrixText(std::string_view text);

// All 16 gains 1.0, then the first 16 non-empty ","-separated parts in order: a finite value
// >= 0 becomes the gain at that position, anything else keeps 1.0.
AudioChannelGains parseInputGainsText(std::string_view text);

// Each gain in general notation with 6 significant digits, joined by ","; always 16 values.
QString formatInputGains(const AudioChannelGains& gains);

// One "%1:%2:%3" entry per non-zero cell, rows then columns in order, joined by ";"; the
// empty text for an all-zero matrix.
QString formatChannelMatrix(const AudioChannelMatrix& matrix);
