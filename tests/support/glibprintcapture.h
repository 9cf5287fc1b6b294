#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace plovis::test {

// Captures what GLib's error printer (g_printerr) writes while it lives, from any thread, and
// still passes it to standard error. Create and destroy it on the test thread; not nestable.
class GlibPrintCapture
{
public:
    GlibPrintCapture();
    ~GlibPrintCapture();
    GlibPrintCapture(const GlibPrintCapture&) = delete;
    GlibPrintCapture& operator=(const GlibPrintCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();

private:
    static void handler(const char* text);

    mutable QMutex mutex_;
    QStringList lines_;
    void (*previous_)(const char*) = nullptr;
};

} // namespace plovis::test
