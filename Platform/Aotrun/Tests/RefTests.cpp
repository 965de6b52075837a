// References as managed code holds them: null raises instead of crashing,
// engine objects compare by the engine's rule, strings by text; native
// holders (handles, scanned containers); C#'s integer and conversion rules.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/GcAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace AotTest;
using System::String;
using System::Collections::Generic::List;

namespace
{
// The engine's rule for tests: a wrapper is alive when linked, or when its
// instance ID still resolves to an object that is no script instance (IDs
// of the set below; negative IDs stand for script instances).
std::set<int32_t> s_Resolvable;

bool TestAliveRule(const System::Object* wrapper)
{
    auto* thing = static_cast<const EngineThing*>(wrapper);
    if (thing->m_CachedPtr != nullptr)
        return true;
    return thing->m_InstanceID > 0 && s_Resolvable.count(thing->m_InstanceID) > 0;
}

class EngineRule : public testing::Test
{
protected:
    void SetUp() override { SetEngineObjectAliveTest(&TestAliveRule); }
    void TearDown() override
    {
        SetEngineObjectAliveTest(nullptr);
        s_Resolvable.clear();
    }
};

Ref<EngineThing> Live(int32_t instanceID)
{
    Ref<EngineThing> thing = New<EngineThing>();
    thing->m_InstanceID = instanceID;
    thing->m_CachedPtr = reinterpret_cast<void*>(0x1000 + instanceID);
    return thing;
}

Ref<EngineThing> Destroyed(int32_t instanceID)
{
    Ref<EngineThing> thing = New<EngineThing>();
    thing->m_InstanceID = instanceID; // the ID stays, the native pointer is gone
    return thing;
}

template<class Call>
bool RaisesNullReference(Call&& call)
{
    return RaisedClass(call) == System::NullReferenceException::GetClass();
}
} // namespace

TEST(AotrunRef, NullReferencesRaiseInsteadOfCrashing)
{
    Ref<String> text;
    Ref<Array<int32_t>> numbers;
    Ref<List<Target>> targets;
    Ref<Target> target;
    EXPECT_TRUE(RaisesNullReference([&] { (void)text->Length(); }));
    EXPECT_TRUE(RaisesNullReference([&] { (void)text[0]; }));
    EXPECT_TRUE(RaisesNullReference([&] { (void)numbers[0]; }));
    EXPECT_TRUE(RaisesNullReference([&] { targets->Add(New<Target>()); }));
    EXPECT_TRUE(RaisesNullReference([&] { (void)targets[0]; }));
    EXPECT_TRUE(RaisesNullReference([&] { target->tag = 1; }));
    EXPECT_TRUE(RaisesNullReference([&] { (void)(*target).tag; }));

    // Non-null ones index with C#'s checks.
    text = "abc"_s;
    numbers = Array<int32_t>::New({4, 5});
    targets = New<List<Target>>();
    targets->Add(New<Target>());
    EXPECT_EQ(text[1], u'b');
    EXPECT_EQ(numbers[1], 5);
    EXPECT_TRUE(static_cast<bool>(targets[0]));
    EXPECT_EQ(RaisedClass([&] { (void)text[3]; }), System::IndexOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { (void)numbers[2]; }), System::IndexOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { (void)targets[1]; }), System::ArgumentOutOfRangeException::GetClass());
}

