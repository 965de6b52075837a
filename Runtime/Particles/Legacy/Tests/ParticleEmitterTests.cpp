// The legacy emitter's timing, counting and list, the ellipsoid emitter's
// placement and draws, and a level load replaying the same particles.
#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
class ParticleEmitterTest : public LegacyParticlesTest
{
protected:
    // An emitter at position with an optional animator.
    static EllipsoidParticleEmitter& NewEmitter(const Vector3f& position, bool animator)
    {
        Kelto::GameObject& gameObject =
            animator ? NewObject("emitter", position, {"EllipsoidParticleEmitter", "ParticleAnimator"})
                     : NewObject("emitter", position, {"EllipsoidParticleEmitter"});
        return Get<EllipsoidParticleEmitter>(gameObject);
    }
};

// One row of the emission table: setUp changes a new emitter, then counts[i] is compared after
// frames[i], so counts needs an entry for each frame. SIZE_MAX marks a count that is random and
// not compared.
struct EmitterCase
{
    const char* name;
    bool animator;
    std::function<void(EllipsoidParticleEmitter&)> setUp;
    std::vector<float> frames;
    // Particle count after each frame.
    std::vector<size_t> counts;
    // Runs after the last frame and may run more frames itself; nullptr leaves it out.
    std::function<void(EllipsoidParticleEmitter&)> check;
};

} // namespace

TEST_F(ParticleEmitterTest, EmissionFollowsTheRulesOfEachCase)
{
    // The rate is carried over between frames: 0.3 per second adds up to 0.3, 0.6, 0.9 and 1.2
    // over four frames of 1 s, so the fourth emits one particle and keeps 0.2. A continuous
    // emitter also stops at a goal of rate times life, which is why a life of zero or below emits
    // nothing.
    const std::vector<EmitterCase> cases = {
        {"a frame shorter than 0.0001 s emits and ages nothing", true,
         [](EllipsoidParticleEmitter& e) { e.m_MinEmission = e.m_MaxEmission = 10; },
         {1.0f, 0.00005f}, {10, 10},
         [](EllipsoidParticleEmitter& e) {
             // Born with energy 3 + 0.001 after the animator took its first dt.
             for (const Particle& p : e.GetParticles())
                 EXPECT_FLOAT_EQ(p.energy, p.startEnergy + 0.001f);
         }},
        {"a disabled emitter stays listed and does nothing", true,
         [](EllipsoidParticleEmitter& e) { e.m_Enabled = false; },
         {1, 1}, {0, 0},
         [](EllipsoidParticleEmitter& e) { EXPECT_TRUE(e.IsListed()); }},
        {"a one-shot emits a rounded random count once, until its particles die", true,
         [](EllipsoidParticleEmitter& e) {
             // The life of 1.5 outlasts the three frames: the energy left after them is 1.501,
             // 1.001 and 0.501, so the batch is still there when the check starts.
             e.m_OneShot = true;
             e.m_MinEmission = 3;
             e.m_MaxEmission = 7.4f;
             e.m_MinEnergy = e.m_MaxEnergy = 1.5f;
         },
         {1, 0.5f, 0.5f}, {SIZE_MAX, SIZE_MAX, SIZE_MAX},
         [](EllipsoidParticleEmitter& e) {
             const size_t count = e.GetParticles().size();
             EXPECT_GE(count, 3u);
             EXPECT_LE(count, 7u); // never above the rounded maximum
             // The 0.501 left is used up in this frame. Emission comes before ageing and still
             // sees the old batch, so the emitter ends the frame empty.
             Frame(1); // the batch dies after emission was skipped
             EXPECT_TRUE(e.GetParticles().empty());
             Frame(0.25f); // and the next frame brings a new one
             EXPECT_GE(e.GetParticles().size(), 3u);
             // The new batch has its full life of 1.5 plus 0.001 again, because the frame's own dt
             // was added at birth and taken off by the animator.
             for (const Particle& p : e.GetParticles())
                 EXPECT_NEAR(p.energy, 1.501f, 1e-6f);
         }},
        {"a one-shot of more than 16250 fills exactly the limit", false,
         [](EllipsoidParticleEmitter& e) {
             // A count far above the limit in a single batch. The second frame must leave the full
             // array as it is.
             e.m_OneShot = true;
             e.m_MinEmission = e.m_MaxEmission = 1e9f;
         },
         {1, 1}, {16250, 16250}, nullptr},
        {"0.3 per second: nothing for three frames, one on the fourth with 0.2 left", true,
         [](EllipsoidParticleEmitter& e) { e.m_MinEmission = e.m_MaxEmission = 0.3f; e.m_MinEnergy = e.m_MaxEnergy = 100; },
         {1, 1, 1, 1}, {0, 0, 0, 1},
         [](EllipsoidParticleEmitter& e) { EXPECT_NEAR(e.GetEmissionAccumulator(), 0.2f, 1e-5f); }},
        {"without an animator particles neither age nor move, and emission stops at the goal", false,
         [](EllipsoidParticleEmitter& e) {
             // Four come per frame: 4, then 8, and the third frame is cut to the 2 that are
             // missing from the goal of 10. The particles do not die without an animator, so the
             // fourth frame adds none.
             e.m_MinEmission = e.m_MaxEmission = 4;
             e.m_MinEnergy = e.m_MaxEnergy = 2.4f; // goal: 4 * 2.4 rounded up = 10
             e.m_LocalVelocity = Vector3f(0, 1, 0);
         },
         {1, 1, 1, 1}, {4, 8, 10, 10},
         [](EllipsoidParticleEmitter& e) {
             // A particle is born with its life, the frame's dt and 0.001. The animator would take
             // the dt off in the same frame; without one, the 1 s stays in.
             for (const Particle& p : e.GetParticles())
                 EXPECT_FLOAT_EQ(p.energy, 2.4f + 1.0f + 0.001f);
         }},
        {"maxEnergy 0 or below: a continuous emitter emits nothing", true,
         [](EllipsoidParticleEmitter& e) { e.m_MinEnergy = e.m_MaxEnergy = -1; },
         {1, 1}, {0, 0}, nullptr},
        {"zero-life one-shot particles live one frame with 0.001, then go", true,
         [](EllipsoidParticleEmitter& e) {
             // Energies drawn between -2 and 0 are raised to 0, so startEnergy is 0 for the whole
             // batch.
             e.m_OneShot = true;
             e.m_MinEmission = e.m_MaxEmission = 5;
             e.m_MinEnergy = -2;
             e.m_MaxEnergy = 0;
         },
         {0.5f}, {5},
         [](EllipsoidParticleEmitter& e) {
             for (const Particle& p : e.GetParticles())
             {
                 EXPECT_EQ(p.startEnergy, 0.0f);
                 // Born with 0 + 0.5 + 0.001, less the 0.5 the animator takes off. The extra 0.001
                 // is what lets the particle be seen for one frame.
                 EXPECT_NEAR(p.energy, 0.001f, 1e-6f);
             }
             // Emission is turned off so that no new batch can hide the death of this one.
             e.m_Emit = false;
             Frame(0.5f);
             EXPECT_TRUE(e.GetParticles().empty());
         }},
    };
    // The cases share one engine and its random generators, so a random case may only check
    // ranges, not exact counts.
    for (const EmitterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), c.animator);
        c.setUp(emitter);
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            Frame(c.frames[i]);
            if (c.counts[i] != SIZE_MAX)
            {
                EXPECT_EQ(emitter.GetParticles().size(), c.counts[i]) << "after frame " << i;
            }
        }
        if (c.check)
            c.check(emitter);
        // Frame updates the listed emitters, not just the one under test. Each case therefore
        // destroys its own, or it would go on emitting and drawing random numbers in the cases
        // after it.
        Kelto::DestroyObjectChecked(emitter.GetGameObjectPtr(), false);
    }
}

