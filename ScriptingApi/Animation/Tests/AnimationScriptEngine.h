#pragma once
// The engine the animation script tests run on: the object model with the
// player-manager, scripting, player and animation classes (and the caller's
// own, registered by registerClasses before the class table is built), the
// scripting runtime with the engine image and an "Assembly-CSharp" image
// whose classes addScripts names, the legacy animation's internal calls,
// the test scripting manager and the global managers, on the virtual clock.
// Started once per program (a test environment); playing.

class VirtualClock;

void StartAnimationScriptEngine(VirtualClock& clock, void (*registerClasses)(), void (*addScripts)());