TEST_F(EngineRule, EngineObjectsCompareAsCompareBaseObjects)
{
    s_Resolvable = {30};
    const Ref<EngineThing> none;
    const Ref<EngineThing> live = Live(10);
    const Ref<EngineThing> sameObject = live;
    const Ref<EngineThing> otherWrapperSameID = Live(10);
    const Ref<EngineThing> otherLive = Live(11);
    const Ref<EngineThing> destroyed = Destroyed(20);
    const Ref<EngineThing> otherDestroyed = Destroyed(21);
    const Ref<EngineThing> unlinked = New<EngineThing>();
    const Ref<EngineThing> reloadable = Destroyed(30); // its ID still resolves: alive
    const Ref<EngineThing> reloaded = Live(30);
    const Ref<EngineThing> scriptInstance = Destroyed(-40); // a script instance whose object is gone

    struct Row
    {
        const char* what;
        const Ref<EngineThing>& a;
        const Ref<EngineThing>& b;
        bool equal;
    };
    const Row rows[] = {
        {"null == null", none, none, true},
        {"live == null", live, none, false},
        {"null == live", none, live, false},
        {"destroyed == null", destroyed, none, true},
        {"null == destroyed", none, destroyed, true},
        {"unlinked == null", unlinked, none, true},
        {"script instance whose object is gone == null", scriptInstance, none, true},
        {"live == itself", live, sameObject, true},
        {"two wrappers of one live object", live, otherWrapperSameID, true},
        {"two live objects", live, otherLive, false},
        {"two destroyed objects", destroyed, otherDestroyed, true},
        {"live == destroyed", live, destroyed, false},
        {"destroyed == live", destroyed, live, false},
        {"unlinked == destroyed", unlinked, destroyed, true},
        {"a destroyed wrapper whose ID resolves == the live wrapper", reloadable, reloaded, true},
        {"a destroyed wrapper whose ID resolves == null", reloadable, none, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.a == row.b, row.equal) << row.what;
        EXPECT_EQ(row.a != row.b, !row.equal) << row.what;
        EXPECT_EQ(CompareBaseObjects(row.a.Get(), row.b.Get()), row.equal) << row.what;
    }

    // The truth test and comparison with nullptr follow the same rule.
    EXPECT_TRUE(static_cast<bool>(live));
    EXPECT_FALSE(static_cast<bool>(destroyed));
    EXPECT_TRUE(!unlinked);
    EXPECT_TRUE(destroyed == nullptr);
    EXPECT_TRUE(live != nullptr);
    EXPECT_TRUE(static_cast<bool>(reloadable));
    // `->` still reaches a destroyed object, as in C#.
    EXPECT_EQ(destroyed->m_InstanceID, 20);

    // As System.Object the same references compare by identity.
    const Ref<System::Object> asObject = destroyed;
    EXPECT_TRUE(asObject != nullptr);
    EXPECT_FALSE(asObject == Ref<System::Object>(otherDestroyed));
}

TEST(AotrunRef, StringsCompareByTextAndLiteralsAreInterned)
{
    const Ref<String> a = String::New("Player");
    const Ref<String> b = String::New("Player");
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "Player"_s);
    EXPECT_FALSE(a == "player"_s);
    EXPECT_FALSE(a == Ref<String>());
    EXPECT_TRUE(Ref<String>() == Ref<String>());
    // As objects they are two objects.
    EXPECT_FALSE(Ref<System::Object>(a) == Ref<System::Object>(b));

    // One object per literal text, alive for good.
    const Ref<String> literal = "Player"_s;
    EXPECT_EQ(literal.Get(), ("Player"_s).Get());
    EXPECT_EQ(literal.Get(), InternLiteral("Player", 6));
    CollectAndFinalize();
    EXPECT_EQ(literal->ToUtf8(), "Player");
    EXPECT_EQ(("caf\xc3\xa9"_s)->Length(), 4);
}

