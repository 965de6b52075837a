/*
 * Checks the particle modules that add velocity, apply force and limit speed, by running them on
 * small buffers of made-up particles. The update functions take a range of particles and have
 * different loops for different curve modes; each loop is compared with a plain evaluation that
 * repeats the module's random draws from the particle's seed. Further tests cover conversion
 * between local and world space, damping towards a limit, and redrawing the random blend at each
 * step. The last test compares closed-form motion with many small steps and checks that the bounds
 * contain it.
 */
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/LimitVelocityModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
AnimationCurve MotionCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

// kRise and kFall have at most three keys spanning [0, 1], so they allow the optimised loops.
// kLong has six keys, and using it on any axis leads to the general loop.
const AnimationCurve kRise = MotionCurve({Keyframe(0, 0, 0, 2), Keyframe(0.5f, 2, 1, 1), Keyframe(1, 1, -2, 0)});
const AnimationCurve kFall = MotionCurve({Keyframe(0, 1, 0, -1), Keyframe(1, -1, -1, 0)});
const AnimationCurve kLong = MotionCurve(
    {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.4f, 0), Keyframe(0.6f, 2), Keyframe(0.8f, 1), Keyframe(1, 3)});

// count particles of ages spread over their lives, with varied seeds and velocities.
void MakeParticles(ParticleBuffer& buffer, size_t count)
{
    // The data depends on the index and count alone, so a second buffer made with the same count
    // serves as the untouched state to compare with.
    ASSERT_TRUE(buffer.Resize(count));
    for (size_t i = 0; i < count; ++i)
    {
        const float life = 1.0f + float(i % 5);
        buffer.startLifetime[i] = life;
        // lifetime is the time left and counts down. The relative age comes out as i / count: with
        // 64 particles, particle 16 has a life of 2 s and 1.5 s left, so its age is 0.25.
        buffer.lifetime[i] = life * (1.0f - float(i) / float(count));
        // The product wraps around at 32 bits, which spreads neighbouring indices over the whole
        // seed range.
        buffer.randomSeed[i] = uint32_t(i) * 2654435761u;
        buffer.position[i] = kVector3fZero;
        buffer.velocity[i] = Vector3f(float(i % 7) - 3.0f, 2.0f, float(i % 3));
        // Not zero, so a module that overwrote the animated velocity instead of adding to it would
        // be noticed.
        buffer.animatedVelocity[i] = Vector3f(0.5f, -1.0f, 0.25f);
    }
}

float Age(const ParticleBuffer& b, size_t i)
{
    return (b.startLifetime[i] - b.lifetime[i]) / b.startLifetime[i];
}

// The three draws go into named locals because C++ leaves the order of evaluation of function
// arguments open; written inside the constructor call, x, y and z could swap their numbers.
Vector3f Draws(uint32_t seed)
{
    ParticleRandom random(seed);
    const float x = random.GetFloat();
    const float y = random.GetFloat();
    const float z = random.GetFloat();
    return Vector3f(x, y, z);
}

// The curve settings that lead to each loop.
struct LoopCase
{
    const char* name;
    std::function<void(MinMaxCurve&, MinMaxCurve&, MinMaxCurve&)> set;
};

