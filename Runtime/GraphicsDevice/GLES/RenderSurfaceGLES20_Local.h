#pragma once
// The render-surface module's state, shared by its two sources (surfaces and
// display records; framebuffers, binding and load actions).

#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"

#include <map>

struct RenderTargetSetOrderGLES20
{
    bool operator()(const RenderTargetSetGLES20& a, const RenderTargetSetGLES20& b) const;
};

struct RenderSurfaceModuleGLES20
{
    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES20 nullColour;
    RenderSurfaceGLES20 nullDepth;
    RenderSurfaceGLES20 displayColour;
    RenderSurfaceGLES20 displayDepth;
    RenderTargetSetGLES20 defaultSet;
    RenderTargetSetGLES20 active;
    RenderTargetSetGLES20 bound;
    std::map<RenderTargetSetGLES20, uint32_t, RenderTargetSetOrderGLES20> framebuffers;
    int displayColourFormat = 0;
    bool framebufferInfo = false;
    bool targetsBound = true;
    int viewport[4] = {0, 0, 0, 0};
    int scissor[4] = {0, 0, 0, 0};
};

RenderSurfaceModuleGLES20& SurfacesGLES20();

// The set (colour or the null colour, depth or the null depth, 1, 0, -1).
RenderTargetSetGLES20 SingleTargetSetGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth);
// The cached framebuffer of set, made (and left bound) on a miss.
uint32_t GetOrCreateFramebufferGLES20(const RenderTargetSetGLES20& set);
// Binds the framebuffer of set with the stored viewport and scissor.
void BindSetFramebufferGLES20(const RenderTargetSetGLES20& set);
bool SetHoldsSurfaceGLES20(const RenderTargetSetGLES20& set, const RenderSurfaceGLES20* surface);
// The GL texture of a texture ID; 0 when none.
uint32_t GetGLTextureGLES20(TextureID texture);
bool IsDepthFormatGLES20(int format);
// glDiscardFramebufferEXT of the flagged attachments.
void DiscardSurfacesGLES20(bool colour, bool depth, uint32_t target);
