#pragma once
// The legacy animation classes' internal calls (Animation, AnimationState,
// AnimationClip, AnimationEvent, AnimationCurve), the delivery of animation
// events to script behaviours, and the release of a state's managed wrapper
// when the state goes. Also lets clips drive script fields
// (ScriptFieldAnimation.h).
//
// Thread: main thread, at start-up after the scripting runtime.

#include <vector>

void RegisterAnimationInternalCalls();
// Every name RegisterAnimationInternalCalls registers, in its order.
const std::vector<const char*>& GetAnimationInternalCallNames();
