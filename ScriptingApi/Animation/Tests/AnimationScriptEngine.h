#pragma once
// The engine the animation script tests run on: the object model with the
// player-manager, scripting, player and animation classes (and the caller's
// own, registered by registerClasses before the class table is built), the
// scripting runtime with the engine image and an "Assembly-CSharp" image
// whose classes addScripts names, the legacy animation's internal calls,
// the test scripting manager and the global managers, on the virtual clock.
// Started once per program (a test environment); playing.

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Managed.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/GameObjectUtility.h"

class VirtualClock;

void StartAnimationScriptEngine(VirtualClock& clock, void (*registerClasses)(), void (*addScripts)());

// The managed wrapper of an engine object, as T.
template<class T>
Aotrun::Ref<T> WrapForScripts(Object* object)
{
    return Aotrun::Ref<T>(static_cast<T*>(GetOrCreateScriptingWrapper(object)));
}

// A script component of class T on gameObject, with its instance.
template<class T>
Aotrun::Ref<T> AddScriptComponent(Kelto::GameObject& gameObject)
{
    System::Object* instance = Aotrun::CreateInstance(T::GetClass());
    auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(gameObject, ClassID::ScriptBehaviour, nullptr));
    script->SetScriptClass(GetScriptingObjectClass(instance), instance);
    return Aotrun::Ref<T>(static_cast<T*>(instance));
}
