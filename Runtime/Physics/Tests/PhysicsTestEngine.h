#pragma once
// The engine the physics tests and benchmarks run on: the object model with
// the classes of the serialization, player-manager, mesh, rendering, mesh
// component and physics areas,
// the message tables, and a time manager and the physics manager in their
// slots. Stop destroys every object left and runs the clean-up hooks.
//
// Main thread only; one engine at a time.

#include "Runtime/Core/Math/Vector3f.h"

#include <initializer_list>

namespace Kelto
{
class GameObject;
}

// moreClasses (optional) registers the class lists of the areas above physics
// that a test engine adds, before the classes are built.
void StartPhysicsTestEngine(void (*moreClasses)() = nullptr);
void StopPhysicsTestEngine();

// An active game object named name at the world position, under parent when
// one is given, with the named components added after its Transform (in
// order, each woken as a script's AddComponent wakes it). A component that
// cannot be added is a broken test: the reason is printed and the process
// aborts.
Kelto::GameObject& NewPhysicsTestObject(const char* name, const Vector3f& position,
                                        std::initializer_list<const char*> components,
                                        Kelto::GameObject* parent = nullptr);