TEST_F(ParticleEmitterTest, ScriptEmissionCountsOfZeroOrLessEmitNothingAndLargeOnesStopAtTheLimit)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), false);
    // Stops the emitter's own emission; ScriptEmit works without it, so the counts below come from
    // the calls alone.
    emitter.m_Emit = false;
    emitter.ScriptEmit(5);
    ASSERT_EQ(emitter.GetParticles().size(), 5u);
    // The last value is the smallest int32_t, written as a difference because 2147483648 does not
    // fit an int. A negative count taken as unsigned would be huge and fill the array to the
    // limit.
    for (int32_t count : {0, -1, -3, -2147483647 - 1})
    {
        emitter.ScriptEmit(count);
        EXPECT_EQ(emitter.GetParticles().size(), 5u) << count;
    }
    emitter.Emit(0xFFFFFFFFu, 0); // the sum would wrap to 4 in 32 bits
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    // A full emitter takes no more, not even one.
    emitter.ScriptEmit(1);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
}

TEST_F(ParticleEmitterTest, AScriptEmissionIgnoresTheEmittersOwnMotion)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), false);
    emitter.m_Emit = false;
    // With no ellipsoid, a particle starts exactly at the emitter, so its position can be compared
    // without a tolerance.
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.m_EmitterVelocityScale = 1;
    // This emission happens before the move, so the next one has an earlier emitter position that
    // it could wrongly derive a velocity from.
    emitter.ScriptEmit(1);
    emitter.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(5, 0, 0));
    // With a velocity scale of 1, the jump of 5 would show in the velocity if it counted, and
    // particles spread along the path would lie between 0 and 5. Neither may happen for a script
    // emission.
    emitter.ScriptEmit(3);
    // Starts at 1 because particle 0 was emitted at the old position.
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(emitter.GetParticles()[i].velocity, Vector3f(0, 0, 0));
        EXPECT_EQ(emitter.GetParticles()[i].position, Vector3f(5, 0, 0));
    }
}

