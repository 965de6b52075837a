// Type's reflection: methods and constructors by name and parameter types,
// and generic types closed at run time.
#include "Platform/Aotrun/Type.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>
#include <string>
#include <vector>

namespace System
{
namespace
{
using Aotrun::Ref;
using Reflection::BindingFlags;

// True when the two values share at least one bit.
bool Has(BindingFlags flags, BindingFlags flag)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}

// The search used by the overloads that take no flags. It lacks FlattenHierarchy, so static
// methods of base classes are not found through it.
constexpr BindingFlags kPublicMembers = BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public;

// Names with a leading dot, such as .ctor, are kept out of method searches; GetConstructor scans
// for constructors itself.
bool IsSpecial(const RtMethod* method)
{
    return method->name[0] == '.';
}

// The methods a search with flags sees: this class's first, then each
// base's (unless DeclaredOnly); private methods of bases stay hidden.
std::vector<const RtMethod*> Methods(RtClass* klass, const char* name, BindingFlags flags)
{
    // Filled from the most derived class upwards. GetMethod by name depends on this order to
    // prefer an override over the base method.
    std::vector<const RtMethod*> found;
    const bool wantInstance = Has(flags, BindingFlags::Instance);
    const bool wantStatic = Has(flags, BindingFlags::Static);
    const bool wantPublic = Has(flags, BindingFlags::Public);
    const bool wantNonPublic = Has(flags, BindingFlags::NonPublic);
    for (RtClass* current = klass; current; current = current->parent)
    {
        for (const RtMethod* method : current->methods)
        {
            // An open generic method is skipped, but one already inflated with its type arguments
            // passes.
            if (IsSpecial(method) || (method->isGeneric && !method->isInflated))
                continue;
            if (name && std::strcmp(method->name, name) != 0)
                continue;
            if (method->IsStatic() ? !wantStatic : !wantInstance)
                continue;
            // Whatever is not exactly public counts as non-public here, so protected and internal
            // methods need the NonPublic flag.
            const bool isPublic = (method->flags & kRtMethodAccessMask) == kRtMethodPublic;
            if (isPublic ? !wantPublic : !wantNonPublic)
                continue;
            // Applies even when NonPublic is asked for: a private method shows only in a search on
            // its own class.
            if (current != klass && (method->flags & kRtMethodAccessMask) == kRtMethodPrivate)
                continue;
            // Inherited static methods need FlattenHierarchy in addition to Static.
            if (current != klass && method->IsStatic() && !Has(flags, BindingFlags::FlattenHierarchy))
                continue;
            found.push_back(method);
        }
        if (Has(flags, BindingFlags::DeclaredOnly))
            break;
    }
    return found;
}

// The runtime classes of the types, in the same order. A null array and a null element raise the
// same argument error; an empty array gives an empty list, which GetConstructor reads as no
// parameters.
std::vector<RtClass*> ClassesOf(Type::TypeArray* types)
{
    std::vector<RtClass*> classes;
    if (types == nullptr)
        Aotrun::RaiseArgumentNull("types");
    for (const Ref<Type>& type : *types)
    {
        if (!type)
            Aotrun::RaiseArgumentNull("types");
        classes.push_back(type->GetRtClassOfType());
    }
    return classes;
}

// The cast is unchecked, so method must not be a constructor. Callers keep to this because their
// candidates come from Methods, which skips names starting with a dot.
Ref<Reflection::MethodInfo> AsMethodInfo(const RtMethod* method)
{
    return static_cast<Reflection::MethodInfo*>(Reflection::MethodBase::FromMethod(method));
}

// The arity of a generic definition from its name ("List`1" is 1).
size_t ArityOf(const RtClass* definition)
{
    const char* tick = std::strchr(definition->name, '`');
    // A name without a backtick gives 0, which MakeGenericType takes as unknown and then skips its
    // count check.
    return tick ? static_cast<size_t>(std::strtoul(tick + 1, nullptr, 10)) : 0;
}
} // namespace

bool Type::get_IsSealed() { return (m_Class->typeAttributes & kRtTypeAttrSealed) != 0; }
bool Type::get_IsClass() { return !m_Class->IsValueType() && !m_Class->IsInterface(); }
// Enums are ruled out explicitly, even if their class also carries the primitive flag.
bool Type::get_IsPrimitive() { return m_Class->Is(kRtClassPrimitive) && !m_Class->Is(kRtClassEnum); }
// True for both the open definition and a closed instance; get_IsGenericTypeDefinition tells them
// apart.
bool Type::get_IsGenericType() { return m_Class->Is(kRtClassGenericInstance) || m_Class->Is(kRtClassGenericDefinition); }
bool Type::get_IsGenericTypeDefinition() { return m_Class->Is(kRtClassGenericDefinition); }

Ref<Type> Type::GetGenericTypeDefinition()
{
    // A definition is its own definition, so callers need not check which of the two they hold.
    if (m_Class->Is(kRtClassGenericDefinition))
        return this;
    if (!m_Class->Is(kRtClassGenericInstance) || m_Class->genericDefinition == nullptr)
        Aotrun::RaiseInvalidOperation("This operation is only valid on generic types.");
    return FromClass(m_Class->genericDefinition);
}

Ref<Type::TypeArray> Type::GetGenericArguments()
{
    // A class without recorded generic arguments gives an empty array, not null.
    Ref<TypeArray> arguments = TypeArray::New(static_cast<int32_t>(m_Class->genericArguments.size()));
    for (size_t i = 0; i < m_Class->genericArguments.size(); ++i)
        arguments[static_cast<int32_t>(i)] = FromClass(m_Class->genericArguments[i]);
    return arguments;
}

