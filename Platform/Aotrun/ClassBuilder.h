#pragma once
// Registration machinery behind KELTO_REGISTER_CLASS, KELTO_REGISTER_VALUE_TYPE
// and KELTO_REGISTER_INTERFACE: class records, field offsets, method records
// with invokers and typed thunks made from member pointers.
// Include it only in the .cpp files that register classes.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/CoreClasses.h"
#include "Platform/Aotrun/Runtime.h"

#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Aotrun
{
struct ObjectAccess
{
    static void SetClass(System::Object* object, RtClass* klass) { object->m_RtClass = klass; }
    static void SetArrayLength(System::Array* array, uintptr_t length) { array->m_Length = length; }
};

// One address per C++ signature R(Args...): methods with equal keys can be
// called through the same typed thunk.
template<class Signature>
struct SignatureKey
{
    static inline const char kKey = 0;
};

template<class F>
struct FunctionTraits;

template<class R, class... A>
struct FunctionTraits<R (*)(A...)>
{
    using Return = R;
    using Class = void;
    using Signature = R(A...);
    using Arguments = std::tuple<A...>;
    static constexpr bool kStatic = true;
    static constexpr size_t kArity = sizeof...(A);
};
template<class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)>
{
};
template<class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...)>
{
    using Return = R;
    using Class = C;
    using Signature = R(A...);
    using Arguments = std::tuple<A...>;
    static constexpr bool kStatic = false;
    static constexpr size_t kArity = sizeof...(A);
};
template<class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)>
{
};
template<class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)>
{
};
template<class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)>
{
};

// `this` of a method of C from the boxed calling convention: value types
// receive their box, whose value starts after the header.
template<class C>
C* SelfAs(System::Object* self)
{
    if constexpr (kIsManagedClass<C>)
        return static_cast<C*>(self);
    else if constexpr (kIsInterface<C>)
        return reinterpret_cast<C*>(self);
    else
        return reinterpret_cast<C*>(reinterpret_cast<char*>(self) + sizeof(System::Object));
}

template<class T>
System::Object* ToObject(const T& value)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_pointer_v<U>)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (kIsManagedClass<P>)
            return const_cast<P*>(value);
        else
            return reinterpret_cast<System::Object*>(const_cast<P*>(value));
    }
    else if constexpr (IsRef<U>::value)
        return ToObject(value.Get());
    else
        return value.Object();
}

// Argument A of a method from its entry in the argument pointer list.
template<class A>
decltype(auto) ArgumentFrom(void* pointer)
{
    using U = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
        return *static_cast<U*>(pointer); // by reference: the slot itself
    else if constexpr (IsReferenceType<U>())
    {
        if constexpr (IsRef<U>::value)
            return U(ArgumentFrom<typename U::Element*>(pointer));
        else
        {
            static_assert(std::is_pointer_v<U>, "an enumerator is no parameter type");
            using P = std::remove_pointer_t<U>;
            if constexpr (kIsManagedClass<std::remove_cv_t<P>>)
                return static_cast<U>(static_cast<System::Object*>(pointer));
            else
                return reinterpret_cast<U>(pointer);
        }
    }
    else if constexpr (std::is_pointer_v<U> && !std::is_same_v<U, void*>)
        return static_cast<U>(pointer); // out/ref parameter: the storage address
    else
        return static_cast<const U&>(*static_cast<U*>(pointer));
}

template<class R>
System::Object* BoxResult(R&& value)
{
    using U = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (IsReferenceType<U>())
        return ToObject(value);
    else
    {
        static_assert(!std::is_pointer_v<U> || std::is_same_v<U, void*>, "by-reference results are not supported");
        return Box(ClassOfValue<U>(), &value);
    }
}

