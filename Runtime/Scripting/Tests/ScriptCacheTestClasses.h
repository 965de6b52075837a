#pragma once
// Managed classes the script-asset and script-cache tests run against: two
// engine classes the method rules name (RenderTexture, Collision) and script
// classes with good and bad message signatures, in namespace "CacheTests" of
// the script assembly.

#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include <string>
#include <vector>

namespace ScriptCacheTest
{
using namespace Aotrun;
using ScriptingTest::EngineObject;
using ScriptingTest::EngineScriptBehaviour;

class RenderTexture : public EngineObject
{
    KELTO_MANAGED_CLASS(RenderTexture, EngineObject)
};

class Collision : public System::Object
{
    KELTO_MANAGED_CLASS(Collision, System::Object)
};

class GameObject : public EngineObject
{
    KELTO_MANAGED_CLASS(GameObject, EngineObject)
};

// Every method right.
class GoodScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(GoodScript, EngineScriptBehaviour)
    void Update();
    void Start();
    void OnRenderImage(Ref<System::Object> source, Ref<System::Object> destination);
    void OnCollisionEnter(Ref<Collision> collision);
    void OnCollisionExit(Ref<System::Object> collision);
    void OnLevelWasLoaded(int32_t level);
    void OnBecameVisible();
    void OnParticleCollision(Ref<GameObject> other);
};

// A derived class: its own Update hides the base's; the rest is inherited.
class DerivedScript : public GoodScript
{
    KELTO_MANAGED_CLASS(DerivedScript, GoodScript)
    void Update();
};

class CoroutineStartScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(CoroutineStartScript, EngineScriptBehaviour)
    Enumerator Start();
};

// Every method wrong, one way each.
class BadScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(BadScript, EngineScriptBehaviour)
    Enumerator Update();
    void Awake(int32_t count);
    void Start(int32_t count);
    void OnRenderImage(Ref<RenderTexture> source);
    void OnAudioFilterRead(Ref<Array<int32_t>> data, int32_t channels);
    void OnLevelWasLoaded(Ref<System::String> level);
    void OnCollisionEnter(Ref<Collision> collision, int32_t extra);
    void OnBecameVisible(int32_t extra);
    void OnParticleCollision(Ref<ScriptingTest::EngineTransform> other);
};

class AbstractScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(AbstractScript, EngineScriptBehaviour)
};

// Two classes whose keys ("Assembly-CSharp::Twin4178" and
// "Assembly-CSharp::Twin97597") have the same hash.
class Twin4178 : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(Twin4178, EngineScriptBehaviour)
    void Update();
};

class Twin97597 : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(Twin97597, EngineScriptBehaviour)
    void FixedUpdate();
};

// A script instance for delayed invocation: each call appends to the trace.
class Invoked : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(Invoked, EngineScriptBehaviour)
    KELTO_METHOD(public, void, Fire, ());
    KELTO_METHOD(public, void, Reload, ());
    KELTO_METHOD(public, void, Aim, (int32_t target));
    // Destroys its own engine object.
    KELTO_METHOD(public, void, Vanish, ());
    KELTO_METHOD(public, void, Explode, ());

    static inline std::vector<std::string> s_Trace;
};

// Registers the classes above (idempotent); call before a manager loads.
void RegisterScriptCacheTestClasses();
} // namespace ScriptCacheTest
