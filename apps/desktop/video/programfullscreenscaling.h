#pragma once

// How the full-screen program picture fits a display whose shape is not the output's: stretched
// over the whole display, or fitted at the output's aspect ratio with black around. Stored as
// "video/programFullscreenScaling" (settings/videooutputsettings.h), laid out by
// ProgramFullscreenLayout (video/widgets/programfullscreenlayout.h).

namespace plovis {

enum class ProgramFullscreenScaling : int { Stretch = 0, Fit = 1 };

} // namespace plovis
