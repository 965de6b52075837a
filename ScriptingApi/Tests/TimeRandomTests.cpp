// KeltoEngine.Time and KeltoEngine.Random as scripts call them: the managed
// members over the engine's internal calls, against the time manager and the
// shared generator.
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/RtTypes.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include "Runtime/Managers/Testing/ScriptTimeTestScope.h"

#include "Runtime/Core/Math/Rand.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

using KeltoEngine::Random;
using KeltoEngine::Quaternion;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using KeltoEngine::Time;

namespace
{
// The script-side getter of each property the engine's table names.
struct ScriptGetter
{
    // Matched by text against the property name in the engine's table of readings.
    const char* property;
    float (*get)();
};
// The order is free, because the lookup goes by name.
const ScriptGetter kScriptGetters[] = {
    {"time", &Time::get_time},
    {"timeSinceLevelLoad", &Time::get_timeSinceLevelLoad},
    {"deltaTime", &Time::get_deltaTime},
    {"unscaledTime", &Time::get_unscaledTime},
    {"unscaledDeltaTime", &Time::get_unscaledDeltaTime},
    {"fixedDeltaTime", &Time::get_fixedDeltaTime},
    {"timeScale", &Time::get_timeScale},
    {"realtimeSinceStartup", &Time::get_realtimeSinceStartup},
};
// A reading added to the engine's table without a getter here stops the build. Equal counts do not
// prove equal names; the lookup in the fixture checks those.
static_assert(std::size(kScriptGetters) == std::size(kScriptTimeReadings));

// Compares what scripts read with the manager that the scope provides, at whatever moment a test
// calls the check.
class ScriptTimeTest : public ::testing::Test
{
protected:
    void ExpectScriptsSeeTheManager(const char* where)
    {
        // Adds the caller's moment to each failure message, since one test runs this check several
        // times.
        SCOPED_TRACE(where);
        for (const ScriptTimeReading& reading : kScriptTimeReadings)
        {
            const auto named = [&](const ScriptGetter& g) { return std::strcmp(g.property, reading.property) == 0; };
            const auto getter = std::find_if(std::begin(kScriptGetters), std::end(kScriptGetters), named);
            // Stops before the end iterator is dereferenced. It returns from this helper only, so
            // the calling test goes on.
            ASSERT_NE(getter, std::end(kScriptGetters)) << reading.property;
            // The comparison is exact: a script must get the very float the manager's reading
            // gives.
            EXPECT_EQ(getter->get(), reading.expected(*m_Time)) << reading.property;
        }
        // The frame count is not in the table of float getters, so it is compared separately.
        EXPECT_EQ(Time::get_frameCount(), m_Time->GetFrameCount());
    }

    // Must stay declared before m_Time, whose initializer calls it; members are initialized in
    // declaration order.
    ScriptTimeTestScope m_Scope{12.5};
    TimeManager* m_Time = m_Scope.Manager();
};

// Draws from seed 1 in call order, worked out from the generator's rules
// apart from the engine's code: equal int bounds draw nothing, swapped int
// bounds count down from min, the widest int range does not overflow, float
// bounds may be equal or swapped.
struct RandomCall
{
    // Picks the int or the float overload of Range. Doubles hold every int32_t exactly, so one
    // record type serves both.
    bool isInt;
    double min;
    double max;
    double expected;
};
// The order matters, since each call continues from the state the previous one left. Range(3, 0)
// gives 1, which is 3 counted down by 2. The equal float bounds return 2.0 but still use up a
// draw, unlike the equal int bounds.
const RandomCall kSeedOneSequence[] = {
    {true, 0, 100, 74},
    {false, -2.0, 3.0, -0.8713139295578003},
    {true, 5, 5, 5},
    {true, 3, 0, 1},
    {true, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 138080314},
    {false, 2.0, 2.0, 2.0},
    {false, 10.0, -10.0, 5.695789337158203},
    {true, -7, 7, -5},
};
} // namespace

