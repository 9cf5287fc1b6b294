// libFuzzer target: a family number and a run of input reports from a panel. Whatever the
// bytes, every event names a key or dial the family has, touch events carry no index, and the
// edge state keeps the family's lengths.

#include "streamdeck/streamdeckreports.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, int family)
{
    std::fprintf(stderr, "stream deck input fuzz: %s (family %d)\n", what, family);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // -1 and 5, 6 are numbers no row has: they decode as the first row.
    const int familyNumber = int(data[0] % 8) - 1;
    const StreamDeckFamily& family = streamDeckFamily(familyNumber);
    StreamDeckInputState state(family);
    std::size_t at = 1;
    while (at < size) {
        // One length byte, then that many report bytes (cut at the end of the input).
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const QByteArray report(reinterpret_cast<const char*>(data + at + 1), qsizetype(length));
        at += 1 + length;
        for (const StreamDeckEvent& event : decodeStreamDeckInput(state, report)) {
            switch (event.type) {
            case StreamDeckEventType::KeyDown:
            case StreamDeckEventType::KeyUp:
                if (event.index < 0 || event.index >= family.keyCount + family.touchKeyCount)
                    fail("key index out of range", familyNumber);
                break;
            case StreamDeckEventType::DialTurn:
                if (event.value == 0 || event.value < -128 || event.value > 127)
                    fail("dial turn value", familyNumber);
                [[fallthrough]];
            case StreamDeckEventType::DialDown:
            case StreamDeckEventType::DialUp:
                if (event.index < 0 || event.index >= family.dialCount)
                    fail("dial index out of range", familyNumber);
                break;
            case StreamDeckEventType::TouchShort:
            case StreamDeckEventType::TouchLong:
            case StreamDeckEventType::TouchDrag:
                if (event.index != 0 || event.x < 0 || event.x > 0xFFFF || event.y < 0 || event.y > 0xFFFF)
                    fail("touch event", familyNumber);
                break;
            }
            if (describeStreamDeckEvent(event).isEmpty())
                fail("event without text", familyNumber);
        }
        if (state.keyStates().size() != family.keyCount + family.touchKeyCount
            || state.dialStates().size() != family.dialCount)
            fail("state lengths changed", familyNumber);
    }
    return 0;
}
