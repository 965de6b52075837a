#pragma once
// Mouse emulation from touches: on a device without a mouse, scripts that ask
// for the mouse and the immediate-mode GUI still work. Once per frame, at the
// end of LatchTouches, the touches of the frame drive the input manager's
// mouse buttons 0-2 (keys 323-325, one per finger down, while the input
// manager lets touches drive the mouse), its mouse position (the average
// touch position) and movement, and the GUI's mouse events: a move or drag,
// then button 0's and button 1's down or up, in that order. A mouse-up is
// followed by a second up far outside the screen, so that nothing under the
// lifted finger stays hot. Events go to the GUI through the player services'
// enqueueInputEvent (skipped while it is absent).
//
// Thread: main thread only.

#include "Runtime/Managers/InputEvent.h"

// Mouse position of the extra mouse-up: the largest float on both axes.
constexpr float kMouseUpNowherePosition = 3.4028235e38f;

// The per-frame step (nothing without an input manager).
void EmulateMouseFromTouches();
// A fresh event at the input manager's mouse position (top-left origin) with
// its mouse movement, pressure 1 and the highest tap count of the frame's
// active touches (at least 1); its type is left to the caller.
InputEvent MakeMouseEvent();
// Queues a down or up of button; an up is followed by the up far outside.
void QueueMouseButtonEvent(int button, bool down);
// The state kept between frames back to the start of the process: no fingers,
// buttons up, the last mouse position (0, 0).
void ResetMouseEmulation();
