#pragma once
// The Metal forms of the display-surface operations (DisplaySurface.h): a
// display's CAMetalLayer, the drawable of the current frame, the optional
// target and multisample textures, depth and stencil textures, and the
// engine's surface records over them; the frame numbering and the commit
// with a completion handler that reports each frame back to the engine.
//
// Threads: main thread only (the completion handler only passes its frame
// number on).

#include "Classes/DisplaySurface.h"
#include "Platform/Metal/MetalObject.h"

#include <atomic>
#include <cstdint>

namespace Mtl
{
class CommandQueue;
class Device;
class Drawable;
class MetalLayer;
class Texture;
}

struct KeltoDisplaySurfaceMTL : KeltoDisplaySurfaceBase
{
    Mtl::MetalLayer* layer = nullptr; // the view's layer; not owned
    Mtl::Strong<Mtl::Device> device;
    Mtl::Strong<Mtl::CommandQueue> commandQueue;
    Mtl::Strong<Mtl::Drawable> drawable;        // this frame's; none between frames
    Mtl::Strong<Mtl::Texture> systemColorRB;    // the drawable's texture
    Mtl::Strong<Mtl::Texture> targetColorRT;    // "targetColorRT"; only at another size
    Mtl::Strong<Mtl::Texture> targetAAColorRT;  // "targetAAColorRT"; only with 2+ samples
    Mtl::Strong<Mtl::Texture> depthRB;          // Depth32Float
    Mtl::Strong<Mtl::Texture> stencilRB;        // Stencil8
    uint32_t colorFormat = 0;                   // BGRA8Unorm once the system surface exists
    uint32_t depthFormat = 0;                   // kept for symmetry with GL ES; 0

    KeltoDisplaySurfaceMTL();
    ~KeltoDisplaySurfaceMTL() override;
};

bool CreateSystemRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* surface);
bool CreateRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* surface);
bool CreateSharedDepthbufferMTL(KeltoDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(KeltoDisplaySurfaceMTL* surface);
void CreateEngineRenderBuffersMTL(KeltoDisplaySurfaceMTL* surface);
void DestroyEngineRenderBuffersMTL(KeltoDisplaySurfaceMTL* surface);
void PreparePresentMTL(KeltoDisplaySurfaceMTL* surface);
void PresentMTL(KeltoDisplaySurfaceMTL* surface);
// Frame start on the main display's record (numbers from 1).
void StartFrameRenderingMTL(KeltoDisplaySurfaceMTL* mainSurface);
void StartDisplayFrameRenderingMTL(KeltoDisplaySurfaceMTL* surface);
void EndDisplayFrameRenderingMTL(KeltoDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL();
// The process-wide frame number last started.
int32_t GetMetalFrameCounter();