std::vector<LoopCase> LoopCases()
{
    return {
        {"all constant", [](MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z) {
             x.SetConstant(1.5f);
             y.SetConstant(-2.0f);
             z.SetConstant(0.25f);
         }},
        {"all random, optimised", [](MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z) {
             // Each axis has two bounds here, so each uses its own random draw. The next case
             // mixes in axes that ignore theirs.
             x.SetTwoCurves(2.0f, kFall, kRise);
             y.SetTwoConstants(-1.0f, 3.0f);
             z.SetTwoCurves(1.0f, kRise, kFall);
         }},
        {"mixed modes, optimised", [](MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z) {
             x.SetTwoCurves(2.0f, kFall, kRise);
             y.SetCurve(1.0f, kRise);
             z.SetConstant(0.5f);
         }},
        {"curves, optimised", [](MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z) {
             x.SetCurve(2.0f, kRise);
             y.SetCurve(-1.0f, kFall);
             z.SetConstant(0.5f);
         }},
        {"general", [](MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z) {
             // One long curve on a single axis is enough to send all three axes through the
             // general loop.
             x.SetTwoCurves(1.0f, kRise, kLong);
             y.SetTwoConstants(2.0f, 4.0f);
             z.SetConstant(-0.5f);
         }},
        {"general, constant over a leftover curve", [](MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z) {
             x.SetCurve(1.0f, kLong);
             y.SetCurve(3.0f, kRise);
             // The mode alone must decide: a loop that looked at the stored curve instead of the
             // mode would give y a value that changes with age.
             y.SetMode(MinMaxCurveMode::Constant); // the rise curve stays behind
             z.SetCurve(1.0f, kFall);
         }},
    };
}

// The reference for the loops: each axis is evaluated by itself with its own draw.
Vector3f General(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, float t, const Vector3f& r)
{
    return Vector3f(Evaluate(x, t, r.x), Evaluate(y, t, r.y), Evaluate(z, t, r.z));
}

::testing::AssertionResult Near(const Vector3f& a, const Vector3f& b, float epsilon)
{
    // An epsilon of 0 demands equal values. A NaN fails the comparison, so it is reported as a
    // failure.
    if (std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// A quaternion holds the sine and cosine of half the angle. The translation (4, 5, 6) must have no
// effect on velocities, and would show up in the results if it were applied.
Matrix4x4f Turned(float radiansAboutY)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(4, 5, 6), Quaternionf(0, std::sin(radiansAboutY / 2), 0, std::cos(radiansAboutY / 2)));
    return m;
}
} // namespace

// Runs the same curves through both modules. Updating starts at particle 8, so the first eight
// also prove that the range is respected.
TEST(MotionModuleTests, EveryVelocityAndForceLoopEqualsTheGeneralEvaluation)
{
    constexpr size_t n = 64;
    for (const LoopCase& c : LoopCases())
    {
        SCOPED_TRACE(c.name);
        ParticleSystemSettings settings;
        ParticleSystemState state;

        VelocityModule velocity;
        c.set(velocity.m_X, velocity.m_Y, velocity.m_Z);
        ParticleBuffer vb;
        MakeParticles(vb, n);
        UpdateVelocity(velocity, settings, state, vb, 8, n);

        ForceModule force;
        c.set(force.m_X, force.m_Y, force.m_Z);
        ParticleBuffer fb;
        MakeParticles(fb, n);
        UpdateForce(force, settings, state, fb, 8, n, 0.1f);

        ParticleBuffer untouched;
        MakeParticles(untouched, n);
        for (size_t i = 0; i < n; ++i)
        {
            const float t = Age(untouched, i);
            if (i < 8)
            {
                ASSERT_TRUE(Near(vb.animatedVelocity[i], untouched.animatedVelocity[i], 0.0f));
                ASSERT_TRUE(Near(fb.velocity[i], untouched.velocity[i], 0.0f));
                continue;
            }
            // Each module adds its own constant to the particle's seed, so one particle gets
            // different draws for velocity and for force. The constants here must match those in
            // the modules; the sum may wrap around.
            const Vector3f v = General(velocity.m_X, velocity.m_Y, velocity.m_Z, t, Draws(vb.randomSeed[i] + 3774601268u));
            ASSERT_TRUE(Near(vb.animatedVelocity[i], untouched.animatedVelocity[i] + v, 1e-5f)) << "velocity " << i;
            const Vector3f f = General(force.m_X, force.m_Y, force.m_Z, t, Draws(fb.randomSeed[i] + 306581307u));
            // Velocity values are added to the animated velocity as they are, while a force is
            // multiplied by the time step: a constant 1.5 adds 0.15 in 0.1 s.
            ASSERT_TRUE(Near(fb.velocity[i], untouched.velocity[i] + f * 0.1f, 1e-5f)) << "force " << i;
        }
    }
}

