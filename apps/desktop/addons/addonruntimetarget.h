#pragma once

// The add-ons whose runtime the program checks: the runtime status widget, the add-on page and
// the start-up notice all take their list from knownAddons().

#include <QList>
#include <QString>

namespace plovis {

// One add-on whose runtime can be checked; a value type.
struct AddonRuntimeTarget {
    QString id;        // add-on id, e.g. "orvane-network-video-addon"
    QString name;      // display name, e.g. "NDI"
    QString addonFile; // absolute path of the add-on library
};

} // namespace plovis

// The catalogue: the network video add-on ("NDI"), its library under the application directory.
// Needs the application object (reads the application directory).
QList<plovis::AddonRuntimeTarget> knownAddons();
