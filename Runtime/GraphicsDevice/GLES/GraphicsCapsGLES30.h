#pragma once
// The OpenGL ES 3.0 device's capability set-up: the ES 3.0 entry points and
// the shared detection (InitCapsGLES30Base), then every field the 3.0 device
// owns, from core limits and extension strings.
//
// GL thread, during device creation.

struct GraphicsCaps;

// Entry points (LoadES3EntryPoints), multisampling on, the shared
// detection, vertex attributes clamped to 11, the half-float type, the
// program binary cache, uniform buffers and high fragment precision on.
void InitCapsGLES30Base(GraphicsCaps& caps);
// InitCapsGLES30Base, then the 3.0 device's own fields.
void InitCapsGLES30(GraphicsCaps& caps);