TEST(AotrunRef, NativeMemoryHoldsReferencesThroughHandlesAndScannedContainers)
{
    // A handle keeps its target; a weak handle does not; moving keeps one handle.
    Handle<Target> strong;
    {
        Ref<Target> kept = New<Target>();
        kept->tag = 5;
        strong = Handle<Target>(kept);
    }
    CollectAndFinalize();
    EXPECT_EQ(strong.Get()->tag, 5);
    Handle<Target> moved = std::move(strong);
    EXPECT_TRUE(strong.IsEmpty());
    EXPECT_EQ(moved.Get()->tag, 5);
    const uint32_t value = moved.Value();
    moved.Reset();
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(aotrun_gchandle_get_target(value), nullptr); // freed with its owner

    // Weak handles answer null once their targets are collected (most of
    // them: the stack is scanned conservatively).
    std::vector<WeakHandle<Target>> weak;
    for (int32_t i = 0; i < 200; ++i)
        weak.emplace_back(New<Target>());
    CollectAndFinalize();
    int32_t cleared = 0;
    for (const WeakHandle<Target>& handle : weak)
        cleared += handle.Get() == nullptr ? 1 : 0;
    EXPECT_GT(cleared, 180);

    // A scanned vector keeps what it alone holds.
    std::vector<uint32_t> watches;
    GcVector<Ref<Target>> targets;
    for (int32_t i = 0; i < 200; ++i)
    {
        Ref<Target> target = New<Target>();
        target->tag = i;
        targets.push_back(target);
        watches.push_back(aotrun_gchandle_new_weak(target.Get()));
    }
    CollectAndFinalize();
    int32_t alive = 0;
    for (size_t i = 0; i < watches.size(); ++i)
        alive += aotrun_gchandle_get_target(watches[i]) == targets[i].Get() ? 1 : 0;
    EXPECT_EQ(alive, 200);
    for (uint32_t handle : watches)
        aotrun_gchandle_free(handle);
}

TEST(AotrunArithmetic, IntegerRulesAreCSharps)
{
    EXPECT_EQ(Div(7, 2), 3);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Rem(-7, 2), -1);
    EXPECT_EQ(Div(int64_t(1) << 40, int64_t(1) << 20), int64_t(1) << 20);
    EXPECT_EQ(RaisedClass([] { (void)Div(1, 0); }), System::DivideByZeroException::GetClass());
    EXPECT_EQ(RaisedClass([] { (void)Rem(int64_t(5), int64_t(0)); }), System::DivideByZeroException::GetClass());
    EXPECT_EQ(RaisedClass([] { (void)Div(std::numeric_limits<int32_t>::min(), -1); }),
              System::OverflowException::GetClass());
    EXPECT_EQ(RaisedClass([] { (void)Div(uint32_t(9), uint32_t(0)); }), System::DivideByZeroException::GetClass());

    // Shift counts are masked to the width.
    EXPECT_EQ(Shl(1, 33), 2);
    EXPECT_EQ(Shl(int64_t(1), 65), int64_t(2));
    EXPECT_EQ(Shr(-16, 2), -4);              // arithmetic for signed
    EXPECT_EQ(Shr(0x80000000u, 31), 1u);     // logical for unsigned
    EXPECT_EQ(Shl(int32_t(1), -1), std::numeric_limits<int32_t>::min()); // -1 & 31 = 31

    // Overflow wraps (managed code builds with -fwrapv).
    volatile int32_t large = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(large + 1, std::numeric_limits<int32_t>::min());

    // Float to integer: truncation, NaN is 0, out of range saturates.
    struct Conversion
    {
        double value;
        int32_t int32;
        int64_t int64;
        uint8_t byte;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Conversion conversions[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, 0},
        {nan, 0, 0, 0},
        {inf, std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(), 255},
        {-inf, std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min(), 0},
        {3e9, std::numeric_limits<int32_t>::max(), 3000000000, 255},
        {-3e9, std::numeric_limits<int32_t>::min(), -3000000000, 0},
        {1e19, std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(), 255},
    };
    for (const Conversion& c : conversions)
    {
        EXPECT_EQ(ToInt32(c.value), c.int32) << c.value;
        EXPECT_EQ(ToInt64(c.value), c.int64) << c.value;
        EXPECT_EQ(ToByte(c.value), c.byte) << c.value;
        EXPECT_EQ(ToInt32(static_cast<float>(c.value)), c.int32) << c.value;
    }
    EXPECT_EQ(ToInt32(2147483647.0f), std::numeric_limits<int32_t>::max()); // rounds to 2^31 as a float
}
