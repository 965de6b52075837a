/*
 * Supplies the bodies of the managed test classes and registers each one with the runtime under an
 * assembly, namespace and name. The message methods are empty because their signatures are what
 * the tests look at. Invoked differs: its methods append to the shared s_Trace, so a test can read
 * which calls ran and in what order. RegisterScriptCacheTestClasses requests every class once, and
 * the registrations at the end say where each is filed.
 */
#include "Runtime/Scripting/Tests/ScriptCacheTestClasses.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/Object.h"

namespace ScriptCacheTest
{
void GoodScript::Update() {}
void GoodScript::Start() {}
void GoodScript::OnRenderImage(Ref<System::Object>, Ref<System::Object>) {}
void GoodScript::OnCollisionEnter(Ref<Collision>) {}
void GoodScript::OnCollisionExit(Ref<System::Object>) {}
void GoodScript::OnLevelWasLoaded(int32_t) {}
void GoodScript::OnBecameVisible() {}
void GoodScript::OnParticleCollision(Ref<GameObject>) {}

void DerivedScript::Update() {}

// The lone co_return makes this a coroutine, so a call returns an Enumerator with no steps.
Enumerator CoroutineStartScript::Start() { co_return; }

Enumerator BadScript::Update() { co_return; }
void BadScript::Awake(int32_t) {}
void BadScript::Start(int32_t) {}
void BadScript::OnRenderImage(Ref<RenderTexture>) {}
void BadScript::OnAudioFilterRead(Ref<Array<int32_t>>, int32_t) {}
void BadScript::OnLevelWasLoaded(Ref<System::String>) {}
void BadScript::OnCollisionEnter(Ref<Collision>, int32_t) {}
void BadScript::OnBecameVisible(int32_t) {}
void BadScript::OnParticleCollision(Ref<ScriptingTest::EngineTransform>) {}

void Twin4178::Update() {}
void Twin97597::FixedUpdate() {}

void Invoked::Fire() { s_Trace.push_back("Fire"); }
void Invoked::Reload() { s_Trace.push_back("Reload"); }
// The trace holds the method name only; the argument is not recorded.
void Invoked::Aim(int32_t) { s_Trace.push_back("Aim"); }
void Invoked::Vanish()
{
    // Traced before the destruction, so the entry exists even when the lookup finds no engine
    // object and nothing is destroyed.
    s_Trace.push_back("Vanish");
    if (::Object* self = ::Object::FindByInstanceID(GetInstanceIDFromScriptingObject(this)))
        DestroySingleObject(self);
}
void Invoked::Explode()
{
    // Traced before the raise, since nothing after it would run.
    s_Trace.push_back("Explode");
    Raise<System::InvalidOperationException>("boom");
}

void RegisterScriptCacheTestClasses()
{
    RenderTexture::GetClass();
    Collision::GetClass();
    GameObject::GetClass();
    GoodScript::GetClass();
    DerivedScript::GetClass();
    CoroutineStartScript::GetClass();
    BadScript::GetClass();
    AbstractScript::GetClass();
    Twin4178::GetClass();
    Twin97597::GetClass();
    Invoked::GetClass();
}
} // namespace ScriptCacheTest

using namespace ScriptCacheTest;

// The assembly names here match the two DLLs the fixture loads.
KELTO_REGISTER_CLASS(ScriptCacheTest::RenderTexture, "KeltoEngine", "KeltoEngine", "RenderTexture") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::Collision, "KeltoEngine", "KeltoEngine", "Collision") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::GameObject, "KeltoEngine", "KeltoEngine", "GameObject") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::GoodScript, "Assembly-CSharp", "CacheTests", "GoodScript") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::DerivedScript, "Assembly-CSharp", "CacheTests", "DerivedScript") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::CoroutineStartScript, "Assembly-CSharp", "CacheTests", "CoroutineStartScript") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::BadScript, "Assembly-CSharp", "CacheTests", "BadScript") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::AbstractScript, "Assembly-CSharp", "CacheTests", "AbstractScript")
{
    // The C++ class has no pure virtual method, so this call alone makes the managed class
    // abstract.
    c.Abstract();
}
// Keep the assembly, namespace and name of both twins as they are: the shared hash belongs to
// exactly these keys.
KELTO_REGISTER_CLASS(ScriptCacheTest::Twin4178, "Assembly-CSharp", "", "Twin4178") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::Twin97597, "Assembly-CSharp", "", "Twin97597") {}
KELTO_REGISTER_CLASS(ScriptCacheTest::Invoked, "Assembly-CSharp", "CacheTests", "Invoked") {}
