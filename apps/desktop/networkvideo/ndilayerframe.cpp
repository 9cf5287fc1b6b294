#include "networkvideo/ndilayerframe.h"

#include <algorithm>
#include <cstdint>

namespace {

// Undoes the premultiplication, rounded to nearest.
inline std::uint8_t unpremultiply(std::uint32_t colour, std::uint32_t alpha)
{
    return std::uint8_t(std::min<std::uint32_t>((colour * 255 + alpha / 2) / alpha, 255));
}

template<typename Pixel>
QByteArray convertLayer(const QByteArray& layer, Pixel pixel)
{
    QByteArray out = layer;
    if (out.isEmpty())
        return out;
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
            p[0] = p[1] = p[2] = p[3];
            p[3] = 255;
        });
    case NdiSenderKind::Fill:
        if (fillPremultiplied) {
            return convertLayer(taken.layer, [](std::uint8_t* p) {
                if (p[3] == 0)
                    p[0] = p[1] = p[2] = 0;
                p[3] = 255;
            });
        }
        return convertLayer(taken.layer, [](std::uint8_t* p) {
            const std::uint32_t a = p[3];
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
            } else {
                p[0] = unpremultiply(p[0], a);
                p[1] = unpremultiply(p[1], a);
                p[2] = unpremultiply(p[2], a);
            }
            p[3] = 255;
        });
    case NdiSenderKind::Alpha:
        return convertLayer(taken.layer, [](std::uint8_t* p) {
            const std::uint32_t a = p[3];
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                return;
            }
            p[0] = unpremultiply(p[0], a);
            p[1] = unpremultiply(p[1], a);
            p[2] = unpremultiply(p[2], a);
        });
    }
    return QByteArray();
}
