// System.Type objects: one per class, made on first request, never collected.
#include "Platform/Aotrun/Type.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <mutex>
#include <new>

namespace System
{
namespace
{
std::mutex s_TypeObjectMutex;
}

Type* Type::FromClass(RtClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    if (Type* existing = klass->typeObject.load(std::memory_order_acquire))
        return existing;
    std::lock_guard<std::mutex> lock(s_TypeObjectMutex);
    if (Type* existing = klass->typeObject.load(std::memory_order_acquire))
        return existing;
    RtClass* typeClass = GetClass();
    Aotrun::EnsureCollector();
    // Uncollectable: the class record (native memory) keeps the only pointer.
    void* memory = GC_MALLOC_UNCOLLECTABLE(static_cast<size_t>(typeClass->instanceSize));
    if (memory == nullptr)
        Aotrun::RaiseOutOfMemory();
    auto* type = new (memory) Type;
    Aotrun::ObjectAccess::SetClass(type, typeClass);
    type->m_Class = klass;
    klass->typeObject.store(type, std::memory_order_release);
    return type;
}

String* Type::get_Name() { return String::New(m_Class->name); }
String* Type::get_Namespace() { return String::New(m_Class->nameSpace); }
String* Type::get_FullName() { return String::New(m_Class->fullName); }
Type* Type::get_BaseType() { return FromClass(m_Class->parent); }
bool Type::get_IsValueType() { return m_Class->IsValueType(); }
bool Type::get_IsEnum() { return m_Class->Is(kRtClassEnum); }
bool Type::get_IsArray() { return m_Class->Is(kRtClassArray); }
bool Type::get_IsInterface() { return m_Class->IsInterface(); }
bool Type::get_IsAbstract() { return (m_Class->typeAttributes & kRtTypeAttrAbstract) != 0; }

Type* Type::GetElementType()
{
    return m_Class->Is(kRtClassArray) ? FromClass(m_Class->elementClass) : nullptr;
}

bool Type::IsAssignableFrom(Type* other)
{
    return other != nullptr && Aotrun::IsSubclassOf(other->m_Class, m_Class);
}

bool Type::IsSubclassOf(Type* other)
{
    if (other == nullptr)
        Aotrun::RaiseArgumentNull("c");
    return other != this && !other->m_Class->IsInterface() && Aotrun::IsSubclassOf(m_Class, other->m_Class);
}

bool Type::IsInstanceOfType(Object* object)
{
    return Aotrun::IsInstanceOf(object, m_Class);
}

String* Type::ToString()
{
    return String::New(m_Class->fullName);
}
} // namespace System

using System::Type;

KELTO_REGISTER_CLASS(System::Type, "mscorlib", "System", "Type")
{
    c.Serializable();
    c.Field("_impl", &Type::m_Class, kRtFieldPrivate);
    KELTO_METHOD(get_Name);
    KELTO_METHOD(get_Namespace);
    KELTO_METHOD(get_FullName);
    KELTO_METHOD(get_BaseType);
    KELTO_METHOD(get_IsValueType);
    KELTO_METHOD(get_IsEnum);
    KELTO_METHOD(get_IsArray);
    KELTO_METHOD(get_IsInterface);
    KELTO_METHOD(get_IsAbstract);
    KELTO_METHOD(GetElementType);
    KELTO_METHOD(IsAssignableFrom);
    KELTO_METHOD(IsSubclassOf);
    KELTO_METHOD(IsInstanceOfType);
    KELTO_METHOD(ToString);
}
