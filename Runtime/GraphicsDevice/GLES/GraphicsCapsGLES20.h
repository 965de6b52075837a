#pragma once
// The OpenGL ES 2.0 device's capability set-up: entry points, multisampling,
// the shared detection, then every field the 2.0 device owns, from extension
// strings and limits (render-texture formats by probing a framebuffer). On
// a context that is really ES 3 (Mesa answers an ES 2 request so) only the
// extension strings count, as on an ES 2.0 driver.
//
// GL thread, during device creation.

#include <cstdint>

struct GraphicsCaps;

// InitCapsGLES20Base, then the 2.0 device's own fields.
void InitCapsGLES20(GraphicsCaps& caps);
// Entry points, multisampling, the shared detection, half-float type,
// program binary cache, uniform buffers (off) and fragment precision.
void InitCapsGLES20Base(GraphicsCaps& caps);
// APPLE resolve or IMG/EXT render-to-texture multisampling; fills the active
// entry points' multisample members (null when the pair is incomplete).
void SetupMultisampleGLES20(bool& hasResolveAPPLE, bool& hasRenderToTexture, uint32_t& samplesQuery);

// The framebuffer objects format probes attach to, saved bindings restored
// by End.
struct FormatProbeGLES20
{
    uint32_t savedFramebuffer = 0;
    uint32_t savedRenderbuffer = 0;
    uint32_t framebuffer = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t texture = 0;

    void Begin();
    void End();
};
// Whether an 8x8 texture of the format completes a framebuffer.
bool ProbeRenderTextureFormatGLES20(FormatProbeGLES20& probe, uint32_t internalFormat, uint32_t format,
                                    uint32_t type);
