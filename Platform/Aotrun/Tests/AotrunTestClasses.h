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
    float x;
    float y;
    int32_t weight;
};

// A value type holding a reference: not pointer-free.
struct Slot
{
    int32_t id;
    Ref<System::Object> item;
};

enum class Mood : int32_t
{
    Calm = 0,
    Angry = 7,
};
} // namespace AotTest

KELTO_VALUE_TYPE(AotTest::Point)
KELTO_VALUE_TYPE(AotTest::Slot)
KELTO_VALUE_TYPE(AotTest::Mood)

namespace AotTest
{
struct IGreeter : InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IGreeter)
    int32_t Greet(int32_t times) { return CallInterface<int32_t>(this, GetClass(), 0, times); }
};

// The engine wrapper layout: instance ID at +16, native pointer at +24.
class EngineThing : public System::Object
{
    KELTO_MANAGED_CLASS(EngineThing, System::Object)
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

class Base : public System::Object
{
    KELTO_MANAGED_CLASS(Base, System::Object)
    int32_t updates;
    int32_t constructed;
    virtual void Update();
    virtual int32_t Value();
    void Reset(int32_t value);
    void Reset();
    static int32_t Twice(int32_t value);
    void ctor();
};

class Derived : public Base
{
    KELTO_MANAGED_CLASS(Derived, Base)
    int32_t derivedConstructed;
    int32_t Value() override; // registered: an override
    void Update() override;   // not registered: the base's record is found
    void Throw(System::String* message);
    void Fill(System::String*& text, int32_t* number);
    Point Offset(Point point, float by);
    Mood Sulk();
    void ctor();
};

// Implements IGreeter; Greet is virtual so a subclass may override it.
class Greeter : public System::Object
{
    KELTO_MANAGED_CLASS(Greeter, System::Object)
    virtual int32_t Greet(int32_t times);
};

class LoudGreeter : public Greeter
{
    KELTO_MANAGED_CLASS(LoudGreeter, Greeter)
    int32_t Greet(int32_t times) override;
};

// Static constructor that counts its runs and is slow enough to be raced.
class Configured : public System::Object
{
    KELTO_MANAGED_CLASS(Configured, System::Object)
    struct StaticFields
    {
        int32_t value;
        Ref<System::String> name;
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
    int32_t payload;
    void Finalize() override;
    static std::atomic<int> s_Finalized;
};

// The liveness filter class and holders of it in every shape.
class Target : public System::Object
{
    KELTO_MANAGED_CLASS(Target, System::Object)
    int32_t tag;
};

class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    Ref<Target> direct;
    Array<Target*>* array;
    System::Collections::Generic::List<Target*>* list;
    Array<Slot>* slots;
    Slot embedded;
    Ref<System::Object> enumerator;
};

class Walker : public System::Object
{
    KELTO_MANAGED_CLASS(Walker, System::Object)
    // Yields twice, holding a Target only in a local of its frame.
    Enumerator Walk(int32_t tag);
    Enumerator Fail();
    struct StaticFields
    {
        Ref<Target> kept;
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