TEST(MotionModuleTests, SpaceConversionTurnsModuleValuesIntoTheSimulationSpace)
{
    const Matrix4x4f localToWorld = Turned(1.5707964f); // local +x is world -z
    struct Case
    {
        // A conversion is needed when exactly one side is in world space: a world module in a
        // local simulation, or a local module in a world one.
        bool moduleWorld, localSpace, converts;
        Vector3f expected; // of a module value (1, 0, 0)
    };
    const Case cases[] = {
        {false, false, true, Vector3f(0, 0, -1)}, // local values into a world simulation
        {true, true, true, Vector3f(0, 0, 1)},    // world values into a local simulation
        {true, false, false, Vector3f(1, 0, 0)},
        {false, true, false, Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.moduleWorld << c.localSpace);
        Matrix4x4f m;
        EXPECT_EQ(GetSpaceConversion(c.moduleWorld, c.localSpace, localToWorld, m), c.converts);
        // Checked for the two cases without a conversion as well, so the matrix must be usable
        // there too and leave the vector unchanged.
        EXPECT_TRUE(Near(m.MultiplyVector3(Vector3f(1, 0, 0)), c.expected, 1e-6f));
        Matrix4x4f toModule, back;
        EXPECT_EQ(GetSpaceConversionPair(c.moduleWorld, c.localSpace, localToWorld, toModule, back), c.converts);
        EXPECT_TRUE(Near(back.MultiplyVector3(Vector3f(1, 0, 0)), c.expected, 1e-6f));
        // The pair must undo each other: the module's vector goes to the simulation space with
        // back and returns with toModule.
        EXPECT_TRUE(Near(toModule.MultiplyVector3(c.expected), Vector3f(1, 0, 0), 1e-6f));

        ParticleSystemSettings settings;
        settings.localSpace = c.localSpace;
        ParticleSystemState state;
        state.localToWorld = localToWorld;
        VelocityModule velocity;
        velocity.m_InWorldSpace = c.moduleWorld;
        // The y and z curves stay at the module's defaults, which must be 0 for the expected
        // vectors to hold.
        velocity.m_X.SetConstant(1.0f);
        ParticleBuffer buffer;
        MakeParticles(buffer, 2);
        // Cleared so that the result is the module's contribution alone; the update then covers
        // just particle 1.
        buffer.animatedVelocity[1] = kVector3fZero;
        UpdateVelocity(velocity, settings, state, buffer, 1, 2);
        EXPECT_TRUE(Near(buffer.animatedVelocity[1], c.expected, 1e-6f));
    }
}

