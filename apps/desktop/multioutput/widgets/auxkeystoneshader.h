#pragma once

// The keystone pass of an extra output's pictures: the uniforms the deck sets (homography,
// crosshatch test picture, blank, fade) and the drawing into each frame of a "plovisoverlay"
// element, which stands in for a fragment shader on the CPU compositor.

#include "multioutput/keystonecorners.h"

#include "platform/gpu/gpu.h"

#include <gst/gst.h>

#include <memory>
#include <mutex>

namespace plovis {

struct AuxKeystoneUniforms
{
    KeystoneHomography h = kIdentityKeystoneHomography;  // output -> source, row-major
    bool hatch = false;   // crosshatch test picture instead of the source
    bool blank = false;   // black
    float fade = 0.0f;    // colour values times (1 - fade)

    friend bool operator==(const AuxKeystoneUniforms&, const AuxKeystoneUniforms&) = default;
};

class AuxKeystoneShader
{
public:
    // Connects the pass to the "draw" signal of a plovisoverlay element; the element keeps a
    // reference to the shader until it is finalised. Null for a null element.
    static std::shared_ptr<AuxKeystoneShader> attach(GstElement* overlay);

    // Any thread.
    void setUniforms(const AuxKeystoneUniforms& uniforms);
    AuxKeystoneUniforms uniforms() const;

    // Streaming thread: draws one BGRA frame in place.
    void draw(platform::GpuTexture& frame);

private:
    mutable std::mutex mutex_;  // guards uniforms_
    AuxKeystoneUniforms uniforms_;
    std::shared_ptr<platform::GpuTexture> scratch_;  // streaming thread only
};

// The homography that first letterboxes the 16:9 output frame into a window of this aspect
// (width / height) and then applies h: what a sink keeping the frame's aspect would show.
KeystoneHomography fitKeystoneHomography(const KeystoneHomography& h, double windowAspect);

} // namespace plovis