TEST_F(ParticleEmitterTest, EmittersUpdateOldestFirstAndLeaveTheListWhenDeactivated)
{
    EllipsoidParticleEmitter& a = NewEmitter(Vector3f(0, 0, 0), false);
    EllipsoidParticleEmitter& b = NewEmitter(Vector3f(0, 0, 0), false);
    // Wide limits make the two draws likely to give different counts, so a swapped update order
    // shows.
    for (EllipsoidParticleEmitter* e : {&a, &b})
        e->m_MinEmission = 1, e->m_MaxEmission = 9;
    Frame(1);
    // One draw each from the shared rate generator: a took the first.
    ParticleRandom random(5);
    // The local generator replays the shared one from the start that SetUp gave it. The frame
    // lasts 1 s, so the drawn rate is the number of particles and the conversion drops the
    // fraction, which is not emitted yet.
    EXPECT_EQ(a.GetParticles().size(), size_t(RandomBetween(random, 1, 9)));
    EXPECT_EQ(b.GetParticles().size(), size_t(RandomBetween(random, 1, 9)));

    // Deactivating takes the emitter off the update list and clears wasEmitting. Turning emission
    // off, as done to b below, leaves it listed.
    a.GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(a.IsListed());
    EXPECT_FALSE(a.GetUpdateContext().wasEmitting);
    b.SetEmit(false);
    EXPECT_TRUE(b.IsListed());
    b.ClearParticles();
    EXPECT_TRUE(b.GetParticles().empty());
}

TEST_F(ParticleEmitterTest, ALevelLoadReplaysTheSameParticles)
{
    // Makes an emitter that uses random rates, velocities, rotations and animator forces, runs
    // five frames and returns its particles. Any generator that is not reset changes the result.
    auto run = [&] {
        Kelto::GameObject& gameObject =
            NewObject("emitter", Vector3f(1, 2, 3), {"EllipsoidParticleEmitter", "ParticleAnimator"});
        auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
        emitter.m_MinEmission = 5;
        emitter.m_MaxEmission = 40;
        emitter.m_RndVelocity = Vector3f(1, 2, 3);
        emitter.m_RndRotation = true;
        Get<ParticleAnimator>(gameObject).m_RndForce = Vector3f(1, 1, 1);
        for (int i = 0; i < 5; ++i)
            Frame(0.1f);
        // Copied before the object goes, since the emitter owns the array.
        std::vector<Particle> particles(emitter.GetParticles().begin(), emitter.GetParticles().end());
        Kelto::DestroyObjectChecked(&gameObject, false);
        return particles;
    };
    const std::vector<Particle> first = run();
    ASSERT_FALSE(first.empty());
    // The generators run on, so a second run differs until a level load.
    const std::vector<Particle> unseeded = run();
    EXPECT_TRUE(unseeded.size() != first.size() ||
                std::memcmp(unseeded.data(), first.data(), first.size() * sizeof(Particle)) != 0);
    ReseedAll();
    // Moves the generators away from their start again, so that the callbacks below have something
    // to reset. Without it the replay would pass even if a level load reseeded nothing.
    run();
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Invoke();
    const std::vector<Particle> replayed = run();
    ASSERT_EQ(replayed.size(), first.size());
    // Compared byte for byte: a replay has to repeat each particle exactly, not just come close.
    EXPECT_EQ(std::memcmp(replayed.data(), first.data(), first.size() * sizeof(Particle)), 0);
}

TEST_F(ParticleEmitterTest, RangeOneKeepsToTheSurfaceAndRangeZeroFillsTheVolumeUniformly)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), false);
    emitter.m_Emit = false;
    // Three different radii, so that a swapped axis shows. Dividing each coordinate by its radius
    // maps the ellipsoid to the unit sphere, where a point on the surface has length 1.
    emitter.m_Ellipsoid = Vector3f(2, 1, 3);
    emitter.m_MinEmitterRange = 1;
    emitter.ScriptEmit(2000);
    for (const Particle& p : emitter.GetParticles())
    {
        const Vector3f q(p.position.x / 2, p.position.y, p.position.z / 3);
        ASSERT_NEAR(Magnitude(q), 1.0f, 1e-4f);
    }
    emitter.ClearParticles();
    emitter.m_MinEmitterRange = 0;
    // Just below the limit of 16250, so none of the batch is cut off and the shares can be divided
    // by 16000.
    emitter.ScriptEmit(16000);
    // Uniform in the volume: the share within radius r is r^3.
    const float radii[] = {0.25f, 0.5f, 0.75f, 0.9f};
    // The counts are cumulative: a particle at 0.6 is counted for the radii 0.75 and 0.9.
    size_t inside[4] = {};
    for (const Particle& p : emitter.GetParticles())
    {
        const float r = Magnitude(Vector3f(p.position.x / 2, p.position.y, p.position.z / 3));
        ASSERT_LE(r, 1.0001f);
        for (int k = 0; k < 4; ++k)
            inside[k] += r < radii[k] ? 1 : 0;
    }
    for (int k = 0; k < 4; ++k)
    {
        // For a radius of 0.5 the share is 0.125 and four standard deviations are about 0.0105, so
        // 0.1145 to 0.1355 passes. Points drawn evenly along the radius would give 0.5 and fail.
        const float expected = radii[k] * radii[k] * radii[k];
        // Four standard deviations of a binomial share of 16000.
        const float tolerance = 4.0f * std::sqrt(expected * (1 - expected) / 16000.0f);
        EXPECT_NEAR(float(inside[k]) / 16000.0f, expected, tolerance) << radii[k];
    }
}