Ref<Type> Type::MakeGenericType(Ref<TypeArray> typeArguments)
{
    // Only the open definition can be closed. From a closed instance, call
    // GetGenericTypeDefinition first.
    if (!m_Class->Is(kRtClassGenericDefinition))
        Aotrun::RaiseInvalidOperation(
            FormatString("%s is not a generic type definition.", m_Class->fullName.c_str()).c_str());
    const std::vector<RtClass*> arguments = ClassesOf(typeArguments.Get());
    const size_t arity = ArityOf(m_Class);
    // For a definition named "Dictionary`2" the arity is 2, so passing one or three arguments
    // raises here.
    if (arity != 0 && arguments.size() != arity)
        Aotrun::RaiseArgument(FormatString("The number of generic arguments provided doesn't equal the arity of the "
                                           "generic type definition (%s).",
                                           m_Class->fullName.c_str())
                                  .c_str(),
                              "instantiation");
    RtClass* made = Aotrun::MakeGenericClass(m_Class, arguments);
    // Null means there is no instantiation for these arguments. The error lists their full names
    // joined by commas, so that the one to add can be read from it.
    if (made == nullptr)
    {
        std::string names;
        for (RtClass* argument : arguments)
            names += (names.empty() ? "" : ",") + argument->fullName;
        Aotrun::RaiseNotSupported(FormatString("%s has no instantiation for <%s>: instantiate it in C++, or give it a "
                                               "shared instantiation whose base these arguments derive from.",
                                               m_Class->fullName.c_str(), names.c_str())
                                      .c_str());
    }
    return FromClass(made);
}

Ref<Reflection::MethodInfo> Type::GetMethod(Ref<String> name)
{
    return GetMethod(name, kPublicMembers);
}

Ref<Reflection::MethodInfo> Type::GetMethod(Ref<String> name, BindingFlags flags)
{
    if (!name)
        Aotrun::RaiseArgumentNull("name");
    const std::string text = name->ToUtf8();
    const std::vector<const RtMethod*> methods = Methods(m_Class, text.c_str(), flags);
    // Stays at the first method found, the most derived one. If a class overrides Foo(int), both
    // methods have the same signature key and the override is returned; Foo(int) next to
    // Foo(string) differs in key and raises.
    const RtMethod* chosen = nullptr;
    for (const RtMethod* method : methods)
    {
        // Overrides and hidden methods of bases with the same signature do
        // not make the name ambiguous; other overloads do.
        if (chosen && chosen->signatureKey != method->signatureKey)
            Aotrun::Raise(Aotrun::NewException(Reflection::AmbiguousMatchException::GetClass(),
                                               FormatString("Ambiguous match found for %s.", text.c_str()).c_str()));
        if (!chosen)
            chosen = method;
    }
    // chosen is still null here when nothing matched; a missing name raises nothing in this method
    // itself.
    return AsMethodInfo(chosen);
}

Ref<Reflection::MethodInfo> Type::GetMethod(Ref<String> name, Ref<TypeArray> types)
{
    return GetMethod(name, kPublicMembers, nullptr, types, nullptr);
}

Ref<Reflection::MethodInfo> Type::GetMethod(Ref<String> name, BindingFlags flags, Ref<Object> binder,
                                            Ref<TypeArray> types, Ref<Object> modifiers)
{
    if (!name)
        Aotrun::RaiseArgumentNull("name");
    // Both must be null, since selection is done by SelectMethod alone and a custom binder or
    // modifiers would have no effect.
    if (binder || modifiers)
        Aotrun::RaiseNotSupported("Only the default binder is supported.");
    const std::vector<RtClass*> arguments = ClassesOf(types.Get());
    const std::string text = name->ToUtf8();
    // Overloads are no problem here, unlike in the search by name alone: the parameter types
    // decide among the candidates.
    return AsMethodInfo(Aotrun::SelectMethod(Methods(m_Class, text.c_str(), flags), arguments));
}

Ref<Type::MethodArray> Type::GetMethods(BindingFlags flags)
{
    // A null name turns off the name filter, so the flags alone decide what is listed.
    const std::vector<const RtMethod*> methods = Methods(m_Class, nullptr, flags);
    Ref<MethodArray> result = MethodArray::New(static_cast<int32_t>(methods.size()));
    for (size_t i = 0; i < methods.size(); ++i)
        result[static_cast<int32_t>(i)] = AsMethodInfo(methods[i]);
    return result;
}

Ref<Reflection::ConstructorInfo> Type::GetConstructor(Ref<TypeArray> types)
{
    const std::vector<RtClass*> arguments = ClassesOf(types.Get());
    std::vector<const RtMethod*> constructors;
    // Looks only at this class, since constructors are not inherited, and takes public ones only.
    for (const RtMethod* method : m_Class->methods)
        if (std::strcmp(method->name, ".ctor") == 0 && (method->flags & kRtMethodAccessMask) == kRtMethodPublic)
            constructors.push_back(method);
    const RtMethod* chosen = Aotrun::SelectMethod(constructors, arguments);
    // Every class has its parameterless constructor, declared or not.
    if (chosen == nullptr && arguments.empty() && m_Class->factory != nullptr)
        chosen = Aotrun::ImplicitConstructorOf(m_Class);
    // The cast is unchecked; it holds because chosen comes from the .ctor candidates or from
    // ImplicitConstructorOf.
    return static_cast<Reflection::ConstructorInfo*>(Reflection::MethodBase::FromMethod(chosen));
}
} // namespace System

KELTO_REGISTER_VALUE_TYPE(System::Reflection::BindingFlags, "mscorlib", "System.Reflection", "BindingFlags")
{
    c.Serializable();
}
