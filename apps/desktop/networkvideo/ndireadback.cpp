#include "networkvideo/ndireadback.h"

#include "audio/ndiprogramaudio.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndistate.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>

using plovis::platform::GpuDevice;
using plovis::platform::GpuFormat;
using plovis::platform::GpuMappedTexture;
using plovis::platform::GpuMapResult;
using plovis::platform::GpuTexture;
using plovis::platform::GpuTextureView;
using plovis::platform::GpuViewDimension;

namespace {

constexpr std::int64_t kStaleNs = 200'000'000;
constexpr std::int32_t kCompositeBit = 1;
constexpr std::int32_t kLayerBits = 2 | 4 | 8;

void reportError(NdiReadbackSource kind, const QString& text)
{
    if (kind == NdiReadbackSource::Program)
        setProgramNdiError(text);
    else
        setPreviewNdiError(text);
}

void goIdle(NdiReadback& readback)
{
    readback.stagingSlots.fill(NdiStagingSlot{});
    for (auto& spares : readback.spareArrays)
        spares.fill(QByteArray());
    readback.device.reset();
    readback.width = readback.height = readback.needMask = 0;
}

// The texture behind a view when it is one the readback can copy whole; null otherwise.
GpuTexture* sourceTexture(const GpuTextureView& view)
{
    GpuTexture* texture = view.texture;
    if (!texture || texture->format() != GpuFormat::Bgra8 || view.sampleCount != 1 || view.mipSlice != 0)
        return nullptr;
    // Textures here have one mip level and one array slice: only subresource 0 exists.
    int subresource = -1;
    if (view.dimension == GpuViewDimension::Texture2D)
        subresource = 0;
    else if (view.dimension == GpuViewDimension::Texture2DArray && view.arraySize == 1)
        subresource = view.firstArraySlice * 1;
    return subresource == 0 ? texture : nullptr;
}

// True when this array is the last reference to its bytes: every sender has let go of it. The
// acquire load pairs with the release in their dereference, so their reads are done before the
// bytes are written again.
bool soleOwner(QByteArray& array)
{
    const QArrayData* data = array.data_ptr().d_ptr();
    return data && data->ref_.loadAcquire() == 1;
}

// A staging texture of the device over a new array of width × height × 4 bytes; false when
// either cannot be had.
bool makeStaging(GpuDevice& device, std::int32_t width, std::int32_t height, QByteArray& bytes,
                 std::shared_ptr<GpuTexture>& texture)
{
    texture.reset();
    bytes = QByteArray();
    const std::int64_t size = std::int64_t(width) * 4 * std::int64_t(height);
    if (size > std::int64_t(std::numeric_limits<qsizetype>::max()))
        return false;
    bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    if (bytes.size() != qsizetype(size))
        return false;
    texture = device.createStagingTextureOver(reinterpret_cast<std::uint8_t*>(bytes.data()), width, height,
                                              width * 4);
    if (!texture)
        bytes = QByteArray();
    return bool(texture);
}

// Before a copy into the slot: its array must be its own. One a sender still holds becomes a
// spare and a spare nobody holds takes its place (or a new array when none is free).
bool ownStaging(NdiReadback& readback, int kind, QByteArray& bytes, std::shared_ptr<GpuTexture>& texture)
{
    if (soleOwner(bytes))
        return true;
    auto& spares = readback.spareArrays[std::size_t(kind)];
    QByteArray* free = nullptr;
    QByteArray* unused = nullptr;
    for (QByteArray& spare : spares) {
        if (spare.isNull())
            unused = unused ? unused : &spare;
        else if (!free && spare.size() == bytes.size() && soleOwner(spare))
            free = &spare;
    }
    if (free) {
        std::shared_ptr<GpuTexture> over = readback.device->createStagingTextureOver(
            reinterpret_cast<std::uint8_t*>(free->data()), readback.width, readback.height, readback.width * 4);
        if (!over)
            return false;
        std::swap(bytes, *free);
        texture = std::move(over);
        return true;
    }
    // All spares are still held: the oldest goes (with the sender that holds it).
    QByteArray held = std::move(bytes);
    if (!makeStaging(*readback.device, readback.width, readback.height, bytes, texture))
        return false;
    if (!unused) {
        std::rotate(spares.begin(), spares.begin() + 1, spares.end());
        unused = &spares.back();
    }
    *unused = std::move(held);
    return true;
}

// width × height × 4 bytes from a mapped texture, row by row on the device's row pool: for a
// map that does not give back the slot's own array. Empty when the size cannot be held.
QByteArray copyOut(GpuDevice& device, const GpuMappedTexture& mapped, std::int32_t width, std::int32_t height)
{
    const std::int64_t rowBytes = std::int64_t(width) * 4;
    const std::int64_t bytes = rowBytes * std::int64_t(height);
    if (width < 1 || height < 1 || bytes > std::int64_t(std::numeric_limits<qsizetype>::max())
        || mapped.rowPitch < rowBytes)
        return QByteArray();
    QByteArray out(qsizetype(bytes), Qt::Uninitialized);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    device.rowPool().parallelRows(height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memcpy(target + std::int64_t(y) * rowBytes, mapped.data + std::int64_t(y) * mapped.rowPitch,
                        std::size_t(rowBytes));
    });
    return out;
}

// The mapped picture as an array: the slot's own one when the map gave it back, a copy otherwise.
QByteArray mappedPicture(GpuDevice& device, const GpuMappedTexture& mapped, const QByteArray& own,
                         std::int32_t width, std::int32_t height)
{
    if (mapped.data == reinterpret_cast<const std::uint8_t*>(own.constData()) && mapped.rowPitch == width * 4)
        return own;
    return copyOut(device, mapped, width, height);
}

} // namespace

