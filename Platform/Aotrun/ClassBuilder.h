#pragma once
// Registration machinery behind KELTO_REGISTER_CLASS, KELTO_REGISTER_VALUE_TYPE
// and KELTO_REGISTER_INTERFACE: the walk over declared members, class records,
// field offsets, method records with invokers and typed thunks made from
// member pointers, and the checks that make a class managed by construction.
// Include it only in the .cpp files that register classes.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/CoreClasses.h"
#include "Platform/Aotrun/Enum.h"
#include "Platform/Aotrun/Runtime.h"

#include <cstring>
#include <new>
#include <tuple>
#include <typeinfo>
#include <type_traits>
#include <utility>
#include <vector>

namespace Aotrun
{
struct ObjectAccess
{
    static void SetClass(System::Object* object, RtClass* klass) { object->m_RtClass = klass; }
    static void SetArrayLength(System::Array* array, uintptr_t length) { array->m_Length = length; }
    static void Finalize(System::Object* object) { object->Finalize(); }
    static System::Object* Clone(System::Object* object) { return object->MemberwiseClone().Get(); }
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

// F as the optimiser cannot see it: the invoked method stays a function of
// its own rather than being inlined into this shared (COMDAT) thunk, whose
// line information the stack symboliser cannot always place, so a script
// exception names the method's file and line.
// The value passes through registers (a member function pointer as its two
// words): a round trip through memory would cost a store-to-load stall on
// every call.
template<auto F>
decltype(F) OpaqueFunction()
{
    auto function = F;
    if constexpr (sizeof(function) == 2 * sizeof(uintptr_t))
    {
        uintptr_t words[2];
        std::memcpy(words, &function, sizeof(words));
        asm volatile("" : "+r"(words[0]), "+r"(words[1]));
        std::memcpy(&function, words, sizeof(words));
    }
    else
        asm volatile("" : "+r"(function));
    return function;
}

template<auto F, size_t... I>
System::Object* InvokeWith(System::Object* self, [[maybe_unused]] void** args, std::index_sequence<I...>)
{
    using Traits = FunctionTraits<decltype(F)>;
    using Arguments = typename Traits::Arguments;
    using R = typename Traits::Return;
    const auto function = OpaqueFunction<F>();
    if constexpr (Traits::kStatic)
    {
        (void)self;
        if constexpr (std::is_void_v<R>)
        {
            function(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<R>(function(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...));
    }
    else
    {
        auto object = SelfAs<typename Traits::Class>(self);
        if constexpr (std::is_void_v<R>)
        {
            (object->*function)(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<R>((object->*function)(ArgumentFrom<std::tuple_element_t<I, Arguments>>(args[I])...));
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
        const auto function = OpaqueFunction<F>();
        if constexpr (Traits::kStatic)
        {
            (void)self;
            return function(std::forward<A>(args)...);
        }
        else
            return (SelfAs<typename Traits::Class>(self)->*function)(std::forward<A>(args)...);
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

// F's own C++ function when F is a non-virtual void() member of a managed
// class whose `this` is the object itself, else null (Itanium C++ ABI: an
// even pointer word is the function, the second word the this-adjustment).
template<auto F>
void (*NonVirtualPlainEntry())(System::Object*)
{
    using Traits = FunctionTraits<decltype(F)>;
    if constexpr (Traits::kStatic || Traits::kArity != 0 || !std::is_void_v<typename Traits::Return>)
        return nullptr;
    else if constexpr (!kIsManagedClass<typename Traits::Class>)
        return nullptr;
    else
    {
        struct Representation
        {
            uintptr_t pointer;
            ptrdiff_t adjustment;
        };
        const auto function = F;
        Representation representation;
        std::memcpy(&representation, &function, sizeof(representation));
        if ((representation.pointer & 1) != 0 || representation.adjustment != 0)
            return nullptr;
        return reinterpret_cast<void (*)(System::Object*)>(representation.pointer);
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

// What managed code may hold: a field, parameter or result type is a value
// type, a primitive, Ref<T>, an enumerator, a by-reference form of those, or
// (fields only) a native pointer. Raw managed pointers are refused.
template<class T>
constexpr void CheckManagedSignatureType()
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    static_assert(!kIsRawManagedPointer<U>, "managed code holds references as Ref<T>, never as raw T*");
    static_assert(!std::is_reference_v<T> || !kIsManagedClass<U>, "pass managed objects as Ref<T>, not T&");
}

class FieldRef
{
public:
    explicit FieldRef(RtField* field) : m_Field(field) {}
    FieldRef& Flags(uint32_t flags);
    FieldRef& Private() { return Flags((m_Field->flags & ~kRtFieldAccessMask) | kRtFieldPrivate); }
    FieldRef& NotSerialized() { return Flags(m_Field->flags | kRtFieldNotSerialized); }
    FieldRef& Attribute(RtClass* attributeClass, const char* text = nullptr, int64_t number = 0);
    FieldRef& Attribute(const char* fullName, const char* text, int64_t number);
    template<class A>
    FieldRef& Attribute(const char* text = nullptr, int64_t number = 0)
    {
        return Attribute(ClassOf<A>(), text, number);
    }
    // The attribute tags of the declaration macros.
    FieldRef& Apply(const Declare::NamedAttribute& attribute)
    {
        return Attribute(attribute.fullName, attribute.text, attribute.number);
    }
    FieldRef& Apply(Declare::FieldFlag flag) { return Flags(m_Field->flags | flag.flag); }
    template<class A>
    FieldRef& Apply(const Declare::ClassAttribute<A>& attribute)
    {
        return Attribute(ClassOf<A>(), attribute.text, attribute.number);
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
    MethodRef& Attribute(const char* fullName, const char* text, int64_t number);
    template<class A>
    MethodRef& Attribute(const char* text = nullptr, int64_t number = 0)
    {
        return Attribute(ClassOf<A>(), text, number);
    }
    MethodRef& Apply(const Declare::NamedAttribute& attribute)
    {
        return Attribute(attribute.fullName, attribute.text, attribute.number);
    }
    template<class A>
    MethodRef& Apply(const Declare::ClassAttribute<A>& attribute)
    {
        return Attribute(ClassOf<A>(), attribute.text, attribute.number);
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

    // An instance field of T itself. Value types count offsets from the box
    // start too. A member of a base class is refused: it is the base's.
    template<class C, class M>
    FieldRef Field(const char* name, M C::*member, uint32_t flags = kRtFieldPublic)
    {
        static_assert(std::is_same_v<C, T>, "a field belongs to the class that declares it, not to a subclass");
        static_assert(!kIsRawManagedPointer<M>, "managed references are held as Ref<T>, never as raw T*");
        static_assert(std::is_trivially_destructible_v<M>,
                      "managed memory is collected without destructors: no std containers or owning members");
        static_assert(sizeof(member) == sizeof(ptrdiff_t), "Itanium data member pointer");
        ptrdiff_t offset = 0;
        std::memcpy(&offset, &member, sizeof(offset));
        if constexpr (!kIsManagedClass<T>)
            offset += static_cast<ptrdiff_t>(sizeof(System::Object));
        // A native pointer field (a cached engine pointer) is an IntPtr.
        using FieldType = std::conditional_t<std::is_pointer_v<M> && !IsReferenceType<M>(), void*, M>;
        return FieldRef(AddField(m_Class, name, RtTypeOf<FieldType>(), static_cast<int32_t>(offset), flags, nullptr));
    }

    // A static field stored at address (a member of the class's statics
    // block, which the collector and the liveness walk scan whole).
    template<class M>
    FieldRef StaticField(const char* name, M* address, uint32_t flags = kRtFieldPublic)
    {
        static_assert(!kIsRawManagedPointer<M>, "managed references are held as Ref<T>, never as raw T*");
        using FieldType = std::conditional_t<std::is_pointer_v<M> && !IsReferenceType<M>(), void*, M>;
        return FieldRef(AddField(m_Class, name, RtTypeOf<FieldType>(), -1, flags | kRtFieldStatic, address));
    }

    // A field written with KELTO_FIELD: an instance field of T, or a static
    // field when it sits in T's KELTO_STATIC_FIELDS block.
    template<class C, class M, class... Attributes>
    FieldRef DeclaredField(const char* name, M C::*member, uint32_t access, const Attributes&... attributes)
    {
        FieldRef field = [&] {
            if constexpr (std::is_same_v<C, T>)
                return Field(name, member, access);
            else
            {
                static_assert(std::is_same_v<C, typename T::StaticFields>, "a field of another class");
                return StaticField(name, &(T::s_Statics.*member), access);
            }
        }();
        (field.Apply(attributes), ...);
        return field;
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

    template<class M>
    FieldRef DeclaredConstant(const char* name, int64_t value, uint32_t access)
    {
        return Constant<M>(name, value, access);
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
        RtMethod* method = ParameterTypes<typename Traits::Arguments>::Add(
            m_Class, name, flags, RtTypeOf<typename Traits::Return>(), &Invoker<F>,
            reinterpret_cast<void*>(&DirectThunk<F, typename Traits::Signature>::Call),
            &SignatureKey<typename Traits::Signature>::kKey, slot);
        // Completing the class keeps it only where the plain call is sound
        // (and takes a virtual method's from the class's virtual table).
        method->plainEntry = NonVirtualPlainEntry<F>();
        return MethodRef(method);
    }

    // A method written with KELTO_METHOD: its parameters and result hold
    // managed references as Ref<T>.
    template<auto F, class... Attributes>
    MethodRef DeclaredMethod(const char* name, uint32_t flags, const Attributes&... attributes)
    {
        CheckSignature<typename FunctionTraits<decltype(F)>::Return>(
            std::type_identity<typename FunctionTraits<decltype(F)>::Arguments>{});
        MethodRef method = Method<F>(name, flags);
        (method.Apply(attributes), ...);
        return method;
    }

    // ".ctor": RunDefaultConstructors runs the parameterless ones, base first.
    template<auto F>
    MethodRef Constructor(uint32_t flags = kRtMethodPublic)
    {
        return Method<F>(".ctor", (flags & kRtMethodAccessMask) | kRtMethodHideBySig | kRtMethodSpecialName |
                                      kRtMethodRTSpecialName);
    }
    template<auto F, class... Attributes>
    MethodRef DeclaredConstructor(uint32_t access, const Attributes&... attributes)
    {
        CheckSignature<void>(std::type_identity<typename FunctionTraits<decltype(F)>::Arguments>{});
        MethodRef method = Constructor<F>(access);
        (method.Apply(attributes), ...);
        return method;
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
    template<class Signature>
    MethodRef DeclaredInterfaceMethod(const char* name)
    {
        return InterfaceMethod<Signature>(name);
    }

    ClassBuilder& Serializable() { return TypeAttributes(m_Class->typeAttributes | kRtTypeAttrSerializable); }
    ClassBuilder& Sealed() { return TypeAttributes(m_Class->typeAttributes | kRtTypeAttrSealed); }
    ClassBuilder& Abstract() { return TypeAttributes(m_Class->typeAttributes | kRtTypeAttrAbstract); }
    ClassBuilder& TypeAttributes(uint32_t attributes)
    {
        m_Class->typeAttributes = attributes;
        return *this;
    }
    ClassBuilder& Attribute(RtClass* attributeClass, const char* text = nullptr, int64_t number = 0)
    {
        AddAttribute(m_Class->attributes, attributeClass, nullptr, text, number);
        return *this;
    }
    template<class A>
    ClassBuilder& Attribute(const char* text = nullptr, int64_t number = 0)
    {
        return Attribute(ClassOf<A>(), text, number);
    }
    // An attribute whose constructor takes types, in order:
    //   c.AttributeOfTypes<RequiredComponentAttribute>({ClassOf<Image>(), ClassOf<Mask>()});
    template<class A>
    ClassBuilder& AttributeOfTypes(std::initializer_list<RtClass*> types)
    {
        AddAttribute(m_Class->attributes, ClassOf<A>(), nullptr, nullptr, 0);
        m_Class->attributes.back().types.assign(types);
        return *this;
    }
    ClassBuilder& Attribute(const Declare::NamedAttribute& attribute)
    {
        AddAttribute(m_Class->attributes, nullptr, attribute.fullName, attribute.text, attribute.number);
        return *this;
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
    template<class R, class... A>
    static void CheckSignature(std::type_identity<std::tuple<A...>>)
    {
        CheckManagedSignatureType<R>();
        (CheckManagedSignatureType<A>(), ...);
    }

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

// ---- messages: methods the engine calls by name, found without a line ----

// klass already has an own method named name (with count parameters; -1: any).
bool HasOwnMethod(const RtClass* klass, const char* name, int32_t count = -1);

// The member pointer's class is C itself (not a base C inherits it from).
template<class C, class P>
constexpr bool kDeclaredIn = false;
template<class C, class M>
constexpr bool kDeclaredIn<C, M C::*> = std::is_member_function_pointer_v<M C::*>;

// The engine's messages and script callbacks (and the parameterless
// constructor and the static constructor, found the same way).
#define KELTO_MESSAGE_NAMES_(X)                                                        \
    X(Awake) X(Start) X(Main) X(Update) X(LateUpdate) X(FixedUpdate) X(Reset) X(OnEnable) X(OnDisable) \
    X(OnDisableINTERNAL) X(OnDestroy) X(OnGUI) X(OnRenderObject) X(OnRenderImage) X(OnDrawGizmos)     \
    X(OnDrawGizmosSelected) X(OnValidate) X(OnSerializeNetworkView) X(OnNetworkInstantiate)          \
    X(OnAudioFilterRead) X(OnDidApplyAnimationProperties) X(OnAnimatorIK) X(OnAnimatorMove)          \
    X(OnApplicationFocus) X(OnApplicationPause) X(OnApplicationQuit) X(OnBecameInvisible)            \
    X(OnBecameVisible) X(OnBeforeTransformParentChanged) X(OnCanvasGroupChanged)                     \
    X(OnCanvasHierarchyChanged) X(OnCollisionEnter) X(OnCollisionEnter2D) X(OnCollisionExit)         \
    X(OnCollisionExit2D) X(OnCollisionStay) X(OnCollisionStay2D) X(OnConnectedToServer)              \
    X(OnControllerColliderHit) X(OnDisconnectedFromMasterServer) X(OnDisconnectedFromServer)         \
    X(OnFailedToConnect) X(OnFailedToConnectToMasterServer) X(OnJointBreak) X(OnLevelWasLoaded)      \
    X(OnMasterServerEvent) X(OnMouseDown) X(OnMouseDrag) X(OnMouseEnter) X(OnMouseExit) X(OnMouseOver) \
    X(OnMouseUp) X(OnMouseUpAsButton) X(OnParticleCollision) X(OnPlayerConnected)                    \
    X(OnPlayerDisconnected) X(OnPostRender) X(OnPreCull) X(OnPreRender)                              \
    X(OnRectTransformDimensionsChange) X(OnRectTransformRemoved) X(OnServerInitialized)              \
    X(OnTransformChildrenChanged) X(OnTransformParentChanged) X(OnTriggerEnter) X(OnTriggerEnter2D)  \
    X(OnTriggerExit) X(OnTriggerExit2D) X(OnTriggerStay) X(OnTriggerStay2D) X(OnWillRenderObject)

// Public messages are told apart in templates no managed class befriends.
#define KELTO_PUBLIC_MESSAGE_PROBE_(Name)                                              \
    template<class T>                                                                  \
    struct kelto_public_##Name                                                         \
    {                                                                                  \
        static constexpr bool value = requires { &T::Name; };                          \
    };
KELTO_MESSAGE_NAMES_(KELTO_PUBLIC_MESSAGE_PROBE_)
template<class T>
struct kelto_public_ctor
{
    static constexpr bool value = requires { static_cast<void (T::*)()>(&T::ctor); };
};


template<class T>
struct Reflect
{
    // Runs every member hook of T in declaration order.
    template<class B>
    static void Members(B& builder)
    {
        Walk<kMaxClassLines - 1>(builder);
    }

    // The number of members declared before line (counted from the class macro).
    template<int Line>
    static constexpr int32_t IndexOf()
    {
        using Found = decltype(T::kelto_prev(MemberLine<Line - 1>{}));
        if constexpr (Found::kLine == 0)
            return 0;
        else
            return 1 + IndexOf<Found::kLine>();
    }

    // Whether T declares its own parameterless ctor. The cast gives every
    // inherited ctor T's member-pointer type, so compare with the base's instead;
    // a name that is not overloaded tells its class without the cast (and
    // pointers to two different functions do not always compare at compile
    // time).
    static constexpr bool OwnsParameterlessCtor()
    {
        if constexpr (!requires { static_cast<void (T::*)()>(&T::ctor); })
            return false;
        else if constexpr (requires { &T::ctor; })
            return kDeclaredIn<T, decltype(&T::ctor)>;
        else if constexpr (!requires { static_cast<void (T::Super::*)()>(&T::Super::ctor); })
            return true;
        else
            // Overloaded: the class the parameterless one is declared in is
            // deduced from the set (comparing the two pointers is no constant
            // expression before the bodies are seen).
            return std::is_same_v<decltype(ParameterlessCtorClass(&T::ctor)), T*>;
    }
    template<class C>
    static C* ParameterlessCtorClass(void (C::*)()); // declared only: read by decltype

    // Registers the messages, the parameterless constructor and the static
    // constructor that T declares itself and that no member hook registered.
    template<class B>
    static void Messages(B& builder)
    {
#define KELTO_REGISTER_MESSAGE_(Name)                                                  \
    if constexpr (requires { &T::Name; })                                              \
    {                                                                                  \
        if constexpr (kDeclaredIn<T, decltype(&T::Name)>)                              \
            if (!HasOwnMethod(builder.Class(), #Name))                                 \
                builder.template DeclaredMethod<&T::Name>(                              \
                    #Name, (kelto_public_##Name<T>::value ? kRtMethodPublic : kRtMethodPrivate) | kRtMethodHideBySig); \
    }
        KELTO_MESSAGE_NAMES_(KELTO_REGISTER_MESSAGE_)
#undef KELTO_REGISTER_MESSAGE_
        if constexpr (OwnsParameterlessCtor())
        {
            if (!HasOwnMethod(builder.Class(), ".ctor", 0))
                builder.template Constructor<static_cast<void (T::*)()>(&T::ctor)>(
                    kelto_public_ctor<T>::value ? kRtMethodPublic : kRtMethodPrivate);
        }
        if constexpr (requires { static_cast<void (*)()>(&T::cctor); })
        {
            // A static function's class cannot be read from its pointer: a
            // derived class's cctor is its own only when its base has none.
            if constexpr (!requires { static_cast<void (*)()>(&T::Super::cctor); })
                builder.template StaticConstructor<static_cast<void (*)()>(&T::cctor)>();
            else if constexpr (static_cast<void (*)()>(&T::cctor) != static_cast<void (*)()>(&T::Super::cctor))
                builder.template StaticConstructor<static_cast<void (*)()>(&T::cctor)>();
        }
    }

    // Records the statics block of T (when T declares one of its own): the
    // collector scans it as program data, the liveness walk scans it whole.
    static void Statics(RtClass* klass)
    {
        if constexpr (requires { sizeof(T::s_Statics); })
        {
            const void* own = &T::s_Statics;
            if constexpr (requires { sizeof(T::Super::s_Statics); })
                if (own == static_cast<const void*>(&T::Super::s_Statics))
                    return;
            SetStaticData(klass, own, sizeof(T::s_Statics));
        }
    }

private:
    template<int Line, class B>
    static void Walk(B& builder)
    {
        using Found = decltype(T::kelto_prev(MemberLine<Line>{}));
        if constexpr (Found::kLine > 0)
        {
            Walk<Found::kLine - 1>(builder);
            T::kelto_member(MemberLine<Found::kLine>{}, builder);
        }
    }
};

// Registers every declared member of T: its own fields and methods, then its
// statics block, then the messages and constructors found by name.
template<class T>
void DescribeMembers(ClassBuilder<T>& builder)
{
    // A class without member macros of its own (a delegate type, say) has
    // nothing to walk: the hooks in scope are its base's.
    if constexpr (requires { typename T::kelto_members_of; })
        if constexpr (std::is_same_v<typename T::kelto_members_of, T>)
            Reflect<T>::Members(builder);
    if constexpr (requires { T::StaticFields::kelto_statics; })
    {
        static_assert(std::is_same_v<typename T::StaticFields::ThisClass, typename T::StaticFields>,
                      "a statics block opens with KELTO_STATIC_FIELDS");
        Reflect<typename T::StaticFields>::Members(builder);
    }
    if constexpr (kIsManagedClass<T> || ValueStruct<T>)
        Reflect<T>::Messages(builder);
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
    auto object = new (memory) System::ValueType;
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
RtClass* RegisterValueStruct(const char* imageName, const char* nameSpace, const char* name);

// The C++ virtual table of a concrete managed class (Itanium ABI: the
// dispatch pointer at +0 points at the first virtual function), and whether
// its System::Object sits at its start (a plain call passes the object as
// `this` of its functions). A class record compares the table with its
// base's to find plain C++ overrides of registered virtual methods, which
// then register in the class itself.
struct CxxLayout
{
    const void* const* vtable = nullptr;
    bool objectAtStart = false;
};

template<class T>
CxxLayout CxxLayoutOf()
{
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
        return {};
    else
    {
        alignas(T) unsigned char probe[sizeof(T)];
        T* object = new (probe) T; // trivially destructible: nothing to undo
        CxxLayout layout;
        std::memcpy(&layout.vtable, static_cast<const void*>(object), sizeof(layout.vtable));
        layout.objectAtStart =
            static_cast<const void*>(static_cast<System::Object*>(object)) == static_cast<const void*>(object);
        return layout;
    }
}

// The type attributes and bits a class's C++ declaration gives it.
template<class T>
void AddClassTraits(ClassInfo& info)
{
    if constexpr (std::is_abstract_v<T>)
        info.typeAttributes |= kRtTypeAttrAbstract;
    if constexpr (std::is_final_v<T>)
        info.typeAttributes |= kRtTypeAttrSealed;
    if constexpr (EngineObjectType<T>)
        info.bits |= kRtClassEngineObject;
}

// Fills a begun class record of T: its factories, its members and statics;
// then completes it.
template<class T>
void DescribeClass(RtClass* klass)
{
    T::s_RtPending = klass;
    if constexpr (!std::is_abstract_v<T>)
        klass->factory = &MakeObject<T>;
    klass->elementArrayFactory = &ArrayOf<Ref<T>>::MakeArray;
    klass->align = static_cast<int32_t>(alignof(T));
    const CxxLayout layout = CxxLayoutOf<T>();
    klass->cxxVtable = layout.vtable;
    klass->cxxObjectAtStart = layout.objectAtStart;
    klass->cxxTypeName = typeid(T).name();
    ClassBuilder<T> builder(klass);
    DescribeMembers(builder);
    T::RtDescribe(builder);
    Reflect<T>::Statics(klass);
    EndClass(klass);
}

template<class T>
RtClass* RegisterClass(const char* imageName, const char* nameSpace, const char* name)
{
    if constexpr (ValueStruct<T>)
        return RegisterValueStruct<T>(imageName, nameSpace, name);
    else
    {
        static_assert(kIsManagedClass<T>, "managed classes derive from System::Object");
        static_assert(std::is_same_v<typename T::ThisClass, T>, "the class body lacks KELTO_MANAGED_CLASS");
        static_assert(std::is_trivially_destructible_v<T>,
                      "managed classes are trivially destructible (collected memory runs no destructors): hold "
                      "native state in a native object reached through an IntPtr field, managed state in Ref<T>");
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
            // A member of the base names this class (Component::get_transform
            // returns a Transform): describing the base registered it already.
            if (RtClass* registered = T::s_RtClass.load(std::memory_order_acquire))
                return registered;
            if (RtClass* pending = PendingClass<T>())
                return pending;
        }
        info.instanceSize = static_cast<int32_t>(sizeof(T));
        AddClassTraits<T>(info);
        RtClass* klass = BeginClass(info);
        DescribeClass<T>(klass);
        return PublishClass<T>(klass);
    }
}

// Fills the common parts of a value type's record.
ClassInfo ValueTypeInfo(const char* imageName, const char* nameSpace, const char* name, int32_t valueSize,
                        bool isEnum);

template<class T>
RtClass* RegisterValueStruct(const char* imageName, const char* nameSpace, const char* name)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "value types are plain structs: trivially copyable and destructible");
    static_assert(std::is_same_v<typename T::ThisClass, T>, "the struct body lacks KELTO_VALUE_STRUCT");
    RegistryLock lock;
    if (RtClass* registered = T::s_RtClass.load(std::memory_order_acquire))
        return registered;
    if (RtClass* pending = PendingClass<T>())
        return pending;
    RtClass* klass = BeginClass(ValueTypeInfo(imageName, nameSpace, name, static_cast<int32_t>(sizeof(T)), false));
    T::s_RtPending = klass;
    klass->factory = &MakeBox;
    klass->elementArrayFactory = &ArrayOf<T>::MakeArray;
    klass->align = static_cast<int32_t>(alignof(T));
    klass->cxxTypeName = typeid(T).name();
    ClassBuilder<T> builder(klass);
    DescribeMembers(builder);
    T::RtDescribe(builder);
    Reflect<T>::Statics(klass);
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
    int32_t valueSize = 0;
    if constexpr (!std::is_void_v<T>)
        valueSize = static_cast<int32_t>(sizeof(T));
    RtClass* klass = BeginClass(ValueTypeInfo(imageName, nameSpace, name, valueSize, std::is_enum_v<T>));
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
    if constexpr (!std::is_void_v<T>)
        klass->align = static_cast<int32_t>(alignof(T));
    ClassBuilder<T> builder(klass);
    if constexpr (requires { kelto_enum_table(static_cast<T*>(nullptr)); })
    {
        const EnumTable& table = kelto_enum_table(static_cast<T*>(nullptr));
        for (size_t i = 0; i < table.names.size(); ++i)
            builder.EnumValue(table.names[i].c_str(), table.values[i]);
    }
    Traits::RtDescribe(builder);
    EndClass(klass);
    return PublishClass<Traits>(klass);
}

template<class T>
RtClass* RegisterInterface(const char* imageName, const char* nameSpace, const char* name)
{
    static_assert(kIsInterface<T>, "interfaces derive from Aotrun::InterfaceTag");
    static_assert(std::is_same_v<typename T::ThisClass, T>, "the interface body lacks KELTO_MANAGED_INTERFACE");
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
    DescribeMembers(builder);
    T::RtDescribe(builder);
    EndClass(klass);
    return PublishClass<T>(klass);
}

// A closed generic class such as List<T>: not findable by name, linked to its
// definition and arguments. A shared instantiation (sharedBase not null)
// also stands for every type argument deriving from sharedBase that has no
// C++ instantiation of its own (Type.MakeGenericType).
template<class T>
RtClass* RegisterGenericInstance(RtClass* definition, std::initializer_list<RtClass*> arguments,
                                 RtClass* sharedBase = nullptr)
{
    static_assert(std::is_trivially_destructible_v<T>, "managed classes are trivially destructible");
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
    AddClassTraits<T>(info);
    info.publish = false;
    info.genericDefinition = definition;
    info.genericArguments = arguments;
    RtClass* klass = BeginClass(info);
    DescribeClass<T>(klass);
    AddGenericInstance(definition, klass, sharedBase);
    return PublishClass<T>(klass);
}
} // namespace Aotrun

// Registration-body shorthands for the core library's classes, which register
// the methods reflection and late binding need (the library is stripped, as
// compiled class libraries are). Managed code declares its methods with
// KELTO_METHOD instead.
#define KELTO_LIBRARY_METHOD(name) c.template Method<&ThisClass::name>(#name)
// An overloaded method: Signature is the member function pointer type, e.g.
// KELTO_LIBRARY_METHOD_OVERLOAD(Play, void (ThisClass::*)(float)).
#define KELTO_LIBRARY_METHOD_OVERLOAD(name, Signature) c.template Method<static_cast<Signature>(&ThisClass::name)>(#name)
