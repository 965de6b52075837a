// The internal calls of KeltoEngine.Time and KeltoEngine.Random, called as
// managed code calls them: resolved by name from the runtime's registry.
#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Managers/Testing/ScriptTimeTestScope.h"

#include "Runtime/Core/Math/Rand.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// Looks the call up by name and casts it to Function. Nothing checks the signature, so the caller
// must spell out the exact native return and parameter types.
template<class Function>
Function Resolve(const char* name)
{
    return reinterpret_cast<Function>(const_cast<void*>(aotrun_resolve_internal_call(name)));
}

using FloatGetter = float (*)();
using FloatSetter = void (*)(float);

class TimeBindingsTest : public ::testing::Test
{
protected:
    // Compares each float property in the shared table with the value computed straight from the
    // manager. The where text is added to failure output, since one test calls this at several
    // moments.
    void ExpectScriptsSeeTheManager(const char* where)
    {
        SCOPED_TRACE(where);
        for (const ScriptTimeReading& reading : kScriptTimeReadings)
        {
            const std::string name = std::string("KeltoEngine.Time::get_") + reading.property;
            EXPECT_EQ(Resolve<FloatGetter>(name.c_str())(), reading.expected(*m_Time)) << name;
        }
        // The frame count is an integer, so it can't go through the table's float getter type.
        EXPECT_EQ(Resolve<int32_t (*)()>("KeltoEngine.Time::get_frameCount")(), m_Time->GetFrameCount());
    }

    // The clock starts at 40 seconds, a value the test without a manager reads back. The scope
    // must be declared before m_Time, which is initialised from it.
    ScriptTimeTestScope m_Scope{40.0};
    TimeManager* m_Time = m_Scope.Manager();
};
} // namespace

TEST(TimeRandomBindings, EveryCallIsRegisteredUnderItsManagedName)
{
    const char* const kNames[] = {
        "KeltoEngine.Time::get_time",           "KeltoEngine.Time::get_timeSinceLevelLoad",
        "KeltoEngine.Time::get_deltaTime",      "KeltoEngine.Time::get_unscaledTime",
        "KeltoEngine.Time::get_unscaledDeltaTime", "KeltoEngine.Time::get_fixedDeltaTime",
        "KeltoEngine.Time::set_fixedDeltaTime", "KeltoEngine.Time::get_timeScale",
        "KeltoEngine.Time::set_timeScale",      "KeltoEngine.Time::get_frameCount",
        "KeltoEngine.Time::get_realtimeSinceStartup", "KeltoEngine.Random::Range",
        "KeltoEngine.Random::RandomRangeInt",   "KeltoEngine.Random::GetRandomUnitCircle",
        "KeltoEngine.Random::INTERNAL_get_insideUnitSphere", "KeltoEngine.Random::INTERNAL_get_onUnitSphere",
        "KeltoEngine.Random::INTERNAL_get_rotation",
    };
    // Names are only looked up here, not called, so a missing registration is reported by name.
    for (const char* name : kNames)
        EXPECT_NE(aotrun_resolve_internal_call(name), nullptr) << name;
    // A managed call site resolves by its full signature.
    EXPECT_EQ(aotrun_resolve_internal_call("KeltoEngine.Random::Range(System.Single,System.Single)"),
              aotrun_resolve_internal_call("KeltoEngine.Random::Range"));
}

TEST_F(TimeBindingsTest, ScriptsReadTheManagersValuesThroughoutTheFrame)
{
    ExpectScriptsSeeTheManager("after the reset");
    m_Time->SetTimeScale(0.5f);
    // Four frames pass before the level start is marked, so time since level load falls behind
    // total time and the two getters can be told apart below.
    m_Scope.RunFrames(4, 0.0375);
    m_Time->MarkLevelStart();
    m_Scope.RunFrames(3, 0.0625);
    // Moves the clock on without running a frame, to check the readings at a moment that isn't a
    // frame boundary.
    m_Scope.Clock().Advance(0.01);
    ExpectScriptsSeeTheManager("between frames");
    EXPECT_NE(Resolve<FloatGetter>("KeltoEngine.Time::get_timeSinceLevelLoad")(),
              Resolve<FloatGetter>("KeltoEngine.Time::get_time")());

    // Inside a fixed step scripts see the fixed clock.
    ASSERT_TRUE(m_Time->NextFixedStep());
    ExpectScriptsSeeTheManager("inside a fixed step");
    EXPECT_EQ(Resolve<FloatGetter>("KeltoEngine.Time::get_deltaTime")(), 0.02f);
    // Each true result enters another fixed step. Running until false leaves the fixed clock, so
    // the last check sees the frame's values again.
    while (m_Time->NextFixedStep())
    {
    }
    ExpectScriptsSeeTheManager("after the fixed steps");
}

