#pragma once
// The recording client's objects that travel by address through the command
// stream: the worker fills their real-device part when it executes the
// command that creates them, and reads it in later commands.

#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <atomic>
#include <cstdint>

class VBO;

// A state object of the client: the description first (the worker hands the
// object to the real device as the description), then the real state.
template<class Description, class RealState>
struct ClientDeviceState
{
    Description description;
    const RealState* realState = nullptr;
};
using ClientDeviceBlendState = ClientDeviceState<GfxBlendDesc, GfxBlendState>;
using ClientDeviceDepthState = ClientDeviceState<GfxDepthDesc, GfxDepthState>;
using ClientDeviceStencilState = ClientDeviceState<GfxStencilDesc, GfxStencilState>;
using ClientDeviceRasterState = ClientDeviceState<GfxRasterDesc, GfxRasterState>;

// A client render surface (made with plain new; the worker deletes it on
// DestroyRenderSurface). A null real surface stands for the back buffer.
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    RenderSurfaceHandle realSurface;
    int32_t format = 0;       // depth surfaces: the depth format
    int32_t surfaceState = 0; // 0 none, 1 cleared, 2 drawn into, 3 kept
};

// A texture-combiner object of the client: the real object once made, and
// the caller's stages (count of them) that the worker creates it from.
struct ClientDeviceCombiners : TextureCombiners
{
    ClientDeviceCombiners() = default;
    ClientDeviceCombiners(const ClientDeviceCombiners&) = delete;
    ClientDeviceCombiners& operator=(const ClientDeviceCombiners&) = delete;
    ~ClientDeviceCombiners() { delete[] stages; }

    TextureCombinersHandle realCombiners = nullptr;
    uint8_t* stages = nullptr; // bytes of count Shadewright::TextureStage records
    int32_t count = 0;
};

// The cell of a ThreadedVBO that holds its real buffer: filled by the worker
// when it creates the buffer (or at once without a render thread), read by
// the client's thread only to ask for the buffer's memory size.
using ThreadedVBOCell = std::atomic<VBO*>;
