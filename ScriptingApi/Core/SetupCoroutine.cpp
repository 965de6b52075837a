/*
 * Calls a method by name through reflection, on an object or on a class, with no argument or one;
 * the two entry points share the flags and the argument helper.
 */
#include "ScriptingApi/Core/SetupCoroutine.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using Aotrun::Ref;
using System::Reflection::BindingFlags;

namespace
{
// Not enough alone: each caller adds Instance or Static, without which reflection matches no
// method. NonPublic lets private methods be found.
constexpr BindingFlags kInvokeAnyAccess = BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::InvokeMethod;

Ref<System::Type::ObjectArray> ArgumentsOf(Ref<System::Object> variable)
{
    // Null means "no argument", so a one-parameter method cannot be handed an explicit null this
    // way.
    if (!variable)
        return nullptr;
    Ref<System::Type::ObjectArray> arguments = System::Type::ObjectArray::New(1);
    arguments[0] = variable;
    return arguments;
}
} // namespace

Ref<System::Object> SetupCoroutine::InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name,
                                                 Ref<System::Object> variable)
{
    // The lookup starts at the object's runtime type, so behaviour must not be null.
    return behaviour->GetType()->InvokeMember(name, kInvokeAnyAccess | BindingFlags::Instance, nullptr, behaviour,
                                              ArgumentsOf(variable));
}

Ref<System::Object> SetupCoroutine::InvokeStatic(Ref<System::Type> klass, Ref<System::String> name,
                                                 Ref<System::Object> variable)
{
    return klass->InvokeMember(name, kInvokeAnyAccess | BindingFlags::Static, nullptr, nullptr, ArgumentsOf(variable));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::SetupCoroutine, "KeltoEngine", "KeltoEngine", "SetupCoroutine") {}
