#pragma once
// Managed classes used by the runtime's tests, registered in the image
// "AotrunTests".

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Managed.h"

#include <atomic>

namespace AotTest
{
using namespace Aotrun;

// A managed string from UTF-8 text.
inline System::String* S(const char* text) { return System::String::New(text); }

// Full collections with finalizers drained, enough for chains of finalizable
// objects to go.
inline void CollectAndFinalize()
{
    for (int i = 0; i < 4; ++i)
    {
        aotrun_gc_collect();
        aotrun_gc_run_finalizers();
    }
}

// The class of the managed exception that call raises; null when none.
template<class Call>
RtClass* RaisedClass(Call&& call)
{
    try
    {
        call();
    }
    catch (const ManagedException& raised)
    {
        return raised.Get()->GetRtClass();
    }
    return nullptr;
}

struct Point
{
    KELTO_VALUE_STRUCT(Point)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, int32_t, weight);
};

// A value type holding a reference: not pointer-free.
struct Slot
{
    KELTO_VALUE_STRUCT(Slot)
    KELTO_FIELD(public, int32_t, id);
    KELTO_FIELD(public, Ref<System::Object>, item);
};

KELTO_ENUM(Mood, int32_t, Calm = 0, Angry = 7)
} // namespace AotTest

KELTO_VALUE_TYPE(AotTest::Mood)

namespace AotTest
{
struct IGreeter : InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IGreeter)
    KELTO_INTERFACE_METHOD(int32_t, Greet, (int32_t times), (times));
};

// A stand-in for the engine's object wrapper (KeltoEngine.Object, built by
// the scripting API): instance ID at +16, native pointer at +24.
class EngineThing : public System::Object
{
    KELTO_MANAGED_CLASS(EngineThing, System::Object)
    KELTO_ENGINE_OBJECT_ROOT
    KELTO_FIELD(internal, int32_t, m_InstanceID);
    KELTO_FIELD(internal, void*, m_CachedPtr);
};

class Base : public System::Object
{
    KELTO_MANAGED_CLASS(Base, System::Object)
    KELTO_FIELD(public, int32_t, updates);
    KELTO_FIELD(public, int32_t, constructed);
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, int32_t, Value, ());
    KELTO_METHOD(public, void, Reset, (int32_t value));
    KELTO_METHOD(public, void, Reset, ());
    KELTO_METHOD(public_static, int32_t, Twice, (int32_t value));
    void ctor();
};

class Derived : public Base
{
    KELTO_MANAGED_CLASS(Derived, Base)
    KELTO_FIELD(public, int32_t, derivedConstructed);
    KELTO_METHOD(public_override, int32_t, Value, ()); // registered: an override
    void Update() override;                              // a message, found by name
    KELTO_METHOD(public, void, Throw, (Ref<System::String> message));
    KELTO_METHOD(public, void, Fill, (Ref<System::String>& text, int32_t* number));
    KELTO_METHOD(public, Point, Offset, (Point point, float by));
    KELTO_METHOD(public, Mood, Sulk, ());
    KELTO_METHOD(public, void, Refuse, ()); // raises, taking nothing
    void ctor();
};

// Declares no constructor: only Base's and Derived's run, once each.
class Plain : public Derived
{
    KELTO_MANAGED_CLASS(Plain, Derived)
    KELTO_FIELD(public, int32_t, plainField);
};

// Behaviour-shaped methods (instance, void, no parameters): each call adds
// its mark and keeps the method of the innermost script frame it ran in.
class Watcher : public System::Object
{
    KELTO_MANAGED_CLASS(Watcher, System::Object)
    KELTO_FIELD(public, int32_t, marks);
    KELTO_METHOD(public_virtual, void, Update, ()); // adds 1
    KELTO_METHOD(public, void, Tick, ());           // not virtual: adds 1000
    static inline const RtMethod* s_InnermostFrame = nullptr;
};

// Overrides Update in plain C++ (adds 100): the class gets a record of its own.
class LateWatcher : public Watcher
{
    KELTO_MANAGED_CLASS(LateWatcher, Watcher)
    void Update() override;
};

// Implements IGreeter; Greet is virtual so a subclass may override it.
class Greeter : public System::Object
{
    KELTO_MANAGED_CLASS(Greeter, System::Object)
    KELTO_METHOD(public_virtual, int32_t, Greet, (int32_t times));
};

class LoudGreeter : public Greeter
{
    KELTO_MANAGED_CLASS(LoudGreeter, Greeter)
    KELTO_METHOD(public_override, int32_t, Greet, (int32_t times));
};

// Static constructor that counts its runs and is slow enough to be raced.
class Configured : public System::Object
{
    KELTO_MANAGED_CLASS(Configured, System::Object)
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, value);
        KELTO_FIELD(public, Ref<System::String>, name);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    static std::atomic<int> s_Runs;
};

class BrokenStatics : public System::Object
{
    KELTO_MANAGED_CLASS(BrokenStatics, System::Object)
    static void cctor();
};

class Finalizable : public System::Object
{
    KELTO_MANAGED_CLASS(Finalizable, System::Object)
    KELTO_FIELD(public, int32_t, payload);
    void Finalize() override;
    static std::atomic<int> s_Finalized;
};

// The liveness filter class and holders of it in every shape.
class Target : public System::Object
{
    KELTO_MANAGED_CLASS(Target, System::Object)
    KELTO_FIELD(public, int32_t, tag);
};

class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_FIELD(public, Ref<Target>, direct);
    KELTO_FIELD(public, Ref<Array<Target>>, array);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<Target>>, list);
    KELTO_FIELD(public, Ref<Array<Slot>>, slots);
    KELTO_FIELD(public, Slot, embedded);
    KELTO_FIELD(public, Ref<System::Object>, enumerator);
};

class Walker : public System::Object
{
    KELTO_MANAGED_CLASS(Walker, System::Object)
    // Yields twice, holding a Target only in a local of its frame.
    KELTO_METHOD(public, Enumerator, Walk, (int32_t tag));
    KELTO_METHOD(public, Enumerator, Fail, ());
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<Target>, kept);
    };
    KELTO_STATICS(StaticFields)
};

// Flag 4 case: the overload with a parameter comes first.
class Overloads : public System::Object
{
    KELTO_MANAGED_CLASS(Overloads, System::Object)
    int32_t Pick(int32_t value);
    int32_t Pick();
    template<class T>
    int32_t Generic();
    static int32_t StaticPick();
};

// Registers the test image (idempotent).
void RegisterTestClasses();
} // namespace AotTest
