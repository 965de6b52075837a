#pragma once
// System.Reflection's method objects: MethodBase, MethodInfo (methods) and
// ConstructorInfo (constructors), and ParameterInfo. One object per method
// record, made on first request and never collected, so the same method
// always gives the same object (compare with ==). Type.GetMethod and
// Type.GetConstructor hand them out (Type.h); Delegate.CreateDelegate binds
// them (System/Delegate.h).

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Type.h"

#include <vector>

namespace System::Reflection
{
class ParameterInfo : public Object
{
    KELTO_MANAGED_CLASS(ParameterInfo, Object)

    KELTO_METHOD(public, Aotrun::Ref<Type>, get_ParameterType, ());
    KELTO_METHOD(public, int32_t, get_Position, ()) { return m_Position; }
    KELTO_METHOD(public, bool, get_IsOut, ());

    KELTO_FIELD(internal, const RtType*, m_Type);
    KELTO_FIELD(internal, int32_t, m_Position);
};

class MethodBase : public Object
{
    KELTO_MANAGED_CLASS(MethodBase, Object)

public:
    using ParameterArray = Aotrun::ArrayOf<Aotrun::Ref<ParameterInfo>>;
    using ObjectArray = Aotrun::ArrayOf<Aotrun::Ref<Object>>;

    // The object of method (a MethodInfo, or a ConstructorInfo for ".ctor");
    // null for null.
    static MethodBase* FromMethod(const RtMethod* method);
    const RtMethod* Method() const { return m_Method; }

    KELTO_METHOD(public, Aotrun::Ref<String>, get_Name, ());
    KELTO_METHOD(public, Aotrun::Ref<Type>, get_DeclaringType, ());
    KELTO_METHOD(public, bool, get_IsStatic, ());
    KELTO_METHOD(public, bool, get_IsPublic, ());
    KELTO_METHOD(public, bool, get_IsPrivate, ());
    KELTO_METHOD(public, bool, get_IsVirtual, ());
    KELTO_METHOD(public, bool, get_IsAbstract, ());
    KELTO_METHOD(public, Aotrun::Ref<ParameterArray>, GetParameters, ());
    // "ReturnType Name(ParameterTypes)".
    Aotrun::Ref<String> ToString() override;

protected:
    // Calls the method with arguments converted as reflection does: a null
    // value argument passes the default value, a boxed value of a narrower
    // primitive widens, ref arguments are written back. Raises
    // TargetParameterCountException-style ArgumentException for a wrong
    // count and ArgumentException for an argument that does not fit.
    Object* InvokeWithArguments(Object* target, ObjectArray* arguments);

    KELTO_FIELD(private, const RtMethod*, m_Method);
};

class MethodInfo : public MethodBase
{
    KELTO_MANAGED_CLASS(MethodInfo, MethodBase)

    KELTO_METHOD(public, Aotrun::Ref<Type>, get_ReturnType, ());
    // Calls the method on target (ignored for static methods); a value
    // result comes back boxed. What the method raises leaves Invoke.
    KELTO_METHOD(public, Aotrun::Ref<Object>, Invoke, (Aotrun::Ref<Object> target, Aotrun::Ref<ObjectArray> arguments));
};

class ConstructorInfo : public MethodBase
{
    KELTO_MANAGED_CLASS(ConstructorInfo, MethodBase)

    // A new object of the constructor's class (or of the closed generic
    // class it was found on): the parameterless constructors base first,
    // then this constructor with arguments.
    KELTO_METHOD(public, Aotrun::Ref<Object>, Invoke, (Aotrun::Ref<ObjectArray> arguments));

    KELTO_FIELD(internal, RtClass*, m_CreatedClass); // the class Invoke makes
};
} // namespace System::Reflection

namespace Aotrun
{
// The default binder's choice among candidates for argument types: exact
// parameter types first, else the most specific method each argument
// converts to (assignable reference, boxing, primitive widening); null when
// none fits. Raises AmbiguousMatchException when two fit equally.
const RtMethod* SelectMethod(const std::vector<const RtMethod*>& candidates, const std::vector<RtClass*>& argumentTypes);
// A value of class from may be passed where class to is expected.
bool CanConvertArgument(const RtClass* from, const RtClass* to);
// The parameterless constructor C# gives a class that declares none: a
// record of its own (in no method list), made on first request.
const RtMethod* ImplicitConstructorOf(RtClass* klass);
// The closed class of definition for arguments: a registered instantiation,
// or one made now over the definition's shared instantiation; null when
// neither can stand for them.
RtClass* MakeGenericClass(RtClass* definition, const std::vector<RtClass*>& arguments);
} // namespace Aotrun
