#include "audiolevels/leveldisplaynotifier.h"

namespace plovis {

LevelDisplayNotifier& LevelDisplayNotifier::instance()
{
    // Never destroyed: meters of other static objects may still read it at exit.
    static LevelDisplayNotifier* const notifier = new LevelDisplayNotifier;
    return *notifier;
}

LevelDisplayNotifier::LevelDisplayNotifier()
    : settings_(loadLevelDisplaySettings())
{
}

void LevelDisplayNotifier::reload()
{
    settings_ = loadLevelDisplaySettings();
    emit changed();
}

} // namespace plovis
