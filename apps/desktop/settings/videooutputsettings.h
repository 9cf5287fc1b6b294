#pragma once

// The "video/" keys of the program output: whether output 1 is shown on a display, the maximum
// output resolution and how the full-screen program picture fits a display that is not 16:9.
// Every writer stores with a rollback and tells the listeners of its key. GUI thread only: the
// registries have no lock.

#include "video/programfullscreenscaling.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>

class QSettings;

namespace plovis {

// Fit when the value is exactly "fit", otherwise stretch (default "stretch").
ProgramFullscreenScaling readProgramFullscreenScaling(QSettings& settings);
// "fit" for fit, "stretch" for every other value.
QString programFullscreenScalingName(ProgramFullscreenScaling mode);

// A process-wide list of listeners of one key: ids from 1, never reused within a run; called
// in id order over a copy, so a listener may subscribe or unsubscribe (itself or others).
template <typename Value>
struct SettingListeners
{
    int nextId = 1;
    std::map<int, std::function<void(Value)>> listeners;

    int subscribe(std::function<void(Value)> listener)
    {
        const int id = nextId++;
        listeners.emplace(id, std::move(listener));
        return id;
    }
    void unsubscribe(int id) { listeners.erase(id); }
    void notify(Value value) const
    {
        const auto copy = listeners;
        for (const auto& entry : copy) {
            if (entry.second)
                entry.second(value);
        }
    }
};

// "video/externalOutputDisabled" changes (called only when the stored value changes).
SettingListeners<bool>& externalOutputDisabledListeners();
int subscribeExternalOutputDisabled(std::function<void(bool)> listener);
void unsubscribeExternalOutputDisabled(int id);

// "video/programFullscreenScaling": called after every stored write, also of the same value,
// so the full-screen program layouts lay themselves out again at once.
SettingListeners<ProgramFullscreenScaling>& programFullscreenScalingListeners();

// Each returns true when the value is stored. Nothing is written when the store is not
// writable or reports an error before the write; a write the store then fails to keep is put
// back, and no listener is called.
bool saveExternalOutputDisabled(QSettings& settings, bool disabled);
bool saveProgramOutput4k(QSettings& settings, bool enabled);
bool saveProgramFullscreenScaling(QSettings& settings, ProgramFullscreenScaling mode);

} // namespace plovis
