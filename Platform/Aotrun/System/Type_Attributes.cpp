// Type's attribute objects and late-bound invocation by name.
#include "Platform/Aotrun/Type.h"

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/RuntimeServices.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#include <cstring>
#include <vector>

namespace System
{
namespace
{
using Aotrun::Ref;

// The class of an attribute record; bound by name when it was declared
// before its class registered (null when that class never did).
RtClass* AttributeClassOf(const RtAttribute& attribute)
{
    if (attribute.klass)
        return attribute.klass;
    if (attribute.fullName == nullptr)
        return nullptr;
    Ref<Type> named = Type::GetType(String::New(attribute.fullName));
    return named ? named->GetRtClassOfType() : nullptr;
}

bool AttributeMatches(const RtAttribute& attribute, RtClass* wanted)
{
    RtClass* klass = AttributeClassOf(attribute);
    return klass && Aotrun::IsSubclassOf(klass, wanted);
}

// The public constructor of klass whose parameters all have class parameter
// and whose count is count; null when there is none.
const RtMethod* ConstructorTaking(RtClass* klass, size_t count, RtClass* parameter)
{
    for (const RtMethod* method : klass->methods)
    {
        if (std::strcmp(method->name, ".ctor") != 0 || method->parameters.size() != count)
            continue;
        bool fits = true;
        for (const RtType* type : method->parameters)
            fits = fits && type->klass == parameter;
        if (fits)
            return method;
    }
    return nullptr;
}

// A new attribute object from its record: the parameterless constructors,
// then the constructor its recorded arguments name.
Ref<Object> MakeAttribute(const RtAttribute& attribute)
{
    RtClass* klass = AttributeClassOf(attribute);
    Ref<Object> made = Aotrun::CreateInstance(klass);
    Aotrun::RunDefaultConstructors(made.Get());
    std::vector<void*> arguments;
    const RtMethod* constructor = nullptr;
    if (!attribute.types.empty())
    {
        constructor = ConstructorTaking(klass, attribute.types.size(), Type::GetClass());
        for (RtClass* type : attribute.types)
            arguments.push_back(Type::FromClass(type).Get());
    }
    else if (attribute.text)
    {
        constructor = ConstructorTaking(klass, 1, String::GetClass());
        arguments.push_back(String::New(attribute.text).Get());
    }
    if (constructor)
        Aotrun::Invoke(constructor, made.Get(), arguments.data());
    return made;
}

// The matching attribute records of klass (and, with inherit, its bases').
std::vector<const RtAttribute*> MatchingAttributes(RtClass* klass, Type* attributeType, bool inherit)
{
    if (attributeType == nullptr)
        Aotrun::RaiseArgumentNull("attributeType");
    std::vector<const RtAttribute*> found;
    for (RtClass* current = klass; current; current = inherit ? current->parent : nullptr)
        for (const RtAttribute& attribute : current->attributes)
            if (AttributeMatches(attribute, attributeType->GetRtClassOfType()))
                found.push_back(&attribute);
    return found;
}

bool HasFlag(Reflection::BindingFlags flags, Reflection::BindingFlags flag)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}
} // namespace

Ref<Type::ObjectArray> Type::GetCustomAttributes(Ref<Type> attributeType, bool inherit)
{
    const std::vector<const RtAttribute*> found = MatchingAttributes(m_Class, attributeType.Get(), inherit);
    Ref<ObjectArray> result = ObjectArray::New(static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        result[static_cast<int32_t>(i)] = MakeAttribute(*found[i]);
    return result;
}

bool Type::IsDefined(Ref<Type> attributeType, bool inherit)
{
    return !MatchingAttributes(m_Class, attributeType.Get(), inherit).empty();
}

Ref<Object> Type::InvokeMember(Ref<String> name, Reflection::BindingFlags invokeAttr, Ref<Object> binder,
                               Ref<Object> target, Ref<ObjectArray> args)
{
    if (binder)
        Aotrun::RaiseNotSupported("Only the default binder is supported.");
    const bool isStatic = !HasFlag(invokeAttr, Reflection::BindingFlags::Instance);
    if (!isStatic && target && !Aotrun::IsInstanceOf(target.Get(), m_Class))
        Aotrun::Raise<Reflection::TargetException>("Object does not match target type.");
    return KeltoScript::Lang::Runtime::RuntimeServices::InvokeOn(
        m_Class, target.Get(), name.Get(), args.Get(), isStatic,
        HasFlag(invokeAttr, Reflection::BindingFlags::NonPublic));
}
} // namespace System