// Looks the members up through the runtime's own reflection calls, by name, as opposed to calling
// the C++ functions directly.
TEST(ScriptingApiClasses, TimeAndRandomAreStaticClassesWithTheirMembersRegistered)
{
    struct Expected
    {
        const char* className;
        const char* method;
        // The lookup uses name and argument count only, so the one "Range" entry does not tell the
        // int overload from the float one.
        int argumentCount;
    };
    const Expected kMembers[] = {
        {"Time", "get_time", 0},          {"Time", "get_deltaTime", 0},
        {"Time", "get_timeSinceLevelLoad", 0}, {"Time", "get_unscaledTime", 0},
        {"Time", "get_unscaledDeltaTime", 0}, {"Time", "get_fixedDeltaTime", 0},
        {"Time", "set_fixedDeltaTime", 1}, {"Time", "get_timeScale", 0},
        {"Time", "set_timeScale", 1},     {"Time", "get_frameCount", 0},
        {"Time", "get_realtimeSinceStartup", 0}, {"Random", "Range", 2},
        {"Random", "RandomRangeInt", 2}, {"Random", "get_insideUnitCircle", 0},
        {"Random", "get_insideUnitSphere", 0}, {"Random", "get_onUnitSphere", 0}, {"Random", "get_rotation", 0},
    };
    RtImage* image = aotrun_assembly_get_image(aotrun_domain_assembly_open(aotrun_domain_get(), "KeltoEngine"));
    ASSERT_NE(image, nullptr);
    for (const char* className : {"Time", "Random"})
    {
        RtClass* klass = aotrun_class_from_name(image, "KeltoEngine", className);
        ASSERT_NE(klass, nullptr) << className;
        EXPECT_FALSE(klass->Is(kRtClassLayoutError)) << className;
        const uint32_t attributes = klass->typeAttributes;
        // A C# static class is marked both abstract and sealed in its metadata, so both flags are
        // required.
        EXPECT_TRUE((attributes & kRtTypeAttrAbstract) && (attributes & kRtTypeAttrSealed)) << className;
    }
    for (const Expected& member : kMembers)
    {
        RtClass* klass = aotrun_class_from_name(image, "KeltoEngine", member.className);
        // The class is not checked for null here. The loop above has already ended the test if
        // either class was missing.
        const RtMethod* method = aotrun_class_find_method(klass, member.method, member.argumentCount, 0);
        ASSERT_NE(method, nullptr) << member.className << "." << member.method;
        EXPECT_NE(aotrun_method_get_flags(method) & kRtMethodStatic, 0u) << member.method;
    }
}

TEST_F(ScriptTimeTest, ScriptsReadTheManagersValuesThroughoutTheFrame)
{
    ExpectScriptsSeeTheManager("after the reset");
    // A scale other than 1 makes scaled and unscaled times part, so a getter wired to the wrong
    // one shows up.
    Time::set_timeScale(0.5f);
    m_Scope.RunFrames(4, 0.0375);
    // Marked between two runs of frames, so that the time since level load differs from the total
    // time, as checked below.
    m_Time->MarkLevelStart();
    m_Scope.RunFrames(3, 0.0625);
    // The clock moves on without a new frame, so a value read live can differ from one kept since
    // the last frame.
    m_Scope.Clock().Advance(0.01);
    ExpectScriptsSeeTheManager("between frames");
    EXPECT_EQ(Time::get_timeScale(), 0.5f);
    EXPECT_NE(Time::get_timeSinceLevelLoad(), Time::get_time());
    EXPECT_GT(Time::get_frameCount(), 0);

    // Inside a fixed step scripts see the fixed clock.
    ASSERT_TRUE(m_Time->NextFixedStep());
    ExpectScriptsSeeTheManager("inside a fixed step");
    EXPECT_EQ(Time::get_deltaTime(), Time::get_fixedDeltaTime());
    // Takes the remaining fixed steps until the manager reports no more, so that the last check
    // runs outside them.
    while (m_Time->NextFixedStep())
    {
    }
    ExpectScriptsSeeTheManager("after the fixed steps");
}

