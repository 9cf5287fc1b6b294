// libFuzzer target: the frame cipher's open path. The first byte picks the expected type; the
// rest is opened once as a received frame (it must never crash, and bytes the fuzzer made up
// never open: it does not have the key), and is read as a list of counters in which authentic
// frames arrive: a counter is never accepted twice, and one above every earlier counter always
// is. A frame with a changed byte is refused and leaves the window as it was.

#include "sync/framecipher.h"
#include "sync/syncrandom.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

using namespace plovis::sync;

namespace {

void fail(const char* what, unsigned long long counter)
{
    std::fprintf(stderr, "frame cipher fuzz: %s (counter %llu)\n", what, counter);
    std::abort();
}

// Twelve scripted bytes per key: the sender id and a first counter of 0.
class FixedRandom final : public SyncRandomSource
{
public:
    explicit FixedRandom(unsigned char sender) : sender(sender) {}
    bool fill(unsigned char* out, int count) override
    {
        std::memset(out, 0, size_t(count));
        out[0] = sender;
        return true;
    }
    unsigned char sender;
};

const char kTypes[] = {FrameCipher::kHandshakeFrame, FrameCipher::kControlFrame, FrameCipher::kMediaFrame,
                       FrameCipher::kHeartbeatFrame};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const char type = kTypes[data[0] % 4];
    const unsigned char keyBytes[32] = {7, 1, 2, 3};
    const SyncSecret key(keyBytes, sizeof keyBytes);
    FixedRandom sendRandom(1), receiveRandom(2);
    FrameCipher sender(sendRandom), receiver(receiveRandom);
    if (!sender.setKey(key) || !receiver.setKey(key))
        fail("cannot key", 0);

    const QByteArray raw(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (receiver.open(type, raw))
        fail("made-up bytes opened", 0);

    // Counters 1..256 of the sender, opened in the order the input gives.
    std::map<unsigned, QByteArray> frames;
    std::set<unsigned> accepted;
    unsigned highest = 0;
    for (std::size_t i = 1; i < size && i < 200; ++i) {
        const unsigned counter = unsigned(data[i]) + 1;
        while (frames.size() < counter)
            frames.emplace(unsigned(frames.size() + 1), sender.seal(type, QByteArray::number(frames.size() + 1)));
        QByteArray frame = frames.at(counter);
        if (data[i] & 1) {
            QByteArray changed = frame;
            const int at = int(data[i] * 7u % unsigned(changed.size()));
            changed[at] = char(changed.at(at) ^ 0x20);
            if (receiver.open(type, changed))
                fail("changed frame opened", counter);
        }
        const bool fresh = receiver.open(type, frame).has_value();
        if (fresh && !accepted.insert(counter).second)
            fail("counter accepted twice", counter);
        if (counter > highest && !fresh)
            fail("newest counter refused", counter);
        highest = std::max(highest, counter);
    }
    return 0;
}