TEST(MotionModuleTests, LimitDampensTowardsTheLimitAndKeepsSigns)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    struct Case
    {
        bool separate;
        float dampen;
        Vector3f velocity;
        Vector3f expected;
    };
    const Case cases[] = {
        {false, 1.0f, Vector3f(6, 8, 0), Vector3f(2.4f, 3.2f, 0)},     // speed 10, limit 4: exactly at the limit
        {false, 0.0f, Vector3f(6, 8, 0), Vector3f(6, 8, 0)},           // dampen 0: nothing changes
        {false, 0.5f, Vector3f(6, 8, 0), Vector3f(4.2f, 5.6f, 0)},     // half way: speed 7
        {false, 1.0f, Vector3f(1, 1, 1), Vector3f(1, 1, 1)},           // below the limit
        {false, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0)},           // at rest
        {true, 1.0f, Vector3f(-10, 3, 0), Vector3f(-4, 3, 0)},         // per axis, sign kept
        {true, 0.5f, Vector3f(10, -9, 6), Vector3f(7, -6, 6)},         // x limit 4, y limit 3, z limit 8
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.separate << " " << c.dampen << " " << c.velocity.x);
        LimitVelocityModule limit;
        // Both kinds of limit are set in each case, so this flag alone picks the one in force. For
        // the last case, y = -9 with limit 3 and dampen 0.5 goes half way from 9 to 3, giving 6,
        // and takes its sign back.
        limit.m_SeparateAxes = c.separate;
        limit.m_Dampen = c.dampen;
        limit.m_Magnitude.SetConstant(4.0f);
        limit.m_X.SetConstant(4.0f);
        limit.m_Y.SetConstant(3.0f);
        limit.m_Z.SetConstant(8.0f);
        ParticleBuffer buffer;
        MakeParticles(buffer, 1);
        // The test sets the total velocity, then takes out the animated part, which the module
        // must count towards the limit. The correction has to go into velocity alone, as the two
        // checks below show.
        buffer.velocity[0] = c.velocity - Vector3f(0.5f, -1.0f, 0.25f); // the total includes the animated part
        UpdateLimitVelocity(limit, settings, state, buffer, 0, 1);
        EXPECT_TRUE(Near(buffer.velocity[0] + buffer.animatedVelocity[0], c.expected, 1e-5f));
        EXPECT_TRUE(Near(buffer.animatedVelocity[0], Vector3f(0.5f, -1.0f, 0.25f), 0.0f));
    }

    // World-space per-axis limits on a turned world simulation: the x limit
    // acts along the world x axis, not the emitter's.
    LimitVelocityModule world;
    // m_Dampen is left at its default; the x speed coming down to exactly its limit of 1 needs
    // that default to be 1.
    world.m_SeparateAxes = true;
    world.m_InWorldSpace = true;
    world.m_X.SetConstant(1.0f);
    world.m_Y.SetConstant(100.0f);
    world.m_Z.SetConstant(100.0f);
    ParticleBuffer buffer;
    MakeParticles(buffer, 1);
    buffer.animatedVelocity[0] = kVector3fZero;
    buffer.velocity[0] = Vector3f(5, 0, 5);
    state.localToWorld = Turned(1.5707964f);
    UpdateLimitVelocity(world, settings, state, buffer, 0, 1);
    EXPECT_TRUE(Near(buffer.velocity[0], Vector3f(1, 0, 5), 1e-5f));
    // Local limits on the same world simulation act along the emitter's axes:
    // local x is world -z.
    world.m_InWorldSpace = false;
    // Set again because the previous update has changed it. This time the limit of 1 on local x
    // reduces world z, while world x falls under local z with its limit of 100.
    buffer.velocity[0] = Vector3f(5, 0, 5);
    UpdateLimitVelocity(world, settings, state, buffer, 0, 1);
    EXPECT_TRUE(Near(buffer.velocity[0], Vector3f(5, 0, 1), 1e-5f));
}

TEST(MotionModuleTests, LimitLoopsEqualTheGeneralEvaluation)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    // The third entry uses kLong, so it goes through the segmented form; the others allow the
    // optimised one.
    const std::vector<std::function<void(MinMaxCurve&)>> sets = {
        [](MinMaxCurve& c) { c.SetTwoCurves(3.0f, kFall, kRise); },
        [](MinMaxCurve& c) { c.SetCurve(3.0f, kRise); },
        [](MinMaxCurve& c) { c.SetTwoCurves(2.0f, kRise, kLong); },
        [](MinMaxCurve& c) { c.SetTwoConstants(1.0f, 2.0f); },
    };
    for (size_t s = 0; s < sets.size(); ++s)
    {
        SCOPED_TRACE(s);
        LimitVelocityModule limit;
        limit.m_Dampen = 0.75f;
        sets[s](limit.m_Magnitude);
        ParticleBuffer buffer;
        MakeParticles(buffer, 40);
        ParticleBuffer before;
        MakeParticles(before, 40);
        UpdateLimitVelocity(limit, settings, state, buffer, 0, 40);
        for (size_t i = 0; i < 40; ++i)
        {
            // The limit needs a single draw, taken from the seed with this module's own constant.
            // Age and seed come from the untouched copy.
            const float m = Evaluate(limit.m_Magnitude, Age(before, i),
                                     ParticleRandom::FirstFloat(before.randomSeed[i] + 322376503u));
            const Vector3f total = before.velocity[i] + before.animatedVelocity[i];
            // Never 0 with these particles, as the y parts add up to 2 - 1 = 1, so dividing by it
            // below is fine.
            const float speed = Magnitude(total);
            // A negative limit (the falling curve) turns the particle round.
            const float expected = speed > m ? m * 0.75f + 0.25f * speed : speed;
            ASSERT_TRUE(Near(buffer.velocity[i] + buffer.animatedVelocity[i], total / speed * expected, 1e-4f)) << i;
        }
    }
}

