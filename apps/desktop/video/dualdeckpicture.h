#pragma once

// The picture controls of the ON AIR engine that do not depend on a deck: the item video level,
// the fade-to-black coverage, the background colour, the keystones and test patterns of the
// program outputs, and the extra outputs. The keystones and extra outputs set before the
// compositor exists are kept and applied once it runs. Owned by DualDeckEngine, which hands it
// the compositor; GUI thread only.

#include "video/dualdeckbackend.h"
#include "video/programgpuoutput.h"

#include <QColor>

#include <array>

class DualDeckPicture
{
public:
    DualDeckPicture() = default;
    DualDeckPicture(const DualDeckPicture&) = delete;
    DualDeckPicture& operator=(const DualDeckPicture&) = delete;

    // The compositor (borrowed; null before it is made and after it is destroyed).
    void setOutput(ProgramGpuOutput* output) { gpu = output; }
    // The kept keystones and extra outputs into the running compositor.
    void applyKept();

    // Clamped to 0..1 (NaN = 0); needs the compositor.
    void setItemLevel(float level);
    float itemLevel() const { return itemVideoLevel; }
    // Clamped to 0..1 (NaN = 0).
    void setFtbCoverage(double coverage);
    double ftbCoverage() const { return ftbCoverageValue; }
    void setBackgroundColor(const QColor& color);
    void setOutputKeystone(int output, const Homography& matrix, bool enabled);
    void setOutputTestPattern(int output, bool on);
    void setProgramKeystone(const Homography& matrix, bool enabled);
    void setProgramTestPattern(bool on);
    void setExtraOutputs(const plovis::PreviewOutputTargets& targets);

private:
    struct Keystone
    {
        Homography matrix{};
        bool enabled = false;
    };

    ProgramGpuOutput* gpu = nullptr;
    std::array<Keystone, 2> keystones{};
    plovis::PreviewOutputTargets extraOutputs;
    float itemVideoLevel = 1.0f;
    double ftbCoverageValue = 0.0;
};
