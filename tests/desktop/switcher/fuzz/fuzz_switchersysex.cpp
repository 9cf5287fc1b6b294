// libFuzzer target: a MIDI input stream through the exclusive-message assembler, the DT1 check
// and the program source decoder, as the USB MIDI driver runs them. Whatever the bytes, every
// message handed over is bounded and framed, every parsed reply really is a DT1 of the model,
// and the decoder's state stays inside its ranges.

#include "switcher/rolandsysex.h"
#include "switcher/switcherprogramsourcedecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, int model)
{
    std::fprintf(stderr, "switcher sysex fuzz: %s (model %d)\n", what, model);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int modelNumber = int(data[0] % 14) - 1; // -1 is no row: the first row answers
    const auto model = SwitcherModel(modelNumber);
    const int deviceId = data[1];
    const SwitcherModelInfo& row = switcherModelInfo(model);
    SwitcherProgramSourceDecoder decoder(model);
    QByteArray buffer;
    std::size_t at = 2;
    while (at < size) {
        // One length byte, then that many stream bytes: one read of the MIDI input.
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const QByteArray chunk(reinterpret_cast<const char*>(data + at + 1), qsizetype(length));
        at += 1 + length;
        collectSysExBytes(buffer, chunk, [&](const QByteArray& message) {
            if (message.size() > 1024 || quint8(message.front()) != 0xF0 || quint8(message.back()) != 0xF7)
                fail("message not framed or over the bound", modelNumber);
            QByteArray address;
            QByteArray data;
            if (!parseRolandDt1(model, deviceId, message, address, data))
                return;
            if (address.size() != 3 || data.isEmpty())
                fail("parsed reply without address or data", modelNumber);
            if (buildRolandSysEx(model, deviceId, kRolandDt1, address + data) != message)
                fail("parsed reply does not rebuild", modelNumber);
            if (data.size() != 1)
                return;
            const int result = decoder.decode(quint8(data[0]));
            if (result < 0 || result > 2)
                fail("decoder result", modelNumber);
            if (decoder.step < 0 || decoder.step > 2 || decoder.resolvedInput < -1
                || decoder.resolvedInput >= row.inputCount || decoder.lastSource > row.maxSourceValue)
                fail("decoder state out of range", modelNumber);
            const QByteArray next = decoder.requestAddress();
            if (!next.isEmpty() && next.size() != 3)
                fail("request address length", modelNumber);
        });
        if (buffer.size() > 1024)
            fail("assembler buffer over its bound", modelNumber);
    }
    return 0;
}
