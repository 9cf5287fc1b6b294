#include "video/dualdeckpicture.h"

#include "app/levelclamp.h"

void DualDeckPicture::applyKept()
{
    for (int output = 0; output < 2; ++output) {
        if (keystones[std::size_t(output)].enabled)
            gpu->setOutputKeystone(output, keystones[std::size_t(output)].matrix, true);
    }
    if (!extraOutputs.isEmpty())
        gpu->setExtraOutputs(extraOutputs);
}

void DualDeckPicture::setItemLevel(float level)
{
    itemVideoLevel = clampUnit(level);
    gpu->setItemLevel(itemVideoLevel);
}

void DualDeckPicture::setFtbCoverage(double coverage)
{
    ftbCoverageValue = clampUnit(coverage);
    if (gpu)
        gpu->setFtbCoverage(float(ftbCoverageValue));
}

void DualDeckPicture::setBackgroundColor(const QColor& color)
{
    if (gpu)
        gpu->setBackgroundColor(std::uint32_t(color.rgb()) & 0xffffffu);
}

void DualDeckPicture::setOutputKeystone(int output, const Homography& matrix, bool enabled)
{
    Keystone& slot = keystones[std::size_t(((output % 2) + 2) % 2)];
    slot.matrix = matrix;
    slot.enabled = enabled;
    if (gpu)
        gpu->setOutputKeystone(output, matrix, enabled);
}

void DualDeckPicture::setOutputTestPattern(int output, bool on)
{
    if (gpu)
        gpu->setOutputTestPattern(output, on);
}

void DualDeckPicture::setProgramKeystone(const Homography& matrix, bool enabled)
{
    if (gpu)
        gpu->setPresenterKeystone(matrix, enabled);
}

void DualDeckPicture::setProgramTestPattern(bool on)
{
    if (gpu)
        gpu->setPresenterTestPattern(on);
}

void DualDeckPicture::setExtraOutputs(const plovis::PreviewOutputTargets& targets)
{
    const plovis::PreviewOutputTargets copy = targets;
    extraOutputs = copy;
    if (gpu)
        gpu->setExtraOutputs(copy);
}
