#include "multioutput/widgets/auxkeystoneshader.h"

#include "video/outputkernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plovis {

namespace {

gboolean onDraw(GstElement*, gpointer, gpointer frame, guint64, guint64, gpointer userData)
{
    auto* shader = static_cast<std::shared_ptr<AuxKeystoneShader>*>(userData);
    if (frame && *shader)
        (*shader)->draw(*static_cast<platform::GpuTexture*>(frame));
    return TRUE;
}

void releaseShader(gpointer userData, GClosure*)
{
    delete static_cast<std::shared_ptr<AuxKeystoneShader>*>(userData);
}

void fillBlack(platform::GpuTexture& frame, int rowBegin, int rowEnd)
{
    for (int y = rowBegin; y < rowEnd; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(frame.row(y));
        std::fill(row, row + frame.width(), 0xff000000u);  // BGRA black, opaque
    }
}

void fadeRows(platform::GpuTexture& frame, float fade, int rowBegin, int rowEnd)
{
    const int gain = int(std::lround(std::clamp(1.0f - fade, 0.0f, 1.0f) * 256.0f));
    for (int y = rowBegin; y < rowEnd; ++y) {
        std::uint8_t* p = frame.row(y);
        for (int x = 0; x < frame.width(); ++x, p += 4) {
            p[0] = std::uint8_t((p[0] * gain) >> 8);
            p[1] = std::uint8_t((p[1] * gain) >> 8);
            p[2] = std::uint8_t((p[2] * gain) >> 8);
        }
    }
}

} // namespace

std::shared_ptr<AuxKeystoneShader> AuxKeystoneShader::attach(GstElement* overlay)
{
    if (!overlay)
        return {};
    auto shader = std::make_shared<AuxKeystoneShader>();
    g_signal_connect_data(overlay, "draw", G_CALLBACK(onDraw), new std::shared_ptr<AuxKeystoneShader>(shader),
                          releaseShader, GConnectFlags(0));
    return shader;
}

void AuxKeystoneShader::setUniforms(const AuxKeystoneUniforms& uniforms)
{
    std::lock_guard lock(mutex_);
    uniforms_ = uniforms;
}

AuxKeystoneUniforms AuxKeystoneShader::uniforms() const
{
    std::lock_guard lock(mutex_);
    return uniforms_;
}

void AuxKeystoneShader::draw(platform::GpuTexture& frame)
{
    const AuxKeystoneUniforms u = uniforms();
    platform::GpuDevice* device = frame.device();
    const auto rows = [&](const std::function<void(int, int)>& kernel) {
        if (device)
            device->rowPool().parallelRows(frame.height(), kernel);
        else
            kernel(0, frame.height());
    };
    if (u.blank) {
        rows([&](int begin, int end) { fillBlack(frame, begin, end); });
        return;
    }
    const bool warp = u.hatch || u.h != kIdentityKeystoneHomography;
    if (warp && device) {
        if (!scratch_ || scratch_->width() != frame.width() || scratch_->height() != frame.height())
            scratch_ = frame.deviceRef()->createTexture(frame.width(), frame.height(), frame.format());
        if (scratch_ && platform::copyGpuTexture(frame, *scratch_)) {
            KeystonePass pass;
            pass.homography = u.h;
            pass.pattern = u.hatch;
            rows([&](int begin, int end) { keystoneRows(*scratch_, frame, pass, begin, end); });
        }
    }
    if (u.fade > 0.0f)
        rows([&](int begin, int end) { fadeRows(frame, u.fade, begin, end); });
}

KeystoneHomography fitKeystoneHomography(const KeystoneHomography& h, double windowAspect)
{
    constexpr double frameAspect = 16.0 / 9.0;
    if (!(windowAspect > 0.0) || !std::isfinite(windowAspect))
        return h;
    // Picture rectangle inside the window, in normalised window coordinates.
    const double w = std::min(1.0, frameAspect / windowAspect);
    const double hh = std::min(1.0, windowAspect / frameAspect);
    const double x0 = (1.0 - w) / 2.0, y0 = (1.0 - hh) / 2.0;
    // F maps a window point into frame coordinates; the result is h after F.
    const double f[9] = {1.0 / w, 0, -x0 / w, 0, 1.0 / hh, -y0 / hh, 0, 0, 1};
    KeystoneHomography out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(h[r * 3 + k]) * f[k * 3 + c];
            out[r * 3 + c] = float(sum);
        }
    return out;
}

} // namespace plovis
