// System.Type objects: one per class, made on first request, never collected.
#include "Platform/Aotrun/Type.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <mutex>
#include <new>

namespace System
{
namespace
{
// Makes the one Type object of each runtime class and answers questions about the class from its
// record. FromClass stores the object in the record, and the queries read that record through
// m_Class. The mutex guards creation only; lookups of an existing object take no lock.
std::mutex s_TypeObjectMutex;
}

Aotrun::Ref<Type> Type::FromClass(RtClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees a finished object.
    if (Type* existing = klass->typeObject.load(std::memory_order_acquire))
        return existing;
    std::lock_guard<std::mutex> lock(s_TypeObjectMutex);
    // Another thread may have made the object while this one waited; a second one would break
    // comparison by address.
    if (Type* existing = klass->typeObject.load(std::memory_order_acquire))
        return existing;
    RtClass* typeClass = GetClass();
    Aotrun::EnsureCollector();
    // Uncollectable: the class record (native memory) keeps the only pointer.
    void* memory = GC_MALLOC_UNCOLLECTABLE(static_cast<size_t>(typeClass->instanceSize));
    if (memory == nullptr)
        Aotrun::RaiseOutOfMemory();
    auto type = new (memory) Type;
    Aotrun::ObjectAccess::SetClass(type, typeClass);
    type->m_Class = klass;
    // Published last, once both class pointers are set, because readers do not take the lock.
    klass->typeObject.store(type, std::memory_order_release);
    return type;
}

Aotrun::Ref<String> Type::get_Name() { return String::New(m_Class->name); }
Aotrun::Ref<String> Type::get_Namespace() { return String::New(m_Class->nameSpace); }
Aotrun::Ref<String> Type::get_FullName() { return String::New(m_Class->fullName); }
// A class without a parent gives null, since FromClass passes null through.
Aotrun::Ref<Type> Type::get_BaseType() { return FromClass(m_Class->parent); }
bool Type::get_IsValueType() { return m_Class->IsValueType(); }
bool Type::get_IsEnum() { return m_Class->Is(kRtClassEnum); }
bool Type::get_IsArray() { return m_Class->Is(kRtClassArray); }
bool Type::get_IsInterface() { return m_Class->IsInterface(); }
bool Type::get_IsAbstract() { return (m_Class->typeAttributes & kRtTypeAttrAbstract) != 0; }

Aotrun::Ref<Type> Type::GetElementType()
{
    return m_Class->Is(kRtClassArray) ? FromClass(m_Class->elementClass) : nullptr;
}

bool Type::IsAssignableFrom(Aotrun::Ref<Type> other)
{
    // The order is reversed on purpose: other must derive from this type.
    return other && Aotrun::IsSubclassOf(other->m_Class, m_Class);
}

bool Type::IsSubclassOf(Aotrun::Ref<Type> other)
{
    if (!other)
        Aotrun::RaiseArgumentNull("c");
    // Unlike IsAssignableFrom, a type is not a subclass of itself, and implementing an interface
    // does not count.
    return other.Get() != this && !other->m_Class->IsInterface() && Aotrun::IsSubclassOf(m_Class, other->m_Class);
}

bool Type::IsInstanceOfType(Aotrun::Ref<Object> object)
{
    return Aotrun::IsInstanceOf(object.Get(), m_Class);
}

Aotrun::Ref<String> Type::ToString()
{
    return String::New(m_Class->fullName);
}
} // namespace System

using System::Type;

KELTO_REGISTER_CLASS(System::Type, "mscorlib", "System", "Type")
{
    c.Serializable();
    KELTO_LIBRARY_METHOD(ToString);
}
