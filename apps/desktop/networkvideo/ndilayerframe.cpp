/*
 * Makes the bytes one sender kind transmits out of a slot's pictures. ndiLayerFrame chooses a
 * per-pixel rule by kind and convertLayer runs it over a copy of the overlay layer, while the
 * composite is returned unconverted. The slot itself stays unchanged, so several kinds can be made
 * from the same one.
 */
#include "networkvideo/ndilayerframe.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// min(⌊(c × 255 + ⌊a / 2⌋) / a⌋, 255) for every alpha a ≥ 1 and colour c: one lookup per colour
// instead of a division (64 KiB, built on first use).
struct UnpremultiplyTable
{
    std::array<std::array<std::uint8_t, 256>, 256> byAlpha{};
    UnpremultiplyTable()
    {
        for (std::uint32_t a = 1; a < 256; ++a) {
            // With a = 128 and c = 64 this is (16320 + 64) / 128 = 128. A colour above its alpha
            // would pass 255 and is clamped. Row 0 stays zero.
            for (std::uint32_t c = 0; c < 256; ++c)
                byAlpha[a][c] = std::uint8_t(std::min<std::uint32_t>((c * 255 + a / 2) / a, 255));
        }
    }
};

const UnpremultiplyTable& unpremultiplyTable()
{
    static const UnpremultiplyTable table;
    return table;
}

inline void unpremultiplyColours(std::uint8_t* p, const std::array<std::uint8_t, 256>& row)
{
    p[0] = row[p[0]];
    p[1] = row[p[1]];
    p[2] = row[p[2]];
}

template<typename Pixel>
QByteArray convertLayer(const QByteArray& layer, Pixel pixel)
{
    QByteArray out = layer;
    if (out.isEmpty())
        return out;
    // The non-const data() detaches the shared array, so the writes below never reach the slot's
    // layer.
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    const qsizetype count = out.size() / 4;
    for (qsizetype i = 0; i < count; ++i, p += 4)
        pixel(p);
    return out;
}

} // namespace

QByteArray ndiLayerFrame(const NdiFrameSlot& taken, NdiSenderKind kind, bool fillPremultiplied)
{
    switch (kind) {
    case NdiSenderKind::Composite:
        return taken.frame;
    case NdiSenderKind::Key:
        return convertLayer(taken.layer, [](std::uint8_t* p) {
            // The alpha becomes an opaque grey: 0 gives black, 255 white.
            p[0] = p[1] = p[2] = p[3];
            p[3] = 255;
        });
    case NdiSenderKind::Fill:
        if (fillPremultiplied) {
            return convertLayer(taken.layer, [](std::uint8_t* p) {
                // Colour left under zero alpha would become visible once the pixel is made opaque.
                if (p[3] == 0)
                    p[0] = p[1] = p[2] = 0;
                p[3] = 255;
            });
        }
        return convertLayer(taken.layer, [&table = unpremultiplyTable()](std::uint8_t* p) {
            if (p[3] == 0)
                p[0] = p[1] = p[2] = 0;
            else
                unpremultiplyColours(p, table.byAlpha[p[3]]);
            p[3] = 255;
        });
    case NdiSenderKind::Alpha:
        // Same colours as the straight fill, but the alpha byte is kept.
        return convertLayer(taken.layer, [&table = unpremultiplyTable()](std::uint8_t* p) {
            if (p[3] == 0)
                p[0] = p[1] = p[2] = 0;
            else
                unpremultiplyColours(p, table.byAlpha[p[3]]);
        });
    }
    return QByteArray();
}
