#pragma once

#include "audiolevels/leveldisplaysettings.h"

#include <QObject>

namespace plovis {

class LevelDisplayNotifier : public QObject
{
    Q_OBJECT

public:
    // The process-wide notifier, created on first use (loading the settings) and kept until the
    // process ends.
    static LevelDisplayNotifier& instance();

    const LevelDisplaySettings& settings() const { return settings_; }
    // settings = loadLevelDisplaySettings(), then changed().
    void reload();

signals:
    void changed();

private:
    LevelDisplayNotifier();

    LevelDisplaySettings settings_;
};

} // namespace plovis
