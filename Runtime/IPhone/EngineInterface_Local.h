#pragma once
// Platform-layer private: what the entry-point files share.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

// A start-up failure: prints "   <what>", shuts down what started (the
// preferences are written, objects destroyed), runs the runtime's static
// clean-up and exits the process with status 1.
[[noreturn]] void ExitWithStartupFailure(const char* what);

// The input step after the sensors are read: the frame's touches are latched,
// the mouse is emulated from them and the shell polls its game controllers.
void LatchInputFrame();

// The Metal present step's binder (see MetalBlitTexture.h): the screen
// manager's blit texture, flipped as Metal stores frames.
TextureID BindLowerResBlitTextureMetal(int width, int height);
