#pragma once

// A random source for the sync tests: hands out scripted bytes (then zeros), or fails.

#include "sync/syncrandom.h"

#include <QByteArray>

#include <cstring>

namespace plovis::sync::test {

class ScriptedRandom final : public SyncRandomSource
{
public:
    QByteArray script;
    bool failing = false;
    int calls = 0;

    bool fill(unsigned char* out, int count) override
    {
        ++calls;
        if (failing)
            return false;
        std::memset(out, 0, size_t(count));
        const int n = int(qMin<qsizetype>(count, script.size()));
        std::memcpy(out, script.constData(), size_t(n));
        script.remove(0, n);
        return true;
    }

    // The twelve bytes one setKey draws: the sender id and the first counter (big-endian).
    void scriptKey(quint32 sender, quint64 firstCounter)
    {
        for (int i = 3; i >= 0; --i)
            script.append(char((sender >> (8 * i)) & 0xff));
        for (int i = 7; i >= 0; --i)
            script.append(char((firstCounter >> (8 * i)) & 0xff));
    }
};

} // namespace plovis::sync::test
