/*
 * Joins an event's two kinds of listener into one call list and runs it. Stored listeners become
 * calls lazily: a dirty flag, set at construction and after each read of stored data, makes the
 * next Invoke rebuild them, and the look-up functions here turn a stored name, mode and argument
 * type into a method. Runtime listeners go straight into the call list and do not touch the flag.
 * Derived events supply the look-up for their own argument types.
 */
#include "ScriptingApi/Events/ScriptEventBase.h"

#include "ScriptingApi/Events/ISerializationCallbackReceiver.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using System::Reflection::MethodInfo;
using Aotrun::operator""_s;
using TypeArray = Aotrun::ArrayOf<Ref<System::Type>>;

namespace
{
Ref<TypeArray> TypesOf(std::initializer_list<RtClass*> classes)
{
    // An empty list gives a zero-length array, which asks for a method without parameters.
    Ref<TypeArray> types = TypeArray::New(static_cast<int32_t>(classes.size()));
    int32_t index = 0;
    for (RtClass* klass : classes)
        types[index++] = System::Type::FromClass(klass);
    return types;
}
} // namespace

void ScriptEventBase::ctor()
{
    // Starts dirty, so listeners added to the stored group before the first Invoke are still
    // picked up.
    m_CallsDirty = true;
    m_Calls = Aotrun::New<ListenerCallList>();
    m_PersistentCalls = Aotrun::New<PersistentListenerGroup>();
    m_TypeName = GetType()->get_FullName();
}

Ref<System::String> ScriptEventBase::ToString()
{
    return System::String::Concat(System::Object::ToString().Get(), " "_s, GetType()->get_FullName().Get());
}

void ScriptEventBase::OnBeforeSerialize() {}

void ScriptEventBase::OnAfterDeserialize()
{
    // Calls built earlier came from the previous data, so they are dropped here and not merely
    // added to.
    MarkPersistentCallsDirty();
    m_TypeName = GetType()->get_FullName();
}

void ScriptEventBase::MarkPersistentCallsDirty()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

void ScriptEventBase::EnsurePersistentCalls()
{
    if (!m_CallsDirty)
        return;
    // A build that a listener's look-up broke off must not leave its first
    // calls behind to be added a second time.
    m_Calls->ClearPersistent();
    m_PersistentCalls->Initialize(m_Calls, this);
    // Cleared only once Initialize has returned: if a look-up raises, the flag stays set and the
    // next Invoke tries the build again.
    m_CallsDirty = false;
}

void ScriptEventBase::AddCall(Ref<ListenerCall> call) { m_Calls->AddListener(call); }

void ScriptEventBase::RemoveListener(Ref<System::Object> targetObj, Ref<MethodInfo> method)
{
    m_Calls->RemoveListener(targetObj, method);
}

void ScriptEventBase::Invoke(Ref<ObjectArray> parameters)
{
    // Must come first: an exception from the build leaves before any listener of this pass has
    // run.
    EnsurePersistentCalls();
    m_Calls->Invoke(parameters);
}

Ref<MethodInfo> ScriptEventBase::FindListenerMethod(Ref<PersistentListener> call)
{
    // Resolved whatever the mode is, though only Object mode uses it.
    Ref<System::Type> argumentType = PersistentListener::ObjectArgumentType(call->get_arguments().Get());
    return FindListenerMethod(call->get_methodName(), call->get_target(), call->get_mode(), argumentType);
}

Ref<MethodInfo> ScriptEventBase::FindListenerMethod(Ref<System::String> name, Ref<System::Object> listener,
                                                    PersistentListenerMode mode, Ref<System::Type> argumentType)
{
    switch (mode)
    {
    case PersistentListenerMode::EventDefined: return FindEventMethod(name, listener);
    case PersistentListenerMode::Void: return LookUpMethod(listener, name, TypesOf({}));
    case PersistentListenerMode::Object:
    {
        Ref<TypeArray> types = TypeArray::New(1);
        // Without a resolved type, the method must accept the engine's base object.
        types[0] = argumentType ? argumentType : Aotrun::TypeObjectOf<KeltoEngine::Object>();
        return LookUpMethod(listener, name, types);
    }
    case PersistentListenerMode::Int: return LookUpMethod(listener, name, TypesOf({Aotrun::ClassOf<int32_t>()}));
    case PersistentListenerMode::Float: return LookUpMethod(listener, name, TypesOf({Aotrun::ClassOf<float>()}));
    case PersistentListenerMode::String:
        return LookUpMethod(listener, name, TypesOf({System::String::GetClass()}));
    case PersistentListenerMode::Bool: return LookUpMethod(listener, name, TypesOf({Aotrun::ClassOf<bool>()}));
    }
    // Reached by stored numbers outside 0 to 6, such as 9.
    return nullptr;
}

Ref<MethodInfo> ScriptEventBase::LookUpMethod(Ref<System::Object> obj, Ref<System::String> functionName,
                                              Ref<TypeArray> argumentTypes)
{
    constexpr System::Reflection::BindingFlags kAnyInstance = System::Reflection::BindingFlags::Instance |
                                                              System::Reflection::BindingFlags::Public |
                                                              System::Reflection::BindingFlags::NonPublic;
    // Starts at the object's own class, so a derived match wins over one further down the chain.
    for (Ref<System::Type> type = obj->GetType(); type && type.Get() != Aotrun::TypeObjectOf<System::Object>().Get();
         type = type->get_BaseType())
    {
        Ref<MethodInfo> method = type->GetMethod(functionName, kAnyInstance, nullptr, argumentTypes, nullptr);
        if (!method)
            continue;
        // The binder converts int to object or long: a listener stored for
        // one kind of value must not bind to a method of another kind.
        Ref<System::Reflection::MethodBase::ParameterArray> parameters = method->GetParameters();
        bool samePrimitiveness = true;
        for (int32_t i = 0; i < parameters->Length() && samePrimitiveness; ++i)
            samePrimitiveness = argumentTypes[i]->get_IsPrimitive() == parameters[i]->get_ParameterType()->get_IsPrimitive();
        // Example: for "Take" with an int, Listener offers Take(object), where int is primitive
        // and object is not, so the walk goes on to ListenerBase and returns Take(int).
        if (samePrimitiveness)
            return method;
    }
    return nullptr;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ScriptEventBase, "KeltoEngine", "KeltoEngine", "ScriptEventBase")
{
    c.Serializable();
    c.Implements<ISerializationCallbackReceiver>();
}
