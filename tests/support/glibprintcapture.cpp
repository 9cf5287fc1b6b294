/*
 * Records GLib error output by swapping in a print handler. That handler gets no user data, so it
 * finds the living object through an atomic pointer, and a mutex guards the recorded texts.
 */
#include "glibprintcapture.h"

#include <glib.h>

#include <atomic>
#include <cstdio>

namespace plovis::test {
namespace {

std::atomic<GlibPrintCapture*> active{nullptr};

} // namespace

GlibPrintCapture::GlibPrintCapture()
{
    // Published before the handler goes in, so its first call already finds the object; the
    // destructor undoes both steps in reverse.
    active.store(this);
    previous_ = g_set_printerr_handler(&GlibPrintCapture::handler);
}

GlibPrintCapture::~GlibPrintCapture()
{
    g_set_printerr_handler(previous_);
    active.store(nullptr);
}

void GlibPrintCapture::handler(const char* text)
{
    std::fputs(text, stderr);
    if (GlibPrintCapture* capture = active.load()) {
        QMutexLocker lock(&capture->mutex_);
        capture->lines_ << QString::fromUtf8(text);
    }
}

QStringList GlibPrintCapture::lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

bool GlibPrintCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

int GlibPrintCapture::count(const QString& fragment) const
{
    QMutexLocker lock(&mutex_);
    int n = 0;
    // Counts recorded texts, not occurrences: one text holding the fragment twice adds 1.
    for (const QString& line : lines_)
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

void GlibPrintCapture::clear()
{
    QMutexLocker lock(&mutex_);
    lines_.clear();
}

} // namespace plovis::test
