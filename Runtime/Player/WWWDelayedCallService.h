#pragma once
// The delayed-call service that WaitForWWW waits through (WWW.h): a wait
// becomes a delayed call of the delayed-call manager that runs once every
// frame, after the update behaviours, and never in the frame that started it.
//
// A wait bound to no object is bound to the delayed-call manager itself
// (which lives for the whole run) and its poll still receives null: a call
// bound to no object would count as one whose object is gone and be dropped
// on its first pass, so the wait would never finish.
//
// Thread: main thread only.

// Installed by the engine start, removed by its clean-up. Without a
// delayed-call manager a wait is released at once (clean-up run, no callback).
void InstallWWWDelayedCallService();
void UninstallWWWDelayedCallService();
