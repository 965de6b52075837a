/*
 * Loads the prefab at the stored path and instantiates it, all inside Load on the calling thread.
 * SetPath has to come before Load, and GetInstance hands out the result; LoadAndWait does these
 * steps in one call.
 */
#include "Game/SceneUtilities/Behaviours/ThreadedPrefabLoader.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Resources.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

Ref<System::String> ThreadedPrefabLoader::SetPath(Ref<System::String> value)
{
    path = value;
    return path;
}

void ThreadedPrefabLoader::Load()
{
    busy = true;
    TryCatch<System::Exception>(
        [&] {
            Ref<KeltoEngine::Object> asset = KeltoEngine::Resources::Load(path, TypeObjectOf<GameObject>());
            Ref<KeltoEngine::Object> clone = KeltoEngine::Object::Instantiate(asset);
            // Assigned only when both steps succeed, so a failed load leaves the earlier instance
            // in place.
            instance = As<GameObject>(clone);
        },
        [](Ref<System::Exception> error) {
            KeltoEngine::Debug::Log(System::String::New(LoadFailedPrefix) + error->ToString());
        });
    // Reached after a caught exception too, so a failed load doesn't stay busy.
    busy = false;
}

bool ThreadedPrefabLoader::IsBusy() { return busy; }

Ref<GameObject> ThreadedPrefabLoader::GetInstance() { return instance; }

Ref<GameObject> ThreadedPrefabLoader::LoadAndWait(Ref<System::String> value)
{
    SetPath(value);
    Load();
    return instance;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ThreadedPrefabLoader, "Assembly-CSharp", "Game", "ThreadedPrefabLoader") {}
