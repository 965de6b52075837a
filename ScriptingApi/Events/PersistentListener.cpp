/*
 * Turns a listener stored as data into a call the event can run. GetRuntimeCall asks the event for
 * the method, then picks the call class by mode: one taking the event's own arguments, one taking
 * none, or one passing a stored value. The object mode takes a longer path, since its parameter
 * type is stored only as a name: ObjectArgumentType resolves it, and CreateObjectArgumentCall
 * builds the matching CachedListenerCall by reflection.
 */
#include "ScriptingApi/Events/PersistentListener.h"

#include "ScriptingApi/Events/CachedListenerCall.h"
#include "ScriptingApi/Events/ListenerCallList.h"
#include "ScriptingApi/Events/PersistentListenerGroup.h"
#include "ScriptingApi/Events/ScriptEventBase.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using System::Reflection::MethodInfo;
using Aotrun::operator""_s;

void PersistentListener::ctor()
{
    // GetRuntimeCall reads the arguments without a null test, so a new listener starts with an
    // argument record of its own.
    m_Arguments = Aotrun::New<ListenerArguments>();
    m_CallState = ListenerCallState::RuntimeOnly;
}

bool PersistentListener::IsValid()
{
    return m_Target != nullptr && m_MethodName && m_MethodName->Length() > 0;
}

Ref<ListenerCall> PersistentListener::GetRuntimeCall(Ref<ScriptEventBase> theEvent)
{
    if (m_CallState == ListenerCallState::Off || !theEvent)
        return nullptr;
    Ref<MethodInfo> method = theEvent->FindListenerMethod(this);
    if (!method)
        return nullptr;
    switch (m_Mode)
    {
    case PersistentListenerMode::EventDefined: return theEvent->CreateEventCall(m_Target, method);
    case PersistentListenerMode::Void: return Aotrun::New<ActionListenerCall<>>(m_Target, method);
    case PersistentListenerMode::Object: return CreateObjectArgumentCall(m_Target, method, m_Arguments);
    // For this and the modes below, the stored value is read once, as the call is built: setting
    // another value in m_Arguments later does not reach a call already made.
    case PersistentListenerMode::Int:
        return Aotrun::New<CachedListenerCall<int32_t>>(m_Target, method, m_Arguments->get_intArgument());
    case PersistentListenerMode::Float:
        return Aotrun::New<CachedListenerCall<float>>(m_Target, method, m_Arguments->get_floatArgument());
    case PersistentListenerMode::String:
        return Aotrun::New<CachedListenerCall<Ref<System::String>>>(m_Target, method, m_Arguments->get_stringArgument());
    case PersistentListenerMode::Bool:
        return Aotrun::New<CachedListenerCall<bool>>(m_Target, method, m_Arguments->get_boolArgument());
    }
    return nullptr;
}

Ref<System::Type> PersistentListener::ObjectArgumentType(ListenerArguments* arguments)
{
    Ref<System::String> name = arguments->get_objectArgumentTypeName();
    if (name && name->Length() > 0)
    {
        // The engine's own assembly first, then the name as it stands.
        Ref<System::Type> resolved = System::Type::GetType(System::String::Concat(name.Get(), ", KeltoEngine"_s));
        // A name stored as "Game.Item, Scripts" was tried above as "Game.Item, Scripts,
        // KeltoEngine"; if that found nothing, it is looked up unchanged.
        if (!resolved)
            resolved = System::Type::GetType(name);
        if (resolved)
            return resolved;
    }
    return Aotrun::TypeObjectOf<KeltoEngine::Object>();
}

Ref<ListenerCall> PersistentListener::CreateObjectArgumentCall(Ref<KeltoEngine::Object> target, Ref<MethodInfo> method,
                                                               Ref<ListenerArguments> arguments)
{
    Ref<System::Type> argumentType = ObjectArgumentType(arguments.Get());
    Ref<Aotrun::ArrayOf<Ref<System::Type>>> typeArguments = Aotrun::ArrayOf<Ref<System::Type>>::New(1);
    typeArguments[0] = argumentType;
    // The object instantiation serves only to reach the open generic class, which is then closed
    // over the type found at run time.
    Ref<System::Type> callType =
        Aotrun::TypeObjectOf<CachedListenerCall<Ref<System::Object>>>()->GetGenericTypeDefinition()->MakeGenericType(
            typeArguments);
    // These must match the constructor's declared parameters, with argumentType in the place of T,
    // because the constructor is looked up by them.
    Ref<Aotrun::ArrayOf<Ref<System::Type>>> parameterTypes = Aotrun::ArrayOf<Ref<System::Type>>::New(3);
    parameterTypes[0] = Aotrun::TypeObjectOf<KeltoEngine::Object>();
    parameterTypes[1] = Aotrun::TypeObjectOf<MethodInfo>();
    parameterTypes[2] = argumentType;
    Ref<System::Reflection::ConstructorInfo> constructor = callType->GetConstructor(parameterTypes);

    Ref<KeltoEngine::Object> value = arguments->get_objectArgument();
    // A live argument of another type is dropped; a destroyed one passes.
    if (value && !argumentType->IsAssignableFrom(value->GetType()))
        value = nullptr;
    // Filled in the order of parameterTypes; a null value is kept as the stored argument, so the
    // method then receives null.
    Ref<ObjectArray> constructorArguments = ObjectArray::New(3);
    constructorArguments[0] = target;
    constructorArguments[1] = method;
    constructorArguments[2] = value;
    return Aotrun::Cast<ListenerCall>(constructor->Invoke(constructorArguments));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::PersistentListener, "KeltoEngine", "KeltoEngine", "PersistentListener")
{
    c.Serializable();
}
