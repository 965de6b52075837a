#pragma once
// Game.ThreadedPrefabLoader: loads a prefab from the resources by path and
// clones it into the scene. Engine objects are main-thread only, so
// LoadAndWait runs the load on the calling thread; its contract is the
// blocking one callers rely on: it returns after the load has ended, with
// the new clone, or with the previous clone when this load failed (null for
// a fresh loader). A failure is logged, never raised.
// Thread: main thread only.

#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
using namespace Aotrun;

class ThreadedPrefabLoader : public System::Object
{
    KELTO_MANAGED_CLASS(ThreadedPrefabLoader, System::Object)

    // True while a load runs.
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<System::String>, path);
    // The clone of the last successful load.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, instance);

    // Logged before the error's full text when a load fails.
    static constexpr const char* LoadFailedPrefix = "Prefab load failed: ";

    KELTO_METHOD(public, Ref<System::String>, SetPath, (Ref<System::String> value));
    KELTO_METHOD(public, void, Load, ());
    KELTO_METHOD(public, bool, IsBusy, ());
    KELTO_METHOD(public, Ref<KeltoEngine::GameObject>, GetInstance, ());
    KELTO_METHOD(public, Ref<KeltoEngine::GameObject>, LoadAndWait, (Ref<System::String> value));
};
} // namespace Game