TEST_F(ScriptTimeTest, ScriptSettersReachTheManagerWithItsLimits)
{
    struct ScaleCase
    {
        float value;
        float stored;
        int errors;
    };
    // The cases run in order and build on each other. 101 is cut to 100 with an error, while -0.5
    // is refused with an error and leaves the 100 stored before it.
    const ScaleCase kScales[] = {{0.0f, 0.0f, 0}, {100.0f, 100.0f, 0}, {101.0f, 100.0f, 1},
                                 {-0.5f, 100.0f, 1}, {1.5f, 1.5f, 0}};
    for (const ScaleCase& scale : kScales)
    {
        // A new capture for each case keeps the error counts from adding up.
        ConsoleCapture console;
        Time::set_timeScale(scale.value);
        EXPECT_EQ(m_Time->GetTimeScale(), scale.stored) << scale.value;
        EXPECT_EQ(console.Count("Time.timeScale is out of range. Needs to be between 0 and 100."), scale.errors)
            << scale.value;
    }

    // Steps are held between 0.0001 and 10, so 0 becomes 0.0001 and 20 becomes 10; 0.025 passes
    // unchanged.
    const float kSteps[][2] = {{0.0f, 0.0001f}, {20.0f, 10.0f}, {0.025f, 0.025f}};
    for (const auto& step : kSteps)
    {
        Time::set_fixedDeltaTime(step[0]);
        EXPECT_EQ(m_Time->GetFixedClock().deltaTime, step[1]) << step[0];
        EXPECT_EQ(Time::get_fixedDeltaTime(), step[1]) << step[0];
    }
}

TEST(ScriptRandom, DrawsTheSeedSequenceOfTheSharedGenerator)
{
    // The generator is shared by the process, so a test that expects certain values must seed it
    // first.
    SeedScriptingRandom(1);
    for (const RandomCall& call : kSeedOneSequence)
    {
        if (call.isInt)
            EXPECT_EQ(Random::Range(static_cast<int32_t>(call.min), static_cast<int32_t>(call.max)),
                      static_cast<int32_t>(call.expected))
                << "Range(" << call.min << ", " << call.max << ")";
        else
            EXPECT_EQ(Random::Range(static_cast<float>(call.min), static_cast<float>(call.max)),
                      static_cast<float>(call.expected))
                << "Range(" << call.min << "f, " << call.max << "f)";
    }
    // Seven draws: the equal int bounds took none.
    const Rand& shared = GetScriptingRandom();
    // The four words are the last four values drawn, oldest first, so they can be traced to the
    // table. The widest int range used x: 2285563962 - 2147483648 = 138080314. The last call used
    // w: 712313478 modulo 14 is 2, and -7 + 2 = -5.
    EXPECT_EQ(shared.x, 2285563962u);
    EXPECT_EQ(shared.y, 2890667570u);
    EXPECT_EQ(shared.z, 1071936506u);
    EXPECT_EQ(shared.w, 712313478u);

    // The same second, the same sequence.
    SeedScriptingRandom(1);
    // Repeats the table's first call, which shows that seeding discards the state left by earlier
    // draws.
    EXPECT_EQ(Random::Range(0, 100), 74);
}

TEST(ScriptRandom, InsideUnitCircleIsTheSharedGeneratorsNextPoint)
{
    SeedScriptingRandom(1);
    for (int i = 0; i < 8; ++i)
    {
        // A copy by value: drawing from it gives the expected point without advancing the shared
        // generator.
        Rand copy = GetScriptingRandom();
        const Vector2f expected = copy.UnitCircle();
        const Vector2 point = Random::get_insideUnitCircle();
        EXPECT_EQ(point.x, expected.x) << i;
        EXPECT_EQ(point.y, expected.y) << i;
        EXPECT_LE(point.x * point.x + point.y * point.y, 1.0f) << i;
        // Both must have advanced equally. A getter that took more or fewer values would leave a
        // different state and spoil every later draw.
        EXPECT_EQ(GetScriptingRandom().x, copy.x) << "two draws per point, " << i;
    }
}

