#pragma once
// The recording client's objects that travel by address through the command
// stream: the worker fills their real-device part when it executes the
// command that creates them, and reads it in later commands.

#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <cstdint>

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

// A texture-combiner object of the client: the real object once it is made,
// and a copy of the caller's stages (the worker makes the real object from
// them later). Made and freed only through these functions, on either side:
// the worker frees it when it executes DeleteTextureCombiners.
struct ClientDeviceTextureCombiners
{
    TextureCombinersHandle realCombiners = nullptr;
    Shadewright::TextureStage* stages = nullptr;
    int32_t count = 0;

    static ClientDeviceTextureCombiners* Create(int count, const Shadewright::TextureStage* stages);
    static void Destroy(ClientDeviceTextureCombiners* combiners);
};

// A cell that receives one real object from the worker: the real VBO of a
// threaded VBO, or the real handle of a reserved program. Freed by whoever
// deletes the real object (the worker, while it runs the stream).
void** CreateClientDeviceCell();
void DestroyClientDeviceCell(void** cell);

// A handle record of the reserved buffer slots: the real handle (0 until the
// worker made it) and the value the caller gave for that element.
struct ClientDeviceHandleRecord
{
    uintptr_t realHandle = 0;
    int32_t value = 0;
};
ClientDeviceHandleRecord* CreateClientDeviceHandleRecord(int32_t value);
void DestroyClientDeviceHandleRecord(ClientDeviceHandleRecord* record);
