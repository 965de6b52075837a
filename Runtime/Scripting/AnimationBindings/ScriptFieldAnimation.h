#pragma once
// Lets animation clips drive script fields: fills the animation binding
// cache's script hooks (float and bool fields held in a script instance, and
// its reference fields to engine objects), which both the Animator and legacy
// Animation bind through.
//
// Thread: main thread, at start-up after the scripting runtime.

void InstallScriptFieldAnimationHooks();
