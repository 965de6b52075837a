#pragma once
// The internal calls of the rendering classes (cameras, lights, meshes,
// renderers, materials, shaders, text assets, textures, the screen and
// texture drawing), of text generation, fonts, the screen-space GUI elements
// and gradients, and the web request's texture. They live above the
// rendering libraries, so the engine's start-up list registers them after
// the scripting layer's own (RegisterAllInternalCalls).
//
// Thread: main thread, before any script runs.

#include <cstdint>

void RegisterRenderingInternalCalls();

// The names RegisterRenderingInternalCalls registers (count into count).
const char* const* GetRenderingInternalCallNames(int32_t& count);
