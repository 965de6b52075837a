#pragma once
// DeviceStateGLES30: the OpenGL ES 3.0 device's record of what it last sent
// to GL. It holds the OpenGL ES 2.0 record's fields in the same order with
// the same "unknown" markers (ResetGLStateCacheGLES20 resets them; the 2.0
// device's resolve framebuffers stay 0 here), then the framebuffers: the
// cache, the current render-target framebuffer (null while the display is
// current) and the display framebuffer the shell's surfaces gave.
//
// GL thread only. Included by the device's sources and tests.

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"

struct FramebufferCacheGLES30;
struct FramebufferGLES30;

struct DeviceStateGLES30 : DeviceStateGLES20
{
    FramebufferCacheGLES30* framebufferCache = nullptr; // made on first use
    FramebufferGLES30* currentFramebuffer = nullptr;   // null: the display
    FramebufferGLES30* displayFramebuffer = nullptr;   // null until the shell sets its surfaces
    // A prepared draw left its mesh's vertex array object bound (the list
    // binds the default one back before any other draw).
    bool preparedVertexArrayBound = false;
};
