#pragma once
// KeltoEngine.Coroutine: the script-side handle of a started coroutine, made
// only by the engine. Yielding it from another coroutine waits until it has
// finished. It may outlive the coroutine; its finalizer lets the engine free
// the native record.
//
// Thread: main thread (the finalizer too).

#include "ScriptingApi/Core/YieldInstructions.h"

namespace KeltoEngine
{
class Coroutine final : public CoroutineYieldBase
{
    KELTO_MANAGED_CLASS(Coroutine, CoroutineYieldBase)

    // The native coroutine record; its only field.
    KELTO_FIELD(internal, void*, m_Ptr);

    void Finalize() override;

private:
    KELTO_METHOD(private, void, ReleaseCoroutine, ());
};

// The engine's late-bound helpers: a message call whose argument the engine
// cannot convert to the parameter itself goes through InvokeMember, which
// binds by the class library's default (widening) rules.
class SetupCoroutine final : public System::Object
{
    KELTO_MANAGED_CLASS(SetupCoroutine, System::Object)

    KELTO_METHOD(public_static, Ref<System::Object>, InvokeMember,
                 (Ref<System::Object> behaviour, Ref<System::String> name, Ref<System::Object> variable));
    KELTO_METHOD(public_static, Ref<System::Object>, InvokeStatic,
                 (Ref<System::Type> klass, Ref<System::String> name, Ref<System::Object> variable));
};
} // namespace KeltoEngine
