// Object creation, constructors, static constructors, boxing and the
// engine-object liveness rule.
#include "Platform/Aotrun/Operations.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Invoke_Local.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

namespace Aotrun
{
namespace
{
// The alive test used until SetEngineObjectAliveTest installs another: a wrapper counts as alive
// while its cached native pointer is non-null. The wrapper itself must not be null, which IsAlive
// and IsEngineObjectAlive check before they call it.
bool DefaultAliveTest(const System::Object* wrapper)
{
    // The wrapper layout: instance ID at +16, cached native pointer at +24.
    void* cached = nullptr;
    std::memcpy(&cached, reinterpret_cast<const char*>(wrapper) + 24, sizeof(cached));
    return cached != nullptr;
}

// Holds a callable test from static initialisation on and is never null, so callers load and call
// it without a check.
std::atomic<EngineObjectAliveTest> s_AliveTest{&DefaultAliveTest};

// Guards the changes of initState, initThread and initExceptionHandle in RunClassConstructor. One
// mutex and one condition variable serve all classes, so a waiter can be woken by another class's
// change.
std::mutex s_InitMutex;
std::condition_variable s_InitChanged;

// Each call makes a new exception around the one stored failure, so initExceptionHandle must be
// set before a class is seen as kRtInitFailed.
[[noreturn]] void RaiseTypeInitialization(RtClass* klass)
{
    System::Exception* exception = NewException(
        System::TypeInitializationException::GetClass(),
        FormatString("The type initializer for '%s' threw an exception.", klass->fullName.c_str()).c_str());
    exception->m_InnerException = static_cast<System::Exception*>(HandleTarget(klass->initExceptionHandle));
    Raise(exception);
}

// A parameter whose argument is the object itself (not a value's address).
bool TakesObject(const RtType* type)
{
    // A by-reference parameter takes an address even when its type is a class, so it falls under
    // the rule that value arguments must not be null.
    if (type->byRef)
        return false;
    switch (type->kind)
    {
    case kRtTypeClass:
    case kRtTypeString:
    case kRtTypeObject:
    case kRtTypeSzArray:
    case kRtTypeArray:
    case kRtTypeGenericInst:
        return true;
    default:
        return false;
    }
}

// Every argument fits its parameter before the method runs: the invoker
// would otherwise read a value through a null address or hand a method an
// object of another class.
void CheckArguments(const RtMethod* method, void** args)
{
    const size_t count = method->parameters.size();
    for (size_t i = 0; i < count; ++i)
    {
        const RtType* type = method->parameters[i];
        // A null args array reads as all arguments null: fine for a method without parameters or
        // with object parameters only, an error at the first parameter that needs an address.
        void* argument = args ? args[i] : nullptr;
        if (TakesObject(type))
        {
            auto object = static_cast<System::Object*>(argument);
            // A null object fits any reference parameter; only a non-null one has its class
            // tested.
            if (object && !IsInstanceOf(object, type->klass))
                RaiseArgument(FormatString("Object of type '%s' cannot be converted to type '%s' (argument %d of %s).",
                                           ClassFullName(object->GetRtClass()), ClassFullName(type->klass),
                                           static_cast<int>(i), FormatMethod(method).c_str())
                                  .c_str());
        }
        else if (argument == nullptr)
            RaiseArgument(FormatString("Argument %d of %s is missing: a value argument needs its address.",
                                       static_cast<int>(i), FormatMethod(method).c_str())
                              .c_str());
    }
}
} // namespace

bool IsAlive(const void* object)
{
    if (object == nullptr)
        return false;
    const auto managed = static_cast<const System::Object*>(object);
    const RtClass* klass = managed->GetRtClass();
    // Objects outside the engine hierarchy have no native side that could go away, so being
    // non-null is enough for them.
    if (klass == nullptr || !klass->Is(kRtClassEngineObject))
        return true;
    return s_AliveTest.load(std::memory_order_relaxed)(managed);
}

// Unlike IsAlive, this doesn't look at the class: the caller must pass an engine wrapper or null,
// because the default test reads the field at +24.
bool IsEngineObjectAlive(const System::Object* wrapper)
{
    return wrapper != nullptr && s_AliveTest.load(std::memory_order_relaxed)(wrapper);
}

int32_t EngineObjectInstanceID(const System::Object* wrapper)
{
    int32_t instanceID = 0;
    // A null wrapper gives ID 0.
    if (wrapper)
        std::memcpy(&instanceID, reinterpret_cast<const char*>(wrapper) + 16, sizeof(instanceID));
    return instanceID;
}

// Engine equality: null and dead wrappers all equal each other, and live ones compare by instance
// ID, not by address. So a dead wrapper equals null, a dead and a live one differ, and two
// separate live wrappers that both hold ID 42 are equal.
bool CompareBaseObjects(const System::Object* a, const System::Object* b)
{
    const bool aNullLike = !IsEngineObjectAlive(a);
    if (b == nullptr)
        return aNullLike;
    const bool bAlive = IsEngineObjectAlive(b);
    if (aNullLike || !bAlive)
        return aNullLike && !bAlive;
    return EngineObjectInstanceID(a) == EngineObjectInstanceID(b);
}

void SetEngineObjectAliveTest(EngineObjectAliveTest test)
{
    // Passing null restores the default test, which keeps the pointer callable.
    s_AliveTest.store(test ? test : &DefaultAliveTest, std::memory_order_relaxed);
}

// Runs a static constructor at most once per class. The state is claimed under the mutex, the
// constructor runs with the mutex released, and the result is published under the mutex again.
// Other threads wait meanwhile; after a failure each call raises again without a second run.
void RunClassConstructor(RtClass* klass)
{
    // The parent goes first, as in a base-before-derived order, and before s_InitMutex is taken:
    // the mutex is not recursive, and initialising the parent may need it.
    if (klass->parent)
        EnsureInitialized(klass->parent);
    const uint64_t self = CurrentThreadToken();
    {
        std::unique_lock<std::mutex> lock(s_InitMutex);
        for (;;)
        {
            const int state = klass->initState.load(std::memory_order_acquire);
            if (state == kRtInitDone)
                return;
            if (state == kRtInitFailed)
            {
                // Released before raising, since building the exception can run other code, and a
                // class initialisation reached from there would block on a mutex this thread
                // already holds.
                lock.unlock();
                RaiseTypeInitialization(klass);
            }
            if (state == kRtInitRunning)
            {
                // The running thread itself sees the class as initialised,
                // as a static constructor that touches its own statics must.
                if (klass->initThread.load(std::memory_order_relaxed) == self)
                    return;
                // The wait gives up the mutex while it sleeps. The loop then reads the state
                // again, because the wake-up may be spurious or meant for another class.
                s_InitChanged.wait(lock);
                continue;
            }
            if (klass->staticConstructor == nullptr)
            {
                klass->initState.store(kRtInitDone, std::memory_order_release);
                s_InitChanged.notify_all();
                return;
            }
            // Stored before the state turns to running, so whoever sees kRtInitRunning also finds
            // the thread that owns the run.
            klass->initThread.store(self, std::memory_order_relaxed);
            klass->initState.store(kRtInitRunning, std::memory_order_release);
            break;
        }
    }

    // Anything the static constructor throws fails the class: waiting
    // threads must not hang.
    System::Object* failure = Guard([klass] { klass->staticConstructor(); });

    {
        std::lock_guard<std::mutex> lock(s_InitMutex);
        // The handle is strong so that the exception stays reachable for later raises, and it is
        // set before the failed state that sends readers to it.
        if (failure)
            klass->initExceptionHandle = NewStrongHandle(failure);
        klass->initThread.store(0, std::memory_order_relaxed);
        klass->initState.store(failure ? kRtInitFailed : kRtInitDone, std::memory_order_release);
        s_InitChanged.notify_all();
    }
    if (failure)
        RaiseTypeInitialization(klass);
}

// Gives back what the class's factory makes, after static initialisation. A class without a
// factory is refused before its static constructor could run.
System::Object* CreateInstance(RtClass* klass)
{
    if (klass == nullptr)
        RaiseArgumentNull("type");
    if (klass->factory == nullptr)
        RaiseMissingMethod(
            FormatString("Cannot create an instance of %s: it is abstract, an interface or an array.", klass->fullName.c_str())
                .c_str());
    EnsureInitialized(klass);
    return klass->factory(klass);
}

void RunDefaultConstructors(System::Object* object) { RunBaseDefaultConstructors(object, nullptr); }

// Runs the constructors in the order constructorChain lists them, leaving out the one declared by
// skipped; a null skipped leaves out none. The chain is that of the object's actual class, not of
// a base the caller may have in mind.
void RunBaseDefaultConstructors(System::Object* object, const RtClass* skipped)
{
    if (object == nullptr)
        RaiseNullReference();
    for (const RtMethod* constructor : object->GetRtClass()->constructorChain)
    {
        if (skipped != nullptr && constructor->klass == skipped)
            continue;
        // A constructor whose native signature is void() can be called straight through its
        // function pointer with just the object; others go through their invoker with no argument
        // array.
        if (constructor->direct && constructor->signatureKey == &SignatureKey<void()>::kKey)
            reinterpret_cast<void (*)(System::Object*)>(constructor->direct)(object);
        else
            constructor->invoker(constructor, object, nullptr);
    }
}

System::Object* Box(RtClass* klass, const void* value)
{
    if (klass == nullptr)
        return nullptr;
    if (!klass->IsValueType())
    {
        // A reference "boxes" to itself: value points at the reference.
        return value ? *static_cast<System::Object* const*>(value) : nullptr;
    }
    // Void has no value to box, so the result is null.
    if (klass->byvalType.kind == kRtTypeVoid)
        return nullptr;
    System::Object* box = MakeBox(klass);
    // instanceSize counts the 16-byte header, so a struct with instanceSize 24 has 8 bytes of
    // value to copy.
    const size_t size = static_cast<size_t>(klass->instanceSize) - sizeof(System::Object);
    if (value)
        std::memcpy(reinterpret_cast<char*>(box) + sizeof(System::Object), value, size);
    return box;
}

// Returns an address inside the box, not a copy: writes through it change the boxed value, and it
// is valid only as long as the box is.
void* UnboxAddress(System::Object* box, RtClass* klass)
{
    if (box == nullptr)
        RaiseNullReference();
    RtClass* actual = box->GetRtClass();
    auto underlying = [](RtClass* c) { return c->Is(kRtClassEnum) ? c->elementClass : c; };
    // Besides an exact match, value types fit when they agree once enums are replaced by their
    // element class. A boxed enum over int thus unboxes as int, an int as that enum, but neither
    // as a long.
    if (actual != klass && (!actual->IsValueType() || underlying(actual) != underlying(klass)))
        RaiseInvalidCast(actual, klass);
    return reinterpret_cast<char*>(box) + sizeof(System::Object);
}

// Checks in order the method, the target, the invoker and the arguments, so that the call itself
// starts with values that fit. A static method ignores any self passed in and has its class
// initialised first.
System::Object* CheckAndCall(const RtMethod* method, System::Object* self, void** args)
{
    if (method == nullptr)
        RaiseArgumentNull("method");
    if (method->IsStatic())
    {
        EnsureInitialized(method->klass);
        self = nullptr;
    }
    else if (self == nullptr)
        RaiseNullReference();
    else if (self->GetRtClass() != method->klass && !IsInstanceOf(self, method->klass))
        Raise(NewException(System::Reflection::TargetException::GetClass(),
                           FormatString("Object of type '%s' does not match target type '%s' of %s.",
                                        ClassFullName(self->GetRtClass()), ClassFullName(method->klass),
                                        FormatMethod(method).c_str())
                               .c_str()));
    if (method->invoker == nullptr)
        RaiseMissingMethod(FormatString("Method '%s' cannot be invoked: it is abstract or an open generic definition.",
                                        FormatMethod(method).c_str())
                               .c_str());
    CheckArguments(method, args);
    return CallInFrame(method, self, args);
}

System::Object* Invoke(const RtMethod* method, System::Object* self, void** args)
{
    return InvokeInline(method, self, args);
}
} // namespace Aotrun

