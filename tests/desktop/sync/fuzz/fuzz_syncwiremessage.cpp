// libFuzzer target: decodeSyncMessage on whatever plaintext a frame opened to. A message that
// decodes encodes again to the same object and tail and decodes to them once more.

#include "sync/syncmessage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray plaintext(reinterpret_cast<const char*>(data), qsizetype(size));
    QJsonObject message;
    QByteArray tail;
    if (!decodeSyncMessage(plaintext, &message, &tail))
        return 0;
    QJsonObject again;
    QByteArray againTail;
    if (!decodeSyncMessage(encodeSyncMessage(message, tail), &again, &againTail) || again != message
        || againTail != tail) {
        std::fprintf(stderr, "sync wire message fuzz: round trip changed the message\n");
        std::abort();
    }
    return 0;
}
