// The managed-code convention at run time: members register from their
// declarations, a member left undeclared is reported, and the registration
// faults that used to pass silently (value types allocated unscanned,
// statics the liveness walk missed, array classes published without their
// factory, invocations of the wrong target) are refused.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace AotTest
{
// Every kind of member, each written once.
class Ranger : public System::Object
{
    KELTO_MANAGED_CLASS(Ranger, System::Object)

    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(private, int32_t, arrows, SerializeField, FormerlySerializedAs("m_Arrows"));
    KELTO_FIELD(public, Ref<System::String>, callSign, HideInInspector);
    KELTO_FIELD(public, int32_t, scratch, NonSerialized);
    KELTO_CONSTANT(public, int32_t, MaxArrows, 12);

    KELTO_CTOR(public, (int32_t startArrows));
    KELTO_METHOD(public, int32_t, Shoot, ());
    KELTO_METHOD(public, int32_t, Shoot, (int32_t count));
    KELTO_METHOD(private, void, Rest, ());
    KELTO_METHOD(public_static, int32_t, Rangers, ());
    Ref<System::String> ToString() override; // a plain C++ override

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, count);
        KELTO_FIELD(public, Ref<System::String>, motto);
    };
    KELTO_STATICS(StaticFields)

    void ctor();         // parameterless constructor: found by name
    static void cctor(); // static constructor: found by name

private:
    void Awake(); // messages: found by name, private as C# writes them
    void Update();
};

int32_t Ranger::Shoot() { return Shoot(1); }
int32_t Ranger::Shoot(int32_t count)
{
    arrows -= count;
    return arrows;
}
void Ranger::Rest() {}
int32_t Ranger::Rangers() { return Statics().count; }
Ref<System::String> Ranger::ToString() { return "Ranger"_s; }
void Ranger::ctor() { arrows = MaxArrows; }
void Ranger::ctor(int32_t startArrows) { arrows = startArrows; }
void Ranger::cctor() { s_Statics.motto = "Swift"_s; }
void Ranger::Awake() { speed = 1; }
void Ranger::Update() { speed += 1; }

// A plain member among the declared ones: the registration check reports it.
class Careless : public System::Object
{
    KELTO_MANAGED_CLASS(Careless, System::Object)
    KELTO_FIELD(public, int32_t, first);
    Ref<System::Object> forgotten; // not declared with KELTO_FIELD
    KELTO_FIELD(public, int32_t, last);
};

// A plain member after the declared ones.
class CarelessAtTheEnd : public System::Object
{
    KELTO_MANAGED_CLASS(CarelessAtTheEnd, System::Object)
    KELTO_FIELD(public, Ref<System::Object>, kept);
    int64_t forgotten;
};

// A value type registered the old way, one field registered four times and
// the reference left out: its fields "cover" its size.
struct Sneaky
{
    KELTO_VALUE_STRUCT(Sneaky)
    int32_t a;
    int32_t b;
    Ref<System::Object> hidden;
};

// A statics block with a member that is not declared: the liveness walk
// still sees what it holds.
class Keeper : public System::Object
{
    KELTO_MANAGED_CLASS(Keeper, System::Object)
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, count);
        Ref<Target> undeclared;
    };
    KELTO_STATICS(StaticFields)
};

// A parameterless constructor that acquires (counted), and a constructor
// with an argument that must not run it; the subclass's own initialisers
// and the base's parameterless body still run for the subclass.
class Acquirer : public System::Object
{
    KELTO_MANAGED_CLASS(Acquirer, System::Object)
    KELTO_FIELD(public, int32_t, acquired);
    KELTO_FIELD(public, int32_t, copiedFrom);

public:
    KELTO_PARAMETERLESS_CONSTRUCTOR();
    void ctor();
    KELTO_CTOR(public, (int32_t from));
};

class AcquirerChild : public Acquirer
{
    KELTO_MANAGED_CLASS(AcquirerChild, Acquirer)
    KELTO_FIELD(public, int32_t, initialised);

public:
    void ctor();
    KELTO_CTOR(public, (int32_t from));
};

void Acquirer::ctor() { ++acquired; }
void Acquirer::ctor(int32_t from) { copiedFrom = from; }
void AcquirerChild::ctor() { ++initialised; }
void AcquirerChild::ctor(int32_t from) { copiedFrom = from; }
} // namespace AotTest

using namespace AotTest;

