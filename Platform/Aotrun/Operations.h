#pragma once
// The operations hand-written managed code uses: new, casts, boxing,
// interface calls, raising exceptions, typeof and static fields.

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/Type.h"

#include <type_traits>
#include <utility>

namespace Aotrun
{
// True when T itself (not a base) declared KELTO_PARAMETERLESS_CONSTRUCTOR.
template<class T>
constexpr bool HasParameterlessConstructorBody()
{
    if constexpr (requires { typename T::ParameterlessConstructorOwner; })
        return std::is_same_v<typename T::ParameterlessConstructorOwner, T>;
    else
        return false;
}

// `new T(args...)`: a zeroed instance (class initialised first), then the
// parameterless constructors base first, then T::ctor(args...) when args are
// given. For a class whose ctor() is the body of its parameterless
// constructor (KELTO_PARAMETERLESS_CONSTRUCTOR), a constructor with
// arguments runs the bases' ctor() but not T's own. Raises what a
// constructor raises.
template<class T, class... A>
Ref<T> New(A&&... args)
{
    static_assert(kIsManagedClass<T>, "New makes managed class instances");
    T* object = static_cast<T*>(CreateInstance(ClassOf<T>()));
    if constexpr (sizeof...(A) > 0 && HasParameterlessConstructorBody<T>())
        RunBaseDefaultConstructors(object, ClassOf<T>());
    else
        RunDefaultConstructors(object);
    if constexpr (sizeof...(A) > 0)
        object->ctor(std::forward<A>(args)...);
    return object;
}

// C#'s try { body } finally { final }: final runs whether body returns or
// raises; a raise goes on after it.
template<class Body, class Final>
void TryFinally(Body&& body, Final&& final)
{
    try
    {
        body();
    }
    catch (...)
    {
        final();
        throw;
    }
    final();
}

// `object is T`.
template<class T>
bool Is(const void* object)
{
    return object != nullptr && IsInstanceOf(static_cast<const System::Object*>(object), ClassOf<T>());
}
template<class T, class U>
bool Is(const Ref<U>& object)
{
    return Is<T>(static_cast<const void*>(object.Get()));
}

namespace Detail
{
template<class T>
T* FromObject(System::Object* object)
{
    if constexpr (kIsManagedClass<T>)
        return static_cast<T*>(object);
    else
        return reinterpret_cast<T*>(object);
}
} // namespace Detail

// `object as T`: null when object is null or not a T.
template<class T, class U>
Ref<T> As(U* object)
{
    System::Object* source = ToObject(object);
    if (source == nullptr || !IsInstanceOf(source, ClassOf<T>()))
        return nullptr;
    return Detail::FromObject<T>(source);
}
template<class T, class U>
Ref<T> As(const Ref<U>& object)
{
    return As<T>(object.Get());
}

// `(T)object`: null stays null; an object that is no T raises
// InvalidCastException.
template<class T, class U>
Ref<T> Cast(U* object)
{
    System::Object* source = ToObject(object);
    if (source == nullptr)
        return nullptr;
    if (!IsInstanceOf(source, ClassOf<T>()))
        RaiseInvalidCast(source->GetRtClass(), ClassOf<T>());
    return Detail::FromObject<T>(source);
}
template<class T, class U>
Ref<T> Cast(const Ref<U>& object)
{
    return Cast<T>(object.Get());
}

// Boxes a value type or primitive.
template<class T>
Ref<System::Object> BoxValue(const T& value)
{
    return Box(ClassOf<T>(), &value);
}

// Unboxes: raises NullReferenceException for null and InvalidCastException
// for a box of another type.
template<class T>
T Unbox(System::Object* box)
{
    return *static_cast<T*>(UnboxAddress(box, ClassOf<T>()));
}

// typeof(T).
template<class T>
Ref<System::Type> TypeObjectOf()
{
    return System::Type::FromClass(ClassOfValue<T>());
}

// `throw new E(message)`.
template<class E>
[[noreturn]] void Raise(const char* message = nullptr)
{
    Raise(NewException(ClassOf<E>(), message));
}

// try { body(); } catch (E e) { handler(e); }: a managed exception of class E
// (or a subclass) goes to handler; any other passes on unchanged.
//   TryCatch<System::FormatException>([&] { value = Int32::Parse(text); },
//                                     [&](Ref<System::FormatException>) { value = 0; });
template<class E, class Body, class Handler>
void TryCatch(Body&& body, Handler&& handler)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        Ref<E> caught = As<E>(raised.Get());
        if (!caught)
            throw;
        handler(caught);
    }
}

template<class T>
void* ArgumentPointer(T& argument)
{
    using U = std::remove_cv_t<T>;
    if constexpr (IsReferenceType<U>())
        return ToObject(argument);
    else
        return const_cast<U*>(&argument);
}

template<class R>
R ResultFrom(System::Object* result)
{
    using U = std::remove_cv_t<R>;
    if constexpr (IsRef<U>::value)
        return U(ResultFrom<typename U::Element*>(result));
    else if constexpr (std::is_pointer_v<U> && kIsManagedClass<std::remove_pointer_t<U>>)
        return static_cast<U>(result);
    else if constexpr (std::is_pointer_v<U> && kIsInterface<std::remove_pointer_t<U>>)
        return reinterpret_cast<U>(result);
    else
        return *static_cast<U*>(UnboxAddress(result, ClassOfValue<U>()));
}

// Calls interface method slot of interfaceClass on object (an interface
// pointer or object pointer). Raises NullReferenceException for null and
// InvalidCastException when the object does not implement the interface.
template<class R, class... A>
R CallInterface(const void* object, RtClass* interfaceClass, int32_t slot, A... args)
{
    auto self = static_cast<System::Object*>(const_cast<void*>(object));
    if (self == nullptr)
        RaiseNullReference();
    const RtMethod* method = FindInterfaceMethod(self->GetRtClass(), interfaceClass, slot);
    if (method->direct != nullptr && method->signatureKey == &SignatureKey<R(A...)>::kKey)
        return reinterpret_cast<R (*)(System::Object*, A...)>(method->direct)(self, args...);
    void* pointers[sizeof...(A) + 1] = {ArgumentPointer(args)..., nullptr};
    System::Object* result = Invoke(method, self, pointers);
    if constexpr (!std::is_void_v<R>)
        return ResultFrom<R>(result);
    else
        (void)result;
}
} // namespace Aotrun

// Static fields of a managed class, declared in one block:
//   struct StaticFields
//   {
//       KELTO_STATIC_FIELDS
//       KELTO_FIELD(public, Ref<Player>, instance);
//       KELTO_FIELD(private, int32_t, count);
//   };
//   KELTO_STATICS(StaticFields)
// Statics() runs the static constructor once before handing them out. The
// block is program data, which the collector scans; the liveness walk scans
// it whole.
#define KELTO_STATICS(StaticsType)                                                      \
    static_assert(StaticsType::kelto_statics, "open the statics block with KELTO_STATIC_FIELDS"); \
    static StaticsType& Statics()                                                      \
    {                                                                                  \
        ::Aotrun::EnsureInitialized(GetClass());                                       \
        return s_Statics;                                                              \
    }                                                                                  \
    inline static StaticsType s_Statics{};