TEST_F(TimeBindingsTest, SettersClampTheStepAndRejectBadScalesWithTheMessage)
{
    const FloatSetter setScale = Resolve<FloatSetter>("KeltoEngine.Time::set_timeScale");
    const FloatGetter getScale = Resolve<FloatGetter>("KeltoEngine.Time::get_timeScale");
    // The upper limit is inclusive: 100 is accepted, while 100.5 below is refused.
    setScale(100.0f);
    EXPECT_EQ(getScale(), 100.0f);
    {
        ConsoleCapture console;
        // Each refused value logs the message once, hence the count of 2, and leaves the earlier
        // scale of 100 in force.
        setScale(-0.5f);
        setScale(100.5f);
        EXPECT_EQ(console.Count("Time.timeScale is out of range. Needs to be between 0 and 100."), 2);
    }
    EXPECT_EQ(getScale(), 100.0f);

    const FloatSetter setStep = Resolve<FloatSetter>("KeltoEngine.Time::set_fixedDeltaTime");
    const FloatGetter getStep = Resolve<FloatGetter>("KeltoEngine.Time::get_fixedDeltaTime");
    // Unlike the scale, an out-of-range step is pulled to the nearest limit: 0 becomes 0.0001 and
    // 60 becomes 10.
    setStep(0.0f);
    EXPECT_EQ(getStep(), 0.0001f);
    setStep(60.0f);
    EXPECT_EQ(getStep(), 10.0f);
    EXPECT_EQ(m_Time->GetMaxAllowedTimestep(), 10.0f);
}

TEST_F(TimeBindingsTest, WithoutATimeManagerScriptsReadZero)
{
    // From here m_Time points to a destroyed manager, so this test goes through the resolved calls
    // alone.
    m_Scope.DestroyManager();
    EXPECT_EQ(Resolve<FloatGetter>("KeltoEngine.Time::get_time")(), 0.0f);
    EXPECT_EQ(Resolve<int32_t (*)()>("KeltoEngine.Time::get_frameCount")(), 0);
    Resolve<FloatSetter>("KeltoEngine.Time::set_timeScale")(2.0f); // nothing to set, no crash
    // Real time still reads the scope's starting 40 seconds, because it doesn't depend on a
    // manager.
    EXPECT_EQ(Resolve<FloatGetter>("KeltoEngine.Time::get_realtimeSinceStartup")(), 40.0f);
}

TEST(TimeRandomBindings, RandomCallsDrawFromTheOneSharedGenerator)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32. Seed 1 gives
    // 1812433254, and that in turn gives 1900727103.
    SeedScriptingRandom(1);
    const Rand& shared = GetScriptingRandom();
    EXPECT_EQ(shared.x, 1u);
    EXPECT_EQ(shared.y, 1812433254u);
    EXPECT_EQ(shared.z, 1900727103u);
    EXPECT_EQ(shared.w, 3690981084u);

    const auto range = Resolve<float (*)(float, float)>("KeltoEngine.Random::Range");
    const auto rangeInt = Resolve<int32_t (*)(int32_t, int32_t)>("KeltoEngine.Random::RandomRangeInt");
    const auto unitCircle = Resolve<void (*)(Vector2f*)>("KeltoEngine.Random::GetRandomUnitCircle");

    // The same draws as a generator of the same seed, in call order.
    Rand reference(1);
    EXPECT_EQ(range(-2.0f, 3.0f), reference.Range(-2.0f, 3.0f));
    EXPECT_EQ(rangeInt(10, 1000), reference.RangeInt(10, 1000));
    // Starts outside the unit circle, so a call that failed to write its result would show.
    Vector2f point(9.0f, 9.0f);
    unitCircle(&point);
    EXPECT_EQ(point, reference.UnitCircle());
    // The reference makes no matching draw here, so the next comparison would be out of step if
    // equal bounds used one up.
    EXPECT_EQ(rangeInt(-7, -7), -7); // equal bounds draw nothing
    EXPECT_EQ(range(0.0f, 1.0f), reference.Range(0.0f, 1.0f));
    // The shared state is read again after all the draws, to confirm that both generators ended at
    // the same point.
    EXPECT_EQ(shared.w, reference.w);
}