KELTO_REGISTER_CLASS(AotTest::Ranger, "AotrunTests", "AotTest", "Ranger") {}
KELTO_REGISTER_CLASS(AotTest::Careless, "AotrunFaults", "AotTest", "Careless") {}
KELTO_REGISTER_CLASS(AotTest::CarelessAtTheEnd, "AotrunFaults", "AotTest", "CarelessAtTheEnd") {}
KELTO_REGISTER_CLASS(AotTest::Sneaky, "AotrunFaults", "AotTest", "Sneaky")
{
    for (int i = 0; i < 4; ++i)
        c.Field("a", &Sneaky::a);
}
KELTO_REGISTER_CLASS(AotTest::Keeper, "AotrunTests", "AotTest", "Keeper") {}
KELTO_REGISTER_CLASS(AotTest::Acquirer, "AotrunTests", "AotTest", "Acquirer") {}
KELTO_REGISTER_CLASS(AotTest::AcquirerChild, "AotrunTests", "AotTest", "AcquirerChild") {}

namespace
{
std::vector<std::string> FieldNames(RtClass* klass, bool statics)
{
    std::vector<std::string> names;
    for (const RtField* field : klass->fields)
        if (((field->flags & kRtFieldStatic) != 0) == statics)
            names.push_back(field->name);
    return names;
}

const RtField* FieldNamed(RtClass* klass, const char* name)
{
    return aotrun_class_get_field_from_name(klass, name);
}

bool Collected(uint32_t weak)
{
    CollectAndFinalize();
    return aotrun_gchandle_get_target(weak) == nullptr;
}
} // namespace

TEST(AotrunConvention, MembersRegisterFromTheirDeclarations)
{
    RtClass* klass = Ranger::GetClass();

    // Fields in declaration order, with their access and attributes.
    EXPECT_EQ(FieldNames(klass, false), (std::vector<std::string>{"speed", "arrows", "callSign", "scratch"}));
    EXPECT_EQ(FieldNames(klass, true), (std::vector<std::string>{"MaxArrows", "count", "motto"}));
    EXPECT_EQ(FieldNamed(klass, "speed")->flags & kRtFieldAccessMask, kRtFieldPublic);
    EXPECT_EQ(FieldNamed(klass, "arrows")->flags & kRtFieldAccessMask, kRtFieldPrivate);
    EXPECT_TRUE(FieldNamed(klass, "scratch")->flags & kRtFieldNotSerialized);
    EXPECT_TRUE(FieldNamed(klass, "MaxArrows")->flags & kRtFieldLiteral);
    EXPECT_EQ(FieldNamed(klass, "MaxArrows")->literalValue, 12);

    // Attributes bind to their classes by name, whenever those register.
    RtClass* serializeField = BeginClass([] {
        ClassInfo info;
        info.imageName = "AotrunTests";
        info.nameSpace = "KeltoEngine";
        info.name = "SerializeField";
        info.parent = System::Attribute::GetClass();
        info.instanceSize = 16;
        return info;
    }());
    EndClass(serializeField);
    EXPECT_TRUE(aotrun_field_has_attribute(const_cast<RtField*>(FieldNamed(klass, "arrows")), serializeField));
    EXPECT_FALSE(aotrun_field_has_attribute(const_cast<RtField*>(FieldNamed(klass, "speed")), serializeField));
    ASSERT_EQ(FieldNamed(klass, "arrows")->attributes.size(), 2u);
    EXPECT_STREQ(FieldNamed(klass, "arrows")->attributes[1].fullName,
                 "KeltoEngine.Serialization.FormerlySerializedAsAttribute");
    EXPECT_STREQ(FieldNamed(klass, "arrows")->attributes[1].text, "m_Arrows");
    EXPECT_STREQ(FieldNamed(klass, "callSign")->attributes[0].fullName, "KeltoEngine.HideInInspector");

    // Methods: overloads by their signatures; messages, the constructors and
    // the plain override are found without a line.
    EXPECT_NE(aotrun_class_find_method(klass, "Shoot", 0, kAotrunSearchThisClassOnly), nullptr);
    EXPECT_NE(aotrun_class_find_method(klass, "Shoot", 1, kAotrunSearchThisClassOnly), nullptr);
    const RtMethod* awake = aotrun_class_find_method(klass, "Awake", 0, kAotrunSearchThisClassOnly);
    ASSERT_NE(awake, nullptr);
    EXPECT_EQ(awake->flags & kRtMethodAccessMask, kRtMethodPrivate);
    EXPECT_EQ(aotrun_class_find_method(klass, "Rest", 0, 0)->flags & kRtMethodAccessMask, kRtMethodPrivate);
    EXPECT_TRUE(aotrun_class_find_method(klass, "Rangers", 0, 0)->IsStatic());
    EXPECT_EQ(aotrun_method_get_class(aotrun_class_find_method(klass, "ToString", 0, 0)), klass);
    EXPECT_NE(aotrun_class_find_method(klass, ".ctor", 0, kAotrunSearchThisClassOnly), nullptr);
    EXPECT_NE(aotrun_class_find_method(klass, ".ctor", 1, kAotrunSearchThisClassOnly), nullptr);
    EXPECT_NE(klass->staticConstructor, nullptr);

    // They behave: the static constructor before the first static use, the
    // parameterless constructor, then the one with arguments.
    EXPECT_EQ(Ranger::Statics().motto->ToUtf8(), "Swift");
    EXPECT_EQ(New<Ranger>()->Shoot(), 11);
    EXPECT_EQ(New<Ranger>(5)->Shoot(2), 3);
    Ref<Ranger> ranger = New<Ranger>();
    AotrunObject* exception = nullptr;
    aotrun_runtime_invoke(awake, ranger, nullptr, &exception);
    aotrun_runtime_invoke(aotrun_class_find_method(klass, "Update", 0, 0), ranger, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ranger->speed, 2.0f);
    EXPECT_EQ(aotrun_string_to_utf8(ranger->ToString()), "Ranger");
}

