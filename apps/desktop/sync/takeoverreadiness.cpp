#include "sync/takeoverreadiness.h"

#include <array>

namespace plovis::sync {

namespace {

bool isFalse(const std::optional<bool>& flag)
{
    return flag.has_value() && !*flag;
}

bool isTrue(const std::optional<bool>& flag)
{
    return flag.has_value() && *flag;
}

} // namespace

quint32 readinessReasons(const ReadinessInput& input)
{
    if (!input.linkUp || !input.statusValid)
        return ReadinessPeer;
    quint32 reasons = 0;
    if (!input.project)
        reasons |= ReadinessProject;
    if (input.media > 0)
        reasons |= ReadinessMedia;
    if (!input.standby)
        reasons |= ReadinessStandby;
    if (!input.onAirOk)
        reasons |= ReadinessOnAir;
    if (isFalse(input.follower.switcher) || isFalse(input.leader.switcher))
        reasons |= ReadinessSwitcher;
    if (isFalse(input.follower.render) || isTrue(input.follower.stall))
        reasons |= ReadinessRender;
    if (isFalse(input.follower.audio))
        reasons |= ReadinessAudio;
    if (isTrue(input.follower.demoted))
        reasons |= ReadinessDemoted;
    return reasons;
}

QStringList readinessReasonNames(quint32 reasons)
{
    static const std::array<const char*, 9> names = {
        "peer", "project", "media", "standby", "on-air", "switcher", "render", "audio", "demoted"};
    QStringList result;
    for (std::size_t bit = 0; bit < names.size(); ++bit) {
        if (reasons & (quint32(1) << bit))
            result << QString::fromLatin1(names[bit]);
    }
    return result;
}

} // namespace plovis::sync
