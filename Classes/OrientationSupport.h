#pragma once
// Orientation values between the kit and the engine, and the answers the
// shell's view controllers give from the engine's orientation request.
//
// ScreenOrientation (engine): 1 portrait, 2 portrait upside down, 3
// landscape left, 4 landscape right, 5 autorotation (a request only).
// Interface orientations (kit) share the numbers 1-4; the kit's landscape
// right is the engine's landscape left. Masks are 1 << orientation.
//
// Threads: main thread only.

// 1-4 map to themselves with the autorotation bits 1, 2, 4, 8; anything else
// gives portrait (bit 1). bit may be null.
int ConvertToScreenOrientation(int interfaceOrientation, int* bit = nullptr);
// 2, 3, 4 map to themselves; anything else gives 1.
int ConvertToUIInterfaceOrientation(int screenOrientation);

// The bodies the view controllers answer with.
unsigned RuntimeSupportedInterfaceOrientations();
bool RuntimeShouldAutorotateToInterfaceOrientation(int interfaceOrientation);
bool RuntimeShouldAutorotate();
// Info.plist "UIStatusBarHidden" (missing: hidden) and "UIStatusBarStyle"
// (the two black styles give 1, else 0); each read once per process.
bool RuntimePrefersStatusBarHidden();
int RuntimePreferredStatusBarStyle();

// Posts name on the default center with the root view controller as sender.
void PostMainViewNotification(const char* name);

// Tests: forget the cached Info.plist answers.
void ResetStatusBarAnswers();