TEST(AotrunConvention, RegistrationReportsMembersLeftUndeclared)
{
    // The report comes with the class's first registration in the process.
    auto check = [](auto registered, RtClass* (*getClass)(), const char* report) {
        ConsoleCapture capture;
        const bool first = registered == nullptr;
        EXPECT_TRUE(getClass()->Is(kRtClassLayoutError)) << report;
        if (first)
        {
            EXPECT_TRUE(capture.Contains(report)) << capture.Text();
        }
    };
    check(Careless::s_RtClass.load(), &Careless::GetClass,
          "class AotTest.Careless: a member before field 'last' is not declared");
    check(CarelessAtTheEnd::s_RtClass.load(), &CarelessAtTheEnd::GetClass,
          "class AotTest.CarelessAtTheEnd: a member after field 'kept' is not declared");
    check(Sneaky::s_RtClass.load(), &Sneaky::GetClass, "class AotTest.Sneaky: field 'a' overlaps field 'a'");

    // Every other class registered so far (the core library, the class
    // library's generic instances, the test image) declares all its members.
    std::vector<std::string> incomplete;
    {
        RegistryLock lock;
        for (RtClass* klass : GetClassTable().classes)
            if (klass->Is(kRtClassLayoutError) && klass->image->name != "AotrunFaults")
                incomplete.push_back(klass->fullName);
    }
    EXPECT_TRUE(incomplete.empty()) << incomplete.front();
}

TEST(AotrunConvention, ValueTypeWithAFieldRegisteredTwiceStaysScanned)
{
    // Were it taken as pointer-free, its arrays would be allocated unscanned
    // and the object only the hidden field holds would be collected.
    EXPECT_FALSE(Sneaky::GetClass()->Is(kRtClassPointerFree));
    Ref<Array<Sneaky>> values = Array<Sneaky>::New(4);
    uint32_t weak;
    {
        Ref<Target> target = New<Target>();
        values[2].hidden = target;
        weak = aotrun_gchandle_new_weak(target.Get());
    }
    EXPECT_FALSE(Collected(weak));
    EXPECT_EQ(Cast<Target>(values[2].hidden).Get(), aotrun_gchandle_get_target(weak));
    aotrun_gchandle_free(weak);
}

TEST(AotrunConvention, LivenessWalkScansWholeStaticsBlocks)
{
    Ref<Target> target = New<Target>();
    target->tag = 77;
    Keeper::Statics().undeclared = target;
    std::set<int32_t> found;
    RtLivenessState* state = aotrun_liveness_begin(
        Target::GetClass(), 10,
        [](AotrunObject** objects, int count, void* tags) {
            for (int i = 0; i < count; ++i)
                static_cast<std::set<int32_t>*>(tags)->insert(static_cast<Target*>(objects[i])->tag);
        },
        &found);
    aotrun_liveness_from_statics(state);
    aotrun_liveness_end(state);
    EXPECT_TRUE(found.count(77));
    Keeper::Statics().undeclared = nullptr;
}

