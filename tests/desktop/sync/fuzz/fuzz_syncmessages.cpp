// libFuzzer target: the JSON a peer sends, through the heartbeat state reader and the
// operation argument decoder. Whatever the text, reading never crashes; a state read, written
// and read again is the same state; a decoded argument list encodes again and decodes to the
// same values.

#include "sync/syncoperationargs.h"
#include "sync/syncplaystate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "sync messages fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (document.isObject()) {
        const SyncPlayState state = readSyncStateJson(document.object());
        if (!(readSyncStateJson(writeSyncStateJson(state)) == state))
            fail("state changed on a round trip");
        const auto args = decodeOperationArgs(document.object().value(QStringLiteral("args")).toArray());
        (void)args;
    }
    if (document.isArray()) {
        const auto decoded = decodeOperationArgs(document.array());
        if (decoded) {
            const auto encoded = encodeOperationArgs(*decoded);
            if (!encoded)
                fail("decoded arguments do not encode");
            const auto again = decodeOperationArgs(*encoded);
            if (!again || *again != *decoded)
                fail("arguments changed on a round trip");
        }
    }
    return 0;
}
