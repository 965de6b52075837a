#pragma once
// Game.KitCallbackManager: the plugin kit's base of the behaviours that
// receive a service's native results (native-plugin messages sent to their
// game object by name) and raise them as events. A manager survives level
// loads; a binding finds its manager by the object's name, or makes one.
//
// Thread: main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class KitCallbackManager : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(KitCallbackManager, KeltoEngine::ScriptBehaviour)

protected:
    // The manager T on the active object named name; made on a new object of
    // that name when there is none.
    template<class T>
    static Ref<T> Ensure(const char* name)
    {
        Ref<System::String> objectName = System::String::New(name);
        if (Ref<KeltoEngine::GameObject> found = KeltoEngine::GameObject::Find(objectName))
        {
            if (Ref<T> manager = found->GetComponent<T>())
                return manager;
        }
        Ref<KeltoEngine::GameObject> made = New<KeltoEngine::GameObject>(objectName);
        return made->AddComponent<T>();
    }

private:
    void Awake();
};
} // namespace Game