namespace System
{
Aotrun::Ref<String> Object::ToString()
{
    return String::New(m_RtClass->fullName.c_str());
}

bool Object::Equals(Aotrun::Ref<Object> other)
{
    return this == other.Get();
}

bool Object::ReferenceEquals(Aotrun::Ref<Object> a, Aotrun::Ref<Object> b)
{
    return a.Get() == b.Get();
}

int32_t Object::GetHashCode()
{
    // Objects never move, so the address is stable for their lifetime.
    const auto address = reinterpret_cast<uintptr_t>(this) >> 4;
    // Folds the upper half into the lower 32 bits: address 0x7f0012345670 shifted by 4 is
    // 0x7f001234567, and 0x01234567 ^ 0x7f0 gives 0x01234297.
    return static_cast<int32_t>(static_cast<uint32_t>(address ^ (address >> 32)));
}

void Object::Finalize()
{
}

Aotrun::Ref<Type> Object::GetType()
{
    return Type::FromClass(m_RtClass);
}

Aotrun::Ref<Object> Object::MemberwiseClone()
{
    RtClass* klass = m_RtClass;
    size_t size = static_cast<size_t>(klass->instanceSize);
    // instanceSize doesn't cover the elements of an array or the characters of a string, so these
    // are sized from their length: ten 4-byte elements add 40 bytes, and a 5-character string adds
    // 12 with its terminator.
    if (klass->Is(kRtClassArray))
        size = Array::kElementOffset + static_cast<Array*>(this)->LongLength() * static_cast<size_t>(klass->elementSize);
    else if (klass == Aotrun::StringClass())
        size = String::kCharsOffset + (static_cast<size_t>(static_cast<String*>(this)->Length()) + 1) * 2;
    void* memory = Aotrun::AllocateInstance(klass, size);
    // The copy includes the header, which gives the clone its dispatch pointer and class record;
    // no constructor runs.
    std::memcpy(memory, this, size);
    auto copy = static_cast<Object*>(memory);
    if (klass->Is(kRtClassHasFinalizer))
        Aotrun::FinishInstance(copy, klass);
    return copy;
}

Array* Array::CreateInstance(RtClass* elementClass, int32_t length)
{
    if (elementClass == nullptr)
        Aotrun::RaiseArgumentNull("elementType");
    // Must come before the casts to uintptr_t below, where -1 would turn into a huge length.
    if (length < 0)
        Aotrun::RaiseOverflow("Arithmetic operation resulted in an overflow.");
    RtClass* arrayClass = Aotrun::ArrayClassOf(elementClass);
    // An array class with its own factory builds the object itself; the generic path below serves
    // the others.
    if (arrayClass->arrayFactory)
        return static_cast<Array*>(arrayClass->arrayFactory(arrayClass, static_cast<uintptr_t>(length)));
    void* memory = Aotrun::AllocateArray(arrayClass, static_cast<uintptr_t>(length));
    // Placement new sets the dispatch pointer in the raw memory, and FinishArray then receives the
    // class and length.
    auto array = new (memory) Array;
    Aotrun::FinishArray(array, arrayClass, static_cast<uintptr_t>(length));
    return array;
}
} // namespace System