TEST(MotionModuleTests, ForceBlendsAreFixedPerParticleUnlessRedrawnEachStep)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    ForceModule force;
    force.m_X.SetTwoConstants(0.0f, 10.0f);
    force.m_Y.SetConstant(-9.81f);
    force.m_Z.SetConstant(0.0f);
    ParticleBuffer buffer;
    MakeParticles(buffer, 3);
    const Vector3f start = buffer.velocity[1];
    UpdateForce(force, settings, state, buffer, 0, 3, 0.1f);
    const float firstStep = buffer.velocity[1].x - start.x;
    // Neither the seed nor the age has changed since the first step, so the blend must be the same
    // and the total change exactly double.
    UpdateForce(force, settings, state, buffer, 0, 3, 0.1f);
    EXPECT_NEAR(buffer.velocity[1].x - start.x, 2 * firstStep, 1e-5f);
    EXPECT_NEAR(buffer.velocity[1].y - start.y, -1.962f, 1e-5f); // -0.981 per step of 0.1 s

    // Redrawn per step: the module's generator gives draws 1, 2, 3 to particle 0, 4, 5, 6 to particle 1...
    force.m_RandomizePerFrame = true;
    // A fixed seed lets the reference generator below repeat the module's sequence.
    force.m_Random.SetSeed(42);
    MakeParticles(buffer, 3);
    UpdateForce(force, settings, state, buffer, 0, 3, 0.1f);
    ParticleRandom reference(42);
    ParticleBuffer fresh;
    MakeParticles(fresh, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        const float rx = reference.GetFloat();
        // The draws for y and z are thrown away, but they must be taken: the module uses three per
        // particle even where an axis is constant. Skipping them would shift the x draw of the
        // next particle.
        reference.GetFloat();
        reference.GetFloat();
        EXPECT_NEAR(buffer.velocity[i].x - fresh.velocity[i].x, rx * 10.0f * 0.1f, 1e-5f);
    }
}

