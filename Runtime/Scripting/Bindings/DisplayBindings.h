#pragma once
// What the internal calls of KeltoEngine.Display need from the application
// shell's displays: the platform layer installs the table when it installs
// its services. Without it every display reads 0 x 0 with no buffers and
// requests change nothing.
//
// Thread: main thread.

#include <cstdint>

// The managed RenderBuffer value: an int32, then the buffer handle.
struct ScriptingRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* buffer;
};

struct DisplayHooks
{
    // The display's surface size (its surface is made first when missing).
    void (*getSystemSize)(void* screen, int32_t* width, int32_t* height) = nullptr;
    void (*getRenderBuffers)(void* screen, void** color, void** depth) = nullptr;
    // The main screen: the engine's requested rendering resolution; another
    // screen: its display's rendering-resolution request.
    void (*setRenderingResolution)(void* screen, int32_t width, int32_t height) = nullptr;
};

void SetDisplayHooks(const DisplayHooks& hooks);