template<auto F, size_t... I>
System::Object* InvokeWith(System::Object* self, [[maybe_unused]] void** args, std::index_sequence<I...>)
{
    using Traits = FunctionTraits<decltype(F)>;
    using Arguments = typename Traits::Arguments;
    using R = typename Traits::Return;
    if constexpr (Traits::kStatic)
    {
        (void)self;
        if constexpr (std::is_void_v<R>)
        {
            F(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<R>(F(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...));
    }
    else
    {
        auto* object = SelfAs<typename Traits::Class>(self);
        if constexpr (std::is_void_v<R>)
        {
            (object->*F)(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<R>((object->*F)(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...));
    }
}

template<auto F>
System::Object* Invoker(const RtMethod*, System::Object* self, void** args)
{
    return InvokeWith<F>(self, args, std::make_index_sequence<FunctionTraits<decltype(F)>::kArity>{});
}

template<auto F, class Signature>
struct DirectThunk;
template<auto F, class R, class... A>
struct DirectThunk<F, R(A...)>
{
    static R Call(System::Object* self, A... args)
    {
        using Traits = FunctionTraits<decltype(F)>;
        if constexpr (Traits::kStatic)
        {
            (void)self;
            return F(std::forward<A>(args)...);
        }
        else
            return (SelfAs<typename Traits::Class>(self)->*F)(std::forward<A>(args)...);
    }
};

// The C++ virtual slot of a member function pointer (Itanium C++ ABI: a
// virtual member is stored as 1 + its offset in the virtual table).
template<auto F>
int32_t VirtualSlotOf()
{
    using Traits = FunctionTraits<decltype(F)>;
    if constexpr (Traits::kStatic)
        return -1;
    else
    {
        struct Representation
        {
            uintptr_t pointer;
            ptrdiff_t adjustment;
        };
        static_assert(sizeof(decltype(F)) == sizeof(Representation), "Itanium member function pointer");
        const auto function = F;
        Representation representation;
        std::memcpy(&representation, &function, sizeof(representation));
        if ((representation.pointer & 1) == 0)
            return -1;
        return static_cast<int32_t>((representation.pointer - 1) / sizeof(void*));
    }
}

template<class Tuple>
struct ParameterTypes;
template<class... A>
struct ParameterTypes<std::tuple<A...>>
{
    static RtMethod* Add(RtClass* klass, const char* name, uint32_t flags, const RtType* returnType, RtInvoker invoker,
                         void* direct, const void* key, int32_t slot)
    {
        return AddMethod(klass, name, flags, returnType, {RtTypeOf<A>()...}, invoker, direct, key, slot);
    }
};

class FieldRef
{
public:
    explicit FieldRef(RtField* field) : m_Field(field) {}
    FieldRef& Flags(uint32_t flags);
    FieldRef& Private() { return Flags((m_Field->flags & ~kRtFieldAccessMask) | kRtFieldPrivate); }
    FieldRef& NotSerialized() { return Flags(m_Field->flags | kRtFieldNotSerialized); }
    FieldRef& Attribute(RtClass* attributeClass, const char* text = nullptr, int64_t number = 0);
    template<class A>
    FieldRef& Attribute(const char* text = nullptr, int64_t number = 0)
    {
        return Attribute(ClassOf<A>(), text, number);
    }
    RtField* Get() const { return m_Field; }

private:
    RtField* m_Field;
};

class MethodRef
{
public:
    explicit MethodRef(RtMethod* method) : m_Method(method) {}
    MethodRef& Flags(uint32_t flags);
    MethodRef& Private() { return Flags((m_Method->flags & ~kRtMethodAccessMask) | kRtMethodPrivate); }
    MethodRef& Final() { return Flags(m_Method->flags | kRtMethodFinal); }
    // An open generic method definition: listed, never found by name.
    MethodRef& GenericDefinition();
    // A method instantiated from a generic definition.
    MethodRef& Inflated();
    MethodRef& Attribute(RtClass* attributeClass, const char* text = nullptr, int64_t number = 0);
    template<class A>
    MethodRef& Attribute(const char* text = nullptr, int64_t number = 0)
    {
        return Attribute(ClassOf<A>(), text, number);
    }
    RtMethod* Get() const { return m_Method; }

private:
    RtMethod* m_Method;
};

template<class T>
class ClassBuilder
{
public:
    explicit ClassBuilder(RtClass* klass) : m_Class(klass) {}
    RtClass* Class() const { return m_Class; }

    // An instance field. Value types count offsets from the box start too.
    template<class C, class M>
    FieldRef Field(const char* name, M C::*member, uint32_t flags = kRtFieldPublic)
    {
        static_assert(sizeof(member) == sizeof(ptrdiff_t), "Itanium data member pointer");
        ptrdiff_t offset = 0;
        std::memcpy(&offset, &member, sizeof(offset));
        if constexpr (!kIsManagedClass<T>)
            offset += static_cast<ptrdiff_t>(sizeof(System::Object));
        // A native pointer field (a cached engine pointer) is an IntPtr.
        using FieldType = std::conditional_t<std::is_pointer_v<M> && !IsReferenceType<M>(), void*, M>;
        return FieldRef(AddField(m_Class, name, RtTypeOf<FieldType>(), static_cast<int32_t>(offset), flags, nullptr));
    }

    // A static field stored at address (normally a member of the class's
    // KELTO_STATICS struct, which the collector scans).
    template<class M>
    FieldRef StaticField(const char* name, M* address, uint32_t flags = kRtFieldPublic)
    {
        using FieldType = std::conditional_t<std::is_pointer_v<M> && !IsReferenceType<M>(), void*, M>;
        return FieldRef(AddField(m_Class, name, RtTypeOf<FieldType>(), -1, flags | kRtFieldStatic, address));
    }

    // A literal of this class (an enumeration value) or a constant of type M.
    FieldRef EnumValue(const char* name, int64_t value);
    template<class M>
    FieldRef Constant(const char* name, int64_t value, uint32_t flags = kRtFieldPrivate)
    {
        RtField* field = AddField(m_Class, name, RtTypeOf<M>(), -1,
                                  flags | kRtFieldStatic | kRtFieldLiteral | kRtFieldHasDefault, nullptr);
        field->literalValue = value;
        return FieldRef(field);
    }

    // A method made from a member function or static function pointer. Its
    // parameters, result, static bit and virtual slot come from the pointer.
    template<auto F>
    MethodRef Method(const char* name, uint32_t flags = kRtMethodPublic | kRtMethodHideBySig)
    {
        using Traits = FunctionTraits<decltype(F)>;
        if constexpr (!Traits::kStatic)
            static_assert(std::is_base_of_v<typename Traits::Class, T> || std::is_same_v<typename Traits::Class, T>,
                          "method of another class");
        else
            flags |= kRtMethodStatic;
        const int32_t slot = VirtualSlotOf<F>();
        if (slot >= 0)
            flags |= kRtMethodVirtual;
        return MethodRef(ParameterTypes<typename Traits::Arguments>::Add(
            m_Class, name, flags, RtTypeOf<typename Traits::Return>(), &Invoker<F>,
            reinterpret_cast<void*>(&DirectThunk<F, typename Traits::Signature>::Call),
            &SignatureKey<typename Traits::Signature>::kKey, slot));
    }

    // ".ctor": RunDefaultConstructors runs the parameterless ones, base first.
    template<auto F>
    MethodRef Constructor()
    {
        return Method<F>(".ctor", kRtMethodPublic | kRtMethodHideBySig | kRtMethodSpecialName | kRtMethodRTSpecialName);
    }

    // The static constructor: runs once, before the first instance is made,
    // the first static method is invoked or the first KELTO_STATICS access.
    template<auto F>
    void StaticConstructor()
    {
        static_assert(std::is_same_v<decltype(F), void (*)()>, "a static constructor is void()");
        m_Class->staticConstructor = F;
        Method<F>(".cctor", kRtMethodPrivate | kRtMethodStatic | kRtMethodSpecialName | kRtMethodRTSpecialName);
    }

    // Declares an interface the class implements; its methods are matched by
    // name and parameter count against the class and its bases.
    template<class I>
    ClassBuilder& Implements()
    {
        static_assert(kIsInterface<I>, "not an interface");
        AddInterface(m_Class, I::GetClass());
        return *this;
    }

    // An interface's method: slot order is declaration order.
    template<class Signature>
    MethodRef InterfaceMethod(const char* name);

    ClassBuilder& Serializable() { return TypeAttributes(m_Class->typeAttributes | kRtTypeAttrSerializable); }
    ClassBuilder& Sealed() { return TypeAttributes(m_Class->typeAttributes | kRtTypeAttrSealed); }
    ClassBuilder& Abstract() { return TypeAttributes(m_Class->typeAttributes | kRtTypeAttrAbstract); }
    ClassBuilder& TypeAttributes(uint32_t attributes)
    {
        m_Class->typeAttributes = attributes;
        return *this;
    }
    // Marks a wrapper of engine objects: Ref<T> then applies the
    // destroyed-equals-null rule to it and its subclasses.
    ClassBuilder& EngineObject()
    {
        m_Class->bits |= kRtClassEngineObject;
        return *this;
    }
    ClassBuilder& Attribute(RtClass* attributeClass, const char* text = nullptr, int64_t number = 0)
    {
        AddAttribute(m_Class->attributes, attributeClass, text, number);
        return *this;
    }
    template<class A>
    ClassBuilder& Attribute(const char* text = nullptr, int64_t number = 0)
    {
        return Attribute(ClassOf<A>(), text, number);
    }
    // Primitive element kind (core library only).
    ClassBuilder& Primitive(uint8_t kind)
    {
        SetPrimitiveKind(m_Class, kind);
        return *this;
    }
    ClassBuilder& InstanceSize(int32_t size)
    {
        m_Class->instanceSize = size;
        return *this;
    }

private:
    RtClass* m_Class;
};

template<class T>
FieldRef ClassBuilder<T>::EnumValue(const char* name, int64_t value)
{
    RtField* field = AddField(m_Class, name, &m_Class->byvalType, -1,
                              kRtFieldPublic | kRtFieldStatic | kRtFieldLiteral | kRtFieldHasDefault, nullptr);
    field->literalValue = value;
    return FieldRef(field);
}

template<class Signature>
struct InterfaceSignature;
template<class R, class... A>
struct InterfaceSignature<R(A...)>
{
    static RtMethod* Add(RtClass* klass, const char* name)
    {
        return AddMethod(klass, name, kRtMethodPublic | kRtMethodVirtual | kRtMethodAbstract | kRtMethodNewSlot,
                         RtTypeOf<R>(), {RtTypeOf<A>()...}, nullptr, nullptr, &SignatureKey<R(A...)>::kKey, -1);
    }
};

template<class T>
template<class Signature>
MethodRef ClassBuilder<T>::InterfaceMethod(const char* name)
{
    return MethodRef(InterfaceSignature<Signature>::Add(m_Class, name));
}

template<class T>
System::Object* MakeObject(RtClass* klass)
{
    void* memory = AllocateInstance(klass, static_cast<size_t>(klass->instanceSize));
    T* object = new (memory) T;
    FinishInstance(object, klass);
    return object;
}

// A box of a value type: an Object header followed by the value. Its C++
// type is ValueType, whose virtual methods dispatch on the box's class.
inline System::Object* MakeBox(RtClass* klass)
{
    void* memory = AllocateInstance(klass, static_cast<size_t>(klass->instanceSize));
    auto* object = new (memory) System::ValueType;
    FinishInstance(object, klass);
    return object;
}

// Registration bookkeeping of a class holder (the class itself, or the
// ValueTypeTraits of a value type). A class whose base is still being
// described stays pending until its record is complete.
template<class Holder>
RtClass* PendingClass()
{
    RtClass* pending = Holder::s_RtPending;
    if (pending && pending->complete)
    {
        Holder::s_RtClass.store(pending, std::memory_order_release);
        Holder::s_RtPending = nullptr;
    }
    return pending;
}

template<class Holder>
RtClass* PublishClass(RtClass* klass)
{
    if (klass->complete)
    {
        Holder::s_RtPending = nullptr;
        Holder::s_RtClass.store(klass, std::memory_order_release);
    }
    return klass;
}

template<class T>
RtClass* RegisterClass(const char* imageName, const char* nameSpace, const char* name)
{
    static_assert(kIsManagedClass<T>, "managed classes derive from System::Object");
    RegistryLock lock;
    if (RtClass* registered = T::s_RtClass.load(std::memory_order_acquire))
        return registered;
    if (RtClass* pending = PendingClass<T>())
        return pending; // a field of the class names the class itself
    ClassInfo info;
    info.imageName = imageName;
    info.nameSpace = nameSpace;
    info.name = name;
    if constexpr (!std::is_void_v<typename T::Super>)
    {
        static_assert(std::is_base_of_v<typename T::Super, T>, "Base must be the C++ base class");
        info.parent = T::Super::GetClass();
    }
    info.instanceSize = static_cast<int32_t>(sizeof(T));
    if constexpr (std::is_abstract_v<T>)
        info.typeAttributes |= kRtTypeAttrAbstract;
    RtClass* klass = BeginClass(info);
    T::s_RtPending = klass;
    if constexpr (!std::is_abstract_v<T>)
        klass->factory = &MakeObject<T>;
    klass->elementArrayFactory = &ArrayOf<Ref<T>>::MakeArray;
    ClassBuilder<T> builder(klass);
    T::RtDescribe(builder);
    EndClass(klass);
    return PublishClass<T>(klass);
}

template<class T>
RtClass* RegisterValueType(const char* imageName, const char* nameSpace, const char* name)
{
    using Traits = ValueTypeTraits<T>;
    RegistryLock lock;
    if (RtClass* registered = Traits::s_RtClass.load(std::memory_order_acquire))
        return registered;
    if (RtClass* pending = PendingClass<Traits>())
        return pending; // a field of the class names the class itself
    ClassInfo info;
    info.imageName = imageName;
    info.nameSpace = nameSpace;
    info.name = name;
    info.typeAttributes |= kRtTypeAttrSealed;
    info.bits = kRtClassValueType;
    if constexpr (std::is_void_v<T>)
        info.instanceSize = static_cast<int32_t>(sizeof(System::Object));
    else
        info.instanceSize = static_cast<int32_t>(sizeof(System::Object) + sizeof(T));
    if constexpr (std::is_enum_v<T>)
        info.bits |= kRtClassEnum;
    info.parent = std::is_enum_v<T> ? EnumClass() : ValueTypeClass();
    RtClass* klass = BeginClass(info);
    Traits::s_RtPending = klass;
    if constexpr (!std::is_void_v<T>)
    {
        klass->factory = &MakeBox;
        klass->elementArrayFactory = &ArrayOf<T>::MakeArray;
    }
    if constexpr (std::is_enum_v<T>)
    {
        using Underlying = std::underlying_type_t<T>;
        klass->elementClass = ClassOf<Underlying>();
        AddField(klass, "value__", RtTypeOf<Underlying>(), static_cast<int32_t>(sizeof(System::Object)),
                 kRtFieldPublic | kRtFieldSpecialName | kRtFieldRTSpecialName, nullptr);
    }
    ClassBuilder<T> builder(klass);
    Traits::RtDescribe(builder);
    EndClass(klass);
    return PublishClass<Traits>(klass);
}

template<class T>
RtClass* RegisterInterface(const char* imageName, const char* nameSpace, const char* name)
{
    static_assert(kIsInterface<T>, "interfaces derive from Aotrun::InterfaceTag");
    RegistryLock lock;
    if (RtClass* registered = T::s_RtClass.load(std::memory_order_acquire))
        return registered;
    if (RtClass* pending = PendingClass<T>())
        return pending;
    ClassInfo info;
    info.imageName = imageName;
    info.nameSpace = nameSpace;
    info.name = name;
    info.bits = kRtClassInterface;
    info.typeAttributes |= kRtTypeAttrInterface | kRtTypeAttrAbstract;
    info.instanceSize = static_cast<int32_t>(sizeof(System::Object));
    RtClass* klass = BeginClass(info);
    T::s_RtPending = klass;
    klass->elementArrayFactory = &ArrayOf<Ref<T>>::MakeArray;
    ClassBuilder<T> builder(klass);
    T::RtDescribe(builder);
    EndClass(klass);
    return PublishClass<T>(klass);
}

// A closed generic class such as List<T>: not findable by name, linked to its
// definition and arguments.
template<class T>
RtClass* RegisterGenericInstance(RtClass* definition, std::initializer_list<RtClass*> arguments)
{
    RegistryLock lock;
    if (RtClass* registered = T::s_RtClass.load(std::memory_order_acquire))
        return registered;
    if (RtClass* pending = PendingClass<T>())
        return pending;
    ClassInfo info;
    info.imageName = definition->image->name.c_str();
    info.nameSpace = definition->nameSpace;
    info.name = definition->name;
    info.parent = T::Super::GetClass();
    info.instanceSize = static_cast<int32_t>(sizeof(T));
    info.bits = kRtClassGenericInstance;
    info.publish = false;
    info.genericDefinition = definition;
    info.genericArguments = arguments;
    RtClass* klass = BeginClass(info);
    T::s_RtPending = klass;
    klass->factory = &MakeObject<T>;
    klass->elementArrayFactory = &ArrayOf<Ref<T>>::MakeArray;
    ClassBuilder<T> builder(klass);
    T::RtDescribe(builder);
    EndClass(klass);
    return PublishClass<T>(klass);
}
} // namespace Aotrun

// Shorthands for the description body (ThisClass is the class described).
#define KELTO_FIELD(name) c.Field(#name, &ThisClass::name)
#define KELTO_METHOD(name) c.template Method<&ThisClass::name>(#name)
// An overloaded method: Signature is the member function pointer type, e.g.
// KELTO_METHOD_OVERLOAD(Play, void (ThisClass::*)(float)).
#define KELTO_METHOD_OVERLOAD(name, Signature) c.template Method<static_cast<Signature>(&ThisClass::name)>(#name)
#define KELTO_CONSTRUCTOR() c.template Constructor<&ThisClass::ctor>()
#define KELTO_STATIC_CONSTRUCTOR() c.template StaticConstructor<&ThisClass::cctor>()
#define KELTO_STATIC_FIELD(name) c.StaticField(#name, &ThisClass::s_Statics.name)