TEST_F(ParticleEmitterTest, AZeroEllipsoidSpreadsAMovingEmittersBatchAlongItsPath)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), false);
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.m_TangentVelocity = Vector3f(1, 1, 1); // all zero on a zero offset
    // Keeps the emitter's motion out of the velocities, which must stay zero below while the
    // positions still follow the path.
    emitter.m_EmitterVelocityScale = 0;
    // 5000 per second over 0.5 s gives 2500 particles a frame. With a life of 10 the goal is far
    // above that and does not cut the batch.
    emitter.m_MinEmission = emitter.m_MaxEmission = 5000;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 10;
    Frame(0.5f); // the first batch starts where the emitter is
    ASSERT_EQ(emitter.GetParticles().size(), 2500u);
    for (const Particle& p : emitter.GetParticles())
        ASSERT_EQ(p.position, Vector3f(0, 0, 0));
    // Leaves only the second batch to be measured.
    emitter.ClearParticles();
    // The move from 0 to 10 falls within the next frame, so that batch must be spread evenly over
    // x from 0 to 10 instead of gathering at the end.
    emitter.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(10, 0, 0));
    Frame(0.5f);
    ASSERT_EQ(emitter.GetParticles().size(), 2500u);
    size_t bins[10] = {};
    for (const Particle& p : emitter.GetParticles())
    {
        ASSERT_EQ(p.velocity, Vector3f(0, 0, 0));
        ASSERT_EQ(p.position.y, 0.0f);
        ASSERT_GE(p.position.x, 0.0f);
        ASSERT_LE(p.position.x, 10.0f);
        // One bin for each unit of x; min puts a particle at exactly 10 into the last bin rather
        // than past the array.
        bins[std::min(int(p.position.x), 9)]++;
    }
    // 2500 particles over ten bins give 250 each, with a standard deviation of 15, so 70 leaves
    // more than four deviations of room.
    for (size_t bin : bins)
        EXPECT_NEAR(float(bin), 250.0f, 70.0f);
}

// The number of draws per particle is fixed by this test because one draw more or less would shift
// the random values of the particles after it.
TEST_F(ParticleEmitterTest, EachParticleTakesElevenDrawsOrTwelveWithRandomRotation)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), false);
    for (bool rotation : {false, true})
    {
        emitter.m_RndRotation = rotation;
        ParticleRandom& random = EllipsoidParticleEmitter::GetEllipsoidRandom();
        // A copy, moved on by the expected number of draws while the shared generator waits. If
        // InitParticle takes as many, both give the same next value. Each pass copies again, so
        // the second starts wherever the first ended.
        ParticleRandom expected = random;
        for (int i = 0; i < (rotation ? 12 : 11); ++i)
            expected.Get();
        Particle particle{};
        emitter.InitParticle(particle, Vector3f(0, 0, 0), Matrix3x3f::Identity(), 0.1f);
        EXPECT_EQ(random.Get(), expected.Get()) << rotation;
    }
}

TEST_F(ParticleEmitterTest, OutwardTangentVelocityMovesAwayFromTheCentre)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(Vector3f(0, 0, 0), false);
    emitter.m_Emit = false;
    // Only the outward part is set, with speed 1, so the velocity must be the unit vector from the
    // centre to the particle.
    emitter.m_TangentVelocity = Vector3f(0, 0, 1);
    emitter.ScriptEmit(200);
    for (const Particle& p : emitter.GetParticles())
    {
        const float length = Magnitude(p.position);
        // Close to the centre, dividing by the length is inexact, and at the centre itself there
        // is no direction, so such particles are passed over.
        if (length > 0.001f)
        {
            ASSERT_TRUE(CompareApproximately(p.velocity, p.position / length, 1e-4f));
        }
    }
}