// The procedural functions jump straight to a given age. They are held to a simulation in small
// steps with the same seed, once with curves that allow the optimised form and once with kLong on
// one axis of each module.
TEST(MotionModuleTests, ClosedFormsMatchSmallStepIntegration)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    for (bool optimised : {true, false})
    {
        SCOPED_TRACE(optimised ? "optimised" : "segmented");
        VelocityModule velocity;
        ForceModule force;
        velocity.m_X.SetTwoCurves(2.0f, kFall, kRise);
        velocity.m_Y.SetConstant(1.5f);
        velocity.m_Z.SetTwoConstants(-1.0f, 1.0f);
        force.m_X.SetTwoCurves(1.0f, kRise, kFall);
        force.m_Y.SetConstant(-9.81f);
        force.m_Z.SetCurve(3.0f, kRise);
        if (!optimised)
        {
            velocity.m_Y.SetCurve(1.0f, kLong);
            force.m_Z.SetCurve(3.0f, kLong);
        }

        // Small steps from birth to age 0.7 of a 2 s life.
        constexpr int steps = 7000;
        // 0.7 of 2 s split into 7000 steps makes each one 0.0002 s.
        const float life = 2.0f, dt = 0.7f * life / steps;
        ParticleBuffer stepped;
        MakeParticles(stepped, 1);
        stepped.startLifetime[0] = stepped.lifetime[0] = life;
        stepped.randomSeed[0] = 12345;
        stepped.velocity[0] = kVector3fZero;
        for (int s = 0; s < steps; ++s)
        {
            // UpdateVelocity adds to the animated velocity, so without this reset the values of
            // earlier steps would pile up.
            stepped.animatedVelocity[0] = kVector3fZero;
            // Midpoint ages keep the comparison to the integral second order.
            stepped.lifetime[0] -= dt / 2;
            UpdateVelocity(velocity, settings, state, stepped, 0, 1);
            const Vector3f before = stepped.velocity[0];
            UpdateForce(force, settings, state, stepped, 0, 1, dt);
            // The mean of the velocities before and after the force is used, which is exact for a
            // force that is constant within the step. The animated velocity is added on top
            // because velocity does not contain it.
            stepped.position[0] += ((before + stepped.velocity[0]) * 0.5f + stepped.animatedVelocity[0]) * dt;
            stepped.lifetime[0] -= dt / 2;
        }

        ParticleBuffer closed;
        MakeParticles(closed, 1);
        closed.startLifetime[0] = life;
        // 30% of the life is left, so the age is 0.7, the same point at which the stepped particle
        // stops.
        closed.lifetime[0] = life * 0.3f;
        closed.randomSeed[0] = 12345;
        closed.velocity[0] = kVector3fZero;
        closed.animatedVelocity[0] = kVector3fZero;
        // Starting from position and velocity 0, the two calls build up the position together, so
        // the result can be compared with the combined motion of the steps.
        UpdateVelocityProcedural(velocity, settings, state, closed);
        UpdateForceProcedural(force, settings, state, closed);
        EXPECT_TRUE(Near(closed.position[0], stepped.position[0], 2e-3f));
        EXPECT_TRUE(Near(closed.velocity[0], stepped.velocity[0], 2e-3f));

        // The bounds over the whole life hold the displacement at every age.
        MinMaxAABB vbox, fbox;
        // The identity matrix keeps the boxes in the same axes as the probe's position.
        GetVelocityBounds(velocity, vbox, Matrix4x4f::Identity(), life);
        GetForceBounds(force, fbox, Matrix4x4f::Identity(), life);
        for (int a = 0; a <= 20; ++a)
        {
            ParticleBuffer probe;
            MakeParticles(probe, 1);
            probe.startLifetime[0] = life;
            probe.lifetime[0] = life * (1.0f - float(a) / 20.0f);
            probe.randomSeed[0] = 12345;
            probe.position[0] = kVector3fZero;
            UpdateVelocityProcedural(velocity, settings, state, probe);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(probe.position[0][k], vbox.m_Min[k] - 1e-4f);
                EXPECT_LE(probe.position[0][k], vbox.m_Max[k] + 1e-4f);
            }
            // Reset to 0 so that the force's displacement is measured without the velocity
            // module's share.
            probe.position[0] = kVector3fZero;
            UpdateForceProcedural(force, settings, state, probe);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(probe.position[0][k], fbox.m_Min[k] - 1e-3f);
                EXPECT_LE(probe.position[0][k], fbox.m_Max[k] + 1e-3f);
            }
        }
    }

    // A constant force: displacement L^2 t^2 / 2 F and velocity change L t F.
    ForceModule constant;
    constant.m_X.SetConstant(2.0f);
    constant.m_Y.SetConstant(-9.81f);
    ParticleBuffer buffer;
    MakeParticles(buffer, 1);
    buffer.position[0] = kVector3fZero;
    buffer.velocity[0] = kVector3fZero;
    buffer.startLifetime[0] = 3.0f;
    // Two seconds have passed, so y moves by 2 * 2 / 2 * -9.81 = -19.62 and the x velocity grows
    // by 2 * 2 = 4.
    buffer.lifetime[0] = 1.0f; // t = 2/3
    UpdateForceProcedural(constant, settings, state, buffer);
    EXPECT_NEAR(buffer.position[0].y, 9.0f * (4.0f / 9.0f) / 2 * -9.81f, 1e-4f);
    EXPECT_NEAR(buffer.velocity[0].x, 3.0f * (2.0f / 3.0f) * 2.0f, 1e-5f);
}
