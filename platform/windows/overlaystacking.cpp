/*
 * Walks a bottom-to-top window list upwards from the owner to find the window an overlay belongs
 * directly above.
 */
#include "platform/windows/overlaywindows.h"

namespace plovis::platform {

std::optional<quintptr> stackAboveOwnerTarget(const QList<quintptr>& bottomToTop, quintptr owner, quintptr window,
                                              const std::function<bool(quintptr)>& isCompanion)
{
    const qsizetype ownerIndex = bottomToTop.indexOf(owner);
    if (ownerIndex < 0 || owner == window)
        return std::nullopt;
    qsizetype below = ownerIndex;
    // With owner 10, companion 11, another window 20 and the overlay 12 on top, the walk stops at
    // 20 and returns 11.
    for (qsizetype above = ownerIndex + 1; above < bottomToTop.size(); ++above) {
        const quintptr candidate = bottomToTop[above];
        if (candidate == window)
            return std::nullopt;
        if (!isCompanion || !isCompanion(candidate))
            break;
        below = above;
    }
    return bottomToTop[below];
}

} // namespace plovis::platform
