#pragma once

// The scaling rules of the controller window and the tracked value that remembers a design value
// over repeated scalings (defined with the window scaling, controllerwindowscaling.cpp).

#include <QFont>
#include <QMargins>
#include <QSize>
#include <QString>

namespace plovis {

// Negative values and 16777215 (no limit) unchanged; 0 stays 0; otherwise the nearest integer
// of v x f (halves away from zero), at least 1.
int scaleMetric(int value, double factor);
QSize scaleSize(QSize size, double factor);
QMargins scaleMargins(QMargins margins, double factor);
// Point size x f when it has one, else a pixel size through scaleMetric, else unchanged.
QFont scaleFont(const QFont& font, double factor);
namespace windowscaling {
inline int scaledBy(int value, double factor) { return scaleMetric(value, factor); }
inline QSize scaledBy(QSize value, double factor) { return scaleSize(value, factor); }
inline QMargins scaledBy(QMargins value, double factor) { return scaleMargins(value, factor); }
inline QFont scaledBy(const QFont& value, double factor) { return scaleFont(value, factor); }
QString scaledBy(const QString& styleSheet, double factor);
} // namespace windowscaling

// A design value and the scale it was taken at. A value seen changed since it was last seen
// (somebody else set it) becomes the new base; a value only this object set keeps its older
// base, so repeated applications do not pile up rounding errors.
template <typename T>
struct TrackedValue
{
    T base{};
    T lastSeen{};
    double baseScale = 0.0; // 0: nothing captured yet

    void capture(const T& observed, double scale)
    {
        if (baseScale == 0.0 || !(observed == lastSeen)) {
            base = observed;
            baseScale = scale;
        }
        lastSeen = observed;
    }

    T scaled(double targetScale) const
    {
        if (!(baseScale > 0.0))
            return base;
        return windowscaling::scaledBy(base, targetScale / baseScale);
    }
};

} // namespace plovis