TEST(AotrunConvention, ArrayClassesHaveTheirFactoryWhenPublished)
{
    // Arrays of arrays: the element class (an array class) has no element
    // factory of its own, and the array class is made by the runtime first.
    RtClass* jagged = ArrayClassOf(ArrayOf<int16_t>::GetClass());
    ASSERT_NE(jagged, nullptr);
    EXPECT_NE(jagged->arrayFactory, nullptr);
    System::Array* rows = System::Array::CreateInstance(ArrayOf<int16_t>::GetClass(), 2);
    EXPECT_EQ(rows->GetRtClass(), jagged);
    // The typed form finds the same class, factory unchanged.
    const RtArrayFactory factory = jagged->arrayFactory;
    EXPECT_EQ(Array<ArrayOf<int16_t>>::GetClass(), jagged);
    EXPECT_EQ(jagged->arrayFactory, factory);
    Ref<Array<ArrayOf<int16_t>>> typed = Array<ArrayOf<int16_t>>::New(1);
    typed[0] = ArrayOf<int16_t>::New(3);
    EXPECT_EQ(typed[0]->Length(), 3);
}

TEST(AotrunConvention, InvokeValidatesTargetAndArguments)
{
    AotrunObject* exception = nullptr;
    const RtMethod* value = aotrun_class_find_method(Derived::GetClass(), "Value", 0, 0);
    EXPECT_EQ(aotrun_runtime_invoke(value, New<Greeter>(), nullptr, &exception), nullptr);
    EXPECT_EQ(aotrun_object_get_class(exception), System::Reflection::TargetException::GetClass());

    const RtMethod* raise = aotrun_class_find_method(Derived::GetClass(), "Throw", 1, 0);
    void* wrongArgument[] = {New<Target>().Get()};
    aotrun_runtime_invoke(raise, New<Derived>(), wrongArgument, &exception);
    EXPECT_EQ(aotrun_object_get_class(exception), System::ArgumentException::GetClass());

    const RtMethod* twice = aotrun_class_find_method(Base::GetClass(), "Twice", 1, 0);
    void* missingValue[] = {nullptr};
    aotrun_runtime_invoke(twice, nullptr, missingValue, &exception);
    EXPECT_EQ(aotrun_object_get_class(exception), System::ArgumentException::GetClass());

    // A fitting call goes through; a base-class method takes a subclass.
    int32_t three = 3;
    void* arguments[] = {&three};
    EXPECT_EQ(Unbox<int32_t>(aotrun_runtime_invoke(twice, nullptr, arguments, &exception)), 6);
    const RtMethod* baseValue = aotrun_class_find_method(Base::GetClass(), "Value", 0, 0);
    EXPECT_EQ(Unbox<int32_t>(aotrun_runtime_invoke(baseValue, New<Derived>(), nullptr, &exception)), 2);
    EXPECT_EQ(exception, nullptr);
}

TEST(AotrunConvention, ParameterlessConstructorBodiesAndFinallyBlocks)
{
    struct Case
    {
        const char* what;
        Ref<Acquirer> made;
        int32_t acquired;
        int32_t copiedFrom;
    };
    const Case cases[] = {
        {"new Acquirer()", New<Acquirer>(), 1, 0},
        {"new Acquirer(5)", New<Acquirer>(5), 0, 5},
        {"new AcquirerChild()", New<AcquirerChild>(), 1, 0},
        {"new AcquirerChild(6): base() runs", New<AcquirerChild>(6), 1, 6},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.made->acquired, c.acquired) << c.what;
        EXPECT_EQ(c.made->copiedFrom, c.copiedFrom) << c.what;
    }
    EXPECT_EQ(Cast<AcquirerChild>(cases[3].made)->initialised, 1);

    std::vector<std::string> order;
    TryFinally([&] { order.push_back("body"); }, [&] { order.push_back("finally"); });
    System::Exception* raised = Guard([&] {
        TryFinally([&] { Raise<System::InvalidOperationException>("x"); }, [&] { order.push_back("finally"); });
        order.push_back("after");
    });
    EXPECT_NE(raised, nullptr) << "the raise goes on";
    EXPECT_EQ(order, (std::vector<std::string>{"body", "finally", "finally"}));
}