// The sphere and rotation draws come from the shared generator (three, two
// and three values) and cover their sets evenly: a uniform ball holds an
// eighth of its points within half the radius, a uniform sphere or rotation
// averages to the centre.
TEST(ScriptRandom, SpherePointsAndRotationsAreUniformDrawsOfTheSharedGenerator)
{
    SeedScriptingRandom(7);
    // Enough draws to keep the averages well inside the tolerances below. With the fixed seed the
    // outcome is the same on every run.
    constexpr int kDraws = 4000;
    Vector3f insideSum(0, 0, 0), onSum(0, 0, 0);
    float rotationSum[4] = {0, 0, 0, 0};
    int withinHalf = 0;
    for (int i = 0; i < kDraws; ++i)
    {
        // One copy serves all three draws of the round, so the expected values must be drawn in
        // the same order as the script calls.
        Rand copy = GetScriptingRandom();
        const Vector3f expectedInside = copy.InsideUnitSphere();
        const Vector3 inside = Random::get_insideUnitSphere();
        ASSERT_EQ(inside.x, expectedInside.x) << i;
        ASSERT_EQ(inside.z, expectedInside.z) << i;
        const float insideLength = std::sqrt(inside.x * inside.x + inside.y * inside.y + inside.z * inside.z);
        // The small allowance covers rounding in the length computed here.
        ASSERT_LE(insideLength, 1.0f + 1e-6f) << i;
        // The comparison adds 1 or 0.
        withinHalf += insideLength <= 0.5f;
        insideSum += Vector3f(inside.x, inside.y, inside.z);

        const Vector3f expectedOn = copy.OnUnitSphere();
        const Vector3 on = Random::get_onUnitSphere();
        ASSERT_EQ(on.y, expectedOn.y) << i;
        ASSERT_NEAR(std::sqrt(on.x * on.x + on.y * on.y + on.z * on.z), 1.0f, 1e-5f) << i;
        onSum += Vector3f(on.x, on.y, on.z);

        const Quaternionf expectedRotation = copy.Rotation();
        const Quaternion rotation = Random::get_rotation();
        ASSERT_EQ(rotation.w, expectedRotation.w) << i;
        ASSERT_NEAR(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                        rotation.w * rotation.w,
                    1.0f, 1e-5f)
            << i;
        const float components[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
        for (int k = 0; k < 4; ++k)
            rotationSum[k] += components[k];
        // The three draws take 3 + 2 + 3 values. Comparing the state once at the end of the round
        // covers them all.
        ASSERT_EQ(GetScriptingRandom().w, copy.w) << "eight draws in all, " << i;
    }
    // Half the radius holds 0.5 cubed, or 0.125, of the volume: about 500 of the 4000 points, with
    // roughly 380 to 620 accepted. Points crowded towards the centre or the surface would miss
    // this.
    EXPECT_NEAR(float(withinHalf) / kDraws, 0.125f, 0.03f);
    for (const Vector3f& sum : {insideSum, onSum})
    {
        // An even spread cancels out on each axis, so a sum divided by the draws must come near 0.
        EXPECT_NEAR(sum.x / kDraws, 0.0f, 0.05f);
        EXPECT_NEAR(sum.y / kDraws, 0.0f, 0.05f);
        EXPECT_NEAR(sum.z / kDraws, 0.0f, 0.05f);
    }
    // This holds for w as well only because rotations come with either sign of w. Forcing w to be
    // positive would describe the same rotations but fail here.
    for (float sum : rotationSum)
        EXPECT_NEAR(sum / kDraws, 0.0f, 0.05f);
}
