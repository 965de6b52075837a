/*
 * Holds the script-side pieces of coroutines: the wait time a script yields, the release of a
 * coroutine when its object is finalized, and the helpers that start a coroutine method by name.
 * Both helpers pack their optional argument the same way and leave the method lookup to
 * RuntimeServices.
 */
#include "ScriptingApi/Core/YieldInstructions.h"

#include "ScriptingApi/Core/Coroutine.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/RuntimeServices.h"
#include "Platform/Aotrun/Type.h"

namespace KeltoEngine
{
void WaitForSeconds::ctor(float seconds) { m_Seconds = seconds; }

void Coroutine::ReleaseCoroutine()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Coroutine::ReleaseCoroutine()")(this);
}

// Ties the engine's side of the coroutine to the lifetime of the managed object.
void Coroutine::Finalize()
{
    // The base finalizer runs also when the release raises.
    try
    {
        // A managed exception raised here is dropped, so it does not leave the finalizer.
        ReleaseCoroutine();
    }
    catch (const Aotrun::ManagedException&)
    {
    }
    System::Object::Finalize();
}

namespace
{
// Null means a call without arguments, not one null argument; another value becomes a one-element
// array.
Ref<KeltoScript::Lang::Runtime::ObjectArray> SetupCoroutineArguments(Ref<System::Object> variable)
{
    if (!variable)
        return nullptr;
    return KeltoScript::Lang::Runtime::ObjectArray::New({variable});
}
} // namespace

Ref<System::Object> SetupCoroutine::InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name,
                                                 Ref<System::Object> variable)
{
    using KeltoScript::Lang::Runtime::Binding;
    using KeltoScript::Lang::Runtime::RuntimeServices;
    return RuntimeServices::InvokeWith(behaviour.Get(), name.Get(), SetupCoroutineArguments(variable).Get(), Binding::Default,
                                       true);
}

Ref<System::Object> SetupCoroutine::InvokeStatic(Ref<System::Type> klass, Ref<System::String> name,
                                                 Ref<System::Object> variable)
{
    using KeltoScript::Lang::Runtime::RuntimeServices;
    // klass is dereferenced below, so null is raised as a managed exception first, which scripts
    // can catch.
    if (!klass)
        Aotrun::RaiseNullReference();
    return RuntimeServices::InvokeStatic(klass->GetRtClassOfType(), name.Get(), SetupCoroutineArguments(variable).Get());
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::CoroutineYieldBase, "KeltoEngine", "KeltoEngine", "CoroutineYieldBase") {}
KELTO_REGISTER_CLASS(KeltoEngine::WaitForSeconds, "KeltoEngine", "KeltoEngine", "WaitForSeconds") {}
KELTO_REGISTER_CLASS(KeltoEngine::WaitForFixedUpdate, "KeltoEngine", "KeltoEngine", "WaitForFixedUpdate") {}
KELTO_REGISTER_CLASS(KeltoEngine::WaitForEndOfFrame, "KeltoEngine", "KeltoEngine", "WaitForEndOfFrame") {}
KELTO_REGISTER_CLASS(KeltoEngine::Coroutine, "KeltoEngine", "KeltoEngine", "Coroutine") {}
KELTO_REGISTER_CLASS(KeltoEngine::SetupCoroutine, "KeltoEngine", "KeltoEngine", "SetupCoroutine") {}
