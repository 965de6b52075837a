#pragma once
// Display surface records: what one display (the device's screen or an
// external one) renders into. The base is shared by every rendering API; the
// GL ES record adds the display's context and GL objects. Four groups are
// built in this order and each is either absent or complete: the system
// surface (the colour buffer the layer shows), the rendering surface (a
// target texture when the engine renders at another size, a multisample
// buffer), the shared depth buffer, and the engine render surfaces that wrap
// the GL objects of the other three.
//
// The operations without suffix dispatch on the record's api (the Metal
// forms come with the Metal back end; until then a Metal record has no
// surfaces and the operations skip it). Each create step first destroys the
// group it replaces; a create step that fails (GL refused storage, a
// framebuffer is incomplete) logs why, leaves its group absent and answers
// false.
//
// Threads: main thread only.

#include "Runtime/IPhone/EngineInterface.h"

#include <cstdint>
#include <memory>

class GlesContext;
class GlesLayer;

struct KeltoDisplaySurfaceBase
{
    KeltoRenderBuffer engineColorBuffer = nullptr; // what the engine renders colour into
    KeltoRenderBuffer engineDepthBuffer = nullptr;
    KeltoRenderBuffer systemColorBuffer = nullptr; // the display's own buffer, only beside a target or MSAA
    KeltoRenderBuffer systemDepthBuffer = nullptr;
    void* cvTextureCache = nullptr; // the video texture cache behind the target (none here yet)
    void* cvTextureCacheTexture = nullptr;
    void* cvPixelBuffer = nullptr;
    uint32_t targetW = 0, targetH = 0; // the size the engine renders at, pixels
    uint32_t systemW = 0, systemH = 0; // the display's colour buffer, pixels
    int32_t msaaSamples = 0;           // 0 without multisampling support; buffers only above 1
    int32_t useCVTextureCache = 0;     // forces a target texture even at screen size
    int32_t use32bitColor = 0;         // RGBA8, else RGB565
    int32_t use24bitDepth = 0;         // 24-bit depth (+ stencil when packed), else 16-bit
    int32_t allowScreenshot = 0;       // the main display captures script screenshots
    int32_t api = kKeltoApiNone;

    virtual ~KeltoDisplaySurfaceBase() = default;
};

struct KeltoDisplaySurfaceGLES : KeltoDisplaySurfaceBase
{
    GlesLayer* layer = nullptr;           // the view's layer; not owned
    std::unique_ptr<GlesContext> context; // shares the main context's objects
    unsigned systemFB = 0;
    unsigned systemColorRB = 0; // storage from the layer's drawable
    unsigned targetFB = 0;
    unsigned targetColorRT = 0; // texture; only with targetFB
    unsigned msaaFB = 0;
    unsigned msaaColorRB = 0;
    unsigned depthRB = 0;     // on the framebuffer the engine renders into
    unsigned colorFormat = 0; // GL_RGBA8_OES or GL_RGB565
    unsigned depthFormat = 0; // GL_DEPTH_COMPONENT16, _24_OES or GL_DEPTH24_STENCIL8_OES

    KeltoDisplaySurfaceGLES();
    ~KeltoDisplaySurfaceGLES() override;
};

// What a display is asked to rebuild its surface with. renderW/renderH of 0
// or less: the screen's size.
struct RenderingSurfaceParams
{
    int msaaSampleCount = 0;
    int renderW = -1;
    int renderH = -1;
    bool use32bitColor = true;
    bool use24bitDepth = true;
    bool useCVTextureCache = false;
};

// Shell-wide capabilities, set once when graphics are ready.
extern bool discardSupported;
extern bool msaaSupported;
extern bool packedDepthStencilSupported;

bool CreateSystemRenderingSurface(KeltoDisplaySurfaceBase* surface);
bool CreateRenderingSurface(KeltoDisplaySurfaceBase* surface);
bool CreateSharedDepthbuffer(KeltoDisplaySurfaceBase* surface);
void CreateEngineRenderBuffers(KeltoDisplaySurfaceBase* surface);
void DestroySystemRenderingSurface(KeltoDisplaySurfaceBase* surface);
void DestroyRenderingSurface(KeltoDisplaySurfaceBase* surface);
void DestroySharedDepthbuffer(KeltoDisplaySurfaceBase* surface);
void DestroyEngineRenderBuffers(KeltoDisplaySurfaceBase* surface);
void PreparePresent(KeltoDisplaySurfaceBase* surface);
void Present(KeltoDisplaySurfaceBase* surface);
void StartDisplayFrameRendering(KeltoDisplaySurfaceBase* surface);
void EndDisplayFrameRendering(KeltoDisplaySurfaceBase* surface);
// Per frame, for the selected API.
void StartFrameRendering();
void EndFrameRendering();
// Whether the record has its system buffer (GL ES: systemFB).
bool HasSystemRenderingSurface(const KeltoDisplaySurfaceBase* surface);

// Tests: the capability flags back to false.
void ResetDisplayCapabilities();