std::unique_ptr<NdiReadback> createNdiReadback(NdiReadbackSource kind)
{
    auto readback = std::make_unique<NdiReadback>();
    readback->kind = kind;
    return readback;
}

void readbackForNdi(NdiReadback& readback, const GpuTextureView& compositeView, const GpuTextureView& layerView,
                    std::int64_t timecode)
{
    std::int64_t generation = 0;
    std::int32_t need = 0;
    if (readback.kind == NdiReadbackSource::Program) {
        generation = activeProgramNdiGeneration();
        need = std::int32_t(activeProgramNdiSenderMask() & 15u);
    } else {
        generation = activePreviewNdiGeneration();
        need = generation != 0 ? kCompositeBit : 0;
    }
    if (generation == 0 || !compositeView.texture || need == 0) {
        goIdle(readback);
        return;
    }
    const bool compositeWanted = (need & kCompositeBit) != 0;
    const bool layerWanted = (need & kLayerBits) != 0;

    GpuTexture* composite = nullptr;
    GpuTexture* layer = nullptr;
    GpuDevice* device = nullptr;
    int width = 0, height = 0;
    for (int which = 0; which < 2; ++which) {
        const bool wanted = which == 0 ? compositeWanted : layerWanted;
        if (!wanted)
            continue;
        GpuTexture* texture = sourceTexture(which == 0 ? compositeView : layerView);
        if (!texture)
            return;
        if (!device) {
            device = texture->device();
            width = texture->width();
            height = texture->height();
        } else if (texture->device() != device || texture->width() != width || texture->height() != height) {
            return;
        }
        (which == 0 ? composite : layer) = texture;
    }
    if (!device)
        return;

    if (readback.device.get() != device || readback.width != width || readback.height != height
        || readback.needMask != need) {
        readback.stagingSlots.fill(NdiStagingSlot{});
        for (auto& spares : readback.spareArrays)
            spares.fill(QByteArray());
        readback.device = device->shared_from_this();
        readback.width = width;
        readback.height = height;
        readback.needMask = need;
        bool made = true;
        for (NdiStagingSlot& slot : readback.stagingSlots) {
            if (compositeWanted && !makeStaging(*device, width, height, slot.compositeBytes, slot.composite))
                made = false;
            if (layerWanted && !makeStaging(*device, width, height, slot.layerBytes, slot.layer))
                made = false;
        }
        if (!made) {
            reportError(readback.kind, QStringLiteral("NDI output: GPU readback allocation failed."));
            readback.width = 0;
            return;
        }
    }

    const std::int64_t now = ndiSteadyNowNs();
    for (NdiStagingSlot& slot : readback.stagingSlots) {
        if (slot.generation == 0)
            continue;
        if (slot.generation != generation || now - slot.copiedAt > kStaleNs) {
            slot.generation = 0;
            continue;
        }
        bool allMapped = true;
        bool failed = false;
        GpuMappedTexture mapped[2];
        const GpuTexture* staging[2] = {compositeWanted ? slot.composite.get() : nullptr,
                                        layerWanted ? slot.layer.get() : nullptr};
        for (int which = 0; which < 2; ++which) {
            if (!staging[which])
                continue;
            const GpuMapResult result = readback.device->mapForRead(staging[which], true, &mapped[which]);
            if (result != GpuMapResult::Mapped) {
                allMapped = false;
                failed = failed || result == GpuMapResult::Failed;
                break;
            }
        }
        QByteArray pixels[2];
        const bool fresh = slot.sequence > readback.lastDelivered;
        if (allMapped && fresh) {
            for (int which = 0; which < 2; ++which) {
                if (staging[which])
                    pixels[which] = mappedPicture(*readback.device, mapped[which],
                                                  which == 0 ? slot.compositeBytes : slot.layerBytes, width, height);
            }
        }
        // Nothing to unmap on this device.
        if (failed)
            reportError(readback.kind, QStringLiteral("NDI output: GPU readback failed."));
        if (allMapped) {
            if (fresh) {
                if (readback.kind == NdiReadbackSource::Program)
                    publishProgramNdiFrame(pixels[0], pixels[1], width, height, generation, slot.timecode);
                else
                    publishPreviewNdiFrame(pixels[0], width, height, generation, slot.timecode);
                readback.lastDelivered = slot.sequence;
            }
            slot.generation = 0;
        } else if (failed) {
            slot.generation = 0;
        }
    }

    for (NdiStagingSlot& slot : readback.stagingSlots) {
        if (slot.generation != 0)
            continue;
        if ((composite && !ownStaging(readback, 0, slot.compositeBytes, slot.composite))
            || (layer && !ownStaging(readback, 1, slot.layerBytes, slot.layer))) {
            reportError(readback.kind, QStringLiteral("NDI output: GPU readback allocation failed."));
            break;
        }
        // Streamed past the caches: nothing on this thread reads the pictures again, and a sender
        // reads them a frame later, after the next frame's work has been through the caches. Both
        // pictures in one call of the row pool.
        plovis::platform::GpuTextureCopy copies[2];
        int copyCount = 0;
        if (composite)
            copies[copyCount++] = {composite, slot.composite.get()};
        if (layer)
            copies[copyCount++] = {layer, slot.layer.get()};
        plovis::platform::copyGpuTexturesStreaming(copies, copyCount);
        slot.generation = generation;
        slot.sequence = ++readback.sequence;
        slot.copiedAt = now;
        slot.timecode = timecode != 0 ? timecode : ndiTimecodeNow();
        break;
    }
}
