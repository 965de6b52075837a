#pragma once
// The process-wide map from TextureID to a back end's native texture handle
// (a GL texture name, or a Metal texture record). Shared by every device and
// outliving them. Guarded by one lock: in threaded mode the render thread
// registers textures while the main thread looks them up.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

using NativeTextureHandle = uintptr_t; // 0 = none

// Makes the map ready; later calls do nothing. Every other function calls it.
void InitNativeTextureMap();

// Inserts or overwrites the handle of id.
void SetNativeTexture(TextureID id, NativeTextureHandle handle);
// The handle of id; 0 when none was registered.
NativeTextureHandle FindNativeTexture(TextureID id);
// Removes id; false when it was not there.
bool RemoveNativeTexture(TextureID id);
size_t GetNativeTextureCount();
