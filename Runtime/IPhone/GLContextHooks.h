#pragma once
// The GL ES devices do not make their own context here: the shell makes the
// rendering context and the main display's surface. These hooks connect a
// device to them - one call when the device is created, its state checks,
// and making the context current or not around the device's use of it.
//
// Thread: main thread.

// At the device's creation (both devices pass 2; unused): keeps the shell's
// main context, asks the shell for the drawing size (which also requests
// that resolution and makes the main context current), fetches the main
// display surface's context (a second time when the first answer is null)
// and makes it current (while there is none the main context stays current),
// and sets the rendering core's window rectangle to the drawing size. False
// when the shell had no main context.
bool InitGLContext(int apiLevel);
// Always true: the context is never lost here.
bool IsGLContextValid();
// recreate = false, answer true: the device never rebuilds its resources.
bool HandleInvalidGLContext(bool& recreate);
// Makes the surface's context current, fetching it from the shell first
// (twice at most) while none is kept.
void AcquireGLContext();
// Makes no context current.
void ReleaseGLContext();
// At the 3.0 device's destruction: nothing.
void ShutdownGLContext();
