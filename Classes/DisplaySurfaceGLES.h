#pragma once
// The GL ES forms of the display-surface operations (DisplaySurface.h), the
// display contexts and the GL error report. Every GL-touching operation runs
// with the record's context current and restores the caller's.
//
// Threads: main thread only.

#include <memory>

class GlesContext;
class GlesLayer;
struct KeltoDisplaySurfaceGLES;

// Once, when graphics are ready: the capability flags from the selected API
// (ES 3.0 has all three; ES 2.0 asks the extensions).
void InitRenderingGLES();

bool CreateSystemRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface);
bool CreateRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(KeltoDisplaySurfaceGLES* surface);
bool CreateSharedDepthbufferGLES(KeltoDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(KeltoDisplaySurfaceGLES* surface);
void CreateEngineRenderBuffersGLES(KeltoDisplaySurfaceGLES* surface);
void DestroyEngineRenderBuffersGLES(KeltoDisplaySurfaceGLES* surface);
// Resolve, screenshot, the render plugin's onFrameResolved, the target blit
// and the discards; then the system buffer is shown on the layer.
void PreparePresentGLES(KeltoDisplaySurfaceGLES* surface);
void PresentGLES(KeltoDisplaySurfaceGLES* surface);
// The main display's engine surfaces become the render target.
void StartFrameRenderingGLES();

// A context in shared's share group and API; without one, the highest API
// (3 from OS 7.0, else 2) the engine supports and EGL can make. Null when
// none can be made.
std::unique_ptr<GlesContext> CreateEAGLContext(GlesContext* shared);

// Scope: makes context current for its lifetime when it is not already,
// then restores the previous one.
class EAGLContextSetCurrentAutoRestore
{
public:
    explicit EAGLContextSetCurrentAutoRestore(GlesContext* context);
    ~EAGLContextSetCurrentAutoRestore();
    EAGLContextSetCurrentAutoRestore(const EAGLContextSetCurrentAutoRestore&) = delete;
    EAGLContextSetCurrentAutoRestore& operator=(const EAGLContextSetCurrentAutoRestore&) = delete;

private:
    GlesContext* m_Old;
    GlesContext* m_New;
};

// The renderbuffer bound to GL_RENDERBUFFER takes (or gives back) the
// layer's drawable storage; false when refused.
bool AllocateRenderBufferStorageFromEAGLLayer(GlesContext* context, GlesLayer* layer);
void DeallocateRenderBufferStorageFromEAGLLayer(GlesContext* context);

// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL has an error pending.
void CheckGLESError(const char* file, int line);
#define KELTO_CHECK_GLES_ERROR() CheckGLESError(__FILE__, __LINE__)
